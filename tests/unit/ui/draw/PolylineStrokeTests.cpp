#include <gtest/gtest.h>

#include "ui/draw/PolylineStroke.h"

#include "support/FillComparison.h"

#include <random>

namespace
{
using lmtest::differingFills;
using lmtest::noisyImage;
using Points = std::vector<juce::Point<float>>;

// Polylines that exercise every branch of the stroker's joints: a zig-zag
// (sharp turns both ways), points nearly in line, segments far shorter than
// 0.01 and repeated points (joined to the next), reversals, a noisy trace
// like a live spectrum, a vertical and a horizontal run (the intersection's
// parallel cases), a single segment and a last segment of no length.
std::vector<Points> fixtures()
{
    std::vector<Points> all;
    Points zigzag;
    for (int i = 0; i <= 16; ++i)
        zigzag.push_back ({ 6.0f + 9.3f * (float) i, i % 2 == 0 ? 20.0f : 71.0f - 2.0f * (float) i });
    all.push_back (zigzag);

    Points nearlyInLine;
    for (int i = 0; i <= 40; ++i)
        nearlyInLine.push_back ({ 4.0f + 3.7f * (float) i, 50.0f + 0.002f * (float) (i % 3) + 0.03f * (float) i });
    all.push_back (nearlyInLine);

    Points tiny { { 20.0f, 30.0f }, { 20.004f, 30.003f }, { 20.006f, 30.0f }, { 60.0f, 80.0f }, { 60.0f, 80.0f },
                  { 60.005f, 80.0f }, { 100.0f, 40.0f }, { 100.0f, 40.001f } };
    all.push_back (tiny);

    Points sharp { { 10.0f, 60.0f }, { 140.0f, 62.0f }, { 12.0f, 66.0f }, { 130.0f, 20.0f }, { 129.0f, 100.0f }, { 128.5f, 20.5f } };
    all.push_back (sharp);

    Points trace;
    juce::Random random (7);
    for (int i = 0; i < 288; ++i)
        trace.push_back ({ 8.0f + 0.55f * (float) i, 110.0f - 80.0f * random.nextFloat() * random.nextFloat() });
    all.push_back (trace);

    all.push_back ({ { 30.0f, 10.0f }, { 30.0f, 60.0f }, { 30.0f, 110.0f }, { 90.0f, 110.0f }, { 150.0f, 110.0f }, { 150.0f, 30.0f } });
    all.push_back ({ { 15.0f, 90.0f }, { 160.0f, 12.0f } });
    all.push_back ({ { 15.0f, 20.0f }, { 80.0f, 70.0f }, { 80.0f, 70.0f } });
    return all;
}

juce::Path pathThrough (const Points& points)
{
    juce::Path p;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            p.startNewSubPath (points[i]);
        else
            p.lineTo (points[i]);
    }
    return p;
}

using lm::polystroke::PathSink;

// Runs of points, as a path of several open sub-paths holds them (the
// hologram's grit lines: a line's kept points, cut where points drop out).
struct Runs
{
    std::vector<Points> runs;

    juce::Path path() const
    {
        juce::Path p;
        for (const auto& run : runs)
            p.addPath (pathThrough (run));
        return p;
    }

    // Each run's outline, one after another, to `sink`.
    template <typename Sink>
    void outline (const juce::PathStrokeType& type, Sink& sink) const
    {
        for (const auto& run : runs)
            lm::polystroke::outline (run.data(), (int) run.size(), type, sink);
    }

    juce::Rectangle<float> reach (const juce::PathStrokeType& type) const
    {
        Points all;
        for (const auto& run : runs)
            all.insert (all.end(), run.begin(), run.end());
        return lm::polystroke::reach (all.data(), (int) all.size(), type);
    }
};

juce::PathStrokeType mitredButt (float thickness)
{
    return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
}

const juce::PathStrokeType::JointStyle joints[] = { juce::PathStrokeType::curved, juce::PathStrokeType::mitered,
                                                    juce::PathStrokeType::beveled };
}

// The outline is the stroker's own, float for float and in its order, for
// every joint, at widths from a hairline to a glow, at the scales the pages
// draw at (the polylines scaled, as a page's units are).
TEST (PolylineStroke, MakesTheStrokersOutlinePointForPoint)
{
    for (const float scale : { 0.6f, 1.0f, 1.5f })
        for (const auto& unscaled : fixtures())
        {
            Points points;
            for (auto p : unscaled)
                points.push_back (p * scale);
            for (const auto joint : joints)
                for (const float thickness : { 0.6f, 1.1f, 2.3f, 4.0f, 7.0f, 13.0f })
                {
                    const juce::PathStrokeType type (thickness * scale, joint, juce::PathStrokeType::butt);
                    juce::Path expected;
                    type.createStrokedPath (expected, pathThrough (points), {}, scale);
                    PathSink sink;
                    lm::polystroke::outline (points.data(), (int) points.size(), type, sink);
                    EXPECT_TRUE (sink.path == expected)
                        << "scale " << scale << ", " << points.size() << " points, joint " << (int) joint << ", thickness " << thickness;
                }
        }
}

// Drawn, the stroke has the renderer's own pixels under each kind of clip
// the exact fillers take (one rectangle, several, a rounded screen, none)
// and under a gradient (left to the path), at the pages' scales with a
// fractional offset; a cap other than butt and a polyline of one point go
// through the path too.
TEST (PolylineStroke, DrawsTheRenderersPixels)
{
    enum class Clip { rectangle, pieces, rounded, none };
    const auto all = fixtures();
    for (const float scale : { 0.6f, 1.0f, 1.5f })
        for (const auto clip : { Clip::rectangle, Clip::pieces, Clip::rounded, Clip::none })
            for (size_t k = 0; k < all.size(); ++k)
                for (const auto joint : joints)
                    for (const float thickness : { 0.8f, 2.3f, 7.0f })
                    {
                        const auto& points = all[k];
                        const auto under = noisyImage (190, 150, (int) k);
                        const bool gradient = k == 1 && thickness > 1.0f;
                        auto setUp = [&] (juce::Graphics& g)
                        {
                            switch (clip)
                            {
                                case Clip::rectangle: g.reduceClipRegion (9, 7, 150, 100); break;
                                case Clip::pieces:
                                {
                                    auto pieces = lmtest::randomPieces ((int) k + 3, 40, 190, 150);
                                    pieces.add ({ 0, 40, 190, 9 });
                                    g.reduceClipRegion (pieces);
                                    break;
                                }
                                case Clip::rounded:
                                {
                                    juce::Path rounded;
                                    rounded.addRoundedRectangle (6.3f, 4.6f, 171.0f, 133.5f, 17.0f);
                                    g.reduceClipRegion (rounded);
                                    g.reduceClipRegion (0, 15, 190, 90);
                                    break;
                                }
                                case Clip::none: break;
                            }
                            g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                            if (gradient)
                                g.setGradientFill ({ juce::Colour (0xc0ff8020), 0.0f, 0.0f, juce::Colour (0x2020a0ff), 0.0f, 140.0f, false });
                            else
                                g.setColour (juce::Colour (k % 2 == 0 ? 0x61ffb070 : 0xebffffff));
                        };
                        const juce::PathStrokeType type (thickness, joint, juce::PathStrokeType::butt);
                        EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { g.strokePath (pathThrough (points), type); },
                                                  [&] (juce::Graphics& g) { lm::strokePolylineExact (g, points.data(), (int) points.size(), type); }),
                                   0)
                            << "scale " << scale << ", clip " << (int) clip << ", polyline " << k << ", joint " << (int) joint
                            << ", thickness " << thickness;
                    }

    const auto& trace = all[4];
    for (const auto cap : { juce::PathStrokeType::rounded, juce::PathStrokeType::square })
    {
        const juce::PathStrokeType type (3.0f, juce::PathStrokeType::curved, cap);
        const auto under = noisyImage (190, 150, 9);
        auto setUp = [] (juce::Graphics& g) { g.setColour (juce::Colour (0x80f072d2)); };
        EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { g.strokePath (pathThrough (trace), type); },
                                  [&] (juce::Graphics& g) { lm::strokePolylineExact (g, trace.data(), (int) trace.size(), type); }),
                   0);
    }
    const juce::Point<float> one[] = { { 40.0f, 40.0f } };
    const auto under = noisyImage (60, 60, 1);
    EXPECT_EQ (differingFills (under, [] (juce::Graphics& g) { g.setColour (juce::Colours::white); },
                              [&] (juce::Graphics& g) { g.strokePath (pathThrough ({ one[0] }), juce::PathStrokeType (3.0f)); },
                              [&] (juce::Graphics& g) { lm::strokePolylineExact (g, one, 1, juce::PathStrokeType (3.0f)); }),
               0);
}

// Several runs stroked one after another make the outline the stroker makes
// of the path holding them all, point for point: lone points and runs of
// repeated points (nothing, or a run of no length), hairpins, steps shorter
// than the stroker's least, the parallel-line branches, and wandering runs
// as the hologram draws them; a thickness of 0 makes nothing, as there.
TEST (PolylineStroke, MakesTheStrokersOutlineOfSeveralRuns)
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

    std::mt19937 random (7);
    std::uniform_real_distribution<float> jitter (-3.0f, 3.0f), step (0.0f, 12.0f);
    for (int k = 0; k < 40; ++k)
    {
        Runs r;
        juce::Point<float> at (100.0f + 10.0f * jitter (random), 80.0f + 10.0f * jitter (random));
        const int runs = 1 + k % 3;
        for (int j = 0; j < runs; ++j)
        {
            Points run;
            const int points = 2 + (k * 7 + j) % 9;
            for (int i = 0; i < points; ++i)
            {
                run.push_back (at);
                at += juce::Point<float> (step (random) * (k % 4 == 0 ? 0.05f : 1.0f) + jitter (random), jitter (random));
            }
            r.runs.push_back (run);
        }
        cases.push_back ({ "wandering", r });
    }

    for (const auto& [name, runs] : cases)
        for (float thickness : { 0.0f, 0.5f, 2.3f, 4.15f, 12.0f })
        {
            juce::Path expected;
            mitredButt (thickness).createStrokedPath (expected, runs.path());
            PathSink made;
            runs.outline (mitredButt (thickness), made);
            EXPECT_TRUE (made.path == expected) << name << ", thickness " << thickness;
            EXPECT_EQ (made.path.getBounds(), expected.getBounds()) << name << ", thickness " << thickness;
        }
}

TEST (PolylineStroke, MakesLineSegmentsAsPathDoes)
{
    const juce::Line<float> lines[] = { { 1.0f, 2.0f, 30.0f, 9.5f }, { 30.0f, 9.5f, 1.0f, 2.0f }, { 4.0f, 4.0f, 4.0f, 4.0f },
                                        { -3.0f, 7.0f, -3.0f, -20.0f }, { 0.1f, 0.2f, 0.1003f, 0.2001f } };
    for (const auto& line : lines)
        for (float thickness : { 0.6f, 1.3f, 3.0f })
        {
            juce::Path expected;
            expected.addLineSegment (line, thickness);
            expected.addLineSegment (line.reversed(), 0.5f * thickness);
            PathSink made;
            lm::polystroke::lineSegment (made, line, thickness);
            lm::polystroke::lineSegment (made, line.reversed(), 0.5f * thickness);
            EXPECT_TRUE (made.path == expected) << line.getStartX() << ", " << line.getStartY() << " thickness " << thickness;
        }
}

namespace
{
// An outline of stroked runs, line segments' quads or both.
struct Outline
{
    Runs runs;
    float thickness = 0.0f;
    std::vector<std::pair<juce::Line<float>, float>> segments;

    template <typename Sink>
    void to (Sink& sink) const
    {
        runs.outline (mitredButt (thickness), sink);
        for (const auto& [line, width] : segments)
            lm::polystroke::lineSegment (sink, line, width);
    }
    juce::Rectangle<float> area() const
    {
        if (segments.empty())
            return runs.reach (mitredButt (thickness));
        auto box = juce::Rectangle<float> (segments[0].first.getStart(), segments[0].first.getEnd());
        for (const auto& [line, width] : segments)
            box = box.getUnion (juce::Rectangle<float> (line.getStart(), line.getEnd()).expanded (0.5f * width + 1.0f));
        return box;
    }
};

}

// Outlines laid straight into the rows (each row's windings summed as it is
// walked under one rectangle) give the renderer's pixels for the path they
// make: strokes nearly flat and steep, crossing themselves, several runs
// overlapping in one fill, segments drawn apart; under one rectangle (and
// none), under rectangles, under a shape, at whole and fractional scales.
TEST (PolylineStroke, FillsOutlinesWithTheRenderersPixels)
{
    std::vector<Outline> outlines;
    for (int seed = 0; seed < 3; ++seed)
    {
        Points line;
        for (int i = 0; i <= 40; ++i)
        {
            const float u = (float) i / 40.0f;
            line.push_back (seed == 1 ? juce::Point<float> (40.0f + 30.0f * std::sin (9.0f * u), 2.0f + 110.0f * u)
                                      : juce::Point<float> (2.0f + 150.0f * u, 60.0f - 50.0f * std::abs (std::sin (3.0f * u + (float) seed))));
        }
        outlines.push_back ({ { { line } }, 1.3f + 2.1f * (float) seed, {} });
    }
    Outline overlapping { {}, 3.1f, {} };
    for (int j = 0; j < 4; ++j)
    {
        Points run;
        for (int i = 0; i <= 12; ++i)
            run.push_back ({ 20.0f + 9.0f * (float) i + 5.0f * (float) j, 30.0f + 12.0f * (float) j + 9.0f * std::sin (0.9f * (float) (i + j)) });
        overlapping.runs.runs.push_back (run);
    }
    outlines.push_back (overlapping);
    Outline segments;
    for (int i = 0; i < 12; ++i)
        segments.segments.push_back ({ { 10.0f + 11.0f * (float) i, 20.0f + 3.0f * (float) (i % 4), 18.0f + 11.0f * (float) i, 70.0f - 2.0f * (float) i },
                                       0.6f + 0.2f * (float) (i % 5) });
    outlines.push_back (segments);

    enum class Clip { rectangle, none, pieces, shape };
    for (const float scale : { 1.0f, 0.6f, 1.5f })
        for (const auto clip : { Clip::rectangle, Clip::none, Clip::pieces, Clip::shape })
            for (const auto colour : { juce::Colour (0x80f072d2), juce::Colour (0xffffb9e2), juce::Colour (0x0c8e4480) })
                for (size_t k = 0; k < outlines.size(); ++k)
                {
                    const auto& o = outlines[k];
                    PathSink path;
                    o.to (path);
                    const auto under = noisyImage (190, 150, (int) k);
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        if (clip == Clip::rectangle)
                            g.reduceClipRegion (13, 9, 101, 64);
                        else if (clip == Clip::pieces)
                            g.reduceClipRegion (lmtest::randomPieces ((int) k + 3, 20, 190, 150));
                        else if (clip == Clip::shape)
                        {
                            juce::Path rounded;
                            rounded.addRoundedRectangle (6.3f, 4.6f, 171.0f, 133.5f, 17.0f);
                            g.reduceClipRegion (rounded);
                        }
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                        g.setColour (colour);
                    };
                    EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { g.fillPath (path.path); },
                                               [&] (juce::Graphics& g) { lm::fillOutlineExact (g, o.area(), [&] (auto& sink) { o.to (sink); }); }),
                               0)
                        << "scale " << scale << ", clip " << (int) clip << ", outline " << k << ", colour " << colour.toString();
                }
}
