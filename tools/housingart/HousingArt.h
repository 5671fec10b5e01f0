#pragma once

#include <juce_graphics/juce_graphics.h>

// The three images behind every engine housing, drawn with the framework's own
// Graphics. Each is deterministic: the same build draws the same pixels.
namespace housingart
{
    // 820 × 820: a faint violet haze, denser towards the right-hand side.
    juce::Image drawHaze();

    // 1000 × 1000: violet grain over a soft haze.
    juce::Image drawGrain();

    // 966 × 966: a glowing violet rounded-rectangle frame, transparent inside
    // and outside its band. The housing draws it 1.2 × its width and 1.186 × its
    // height, overhanging by a tenth of the width and 0.093 of the height, so the
    // band sits on the housing's edge.
    juce::Image drawRim();
}
