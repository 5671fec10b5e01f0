#pragma once

#include "ui/look/Fonts.h"
#include "ui/pages/delay/DelayPaint.h"

#include <cmath>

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

// The Inter font of size n design units (the Graphics scales it).
inline juce::Font font (float n, bool bold) { return inter (n, bold); }

inline void text (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
                  juce::Justification j = juce::Justification::centred)
{
    g.drawText (s, juce::Rectangle<float> (x, y, w, h), j, true);
}

inline void line (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    g.drawLine (x1, y1, x2, y2, thickness);
}

inline void disc (juce::Graphics& g, float cx, float cy, float diameter)
{
    g.fillEllipse (cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter);
}

// Draws a cached layer whose top-left sits at a whole device pixel, from the
// paint frame (scale s, shifted 32 units), so the renderer blits it unscaled.
inline void blitLayer (juce::Graphics& g, const juce::Image& image, juce::Point<int> origin, float s, float pixelScale)
{
    if (! image.isValid())
        return;
    const float k = s * pixelScale;
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / k)
                                       .translated ((float) origin.x / k, (float) origin.y / k + 32.0f));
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
    g.setColour (whiteB (0x59));
    disc (g, cx, cy, 8.0f);
    g.setColour (juce::Colours::white);
    disc (g, cx, cy, 5.0f);
}
}
