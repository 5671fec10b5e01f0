#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/mood/ChopLane.h"
#include "ui/pages/mood/MoodDraw.h"
#include "ui/pages/mood/MoodPageContext.h"

#include <array>
#include <functional>
#include <vector>

namespace lm
{
// The page's tint: amber in CHOP mode; in MOOD mode pale ice at unison,
// turning violet toward −12 semitones and neon cyan toward +12.
juce::Colour moodPageTint (bool chop, float modifyShown) noexcept;

// The pad band's mapping of a mouse position to (pitch, amount), each 0..1.
juce::Point<float> padTargetAt (juce::Point<float> mouse, float W, float H) noexcept;

// The component behind the whole MOOD/CHOP page: the background, and in the
// upper band the HOLOGRAM PAD (MOOD) or the CHOP LANE with its step strip.
// The scene is rendered into a cached trail at most every second tick;
// the cheap layers are drawn live.
class MoodXYVisualizer : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    MoodXYVisualizer();
    ~MoodXYVisualizer() override;

    void setContext (MoodPageContext* c);

    juce::Colour currentTint() const;

    // Where every paint covers the parent's pixels fully (its rounded outline's
    // inside, kept two units off the edges and clear of the corners), in the
    // visualiser's own coordinates; empty while it paints nothing.
    juce::RectangleList<int> opaqueInterior() const;

    // Written by the editor's MOOD layout, in the visualiser's own coordinates.
    bool chopMode = false;
    juce::String grainsCaption, gridCaption, patternCaption;
    juce::Point<int> gridCaptionPos, patternCaptionPos;
    int gridCaptionWidth = 0;
    juce::Colour patternCaptionColour { 0xff7eacff };
    bool layoutReady = false;
    juce::Point<int> layoutPoint;   // (captionY, captionX)
    int panelLeft = 0, panelRight = 0, panelTop = 0, panelBottom = 0;

    // Written by the editor before painting: the engine-off dimming and the page bloom.
    float engineOffFade = 0.0f;
    float bloomFade = 0.0f;

    // Set when a frame is rendered into the cache, cleared by resize (the
    // editor primes a visualiser that has not rendered by painting it).
    bool hasPainted = false;
    int frameCounter = 0;
    int renderedFrame = -1;

    bool skipClickPending = false;
    int skipTicks = 0;
    bool tickToggle = false;
    juce::Point<float> padTarget { 0.5f, 0.35f }, padSmoothed { 0.5f, 0.35f };
    float spin = 0.0f;
    bool dragging = false;

    ChopSweepStrip strip;

    // One timer tick (the timer passes the window's focus; tests call it directly).
    void tick (bool windowFocused);
    // Renders the next `frames` frames into the trail (the editor's pre-render).
    void prerender (int frames);

    // Ahead of a first paint, the visualiser still hidden (on a flip's flying
    // frames): steps 0 and 1 the top and bottom halves of the background
    // texture for `size` (taken up by the resize to that size); after that
    // resize, step 2 the ground of the cached layers, step 3 the static
    // layers, step 4 the slow animated ones, at `scale`, as the paint makes
    // them. Steps 5 and 6 the top and bottom halves of the vignette for
    // `size` (taken up by that resize, as the background); after the resize,
    // step 7 the trail's first frame, and steps 8 and 9 the slow animated
    // layers over the static ones in a top and a bottom part, both at the
    // clock of step 8. The first paint then finds them made.
    void prepareFirstPaint (juce::Point<int> size, float scale, int step);
    // Forgets a trail frame rendered ahead (step 7) that no paint has shown
    // yet: the trail starts over, as after a resize.
    void dropTrailMadeAhead();

    // The two parameters the pad writes now: moodModify and the amount of the current wet mode.
    juce::String amountParamId() const;
    void pushXYToParams();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override { checkTimer(); }
    void parentHierarchyChanged() override { checkTimer(); }
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::String getTooltip() override;

    // The pixel steps of the cached layers while the tint moves.
    // A run of pixels in one row: y, and x from (inclusive) to (exclusive).
    struct PixelRun
    {
        int y, from, to;
    };
    // The over image laid onto the light under image, and its alpha alone onto
    // the dark one; `differing` gets the runs where the two results differ
    // (runs a few pixels apart joined). With `clearOver`, the over image is
    // left clear.
    static void layOver (const juce::Image& dark, const juce::Image& light, juce::Image& over, juce::Image& darkOut,
                         juce::Image& lightOut, std::vector<PixelRun>& differing, bool clearOver = false);
    // Mixes every pixel, or with `runs` only the pixels of those runs.
    static void mixTint (const juce::Image& dark, const juce::Image& light, juce::Colour tint, juce::Image& out,
                         const std::vector<PixelRun>* runs = nullptr);

private:
    void timerCallback() override { tick (! moodWindowUnfocusedHere()); }
    bool moodWindowUnfocusedHere() const;
    void checkTimer();
    void endPadDrag();
    int laneSteps() const;
    void renderFrame (float t, float f);
    // What the cached slow layers were drawn for.
    struct LayerKey
    {
        int frame = -1;
        juce::uint32 tint = 0;
        float scale = 0.0f;
        std::array<float, 12> layout {};
        juce::String captions;
        bool sameLayout (const LayerKey& o) const { return scale == o.scale && layout == o.layout && captions == o.captions; }
        bool sameBesidesTint (const LayerKey& o) const { return frame == o.frame && sameLayout (o); }
        bool operator== (const LayerKey& o) const { return tint == o.tint && sameBesidesTint (o); }
    };
    LayerKey currentLayerKey (float scale) const;
    juce::AffineTransform layerPlacement() const;   // where the cached layer images go, in the visualiser's units
    void drawLayerImage (juce::Graphics& g, const juce::Image& image);
    // underImage, or while the tint moves the mix of underDark and underLight for it.
    void drawUnderLayers (juce::Graphics& g);
    // `stages`: 0 the ground only, 1 up to the static layers, 2 all.
    void updateLayerCaches (juce::Graphics& g, float t, float f, float p, int stages = 2);
    // While the tint moves: the layers for a black and a white tint, mixed for the tint.
    void mixLayersForTint (const LayerKey& key, const juce::Path& outline, float t, float f, float p);
    void paintLayersOver (juce::Image& image, const juce::Path& outline, const std::function<void (juce::Graphics&)>& painter) const;
    // paintLayersOver for the image's rows from `top` to `bottom` alone.
    void paintLayersOverRows (juce::Image& image, const juce::Path& outline, int top, int bottom,
                              const std::function<void (juce::Graphics&)>& painter) const;
    static void copyPixels (const juce::Image& from, juce::Image& to);
    static void clearPixels (juce::Image& image);
    void paintStaticGround (juce::Graphics& g);
    void paintStaticLayers (juce::Graphics& g);
    void paintDynamicLayers (juce::Graphics& g, float t, float f, float p);
    void paintLiveLayers (juce::Graphics& g, float t, float f);
    void paintReticle (juce::Graphics& g, float t, float f);
    void paintBorderFrame (juce::Graphics& g, float t);
    void paintRunningLight (juce::Graphics& g, float t);
    void openStripAt (int step);

    MoodPageContext* ctx = nullptr;
    ParamRef dragModify, dragAmount;   // the two parameters the current pad drag holds
    double startTime = 0.0;

    juce::Image renderImage, trailImage, scratchImage, displayImage, backgroundImage;
    juce::Image vignetteImage;           // drawn once per resize
    juce::Image aheadBackground;         // the background texture drawn ahead, its rows down to aheadBackgroundRows
    int aheadBackgroundRows = 0;
    juce::Image aheadVignette;           // the vignette drawn ahead, its rows down to aheadVignetteRows
    int aheadVignetteRows = 0;
    // The slow animated layers drawn ahead into underImage: the rows done so
    // far, the clock they are drawn at, and the frame they stand for.
    bool trailAhead = false;   // the trail holds a frame rendered ahead, not yet painted
    int aheadUnderRows = 0, aheadUnderFrame = -1, aheadUnderStatic = 0;
    int staticDraws = 0;   // how many times the static layers have been drawn
    float aheadUnderT = 0.0f, aheadUnderF = 0.0f, aheadUnderP = 0.0f;
    // The layers under the trail, at the screen's pixel scale: the static ones,
    // and those with the slow animated ones over them.
    // The ground under the static layers (ground, texture, grid) is kept apart:
    // it changes only with the size.
    juce::Image baseImage, staticImage, underImage;
    // The static layers without the breathing border, for the tint and layout in framedKey.
    juce::Image framedImage;
    LayerKey framedKey;
    bool framedValid = false;
    float baseScale = 0.0f;
    juce::Point<float> baseShift;
    int underFrame = -1;
    float layerScale = 1.0f;
    juce::Point<float> layerShift;   // the images' sub-pixel offset on the screen
    LayerKey layerKey;
    juce::Colour layerTint;   // the tint the cached layers are painted with
    // A tint that moves (a played or dragged MODIFY) would redraw the layers on
    // every tick. While it moves, the layers are kept drawn for a black and for
    // a white tint (each pixel is linear in the tint) and mixed per paint; once
    // it has held still for a few paints, they are drawn for it exactly again.
    juce::Image staticDark, staticLight, underDark, underLight, overImage;
    juce::Image framedDark, framedLight;   // staticDark and staticLight without the border
    LayerKey splitKey;
    bool splitValid = false;
    int splitUnderFrame = -1;
    bool underMixed = false;   // underImage holds a mix, not a drawing for the tint
    // Where the paint cannot lay the mix directly, underImage holds a mix of
    // the current underDark and underLight (for some tint): a new tint changes
    // only the pixels where those two differ, the runs in tintRuns.
    bool underMixOfSplit = false;
    juce::uint32 mixedTint = 0;   // the tint of that mix
    bool mixedTintWhole = false;   // every run of underImage holds the mix for mixedTint
    std::vector<PixelRun> tintRuns;
    std::vector<size_t> tintRunRows;   // where each row's runs start in tintRuns, and after the last row its end
    bool mixAtPaint = false;   // the paint lays the mix of underDark and underLight, not underImage
    juce::uint32 lastPaintTint = 0;
    int tintStillPaints = 0;
    std::vector<juce::PixelARGB> rowScratch;
    std::vector<juce::uint32> mixScratch;   // a row of the mix, as the paint lays it
    // The breathing border's strokes: while the tint moves it is drawn for a
    // black and a white tint alike, the second time from the coverage kept.
    std::array<KeptRoundedStroke, 11> borderStrokes;
    juce::Path scenePath;
    ChopLanePlan lanePlan;
};
}
