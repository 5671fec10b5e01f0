#pragma once

#include "ui/pages/diffusion/DiffusionView.h"
#include "ui/pages/diffusion/DiffusionWavefronts.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

// The DIFF FIELD view: a turning wireframe room on a projector pedestal with
// the wavefronts, drawn off screen into a frame pair with a fading trail, then
// composited over a per-mode recoloured background with flicker and tearing.
namespace lm::diffpage
{
    class FieldHologram
    {
    public:
        // One paint of the view. `seconds` is the hologram clock (held while the
        // editor window is inactive).
        void draw (juce::Graphics& g, juce::Rectangle<float> area, const DiffView& view, double seconds);

        // The background recoloured for a mode (0..2); invalid without a background.
        const juce::Image& backgroundForMode (int mode);

        // Builds a band of the missing per-mode backgrounds (the page timer
        // calls this once per tick so the copies are ready before a mode change).
        void prepareNextBackground();

        // Draws ahead, within `work` units (a row of the built-in picture costs
        // two, sixteen rows of a recoloured copy one, the first copy's start
        // kCopyStartWork), what the first paint in `mode`
        // needs: the background (loaded, or the built-in one drawn a band of
        // rows at a time), then its copy for the mode. What a paint needs before
        // it is finished is finished then; the pixels are the same either way.
        void prepareAhead (int mode, int work);
        // The units prepareAhead still has to spend for `mode` (an estimate
        // while the background is not loaded yet).
        int aheadWorkLeft (int mode) const;

        // Where the pictures come from (tests point these elsewhere). The
        // loader gets the override folder's file and returns an invalid image
        // when it cannot be used.
        std::function<juce::Image()> loadBackground;   // default: override file, else the built-in picture
        std::function<juce::Image()> loadFront;        // default: override overlay, if any

        WavefrontField wavefronts;
        float angle = 0.0f;
        double lastFrameMs = 0.0;
        std::array<juce::Image, 2> frames;
        // The background and the frame strips are put together here at the
        // frame's own resolution, then drawn to the screen in one go (one
        // resample at fractional scales instead of one per strip).
        juce::Image canvas;

        juce::Image bgImage, bgWork, front;
        bool bgTried = false, frontTried = false;
        float bgHue = -1.0f;
        std::array<juce::Image, 3> bgByMode;
        int bgFromMode = -1, bgToMode = -1;
        float bgBlend = 1.0f;

        // Draws a polyline in the hologram's grit style.
        static void gritLine (juce::Graphics& g, const juce::Array<juce::Point<float>>& points, float t, float seed,
                              float alpha, float width, juce::Colour colour);

        // Writes `src` (the same size) into `dest` as if `dest` were cleared and
        // `src` drawn on it at `opacity`: the trail's fade.
        static void fadeInto (juce::Image& dest, const juce::Image& src, float opacity);

    private:
        // The built-in background while it is drawn ahead, and the rows done.
        juce::Image bgPending;
        int bgPendingRows = 0;
        // A per-mode copy while it is made ahead, its mode and rows done.
        juce::Image modePending;
        int modePendingMode = -1, modePendingRows = 0;
        static constexpr int kRowWork = 2;          // units per row of the built-in picture (a copy row takes about 1/100 of its time)
        static constexpr int kCopyRowsPerUnit = 16; // rows of a per-mode copy per unit (a copy row costs about 1/100 of a picture row)
        static constexpr int kCopyStartWork = 120;  // units of a copy's start (the picture's hue scanned, about sixty picture rows' time)
        static constexpr int kModeBandRows = 113;   // rows of a per-mode copy per timer tick (eight ticks a copy)

        void finishPendingBackground();
        void startModeCopy (int mode);
        void renderFrame (const DiffView& view, float t, float dt, float F, int fw, int fh);
        void composite (juce::Graphics& g, juce::Rectangle<float> area, const DiffView& view, float t, float F, int fw,
                        int fh);
        void paintBackgroundAndStrips (juce::Graphics& g, juce::Rectangle<float> area, const DiffView& view, float t,
                                       float F, int fw, int fh);
        void ensureBackground();

        // Where drawScaledExact (g, image, x, y, w, h) lays opaque pixels one
        // to one (a kept copy blitted under a translation), in g's
        // coordinates: what is drawn there before it is lost. Empty where
        // that is not known.
        juce::Rectangle<int> opaqueCover (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h);
        // The ground (the current colour) over `area`, left out where `covered` (opaque pixels laid next) hides it.
        void fillGroundAround (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<int> covered);
        juce::Image opacityChecked;             // the last copy looked at
        juce::Rectangle<int> opacityCheckedOpaque;   // its part opaque throughout (edge columns, then rows, of another alpha trimmed off), or empty
    };
}
