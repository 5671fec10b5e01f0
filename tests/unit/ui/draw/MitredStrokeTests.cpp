#include <gtest/gtest.h>

#include "ui/draw/MitredStroke.h"

#include <random>

namespace
{
using P = juce::Point<float>;

// A source path and the same runs fed to the stroker: each run a moveTo and
// lineTos, as the path is made.
struct Runs
{
    std::vector<std::vector<P>> runs;

    juce::Path path() const
    {
        juce::Path p;
        for (const auto& run : runs)
            for (size_t i = 0; i < run.size(); ++i)
                i == 0 ? p.startNewSubPath (run[i]) : p.lineTo (run[i]);
        return p;
    }

    juce::Path stroked (float thickness) const
    {
        juce::Path out;
        out.lineTo (5.0f, 5.0f);   // something to clear
        lm::MitredStroker stroker;
        stroker.start (out, thickness);
        for (const auto& run : runs)
            for (size_t i = 0; i < run.size(); ++i)
                i == 0 ? stroker.moveTo (run[i]) : stroker.lineTo (run[i]);
        stroker.finish();
        return out;
    }
};

juce::Path juceStroke (const juce::Path& source, float thickness)
{
    juce::Path out;
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (out, source);
    return out;
}

// Every element of the outline the same as PathStrokeType's (Path's equality
// compares the element data exactly): the fills of the two are then the same
// pixels by construction.
TEST (MitredStroke, MakesPathStrokeTypesOutlinePointForPoint)
{
    std::vector<std::pair<const char*, Runs>> cases {
        { "one segment", { { { { 1.0f, 2.0f }, { 30.5f, 7.25f } } } } },
        { "a lone point, then a run", { { { { 4.0f, 4.0f } }, { { 0.0f, 0.0f }, { 10.0f, 0.0f }, { 10.0f, 10.0f } } } } },
        { "a hairpin (the mitre too long: a blunt joint)", { { { { 0.0f, 0.0f }, { 40.0f, 1.0f }, { 0.0f, 2.0f } } } } },
        { "a point repeated and a step shorter than the stroker's least",
          { { { { 5.0f, 5.0f }, { 5.0f, 5.0f }, { 5.004f, 5.003f }, { 20.0f, 9.0f }, { 20.0f, 9.0f } } } } },
        { "only repeated points", { { { { 3.0f, 3.0f }, { 3.0f, 3.0f }, { 3.0f, 3.0f } } } } },
        { "straight on, then back on itself", { { { { 0.0f, 0.0f }, { 10.0f, 0.0f }, { 20.0f, 0.0f }, { 10.0f, 0.0f } } } } },
        { "axis-parallel turns (the parallel-line branches)",
          { { { { 0.0f, 0.0f }, { 0.0f, 10.0f }, { 0.0f, 20.0f }, { 10.0f, 20.0f }, { 20.0f, 20.0f }, { 20.0f, 5.0f } } } } },
    };

    // Wandering polylines as the hologram draws them: small jittered steps,
    // some runs cut short.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> jitter (-3.0f, 3.0f), step (0.0f, 12.0f);
    for (int k = 0; k < 40; ++k)
    {
        Runs r;
        P at (100.0f + 10.0f * jitter (random), 80.0f + 10.0f * jitter (random));
        const int runs = 1 + k % 3;
        for (int j = 0; j < runs; ++j)
        {
            std::vector<P> run;
            const int points = 2 + (k * 7 + j) % 9;
            for (int i = 0; i < points; ++i)
            {
                run.push_back (at);
                at += P (step (random) * (k % 4 == 0 ? 0.05f : 1.0f) + jitter (random), jitter (random));
            }
            r.runs.push_back (run);
        }
        cases.push_back ({ "wandering", r });
    }

    for (const auto& [name, runs] : cases)
        for (float thickness : { 0.0f, 0.5f, 2.3f, 4.15f, 12.0f })
        {
            const auto expected = juceStroke (runs.path(), thickness);
            const auto made = runs.stroked (thickness);
            EXPECT_TRUE (made == expected) << name << ", thickness " << thickness;
            EXPECT_EQ (made.getBounds(), expected.getBounds()) << name << ", thickness " << thickness;
        }
}

TEST (MitredStroke, AddsLineSegmentsAsPathDoes)
{
    const juce::Line<float> lines[] = { { 1.0f, 2.0f, 30.0f, 9.5f }, { 30.0f, 9.5f, 1.0f, 2.0f }, { 4.0f, 4.0f, 4.0f, 4.0f },
                                        { -3.0f, 7.0f, -3.0f, -20.0f }, { 0.1f, 0.2f, 0.1003f, 0.2001f } };
    for (const auto& line : lines)
        for (float thickness : { 0.6f, 1.3f, 3.0f })
        {
            juce::Path expected, made;
            expected.addLineSegment (line, thickness);
            expected.addLineSegment (line.reversed(), 0.5f * thickness);
            lm::MitredStroker::addLineSegment (made, line, thickness);
            lm::MitredStroker::addLineSegment (made, line.reversed(), 0.5f * thickness);
            EXPECT_TRUE (made == expected) << line.getStartX() << ", " << line.getStartY() << " thickness " << thickness;
        }
}
}
