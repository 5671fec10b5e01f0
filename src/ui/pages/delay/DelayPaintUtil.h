#pragma once

#include "ui/draw/CachedText.h"
#include "ui/draw/DeviceGrid.h"
#include "ui/draw/DirectBlit.h"
#include "ui/draw/InkTiles.h"
#include "ui/draw/ExactTableFill.h"
#include "ui/look/Fonts.h"
#include "ui/pages/delay/DelayLayout.h"
#include "ui/pages/delay/DelayPaint.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// Small shared pieces of the DELAY page's painters. The painters draw in
// design units (the Graphics carries the page scale), so a length given in
// pixels is divided by the scale.
namespace lm::delaypaint::util
{
inline constexpr juce::uint32 kAccent = 0xffff8c3a;

inline juce::Colour accent() noexcept { return juce::Colour (kAccent); }
inline float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
inline float fract (float v) noexcept { return v - std::floor (v); }
inline double fractD (double v) noexcept { return v - std::floor (v); }
inline juce::Colour alpha (juce::Colour c, float a) noexcept { return c.withAlpha (clamp01 (a)); }
inline juce::Colour white (float a) noexcept { return alpha (juce::Colours::white, a); }
inline juce::Colour black (float a) noexcept { return alpha (juce::Colours::black, a); }
inline juce::Colour whiteB (int a) noexcept { return juce::Colours::white.withAlpha ((juce::uint8) a); }
inline juce::Colour blackB (int a) noexcept { return juce::Colours::black.withAlpha ((juce::uint8) a); }
inline juce::Colour accentB (int a) noexcept { return accent().withAlpha ((juce::uint8) a); }
inline juce::Colour bright (juce::Colour c, float k) noexcept { return c.withMultipliedBrightness (k); }

// A pixel length in design units.
inline float px (const DelayView& v, float pixels) noexcept { return pixels / (v.s > 0.0f ? v.s : 1.0f); }

// The kind of stage in chain slot `slot`, and where its tile stands: where
// the user dragged it, or in the default row before the tiles were placed.
struct TilePlace
{
    int kind;
    float x, y;
};
inline TilePlace tilePlace (const DelayView& v, int slot) noexcept
{
    const int kind = juce::jlimit (0, 5, v.order[(size_t) slot]);
    return { kind, v.tilesInit ? v.tileX[(size_t) kind] : delaypage::tileLeft (slot),
             v.tilesInit ? v.tileY[(size_t) kind] : delaypage::kTileTop };
}

// The Inter font of size n design units (the Graphics scales it).
inline juce::Font font (float n, bool bold) { return inter (n, bold); }

// As g.drawText (s, ..., j, true): the page draws the same lines frame after
// frame, so their glyphs are kept (CachedText).
inline void text (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
                  juce::Justification j = juce::Justification::centred)
{
    CachedText::draw (g, s, juce::Rectangle<float> (x, y, w, h), j, true);
}

// A straight stroke with flat ends; level and upright ones are filled as
// rectangles (the same shape, without building a path).
inline void strokeLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    if (y1 == y2)
        g.fillRect (juce::jmin (x1, x2), y1 - thickness * 0.5f, std::abs (x2 - x1), thickness);
    else if (x1 == x2)
        g.fillRect (x1 - thickness * 0.5f, juce::jmin (y1, y2), thickness, std::abs (y2 - y1));
    else
        drawLineExactOrTight (g, { x1, y1, x2, y2 }, thickness);
}

inline void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    strokeLine (g, x1, y1, x2, y2, thickness);
}

inline void disc (juce::Graphics& g, float cx, float cy, float diameter)
{
    fillEllipseExactOrTight (g, { cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter });
}

// Draws a cached layer whose top-left sits at a whole device pixel. `g` is in
// the component frame (scaled by the pixel scale ps only), so the renderer
// copies the image without resampling it: the image was painted `phase` device
// pixels to the right of and below its origin, the page corner's own offset
// from the grid, and is laid that much up and to the left. With `ink` (pixels
// of the image) only those parts are drawn, and of them only the ones in the
// clip: the rest of the image is clear and would blend to the same pixels.
inline void blitAt (juce::Graphics& g, const juce::Image& image, juce::Point<int> origin, float ps, juce::Point<float> phase,
                    float opacity = 1.0f, const juce::RectangleList<int>* ink = nullptr)
{
    if (! image.isValid() || opacity <= 0.0f)
        return;
    const float x = (float) origin.x - phase.x + kGridNudge, y = (float) origin.y - phase.y + kGridNudge;
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (juce::jmin (1.0f, opacity));
    // The parts go straight into the software renderer's image where it
    // allows; what it declines is drawn as below.
    DirectBlit direct (g);
    if (direct.available())
    {
        auto lay = [&] (juce::Rectangle<int> r)
        {
            const auto at = juce::AffineTransform::translation (x + (float) r.getX(), y + (float) r.getY()).scaled (1.0f / ps);
            if (! direct.lay (image, r, at))
                g.drawImageTransformed (image.getClippedImage (r), at);
        };
        if (ink == nullptr)
            lay (image.getBounds());
        else
            for (const auto& r : *ink)
                if (g.clipRegionIntersects ((r.toFloat().translated (x, y) / ps).getSmallestIntegerContainer().expanded (1)))
                    lay (r);
        return;
    }
    if (ink == nullptr)
    {
        g.drawImageTransformed (image, juce::AffineTransform::translation (x, y).scaled (1.0f / ps));
        return;
    }
    for (const auto& r : *ink)
    {
        const auto area = r.toFloat().translated (x, y) / ps;
        if (! g.clipRegionIntersects (area.getSmallestIntegerContainer().expanded (1)))
            continue;
        g.drawImageTransformed (image.getClippedImage (r),
                                juce::AffineTransform::translation (x + (float) r.getX(), y + (float) r.getY()).scaled (1.0f / ps));
    }
}

// Fills a rectangle with the Graphics' gradient (the same pixels as
// g.fillRect): straight into the software renderer's image where it allows.
inline void fillGradientRect (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! DirectBlit (g).fillGradientRect (area))
        g.fillRect (area);
}

// Fills a rectangle with the Graphics' colour (the same pixels as
// g.fillRect): straight into the software renderer's image where it allows.
inline void fillColourRect (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! DirectBlit (g).fillColourRect (area))
        g.fillRect (area);
}

// Splits a cached layer's inked tiles into its opaque ones and the rest, and
// makes the RGB copy drawn over the opaque ones: copying an opaque pixel gives
// what blending it gives, at less cost.
inline void splitOpaque (const juce::Image& image, juce::RectangleList<int>& opaque, juce::RectangleList<int>& rest,
                         juce::Image& opaqueImage)
{
    opaque = opaqueTiles (image);
    rest = inkedTiles (image);
    rest.subtract (opaque);
    opaqueImage = opaque.isEmpty() ? juce::Image() : image.convertedToFormat (juce::Image::RGB);
}

// Draws a layer split by splitOpaque: at full opacity its opaque tiles from
// the RGB copy, the rest blended; laid on fainter, all of it blended.
inline void drawSplit (juce::Graphics& g, const juce::Image& image, const juce::Image& opaqueImage,
                       const juce::RectangleList<int>& opaque, const juce::RectangleList<int>& rest, juce::Point<int> origin,
                       float ps, juce::Point<float> phase, float opacity = 1.0f)
{
    if (opacity >= 1.0f)
    {
        // Straight into the software renderer's image: the opaque tiles copied
        // from the layer itself, the rest blended.
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        DirectBlit direct (g);
        if (direct.available())
        {
            const float x = (float) origin.x - phase.x + kGridNudge, y = (float) origin.y - phase.y + kGridNudge;
            for (const auto* tiles : { &opaque, &rest })
                for (const auto& r : *tiles)
                {
                    const auto at = juce::AffineTransform::translation (x + (float) r.getX(), y + (float) r.getY()).scaled (1.0f / ps);
                    if (! direct.lay (image, r, at, tiles == &opaque))
                        g.drawImageTransformed ((tiles == &opaque && opaqueImage.isValid() ? opaqueImage : image).getClippedImage (r), at);
                }
            return;
        }
    }
    const bool copy = opacity >= 1.0f && opaqueImage.isValid();
    blitAt (g, copy ? opaqueImage : image, origin, ps, phase, opacity, &opaque);
    blitAt (g, image, origin, ps, phase, opacity, &rest);
}

// The transform that paints a cached image whose corner sits at `origin`
// (device pixels of the component frame) with the page's grid phase: `g` of
// the image then draws in component pixels.
inline juce::AffineTransform imageFrame (juce::Point<int> origin, float ps, juce::Point<float> phase) noexcept
{
    return juce::AffineTransform::scale (ps).translated ((float) -origin.x + phase.x, (float) -origin.y + phase.y);
}

// One more pixel across and down when the phase pushes the picture past the image's edge.
inline int phaseRoom (float phase) noexcept { return phase > 0.0f ? 1 : 0; }

// The paint frame: design units scaled by s, shifted up 32 units.
inline juce::AffineTransform unitFrame (float s) noexcept { return juce::AffineTransform::scale (s).translated (0.0f, -32.0f * s); }

// Draws a piece of the page (an area in design units) from its image, painting
// the image first when the key, the area or the pixel scale changed. `fill`
// draws in the paint frame. `g` must be in the component frame (scaled only by
// the pixel scale ps), so the image lands on whole device pixels unresampled.
template <typename Fill>
inline void drawPiece (juce::Graphics& g, const DelayView& v, float ps, DelayPieceLayer& piece, juce::Rectangle<float> area,
                       std::uint64_t key, Fill&& fill, float opacity = 1.0f)
{
    const float ups = v.s * ps;
    if (! piece.image.isValid() || piece.key != key || piece.area != area || piece.pixelsPerUnit != ups || piece.phase != v.phase)
    {
        const int x0 = (int) std::floor (area.getX() * ups), y0 = (int) std::floor ((area.getY() - 32.0f) * ups);
        const int x1 = (int) std::ceil (area.getRight() * ups), y1 = (int) std::ceil ((area.getBottom() - 32.0f) * ups);
        piece.image = juce::Image (juce::Image::ARGB, juce::jmax (1, x1 - x0 + phaseRoom (v.phase.x)),
                                   juce::jmax (1, y1 - y0 + phaseRoom (v.phase.y)), true);
        piece.origin = { x0, y0 };
        piece.area = area;
        piece.key = key;
        piece.pixelsPerUnit = ups;
        piece.phase = v.phase;
        ++piece.builds;
        juce::Graphics ig (piece.image);
        ig.addTransform (juce::AffineTransform::translation ((float) -x0 + v.phase.x, (float) -y0 + v.phase.y));
        ig.addTransform (unitFrame (v.s).scaled (ps));
        fill (ig);
        piece.ink = inkedTiles (piece.image);
    }
    blitAt (g, piece.image, piece.origin, ps, v.phase, opacity, &piece.ink);
}

// The device pixel (component frame, counted from the page's corner rounded
// down to the grid) nearest a glow's centre at (cx, cy) design units.
inline juce::Point<int> glowCentre (float cx, float cy, float ups, juce::Point<float> phase) noexcept
{
    return { juce::roundToInt (cx * ups + phase.x), juce::roundToInt ((cy - 32.0f) * ups + phase.y) };
}

// Lays a radial glow of the given colour (its alpha is the glow's strength),
// centre and radius (design units) on `g` in the component frame, from the
// sprite (painted again when the radius, the colour or the scale changes).
inline void drawGlow (juce::Graphics& g, const DelayView& v, float ps, DelayGlowSprite& sprite, float cx, float cy,
                      float radius, juce::Colour colour)
{
    const float ups = v.s * ps;
    const float r = radius * ups;
    const juce::uint32 rgb = colour.withAlpha ((juce::uint8) 0xff).getARGB();
    if (! sprite.image.isValid() || sprite.radius != r || sprite.rgb != rgb)
    {
        sprite.centre = (int) std::ceil (r) + 1;
        sprite.radius = r;
        sprite.rgb = rgb;
        sprite.image = juce::Image (juce::Image::ARGB, 2 * sprite.centre + 1, 2 * sprite.centre + 1, true);
        juce::Graphics ig (sprite.image);
        const auto c = (float) sprite.centre;
        ig.setGradientFill ({ juce::Colour (rgb), c, c, juce::Colour (rgb).withAlpha (0.0f), c + r, c, true });
        ig.fillAll();
    }
    const auto centre = glowCentre (cx, cy, ups, v.phase);
    blitAt (g, sprite.image, { centre.x - sprite.centre, centre.y - sprite.centre }, ps, v.phase, colour.getFloatAlpha());
}

// Narrows the clip to an area of the current user space (grown by two units)
// and tells whether any of it is left to paint. The renderer builds each
// shape's coverage over every row of the clip: inside a clip of their own
// reach, a group of small shapes costs their own rows, not the page's. The
// pixels stay the same as long as all the group's ink lies within the area.
// Call it under a ScopedSaveState.
inline bool clipToReach (juce::Graphics& g, juce::Rectangle<float> area)
{
    return g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (2));
}

// Runs `paint` in the paint frame and returns to the component frame.
template <typename Paint>
inline void inUnits (juce::Graphics& g, float s, Paint&& paint)
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (unitFrame (s));
    paint();
}

// Mixes values into a cache key.
inline std::uint64_t keyOf (std::initializer_list<double> values) noexcept
{
    std::uint64_t h = 1469598103934665603ull;
    for (double d : values)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &d, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
        h ^= h >> 29;
    }
    return h;
}

// The pill look of an ON state or a selected button.
inline void pillOn (juce::Graphics& g, const DelayView& v, float x, float y, float w, float h, float glow)
{
    g.setColour (accentB (0x0f));
    g.fillRect (x - glow, y - glow, w + 2 * glow, h + 2 * glow);
    g.setColour (accentB (0x38));
    g.fillRect (x, y, w, h);
    g.setColour (whiteB (0x17));
    g.fillRect (x, y, w, h * 0.42f);
    g.setColour (accentB (0x99));
    g.drawRect (x, y, w, h, px (v, 0.9f));
    g.setColour (whiteB (0x1f));
    line (g, x + 2, y + px (v, 0.5f), x + w - 2, y + px (v, 0.5f), px (v, 0.5f));
}

inline void pillOff (juce::Graphics& g, const DelayView& v, float x, float y, float w, float h)
{
    g.setColour (whiteB (0x0c));
    g.fillRect (x, y, w, h);
    g.setColour (whiteB (0x29));
    g.drawRect (x, y, w, h, px (v, 0.8f));
}

// The recorded-gesture mark at the top-right of a panel.
inline void gestureDot (juce::Graphics& g, float cx, float cy)
{
    juce::Graphics::ScopedSaveState reach (g);
    if (! clipToReach (g, { cx - 4, cy - 4, 8, 8 }))
        return;
    g.setColour (whiteB (0x59));
    disc (g, cx, cy, 8.0f);
    g.setColour (juce::Colours::white);
    disc (g, cx, cy, 5.0f);
}
}
