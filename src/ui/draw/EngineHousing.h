#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The framed glass housing behind an engine page: tinted gradient, image haze,
// inner and outer glow, edge shading, the glowing frame image (optionally
// re-hued to the page colour) with an optional colour chase along it, and an
// optional pulsing status LED. Message thread only, inside paint calls.
//
//  area        housing rectangle in the component's coordinates
//  colour      page colour: tints the gradient and both glows, hue of the tinted frame
//  time        seconds (the editor's frozen time while its window is inactive); only the LED reads it
//  layers...   the caller's housing state, kept for the page's lifetime (decoded on the first call)
//  drawRim     paint the frame image (and allow the chase)
//  tintRim     paint the re-hued copy of the frame
//  chasePhase  < 0: no chase; >= 0: chase at this phase, frame dimmed to 0.88
//  cutout      left free of gradient, haze, inner glow and edge shading; empty = none
//  innerGlow, outerGlow   glow strengths (0 = none)
//  hazeOpacity opacity of the haze (<= 0 leaves it out); the haze is drawn at the origin
//  statusLed   the pulsing green LED at the top-left
void drawEngineHousing (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, double time,
                        bool& layersLoaded, juce::Image& hazeImage, juce::Image& grainImage, juce::Image& rimImage,
                        juce::Image& tintedRimImage, float& cachedRimHue, bool drawRim, bool tintRim,
                        float chasePhase, juce::Rectangle<int> cutout, float innerGlow, float outerGlow,
                        float hazeOpacity, bool statusLed);

namespace lm
{
    // The housing state a page keeps, for callers that like one member.
    struct HousingLayers
    {
        bool layersLoaded = false;
        juce::Image hazeImage, grainImage, rimImage, tintedRimImage;
        float cachedRimHue = 0.0f;
    };

    // How a page wants its housing drawn: the painter's settings in one place
    // (see the list above for what each does).
    struct HousingStyle
    {
        juce::Colour colour;
        double time = 0.0;
        bool drawRim = true;
        bool tintRim = false;
        float chasePhase = -1.0f;
        juce::Rectangle<int> cutout;
        float innerGlow = 1.0f;
        float outerGlow = 1.0f;
        float hazeOpacity = 1.0f;
        bool statusLed = false;
    };

    inline void drawEngineHousing (juce::Graphics& g, juce::Rectangle<float> area, HousingLayers& layers,
                                   const HousingStyle& style)
    {
        ::drawEngineHousing (g, area, style.colour, style.time, layers.layersLoaded, layers.hazeImage,
                             layers.grainImage, layers.rimImage, layers.tintedRimImage, layers.cachedRimHue,
                             style.drawRim, style.tintRim, style.chasePhase, style.cutout, style.innerGlow,
                             style.outerGlow, style.hazeOpacity, style.statusLed);
    }

    inline void drawEngineHousing (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, double time,
                                   HousingLayers& layers, bool drawRim, bool tintRim, float chasePhase,
                                   juce::Rectangle<int> cutout, float innerGlow, float outerGlow,
                                   float hazeOpacity, bool statusLed)
    {
        ::drawEngineHousing (g, area, colour, time, layers.layersLoaded, layers.hazeImage, layers.grainImage,
                             layers.rimImage, layers.tintedRimImage, layers.cachedRimHue, drawRim, tintRim,
                             chasePhase, cutout, innerGlow, outerGlow, hazeOpacity, statusLed);
    }

    // The housing's outer glow alone, as drawEngineHousing lays it over the
    // rest (before the frame): in the band between the housing outline and
    // `area` grown by most of its size. With `outerGlow` 0 it leaves every
    // pixel as it was.
    void drawHousingOuterGlow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float outerGlow);

    // Where the outer glow of a housing filling (0, 0, w, h) shows inside that
    // rectangle: between its edge and the housing outline (inset 0.003 w,
    // corners 0.045 h round), so in the four edge strips and the four corner
    // squares (which overlap).
    inline std::array<juce::Rectangle<float>, 8> outerGlowBand (float w, float h)
    {
        const float e = 0.003f * w;
        const float c = e + juce::jmin (0.045f * h, 0.5f * (w - 2.0f * e), 0.5f * (h - 2.0f * e));
        return { juce::Rectangle<float> (0.0f, 0.0f, w, e), { 0.0f, h - e, w, e },
                 { 0.0f, 0.0f, e, h }, { w - e, 0.0f, e, h },
                 { 0.0f, 0.0f, c, c }, { w - c, 0.0f, c, c }, { 0.0f, h - c, c, c }, { w - c, h - c, c, c } };
    }

    // The housing's frame (and its chase) alone, as drawEngineHousing lays it
    // after the outer glow; `layers` already loaded (by a drawEngineHousing call).
    void drawHousingRim (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, HousingLayers& layers,
                         bool tintRim, float chasePhase);

    // Re-hues the frame to `colour` when the tinted copy is missing or its hue
    // moved by more than 0.01: the old copy's scaled copies are dropped and a
    // new copy is made in which every coloured pixel (saturation above 0.06)
    // takes the new hue. Returns true when it rebuilt the copy.
    bool rehueRimIfNeeded (const juce::Image& rimImage, juce::Image& tintedRimImage, float& cachedRimHue,
                           juce::Colour colour);
    // The same re-hue over rows [top, bottom) of a copy of the frame only (so
    // that a copy can be re-hued a band at a time).
    void rehueRimRows (juce::Image& tintedCopy, juce::Colour colour, int top, int bottom);

    // The chase's path: a rounded rectangle just inside the housing edge.
    struct ChasePath
    {
        float x = 0, y = 0, w = 0, h = 0, radius = 0;
        float quarterArc = 0, straightW = 0, straightH = 0, length = 0;

        explicit ChasePath (juce::Rectangle<float> area) noexcept;

        // The point at distance s (0 <= s < length), clockwise from the top-left end of the top edge.
        juce::Point<float> pointAt (float s) const noexcept;
    };

    // The chase colour at fraction u of the frame for a phase: three turns of
    // the seven-colour palette, drifting backwards as the phase grows.
    juce::Colour chaseColour (float u, float chasePhase) noexcept;
}
