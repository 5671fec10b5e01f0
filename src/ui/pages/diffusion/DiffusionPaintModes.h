#pragma once

#include "ui/pages/diffusion/DiffusionLayerCache.h"
#include "ui/pages/diffusion/DiffusionLayout.h"
#include "ui/pages/diffusion/DiffusionShapeCache.h"
#include "ui/pages/diffusion/DiffusionView.h"

#include <array>
#include <cmath>

// Painters of the REVERB MODES panel, the preset header, the GRIT section with
// its gate meter, and the page's frame layers.
namespace lm::diffpage
{
    // What the preset header shows.
    struct PresetBarView
    {
        juce::String name = "--";     // current preset name
        int position = -1;             // index of the current preset in the list, -1 none
        int total = 20;                // factory rows + filled user slots
        bool drawerOpen = false;
        bool modified = false;
    };

    // The counter text: "03/24"; a position of -1 counts as the first.
    juce::String presetCounterText (int position, int total);

    // The name shortened with "..." until it fits `width` in `font`.
    juce::String fitName (const juce::String& name, const juce::Font& font, float width);

    struct PresetBarHits
    {
        juce::Rectangle<int> name, prev, next;
    };

    PresetBarHits drawPresetBar (juce::Graphics& g, juce::Rectangle<float> bar, const PresetBarView& p, const DiffView& v);

    // The still parts of the three mode buttons, in paint order: the drop
    // shadows, the bodies under the emblems and the faces over them.
    struct ModeLayers
    {
        std::array<StillLayer, 3> shadow, body, face;
        std::array<CachedClip, 3> emblemClip;   // each button's rounded shape, its emblem's clip
    };

    void drawModeButtons (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v, ModeLayers& layers);

    // The GRIT section; writes the four knob rectangles (DRIVE, SURGE, SENSE,
    // DARK) and carries the SENSE meter between paints.
    // The still parts of the GRIT section, in paint order.
    struct GritLayers
    {
        StillLayer plate;
        // DRIVE's and SENSE's captions (title, value), each redrawn only when
        // what it shows changes; DARK as its value shows it, from its parts
        // that do not move.
        std::array<StillLayer, 2> knobTitles, knobValues;
        StillLayer dark, darkStill;
        StillLayer surgeCaptions;
    };
    // How brightly the SURGE orb glows for the drive meter g1 at page time t
    // (0..1): its glow reaches (0.5 E + 0.55) kd round the orb's centre.
    inline float surgeGlowLevel (float g1, float t) noexcept
    {
        const float sway = 0.06f + 0.035f * std::sin (1.5f * t);
        const float g = juce::jlimit (0.0f, 1.0f, g1);
        return juce::jlimit (0.0f, 1.0f, g * (1.0f + 0.05f * g * std::sin (29.0f * t)) + sway);
    }

    void drawGritSection (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v,
                          std::array<juce::Rectangle<int>, 4>& knobRects, float& senseMeter, bool surgeLanePlaying,
                          GritLayers& layers);

    // The gate meter's text of the threshold for a SENSE value: "-15dB".
    juce::String gateThresholdText (float sense);

    // The gate meter; `levels` are its smoothed display levels.
    // The still parts of the gate meter, in paint order.
    struct GateLayers
    {
        StillLayer body, glow, scanLines, edges;
    };
    void drawGateMeter (juce::Graphics& g, juce::Rectangle<float> r, const DiffView& v, float levelA, float levelB,
                        std::array<float, 2>& levels, GateLayers& layers);

    // The wash, glow, edge shading and the tinted neon frame over the page.
    struct FrameArt
    {
        juce::Image texture, frame, tintedFrame;
        float tintedHue = -1.0f;
        bool loaded = false;
        StillLayer layer;   // the whole overlay, rebuilt when the accent or the size changes
        CachedClip outside;   // the clip of the bloom, outside the frame's window
        juce::Image aheadTinted;   // the frame being re-hued ahead, its rows down to aheadRows
        int aheadRows = 0;
    };
    // Ahead of a first paint, once the housing pictures are decoded: a quarter
    // of the rows of the frame re-hued for `accent`, the copy taken up as
    // drawFrameLayers' own once all are done.
    void prepareFrameRim (FrameArt& art, juce::Colour accent);
    void drawFrameLayers (juce::Graphics& g, float width, float height, juce::Rectangle<float> fieldView,
                          float headerBottom, const DiffView& v, float bloom, FrameArt& art);
    // Ahead of a first paint, once the frame is re-hued for `accent`: band
    // `band` of `bands` of the overlay's cached picture, as drawFrameLayers
    // would paint it under the device transform `t` (see StillLayer::prepareBand).
    void prepareFrameLayersBand (const juce::AffineTransform& t, float width, float height, juce::Rectangle<float> fieldView,
                                 float headerBottom, juce::Colour accent, FrameArt& art, int band, int bands);
}
