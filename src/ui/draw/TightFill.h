#pragma once

#include "ui/draw/DirectBlit.h"

#include <juce_graphics/juce_graphics.h>

namespace lm
{
// The part of the clip's bounds a path's coverage table needs: the rows from
// a pixel above the path to a pixel below it (empty where it misses the clip).
inline juce::Rectangle<int> tightTableArea (juce::Rectangle<int> clipBounds, const juce::Path& path,
                                            const juce::AffineTransform& transform)
{
    const auto box = path.getBoundsTransformed (transform).getSmallestIntegerContainer();
    if (! box.intersects (clipBounds))
        return {};
    return clipBounds.withTop (juce::jmax (clipBounds.getY(), box.getY() - 1))
        .withBottom (juce::jmin (clipBounds.getBottom(), box.getBottom() + 1));
}

// Graphics::fillPath with the software renderer's coverage table made over the
// path's own rows (inside the clip) rather than the whole clip's: the same
// pixels, for a fraction of the work where a small shape is drawn under a tall
// clip. Other renderers take the plain fillPath.
inline void fillPathTight (juce::Graphics& g, const juce::Path& path)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (software == nullptr)
    {
        g.fillPath (path);
        return;
    }
    auto& state = *directblit::RendererAccess::stateOf (*software);
    if (state.clip == nullptr || path.isEmpty())
        return;
    // The renderer's fillPath makes the table over the clip's bounds. Rows
    // the path does not reach stay empty, so the table is made over the rows
    // from a pixel above the path to a pixel below it; its columns stay the
    // clip's (an edge's x is extrapolated, and can overshoot the path, on a
    // nearly flat segment, then clamped to the table's sides).
    const auto transform = state.transform.getTransformWith ({});
    const auto area = tightTableArea (state.clip->getClipBounds(), path, transform);
    if (area.isEmpty())
        return;
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    State::BaseRegionType::Ptr shape (*new State::EdgeTableRegionType (area, path, transform));
    // A plain colour: the table clipped as the renderer clips it, its runs
    // blended four pixels at a time (the renderer's own arithmetic).
    if (state.fillType.isColour() && state.image.getFormat() == juce::Image::ARGB)
    {
        DirectBlit direct (g);
        if (direct.available())
        {
            const auto clipped = state.clip->applyClipTo (shape);
            if (auto* table = dynamic_cast<const State::EdgeTableRegionType*> (clipped.get()))
                direct.fillTableWithColour (table->edgeTable, state.fillType.colour.getPixelARGB());
            return;
        }
    }
    state.fillShape (shape, false);
}

// Graphics::drawLine and strokePath drawn through fillPathTight.
inline void drawLineTight (juce::Graphics& g, juce::Line<float> line, float thickness)
{
    juce::Path p;
    p.addLineSegment (line, thickness);
    fillPathTight (g, p);
}

inline void strokePathTight (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    juce::Path stroke;
    type.createStrokedPath (stroke, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillPathTight (g, stroke);
}

// Graphics::fillRoundedRectangle, drawRoundedRectangle and fillEllipse drawn
// through fillPathTight (the same paths the Graphics builds for them).
inline void fillRoundedRectangleTight (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize)
{
    juce::Path p;
    p.addRoundedRectangle (r, cornerSize);
    fillPathTight (g, p);
}

inline void drawRoundedRectangleTight (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float lineThickness)
{
    juce::Path p;
    p.addRoundedRectangle (r, cornerSize);
    strokePathTight (g, p, juce::PathStrokeType (lineThickness));
}

// Graphics::drawEllipse (a circle as the ring between two, anything else stroked).
inline void drawEllipseTight (juce::Graphics& g, juce::Rectangle<float> area, float lineThickness)
{
    juce::Path p;
    if (area.getWidth() == area.getHeight())
    {
        p.addEllipse (area.expanded (lineThickness * 0.5f));
        p.addEllipse (area.reduced (lineThickness * 0.5f));
        p.setUsingNonZeroWinding (false);
        fillPathTight (g, p);
    }
    else
    {
        p.addEllipse (area);
        strokePathTight (g, p, juce::PathStrokeType (lineThickness));
    }
}

inline void fillEllipseTight (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path p;
    p.addEllipse (area);
    fillPathTight (g, p);
}
}
