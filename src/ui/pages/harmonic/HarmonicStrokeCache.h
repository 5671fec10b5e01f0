#pragma once

#include "ui/draw/KeptCoverage.h"
#include "ui/pages/harmonic/HarmonicDrawMath.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace lm::harm
{
// The outlines of shapes that sit still (slider tracks, the marks of recorded
// controls, the pad's frame, the rings round recorded knobs), stroked once
// and kept: filling the kept outline paints the same pixels as
// Graphics::drawRoundedRectangle (or drawEllipse for a circle), which builds
// the same path at the context's pixel scale on every call. Discs that sit
// still (the knobs' bodies) are kept the same way, filled as fillEllipse fills them.
//
// With the software renderer each outline also keeps the coverage table the
// renderer makes of it (over the rows and columns fillPathDirect makes it
// over, for one transform): while the clip and the transform stay, as they do
// from one tick to the next, the outline is filled from that table without
// building it again. The table is the one the renderer would build, so the
// pixels are the same. What the table hands the renderer's filler is kept
// too (KeptCoverage) and handed to it again, without walking the table's
// points on every paint.
class RoundedOutlines
{
public:
    void draw (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness)
    {
        fill (g, outline (r, corner, thickness, g.getInternalContext().getPhysicalPixelScaleFactor()));
    }

    // A circle's ring, as g.drawEllipse (area, thickness) draws a circle
    // (`area` square): the disc out to half the thickness past the circle,
    // less the disc as far within it.
    void drawRing (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
    {
        jassert (area.getWidth() == area.getHeight());
        fill (g, outline (area, -1.0f, thickness, g.getInternalContext().getPhysicalPixelScaleFactor()));
    }

    // A disc that never moves (a knob's body), as g.fillEllipse (area) fills it.
    void drawDisc (juce::Graphics& g, juce::Rectangle<float> area)
    {
        fill (g, outline (area, kDisc, 0.0f, g.getInternalContext().getPhysicalPixelScaleFactor()));
    }

private:
    static constexpr float kDisc = -2.0f;

    struct Entry
    {
        juce::Rectangle<float> r;
        float corner, thickness, pixelScale;   // corner -1: a circle's ring, kDisc: a disc
        juce::Path stroke;
        // The renderer's coverage table of the stroke over `area` for `transform`.
        juce::AffineTransform transform;
        juce::Rectangle<int> area;
        std::optional<juce::EdgeTable> table;
        KeptCoverage coverage;   // what `table` hands a filler
    };
    std::vector<Entry> entries;

    Entry& outline (juce::Rectangle<float> r, float corner, float thickness, float pixelScale)
    {
        for (auto& e : entries)
            if (e.r == r && e.corner == corner && e.thickness == thickness && e.pixelScale == pixelScale)
                return e;
        if (entries.size() >= 64)   // sizes or scales moved on: start again
            entries.clear();
        entries.push_back ({ r, corner, thickness, pixelScale, {}, {}, {}, {}, {} });
        auto& e = entries.back();
        if (corner == kDisc)
        {
            e.stroke.addEllipse (r);
        }
        else if (corner < 0.0f)
        {
            e.stroke.addEllipse (r.expanded (thickness * 0.5f));
            e.stroke.addEllipse (r.reduced (thickness * 0.5f));
            e.stroke.setUsingNonZeroWinding (false);
        }
        else
        {
            juce::Path shape;
            shape.addRoundedRectangle (r, corner);
            juce::PathStrokeType (thickness).createStrokedPath (e.stroke, shape, {}, pixelScale);
        }
        return e;
    }

    static void fill (juce::Graphics& g, Entry& e)
    {
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (software == nullptr)
        {
            g.fillPath (e.stroke);
            return;
        }
        auto& state = *directblit::RendererAccess::stateOf (*software);
        if (state.clip == nullptr || e.stroke.isEmpty())
            return;
        KeptCoverageFill direct (g);
        if (! direct.fillsColour())
        {
            fillPathDirect (g, e.stroke);
            return;
        }
        const auto transform = state.transform.getTransformWith ({});
        // The area fillPathDirect makes the table over.
        const auto area = tightTableArea (state.clip->getClipBounds(), e.stroke, transform);
        if (area.isEmpty())
            return;
        if (! e.table || e.area != area || e.transform != transform)
        {
            e.table.emplace (area, e.stroke, transform);
            e.coverage.record (*e.table);
            e.area = area;
            e.transform = transform;
        }
        direct.fillColourKept (*e.table, e.coverage);
    }
};
}
