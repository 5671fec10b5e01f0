#include "dsp/mood/MoodGrains.h"
#include "dsp/mood/MoodMath.h"

#include <gtest/gtest.h>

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
