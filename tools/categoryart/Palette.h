/*
 * Named colours for the picture drawing code, each given as 0xAARRGGBB with an alpha of ff, so all
 * of them are fully opaque. A const at namespace scope has internal linkage, so several source
 * files can include this header without clashing definitions at link time.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The product palette (the editor's named colours), as the pictures use it.
namespace lmart::palette
{
    const juce::Colour bgDeep { 0xff050b18 };
    const juce::Colour bgPanel { 0xff0a1f3c };
    const juce::Colour bgDark { 0xff071420 };
    const juce::Colour gridLine { 0xff1e5b8f };
    const juce::Colour gridDim { 0xff122e55 };
    const juce::Colour blue { 0xff4fc3ff };
    const juce::Colour blueBright { 0xff7ad7ff };
    const juce::Colour blueDeep { 0xff1a6da8 };
    const juce::Colour blueHot { 0xff9ee4ff };
    const juce::Colour coreWhite { 0xffe6f7ff };
    const juce::Colour warn { 0xffdd8844 };
    const juce::Colour accent { 0xffffcc66 };
    const juce::Colour freezeBlue { 0xff44eeff };
    const juce::Colour engDelay { 0xffff6633 };
    const juce::Colour engDiffusion { 0xffcc44ff };
    const juce::Colour engTexture { 0xffff2288 };
    const juce::Colour engHarmonic { 0xff6666ff };
    const juce::Colour engMood { 0xff4488ff };
}
