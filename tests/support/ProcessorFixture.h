#pragma once

#include <gtest/gtest.h>
#include "core/PluginProcessor.h"

// Small helpers shared by the processor tests.
namespace lmtest
{
    inline juce::RangedAudioParameter& param (LarkmoorAudioProcessor& p, const char* id)
    {
        auto* param = p.apvts.getParameter (id);
        if (param == nullptr)
            throw std::runtime_error (std::string ("no parameter ") + id);
        return *param;
    }

    inline float realValue (LarkmoorAudioProcessor& p, const char* id)
    {
        return p.apvts.getRawParameterValue (id)->load();
    }

    inline void setReal (LarkmoorAudioProcessor& p, const char* id, float value)
    {
        auto& prm = param (p, id);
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
            buffer.clear();
            p.processBlock (buffer, midi);
        }
    }

    inline juce::String blobText (const juce::MemoryBlock& block)
    {
        if (block.getSize() < 9)
            return {};
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }
}
