/*
 * Decodes images stored as stacks of PNG bands, either in one go or a few bands at a time.
 * BandDecoder reads the header and then one band per step; the shared layers each keep such a
 * decoder until they are whole, then keep only the image. The ahead functions spread that work
 * over several calls, and housingLayer finishes whatever is left. The shared state has no lock.
 */
#include "ui/look/HousingArt.h"
#include "ui/look/SharedUiResources.h"

#include <BinaryData.h>

#include <cstring>
#include <limits>
#include <memory>

namespace lm
{
namespace
{
// Decodes a stack of PNG bands one band at a time into one image.
class BandDecoder
{
public:
    // The stream reads the caller's memory without copying it, so the data must outlive the
    // decoder.
    BandDecoder (const void* data, size_t size) : input (data, size, false)
    {
        if (data == nullptr || size < 16)
            return;
        width = input.readInt();
        height = input.readInt();
        bandRows = input.readInt();
        bands = input.readInt();
        // The band count must be the height divided by the band rows, rounded up: 820 rows in
        // bands of 64 need (820 + 63) / 64 = 13.
        const bool sane = width > 0 && height > 0 && width <= 8192 && height <= 8192 && bandRows > 0
                          && bands == (height + bandRows - 1) / bandRows;
        if (! sane)
            bands = 0;
        broken = ! sane;
    }

    bool finished() const noexcept { return broken || next >= bands; }
    int bandsLeft() const noexcept { return finished() ? 0 : bands - next; }

    // The whole image once every band decoded; invalid if any did not.
    juce::Image result() const { return broken || next < bands ? juce::Image() : image; }

    void step()
    {
        if (finished())
            return;
        const int size = input.readInt();
        const auto* bytes = static_cast<const char*> (input.getData()) + input.getPosition();
        // The last band may be shorter: with 820 rows in bands of 64, band 12 starts at row 768
        // and has 52.
        const int top = next * bandRows, rows = juce::jmin (bandRows, height - top);
        // The stored size is checked against the bytes left before the PNG reader is given the
        // pointer.
        if (size <= 0 || (juce::int64) size > input.getNumBytesRemaining())
        {
            broken = true;
            return;
        }
        input.skipNextBytes (size);

        auto band = juce::ImageFileFormat::loadFrom (bytes, (size_t) size);
        // The row copy below relies on the band having exactly this width and row count.
        if (! band.isValid() || band.getWidth() != width || band.getHeight() != rows)
        {
            broken = true;
            return;
        }
        // A PNG without transparency can decode to another pixel format, while the copy below
        // assumes four bytes per pixel.
        if (band.getFormat() != juce::Image::ARGB)
            band = band.convertedToFormat (juce::Image::ARGB);
        if (! image.isValid())
            image = juce::Image (juce::Image::ARGB, width, height, false);   // every row is written below

        const juce::Image::BitmapData from (band, juce::Image::BitmapData::readOnly);
        // This view starts at row top, so line y of the band goes to line top + y of the image.
        juce::Image::BitmapData to (image, 0, top, width, rows, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < rows; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) width * sizeof (juce::PixelARGB));
        // Counted only after the copy, so a failed band never counts as decoded.
        ++next;
    }

private:
    juce::MemoryInputStream input;
    int width = 0, height = 0, bandRows = 0, bands = 0, next = 0;
    // Starts true so that the constructor's early return leaves a finished decoder with an invalid
    // result.
    bool broken = true;
    juce::Image image;
};

const char* resourceName (HousingLayer layer)
{
    return layer == HousingLayer::haze  ? "HousingHaze_bands"
         : layer == HousingLayer::grain ? "HousingGrain_bands"
                                        : "HousingRim_bands";
}

std::unique_ptr<BandDecoder> storedLayerDecoder (HousingLayer layer)
{
    int size = 0;
    // A missing resource gives null data, which the decoder treats as broken.
    const auto* data = BinaryData::getNamedResource (resourceName (layer), size);
    return std::make_unique<BandDecoder> (data, (size_t) juce::jmax (size, 0));
}

// One shared layer: whole (`done`), or being decoded band by band.
struct SharedLayer
{
    juce::Image image;
    // Exists only from first use until the layer is done.
    std::unique_ptr<BandDecoder> decoder;
    // Also true for broken data, with an invalid image.
    bool done = false;
};

SharedLayer gHousingLayers[3];

SharedLayer& sharedLayer (HousingLayer layer)
{
    return gHousingLayers[juce::jlimit (0, 2, (int) layer)];
}

// The shared layer's decoder, made on first use (a shared resource from then on).
BandDecoder& sharedDecoder (SharedLayer& shared, HousingLayer layer)
{
    if (shared.decoder == nullptr)
    {
        shared.decoder = storedLayerDecoder (layer);
        noteSharedUiResourceMade();
    }
    return *shared.decoder;
}
}

juce::Image decodeHousingBands (const void* data, size_t size)
{
    BandDecoder decoder (data, size);
    while (! decoder.finished())
        decoder.step();
    return decoder.result();
}

juce::Image decodeHousingLayer (HousingLayer layer)
{
    auto decoder = storedLayerDecoder (layer);
    while (! decoder->finished())
        decoder->step();
    return decoder->result();
}

bool decodeHousingLayerAhead (HousingLayer layer, int bands)
{
    auto& shared = sharedLayer (layer);
    if (shared.done)
        return true;
    auto& decoder = sharedDecoder (shared, layer);
    // A broken decoder counts as finished, so the loop ends early on bad data too.
    for (int i = 0; i < bands && ! decoder.finished(); ++i)
        decoder.step();
    if (! decoder.finished())
        return false;

    // Broken data also ends here; marking it done keeps it from being decoded again before a
    // release.
    shared.image = decoder.result();
    shared.decoder.reset();
    shared.done = true;
    return true;
}

int housingLayerBandsLeft (HousingLayer layer)
{
    auto& shared = sharedLayer (layer);
    return shared.done ? 0 : sharedDecoder (shared, layer).bandsLeft();
}

bool decodeHousingLayersAhead (int bands)
{
    bool any = false;
    for (auto layer : { HousingLayer::haze, HousingLayer::rim, HousingLayer::grain })
    {
        auto& shared = sharedLayer (layer);
        if (shared.done)
            continue;
        // The call that completes the last layer still returns true; only the next one returns
        // false.
        any = true;
        const int before = housingLayerBandsLeft (layer);
        decodeHousingLayerAhead (layer, bands);
        // Charges the bands really used: with a budget of 4 and 3 left in haze, 1 remains for rim.
        // The minimum of 1 makes a layer whose header is broken cost something as well.
        bands -= juce::jmax (1, before - housingLayerBandsLeft (layer));
        if (bands <= 0)
            break;
    }
    return any;
}

juce::Image housingLayer (HousingLayer layer)
{
    // An unlimited budget finishes a partly decoded layer from where it stopped.
    decodeHousingLayerAhead (layer, std::numeric_limits<int>::max());
    return sharedLayer (layer).image;
}

void releaseHousingLayers()
{
    for (auto& shared : gHousingLayers)
    {
        // Images already handed out keep their pixels by reference count; the next request decodes
        // from the first band.
        shared.image = {};
        shared.decoder.reset();
        shared.done = false;
    }
}
}
