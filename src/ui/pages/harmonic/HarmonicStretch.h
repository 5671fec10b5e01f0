#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lm::harm
{
// Working rows of a stretch, kept between paints so that stretching does not
// allocate once the sizes have settled.
struct StretchScratch
{
    std::vector<std::uint16_t> rows;
    std::vector<int> columns;
};

// Fills the pixels of `dst` inside `region` from `src` (premultiplied ARGB)
// stretched over the whole of `dst`, with linear weights between pixel
// centres, as a smooth image draw samples a stretched picture. `dst` is ARGB,
// or RGB when `src` is opaque. A plain two-pass loop: each needed source row
// is stretched across once, then neighbouring stretched rows are mixed.
void stretchSmooth (const juce::Image& src, juce::Image& dst, juce::Rectangle<int> region, StretchScratch& scratch);

// A smooth picture over an area of the page, painted small (one pixel per
// `reduction` screen pixels each way) and stretched onto the screen's pixels
// only where it is drawn. For glows and gradients that a coarse grid holds;
// a transformed image draw would cost several times more per screen pixel.
class SoftPicture
{
public:
    // Sizes the pictures for a paint over `area` (page units) at `scale`
    // screen pixels per unit, the page's corner lying `phase` screen pixels
    // past the screen's pixel grid (see gridPhase), clears the small one when
    // `clear` is set, and returns the transform from page units onto the
    // small picture. An opaque picture is stretched into an RGB image (faster
    // to draw).
    juce::AffineTransform begin (juce::Rectangle<int> area, float scale, int reduction, bool opaque, bool clear,
                                 juce::Point<float> phase = {});

    // The small picture, to paint into through the transform of `begin`.
    juce::Image& small() noexcept { return low; }

    // Stretches the part under `region` (page units) and draws it there, its
    // pixels laid one to one on the screen's.
    void draw (juce::Graphics& g, juce::Rectangle<float> region, StretchScratch& scratch);

    // As draw() through a clip of `box` (page units) with corners of
    // `radius`: the same pixels, but the picture is copied whole-pixel
    // through rectangles over the box's inside and laid through the rounded
    // outline only along the box's rim.
    void drawRounded (juce::Graphics& g, juce::Rectangle<int> box, float radius, juce::Rectangle<float> region,
                      StretchScratch& scratch);

    std::size_t bytes() const noexcept;

private:
    // Stretches the screen pixels of `clip` (page units) the Graphics' clip
    // reaches; false where it reaches none.
    bool stretchShown (juce::Graphics& g, juce::Rectangle<int> clip, StretchScratch& scratch);
    // Lays the stretched picture through `clip` (page units) and the Graphics' own.
    void lay (juce::Graphics& g, juce::Rectangle<int> clip) const;

    juce::Image low, full;
    float scale = 1.0f;
    juce::Point<float> phase;
    int pixelX = 0, pixelY = 0;
};
}
