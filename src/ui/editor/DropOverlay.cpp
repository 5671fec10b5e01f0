/*
 * Draws the overlay for dropping a preset: the page is dimmed and a centred card shows the
 * headline and a fixed hint.
 */
#include "ui/editor/DropOverlay.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace lm
{
void drawDropOverlay (juce::Graphics& g, int width, int height, const juce::String& headline)
{
    const float W = (float) width, H = (float) height;
    g.setColour (juce::Colour (0xb8050b18));
    g.fillRect (0.0f, 0.0f, W, H);

    // The card leaves 40 on each side up to a width of 520: a page 400 wide gives 320.
    const float cw = juce::jmin (W - 80.0f, 520.0f), ch = 150.0f;
    const float cx = (W - cw) / 2.0f, cy = (H - ch) / 2.0f;
    g.setColour (juce::Colour (0xf20a1f3c));
    g.fillRoundedRectangle (cx, cy, cw, ch, 12.0f);
    g.setColour (Zida::blue.withAlpha ((juce::uint8) 0xd9));
    // The heights 148 here and 122 below are ch less the insets on both sides, so they must change
    // with it.
    g.drawRoundedRectangle (cx + 1, cy + 1, juce::jmax (0.0f, cw - 2), 148.0f, 12.0f, 1.6f);

    juce::Path frame, dashed;
    frame.addRoundedRectangle (cx + 14, cy + 14, juce::jmax (0.0f, cw - 28), 122.0f, 8.0f);
    const float dashes[] = { 7.0f, 6.0f };
    // createDashedStroke returns the dashes as outlines, which is why the result is filled and not
    // stroked.
    juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createDashedStroke (dashed, frame, dashes, 2);
    g.setColour (Zida::blue.withAlpha ((juce::uint8) 0x66));
    g.fillPath (dashed);

    auto font = inter (17.0f, true);
    font.setExtraKerningFactor (0.06f);
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xf7));
    g.drawText (headline, juce::Rectangle<float> (cx, cy, cw, 98), juce::Justification::centred, false);
    g.setFont (inter (11.5f, false));
    g.setColour (Zida::textMid.withAlpha ((juce::uint8) 0xd9));
    g.drawText ("Release to add it to your preset library", juce::Rectangle<float> (cx, cy + 78, cw, 72), juce::Justification::centred, false);
}
}
