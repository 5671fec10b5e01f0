#pragma once

#include "ui/binding/ParamRef.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// MIX and OUTPUT in the top right corner: two short faders with captions and
// values, dragged absolutely or (with SHIFT) finely, reset by a double-click.
class MasterStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    MasterStrip (ParamRef mix, ParamRef output);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    juce::String getTooltip() override;

    double phase = 0.0;
    std::function<void (const juce::String&, const juce::String&)> onHoverTip;
    std::function<bool()> isWindowInactive;   // hover does nothing while it says so

    // 0 none, 1 MIX, 2 OUTPUT, for a point of the strip.
    int halfAt (juce::Point<float> p) const noexcept;
    // The fader position 0..1 of a half (OUTPUT covers -18..+6 dB).
    float faderValue (int half) const;
    void setFromT (int half, float t);

    int dragHalf = 0, hoverHalf = 0;

private:
    float halfWidth() const noexcept { return (float) (getWidth() - 16) / 2.0f; }
    float trackLength() const noexcept { return juce::jmax (halfWidth() - 47.0f, 10.0f); }
    float trackLeft (int half) const noexcept { return half == 1 ? 0.0f : halfWidth() + 16.0f; }
    const ParamRef& ref (int half) const noexcept { return half == 1 ? mix : output; }

    ParamRef mix, output;
    float dragStartT = 0.0f, dragStartX = 0.0f, dragStartValue = 0.0f;
};
}
