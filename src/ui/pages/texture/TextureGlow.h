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

// The glowing page in layers, for painting at the tick. The literal form is
// linear enough at these opacities that the glow of the still parts (grid,
// outline, fixed labels) and of the live parts can be made apart: the still
// layer and its glow are made once over the page's ground, and each frame only
// the live parts' glow is summed, and only within its reach of live ink. The coverage
// of the stacked copies is the product of their transparencies (so a pixel
// under opaque copies ends as the 25 composites leave it), and the copies'
// colour is their opacity-weighted mean. The housing goes over all.
class LayeredGlow
{
public:
    // Makes the still picture: `ground` (the page's background) with the glow
    // of `still` and `still` itself over it, and keeps `housing` for the top.
    // All three at the same size, `pixelsPerUnit` pixels per page unit.
    void setStill (const juce::Image& ground, const juce::Image& still, const juce::Image& housing, float pixelsPerUnit);
    // Replaces the housing only (the still picture stays).
    void setHousing (const juce::Image& housing);
    // Makes the frame's image for a still picture of `width` x `height` ahead,
    // its memory mapped (setStill keeps one of its size); every pixel of it
    // a frame shows is composed before it shows.
    void readyFrame (int width, int height);
    // Makes ahead, their memory mapped, the images a still picture of
    // `width` x `height` is put together in (the next setStill of that size
    // takes them): band `band` of `bands` of their rows, in turn from 0 (a
    // band out of turn starts again).
    void readyStill (int width, int height, int band, int bands);
    bool hasStill() const noexcept { return under.isValid(); }
    int width() const noexcept { return under.getWidth(); }
    int height() const noexcept { return under.getHeight(); }
    // Makes the frame from the live layer (transparent where nothing is live):
    // the live glow and the live layer over the still picture, the housing over all.
    void compose (const juce::Image& live);
    // The same over the cells of a grid of `cellSize`-pixel squares (row-major,
    // `columns` a row) whose mask entry is non-zero; the rest of the frame is
    // left as it was. The live layer must hold its ink within the glow's reach
    // of those cells.
    void compose (const juce::Image& live, const std::vector<juce::uint8>& mask, int columns, int cellSize);
    // The glow's reach in pixels.
    int reach() const noexcept { return margin; }
    const juce::Image& frame() const noexcept { return out; }
    // The frame's opaque part (a few rectangles, opaque in every frame: the
    // still picture is opaque there), an RGB view of the frame to copy there,
    // and the rest of the frame, to blend.
    const juce::RectangleList<int>& frameOpaque() const noexcept { return opaque; }
    const juce::Image& frameColours() const noexcept { return outColours; }
    const juce::RectangleList<int>& frameEdges() const noexcept { return edges; }
    // Pixels worked on by the last compose (for tests and measuring).
    int activePixels() const noexcept { return lastActive; }
    size_t bytes() const noexcept;
    void release();

private:
    void composeCells (const juce::Image& live, const juce::uint8* mask, int columns, int cellSize);
    void glowRow (const juce::Image::BitmapData& src, int y, int x0, int x1);
    void composeSpan (const juce::Image::BitmapData& live, int y, int x0, int x1, bool withLive,
                      juce::Image::BitmapData& dst);

    juce::Image under, top, out;     // ground + still glow + still; housing; the frame
    juce::Image readyUnder;          // `under` made ahead (see readyStill), its rows mapped down to readyRows
    int readyRows = 0;
    juce::Image outColours;          // RGB view of `out`
    juce::RectangleList<int> opaque, edges;
    std::array<int, 3> dist {};
    int margin = 0, lastActive = 0;
    bool wholeDirty = true;
    // Bit sets over the blocks of four columns of a row, 64 blocks a word:
    std::vector<juce::uint64> rowInk;             // per row of the window (a ring): the blocks with ink
    std::vector<juce::uint64> active, wasActive;  // per row: the blocks worked on this frame / the last
    std::vector<juce::uint16> blockCell;          // per block: the mask column it lies in
    std::vector<juce::uint64> rowWork;            // five rows' bit sets while composing
    const juce::Image::BitmapData* underData = nullptr;   // while composing
    const juce::Image::BitmapData* topData = nullptr;
    std::array<std::vector<juce::uint16>, 3> vertical, box;
    std::vector<juce::uint32> glowPixels;   // one row of the glow, premultiplied ARGB
    std::vector<juce::uint8> stillClear;    // 255 - the still layer's alpha, per pixel
};

// The widest instructions the glow is made with: 0 SSE2 (or plain code), 1 AVX2,
// 2 AVX-512, each only where the processor has it. Every level gives the same
// bytes; the limit (2 unless lowered, for comparing the levels) caps it.
int glowInstructionLevel() noexcept;
void limitGlowInstructions (int level) noexcept;

// The ring offsets in pixels for a pixel scale.
std::array<int, 3> glowRingPixels (float pixelsPerUnit) noexcept;

// Draws `content` (at pixelsPerUnit) into g (page units) at an offset.
void drawAtUnitScale (juce::Graphics& g, const juce::Image& content, float pixelsPerUnit, float opacity,
                      float dx = 0.0f, float dy = 0.0f);
}
