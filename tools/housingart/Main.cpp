// Draws the engine housing's three images and writes each as a PNG (to look
// at) and as a stack of PNG bands (what the resource table embeds): a little
// header, then each band of rows as a PNG of its own, so the program can
// decode an image a few rows at a time.
#include "HousingArt.h"

#include <iostream>

namespace
{
// Rows per band: a band decodes in under a millisecond, and the decoder's
// buffers for it (64 kB at most) come from the heap rather than fresh pages.
constexpr int kBandRows = 16;

bool writePng (const juce::Image& image, juce::OutputStream& out)
{
    juce::PNGImageFormat format;
    return format.writeImageToStream (image, out);
}

// Width, height, rows per band and band count as little-endian 32-bit
// integers, then each band as its byte count and the bytes of its PNG.
bool writeBands (const juce::Image& image, juce::MemoryOutputStream& out)
{
    const int bands = (image.getHeight() + kBandRows - 1) / kBandRows;
    out.writeInt (image.getWidth());
    out.writeInt (image.getHeight());
    out.writeInt (kBandRows);
    out.writeInt (bands);
    for (int band = 0; band < bands; ++band)
    {
        const int top = band * kBandRows;
        const juce::Rectangle<int> rows (0, top, image.getWidth(), juce::jmin (kBandRows, image.getHeight() - top));
        juce::MemoryOutputStream png;
        if (! writePng (image.getClippedImage (rows), png))
            return false;
        out.writeInt ((int) png.getDataSize());
        out.write (png.getData(), png.getDataSize());
    }
    return true;
}

bool writeImage (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    juce::MemoryOutputStream png, bands;
    if (! writePng (image, png) || ! writeBands (image, bands))
        return false;

    return folder.getChildFile (name + ".png").replaceWithData (png.getData(), png.getDataSize())
        && folder.getChildFile (name + ".bands").replaceWithData (bands.getData(), bands.getDataSize());
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: larkmoor_housingart <output folder>\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const bool ok = writeImage (folder, "HousingHaze", housingart::drawHaze())
                 && writeImage (folder, "HousingGrain", housingart::drawGrain())
                 && writeImage (folder, "HousingRim", housingart::drawRim());
    if (! ok)
    {
        std::cerr << "cannot write the housing images into " << folder.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
