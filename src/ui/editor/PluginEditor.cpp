#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"

LarkmoorAudioProcessorEditor::LarkmoorAudioProcessorEditor (LarkmoorAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (baseWidth, baseHeight);
}

LarkmoorAudioProcessorEditor::~LarkmoorAudioProcessorEditor() = default;

void LarkmoorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0a10));
    g.setColour (juce::Colour (0xffede7f2));
    g.setFont (18.0f);
    g.drawText (processor.getName().toUpperCase(), getLocalBounds(), juce::Justification::centred);
}
