#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace lm
{
// A clear ARGB image whose memory is already mapped. Fresh memory from the
// system is mapped page by page when first written, which for a picture of a
// few megabytes costs a millisecond or two on the frame that first draws it;
// made ahead (when the animation that draws it is armed, say) and given one
// zero a page, it leaves those faults off the frames that draw into it.
// Rows [y0, y1) of `image` given one zero a page, so that their memory is
// mapped (what they held there is lost: for an image whose every pixel is
// written before it is read, or one that is clear).
inline void touchImageRows (juce::Image& image, int y0, int y1)
{
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    constexpr std::size_t page = 4096;
    const auto rowBytes = (std::size_t) data.width * (std::size_t) data.pixelStride;
    for (int y = juce::jmax (0, y0); y < juce::jmin (data.height, y1); ++y)
    {
        auto* row = data.getLinePointer (y);
        for (std::size_t at = 0; at < rowBytes; at += page)
            row[at] = 0;
        row[rowBytes - 1] = 0;
    }
}

inline juce::Image makeTouchedClearImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    touchImageRows (image, 0, image.getHeight());
    return image;
}
}
