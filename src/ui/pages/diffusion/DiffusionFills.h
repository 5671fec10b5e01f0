#pragma once

#include "ui/draw/DirectFill.h"
#include "ui/draw/TightFill.h"

#include <juce_graphics/juce_graphics.h>

// The page's gradient fills that are drawn on every paint, straight into the
// software renderer's image where DirectFill draws them (a radial gradient's
// distances two at a time, a linear one a row's colour at a time, the blends
// several pixels at a time: the renderer's own pixels), else by the Graphics.
namespace lm::diffpage
{
// g.fillRect (area) with the Graphics' gradient.
inline void fillRectGradient (juce::Graphics& g, juce::Rectangle<float> area)
{
    DirectFill direct (g);
    if (! direct.fillRadialRect (area) && ! direct.fillGradientRect (area))
        g.fillRect (area);
}

// g.fillPath (path) with the Graphics' fill; a colour through fillPathTight.
inline void fillPathGradient (juce::Graphics& g, const juce::Path& path)
{
    DirectFill direct (g);
    if (! direct.fillRadialPath (path) && ! direct.fillLinearPath (path))
        fillPathTight (g, path);
}

// g.fillEllipse (area) and g.fillRoundedRectangle (area, corner) the same way.
inline void fillEllipseGradient (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path p;
    p.addEllipse (area);
    fillPathGradient (g, p);
}

inline void fillRoundedGradient (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (area, corner);
    fillPathGradient (g, p);
}
}
