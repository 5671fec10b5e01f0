#pragma once

#include "ui/draw/DirectBlit.h"
#include "ui/draw/SmallPathFill.h"
#include "ui/draw/TightFill.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Small colour and number helpers the HARMONIC page's painters share.
namespace lm::harm
{
inline float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }
inline float fractf (float v) noexcept { return v - std::floor (v); }

// Each channel moved toward white: 255 - (255 - c) * k (k < 1 lightens).
inline juce::Colour whitened (juce::Colour c, float k) noexcept
{
    auto ch = [k] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) * k); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

// A butt-ended line of the given width. Along an axis it is the same
// rectangle a stroked line would cover, filled without building a path (the
// colour-chase outlines draw hundreds of these per paint); otherwise a line.
inline void drawSegment (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width)
{
    if (a.y == b.y)
        g.fillRect (juce::Rectangle<float> (juce::jmin (a.x, b.x), a.y - 0.5f * width, std::abs (b.x - a.x), width));
    else if (a.x == b.x)
        g.fillRect (juce::Rectangle<float> (a.x - 0.5f * width, juce::jmin (a.y, b.y), width, std::abs (b.y - a.y)));
    else
        g.drawLine ({ a, b }, width);
}

// Graphics::fillPath with the software renderer's own coverage table made
// over the path's rows, a colour blended straight into its image: the same
// pixels as g.fillPath (path).
inline void fillPathDirect (juce::Graphics& g, const juce::Path& path) { fillPathSmall (g, path); }

// Graphics::fillEllipse through fillPathDirect (the same path it fills, in
// a path kept from one disc to the next).
inline void fillEllipseDirect (juce::Graphics& g, juce::Rectangle<float> area)
{
    static thread_local juce::Path p;
    p.clear();
    p.addEllipse (area);
    fillPathDirect (g, p);
}
}
