#pragma once

#include "dsp/common/Frame.h"
#include "dsp/delay/DelayQuad.h"
#include "dsp/delay/DelayTanh.h"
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

    // Runs the chain on the echo (lanes 0 and 1) and on the echo heard ahead
    // of the shifters' lag (lanes 2 and 3) side by side: saturation on all
    // four, ducking with one gain for both. `x` is the engine's input frame
    // (what the ducker listens to); `duckAmount` is the ducking smoother's
    // value. With `listen` the ducker hears this sample and its gain is kept
    // for the sample (and published to `duckGain` on the block's first
    // sample); without, the gain it found this sample is used again, leaving
    // the envelope alone (for a heard echo run after the echo).
    Quad process (Quad w, Frame x, const SaturationControls& sat, float duckAmount, bool listen, bool firstSampleOfBlock,
                  std::atomic<float>& duckGain) noexcept;

    static Quad saturate (Quad c, const SaturationControls& sat) noexcept
    {
        if (sat.amount > 0.001f)
        {
            const Quad u = sat.drive * c;
            const Quad shaped = u + sat.shape * u * abs (u);
            const Quad t = delayTanh (shaped);
            c = clampQuad (t / (1.0f + sat.amount * abs (t)) * sat.makeup, -0.95f, 0.95f);
        }
        return 0.833f * delayTanh (1.2f * c);
    }
    static Frame saturate (Frame w, const SaturationControls& sat) noexcept;

    // A run of samples at once, for the engine's stretches: `w` holds one
    // echo quad per sample (as process() takes it), `inL`/`inR` the input
    // frames, `sat` and `duckAmount` each sample's controls. The ducker hears
    // every sample in turn first; then each sample goes through the stages
    // in order with the gains found for it. The same operations per sample as
    // process() with `listen`, so the same bits.
    static constexpr int maxRun = 64;
    void processRun (Quad* w, int n, const float* inL, const float* inR, const SaturationControls* sat,
                     const float* duckAmount, bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept;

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
