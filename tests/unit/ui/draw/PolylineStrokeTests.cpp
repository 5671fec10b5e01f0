#include <gtest/gtest.h>

#include "ui/draw/PolylineStroke.h"

#include "support/FillComparison.h"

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

struct PathSink
{
    juce::Path path;
    void moveTo (float x, float y) { path.startNewSubPath (x, y); }
    void lineTo (float x, float y) { path.lineTo (x, y); }
    void close() { path.closeSubPath(); }
};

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
