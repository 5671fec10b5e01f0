#pragma once

#include "ui/draw/ClipReplay.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <utility>
#include <vector>

namespace lm
{
// Draws `image` stretched over `area` as g.drawImage does (opaque, whatever
// the current colour), for an image that lands on the pixels one to one. It
// is drawn as bands of rows: under a clip of many small pieces (the home
// screen's moving parts) the framework cuts each band only against the
// pieces that cross it, instead of cutting the whole image against every gap
// between them, which costs more than the blending. Pass `onWholePixels`
// false where the image lands between pixels (it is then drawn whole: bands
// resampled on their own would show seams).
void fillWithImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, bool onWholePixels = true);

// The home screen's static gradient layers (the window's vignette and the
// glow on the floor under the cards) kept as images at the screen's pixel
// density, so a frame blends two images instead of filling four gradients.
// Rebuilt only when the editor's size or the pixel density changes. Owned by
// the editor; message thread only.
class HomePaintCache
{
public:
    // The vignette over (0, 0, width, height): transparent at the centre,
    // darkening toward the corners.
    void drawVignette (juce::Graphics& g, int width, int height);
    // The warm glow on the floor under the cards, (0, 360, 900, 280).
    void drawFloorGlow (juce::Graphics& g);

    // The same layers as plain gradient fills (used where a cached image
    // would be wasted, e.g. the one-off render of the blurred home picture).
    static void fillVignette (juce::Graphics& g, int width, int height);
    static void fillFloorGlow (juce::Graphics& g);

    int builds() const noexcept { return buildCount; }

    // The home screen under a flip but its sky (logo, preset bar, floor glow,
    // cards), pictured on the flip's first frame at the screen's density and
    // drawn from there on every flip frame. Released whenever no flip runs.
    // The flip readies it blank when it is armed (readyFlipSnapshot), so that
    // its first frame only draws into it.
    struct FlipSnapshot
    {
        juce::Image front;
        float density = 0.0f;
        int width = 0, height = 0;
        bool drawn = false;   // false: `front` is still blank
    };
    FlipSnapshot flipSnapshot;
    int flipSnapshotBuilds = 0;

    // Makes the flip snapshot's picture blank, its memory mapped, for a view
    // of width x height units at the density the view last painted at.
    void readyFlipSnapshot (int width, int height);

    // The DELAY page's backing (a dark ground with two soft shadows) as last
    // painted through a clip of rectangles: the clip's pixels before and
    // after. The fills give each pixel from its own value before, the clip
    // and the shapes alone, so a paint through the same clip, at the same
    // place, over the same pixels takes the stored result.
    ClipReplay<juce::Rectangle<float>> pageBacking;   // keyed by the page's rectangle
    // The vignette and the backing over the same rim, kept together the same
    // way (the vignette's layer is made from the view's size and density).
    ClipReplay<std::pair<juce::Rectangle<float>, juce::Point<int>>> pageRim;   // keyed by the page's rectangle and the view's size

    // Pixels per base unit of the blurred home picture, so that its sharp
    // title stays sharp at any interface scale: the density the main view
    // last painted at (at most 2).
    float homeCacheDensity = 1.0f;
    // Pixels per base unit the main view last painted at (0.25 to 4): what a
    // flip armed now will draw its pictures for.
    float paintDensity = 1.0f;

private:
    struct Layer
    {
        juce::Image image;
        int width = 0, height = 0;
        float pixelScale = 0.0f;
        // Each image row as its first pixel's colour (premultiplied) and the
        // columns [first, end) where it holds anything else (empty where the
        // whole row is that one colour): the rest of a row blends as the
        // colour, without reading the image.
        struct Row { juce::uint32 colour; int first, end; };
        std::vector<Row> rows;
    };
    // Draws the layer as fillWithImage (g, layer.image, area) does, its rows'
    // one-colour parts blended as a colour. False (drawing nothing) where the
    // image does not land one to one through a clip of rectangles at full
    // opacity on the software renderer.
    static bool blendByRows (juce::Graphics& g, const Layer& layer, juce::Rectangle<int> area);
    void ensure (Layer& layer, int width, int height, float pixelScale,
                 const std::function<void (juce::Graphics&)>& fill);

    Layer vignette, floorGlow;
    int buildCount = 0;
};
}
