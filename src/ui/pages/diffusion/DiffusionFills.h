#pragma once

#include "ui/draw/DirectFill.h"
#include "ui/draw/ScaledBlit.h"
#include "ui/draw/ExactTableFill.h"

#include <juce_graphics/juce_graphics.h>

// The Graphics' fills and image draws the page makes on every paint, with the
// renderer's own pixels but less of its work: a gradient straight into the
// software renderer's image where DirectFill draws it (a radial gradient's
// distances two at a time, a linear one a row's colour at a time), a colour
// through fillPathExactOrTight (the shape's edges grouped by row without the
// renderer's coverage table, each row walked and blended as the renderer
// blends it), anything else by the Graphics.
namespace lm::diffpage
{
// g.fillRect (area) with the Graphics' gradient.
inline void fillRectGradient (juce::Graphics& g, juce::Rectangle<float> area)
{
    DirectFill direct (g);
    if (! direct.fillRadialRect (area) && ! direct.fillGradientRect (area))
        g.fillRect (area);
}

// True where the software renderer's clip is a list of several rectangles
// (a repaint of several areas).
inline bool clipIsSeveralRectangles (juce::Graphics& g)
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr || state->clip == nullptr)
        return false;
    const auto* list = dynamic_cast<const State::RectangleListRegionType*> (state->clip.get());
    return list != nullptr && list->clip.getNumRectangles() > 1;
}

// g.fillPath (path). Under a clip of several rectangles the coverage table
// clipped by the list is cheaper than the table-free fill's per-rectangle work.
inline void fillPathFast (juce::Graphics& g, const juce::Path& path)
{
    DirectFill direct (g);
    if (! direct.fillRadialPath (path) && ! direct.fillLinearPath (path))
    {
        if (clipIsSeveralRectangles (g))
            fillPathTight (g, path);
        else
            fillPathExactOrTight (g, path);
    }
}

// g.fillEllipse (area) and g.fillRoundedRectangle (area, corner) the same way.
inline void fillEllipseFast (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path p;
    p.addEllipse (area);
    fillPathFast (g, p);
}

inline void fillRoundedFast (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    fillPathFast (g, p);
}

// g.drawImageTransformed (image, placement): copied where the renderer would
// copy it, resampled span by span where it would resample it (a fractional
// offset, a scale), by the Graphics anywhere else; the same pixels.
inline void drawImageDirect (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    if (! DirectBlit (g).lay (image, image.getBounds(), placement) && ! drawImageScaled (g, image, placement))
        g.drawImageTransformed (image, placement);
}

// g.strokePath (path, type), g.drawRoundedRectangle, g.drawLine (with a
// thickness) and g.drawEllipse: the outlines the Graphics makes, filled as above.
inline void strokePathFast (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    juce::Path stroke;
    type.createStrokedPath (stroke, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillPathFast (g, stroke);
}

inline void drawRoundedFast (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    strokePathFast (g, p, juce::PathStrokeType (thickness));
}

inline void drawLineFast (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    juce::Path p;
    p.addLineSegment ({ x1, y1, x2, y2 }, thickness);
    fillPathFast (g, p);
}

inline void drawEllipseFast (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
{
    if (area.getWidth() != area.getHeight())
    {
        juce::Path p;
        p.addEllipse (area);
        strokePathFast (g, p, juce::PathStrokeType (thickness));
        return;
    }
    // A circle as the ring between two (as the Graphics draws it).
    juce::Path p;
    p.addEllipse (area.expanded (thickness * 0.5f));
    p.addEllipse (area.reduced (thickness * 0.5f));
    p.setUsingNonZeroWinding (false);
    fillPathFast (g, p);
}
}
