/*
 * Paints back to front, so the order of the blocks decides what covers what. The accent supplies
 * the tint, and its own alpha is replaced in every layer, so a translucent accent gives the same
 * card.
 */
#include "ui/draw/GlassCard.h"

namespace lm
{
namespace
{
    // Keeps the accent's hue only; the full alpha makes the body hide the glow layers stacked
    // beneath it.
    juce::Colour shade (juce::Colour accent, float saturation, float brightness)
    {
        return accent.withAlpha ((juce::uint8) 255).withSaturation (saturation).withBrightness (brightness);
    }
}

void drawGlassCard (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::uint8 glow[] = { 0x01, 0x02, 0x04, 0x05, 0x06, 0x07, 0x09 };   // i = 1 .. 7
    for (int i = 7; i >= 1; --i)
    {
        // The largest ring has i = 7: d = 25.2, so the glow reaches 25.2 units beyond each side of
        // the area and is cut off by a tighter clip.
        const float d = 3.6f * (float) i;
        g.setColour (accent.withAlpha ((juce::uint8) (glow[i - 1])));
        g.fillRoundedRectangle (x - d, y - d, juce::jmax (0.0f, w + 2 * d), juce::jmax (0.0f, h + 2 * d), 13.0f + 1.7f * (float) i);
    }

    juce::ColourGradient body (shade (accent, 0.62f, 0.13f), x + w / 2, y, shade (accent, 0.40f, 0.022f), x + w / 2, y + h, false);
    body.addColour (0.45, shade (accent, 0.55f, 0.065f));
    g.setGradientFill (body);
    g.fillRoundedRectangle (area, 13.0f);

    {
        // Restores the clip at the end of this block; the layers after it are drawn without the
        // rounded clip.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (area, 13.0f);
        g.reduceClipRegion (clip);
        juce::ColourGradient sheen (juce::Colours::white.withAlpha ((juce::uint8) (0x13)), x, y, juce::Colours::white.withAlpha ((juce::uint8) (0)), x + 0.85f * w, y + 0.72f * h, false);
        sheen.addColour (0.42, juce::Colours::white.withAlpha ((juce::uint8) (0x06)));
        g.setGradientFill (sheen);
        g.fillRect (area);
    }

    // Both ends share y = 0, so the fade runs purely along x.
    juce::ColourGradient highlight (juce::Colours::white.withAlpha ((juce::uint8) (0)), x + 10, 0, juce::Colours::white.withAlpha ((juce::uint8) (0)), x + w - 10, 0, false);
    highlight.addColour (0.5, juce::Colours::white.withAlpha ((juce::uint8) (0x6b)));
    g.setGradientFill (highlight);
    g.fillRect (x + 10, y + 0.7f, w - 20, 1.0f);

    juce::ColourGradient line (accent.withAlpha ((juce::uint8) (0)), x + 16, 0, accent.withAlpha ((juce::uint8) (0)), x + w - 16, 0, false);
    line.addColour (0.5, accent.withAlpha ((juce::uint8) (0xf2)));
    g.setGradientFill (line);
    g.fillRect (x + 16, y + 2.6f, w - 32, 1.8f);

    g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) (0x9e)), x + w / 2, y, accent.withAlpha ((juce::uint8) (0x1a)), x + w / 2, y + h, false));
    // The 0.7 inset exceeds half the 1.2 stroke (0.6), which keeps the border inside the area.
    g.drawRoundedRectangle (x + 0.7f, y + 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f), 13.0f, 1.2f);
}
}
