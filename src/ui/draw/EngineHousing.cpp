/*
 * Paints an engine panel in layers, back to front: a tinted gradient with haze, an inner glow,
 * dark edge shading, a glow outside the outline, the rim image with an optional run of moving
 * colours, and a status light. The caller owns the images, the loaded flag and the hue of the last
 * tint, so they carry over from one paint to the next. The first paint loads the layers, and the
 * rim is tinted again only when the hue has moved far enough. The moving colours come from walking
 * a rounded rectangle by distance and asking for a colour at each fraction of the lap. Clips are
 * set inside saved graphics states, so one layer's clip doesn't reach the next.
 */
#include "ui/draw/EngineHousing.h"
#include "ui/look/HousingArt.h"
#include "ui/draw/HoloMath.h"
#include "ui/look/ScaledImageCache.h"

#include <array>
#include <cmath>
#include <vector>

namespace lm
{
namespace
{
using holo::fract;

constexpr float kHalfPi = 1.5708f;

// The chase palette: red, green, blue, magenta, cyan, yellow, violet.
const std::array<juce::Colour, 7>& chasePalette()
{
    // Built on the first call and then shared by reference. chaseColour counts on exactly seven
    // entries: its scale, its limit and its wrap change with this size.
    static const std::array<juce::Colour, 7> pal { juce::Colour (0xffff465a), juce::Colour (0xff46ff82),
                                                   juce::Colour (0xff4678ff), juce::Colour (0xffff46e6),
                                                   juce::Colour (0xff46ffff), juce::Colour (0xffffd246),
                                                   juce::Colour (0xffc878ff) };
    return pal;
}

// Keeps red, green and blue, so a gradient ending here fades in alpha without shifting hue.
juce::Colour transparent (juce::Colour c) { return c.withAlpha (0.0f); }

// The housing's outline: `area` inset by 0.003 of its width, corners 0.045 of
// its height round.
juce::Rectangle<float> housingInner (juce::Rectangle<float> area)
{
    // Both directions use the width, so the margin is equal on all four sides: a 1000 by 500 area
    // gives 3 pixels and an inner size of 994 by 494. The clamps below keep a tiny area from
    // getting a negative size.
    const float e = 0.003f * area.getWidth();
    return { area.getX() + e, area.getY() + e, juce::jmax (area.getWidth() - 2.0f * e, 0.0f),
             juce::jmax (area.getHeight() - 2.0f * e, 0.0f) };
}

// `h` is the height of the whole area, not of `inner`, so the corner radius doesn't shrink with
// the inset.
juce::Path housingOutline (juce::Rectangle<float> inner, float h)
{
    juce::Path outline;
    outline.addRoundedRectangle (inner, 0.045f * h);
    return outline;
}

// Strokes the lap as 500 short lines, each in the colour and brightness of its starting point.
// Callers use a negative phase to mean no chase and don't come here with one.
void drawChase (juce::Graphics& g, juce::Rectangle<float> area, float chasePhase)
{
    const ChasePath path (area);
    const float L = path.length;
    constexpr int kSegments = 500;

    for (int i = 1; i <= kSegments; ++i)
    {
        const float u = (float) (i - 1) / (float) kSegments;
        const auto from = path.pointAt (u * L);
        // The last segment's end is 500/500, which fract turns into 0, so the loop closes on its
        // first point.
        const auto to = path.pointAt (fract ((float) i / (float) kSegments) * L);

        const auto colour = chaseColour (u, chasePhase);
        // Two full waves per lap, giving `b` from 0 to 1 with two bright crests. A growing phase
        // moves colours and crests the same way, but the colours go 0.05 of a lap per unit and the
        // crests about 0.028, so the colours slide through the crests.
        const float b = 0.5f + 0.5f * std::sin (2.0f * 6.2832f * u - 0.35f * chasePhase);

        g.setColour (colour.withAlpha (holo::clamp01 (0.5f * b + 0.14f)));
        g.drawLine ({ from, to }, 3.0f);

        if (b > 0.72f)
        {
            // The wider stroke starts from zero alpha at the 0.72 threshold and reaches 0.14 at a
            // crest, so it appears without a visible step.
            g.setColour (colour.brighter (0.3f).withAlpha (holo::clamp01 ((b - 0.72f) * 0.5f)));
            g.drawLine ({ from, to }, 5.0f);
        }
    }
}

void drawStatusLed (juce::Graphics& g, float ix, float iy, double time)
{
    const float px = ix + 14.0f, py = iy + 25.0f;
    // Pulses between 0.11 and 0.55. The sine is taken in double, so a large running time doesn't
    // make the pulse coarse.
    const float a = holo::clamp01 ((float) (0.55 * (0.6 + 0.4 * std::sin (2.0 * time))));
    const juce::Colour led (0xff66eb8c);

    g.setGradientFill (juce::ColourGradient (led.withAlpha (a), px, py, transparent (led), px, py - 15.0f, true));
    g.fillEllipse (px - 15.0f, py - 15.0f, 30.0f, 30.0f);
    g.setColour (juce::Colour (0xf289efa6));
    g.fillEllipse (px - 3.0f, py - 3.0f, 6.0f, 6.0f);
}

// Narrows the clip and leaves it narrowed: call it inside a saved state. An empty cutout removes
// nothing.
void clipToHousing (juce::Graphics& g, const juce::Path& outline, juce::Rectangle<int> cutout)
{
    g.reduceClipRegion (outline);
    if (cutout.getWidth() > 0 && cutout.getHeight() > 0)
        g.excludeClipRegion (cutout);
}
}

// Splits the lap into four straights and four quarter arcs. An area of 1000 by 500 gives an inset
// of 2, a radius of 17, straights of 962 and 462, arcs of about 26.7 and a length of about 2954.8.
ChasePath::ChasePath (juce::Rectangle<float> area) noexcept
{
    const float d = 0.002f * area.getWidth();
    x = area.getX() + d;
    y = area.getY() + d;
    w = juce::jmax (area.getWidth() - 2.0f * d, 0.0f);
    h = juce::jmax (area.getHeight() - 2.0f * d, 0.0f);
    radius = 0.034f * area.getHeight();
    quarterArc = kHalfPi * radius;
    straightW = w - 2.0f * radius;
    straightH = h - 2.0f * radius;
    length = 2.0f * straightW + 2.0f * straightH + 4.0f * quarterArc;
}

// Walks clockwise from the left end of the top straight, taking each section's length off `s`
// until the rest falls inside one. `s` is expected from 0 to `length`.
juce::Point<float> ChasePath::pointAt (float s) const noexcept
{
    const float rc = radius, A = quarterArc;
    const auto corner = [&] (float into) { return into / A * kHalfPi; };

    if (s < straightW)
        return { x + rc + s, y };
    s -= straightW;
    if (s < A)
    {
        const float t = corner (s);
        // `t` runs from 0, at the end of the top straight, to a quarter turn, at the start of the
        // right side. The other corners follow the same pattern, so neighbouring sections meet.
        return { x + w - rc + rc * std::sin (t), y + rc - rc * std::cos (t) };
    }
    s -= A;
    if (s < straightH)
        return { x + w, y + rc + s };
    s -= straightH;
    if (s < A)
    {
        const float t = corner (s);
        return { x + w - rc + rc * std::cos (t), y + h - rc + rc * std::sin (t) };
    }
    s -= A;
    if (s < straightW)
        return { x + w - rc - s, y + h };
    s -= straightW;
    if (s < A)
    {
        const float t = corner (s);
        return { x + rc - rc * std::sin (t), y + h - rc + rc * std::cos (t) };
    }
    s -= A;
    if (s < straightH)
        return { x, y + h - rc - s };
    s -= straightH;
    // The last corner takes whatever is left, so a distance rounded slightly past the end still
    // gets a point. It has no `s < A` test to rule out a zero arc as the earlier corners do, hence
    // the floor on the divisor.
    const float t = s / juce::jmax (A, 0.1f) * kHalfPi;
    return { x + rc - rc * std::cos (t), y + rc - rc * std::sin (t) };
}

// Runs the palette three times round the lap, blending neighbours. With u = 0.1 and phase 0, p is
// 0.3 and k is 2.1, so the result is blue moved a tenth of the way to magenta.
juce::Colour chaseColour (float u, float chasePhase) noexcept
{
    const auto& pal = chasePalette();
    const float p = fract (3.0f * u - 0.15f * chasePhase);
    const float k = 7.0f * p;
    // fract can round up to exactly 1 for a tiny negative argument: stay on the table.
    const int j = juce::jlimit (0, 6, (int) std::floor (k));
    // The last entry blends back to the first. If k reaches 7, j stays 6 with a fraction of 1,
    // which gives red, the same as at p = 0.
    return pal[(size_t) j].interpolatedWith (pal[(size_t) ((j + 1) % 7)], k - (float) j);
}

// Returns true when the tinted copy was rebuilt. Only the hue is compared, so a change of
// saturation or brightness alone keeps the old copy. The cached hue moves only on a rebuild, so a
// slow drift adds up until it passes 0.01.
bool rehueRimIfNeeded (const juce::Image& rimImage, juce::Image& tintedRimImage, float& cachedRimHue,
                       juce::Colour colour)
{
    const float hue = colour.getHue();
    if (tintedRimImage.isValid() && std::abs (hue - cachedRimHue) <= 0.01f)
        return false;

    cachedRimHue = hue;
    // Must come before the assignment, while the variable still refers to the old image.
    lmInvalidateScaled (tintedRimImage);
    // Starts from the untinted rim each time, so rounding doesn't build up over repeated hue
    // changes and the source stays intact.
    tintedRimImage = rimImage.createCopy();
    if (! tintedRimImage.isNull())
        rehueRimRows (tintedRimImage, colour, 0, tintedRimImage.getHeight());
    return true;
}

// Gives the pixels of rows `top` up to but not including `bottom` the new hue, keeping their
// saturation, brightness and alpha. Rows outside the image are ignored, so a copy can be tinted in
// bands.
void rehueRimRows (juce::Image& tintedCopy, juce::Colour colour, int top, int bottom)
{
    if (tintedCopy.isNull())
        return;
    const float hue = colour.getHue();
    juce::Image::BitmapData pixels (tintedCopy, juce::Image::BitmapData::readWrite);
    // Each pixel's new colour follows from its own alone, and the rim holds
    // few colours, often in runs: the outcome of each stored value seen is
    // kept in a small table, and a pixel that repeats one takes it from there.
    const bool packed = pixels.pixelFormat == juce::Image::ARGB && pixels.pixelStride == 4;
    // `used` tells a filled slot from an empty one. `writes` is false for a value that stays as it
    // is, and `out` means something only when it is true.
    struct Seen { juce::uint32 in = 0, out = 0; bool used = false, writes = false; };
    constexpr int kSeen = 1024;
    std::vector<Seen> seen (packed ? (size_t) kSeen : 0u);
    // Remembers the last converted colour, which also spares repeated work in formats that don't
    // use the table.
    juce::Colour lastIn, lastOut;
    bool haveLast = false;
    for (int py = juce::jmax (0, top); py < juce::jmin (pixels.height, bottom); ++py)
    {
        auto* row = packed ? reinterpret_cast<juce::uint32*> (pixels.getLinePointer (py)) : nullptr;
        for (int px = 0; px < pixels.width; ++px)
        {
            Seen* entry = nullptr;
            if (row != nullptr)
            {
                const auto raw = row[px];
                if (raw == 0)
                    continue;   // clear
                // The product wraps at 32 bits and its top ten bits pick the slot: a raw value of
                // 1 lands in slot 632. Two values sharing a slot replace each other, which costs a
                // recalculation but never a wrong colour. A new value is stored as unchanged
                // first, so the early exits below need no bookkeeping.
                entry = &seen[(size_t) (((raw * 2654435761u) >> 22) & (kSeen - 1))];
                if (entry->used && entry->in == raw)
                {
                    if (entry->writes)
                        row[px] = entry->out;
                    continue;
                }
                *entry = { raw, 0, true, false };
            }
            const auto c = pixels.getPixelColour (px, py);
            if (c.getAlpha() == 0)
                continue;
            // Only colours that passed the tests below are remembered, so a repeat can skip them.
            if (! (haveLast && c == lastIn))
            {
                const int mx = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
                const int mn = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
                if (mx == 0)
                    continue;

                // Saturation as in HSV: (200, 100, 50) gives 150 / 200 = 0.75, with a brightness
                // of 200 / 255. Black has left already, so the division is sound. Near greys, up
                // to 0.06, keep their colour.
                const float s = (float) (mx - mn) / (float) mx;
                if (s <= 0.06f)
                    continue;

                lastIn = c;
                lastOut = juce::Colour (hue, s, (float) mx / 255.0f, c.getAlpha());
                haveLast = true;
            }
            pixels.setPixelColour (px, py, lastOut);
            if (entry != nullptr)
            {
                entry->writes = true;
                // Read back after the write, so a later hit stores exactly the bits setPixelColour
                // produced.
                entry->out = row[px];
            }
        }
    }
}
}

namespace
{
// Without a valid rim image nothing is drawn, the chase included. A phase of zero or more turns
// the chase on and dims the frame to 0.88 beneath it.
void drawRimImage (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, const juce::Image& rimImage,
                   juce::Image& tintedRimImage, float& cachedRimHue, bool tintRim, float chasePhase)
{
    if (! rimImage.isValid())
        return;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::Image* frame = &rimImage;
    if (tintRim)
    {
        lm::rehueRimIfNeeded (rimImage, tintedRimImage, cachedRimHue, colour);
        frame = &tintedRimImage;
    }

    g.setOpacity (chasePhase >= 0.0f ? 0.88f : 1.0f);
    // The image overhangs the area evenly, by 0.1 of the width at each side and 0.093 of the
    // height above and below: 1000 by 500 is drawn at 1200 by 593.
    lmDrawScaled (g, *frame, x - 0.1f * w, y - 0.093f * h, 1.2f * w, 1.186f * h);
    g.setOpacity (1.0f);

    if (chasePhase >= 0.0f)
        lm::drawChase (g, area, chasePhase);
}
}

// Doesn't load the layers: until `layers` holds a rim image, this draws nothing.
void lm::drawHousingRim (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, HousingLayers& layers,
                         bool tintRim, float chasePhase)
{
    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
        drawRimImage (g, area, colour, layers.rimImage, layers.tintedRimImage, layers.cachedRimHue, tintRim, chasePhase);
}

void lm::drawHousingOuterGlow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float outerGlow)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Written as a negation so that a NaN size is turned away too.
    if (! (w > 0.0f && h > 0.0f))
        return;
    const float cx = x + w / 2.0f, cy = y + h / 2.0f;
    const auto outline = housingOutline (housingInner (area), h);
    const float R = 0.95f * juce::jmax (w, h);

    const float R2 = 0.85f * R;
    const juce::Rectangle<float> expanded { x - R2 / 2.0f, y - R2 / 2.0f, w + R2, h + R2 };
    juce::Path band;
    band.addRectangle (expanded);
    band.addPath (outline);
    // With even-odd filling the outline inside the rectangle becomes a hole, which keeps this glow
    // off the housing itself.
    band.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (band);
    // The gradient is centred on the housing, so its strongest part lies under the hole. For 1000
    // by 500 the radius is 807.5, and the middle stop sits about 444 from the centre.
    juce::ColourGradient glow (colour.withAlpha (lm::holo::clamp01 (0.55f * outerGlow)), cx, cy,
                               colour.withAlpha (0.0f), cx + R2, cy, true);
    glow.addColour (0.55, colour.withAlpha (lm::holo::clamp01 (0.16f * outerGlow)));
    g.setGradientFill (glow);
    g.fillRect (expanded);
}

void drawEngineHousing (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, double time,
                        bool& layersLoaded, juce::Image& hazeImage, juce::Image& grainImage, juce::Image& rimImage,
                        juce::Image& tintedRimImage, float& cachedRimHue, bool drawRim, bool tintRim,
                        float chasePhase, juce::Rectangle<int> cutout, float innerGlow, float outerGlow,
                        float hazeOpacity, bool statusLed)
{
    if (! layersLoaded)
    {
        // Set before loading, so a layer that comes back invalid isn't requested again on each
        // paint; the drawing below skips invalid images.
        layersLoaded = true;
        hazeImage = lm::housingLayer (lm::HousingLayer::haze);
        grainImage = lm::housingLayer (lm::HousingLayer::grain);
        rimImage = lm::housingLayer (lm::HousingLayer::rim);
    }

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // A housing without width or height has nothing to show, not even its LED or chase.
    if (! (w > 0.0f && h > 0.0f))
        return;

    const float cx = x + w / 2.0f, cy = y + h / 2.0f;

    const auto inner = lm::housingInner (area);
    const float ix = inner.getX(), iy = inner.getY(), iw = inner.getWidth(), ih = inner.getHeight();
    const auto outline = lm::housingOutline (inner, h);

    // Tinted gradient and haze.
    {
        juce::Graphics::ScopedSaveState state (g);
        lm::clipToHousing (g, outline, cutout);
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.0f), x, cy, colour.withAlpha ((juce::uint8) 0x17), x + w, cy, false));
        g.fillRect (area);
        if (hazeOpacity > 0.0f && hazeImage.isValid())
        {
            g.setOpacity (hazeOpacity);
            lmDrawScaled (g, hazeImage, 0.0f, 0.0f, w, h);
            g.setOpacity (1.0f);
        }
    }

    // Inner glow.
    const float R = 0.95f * juce::jmax (w, h);
    {
        juce::Graphics::ScopedSaveState state (g);
        lm::clipToHousing (g, outline, cutout);
        juce::ColourGradient glow (colour.withAlpha (lm::holo::clamp01 (0.14f * innerGlow)), cx, cy,
                                   colour.withAlpha (0.0f), cx + R, cy, true);
        glow.addColour (0.55, colour.withAlpha (lm::holo::clamp01 (0.05f * innerGlow)));
        g.setGradientFill (glow);
        g.fillRect (inner);
    }

    // Edge shading, right, left, top, bottom.
    {
        juce::Graphics::ScopedSaveState state (g);
        lm::clipToHousing (g, outline, cutout);
        // Takes the dark end first and the clear end second; their order tells which side of
        // `inner` to trim.
        const auto shade = [&] (juce::uint8 alpha, float x1, float y1, float x2, float y2)
        {
            // Past its clear end a shade's pixels are clear, and blending them
            // leaves the housing as it is: only the band from its dark edge to a
            // few pixels past that end is filled (the same pixels).
            juce::Graphics::ScopedSaveState band (g);
            // For an inner size of 994 by 494 the margin is about 23.9.
            const float margin = 4.0f + 0.02f * juce::jmax (iw, ih);
            auto reach = inner;
            if (x2 < x1)
                reach = reach.withLeft (x2 - margin);
            else if (x2 > x1)
                reach = reach.withRight (x2 + margin);
            else if (y2 > y1)
                reach = reach.withBottom (y2 + margin);
            else
                reach = reach.withTop (y2 - margin);
            // Rounded outwards to whole pixels, so the trim adds no soft edge of its own.
            g.reduceClipRegion (reach.getSmallestIntegerContainer());
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (alpha), x1, y1,
                                                     juce::Colours::black.withAlpha ((juce::uint8) 0), x2, y2, false));
            g.fillRect (inner);
        };
        // With ix = 3 and iw = 994 this fades from 997 to about 887.7, and the fill is trimmed at
        // about 863.8. The top and bottom calls pass the same expression for both x values, so
        // they compare equal and reach the vertical branches.
        shade (0x6b, ix + iw, iy + ih / 2.0f, ix + iw - 0.11f * iw, iy + ih / 2.0f);
        shade (0x0d, ix, iy + ih / 2.0f, ix + 0.11f * iw, iy + ih / 2.0f);
        shade (0x33, ix + iw / 2.0f, iy, ix + iw / 2.0f, iy + 0.11f * ih);
        shade (0x2e, ix + iw / 2.0f, iy + ih, ix + iw / 2.0f, iy + ih - 0.11f * ih);
    }

    // Outer glow, in the band outside the housing.
    lm::drawHousingOuterGlow (g, area, colour, outerGlow);

    // The frame and its chase.
    if (drawRim)
        drawRimImage (g, area, colour, rimImage, tintedRimImage, cachedRimHue, tintRim, chasePhase);

    // Drawn last, over the rim, and outside the saved states above, so the cutout doesn't clip it.
    if (statusLed)
        lm::drawStatusLed (g, ix, iy, time);
}
