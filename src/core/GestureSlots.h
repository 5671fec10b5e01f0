#pragma once

#include "dsp/ParamIndex.h"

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

constexpr int kNoGestureParameter = -1;

// The host parameter of each slot, by slot: its P:: position, or
// kNoGestureParameter for a slot without a fixed parameter (the four tail slots
// follow the wet modes instead). The slot numbers are stored in recorded
// gestures, so entries never move. This is the table the pages know as
// `LarkmoorAudioProcessor::lmModParamId(int)::ids` (with identifiers in place
// of positions: see gestureSlotParamId). Checked at compile time in GestureSlots.cpp.
// clang-format off
inline constexpr std::array<int, kNumGestureSlots> kGestureSlotParameters = [] {
    constexpr int none = kNoGestureParameter;
    return std::array<int, kNumGestureSlots> {
        /*  0 */ P::delayTime, P::feedback, P::mix, P::saturation, P::ducking, none, none, none,
        /*  8 */ P::driftRange, P::driftRate, P::driftGravity, P::driftStep1, none, none, none, none,
        /* 16 */ none, P::harmDensity, P::harmMovement, P::harmAmount, P::harmDecay, P::harmShimmer, P::harmMix, P::harmTexTone,
        /* 24 */ P::harmTone, P::harmVowelPos, P::harmVowelDepth, P::harmVowelMix, P::harmVowelMotionRate, P::harmVowelMotionSpin, P::texSwell, P::texWarp,
        /* 32 */ P::texDarkness, P::texCharacter, P::texWidenRate, none, none, none, P::texBloomOpen, P::texBloomShimmer,
        /* 40 */ P::texMix, none, P::texFlangManual, P::texFlangRate, P::texFlangDepth, P::texFlangRes, P::moodClock, P::moodModify,
        /* 48 */ P::moodLength, P::moodMix, none, none, P::moodTone, none, P::diffShape, P::diffSize,
        /* 56 */ P::diffPreDelay, P::diffDecay, P::diffDamp, P::diffMix, none, none, P::diffHold, P::diffRelease,
        /* 64 */ P::diffFieldMix, P::diffRain, P::diffLofi, P::diffDrive, P::diffSense, P::diffDark, P::diffSurge, P::chopSize,
        /* 72 */ P::chopDensity, P::chopShuffle, P::chopRepeat, P::chopFlip, P::chopGate, P::chopGrain, P::chopDepth, P::chopTexture,
        /* 80 */ P::chopSpray, P::chopBlend, none, P::outputGain, P::moodShape, P::moodSpread, P::moodDirection, P::moodDamp,
        /* 88 */ P::moodWidth, P::chopMix, P::chopDamp, P::chopWidth, none, none,
    };
}();
// clang-format on

// The fixed slot of each host parameter, by P:: position; -1 for a parameter
// without one (the inverse of kGestureSlotParameters).
inline constexpr std::array<int, kNumHostParameters> kParameterGestureSlots = [] {
    std::array<int, kNumHostParameters> slots {};
    for (auto& s : slots)
        s = -1;
    for (int k = 0; k < kNumGestureSlots; ++k)
        if (const int index = kGestureSlotParameters[(size_t) k]; index >= 0 && index < kNumHostParameters)
            slots[(size_t) index] = k;
    return slots;
}();

// The fixed slot of a host parameter (P:: position), or -1.
constexpr int gestureSlotOf (int parameterIndex) noexcept
{
    return parameterIndex >= 0 && parameterIndex < kNumHostParameters ? kParameterGestureSlots[(size_t) parameterIndex] : -1;
}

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

    // Playback has two drivers: the audio thread's blocks and, while the host
    // sends none, the editor. Each claims playback before advancing it, without
    // ever waiting: whoever finds it claimed skips its step, so the two never
    // advance the slots at the same time.
    bool tryClaimPlayback() noexcept { return ! playbackClaimed.exchange (true, std::memory_order_acquire); }
    void releasePlayback() noexcept { playbackClaimed.store (false, std::memory_order_release); }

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
    std::atomic<bool> playbackClaimed { false };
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

// The recorders' other slot writes (message thread); with lmGestureCommit the
// only stores into a slot from outside the audio thread. A slot outside 0..93
// is ignored. Each clears `playing` first, so the audio thread, which loads
// `count` once per block and skips a slot without points, never plays a lane
// that is being emptied.
//  Stop: the slot stops playing and no longer overrides its parameter; its points stay.
void lmGestureStop (GestureSlotBank& bank, int slot) noexcept;
//  Stop and empty: the same, and the slot forgets its points.
void lmGestureStopAndEmpty (GestureSlotBank& bank, int slot) noexcept;
//  Resume: a stopped slot that holds points plays on from where it stopped
//  (one without points stays stopped).
void lmGestureResume (GestureSlotBank& bank, int slot) noexcept;

// The normalised value a slot plays at the moment, 0 when it overrides nothing.
float lmGestureCurrentNorm (const GestureSlotBank& bank, int slot) noexcept;
}
