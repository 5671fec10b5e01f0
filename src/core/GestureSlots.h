#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace lm
{
constexpr int kNumGestureSlots = 94;
constexpr int kMaxGesturePoints = 600;
constexpr double kGesturePointsPerSecond = 30.0;

// The four slots that follow the MOOD and CHOP wet modes.
constexpr int kMoodTailTimeSlot = 50, kMoodTailAmountSlot = 51, kChopTailTimeSlot = 92, kChopTailAmountSlot = 93;

// One recorded lane: normalised points played in a loop at 30 points per second.
// The message thread writes a lane only through lmGestureCommit, which clears
// `playing` first and sets it last (release), so the audio thread, which checks
// `playing` (acquire) and `count` before reading points, never plays a half-written lane.
struct GestureSlot
{
    std::array<std::atomic<float>, kMaxGesturePoints> values {};
    std::atomic<int> count { 0 };
    std::atomic<double> position { 0.0 };
    std::atomic<bool> playing { false };
};

// The parameter identifier of each slot; "" for a slot without a fixed parameter.
const char* gestureSlotParamId (int slot) noexcept;

// The slots, their bindings to parameters and the playback step.
class GestureSlotBank
{
public:
    // Binds every slot to its parameter (or to a shared zero) and the tail slots to the wet modes.
    void bind (juce::AudioProcessorValueTreeState& apvts);

    // Rebinds the four tail slots when a wet mode has changed (audio thread, once per block).
    void syncTailTargets() noexcept;

    // Advances every playing slot by a block of n samples at sample rate sr and
    // publishes each slot's value and active flag.
    void advance (int numSamples, double sampleRate) noexcept;

    // The value the engines see for a slot: the gesture while it plays, else the parameter.
    float read (int slot) const noexcept
    {
        return gestureSlotActive[(size_t) slot].load (std::memory_order_relaxed)
                   ? gestureSlotValue[(size_t) slot].load (std::memory_order_relaxed)
                   : gestureSlotRaw[(size_t) slot].load (std::memory_order_relaxed)->load (std::memory_order_relaxed);
    }

    std::array<GestureSlot, kNumGestureSlots> gestureSlots;
    std::array<std::atomic<float>, kNumGestureSlots> gestureSlotValue {};
    std::array<std::atomic<bool>, kNumGestureSlots> gestureSlotActive {};
    std::array<std::atomic<std::atomic<float>*>, kNumGestureSlots> gestureSlotRaw {};
    std::array<std::atomic<juce::RangedAudioParameter*>, kNumGestureSlots> gestureSlotParam {};

private:
    static constexpr int kNumTailTargets = 12;
    std::array<std::atomic<float>*, kNumTailTargets> tailRaw {};
    std::array<juce::RangedAudioParameter*, kNumTailTargets> tailParam {};
    std::array<int, 4> tailBoundMode { -1, -1, -1, -1 };
    std::atomic<float>* moodWetModeRaw = nullptr;
    std::atomic<float>* chopWetModeRaw = nullptr;
};

// Stores a recorded lane into a slot (message thread). A slot outside 0..93 or
// null values are ignored; a count below 1 empties the slot.
void lmGestureCommit (GestureSlotBank& bank, int slot, const float* values, int count) noexcept;
}
