#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The editor's shared rotary knob: a diagonal drag law (250 units for the whole
// range, 1000 with Shift), a circular hit area, click-to-type anywhere along its
// value strip, double-click to reset that also clears the knob's gesture lane,
// and a display override through which gesture playback shows its value.
class ZidaSlider : public juce::Slider
{
public:
    ZidaSlider();
    ~ZidaSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;

    bool hasGesture = false;               // the knob's gesture lane holds a recording
    float gestureGlow = 0.0f;              // 0..1, a halo flashing with a playing gesture's speed
    int laneIndex = -1;                    // gesture lane number, -1 for none
    float displayOverride = -1.0f;         // normalised value shown instead of the slider's own; < 0: none
    bool locked = false;                   // the engine's controls are locked: its lane is kept as it is
    std::function<void (int)> onDoubleClick;   // called with laneIndex after a double-click
    double dragStartValue = 0.0;
    int dragStartY = 0, dragStartX = 0;
    bool dragStartShift = false;

    // Has the value box show the value in effect: the display override when one
    // is set, else the slider's value. Leaves a box that is being typed in alone.
    void refreshGestureText();

    // The value box (the first child that is a label), or null.
    juce::Label* findValueBox() const;

private:
    bool isRotaryStyle() const noexcept;
    bool inValueStrip (int x, int y) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZidaSlider)
};
