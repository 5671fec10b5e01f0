#pragma once

#include "ui/draw/DirectFill.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Small colour and geometry helpers shared by the card painters.
namespace lm::cardpaint
{
// `c` with its alpha set to `alpha`, clamped to 0..1 and rounded to 1/255.
inline juce::Colour at (juce::Colour c, float alpha) noexcept
{
    return c.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

// `c` with the alpha byte `alpha`.
inline juce::Colour alphaByte (juce::Colour c, juce::uint8 alpha) noexcept
{
    return c.withAlpha (alpha);
}

// `c` pulled toward white: each of R, G, B becomes 255 - (255 - channel) x k,
// truncated (k = 1 keeps c, k = 0 gives white). Opaque.
inline juce::Colour mixWhite (juce::Colour c, float k) noexcept
{
    auto channel = [k] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) v) * k)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()));
}

// Fills `area` (an ellipse inscribed in it when `ellipse` is set) with a
// radial `gradient`, both in the current coordinates. The framework renders a
// radial gradient by a cheaper path when the context only shifts; under the
// editor's interface scale the fill is therefore made in pixels, through the
// inverse of that scale, with the same gradient and area mapped to them.
inline void fillRadial (juce::Graphics& g, juce::ColourGradient gradient, juce::Rectangle<float> area, bool ellipse)
{
    const float density = g.getInternalContext().getPhysicalPixelScaleFactor();
    const bool scaled = std::isfinite (density) && density > 0.0f && std::abs (density - 1.0f) > 1.0e-4f;
    juce::Graphics::ScopedSaveState state (g);
    if (scaled)
    {
        const auto toPixels = juce::AffineTransform::scale (density);
        gradient.point1 = gradient.point1.transformedBy (toPixels);
        gradient.point2 = gradient.point2.transformedBy (toPixels);
        area = area.transformedBy (toPixels);
        g.addTransform (toPixels.inverted());
    }
    g.setGradientFill (std::move (gradient));
    if (ellipse)
    {
        juce::Path round;
        round.addEllipse (area);
        if (! DirectFill (g).fillRadialPath (round))
            g.fillPath (round);
    }
    else if (! DirectFill (g).fillRadialRect (area))
    {
        g.fillRect (area);
    }
}

// g.fillPath (path) with the Graphics' colour. Under a shaped clip (the card's
// face) the direct colour fill gives the same pixels for less: the path's
// table made over its own rows (not the clip's every row), clipped as the
// renderer clips it and blended four pixels at a time. Under a clip of
// rectangles the renderer's own fill is as quick, and anything else (a
// gradient, another renderer) the Graphics fills too.
inline void fillSolid (juce::Graphics& g, const juce::Path& path)
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    const bool shaped = state != nullptr && dynamic_cast<const State::EdgeTableRegionType*> (state->clip.get()) != nullptr;
    if (! shaped || ! DirectFill (g).fillColourPath (path))
        g.fillPath (path);
}

// g.drawText (text, area, justification, useEllipsesIfTooBig) laid out here:
// the same arrangement drawn the same way, without the framework's cache of
// arrangements (a card's writing moves every frame, so every look-up there
// misses, and pays for the search and the insertion on top of the layout).
inline void drawTextLaidOut (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                             juce::Justification justification, bool useEllipsesIfTooBig)
{
    if (text.isEmpty() || ! g.getInternalContext().clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;
    juce::GlyphArrangement arrangement;
    arrangement.addCurtailedLineOfText (g.getCurrentFont(), text, 0.0f, 0.0f, area.getWidth(), useEllipsesIfTooBig);
    arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                               justification);
    arrangement.draw (g);
}

// g.strokePath (path, type) and g.fillEllipse (area) through fillSolid (the
// paths the Graphics makes for them).
inline void strokeSolid (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    juce::Path stroke;
    type.createStrokedPath (stroke, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillSolid (g, stroke);
}

inline void fillEllipseSolid (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path p;
    p.addEllipse (area);
    fillSolid (g, p);
}

inline float fsin (double x) noexcept { return (float) std::sin (x); }
inline float fcos (double x) noexcept { return (float) std::cos (x); }

inline juce::Point<float> lerp (juce::Point<float> a, juce::Point<float> b, float t) noexcept
{
    return a + (b - a) * t;
}

inline float length (juce::Point<float> v) noexcept { return std::sqrt (v.x * v.x + v.y * v.y); }

// The unit vector along v; zero for a zero vector.
inline juce::Point<float> unit (juce::Point<float> v) noexcept
{
    const float len = length (v);
    return len > 0.0f ? v / len : juce::Point<float>();
}

// Draws the line a-b, first cut down to the part that can touch the current
// clip (the artwork's long lines reach far past the face they are clipped to,
// and stroking only the visible stretch costs a fraction of the whole).
inline void line (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float thickness)
{
    const auto bounds = g.getClipBounds().toFloat().expanded (thickness + 2.0f);
    const auto d = b - a;
    float t0 = 0.0f, t1 = 1.0f;
    // Liang-Barsky: narrow [t0, t1] against each side of the bounds.
    auto edge = [&t0, &t1] (float p, float q)
    {
        if (p == 0.0f)
            return q >= 0.0f;
        const float r = q / p;
        if (p < 0.0f)
        {
            if (r > t1) return false;
            t0 = juce::jmax (t0, r);
        }
        else
        {
            if (r < t0) return false;
            t1 = juce::jmin (t1, r);
        }
        return true;
    };
    if (edge (-d.x, a.x - bounds.getX()) && edge (d.x, bounds.getRight() - a.x)
        && edge (-d.y, a.y - bounds.getY()) && edge (d.y, bounds.getBottom() - a.y) && t0 <= t1)
    {
        // Ends that were cut keep going past the bounds, so no cap shows.
        juce::Path p;
        p.addLineSegment ({ a + d * t0, a + d * t1 }, thickness);
        fillSolid (g, p);
    }
}
}
