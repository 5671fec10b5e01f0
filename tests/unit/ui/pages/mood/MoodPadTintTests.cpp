#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/draw/TightFill.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/pages/mood/MoodDraw.h"
#include "unit/ui/pages/MoodPageBench.h"

#include <cmath>
#include <cstdlib>
#include <vector>

// The visualiser's cached layers while MODIFY (and with it the tint) moves:
// they are mixed from a black-tint and a white-tint drawing, which must look
// like the drawing for the tint itself, and once the tint holds still they are
// drawn for it exactly again.

namespace
{
struct PadRig
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::MoodPageContext context;
    lmtest::MoodPageBench bench;

    PadRig()
    {
        binding.fillMoodContext (context);
        auto w = bench.widgets();
        lm::setMoodWidgetsContext (w, context);
        bench.layOut ({ 140, 65, 620, 620 }, false);
        for (int i = 0; i < 8; ++i)
        {
            bench.visualizer.tick (true);
            bench.visualizer.prerender (1);
        }
    }

    // The visualiser alone, painted as the window paints it at `scale`
    // (the clock stands still, so only the tint changes between paints).
    juce::Image paint (float scale)
    {
        auto& v = bench.visualizer;
        juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) v.getWidth() * scale) + 1,
                           (int) std::ceil ((float) v.getHeight() * scale) + 1, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        v.paintEntireComponent (g, false);
        return image;
    }
};

int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (auto [u, v] : { std::pair { p.getRed(), q.getRed() }, std::pair { p.getGreen(), q.getGreen() },
                                 std::pair { p.getBlue(), q.getBlue() }, std::pair { p.getAlpha(), q.getAlpha() } })
                most = juce::jmax (most, std::abs ((int) u - (int) v));
        }
    return most;
}
}

TEST (MoodPadTint, MovingTintLooksAsDrawnForItAndHeldTintIsDrawnExactly)
{
    lmtest::ScopedUiClock clock (4'321'000.0);
    for (float scale : { 1.0f, 1.5f })
        for (auto [from, to] : { std::pair { 50.0f, 95.0f }, std::pair { 50.0f, 5.0f } })   // toward neon cyan, toward violet
        {
            SCOPED_TRACE (juce::String (scale) + " " + juce::String (to));
            PadRig rig;
            lmtest::setReal (rig.processor, "moodModify", from);
            for (int i = 0; i < 10; ++i)
                rig.paint (scale);
            const auto atRest = rig.paint (scale);

            // The tint jumps: the next paint mixes the layers for it.
            lmtest::setReal (rig.processor, "moodModify", to);
            const auto moving = rig.paint (scale);
            // Held still, the layers are drawn for the tint again.
            juce::Image held;
            for (int i = 0; i < 12; ++i)
                held = rig.paint (scale);

            EXPECT_GT (maxChannelDifference (atRest, held), 40);   // the tint shows
            // The mix only rounds differently: each of the dozen layers stacked
            // on a pixel rounds its blend, for black, white and the tint alike.
            EXPECT_LE (maxChannelDifference (moving, held), 8);

            // Back at the first tint and held: the same pixels as before it moved.
            lmtest::setReal (rig.processor, "moodModify", from);
            rig.paint (scale);
            juce::Image back;
            for (int i = 0; i < 12; ++i)
                back = rig.paint (scale);
            EXPECT_EQ (maxChannelDifference (atRest, back), 0);
        }
}

namespace
{
// The stored (premultiplied) pixel: getPixelAt unpremultiplies, which loses bits.
juce::PixelARGB rawAt (const juce::Image& image, int x, int y)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
}

// A premultiplied picture of random pixels, with a band of clear ones and a
// block where `twin` (if given) is copied, so the pictures agree there; with
// `sparse`, that block holds only a few lone pixels, far apart.
juce::Image randomPicture (juce::Random& random, int w, int h, const juce::Image* twin = nullptr, bool sparse = false)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            if (twin != nullptr && x >= w / 3 && y >= h / 4)
            {
                *pixel = rawAt (*twin, x, y);
                continue;
            }
            if (y % 7 == 3 || (sparse && x >= w / 3 && y >= h / 4 && x % 19 != 5))
                continue;   // clear
            const auto a = (juce::uint8) random.nextInt (256);
            auto channel = [&] { return (juce::uint8) random.nextInt ((int) a + 1); };
            *pixel = juce::PixelARGB (a, channel(), channel(), channel());
        }
    return image;
}
}

TEST (MoodPadTint, LayOverBlendsAsTheRendererAndItsRunsHoldEveryTintedPixel)
{
    juce::Random random (11);
    const int w = 61, h = 23;   // rows that end in fewer than four pixels
    const auto dark = randomPicture (random, w, h);
    const auto light = randomPicture (random, w, h, &dark);
    auto over = randomPicture (random, w, h, nullptr, true);   // lone tinted pixels where dark and light agree
    juce::Image darkOut (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Image lightOut (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    std::vector<lm::MoodXYVisualizer::PixelRun> runs;
    lm::MoodXYVisualizer::layOver (dark, light, over, darkOut, lightOut, runs);

    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto o = rawAt (over, x, y);
            auto l = rawAt (light, x, y);
            l.blend (o);
            auto d = rawAt (dark, x, y);
            d.blend (juce::PixelARGB (o.getAlpha(), 0, 0, 0));
            ASSERT_EQ (rawAt (lightOut, x, y).getNativeARGB(), l.getNativeARGB()) << x << "," << y;
            ASSERT_EQ (rawAt (darkOut, x, y).getNativeARGB(), d.getNativeARGB()) << x << "," << y;
            differing += l.getNativeARGB() != d.getNativeARGB() ? 1 : 0;
        }
    int covered = 0;
    for (const auto& run : runs)
        covered += run.to - run.from;
    EXPECT_GT (differing, 0);
    EXPECT_LT (covered, w * h);   // where the two agree, runs leave rows out

    // A mix for one tint brought to another through the runs alone is the
    // mix for that tint made over every pixel.
    for (auto [first, second] : { std::pair { juce::Colour (0xff102030), juce::Colour (0xffe0a040) },
                                  std::pair { juce::Colours::white, juce::Colours::black } })
    {
        juce::Image stepped (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        juce::Image whole (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        lm::MoodXYVisualizer::mixTint (darkOut, lightOut, first, stepped);
        lm::MoodXYVisualizer::mixTint (darkOut, lightOut, second, stepped, &runs);
        lm::MoodXYVisualizer::mixTint (darkOut, lightOut, second, whole);
        // Each colour channel: dark + (light − dark) · tint / 255 in steps of 1/256, rounded; the alpha stays dark's.
        auto mixed = [&] (int x, int y)
        {
            const auto d = rawAt (darkOut, x, y), l = rawAt (lightOut, x, y);
            auto channel = [] (int dc, int lc, int tc) { return (juce::uint8) (dc + (((lc - dc) * (tc + (tc >> 7)) + 128) >> 8)); };
            return juce::PixelARGB (d.getAlpha(), channel (d.getRed(), l.getRed(), second.getRed()),
                                    channel (d.getGreen(), l.getGreen(), second.getGreen()),
                                    channel (d.getBlue(), l.getBlue(), second.getBlue()));
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                ASSERT_EQ (rawAt (whole, x, y).getNativeARGB(), mixed (x, y).getNativeARGB()) << x << "," << y;
                ASSERT_EQ (rawAt (stepped, x, y).getNativeARGB(), rawAt (whole, x, y).getNativeARGB()) << x << "," << y;
            }

    }

    // Laid over with the over image cleared as it is read: the same two
    // results and runs, and the over image left clear.
    juce::Image darkAgain (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Image lightAgain (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    std::vector<lm::MoodXYVisualizer::PixelRun> runsAgain;
    lm::MoodXYVisualizer::layOver (dark, light, over, darkAgain, lightAgain, runsAgain, true);
    EXPECT_EQ (runsAgain.size(), runs.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            ASSERT_EQ (rawAt (darkAgain, x, y).getNativeARGB(), rawAt (darkOut, x, y).getNativeARGB()) << x << "," << y;
            ASSERT_EQ (rawAt (lightAgain, x, y).getNativeARGB(), rawAt (lightOut, x, y).getNativeARGB()) << x << "," << y;
            ASSERT_EQ (rawAt (over, x, y).getNativeARGB(), 0u) << x << "," << y;
        }
}

// A kept rounded stroke fills the coverage it made on its first paint: every
// later paint, in any colour, must give the pixels drawRoundedRectangle gives,
// and a new transform or clip must make it anew.
TEST (MoodDraw, KeptRoundedStrokePaintsAsDrawRoundedRectangle)
{
    const juce::Rectangle<float> shape (3.5f, 4.5f, 61.0f, 37.0f);
    struct Case
    {
        float scale;
        juce::Point<float> shift;
        juce::Rectangle<int> clip;   // in the image's pixels
    };
    const Case cases[] = {
        { 1.0f, { 0.0f, 0.0f }, { 0, 0, 120, 90 } },
        { 1.5f, { 0.5f, 0.25f }, { 0, 0, 120, 90 } },
        { 1.5f, { 0.5f, 0.25f }, { 10, 7, 40, 50 } },   // the clip cuts the stroke
        { 1.25f, { 0.3f, 0.0f }, { 0, 20, 120, 30 } },
    };
    auto paint = [] (const Case& c, juce::Colour colour, lm::KeptRoundedStroke* kept, juce::Rectangle<float> r, float corner,
                     float thickness)
    {
        juce::Image image (juce::Image::ARGB, 120, 90, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff203040));
        g.reduceClipRegion (c.clip);
        g.addTransform (juce::AffineTransform::scale (c.scale).translated (c.shift));
        g.setColour (colour);
        if (kept != nullptr)
            kept->draw (g, r, corner, thickness);
        else
            g.drawRoundedRectangle (r, corner, thickness);
        return image;
    };
    lm::KeptRoundedStroke kept;
    for (const auto& c : cases)
        for (auto colour : { juce::Colour (0x5affffff), juce::Colour (0xe0ffffff), juce::Colour (0x80ff8020) })
            for (auto [corner, thickness] : { std::pair { 7.5f, 3.0f }, std::pair { 5.0f, 1.3f } })
            {
                SCOPED_TRACE (juce::String (c.scale) + " " + c.clip.toString() + " " + colour.toDisplayString (true) + " "
                              + juce::String (thickness));
                const auto direct = paint (c, colour, nullptr, shape, corner, thickness);
                for (int again = 0; again < 2; ++again)   // made, then filled from the kept table
                    EXPECT_EQ (maxChannelDifference (paint (c, colour, &kept, shape, corner, thickness), direct), 0);
            }
}

// Small shapes filled through a table over their own area give the pixels the
// renderer's fillPath gives, wherever they sit against the clip's edges.
TEST (MoodDraw, TightFillPaintsAsFillPath)
{
    juce::Random random (5);
    for (float scale : { 1.0f, 1.5f, 0.6f })
        for (int i = 0; i < 150; ++i)
        {
            const juce::Point<float> start (random.nextFloat() * 100.0f - 10.0f, random.nextFloat() * 70.0f - 10.0f);
            // Every third line nearly flat, its ends a few thousandths of a pixel
            // apart in height: the renderer extrapolates such edges far sideways.
            const juce::Point<float> end = i % 3 == 0 ? start + juce::Point<float> (2.0f + 6.0f * random.nextFloat(), 0.004f * random.nextFloat())
                                                      : juce::Point<float> (random.nextFloat() * 100.0f - 10.0f, random.nextFloat() * 70.0f - 10.0f);
            const juce::Line<float> line (start, end);
            const float thickness = 0.3f + 3.0f * random.nextFloat();
            juce::Path ring;
            ring.addEllipse (line.getStartX(), line.getStartY(), 5.0f + 20.0f * random.nextFloat(), 4.0f + 9.0f * random.nextFloat());
            const juce::Rectangle<int> clip (random.nextInt (30), random.nextInt (30), 40 + random.nextInt (80), 30 + random.nextInt (60));
            const auto colour = juce::Colour ((juce::uint32) random.nextInt() | 0x20000000u);
            for (int shape = 0; shape < 2; ++shape)
            {
                auto paint = [&] (bool tight)
                {
                    juce::Image image (juce::Image::ARGB, 150, 110, true, juce::SoftwareImageType());
                    juce::Graphics g (image);
                    g.fillAll (juce::Colour (0xff102030));
                    g.reduceClipRegion (clip);
                    g.addTransform (juce::AffineTransform::scale (scale).translated (0.5f * (float) (i % 3), 0.25f * (float) (i % 4)));
                    g.setColour (colour);
                    const juce::PathStrokeType type (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
                    if (shape == 0)
                        tight ? lm::drawLineTight (g, line, thickness) : g.drawLine (line, thickness);
                    else
                        tight ? lm::strokePathTight (g, ring, type) : g.strokePath (ring, type);
                    return image;
                };
                ASSERT_EQ (maxChannelDifference (paint (true), paint (false)), 0) << scale << " " << i << " " << shape;
            }
        }
}

// A flip makes the visualiser's background texture and vignette (in halves,
// before the visualiser has its size), its cached layers (ground, static
// layers, slow layers whole or in two halves of the rows) and its trail's
// first frame ahead of the page's first paint: that paint draws the pixels of
// one that made them itself, and made for another scale they are made again.
// The slow layers' halves are drawn at the clock of the first (the second
// drawn later): a half left alone, or stale, is left to the paint.
TEST (MoodPadTint, LayersMadeAheadPaintTheSamePixels)
{
    lmtest::ScopedUiClock clock (4'321'000.0);
    struct Case
    {
        const char* name;
        float aheadScale, paintScale;
        std::vector<int> sizeless, sized;   // the steps before and after the visualiser gets its size
        bool trailFilled = true;            // frames rendered into the trail between
    };
    const Case cases[] = { { "at 1.0", 1.0f, 1.0f, { 0, 1 }, { 2, 3, 4 } },
                           { "at 1.5", 1.5f, 1.5f, { 0, 1 }, { 2, 3, 4 } },
                           { "made for 1.0, painted at 1.5", 1.0f, 1.5f, { 0, 1 }, { 2, 3, 4 } },
                           { "half the background, the layers left to the paint", 1.0f, 1.0f, { 0 }, {} },
                           { "up to the static layers", 1.5f, 1.5f, { 0, 1 }, { 2, 3 } },
                           { "the vignette in halves too", 1.0f, 1.0f, { 0, 1, 5, 6 }, { 2, 3, 4 } },
                           { "half the vignette, left to the resize", 1.0f, 1.0f, { 5 }, {} },
                           { "the slow layers in halves", 1.0f, 1.0f, { 0, 1, 5, 6 }, { 2, 3, 8, 9 } },
                           { "the slow layers in halves at 1.5", 1.5f, 1.5f, { 0, 1, 5, 6 }, { 2, 8, 9 } },
                           { "the slow layers' top half alone", 1.0f, 1.0f, {}, { 2, 3, 8 } },
                           { "the slow layers' bottom half alone", 1.0f, 1.0f, {}, { 2, 3, 9 } },
                           { "the slow layers' halves for 1.0, painted at 1.5", 1.0f, 1.5f, {}, { 8, 9 } },
                           { "the trail's first frame", 1.0f, 1.0f, { 0, 1, 5, 6 }, { 2, 3, 8, 9, 7 }, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PadRig ahead, plain;
        // Both sized anew (the trail starts over), the one made ahead between.
        for (auto* rig : { &ahead, &plain })
        {
            auto& v = rig->bench.visualizer;
            const auto bounds = v.getBounds();
            v.setBounds (bounds.withSize (0, 0));
            for (int step : c.sizeless)
                if (rig == &ahead)
                    v.prepareFirstPaint ({ bounds.getWidth(), bounds.getHeight() }, c.aheadScale, step);
            v.setBounds (bounds);
            for (int i = 0; i < 8 && c.trailFilled; ++i)
            {
                v.tick (true);
                v.prerender (1);
            }
            for (int step : c.sized)
                if (rig == &ahead)
                {
                    // The bottom half a tick later, drawn at the top half's clock.
                    clock.set (step == 9 ? 4'321'033.0 : 4'321'000.0);
                    v.prepareFirstPaint ({ bounds.getWidth(), bounds.getHeight() }, c.aheadScale, step);
                }
            clock.set (4'321'000.0);
        }
        EXPECT_EQ (maxChannelDifference (ahead.paint (c.paintScale), plain.paint (c.paintScale)), 0);
    }
}

// A trail frame rendered ahead that no paint has shown gives way when the
// trail is primed instead (the page switched off as its flip lands): the
// primed trail is the one primed from nothing. Once painted, it stays.
TEST (MoodPadTint, TrailMadeAheadGivesWayToPrimingUntilPainted)
{
    lmtest::ScopedUiClock clock (4'321'000.0);
    auto prime = [] (PadRig& rig)
    {
        auto& v = rig.bench.visualizer;
        juce::Image scratch (juce::Image::ARGB, v.getWidth(), v.getHeight(), true);
        for (int i = 0; i < 10; ++i)
        {
            ++v.frameCounter;
            juce::Graphics g (scratch);
            v.paintEntireComponent (g, false);
        }
    };
    PadRig ahead, plain, shown;
    for (auto* rig : { &ahead, &plain, &shown })
    {
        auto& v = rig->bench.visualizer;
        const auto bounds = v.getBounds();
        v.setBounds (bounds.withSize (0, 0));
        v.setBounds (bounds);   // the trail starts over
        if (rig != &plain)
            v.prepareFirstPaint ({ bounds.getWidth(), bounds.getHeight() }, 1.0f, 7);
        EXPECT_EQ (v.hasPainted, rig != &plain);
    }
    shown.paint (1.0f);
    for (auto* rig : { &ahead, &shown })
        rig->bench.visualizer.dropTrailMadeAhead();
    EXPECT_FALSE (ahead.bench.visualizer.hasPainted);
    EXPECT_TRUE (shown.bench.visualizer.hasPainted);
    prime (ahead);
    prime (plain);
    EXPECT_EQ (maxChannelDifference (ahead.paint (1.0f), plain.paint (1.0f)), 0);
}
