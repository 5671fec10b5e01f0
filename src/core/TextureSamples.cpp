#include "core/PluginProcessor.h"

void LarkmoorAudioProcessor::loadTextureSamples()
{
    // The texture recordings are not part of the build yet.
    for (auto& loaded : textureSamples.textureSampleLoaded)
        loaded = false;
}
