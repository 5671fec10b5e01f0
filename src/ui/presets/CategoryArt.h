#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

// The detail panel's category pictures, per category key: the picture scaled
// and cropped to the size it was last drawn at, in physical pixels, so that a
// repaint blits and the full-size decode is never kept; a null picture records
// a key without one. Message thread only; the last editor to close empties it.
extern std::map<juce::String, juce::Image> gCategoryArtCache;

namespace lm
{
    // Largest override file read, and largest picture side accepted.
    constexpr juce::int64 maxArtFileBytes = 8 * 1024 * 1024;
    constexpr int maxArtSide = 8192;

    // The folder whose PNG or JPEG files replace the built-in pictures.
    juce::File categoryArtFolder();

    // The picture of a category key decoded at full size (not cached): an
    // override file, else the built-in one.
    juce::Image categoryArt (const juce::String& key);

    // The picture of `key` covering `width` × `height` physical pixels, cropped
    // about its centre; null when the key has no picture.
    juce::Image categoryArtAtSize (const juce::String& key, int width, int height);

    // The width and height a PNG or JPEG header names; {0, 0} when unreadable.
    juce::Point<int> imageHeaderSize (const void* data, size_t size);

    // Bytes held by the cache.
    size_t categoryArtCacheBytes();

    void releaseCategoryArt();
}
