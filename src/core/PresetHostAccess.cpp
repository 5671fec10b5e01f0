/*
 * Forwards the preset code's calls to the processor's own state: shared tables are loaded and
 * stored whole, counters are stepped to signal a change, and the diffusion preset name is a plain
 * string without a lock.
 */
#include "core/PluginProcessor.h"

// The processor as the preset code sees it (message thread).

juce::AudioProcessorValueTreeState& LarkmoorAudioProcessor::parameterTree() noexcept
{
    return apvts;
}

float LarkmoorAudioProcessor::shownValue (const char* id) const
{
    return lmDisplayValue (id);
}

// Counting up, rather than setting a flag, lets several readers each spot a load by comparing with
// the number they last saw.
void LarkmoorAudioProcessor::noteStateLoaded()
{
    stateLoadCounter.fetch_add (1);
}

lm::EqBandArray LarkmoorAudioProcessor::feedbackEq() const
{
    return feedbackEqBands.load();
}

// The bands go in before the serial steps, so code that sees the new serial and then loads the
// table finds these bands or later ones.
void LarkmoorAudioProcessor::publishFeedbackEq (const lm::EqBandArray& bands)
{
    feedbackEqBands.store (bands);
    noteFeedbackEqChanged();
}

void LarkmoorAudioProcessor::noteFeedbackEqChanged()
{
    feedbackEqSerial.fetch_add (1);
}

lm::PresetHost::ChainOrder LarkmoorAudioProcessor::delayChain() const
{
    return delayChainOrder.load();
}

void LarkmoorAudioProcessor::publishDelayChain (const ChainOrder& order)
{
    delayChainOrder.store (order);
}

bool LarkmoorAudioProcessor::isDelayGroupLocked (int group) const
{
    return group >= 0 && delayLockGroups.get ((size_t) group);
}

lm::PresetHost::NoteMask LarkmoorAudioProcessor::harmonicNoteMask() const
{
    return harmNoteMask.load();
}

void LarkmoorAudioProcessor::publishHarmonicNoteMask (const NoteMask& mask)
{
    harmNoteMask.store (mask);
}

juce::String LarkmoorAudioProcessor::diffusionPresetName() const
{
    return diffPresetName;
}

void LarkmoorAudioProcessor::setDiffusionPresetName (const juce::String& name)
{
    diffPresetName = name;
}
