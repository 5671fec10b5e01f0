#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/EngineTypes.h"

#include <array>

namespace lm
{
// Everything the preset code (the engine preset stores, the DIFFUSION bank,
// the whole-plugin library and its documents) needs of the processor it
// belongs to. The processor implements it; the file code sees nothing else of
// the processor, so it never depends on the processor class. Every call is
// made on the message thread.
class PresetHost
{
public:
    using ChainOrder = std::array<int, kNumDelayStages>;
    using NoteMask = std::array<bool, kNumPitchClasses>;

    virtual ~PresetHost() = default;

    //==============================================================================
    // Parameters. The tree's state also carries the recorded gesture texts.
    virtual juce::AudioProcessorValueTreeState& parameterTree() noexcept = 0;

    // The real value a page shows for a parameter: a playing gesture's value,
    // else the parameter's own. 0 for an unknown identifier.
    virtual float shownValue (const char* id) const = 0;

    //==============================================================================
    // The keys stored beside the parameters in a host state or a preset.
    virtual void writeExtraState (juce::ValueTree& tree) const = 0;
    virtual void readExtraState (const juce::ValueTree& tree, bool isPresetLoad) = 0;

    // Tells the editor the tree now holds another state (it re-reads the gesture texts).
    virtual void noteStateLoaded() = 0;

    //==============================================================================
    // DELAY: the feedback-EQ bands, the chain order and the lock tiles.
    virtual EqBandArray feedbackEq() const = 0;
    // Hands the whole table to the audio thread in one consistent write, then
    // tells the editor's EQ view.
    virtual void publishFeedbackEq (const EqBandArray& bands) = 0;
    // Tells the editor's EQ view that the bands may have changed.
    virtual void noteFeedbackEqChanged() = 0;

    virtual ChainOrder delayChain() const = 0;
    virtual void publishDelayChain (const ChainOrder& order) = 0;

    virtual bool isDelayGroupLocked (int group) const = 0;

    //==============================================================================
    // HARMONIC: the note mask and the retune request.
    virtual NoteMask harmonicNoteMask() const = 0;
    virtual void publishHarmonicNoteMask (const NoteMask& mask) = 0;
    // Makes the HARMONIC engine rebuild its resonator lines at its next block.
    virtual void requestHarmonicRetune() noexcept = 0;

    //==============================================================================
    // DIFFUSION: the name of the current preset as the page shows it.
    virtual juce::String diffusionPresetName() const = 0;
    virtual void setDiffusionPresetName (const juce::String& name) = 0;
};
}
