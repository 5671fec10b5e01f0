/*
 * Finds the picture for a preset category, scales it to the size asked for and remembers the
 * result. A request enters through categoryArtAtSize, which answers from the map when it can and
 * otherwise calls categoryArt. That tries override files on disk first and the built-in resources
 * second. Override files pass a check of their raw header bytes before the decoder sees them,
 * while built-in pictures go straight to it.
 */
#include "ui/presets/CategoryArt.h"

#include "presets/LibraryPaths.h"
#include "presets/Resources.h"

#include <cstring>
#include "ui/presets/BrowserLogic.h"

std::map<juce::String, juce::Image> gCategoryArtCache;

namespace lm
{
namespace
{
    juce::uint32 bigEndian32 (const juce::uint8* p) { return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3]; }
    int bigEndian16 (const juce::uint8* p) { return (p[0] << 8) | p[1]; }

    // Judges the size from the header alone, so a small file that declares a huge picture is
    // refused before memory for its pixels is reserved. An unreadable header gives {0, 0} and
    // fails the same test.
    bool acceptable (const void* data, size_t size)
    {
        const auto dims = imageHeaderSize (data, size);
        return dims.x > 0 && dims.y > 0 && dims.x <= maxArtSide && dims.y <= maxArtSide;
    }

    juce::Image decodeOverride (const juce::File& file)
    {
        // The size on disk is checked first, so a file over the limit is turned away without being
        // loaded.
        if (! file.existsAsFile() || file.getSize() > maxArtFileBytes)
            return {};
        juce::MemoryBlock bytes;
        if (! file.loadFileAsData (bytes) || ! acceptable (bytes.getData(), bytes.getSize()))
            return {};
        return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
    }
}

juce::Point<int> imageHeaderSize (const void* data, size_t size)
{
    const auto* p = static_cast<const juce::uint8*> (data);
    static const juce::uint8 png[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    // IHDR is the first chunk of a PNG, which puts width and height at bytes 16 and 20, so 24
    // bytes are enough. The cap of 2^30 keeps a large 32-bit value from turning negative as an
    // int; it still fails the maxArtSide test.
    if (size >= 24 && std::memcmp (p, png, 8) == 0 && std::memcmp (p + 12, "IHDR", 4) == 0)
        return { (int) std::min<juce::uint32> (bigEndian32 (p + 16), 1u << 30), (int) std::min<juce::uint32> (bigEndian32 (p + 20), 1u << 30) };
    if (size >= 4 && p[0] == 0xff && p[1] == 0xd8)
    {
        // Walk the JPEG segments to the first start-of-frame.
        size_t i = 2;
        // The furthest byte read in a pass is p[i + 8], the low byte of the width, so this bound
        // keeps the reads inside the data.
        while (i + 9 < size)
        {
            if (p[i] != 0xff)
                return {};
            const int marker = p[i + 1];
            // Extra 0xff fill bytes may stand before a marker: step one byte and look again.
            if (marker == 0xff)
            {
                ++i;
                continue;
            }
            const int length = bigEndian16 (p + i + 2);
            // 0xc4, 0xc8 and 0xcc lie in the start-of-frame range but carry no picture size.
            const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
            if (sof)
                return { bigEndian16 (p + i + 7), bigEndian16 (p + i + 5) };
            // The length counts its own two bytes, so a smaller value is malformed. A length of 16
            // moves i on by 18, the marker included.
            if (length < 2)
                return {};
            i += 2 + (size_t) length;
        }
    }
    return {};
}

juce::File categoryArtFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Lark Moor").getChildFile ("CategoryArt");
}

juce::Image categoryArt (const juce::String& key)
{
    juce::Image found;
    const auto candidates = presetui::artCandidates (key);
    const auto folder = categoryArtFolder();
    // The first candidate that decodes wins, PNG before JPEG, and found.isValid() turns the
    // remaining passes into no-ops. An override for a later candidate still beats a built-in
    // picture for the first.
    for (auto& c : candidates)
        for (auto* ext : { ".png", ".jpg" })
            if (! found.isValid() && isLegalPresetName (c + ext))
                found = decodeOverride (folder.getChildFile (c + ext));
    for (auto& c : candidates)
        for (auto* ext : { "png", "jpg" })
            if (! found.isValid())
                if (const auto r = findFactoryResource (presetui::artResourceName (c, ext).toRawUTF8()); r.data != nullptr && r.size > 0)
                    found = juce::ImageFileFormat::loadFrom (r.data, r.size);
    return found;
}

juce::Image categoryArtAtSize (const juce::String& key, int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};
    // One entry per key: the picture at the size it was last drawn, or a null
    // picture for a key without one (looked for once until the cache goes).
    if (auto it = gCategoryArtCache.find (key); it != gCategoryArtCache.end())
        if (! it->second.isValid() || (it->second.getWidth() == w && it->second.getHeight() == h))
            return it->second;

    juce::Image sized;
    const auto source = categoryArt (key);
    if (source.isValid())
    {
        // Cover the area: one uniform scale, cropped about the centre.
        const float s = std::max ((float) w / (float) source.getWidth(), (float) h / (float) source.getHeight());
        sized = juce::Image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (sized);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // The scaled picture is at least as large as the target, so the offsets are zero or
        // negative and the surplus is cut equally on both sides. A 400 × 200 source for a 100 ×
        // 100 target gives s = 0.5, a 200 × 100 picture and an x offset of -50.
        const float dw = (float) source.getWidth() * s, dh = (float) source.getHeight() * s;
        g.drawImageTransformed (source, juce::AffineTransform::scale (s).translated (((float) w - dw) / 2.0f, ((float) h - dh) / 2.0f));
    }
    // Stored even when null, which is how a key without a picture is remembered. A new size
    // replaces the old entry.
    gCategoryArtCache[key] = sized;
    return sized;
}

size_t categoryArtCacheBytes()
{
    size_t total = 0;
    for (auto& [k, image] : gCategoryArtCache)
        if (image.isValid())
            total += (size_t) image.getWidth() * (size_t) image.getHeight() * 4;
    return total;
}

// The next request for a key looks on disk again, so override files added in the meantime are
// picked up.
void releaseCategoryArt()
{
    gCategoryArtCache.clear();
}
}
