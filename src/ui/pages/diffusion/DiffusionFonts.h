#pragma once

#include <juce_graphics/juce_graphics.h>

// The DIFFUSION page's two Inter font factories.
namespace lm::diffpage
{
    // Inter Bold whatever the flag; height size × 1.35 × 0.82, extra kerning 0.04.
    juce::Font uiSemiFont (float size, bool bold = true);

    // Inter Bold or Regular; height size × 1.35 × 0.82, extra kerning 0.06.
    juce::Font monoFont (float size, bool bold);

    // Width of a text in a font, as the layout measures captions.
    float textWidth (const juce::Font& font, const juce::String& text);
}
