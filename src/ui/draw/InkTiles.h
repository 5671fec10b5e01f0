#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lm
{
namespace detail
{
// The tiles of an image (squares of `tile` pixels, runs along a row joined)
// for which `test (data, x0, y0, x1, y1)` holds, over the tile's pixels.
template <typename Test>
juce::RectangleList<int> tilesWhere (const juce::Image& image, int tile, Test&& test)
{
    juce::RectangleList<int> out;
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return out;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int w = image.getWidth(), h = image.getHeight();
    auto inked = [&] (int tx, int ty) { return test (data, tx, ty, juce::jmin (tx + tile, w), juce::jmin (ty + tile, h)); };
    for (int ty = 0; ty < h; ty += tile)
        for (int tx = 0, run = -1; tx < w + tile; tx += tile)
        {
            const bool in = tx < w && inked (tx, ty);
            if (in && run < 0)
                run = tx;
            else if (! in && run >= 0)
            {
                out.addWithoutMerging ({ run, ty, juce::jmin (tx, w) - run, juce::jmin (tile, h - ty) });
                run = -1;
            }
        }
    out.consolidate();
    return out;
}
}

// The tiles of an image (squares of `tile` pixels, runs along a row joined)
// that hold a pixel that is not clear: where a cached layer has anything to
// blend, so it is drawn there only.
inline juce::RectangleList<int> inkedTiles (const juce::Image& image, int tile = 16)
{
    return detail::tilesWhere (image, tile, [] (const juce::Image::BitmapData& data, int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (data.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0)
                    return true;
        return false;
    });
}

// The tiles of an image whose every pixel is opaque: there the image can be
// copied (as an RGB copy of it) instead of blended, with the same pixels.
inline juce::RectangleList<int> opaqueTiles (const juce::Image& image, int tile = 16)
{
    return detail::tilesWhere (image, tile, [] (const juce::Image::BitmapData& data, int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (data.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0xff)
                    return false;
        return true;
    });
}
}
