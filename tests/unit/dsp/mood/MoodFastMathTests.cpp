#include "dsp/mood/MoodGrains.h"
#include "dsp/mood/MoodMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The reverb tail and the soft clip use the rational tanh: within 5e-7 of
// the library over every float the engine can feed it (both signs, every
// binade up to where tanh is 1 in single precision, and past it).
TEST (MoodFastMath, RationalTanhStaysWithinItsBoundOfTheLibrary)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;
    for (std::uint32_t bits = 0x0D000000u; bits < 0x41A00000u; bits += 331)   // ~4e-31 .. 20
    {
        float x;
        std::memcpy (&x, &bits, 4);
        float four[4] = { x, -x, x * 0.75f, -x * 0.75f };
        const float single[4] = { lm::moodFastTanh (four[0]), lm::moodFastTanh (four[1]), lm::moodFastTanh (four[2]),
                                  lm::moodFastTanh (four[3]) };
        lm::moodFastTanh4 (four);
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_EQ (four[i], single[i]) << "vector and scalar paths differ at " << x;
            const double input = i == 0 ? x : (i == 1 ? -x : (i == 2 ? x * 0.75f : -x * 0.75f));
            const double ref = std::tanh (input);
            const double error = std::abs ((double) four[i] - ref);
            worstAbsolute = std::max (worstAbsolute, error);
            if (ref != 0.0)
                worstRelative = std::max (worstRelative, error / std::abs (ref));
        }
        ASSERT_EQ (four[1], -four[0]) << "odd symmetry at " << x;
    }
    EXPECT_LT (worstAbsolute, 5.0e-7);
    EXPECT_LT (worstRelative, 5.0e-7);
}

TEST (MoodFastMath, RationalTanhEdgeValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    float v[4] = { inf, -inf, std::numeric_limits<float>::quiet_NaN(), -0.0f };
    lm::moodFastTanh4 (v);
    EXPECT_EQ (v[0], 1.0f);
    EXPECT_EQ (v[1], -1.0f);
    EXPECT_TRUE (std::isnan (v[2]));
    EXPECT_EQ (v[3], 0.0f);
    EXPECT_TRUE (std::signbit (v[3]));
    EXPECT_EQ (lm::moodFastTanh (1.0e6f), 1.0f);
    EXPECT_TRUE (std::isnan (lm::moodFastTanh (std::numeric_limits<float>::quiet_NaN())));

    float l = 0.5f, r = -3.0f;
    lm::moodFastTanhPair (l, r);
    EXPECT_EQ (l, lm::moodFastTanh (0.5f));
    EXPECT_EQ (r, lm::moodFastTanh (-3.0f));
}

// The grain envelope (1 − cos 2πy) / 2 from its polynomial, clamped outside 0..1.
TEST (MoodFastMath, GrainEnvelopeFollowsTheRaisedCosine)
{
    double worst = 0.0;
    for (int i = 0; i <= 100000; ++i)
    {
        const float y = (float) i / 100000.0f;
        const double ref = (1.0 - std::cos (2.0 * 3.14159265358979323846 * (double) y)) * 0.5;
        worst = std::max (worst, std::abs ((double) lm::MoodGrains::envelope (y) - ref));
    }
    EXPECT_LT (worst, 3.0e-7);
    EXPECT_LT (lm::MoodGrains::envelope (0.0f), 1.0e-6f);
    EXPECT_LT (lm::MoodGrains::envelope (1.0f), 1.0e-6f);
    EXPECT_EQ (lm::MoodGrains::envelope (-2.0f), lm::MoodGrains::envelope (0.0f));
    EXPECT_EQ (lm::MoodGrains::envelope (7.0f), lm::MoodGrains::envelope (1.0f));
    EXPECT_NEAR (lm::MoodGrains::envelope (0.5f), 1.0f, 1.0e-7f);
}

// The CHOP wah sweeps its centre with 2^y, y from 0 to 4.8; checked wider,
// both signs, against the library.
TEST (MoodFastMath, ChopExp2AgreesWithTheLibrary)
{
    double worst = 0.0;
    constexpr int n = 200000;
    for (int i = 0; i <= n; ++i)
    {
        const double y = 24.0 * (double) i / n - 12.0;
        const double ref = std::pow (2.0, y);
        worst = std::max (worst, std::abs (lm::chopExp2 (y) - ref) / ref);
    }
    EXPECT_LT (worst, 4.0e-16);
    EXPECT_EQ (lm::chopExp2 (0.0), 1.0);
    EXPECT_EQ (lm::chopExp2 (3.0), 8.0);
    EXPECT_EQ (lm::chopExp2 (-1.0), 0.5);
}

// The CHOP grain window near its ends: every window position a grain of the
// engine can reach there (u below 0.1 and above 0.9, at every rate), against
// the library's power of its sine; the float the window keeps is the same
// nearly always and never more than one unit in the last place away.
TEST (MoodFastMath, ChopWindowCurveAgreesWithTheLibrary)
{
    const auto library = [] (double u) { return std::pow (std::max (std::sin (3.14159265358979323846 * u), 0.0), 0.6); };
    double worst = 0.0;
    long floats = 0, differentFloats = 0;
    std::uint32_t noise = 12345u;
    constexpr int n = 2000000;
    for (int i = 0; i <= n; ++i)
    {
        noise = 1664525u * noise + 1013904223u;
        const double jitter = (double) (noise >> 8) / 16777216.0 * 1.0e-7;
        const double edge = 0.1 * (double) i / n + jitter;
        for (double u : { edge, 1.0 - edge })
        {
            if (u < 0.0 || u > 1.0)
                continue;
            const double ref = library (u), fast = lm::chopWindowCurve (u);
            if (ref > 0.0)
                worst = std::max (worst, std::abs (fast - ref) / ref);
            const float a = (float) ref, b = (float) fast;
            ++floats;
            if (a != b)
            {
                ++differentFloats;
                EXPECT_EQ (std::nextafter (a, b), b) << u;
            }
        }
    }
    EXPECT_LT (worst, 1.0e-13);
    EXPECT_LT ((double) differentFloats, 1.0e-6 * (double) floats);
    EXPECT_EQ (lm::chopWindowCurve (0.0), 0.0);
    EXPECT_EQ (lm::chopWindowCurve (-0.01), 0.0);
    EXPECT_EQ (lm::chopWindowCurve (std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_NEAR (lm::chopWindowCurve (1.0), library (1.0), 1.0e-13 * library (1.0));
}
