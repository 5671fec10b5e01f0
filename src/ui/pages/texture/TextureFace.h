#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/draw/DirectBlit.h"
#include "ui/pages/texture/TextureLayout.h"

#include <array>
#include <vector>

namespace lm
{
// One frame of the TEXTURE face as the page hands it to the painters: the
// clocks, the twelve display values (read once per frame), the preset header,
// the button flashes, the recorder's look and the transport's highlight.
struct TextureFaceView
{
    float width = 620.0f, height = 620.0f;
    float t = 0.0f;          // line clock: 0.3 × seconds (stands still while the window is inactive)
    float phase = 0.0f;      // the page's animPhase
    std::array<float, tex::numValues> values {};     // display values, 0..100, in tex::Value order
    std::array<bool, tex::numValues> automated {};   // a recorder lane holds data for the value
    float outPeak = 0.0f;    // peak of the TEXTURE scope
    juce::String presetName { "Default" };
    float randomFlash = 0.0f, resetFlash = 0.0f, gestureFlash = 0.0f;
    bool gestureRecording = false, gestureLooping = false;
    float gestureProgress = 0.0f;
    int activeTransport = transportNone, hoverTransport = transportNone;
};

namespace texcolours
{
    inline const juce::Colour accent { 0xffffb9e2 };
    inline const juce::Colour background { 0xff0d0410 };
    inline const juce::Colour magenta { 0xfff072d2 };
    inline const juce::Colour violet { 0xff8e4480 };
    inline const juce::Colour record { 0xffff5a5a };
    inline const juce::Colour cream { 0xffffeefa };
    inline const juce::Colour bloomText { 0xffebb4f5 };
    inline const juce::Colour bloomBar { 0xffc46ee8 };
    inline const std::array<juce::Colour, 5> stages { juce::Colour (0xffff5fa0), juce::Colour (0xffeb5fd7),
                                                      juce::Colour (0xffd45fff), juce::Colour (0xffb470ff),
                                                      juce::Colour (0xff9b7fff) };
}

namespace tex
{
    // fract(sin(x) × 43758.547): the only source of randomness in the pictures.
    float hash (float x) noexcept;
    // The page background's corner radius for a width.
    inline float cornerRadius (float width) noexcept { return width / 670.0f * 18.0f; }

    // Which parts of the face a pass draws: the still parts (never changing
    // for a size: outline, grid, fixed labels), the live parts (everything
    // that moves or follows a value), or both in their drawing order.
    enum class FaceLayer
    {
        all,
        still,
        live
    };

    // The parts of the face that move every frame while the clocks run (page
    // units, ink edges): the preset header, MIX, TRANSPORT, CHARACTER and
    // MODULATION boxes with everything inside them. Outside them only the
    // status lines change, and only with their text.
    inline const std::array<juce::Rectangle<int>, 5> kMovingBoxes { juce::Rectangle<int> { 22, 44, 576, 28 },
                                                                    juce::Rectangle<int> { 344, 84, 254, 46 },
                                                                    juce::Rectangle<int> { 22, 142, 310, 270 },
                                                                    juce::Rectangle<int> { 344, 142, 254, 270 },
                                                                    juce::Rectangle<int> { 22, 424, 576, 180 } };
    inline const juce::Rectangle<int> kStatusBox { 22, 94, 460, 28 };
    // How far beyond a part's nominal edges its ink (jitter, stroke, smoothing)
    // and its glow's outer ring may reach, in page units.
    constexpr int kGlowReach = 10;

    // The two status lines as a frame shows them.
    juce::String flangerStatus (const TextureFaceView& view);
    juce::String bloomStatus (const TextureFaceView& view);
    // True when two frames show the same values, flags and highlights (their
    // clocks and the OUT reading aside).
    bool sameShownState (const TextureFaceView& a, const TextureFaceView& b) noexcept;

    // Narrows the clip to a part's reach (page units, in the coordinates in
    // force) for its scope. The renderer builds a shape's coverage over every
    // row of the clip: under a page-wide clip a small stroke costs the page's
    // rows, under its own reach only its own (the pixels are the same, as
    // nothing is drawn outside the reach).
    struct ReachClip
    {
        ReachClip (juce::Graphics& g, juce::Rectangle<int> reach) : state (g) { g.reduceClipRegion (reach); }
        juce::Graphics::ScopedSaveState state;
    };

    // The hologram stroke and line, each drawn under a clip of its own reach
    // (points, jitter, width and chroma pass), and skipped when that misses the clip.
    void reachStroke (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float time, juce::Colour colour,
                      float alpha, float width, float seed, float chroma, float keep, float jitter);
    void reachLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float time, juce::Colour colour,
                    float alpha, float width, float seed, float chroma, int segments, float keep, float jitter);

    // Small rectangles filled with the Graphics' colour, as g.fillRect draws
    // them, straight into the software renderer's image (else by the Graphics).
    // The clip and the state must stay as they were when it was made.
    struct RectFill
    {
        explicit RectFill (juce::Graphics& graphics) : g (graphics), direct (graphics) {}
        void operator() (float x, float y, float w, float h)
        {
            const juce::Rectangle<float> r (x, y, w, h);
            if (! direct.fillColourRect (r))
                g.fillRect (r);
        }
        juce::Graphics& g;
        DirectBlit direct;
    };

    // Shared drawing helpers of the face, its tiles and its transport.
    struct FacePainter
    {
        juce::Graphics& g;
        const TextureFaceView& view;
        FaceLayer layer = FaceLayer::all;

        bool still() const noexcept { return layer != FaceLayer::live; }
        bool live() const noexcept { return layer != FaceLayer::still; }
        // True when ink drawn inside `box` (page units) could land in the clip.
        bool visible (juce::Rectangle<int> box) const { return g.clipRegionIntersects (box.expanded (kGlowReach)); }

        void frame (float x1, float y1, float x2, float y2, juce::Colour c, float alpha, float thickness,
                    float seed, float jitter) const;
        void text (const juce::String& s, const juce::Font& font, juce::Colour c, juce::Rectangle<float> box,
                   juce::Justification j) const;
        void segmentMeter (float x, float y, float w, float v, juce::Colour c) const;
    };

    // The whole face (header, preset header, buttons, status lines, MIX, the
    // boxes, tiles, rails and transport). Writes every hit record it draws.
    void paintFace (juce::Graphics& g, const TextureFaceView& view, TextureHitRecords& records,
                    FaceLayer layer = FaceLayer::all);

    // The still face's dotted grid.
    void drawGrid (juce::Graphics& g);

    // The TRANSPORT box.
    void paintTransport (const FacePainter& p);

    // One CHARACTER tile (stage 0..3) and one rail row; both write their slot.
    void drawStageTile (const FacePainter& p, TextureHitRecords& records, int stage, int x, int y,
                        const juce::String& label, const char* paramId, float value, const juce::String& valueText);
    void drawRailRow (const FacePainter& p, TextureHitRecords& records, float x, float y, float w,
                      const juce::String& label, const juce::String& valueText, float value, int index,
                      const char* paramId, bool hasBox, juce::Colour textColour, juce::Colour barColour);
}
}
