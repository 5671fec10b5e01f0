#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// "<ENGINE> OFF" with "CLICK TO TURN ON" under it, over a dark vignette.
void lmDrawEngineOffLabel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& engineName, float phase, float alpha);

// Turns an image into a slightly cool grey in place.
void lmDesaturate (juce::Image& image);
// The same, pixel by pixel through the colour maths (the reference for tests).
void lmDesaturateReference (juce::Image& image);

// The lowest and highest luminance on a sparse grid of the image: a picture
// whose spread is tiny shows nothing yet.
float lmLuminanceSpread (const juce::Image& image);
}
