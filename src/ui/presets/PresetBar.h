#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// The whole-plugin preset bar of the home screen, as the frame sees it until
// the preset library's editor side is built.
class PresetBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    void paint (juce::Graphics& g) override;
};
}
