#include "ui/editor/ProcessorBinding.h"
#include "core/PluginProcessor.h"

namespace lm
{
ProcessorBinding::ProcessorBinding (LarkmoorAudioProcessor& p) : processor (p) {}

ProcessorBinding::~ProcessorBinding() = default;

ParamRef ProcessorBinding::param (const juce::String& id)
{
    return { processor.apvts.getParameter (id), &writer, this };
}

bool ProcessorBinding::playedValue (const juce::RangedAudioParameter& parameter, float& value) const
{
    // The slot that plays the parameter now (the MOOD and CHOP tail slots
    // follow the wet modes), and whether the last block played it.
    const int slot = processor.lmModSlotForId (parameter.paramID.toRawUTF8());
    if (slot < 0)
        return false;

    const auto& bank = processor.gestures;
    if (! bank.gestureSlotActive[(size_t) slot].load (std::memory_order_relaxed)
        || bank.gestureSlotParam[(size_t) slot].load (std::memory_order_relaxed) != &parameter)
        return false;

    value = bank.gestureSlotValue[(size_t) slot].load (std::memory_order_relaxed);
    return true;
}
}
