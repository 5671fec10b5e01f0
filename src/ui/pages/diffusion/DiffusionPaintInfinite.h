#pragma once

#include "ui/pages/diffusion/DiffusionLayerCache.h"
#include "ui/pages/diffusion/DiffusionLayout.h"
#include "ui/pages/diffusion/DiffusionTick.h"
#include "ui/pages/diffusion/DiffusionView.h"

#include <array>

// Painters of the INFINITE FIELD panel: the FIELD, RAIN and LO-FI rows, the
// FREEZE button with its capture states, and the CAPTURE screen.
namespace lm::diffpage
{
    // The shared edge mask of the three rows (at the screen's pixel scale),
    // rebuilt when their size or the scale changes, and the image a row is
    // drawn into before the mask fades its edges.
    struct RowMask
    {
        juce::Image image, work;
        int width = 0, height = 0;
        float scale = 0.0f;
    };

    // One row: the masked bar, its gesture dot and hover value. Its caption
    // (drawInfiniteRowLabel) does not move and is drawn with the panel's still parts.
    void drawInfiniteRow (juce::Graphics& g, juce::Rectangle<float> r, float value, int index, bool lanePlaying,
                          const DiffView& v, RowMask& mask);
    void drawInfiniteRowLabel (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, juce::Colour accent);

    // The texts a capture state shows: button label, caption and screen status.
    struct CaptureTexts
    {
        juce::String label, caption, status;
    };
    CaptureTexts captureTexts (int state, float progress);

    // What the screen keeps between paints and hands back to the page.
    struct ScreenState
    {
        float overviewGain = 1.0f;
        // Still parts, in paint order: the panel with its glows and row
        // captions, the idle FREEZE button, the screen's body and title, and
        // the screen's BARS row and edges.
        StillLayer panel, freeze, screenTop, screenBottom;
        std::array<juce::Rectangle<float>, 4> lengthButtons {};
        juce::Rectangle<float> lengthGroup;
    };

    // The whole INFINITE FIELD panel. `random` is the page's generator (one
    // number per paint that draws the screen).
    void drawInfinitePanel (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v, const Drops& drops,
                            std::array<bool, 3> rowLanesPlaying, RowMask& mask, ScreenState& screen, juce::Random& random);
}
