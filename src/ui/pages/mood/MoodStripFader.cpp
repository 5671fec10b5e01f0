/*
 * Shows one percentage-style parameter as a horizontal fader and turns pointer input into host
 * gestures. The caption and value column widths fix the track, and both painting and pointer
 * mapping use that same track, so the thumb lands under the pointer. A press binds dragRef and
 * opens the gesture, drags write through it, and endDrag closes it from release, hiding or
 * destruction. A timer repaints while the fader is visible, because paint reads the parameter
 * afresh.
 */
#include "ui/pages/mood/MoodStripFader.h"

#include "ui/pages/mood/MoodDraw.h"
#include "ui/pages/mood/MoodTexts.h"

#include <cmath>

namespace lm
{
MoodStripFader::MoodStripFader (juce::String parameterId, juce::String captionText, juce::Colour accentColour)
    : pid (std::move (parameterId)), caption (std::move (captionText)), accent (accentColour)
{
}

MoodStripFader::~MoodStripFader()
{
    stopTimer();
    endDrag();
}

juce::Rectangle<float> MoodStripFader::captionColumn() const
{
    // Without a set width, a 5-character caption gets 5 × 7.2 + 4 = 40 units.
    const float width = captionWidth > 0 ? (float) captionWidth : (float) caption.length() * 7.2f + 4.0f;
    return getLocalBounds().toFloat().withWidth (width);
}

juce::Rectangle<float> MoodStripFader::captionTextArea() const
{
    const auto column = captionColumn();
    return captionRight ? column.withTrimmedRight (4.0f) : column;
}

float MoodStripFader::trackWidth() const
{
    // The 12 covers the 4-unit gap before the track and 8 units ahead of the value column: 200
    // wide with a 40 caption leaves 200 - 40 - 34 - 12 = 114.
    return juce::jmax ((float) getWidth() - captionColumn().getWidth() - valueColumnWidth() - 12.0f, 10.0f);
}

float MoodStripFader::valueAt (float x) const
{
    return 100.0f * juce::jlimit (0.0f, 1.0f, (x - trackLeft()) / juce::jmax (trackWidth(), 1.0f));
}

void MoodStripFader::endDrag()
{
    // Clearing the reference afterwards makes a repeated call harmless, so begin and end stay
    // paired.
    if (dragRef.isBound())
        dragRef.endDrag();
    dragRef = {};
}

void MoodStripFader::mouseDown (const juce::MouseEvent& e)
{
    // Closes a gesture still open before dragRef is rebound, or its end would be lost.
    endDrag();
    dragRef = moodctx::param (ctx, pid);
    if (! dragRef.isBound())
        return;
    dragRef.beginDrag();
    dragRef.setValue (valueAt (e.position.x));
}

void MoodStripFader::mouseDrag (const juce::MouseEvent& e)
{
    if (dragRef.isBound())
        dragRef.setValue (valueAt (e.position.x));
}

void MoodStripFader::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void MoodStripFader::mouseDoubleClick (const juce::MouseEvent&)
{
    endDrag();
    moodctx::param (ctx, pid).resetToDefault();
}

void MoodStripFader::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Only the wheel's direction counts; near-zero deltas would otherwise read as a downward step.
    if (std::abs (wheel.deltaY) <= 0.0001f)
        return;
    auto ref = moodctx::param (ctx, pid);
    ref.setValue (juce::jlimit (0.0f, 100.0f, ref.shown() + (wheel.deltaY > 0.0f ? 2.0f : -2.0f)));
}

void MoodStripFader::visibilityChanged()
{
    if (isVisible())
        startTimer (50);
    else
    {
        stopTimer();
        // A fader hidden in mid-drag may get no release, so the gesture ends here.
        endDrag();
    }
}

void MoodStripFader::timerCallback()
{
    if (! moodWindowInactive (*this))
        repaint();
}

void MoodStripFader::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    if (w < 60.0f || h < 10.0f)
        return;
    const float v = moodctx::shown (ctx, pid), f = juce::jlimit (0.0f, 1.0f, v / 100.0f);
    const bool hot = isMouseOverOrDragging();
    const float column = captionColumn().getWidth();

    auto font = moodFont (captionFontSize, 0.1f);
    // A caption wider than its room shrinks in proportion, down to size 7: 40 units of text in 32
    // takes 9.2 to 7.36.
    const float avail = juce::jmax (column - (captionRight ? 4.0f : 0.0f) - 8.0f, 16.0f);
    const float textWidth = font.getStringWidthFloat (caption);
    if (textWidth > avail && textWidth > 0.1f)
        font = moodFont (juce::jmax (avail * captionFontSize / textWidth, 7.0f), 0.1f);
    g.setFont (font);
    g.setColour (moodAlphaByte (accent, hot ? 0xf2 : 0xd1));
    g.drawText (caption, captionTextArea(), captionRight ? juce::Justification::centredRight : juce::Justification::centredLeft, false);

    const float x0 = trackLeft(), tw = trackWidth();
    const juce::Rectangle<float> track (x0, h / 2.0f - 4.0f, tw, 8.0f);
    g.setColour (moodAlphaByte (accent, 0x1f));
    g.fillRoundedRectangle (track, 4.0f);
    g.setColour (moodAlphaByte (accent, 0x2e));
    g.drawRoundedRectangle (track, 4.0f, 1.0f);
    if (f > 0.005f)
    {
        // The gradient spans the whole track, not the fill, so a given spot keeps its colour as
        // the value moves.
        g.setGradientFill (juce::ColourGradient (moodAlphaByte (accent, 0x80), x0, 0.0f,
                                                 moodAlphaByte (moodBrighten (accent, 0.4f), 0xf2), x0 + tw, 0.0f, false));
        g.fillRoundedRectangle (track.withWidth (tw * f), 4.0f);
    }
    g.setColour (accent.interpolatedWith (juce::Colour (0xffeaf6ff), 0.72f));
    g.fillRoundedRectangle (x0 + tw * f - 2.0f, h / 2.0f - 8.0f, 4.0f, 16.0f, 2.0f);

    const float vw = valueColumnWidth();
    g.setFont (moodFont (9.7f));
    g.setColour (juce::Colour (0xf5eaf6ff));
    g.drawText (moodtext::faderText (v, wideValue), juce::Rectangle<float> ((float) (int) (w - vw), 0.0f, vw, h),
                juce::Justification::centredRight, false);

    if (moodctx::automated (ctx, pid))
        lmAutoDot (this, g, captionRight ? 4.0f : column - 5.0f, h / 2.0f, 2.7f);
}
}
