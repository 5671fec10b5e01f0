#include "ui/pages/delay/DelayLayout.h"
#include "ui/pages/delay/DelayKeptShapes.h"
#include "ui/pages/delay/DelayPaintUtil.h"
#include "ui/draw/CachedText.h"
#include "ui/draw/DirectFill.h"
#include "ui/draw/PolylineStroke.h"
#include "ui/draw/RepeatedRowFill.h"
#include "ui/look/HousingArt.h"
#include "ui/look/ScaledImageCache.h"

#include <cstring>

// The DELAY page's paint: the pass as a whole with its cached layers, the
// backdrop, the panel frame, the left column with its chain tiles, the light
// sweeps, the border glow and the panel texture.
namespace lm
{
using namespace delaypaint::util;

size_t DelayPaintMemory::cacheBytes() const
{
    auto bytes = [] (const juce::Image& i)
    {
        return i.isValid() ? (size_t) i.getWidth() * (size_t) i.getHeight() * (i.getFormat() == juce::Image::RGB ? 3u : 4u) : 0u;
    };
    size_t pieces = 0;
    const_cast<DelayPaintMemory*> (this)->forEachPiece ([&pieces] (DelayPieceLayer& piece) { pieces += piece.bytes(); });
    for (const auto& glow : cloudGlows) pieces += glow.bytes();
    for (const auto& glow : bendGlows) pieces += glow.bytes();
    for (const auto& piece : housingBand) pieces += bytes (piece.base) + bytes (piece.rim);
    return bytes (backLayer) + bytes (backOpaque) + bytes (frontLayer) + bytes (bendGlow) + bytes (housingLayer) + bytes (modeOverlay)
         + pieces;
}

namespace delaypaint
{
namespace
{
    // The panels that get the screen texture (the MODE SELECT panel has its own).
    constexpr std::array<std::array<float, 4>, 6> texturedPanels { {
        { 16, 48, 380, 340 }, { 404, 108, 250, 80 }, { 404, 355, 122, 70 },
        { 532, 355, 122, 70 }, { 404, 48, 250, 50 }, { 404, 432, 250, 254 } } };

    juce::AffineTransform unitTransform (float s) { return juce::AffineTransform::scale (s).translated (0.0f, -32.0f * s); }

    void drawStaticPanels (juce::Graphics& g, DelayPaintMemory& m, const DelayView& v)
    {
        drawPanel (g, m, v, 16, 48, 380, 340, {}, {});
        // The left column's fine scan lines.
        g.setColour (blackB (0x08));
        for (float y = 0.0f; y < 340.0f * v.s; y += 3.0f)
            g.fillRect (16.0f, 48.0f + px (v, y), 380.0f, px (v, 1.0f));

        drawPanel (g, m, v, 404, 108, 250, 80, "DELAY TIME", {});
        drawPanel (g, m, v, 404, 198, 250, 150, {}, {}, false);
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            clip.addRoundedRectangle (405.5f, 199.5f, 247.0f, 147.0f, 4.0f);
            g.reduceClipRegion (clip);
            g.setGradientFill ({ juce::Colour (0xff141417), 654, 198, juce::Colour (0xff08080a), 404, 348, false });
            g.fillRect (404.0f, 198.0f, 250.0f, 150.0f);
            g.setGradientFill ({ blackB (0x6b), 404, 200, black (0.0f), 404, 212, false });
            g.fillRect (404.0f, 198.0f, 250.0f, 14.0f);
        }
        drawPanel (g, m, v, 404, 355, 122, 70, "SATURATION", {});
        drawPanel (g, m, v, 532, 355, 122, 70, "DUCKING", {});
        drawPanel (g, m, v, 404, 48, 250, 50, "MIX", "WET/DRY");
        drawPanel (g, m, v, 404, 432, 250, 254, {}, {});

        // The bend screen's body: shadows, glass, inner shadows and edges.
        const juce::Rectangle<float> screen (408, 458, 242, 52);
        g.setColour (blackB (0x42));
        fillRoundedRectangleExactOrTight (g, { 406, 465, 246, 52 }, 8);
        g.setColour (blackB (0x70));
        fillRoundedRectangleExactOrTight (g, { 407, 462, 244, 52 }, 6);
        {
            juce::ColourGradient glass (juce::Colour (0xff040302), 529, 484, juce::Colour (0xff1a1208), 529 + 0.62f * 242, 484, true);
            glass.addColour (0.62, juce::Colour (0xff0a0705));
            g.setGradientFill (glass);
            fillRoundedRectangleExactOrTight (g, screen, 6);
        }
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            clip.addRoundedRectangle (screen, 6);
            g.reduceClipRegion (clip);
            g.setGradientFill ({ blackB (0xdb), 0, 458, black (0), 0, 470, false });
            g.fillRect (408.0f, 458.0f, 242.0f, 12.0f);
            g.setGradientFill ({ blackB (0xa8), 650, 0, black (0), 638, 0, false });
            g.fillRect (638.0f, 458.0f, 12.0f, 52.0f);
            g.setGradientFill ({ blackB (0x6b), 408, 0, black (0), 416, 0, false });
            g.fillRect (408.0f, 458.0f, 8.0f, 52.0f);
            g.setGradientFill ({ blackB (0x85), 0, 510, black (0), 0, 502, false });
            g.fillRect (408.0f, 502.0f, 242.0f, 8.0f);
        }
        g.setColour (whiteB (0x0f));
        line (g, 414, 508.5f, 644, 508.5f, px (v, 1));
        g.setColour (accentB (0x2e));
        drawRoundedRectangleExactOrTight (g, screen, 6, px (v, 1));
        g.setColour (whiteB (0x29));
        line (g, 414, 458 + px (v, 0.8f), 644, 458 + px (v, 0.8f), px (v, 1));
        g.setColour (whiteB (0x0f));
        line (g, 408 + px (v, 0.8f), 464, 408 + px (v, 0.8f), 504, px (v, 1));
    }

    void drawEqStatic (juce::Graphics& g, const DelayView& v)
    {
        g.setGradientFill ({ juce::Colour (0xff161410), 396, 398, juce::Colour (0xff090807), 16, 686, false });
        fillRoundedRectangleExactOrTight (g, { 16, 398, 380, 288 }, 6);
        const juce::Rectangle<float> screen (42, 438, 330, 162);
        {
            juce::ColourGradient grad (juce::Colour (0xff040302), 207, 519, juce::Colour (0xff1a1208), 207 + 204.6f, 519, true);
            grad.addColour (0.62, juce::Colour (0xff0a0705));
            g.setGradientFill (grad);
            fillRoundedRectangleExactOrTight (g, screen, 11);
        }
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            clip.addRoundedRectangle (screen, 11);
            g.reduceClipRegion (clip);
            g.setGradientFill ({ blackB (0xdb), 207, 438, black (0), 207, 468, false });
            g.fillRect (42.0f, 438.0f, 330.0f, 30.0f);
            g.setGradientFill ({ blackB (0xa8), 372, 519, black (0), 348, 519, false });
            g.fillRect (348.0f, 438.0f, 24.0f, 162.0f);
            g.setGradientFill ({ blackB (0x6b), 42, 519, black (0), 60, 519, false });
            g.fillRect (42.0f, 438.0f, 18.0f, 162.0f);
            g.setGradientFill ({ blackB (0x85), 207, 600, black (0), 207, 582, false });
            g.fillRect (42.0f, 582.0f, 330.0f, 18.0f);
        }
        g.setColour (blackB (0xb2));
        drawRoundedRectangleExactOrTight (g, screen, 11, px (v, 1.4f));
        g.setColour (whiteB (0x0d));
        line (g, 50, 598.5f, 364, 598.5f, px (v, 1));

        // Grid and labels.
        const delayeq::Graph gr { 1.0f };   // in design units
        const float yc = 519.0f, H = 75.0f - px (v, 8.0f);
        g.setColour (whiteB (0x0b));
        for (int f : { 30, 50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 10000, 20000 })
            line (g, gr.xOf ((float) f), 444, gr.xOf ((float) f), 594, px (v, 1));
        g.setFont (font (9, false));
        for (int f : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
        {
            const bool major = f == 100 || f == 1000 || f == 10000;
            drawGlowText (g, delayeq::gridFreqLabel (f), juce::Rectangle<float> (gr.xOf ((float) f) - 16, 582, 32, 11).toNearestInt(),
                          juce::Justification::centred, juce::Colour (major ? 0xffcbb09c : 0xffa08872), juce::Colour (0x3dff8c3a));
        }
        for (int db : { -12, -6, 0, 6, 12 })
        {
            const float y = yc - ((float) db / 18.0f) * H;
            g.setColour (whiteB (db == 0 ? 0x1f : 0x0d));
            line (g, 48, y, 366, y, px (v, 1));
            drawGlowText (g, (db > 0 ? "+" : "") + juce::String (db), juce::Rectangle<float> (51, y - 11, 24, 11).toNearestInt(),
                          juce::Justification::left, juce::Colour (db == 0 ? 0xffcbb09c : 0xffa08872), juce::Colour (0x3dff8c3a));
        }
    }

    // The bezel over the EQ: a dark bronze frame around the screen and the band editor.
    void drawEqBezel (juce::Graphics& g)
    {
        juce::Path frame;
        frame.addRoundedRectangle (8.0f, 388.0f, 396.0f, 320.0f, 18.0f);
        juce::Path window;
        window.addRoundedRectangle (40.5f, 434.0f, 331.0f, 218.0f, 12.0f);
        frame.addPath (window);
        frame.setUsingNonZeroWinding (false);

        // Only the band outside the EQ panel's body shows: the frame covers its edges.
        juce::Path ring;
        ring.addRoundedRectangle (12.0f, 394.0f, 388.0f, 296.0f, 10.0f);
        ring.addRoundedRectangle (40.5f, 434.0f, 331.0f, 218.0f, 12.0f);
        ring.setUsingNonZeroWinding (false);

        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (ring);
        juce::ColourGradient bronze (juce::Colour (0xff3a2a1c), 206, 394, juce::Colour (0xff120c08), 206, 690, false);
        bronze.addColour (0.5, juce::Colour (0xff22180f));
        g.setGradientFill (bronze);
        fillPathExactOrTight (g, frame);
        g.setColour (juce::Colour (0x55ffc890));
        drawRoundedRectangleExactOrTight (g, { 12.5f, 394.5f, 387.0f, 295.0f }, 10.0f, 0.8f);
        g.setColour (juce::Colour (0xcc000000));
        drawRoundedRectangleExactOrTight (g, { 40.0f, 433.5f, 332.0f, 219.0f }, 12.0f, 1.6f);
        g.setColour (juce::Colour (0x30ffd8a0));
        drawRoundedRectangleExactOrTight (g, { 38.5f, 432.0f, 335.0f, 222.0f }, 13.0f, 0.7f);
    }

    // A heading's glow: the text as two accent shadows, without the text itself.
    juce::Image headingGlow (const juce::String& title, float size, juce::Colour outer, juce::Colour inner,
                             float pixelsPerUnit, int w, int h, juce::Rectangle<float> textArea)
    {
        juce::Image text (juce::Image::ARGB, juce::jmax (1, (int) (w * pixelsPerUnit)), juce::jmax (1, (int) (h * pixelsPerUnit)), true);
        {
            juce::Graphics tg (text);
            tg.addTransform (juce::AffineTransform::scale (pixelsPerUnit));
            tg.setColour (juce::Colours::white);
            tg.setFont (font (size, true));
            tg.drawText (title, textArea, juce::Justification::centredLeft, true);
        }
        juce::Image glow (juce::Image::ARGB, text.getWidth(), text.getHeight(), true);
        {
            juce::Graphics gg (glow);
            juce::DropShadow (outer, 6, {}).drawForImage (gg, text);
            juce::DropShadow (inner, 3, {}).drawForImage (gg, text);
        }
        return glow;
    }

    // The panels' scan lines (the specks move and are drawn live), in component pixels.
    void drawPanelScanLines (juce::Graphics& g, const DelayView& v)
    {
        g.setColour (blackB (0x14));
        for (const auto& r : texturedPanels)
        {
            const float x = r[0] * v.s, y = (r[1] - 32.0f) * v.s, w = r[2] * v.s, h = r[3] * v.s;
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (juce::Rectangle<float> (x + 1.5f, y + 1.5f, juce::jmax (w - 3, 0.0f), juce::jmax (h - 3, 0.0f)).toNearestInt());
            for (float k = 0; y + 2 * v.s * k < y + h; k += 1)
                g.fillRect (x, y + 2 * v.s * k, w, v.s);
        }
    }

    // The page's rounded outline (component pixels).
    juce::Path pageOutline (const DelayView& v)
    {
        const float W = (float) v.width, H = (float) v.height;
        juce::Path clip;
        clip.addRoundedRectangle (0.003f * W, 0.003f * W, W - 0.006f * W, H - 0.006f * W, 0.045f * H);
        return clip;
    }

    // Makes the static layers for this grid; with `bands` (ahead of a first
    // paint) only that many quarters of the back layer's rows, the rest (and
    // the other layers) left to a later call; with `opaqueCopyOnly`, once the
    // back layer's rows are all drawn, its opaque copy and no more.
    void ensureLayers (const DelayView& v, DelayPaintMemory& m, float ps, int bands = -1, bool opaqueCopyOnly = false)
    {
        const bool sameGrid = m.backLayer.isValid() && m.layerWidth == v.width && m.layerHeight == v.height
                              && std::abs (m.layerPixelScale - ps) < 0.001f && m.layerPhase == v.phase;
        if (sameGrid && m.layersWhole)
            return;

        const int roomX = phaseRoom (v.phase.x), roomY = phaseRoom (v.phase.y);
        const int iw = juce::jmax (1, juce::roundToInt ((float) v.width * ps)) + roomX;
        const int ih = juce::jmax (1, juce::roundToInt ((float) v.height * ps)) + roomY;
        const float ups = v.s * ps;   // image pixels per design unit
        if (! sameGrid)
        {
            m.layerWidth = v.width;
            m.layerHeight = v.height;
            m.layerPixelScale = ps;
            m.layerPhase = v.phase;
            m.housingLayer = {};
            m.backLayer = juce::Image (juce::Image::ARGB, iw, ih, true);
            m.backRows = 0;
            m.layersWhole = false;
            m.backSplit = false;
        }

        // The page's rounded outline is baked into the layer's edge. Its
        // shapes land on each pixel alike whatever the clip: a band of rows
        // drawn alone holds the rows of the whole.
        constexpr int backBands = 4;
        const int until = bands < 0 ? ih : juce::jmin (ih, m.backRows + bands * ((ih + backBands - 1) / backBands));
        if (until > m.backRows)
        {
            juce::Graphics g (m.backLayer);
            if (m.backRows > 0 || until < ih)
                g.reduceClipRegion (0, m.backRows, iw, until - m.backRows);
            m.backRows = until;
            g.addTransform (imageFrame ({}, ps, v.phase));
            g.reduceClipRegion (pageOutline (v));
            drawBackdropStatic (g, v);
            g.addTransform (unitTransform (v.s));
            DelayPaintMemory scratch;
            drawStaticPanels (g, scratch, v);
            drawEqStatic (g, v);
        }
        if (m.backRows < ih || (bands >= 0 && ! opaqueCopyOnly))
            return;
        // Inside the rounded outline the layer is opaque: there an RGB copy of
        // it is copied over the page (an opaque pixel blended gives the same).
        if (! m.backSplit)
            splitOpaque (m.backLayer, m.backOpaqueTiles, m.backRestTiles, m.backOpaque);
        m.backSplit = true;
        if (opaqueCopyOnly)
            return;

        // The EQ's cover: bezel, title glow, title and subtitle (units 8..404 x 388..708).
        m.frontOrigin = { (int) std::floor (8.0f * ups), (int) std::floor ((388.0f - 32.0f) * ups) };
        m.frontLayer = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) (397 * ups)) + roomX, juce::jmax (1, (int) (321 * ups)) + roomY, true);
        {
            juce::Graphics g (m.frontLayer);
            g.addTransform (juce::AffineTransform::translation ((float) -m.frontOrigin.x + v.phase.x, (float) -m.frontOrigin.y + v.phase.y));
            g.addTransform (unitTransform (v.s).scaled (ps));
            drawEqGlass (g);
            drawEqBezel (g);
            const auto glow = headingGlow ("FEEDBACK EQ", 13, juce::Colour (0x80ff8c3a), juce::Colour (0xb2ff8c3a), ups, 180, 28,
                                           { 0.0f, 0.0f, 180.0f, 28.0f });
            g.drawImageTransformed (glow, juce::AffineTransform::scale (1.0f / ups).translated (58.0f, 410.0f));
            g.setFont (font (13, true));
            g.setColour (juce::Colour (0xffffaf77));
            g.drawText ("FEEDBACK EQ", juce::Rectangle<float> (58, 410, 180, 28), juce::Justification::centredLeft, true);
            g.setFont (font (9, false));
            g.setColour (juce::Colour (0xff9a7e68));
            g.drawText ("SPECTRAL SCULPTOR", juce::Rectangle<float> (170, 418, 140, 13), juce::Justification::left, true);
        }
        m.frontInk = inkedTiles (m.frontLayer);

        m.modeOverlayOrigin = { (int) std::floor (404.0f * ups), (int) std::floor ((198.0f - 32.0f) * ups) };
        m.modeOverlay = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) (251 * ups) + 2) + roomX, juce::jmax (1, (int) (151 * ups) + 2) + roomY, true);
        {
            juce::Graphics g (m.modeOverlay);
            g.addTransform (juce::AffineTransform::translation ((float) -m.modeOverlayOrigin.x + v.phase.x, (float) -m.modeOverlayOrigin.y + v.phase.y));
            g.addTransform (unitTransform (v.s).scaled (ps));
            drawModeScreenTexture (g, v);
        }

        m.bendGlowOrigin = glowCentre (412.0f, 435.0f, ups, v.phase);
        m.bendGlow = headingGlow ("PITCH BEND", 13, accentB (0x80), accentB (0xb2), ups, 150, 22, { 0.0f, 2.0f, 150.0f, 18.0f });
        m.layersWhole = true;
    }
}

void drawPanel (juce::Graphics& g, DelayPaintMemory& m, const DelayView& v, float x, float y, float w, float h,
                const juce::String& title, const juce::String& subtitle, bool record)
{
    const float t = clamp01 ((x + w / 2) * v.s / juce::jmax ((float) v.width, 1.0f));
    const float k = 0.55f + 0.65f * t;
    const float R = 5.0f + 7.0f * t;
    const float a = juce::jmin (0.4f * k, 0.6f);
    const float radius = 5.0f;

    for (int i = 0; i < 4; ++i)
    {
        const float e = 1.25f * R * (1.0f - 0.25f * (float) i);
        g.setColour (black (0.6f * a * (0.65f + 0.0875f * (float) i)));
        fillRoundedRectangleExactOrTight (g, { x - 0.85f * e, y + e, w, h }, radius + 0.3f * e);
    }
    g.setGradientFill ({ juce::Colour (0xff161410).brighter (0.1f * k), x + w, y, juce::Colour (0xff090807), x, y + h, false });
    fillRoundedRectangleExactOrTight (g, { x, y, w, h }, radius);
    g.setColour (whiteB (0x73));
    drawRoundedRectangleExactOrTight (g, { x, y, w, h }, radius, px (v, 1));

    const float T = 7.0f;
    g.setColour (white (juce::jmin (0.34f * k, 0.6f)));
    line (g, x + T, y, x + w - T, y, px (v, 1.6f));
    line (g, x + w, y + T, x + w, y + h - T, px (v, 1.6f));
    g.setColour (blackB (0x99));
    line (g, x + T, y + 2.4f, x + w - T, y + 2.4f, px (v, 1.8f));
    line (g, x + w - 2.4f, y + T, x + w - 2.4f, y + h - T, px (v, 1.8f));
    g.setColour (blackB (0x4c));
    line (g, x + T, y + h - 1.5f, x + w - T, y + h - 1.5f, px (v, 1.4f));
    line (g, x + 1.5f, y + T, x + 1.5f, y + h - T, px (v, 1.4f));
    {
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (x + 1.5f, y + 1.5f, w - 3, h - 3, radius);
        g.reduceClipRegion (clip);
        g.setGradientFill ({ blackB (0xd1), x + w / 2, y, black (0), x + w / 2, y + 0.34f * h, false });
        g.fillRect (x, y, w, 0.34f * h);
        g.setGradientFill ({ blackB (0x94), x + w, y + h / 2, black (0), x + 0.8f * w, y + h / 2, false });
        g.fillRect (x + 0.8f * w, y, 0.2f * w, h);
    }
    g.setColour (whiteB (0x99));
    line (g, x + w, y + 6, x + w, y + h - 6, px (v, 1.8f));

    if (record && m.panelCount < (int) m.panelRects.size())
        m.panelRects[(size_t) m.panelCount++] = { x, y, w, h };

    if (title.isNotEmpty())
    {
        auto f = font (10, true);
        const float tw = f.getStringWidthFloat (title);
        if (tw > 0.6f * w - 2)
            f = f.withHeight (f.getHeight() * (0.6f * w - 2) / tw);
        g.setFont (f);
        g.setColour (whiteB (0xe6));
        text (g, title, x + 5, y + 4, 0.6f * w, 14, juce::Justification::topLeft);
    }
    if (subtitle.isNotEmpty())
    {
        g.setFont (font (8, true));
        g.setColour (whiteB (0x73));
        text (g, subtitle, x + 0.35f * w, y + 4, 0.6f * w, 14, juce::Justification::topRight);
    }
}

void drawGlowText (juce::Graphics& g, const juce::String& s, juce::Rectangle<int> r, juce::Justification j,
                   juce::Colour main, juce::Colour halo)
{
    if (r.getWidth() < 1 || r.getHeight() < 1)
        return;
    g.setColour (halo);
    for (auto d : { juce::Point<int> (-1, 0), juce::Point<int> (1, 0), juce::Point<int> (0, -1), juce::Point<int> (0, 1) })
        CachedText::draw (g, s, (r + d).toFloat(), j, true);
    g.setColour (main);
    CachedText::draw (g, s, r.toFloat(), j, true);
}

void drawBackdropStatic (juce::Graphics& g, const DelayView& v)
{
    const float w = (float) v.width, h = (float) v.height;
    g.fillAll (juce::Colour (0xff0b0f14));
    g.setGradientFill ({ juce::Colour (0x1fff7a1a), 0.5f * w, 0.4f * h, juce::Colour (0x00000000), 0.5f * w + 0.7f * w, 0.4f * h, true });
    g.fillAll();
    {
        juce::ColourGradient grad (juce::Colour (0x1aff7a1a), 0.5f * w, 0, juce::Colour (0x265a2a14), 0.5f * w, h, false);
        grad.addColour (0.5, juce::Colour (0x0fc45a1c));
        g.setGradientFill (grad);
        g.fillAll();
    }
    g.setGradientFill ({ juce::Colour (0x00000000), 0.5f * w, 0.45f * h, juce::Colour (0x59000000), 0.5f * w + 0.6f * w, 0.45f * h, true });
    g.fillAll();

    // The breathing glow at its middle strength and the even veil of the
    // drifting light band (the band itself moves and is drawn live).
    g.setGradientFill ({ alpha (juce::Colour (0xffff7a1a), 0.03f), 0.5f * w, 0.38f * h, juce::Colour (0x00000000), 0.5f * w + 0.45f * w, 0.38f * h, true });
    g.fillAll();
    g.fillAll (whiteB (0x0a));

    g.setColour (blackB (0x06));
    const int step = juce::jmax (1, (int) (3.0f * v.s));
    for (int y = 0; y < (int) h; y += step)
        g.fillRect (0.0f, (float) y, w, 1.0f);

    // Dust: fixed places from a fixed-seed generator.
    juce::uint32 x = 1337u;
    auto next = [&x] { x = 1103515245u * x + 12345u; return x; };
    g.setColour (whiteB (0x03));
    for (int i = 0; i < 80; ++i)
    {
        const float dx = (float) (next() % (juce::uint32) juce::jmax (1, v.width));
        const float dy = (float) (next() % (juce::uint32) juce::jmax (1, v.height));
        g.fillRect (dx, dy, 1.0f, 1.0f);
    }
}

void drawBackdropMoving (juce::Graphics& g, const DelayView& v)
{
    const float w = (float) v.width, h = (float) v.height;
    const float y0 = 0.72f * h + 0.05f * h * std::sin (0.15f * v.t);
    const float band = 15.0f * v.s;
    // Between the page's straight side edges (the band never reaches the corners).
    const float x0 = 0.003f * w, bw = w - 0.006f * w;
    g.setGradientFill ({ white (0), 0.5f * w, y0 - band, whiteB (0x0a), 0.5f * w, y0, false });
    fillGradientRect (g, { x0, y0 - band, bw, band });
    g.setGradientFill ({ whiteB (0x0a), 0.5f * w, y0, white (0), 0.5f * w, y0 + band, false });
    fillGradientRect (g, { x0, y0, bw, band });
    g.setColour (whiteB (0x06));
    fillColourRect (g, { x0, y0 - 1.0f, bw, 2.0f });
}

void drawLeftColumn (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps)
{
    const float t = v.t;
    const juce::Rectangle<float> P (16, 48, 380, 340);
    {
        // Three soft light clouds inside the panel, each a radial glow.
        struct Cloud { float cx, cy, r; juce::Colour c; };
        const Cloud clouds[] = {
            { 206 + 50 * std::sin (0.07f * t), 200 + 25 * std::cos (0.05f * t), 100, white (0.06f + 0.02f * std::sin (0.12f * t)) },
            { 206 - 40 * std::cos (0.09f * t), 250 + 20 * std::sin (0.06f * t), 80, white (0.045f + 0.015f * std::cos (0.1f * t)) },
            { 206 + 20 * std::cos (0.04f * t), 130 + 30 * std::sin (0.08f * t), 90, alpha (juce::Colour (0xffff8c28), 0.025f + 0.01f * std::sin (0.15f * t)) },
        };
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (P.getX() * v.s, (P.getY() - 32.0f) * v.s, P.getWidth() * v.s, P.getHeight() * v.s)
                                .toNearestInt());
        for (size_t i = 0; i < 3; ++i)
            drawGlow (g, v, ps, m.cloudGlows[i], clouds[i].cx, clouds[i].cy, clouds[i].r, clouds[i].c);
    }

    // The perspective grid only breathes: drawn once at full strength, laid
    // on at the breath's opacity.
    const float p = 0.5f + 0.5f * std::sin (0.3f * t);
    const float b = 0.8f + 0.2f * p;
    drawPiece (g, v, ps, m.leftGrid, { 20, 130, 372, 254 }, 1, [&v] (juce::Graphics& lg)
    {
        const float lw = px (v, 0.5f);
        for (int i = 0; i <= 13; ++i)
        {
            const float f = std::pow ((float) i / 13.0f, 1.8f);
            const float gg = 0.08f + 0.92f * f;
            lg.setColour (white (0.04f + 0.05f * f));
            line (lg, 206 - 180 * gg, 140 + 238 * f, 206 + 180 * gg, 140 + 238 * f, lw);
        }
        for (int i = 0; i <= 15; ++i)
        {
            const float u = (float) i / 15.0f;
            lg.setColour (white (0.04f + 0.03f * std::abs (u - 0.5f)));
            line (lg, 206, 140, 26 + 360 * u, 378, lw);
        }
    }, b);

    inUnits (g, v.s, [&]
    {
        g.setColour (white (0.2f + 0.05f * p));
        line (g, 31, 140, 381, 140, px (v, 0.8f));

        const float barY = 48.0f + px (v, std::fmod (4.0f * t, 346.0f * v.s) - 3.0f);
        g.setColour (whiteB (0x05));
        fillColourRect (g, { 16.0f, barY, 380.0f, 3.0f });
    });
}

void drawTiles (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps)
{
    using namespace delaypage;
    const float t = v.t, W = kTileWidth, H = kTileHeight;
    for (int k = 0; k < kNumTiles; ++k)
    {
        const auto place = tilePlace (v, k);
        const int kind = place.kind;
        const float x = place.x, y = place.y;
        if (x < -1000.0f)
            continue;
        // All of a tile, its halo, lock and solo mark lie within 30 units of its body.
        const auto reach = juce::Rectangle<float> (x - 30, y - 30, W + 60, H + 60).transformedBy (unitTransform (v.s))
                               .getSmallestIntegerContainer();
        if (! g.clipRegionIntersects (reach))
            continue;
        // The framework builds each shape's coverage over every row of the
        // clip: clipped to the tile's reach, a stroke or rounded fill of the
        // tile costs its own rows, not the page's (the same pixels).
        juce::Graphics::ScopedSaveState tileClip (g);
        g.reduceClipRegion (reach.expanded (2));
        const juce::Colour C (stageColour (kind));
        const bool off = v.disabled[(size_t) kind];
        const bool locked = v.locked[(size_t) kind];
        const float dim = off ? 0.25f : 1.0f;
        float d = v.chainSweep - (float) (k + 4) / 11.0f;
        if (d < -0.5f) d += 1.0f;
        if (d > 0.5f) d -= 1.0f;
        const float hl = std::exp (-200.0f * d * d) * dim;

        juce::String value;
        if (kind == 0) value = juce::String ((int) v.satReal) + "%";
        else if (kind == 3) value = juce::String ((int) v.duckReal) + "%";
        else if (kind == 2) value = "EQ";
        else if (kind == 5) value = rangeName (v.rangeDisp);

        // The tile's still parts: body, border, title, value and grip. They
        // move only with the passing pulse (hl), so away from it they come
        // from the tile's image.
        auto still = [&] (juce::Graphics& tg, float light)
        {
            tg.setGradientFill ({ alpha (C, (0.22f + 0.14f * light) * dim), x + W / 2, y + 0.6f * H,
                                  alpha (C, 0.03f * dim), x + W / 2 + 0.6f * H, y + 0.6f * H, true });
            {
                // The radial gradient's distances several pixels at a time
                // (the renderer's arithmetic) where DirectFill reproduces it.
                juce::Path body;
                body.addRoundedRectangle (juce::Rectangle<float> { x, y, W, H }, 6);
                if (! KeptRadialFill (tg).fillRadialPathKept (body, m.litBody[(size_t) k]))
                    fillPathExactOrTight (tg, body);
            }

            tg.setColour (alpha (locked ? juce::Colour (0xffffcc44) : C, (0.45f + 0.45f * light) * dim));
            if (off)
            {
                const float one = px (v, 1);
                for (float i = 0; x + i * 8 < x + W; i += 1)
                {
                    tg.fillRect (x + i * 8, y, 4.0f, one);
                    tg.fillRect (x + i * 8, y + H - one, 4.0f, one);
                }
                for (float j = 0; y + j * 8 < y + H; j += 1)
                {
                    tg.fillRect (x, y + j * 8, one, 4.0f);
                    tg.fillRect (x + W - one, y + j * 8, one, 4.0f);
                }
            }
            else
            {
                drawRoundedRectangleExactOrTight (tg, { x, y, W, H }, 6, px (v, 1.0f + 0.6f * light));
            }

            // The tile's lines of text fit their boxes (as text() would draw
            // them, without shortening), the same every paint: their glyphs kept.
            tg.setFont (font (8.6f, true));
            tg.setColour (alpha (C, 0.95f * dim));
            CachedText::draw (tg, stageName (kind), { x, y + 6, W, 12 }, juce::Justification::centred);

            // The value and the grip lie below the trace: drawing them before it changes nothing.
            if (value.isNotEmpty())
            {
                tg.setFont (font (16, true));
                tg.setColour (white (0.96f * dim));
                CachedText::draw (tg, value, { x, y + H - 42, W, 24 }, juce::Justification::centred);
            }
            // The grip's dots stay put whatever the light: kept.
            tg.setColour (alpha (C, 0.5f * dim));
            KeptShapes::fillEllipse (tg, { x + W / 2 - 3, y + H - 12, 2.2f, 2.2f });
            KeptShapes::fillEllipse (tg, { x + W / 2 + 3, y + H - 12, 2.2f, 2.2f });
        };

        // Below this the pulse changes the tile by less than a step of colour.
        if (hl < 0.004f)
        {
            drawPiece (g, v, ps, m.tileBody[(size_t) k], { x - 2, y - 2, W + 4, H + 4 },
                       keyOf ({ (double) kind, off ? 1.0 : 0.0, locked ? 1.0 : 0.0, (double) value.hashCode64() }),
                       [&] (juce::Graphics& tg) { still (tg, 0.0f); });
        }
        else
        {
            inUnits (g, v.s, [&]
            {
                if (hl > 0.2f)
                {
                    g.setColour (alpha (C, 0.18f * hl));
                    fillColourRect (g, { x - 8, y - 8, W + 16, H + 16 });
                    g.setColour (alpha (C, 0.09f * hl));
                    fillColourRect (g, { x - 18, y - 18, W + 36, H + 36 });
                    g.setColour (alpha (C, 0.04f * hl));
                    fillColourRect (g, { x - 30, y - 30, W + 60, H + 60 });
                }
                still (g, hl);
            });
        }

        inUnits (g, v.s, [&]
        {
            const float ix = x + 7, iy = y + 22, iw = W - 14, ih = 0.4f * H, mid = iy + ih / 2;
            if (kind == 2)
            {
                for (int i = 0; i <= 10; ++i)
                {
                    const float u = ((float) i + 0.5f) / 11.0f;
                    const float env = std::exp (-juce::square (u - 0.45f) / 0.09f);
                    const float a = 0.6f + 0.4f * std::sin (2 * t + 0.9f * (float) i);
                    const float hf = juce::jlimit (0.05f, 1.0f, a * (0.25f + 0.75f * env));
                    const float bw = 0.55f * iw / 11.0f, bh = 0.9f * hf * ih, bx = ix + u * iw - bw / 2;
                    g.setColour (alpha (bright (C, 1.4f), (0.22f + 0.2f * env) * dim));
                    fillRoundedRectangleExactOrTight (g, { bx - 1.6f, iy + ih - bh - 1.6f, bw + 3.2f, bh + 3.2f }, px (v, 2.2f));
                    g.setColour (alpha (bright (C, 1.3f), (0.6f + 0.4f * env) * dim));
                    fillRoundedRectangleExactOrTight (g, { bx, iy + ih - bh, bw, bh }, px (v, 1));
                }
            }
            else
            {
                auto yAt = [&] (float u)
                {
                    switch (kind)
                    {
                        case 0: return mid - 0.45f * ih * std::tanh ((1.6f + 5.0f * v.sat) * std::sin (9 * u + 1.4f * t));
                        case 3:
                        {
                            const float c = 0.5f + 0.5f * std::cos (juce::MathConstants<float>::twoPi * (0.6f * t + 2.5f * u));
                            return mid + 0.45f * ih * (0.4f + 0.5f * v.duck) * c * c * c;
                        }
                        case 5: return mid - 0.42f * ih * std::sin (t + 4 * u);
                        default: return mid;
                    }
                };
                std::array<juce::Point<float>, 45> trace;
                for (int i = 0; i <= 44; ++i)
                {
                    const float u = (float) i / 44.0f;
                    trace[(size_t) i] = { ix + u * iw, yAt (u) };
                }
                auto stroke = [&g, &trace] (float width)
                {
                    strokePolylineExact (g, trace.data(), (int) trace.size(), { width, juce::PathStrokeType::curved, juce::PathStrokeType::butt });
                };
                g.setColour (alpha (bright (C, 1.5f), 0.16f * dim));
                stroke (5.5f);
                g.setColour (alpha (bright (C, 1.8f), 0.35f * dim));
                stroke (3.0f);
                g.setColour (alpha (bright (C, 2.1f), 0.78f * dim));
                stroke (1.5f);
                g.setColour (white (0.55f * dim));
                stroke (0.8f);
                if (kind == 5)
                {
                    const float p = 0.5f + 0.5f * std::sin (0.7f * t);
                    g.setColour (alpha (C, 0.3f * dim));
                    disc (g, ix + p * iw, yAt (p), 8);
                    g.setColour (white (0.95f * dim));
                    disc (g, ix + p * iw, yAt (p), 4);
                }
            }

            if (locked)
            {
                const float ax = x + W - 6, ay = y - 4;
                g.setColour (juce::Colour (0x1fffcc44));
                fillEllipseExactOrTight (g, { ax - 4, ay - 2, 16, 18 });
                g.setColour (juce::Colour (0xd9ffcc44));
                fillRoundedRectangleExactOrTight (g, { ax, ay + 5, 10, 8 }, px (v, 1.5f));
                drawRoundedRectangleExactOrTight (g, { ax + 2, ay + 1, 6, 6 }, 3, px (v, 1.5f));
                g.fillRect (ax + 1.5f, ay + 5, 7.0f, 2.0f);
                g.setColour (juce::Colour (0xff1a1400));
                fillEllipseExactOrTight (g, { ax + 3.5f, ay + 7.5f, 3, 3 });
                g.setColour (juce::Colour (0x80ffee88));
                drawRoundedRectangleExactOrTight (g, { ax + px (v, 0.5f), ay + 5.5f, 9, 7 }, px (v, 1.5f), px (v, 0.5f));
            }
            if (v.soloKind == kind)
            {
                const float bx = x - 3, by = y - 4;
                g.setColour (whiteB (0x26));
                fillEllipseExactOrTight (g, { bx - 2, by - 1, 14, 14 });
                g.setColour (C.withAlpha ((juce::uint8) 0xe6));
                fillRoundedRectangleExactOrTight (g, { bx, by, 10, 10 }, 2);
                g.setFont (font (7, true));
                g.setColour (whiteB (0xf2));
                text (g, "S", bx, by, 10, 10);
            }
        });
    }

    if (g.clipRegionIntersects (juce::Rectangle<float> (16, 364, 380, 18).transformedBy (unitTransform (v.s)).getSmallestIntegerContainer()))
        inUnits (g, v.s, [&]
        {
            g.setFont (font (9.5f, false));
            g.setColour (whiteB (0x8c));
            text (g, chainCaption (v.order), 16, 366, 380, 14);
        });
}

void drawSweeps (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m)
{
    g.setColour (accentB (0x06));
    fillColourRect (g, { 21.0f, 58.0f + 320.0f * fract (0.15f * v.t), 370.0f, 8.0f });

    // y_c is a position in pixels of the paint frame; here in units.
    const float yc = fract (0.05f * v.t) * (float) v.height / v.s;
    // Near the top or the bottom the band crosses the rounded corners: only
    // there does it need the page's outline as its clip.
    juce::Graphics::ScopedSaveState outlineState (g);
    {
        const float corner = 0.003f * (float) v.width + 0.045f * (float) v.height;
        const float top = (yc - 50.0f - 32.0f) * v.s, bottom = (yc + 50.0f - 32.0f) * v.s;
        if (top < corner || bottom > (float) v.height - corner)
        {
            auto outline = pageOutline (v);
            outline.applyTransform (unitTransform (v.s).inverted());
            m.sweepOutlineClip.reduce (g, outline);
        }
    }
    {
        juce::ColourGradient grad (black (0), 0, yc - 50, black (0), 0, yc + 50, false);
        grad.addColour (0.3, accentB (0x05));
        grad.addColour (0.5, juce::Colour (0x0affc878));
        grad.addColour (0.7, accentB (0x05));
        g.setGradientFill (grad);
        fillGradientRect (g, { 0.0f, yc - 50, (float) v.width / v.s, 100.0f });
    }
    g.setColour (juce::Colour (0x0fffc878));
    fillColourRect (g, { 0.0f, yc - px (v, 0.5f), (float) v.width / v.s, px (v, 1) });

    static constexpr float zones[13][4] = { { 16, 48, 380, 340 }, { 404, 48, 250, 50 }, { 404, 108, 250, 80 },
                                            { 404, 198, 250, 46 }, { 404, 352, 122, 70 }, { 532, 352, 122, 70 },
                                            { 404, 432, 250, 204 }, { 16, 398, 186, 58 }, { 208, 398, 186, 58 },
                                            { 16, 466, 380, 68 }, { 16, 544, 186, 110 }, { 210, 544, 186, 110 },
                                            { 404, 508, 250, 146 } };
    for (const auto& z : zones)
        if (yc > z[1] && yc < z[1] + z[3])
        {
            const auto c = alpha (accent(), juce::jmax (0.0f, 1.0f - std::abs (yc - (z[1] + z[3] / 2)) / (z[3] / 2)) * 0.035f);
            if (c.getAlpha() == 0)
                continue;   // too faint to change a pixel
            g.setColour (c);
            fillColourRect (g, { z[0], z[1], z[2], z[3] });
        }
}

void drawBorderAndTexture (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m)
{
    const float W = (float) v.width, H = (float) v.height, s = v.s;
    const float q = 0.5f + 0.5f * std::sin (v.t);
    // The glow reaches 12 units in from the edges (20 in the corners).
    const int edge = (int) std::ceil (12.0f * s) + 2;
    const auto bounds = juce::Rectangle<int> (0, 0, v.width, v.height);
    if (g.clipRegionIntersects (bounds.withHeight (edge)) || g.clipRegionIntersects (bounds.withTrimmedTop (v.height - edge))
        || g.clipRegionIntersects (bounds.withWidth (edge)) || g.clipRegionIntersects (bounds.withTrimmedLeft (v.width - edge)))
    {
        juce::Graphics::ScopedSaveState outlineState (g);
        m.borderOutlineClip.reduce (g, pageOutline (v));
        // The widest glow is faint enough to round to clear at the pulse's
        // low: a clear fill changes no pixel.
        const auto faint = alpha (accent(), 0.02f * q);
        g.setColour (faint);
        if (faint.getAlpha() != 0)
            drawRoundedRectangleRepeatingRows (g, { -4 * s, -4 * s, W + 8 * s, H + 8 * s }, 22 * s, 16 * s + 10 * s * q);
        g.setColour (alpha (accent(), 0.04f + 0.06f * q));
        drawRoundedRectangleRepeatingRows (g, { -s, -s, W + 2 * s, H + 2 * s }, 19 * s, 6 * s + 6 * s * q);
        g.setColour (alpha (accent(), 0.12f + 0.35f * q));
        drawRoundedRectangleRepeatingRows (g, { s, s, W - 2 * s, H - 2 * s }, 18 * s, 1.2f + 0.8f * q);
    }
    // Specks: a pattern that stays for 1/18 s and differs per panel.
    const int tick = (int) (18.0 * v.grainMs / 1000.0);
    for (const auto& r : texturedPanels)
    {
        const float x = r[0] * s, y = (r[1] - 32.0f) * s, w = r[2] * s, h = r[3] * s;
        if (! g.clipRegionIntersects (juce::Rectangle<float> (x, y, w, h).getSmallestIntegerContainer()))
            continue;
        const int n = juce::jlimit (30, 340, (int) (w * h / 500.0f));
        // Wrapping arithmetic: the clock makes `tick` large.
        juce::Random rng ((juce::int64) (int) ((juce::uint32) (int) (7 * x) + 9781u * (juce::uint32) tick));
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (x + 1.5f, y + 1.5f, juce::jmax (w - 3, 0.0f), juce::jmax (h - 3, 0.0f)).toNearestInt());
        // Straight into the software renderer's image where it allows (the
        // Graphics' state does not change within the loop).
        DirectBlit direct (g);
        for (int i = 0; i < n; ++i)
        {
            const float u1 = rng.nextFloat(), u2 = rng.nextFloat(), u3 = rng.nextFloat(), u4 = rng.nextFloat();
            const auto colour = (u3 < 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.05f + 0.06f * u4);
            const juce::Rectangle<float> speck (x + u1 * w, y + u2 * h, s, s);
            if (! direct.fillColourRect (speck, colour))
            {
                g.setColour (colour);
                g.fillRect (speck);
            }
        }
    }
}

namespace
{
HousingStyle housingStyle (const DelayView& v, const DelayPaintMemory& m, float bloom)
{
    HousingStyle style;
    style.colour = juce::Colour (0xffff8c3a);
    style.time = v.clock;
    style.drawRim = true;
    style.tintRim = true;
    style.chasePhase = -1.0f;
    style.cutout = m.modePanelRect.translated (0.0f, -32.0f * v.s).toType<int>();
    style.innerGlow = 1.0f;
    style.outerGlow = bloom;
    style.hazeOpacity = 0.1f;
    style.statusLed = false;
    return style;
}

// Lays `over` on `layer` where it has any ink, as the renderer blends an
// image drawn at full opacity: over clear pixels such a drawing leaves its
// own pixels, so drawn on its own and laid over later it gives the same ones.
void blendOver (juce::Image::BitmapData& layer, juce::Rectangle<int> at, const juce::Image& over)
{
    const juce::Image::BitmapData from (over, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < at.getHeight(); ++y)
    {
        auto* d = reinterpret_cast<juce::PixelARGB*> (layer.getPixelPointer (at.getX(), at.getY() + y));
        const auto* s = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (y));
        for (int x = 0; x < at.getWidth(); ++x)
            if (s[x].getAlpha() != 0)
                d[x].blend (s[x]);
    }
}

// The housing layer before its outer glow (the panels' scan lines under the
// housing drawn without glow and frame) and the frame alone, in the rows of
// `rows`: its shapes and pictures land on each pixel alike whatever the clip,
// so rows drawn apart hold the pixels of the whole.
void drawHousingBase (const DelayView& v, DelayPaintMemory& m, float ps, juce::Image& base, juce::Image& rim,
                      juce::Rectangle<int> rows)
{
    const juce::Rectangle<float> area { 0.0f, 0.0f, (float) v.width, (float) v.height };
    const auto frame = imageFrame ({}, ps, v.phase);
    const auto style = housingStyle (v, m, 0.0f);
    {
        juce::Graphics hg (base);
        hg.reduceClipRegion (rows);
        hg.addTransform (frame);
        drawPanelScanLines (hg, v);
        auto bare = style;
        bare.drawRim = false;
        drawEngineHousing (hg, area, m.housing, bare);
    }
    juce::Graphics rg (rim);
    rg.reduceClipRegion (rows);
    rg.addTransform (frame);
    lm::drawHousingRim (rg, area, style.colour, m.housing, style.tintRim, style.chasePhase);
}

bool aheadHousingFits (const DelayView& v, const DelayPaintMemory& m, float ps)
{
    return m.aheadHousingBase.isValid() && m.aheadHousingWidth == v.width && m.aheadHousingHeight == v.height
           && m.aheadHousingScale == ps && m.aheadHousingPhase == v.phase;
}

// A third of the rows of the housing before its outer glow, drawn ahead.
void drawHousingBaseBand (const DelayView& v, DelayPaintMemory& m, float ps)
{
    const float s = v.s;
    m.modePanelRect = { 404 * s, 198 * s, 250 * s, 150 * s };
    if (m.housingLayer.isValid() && ! m.housingBand.empty())
        return;   // the housing is made already
    const int iw = juce::jmax (1, juce::roundToInt ((float) v.width * ps)) + phaseRoom (v.phase.x);
    const int ih = juce::jmax (1, juce::roundToInt ((float) v.height * ps)) + phaseRoom (v.phase.y);
    if (! aheadHousingFits (v, m, ps))
    {
        m.aheadHousingBase = juce::Image (juce::Image::ARGB, iw, ih, true);
        m.aheadHousingRim = juce::Image (juce::Image::ARGB, iw, ih, true);
        m.aheadHousingWidth = v.width;
        m.aheadHousingHeight = v.height;
        m.aheadHousingScale = ps;
        m.aheadHousingPhase = v.phase;
        m.aheadHousingRows = 0;
    }
    constexpr int bands = 3;
    const int top = m.aheadHousingRows, bottom = juce::jmin (ih, top + (ih + bands - 1) / bands);
    if (bottom <= top)
        return;
    drawHousingBase (v, m, ps, m.aheadHousingBase, m.aheadHousingRim, { 0, top, iw, bottom - top });
    m.aheadHousingRows = bottom;
}

// The panels' scan lines and the housing depend on the size, the pixel
// scale and the bloom only: one layer. The bloom shows only in the housing's
// outer glow, in a band along the page's edges that the frame is drawn over
// last; so the layer is put together from the rest drawn without glow and
// frame, the glow and the frame drawn alone, and when the bloom moves only
// the band's pixels are put together again.
void ensureHousing (const DelayView& v, DelayPaintMemory& m, float ps)
{
    const float W = (float) v.width, H = (float) v.height, s = v.s;
    m.modePanelRect = { 404 * s, 198 * s, 250 * s, 150 * s };
    const float bloom = std::round (v.bloom * 32.0f) / 32.0f;
    if (m.housingLayer.isValid() && std::abs (m.housingBloom - bloom) <= 0.001f)
        return;
    const juce::Rectangle<float> area { 0.0f, 0.0f, W, H };
    const auto frame = imageFrame ({}, ps, v.phase);
    const auto style = housingStyle (v, m, bloom);
    if (m.wholeHousing)
    {
        m.housingBand.clear();
        m.housingLayer = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (W * ps)) + phaseRoom (v.phase.x),
                                      juce::jmax (1, juce::roundToInt (H * ps)) + phaseRoom (v.phase.y), true);
        juce::Graphics hg (m.housingLayer);
        hg.addTransform (frame);
        drawPanelScanLines (hg, v);   // the panels' scan lines lie under the housing
        drawEngineHousing (hg, area, m.housing, style);
    }
    else if (! m.housingLayer.isValid() || m.housingBand.empty())
    {
        const int iw = juce::jmax (1, juce::roundToInt (W * ps)) + phaseRoom (v.phase.x);
        const int ih = juce::jmax (1, juce::roundToInt (H * ps)) + phaseRoom (v.phase.y);
        juce::Image rim;
        if (aheadHousingFits (v, m, ps) && m.aheadHousingRows >= ih)
        {
            m.housingLayer = m.aheadHousingBase;   // drawn ahead, band by band
            rim = m.aheadHousingRim;
        }
        else
        {
            m.housingLayer = juce::Image (juce::Image::ARGB, iw, ih, true);
            rim = juce::Image (juce::Image::ARGB, iw, ih, true);
            drawHousingBase (v, m, ps, m.housingLayer, rim, m.housingLayer.getBounds());
        }
        m.aheadHousingBase = m.aheadHousingRim = {};
        m.aheadHousingRows = 0;
        juce::RectangleList<int> band;
        for (const auto& r : lm::outerGlowBand (W, H))
            band.add (r.transformedBy (frame).getSmallestIntegerContainer().expanded (1).getIntersection (m.housingLayer.getBounds()));
        m.housingBand.clear();
        for (const auto& r : band)
            m.housingBand.push_back ({ r, m.housingLayer.getClippedImage (r).createCopy(), rim.getClippedImage (r).createCopy() });
        {
            juce::Graphics hg (m.housingLayer);
            hg.addTransform (frame);
            lm::drawHousingOuterGlow (hg, area, style.colour, bloom);
        }
        juce::Image::BitmapData to (m.housingLayer, juce::Image::BitmapData::readWrite);
        blendOver (to, m.housingLayer.getBounds(), rim);
    }
    else
    {
        for (const auto& piece : m.housingBand)
        {
            juce::Image::BitmapData to (m.housingLayer, juce::Image::BitmapData::writeOnly);
            const juce::Image::BitmapData from (piece.base, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < piece.area.getHeight(); ++y)
                std::memcpy (to.getPixelPointer (piece.area.getX(), piece.area.getY() + y), from.getLinePointer (y),
                             (size_t) piece.area.getWidth() * (size_t) to.pixelStride);
        }
        {
            juce::Graphics hg (m.housingLayer);
            hg.addTransform (frame);
            lm::drawHousingOuterGlow (hg, area, style.colour, bloom);
        }
        juce::Image::BitmapData to (m.housingLayer, juce::Image::BitmapData::readWrite);
        for (const auto& piece : m.housingBand)
            blendOver (to, piece.area, piece.rim);
    }
    m.housingBloom = bloom;
    m.housingInk = inkedTiles (m.housingLayer);
}
}

namespace
{
// `rows` more rows of the haze's picture at the size the housing draws it,
// once the haze is decoded (it is otherwise left to the housing's first drawing).
void prepareHazePictureRows (const DelayView& v, int rows)
{
    if (lm::housingLayerBandsLeft (lm::HousingLayer::haze) == 0)
        lmPrepareScaledRows (lm::housingLayer (lm::HousingLayer::haze), (float) v.width, (float) v.height, rows);
}
}

namespace
{
// Runs the painters of one part of the page (`step` as prepareFirstPaint's) on
// a scratch pixel, so that the pieces they keep in images (the left column's
// glows and grid, the tiles' bodies, the mode panel's window and texts, the
// bend panel's and the EQ's pieces) are made as the page's paint would make
// them, at the page's grid phase. The pixel is clipped away (for the tiles,
// it is put on each tile in turn, which they look for before drawing): only
// the pieces' own images are painted. What the painters move along from paint
// to paint (the mode's switch clock, the bend panel's light, the saturation
// trails, the EQ's smoothed spectrum) is put back as it was.
void preparePieces (const DelayView& v, DelayPaintMemory& m, float ps, int step)
{
    const auto satTrails = m.satTrails;
    const auto eqSpecSmooth = m.eqSpecSmooth, eqSpecPeak = m.eqSpecPeak;
    const bool satTrailsFilled = m.satTrailsFilled;
    const float bendPanelLight = m.bendPanelLight;
    const int modeShown = m.modeShown, modePrevious = m.modePrevious;
    const double modeSwitchMs = m.modeSwitchMs;

    juce::Image scratch (juce::Image::ARGB, 1, 1, true);
    if (step == 13)
    {
        for (int k = 0; k < delaypage::kNumTiles; ++k)
        {
            const auto place = tilePlace (v, k);
            if (place.x < -1000.0f)
                continue;
            // The scratch pixel on the tile's centre (component pixels).
            const auto centre = juce::Point<float> (place.x + 0.5f * delaypage::kTileWidth, place.y + 0.5f * delaypage::kTileHeight)
                                    .transformedBy (unitTransform (v.s));
            juce::Graphics g (scratch);
            g.addTransform (juce::AffineTransform::translation (-std::floor (centre.x), -std::floor (centre.y)).scaled (ps));
            drawTiles (g, v, m, ps);
        }
    }
    else
    {
        juce::Graphics g (scratch);
        g.addTransform (juce::AffineTransform::scale (ps));
        g.reduceClipRegion (juce::Rectangle<int>());
        if (step == 9)
            drawLeftColumn (g, v, m, ps);
        else if (step == 10)
            drawModePanel (g, v, m, ps);
        else if (step == 11)
            drawPitchBend (g, v, m, ps);
        else
            drawFeedbackEq (g, v, m, ps);
    }

    m.satTrails = satTrails;
    m.eqSpecSmooth = eqSpecSmooth;
    m.eqSpecPeak = eqSpecPeak;
    m.satTrailsFilled = satTrailsFilled;
    m.bendPanelLight = bendPanelLight;
    m.modeShown = modeShown;
    m.modePrevious = modePrevious;
    m.modeSwitchMs = modeSwitchMs;
}
}

void prepareFirstPaint (const DelayView& v, DelayPaintMemory& m, float ps, int step)
{
    if (v.width <= 0 || v.height <= 0 || ! (ps > 0.0f))
        return;
    if (step >= 9 && step <= 13)
        preparePieces (v, m, ps, step);
    else if (step == 3)
        ensureLayers (v, m, ps, 1);
    else if (step == 8)
        ensureLayers (v, m, ps, 0, true);
    else if (step == 0)
        ensureLayers (v, m, ps);
    else if (step == 5)
    {
        // The housing's pictures taken up (drawing it at no size), then a
        // third of the rows of its re-hued frame, handed over once all are done.
        juce::Image pixel (juce::Image::ARGB, 1, 1, true);
        juce::Graphics pg (pixel);
        const auto style = housingStyle (v, m, 0.0f);
        drawEngineHousing (pg, {}, m.housing, style);
        auto& h = m.housing;
        const float hue = style.colour.getHue();
        if (! h.rimImage.isValid() || (h.tintedRimImage.isValid() && std::abs (hue - h.cachedRimHue) <= 0.01f))
            return;
        if (! m.aheadTintedRim.isValid())
        {
            m.aheadTintedRim = h.rimImage.createCopy();
            m.aheadTintedRows = 0;
        }
        const int rows = m.aheadTintedRim.getHeight();
        const int bottom = juce::jmin (rows, m.aheadTintedRows + (rows + 2) / 3);
        lm::rehueRimRows (m.aheadTintedRim, style.colour, m.aheadTintedRows, bottom);
        m.aheadTintedRows = bottom;
        if (bottom < rows)
            return;
        lmInvalidateScaled (h.tintedRimImage);
        h.tintedRimImage = m.aheadTintedRim;
        h.cachedRimHue = hue;
        m.aheadTintedRim = {};
        m.aheadTintedRows = 0;
    }
    else if (step == 1)
    {
        // The pictures the housing is drawn from (its rim re-hued, its
        // layers at their drawn size), made by drawing it into one pixel,
        // what is left of the haze's made ahead (step 6) finished first.
        const float s = v.s;
        m.modePanelRect = { 404 * s, 198 * s, 250 * s, 150 * s };
        prepareHazePictureRows (v, 1 << 20);
        juce::Image pixel (juce::Image::ARGB, 1, 1, true);
        juce::Graphics pg (pixel);
        pg.addTransform (imageFrame ({}, ps, v.phase));
        drawEngineHousing (pg, { 0.0f, 0.0f, (float) v.width, (float) v.height }, m.housing,
                           housingStyle (v, m, std::round (v.bloom * 32.0f) / 32.0f));
    }
    else if (step == 6)
        prepareHazePictureRows (v, (juce::jmax (1, v.height) + 1) / 2);
    else if (step == 4)
        drawHousingBaseBand (v, m, ps);
    else if (m.layersWhole && m.backLayer.isValid())
        ensureHousing (v, m, ps);
}

void paintPage (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps)
{
    const float s = v.s;
    m.panelCount = 0;
    for (const auto& r : texturedPanels)
        m.panelRects[(size_t) m.panelCount++] = { r[0] * s, r[1] * s, r[2] * s, r[3] * s };
    m.modePanelRect = { 404 * s, 198 * s, 250 * s, 150 * s };

    ensureLayers (v, m, ps);
    // Whether an area (design units) meets the region being painted: the parts
    // wholly outside it are not drawn.
    auto visible = [&g, s] (juce::Rectangle<float> area)
    {
        return g.clipRegionIntersects (area.transformedBy (unitTransform (s)).expanded (2.0f).getSmallestIntegerContainer());
    };
    {
        // The back layer carries the page's rounded outline. The live parts
        // that reach the rounded corners clip themselves to it; the rest stay
        // inside a plain rectangle (a path clip would slow every fill).
        juce::Graphics::ScopedSaveState clipState (g);
        drawSplit (g, m.backLayer, m.backOpaque, m.backOpaqueTiles, m.backRestTiles, {}, ps, v.phase);
        g.reduceClipRegion (pageOutline (v).getBounds().getSmallestIntegerContainer());
        drawBackdropMoving (g, v);

        // The painters draw in the paint frame; the cached pieces between
        // them are drawn from the component frame.
        drawLeftColumn (g, v, m, ps);
        drawTiles (g, v, m, ps);
        if (visible (juce::Rectangle<float> (404, 108, 250, 80)))
            inUnits (g, s, [&] { drawTimePanel (g, v); });
        drawModePanel (g, v, m, ps);
        inUnits (g, s, [&] { drawSaturation (g, v, m); });
        inUnits (g, s, [&] { drawDucking (g, v); });
        if (visible (juce::Rectangle<float> (404, 48, 250, 50)))
            inUnits (g, s, [&] { drawWetDry (g, v); });
        drawPitchBend (g, v, m, ps);
        drawFeedbackEq (g, v, m, ps);
        blitAt (g, m.frontLayer, m.frontOrigin, ps, v.phase, 1.0f, &m.frontInk);
        const bool presetsShown = visible (juce::Rectangle<float> (24, 52, 364, 108));
        const bool buttonsShown = visible (juce::Rectangle<float> (26, 110, 360, 28));
        inUnits (g, s, [&]
        {
            if (presetsShown)
                drawPresetBar (g, v);
            if (buttonsShown)
                drawActionButtons (g, v);
            drawSweeps (g, v, m);
        });
        drawBorderAndTexture (g, v, m);
    }

    ensureHousing (v, m, ps);
    // Over its tiles with ink only: the mode screen's cutout stays clear.
    blitAt (g, m.housingLayer, {}, ps, v.phase, 1.0f, &m.housingInk);
}
}
}
