#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The "reticle" knob: a hologram gauge of jittering, flickering strokes. The
// picture is a pure function of the time, the position and the two styles.
namespace lm
{
    struct ReticleParams
    {
        float position = 0.0f;                 // 0..1 of the knob's travel
        float rotaryStartAngle = 0.0f;         // the slider's rotary angles (0 = up, clockwise)
        float rotaryEndAngle = 0.0f;
        double time = 0.0;                     // seconds (frozen while the editor window is inactive)
        juce::Colour tint { 0xffaef0ff };      // gives the hue of the accent
        bool bypassed = false;                 // accent turns grey
        bool hasGesture = false;               // draws the gesture dot
        float gestureGlow = 0.0f;              // 0..1: a halo that flashes with a playing gesture's speed
    };

    // The accent colour: the tint's hue at saturation 0.55 and brightness 0.95,
    // or, while bypassed, the grey of that colour's perceived brightness.
    juce::Colour reticleAccent (juce::Colour tint, bool bypassed);

    // The angles from `from` in steps of `step` while not past `to` (the arcs'
    // points): the value arc ends at the last step that does not pass the value.
    std::vector<float> reticleStepAngles (float from, float to, float step);

    // Draws the knob into the box (x, y, width, height).
    void drawReticleKnob (juce::Graphics& g, float x, float y, float width, float height, const ReticleParams& params);
}
