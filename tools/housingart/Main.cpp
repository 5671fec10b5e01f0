// Draws the engine housing's three images and writes each as a PNG (to look
// at) and as base64 text of that PNG (what the resource table embeds).
#include "HousingArt.h"

#include <iostream>

namespace
{
bool writeImage (const juce::File& folder, const juce::String& name, const juce::Image& image)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    if (! format.writeImageToStream (image, png))
        return false;

    const auto pngFile = folder.getChildFile (name + ".png");
    const auto textFile = folder.getChildFile (name + ".b64");
    return pngFile.replaceWithData (png.getData(), png.getDataSize())
        && textFile.replaceWithText (juce::Base64::toBase64 (png.getData(), png.getDataSize()), false, false, nullptr);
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
