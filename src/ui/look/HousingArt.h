#pragma once

#include <juce_graphics/juce_graphics.h>

// The three images of the engine housing, stored in the program as stacks of
// PNG bands (drawn at build time by tools/housingart): a header of four
// little-endian 32-bit integers (width, height, rows per band, band count),
// then each band as its byte count and the bytes of a PNG of those rows. An
// image can so be decoded a band at a time, under a millisecond each, on
// frames that have the time.
namespace lm
{
    enum class HousingLayer
    {
        haze,    // 820 × 820: faint violet haze, denser towards the right
        grain,   // 1000 × 1000: violet grain and haze (the pages draw it themselves)
        rim      // 966 × 966: glowing violet rounded-rectangle frame
    };

    // Decodes one stored image whole; an invalid image when the data is missing or broken.
    juce::Image decodeHousingLayer (HousingLayer layer);

    // The decoded image, shared by every housing in the process (decoded on
    // first use, or ahead of it band by band, and released with the other
    // shared drawing resources when the last editor closes). Read-only: copy
    // it before drawing into it. Message thread only.
    juce::Image housingLayer (HousingLayer layer);
    void releaseHousingLayers();

    // Decodes up to `bands` more bands of the shared copy of `layer`; true once
    // it is whole (or its data turned out broken), when housingLayer() has
    // nothing left to decode. Message thread only.
    bool decodeHousingLayerAhead (HousingLayer layer, int bands);

    // Bands of the shared copy of `layer` still to decode (all of them before
    // the first band is, none once it is whole).
    int housingLayerBandsLeft (HousingLayer layer);

    // Decodes up to `bands` bands of the shared layers (haze, rim, grain, in
    // that order) that are not whole yet; false when all three already were.
    // For a tick with time to spare.
    bool decodeHousingLayersAhead (int bands);

    // A stack of PNG bands in the layout above, decoded whole; an invalid image
    // when the data is missing or broken.
    juce::Image decodeHousingBands (const void* data, size_t size);
}
