#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace lm::harm
{
// The outlines of rounded rectangles that sit still (slider tracks, the marks
// of recorded controls, the pad's frame), stroked once and kept: filling the
// kept outline paints the same pixels as Graphics::drawRoundedRectangle, which
// strokes the same path at the context's pixel scale on every call.
class RoundedOutlines
{
public:
    void draw (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness)
    {
        g.fillPath (outline (r, corner, thickness, g.getInternalContext().getPhysicalPixelScaleFactor()));
    }

private:
    struct Entry
    {
        juce::Rectangle<float> r;
        float corner, thickness, pixelScale;
        juce::Path stroke;
    };
    std::vector<Entry> entries;

    const juce::Path& outline (juce::Rectangle<float> r, float corner, float thickness, float pixelScale)
    {
        for (const auto& e : entries)
            if (e.r == r && e.corner == corner && e.thickness == thickness && e.pixelScale == pixelScale)
                return e.stroke;
        if (entries.size() >= 64)   // sizes or scales moved on: start again
            entries.clear();
        juce::Path shape;
        shape.addRoundedRectangle (r, corner);
        entries.push_back ({ r, corner, thickness, pixelScale, {} });
        juce::PathStrokeType (thickness).createStrokedPath (entries.back().stroke, shape, {}, pixelScale);
        return entries.back().stroke;
    }
};
}
