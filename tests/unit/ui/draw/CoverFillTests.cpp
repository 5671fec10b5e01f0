#include <gtest/gtest.h>

#include "ui/draw/CoverFill.h"
#include "ui/draw/HoloStroke.h"

#include "support/FillComparison.h"

namespace
{
using lmtest::differingFills;
using lmtest::differingPixels;

// Clear patches on a coarser grid than the other fills' tests use.
juce::Image noisyImage (int w, int h, int seed)
{
    return lmtest::noisyImage (w, h, seed, 5, 3, 4);
}

juce::Path stroked (const juce::Path& path, float width, float scale,
                    juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved,
                    juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::rounded)
{
    juce::Path out;
    juce::PathStrokeType (width, joint, cap).createStrokedPath (out, path, {}, scale);
    return out;
}

juce::Path reversedPolygon (std::initializer_list<juce::Point<float>> corners)
{
    juce::Path p;
    std::vector<juce::Point<float>> v (corners);
    p.startNewSubPath (v.back());
    for (auto it = v.rbegin() + 1; it != v.rend(); ++it)
        p.lineTo (*it);
    p.closeSubPath();
    return p;
}

// Shapes whose rows hold every kind of pixel the cells meet: jittered
// hologram strokes of the widths the pages use (thin ones with both sides in
// one pixel, wide ones with rows covered wholly, flat and steep), a stroke
// doubling back on itself under sharp joins (windings of two and more),
// strokes crossing each other, shapes wound either way with sides on and
// off the pixel grid, slivers and specks narrower than a pixel, an open path,
// an even-odd shape, and a shape reaching past the image on every side.
std::vector<juce::Path> shapes (float scale)
{
    std::vector<juce::Path> paths;
    for (int seed = 0; seed < 8; ++seed)
    {
        std::vector<juce::Point<float>> points;
        for (int i = 0; i <= 11; ++i)
        {
            const float u = (float) i / 11.0f;
            switch (seed % 4)
            {
                case 0: points.push_back ({ 4.0f + 115.0f * u, 20.0f + 3.0f * std::sin (7.0f * u + (float) seed) }); break;
                case 1: points.push_back ({ 30.0f + 25.0f * std::cos (5.0f * u), 8.0f + 80.0f * u }); break;
                case 2: points.push_back ({ 10.0f + 100.0f * u, 15.0f + 70.0f * u + 4.0f * std::sin (9.0f * u) }); break;
                default: points.push_back ({ 60.0f + 40.0f * std::cos (6.0f * u), 50.0f + 35.0f * std::sin (6.0f * u) }); break;
            }
        }
        const float widths[] = { 1.0f, 1.3f, 2.4f, 5.2f, 1.1f, 1.5f, 9.0f, 1.4f };
        const auto pass = lm::hologramPassPath (points, 0.37f * (float) seed, 11.0f * (float) seed, 0.0f,
                                                seed < 4 ? 1.0f : 0.85f, 1.8f);
        paths.push_back (stroked (pass, widths[seed], scale));
    }
    juce::Path zigzag;
    zigzag.startNewSubPath (10.0f, 80.0f);
    for (int i = 1; i <= 14; ++i)
        zigzag.lineTo (10.0f + 7.5f * (float) i, i % 2 == 0 ? 80.0f : 30.0f + 3.0f * (float) i);
    paths.push_back (stroked (zigzag, 3.0f, scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    paths.push_back (stroked (zigzag, 1.2f, scale));
    juce::Path crossing;
    crossing.addLineSegment ({ 5.0f, 5.0f, 120.0f, 95.0f }, 2.0f);
    crossing.addLineSegment ({ 5.0f, 95.0f, 120.0f, 5.0f }, 1.3f);
    crossing.addLineSegment ({ 60.0f, 2.0f, 60.3f, 98.0f }, 1.0f);
    crossing.addLineSegment ({ 2.0f, 50.0f, 125.0f, 50.5f }, 4.0f);
    paths.push_back (crossing);
    juce::Path boxes;
    boxes.addRectangle (10.0f, 10.0f, 30.0f, 20.0f);
    boxes.addRectangle (50.25f, 12.5f, 17.5f, 31.75f);
    boxes.addRectangle (52.0f, 20.0f, 40.0f, 10.0f);   // overlaps the one before
    paths.push_back (boxes);
    paths.push_back (reversedPolygon ({ { 10.0f, 10.0f }, { 40.0f, 10.0f }, { 40.0f, 30.0f }, { 10.0f, 30.0f } }));
    paths.push_back (reversedPolygon ({ { 20.3f, 5.7f }, { 110.6f, 40.2f }, { 70.1f, 90.9f }, { 8.4f, 60.0f } }));
    juce::Path slivers;
    slivers.addTriangle (5.0f, 60.0f, 120.0f, 60.4f, 5.0f, 60.7f);
    slivers.addTriangle (70.1f, 3.0f, 70.6f, 3.0f, 70.3f, 95.0f);
    slivers.addTriangle (20.1f, 40.2f, 24.7f, 40.5f, 21.0f, 40.9f);
    slivers.addEllipse (90.2f, 23.5f, 0.6f, 0.4f);
    paths.push_back (slivers);
    juce::Path open;
    open.startNewSubPath (15.0f, 15.0f);
    open.lineTo (100.0f, 35.0f);
    open.lineTo (40.0f, 90.0f);
    paths.push_back (open);
    juce::Path star;
    star.addStar ({ 60.0f, 45.0f }, 7, 12.0f, 40.0f, 0.3f);
    star.addEllipse (40.0f, 30.0f, 50.0f, 30.0f);
    star.setUsingNonZeroWinding (false);
    paths.push_back (star);
    juce::Path wide;
    wide.addEllipse (-20.0f, -15.0f, 170.0f, 130.0f);
    wide.addEllipse (30.0f, 20.0f, 60.0f, 40.0f);
    paths.push_back (wide);
    return paths;
}
}

// The cell sweep gives fillPathExact's pixels (the renderer's own) for every
// shape, at the pages' scales and fractional offsets, opaque and faint, under
// no clip, one rectangle (rows clipped at the sides and rows it covers
// wholly) and a list of pieces.
TEST (CoverFill, FillsThePixelsOfTheExactFill)
{
    enum class Clip { none, one, pieces };
    for (const float scale : { 1.0f, 0.6f, 1.5f })
        for (const auto clip : { Clip::none, Clip::one, Clip::pieces })
            for (const auto colour : { juce::Colour (0xfff072d2), juce::Colour (0x80ffb9e2), juce::Colour (0x0c8e4480) })
            {
                const auto paths = shapes (scale);
                for (size_t k = 0; k < paths.size(); ++k)
                {
                    const auto under = noisyImage (200, 160, (int) k);
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        if (clip == Clip::one)
                            g.reduceClipRegion (13, 9, 101, 64);
                        else if (clip == Clip::pieces)
                        {
                            auto pieces = lmtest::randomPieces ((int) k + 5, 20, 200, 160);
                            pieces.add ({ 0, 18, 200, 6 });
                            g.reduceClipRegion (pieces);
                        }
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                        g.setColour (colour);
                    };
                    EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { lm::fillPathExact (g, paths[k]); },
                                              [&] (juce::Graphics& g) { lm::fillPathCovered (g, paths[k]); }),
                               0)
                        << "scale " << scale << ", clip " << (int) clip << ", shape " << k << ", colour " << colour.toString();
                }
            }
}

// Many small jittered strokes at random places and widths, as the pages draw
// them, each pixel as the exact fill's.
TEST (CoverFill, StrokesAsTheExactFillStrokes)
{
    juce::Random random (17);
    const auto under = noisyImage (160, 120, 4);
    juce::Image expected = under.createCopy(), actual = under.createCopy();
    for (int n = 0; n < 300; ++n)
    {
        std::vector<juce::Point<float>> points;
        const int count = 2 + random.nextInt (12);
        juce::Point<float> at (random.nextFloat() * 160.0f, random.nextFloat() * 120.0f);
        const float angle = random.nextFloat() * 6.283f, step = 1.0f + 9.0f * random.nextFloat();
        for (int i = 0; i < count; ++i)
            points.push_back (at + juce::Point<float> (std::cos (angle + 0.3f * (float) i), std::sin (angle)) * step * (float) i);
        const auto path = lm::hologramPassPath (points, random.nextFloat() * 9.0f, (float) n, 0.0f, 0.93f, 1.1f);
        const juce::PathStrokeType type (0.8f + 2.0f * random.nextFloat(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        const auto colour = juce::Colour ((juce::uint32) random.nextInt() | 0x08000000u);
        const float scale = n % 3 == 0 ? 1.5f : (n % 3 == 1 ? 1.0f : 0.6f);
        for (auto* image : { &expected, &actual })
        {
            juce::Graphics g (*image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.setColour (colour);
            if (image == &expected)
                lm::strokePathExact (g, path, type);
            else
                lm::strokePathCovered (g, path, type);
        }
    }
    EXPECT_EQ (differingPixels (expected, actual), 0);
}

// A path over more rows and columns than the grid keeps is filled by the
// exact fill itself: the same pixels.
TEST (CoverFill, LargePathsAsTheExactFill)
{
    juce::Path big;
    big.addEllipse (3.3f, 2.6f, 410.0f, 300.0f);
    big.addStar ({ 200.0f, 150.0f }, 9, 40.0f, 140.0f);
    EXPECT_EQ (differingFills (noisyImage (420, 320, 9), [] (juce::Graphics& g) { g.setColour (juce::Colour (0x9fe04ac0)); },
                               [&] (juce::Graphics& g) { lm::fillPathExact (g, big); },
                               [&] (juce::Graphics& g) { lm::fillPathCovered (g, big); }),
               0);
}
