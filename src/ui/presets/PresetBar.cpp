#include "ui/presets/PresetBar.h"
#include "ui/look/Fonts.h"

namespace lm
{
void PresetBar::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (inter (12.0f, true));
    g.drawText ("DEFAULT", getLocalBounds(), juce::Justification::centred);
}
}
