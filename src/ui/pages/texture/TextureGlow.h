#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace lm::tex
{
// The face's glow: the face image drawn 24 times around itself (three rings
// of eight offsets, 6 units at opacity 0.028, 3 at 0.06, 1 at 0.10) under
// the image itself.

// The literal form, drawn: 24 composites of the whole image, then the image.
// `content` is at `pixelsPerUnit` pixels per page unit; `g` draws in page units.
void drawGlowReference (juce::Graphics& g, const juce::Image& content, float pixelsPerUnit);

// The literal form computed exactly (floating point, no 8-bit rounding between
// the 25 composites): `under` with the 24 offset copies and the image over it.
// The measure the one-pass form is held to.
juce::Image literalGlowComposite (const juce::Image& under, const juce::Image& content, float pixelsPerUnit);

// The same picture in one pass: the 24 offset copies are summed into one glow
// layer with the image already over it, drawn with one composite. Each ring of
// eight is a 3 × 3 box (separable) less its centre, and the coverage of the
// stacked copies is the product of their transparencies, so a pixel under
// opaque copies ends as the 25 composites leave it.
class FastGlow
{
public:
    // Makes the glowing face (the size of `content`) from `content`.
    void build (const juce::Image& content, float pixelsPerUnit);
    // Draws it in page units.
    void draw (juce::Graphics& g, float pixelsPerUnit) const;
    const juce::Image& image() const noexcept { return glow; }
    size_t bytes() const noexcept;

private:
    juce::Image glow;
    std::array<std::vector<float>, 3> transparency;   // (1 - opacity)^(k / 255) per ring, k = 0..2040
    std::array<std::vector<juce::uint16>, 3> vertical, box;   // one row per ring (vertical padded both sides)
    std::array<int, 3> padding {};
    std::vector<float> weighted;   // one row: the rings' weighted neighbour sums per channel
};

// The ring offsets in pixels for a pixel scale.
std::array<int, 3> glowRingPixels (float pixelsPerUnit) noexcept;

// Draws `content` (at pixelsPerUnit) into g (page units) at an offset.
void drawAtUnitScale (juce::Graphics& g, const juce::Image& content, float pixelsPerUnit, float opacity,
                      float dx = 0.0f, float dy = 0.0f);
}
