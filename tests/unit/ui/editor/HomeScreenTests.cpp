// The home screen's geometry and layering, the title's colours and hit
// rectangle, and the flip's time curves.
#include <gtest/gtest.h>

#include "HomeSceneRig.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/editor/FrameLogic.h"
#include "ui/editor/FrameWidgets.h"
#include "ui/editor/home/ClipPieces.h"

#include <cmath>

namespace
{
using lmtest::HomeSceneRig;
constexpr float kPi = 3.14159f;

juce::Rectangle<int> boundsWhere (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (lmtest::pixel (image, x, y)))
            {
                minX = std::min (minX, x); maxX = std::max (maxX, x);
                minY = std::min (minY, y); maxY = std::max (maxY, y);
            }
    return maxX < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (minX, minY, maxX - minX + 1, maxY - minY + 1);
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += lmtest::pixel (image, x, y).getPerceivedBrightness();
    return (float) (sum / std::max (1, area.getWidth() * area.getHeight()));
}

juce::Image drawTitle (HomeSceneRig& rig)
{
    juce::Image image (juce::Image::ARGB, 900, 90, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    rig.title.draw (g, rig.frame, rig.switches);
    return image;
}

//==============================================================================
TEST (TitleBar, LogoRectFramesTheMeasuredText)
{
    HomeSceneRig rig;
    rig.frame.powerOnAmount = 0.0f;   // letters alone: no glow, no scan lines
    const auto image = drawTitle (rig);
    const int w = lm::TitleBar::measuredWidth();
    ASSERT_GT (w, 150);
    EXPECT_EQ (rig.frame.logoRect, juce::Rectangle<int> (438 - w / 2, 6, w + 24, 58));

    // The drawn letters sit inside the rectangle, with its 12-unit margins on
    // either side (less the glyphs' own side bearings), centred on 450.
    const auto ink = boundsWhere (image, image.getBounds(), [] (juce::Colour c) { return c != juce::Colours::black; });
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_TRUE (rig.frame.logoRect.contains (ink)) << ink.toString() << " in " << rig.frame.logoRect.toString();
    EXPECT_GE (ink.getX() - rig.frame.logoRect.getX(), 8);
    EXPECT_LE (ink.getX() - rig.frame.logoRect.getX(), 20);
    EXPECT_GE (rig.frame.logoRect.getRight() - ink.getRight(), 8);
    EXPECT_LE (rig.frame.logoRect.getRight() - ink.getRight(), 20);
    EXPECT_NEAR (ink.getCentreX(), 450, 6);
}

TEST (TitleBar, ColourGradientFollowsTheSwitchedOnEngines)
{
    const int w = lm::TitleBar::measuredWidth();
    const float left = 450.0f - (float) w / 2.0f;
    const juce::Colour engineColours[] = { Zida::engDelay, Zida::engDiffusion, Zida::engTexture, Zida::engHarmonic, Zida::engMood };

    // One engine on: every letter, first to last, takes its colour.
    for (int engine = 0; engine < lm::kNumFrameEngines; ++engine)
    {
        lm::EngineSwitches switches;
        switches.bypassed.fill (true);
        switches.bypassed[(size_t) engine] = false;
        const auto list = lm::TitleBar::colourList (switches);
        ASSERT_EQ (list.size(), 1u);
        for (const float x : { left, 450.0f, left + (float) w - 20.0f })
            EXPECT_EQ (lm::TitleBar::colourAt (list, x, 20, w), engineColours[engine]) << engine;
    }

    // None on: from the pale violet-white at the left toward white, never quite there.
    lm::EngineSwitches none;
    none.bypassed.fill (true);
    const auto idle = lm::TitleBar::colourList (none);
    ASSERT_EQ (idle.size(), 2u);
    EXPECT_EQ (lm::TitleBar::colourAt (idle, left - 10.0f, 20, w), juce::Colour (0xfff6f4ff));
    const auto last = lm::TitleBar::colourAt (idle, left + (float) w + 10.0f, 20, w);
    EXPECT_NE (last, juce::Colours::white);   // t is held below 1
    EXPECT_GE (last.getGreen(), 0xfe);

    // All on: the word runs DELAY, TEXTURE, DIFFUSION, HARMONIC, MOOD whatever the card order.
    lm::EngineSwitches all;
    const auto list = lm::TitleBar::colourList (all);
    const std::vector<juce::Colour> expected { Zida::engDelay, Zida::engTexture, Zida::engDiffusion, Zida::engHarmonic, Zida::engMood };
    EXPECT_EQ (list, expected);
    EXPECT_EQ (lm::TitleBar::colourAt (list, left - 10.0f, 20, w), Zida::engDelay);
    EXPECT_EQ (lm::TitleBar::colourAt (list, 450.0f - 10.0f, 20, w), Zida::engDiffusion);   // t = 0.5 → pos 2 exactly

    // No width to measure: the middle of the list.
    EXPECT_EQ (lm::TitleBar::colourAt (list, 0.0f, 0, 0), Zida::engDiffusion);
}

TEST (TitleBar, LettersTakeTheEngineColourAndGreyWhenBypassed)
{
    HomeSceneRig rig;
    rig.switches.bypassed.fill (true);
    rig.switches.bypassed[3] = false;   // HARMONIC alone
    const auto area = juce::Rectangle<int> (250, 10, 400, 50);
    auto near = [] (juce::Colour target) {
        return [target] (juce::Colour c) {
            return std::abs (c.getRed() - target.getRed()) + std::abs (c.getGreen() - target.getGreen())
                 + std::abs (c.getBlue() - target.getBlue()) < 12 && c.getAlpha() == 255;
        };
    };
    const auto lit = drawTitle (rig);
    EXPECT_GT (lmtest::countPixels (lit, area, near (Zida::engHarmonic)), 300);

    rig.frame.powerOnAmount = 0.0f;   // the whole plug-in bypassed and settled
    const auto off = drawTitle (rig);
    EXPECT_EQ (lmtest::countPixels (off, area, near (Zida::engHarmonic)), 0);
    EXPECT_GT (lmtest::countPixels (off, area, near (juce::Colour (0xff242834))), 300);
    // No glow and no scan lines: the background between the letters stays black.
    EXPECT_EQ (lmtest::pixel (off, 440, 62), juce::Colours::black);
}

TEST (TitleBar, GlowImagesRebuildOnlyWhenTheRadiiChange)
{
    struct Case { float hover, power, glow; int r1, r2; };
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f, 4, 15 },   // at rest
        { 1.0f, 1.0f, 1.0f, 6, 23 },   // logo hovered
        { 0.0f, 0.3f, 1.0f, 3, 12 },   // fading with the power: radii at their floors
        { 1.0f, 1.0f, 2.0f, 7, 26 },   // far beyond any flash: at their ceilings
    };
    for (const auto& c : cases)
    {
        const float g = (1.0f + 0.5f * c.hover) * (0.85f + 0.35f * c.glow) * c.power * 0.6f;
        EXPECT_EQ (lm::TitleBar::innerRadiusFor (g), c.r1) << g;
        EXPECT_EQ (lm::TitleBar::outerRadiusFor (g), c.r2) << g;
    }

    HomeSceneRig rig;
    drawTitle (rig);
    drawTitle (rig);
    EXPECT_EQ (rig.title.glowBuilds(), 1);
    rig.frame.powerOnGlow = 1.02f;   // the same radii: the images serve
    drawTitle (rig);
    EXPECT_EQ (rig.title.glowBuilds(), 1);
    rig.frame.logoHoverGlow = 1.0f;
    drawTitle (rig);
    EXPECT_EQ (rig.title.glowBuilds(), 2);
    rig.frame.powerOnAmount = 0.0f;  // no glow pass at all
    drawTitle (rig);
    EXPECT_EQ (rig.title.glowBuilds(), 2);
}

//==============================================================================
TEST (HomeScreen, SlotRectanglesAtRestDraggedAndSettling)
{
    lm::FrameState f;
    f.cardSlotOffsetX = { 0.0f, -0.5f, 12.9f, 0.0f, 0.0f };
    EXPECT_EQ (lm::cardSlotRect (f, 0), juce::Rectangle<int> (47, 302, 185, 185));
    EXPECT_EQ (lm::cardSlotRect (f, 1), juce::Rectangle<int> (47 + 155 - 1, 302, 185, 185));   // floor, not truncation
    EXPECT_EQ (lm::cardSlotRect (f, 2), juce::Rectangle<int> (47 + 310 + 12, 302, 185, 185));

    // Dragged: centred on the mouse.
    f.dragSlot = 3;
    f.dragPos = { 300.7f, 401.2f };
    EXPECT_EQ (lm::cardSlotRect (f, 3), juce::Rectangle<int> (47 + 465, 302, 185, 185));   // pressed, not yet dragging
    f.dragActive = true;
    EXPECT_EQ (lm::cardSlotRect (f, 3), juce::Rectangle<int> (208, 309, 185, 185));

    // Flying home after the drop: from the release point, ease-out cubic,
    // at the slot's base position (its offset ignored) after ten ticks of 0.1.
    f.dragActive = false;
    f.dragSlot = -1;
    f.dropSettleSlot = 2;
    f.dropPos = { 700.0f, 150.0f };
    struct Step { float settle; juce::Point<int> topLeft; };
    const Step steps[] = {
        { 0.0f, { 608, 58 } },
        { 0.5f, { (int) (608.0f + 0.875f * (357.0f - 608.0f)), (int) (58.0f + 0.875f * (302.0f - 58.0f)) } },
    };
    for (const auto& s : steps)
    {
        f.dropSettle = s.settle;
        EXPECT_EQ (lm::cardSlotRect (f, 2).getTopLeft(), s.topLeft) << s.settle;
    }
    f.dropSettle = 0.0f;
    for (int tick = 0; tick < 9; ++tick)
        f.dropSettle += 0.1f;
    f.dropSettle = std::min (f.dropSettle, 0.9999f);
    EXPECT_NEAR (lm::cardSlotRect (f, 2).getX(), 357, 1);
    EXPECT_NEAR (lm::cardSlotRect (f, 2).getY(), 302, 1);
    f.dropSettle = 1.0f;
    EXPECT_EQ (lm::cardSlotRect (f, 2), juce::Rectangle<int> (47 + 310 + 12, 302, 185, 185));
}

TEST (HomeScreen, DragDrawsGhostsAndLiftsTheDraggedCard)
{
    HomeSceneRig rig;
    const auto rest = rig.paint (1.0f);
    rig.frame.dragSlot = 1;
    rig.frame.dragActive = true;
    rig.frame.dragPos = { 450.0f, 200.0f };
    const auto drag = rig.paint (1.0f);

    EXPECT_EQ (rig.frame.cardSlotRects[1], juce::Rectangle<int> (358, 108, 185, 185));
    const auto slot4 = juce::Rectangle<int> (47 + 620 + 60, 340, 100, 100);   // a ghost's own part
    EXPECT_LT (meanBrightness (drag, slot4), 0.5f * meanBrightness (rest, slot4));
    // The dragged card covers its grown rectangle and is not a ghost.
    const auto lifted = juce::Rectangle<int> (358 - 6, 108 - 6, 197, 197);
    EXPECT_GT (meanBrightness (drag, lifted.reduced (40)), 2.0f * meanBrightness (drag, slot4));
}

TEST (HomeScreen, CacheBuildRestoresHoverAndDragAndLeavesTheOpenedCardOut)
{
    HomeSceneRig rig;
    auto& f = rig.frame;
    rig.hoverTicks (2, 30);
    f.dragSlot = 4;
    f.dragActive = true;
    f.dragPos = { 600.0f, 200.0f };
    f.dropSettleSlot = 1;
    f.dropSettle = 0.4f;
    rig.paint (1.0f);   // publishes the slot rectangles of the live screen
    const auto hover = f.cardHover, recede = f.cardRecede, shift = f.cardHoverShift;
    const auto rects = f.cardSlotRects;

    f.homeCacheSkipEngine = 2;
    lm::buildHomeScreenCache (rig.scene);
    f.homeCacheSkipEngine = -1;

    EXPECT_TRUE (f.homeCacheValid);
    EXPECT_FALSE (f.renderingHomeCache);
    ASSERT_TRUE (f.homeCacheImage.isValid());
    EXPECT_EQ (f.homeCacheImage.getBounds(), juce::Rectangle<int> (0, 0, 900, 750));
    EXPECT_EQ (f.hoveredCardSlot, 2);
    EXPECT_EQ (f.dragSlot, 4);
    EXPECT_TRUE (f.dragActive);
    EXPECT_EQ (f.dropSettleSlot, 1);
    EXPECT_EQ (f.dropSettle, 0.4f);
    EXPECT_EQ (f.cardHover, hover);
    EXPECT_EQ (f.cardRecede, recede);
    EXPECT_EQ (f.cardHoverShift, shift);
    EXPECT_EQ (f.cardSlotRects, rects);

    // The picture shows the cards at rest, without the opened one.
    const auto& cache = f.homeCacheImage;
    const auto opened = juce::Rectangle<int> (47 + 310 + 60, 360, 60, 60);
    const auto beside = juce::Rectangle<int> (47 + 155 + 60, 360, 60, 60);
    EXPECT_LT (meanBrightness (cache, opened), 0.5f * meanBrightness (cache, beside));

    // A zero-sized editor builds nothing.
    HomeSceneRig empty;
    empty.scene.width = 0;
    lm::buildHomeScreenCache (empty.scene);
    EXPECT_FALSE (empty.frame.homeCacheValid);
}

TEST (HomeScreen, CoveredHomeIsNotDrawnLive)
{
    HomeSceneRig rig;
    rig.openPage (1);
    rig.starfieldCalls = 0;
    rig.frame.pageReveal = 0.999f;
    rig.paint (1.0f);
    EXPECT_EQ (rig.starfieldCalls, 0);
    rig.frame.pageReveal = 0.9989f;
    rig.paint (1.0f);
    EXPECT_EQ (rig.starfieldCalls, 1);

    // Shown at a larger scale, the picture is rebuilt once at that density so
    // its title stays sharp.
    rig.frame.pageReveal = 1.0f;
    rig.paint (1.5f);
    EXPECT_EQ (rig.frame.homeCacheImage.getWidth(), 1350);
    EXPECT_EQ (rig.starfieldCalls, 2);
    rig.paint (1.5f);
    EXPECT_EQ (rig.starfieldCalls, 2);
}

// The veil over a page as it opens covers opaquely where it says (over any
// ground, at any scale), only while its first wash is opaque; the resting
// cards wholly under that are left out of the home screen, which then shows
// the same pixels once the veil is laid over it.
TEST (HomeScreen, CardsUnderTheOpaqueVeilAreLeftOut)
{
    lm::VeilOverlay veil;
    veil.setBounds (lm::FrameState::pageRect().toNearestInt());
    veil.colour = juce::Colour (0xff4a3fb0);
    veil.setVisible (true);
    for (const float alpha : { 1.0f, 0.91f, 0.8f })
    {
        veil.alpha = alpha;
        const auto inside = veil.opaqueInterior();
        EXPECT_EQ (inside.isEmpty(), alpha < 1.0f / 1.2f) << alpha;
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (scale);
            auto over = [&] (juce::Colour ground)
            {
                return lmtest::renderDrawing (900, 750, scale, ground, [&veil] (juce::Graphics& g)
                {
                    g.setOrigin (veil.getPosition());
                    veil.paint (g);
                });
            };
            const auto onBlack = over (juce::Colours::black), onWhite = over (juce::Colours::white);
            for (const auto& r : inside)
            {
                const auto device = (r.toFloat() * scale).getSmallestIntegerContainer();
                for (int y = device.getY(); y < device.getBottom(); ++y)
                    for (int x = device.getX(); x < device.getRight(); ++x)
                        ASSERT_EQ (onBlack.getPixelAt (x, y), onWhite.getPixelAt (x, y)) << x << "," << y;
            }
        }
    }

    veil.alpha = 1.0f;
    HomeSceneRig rig;
    rig.frame.flipInProgress = true;
    rig.frame.flipTargetEngine = -1;   // every resting card drawn
    auto paintHome = [&rig] (const juce::RectangleList<int>& covered)
    {
        rig.scene.coveredAbove = covered;
        return lmtest::renderDrawing (900, 750, 1.0f, juce::Colours::black, [&rig] (juce::Graphics& g) { lm::drawHomeScreen (g, rig.scene); });
    };
    paintHome ({});   // the title's glow pictures made
    const auto all = paintHome ({}), leftOut = paintHome (veil.opaqueInterior());
    // A middle card is left out, the end ones (reaching past the page) drawn.
    const auto middle = lm::FrameState::pageRect().toNearestInt().withSizeKeepingCentre (60, 60);
    EXPECT_GT (lmtest::differingPixels (all.getClippedImage (middle), leftOut.getClippedImage (middle)), 0);
    auto withVeil = [&veil] (juce::Image image)
    {
        juce::Graphics g (image);
        g.setOrigin (veil.getPosition());
        veil.paint (g);
        return image;
    };
    EXPECT_EQ (lmtest::differingPixels (withVeil (all.createCopy()), withVeil (leftOut.createCopy())), 0);
}

TEST (HomeScreen, ZoomChromeHitRectanglesAndDelayBacking)
{
    HomeSceneRig rig;
    rig.frame.hoverMini = 2;
    rig.frame.arrowRects[0] = { 1, 2, 3, 4 };
    rig.paint (1.0f);   // home screen: no chrome, stale hit rectangles cleared
    EXPECT_TRUE (rig.frame.arrowRects[0].isEmpty());
    EXPECT_EQ (rig.frame.hoverMini, -1);

    rig.openPage (0);
    rig.frame.pageFlash = 0.4f;
    auto image = rig.paint (1.0f);
    EXPECT_EQ (rig.frame.arrowRects[0], juce::Rectangle<int> (10, 343, 46, 64));
    EXPECT_EQ (rig.frame.arrowRects[1], juce::Rectangle<int> (844, 343, 46, 64));
    for (int i = 0; i < lm::kNumFrameEngines; ++i)
        EXPECT_EQ (rig.frame.miniRects[(size_t) i], juce::Rectangle<int> (23 + 23 * i, 19, 23, 30));
    EXPECT_NE (lmtest::pixel (image, 450, 375), juce::Colour (0xff0b0f14));   // flash still running

    rig.frame.pageFlash = 0.0f;
    image = rig.paint (1.0f);
    EXPECT_EQ (lmtest::pixel (image, 450, 375), juce::Colour (0xff0b0f14));
    rig.frame.switchActive = true;   // never during a slide
    image = rig.paint (1.0f);
    EXPECT_NE (lmtest::pixel (image, 450, 375), juce::Colour (0xff0b0f14));
}

// The DELAY page's backing round the page (its inside left out of the clip, as
// the editor leaves it out) laid again from the last paint gives what the
// three fills give, at each scale and through a narrower clip; over pixels
// that differ it is painted afresh. Through a clip within the page and its
// shadows (a repaint of the page alone) at one pixel a unit the vignette
// under the backing is laid again with it.
TEST (HomeScreen, DelayBackingLaidAgainMatchesItsFills)
{
    HomeSceneRig rig;
    rig.openPage (0);
    rig.frame.pageFlash = 0.0f;
    const auto home = rig.frame.homeCacheImage.createCopy();
    const auto page = rig.frame.flipToRect;
    enum class Clip { whole, narrow, pageOnly };
    auto paint = [&] (float scale, bool withCache, Clip clip)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (900.0f * scale), juce::roundToInt (750.0f * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        if (clip == Clip::narrow)
            g.reduceClipRegion (juce::Rectangle<int> (100, 40, 700, 400));
        if (clip == Clip::pageOnly)
            g.reduceClipRegion (page.getUnion (page.translated (5.0f, 8.0f)).getSmallestIntegerContainer());
        for (const auto& r : lm::frame::pageOpaqueInterior (lm::FrameState::pageRect().toNearestInt()))
            g.excludeClipRegion (r);
        rig.paintCache.pageBacking.enabled = withCache;
        rig.paintCache.pageRim.enabled = withCache;
        lm::paintMainView (g, rig.scene);
        return image;
    };
    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    auto& cache = rig.paintCache;
    for (float scale : { 1.0f, 0.6f, 1.5f })
        for (auto clip : { Clip::whole, Clip::narrow, Clip::pageOnly })
        {
            SCOPED_TRACE (juce::String (scale) + " clip " + juce::String ((int) clip));
            // Laid with the vignette, or alone.
            const bool withVignette = clip == Clip::pageOnly && scale == 1.0f;
            auto& replays = withVignette ? cache.pageRim.replays : cache.pageBacking.replays;
            rig.frame.homeCacheImage = home.createCopy();
            const auto direct = paint (scale, false, clip);
            const int before = cache.pageBacking.replays + cache.pageRim.replays, replaysBefore = replays;
            EXPECT_TRUE (same (paint (scale, true, clip), direct));   // filled, its pixels kept
            EXPECT_TRUE (same (paint (scale, true, clip), direct));   // laid again, twice
            EXPECT_TRUE (same (paint (scale, true, clip), direct));
            EXPECT_EQ (replays, replaysBefore + 2);
            EXPECT_EQ (cache.pageBacking.replays + cache.pageRim.replays, before + 2);
            // The home picture under the backing changes: painted afresh.
            rig.frame.homeCacheImage.clear (rig.frame.homeCacheImage.getBounds(), juce::Colour (0xff402010));
            const auto fresh = paint (scale, true, clip);
            EXPECT_EQ (cache.pageBacking.replays + cache.pageRim.replays, before + 2);
            EXPECT_TRUE (same (fresh, paint (scale, false, clip)));
        }
}

// The floor glow blends its rows' one-colour parts as a colour: through a
// clip of many rectangles (some crossing the ellipse, some its flat rows,
// some off the glow's edges) every pixel matches the layer's image drawn
// whole, at each density, over a ground that is not plain.
TEST (HomeScreen, FloorGlowByRowsMatchesItsImage)
{
    for (float scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const int w = juce::roundToInt (900.0f * scale), h = juce::roundToInt (750.0f * scale);
        lm::HomePaintCache cache;
        juce::Image layer (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (layer);
            g.addTransform (juce::AffineTransform::scale (scale));
            cache.drawFloorGlow (g);   // over clear pixels: the layer's own
        }
        const juce::Rectangle<int> area { 0, 360, 900, 280 };
        const auto glow = layer.getClippedImage ((area.toFloat() * scale).toNearestInt()).createCopy();
        auto paint = [&] (bool byRows)
        {
            juce::Image image (juce::Image::ARGB, w, h, true);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 7), (juce::uint8) (y * 3), (juce::uint8) (x + y), (juce::uint8) (128 + (x ^ y) % 128)));
            juce::Graphics g (image);
            juce::RectangleList<int> clip;
            for (int i = 0; i < 40; ++i)
                clip.addWithoutMerging ({ (i * 97) % 880 - 10, 340 + (i * 53) % 300, 13 + (i * 31) % 200, 3 + (i * 11) % 40 });
            g.reduceClipRegion (lmtest::toCanvasPixels (clip, scale));
            g.addTransform (juce::AffineTransform::scale (scale));
            if (byRows)
                cache.drawFloorGlow (g);
            else
                lm::fillWithImage (g, glow, area);
            return image;
        };
        const auto a = paint (true), b = paint (false);
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

TEST (HomeScreen, HintsNeedRoomAndTheFirstLabelStaysInside)
{
    for (const int width : { 251, 252 })
    {
        HomeSceneRig rig;
        rig.openPage (2);
        rig.scene.width = width;
        juce::Image image (juce::Image::ARGB, 900, 750, true);
        {
            juce::Graphics g (image);
            lm::paintMainView (g, rig.scene);
        }
        const auto hints = juce::Rectangle<int> (155, 21, 90, 28);
        const bool anyText = lmtest::countPixels (image, hints, [] (juce::Colour c) { return c.getBrightness() > 0.8f; }) > 0;
        EXPECT_EQ (anyText, width > 251) << width;
    }

    HomeSceneRig rig;
    rig.openPage (3);
    rig.frame.cardOrder = { 1, 0, 2, 3, 4 };   // DIFFUSION, the longest tag, in the first slot
    rig.frame.hoverMini = 0;
    const auto image = rig.paint (1.0f);
    const auto label = boundsWhere (image, { 0, 3, 120, 16 }, [] (juce::Colour c) { return c.getBrightness() > 0.5f; });
    ASSERT_FALSE (label.isEmpty());
    EXPECT_GE (label.getX(), 4);
}

//==============================================================================
TEST (FlipAnimation, TimeCurvesAndGeometry)
{
    const juce::Rectangle<float> from (202.0f, 302.0f, 185.0f, 185.0f), to (140.0f, 65.0f, 620.0f, 620.0f);

    // Start of an opening: tilted, 8 % of the width larger all round, no veil, no band.
    auto c = lm::flipCurves (0.0f, false);
    auto geo = lm::flipGeometry (c, from, to, true);
    EXPECT_FLOAT_EQ (c.tilt, 1.0f);
    EXPECT_FLOAT_EQ (c.angle, 0.0f);
    EXPECT_NEAR (geo.width, 185.0f * 1.16f, 1e-3f);
    EXPECT_NEAR (geo.height, 185.0f * 1.16f, 1e-3f);
    EXPECT_FLOAT_EQ (geo.cx, from.getCentreX());
    EXPECT_FALSE (geo.backFace);
    EXPECT_FLOAT_EQ (lm::flipVeilOpacity (c.eased), 0.0f);
    EXPECT_FLOAT_EQ (lm::flipBandWeight (c.eased, c.angle, 1), 0.0f);

    // Half-way (e = 0.5): 0.705 pi, back face mirrored, veil 0.275.
    c = lm::flipCurves (0.5f, false);
    geo = lm::flipGeometry (c, from, to, true);
    EXPECT_NEAR (c.angle / kPi, 0.705f, 0.001f);
    EXPECT_TRUE (geo.backFace);
    EXPECT_NEAR (lm::flipVeilOpacity (c.eased), 0.275f, 1e-5f);
    EXPECT_LT (std::cos (c.angle), 0.0f);   // the band lies right of the card

    // Edge-on near t = 0.418: squeezed to the 2 % floor, band at full weight and 13 × sx deep.
    c = lm::flipCurves (0.4177f, false);
    geo = lm::flipGeometry (c, from, to, true);
    EXPECT_NEAR (c.angle, kPi / 2.0f, 0.01f);
    EXPECT_NEAR (geo.squeeze, 0.02f, 0.01f);
    EXPECT_GE (geo.squeeze, 0.02f);
    EXPECT_FLOAT_EQ (lm::flipBandWeight (c.eased, c.angle, 2), 1.0f);
    c.angle = kPi / 2.0f;
    geo = lm::flipGeometry (c, from, to, true);
    EXPECT_FLOAT_EQ (geo.squeeze, 0.02f);

    // The veil peaks at e = 0.75 and is gone at the end.
    EXPECT_NEAR (lm::flipVeilOpacity (0.75f), 0.4125f, 1e-5f);
    EXPECT_FLOAT_EQ (lm::flipVeilOpacity (1.0f), 0.0f);

    // A closing starts flat at the page, back face up, and regains its tilt
    // only in the last fifth of its eased time, smoothed.
    c = lm::flipCurves (1.0f, true);
    geo = lm::flipGeometry (c, from, to, false);
    EXPECT_FLOAT_EQ (c.tilt, 0.0f);
    EXPECT_NEAR (c.angle, kPi, 1e-5f);
    EXPECT_TRUE (geo.backFace);
    EXPECT_NEAR (geo.cx, to.getCentreX(), 1e-3f);
    EXPECT_NEAR (geo.width, to.getWidth(), 1e-3f);
    struct Closing { float t, tilt; };
    const Closing closing[] = {
        { 0.32f, 0.0f },                                            // e = 0.2048: still turning
        { 0.25f, [] { float x = 1.0f - 0.125f / 0.2f; return x * x * (3.0f - 2.0f * x); }() },
        { 0.0f, 1.0f },
    };
    for (const auto& k : closing)
        EXPECT_NEAR (lm::flipCurves (k.t, true).tilt, k.tilt, 1e-5f) << k.t;
    EXPECT_FLOAT_EQ (lm::flipGeometry (lm::flipCurves (0.0f, true), from, to, false).width, 185.0f);   // no margin when closing

    // The MOOD card's band fades out between e = 0.8 and 0.95.
    const float side = kPi / 2.0f;
    EXPECT_FLOAT_EQ (lm::flipBandWeight (0.8f, side, 4), 1.0f);
    EXPECT_FLOAT_EQ (lm::flipBandWeight (0.95f, side, 4), 0.0f);
    EXPECT_FLOAT_EQ (lm::flipBandWeight (0.95f, side, 3), 1.0f);
}

TEST (FlipAnimation, OpenPagesAndCardFlagsRestored)
{
    HomeSceneRig rig;
    auto render = [&rig]
    {
        juce::Image image (juce::Image::ARGB, 900, 750, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        lm::drawFlipAnimation (g, rig.flip);
        return image;
    };

    rig.startFlip (2, 0.5f, true);
    auto image = render();
    EXPECT_EQ (rig.frame.cardTilt, 1.0f);
    EXPECT_FALSE (rig.frame.cardBackFace);
    EXPECT_GT (lmtest::countPixels (image, { 400, 300, 100, 100 }, [] (juce::Colour c) { return c.getBrightness() > 0.3f; }), 100);

    // DELAY open: nothing; MOOD open: only its glow, and only while the bloom shows.
    rig.startFlip (0, 1.0f, true);
    rig.frame.pageOpen = true;
    image = render();
    EXPECT_EQ (lmtest::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c != juce::Colours::black; }), 0);

    rig.startFlip (4, 1.0f, true);
    rig.frame.pageOpen = true;
    rig.flip.bloomFade = 1.0f;
    image = render();
    EXPECT_GT (lmtest::pixel (image, 450, 375).getBlue(), 60);
    EXPECT_EQ (lmtest::pixel (image, 100, 375), juce::Colours::black);   // clipped to the page
    rig.flip.engineOffFade = 1.0f;
    image = render();
    EXPECT_EQ (lmtest::pixel (image, 450, 375), juce::Colours::black);
}
}

TEST (HomeScreen, LogoShowsOnEveryPaintWhateverColourTheContextHas)
{
    HomeSceneRig rig;
    rig.scene.drawStarfield = [] (juce::Graphics& g)   // like the sky, leaves a faint colour behind
    {
        g.fillAll (Zida::bgDeep);
        g.setColour (juce::Colours::white.withAlpha (0.01f));
    };
    for (int i = 0; i < 3; ++i)   // the first paint draws live, later ones from the logo's picture
    {
        juce::Image image (juce::Image::ARGB, 900, 810, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::translation (0.0f, 56.0f));
            g.setColour (juce::Colours::white.withAlpha (0.0f));
            lm::paintMainView (g, rig.scene);
        }
        EXPECT_GT (lmtest::countPixels (image, { 350, 70, 200, 50 }, [] (juce::Colour c) { return c.getRed() > 150; }), 300) << i;
    }
}

TEST (HomeScreen, FlipDrawsTheHomeFromOnePictureTakenAtItsStart)
{
    HomeSceneRig rig;
    rig.startFlip (2, 0.1f, true);
    rig.paint (1.0f);
    EXPECT_EQ (rig.paintCache.flipSnapshotBuilds, 1);
    EXPECT_EQ (rig.paintCache.flipSnapshot.front.getWidth(), 900);

    // Later frames of the same flip reuse it; the sky stays live under it.
    rig.starfieldCalls = 0;
    rig.frame.flipProgress = 0.5f;
    rig.paint (1.0f);
    EXPECT_EQ (rig.paintCache.flipSnapshotBuilds, 1);
    EXPECT_EQ (rig.starfieldCalls, 1);

    // A new density takes a new picture.
    rig.paint (1.5f);
    EXPECT_EQ (rig.paintCache.flipSnapshotBuilds, 2);
    EXPECT_EQ (rig.paintCache.flipSnapshot.front.getWidth(), 1350);

    // With no flip running the picture is let go, and the next flip takes its own.
    rig.frame.flipInProgress = false;
    rig.frame.flipOpening = false;
    rig.frame.pageReveal = 0.0f;
    rig.paint (1.0f);
    EXPECT_FALSE (rig.paintCache.flipSnapshot.front.isValid());
    rig.startFlip (2, 0.9f, false);
    rig.paint (1.0f);
    EXPECT_EQ (rig.paintCache.flipSnapshotBuilds, 3);

    // Its cards are where the live home draws them: the slot rectangles follow.
    for (int i = 0; i < lm::kNumFrameEngines; ++i)
        EXPECT_EQ (rig.frame.cardSlotRects[(size_t) i], lm::cardSlotRect (rig.frame, i));
}

// A small piece of the sky or a card cut from a repaint region of many boxes
// paints as under the framework's own cut: the same pixels from a fill, a
// gradient and a line, under a shifted or a scaled context, and nothing where
// the piece misses every box; the caller's region is back once its saved
// state ends.
TEST (HomeScreen, ClipPiecesPaintAsTheFrameworksCut)
{
    struct Case
    {
        float scale;
        juce::Point<int> origin;
        juce::Rectangle<int> area;
    };
    const Case cases[] = { { 1.0f, {}, { 100, 360, 220, 150 } },
                           { 1.0f, { 7, -5 }, { 40, 340, 500, 260 } },
                           { 1.5f, {}, { 100, 360, 220, 150 } },
                           { 1.0f, {}, { 890, 10, 5, 5 } } };   // misses every box
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " at " + juce::String (c.scale));
        const int w = juce::roundToInt (900.0f * c.scale), h = juce::roundToInt (750.0f * c.scale);
        auto paint = [&] (bool pieces)
        {
            juce::Image image (juce::Image::ARGB, w, h, true);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 5), (juce::uint8) (y * 3), (juce::uint8) (x + y), (juce::uint8) 255));
            juce::Graphics g (image);
            juce::RectangleList<int> clip;
            for (int i = 0; i < 60; ++i)
                clip.add ({ (i * 97) % 880 - 10, 330 + (i * 53) % 320, 13 + (i * 31) % 120, 3 + (i * 11) % 40 });
            g.reduceClipRegion (lmtest::toCanvasPixels (clip, c.scale));
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setOrigin (c.origin);
            {
                juce::Graphics::ScopedSaveState state (g);
                const bool any = pieces ? lm::reduceClipToPieces (g, c.area) : g.reduceClipRegion (c.area);
                EXPECT_EQ (any, ! g.isClipEmpty());
                const auto r = c.area.toFloat();
                g.setColour (juce::Colour (0x9966ccff));
                g.fillEllipse (r.reduced (3.3f));
                g.setGradientFill (juce::ColourGradient (juce::Colour (0x80ff0000), r.getX(), r.getY(), juce::Colour (0x2000ff00),
                                                         r.getRight(), r.getBottom(), false));
                g.fillRect (r.withTrimmedTop (r.getHeight() * 0.6f));
                g.setColour (juce::Colour (0xccffffff));
                g.drawLine ({ r.getTopLeft(), r.getBottomRight() }, 1.7f);
            }
            g.setColour (juce::Colour (0x40000000));
            g.fillRect (juce::Rectangle<float> (-20.0f, 300.0f, 940.0f, 400.0f));
            return image;
        };
        EXPECT_EQ (lmtest::differingPixels (paint (true), paint (false)), 0);
    }
}
