#pragma once

#include "ui/pages/diffusion/DiffusionLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

// The DIFFUSION page's hover help: which control is under the pointer, and
// the title and body the tip bar shows for it.
namespace lm::diffpage
{
    struct HoverHit
    {
        juce::String key;      // empty: nothing with help under the pointer
        int row = -1;          // FIELD, RAIN, LO-FI
        int action = -1;       // RANDOMIZE, RESET
        int mode = -1;         // AMBIENT, STORM, SHATTER
    };

    // The hit test, in the page's order (faders win over everything else).
    // `lengthStrip` and `gritKnobs` are the rectangles the last paint stored
    // (empty before the first paint).
    HoverHit hoverHitTest (const DiffPageLayout& layout, juce::Point<float> p, juce::Rectangle<float> lengthStrip,
                           const std::array<juce::Rectangle<int>, 4>& gritKnobs);

    struct Tip
    {
        juce::String title, body;
    };

    // The tip of a key for the shown mode (clamped to 0..2); the idle pair for
    // an empty or unknown key.
    Tip tipFor (const juce::String& key, int modeIndex);
}
