#include "ui/pages/diffusion/DiffusionLayerCache.h"

#include <cmath>

namespace lm::diffpage
{
float physicalScale (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return s > 0.0f ? s : 1.0f;
}

void drawCached (juce::Graphics& g, CachedLayer& cache, juce::Rectangle<float> area, juce::uint64 key,
                 const std::function<void (juce::Graphics&)>& paint)
{
    if (area.isEmpty())
        return;
    const float s = physicalScale (g);
    const int iw = (int) std::ceil (area.getWidth() * s), ih = (int) std::ceil (area.getHeight() * s);
    if (! cache.image.isValid() || cache.area != area || cache.scale != s || cache.key != key
        || cache.image.getWidth() != iw || cache.image.getHeight() != ih)
    {
        cache.image = juce::Image (juce::Image::ARGB, iw, ih, true);
        cache.area = area;
        cache.scale = s;
        cache.key = key;
        ++cache.rebuilds;
        juce::Graphics lg (cache.image);
        lg.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (s));
        paint (lg);
    }
    g.setOpacity (1.0f);
    g.drawImageTransformed (cache.image, juce::AffineTransform::scale (1.0f / s).translated (area.getX(), area.getY()));
}
}
