#include "HarmonicPageBench.h"
#include "ui/look/LookState.h"
#include "ui/pages/harmonic/HarmonicStretch.h"

#include <cmath>
#include <vector>

using harmtest::PageBench;

namespace
{
// A smooth, coloured, partly transparent picture (premultiplied as JUCE keeps it).
juce::Image smoothPicture (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float u = (float) x / (float) w, v = (float) y / (float) h;
            image.setPixelAt (x, y, juce::Colour::fromFloatRGBA (0.5f + 0.5f * std::sin (3.0f * u), v, 1.0f - u * v, 0.3f + 0.6f * u));
        }
    return image;
}

int largestChannelDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int worst = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = juce::jmax (worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                std::abs (p.getBlue() - q.getBlue()));
            worst = juce::jmax (worst, std::abs (p.getAlpha() - q.getAlpha()));
        }
    return worst;
}

struct BypassHolder : juce::Component, lm::LookStateSource
{
    lm::LookState look;
    const lm::LookState& getLookState() const noexcept override { return look; }
};

bool colourful (juce::Colour c) { return c.getSaturation() > 0.15f && c.getBrightness() > 0.2f; }
}

TEST (HarmonicPaintCache, StretchMatchesASmoothImageDrawAndKeepsToItsRegion)
{
    const auto small = smoothPicture (24, 18);
    for (auto size : { juce::Point<int> (96, 72), juce::Point<int> (58, 43) })   // four times, and a fraction
    {
        juce::Image drawn (juce::Image::ARGB, size.x, size.y, true);
        {
            juce::Graphics g (drawn);
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImage (small, juce::Rectangle<float> (0.0f, 0.0f, (float) size.x, (float) size.y));
        }
        juce::Image stretched (juce::Image::ARGB, size.x, size.y, true);
        lm::harm::StretchScratch scratch;
        lm::harm::stretchSmooth (small, stretched, stretched.getBounds(), scratch);
        // The framework treats the outermost pixels its own way; inside, the two agree.
        EXPECT_LE (largestChannelDifference (drawn, stretched, stretched.getBounds().reduced (3)), 4) << size.x;

        // Only the asked region is written, the same as in the whole stretch.
        juce::Image part (juce::Image::ARGB, size.x, size.y, false);
        part.clear (part.getBounds(), juce::Colours::red);
        const juce::Rectangle<int> region (7, 5, 20, 11);
        lm::harm::stretchSmooth (small, part, region, scratch);
        EXPECT_EQ (largestChannelDifference (part, stretched, region), 0);
        EXPECT_EQ (part.getPixelAt (6, 5), juce::Colours::red);
        EXPECT_EQ (part.getPixelAt (27, 15), juce::Colours::red);
        EXPECT_EQ (part.getPixelAt (7, 16), juce::Colours::red);
    }

    // An opaque picture into RGB keeps its channels where they belong.
    juce::Image opaque (juce::Image::ARGB, 8, 8, false);
    opaque.clear (opaque.getBounds(), juce::Colour (0xff2050d0));
    opaque.clear ({ 4, 0, 4, 8 }, juce::Colour (0xffd05020));
    juce::Image rgb (juce::Image::RGB, 32, 32, false);
    lm::harm::StretchScratch scratch;
    lm::harm::stretchSmooth (opaque, rgb, rgb.getBounds(), scratch);
    EXPECT_EQ (rgb.getPixelAt (2, 10), juce::Colour (0xff2050d0));
    EXPECT_EQ (rgb.getPixelAt (29, 10), juce::Colour (0xffd05020));
    // Column 16's centre lies 5/8 of the way from the fourth source pixel to the fifth.
    const auto step = rgb.getPixelAt (16, 10);
    EXPECT_NEAR (step.getRed(), 0x20 + 0.625 * (0xd0 - 0x20), 2);
    EXPECT_NEAR (step.getGreen(), 0x50, 1);
    EXPECT_NEAR (step.getBlue(), 0xd0 + 0.625 * (0x20 - 0xd0), 2);
}

// A soft picture drawn through a clip of an area's rim and corners alone
// (what shows round the engine-off cover: tiles whose middles the clip misses,
// stretched only in the pieces it reaches) gives there the pixels it gives
// drawn whole, each drawn from a picture of its own.
TEST (HarmonicPaintCache, SoftPictureThroughARimAsDrawnWhole)
{
    const juce::Rectangle<int> area (0, 0, 300, 220);
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        auto drawn = [&] (bool rimOnly)
        {
            lm::harm::SoftPicture picture;
            lm::harm::StretchScratch scratch;
            picture.begin (area, scale, 8, true, true);
            {
                juce::Graphics s (picture.small());
                s.drawImage (smoothPicture (24, 18), picture.small().getBounds().toFloat());
            }
            juce::Image image (juce::Image::ARGB, (int) std::ceil (300 * scale), (int) std::ceil (220 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (rimOnly)
            {
                g.excludeClipRegion ({ 16, 1, 300 - 32, 220 - 2 });
                g.excludeClipRegion ({ 1, 16, 300 - 2, 220 - 32 });
            }
            picture.draw (g, area.toFloat(), scratch);
            return image;
        };
        const auto whole = drawn (false), rim = drawn (true);
        int shown = 0, differing = 0;
        for (int y = 0; y < rim.getHeight(); ++y)
            for (int x = 0; x < rim.getWidth(); ++x)
                if (rim.getPixelAt (x, y).getAlpha() == 255)
                {
                    ++shown;
                    differing += rim.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
                }
        EXPECT_GT (shown, 4 * 300);
        EXPECT_EQ (differing, 0);
    }
}

TEST (HarmonicPaintCache, PicturesFollowTheScaleAndTheLook)
{
    // Two pages at the same moment: one painted only as asked, the other
    // through other scales and looks first, its pictures cached on the way.
    PageBench fresh, cycled;
    BypassHolder freshHolder, cycledHolder;
    for (auto* pair : { &fresh, &cycled })
    {
        auto& holder = pair == &fresh ? freshHolder : cycledHolder;
        holder.setSize (620, 620);
        holder.addAndMakeVisible (pair->page);
        pair->page.setBounds (0, 0, 620, 620);
        pair->set ("bypassHarmonic", 0.0f);
        pair->tick (10);
    }
    // The slider column, the pad and the frame's top edge: still pictures and
    // stretched glows, away from the orbs (which move on every paint).
    const juce::Rectangle<int> column (0, 60, 190, 300), pad (14, 366, 592, 120), edge (0, 0, 620, 12);
    auto expectSame = [&] (const juce::Image& a, const juce::Image& b, float scale)
    {
        for (auto area : { column, pad, edge })
            EXPECT_LE (largestChannelDifference (a, b, (area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (a.getBounds())), 2)
                << "scale " << scale << " area " << area.toString();
    };

    cycled.paint (1.0f);
    cycled.paint (0.6f);
    expectSame (fresh.paint (1.5f), cycled.paint (1.5f), 1.5f);
    expectSame (fresh.paint (1.0f), cycled.paint (1.0f), 1.0f);

    // Bypassing the plug-in after everything was cached in colour turns every
    // picture grey, and colour comes back with it.
    cycledHolder.look.bypassed = true;
    freshHolder.look.bypassed = true;
    const auto grey = cycled.paint (1.0f);
    EXPECT_LT (lmtest::countPixels (grey, grey.getBounds(), colourful), 50);
    expectSame (fresh.paint (1.0f), grey, 1.0f);
    cycledHolder.look.bypassed = false;
    freshHolder.look.bypassed = false;
    const auto back = cycled.paint (1.0f);
    EXPECT_GT (lmtest::countPixels (back, back.getBounds(), colourful), 5000);
    expectSame (fresh.paint (1.0f), back, 1.0f);
}

// A flip makes the housing's pictures ahead of the page's first paint at a
// scale (through a one-pixel picture), in steps: that paint draws the pixels
// of a page that made them itself, after any of them: the pictures, then the
// glow and still picture whole, or the glow alone and the still picture in
// thirds (all, or with a third left out, which the paint then makes whole);
// the pictures made whole or split in two (those of all but the frame first),
// or only the first half.
TEST (HarmonicPaintCache, HousingMadeAheadPaintsTheSamePixels)
{
    const std::vector<std::vector<int>> orders { { 0 }, { 0, 1 }, { 0, 2, 3, 4, 5 }, { 2, 3, 4, 5 }, { 0, 2, 3, 5 },
                                                 { 2, 6, 0, 3, 4, 5 }, { 6 }, { 6, 1 }, { 6, 0, 1 }, { 7 }, { 8 }, { 7, 8, 2, 6, 0, 3, 4, 5 } };
    for (const float scale : { 1.5f, 0.6f })
        for (const auto& order : orders)
        {
            SCOPED_TRACE (juce::String (scale) + " scale, steps " + juce::String (order.size()) + " from " + juce::String (order.front()));
            PageBench ahead, plain;
            for (const int step : order)
                ahead.page.prepareFirstPaint (scale, step);
            EXPECT_EQ (lmtest::differingPixels (ahead.paint (scale), plain.paint (scale)), 0);
        }
}

// At a pixel scale that lands the page's corner half a pixel off the grid
// (1.5, at the card's place in the editor) a page whose pictures were made
// ahead for that place paints the pixels of one that made them itself; the
// pictures kept between paints stay within 16 MB, and sizing the page back
// and forth or painting it at another scale leaves them no larger.
TEST (HarmonicPaintCache, PicturesAtAHalfPixelPlaceKeepTheirPixelsAndMemory)
{
    PageBench ahead, plain;
    juce::Component aheadWindow, plainWindow;
    for (auto [bench, window] : { std::pair { &ahead, &aheadWindow }, std::pair { &plain, &plainWindow } })
    {
        window->setSize (900, 750);
        window->addAndMakeVisible (bench->page);
        bench->page.setBounds (140, 65, 620, 620);
    }
    for (const int step : { 0, 1, 2, 3, 4, 5 })
        ahead.page.prepareFirstPaint (1.5f, step);
    auto paint = [] (juce::Component& window, float scale)
    { return lmtest::renderComponent (window, 900, 750, scale, juce::Colours::black); };
    EXPECT_EQ (lmtest::differingPixels (paint (aheadWindow, 1.5f), paint (plainWindow, 1.5f)), 0);

    const auto held = plain.page.imageBytes();
    EXPECT_GT (held, (std::size_t) 0);
    EXPECT_LE (held, (std::size_t) 16 << 20);
    for (int i = 0; i < 3; ++i)
    {
        plain.page.setBounds (140, 65, 600, 640);
        paint (plainWindow, 1.5f);
        plain.page.setBounds (140, 65, 620, 620);
        paint (plainWindow, 1.0f);
        paint (plainWindow, 1.5f);
    }
    EXPECT_EQ (plain.page.imageBytes(), held);
}

// The page painted a step at a time, each step on a Graphics of its own (as
// the editor paints its engine-off picture over a flip's frames), gives the
// pixels of one paint: with the page plain, and with the key picker open and
// a knob's value bubble showing (the last step's optional parts).
TEST (HarmonicPaintCache, PaintedStepByStepAsInOnePaint)
{
    for (const bool extras : { false, true })
    {
        SCOPED_TRACE (extras ? "picker and bubble" : "plain");
        PageBench bench;
        bench.page.harmAnimPhase = 3.7f;
        bench.page.harmKeyPickerOpen = extras;
        bench.page.harmHoverKnob = extras ? 2 : -1;
        const auto whole = bench.page.createComponentSnapshot (bench.page.getLocalBounds(), false, 1.0f);
        juce::Image stepwise (whole.getFormat(), whole.getWidth(), whole.getHeight(), true);
        for (int step = 0; step < lm::HarmonicPS2Panel::kPaintSteps; ++step)
        {
            juce::Graphics g (stepwise);
            bench.page.paintAhead (g, step);
        }
        EXPECT_EQ (lmtest::differingPixels (stepwise, whole), 0);
    }
}

// fillPathDirect and the kept outlines paint the renderer's own pixels: a face,
// a thin slanted line, a disc and a stroked rounded outline, over pixels of
// every alpha, faint and opaque, through the whole image, a list of pieces,
// a clip cutting through the shape (a column a pixel past its side, where the
// renderer clamps the edges), and a rounded clip, at the scales a page paints
// at. A kept outline is filled twice (the second from its kept table), the
// second time through another clip.
TEST (HarmonicPaintCache, DirectFillsPaintTheRenderersPixels)
{
    juce::Image under (juce::Image::ARGB, 80, 70, true);
    {
        juce::Random rng (11);
        for (int y = 0; y < under.getHeight(); ++y)
            for (int x = 0; x < under.getWidth(); ++x)
            {
                const int a = ((x / 4 + y / 3) % 3 == 0) ? 255 : rng.nextInt (256);
                under.setPixelAt (x, y, juce::Colour ((juce::uint8) rng.nextInt (256), (juce::uint8) rng.nextInt (256),
                                                      (juce::uint8) rng.nextInt (256), (juce::uint8) a));
            }
    }
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        return largestChannelDifference (a, b, a.getBounds()) == 0;
    };

    juce::Path face, line, disc;
    face.startNewSubPath (10.3f, 12.7f);
    face.lineTo (47.9f, 9.1f);
    face.lineTo (52.2f, 41.6f);
    face.lineTo (13.4f, 44.05f);
    face.closeSubPath();
    line.addLineSegment ({ 3.2f, 30.1f, 70.7f, 33.4f }, 0.8f);   // nearly flat: many edge points a row
    disc.addEllipse (20.6f, 15.2f, 31.3f, 31.3f);

    struct Clip { const char* name; std::function<void (juce::Graphics&)> apply; };
    const Clip clips[] = {
        { "whole", [] (juce::Graphics&) {} },
        { "pieces", [] (juce::Graphics& g)
          {
              juce::RectangleList<int> r ({ 0, 0, 30, 38 });
              r.add ({ 34, 6, 40, 50 });
              r.add ({ 5, 50, 60, 9 });
              g.reduceClipRegion (r);
          } },
        { "cut at the side", [] (juce::Graphics& g) { g.reduceClipRegion (0, 20, 49, 30); } },
        { "rounded", [] (juce::Graphics& g)
          {
              juce::Path p;
              p.addRoundedRectangle (6.5f, 8.2f, 60.0f, 50.0f, 14.0f);
              g.reduceClipRegion (p);
          } },
    };
    const juce::Colour colours[] = { juce::Colour (0x2a8773ff), juce::Colour (0xff336699) };
    for (float scale : { 1.0f, 0.6f, 1.5f })
        for (const auto& clip : clips)
            for (auto colour : colours)
            {
                SCOPED_TRACE (juce::String (clip.name) + " at scale " + juce::String (scale) + " in " + colour.toDisplayString (true));
                auto setUp = [&] (juce::Graphics& g)
                {
                    clip.apply (g);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.setColour (colour);
                };
                for (const auto* path : { &face, &line, &disc })
                {
                    juce::Image expected = under.createCopy(), actual = under.createCopy();
                    {
                        juce::Graphics g (expected);
                        setUp (g);
                        g.fillPath (*path);
                    }
                    {
                        juce::Graphics g (actual);
                        setUp (g);
                        lm::harm::fillPathDirect (g, *path);
                    }
                    EXPECT_TRUE (same (expected, actual));
                }

                // Outlines kept from one paint to the next: painted through
                // the whole image first, then twice through this clip (the
                // second time from the kept tables).
                lm::harm::RoundedOutlines kept;
                const juce::Rectangle<float> box (8.5f, 10.0f, 55.0f, 19.0f), ring (30.0f, 30.0f, 25.0f, 25.0f);
                juce::Image expected = under.createCopy(), actual = under.createCopy();
                {
                    juce::Graphics g (expected);
                    setUp (g);
                    g.drawRoundedRectangle (box, 4.0f, 1.6f);
                    g.drawEllipse (ring, 1.4f);
                }
                juce::Image scratch = under.createCopy();
                for (int paint = 0; paint < 3; ++paint)
                {
                    juce::Graphics g (paint == 2 ? actual : scratch);
                    if (paint == 0)
                    {
                        g.addTransform (juce::AffineTransform::scale (scale));
                        g.setColour (colour);
                    }
                    else
                    {
                        setUp (g);
                    }
                    kept.draw (g, box, 4.0f, 1.6f);
                    kept.drawRing (g, ring, 1.4f);
                }
                EXPECT_TRUE (same (expected, actual));
            }
}

// The kept value texts draw drawText's glyphs: for values of one, two and three
// digits, at a fractional place, at the page's scales; a row's texts drawn
// again after its font changes follow the new font.
TEST (HarmonicPaintCache, KeptValueTextsDrawAsDrawText)
{
    lm::harm::ValueTexts kept;
    const juce::Rectangle<float> area (9.3f, 4.0f, 72.0f, 16.0f);
    for (const auto& font : { juce::Font (14.0f, juce::Font::bold), juce::Font (15.0f, juce::Font::plain) })
        for (float scale : { 1.0f, 0.6f, 1.5f })
            for (int value : { 0, 7, 57, 100 })
            {
                SCOPED_TRACE (juce::String (value) + " at scale " + juce::String (scale) + " in " + font.toString());
                juce::Image expected (juce::Image::ARGB, 130, 40, true), actual (juce::Image::ARGB, 130, 40, true);
                auto setUp = [&] (juce::Graphics& g)
                {
                    g.addTransform (juce::AffineTransform::scale (scale));
                    g.setFont (font);
                    g.setColour (juce::Colour (0xb0ffc850));
                };
                {
                    juce::Graphics g (expected);
                    setUp (g);
                    g.drawText (juce::String (value) + "%", area, juce::Justification::centredRight, false);
                }
                {
                    juce::Graphics g (actual);
                    setUp (g);
                    kept.draw (g, 3, value, area, juce::Justification::centredRight);
                }
                EXPECT_EQ (largestChannelDifference (expected, actual, expected.getBounds()), 0);
            }
}
