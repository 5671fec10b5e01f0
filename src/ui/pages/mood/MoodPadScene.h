#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The hologram pad's expensive drawing: the sphere scene, the background
// texture, and the per-pixel passes over the cached frames. The passes work
// on rows of Image::BitmapData, stay inside the image and allocate nothing.
namespace lm::pad
{
struct SceneParams
{
    float W = 620, H = 620;
    float t = 0, flicker = 1, sx = 0, sy = 0.35f, spin = 0;
    juce::Colour tint { 0xffaef0ff };
};

// The MOOD scene: echo spheres, streaks and the main sphere.
void drawMoodScene (juce::Graphics& g, const SceneParams& p, juce::Path& scratchPath);

// One sphere centred at (x, cy).
void renderSphere (juce::Graphics& g, juce::Path& scratchPath, float x, float cy, float radius, float alpha, float t, float spin,
                   float twist, float amount, juce::Colour colour, float seed, bool ghost);

// The background texture of a W × H visualiser (blots and hairlines), drawn once per resize.
void drawBackgroundTexture (juce::Graphics& g, float W, float H);

// Glitch slices and specks over a rendered frame (the frame time in seconds).
// The glitch band is skipped on images under 20 rows. `rowScratch` holds at
// least one row of pixels.
void applyGlitch (juce::Image& image, float t, std::vector<juce::PixelARGB>& rowScratch);

// scratch := render over 70 % of trail (premultiplied), whole images of one size.
void blendTrail (const juce::Image& trail, const juce::Image& render, juce::Image& scratch);

// The display image: the trail's rows shifted sideways by −1..1 in bands of
// six, plus the squashed reflection under the floor line yf.
void buildDisplay (const juce::Image& trail, juce::Image& display, float t, float yf);
}
