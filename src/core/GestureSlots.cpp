/*
 * Plays recorded gestures in a loop, giving each bound slot a current value in its parameter's own
 * units. bind must run first to connect slots to parameters; advance then moves the playing slots
 * on by one block at a time and publishes a value and an active flag. The free functions start,
 * stop, empty and resume a slot through its atomics. The four tail slots have no fixed parameter,
 * and syncTailTargets points them at one according to the wet modes.
 */
#include "core/GestureSlots.h"
#include "core/ParameterTable.h"

#include <cmath>

namespace lm
{
namespace
{
    // Slots without a parameter read this value.
    std::atomic<float> lmModDummy { 0.0f };

    // The wet-mode choices of the tail slots, in groups of three (reverb, delay,
    // pitch): MOOD time, MOOD amount, CHOP time, CHOP amount.
    constexpr int kTailParameters[12] = {
        P::moodTimeRev, P::moodTimeDly, P::moodTimePit, P::moodAmtRev, P::moodAmtDly, P::moodAmtPit,
        P::chopTimeRev, P::chopTimeDly, P::chopTimePit, P::chopAmtRev, P::chopAmtDly, P::chopAmtPit
    };

    // The order must match the groups of three in kTailParameters, because syncTailTargets uses
    // the same index for both.
    constexpr int kTailSlots[4] = { kMoodTailTimeSlot, kMoodTailAmountSlot, kChopTailTimeSlot, kChopTailAmountSlot };

    // Every slot names a host parameter or none, no parameter has two slots,
    // the tail slots have no fixed parameter, and 74 parameters are recordable.
    constexpr bool slotTableIsSound() noexcept
    {
        int bound = 0;
        for (int k = 0; k < kNumGestureSlots; ++k)
        {
            const int index = kGestureSlotParameters[(size_t) k];
            if (index == kNoGestureParameter)
                continue;
            // gestureSlotOf can give only one slot for a parameter, so if two slots named the same
            // one, at least one of them would fail this comparison.
            if (index < 0 || index >= kNumHostParameters || gestureSlotOf (index) != k)
                return false;
            ++bound;
        }
        for (auto slot : kTailSlots)
            if (kGestureSlotParameters[(size_t) slot] != kNoGestureParameter)
                return false;
        return bound == 74;
    }
    // The check runs at compile time, so a table edit that breaks a rule or changes the number of
    // recordable parameters stops the build.
    static_assert (slotTableIsSound(), "the gesture slot table is out of step with the parameter list");

    const char* parameterId (int index) noexcept { return kParameterTable[(size_t) index].id; }
}

const char* gestureSlotParamId (int slot) noexcept
{
    // A slot out of range and a slot without a fixed parameter both give an empty string, never a
    // null pointer.
    if (slot < 0 || slot >= kNumGestureSlots)
        return "";
    const int index = kGestureSlotParameters[(size_t) slot];
    return index == kNoGestureParameter ? "" : parameterId (index);
}

void GestureSlotBank::bind (juce::AudioProcessorValueTreeState& apvts)
{
    for (int k = 0; k < kNumGestureSlots; ++k)
    {
        const int index = kGestureSlotParameters[(size_t) k];
        std::atomic<float>* raw = nullptr;
        juce::RangedAudioParameter* param = nullptr;
        if (index != kNoGestureParameter)
        {
            const juce::String id (parameterId (index));
            param = apvts.getParameter (id);
            raw = param != nullptr ? apvts.getRawParameterValue (id) : nullptr;
            // A slot gets both pointers or neither. Without a parameter the raw pointer goes to
            // lmModDummy, so it can still be read, and the null parameter marks the slot as
            // unbound.
            if (raw == nullptr)
                param = nullptr;
        }
        gestureSlotRaw[(size_t) k] = raw != nullptr ? raw : &lmModDummy;
        gestureSlotParam[(size_t) k] = param;
        gestureSlotValue[(size_t) k] = 0.0f;
        gestureSlotActive[(size_t) k] = false;
    }

    for (int i = 0; i < kNumTailTargets; ++i)
    {
        tailRaw[(size_t) i] = apvts.getRawParameterValue (parameterId (kTailParameters[i]));
        tailParam[(size_t) i] = apvts.getParameter (parameterId (kTailParameters[i]));
    }
    moodWetModeRaw = apvts.getRawParameterValue (parameterId (P::moodWetMode));
    chopWetModeRaw = apvts.getRawParameterValue (parameterId (P::chopWetMode));
    // No wet mode is ever -1, so the call below sees a change for all four tail slots and tries to
    // bind each of them.
    tailBoundMode = { -1, -1, -1, -1 };
    syncTailTargets();
}

void GestureSlotBank::syncTailTargets() noexcept
{
    for (int t = 0; t < 4; ++t)
    {
        // The first two tail slots follow the MOOD wet mode and the last two the CHOP wet mode; a
        // missing mode parameter counts as 0.
        const bool moodSide = t < 2;
        auto* modeRaw = moodSide ? moodWetModeRaw : chopWetModeRaw;
        const int mode = modeRaw != nullptr ? juce::jlimit (0, 2, (int) modeRaw->load (std::memory_order_relaxed)) : 0;
        if (mode == tailBoundMode[(size_t) t])
            continue;

        // Groups of three: MOOD time, MOOD amount, CHOP time, CHOP amount.
        const int entry = t * 3 + mode;
        // For example, CHOP amount is t = 3, and with mode 2 the entry is 3 * 3 + 2 = 11, the
        // pitch choice.
        auto* raw = tailRaw[(size_t) entry];
        auto* param = tailParam[(size_t) entry];
        // The slot keeps its earlier target, and since tailBoundMode is not updated, the next call
        // tries again.
        if (raw == nullptr || param == nullptr)
            continue;

        const auto slot = (size_t) kTailSlots[t];
        gestureSlotRaw[slot].store (raw, std::memory_order_relaxed);
        gestureSlotParam[slot].store (param, std::memory_order_relaxed);
        tailBoundMode[(size_t) t] = mode;
    }
}

void GestureSlotBank::advance (int numSamples, double sampleRate) noexcept
{
    // Written as a negated comparison so that a NaN sample rate is rejected along with zero and
    // negative ones.
    if (numSamples <= 0 || ! (sampleRate > 0.0))
        return;

    // The step is a number of gesture points, usually fractional, so playback speed does not
    // depend on the block size.
    const double step = kGesturePointsPerSecond * (double) numSamples / sampleRate;

    for (int k = 0; k < kNumGestureSlots; ++k)
    {
        auto& slot = gestureSlots[(size_t) k];
        auto& active = gestureSlotActive[(size_t) k];

        if (! slot.playing.load (std::memory_order_acquire))
        {
            active.store (false, std::memory_order_relaxed);
            continue;
        }
        const int count = juce::jmin (slot.count.load (std::memory_order_acquire), kMaxGesturePoints);
        if (count <= 0)
        {
            active.store (false, std::memory_order_relaxed);
            continue;
        }

        // The position moves by the whole block before the point is read, so a slot gets one value
        // per block, taken at the block's end.
        double position = slot.position.load (std::memory_order_relaxed) + step;
        // Whole loops are removed in one go, which also covers a step longer than the gesture:
        // with 4 points, 9.5 becomes 9.5 - 2 * 4 = 1.5.
        if (position >= (double) count)
            position -= std::floor (position / (double) count) * (double) count;
        slot.position.store (position, std::memory_order_relaxed);

        auto* param = gestureSlotParam[(size_t) k].load (std::memory_order_relaxed);
        // The position has already been stored, so a gesture on an unbound slot keeps its time
        // even though it drives nothing.
        if (param == nullptr)
        {
            active.store (false, std::memory_order_relaxed);
            continue;
        }

        // The fraction is dropped, so points are held rather than interpolated. The limit keeps
        // the index valid if rounding leaves the position at count.
        const int index = juce::jlimit (0, count - 1, (int) position);
        const float point = juce::jlimit (0.0f, 1.0f, slot.values[(size_t) index].load (std::memory_order_relaxed));
        gestureSlotValue[(size_t) k].store (param->convertFrom0to1 (point), std::memory_order_relaxed);
        active.store (true, std::memory_order_relaxed);
    }
}

void lmGestureCommit (GestureSlotBank& bank, int slot, const float* values, int count) noexcept
{
    if (slot < 0 || slot >= kNumGestureSlots || values == nullptr)
        return;

    auto& s = bank.gestureSlots[(size_t) slot];
    // Playback is switched off before the points are overwritten, and switched on again only after
    // the points, count and position are set. That last store is a release, so when advance reads
    // the flag with acquire it also sees the new data.
    s.playing.store (false, std::memory_order_release);

    // Committing no points clears the slot's gesture and leaves it stopped.
    if (count < 1)
    {
        s.count.store (0, std::memory_order_relaxed);
        s.position.store (0.0, std::memory_order_relaxed);
        bank.gestureSlotActive[(size_t) slot].store (false, std::memory_order_relaxed);
        return;
    }

    // Points beyond kMaxGesturePoints are dropped from the end.
    const int n = juce::jmin (count, kMaxGesturePoints);
    for (int i = 0; i < n; ++i)
        s.values[(size_t) i].store (juce::jlimit (0.0f, 1.0f, values[i]), std::memory_order_relaxed);
    s.count.store (n, std::memory_order_relaxed);
    s.position.store (0.0, std::memory_order_relaxed);
    s.playing.store (true, std::memory_order_release);
}

void lmGestureStop (GestureSlotBank& bank, int slot) noexcept
{
    if (slot < 0 || slot >= kNumGestureSlots)
        return;
    // Count and position are left alone, which is what allows lmGestureResume to carry on from the
    // same place.
    bank.gestureSlots[(size_t) slot].playing.store (false, std::memory_order_release);
    bank.gestureSlotActive[(size_t) slot].store (false, std::memory_order_relaxed);
}

void lmGestureStopAndEmpty (GestureSlotBank& bank, int slot) noexcept
{
    if (slot < 0 || slot >= kNumGestureSlots)
        return;
    auto& s = bank.gestureSlots[(size_t) slot];
    s.playing.store (false, std::memory_order_release);
    bank.gestureSlotActive[(size_t) slot].store (false, std::memory_order_relaxed);
    // With the count at 0, a later lmGestureResume finds nothing to play and stops the slot again.
    s.count.store (0, std::memory_order_release);
    s.position.store (0.0, std::memory_order_relaxed);
}

void lmGestureResume (GestureSlotBank& bank, int slot) noexcept
{
    if (slot < 0 || slot >= kNumGestureSlots)
        return;
    auto& s = bank.gestureSlots[(size_t) slot];
    // Playback continues from the stored position.
    if (s.count.load (std::memory_order_acquire) > 0)
        s.playing.store (true, std::memory_order_release);
    else
        lmGestureStop (bank, slot);
}

float lmGestureCurrentNorm (const GestureSlotBank& bank, int slot) noexcept
{
    if (slot < 0 || slot >= kNumGestureSlots)
        return 0.0f;
    auto* param = bank.gestureSlotParam[(size_t) slot].load (std::memory_order_relaxed);
    // A stopped or unbound slot reports 0, which a caller cannot tell apart from a gesture at its
    // lowest point.
    if (param == nullptr || ! bank.gestureSlotActive[(size_t) slot].load (std::memory_order_relaxed))
        return 0.0f;
    // The bank stores values in the parameter's own units, so the value is converted back to 0..1
    // here.
    return juce::jlimit (0.0f, 1.0f, param->convertTo0to1 (bank.gestureSlotValue[(size_t) slot].load (std::memory_order_relaxed)));
}
}
