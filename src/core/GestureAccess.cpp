/*
 * Lets callers reach the gesture slots by parameter index or id. Lookups go from id to table index
 * to slot, with -1 for no slot, and the last two methods pass straight on to the slot bank.
 */
#include "core/PluginProcessor.h"
#include "core/ParameterTable.h"

int LarkmoorAudioProcessor::lmModSlotFor (int parameterIndex) const
{
    if (parameterIndex < 0 || parameterIndex >= lm::kNumHostParameters)
        return -1;

    if (const int slot = lm::gestureSlotOf (parameterIndex); slot >= 0)
        return slot;

    // The tail slots have no fixed parameter: they are bound to one by the wet modes.
    auto* param = apvts.getParameter (lm::kParameterTable[(size_t) parameterIndex].id);
    // This test is needed for the loop below: an unbound tail slot holds a null pointer, so a null
    // parameter would match it.
    if (param == nullptr)
        return -1;

    for (int k = 0; k < lm::kNumGestureSlots; ++k)
        if (lm::kGestureSlotParameters[(size_t) k] == lm::kNoGestureParameter
            && gestures.gestureSlotParam[(size_t) k].load (std::memory_order_relaxed) == param)
            return k;
    return -1;
}

int LarkmoorAudioProcessor::lmModSlotForId (const char* id) const
{
    if (id == nullptr)
        return -1;
    const auto* row = lm::findParamSpec (id);
    return row != nullptr ? lmModSlotFor (row->index) : -1;
}

bool LarkmoorAudioProcessor::lmGestureAutomated (const char* id) const
{
    const int slot = lmModSlotForId (id);
    return slot >= 0 && gestures.gestureSlots[(size_t) slot].playing.load (std::memory_order_relaxed);
}

float LarkmoorAudioProcessor::lmDisplayValue (const char* id) const
{
    // A null id gives slot -1, so it falls through to the null test below. While a gesture drives
    // the slot, its value is returned instead of the parameter's own.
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
    // The lm:: qualifier is required, since the plain name would find this member function instead
    // of the free one.
    lm::lmGestureCommit (gestures, slot, values, count);
}

float LarkmoorAudioProcessor::lmGestureCurrentNorm (int slot) const
{
    return lm::lmGestureCurrentNorm (gestures, slot);
}
