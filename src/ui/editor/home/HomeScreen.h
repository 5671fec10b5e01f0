#pragma once

#include "ui/editor/home/FlipAnimation.h"
#include "ui/editor/home/TitleBar.h"

namespace lm
{
// Everything the main paint reads and calls. The editor fills one per paint.
struct HomeScene
{
    FrameState& frame;
    const EngineSwitches& switches;
    CardScene& cards;
    FlipScene& flip;
    TitleBar& title;
    int width = 900, height = 750;                         // the editor in base units

    juce::Rectangle<int> presetBarBounds { 280, 60, 340, 48 };
    std::function<void (juce::Graphics&)> paintPresetBar;   // PresetBar::paint in its own coordinates
    std::function<void (juce::Graphics&)> drawStarfield;    // the sky behind the cards
};

// The editor's own paint, beneath its children: home screen or its blurred
// cache, the flip, the vignette, and the zoom chrome around an open page
// (slide, arrows, mini buttons, hints). Publishes arrowRects, miniRects and
// resets hoverMini as it goes.
void paintMainView (juce::Graphics& g, HomeScene& scene);

// The home screen as one picture (starfield, title bar, preset bar, floor
// glow, cards); rebuilds frame.cardSlotRects.
void drawHomeScreen (juce::Graphics& g, HomeScene& scene);

// Renders frame.homeCacheImage: a blurred, darkened home screen with a sharp
// title bar. Leaves the hover, drag and card animation state as it found it.
void buildHomeScreenCache (HomeScene& scene);
}
