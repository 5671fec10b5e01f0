#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/mood/MoodMiniControls.h"

namespace lm
{
// A flat horizontal fader: caption column, rounded track with fill and thumb,
// value column. A press jumps to the position and a drag follows, one host
// gesture from press to release; wheel ±2, double-click to default.
class MoodStripFader : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    MoodStripFader (juce::String parameterId, juce::String captionText, juce::Colour accentColour);
    ~MoodStripFader() override;

    void setContext (MoodPageContext* c) { ctx = c; }

    const juce::String pid;
    const juce::String caption;
    juce::Colour accent;             // the page tint

    int captionWidth = 0;            // units; 0: caption characters × 7.2 + 4
    bool captionRight = false;       // right-aligned in a column 4 units narrower
    float captionFontSize = 9.2f;
    bool wideValue = false;          // TONE: a frequency, value column 36 instead of 34

    juce::Rectangle<float> captionColumn() const;
    juce::Rectangle<float> captionTextArea() const;
    float valueColumnWidth() const noexcept { return wideValue ? 36.0f : 34.0f; }
    // Track left edge and width.
    float trackLeft() const { return captionColumn().getWidth() + 4.0f; }
    float trackWidth() const;
    // The value (0..100) a press at x sets.
    float valueAt (float x) const;

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void endDrag();

    MoodPageContext* ctx = nullptr;
    ParamRef dragRef;
};
}
