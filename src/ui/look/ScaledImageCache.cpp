/*
 * Keeps copies of images already resampled to their drawn size, so that repeated draws become
 * plain blits. lmDrawScaled makes a missing copy at once, while lmPrepareScaledRows builds it over
 * several calls and adds it to the same map when its last row is drawn. Entries are found by pixel
 * data address and rounded size. The store listens to the source images so that copies go when
 * their source does.
 */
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
    // One source can have several entries, one for each target size.
    std::map<lmScaledCache::Key, juce::Image> entries;

    // The copy lmPrepareScaledRows is making, with the rows drawn so far.
    struct Pending
    {
        lmScaledCache::Key key;
        juce::Image copy;
        // Rows from 0 up to this one are drawn; the rest are still transparent.
        int rowsDone = 0;
    };
    Pending pending;

    // Writing to a source leaves its copies in place; lmInvalidateScaled is the way to drop them.
    void imageDataChanged (juce::ImagePixelData*) override {}

    void imageDataBeingDeleted (juce::ImagePixelData* data) override
    {
        // The unfinished copy is keyed by the same address, so it has to go too.
        if (pending.key.pixelData == data)
            pending = {};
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
    // Never deleted, because source images hold a pointer to it as their listener and may be
    // destroyed late in shutdown.
    static auto* instance = new ScaledCacheStore();
    return *instance;
}
}

std::map<lmScaledCache::Key, juce::Image>& lmScaledCache::entries()
{
    return store().entries;
}

namespace
{
// Draws `image` into rows [top, bottom) of `scaled`, resampled as
// lmDrawScaled resamples it (its rows clipped alone).
void drawScaledRows (juce::Image& scaled, const juce::Image& image, int top, int bottom)
{
    juce::Graphics sg (scaled);
    // Clipping, instead of scaling a slice of the source, keeps the transform the same for each
    // strip, so the strips join up as in a single draw.
    sg.reduceClipRegion (0, top, scaled.getWidth(), bottom - top);
    sg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto fit = juce::AffineTransform::scale ((float) scaled.getWidth() / (float) image.getWidth(),
                                                   (float) scaled.getHeight() / (float) image.getHeight());
    // The framework's own transformed drawing takes over when drawImageScaled returns false.
    if (! lm::drawImageScaled (sg, image, fit))
        sg.drawImageTransformed (image, fit);
}

void addScaledCopy (const lmScaledCache::Key& key, const juce::Image& image, const juce::Image& scaled)
{
    auto& cache = lmScaledCache::entries();
    // A full cache is emptied as a whole before the insert, so the map does not grow past
    // maxEntries.
    if ((int) cache.size() >= lmScaledCache::maxEntries)
        cache.clear();
    cache.emplace (key, scaled);
    // Adding a listener that is already registered has no effect, so several sizes of one source
    // register it once.
    image.getPixelData()->listeners.add (&store());
    lm::noteSharedUiResourceMade();
}
}

bool lmPrepareScaledRows (const juce::Image& image, float w, float h, int rows)
{
    // True means nothing is left to prepare, which includes a null image or a size that would not
    // be drawn.
    if (w <= 0.5f || h <= 0.5f || image.isNull())
        return true;
    const int tw = juce::jmax (juce::roundToInt (w), 1);
    const int th = juce::jmax (juce::roundToInt (h), 1);
    const lmScaledCache::Key key { image.getPixelData(), tw, th };
    auto& pending = store().pending;
    if (lmScaledCache::entries().count (key) > 0)
    {
        if (pending.key.pixelData == key.pixelData && pending.key.width == tw && pending.key.height == th)
            pending = {};   // made whole by a draw meanwhile
        return true;
    }
    // Only one copy can be in progress: a different source or size throws the unfinished rows
    // away. Callers should finish one image before starting the next.
    if (pending.key.pixelData != key.pixelData || pending.key.width != tw || pending.key.height != th || ! pending.copy.isValid())
    {
        pending = {};
        pending.key = key;
        pending.copy = juce::Image (juce::Image::ARGB, tw, th, true);
        // Registered from the start, so that deleting the source between two calls resets the
        // unfinished copy.
        image.getPixelData()->listeners.add (&store());
    }
    // With th = 100 and rows = 40 the calls reach rows 40, 80 and 100, and the third returns true.
    // A count of zero or less still draws one row, so repeated calls come to an end.
    const int bottom = juce::jmin (th, pending.rowsDone + juce::jmax (1, rows));
    drawScaledRows (pending.copy, image, pending.rowsDone, bottom);
    pending.rowsDone = bottom;
    if (bottom < th)
        return false;
    // This reference keeps the pixels alive while pending is reset.
    const auto copy = pending.copy;
    pending = {};
    addScaledCopy (key, image, copy);
    return true;
}

void lmDrawScaled (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h)
{
    if (w <= 0.5f || h <= 0.5f || image.isNull())
        return;

    // The key uses the rounded size, so widths 99.6 and 100.3 share the copy made for 100.
    const int tw = juce::jmax (juce::roundToInt (w), 1);
    const int th = juce::jmax (juce::roundToInt (h), 1);
    const lmScaledCache::Key key { image.getPixelData(), tw, th };

    auto& cache = lmScaledCache::entries();
    auto found = cache.find (key);
    if (found == cache.end())
    {
        // Cleared to transparent first, since the source may be translucent. The inner block ends
        // the Graphics before the copy is stored and drawn.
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

    // Checked only after the copy is made, so a draw with an empty clip still fills the cache. The
    // position is rounded to whole units to avoid resampling the copy for a fractional offset.
    if (found->second.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (found->second, juce::roundToInt (x), juce::roundToInt (y));
}

void lmInvalidateScaled (const juce::Image& image)
{
    if (image.isNull())
        return;

    // Matches on the address alone, so finished copies of every size are dropped.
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
    // The unfinished copy lives outside the map and has to be dropped separately. The store stays
    // registered with its sources, whose deletion then finds nothing to erase.
    store().pending = {};
    lmScaledCache::entries().clear();
}
