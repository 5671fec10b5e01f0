// The editor's own paint beneath its children, and the chrome around an open
// page: the slide between two pages, the page arrows, the row of engine dots
// with the hovered engine's name, and the two hint lines.
#include "ui/editor/home/HomeScreen.h"
#include "ui/editor/home/FlatCardPicture.h"
#include "ui/draw/DirectBlit.h"
#include "ui/draw/OneToOneBlit.h"
#include "ui/draw/ScaledBlit.h"
#include "ui/look/Fonts.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace lm
{
namespace
{
const juce::Colour kChromeNoEngineColour { 0xff9fd0ff };

juce::Colour chromeAlpha (juce::Colour c, int alpha)
{
    return c.withAlpha ((juce::uint8) alpha);
}

// Each channel moved toward white by (1 - keep): 255 - (255 - c) * keep.
juce::Colour chromeLightened (juce::Colour c, int keepNumerator, int keepDenominator)
{
    auto channel = [&] (juce::uint8 v) { return (juce::uint8) (255 - (255 - (int) v) * keepNumerator / keepDenominator); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

void drawSlideSnapshot (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> snap, float centreX, float scale)
{
    if (! image.isValid() || g.getClipBounds().isEmpty())
        return;
    const float w = snap.getWidth() * scale, h = snap.getHeight() * scale;
    g.setOpacity (1.0f);
    // As g.drawImage stretches it into the rectangle.
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image.getBounds().toFloat(),
                                                   juce::Rectangle<float> (centreX - w / 2.0f, snap.getCentreY() - h / 2.0f, w, h));
    if (! drawImageScaled (g, image, placement))
        g.drawImageTransformed (image, placement);
}

void drawZoomArrow (juce::Graphics& g, juce::Rectangle<int> r, bool pointsLeft, bool hovered, float factor, juce::Colour accent)
{
    const float cx = (float) (r.getX() + r.getWidth() / 2), cy = (float) (r.getY() + r.getHeight() / 2);
    const float tip = pointsLeft ? -5.5f : 5.5f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - tip, cy - 17.0f);
    chevron.lineTo (cx + tip, cy);
    chevron.lineTo (cx - tip, cy + 17.0f);
    const float a = (hovered ? 1.0f : 0.7f) * factor;
    g.setColour (accent.withAlpha (0.35f * a));
    g.strokePath (chevron, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colours::white.withAlpha (a));
    g.strokePath (chevron, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void fillMiniDot (juce::Graphics& g, float cx, float cy, float radius, juce::Colour c)
{
    g.setColour (c);
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}

juce::Colour miniDotColour (const HomeScene& scene, int engine)
{
    const auto& f = scene.frame;
    const bool bypassed = engine >= 0 && engine < kNumFrameEngines && scene.switches.bypassed[(size_t) engine];
    if (bypassed || (f.soloEngine >= 0 && f.soloEngine != engine))
        return juce::Colour ((juce::uint8) 108, (juce::uint8) 108, (juce::uint8) 120);
    return engineIdentityColour (engine);
}

void drawMiniButtons (juce::Graphics& g, HomeScene& scene)
{
    auto& f = scene.frame;
    for (int i = 0; i < kNumFrameEngines; ++i)
    {
        const int engine = f.cardOrder[(size_t) i];
        const float cx = (float) (34 + 23 * i), cy = 34.0f;
        f.miniRects[(size_t) i] = { 23 + 23 * i, 19, 23, 30 };
        const auto c = miniDotColour (scene, engine);
        if (engine == f.zoomedEngine)
        {
            fillMiniDot (g, cx, cy, 15.0f, chromeAlpha (c, 0x38));
            fillMiniDot (g, cx, cy, 11.0f, chromeAlpha (c, 0x73));
            fillMiniDot (g, cx, cy, 7.0f, chromeLightened (c, 20, 23));
            fillMiniDot (g, cx, cy, 2.0f, chromeAlpha (juce::Colours::white, 0xd9));
            g.setColour (chromeAlpha (juce::Colours::white, 0x66));
            g.drawEllipse (cx - 7.5f, cy - 7.5f, 15.0f, 15.0f, 1.0f);
        }
        else if (i == f.hoverMini)
        {
            fillMiniDot (g, cx, cy, 9.0f, chromeAlpha (c, 0x4c));
            fillMiniDot (g, cx, cy, 6.0f, chromeAlpha (c, 0xd9));
        }
        else
        {
            fillMiniDot (g, cx, cy, 6.0f, chromeAlpha (c, 0x8c));
        }
    }
}

void drawHoveredDotName (juce::Graphics& g, HomeScene& scene)
{
    const auto& f = scene.frame;
    if (f.hoverMini < 0 || f.hoverMini >= kNumFrameEngines)
        return;
    const int engine = f.cardOrder[(size_t) f.hoverMini];
    if (engine < 0 || engine >= kNumFrameEngines)
        return;
    const auto font = inter (11.0f, true);
    const auto text = engineTag (engine);
    const int boxW = juce::jmax ((int) std::ceil (font.getStringWidthFloat (text)), 46) + 10;
    const float cx = (float) (34 + 23 * f.hoverMini);
    int x = (int) (cx - (float) boxW / 2.0f);
    x = x <= 3 ? 4 : juce::jmin (x, juce::jmax (scene.width - boxW, 8) - 4);
    g.setFont (font);
    g.setColour (chromeLightened (engineIdentityColour (engine), 5, 6));
    g.drawText (text, juce::Rectangle<int> (x, 3, boxW, 16), juce::Justification::centred, false);
}

void drawHints (juce::Graphics& g, const HomeScene& scene)
{
    if (juce::jmax (scene.width, 161) - 161 <= 90)
        return;
    const int boxW = scene.width - 161;
    g.setFont (inter (9.5f, true));
    auto line = [&] (const char* text, int y)
    {
        g.setColour (chromeAlpha (juce::Colours::white, 0x33));
        g.drawText (text, juce::Rectangle<int> (155, y + 1, boxW, 13), juce::Justification::centredLeft, true);
        g.setColour (chromeAlpha (juce::Colours::white, 0xed));
        g.drawText (text, juce::Rectangle<int> (155, y, boxW, 13), juce::Justification::centredLeft, true);
    };
    line ("CTRL + CLICK = MUTE", 21);
    line ("RIGHT-CLICK = SOLO", 34);
}

void drawZoomChrome (juce::Graphics& g, HomeScene& scene)
{
    auto& f = scene.frame;

    // The slide between two open pages: the old one shrinks out to one side
    // while the new one grows in from the other.
    if (f.switchActive && f.switchOutImage.isValid() && f.switchInImage.isValid())
    {
        const float e = easeInOut (f.switchProgress);
        const auto snap = f.switchSnapRect.toFloat();
        const float d = (float) f.switchDirection;
        const float travel = 450.0f + snap.getWidth() / 2.0f + 60.0f;
        drawSlideSnapshot (g, f.switchOutImage, snap, snap.getCentreX() - e * d * travel, 1.0f - 0.4f * e);
        drawSlideSnapshot (g, f.switchInImage, snap, snap.getCentreX() + (1.0f - e) * d * travel, 0.6f + 0.4f * e);
    }

    const bool knownEngine = f.zoomedEngine >= 0 && f.zoomedEngine < kNumFrameEngines;
    const auto accent = knownEngine ? engineIdentityColour (f.zoomedEngine) : kChromeNoEngineColour;
    const float factor = f.switchActive ? 1.0f - f.switchProgress : 1.0f;
    f.arrowRects[0] = { 10, 343, 46, 64 };
    f.arrowRects[1] = { 844, 343, 46, 64 };
    drawZoomArrow (g, f.arrowRects[0], true, f.hoverArrow == 0, factor, accent);
    drawZoomArrow (g, f.arrowRects[1], false, f.hoverArrow == 1, factor, accent);

    drawMiniButtons (g, scene);
    drawHoveredDotName (g, scene);
    drawHints (g, scene);
}

float cacheDensity (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::isfinite (s) && s > 0.0f ? juce::jlimit (0.25f, 2.0f, s) : 1.0f;
}

// The cached pictures cover the editor whatever their pixel density (as
// g.drawImage stretches them; where they meet the window's pixels one to one,
// laid straight in, at the current opacity).
void drawWholeView (juce::Graphics& g, const HomeScene& scene, const juce::Image& image)
{
    if (! image.isValid())
        return;
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image.getBounds().toFloat(),
                                                   juce::Rectangle<float> (0.0f, 0.0f, (float) scene.width, (float) scene.height));
    if (! DirectBlit (g).lay (image, image.getBounds(), placement))
        g.drawImageTransformed (image, placement);
}

// Under a flip the home screen is drawn live only for its sky; the rest
// (logo, preset bar, floor glow, the other cards) comes from a picture taken
// on the flip's first frame, so the cards hold still for the flip's 25 frames
// while the veil and the blurred picture come over them.
void drawHomeUnderFlip (juce::Graphics& g, HomeScene& scene)
{
    auto& f = scene.frame;
    auto& shot = scene.paintCache->flipSnapshot;
    const float density = cacheDensity (g);
    const int w = juce::jmax (1, juce::roundToInt ((float) scene.width * density));
    const int h = juce::jmax (1, juce::roundToInt ((float) scene.height * density));
    const auto toImage = juce::AffineTransform::scale ((float) w / (float) scene.width, (float) h / (float) scene.height);
    if (! shot.drawn || ! shot.front.isValid() || shot.density != density || shot.width != scene.width
        || shot.height != scene.height)
    {
        // A blank picture readied when the flip was armed is drawn into.
        auto blank = ! shot.drawn && shot.front.isValid() && shot.front.getWidth() == w && shot.front.getHeight() == h
                         ? shot.front
                         : juce::Image();
        shot = {};
        shot.density = density;
        shot.width = scene.width;
        shot.height = scene.height;
        shot.front = blank.isValid() ? blank : juce::Image (juce::Image::ARGB, w, h, true);
        shot.drawn = true;
        juce::Graphics fg (shot.front);
        fg.addTransform (toImage);
        HomeScene rest = scene;
        rest.drawStarfield = {};
        drawHomeScreen (fg, rest);
        ++scene.paintCache->flipSnapshotBuilds;
    }

    {
        // The sky drifts a little away from the opening card (as drawHomeScreen draws it).
        const float e = easeInOut (f.flipProgress);
        const float from = f.flipFromRect.getX() + f.flipFromRect.getWidth() / 2.0f;
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::translation (-(from - 450.0f) * e * 0.03f, -4.0f * e));
        scene.drawStarfield (g);
    }
    // The picture meets the window's pixels one to one: blitted over the
    // clip's rectangles, as the framework would blend it.
    g.setOpacity (1.0f);
    if (! blitOneToOne (g, shot.front, toImage.inverted()))
        g.drawImageTransformed (shot.front, toImage.inverted());
    for (int i = 0; i < kNumFrameEngines; ++i)
        f.cardSlotRects[(size_t) i] = cardSlotRect (f, i);
}

void fillPageBacking (juce::Graphics& g, juce::Rectangle<float> page)
{
    const float radius = page.getWidth() / 670.0f * 18.0f;
    g.setColour (juce::Colour (0x59000000));
    g.fillRoundedRectangle (page.translated (5.0f, 8.0f), radius);
    g.setColour (juce::Colour (0x2e000000));
    g.fillRoundedRectangle (page.translated (2.5f, 4.0f), radius);
    g.setColour (juce::Colour (0xff0b0f14));
    g.fillRoundedRectangle (page, radius);
}

// The backing under an open DELAY page. Only its rim and corners show round
// the page (the editor leaves out what the page covers): painted again over
// the same pixels through the same clip it is laid from the last result, as
// the three page-sized rounded fills cost their every row.
void drawPageBacking (juce::Graphics& g, HomePaintCache* cache, juce::Rectangle<float> page)
{
    auto fill = [&] { fillPageBacking (g, page); };
    if (cache == nullptr)
        fill();
    else   // the fills change no pixel outside their shapes' box
        cache->pageBacking.draw (g, page, page.getUnion (page.translated (5.0f, 8.0f)), fill);
}

void drawVignette (juce::Graphics& g, HomeScene& scene)
{
    if (scene.paintCache != nullptr)
        scene.paintCache->drawVignette (g, scene.width, scene.height);
    else
        HomePaintCache::fillVignette (g, scene.width, scene.height);
}

// The vignette and, under an open DELAY page, its backing. A repaint of the
// page alone (the editor leaves out what it covers: its rim and corners show)
// lays both from the last result over the same pixels, in one pass: at one
// pixel a unit, where the clip's box in units is its box in pixels, so the
// vignette draws nothing outside the backing's box that the replay keeps.
void drawVignetteAndBacking (juce::Graphics& g, HomeScene& scene, bool backed)
{
    const auto page = scene.frame.flipToRect;
    const auto reach = page.getUnion (page.translated (5.0f, 8.0f));
    auto* cache = scene.paintCache;
    if (backed && cache != nullptr && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f
        && reach.contains (g.getClipBounds().toFloat()))
    {
        // (The vignette's layer follows from the view's size and the density,
        // which the compared transform gives.)
        if (cache->pageRim.draw (g, { page, { scene.width, scene.height } }, reach, [&]
            {
                drawVignette (g, scene);
                fillPageBacking (g, page);
            }))
        {
            g.setColour (juce::Colour (0xff0b0f14));   // as the fills leave it
        }
        return;
    }
    drawVignette (g, scene);
    if (backed)
        drawPageBacking (g, cache, page);
}
}

void paintMainView (juce::Graphics& g, HomeScene& scene)
{
    auto& f = scene.frame;
    // The sky is opaque and covers the whole view; only where it is not drawn
    // (a page's picture, the flip that shifts the sky aside) does black show.
    const bool skyCoversView = scene.drawStarfield && ! f.flipInProgress && f.pageReveal <= 0.0f
                               && scene.width <= 900 && scene.height <= 750;
    if (! skyCoversView)
        g.fillAll (juce::Colours::black);

    // The blurred picture follows the density it is shown at (a scale change
    // while a page is open rebuilds it once).
    if (scene.paintCache != nullptr)
    {
        const float density = cacheDensity (g);
        scene.paintCache->homeCacheDensity = density;
        const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
        scene.paintCache->paintDensity = std::isfinite (s) && s > 0.0f ? juce::jlimit (0.25f, 4.0f, s) : 1.0f;
        if (f.homeCacheValid && f.homeCacheImage.isValid()
            && f.homeCacheImage.getWidth() != juce::roundToInt ((float) scene.width * density))
            f.homeCacheValid = false;
    }

    if (f.pageReveal > 0.0f && ! f.homeCacheValid)
        buildHomeScreenCache (scene);

    // The home layer: the live screen, the blurred picture fading in over it,
    // or (once the page covers the view) the picture alone.
    // A flip opening or closing (not a slide) draws the home from its picture.
    const bool flipFlying = f.flipInProgress && (f.flipOpening || f.flipClosing) && ! f.switchActive;
    const bool useFlipSnapshot = flipFlying && scene.paintCache != nullptr && scene.drawStarfield != nullptr;
    if (scene.paintCache != nullptr && ! useFlipSnapshot)
        scene.paintCache->flipSnapshot = {};
    if (! flipFlying)
        releaseFlatCardPictures (scene.cards.art);

    if (f.pageReveal < 0.999f || ! f.homeCacheValid)
    {
        if (useFlipSnapshot)
            drawHomeUnderFlip (g, scene);
        else
            drawHomeScreen (g, scene);
        if (f.pageReveal > 0.001f && f.homeCacheValid && f.homeCacheImage.isValid())
        {
            g.setOpacity (f.pageReveal);
            drawWholeView (g, scene, f.homeCacheImage);
            g.setOpacity (1.0f);
        }
    }
    else if (f.homeCacheFade < 1.0f && f.homeCachePrevious.isValid())
    {
        g.setOpacity (1.0f);
        drawWholeView (g, scene, f.homeCachePrevious);
        g.setOpacity (juce::jmax (0.0f, f.homeCacheFade));
        drawWholeView (g, scene, f.homeCacheImage);
        g.setOpacity (1.0f);
    }
    else if (f.homeCacheImage.isValid())
    {
        g.setOpacity (1.0f);
        drawWholeView (g, scene, f.homeCacheImage);
    }

    if (f.flipInProgress && ! f.switchActive)
        drawFlipAnimation (g, scene.flip);

    // The DELAY page paints its own rectangle; under it sits a dark backing
    // with two soft shadows, once the page's opening flash has run out.
    drawVignetteAndBacking (g, scene, f.flipInProgress && f.pageOpen && f.flipTargetEngine == 0 && ! f.switchActive && f.pageFlash <= 0.0f);

    if (! (f.flipInProgress && f.pageOpen))
    {
        f.arrowRects.fill ({});
        f.miniRects.fill ({});
        f.hoverMini = -1;
        return;
    }
    drawZoomChrome (g, scene);
}
}
