#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
// A row of equal segments, one of them selected: the MOOD/CHOP switch, the
// wet mode, the chop grid and the pattern stepper. A click on another segment
// selects it and reports it; each segment may carry its own help text.
class ZidaSegmentBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    ZidaSegmentBar() = default;

    juce::StringArray items;         // segment labels, left to right
    juce::StringArray segmentTips;   // help text per segment (missing ones fall back to the bar's)
    juce::Colour accent { 0xff5fd0ff };
    int selected = 0;
    std::function<void (int)> onChange;

    // The segment under x (local units), clamped to the segments; 0 without items.
    int segmentAt (float x) const noexcept;

    // The help text for a mouse at x: that segment's own text when it has one,
    // else the bar's tooltip.
    juce::String tooltipAt (float x);

    juce::String getTooltip() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    // A wheel notch moves one segment (down: next), clamped to the ends.
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The segment a wheel event selects from `current` (current when nothing moves).
    static int wheelTarget (int current, int count, float deltaY, bool reversed) noexcept;

private:
    void select (int index);
};
}
