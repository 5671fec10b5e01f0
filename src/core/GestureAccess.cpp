#include "core/PluginProcessor.h"

#include <cstring>

namespace
{
// The slot of a parameter: its fixed slot by identifier, else a slot without a
// fixed identifier that is bound to it at the moment (the MOOD and CHOP tail
// slots follow the wet modes). -1 when there is none.
int findSlot (const lm::GestureSlotBank& bank, const juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    if (id == nullptr)
        return -1;

    for (int k = 0; k < lm::kNumGestureSlots; ++k)
        if (std::strcmp (lm::gestureSlotParamId (k), id) == 0)
            return k;

    auto* param = apvts.getParameter (id);
    if (param == nullptr)
        return -1;

    for (int k = 0; k < lm::kNumGestureSlots; ++k)
        if (*lm::gestureSlotParamId (k) == '\0'
            && bank.gestureSlotParam[(size_t) k].load (std::memory_order_relaxed) == param)
            return k;
    return -1;
}
}

int LarkmoorAudioProcessor::lmModSlotForId (const char* id) const
{
    return findSlot (gestures, apvts, id);
}

bool LarkmoorAudioProcessor::lmGestureAutomated (const char* id) const
{
    const int slot = lmModSlotForId (id);
    return slot >= 0 && gestures.gestureSlots[(size_t) slot].playing.load (std::memory_order_relaxed);
}

float LarkmoorAudioProcessor::lmDisplayValue (const char* id) const
{
    const int slot = lmModSlotForId (id);
    if (slot >= 0 && gestures.gestureSlotActive[(size_t) slot].load (std::memory_order_relaxed))
        return gestures.gestureSlotValue[(size_t) slot].load (std::memory_order_relaxed);

    if (id == nullptr)
        return 0.0f;
    if (auto* param = apvts.getParameter (id))
        return param->convertFrom0to1 (param->getValue());
    return 0.0f;
}

void LarkmoorAudioProcessor::lmGestureCommit (int slot, const float* values, int count)
{
    lm::lmGestureCommit (gestures, slot, values, count);
}

float LarkmoorAudioProcessor::lmGestureCurrentNorm (int slot) const
{
    if (slot < 0 || slot >= lm::kNumGestureSlots)
        return 0.0f;

    auto* param = gestures.gestureSlotParam[(size_t) slot].load (std::memory_order_relaxed);
    if (param == nullptr || ! gestures.gestureSlotActive[(size_t) slot].load (std::memory_order_relaxed))
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f,
                         param->convertTo0to1 (gestures.gestureSlotValue[(size_t) slot].load (std::memory_order_relaxed)));
}
