#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded Inter typeface (regular and bold), handed out at the editor's
// fixed text scale. Message thread only.

// The shared typeface handles: null until the first font is asked for, dropped
// again when the last editor closes.
extern juce::Typeface::Ptr gInterReg;
extern juce::Typeface::Ptr gInterBold;

// The font every page uses: makes both typefaces on first use, height
// size × 1.3 × 0.82, extra kerning 0.07. Callers pass their design size / 1.3.
juce::Font inter (float size, bool bold);

// Editor-internal variant: makes only the asked weight, height size × 0.82,
// no extra kerning.
juce::Font interRaw (float size, bool bold);

namespace lm
{
    // The preset drawers' and the TEXTURE page's font: the embedded Inter,
    // height size × 1.35 × 0.82, extra kerning 0.05.
    juce::Font texFont (float size, bool bold);

    // Drops both shared typeface handles (fonts already handed out keep theirs).
    void releaseInterTypefaces();

    // The embedded font files, by weight; empty when the resource is missing.
    struct FontData
    {
        const void* data = nullptr;
        size_t size = 0;
    };
    FontData interFontData (bool bold);
}
