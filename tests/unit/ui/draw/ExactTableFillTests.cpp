#include <gtest/gtest.h>

#include "ui/draw/ExactTableFill.h"
#include "ui/draw/RepeatedRowFill.h"

#include "support/FillComparison.h"

namespace
{
using lmtest::differingFills;
using lmtest::noisyImage;

// Strokes (curved joints, butt ends, nearly flat and steep, crossing
// themselves), a rounded frame wider than the image, an even-odd shape, a
// sliver thinner than a pixel and a speck.
std::vector<juce::Path> shapes (float scale)
{
    std::vector<juce::Path> paths;
    for (int seed = 0; seed < 4; ++seed)
    {
        juce::Path line;
        for (int i = 0; i <= 60; ++i)
        {
            const float u = (float) i / 60.0f;
            const juce::Point<float> p = seed % 2 == 0
                                             ? juce::Point<float> (2.0f + 150.0f * u, 60.0f - 50.0f * std::abs (std::sin (3.0f * u + (float) seed)))
                                             : juce::Point<float> (40.0f + 30.0f * std::sin (9.0f * u), 2.0f + 110.0f * u);
            if (i == 0)
                line.startNewSubPath (p);
            else
                line.lineTo (p);
        }
        juce::Path stroke;
        juce::PathStrokeType (1.0f + 2.5f * (float) seed, juce::PathStrokeType::curved, juce::PathStrokeType::butt)
            .createStrokedPath (stroke, line, {}, scale);
        paths.push_back (stroke);
    }
    juce::Path frame;
    frame.addRoundedRectangle (-3.0f, -2.0f, 135.0f, 106.0f, 19.0f);
    juce::Path ring;
    juce::PathStrokeType (11.3f).createStrokedPath (ring, frame, {}, scale);
    paths.push_back (ring);
    juce::Path star;
    star.addStar ({ 60.0f, 45.0f }, 7, 12.0f, 40.0f, 0.3f);
    star.addEllipse (40.0f, 30.0f, 50.0f, 30.0f);
    star.setUsingNonZeroWinding (false);
    paths.push_back (star);
    juce::Path sliver;
    sliver.addTriangle (5.0f, 60.0f, 120.0f, 60.4f, 5.0f, 60.7f);
    paths.push_back (sliver);
    juce::Path speck;
    speck.addTriangle (20.1f, 40.2f, 24.7f, 40.5f, 21.0f, 40.9f);
    paths.push_back (speck);
    return paths;
}
}

// Under every kind of clip the pages set (a rounded screen, an ellipse, a
// shape cut by a later rectangle, two shapes, a shape with a hole cut out, a
// shape over a clip of many pieces, one rectangle, none, two rectangles) the
// fill gives the renderer's own pixels, at the pixel scales and fractional
// offsets the pages draw at, opaque and faint.
TEST (ExactTableFill, FillsThePixelsTheRendererFillsUnderAShapedClip)
{
    enum class Clip { rounded, ellipse, roundedThenRect, twoShapes, holed, piecesThenShape, rectangle, none, pieces };
    for (const float scale : { 1.0f, 0.6f, 1.5f })
        for (const auto clip : { Clip::rounded, Clip::ellipse, Clip::roundedThenRect, Clip::twoShapes, Clip::holed,
                                 Clip::piecesThenShape, Clip::rectangle, Clip::none, Clip::pieces })
            for (const auto colour : { juce::Colour (0x80f072d2), juce::Colour (0xffffb9e2), juce::Colour (0x0c8e4480) })
            {
                const auto paths = shapes (scale);
                for (size_t k = 0; k < paths.size(); ++k)
                {
                    const auto under = noisyImage (190, 150, (int) k);
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        juce::Path rounded;
                        rounded.addRoundedRectangle (6.3f, 4.6f, 171.0f, 133.5f, 17.0f);
                        juce::Path ellipse;
                        ellipse.addEllipse (10.0f, 5.0f, 150.0f, 100.0f);
                        switch (clip)
                        {
                            case Clip::rounded: g.reduceClipRegion (rounded); break;
                            case Clip::ellipse: g.reduceClipRegion (ellipse); break;
                            case Clip::roundedThenRect:
                                g.reduceClipRegion (rounded);
                                g.reduceClipRegion (20, 11, 120, 70);
                                break;
                            case Clip::twoShapes:
                                g.reduceClipRegion (rounded);
                                g.reduceClipRegion (ellipse);
                                break;
                            case Clip::holed:
                                g.reduceClipRegion (ellipse);
                                g.excludeClipRegion ({ 50, 30, 40, 25 });
                                break;
                            case Clip::piecesThenShape:
                            {
                                auto pieces = lmtest::randomPieces ((int) k + 5, 30, 190, 150);
                                pieces.add ({ 0, 18, 190, 6 });
                                g.reduceClipRegion (pieces);
                                g.reduceClipRegion (rounded);
                                break;
                            }
                            case Clip::rectangle: g.reduceClipRegion (13, 9, 101, 64); break;
                            case Clip::none: break;
                            case Clip::pieces:
                            {
                                juce::RectangleList<int> two;
                                two.add ({ 5, 3, 60, 40 });
                                two.add ({ 70, 20, 90, 100 });
                                g.reduceClipRegion (two);
                                break;
                            }
                        }
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                        g.setColour (colour);
                    };
                    EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { g.fillPath (paths[k]); },
                                              [&] (juce::Graphics& g) { lm::fillPathExactOrTight (g, paths[k]); }),
                               0)
                        << "scale " << scale << ", clip " << (int) clip << ", shape " << k << ", colour " << colour.toString();
                }
            }
}

// A gradient fill is left to the renderer (through the tight fill), to the same pixels.
TEST (ExactTableFill, LeavesAGradientToTheRenderer)
{
    const auto path = shapes (1.0f)[1];
    const auto under = noisyImage (190, 150, 2);
    auto setUp = [] (juce::Graphics& g)
    {
        juce::Path ellipse;
        ellipse.addEllipse (10.0f, 5.0f, 150.0f, 100.0f);
        g.reduceClipRegion (ellipse);
        g.setGradientFill ({ juce::Colour (0xc0ff8020), 0.0f, 0.0f, juce::Colour (0x2020a0ff), 0.0f, 140.0f, false });
    };
    EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { g.fillPath (path); },
                              [&] (juce::Graphics& g) { lm::fillPathExactOrTight (g, path); }),
               0);
}

// The edge points as the table lays them, for the segments whose points a
// row are counted ahead of laying them: steep ones (one point a row) and
// ones at slopes either side of a whole step per row, ends inside a row and
// on a row's top, a segment within one row, ones running past the table's
// rows and columns, and rows crossed many times (a zigzag).
TEST (ExactTableFill, LaysEachRowsPointsAsTheTableDoes)
{
    std::vector<juce::Path> paths;
    auto polygon = [&] (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path p;
        for (auto q : points)
            if (p.isEmpty())
                p.startNewSubPath (q);
            else
                p.lineTo (q);
        p.closeSubPath();
        paths.push_back (p);
    };
    polygon ({ { 30.3f, 5.4f }, { 33.9f, 120.7f }, { 52.6f, 119.2f }, { 47.1f, 6.0f } });   // steep, sub-pixel ends
    polygon ({ { 20.0f, 10.0f }, { 120.0f, 110.0f }, { 20.0f, 110.0f } });                 // a slope of exactly one
    polygon ({ { 20.0f, 10.0f }, { 119.0f, 110.0f }, { 121.0f, 10.0f } });                 // just under and over one
    polygon ({ { 5.0f, 40.0f }, { 180.0f, 43.5f }, { 175.0f, 44.25f }, { 2.0f, 41.8f } }); // shallow, many points a row
    polygon ({ { 60.2f, 50.3f }, { 90.7f, 50.6f }, { 70.1f, 50.9f } });                   // within one row
    polygon ({ { 40.0f, 20.0f }, { 80.0f, 21.0f }, { 60.0f, 22.0f } });                   // ends on rows' tops
    polygon ({ { -30.0f, -20.0f }, { 230.0f, 40.5f }, { 160.0f, 190.0f }, { -12.0f, 170.0f } }); // past every side
    {
        juce::Path zigzag;
        zigzag.startNewSubPath (10.0f, 30.0f);
        for (int i = 1; i <= 40; ++i)
            zigzag.lineTo (10.0f + 4.0f * (float) i, i % 2 == 0 ? 30.0f : 70.6f + 0.3f * (float) i);
        zigzag.lineTo (170.0f, 90.0f);
        zigzag.lineTo (10.0f, 90.0f);
        zigzag.closeSubPath();
        paths.push_back (zigzag);
        zigzag.setUsingNonZeroWinding (false);
        paths.push_back (zigzag);
    }
    for (const float scale : { 1.0f, 0.7f, 1.5f })
        for (const int clip : { 0, 1, 2 })   // one rectangle, a shaped clip, none
            for (size_t k = 0; k < paths.size(); ++k)
            {
                const auto under = noisyImage (190, 150, (int) k);
                auto setUp = [&] (juce::Graphics& g)
                {
                    if (clip == 0)
                        g.reduceClipRegion (7, 12, 150, 100);
                    else if (clip == 1)
                    {
                        juce::Path ellipse;
                        ellipse.addEllipse (8.0f, 6.0f, 170.0f, 130.0f);
                        g.reduceClipRegion (ellipse);
                    }
                    g.addTransform (juce::AffineTransform::scale (scale).translated (0.13f, 0.77f));
                    g.setColour (juce::Colour (0xa0f072d2));
                };
                EXPECT_EQ (differingFills (under, setUp, [&] (juce::Graphics& g) { g.fillPath (paths[k]); },
                                          [&] (juce::Graphics& g) { lm::fillPathExactOrTight (g, paths[k]); }),
                           0)
                    << "scale " << scale << ", clip " << clip << ", shape " << k;
            }
}

// A ring round a page (a rounded frame, its rows between the corners made
// once) gives the renderer's own pixels: rings inside, across and beyond the
// clip's edges, thin and thick, at fractional offsets and pixel scales, under
// a rounded clip whose corners fall in the ring's straight stretch or not,
// one cut by rectangles, an ellipse (every row different) and no shaped clip.
TEST (ExactTableFill, RingWithRepeatedRowsFillsTheRenderersPixels)
{
    enum class Clip { rounded, tallCorners, roundedThenPieces, ellipse, none };
    struct Ring
    {
        juce::Rectangle<float> area;
        float corner, thickness;
    };
    const Ring rings[] = { { { -4.0f, -4.0f, 198.0f, 158.0f }, 22.0f, 21.3f },
                           { { -1.0f, -1.0f, 192.0f, 152.0f }, 19.0f, 8.7f },
                           { { 1.0f, 1.0f, 188.0f, 148.0f }, 18.0f, 1.37f },
                           { { 30.25f, 20.5f, 90.0f, 100.75f }, 3.0f, 0.6f },
                           { { 10.0f, 40.0f, 160.0f, 8.0f }, 4.0f, 2.0f } };
    for (const float scale : { 1.0f, 0.75f, 1.5f })
        for (const auto clip : { Clip::rounded, Clip::tallCorners, Clip::roundedThenPieces, Clip::ellipse, Clip::none })
            for (const auto colour : { juce::Colour (0x80f072d2), juce::Colour (0xffffb9e2), juce::Colour (0x058e4480) })
                for (size_t k = 0; k < std::size (rings); ++k)
                {
                    const auto& ring = rings[k];
                    const auto under = noisyImage (190, 150, (int) k);
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        juce::Path rounded;
                        rounded.addRoundedRectangle (0.57f, 0.57f, 188.9f, 148.86f, 6.75f);
                        juce::Path tall;
                        tall.addRoundedRectangle (2.3f, 1.6f, 184.0f, 146.5f, 60.0f);
                        juce::Path ellipse;
                        ellipse.addEllipse (3.0f, 2.0f, 184.0f, 146.0f);
                        switch (clip)
                        {
                            case Clip::rounded: g.reduceClipRegion (rounded); break;
                            case Clip::tallCorners: g.reduceClipRegion (tall); break;
                            case Clip::roundedThenPieces:
                                g.reduceClipRegion (rounded);
                                g.excludeClipRegion ({ 0, 60, 30, 9 });
                                g.excludeClipRegion ({ 150, 90, 40, 1 });
                                break;
                            case Clip::ellipse: g.reduceClipRegion (ellipse); break;
                            case Clip::none: break;
                        }
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                        g.setColour (colour);
                    };
                    EXPECT_EQ (differingFills (under, setUp,
                                              [&] (juce::Graphics& g) { g.drawRoundedRectangle (ring.area, ring.corner, ring.thickness); },
                                              [&] (juce::Graphics& g) { lm::drawRoundedRectangleRepeatingRows (g, ring.area, ring.corner, ring.thickness); }),
                               0)
                        << "scale " << scale << ", clip " << (int) clip << ", ring " << k << ", colour " << colour.toString();
                }
}
