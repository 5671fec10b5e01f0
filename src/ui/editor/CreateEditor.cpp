// The one place the processor meets the editor: the processor's area never
// includes the interface, so its editor is created here.
#include "core/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

juce::AudioProcessorEditor* LarkmoorAudioProcessor::createEditor()
{
    return new LarkmoorAudioProcessorEditor (*this);
}
