/*
 * Replaces the JUCE slider's drag behaviour with a two-axis law that has a fine rate under Shift.
 * mouseDown() records an anchor of value, position and Shift state, and mouseDrag() computes the
 * new value from that anchor. For rotary styles, hit testing is limited to the knob circle and the
 * value strip, and a press on the strip opens the value box for typing. refreshGestureText() lets
 * the box show an overriding value without changing the slider's own.
 */
#include "ui/widgets/ZidaSlider.h"
#include "ui/widgets/KnobLogic.h"

ZidaSlider::ZidaSlider() = default;
ZidaSlider::~ZidaSlider() = default;

bool ZidaSlider::isRotaryStyle() const noexcept
{
    const auto style = getSliderStyle();
    return style == Rotary || style == RotaryHorizontalDrag || style == RotaryVerticalDrag
        || style == RotaryHorizontalVerticalDrag;
}

bool ZidaSlider::inValueStrip (int x, int y) const noexcept
{
    return getTextBoxHeight() > 0
        && lm::knob::inTextStrip ((float) x, (float) y, getWidth(), getHeight(), getTextBoxHeight());
}

// JUCE keeps the slider's text box as a Label child; the first label found is taken, or null when
// there is none.
juce::Label* ZidaSlider::findValueBox() const
{
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

void ZidaSlider::mouseDown (const juce::MouseEvent& e)
{
    if (isRotaryStyle() && inValueStrip (e.x, e.y))
    {
        if (auto* box = findValueBox())
            box->showEditor();
        return;
    }

    dragStartValue = getValue();
    dragStartX = e.x;
    dragStartY = e.y;
    dragStartShift = e.mods.isShiftDown();
    juce::Slider::mouseDown (e);
}

void ZidaSlider::mouseDrag (const juce::MouseEvent& e)
{
    const bool shift = e.mods.isShiftDown();
    // Without a new anchor the whole distance would be counted at the new rate: 100 units of
    // travel are 0.4 of the range normally but 0.1 with Shift.
    if (shift != dragStartShift)
    {
        // Re-anchor, so that switching the rate never makes the value jump.
        dragStartValue = getValue();
        dragStartX = e.x;
        dragStartY = e.y;
        dragStartShift = shift;
    }

    // Each value is computed from the anchor, not from the previous value, so rounding to the
    // slider's interval does not build up during a drag.
    setValue (lm::knob::dragValue (dragStartValue, dragStartX, dragStartY, e.x, e.y, shift, getMinimum(), getMaximum()),
              juce::sendNotificationSync);
}

void ZidaSlider::mouseUp (const juce::MouseEvent& e)
{
    // Ends the gesture that the base class began in mouseDown().
    juce::Slider::mouseUp (e);
}

void ZidaSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (isDoubleClickReturnEnabled())
        setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);

    // Runs in addition to the reset above; a negative laneIndex turns the callback off.
    if (laneIndex >= 0 && onDoubleClick)
        onDoubleClick (laneIndex);
}

bool ZidaSlider::hitTest (int x, int y)
{
    if (! isRotaryStyle())
        return juce::Slider::hitTest (x, y);

    // Presses in the corners outside the circle miss the slider and can reach what lies behind it.
    return lm::knob::inTextStrip ((float) x, (float) y, getWidth(), getHeight(), getTextBoxHeight())
        || lm::knob::inKnobCircle ((float) x, (float) y, getWidth(), getHeight(), getTextBoxHeight());
}

void ZidaSlider::refreshGestureText()
{
    auto* box = findValueBox();
    // Text that is being typed must not be overwritten.
    if (box == nullptr || box->isBeingEdited())
        return;

    // A negative override means none. Otherwise it is a position along the slider, capped at 1,
    // and is converted to a value first, so a skewed range shows the right number.
    const double value = displayOverride >= 0.0f
                           ? proportionOfLengthToValue ((double) juce::jmin (displayOverride, 1.0f))
                           : getValue();
    const auto text = getTextFromValue (value);
    if (box->getText() != text)
        box->setText (text, juce::dontSendNotification);
}
