#pragma once

#include "ui/editor/home/FlipAnimation.h"
#include "ui/editor/home/HomePaintCache.h"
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
    std::function<void (juce::Graphics&)> paintPresetBar {};   // PresetBar::paint in its own coordinates
    std::function<void (juce::Graphics&)> drawStarfield {};    // the sky behind the cards

    // The vignette and floor-glow images, owned by the editor and kept across
    // paints. Without one the layers are filled as gradients every frame.
    HomePaintCache* paintCache = nullptr;

    // Where a child painted over the editor covers every pixel opaquely this
    // paint (the veil over a page as it opens): a resting card whose ink lies
    // wholly there is left out.
    juce::RectangleList<int> coveredAbove {};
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
// title bar, at the pixel density paintMainView last painted at (kept in the
// paint cache; 1 pixel per unit without one). Leaves the hover, drag and card
// animation state as it found it.
void buildHomeScreenCache (HomeScene& scene);

// The ease-in-out curve the flip, the slide and the starfield's parallax
// share: 2t² up to the middle, mirrored after it.
float easeInOut (float t) noexcept;

// Where card slot `slot` is drawn: following the mouse while dragged, flying
// home after a drop, else its resting place shifted by its animated offset.
// Always 185 x 185.
juce::Rectangle<int> cardSlotRect (const FrameState& frame, int slot) noexcept;

// Where the home screen draws the card of slot `slot` (not dragged, not
// settling) this frame: its slot rectangle shrunk and shifted while it
// recedes, grown while hovered (restingCardRect), or grown as the hovered
// card drawn over its neighbours (hoveredCardRect).
juce::Rectangle<int> restingCardRect (const FrameState& frame, int slot) noexcept;
juce::Rectangle<int> hoveredCardRect (const FrameState& frame, int slot) noexcept;

// Adds to `area` the box each card of the home screen at rest may paint this
// frame (the cards sway with the clock, so all of them move every frame).
void addHomeCardsArea (juce::RectangleList<int>& area, const FrameState& frame);

// The engine tags shown by the mini buttons ("" outside 0..4).
juce::String engineTag (int engine);

// The fixed home-screen geometry.
constexpr int kCardSize = 185;
constexpr int kCardHalf = 92;
constexpr int kCardTop = 302;
constexpr int kCardLeft = 47;
constexpr int kCardPitch = 155;
}
