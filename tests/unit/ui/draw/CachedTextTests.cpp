#include <gtest/gtest.h>

#include "ui/draw/CachedText.h"
#include "ui/look/Fonts.h"

#include "support/FillComparison.h"

namespace
{
using lmtest::differingFills;
using lmtest::noisyImage;

struct Line
{
    const char* text;
    juce::Rectangle<float> box;
    juce::Justification justification;
};

// Lines as the pages set them: left and right of wide boxes, centred, with
// runs of spaces, and one cut short by a box narrower than it.
const Line kLines[] = {
    { "CHAIN  SWELL > CRUNCH > DARKNESS", { 6.0f, 4.0f, 460.0f, 15.0f }, juce::Justification::bottomLeft },
    { "OUT -10.8 DB _", { -300.0f, 30.0f, 460.0f, 15.0f }, juce::Justification::bottomRight },
    { "RATE  0.29HZ", { 20.0f, 52.0f, 120.0f, 19.5f }, juce::Justification::centred },
    { "MANUAL  10%  DEPTH 50%  RES 20%", { 8.0f, 76.0f, 90.0f, 16.0f }, juce::Justification::centredLeft },
};
}

// A line drawn through the kept glyph tables has the renderer's pixels: at
// the pages' pixel scales and fractional offsets, in a bright colour (whose
// levels the renderer raises), a dark one and a faint one, under no clip, one
// rectangle and many pieces (where it cuts glyphs it hands the line to the
// Graphics); the first time, drawn again from what it kept, and after other
// lines in the same place.
TEST (CachedText, DrawsThePixelsDrawTextDraws)
{
    const juce::Font fonts[] = { lm::texFont (13.0f, true), lm::texFont (11.0f, false) };
    for (const float scale : { 1.0f, 0.6f, 1.5f })
        for (int clip = 0; clip < 3; ++clip)
            for (const auto colour : { juce::Colour (0xf2ffb9e2), juce::Colour (0xcc8e4480), juce::Colour (0x30f072d2) })
                for (int f = 0; f < 2; ++f)
                {
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        if (clip == 1)
                            g.reduceClipRegion (3, 2, 150, 90);
                        else if (clip == 2)
                            g.reduceClipRegion (lmtest::randomPieces (f + 3, 40, 240, 110));
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                        g.setFont (fonts[f]);
                        g.setColour (colour);
                    };
                    for (int round = 0; round < 2; ++round)
                        for (const auto& line : kLines)
                            EXPECT_EQ (differingFills (noisyImage (240, 110, round), setUp,
                                                       [&] (juce::Graphics& g) { g.drawText (line.text, line.box, line.justification, false); },
                                                       [&] (juce::Graphics& g) { lm::CachedText::draw (g, line.text, line.box, line.justification); }),
                                       0)
                                << "scale " << scale << ", clip " << clip << ", colour " << colour.toString() << ", font " << f
                                << ", round " << round << ", line " << line.text;
                }
}

// Lines that change from frame to frame (a level read out) are laid out and
// drawn afresh each time, over many more lines than are kept.
TEST (CachedText, ChangingLinesDrawTheirOwnText)
{
    for (int i = 0; i < 300; i += 7)
    {
        const auto text = "OUT -" + juce::String (0.1 * i, 1) + " DB";
        const juce::Rectangle<float> box { 4.0f, 6.0f, 190.0f, 20.0f };
        auto setUp = [] (juce::Graphics& g)
        {
            g.setFont (lm::texFont (13.0f, false));
            g.setColour (juce::Colour (0xeaffb9e2));
        };
        EXPECT_EQ (differingFills (noisyImage (200, 40, i), setUp,
                                   [&] (juce::Graphics& g) { g.drawText (text, box, juce::Justification::centredLeft, false); },
                                   [&] (juce::Graphics& g) { lm::CachedText::draw (g, text, box, juce::Justification::centredLeft); }),
                   0)
            << text;
    }
}

// A line whose alpha pulses (a glowing title) is laid from the tables kept
// for its first alpha: each alpha, at each scale and under each clip, still
// gives the renderer's pixels, for a bright colour (levels raised) and a dim one.
TEST (CachedText, PulsingAlphaKeepsThePixels)
{
    const Line line = kLines[0];
    for (const float scale : { 1.0f, 0.6f, 1.5f })
        for (int clip = 0; clip < 2; ++clip)
            for (const auto rgb : { juce::Colour (0xff9fe8ff), juce::Colour (0xff6a3050) })
                for (int step = 0; step < 6; ++step)
                {
                    const auto colour = rgb.withAlpha (0.15f + 0.16f * (float) step);
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        if (clip == 1)
                            g.reduceClipRegion (lmtest::randomPieces (step + 11, 40, 240, 110));
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                        g.setFont (lm::texFont (13.0f, true));
                        g.setColour (colour);
                    };
                    EXPECT_EQ (differingFills (noisyImage (240, 110, step), setUp,
                                               [&] (juce::Graphics& g) { g.drawText (line.text, line.box, line.justification, false); },
                                               [&] (juce::Graphics& g) { lm::CachedText::draw (g, line.text, line.box, line.justification); }),
                               0)
                        << "scale " << scale << ", clip " << clip << ", colour " << colour.toString();
                }
}

// Drawn with ellipses: a line that fits its box is laid from kept glyphs, one
// cut short ends in the ellipsis the Graphics draws; a clip that meets the
// box but none of the glyphs (the rows above a line low in a tall box)
// changes no pixel, as the Graphics draws it.
TEST (CachedText, EllipsesAndClipsBesideTheGlyphs)
{
    const juce::Rectangle<float> boxes[] = { { 6.0f, 4.0f, 460.0f, 30.0f }, { 6.0f, 4.0f, 70.0f, 30.0f }, { 6.0f, 4.0f, 151.0f, 30.0f } };
    const juce::Rectangle<int> clips[] = { { 0, 0, 240, 110 }, { 0, 0, 240, 9 }, { 40, 0, 20, 23 } };
    for (const float scale : { 1.0f, 1.5f })
        for (const auto& box : boxes)
            for (const auto& clip : clips)
                for (const bool ellipses : { true, false })
                {
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        g.reduceClipRegion (clip);
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.2f, 0.45f));
                        g.setFont (lm::texFont (12.0f, true));
                        g.setColour (juce::Colour (0xd09fe8ff));
                    };
                    for (int round = 0; round < 2; ++round)
                        EXPECT_EQ (differingFills (noisyImage (240, 110, round), setUp,
                                                   [&] (juce::Graphics& g) { g.drawText ("RESET ALL LANES", box, juce::Justification::bottomLeft, ellipses); },
                                                   [&] (juce::Graphics& g) { lm::CachedText::draw (g, "RESET ALL LANES", box, juce::Justification::bottomLeft, ellipses); }),
                                   0)
                            << "scale " << scale << ", box " << box.toString() << ", clip " << clip.toString() << ", ellipses " << ellipses
                            << ", round " << round;
                }
}
