#pragma once

#include "ui/editor/FrameState.h"

namespace lm
{
// The glowing "LARK MOOR" logo at the top of the home screen. Holds the glow
// images of its letters, rebuilt only when the glow radii change.
class TitleBar
{
public:
    // Draws the logo and publishes its hit rectangle in frame.logoRect.
    void draw (juce::Graphics& g, FrameState& frame, const EngineSwitches& switches);

private:
    juce::Array<juce::Image> titleGlowImages;
    int titleGlowInnerRadius = -1;
    int titleGlowOuterRadius = -1;
    int titleGlowTextHeight = -1;
};
}
