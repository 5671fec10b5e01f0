#pragma once

#include "dsp/common/Frame.h"
#include "dsp/delay/DelayQuad.h"
#include "dsp/delay/DelayTanh.h"
#include "dsp/delay/DelayTypes.h"
#include "dsp/common/EngineSizes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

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
            const Quad t = tanhApprox (shaped);
            c = clampQuad (t / (1.0f + sat.amount * abs (t)) * sat.makeup, -0.95f, 0.95f);
        }
        return 0.833f * tanhApprox (1.2f * c);
    }
    static Frame saturate (Frame w, const SaturationControls& sat) noexcept;

    // Two samples' echoes side by side (lanes 0-1 the first, 2-3 the
    // second), each lane with its own sample's controls: lane by lane the
    // operations of saturate().
    static Quad saturatePair (Quad c, const SaturationControls& a, const SaturationControls& b) noexcept
    {
        const auto same = [] (float x, float y) { return delaytanh::bits (x) == delaytanh::bits (y); };
        if (same (a.amount, b.amount) && same (a.drive, b.drive) && same (a.shape, b.shape) && same (a.makeup, b.makeup))
            return saturate (c, a);
        const bool onA = a.amount > 0.001f, onB = b.amount > 0.001f;
        if (onA || onB)
        {
            const auto pair = [] (float x, float y) { return Quad::of (x, x, y, y); };
            const Quad u = pair (a.drive, b.drive) * c;
            const Quad shaped = u + pair (a.shape, b.shape) * u * abs (u);
            const Quad t = tanhApprox (shaped);
            const Quad s = clampQuad (t / (Quad::all (1.0f) + pair (a.amount, b.amount) * abs (t)) * pair (a.makeup, b.makeup), -0.95f, 0.95f);
            const float on = delaytanh::fromBits (0xffffffffu), off = 0.0f;
            c = select (pair (onA ? on : off, onB ? on : off), s, c);
        }
        return 0.833f * tanhApprox (1.2f * c);
    }

    // A run of samples at once, for the engine's stretches: `w` holds one
    // echo quad per sample (as process() takes it), `inL`/`inR` the input
    // frames, `sat` and `duckAmount` each sample's controls. The ducker hears
    // every sample in turn first; then each sample goes through the stages
    // in order with the gains found for it. The same operations per sample as
    // process() with `listen`, so the same bits.
    static constexpr int maxRun = 64;
    void processRun (Quad* w, int n, const float* inL, const float* inR, const SaturationControls* sat,
                     const float* duckAmount, bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept;

    // The same for one echo of two lanes per sample, two samples to a quad:
    // `w[k]` holds samples 2k and 2k + 1 (left, right, left, right).
    void processPairs (Quad* w, int n, const float* inL, const float* inR, const SaturationControls* sat,
                       const float* duckAmount, bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept;

    // What the ducker heard over a run: the acting entries (a ducker at rest
    // over the run drops out) and each sample's gain per entry.
    struct Acting
    {
        int kinds[kNumDelayStageEntries];
        int entries[kNumDelayStageEntries];
        int count = 0, ducks = 0;
    };
    struct Heard
    {
        Acting acting;
        float gains[kNumDelayStageEntries][maxRun];
    };

    // processRun and processPairs in two halves, so that the ducker can hear
    // a run before its echo is ready: listen() is processRun's ducker (the
    // same envelope, gains and published gain), applyRun() and applyPairs()
    // the stages with the gains it found.
    void listen (Heard& h, int n, const float* inL, const float* inR, const float* duckAmount, bool firstSampleOfBlock,
                 std::atomic<float>& duckGain) noexcept;
    void applyRun (Quad* w, int n, const SaturationControls* sat, const Heard& h) const noexcept;
    void applyPairs (Quad* w, int n, const SaturationControls* sat, const Heard& h) const noexcept;

    // listen() with `alongside (j)` called once for each sample j in order.
    // Where one ducker hears the run sample by sample, the calls share the
    // loop of its envelope: the envelope is a chain from sample to sample,
    // and another chain in the same loop (a circuit's filter) overlaps with
    // it in place of waiting for it.
    template <typename Alongside>
    void listenAlong (Heard& h, int n, const float* inL, const float* inR, const float* duckAmount, bool firstSampleOfBlock,
                      std::atomic<float>& duckGain, Alongside&& alongside) noexcept
    {
        h.acting = acting();
        const int k = n > 0 ? listenShortcut (h, n, inL, inR, duckAmount, firstSampleOfBlock, duckGain) : -1;
        if (k == -1)
        {
            for (int j = 0; j < n; ++j)
                alongside (j);
            return;
        }
        if (k == -2)
        {
            for (int j = 0; j < n; ++j)
                alongside (j);
            duckRun (h.acting, h.gains, n, inL, inR, duckAmount, firstSampleOfBlock, duckGain);
            return;
        }

        // One ducker: duck() sample by sample with the envelope in a local.
        float* const gains = h.gains[k];
        float e = duckEnvelope;
        const float attack = attackStep, release = releaseStep;
        for (int j = 0; j < n; ++j)
        {
            alongside (j);
            const float amount = duckAmount[j];
            float g = 1.0f;
            if (amount > 0.001f)
            {
                const float peak = std::max (std::abs (inL[j]), std::abs (inR[j]));
                e += (peak - e) * (peak > e ? attack : release);
                if (e < duckRestLevel)
                    e = 0.0f;
                g = duckGainFor (e, amount);
            }
            gains[j] = g;
        }
        duckEnvelope = e;
        entryGain[(size_t) h.acting.entries[k]] = gains[n - 1];
        if (firstSampleOfBlock)
            duckGain.store (gains[0], std::memory_order_relaxed);
    }

    // The ducker hearing `n` samples of silence with a steady amount: each
    // acting ducking entry moves the envelope as process() with `listen`
    // would on a silent input, and the block's first sample publishes its
    // gain. The echo itself is not touched (the caller has none).
    void listenToSilence (int n, float duckAmount, bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept;

    // How many saturation entries act, and whether a ducking entry acts.
    int saturationEntries() const noexcept;
    bool duckingActs() const noexcept;

    float duckEnvelope = 0.0f;

    // Below this envelope the gain is exactly 1 at any amount up to 1
    // (1 − amount × 3e stays within half a step of 1), so the envelope is
    // taken to rest at 0 there.
    static constexpr float duckRestLevel = 7.0e-9f;

    static float duckGainFor (float envelope, float amount) noexcept
    {
        return std::clamp (1.0f - amount * std::clamp (3.0f * envelope, 0.0f, 1.0f), 0.05f, 1.0f);
    }

private:
    float duck (Frame x, float amount) noexcept;
    // One ducker hearing `n` silent samples at `duckAmount` (each above
    // rest): each sample's gain, as duck() gives them.
    void duckSilence (float* gains, int n, const float* duckAmount) noexcept;

    // The acting entries in order (kinds and places).
    Acting acting() const noexcept;
    // The ducker's ways over a run that need no envelope sample by sample
    // (none acts, it rests, or one ducker hears only silence): done there,
    // giving -1. Else the entry of the one ducker that hears the run sample
    // by sample, or -2 for more than one.
    int listenShortcut (Heard& h, int n, const float* inL, const float* inR, const float* duckAmount, bool firstSampleOfBlock,
                        std::atomic<float>& duckGain) noexcept;
    void duckRun (const Acting& a, float (*gains)[maxRun], int n, const float* inL, const float* inR, const float* duckAmount,
                  bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept;

    std::array<int, kNumDelayStageEntries> order { stageSaturation, stageFeedbackEq, stageDucking,
                                                   stagePitchBend, stageSpare1, stageSpare4 };
    std::array<bool, kNumDelayStageEntries> disabled {};
    std::array<float, kNumDelayStageEntries> entryGain { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };   // this sample's ducking gain per entry
    float attackStep = 1.0f;    // 1 − exp(−1 / (0.001 × sr))
    float releaseStep = 1.0f;   // 1 − exp(−1 / (0.15 × sr))
};
}
