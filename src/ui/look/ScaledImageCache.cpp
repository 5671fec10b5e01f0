#include "ui/look/ScaledImageCache.h"
#include "ui/draw/ScaledBlit.h"
#include "ui/look/SharedUiResources.h"

namespace
{
// The cache and the watcher that drops the copies of a source image when its
// pixel data is deleted, so that new pixel data that happens to reuse the
// address never finds an old copy. Both live as long as the process; the last
// editor (or the framework's shutdown) empties the map.
struct ScaledCacheStore : juce::ImagePixelData::Listener
{
    std::map<lmScaledCache::Key, juce::Image> entries;

    void imageDataChanged (juce::ImagePixelData*) override {}

    void imageDataBeingDeleted (juce::ImagePixelData* data) override
    {
        for (auto it = entries.begin(); it != entries.end();)
        {
            if (it->first.pixelData == data)
                it = entries.erase (it);
            else
                ++it;
        }
    }
};

ScaledCacheStore& store()
{
    static auto* instance = new ScaledCacheStore();
    return *instance;
}
}

std::map<lmScaledCache::Key, juce::Image>& lmScaledCache::entries()
{
    return store().entries;
}

void lmDrawScaled (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h)
{
    if (w <= 0.5f || h <= 0.5f || image.isNull())
        return;

    const int tw = juce::jmax (juce::roundToInt (w), 1);
    const int th = juce::jmax (juce::roundToInt (h), 1);
    const lmScaledCache::Key key { image.getPixelData(), tw, th };

    auto& cache = lmScaledCache::entries();
    auto found = cache.find (key);
    if (found == cache.end())
    {
        juce::Image scaled (juce::Image::ARGB, tw, th, true);
        {
            juce::Graphics sg (scaled);
            sg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            const auto fit = juce::AffineTransform::scale ((float) tw / (float) image.getWidth(), (float) th / (float) image.getHeight());
            if (! lm::drawImageScaled (sg, image, fit))
                sg.drawImageTransformed (image, fit);
        }
        if ((int) cache.size() >= lmScaledCache::maxEntries)
            cache.clear();
        found = cache.emplace (key, scaled).first;
        image.getPixelData()->listeners.add (&store());
        lm::noteSharedUiResourceMade();
    }

    if (found->second.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (found->second, juce::roundToInt (x), juce::roundToInt (y));
}

void lmInvalidateScaled (const juce::Image& image)
{
    if (image.isNull())
        return;

    const void* pixels = image.getPixelData();
    auto& cache = lmScaledCache::entries();
    for (auto it = cache.begin(); it != cache.end();)
    {
        if (it->first.pixelData == pixels)
            it = cache.erase (it);
        else
            ++it;
    }
}

void lmClearScaledCache()
{
    lmScaledCache::entries().clear();
}
