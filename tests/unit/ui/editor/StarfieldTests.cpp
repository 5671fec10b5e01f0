/*
 * Drives lm::Starfield with a repeatable number sequence, so that ranges, wrapping and spawning
 * can be checked against fixed figures. A sky is seeded first and then stepped; both draw on the
 * same source, and stepping drifts the stars and spawns and ages the shooting stars. Two tests
 * also render: one compares the backdrops of differently seeded skies, the other writes gallery
 * images at three scales.
 */
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/editor/home/Starfield.h"

namespace
{
// A fixed sequence in place of the random source.
lm::FrameRandom counting (std::uint32_t start = 7)
{
    // The state sits behind a shared pointer, so copies of the callable continue one sequence
    // instead of each restarting it.
    auto n = std::make_shared<std::uint32_t> (start);
    return lm::FrameRandom ([n] { *n = *n * 1664525u + 1013904223u; return *n >> 4; });
}
}

TEST (Starfield, SeedRangesAndWrapping)
{
    auto random = counting();
    lm::Starfield sky;
    sky.seed (random);
    for (const auto& s : sky.stars)
    {
        EXPECT_GE (s.size, 0.3f);
        EXPECT_LE (s.size, 1.71f);
        EXPECT_LT (s.brightness, 1.0f);
        EXPECT_GE (s.driftX, -0.1f);
        EXPECT_LE (s.driftX, 0.0981f);
    }
    for (const auto& b : sky.glowBlobs)
    {
        EXPECT_GE (b.radius, 60.0f);
        EXPECT_LT (b.radius, 180.0f);
    }

    // One drift takes x from -4.95 to -5.05, past -5, so it wraps to 905; y goes from 754.99 to
    // 755.04 and wraps to -5. A second drift would give 904.9 and -4.95.
    sky.stars[0] = { -4.95f, 100.0f, 1.0f, 0.5f, 0.0f, -0.1f, 0.0f };
    sky.stars[1] = { 100.0f, 754.99f, 1.0f, 0.5f, 0.0f, 0.0f, 0.05f };
    for (int i = 0; i < 2; ++i)   // one of two ticks drifts
        sky.step (random);
    EXPECT_FLOAT_EQ (sky.stars[0].x, 905.0f);
    EXPECT_FLOAT_EQ (sky.stars[1].y, -5.0f);
}

TEST (Starfield, ShootingStarsSpawnAgeAndFade)
{
    auto random = counting (3);
    lm::Starfield sky;
    sky.seed (random);

    // Spawn attempts come 40..119 ticks apart; a spawned star has aged once.
    int ticks = 0;
    while (! sky.shootingStars[0].active && ticks < 200)
    {
        sky.step (random);
        ++ticks;
    }
    ASSERT_TRUE (sky.shootingStars[0].active);
    EXPECT_GE (ticks, 41);
    EXPECT_FLOAT_EQ (sky.shootingStars[0].age, 1.0f);
    EXPECT_EQ (sky.shootingStarCountdown, 0);

    // All four busy: an attempt still restarts the countdown.
    for (auto& s : sky.shootingStars)
        s = { 0, 0, 0, 0, 0, 1000, 2, 1, true };
    // 500 is past the longest gap of 119, so the next step is sure to make an attempt.
    sky.shootingStarCountdown = 500;
    sky.step (random);
    EXPECT_EQ (sky.shootingStarCountdown, 0);
}

TEST (Starfield, DustIsTheSameOnEveryRun)
{
    auto a = counting (1), b = counting (99);
    lm::Starfield one, two;
    one.seed (a);
    two.seed (b);
    for (auto* sky : { &one, &two })   // blobs off: only gradient, dust and centre glow differ nowhere
        for (auto& blob : sky->glowBlobs)
            blob.radius = 0.0f;
    EXPECT_EQ (lmtest::differingPixels (one.backdrop(), two.backdrop()), 0);
}

TEST (RenderGallery, Starfield)
{
    auto random = counting();
    lm::Starfield sky;
    sky.seed (random);
    // Long enough for at least one spawn attempt to fall inside.
    for (int i = 0; i < 120; ++i)
        sky.step (random);
    for (float scale : { 0.6f, 1.0f, 1.5f })
    {
        const auto image = lmtest::renderDrawing (900, 750, scale, juce::Colours::black, [&] (juce::Graphics& g) { sky.draw (g, 6.0); });
        EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 1000);
        lmtest::writePng (image, "home_starfield_" + juce::String (juce::roundToInt (scale * 100)));
    }
}
