#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

class LarkmoorAudioProcessor;

// Engine preset files of the TEXTURE, HARMONIC, MOOD/CHOP and DELAY drawers.
class TexturePresetStore
{
public:
    explicit TexturePresetStore (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

private:
    juce::AudioProcessorValueTreeState& apvts;
    JUCE_DECLARE_NON_COPYABLE (TexturePresetStore)
};

class HarmonicPresetStore
{
public:
    explicit HarmonicPresetStore (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

private:
    juce::AudioProcessorValueTreeState& apvts;
    JUCE_DECLARE_NON_COPYABLE (HarmonicPresetStore)
};

class MoodPresetStore
{
public:
    MoodPresetStore (juce::AudioProcessorValueTreeState& state, bool isChopBank)
        : apvts (state), chopBank (isChopBank) {}

    ~MoodPresetStore()
    {
        seedSetter = nullptr;
        seedGetter = nullptr;
    }

    bool isChopBank() const noexcept { return chopBank; }

    // Filled by the processor for the CHOP bank only.
    std::function<int()> seedGetter;
    std::function<void (int)> seedSetter;

private:
    juce::AudioProcessorValueTreeState& apvts;
    const bool chopBank;
    JUCE_DECLARE_NON_COPYABLE (MoodPresetStore)
};

class DelayPresetStore
{
public:
    DelayPresetStore (juce::AudioProcessorValueTreeState& state, LarkmoorAudioProcessor& p)
        : apvts (state), processor (p) {}

private:
    juce::AudioProcessorValueTreeState& apvts;
    LarkmoorAudioProcessor& processor;
    JUCE_DECLARE_NON_COPYABLE (DelayPresetStore)
};
