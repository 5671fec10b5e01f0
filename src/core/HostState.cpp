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

    // The root's name is matched ignoring letter case, but the live tree must
    // carry the exact type: presets are checked against it and saved with it.
    xml->setTagName (apvts.state.getType().toString());
    auto tree = juce::ValueTree::fromXml (*xml);

    // A parameter the state does not mention keeps its current value: give it
    // a child holding that value before the tree goes live.
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! tree.getChildWithProperty ("id", ranged->paramID).isValid())
                tree.appendChild (juce::ValueTree ("PARAM", { { "id", ranged->paramID },
                                                              { "value", ranged->convertFrom0to1 (ranged->getValue()) } }),
                                  nullptr);

    apvts.replaceState (tree);
    stateLoadCounter.fetch_add (1);
    readExtraState (apvts.state, false);
}
