#pragma once

#include <juce_graphics/juce_graphics.h>

// The DIFFUSION page's pictures: the built-in field background, drawn by code
// the first time a page needs it (one dominant hue, 1600 × 904), and the loader
// of the user's override pictures.
namespace lm::diffpage
{
    // The built-in field background: a violet nebula over a dark horizon with
    // faint light shafts, 1600 × 904, repeatable (no randomness but hashes).
    juce::Image makeFieldBackground();

    constexpr int kFieldBackgroundWidth = 1600, kFieldBackgroundHeight = 904;
    // Rows [y0, y1) of the built-in background into `image` (RGB, 1600 × 904,
    // else left alone): a band of what makeFieldBackground draws whole.
    void drawFieldBackgroundRows (juce::Image& image, int y0, int y1);

    // Files larger than this are refused before they are read.
    constexpr juce::int64 kMaxOverrideBytes = 24 * 1024 * 1024;
    // PNG headers asking for more pixels than this per side are refused before decoding.
    constexpr int kMaxOverrideSide = 8192;

    // Reads an override picture: an invalid image when the file is missing, a
    // directory, above the size cap, a PNG whose header claims more than
    // 8192 pixels on a side, or unreadable.
    juce::Image loadOverridePicture (const juce::File& file);

    // "Lark Moor" in the user's documents, where override pictures live.
    juce::File overrideFolder();

    // The recoloured copy of `source` for a target hue: every pixel's HSB hue
    // shifted by (targetHue − sourceHue), saturation, brightness and alpha kept.
    juce::Image recolour (const juce::Image& source, float sourceHue, float targetHue);
    // Rows [y0, y1) of that copy into `out` (ARGB, the source's size, else left alone).
    void recolourRows (const juce::Image& source, juce::Image& out, float sourceHue, float targetHue, int y0, int y1);

    // The dominant hue of a picture, measured on every 7th row and column.
    float dominantHue (const juce::Image& image);
}
