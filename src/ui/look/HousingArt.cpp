#include "ui/look/HousingArt.h"
#include "ui/look/SharedUiResources.h"

#include <BinaryData.h>

namespace lm
{
juce::Image decodeBase64Png (const char* text, size_t length)
{
    if (text == nullptr || length == 0)
        return {};

    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, juce::String::fromUTF8 (text, (int) length)))
        return {};

    return juce::ImageFileFormat::loadFrom (decoded.getData(), decoded.getDataSize());
}

juce::Image decodeHousingLayer (HousingLayer layer)
{
    const char* name = layer == HousingLayer::haze  ? "HousingHaze_b64"
                     : layer == HousingLayer::grain ? "HousingGrain_b64"
                                                    : "HousingRim_b64";
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return decodeBase64Png (data, (size_t) juce::jmax (size, 0));
}

namespace
{
juce::Image gHousingLayers[3];
}

juce::Image housingLayer (HousingLayer layer)
{
    auto& image = gHousingLayers[juce::jlimit (0, 2, (int) layer)];
    if (! image.isValid())
    {
        image = decodeHousingLayer (layer);
        noteSharedUiResourceMade();
    }
    return image;
}

void releaseHousingLayers()
{
    for (auto& image : gHousingLayers)
        image = {};
}
}
