#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// The invitation to release preset files dragged over the window.
void drawDropOverlay (juce::Graphics& g, int width, int height, const juce::String& headline);
}
