#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class LarkmoorAudioProcessor;

// The plug-in's editor window.
class LarkmoorAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit LarkmoorAudioProcessorEditor (LarkmoorAudioProcessor&);
    ~LarkmoorAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

    static constexpr int baseWidth = 900;
    static constexpr int baseHeight = 750;

private:
    LarkmoorAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarkmoorAudioProcessorEditor)
};
