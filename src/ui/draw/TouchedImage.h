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
inline juce::Image makeTouchedClearImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    constexpr std::size_t page = 4096;
    const auto rowBytes = (std::size_t) data.width * (std::size_t) data.pixelStride;
    for (int y = 0; y < data.height; ++y)
    {
        auto* row = data.getLinePointer (y);
        for (std::size_t at = 0; at < rowBytes; at += page)
            row[at] = 0;
        row[rowBytes - 1] = 0;
    }
    return image;
}
}
