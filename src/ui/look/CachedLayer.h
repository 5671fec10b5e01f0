#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <utility>

namespace lm
{
// A still layer painted once into an image at the screen's pixel scale and
// drawn from there until its key, its area or that scale changes. `fill`
// paints in the area's own coordinates (its top-left at 0, 0). Message thread only.
class CachedLayer
{
public:
    template <typename Fill>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key, Fill&& fill)
    {
        draw (g, area, key, std::forward<Fill> (fill), [] (juce::Image&) {});
    }

    // As above; `finish` then gets the freshly painted image (to desaturate it, say).
    template <typename Fill, typename Finish>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, std::uint64_t key, Fill&& fill, Finish&& finish)
    {
        if (area.isEmpty())
            return;
        float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (! (scale > 0.0f) || ! std::isfinite (scale))
            scale = 1.0f;
        // The image's pixels sit on the screen's pixels: the area's corner is
        // taken down to a whole pixel and the rest of it painted into the image,
        // so drawing it never resamples (text stays sharp at any scale).
        const float deviceX = (float) area.getX() * scale, deviceY = (float) area.getY() * scale;
        const float pixelX = std::floor (deviceX), pixelY = std::floor (deviceY);
        if (! image.isValid() || key != cachedKey || area != cachedArea || scale != cachedScale)
        {
            image = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) std::ceil ((float) area.getWidth() * scale) + 1),
                                 juce::jmax (1, (int) std::ceil ((float) area.getHeight() * scale) + 1), true);
            {
                juce::Graphics ig (image);
                ig.addTransform (juce::AffineTransform::scale (scale).translated (deviceX - pixelX, deviceY - pixelY));
                fill (ig);
            }
            finish (image);
            cachedKey = key;
            cachedArea = area;
            cachedScale = scale;
            ++builds;
        }
        juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.drawImageTransformed (image, juce::AffineTransform::translation (pixelX, pixelY).scaled (1.0f / scale));
    }

    void release() { image = {}; }
    bool isHeld() const noexcept { return image.isValid(); }
    std::size_t bytes() const noexcept { return image.isValid() ? (std::size_t) image.getWidth() * (std::size_t) image.getHeight() * 4u : 0u; }
    int buildCount() const noexcept { return builds; }

private:
    juce::Image image;
    std::uint64_t cachedKey = 0;
    juce::Rectangle<int> cachedArea;
    float cachedScale = 0.0f;
    int builds = 0;
};
}
