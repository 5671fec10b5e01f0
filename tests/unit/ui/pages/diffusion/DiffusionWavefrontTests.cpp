// The DIFF FIELD wavefront simulation, driven with the time handed in.
#include <gtest/gtest.h>

#include "ui/pages/diffusion/DiffusionWavefronts.h"

#include <cmath>
#include <vector>

using namespace lm::diffpage;

namespace
{
// A room with its walls one unit from the centre on each axis. Release is 0, so nothing scatters
// unless a test raises it. Time, time step and mix keep their defaults for the tests to set.
WavefrontInputs room (float decay = 0.5f)
{
    WavefrontInputs in;
    in.halfWidth = 1.0f;
    in.halfDepth = 1.0f;
    in.ceiling = 1.0f;
    in.decay = decay;
    in.hold = 0.5f;
    in.release = 0.0f;
    in.size = 0.5f;
    return in;
}
}

// Credit grows with time and a launch takes some away, so a step that ends with less credit than
// it began with is counted as one launch. Over 10 s the tolerance accepts 12 or 13 launches: 11
// would be 0.122 off the expected rate.
TEST (DiffusionWavefronts, SilenceLaunchesAboutOneAndAFifthPerSecond)
{
    WavefrontField f;
    auto in = room();
    in.dt = 0.016f;
    int launched = 0;
    for (int i = 0; i < 625; ++i)   // 10 s
    {
        in.t = 0.016f * (float) i;
        const float before = f.spawnCredit;
        f.step (in, nullptr);
        launched += f.spawnCredit < before ? 1 : 0;
    }
    EXPECT_NEAR ((float) launched / 10.0f, 1.222f, 0.12f);
}

TEST (DiffusionWavefronts, CreditLaunchesAtMostTwoAndIsCapped)
{
    WavefrontField f;
    auto in = room();
    // With no time passing, no credit is added, so the result comes from launching alone: 3.76
    // less two launches is 1.76.
    in.dt = 0.0f;
    f.spawnCredit = 3.76f;
    f.step (in, nullptr);
    EXPECT_NEAR (f.spawnCredit, 1.76f, 1e-5f);
    EXPECT_EQ (f.activeCount(), 2);
    EXPECT_FLOAT_EQ (f.rays[0].strength, 0.45f);

    WavefrontField g;
    // Two launches alone would leave 3.5 here; the cap brings it down to 2.
    g.spawnCredit = 5.5f;
    g.step (in, nullptr);
    EXPECT_FLOAT_EQ (g.spawnCredit, 2.0f);
}

TEST (DiffusionWavefronts, PreDelayGridWait)
{
    EXPECT_FLOAT_EQ (WavefrontField::launchWait (10.0f, 0.03f), 0.0f);
    EXPECT_NEAR (WavefrontField::launchWait (10.0f, 1.0f), 1.27f - std::fmod (10.0f, 1.27f), 1e-5f);
    // The same wait as a plain number: seven grid steps of 1.27 make 8.89, 10 is 1.11 past that,
    // and 0.16 remains until the next step.
    EXPECT_NEAR (WavefrontField::launchWait (10.0f, 1.0f), 0.16f, 1e-4f);
}

TEST (DiffusionWavefronts, TheTwentyFifthOverwritesTheOldest)
{
    WavefrontField f;
    const auto in = room();
    for (int i = 0; i < 24; ++i)
    {
        f.spawn (in, 0.5f, 0, 0, 0, 0, 0, 0);
        // Ages are set by hand so that the oldest ray sits in the middle, in slot 7. An
        // implementation that simply took the first or last slot would fail.
        f.rays[(size_t) i].age = (float) (i == 7 ? 99 : i);
    }
    f.spawn (in, 0.9f, 0, 0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ (f.rays[7].strength, 0.9f);
    EXPECT_FLOAT_EQ (f.rays[7].age, 0.0f);
    // Slot 7 is now new, which leaves slot 23, aged 23, as the oldest.
    f.spawn (in, 0.05f, 0, 0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ (f.rays[23].strength, 0.1f);   // strength floor
}

TEST (DiffusionWavefronts, ReflectionsByDecay)
{
    // A wavefront at the centre whose radius has passed all six walls.
    struct Case { float decay; int children; };
    for (const auto c : { Case { 0.08f, 0 }, Case { 0.3f, 6 } })
    {
        WavefrontField f;
        auto in = room (c.decay);
        in.dt = 0.0f;
        f.spawn (in, 1.0f, 0, 0, 0, 0, 0, 0);
        f.rays[0].age = 1.5f;   // rho ≈ 1.4 > every wall distance (1)
        // A deep debt of credit stops ordinary launches, so any ray beyond the parent must be a
        // reflection.
        f.spawnCredit = -100.0f;
        f.step (in, nullptr);
        EXPECT_EQ (f.activeCount() - 1, c.children) << c.decay;
        if (c.children == 6)
        {
            // The columns are z, y, x. A source at 0 mirrored in a wall at 1 lands at 2, and in
            // the wall at -1 at -2.
            const float expected[6][3] = { { 2, 0, 0 }, { -2, 0, 0 }, { 0, 2, 0 }, { 0, -2, 0 }, { 0, 0, 2 }, { 0, 0, -2 } };
            for (int k = 0; k < 6; ++k)
            {
                // Slot 0 holds the parent, so the children fill slots 1 to 6 in wall order. They
                // take over its age, so their fronts carry on at the radius already reached.
                const auto& r = f.rays[(size_t) k + 1];
                EXPECT_FLOAT_EQ (r.z, expected[k][0]);
                EXPECT_FLOAT_EQ (r.y, expected[k][1]);
                EXPECT_FLOAT_EQ (r.x, expected[k][2]);
                EXPECT_FLOAT_EQ (r.strength, 0.9f);
                EXPECT_EQ (r.generation, 1);
                EXPECT_FLOAT_EQ (r.age, 1.5f);
            }
            // Each wall reflects once.
            f.step (in, nullptr);
            EXPECT_EQ (f.rays[0].wallHit[0], true);
        }
    }
}

TEST (DiffusionWavefronts, NoScatterWithoutReleaseOrStrength)
{
    // Release 0 must never scatter. Release 1 may, for the strong ray only, so two survivors would
    // mean that the weak one had scattered too.
    for (float release : { 0.0f, 1.0f })
    {
        WavefrontField f;
        auto in = room (0.0f);   // no reflections
        in.release = release;
        in.dt = 0.0f;
        f.spawnCredit = -100.0f;
        f.spawn (in, 1.0f, 0, 0, 0, 0, 0, 0);
        f.rays[0].age = 100.0f;   // past its end
        f.spawn (in, 0.15f, 0, 0, 0, 0, 0, 0);
        f.rays[1].age = 100.0f;   // too weak to scatter
        f.step (in, nullptr);
        if (release == 0.0f)
            EXPECT_EQ (f.activeCount(), 0);
        else
        {
            // 0.55 × release = 0.55: the first draw of this generator decides.
            EXPECT_LE (f.activeCount(), 1);
            if (f.activeCount() == 1)
            {
                EXPECT_TRUE (f.rays[0].active);   // reuses the first free slot
                EXPECT_EQ (f.rays[0].generation, 1);
                EXPECT_FLOAT_EQ (f.rays[0].strength, 0.55f);
            }
        }
    }
}

TEST (DiffusionWavefronts, ScatterGeneratorIsTheFortyEightBitSequence)
{
    WavefrontField f;
    std::uint64_t s = 0x135277b;
    for (int i = 0; i < 5; ++i)
    {
        // Unsigned overflow wraps and leaves the low 48 bits correct, so masking after the
        // multiplication is enough.
        s = (s * 0x5deece66dull + 0xb) & ((1ull << 48) - 1);
        // The upper 32 of the 48 bits become a fraction of 2^32. Values just below 1 can round to
        // 1.0f, so the comparison limits them to stay under it.
        const float expected = (float) ((double) (std::uint32_t) (s >> 16) / 4294967296.0);
        EXPECT_FLOAT_EQ (f.scatterDraw(), std::min (0.9999999f, expected));
    }
}

TEST (DiffusionWavefronts, SinkSeesWaitingAndLiveRays)
{
    // Counts calls only, so the test fixes what is reported for a ray and not where it is drawn.
    struct Recorder final : WavefrontSink
    {
        int waits = 0, circles = 0, flashes = 0;
        void waiting (const FieldRay&, float) override { ++waits; }
        void circle (const FieldRay&, float, bool, float, float, float) override { ++circles; }
        void flash (const FieldRay&, float) override { ++flashes; }
    } sink;

    WavefrontField f;
    auto in = room();
    in.mix = 1.0f;
    // One step of 0.05 s is far too short to use up the first ray's wait of one second, so one ray
    // is still waiting while the other is live.
    in.dt = 0.05f;
    f.spawnCredit = -100.0f;
    f.spawn (in, 1.0f, 0, 0, 0, 1.0f, 0, 0);   // waits a second
    f.spawn (in, 1.0f, 0, 0, 0, 0.0f, 0, 0);
    f.step (in, &sink);
    EXPECT_EQ (sink.waits, 1);
    EXPECT_EQ (sink.circles, 2);   // horizontal and vertical
    EXPECT_EQ (sink.flashes, 1);
}
