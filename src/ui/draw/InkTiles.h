#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lm
{
// The tiles of an image (squares of `tile` pixels, runs along a row joined)
// that hold a pixel that is not clear: where a cached layer has anything to
// blend, so it is drawn there only.
inline juce::RectangleList<int> inkedTiles (const juce::Image& image, int tile = 16)
{
    juce::RectangleList<int> out;
    if (! image.isValid())
        return out;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int w = image.getWidth(), h = image.getHeight();
    auto inked = [&] (int tx, int ty)
    {
        for (int y = ty; y < juce::jmin (ty + tile, h); ++y)
            for (int x = tx; x < juce::jmin (tx + tile, w); ++x)
                if (data.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0)
                    return true;
        return false;
    };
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
