#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace lm::diffpage
{
    // A static layer painted once into an image at the screen's pixel scale
    // and blitted on later paints, until its area, scale or key changes.
    struct CachedLayer
    {
        juce::Image image;
        juce::Rectangle<float> area;
        float scale = 0.0f;
        juce::uint64 key = 0;
        int rebuilds = 0;   // how often it was painted afresh (tests watch this)
    };

    // The physical pixels per page unit of a graphics context.
    float physicalScale (juce::Graphics& g);

    // Draws `paint` (which paints in page units) through `cache` over `area`.
    void drawCached (juce::Graphics& g, CachedLayer& cache, juce::Rectangle<float> area, juce::uint64 key,
                     const std::function<void (juce::Graphics&)>& paint);
}
