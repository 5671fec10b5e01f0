#include "ui/pages/diffusion/DiffusionFonts.h"
#include "ui/look/Fonts.h"

namespace lm::diffpage
{
    juce::Font uiSemiFont (float size, bool)
    {
        // interRaw takes the height before its own × 0.82; both typefaces exist after the first call.
        inter (1.0f, false);
        return interRaw (size * 1.35f, true).withExtraKerningFactor (0.04f);
    }

    juce::Font monoFont (float size, bool bold)
    {
        inter (1.0f, false);
        return interRaw (size * 1.35f, bold).withExtraKerningFactor (0.06f);
    }

    float textWidth (const juce::Font& font, const juce::String& text)
    {
        return font.getStringWidthFloat (text);
    }
}
