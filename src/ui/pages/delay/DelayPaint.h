#pragma once

#include "ui/draw/EngineHousing.h"
#include "ui/draw/KeptRadialFill.h"
#include "ui/draw/PathClipCache.h"
#include "ui/pages/delay/DelayEq.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

// The DELAY page's painters: free functions of a Graphics, the view of one
// paint (everything read from parameters, the engine and the page's state)
// and the paint's own memory (trails, fades, caches).
namespace lm
{
struct DelayView
{
    int width = 670, height = 620;
    float s = 1.0f;
    float t = 0.0f;            // the page's animation phase
    double clock = 0.0;        // seconds; stands still while the window is inactive
    double grainMs = 0.0;      // the free-running clock of the grain and specks (milliseconds)
    // How far the page's corner lies past the device pixel grid (each in
    // [0, 1) device pixels): the cached images are painted with it, so they
    // land on whole device pixels.
    juce::Point<float> phase;

    // Chain.
    std::array<int, 6> order {};
    std::array<bool, 6> disabled {}, locked {};
    int soloKind = -1;
    std::array<float, 6> tileX {}, tileY {};   // design units, by kind
    bool tilesInit = false;
    float chainSweep = 0.0f;

    // Values (normalised unless named real).
    float sat = 0.0f, satReal = 0.0f, duck = 0.0f, duckReal = 0.0f, mix = 0.0f, mixReal = 0.0f;
    float fb = 0.0f, fbReal = 0.0f, delayMs = 0.0f;
    bool syncOn = false, ppOn = false;
    int divIndex = 5, mode = 0;

    // PITCH BEND.
    int pitchBendState = 0;
    float rangeDisp = 0.5f, rateDisp = 0.25f, snapDisp = 0.4f, pilotDisp = 0.5f, mixDisp = 1.0f;
    float bendNow = 0.0f;
    const std::array<float, 80>* bendHistory = nullptr;
    int bendHistoryCount = 0;

    // DUCKING and SATURATION inputs.
    float duckGain = 1.0f;
    const std::array<float, 120>* duckHistory = nullptr;
    int duckHistoryCount = 0;
    std::array<float, 128> scopeInput {};   // every fourth output sample, oldest first

    // Gestures, buttons, hover.
    bool gestureRecording = false, gestureHasData = false, gesturePlaying = false, laneGroupHasData = false;
    float gestureRecordProgress = 0.0f;
    std::array<bool, 8> laneHasData {};
    std::array<float, 3> buttonFlash {};
    int hoverTab = -1;

    juce::String presetName { "Default" };
    bool drawerOpen = false;

    // Feedback EQ.
    const delayeq::Bands* eqBands = nullptr;
    std::array<float, kNumEqBands> eqNodeFreqs {};
    int eqSelected = 0, eqDragNode = -1, eqHoverNode = -1;
    bool eqResetHover = false;
    bool hasSpectrum = false;
    const std::array<float, delayeq::kDisplayPoints>* spectrumTarget = nullptr;

    float bloom = 0.0f;
};

// A piece of the page painted once into an image at device pixels and drawn
// from there while its key, its area and the pixel scale hold.
struct DelayPieceLayer
{
    juce::Image image;
    juce::Point<int> origin;               // device pixels of the image's corner (component frame)
    juce::RectangleList<int> ink;          // pixels of the image: its tiles holding any ink
    juce::Rectangle<float> area;           // design units
    std::uint64_t key = 0;
    float pixelsPerUnit = 0.0f;
    juce::Point<float> phase;
    int builds = 0;

    size_t bytes() const noexcept { return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4u : 0u; }
};

// A soft radial glow (full colour at the centre, clear at the rim) painted
// once at device pixels and laid on at the glow's strength, its centre on the
// nearest device pixel (the glows are far too soft for a pixel to show).
struct DelayGlowSprite
{
    juce::Image image;
    float radius = 0.0f;      // device pixels
    juce::uint32 rgb = 0;
    int centre = 0;           // the centre's pixel in the image

    size_t bytes() const noexcept { return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4u : 0u; }
};

// What the paint keeps between paints.
struct DelayPaintMemory
{
    // The panels whose texture is laid over them (pixels of the paint frame).
    std::array<juce::Rectangle<float>, 10> panelRects {};
    int panelCount = 0;
    juce::Rectangle<float> modePanelRect;

    std::array<std::array<float, 128>, 3> satTrails {};
    bool satTrailsFilled = false;
    float bendPanelLight = 0.0f;
    int modeShown = -1, modePrevious = -1;
    double modeSwitchMs = 0.0;

    std::array<float, delayeq::kDisplayPoints> eqSpecSmooth {}, eqSpecPeak {};
    // The drawn response at each display point, for the bands and node
    // frequencies of eqResponseKey (it moves only with a band edit).
    std::array<float, delayeq::kDisplayPoints> eqResponse {};
    std::uint64_t eqResponseKey = 0;
    bool eqResponseValid = false;

    // Static layers, rebuilt when the size or the pixel scale changes.
    juce::Image backLayer;      // backdrop, panel bodies and titles, the EQ's screen and grid
    juce::Image backOpaque;     // the back layer as RGB: copied, not blended, over its opaque tiles
    juce::Image frontLayer;     // the EQ's bezel, title glow, title and subtitle
    juce::Image bendGlow;       // the PITCH BEND heading's glow
    juce::Image housingLayer;   // the panels' scan lines and the engine housing over the page
    juce::Image modeOverlay;    // the MODE SELECT screen's scan lines and vignette
    juce::Point<int> frontOrigin, bendGlowOrigin, modeOverlayOrigin;   // device pixels of the layers' corners
    juce::RectangleList<int> frontInk;   // pixels of the front layer: its tiles holding any ink
    juce::RectangleList<int> backOpaqueTiles, backRestTiles;   // pixels of the back layer: its opaque tiles, the other inked ones
    juce::RectangleList<int> housingInk; // pixels of the housing layer: its tiles holding any ink (not the mode screen's)
    float housingBloom = -1.0f;
    // The housing layer's pixels where its outer glow shows (pixels of the
    // layer, not overlapping), each kept without the glow and the frame, and
    // the frame alone: a bloom change redraws only these.
    struct HousingBandPiece { juce::Rectangle<int> area; juce::Image base, rim; };
    std::vector<HousingBandPiece> housingBand;
    // The housing layer before its outer glow and frame, and the frame alone,
    // drawn ahead of a first paint a band of rows at a time (for the size,
    // scale and phase below); taken up by the paint once every row is drawn.
    juce::Image aheadHousingBase, aheadHousingRim;
    juce::Image aheadTintedRim;   // the housing's frame being re-hued ahead, its rows down to aheadTintedRows
    int aheadTintedRows = 0;
    int aheadHousingRows = 0, aheadHousingWidth = 0, aheadHousingHeight = 0;
    float aheadHousingScale = 0.0f;
    juce::Point<float> aheadHousingPhase;
    bool wholeHousing = false;   // redraws the whole housing layer on every bloom change (a reference for tests)
    int layerWidth = 0, layerHeight = 0;
    float layerPixelScale = 0.0f;
    juce::Point<float> layerPhase;
    int backRows = 0;            // rows of the back layer drawn so far (ahead of a first paint, a band at a time)
    bool layersWhole = false;    // every static layer made for the grid above
    bool backSplit = false;      // the back layer's opaque copy and tiles made (once its rows are all drawn)

    HousingLayers housing;

    // The page's outline as a clip, for the border glow and for the light sweep near the corners.
    PathClipCache borderOutlineClip, sweepOutlineClip;

    // Pieces that change only on a value, a selection or a band edit.
    DelayPieceLayer eqGhosts, eqPulse, eqCurves, eqEditor, modeBack, modeTexts, leftGrid, bendHead, bendGrid, bendCaptions, bendTiming;
    std::array<DelayPieceLayer, 4> tileBody;
    // Each tile body's coverage and gradient entries, filled from the pulse's colours while it is lit.
    std::array<KeptRadialFill::Memory, 4> litBody;
    std::array<DelayGlowSprite, 3> cloudGlows;
    std::array<DelayGlowSprite, 2> bendGlows;

    template <typename Fn>
    void forEachPiece (Fn&& fn)
    {
        for (auto* piece : { &eqGhosts, &eqPulse, &eqCurves, &eqEditor, &modeBack, &modeTexts, &leftGrid, &bendHead, &bendGrid, &bendCaptions, &bendTiming })
            fn (*piece);
        for (auto& piece : tileBody) fn (piece);
    }

    void dropCaches()
    {
        for (auto& body : litBody)
            body = {};
        backLayer = {};
        backRows = 0;
        layersWhole = false;
        backSplit = false;
        backOpaque = {};
        backOpaqueTiles.clear();
        backRestTiles.clear();
        frontLayer = {};
        frontInk.clear();
        housingInk.clear();
        bendGlow = {};
        housingLayer = {};
        modeOverlay = {};
        housingBloom = -1.0f;
        housingBand.clear();
        aheadHousingBase = aheadHousingRim = {};
        aheadHousingRows = 0;
        aheadTintedRim = {};
        aheadTintedRows = 0;
        layerWidth = layerHeight = 0;
        borderOutlineClip.clear();
        sweepOutlineClip.clear();
        forEachPiece ([] (DelayPieceLayer& piece) { piece.image = {}; });
        for (auto& glow : cloudGlows) glow.image = {};
        for (auto& glow : bendGlows) glow.image = {};
    }
    size_t cacheBytes() const;
};

namespace delaypaint
{
    // The whole page in one pass.
    void paintPage (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float pixelScale);
    // Makes ahead what the page's first paint would build at `pixelScale`:
    // step 3 a quarter of the back layer's rows, step 0 the rest of the
    // still layers, step 5 a third of the rows of the housing's re-hued frame (taken
    // up when all are done), step 1 the pictures the
    // housing is drawn from (at their drawn size), step 6 half the rows of
    // the haze's picture ahead of step 1 (once the haze is decoded), step 8 (after
    // the back layer's rows) the back layer's opaque copy, step 4
    // (after step 1) a third of the rows of the housing before its outer glow,
    // step 2 (after step 0) the housing layer (taking up those rows when all
    // are drawn); steps 9 to 13 the pieces its painters keep in images (9
    // the left column's, 10 the mode panel's, 11 the bend panel's, 12 the
    // EQ's, 13 the tiles'), in any order, moving none of what the paint
    // moves along. The paint then finds them made; its
    // pixels are the same either way.
    void prepareFirstPaint (const DelayView& v, DelayPaintMemory& m, float pixelScale, int step);

    // The parts, each in the paint frame (design units scaled by v.s, shifted up 32 units).
    void drawPanel (juce::Graphics& g, DelayPaintMemory& m, const DelayView& v, float x, float y, float w, float h,
                    const juce::String& title, const juce::String& subtitle, bool record = true);
    void drawGlowText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Justification j,
                       juce::Colour main, juce::Colour halo);
    void drawBackdropStatic (juce::Graphics& g, const DelayView& v);
    void drawEqGlass (juce::Graphics& g);
    void drawModeScreenTexture (juce::Graphics& g, const DelayView& v);
    void drawBackdropMoving (juce::Graphics& g, const DelayView& v);
    void drawLeftColumn (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps);
    void drawTiles (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps);
    void drawTimePanel (juce::Graphics& g, const DelayView& v);
    void drawModePanel (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps);
    // An emblem whole, or only its still shapes, or the rest (drawn over the still ones).
    enum class EmblemPass { all, still, live };
    void drawModeEmblem (juce::Graphics& g, int mode, float cx, float cy, float size, float alpha, double t,
                         EmblemPass pass = EmblemPass::all);
    void drawSaturation (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m);
    void drawDucking (juce::Graphics& g, const DelayView& v);
    void drawWetDry (juce::Graphics& g, const DelayView& v);
    void drawPitchBend (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps);
    void drawFeedbackEq (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps);
    void drawPresetBar (juce::Graphics& g, const DelayView& v);
    void drawActionButtons (juce::Graphics& g, const DelayView& v);
    void drawSweeps (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m);
    void drawBorderAndTexture (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m);

    // Everything the paint reads apart from time, the live signals and the
    // bloom (which shows in the housing's edge band only, see movingAreas),
    // mixed into one key: when it changes, the whole page is painted again.
    std::uint64_t stillKey (const DelayView& v);
    // The page's areas (component pixels) whose pixels move from `before` to
    // `now`, two views a tick apart that differ in time and the live signals
    // only; `ps` is the pixel scale the page was last painted at.
    void movingAreas (const DelayView& before, const DelayView& now, const DelayPaintMemory& m, float ps,
                      juce::RectangleList<int>& out);

    // The EQ's drawn response at frequency f (the curve's height in dB).
    float drawnResponse (const DelayView& v, float f);
    // The x of display point i and the y of a spectrum level w (design units).
    inline float spectrumY (float w) noexcept { return 594.0f - 138.0f * w; }
}
}
