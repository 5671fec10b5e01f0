#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/mood/MoodMiniControls.h"

namespace lm
{
// The grain train: one block per grain scrolling leftwards. A sideways drag
// sets moodClock, a vertical one moodLength (one host gesture for the pair),
// the wheel nudges moodClock, the corner chip toggles moodClockSync.
class MoodGrainLane : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    MoodGrainLane();
    ~MoodGrainLane() override;

    void setContext (MoodPageContext* c) { ctx = c; }

    juce::Colour accent { kMoodStartAccent };   // the page tint
    float dragStartClock = 0.0f, dragStartLength = 0.0f;
    bool everDragged = false;
    bool syncChipPressed = false;

    static bool inSyncChip (int x, int y, int w) noexcept { return x >= w - 36 && x < w - 4 && y >= 2 && y < 14; }

    void mouseMove (const juce::MouseEvent&) override { repaint(); }
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void endDrag();

    MoodPageContext* ctx = nullptr;
    ParamRef dragClock, dragLength;
    std::array<KeptRoundedStroke, 2> autoOutline;
};
}
