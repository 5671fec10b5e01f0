#include <gtest/gtest.h>

#include "ui/draw/ExactPathFill.h"
#include "ui/draw/LineFill.h"
#include "ui/draw/PolygonStroke.h"
#include "ui/draw/SmallPathFill.h"
#include "ui/draw/HoloStroke.h"

#include "support/FillComparison.h"

namespace
{
using lmtest::differingFills;
using lmtest::noisyImage;

// Shapes of every kind the pages fill: jittered hologram strokes (nearly flat,
// steep, round-joined and overlapping themselves), a curve closed on itself
// under the even-odd rule, a sliver thinner than a pixel, a shape reaching
// past the image on every side, and shapes of a few pixels.
std::vector<juce::Path> shapes (float scale)
{
    std::vector<juce::Path> paths;
    const juce::PathStrokeType round (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    for (int seed = 0; seed < 6; ++seed)
    {
        std::vector<juce::Point<float>> points;
        for (int i = 0; i <= 9; ++i)
        {
            const float u = (float) i / 9.0f;
            points.push_back (seed % 2 == 0 ? juce::Point<float> (4.0f + 110.0f * u, 20.0f + 3.0f * std::sin (7.0f * u + (float) seed))
                                            : juce::Point<float> (30.0f + 25.0f * std::cos (5.0f * u), 10.0f + 70.0f * u));
        }
        const auto pass = lm::hologramPassPath (points, 0.37f * (float) seed, 11.0f * (float) seed, 0.0f, seed < 3 ? 1.0f : 0.8f, 1.3f);
        juce::Path stroke;
        round.createStrokedPath (stroke, pass, {}, scale);
        paths.push_back (stroke);
    }
    juce::Path star;
    star.addStar ({ 60.0f, 45.0f }, 7, 12.0f, 40.0f, 0.3f);
    star.addEllipse (40.0f, 30.0f, 50.0f, 30.0f);
    star.setUsingNonZeroWinding (false);
    paths.push_back (star);
    juce::Path sliver;
    sliver.addTriangle (5.0f, 60.0f, 120.0f, 60.4f, 5.0f, 60.7f);
    paths.push_back (sliver);
    juce::Path wide;
    wide.addEllipse (-20.0f, -15.0f, 170.0f, 120.0f);
    paths.push_back (wide);
    // Small shapes a few pixels high (the rows worked over are the shape's
    // own): at the top edge, within one row, across the edge of the band of
    // the clip of pieces, and at the bottom edge at the largest scale.
    juce::Path dots;
    dots.addEllipse (70.3f, 0.2f, 2.5f, 2.5f);
    paths.push_back (dots);
    juce::Path speck;
    speck.addTriangle (20.1f, 40.2f, 24.7f, 40.5f, 21.0f, 40.9f);
    paths.push_back (speck);
    juce::Path onBand;
    onBand.addEllipse (33.6f, 17.4f, 4.2f, 1.3f);
    onBand.addEllipse (90.2f, 23.5f, 3.1f, 2.2f);
    paths.push_back (onBand);
    juce::Path low;
    low.addRoundedRectangle (110.2f, 95.6f, 6.1f, 3.3f, 1.2f);
    paths.push_back (low);
    return paths;
}

enum class Clip { none, one, pieces, ellipse };

// The clips the fills are held to the renderer under: none, one rectangle,
// many small pieces of shape k (with a band across where asked: rows the clip
// covers in part, wholly and not at all) and an ellipse (where the fills hand
// the path on); then the pages' pixel scale at a fractional offset, and the
// colour.
void setUpClip (juce::Graphics& g, Clip clip, int k, bool band, float scale, juce::Colour colour)
{
    if (clip == Clip::one)
        g.reduceClipRegion (13, 9, 101, 64);
    else if (clip == Clip::pieces)
    {
        auto pieces = lmtest::randomPieces (k + 5, 30, 190, 150);
        if (band)
            pieces.add ({ 0, 18, 190, 6 });
        g.reduceClipRegion (pieces);
    }
    else if (clip == Clip::ellipse)
    {
        juce::Path e;
        e.addEllipse (10.0f, 5.0f, 150.0f, 100.0f);
        g.reduceClipRegion (e);
    }
    g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
    g.setColour (colour);
}
}

// The direct fill gives the renderer's own pixels for every shape: under no
// clip, one rectangle, a list of many small pieces with a band across (rows
// the clip covers in part, wholly and not at all), at the pixel scales and
// fractional offsets the pages draw at, opaque and faint. Under a shaped clip
// or with a gradient it leaves the fill to the renderer, to the same pixels.
TEST (ExactPathFill, FillsThePixelsTheRendererFills)
{
    for (const float scale : { 1.0f, 0.6f, 1.5f })
        for (const auto clip : { Clip::none, Clip::one, Clip::pieces, Clip::ellipse })
            for (const auto colour : { juce::Colour (0x80f072d2), juce::Colour (0xffffb9e2), juce::Colour (0x0c8e4480) })
            {
                const auto paths = shapes (scale);
                for (size_t k = 0; k < paths.size(); ++k)
                {
                    const auto under = noisyImage (190, 150, (int) k);
                    auto setUp = [&] (juce::Graphics& g) { setUpClip (g, clip, (int) k, true, scale, colour); };
                    EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { g.fillPath (paths[k]); },
                                              [&] (juce::Graphics& g) { lm::fillPathExact (g, paths[k]); }),
                               0)
                        << "scale " << scale << ", clip " << (int) clip << ", shape " << k << ", colour " << colour.toString();
                }
            }
}

// A hologram stroke drawn through it is the stroke the Graphics draws.
TEST (ExactPathFill, StrokesAsGraphicsStrokes)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i <= 12; ++i)
        points.push_back ({ 10.0f + 9.0f * (float) i, 40.0f + 14.0f * std::sin (0.6f * (float) i) });
    const auto path = lm::hologramPassPath (points, 1.3f, 4.0f, 0.0f, 1.0f, 1.2f);
    const juce::PathStrokeType type (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    EXPECT_EQ (differingFills (noisyImage (140, 80, 3), [] (juce::Graphics& g) { g.setColour (juce::Colour (0xd0eb5fd7)); },
                               [&] (juce::Graphics& g) { g.strokePath (path, type); },
                               [&] (juce::Graphics& g) { lm::strokePathExact (g, path, type); }),
               0);
}

namespace
{
// The shapes a rotating cube gives: faces, their stroked outlines, thin lines
// at every angle, nearly flat and nearly upright, and small discs.
std::vector<juce::Path> cubeShapes (float scale)
{
    std::vector<juce::Path> paths;
    for (int i = 0; i < 24; ++i)
    {
        const float a = 0.2618f * (float) i + 0.01f;
        const juce::Point<float> c (60.0f + 13.0f * (float) (i % 6), 30.0f + 11.0f * (float) (i / 6));
        const juce::Point<float> d (std::cos (a), std::sin (a));
        juce::Path line;
        line.addLineSegment ({ c - d * 28.0f, c + d * 28.0f }, 0.5f + 0.07f * (float) i);
        paths.push_back (line);
        juce::Path face;
        face.startNewSubPath (c + juce::Point<float> (-14.0f * d.x, -9.0f * d.y));
        face.lineTo (c + juce::Point<float> (11.0f * d.y, -12.0f * d.x));
        face.lineTo (c + juce::Point<float> (15.0f * d.x, 8.0f * d.y + 2.0f));
        face.lineTo (c + juce::Point<float> (-9.0f * d.y, 13.0f * d.x));
        face.closeSubPath();
        paths.push_back (face);
        juce::Path outline;
        juce::PathStrokeType (0.35f + 0.08f * (float) i).createStrokedPath (outline, face, {}, scale);
        paths.push_back (outline);
        juce::Path disc;
        disc.addEllipse (c.x + 0.13f * (float) i, c.y - 0.29f * (float) i, 0.8f + 0.9f * (float) i, 0.8f + 0.9f * (float) i);
        paths.push_back (disc);
    }
    return paths;
}

// Each fill of `paths` by `fill` gives the renderer's pixels, under no clip,
// one rectangle the shape overhangs, pieces and a shaped clip (where the fill
// hands the path on), opaque and faint, at pixel scale `scale`.
template <typename Fill>
void expectRendererPixels (const std::vector<juce::Path>& paths, float scale, Fill&& fill)
{
    for (const auto clip : { Clip::none, Clip::one, Clip::pieces, Clip::ellipse })
        for (const auto colour : { juce::Colour (0x80f072d2), juce::Colour (0xffffb9e2), juce::Colour (0x0c8e4480) })
            for (size_t k = 0; k < paths.size(); ++k)
            {
                const auto under = noisyImage (190, 150, (int) k);
                auto setUp = [&] (juce::Graphics& g) { setUpClip (g, clip, (int) k, false, scale, colour); };
                EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { g.fillPath (paths[k]); },
                                          [&] (juce::Graphics& g) { fill (g, paths[k]); }),
                           0)
                    << "scale " << scale << ", clip " << (int) clip << ", shape " << k << ", colour " << colour.toString();
            }
}
}

// The small-shape fill gives the renderer's pixels too: the shapes above and
// the ones a rotating cube gives, at each pixel scale.
TEST (ExactPathFill, SmallShapesFillThePixelsTheRendererFills)
{
    for (const float scale : { 1.0f, 0.6f, 1.5f })
    {
        auto paths = shapes (scale);
        const auto cube = cubeShapes (scale);
        paths.insert (paths.end(), cube.begin(), cube.end());
        expectRendererPixels (paths, scale, [] (juce::Graphics& g, const juce::Path& p) { lm::fillPathSmall (g, p); });
    }
}

// So does the fill of shapes of straight lines: a cube's faces and outlines
// (mitred, and bevelled where a corner is sharp), thin lines at every angle,
// a sliver thinner than a pixel, lines far flatter and far steeper than 45
// degrees, a line of one step's height, a shape overhanging the image, and
// paths with curves (handed on).
TEST (ExactPathFill, LineShapesFillThePixelsTheRendererFills)
{
    for (const float scale : { 1.0f, 0.6f, 1.5f })
    {
        auto paths = cubeShapes (scale);
        juce::Path sharp;
        sharp.addTriangle (20.0f, 20.0f, 120.0f, 26.0f, 21.5f, 31.0f);
        juce::Path bevelled;
        juce::PathStrokeType (1.7f).createStrokedPath (bevelled, sharp, {}, scale);
        paths.push_back (bevelled);
        paths.push_back (sharp);
        juce::Path flat;
        flat.addLineSegment ({ 3.0f, 70.2f, 180.0f, 71.9f }, 1.4f);
        paths.push_back (flat);
        juce::Path steep;
        steep.addLineSegment ({ 90.3f, 2.0f, 91.1f, 140.0f }, 0.6f);
        paths.push_back (steep);
        juce::Path shallowStep;
        shallowStep.addLineSegment ({ 10.0f, 50.5f, 170.0f, 50.6f }, 0.02f);
        paths.push_back (shallowStep);
        juce::Path over;
        over.addQuadrilateral (-30.0f, -12.0f, 230.0f, 20.0f, 200.0f, 190.0f, -15.0f, 120.0f);
        paths.push_back (over);
        const auto curved = shapes (scale);
        paths.insert (paths.end(), curved.begin(), curved.begin() + 3);
        expectRendererPixels (paths, scale, [] (juce::Graphics& g, const juce::Path& p) { lm::fillLinesSmall (g, p); });
    }
}

// The outline made straight from a polygon's corners is the path the stroker
// makes of it, element for element: the faces of a cube turned every way
// (edge-on ones too), at the widths and extra accuracies a scene strokes
// them at; corners sharp enough to be bevelled, sides in one line (the
// joint's lines never meet), axis-aligned and opposite-winding shapes.
// Sides too short to keep are left to the stroker.
TEST (PolygonStroke, MakesThePathTheStrokerMakes)
{
    std::vector<std::vector<juce::Point<float>>> polygons;
    juce::Random random (7);
    constexpr int faces[6][4] = { { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 0, 1, 5, 4 }, { 2, 3, 7, 6 }, { 0, 3, 7, 4 }, { 1, 2, 6, 5 } };
    for (int c = 0; c < 60; ++c)
    {
        const float a = 6.2832f * random.nextFloat(), b = 6.2832f * random.nextFloat(), size = 4.0f + 30.0f * random.nextFloat();
        const juce::Point<float> centre (200.0f * random.nextFloat(), 150.0f * random.nextFloat());
        std::array<juce::Point<float>, 8> corners;
        for (int i = 0; i < 8; ++i)
        {
            const float u = (i & 1 ? 1.0f : -1.0f) * size, v = (i & 2 ? 1.0f : -1.0f) * size, w = (i & 4 ? 1.0f : -1.0f) * size;
            const float x = u * std::cos (a) - v * std::sin (a), y = u * std::sin (a) + v * std::cos (a);
            const float xp = w * std::cos (b) - x * std::sin (b), zp = x * std::cos (b) + w * std::sin (b);
            const float f = 600.0f / (600.0f + zp);
            corners[(size_t) i] = centre + juce::Point<float> (f * xp, f * y);
        }
        for (const auto& face : faces)
            polygons.push_back ({ corners[(size_t) face[0]], corners[(size_t) face[1]], corners[(size_t) face[2]], corners[(size_t) face[3]] });
    }
    polygons.push_back ({ { 20.0f, 20.0f }, { 120.0f, 26.0f }, { 21.5f, 31.0f } });
    polygons.push_back ({ { 10.0f, 10.0f }, { 30.0f, 10.0f }, { 50.0f, 10.0f }, { 50.0f, 40.0f } });
    polygons.push_back ({ { 10.0f, 10.0f }, { 10.0f, 30.0f }, { 10.0f, 50.0f }, { 40.0f, 50.0f } });
    polygons.push_back ({ { 10.0f, 10.0f }, { 40.0f, 10.0f }, { 40.0f, 40.0f }, { 10.0f, 40.0f } });
    polygons.push_back ({ { 10.0f, 40.0f }, { 40.0f, 40.0f }, { 40.0f, 10.0f }, { 10.0f, 10.0f } });
    polygons.push_back ({ { 5.0f, 5.0f }, { 60.0f, 7.0f }, { 61.0f, 7.001f }, { 8.0f, 30.0f }, { 3.0f, 12.0f } });
    const std::vector<std::vector<juce::Point<float>>> tooShort {
        { { 10.0f, 10.0f }, { 10.0f, 10.0f }, { 30.0f, 25.0f }, { 5.0f, 30.0f } },
        { { 10.0f, 10.0f }, { 10.004f, 10.003f }, { 30.0f, 25.0f }, { 5.0f, 30.0f } },
    };

    auto pathOf = [] (const std::vector<juce::Point<float>>& corners)
    {
        juce::Path p;
        p.startNewSubPath (corners[0]);
        for (size_t i = 1; i < corners.size(); ++i)
            p.lineTo (corners[i]);
        p.closeSubPath();
        return p;
    };
    int made = 0;
    for (const float thickness : { 0.35f, 0.6f, 1.2f, 2.0f, 7.0f })
        for (const float accuracy : { 0.6f, 1.0f, 1.5f })
        {
            for (size_t k = 0; k < polygons.size(); ++k)
            {
                juce::Path expected, actual;
                juce::PathStrokeType (thickness).createStrokedPath (expected, pathOf (polygons[k]), {}, accuracy);
                if (! lm::strokePolygonMitred (actual, polygons[k].data(), (int) polygons[k].size(), thickness))
                    continue;
                ++made;
                EXPECT_TRUE (actual == expected) << "polygon " << k << ", thickness " << thickness;
            }
            for (const auto& corners : tooShort)
            {
                juce::Path kept;
                kept.addEllipse (1.0f, 2.0f, 3.0f, 4.0f);
                const juce::Path before (kept);
                EXPECT_FALSE (lm::strokePolygonMitred (kept, corners.data(), (int) corners.size(), thickness));
                EXPECT_TRUE (kept == before);
            }
        }
    // Only the cube's faces seen exactly edge-on may be left to the stroker.
    EXPECT_GT (made, (int) (0.95 * 15.0 * (double) polygons.size()));
}
