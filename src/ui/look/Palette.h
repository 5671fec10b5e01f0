#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's shared palette. Every colour is a fixed 32-bit ARGB value set
// when the editor code is loaded and never changes. The whole-plugin bypass
// that greys the drawing is not here: it belongs to each editor on its own
// (lm::lookState in ui/look/LookState.h), so that one bypassed instance does
// not grey another.
namespace Zida
{
    inline const juce::Colour bgDeep       { 0xff050b18 };
    inline const juce::Colour bgPanel      { 0xff0a1f3c };
    inline const juce::Colour bgDark       { 0xff071420 };
    inline const juce::Colour gridLine     { 0xff1e5b8f };
    inline const juce::Colour gridDim      { 0xff122e55 };
    inline const juce::Colour panelEdge    { 0xff1e5b8f };
    inline const juce::Colour blue         { 0xff4fc3ff };
    inline const juce::Colour blueBright   { 0xff7ad7ff };
    inline const juce::Colour blueDeep     { 0xff1a6da8 };
    inline const juce::Colour blueHot      { 0xff9ee4ff };
    inline const juce::Colour coreWhite    { 0xffe6f7ff };
    inline const juce::Colour textBright   { 0xffe6f7ff };
    inline const juce::Colour textMid      { 0xff7ad7ff };
    inline const juce::Colour textDim      { 0xff3a7aaa };
    inline const juce::Colour warn         { 0xffdd8844 };
    inline const juce::Colour accent       { 0xffffcc66 };
    inline const juce::Colour freezeBlue   { 0xff44eeff };
    inline const juce::Colour engDelay     { 0xffff6633 };
    inline const juce::Colour engDiffusion { 0xffcc44ff };
    inline const juce::Colour engTexture   { 0xffff2288 };
    inline const juce::Colour engHarmonic  { 0xff6666ff };
    inline const juce::Colour engMood      { 0xff4488ff };

    // The identity colour of an engine by its EngineId (0 DELAY ... 4 MOOD);
    // an index outside 0..4 gives the DELAY colour.
    juce::Colour engineColour (int engineId) noexcept;
}

// Page-local colours, each read by one page.
inline const juce::Colour kBg     { 0xff050008 };   // DIFFUSION: background, panels, faders, save dialog
inline const juce::Colour kAccent { 0xffcc44ff };   // DIFFUSION: preset save dialog
inline const juce::Colour dfICE   { 0xffaef0ff };   // DIFFUSION field: grit lines
inline const juce::Colour dfPK    { 0xffeaf6ff };   // DIFFUSION field: room wireframe, grit lines
inline const juce::Colour dfDEEP  { 0xff1e5adc };   // DIFFUSION field: grit lines
inline const juce::Colour mvVI    { 0xff9f7fff };   // MOOD visualiser: tint by mode
inline const juce::Colour mvICE   { 0xffaef0ff };   // MOOD visualiser: tint by mode, spheres
inline const juce::Colour mvNE    { 0xff00d4ff };   // MOOD visualiser: tint by mode
inline const juce::Colour mvCY    { 0xff5fd0ff };   // MOOD visualiser: drawing
inline const juce::Colour mvPK    { 0xffeaf6ff };   // MOOD visualiser: drawing, spheres
inline const juce::Colour mvDEEP  { 0xff1e5adc };   // MOOD visualiser: drawing, spheres

namespace lm
{
    // The two fixed colours of the hologram drawing: the deep blue of every
    // chroma pass and the pale white of the reticle's brackets and needle.
    inline const juce::Colour kHoloDeepBlue { 0xff1e5adc };
    inline const juce::Colour kHoloPale     { 0xffeaf6ff };
    // Default glow colour of a knob's value box.
    inline const juce::Colour kValueGlow    { 0xff5fd0ff };
}
