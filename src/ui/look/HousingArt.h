#pragma once

#include <juce_graphics/juce_graphics.h>

// The three images of the engine housing, stored in the program as base64
// text of PNG files (drawn at build time by tools/housingart).
namespace lm
{
    enum class HousingLayer
    {
        haze,    // 820 × 820: faint violet haze, denser towards the right
        grain,   // 1000 × 1000: violet grain and haze (the pages draw it themselves)
        rim      // 966 × 966: glowing violet rounded-rectangle frame
    };

    // Decodes one stored image; an invalid image when the data is missing or broken.
    juce::Image decodeHousingLayer (HousingLayer layer);

    // The decoded image, shared by every housing in the process (decoded on
    // first use, released with the other shared drawing resources when the
    // last editor closes). Read-only: copy it before drawing into it.
    // Message thread only.
    juce::Image housingLayer (HousingLayer layer);
    void releaseHousingLayers();

    // Base64 text (standard alphabet) of a PNG, decoded with the framework's
    // decoder and image reader; an invalid image on failure.
    juce::Image decodeBase64Png (const char* text, size_t length);
}
