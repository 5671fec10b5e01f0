#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
// The page's RANDOM, RESET and GESTURE text buttons, right-aligned, with a
// state icon on GESTURE (idle ring, red recording dot with its shrinking
// progress ring, or a spinning playback arc).
class MoodActionButtons : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    MoodActionButtons();
    ~MoodActionButtons() override;

    std::function<void()> onRandom, onReset, onGesture, onGestureClear;
    std::function<bool()> isGestureRecording = [] { return false; };
    std::function<bool()> isGesturePlaying = [] { return false; };
    std::function<bool()> isGestureHasData = [] { return false; };
    std::function<float()> gestureRecordProgress = [] { return 0.0f; };

    juce::Colour accent { 0xffaef0ff };   // only its hue is used
    float animTime = 0.0f;
    int hoverButton = -1;

    enum class GestureState { idle, recording, playing };
    GestureState gestureState() const;

    // Button 0 RANDOM, 1 RESET, 2 GESTURE.
    juce::Rectangle<int> iconRect (int button) const;
    int iconHitTest (int x, int y) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override { checkTimer(); }
    void parentHierarchyChanged() override { checkTimer(); }
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void checkTimer();
};
}
