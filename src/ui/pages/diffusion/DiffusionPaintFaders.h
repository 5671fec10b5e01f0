#pragma once

#include "ui/pages/diffusion/DiffusionLayerCache.h"
#include "ui/pages/diffusion/DiffusionLayout.h"
#include "ui/pages/diffusion/DiffusionShapeCache.h"
#include "ui/pages/diffusion/DiffusionView.h"

// Painters of the page frame: panel boxes, the header buttons, the GESTURE
// button and the DIFF FADERS.
namespace lm::diffpage
{
    void drawPanelBox (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& title,
                       const juce::String& tag, juce::Colour accent);
    // The same, keeping the clip its inner lines are drawn under in `clip`
    // (for a box drawn every paint).
    void drawPanelBox (juce::Graphics& g, juce::Rectangle<float> box, const juce::String& title,
                       const juce::String& tag, juce::Colour accent, CachedClip& clip);

    void drawHeaderAction (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, int index,
                           const DiffView& v);

    void drawGestureButton (juce::Graphics& g, juce::Rectangle<float> r, const DiffView& v);

    // The still parts of a fader: under its fill (shadow, rail, ticks), its
    // title above the rail and its value text below it (redrawn alone as a
    // played value moves).
    struct FaderLayers
    {
        FaderLayers()
        {
            title.drawInkOnly (true);   // the glyphs fill a small part of their layers
            valueText.drawInkOnly (true);
        }

        StillLayer under, title, valueText;
        CachedClip rail;   // the rail's shape, the glyph's clip
        std::array<CachedGradientShape, 4> fillGlow;   // the fill's glow bands, pulsing in colour only
    };

    void drawVerticalFader (juce::Graphics& g, juce::Rectangle<float> track, float value, const juce::String& label,
                            int index, const DiffView& v, FaderLayers& layers);

    struct FaderPanelLayers
    {
        FaderPanelLayers() { box.drawInkOnly (true); }   // the frame is a thin outline: only its inked tiles are drawn

        StillLayer box;
        std::array<FaderLayers, 6> faders;
        std::array<std::array<CachedOutline, 2>, 6> laneRings;   // a playing lane's two rings round each fader
    };

    // The DIFF FADERS panel: frame, gesture rings, six faders, hover value label.
    void drawFadersPanel (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v, FaderPanelLayers& layers);

    // Page background, header underline, header buttons; the buttons are
    // still unless pressed or the GESTURE lamp moves.
    void drawPageHeader (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v, float width, float height,
                         StillLayer& still);
}
