// The DIFFUSION engine's reverb core: run rule, mix, pre-delay, size, decay,
// the tone stages, meters, determinism, and its arithmetic helpers.

#include "dsp/diffusion/DiffusionEngine.h"
#include "dsp/diffusion/DiffusionMath.h"
#include "support/AllocationGuard.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
namespace P = lm::P;
using lm::Frame;

#if LM_DIFFUSION_WIDE
 #pragma GCC diagnostic ignored "-Wpsabi"
// The tanh's eight-lane form over whole groups of eight, built for AVX2 as
// the reverb's eight-lane stages are.
__attribute__ ((target ("avx2"))) void tanhEightInPlace (float* v, size_t count)
{
    namespace lanes = lm::diffusion::lanes;
    // A remainder of fewer than eight values is left as it was, so the caller must pass a multiple
    // of eight for the whole array to be shaped.
    for (size_t i = 0; i + 8 <= count; i += 8)
        lanes::store (v + i, lm::diffusion::tanhLanes (lanes::load<lanes::Eight> (v + i)));
}
#endif

// Drives one DIFFUSION engine alone in the frame's order of calls.
struct Rig
{
    // The engine and the snapshot already exist here through their member initialisers. The fixed
    // seed lets two rigs with the same settings and input give the same output.
    explicit Rig (double rate, int mode = lm::diffAmbient) : sampleRate (rate)
    {
        engine->prepare (rate);
        engine->setRandomSeedForTests (7);
        snap[P::diffMode] = (float) mode;
    }

    // Runs `left`/`right` through the engine; returns the output frames.
    std::vector<Frame> run (const std::vector<float>& left, const std::vector<float>& right)
    {
        // Engine state carries over from one call to the next, so a test can load the reverb,
        // change `snap` and go on. The snapshot reaches the engine at block starts, which means a
        // change takes effect from the first block of the next run.
        std::vector<Frame> out (left.size());
        for (size_t done = 0; done < left.size();)
        {
            // The last block takes what is left: 4800 samples in blocks of 256 make 18 full blocks
            // and one of 192.
            const int n = (int) std::min<size_t> ((size_t) blockSize, left.size() - done);
            auto ctx = lmtest::makeContext (snap, sampleRate, n, tempo);
            engine->beginBlock (ctx);
            // Cleared for each block, so after run() it holds the peak of the last block and not
            // of the whole signal.
            engine->blockPeak = 0.0f;
            engine->blockCoefficients (ctx);
            for (int i = 0; i < n; ++i)
            {
                // tick() moves the ramps on by one sample and has to come before process(), which
                // uses their values.
                engine->tick();
                out[done + (size_t) i] = engine->process ({ left[done + (size_t) i], right[done + (size_t) i] });
            }
            engine->endBlock (ctx);
            done += (size_t) n;
        }
        return out;
    }

    std::vector<Frame> run (const std::vector<float>& mono) { return run (mono, mono); }
    std::vector<Frame> silence (int n) { return run (std::vector<float> ((size_t) n, 0.0f)); }

    std::unique_ptr<lm::DiffusionEngine> engine = std::make_unique<lm::DiffusionEngine>();
    lm::ParamSnapshot snap = lmtest::defaultSnapshot();
    double sampleRate;
    double tempo = 120.0;
    int blockSize = 256;
};

// Returns an index into the whole vector, not one relative to `from`, or -1 when neither channel
// exceeds the threshold.
int firstAbove (const std::vector<Frame>& y, float threshold, int from = 0)
{
    for (size_t i = (size_t) from; i < y.size(); ++i)
        if (std::abs (y[i].l) > threshold || std::abs (y[i].r) > threshold)
            return (int) i;
    return -1;
}

// Sums both channels over the half-open range [from, to). The caller must keep the range inside
// the vector. Doubles keep small tail values from being lost in a long sum.
double energy (const std::vector<Frame>& y, int from, int to)
{
    double e = 0.0;
    for (int i = from; i < to; ++i)
        e += (double) y[(size_t) i].l * y[(size_t) i].l + (double) y[(size_t) i].r * y[(size_t) i].r;
    return e;
}

// Sum of squared first differences: a crude measure of high-frequency content.
double roughness (const std::vector<Frame>& y, int from, int to)
{
    double e = 0.0;
    // Starting one past `from` keeps the first difference inside the range. The result grows with
    // the square of the level, so signals of unequal loudness must be divided by their energy
    // before they are compared.
    for (int i = from + 1; i < to; ++i)
    {
        const double d = (double) y[(size_t) i].l - y[(size_t) i - 1].l;
        e += d * d;
    }
    return e;
}

std::vector<float> noise (int n, float amplitude, int seed)
{
    juce::Random r (seed);
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
        x = amplitude * (2.0f * r.nextFloat() - 1.0f);
    return v;
}

// Compares bits rather than values: 0.0 and -0.0 count as different, and identical NaNs as equal,
// unlike ==.
bool sameBits (const std::vector<Frame>& a, const std::vector<Frame>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (Frame)) == 0;
}
}

TEST (DiffusionEngine, MixAtZeroPassesInputAndFreezesTheTail)
{
    Rig rig (48000.0);
    rig.snap[P::diffMix] = 100.0f;
    auto burst = noise (4800, 0.5f, 1);
    burst.resize (9600, 0.0f);
    rig.run (burst);

    // Mix down to 0: after the 50 ms ramp the engine declines and the input passes unchanged.
    rig.snap[P::diffMix] = 0.0f;
    // 50 ms at 48 kHz is 2400 samples, exactly the length of the ramp. The mix must land on 0
    // itself, because a tiny remainder would still colour the samples compared below.
    rig.silence (2400);
    EXPECT_EQ (rig.engine->currentMix(), 0.0f);
    const auto probe = noise (4800, 0.3f, 2);
    const auto passed = rig.run (probe);
    for (size_t i = 0; i < probe.size(); ++i)
    {
        ASSERT_EQ (passed[i].l, probe[i]);
        ASSERT_EQ (passed[i].r, probe[i]);
    }

    // Raising the mix again resumes the stored tail.
    rig.snap[P::diffMix] = 100.0f;
    const auto resumed = rig.silence (4800);
    // The input is silent, so this energy can only come from the tail stored before the mix went
    // down. The window begins at 2400, when the upward ramp is complete.
    EXPECT_GT (energy (resumed, 2400, 4800), 1.0e-3);
}

TEST (DiffusionEngine, BypassRampsTheMixDownAndBackOverFiftyMilliseconds)
{
    Rig rig (48000.0);
    rig.snap[P::diffMix] = 80.0f;
    rig.silence (4800);
    EXPECT_FLOAT_EQ (rig.engine->currentMix(), 0.8f);

    // While bypassed the frame only ticks the engine; its mix still ramps to 0 over 2400 samples.
    rig.snap[P::bypassDiffusion] = 1.0f;
    auto ctx = lmtest::makeContext (rig.snap, 48000.0, 1200);
    // One beginBlock() hands over the new target; the ticks alone then move the mix. Half the ramp
    // gives 0.8 × (1 - 1200 / 2400) = 0.4, and the second 1200 ticks need no new block to reach 0.
    rig.engine->beginBlock (ctx);
    for (int i = 0; i < 1200; ++i)
        rig.engine->tick();
    EXPECT_NEAR (rig.engine->currentMix(), 0.4f, 1.0e-4f);
    for (int i = 0; i < 1200; ++i)
        rig.engine->tick();
    EXPECT_EQ (rig.engine->currentMix(), 0.0f);

    rig.snap[P::bypassDiffusion] = 0.0f;
    ctx = lmtest::makeContext (rig.snap, 48000.0, 2400);
    rig.engine->beginBlock (ctx);
    for (int i = 0; i < 2400; ++i)
        rig.engine->tick();
    EXPECT_FLOAT_EQ (rig.engine->currentMix(), 0.8f);
}

TEST (DiffusionEngine, MixZeroWithFreezeOnRunsAndReturnsTheInput)
{
    Rig rig (44100.0, lm::diffStorm);
    rig.snap[P::diffMix] = 0.0f;
    // A mix of 0 alone makes the engine decline to run. Freeze keeps it running so that the field
    // can capture, yet the output must still equal the input to the bit.
    rig.snap[P::diffFreeze] = 1.0f;
    const auto in = noise (4410, 0.2f, 3);
    const auto out = rig.run (in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (out[i].l, in[i]);
    EXPECT_EQ (rig.engine->published.diffCaptureState.load(), 2);   // the engine ran: it is capturing
}

TEST (DiffusionEngine, PreDelayShiftsTheTankByItsLength)
{
    struct Case
    {
        double rate;
        float preDelay;
        int expected;
    };
    // ms = (p/100)² × 200; n = trunc(ms × rate / 1000): the full 200 ms at every rate.
    const Case cases[] = { { 48000.0, 50.0f, 2400 },   { 44100.0, 50.0f, 2205 },    { 48000.0, 100.0f, 9600 },
                           { 44100.0, 100.0f, 8820 },  { 96000.0, 100.0f, 19200 },  { 192000.0, 100.0f, 38400 },
                           { 192000.0, 50.0f, 9600 } };

    for (const auto& c : cases)
    {
        // Each call builds a fresh rig, so no earlier tail can be taken for the onset. The lambda
        // returns a value, which rules out ASSERT macros inside it; EXPECT works.
        auto onset = [&c] (float preDelay)
        {
            Rig rig (c.rate);
            rig.snap[P::diffMix] = 100.0f;
            rig.snap[P::diffPreDelay] = preDelay;
            rig.silence ((int) (0.5 * c.rate));
            // The extra quarter of a second leaves room for the tank's own travel time after the
            // pre-delay.
            const auto y = rig.run (lmtest::impulse (c.expected + (int) (0.25 * c.rate), 0, 1.0f));
            EXPECT_EQ (rig.engine->preDelayInUse(), preDelay > 0.0f);
            return firstAbove (y, 1.0e-6f);
        };
        const int without = onset (0.0f);
        const int with = onset (c.preDelay);
        // Rejects both -1, when nothing was heard, and 0, when the dry impulse leaked into a fully
        // wet output.
        ASSERT_GT (without, 0);
        // Subtracting the two onsets cancels the tank's own delay. The slack is there because the
        // later impulse meets the modulated line delays at another point of their cycle.
        EXPECT_NEAR (with - without, c.expected, 4) << c.rate << " Hz, pre-delay " << c.preDelay;
    }
}

TEST (DiffusionEngine, PreDelayRulesPerMode)
{
    struct Case
    {
        int mode;
        float preDelay;
        bool used;
        int length;
    };
    // The length is worked out even where the pre-delay is not used, and it never drops below 1
    // here. 4.9 gives 0.049² × 200 = 0.480 ms, or 23.05 samples, cut to 23; 5.1 gives 24.97, cut
    // to 24 and not rounded to 25.
    const Case cases[] = {
        { lm::diffAmbient, 0.0f, false, 1 },
        { lm::diffAmbient, 4.9f, false, 23 },     // 0.48 ms: below the threshold
        { lm::diffAmbient, 5.1f, true, 24 },      // 0.52 ms at 48 kHz
        { lm::diffStorm, 100.0f, true, 9600 },     // 200 ms
        { lm::diffShatter, 100.0f, false, 9600 },  // SHATTER never uses it
    };
    for (const auto& c : cases)
    {
        Rig rig (48000.0, c.mode);
        rig.snap[P::diffPreDelay] = c.preDelay;
        rig.silence (16);
        EXPECT_EQ (rig.engine->preDelayInUse(), c.used) << c.preDelay;
        EXPECT_EQ (rig.engine->preDelaySamples(), c.length) << c.preDelay;
    }
}

TEST (DiffusionEngine, SizeSetsTheShortestLineDelay)
{
    // Size 0: line 0 reads at 0.16 × 1409 = 225.4 samples; size 1 at 2.26 × 1409 = 3184.3
    // (± the modulation). The wet signal is the tank's output alone.
    for (const auto& [size, expected] : { std::pair { 0.0f, 225 }, std::pair { 100.0f, 3184 } })
    {
        Rig rig (48000.0);
        rig.snap[P::diffMix] = 100.0f;
        rig.snap[P::diffSize] = size;
        rig.silence (48000);   // controls and glided delays settle
        // 6000 samples leave room for the longer expected onset of 3184. If nothing sounds,
        // firstAbove() returns -1 and the comparison fails.
        const auto y = rig.run (lmtest::impulse (6000, 0, 1.0f));
        EXPECT_NEAR (firstAbove (y, 1.0e-7f), expected, 6) << "size " << size;
    }
}

TEST (DiffusionEngine, DecayLengthensTheTail)
{
    auto tailEnergy = [] (float decay)
    {
        Rig rig (48000.0);
        rig.snap[P::diffMix] = 100.0f;
        rig.snap[P::diffDecay] = decay;
        rig.silence (24000);
        auto in = noise (2400, 0.5f, 4);
        in.resize (96000, 0.0f);
        const auto y = rig.run (in);
        return energy (y, 72000, 96000);   // 1.5 s to 2 s after the burst
    };
    const double none = tailEnergy (0.0f), half = tailEnergy (50.0f), full = tailEnergy (100.0f);
    // Relative bounds hold whatever the overall output level; only the last check ties the full
    // decay to an absolute amount.
    EXPECT_LT (none, 1.0e-6 * full);
    EXPECT_LT (half, full);
    EXPECT_GT (full, 1.0e-2);
}

TEST (DiffusionEngine, DampDarkAndDriveShapeTheWetSignal)
{
    auto render = [] (float damp, float dark, float drive)
    {
        Rig rig (48000.0);
        rig.snap[P::diffMix] = 100.0f;
        rig.snap[P::diffDamp] = damp;
        rig.snap[P::diffDark] = dark;
        rig.snap[P::diffDrive] = drive;
        rig.silence (4800);
        const auto y = rig.run (noise (48000, 0.3f, 5));
        // Dividing by the energy takes the level out: doubling the amplitude multiplies both sums
        // by four and leaves the ratio alone. A setting that merely made the output quieter would
        // therefore not pass as darker. The window skips the first half second, while the reverb
        // builds up.
        return std::pair { roughness (y, 24000, 48000) / energy (y, 24000, 48000), rig.engine->published.diffMeterLevels[1].load() };
    };
    const auto plain = render (0.0f, 0.0f, 0.0f);
    EXPECT_LT (render (100.0f, 0.0f, 0.0f).first, 0.5 * plain.first);
    EXPECT_LT (render (0.0f, 100.0f, 0.0f).first, 0.2 * plain.first);
    EXPECT_EQ (plain.second, 0.0f);                        // no drive: no grit
    EXPECT_GT (render (0.0f, 0.0f, 80.0f).second, 0.1f);
}

TEST (DiffusionEngine, SurgeGatesTheTailWhenTheInputStops)
{
    auto run = [] (float surge)
    {
        Rig rig (48000.0);
        rig.snap[P::diffMix] = 100.0f;
        // Full decay keeps the ungated tail strong long after the input ends; with a short one
        // there would be little left for the gate to remove.
        rig.snap[P::diffDecay] = 100.0f;
        rig.snap[P::diffSurge] = surge;
        rig.silence (4800);
        auto in = noise (24000, 0.5f, 6);
        in.resize (72000, 0.0f);
        const auto y = rig.run (in);
        // Energy per sample, since the windows differ in length. The first lies inside the noise;
        // the second starts half a second after it stops, which gives the gate time to close.
        return std::pair { energy (y, 12000, 24000) / 12000.0, energy (y, 48000, 72000) / 24000.0 };
    };
    const auto open = run (0.0f), gated = run (100.0f);
    EXPECT_NEAR (gated.first, open.first, 0.35 * open.first);   // loud input: the gate is open
    EXPECT_LT (gated.second, 1.0e-4 * open.second);             // after it: the tail is gated off
}

TEST (DiffusionEngine, MetersFollowGateAndLevels)
{
    Rig rig (48000.0);
    rig.snap[P::diffMix] = 100.0f;
    rig.snap[P::diffSurge] = 100.0f;
    rig.snap[P::diffSense] = 100.0f;
    rig.run (noise (9600, 0.5f, 8));
    const float gate = rig.engine->published.diffMeterLevels[0].load();
    const float pre = rig.engine->published.diffMeterLevels[2].load();
    const float post = rig.engine->published.diffMeterLevels[3].load();
    EXPECT_GT (gate, 0.9f);
    EXPECT_GT (pre, 0.05f);
    // The factor leaves room for float rounding when the two levels are practically equal.
    EXPECT_LE (post, pre * 1.0001f);
    EXPECT_GT (rig.engine->blockPeak, 0.0f);

    // Silence: the envelope falls below the threshold and the gate meter decays.
    rig.silence (48000);
    // One second of silence must bring the meter below a hundredth of its earlier reading. It
    // falls gradually, so the test does not ask for zero.
    EXPECT_LT (rig.engine->published.diffMeterLevels[0].load(), gate * 0.01f);

    // prepare() must also clear the published meters, or a restarted engine would show old levels
    // until its first block ends.
    rig.engine->prepare (48000.0);
    for (auto& m : rig.engine->published.diffMeterLevels)
        EXPECT_EQ (m.load(), 0.0f);
}

TEST (DiffusionEngine, FreshInstancesRenderTheSameInEveryCharacter)
{
    for (int mode : { lm::diffAmbient, lm::diffStorm, lm::diffShatter })
    {
        auto render = [mode]
        {
            Rig rig (44100.0, mode);
            rig.snap[P::diffMix] = 70.0f;
            rig.snap[P::diffHold] = 90.0f;
            rig.snap[P::diffRelease] = 100.0f;
            rig.snap[P::diffDrive] = 30.0f;
            // The noise seed is fixed just like the rig's engine seed, so the two renders can
            // differ only through state that a new engine fails to initialise or shares with
            // another.
            return rig.run (noise (44100 * 4, 0.4f, 9));
        };
        const auto a = render(), b = render();
        EXPECT_TRUE (sameBits (a, b)) << "mode " << mode;
        // Two silent renders would match as well, so the output must also carry real energy.
        EXPECT_GT (energy (a, 0, (int) a.size()), 1.0);
    }
}

TEST (DiffusionEngine, ModeChangeResetsShatterOnce)
{
    Rig rig (48000.0, lm::diffAmbient);
    rig.silence (256);
    EXPECT_EQ (rig.engine->lastMode(), lm::diffAmbient);
    EXPECT_EQ (rig.engine->shatterStage().filledSamples(), 0);

    rig.snap[P::diffMode] = (float) lm::diffShatter;
    // Blocks of one sample let the checks see the engine right after the first sample in the new
    // mode; a block of 256 would hide when the reset took place.
    rig.blockSize = 1;
    rig.silence (1);
    // Entering SHATTER: the history restarts its fill count and the first sample fires a grain.
    EXPECT_EQ (rig.engine->lastMode(), lm::diffShatter);
    EXPECT_EQ (rig.engine->shatterStage().filledSamples(), 1);
    EXPECT_TRUE (rig.engine->shatterStage().grains()[0].active);
    rig.silence (1000);
    // 1 + 1000 samples, each in a block of its own. Had the stage been reset at each block, the
    // count would still be 1.
    EXPECT_EQ (rig.engine->shatterStage().filledSamples(), 1001);

    // Values outside 1..2 behave as AMBIENT.
    rig.snap[P::diffMode] = 7.0f;
    rig.silence (1);
    EXPECT_EQ (rig.engine->lastMode(), lm::diffAmbient);
}

TEST (DiffusionEngine, NonFiniteInputDoesNotPoisonTheTail)
{
    Rig rig (48000.0);
    rig.snap[P::diffMix] = 100.0f;
    auto in = noise (9600, 0.4f, 10);
    // The bad samples sit in the middle of the noise, so the tank already holds a tail that they
    // could spoil.
    in[4800] = std::numeric_limits<float>::quiet_NaN();
    in[4801] = std::numeric_limits<float>::infinity();
    const auto y = rig.run (in);
    const auto after = rig.silence (9600);
    for (const auto& f : after)
        ASSERT_TRUE (std::isfinite (f.l) && std::isfinite (f.r));
    // Finite output could also come from a tank that had gone silent. This shows that a tail still
    // sounds.
    EXPECT_GT (energy (after, 0, 4800), 1.0e-3);
}

TEST (DiffusionEngine, SurvivesOddRatesAndBlockSizes)
{
    // A zero rate passes the input; zero-sample blocks publish and change nothing.
    Rig zero (0.0);
    // At a mix of 0 the input would pass anyway; fully wet, only the zero rate can explain an
    // unchanged output.
    zero.snap[P::diffMix] = 100.0f;
    const auto in = noise (512, 0.3f, 11);
    const auto y = zero.run (in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (y[i].l, in[i]);

    Rig rig (192000.0, lm::diffShatter);
    rig.snap[P::diffFreeze] = 1.0f;
    auto ctx = lmtest::makeContext (rig.snap, 192000.0, 0);
    // Neither tick() nor process() runs, so the capture state stays 0 although freeze is on.
    // endBlock() still publishes the loop length: four beats at 120 bpm last 2 s.
    rig.engine->beginBlock (ctx);
    rig.engine->endBlock (ctx);
    EXPECT_EQ (rig.engine->published.diffCaptureState.load(), 0);
    EXPECT_FLOAT_EQ (rig.engine->published.diffCaptureSeconds.load(), 2.0f);
    rig.blockSize = 1;
    const auto out = rig.run (noise (2000, 0.3f, 12));
    for (const auto& f : out)
        ASSERT_TRUE (std::isfinite (f.l) && std::isfinite (f.r));
}

TEST (DiffusionEngine, AudioThreadStepsDoNotAllocate)
{
    struct Setting
    {
        int mode;
        bool freeze;
    };
    const Setting settings[] = { { lm::diffAmbient, false }, { lm::diffStorm, true }, { lm::diffShatter, true } };

    for (double rate : { 44100.0, 192000.0 })
        for (int block : { 1, 64, 4096 })
            for (const auto& s : settings)
            {
                // The engine is driven directly because Rig::run() builds vectors, and their
                // allocations would be counted too.
                auto engine = std::make_unique<lm::DiffusionEngine>();
                engine->prepare (rate);
                auto snap = lmtest::defaultSnapshot();
                snap[P::diffMode] = (float) s.mode;
                snap[P::diffMix] = 100.0f;
                snap[P::diffFreeze] = s.freeze ? 1.0f : 0.0f;
                snap[P::diffFreezeLen] = 0.0f;
                snap[P::diffPreDelay] = 60.0f;
                snap[P::diffDrive] = 80.0f;
                snap[P::diffSurge] = 80.0f;
                snap[P::diffDark] = 50.0f;
                snap[P::diffRain] = 100.0f;
                snap[P::diffLofi] = 100.0f;
                snap[P::diffHold] = 100.0f;
                snap[P::diffRelease] = 100.0f;
                const double tempo = 300.0;   // a short bar, so the loop completes and plays
                const int total = (int) (rate * 1.2);
                const auto in = noise (8192, 0.4f, 13);

                // The guard must come after the engine, the snapshot and the noise have been
                // built, since from here to the end of the scope allocations count as failures.
                lmtest::AllocationGuard guard;
                for (int done = 0; done < total; done += block)
                {
                    if (done > total / 2)
                        engine->diffCaptureAbort.store (done < total / 2 + block);
                    auto ctx = lmtest::makeContext (snap, rate, block, tempo);
                    engine->beginBlock (ctx);
                    engine->blockCoefficients (ctx);
                    for (int i = 0; i < block; ++i)
                    {
                        engine->tick();
                        // The noise is reused in a circle, so no further input has to be created
                        // under the guard. The right channel gets the inverted signal, which makes
                        // the two channels differ.
                        const float x = in[(size_t) ((done + i) % 8192)];
                        engine->process ({ x, -x });
                    }
                    engine->endBlock (ctx);
                }
                EXPECT_EQ (guard.count(), 0u) << rate << " Hz, block " << block << ", mode " << s.mode;
            }
}

TEST (DiffusionMath, TanhStaysWithinOneUlpOfTheTrueValue)
{
    auto ordered = [] (float f)
    {
        std::int32_t i;
        std::memcpy (&i, &f, sizeof (i));
        // Turns the bits into integers in the same order as the floats, so neighbouring floats
        // differ by 1 and a difference counts ulps. Negative patterns are mirrored: -0.0 has the
        // bits INT32_MIN and maps to 0, the same as 0.0, and the next float below it maps to -1.
        return i < 0 ? (std::int64_t) INT32_MIN - i : (std::int64_t) i;
    };

    std::int64_t worst = 0;
    juce::Random random (3);
    std::vector<float> xs;
    for (int i = 0; i < 400000; ++i)
    {
        // The exponent runs evenly from -6 to 1, so small inputs are tested as densely as large
        // ones. After the factor 12 the magnitudes span about 1.2e-5 to 120.
        const float scale = std::pow (10.0f, random.nextFloat() * 7.0f - 6.0f);
        xs.push_back ((random.nextBool() ? 1.0f : -1.0f) * scale * 12.0f);
    }
    for (float x : { 0.0f, -0.0f, 0.625f, -0.625f, 9.0f, 10.0f, 10.5f, -30.0f, 1.0e-30f, 1.0e30f })
        xs.push_back (x);
    // tanhInPlace works on 32 values at a time. The 400010 values so far get 22 more, so the last
    // batch never reads past the end.
    while (xs.size() % 32 != 0)
        xs.push_back (0.5f);

    // The reference is computed in double and rounded once to float, which keeps its own error far
    // below the one ulp allowed.
    for (float x : xs)
        worst = std::max (worst, std::abs (ordered (lm::diffusion::tanhFloat (x)) - ordered ((float) std::tanh ((double) x))));
    EXPECT_LE (worst, 1);

    // The four-lane path gives the scalar path's bits.
    for (size_t i = 0; i < xs.size(); i += 32)
    {
        float batch[32];
        std::copy (xs.begin() + (long) i, xs.begin() + (long) i + 32, batch);
        lm::diffusion::tanhInPlace<32> (batch);
        for (size_t j = 0; j < 32; ++j)
            ASSERT_EQ (ordered (batch[j]), ordered (lm::diffusion::tanhFloat (xs[i + j]))) << xs[i + j];
    }
    EXPECT_TRUE (std::isnan (lm::diffusion::tanhFloat (std::numeric_limits<float>::quiet_NaN())));

#if LM_DIFFUSION_WIDE
    // So does the eight-lane path where the CPU has it: groups of small
    // values only, of large ones, of both, and a NaN among them.
    if (__builtin_cpu_supports ("avx2"))
    {
        // The base list is a multiple of 32, so each of the three rows added below fills exactly
        // one group of eight and none is left over.
        std::vector<float> wide = xs;
        wide.insert (wide.end(), { 0.1f, -0.2f, 0.3f, 0.0f, -0.0f, 0.5f, -0.6f, 0.62f });
        wide.insert (wide.end(), { 0.7f, -1.0f, 3.0f, -9.5f, 10.0f, 11.0f, -1.0e30f, 0.625f });
        wide.insert (wide.end(), { 0.1f, -2.0f, std::numeric_limits<float>::quiet_NaN(), 0.3f, 0.0f, 4.0f, -0.5f, 0.7f });
        auto shaped = wide;
        tanhEightInPlace (shaped.data(), shaped.size());
        // Comparing through ordered() also works for the NaN, which would fail == even against
        // itself; its bits must match those of the scalar result.
        for (size_t j = 0; j < wide.size(); ++j)
            ASSERT_EQ (ordered (shaped[j]), ordered (lm::diffusion::tanhFloat (wide[j]))) << wide[j];
    }
#endif
}

TEST (DiffusionMath, SineBankTracksTheSineOfItsPhase)
{
    lm::diffusion::SineBank<3> bank;
    // The arguments are the index, the starting phase and the step per sample, both in turns: 0.13
    // / 48000 is 0.13 Hz at 48 kHz.
    bank.set (0, 0.0, 0.13 / 48000.0);
    bank.set (1, 0.93, 0.97 / 44100.0);
    bank.set (2, 0.5, 0.13 / 192000.0);   // wraps only every 1.48 million steps
    double worst = 0.0;
    int wraps = 0;
    for (int n = 0; n < 3000000; ++n)
    {
        const double before = bank.phase[1];
        bank.advance();
        // The phase rises until it wraps, so a fall marks one wrap.
        wraps += bank.phase[1] < before ? 1 : 0;
        // Checked at each of three million steps, so an error that builds up slowly between wraps
        // would show as well.
        for (int i = 0; i < 3; ++i)
            worst = std::max (worst, std::abs (bank.s[i] - std::sin (lm::kTwoPi * bank.phase[i])));
        ASSERT_GE (bank.phase[0], 0.0);
        ASSERT_LT (bank.phase[2], 1.0);
    }
    EXPECT_LT (worst, 1.0e-9);
    // The sum is the total number of turns, including the starting phase; its whole part is the
    // number of wraps.
    EXPECT_EQ (wraps, 66);   // 0.93 + 3e6 × 0.97 / 44100 = 66.9
}
