#include <gtest/gtest.h>

#include "core/EngineTypes.h"
#include "dsp/delay/DelayCircuits.h"
#include "dsp/delay/DelayQuad.h"
#include "dsp/delay/DelayTanh.h"
#include "dsp/delay/DelayVectorMath.h"
#include "dsp/delay/DelayWideTanh.h"
#include "dsp/delay/FeedbackChain.h"
#include "dsp/delay/FeedbackEq.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
uint32_t bitsOf (float x)
{
    uint32_t u;
    std::memcpy (&u, &x, sizeof u);
    return u;
}

// A float grid over [lo, hi] with `n` steps, plus the ends.
std::vector<float> grid (float lo, float hi, int n)
{
    std::vector<float> v;
    for (int i = 0; i <= n; ++i)
        v.push_back (lo + (hi - lo) * (float) i / (float) n);
    return v;
}

// Positive floats below the bit pattern `limit`: one pattern in `step`, and
// every pattern within `around` of each edge; padded to whole quads.
std::vector<float> floatSweep (uint32_t limit, uint32_t step, std::initializer_list<float> edges, uint32_t around)
{
    std::vector<float> xs;
    auto add = [&xs] (uint32_t u)
    {
        float x;
        std::memcpy (&x, &u, sizeof x);
        xs.push_back (x);
    };
    for (uint32_t u = 0; u < limit; u += step)
        add (u);
    for (float edge : edges)
        for (uint32_t d = bitsOf (edge) - around; d <= bitsOf (edge) + around && d < limit; ++d)
            add (d);
    while (xs.size() % 4 != 0)
        xs.push_back (0.5f);
    return xs;
}
}

// The exact inline tanh must be the library's own result.
TEST (DelayFastMath, TanhMatchesTheLibraryOverTheRangeTheEngineFeedsIt)
{
    std::vector<float> xs = grid (-30.0f, 30.0f, 600011);
    for (float x : { 0.0f, -0.0f, 1.0e-30f, -1.0e-20f, 2.0e-8f, 0.3465f, 0.5f, 0.52f, 1.0f, -1.0f, 9.0f, 21.99f, 22.0f, 1.0e30f,
                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::denorm_min() })
        xs.push_back (x);

    int worstUlp = 0;
    for (float x : xs)
    {
        const float mine = lm::delayTanh (x);
        const float exact = (float) std::tanh ((double) x);
        worstUlp = std::max (worstUlp, (int) std::abs ((int64_t) bitsOf (mine) - (int64_t) bitsOf (exact)));
#if defined(__GLIBC__)
        ASSERT_EQ (bitsOf (mine), bitsOf (std::tanh (x))) << "x = " << x;
#endif
    }
    EXPECT_LE (worstUlp, 2);
    EXPECT_TRUE (std::isnan (lm::delayTanh (std::numeric_limits<float>::quiet_NaN())));
}

// The four-lane tanh runs the circuits, saturation and write-back of both
// echoes; it must give the one-value tanh's bits in every lane, whatever the
// other lanes hold.
TEST (DelayFastMath, FourLaneTanhGivesTheSameBitsAsTheOneValueTanh)
{
    std::vector<float> xs = grid (-30.0f, 30.0f, 200003);
    for (float x : { 0.0f, -0.0f, 1.0e-30f, -1.0e-20f, 2.0e-8f, 0.17f, 0.1733f, 0.3465f, 0.5f, 0.5199f, 0.52f, 1.0f, -1.0f,
                     7.8f, 9.0f, 19.4f, 19.8f, 21.99f, 22.0f, 1.0e30f, std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max() })
    {
        xs.push_back (x);
        xs.push_back (-x);
    }
    // Every exponent, with scattered mantissas.
    uint32_t seed = 12345u;
    for (int i = 0; i < 1 << 21; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        float x;
        std::memcpy (&x, &seed, sizeof x);
        xs.push_back (x);
    }
    while (xs.size() % 4 != 0)
        xs.push_back (0.25f);

    for (size_t i = 0; i < xs.size(); i += 4)
    {
        // Each value meets different neighbours on the two passes.
        const size_t j = (i + 4 * 7919) % xs.size();
        const lm::Quad a = lm::delayTanh (lm::Quad::of (xs[i], xs[i + 1], xs[i + 2], xs[i + 3]));
        const lm::Quad b = lm::delayTanh (lm::Quad::of (xs[j + 3], xs[i + 3], xs[i], xs[j]));
        for (int lane = 0; lane < 4; ++lane)
        {
            const float x = xs[i + (size_t) lane];
            const float one = lm::delayTanh (x);
            if (std::isnan (one))
            {
                ASSERT_TRUE (std::isnan (a.lane (lane))) << "x = " << x;
                continue;
            }
            ASSERT_EQ (bitsOf (a.lane (lane)), bitsOf (one)) << "x = " << x;
        }
        ASSERT_EQ (bitsOf (b.lane (1)), bitsOf (lm::delayTanh (xs[i + 3])));
        ASSERT_EQ (bitsOf (b.lane (2)), bitsOf (lm::delayTanh (xs[i])));
    }
}

// Quads whose lanes all lie below 1 in magnitude take a shorter way through
// the four-lane tanh; it must give the same bits for every such value (one in
// every 97 bit patterns below 1, the boundaries of its branches densely), and
// a lane at 1 or above, or not a number, must send the quad the long way.
TEST (DelayFastMath, FourLaneTanhBelowOneGivesTheOneValueBits)
{
    // Around |x| = ln 2 / 4 and 0.75 ln 2 (where the reduction changes) and
    // just below 1, every pattern.
    const auto xs = floatSweep (0x3f800000u, 97, { 0.1732868f, 0.5198604f, 0.6931472f, 0.9999999f, 3.0e-17f, 2.8e-8f }, 2000);

    for (size_t i = 0; i < xs.size(); i += 4)
    {
        // Mixed signs, and a zero of either sign now and then.
        const float a = xs[i], b = -xs[i + 1], c = (i & 8) != 0 ? -xs[i + 2] : xs[i + 2], d = (i & 0x3ff) == 0 ? -0.0f : xs[i + 3];
        const lm::Quad q = lm::delayTanh (lm::Quad::of (a, b, c, d));
        ASSERT_EQ (bitsOf (q.lane (0)), bitsOf (lm::delayTanh (a))) << "x = " << a;
        ASSERT_EQ (bitsOf (q.lane (1)), bitsOf (lm::delayTanh (b))) << "x = " << b;
        ASSERT_EQ (bitsOf (q.lane (2)), bitsOf (lm::delayTanh (c))) << "x = " << c;
        ASSERT_EQ (bitsOf (q.lane (3)), bitsOf (lm::delayTanh (d))) << "x = " << d;
    }

    for (float big : { 1.0f, -1.0f, 1.5f, 30.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        const lm::Quad q = lm::delayTanh (lm::Quad::of (0.3f, big, -0.7f, 1.0e-30f));
        EXPECT_EQ (bitsOf (q.lane (0)), bitsOf (lm::delayTanh (0.3f)));
        if (std::isnan (big))
            EXPECT_TRUE (std::isnan (q.lane (1)));
        else
            EXPECT_EQ (bitsOf (q.lane (1)), bitsOf (lm::delayTanh (big))) << "x = " << big;
        EXPECT_EQ (bitsOf (q.lane (2)), bitsOf (lm::delayTanh (-0.7f)));
        EXPECT_EQ (bitsOf (q.lane (3)), bitsOf (lm::delayTanh (1.0e-30f)));
    }
}

// The cheaper tanh the circuits, saturation and write-back use: within its
// stated 1.5e-7 of the exact tanh, relative, for every float up to 20 in
// magnitude (one bit pattern in 61, and every pattern around the switch
// between its two ways at 0.625 and where it holds |x| at 9), odd, never
// beyond 1, ±1 within the bound at the far ends and NaN for NaN, whichever
// lane a value takes and whatever the other lanes hold.
TEST (DelayFastMath, TanhApproximationStaysWithinItsStatedBound)
{
    const auto xs = floatSweep (0x41a00000u, 61, { 0.625f, 9.0f }, 4000);

    double worst = 0.0;
    for (size_t i = 0; i < xs.size(); i += 4)
    {
        const float a = xs[i], b = -xs[i + 1], c = xs[i + 2], d = (i & 8) != 0 ? -xs[i + 3] : xs[i + 3];
        const lm::Quad q = lm::tanhApprox (lm::Quad::of (a, b, c, d));
        const lm::Quad swapped = lm::tanhApprox (lm::Quad::of (d, c, -b, a));
        const float in[4] = { a, b, c, d };
        for (int lane = 0; lane < 4; ++lane)
        {
            const float x = in[lane];
            const float got = q.lane (lane);
            const double exact = std::tanh ((double) x);
            ASSERT_LE (std::abs (got), 1.0f) << "x = " << x;
            if (x != 0.0f)
                worst = std::max (worst, std::abs ((double) got - exact) / std::abs (exact));
            else
                ASSERT_EQ (got, 0.0f);
            ASSERT_LE (worst, 1.5e-7) << "x = " << x;
        }
        ASSERT_EQ (bitsOf (swapped.lane (0)), bitsOf (q.lane (3)));
        ASSERT_EQ (bitsOf (swapped.lane (1)), bitsOf (q.lane (2)));
        ASSERT_EQ (bitsOf (swapped.lane (2)), bitsOf (-q.lane (1)));
        ASSERT_EQ (bitsOf (swapped.lane (3)), bitsOf (q.lane (0)));
    }
    EXPECT_GT (worst, 1.0e-8);   // the sweep reached the approximation's error

    const float inf = std::numeric_limits<float>::infinity();
    const lm::Quad far = lm::tanhApprox (lm::Quad::of (inf, -inf, 1.0e30f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_NEAR (far.lane (0), 1.0f, 1.5e-7f);
    EXPECT_NEAR (far.lane (1), -1.0f, 1.5e-7f);
    EXPECT_NEAR (far.lane (2), 1.0f, 1.5e-7f);
    EXPECT_TRUE (std::isnan (far.lane (3)));
}

TEST (DelayFastMath, PhaseAndSineCosineStayWithinTheirStatedBounds)
{
    // atan2 over a polar grid (every quadrant, the axes and the diagonals) and
    // magnitudes from tiny to large, plus the signed zeros.
    alignas (16) float ys[8], xs[8], out[8];
    double worst = 0.0;
    for (float magnitude : { 1.0e-30f, 3.0e-7f, 0.01f, 1.0f, 517.0f })
    {
        for (int i = 0; i < 4096; i += 8)
        {
            for (int j = 0; j < 8; ++j)
            {
                const double a = -3.14159265358979 + 6.28318530717959 * (double) (i + j) / 4096.0;
                ys[j] = magnitude * (float) std::sin (a);
                xs[j] = magnitude * (float) std::cos (a);
            }
            lm::delaymath::atan2Block (ys, xs, out, 8);
            for (int j = 0; j < 8; ++j)
            {
                double d = std::abs ((double) out[j] - std::atan2 ((double) ys[j], (double) xs[j]));
                worst = std::max (worst, std::min (d, std::abs (d - 6.283185307179586)));
                EXPECT_NEAR (out[j], lm::delaymath::atan2Scalar (ys[j], xs[j]), 3.0e-7f);
            }
        }
    }
    EXPECT_LT (worst, 3.0e-7);

    const float zeros[][3] = { { 0.0f, 1.0f, 0.0f }, { -0.0f, 1.0f, -0.0f }, { 0.0f, -1.0f, 3.14159265f }, { -0.0f, -1.0f, -3.14159265f },
                               { 0.0f, 0.0f, 0.0f }, { 0.0f, -0.0f, 3.14159265f }, { -0.0f, -0.0f, -3.14159265f } };
    for (const auto& z : zeros)
    {
        alignas (16) float y4[4] = { z[0], z[0], z[0], z[0] }, x4[4] = { z[1], z[1], z[1], z[1] }, r4[4];
        lm::delaymath::atan2Block (y4, x4, r4, 4);
        EXPECT_EQ (r4[0], z[2]);
        EXPECT_EQ (std::signbit (r4[0]), std::signbit (std::atan2 (z[0], z[1])));
    }

    // Sine and cosine over the wrapped phase range and a little beyond.
    alignas (16) float angles[4], s[4], c[4];
    double worstSin = 0.0, worstCos = 0.0;
    for (int i = 0; i < 200000; i += 4)
    {
        for (int j = 0; j < 4; ++j)
            angles[j] = -6.2831853f + 12.5663706f * (float) (i + j) / 200000.0f;
        lm::delaymath::sinCosBlock (angles, s, c, 4);
        for (int j = 0; j < 4; ++j)
        {
            worstSin = std::max (worstSin, std::abs ((double) s[j] - std::sin ((double) angles[j])));
            worstCos = std::max (worstCos, std::abs ((double) c[j] - std::cos ((double) angles[j])));
        }
    }
    EXPECT_LT (worstSin, 2.0e-7);
    EXPECT_LT (worstCos, 2.0e-7);
}

// A 0 dB bell is skipped only from a silent state; one moved to 0 dB while
// still ringing keeps ringing out, exactly as if it ran.
TEST (DelayFastMath, ZeroDecibelBandsPassUnchangedAndRingOutAfterAChange)
{
    auto flat = lm::defaultFeedbackEqBands();   // six bells at 0 dB
    lm::FeedbackEq eq;
    eq.design (flat, 48000.0);
    for (int i = 0; i < 64; ++i)
    {
        const float x = std::sin (0.1f * (float) i);
        const auto y = eq.process ({ x, -x });
        ASSERT_EQ (y.l, x);
        ASSERT_EQ (y.r, -x);
    }

    // Ring band 0 with a boost, then flatten it: the tail must match a band
    // that is run sample by sample through the same coefficients.
    auto boosted = flat;
    boosted[1] = 12.0f;
    eq.design (boosted, 48000.0);
    for (int i = 0; i < 100; ++i)
        eq.process ({ i == 0 ? 1.0f : 0.0f, 0.0f });
    ASSERT_NE (eq.feedbackEqState[0][0][0][0], 0.0f);

    eq.design (flat, 48000.0);
    const auto c = eq.feedbackEqCoefficients[0];
    float s1 = eq.feedbackEqState[0][0][0][0], s2 = eq.feedbackEqState[0][0][0][1];
    for (int i = 0; i < 256; ++i)
    {
        const float y = c.b0 * 0.0f + s1;
        s1 = c.b1 * 0.0f - c.a1 * y + s2;
        s2 = c.b2 * 0.0f - c.a2 * y;
        ASSERT_EQ (eq.process ({ 0.0f, 0.0f }).l, y) << "sample " << i;
    }
}

// The run-wide tanh and saturation (eight lanes where the processor has
// them) give the four-lane results bit for bit, for values of either sign
// across the range, the far ends and NaN, whatever the run's length leaves
// over for the tail, and with the saturation's shaping on and off.
TEST (DelayFastMath, RunWideTanhAndSaturationMatchTheFourLaneOnes)
{
    std::vector<float> xs = floatSweep (0x41a00000u, 9973, { 0.625f, 9.0f }, 40);
    for (size_t i = 0; i < xs.size(); i += 3)
        xs[i] = -xs[i];
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : { 0.0f, -0.0f, inf, -inf, 1.0e30f, -1.0e30f, std::numeric_limits<float>::quiet_NaN() })
        xs.insert (xs.begin() + 5, x);

    const auto same = [] (float got, float want) { return std::isnan (want) ? std::isnan (got) : bitsOf (got) == bitsOf (want); };
    const auto quadwise = [] (std::vector<float> v, auto&& fn)
    {
        v.resize ((v.size() + 3) / 4 * 4, 0.0f);
        for (size_t i = 0; i < v.size(); i += 4)
            fn (lm::Quad::load (v.data() + i)).store (v.data() + i);
        return v;
    };

    for (int count : { 1, 3, 4, 7, 8, 13, 64, (int) xs.size() })
    {
        SCOPED_TRACE (count);
        const std::vector<float> in (xs.begin(), xs.begin() + count);

        std::vector<float> got = in;
        lm::delaywide::tanhInPlace (got.data(), count);
        const auto want = quadwise (in, [] (lm::Quad q) { return lm::tanhApprox (q); });
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (same (got[(size_t) i], want[(size_t) i])) << "x = " << in[(size_t) i];

        for (float amount : { 0.0f, 0.0009f, 0.35f, 1.0f })
        {
            lm::SaturationControls sat;
            sat.set (amount);
            std::vector<float> saturated = in;
            lm::delaywide::saturateInPlace (saturated.data(), count, sat);
            const auto expected = quadwise (in, [&sat] (lm::Quad q) { return lm::FeedbackChain::saturate (q, sat); });
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE (same (saturated[(size_t) i], expected[(size_t) i])) << "amount " << amount << ", x = " << in[(size_t) i];
        }
    }
}

// The tape circuit's shaping over a run (two samples to a register where
// eight lanes go) gives TapeCircuit::shape's bits quad by quad, each quad
// with its own gain and drop-out, for values of either sign, the far ends
// and NaN, and for odd run lengths that leave a quad over.
TEST (DelayFastMath, RunWideTapeShapingMatchesTheFourLaneOne)
{
    std::vector<float> xs = floatSweep (0x41a00000u, 4001, { 0.625f, 9.0f }, 40);
    for (size_t i = 0; i < xs.size(); i += 3)
        xs[i] = -xs[i];
    const float inf = std::numeric_limits<float>::infinity();
    for (float x : { 0.0f, -0.0f, inf, -inf, 1.0e30f, -1.0e30f, std::numeric_limits<float>::quiet_NaN() })
        xs.insert (xs.begin() + 5, x);
    xs.resize (xs.size() / 4 * 4);
    const int quads = (int) xs.size() / 4;

    std::vector<float> gain ((size_t) quads), dropout ((size_t) quads);
    for (int j = 0; j < quads; ++j)
    {
        gain[(size_t) j] = 1.0f + 0.02f * std::sin (0.37f * (float) j);
        dropout[(size_t) j] = j % 5 == 0 ? 0.97f : 1.0f - 0.001f * (float) (j % 7);
    }

    for (int n : { 1, 2, 3, 64, quads })
    {
        SCOPED_TRACE (n);
        std::vector<float> got (xs.begin(), xs.begin() + 4 * n);
        lm::delaywide::tapeShapeInPlace (got.data(), n, gain.data(), dropout.data());
        for (int j = 0; j < n; ++j)
        {
            alignas (16) float want[4];
            lm::TapeCircuit::shape (lm::Quad::load (xs.data() + 4 * j), gain[(size_t) j], dropout[(size_t) j]).store (want);
            for (int k = 0; k < 4; ++k)
            {
                const float g = got[(size_t) (4 * j + k)], w = want[k];
                ASSERT_TRUE (std::isnan (w) ? std::isnan (g) : bitsOf (g) == bitsOf (w)) << "x = " << xs[(size_t) (4 * j + k)];
            }
        }
    }
}
