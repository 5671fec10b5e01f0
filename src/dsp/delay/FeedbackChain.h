#pragma once

#include "dsp/common/Frame.h"
#include "dsp/delay/DelayTypes.h"
#include "dsp/common/EngineSizes.h"

#include <array>
#include <atomic>

namespace lm
{
constexpr int kNumDelayStageEntries = kNumDelayStages;

// The saturation stage's per-sample controls, derived from the smoothed amount s.
struct SaturationControls
{
    float amount = 0.0f;      // s
    float drive = 1.0f;       // 1 + 5s
    float shape = 0.0f;       // 0.15s
    float makeup = 1.0f;      // 1 / (1 + 1.5s)

    void set (float s) noexcept
    {
        amount = s;
        drive = 1.0f + 5.0f * s;
        shape = 0.15f * s;
        makeup = 1.0f / (1.0f + 1.5f * s);
    }
};

// The stages between reading an echo and writing it back, in the order the
// user sets: saturation and ducking act; the other kinds hold a place only.
class FeedbackChain
{
public:
    // Ducking coefficients for the rate; the envelope restarts at 0.
    void prepare (double sampleRate) noexcept;

    // The order and the disabled flags for the coming block.
    void setBlock (const std::array<int, kNumDelayStageEntries>& order,
                   const std::array<bool, kNumDelayStageEntries>& disabled) noexcept;

    // Runs the chain on the echo w. `x` is the engine's input frame (what the
    // ducker listens to); `duckAmount` is the ducking smoother's value. On the
    // block's first sample the ducking gain is published to `duckGain`.
    Frame process (Frame w, Frame x, const SaturationControls& sat, float duckAmount, bool firstSampleOfBlock,
                   std::atomic<float>& duckGain) noexcept;

    // Runs the same stages, in the same order, on a second echo of this same
    // sample (the one heard ahead of the shifters' lag): saturation as usual,
    // ducking with the gains `process` found this sample, leaving the ducking
    // envelope alone.
    Frame processAgain (Frame w, const SaturationControls& sat) const noexcept;

    static Frame saturate (Frame w, const SaturationControls& sat) noexcept;

    float duckEnvelope = 0.0f;

private:
    float duck (Frame x, float amount) noexcept;

    std::array<int, kNumDelayStageEntries> order { stageSaturation, stageFeedbackEq, stageDucking,
                                                   stagePitchBend, stageSpare1, stageSpare4 };
    std::array<bool, kNumDelayStageEntries> disabled {};
    std::array<float, kNumDelayStageEntries> entryGain { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };   // this sample's ducking gain per entry
    float attackStep = 1.0f;    // 1 − exp(−1 / (0.001 × sr))
    float releaseStep = 1.0f;   // 1 − exp(−1 / (0.15 × sr))
};
}
