/*
 * Checks the stages that shape a signal after the resonators: dry/wet gains, colouring, limiting
 * and level metering. Most tests drive a fresh set of stages directly, first setting the mix and
 * sample rate for the block, then feeding frames one at a time. Colouring and limiting both carry
 * state from frame to frame, so the results depend on feeding each signal in order from its first
 * sample. The last test sends loud noise through the whole engine instead.
 */
#include "dsp/harmonic/HarmonicEngine.h"
#include "dsp/harmonic/OutputStages.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>

using lm::Frame;
namespace P = lm::P;

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // Steady-state gain of one colouring setting for a sine, left channel.
    double stageGain (float movement, float density, float distance, double hz)
    {
        lm::OutputStages s;
        s.setBlock (1.0f, 48000.0);
        // Two seconds are run and only the second is summed, so filters settling and delay lines
        // filling from silence don't count. Where a sweep is running, the result is an average
        // over that second.
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 96000; ++i)
        {
            const float x = 0.2f * (float) std::sin (2.0 * kPi * hz * i / 48000.0);
            const Frame y = s.colour ({ x, x }, movement, density, distance);
            if (i >= 48000)
            {
                in += (double) x * x;
                out += (double) y.l * y.l;
            }
        }
        return std::sqrt (out / in);
    }

    // Index of the largest absolute value in [from, to).
    size_t peakIndex (const std::vector<float>& v, size_t from, size_t to)
    {
        // The strict comparison keeps the earliest of equal peaks, and an empty range returns
        // `from`.
        size_t best = from;
        for (size_t i = from; i < to; ++i)
            if (std::abs (v[i]) > std::abs (v[best]))
                best = i;
        return best;
    }
}

TEST (HarmonicOutput, DryAndWetGainsHaveSquaresSummingToOne)
{
    struct Case { float mix, dry, wet; };
    // Even at full mix some dry signal remains: 0.463² + 0.887² is 1 to within the rounding of
    // these figures.
    const Case cases[] = { { 0.0f, 1.0f, 0.0f }, { 0.5f, 0.812f, 0.584f }, { 1.0f, 0.463f, 0.887f } };
    for (const auto& c : cases)
    {
        lm::OutputStages s;
        s.setBlock (c.mix, 48000.0);
        EXPECT_NEAR (s.dryGain(), c.dry, 0.0005f) << c.mix;
        EXPECT_NEAR (s.wetGain(), c.wet, 0.0005f) << c.mix;
        EXPECT_NEAR (s.dryGain() * s.dryGain() + s.wetGain() * s.wetGain(), 1.0f, 1e-6f);
    }
}

TEST (HarmonicOutput, StagesAtTheirDefaultsPassTheSignalUnchanged)
{
    lm::OutputStages s;
    s.setBlock (1.0f, 48000.0);
    juce::Random rng (5);
    for (int i = 0; i < 4800; ++i)
    {
        const Frame x { rng.nextFloat() - 0.5f, rng.nextFloat() - 0.5f };
        const Frame y = s.colour (x, 0.0f, 0.0f, 1.0f);   // MOVEMENT 0, THICKEN 0, DISTANCE 100
        // Exact equality, not a tolerance: a stage that is off may not even add rounding error.
        ASSERT_EQ (y.l, x.l);
        ASSERT_EQ (y.r, x.r);
    }
}

TEST (HarmonicOutput, MovementIsASweptLowPass)
{
    // The distance argument is 1, which turns that stage off, so only the movement filter shapes
    // the sine.
    EXPECT_GT (stageGain (1.0f, 0.0f, 1.0f, 150.0), 0.7);
    EXPECT_LT (stageGain (1.0f, 0.0f, 1.0f, 12000.0), 0.3);
    // At a small amount most of the signal stays dry.
    EXPECT_GT (stageGain (0.05f, 0.0f, 1.0f, 12000.0), 0.9);
}

TEST (HarmonicOutput, ThickenAddsCopiesMovingInOppositeDirections)
{
    lm::OutputStages s;
    s.setBlock (1.0f, 48000.0);
    std::vector<float> l (2048), r (2048);
    for (size_t i = 0; i < l.size(); ++i)
    {
        const float x = i == 0 ? 1.0f : 0.0f;
        const Frame y = s.colour ({ x, x }, 0.0f, 1.0f, 1.0f);
        l[i] = y.l;
        r[i] = y.r;
    }
    // At the first sample the delay lines are still empty, so this is the direct signal's share
    // alone.
    EXPECT_NEAR (l[0], 0.55f, 1e-6f);

    // The left delay starts near 420 samples and grows, the right near 480 and shrinks.
    const size_t left = peakIndex (l, 100, 2048), right = peakIndex (r, 100, 2048);
    // A copy arrives when the elapsed samples equal the current delay, so a delay growing from 420
    // is met near 428 and one shrinking from 480 near 472.
    EXPECT_NEAR ((double) left, 428.0, 3.0);
    EXPECT_NEAR ((double) right, 472.0, 3.0);
    // A fractional delay spreads the impulse over neighbouring samples, so its height is judged
    // from two of them.
    EXPECT_GT (std::abs (l[left]) + std::abs (l[left + 1]), 0.3f);
}

TEST (HarmonicOutput, DistanceDarkensEchoesAndSaturates)
{
    // DISTANCE 0: a 550 Hz low-pass and a 200-sample wobbling echo.
    EXPECT_GT (stageGain (0.0f, 0.0f, 0.0f, 100.0), 0.3);
    EXPECT_LT (stageGain (0.0f, 0.0f, 0.0f, 8000.0), 0.08);
    EXPECT_GT (stageGain (0.0f, 0.0f, 0.9f, 8000.0), 0.5);

    lm::OutputStages s;
    s.setBlock (1.0f, 48000.0);
    std::vector<float> l (1024);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = s.colour ({ i < 64 ? 0.5f : 0.0f, 0.0f }, 0.0f, 0.0f, 0.0f).l;
    // The echo of the burst arrives about 200 samples later (±34 with the wobble).
    const size_t echo = peakIndex (l, 200, 1024);
    EXPECT_GT (echo, 200u + 32u - 34u);
    EXPECT_LT (echo, 200u + 96u + 34u);
}

// THICKEN's two copies and DISTANCE's echo keep their times at every rate: an
// impulse's copies arrive within 3 % of where they arrive at 48 kHz.
TEST (HarmonicOutput, ThickenAndDistanceKeepTheirTimesAtEveryRate)
{
    struct Times { double thickenLeft, thickenRight, distance; };
    auto measure = [] (double sr)
    {
        // 50 ms leaves ample room for the latest copy, which arrives after about 10 ms (472
        // samples at 48 kHz).
        const auto n = (size_t) (0.05 * sr);
        const auto from = (size_t) (0.002 * sr);   // past the direct sound

        lm::OutputStages thicken;
        thicken.setBlock (1.0f, sr);
        std::vector<float> l (n), r (n);
        for (size_t i = 0; i < n; ++i)
        {
            const float x = i == 0 ? 1.0f : 0.0f;
            const Frame y = thicken.colour ({ x, x }, 0.0f, 1.0f, 1.0f);
            l[i] = y.l;
            r[i] = y.r;
        }

        // A second instance, so the distance echo starts from cleared delays and its own starting
        // phase, as the thicken run did.
        lm::OutputStages distance;
        distance.setBlock (1.0f, sr);
        std::vector<float> d (n);
        for (size_t i = 0; i < n; ++i)
            d[i] = distance.colour ({ i == 0 ? 1.0f : 0.0f, 0.0f }, 0.0f, 0.0f, 0.0f).l;

        // Dividing by the rate turns sample positions into seconds, which can be compared between
        // rates.
        return Times { (double) peakIndex (l, from, n) / sr, (double) peakIndex (r, from, n) / sr,
                       (double) peakIndex (d, from, n) / sr };
    };

    // The reference is pinned to absolute positions first; the ratios below would not notice an
    // error shared by every rate.
    const Times reference = measure (48000.0);
    // At 48 kHz: the left copy near 428 samples, the right near 472, the echo near 208.
    EXPECT_NEAR (reference.thickenLeft * 48000.0, 428.0, 3.0);
    EXPECT_NEAR (reference.thickenRight * 48000.0, 472.0, 3.0);
    EXPECT_NEAR (reference.distance * 48000.0, 208.0, 4.0);

    for (const double sr : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        const Times t = measure (sr);
        EXPECT_NEAR (t.thickenLeft / reference.thickenLeft, 1.0, 0.03) << sr;
        EXPECT_NEAR (t.thickenRight / reference.thickenRight, 1.0, 0.03) << sr;
        EXPECT_NEAR (t.distance / reference.distance, 1.0, 0.03) << sr;
    }
}

TEST (HarmonicOutput, LimiterPullsQuicklyAndRecoversSlowly)
{
    lm::OutputStages s;
    s.setBlock (0.0f, 48000.0);   // dry 1, wet 0: o is the input
    float peak = 0.0f;

    // A mixed peak of 1.44 pulls the gain toward 0.5 by 20 % of the gap per sample.
    Frame y = s.mixAndLimit ({ 1.44f, -1.44f }, {}, peak);
    // The target is 0.72 / 1.44 = 0.5, so the first step gives 1 + 0.2 × (0.5 − 1) = 0.9 and the
    // next 0.9 + 0.2 × (0.5 − 0.9) = 0.82.
    EXPECT_FLOAT_EQ (s.limiterGain(), 0.9f);
    // The gain is updated before it is applied to the same sample. The tanh then bounds the output
    // at 0.72 while the gain is still catching up: here 0.72 × tanh(1.8), about 0.68.
    EXPECT_FLOAT_EQ (y.l, 0.72f * std::tanh (0.9f * 1.44f / 0.72f));
    EXPECT_FLOAT_EQ (y.r, -y.l);
    s.mixAndLimit ({ 1.44f, 1.44f }, {}, peak);
    EXPECT_FLOAT_EQ (s.limiterGain(), 0.82f);
    for (int i = 0; i < 200; ++i)
        y = s.mixAndLimit ({ 1.44f, 1.44f }, {}, peak);
    EXPECT_NEAR (s.limiterGain(), 0.5f, 1e-5f);
    EXPECT_LE (std::abs (y.l), 0.72f);

    // Once the peak falls, 0.12 % of the gap per sample (about 833 samples).
    const float before = s.limiterGain();
    s.mixAndLimit ({ 0.1f, 0.1f }, {}, peak);
    // For a quiet input the target is 1, not 0.72 / 0.1: the limiter only ever returns to unity.
    EXPECT_FLOAT_EQ (s.limiterGain(), before + (1.0f - before) * 0.0012f);
    for (int i = 0; i < 833; ++i)
        s.mixAndLimit ({ 0.1f, 0.1f }, {}, peak);
    // 833 is about 1 / 0.0012, one time constant, so the gap shrinks to about 37 %: from 0.5 to
    // roughly 0.18.
    EXPECT_NEAR (1.0f - s.limiterGain(), (1.0f - before) * std::exp (-1.0f), 0.01f);

    EXPECT_EQ (peak, 0.0f);   // wet 0: no level
}

TEST (HarmonicOutput, LevelSignalIsTheWetPart)
{
    lm::OutputStages s;
    s.setBlock (1.0f, 48000.0);
    float peak = 0.0f;
    // The dry frame is louder than the wet one, so any dry signal leaking into the level would
    // show. The level takes the larger channel by absolute value, here the right.
    s.mixAndLimit ({ 0.9f, 0.9f }, { 0.2f, -0.3f }, peak);
    EXPECT_FLOAT_EQ (peak, s.wetGain() * 0.3f);
}

TEST (HarmonicOutput, LoudInputStaysWithinTheLimiter)
{
    // Declared before the engine, which refers to both, so that they are destroyed after it.
    lm::SharedTable<bool, 12> mask;
    lm::TextureSampleSet samples;
    auto owner = std::make_unique<lm::HarmonicEngine> (mask, samples);
    auto& engine = *owner;
    engine.prepare (48000.0);
    auto params = lmtest::defaultSnapshot();
    // With bypass on, the input would pass unchanged and exceed the limit.
    params[P::bypassHarmonic] = 0.0f;
    params[P::harmShimmer] = 100.0f;
    params[P::harmDensity] = 100.0f;
    params[P::harmMovement] = 50.0f;

    juce::Random rng (2);
    std::vector<float> in (48000);
    // Peaks reach 4, more than five times the 0.72 ceiling.
    for (auto& x : in)
        x = 4.0f * (rng.nextFloat() * 2.0f - 1.0f);
    const auto out = lmtest::render (engine, params, in, in);

    float largest = 0.0f;
    for (int i = 0; i < out.getNumSamples(); ++i)
        largest = std::max ({ largest, std::abs (out.getSample (0, i)), std::abs (out.getSample (1, i)) });
    EXPECT_LE (largest, 0.72f);
    // A lower bound too, so that a silent or heavily attenuated output cannot pass.
    EXPECT_GT (largest, 0.5f);
    EXPECT_GT (engine.blockPeak, 0.0f);
}
