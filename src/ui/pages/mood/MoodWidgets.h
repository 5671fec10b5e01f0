#pragma once

#include "ui/pages/StandInPanel.h"

namespace lm
{
// The MOOD page's hologram pad / chop lane as the frame sees it, until the page is built.
class MoodXYVisualizer : public StandInPanel
{
public:
    MoodXYVisualizer() : StandInPanel ("MOOD", juce::Colour (0xff4488ff)) {}
    juce::Colour currentTint() const { return juce::Colour (0xffaef0ff); }
};
}
