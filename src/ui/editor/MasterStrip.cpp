/*
 * Turns mouse work on a small strip into changes of two parameters, MIX on the left and OUTPUT on
 * the right, and draws both faders. The press finds its half with halfAt() and keeps it in
 * dragHalf, so the drag and the release stay with that fader even when the pointer leaves it.
 * Positions travel as 0..1 through faderValue() and setFromT(). A press on a fader opens a drag on
 * its parameter, which the release must close.
 */
#include "ui/editor/MasterStrip.h"
#include "ui/look/Fonts.h"

namespace lm
{
MasterStrip::MasterStrip (ParamRef mixRef, ParamRef outputRef) : mix (mixRef), output (outputRef) {}

int MasterStrip::halfAt (juce::Point<float> p) const noexcept
{
    // In a strip 242 pixels wide each half takes 113: x from 0 to 113 is MIX, 113 to 129 is the
    // gap and gives 0, and 129 onwards is OUTPUT.
    if (p.x < 0 || p.y < 0 || p.x >= (float) getWidth() || p.y >= (float) getHeight())
        return 0;
    if (p.x < halfWidth())
        return 1;
    return p.x >= halfWidth() + 16.0f ? 2 : 0;
}

float MasterStrip::faderValue (int half) const
{
    if (half == 1)
        return mix.norm();
    // A level of 0 dB gives (0 + 18) / 24 = 0.75. A level below -18 dB rests at the left end.
    if (half == 2 && output)
        return juce::jlimit (0.0f, 1.0f, (output.value() + 18.0f) / 24.0f);
    return 0.0f;
}

// Any half other than 1 writes OUTPUT, so a caller must rule out half 0 first, as mouseDown() and
// mouseDrag() do. For OUTPUT a t of 0.5 gives -6 dB.
void MasterStrip::setFromT (int half, float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    if (half == 1)
        mix.setNorm (t);
    else
        output.setValue (t * 24.0f - 18.0f);
}

void MasterStrip::mouseMove (const juce::MouseEvent& e)
{
    if (isWindowInactive && isWindowInactive())
        return;
    const int h = halfAt (e.position);
    // The strip repaints only when the half changes, while the tip below is sent again on each
    // move over a fader.
    if (h != hoverHalf)
    {
        hoverHalf = h;
        repaint();
    }
    if (! onHoverTip)
        return;
    if (h == 2)
        onHoverTip ("OUTPUT", "Master output level, -18 to +6 dB. Hold SHIFT while dragging for fine control; double-click to reset to 0 dB.");
    else if (h == 1)
        onHoverTip ("MIX", "Dry/wet for the WHOLE plugin. At 0 you hear your untouched signal; at 100 you hear everything the five engines are doing. Double-click to reset.");
}

void MasterStrip::mouseExit (const juce::MouseEvent&)
{
    if (hoverHalf != 0)
    {
        hoverHalf = 0;
        repaint();
    }
}

void MasterStrip::mouseDown (const juce::MouseEvent& e)
{
    dragHalf = halfAt (e.position);
    dragStartT = faderValue (dragHalf);
    dragStartX = e.position.x;
    // Kept in the parameter's own units for the fine drag. Half 0 is tested because ref (0) would
    // hand back OUTPUT.
    dragStartValue = dragHalf != 0 ? ref (dragHalf).value() : 0.0f;
    if (dragHalf == 0)
        return;
    // Opened before the SHIFT test, so a fine drag, which leaves the value alone at the press, is
    // also bracketed by beginDrag() and endDrag().
    ref (dragHalf).beginDrag();
    if (e.mods.isShiftDown())
        return;
    // The fader jumps to the pointer: on a track 66 pixels long, a press at x = 33 sets MIX to
    // 0.5.
    setFromT (dragHalf, (e.position.x - trackLeft (dragHalf)) / trackLength());
    repaint();
}

void MasterStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (dragHalf == 0)
        return;
    if (e.mods.isShiftDown())
    {
        // Fine: a quarter of the speed from the value at the press, in the
        // parameter's own units, so a level below the strip's -18 dB does not
        // jump to it.
        if (e.position.x == dragStartX)
            return;
        // Dragging over a whole 66 pixel track moves OUTPUT by 0.25 * 24 = 6 dB and MIX by 0.25 *
        // 100 = 25.
        const float span = dragHalf == 1 ? 100.0f : 24.0f;
        const auto& r = ref (dragHalf);
        if (auto* parameter = r.getParameter())
        {
            const auto range = parameter->getNormalisableRange();
            r.setValue (juce::jlimit (range.start, range.end, dragStartValue + (e.position.x - dragStartX) / trackLength() * 0.25f * span));
        }
    }
    else
        setFromT (dragHalf, (e.position.x - trackLeft (dragHalf)) / trackLength());
    repaint();
}

void MasterStrip::mouseUp (const juce::MouseEvent&)
{
    if (dragHalf != 0)
        ref (dragHalf).endDrag();
    dragHalf = 0;
}

// JUCE sends the double-click after the second release, so the drag is already closed and the
// reset replaces the value the press had set.
void MasterStrip::mouseDoubleClick (const juce::MouseEvent& e)
{
    const bool inside = e.position.x >= 0 && e.position.y >= 0 && e.position.x < (float) getWidth() && e.position.y < (float) getHeight();
    if (inside && e.position.x < halfWidth())
        mix.resetToDefault();
    else
        output.resetToDefault();
    repaint();
}

juce::String MasterStrip::getTooltip()
{
    // A tooltip request carries no mouse event, so the position is read afresh here.
    const auto p = getMouseXYRelative();
    const bool inside = getLocalBounds().contains (p);
    if (inside && (float) p.x < halfWidth())
        return "MIX - Dry/wet for the whole plugin. Double-click to reset.";
    if (inside && (float) p.x >= halfWidth() + 16.0f)
        return "OUTPUT - Master output level. Double-click to reset.";
    return "MIX / OUTPUT - Whole-plugin blend and master level.";
}

void MasterStrip::paint (juce::Graphics& g)
{
    const float pulse = (float) std::sin (1.7 * phase);
    const float L = trackLength();
    const float ty = (float) getHeight() - 9.0f;
    auto captionFont = inter (8.5f, true);
    captionFont.setExtraKerningFactor (0.12f);

    for (int half = 1; half <= 2; ++half)
    {
        const auto& r = ref (half);
        if (! r)
            continue;
        const float t = faderValue (half);
        const float x0 = trackLeft (half);
        const bool active = hoverHalf == half || dragHalf == half;
        const float a = active ? 1.0f : 0.92f;

        g.setFont (captionFont);
        g.setColour (juce::Colours::white.withAlpha (a));
        g.drawText (half == 1 ? "MIX" : "OUTPUT", juce::Rectangle<int> ((int) x0, (int) (ty - 15.0f), (int) L, 13),
                    juce::Justification::centred, false);

        // The cast picks the overload that takes alpha as a byte: 0x29 is 41 of 255, about 0.16.
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x29));
        g.fillRoundedRectangle (x0, ty, L, 5.0f, 2.5f);
        g.setColour (juce::Colours::white.withAlpha ((active ? 0.95f : 0.8f) * (0.92f + 0.08f * pulse)));
        // At least 2 pixels are filled, so a fader at 0 still shows a trace.
        g.fillRoundedRectangle (x0, ty, juce::jmax (t * L, 2.0f), 5.0f, 2.5f);
        g.setColour (juce::Colours::white.withAlpha (a));
        g.fillRoundedRectangle (x0 + t * L - 1.4f, ty - 2.5f, 2.8f, 10.0f, 1.4f);

        // The text uses the parameter's value rather than the fader position, so a level below -18
        // dB still reads as its real number.
        const auto text = half == 1 ? juce::String (juce::roundToInt (r.value())) + " %" : juce::String (r.value(), 1) + " dB";
        g.setFont (inter (8.0f, false));
        // The gap of 7 and the box of 40 pixels fill the 47 that trackLength() leaves free in each
        // half.
        g.drawText (text, juce::Rectangle<int> ((int) (x0 + L + 7.0f), (int) (ty + 2.5f) - 7, 40, 14),
                    juce::Justification::centredLeft, false);
    }
}
}
