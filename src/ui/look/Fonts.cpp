/*
 * Turns the embedded Inter files into two process-wide typeface handles and builds scaled fonts on
 * them. A font function first makes the handles it needs, then wraps the right one and sets the
 * height. After releaseInterTypefaces the next request makes them again.
 */
#include "ui/look/Fonts.h"
#include "ui/look/SharedUiResources.h"

#include <BinaryData.h>

juce::Typeface::Ptr gInterReg;
juce::Typeface::Ptr gInterBold;

namespace lm
{
FontData interFontData (bool bold)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (bold ? "InterBold_otf" : "InterRegular_otf", size);
    if (data == nullptr || size <= 0)
        return {};
    return { data, (size_t) size };
}

void releaseInterTypefaces()
{
    gInterReg = nullptr;
    gInterBold = nullptr;
}
}

namespace
{
void makeTypefaceIfNeeded (juce::Typeface::Ptr& handle, bool bold)
{
    // A set handle is kept, so the embedded file is parsed once between releases.
    if (handle != nullptr)
        return;

    const auto font = lm::interFontData (bold);
    if (font.data != nullptr)
        handle = juce::Typeface::createSystemTypefaceFor (font.data, font.size);
    lm::noteSharedUiResourceMade();
}

// Callers set the height afterwards, so the fallback's 10 is only a starting value.
juce::Font fontOn (const juce::Typeface::Ptr& face, bool bold)
{
    if (face != nullptr)
        return juce::Font (face);

    // Without the embedded data the platform's default sans face stands in.
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.0f,
                       bold ? juce::Font::bold : juce::Font::plain);
}
}

juce::Font inter (float size, bool bold)
{
    makeTypefaceIfNeeded (gInterReg, false);
    makeTypefaceIfNeeded (gInterBold, true);

    auto font = fontOn (bold ? gInterBold : gInterReg, bold);
    // A caller passing 14 / 1.3 gets a height of 14 × 0.82 = 11.48, because the 1.3 cancels out.
    font.setHeight (size * 1.3f * 0.82f);
    font.setExtraKerningFactor (0.07f);
    return font;
}

juce::Font interRaw (float size, bool bold)
{
    auto& handle = bold ? gInterBold : gInterReg;
    makeTypefaceIfNeeded (handle, bold);

    auto font = fontOn (handle, bold);
    font.setHeight (size * 0.82f);
    return font;
}

juce::Font texFont (float size, bool bold)
{
    makeTypefaceIfNeeded (gInterReg, false);
    makeTypefaceIfNeeded (gInterBold, true);

    auto font = fontOn (bold ? gInterBold : gInterReg, bold);
    font.setHeight (size * 1.35f * 0.82f);
    font.setExtraKerningFactor (0.05f);
    return font;
}
