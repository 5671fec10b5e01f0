#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

// A process-wide cache of pre-scaled copies of large images, so that pages that
// repaint at animation rate blit instead of resampling. Message thread only.
class lmScaledCache
{
public:
    // The identity of the source's pixel data (compared as an address, holding
    // no reference to it) and the target size.
    struct Key
    {
        const void* pixelData = nullptr;
        int width = 0;
        int height = 0;

        bool operator< (const Key& other) const noexcept
        {
            return std::tie (pixelData, width, height) < std::tie (other.pixelData, other.width, other.height);
        }
    };

    // The cache never holds more than this many copies: adding one more empties it first.
    static constexpr int maxEntries = 25;

    static std::map<Key, juce::Image>& entries();
};

// Draws `image` scaled to w × h with its top-left at (x, y), through the cache:
// the first draw of an (image, size) pair resamples once; later ones blit at
// whole-unit positions. Nothing is drawn for w <= 0.5, h <= 0.5 or a null image.
void lmDrawScaled (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h);

// Makes ahead, `rows` rows at a time, the copy lmDrawScaled would make of
// `image` at w × h (one copy in the making at a time; asking for another
// drops it). Its pixels are those lmDrawScaled would make (a row's pixels
// depend on that row alone); once all its rows are drawn it joins the cache.
// True once the copy is in the cache (or nothing would be drawn).
bool lmPrepareScaledRows (const juce::Image& image, float w, float h, int rows);

// Forgets every cached copy made from `image`, whatever its size.
void lmInvalidateScaled (const juce::Image& image);

// Empties the cache (the last editor to close does this).
void lmClearScaledCache();
