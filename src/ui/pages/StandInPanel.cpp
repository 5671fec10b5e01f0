/*
 * Paints a dark rounded panel with its name in the accent colour, under a black veil that follows
 * engineOffFade.
 */
#include "ui/pages/StandInPanel.h"
#include "ui/look/Fonts.h"

namespace lm
{
StandInPanel::StandInPanel (juce::String text, juce::Colour colour) : label (std::move (text)), accent (colour) {}

void StandInPanel::paint (juce::Graphics& g)
{
    // The inset leaves room for the border, which spreads 0.75 to each side of its line.
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xff0b0f14));
    g.fillRoundedRectangle (area, 14.0f);
    g.setColour (accent.withAlpha (0.6f));
    g.drawRoundedRectangle (area, 14.0f, 1.5f);
    g.setColour (accent);
    g.setFont (inter (22.0f / 1.3f, true));
    g.drawText (label, getLocalBounds(), juce::Justification::centred);

    // A switched-off engine's page sinks toward black.
    if (engineOffFade > 0.0f)
    {
        // Clamped before scaling: a fade of 0.5 gives alpha 0.3, and anything above 1 stays at
        // 0.6.
        g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, engineOffFade) * 0.6f));
        g.fillRoundedRectangle (area, 14.0f);
    }
}
}
