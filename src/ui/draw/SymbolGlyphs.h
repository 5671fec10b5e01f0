#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded Inter subset has no arrows, stars or bullseyes, and the
// framework has no glyph fallback: these few symbols are drawn as paths.
namespace lm
{
    // "◄" U+25C4, "►" U+25BA, "◉" U+25C9 and "★" U+2605.
    bool isPathSymbol (juce::juce_wchar c) noexcept;

    // The symbol filling the square `box`; empty for any other character.
    juce::Path symbolPath (juce::juce_wchar c, juce::Rectangle<float> box);

    // Draws one line of text in `font`, its path symbols drawn as paths sized
    // to the font's cap height, placed in `area` by `justification`.
    void drawSymbolText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                         juce::Justification justification, const juce::Font& font);

    // The width drawSymbolText takes for `text`.
    float symbolTextWidth (const juce::String& text, const juce::Font& font);
}
