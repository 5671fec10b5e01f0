/*
 * Gives processor tests short ways to set and read parameters, save state and push audio through.
 * Parameter writes go through the host-notifying path in real units, and the audio helpers call
 * processBlock directly, so the test must have prepared the processor if it expects processing.
 */
#pragma once

#include <gtest/gtest.h>
#include "core/PluginProcessor.h"

// Small helpers shared by the processor tests.
namespace lmtest
{
    // An unknown id throws with its name, so a mistyped id shows up as such instead of as a null
    // dereference.
    inline juce::RangedAudioParameter& param (LarkmoorAudioProcessor& p, const char* id)
    {
        auto* param = p.apvts.getParameter (id);
        if (param == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *param;
    }

    // The id must exist, because the pointer is used unchecked.
    inline float realValue (LarkmoorAudioProcessor& p, const char* id)
    {
        return p.apvts.getRawParameterValue (id)->load();
    }

    inline void setReal (LarkmoorAudioProcessor& p, const char* id, float value)
    {
        auto& prm = param (p, id);
        // The setter takes a value from 0 to 1, so the real value, such as -6 for a gain in dB, is
        // normalised first.
        prm.setValueNotifyingHost (prm.convertTo0to1 (value));
    }

    inline juce::MemoryBlock saveState (LarkmoorAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Runs `blocks` blocks of silence of `samples` each through the processor.
    inline void processSilence (LarkmoorAudioProcessor& p, int blocks, int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            // processBlock works in place, so the previous block's output has to be wiped to keep
            // the input silent.
            buffer.clear();
            p.processBlock (buffer, midi);
        }
    }

    // Runs `blocks` blocks of a three-note chord at 48 kHz through the
    // processor, continuing from sample `start`; returns the next start.
    inline juce::int64 processChord (LarkmoorAudioProcessor& p, int blocks, int samples, juce::int64 start = 0)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < samples; ++i, ++start)
            {
                // Time follows the running sample index, so passing the returned start to the next
                // call continues the chord without a phase jump.
                const double t = (double) start / 48000.0;
                float s = 0.0f;
                for (double f : { 220.0, 277.18, 329.63 })
                    s += 0.15f * (float) std::sin (juce::MathConstants<double>::twoPi * f * t);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, s);
            }
            p.processBlock (buffer, midi);
        }
        return start;
    }

    inline juce::String blobText (const juce::MemoryBlock& block)
    {
        // Drops 8 bytes in front of the text and 1 behind it: a block of 109 bytes gives 100 bytes
        // of text, and one below 9 bytes gives an empty string.
        if (block.getSize() < 9)
            return {};
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }
}
