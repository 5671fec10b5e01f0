#include "ui/editor/home/TitleBar.h"
#include "ui/look/Fonts.h"

namespace lm
{
void TitleBar::draw (juce::Graphics& g, FrameState& frame, const EngineSwitches&)
{
    const auto font = interRaw (46.0f, true);
    const int w = (int) std::ceil (font.getStringWidthFloat ("LARK MOOR"));
    frame.logoRect = { 438 - w / 2, 6, w + 24, 58 };
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawText ("LARK MOOR", juce::Rectangle<int> (450 - w / 2, 10, w, 50), juce::Justification::centred);
}
}
