#include "core/PluginProcessor.h"
#include "core/StateBlob.h"

void LarkmoorAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = apvts.copyState();   // flushes every parameter into its PARAM child
    writeExtraState (tree);

    if (auto xml = tree.createXml())
        lm::stateblob::write (*xml, destData);
}

void LarkmoorAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = lm::stateblob::read (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("PARAMETERS"))
        return;   // a rejected state changes nothing

    apvts.replaceState (juce::ValueTree::fromXml (*xml));
    stateLoadCounter.fetch_add (1);
    readExtraState (apvts.state, false);
}
