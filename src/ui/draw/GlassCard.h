#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// The glass card that frames the in-editor modal and the settings panel: an
// accent glow around a dark tinted body, a sheen, a top highlight, an accent
// line and a fading border.
void drawGlassCard (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent);
}
