// The STORM weather stage and the SHATTER grain stage of the DIFFUSION engine.

#include "dsp/diffusion/ShatterStage.h"
#include "dsp/diffusion/StormStage.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using lm::Frame;
using lm::diffusion::ShatterStage;
using lm::diffusion::StormStage;

// Braces evaluate their elements left to right, so the left draw always comes before the right one
// and a seed gives the same frames on each run. nextFloat() lies in [0, 1), which maps to
// -amplitude up to amplitude.
Frame noiseFrame (juce::Random& r, float amplitude)
{
    return { amplitude * (2.0f * r.nextFloat() - 1.0f), amplitude * (2.0f * r.nextFloat() - 1.0f) };
}

// Runs a SHATTER stage and records every grain at the moment it starts.
struct GrainLog
{
    struct Start
    {
        ShatterStage::Grain grain;
        int sample;
        int writeIndex;
        int filled;
    };

    // The caller must have set the block values and reset the stage. The noise seed is fixed, so
    // what varies between runs comes from the stage and its settings. Grains are copied by value,
    // because the stage goes on changing its own while the log grows.
    static std::vector<Start> run (ShatterStage& stage, int samples, float amplitude)
    {
        std::vector<Start> starts;
        juce::Random r (2);
        for (int i = 0; i < samples; ++i)
        {
            stage.process (noiseFrame (r, amplitude));
            // A grain is already stepped once in the sample that starts it, so position 1 right
            // after process() marks a new grain, and marks it once. The scan has to follow each
            // sample; a later look would find the position moved on.
            for (const auto& g : stage.grains())
                if (g.active && g.position == 1)
                    starts.push_back ({ g, i, stage.historyWriteIndex(), stage.filledSamples() });
        }
        return starts;
    }
};
}

TEST (DiffusionStorm, GustsFollowTheirSpacing)
{
    struct Case
    {
        float rate;
        double shortest, longest;   // seconds between gusts: (0.5 .. 2) × (6.5 − 4 × rate)
    };
    // At rate 0 the factor is 6.5, giving 3.25 to 13 s; at rate 1 it is 2.5, giving 1.25 to 5 s.
    for (const auto& c : { Case { 0.0f, 3.25, 13.0 }, Case { 1.0f, 1.25, 5.0 } })
    {
        const double sr = 44100.0;
        StormStage storm;
        storm.setBlockValues (sr, c.rate, 0.5f);
        storm.process ({});
        EXPECT_EQ (storm.state().gustTarget, 1.0f);   // the first STORM sample starts a gust

        std::vector<double> gaps;
        int last = 0;
        float ramp = storm.state().ramp;
        // With the longest spacing of 13 s, 150 s still holds 11 gaps, above the 8 required below.
        for (int i = 1; i < (int) (sr * 150.0); ++i)
        {
            storm.process ({});
            // The ramp climbs during a gust and starts again with the next, so a fall from one
            // sample to the next marks a gust's start. The first gap counts from sample 0, where
            // the opening gust began.
            if (storm.state().ramp < ramp)
            {
                gaps.push_back ((i - last) / sr);
                last = i;
            }
            ramp = storm.state().ramp;
        }
        ASSERT_GE (gaps.size(), 8u);
        for (double g : gaps)
        {
            EXPECT_GE (g, c.shortest);
            // Gusts start on whole samples, so the upper bound gets two samples of slack, about 45
            // µs.
            EXPECT_LE (g, c.longest + 2.0 / sr);
        }
    }
}

TEST (DiffusionStorm, DramaSetsNoiseAndBoost)
{
    const double sr = 32000.0;

    // DRAMA 0: no noise enters, so silence stays exactly silent.
    StormStage calm;
    calm.setBlockValues (sr, 1.0f, 0.0f);
    // At rate 1 gusts are at most 5 s apart, so 30 s tests the silence across several gusts and
    // not just inside one.
    for (int i = 0; i < (int) (sr * 30.0); ++i)
    {
        const Frame y = calm.process ({});
        ASSERT_EQ (y.l, 0.0f);
        ASSERT_EQ (y.r, 0.0f);
    }

    // DRAMA 100: the noise bursts blow hiss through the filters.
    StormStage wild;
    wild.setBlockValues (sr, 1.0f, 1.0f);
    float peak = 0.0f, burst = 0.0f;
    for (int i = 0; i < (int) (sr * 30.0); ++i)
    {
        // The input is silent, so any peak here is the stage's own noise.
        peak = std::max (peak, std::abs (wild.process ({}).l));
        burst = std::max (burst, wild.state().burst);
    }
    EXPECT_GT (burst, 0.1f);
    EXPECT_GT (peak, 1.0e-3f);
}

TEST (DiffusionStorm, OutputStaysWithinTheSoftLimit)
{
    // 0.55 × (0.82 + 0.5) = 0.726 at most, even for a wild input, at a rate where fMax caps the sweep.
    for (double sr : { 32000.0, 48000.0 })
    {
        StormStage storm;
        storm.setBlockValues (sr, 1.0f, 1.0f);
        juce::Random r (1);
        float peak = 0.0f;
        for (int i = 0; i < (int) (sr * 20.0); ++i)
        {
            const Frame y = storm.process (noiseFrame (r, 6.0f));
            ASSERT_TRUE (std::isfinite (y.l) && std::isfinite (y.r));
            peak = std::max ({ peak, std::abs (y.l), std::abs (y.r) });
        }
        EXPECT_LE (peak, 0.7261f);
        // Without this lower bound a silent or weak output would pass; it shows that the input at
        // six times full scale really pushed against the limit.
        EXPECT_GT (peak, 0.5f);
    }
}

TEST (DiffusionShatter, ChaosSetsFourTimesGrainsAndTheCrusher)
{
    // CHAOS 0: no two-octave grains and the crusher never acts (its hold counter stands).
    {
        auto stage = std::make_unique<ShatterStage>();
        stage->setBlockValues (44100.0, 0.0f, 0.5f);
        stage->reset();
        const auto starts = GrainLog::run (*stage, 44100 * 70, 0.3f);
        ASSERT_GE (starts.size(), 30u);
        for (const auto& s : starts)
            EXPECT_NE (s.grain.rate, 4.0f);
        EXPECT_EQ (stage->crusher().holdCounter, 0);
    }

    // CHAOS 100: some two-octave grains (p = 0.16), and crush events every 0.48 to 2.58 s.
    {
        auto stage = std::make_unique<ShatterStage>();
        const double sr = 44100.0;
        stage->setBlockValues (sr, 1.0f, 0.5f);
        stage->reset();
        int fours = 0, grains = 0, lastEvent = -1;
        std::vector<double> gaps;
        int countdown = stage->crusher().countdown;
        juce::Random r (3);
        for (int i = 0; i < (int) sr * 70; ++i)
        {
            stage->process (noiseFrame (r, 0.3f));
            for (const auto& g : stage->grains())
                if (g.active && g.position == 1)
                {
                    ++grains;
                    fours += g.rate == 4.0f ? 1 : 0;
                }
            // The countdown falls until an event reloads it, so a rise marks a crush event. The
            // first event only sets lastEvent, because the stretch before it is not a gap between
            // two events.
            if (stage->crusher().countdown > countdown)
            {
                if (lastEvent >= 0)
                    gaps.push_back ((i - lastEvent) / sr);
                lastEvent = i;
            }
            countdown = stage->crusher().countdown;
        }
        EXPECT_GT (fours, 0);
        EXPECT_LT (fours, grains / 2);
        // At the longest gap, 70 s / 2.58 s is about 27, so 20 gaps leave some margin.
        ASSERT_GE (gaps.size(), 20u);
        for (double g : gaps)
        {
            EXPECT_GE (g, 0.48 - 1.0e-4);
            EXPECT_LE (g, 2.58 + 1.0e-4);
        }
        EXPECT_NE (stage->crusher().holdCounter, 0);
    }
}

TEST (DiffusionShatter, GrainLengthsKeepTheirBoundsAtAnyRate)
{
    // At 96 kHz the history still holds 480000 samples; lengths are sample counts.
    auto stage = std::make_unique<ShatterStage>();
    stage->setBlockValues (96000.0, 1.0f, 0.3f);
    stage->reset();
    const auto starts = GrainLog::run (*stage, 96000 * 60, 0.3f);
    ASSERT_GE (starts.size(), 20u);
    for (const auto& s : starts)
    {
        const auto& g = s.grain;
        // A grain covers length × rate samples of history: 88200 × 4 and 176400 × 2 are both
        // 352800, which fits in the 480000 held.
        const int longest = g.rate == 4.0f ? 88200 : (g.rate == 2.0f ? 176400 : 264600);
        EXPECT_LE (g.length, longest) << "rate " << g.rate;
        // The one-second floor of 44100 counts only once the history is full, which takes 5 s at
        // 96 kHz. Earlier grains may be as short as 4096.
        EXPECT_GE (g.length, s.filled == 480000 ? 44100 : 4096);
        EXPECT_GE (g.rightOffset, -1400);
        EXPECT_LE (g.rightOffset, 1400);
        // Equal-power panning: the squared gains sum to 1, so a grain is equally loud wherever it
        // sits.
        EXPECT_NEAR (g.gainLeft * g.gainLeft + g.gainRight * g.gainRight, 1.0f, 1.0e-5f);
        EXPECT_GE (g.start, 0.0);
        EXPECT_LT (g.start, 480000.0);
    }
}

TEST (DiffusionShatter, FirstGrainAfterAResetStaysNearTheWritePosition)
{
    for (double sr : { 44100.0, 48000.0 })
    {
        auto stage = std::make_unique<ShatterStage>();
        stage->setBlockValues (sr, 0.5f, 0.5f);
        juce::Random r (5);
        // These samples leave a large fill count behind, so the checks below fail if reset() does
        // not clear it.
        for (int i = 0; i < 100000; ++i)
            stage->process (noiseFrame (r, 0.3f));

        // Entering SHATTER again: the fill count restarts, so F = 9216 for the first grain.
        stage->reset();
        const auto starts = GrainLog::run (*stage, 1, 0.3f);
        ASSERT_EQ (starts.size(), 1u);
        const auto& g = starts[0].grain;
        // At rate 1 this is 6144 samples; at rate 4 the quotient is 1536, so the floor of 4096
        // applies.
        const int maxLen = std::max (4096, (int) (6144.0f / g.rate));
        EXPECT_LE (g.length, maxLen);
        const int span = std::min ((int) ((float) g.length * g.rate), 475904);
        // Distance behind the write index around the ring. Adding 480000 keeps the remainder
        // positive: write index 100 and start 479000 give 1100.
        const int back = (starts[0].writeIndex - (int) g.start + 480000) % 480000;
        EXPECT_LE (back, std::max (span + 512, 8192));
        EXPECT_GT (back, 0);
    }
}
