/*
 * Gives the small MOOD value controls their shared mouse, wheel and paint behaviour, plus the
 * animated pictures of four of them. A press stores the live parameter in dragRef, and drag writes
 * go there until endDrag closes the host gesture, even if livePid changes meanwhile. While the
 * control is visible a 33 ms timer asks for repaints; paint draws frame, caption and chip, then
 * hands the middle area to the subclass's drawBody. The pictures take their motion from animT and
 * their position from shownValue, so they keep no state between frames.
 */
#include "ui/pages/mood/MoodMiniControls.h"

#include "ui/draw/HoloMath.h"
#include "ui/draw/HoloStroke.h"
#include "ui/look/Palette.h"
#include "ui/pages/mood/MoodDraw.h"
#include "ui/pages/mood/MoodTexts.h"

#include <cmath>
#include <vector>

namespace lm
{
MoodMiniCtl::MoodMiniCtl (juce::String parameterId, juce::String captionText, juce::Colour accentColour)
    : pid (std::move (parameterId)), caption (std::move (captionText)), accent (accentColour)
{
}

MoodMiniCtl::~MoodMiniCtl()
{
    stopTimer();
    // A control destroyed in mid-drag still closes the gesture it opened on the host.
    endDrag();
}

float MoodMiniCtl::animT() const
{
    return 0.3f * (float) moodSeconds (*this);
}

void MoodMiniCtl::writeValue (float value)
{
    const auto ref = dragRef.isBound() ? dragRef : live();
    ref.setValue (juce::jlimit (0.0f, 100.0f, value));
}

void MoodMiniCtl::endDrag()
{
    if (dragRef.isBound())
        dragRef.endDrag();
    // Clearing the reference turns a second call into a no-op: mouseUp, hiding, a new press and
    // the destructor can all end up here for one drag.
    dragRef = {};
}

void MoodMiniCtl::nudge (float step)
{
    live().setValue (juce::jlimit (0.0f, 100.0f, shownValue() + 2.0f * step));
}

void MoodMiniCtl::mouseDown (const juce::MouseEvent& e)
{
    // Closes a gesture still open from an earlier press before dragRef is replaced, so each begin
    // keeps its matching end.
    endDrag();
    const int w = getWidth();
    // The same 34 by 12 box that paint draws for the chip, right and bottom edges excluded; change
    // both together.
    if (chipVisible() && e.x >= w - 37 && e.x < w - 3 && e.y >= 3 && e.y < 15)
    {
        // Stays set after mouseUp, so the rest of this press cannot drag the value and a
        // double-click on the chip does not reset it.
        chipPressed = true;
        chipToggle();
        repaint();
        return;
    }
    chipPressed = false;
    // Taken once per press: if livePid changes later, the writes and the end of the gesture must
    // still reach the parameter that began it.
    dragRef = live();
    dragStart = dragRef.value();
    if (dragRef.isBound())
        dragRef.beginDrag();
}

void MoodMiniCtl::mouseDrag (const juce::MouseEvent& e)
{
    if (chipPressed || ! dragRef.isBound())
        return;
    // Measured from the press, so moves add up no rounding. Screen y grows downwards, hence the
    // minus. The longer side is worth 140 units: on an 80 by 60 control, 20 px to the right from
    // 40 gives 40 + 20 / 80 * 140 = 75. The 1 in jmax avoids dividing by a zero size.
    const auto offset = e.getOffsetFromDragStart();
    const float span = (float) juce::jmax (getWidth(), getHeight(), 1);
    writeValue (dragStart + (float) (offset.x - offset.y) / span * 140.0f);
}

void MoodMiniCtl::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void MoodMiniCtl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (chipPressed)
        return;
    live().resetToDefault();
}

void MoodMiniCtl::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Purely sideways scrolling has no deltaY and is ignored. Beyond that only the sign counts, so
    // a fast event moves one step just like a slow one.
    if (std::abs (wheel.deltaY) < 0.0001f)
        return;
    nudge (wheel.deltaY > 0.0f ? 1.0f : -1.0f);
}

void MoodMiniCtl::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
    {
        stopTimer();
        endDrag();   // a drag cut off by hiding ends its host gesture
    }
}

void MoodMiniCtl::timerCallback()
{
    if (! moodWindowInactive (*this))
        repaint();
}

void MoodMiniCtl::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (w < 24 || h < 30)
        return;
    const auto frame = juce::Rectangle<float> (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f);
    g.setColour (juce::Colour (0x7303060f));
    g.fillRoundedRectangle (frame, 5.0f);

    const bool chip = chipVisible();
    g.setColour (moodAlphaByte (accent, 0xd1));
    lmhFitText (g, capText(), chip ? juce::Rectangle<int> (3, 3, 34, 12) : juce::Rectangle<int> (2, 3, w - 4, 12),
                juce::Justification::centred, 8.8f);

    if (chip)
    {
        const bool on = chipOn();
        const juce::Rectangle<float> box ((float) w - 37.0f, 3.0f, 34.0f, 12.0f);
        if (on)
        {
            g.setColour (moodAlphaByte (accent, 0x38));
            g.fillRoundedRectangle (box, 3.0f);
        }
        g.setColour (moodAlphaByte (accent, on ? 0xd9 : 0x4c));
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        g.setColour (on ? juce::Colour (0xffeaf6ff) : moodAlphaByte (accent, 0x8c));
        g.setFont (moodFont (8.0f, 0.16f));
        g.drawText (chipText(), box, juce::Justification::centred, false);
    }

    // Leaves 18 px above for caption and chip and 15 px below for the value text. The floor of 10
    // matters for the shortest control drawn: at h = 30, h - 33 would be -3.
    drawBody (g, { 7.0f, 18.0f, (float) w - 14.0f, (float) juce::jmax (h - 33, 10) });

    g.setColour (juce::Colour (0xf2eaf6ff));
    lmhFitText (g, valueText(), { 2, h - 15, w - 4, 13 }, juce::Justification::centred, 9.6f);

    g.setColour (moodAlphaByte (accent, (isMouseOverOrDragging() ? 0x75 : 0x33)));
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);
    if (moodctx::automated (ctx, livePid()))
        lmAutoOutline (this, g, frame, 5.0f, 1.0f, &autoOutline);
}

//==============================================================================
namespace
{
float shimmer (float T) { return 0.93f + 0.05f * holo::valueNoise (3.0f * T); }
}

juce::String MoodShapeCtl::valueText() const { return moodtext::shapeText (shownValue()); }
juce::String MoodSpreadCtl::valueText() const { return moodtext::spreadText (shownValue()); }
juce::String MoodDirCtl::valueText() const { return moodtext::directionText (shownValue(), getWidth()); }
juce::String MoodPitchCtl::valueText() const { return moodtext::modifyText (shownValue()); }

void MoodShapeCtl::drawBody (juce::Graphics& g, juce::Rectangle<float> a)
{
    const float T = animT(), b = shimmer (T);
    float p = shownValue() / 100.0f;
    // Keeps the peak off both edges, so the divisions by p and 1 - p below cannot hit zero.
    p = p < 0.06f ? 0.06f : juce::jmin (p, 0.94f);
    std::vector<juce::Point<float>> pts;
    pts.reserve (57);
    juce::Path fill;
    fill.startNewSubPath (a.getX(), a.getBottom());
    for (int i = 0; i <= 56; ++i)
    {
        const float F = (float) i / 56.0f;
        // Bends one cosine period so that its crest lands at F = p. With p = 0.25, F = 0.125 gives
        // G = 0.25 and half height, F = 0.25 gives G = 0.5 and full height, and the other three
        // quarters of the width hold the fall.
        const float G = F < p ? F * 0.5f / p : 0.5f + (F - p) * 0.5f / (1.0f - p);
        const juce::Point<float> q (a.getX() + F * a.getWidth(),
                                    a.getBottom() - a.getHeight() * (1.0f - std::cos (juce::MathConstants<float>::twoPi * G)) / 2.0f);
        pts.push_back (q);
        fill.lineTo (q);
    }
    fill.lineTo (a.getRight(), a.getBottom());
    fill.closeSubPath();
    g.setColour (moodAlphaByte (accent, 0x17));
    g.fillPath (fill);
    lmhStroke (g, pts, T, mvPK, 0.9f * b, 1.6f, 21.0f, 1.4f, 1.1f, 0.8f);
    moodMarker (g, a.getX() + p * a.getWidth(), a.getY(), 13.0f * T, accent, b);
    lmhGrit (g, a, T);
}

void MoodSpreadCtl::drawBody (juce::Graphics& g, juce::Rectangle<float> a)
{
    const float T = animT(), b = shimmer (T);
    const float s = juce::jlimit (0.0f, 1.0f, shownValue() / 100.0f);
    const float cx = a.getCentreX(), cy = a.getCentreY(), hw = 0.46f * a.getWidth();
    lmhLine (g, cx - hw, cy, cx + hw, cy, T, accent, 0.2f * b, 1.1f, 41.0f, 0.0f, 8, 0.88f, 1.8f);
    lmhLine (g, cx, cy - 5.0f, cx, cy + 5.0f, T, accent, 0.28f * b, 1.1f, 42.0f, 0.0f, 2, 0.88f, 1.8f);
    static constexpr float k[] = { -0.86f, 0.42f, -0.31f, 0.77f, -0.58f, 0.14f, 0.95f, -0.09f };
    for (int i = 0; i < 8; ++i)
    {
        // The value scales fixed per-dot factors: at 0 the eight dots share the centre x, at 100
        // the farthest sits 0.95 * hw to the right. Their heights do not depend on the value.
        const float x = cx + k[i] * s * hw, y = cy + 0.2f * a.getHeight() * std::sin (2.1f * (float) i);
        g.setColour (moodAlpha (accent, (0.85f - 0.28f * std::abs (k[i] * s)) * b));
        g.fillEllipse (x - 2.2f, y - 2.2f, 4.4f, 4.4f);
    }
    g.setFont (moodFont (6.5f));
    g.setColour (moodAlphaByte (accent, 0x66));
    g.drawText ("L", juce::Rectangle<int> ((int) a.getX(), (int) a.getBottom() - 7, 9, 8), juce::Justification::left, false);
    g.drawText ("R", juce::Rectangle<int> ((int) a.getRight() - 9, (int) a.getBottom() - 7, 9, 8), juce::Justification::right, false);
    lmhGrit (g, a, T);
}

void MoodDirCtl::drawBody (juce::Graphics& g, juce::Rectangle<float> a)
{
    const float T = animT(), b = shimmer (T);
    const float f = juce::jlimit (0.0f, 1.0f, shownValue() / 100.0f);
    const float x = a.getX(), w = a.getWidth(), cy = a.getCentreY();
    lmhLine (g, x, cy, x + w, cy, T, mvPK, 0.12f, 1.4f, 43.0f, 0.0f, 8, 0.88f, 1.8f);
    const float H = juce::jmin (w / 5.0f * 0.32f, 7.5f);
    // Wraps after one whole sine cycle, so the pulse does not jump.
    const float F = std::fmod (0.45f * T, 1.0f);
    for (int k = 0; k < 5; ++k)
    {
        const float q = 0.1f + 0.2f * (float) k;
        // Chevrons left of the value point forwards, the rest backwards: at 60, those at 0.1, 0.3
        // and 0.5 point right, 0.7 and 0.9 left. Since d also signs F, each group's pulse travels
        // the way it points.
        const float d = q < f ? 1.0f : -1.0f;
        const auto colour = f > q ? accent : mvVI;
        const float S = std::sin ((0.14f + 0.28f * (float) k - d * F) * juce::MathConstants<float>::twoPi);
        const float c = x + q * w + d * S * 1.4f;
        const float alpha = (0.72f + 0.28f * S) * b;
        lmhLine (g, c - d * H, cy - H, c + d * H, cy, T, colour, alpha, 2.1f, 3.0f * (float) k, 0.0f, 3, 0.88f, 1.8f);
        lmhLine (g, c + d * H, cy, c - d * H, cy + H, T, colour, alpha, 2.1f, 3.0f * (float) k + 1.0f, 0.0f, 3, 0.88f, 1.8f);
    }
    const float xf = x + f * w;
    lmhLine (g, xf, cy - 9.0f, xf, cy + 9.0f, T, mvPK, 0.9f * b, 1.6f, 45.0f, 1.2f, 3, 1.1f, 0.6f);
    moodMarker (g, xf, cy, 13.0f * T, accent, b);
    g.setFont (moodFont (7.0f, 0.1f));
    g.setColour (moodAlpha (moodBrighten (mvVI, 0.25f), 0.9f));
    g.drawText ("REV", juce::Rectangle<int> ((int) x, (int) (cy + 14.0f), 26, 9), juce::Justification::left, false);
    g.setColour (moodAlpha (moodBrighten (accent, 0.2f), 0.9f));
    g.drawText ("FWD", juce::Rectangle<int> ((int) (x + w) - 26, (int) (cy + 14.0f), 26, 9), juce::Justification::right, false);
    lmhGrit (g, a, T);
}

void MoodPitchCtl::drawBody (juce::Graphics& g, juce::Rectangle<float> a)
{
    const float T = animT(), b = shimmer (T);
    const int st = moodtext::modifySemitones (shownValue());
    const float cx = a.getCentreX(), cy = a.getCentreY(), half = 0.47f * a.getWidth();
    // Uses whole semitones, not the raw value, so the marker jumps from step to step; +7 lies at
    // 7/12 of the half width, right on its tick.
    const float px = cx + half * (float) st / 12.0f;
    for (int n : { -12, -7, 7, 12 })
    {
        const float x = cx + half * (float) n / 12.0f;
        lmhLine (g, x, cy - 4.0f, x, cy + 4.0f, T, accent, 0.24f * b, 1.0f, (float) n, 0.0f, 2, 0.88f, 1.8f);
    }
    lmhLine (g, cx - half, cy, cx + half, cy, T, mvPK, 0.15f, 3.6f, 21.0f, 0.0f, 8, 1.1f, 1.0f);
    if (std::abs (px - cx) > 1.0f)
    {
        const auto colour = st >= 0 ? accent : mvVI;
        lmhLine (g, cx, cy, px, cy, T, colour, 0.22f * b, 9.0f, 22.0f, 0.0f, 8, 1.1f, 0.8f);
        lmhLine (g, cx, cy, px, cy, T, colour, b, 5.2f, 22.0f, 1.2f, 8, 1.1f, 1.0f);
    }
    lmhLine (g, cx, cy - 8.0f, cx, cy + 8.0f, T, mvPK, 0.85f * b, 1.4f, 23.0f, 0.0f, 3, 1.1f, 0.5f);
    moodMarker (g, px, cy, 13.0f * T, accent, b);
    g.setFont (moodFont (6.5f));
    g.setColour (moodAlphaByte (accent, 0x7a));
    g.drawText ("-12", juce::Rectangle<int> ((int) a.getX(), (int) (cy + 9.0f), 20, 8), juce::Justification::left, false);
    g.drawText ("+12", juce::Rectangle<int> ((int) a.getRight() - 20, (int) (cy + 9.0f), 20, 8), juce::Justification::right, false);
    lmhGrit (g, a, T);
}

void MoodPitchCtl::mouseDrag (const juce::MouseEvent& e)
{
    MoodMiniCtl::mouseDrag (e);
    if (chipPressed || ! dragRef.isBound())
        return;
    // The base handler has just written the unrounded value; reading it back as whole semitones
    // and writing again leaves the parameter on a step. The next move starts from dragStart again,
    // so small movements are not lost to rounding.
    writeValue (moodtext::modifyValueFor (moodtext::modifySemitones (dragRef.shown())));
}

void MoodPitchCtl::nudge (float step)
{
    live().setValue (moodtext::modifyValueFor (moodtext::modifySemitones (shownValue()) + (int) step));
}
}
