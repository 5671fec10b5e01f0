#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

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

namespace lm
{
// The opaque part of an image whose opaque pixels make one convex shape (a
// filled rounded rectangle, say), as a few rectangles: the longest run of rows
// whose opaque pixels span the same columns, and over and under it each run of
// rows with some opaque pixels, taken at the columns opaque in all of them.
// Pixels of the shape left out (its corners) are simply not in the list.
inline juce::RectangleList<int> opaqueCore (const juce::Image& image)
{
    juce::RectangleList<int> out;
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return out;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<juce::Range<int>> spans ((size_t) h);
    for (int y = 0; y < h; ++y)
    {
        const juce::uint8* line = data.getLinePointer (y);
        auto opaque = [&] (int x) { return line[x * data.pixelStride + juce::PixelARGB::indexA] == 0xff; };
        int x0 = 0;
        while (x0 < w && ! opaque (x0))
            ++x0;
        int x1 = x0;
        while (x1 < w && opaque (x1))
            ++x1;
        spans[(size_t) y] = { x0, x1 };
    }
    // The core: the longest run of rows with the same, non-empty span.
    int coreStart = 0, coreEnd = 0;
    for (int y = 0; y < h;)
    {
        int end = y + 1;
        while (end < h && spans[(size_t) end] == spans[(size_t) y])
            ++end;
        if (! spans[(size_t) y].isEmpty() && end - y > coreEnd - coreStart)
            coreStart = y, coreEnd = end;
        y = end;
    }
    if (coreEnd <= coreStart)
        return out;
    auto addRows = [&] (int y0, int y1)
    {
        if (y1 <= y0)
            return;
        auto common = spans[(size_t) y0];
        for (int y = y0 + 1; y < y1; ++y)
            common = common.getIntersectionWith (spans[(size_t) y]);
        if (! common.isEmpty())
            out.addWithoutMerging ({ common.getStart(), y0, common.getLength(), y1 - y0 });
    };
    int above = coreStart;
    while (above > 0 && ! spans[(size_t) above - 1].isEmpty())
        --above;
    int below = coreEnd;
    while (below < h && ! spans[(size_t) below].isEmpty())
        ++below;
    addRows (above, coreStart);
    addRows (coreStart, coreEnd);
    addRows (coreEnd, below);
    return out;
}

namespace detail
{
    // An RGB image over the pixels of an ARGB one: the same bytes, each
    // pixel's colour read and its alpha byte stepped over.
    class RgbViewPixels : public juce::ImagePixelData
    {
    public:
        explicit RgbViewPixels (const juce::Image& argb)
            : juce::ImagePixelData (juce::Image::RGB, argb.getWidth(), argb.getHeight()), source (argb.getPixelData())
        {
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            jassertfalse;   // a view to read from, never drawn into
            return source->createLowLevelContext();
        }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
        {
            source->initialiseBitmapData (bitmap, x, y, mode);
            bitmap.pixelFormat = juce::Image::RGB;
        }

        Ptr clone() override
        {
            juce::Image copy (juce::Image::RGB, width, height, false);
            {
                const juce::Image::BitmapData from (juce::Image (this), juce::Image::BitmapData::readOnly);
                juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        to.setPixelColour (x, y, from.getPixelColour (x, y));
            }
            return copy.getPixelData();
        }

        std::unique_ptr<juce::ImageType> createType() const override { return source->createType(); }

    private:
        const juce::ImagePixelData::Ptr source;
    };
}

// An RGB image sharing the pixels of an ARGB one (no copy: it follows every
// change to them). Where the ARGB image is opaque, drawing the view gives the
// same pixels as drawing the image, but the renderer copies the colours
// instead of blending them.
inline juce::Image rgbView (const juce::Image& argb)
{
    jassert (argb.isValid() && argb.getFormat() == juce::Image::ARGB);
    return juce::Image (new detail::RgbViewPixels (argb));
}
}
