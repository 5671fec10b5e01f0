/*
 * Lays out, draws and runs a row of text buttons whose last one carries an animated state icon.
 * Painting and hit testing both take their areas from iconRect, so what is drawn and what can be
 * pressed stay in step. A press calls one of the owner's callbacks, while the gesture state is
 * polled through other callbacks at each paint and not stored here. A timer advances animTime and
 * repaints for as long as the component is showing.
 */
#include "ui/pages/mood/MoodActionButtons.h"

#include "ui/pages/mood/MoodDraw.h"

#include <cmath>

namespace lm
{
namespace
{
const char* const kMoodButtonLabels[] = { "RANDOM", "RESET", "GESTURE" };
}

MoodActionButtons::MoodActionButtons()
{
    startTimer (33);
}

MoodActionButtons::~MoodActionButtons()
{
    stopTimer();
}

// Measured from the right edge, with 3 px between neighbours. With label widths 50, 40 and 55 in a
// 300 px wide component, the buttons span x 104 to 164, 167 to 217 and 220 to 300. An unknown
// index gives an empty rectangle, which no point hits.
juce::Rectangle<int> MoodActionButtons::iconRect (int button) const
{
    const auto font = moodFont (12.0f);
    const int wR = (int) font.getStringWidthFloat (kMoodButtonLabels[0]);
    const int wE = (int) font.getStringWidthFloat (kMoodButtonLabels[1]);
    const int wG = (int) font.getStringWidthFloat (kMoodButtonLabels[2]);
    const int W = getWidth(), y = (getHeight() - 30) / 2;
    switch (button)
    {
        case 0: return { W - wR - wE - wG - 51, y, wR + 10, 30 };
        case 1: return { W - wE - wG - 38, y, wE + 10, 30 };
        case 2: return { W - wG - 25, y, wG + 25, 30 };
        default: return {};
    }
}

int MoodActionButtons::iconHitTest (int x, int y) const
{
    for (int b = 0; b < 3; ++b)
        if (iconRect (b).contains (x, y))
            return b;
    return -1;
}

MoodActionButtons::GestureState MoodActionButtons::gestureState() const
{
    // Recording wins over playing, and playing counts only when there is gesture data. The null
    // tests cover an owner that assigns an empty function over the default.
    if (isGestureRecording != nullptr && isGestureRecording())
        return GestureState::recording;
    const bool hasData = isGestureHasData != nullptr && isGestureHasData();
    if (hasData && isGesturePlaying != nullptr && isGesturePlaying())
        return GestureState::playing;
    return GestureState::idle;
}

void MoodActionButtons::mouseMove (const juce::MouseEvent& e)
{
    if (moodWindowInactive (*this))
        return;
    const int hit = iconHitTest (e.x, e.y);
    if (hit != hoverButton)
    {
        hoverButton = hit;
        repaint();
    }
}

void MoodActionButtons::mouseExit (const juce::MouseEvent&)
{
    if (hoverButton != -1)
    {
        hoverButton = -1;
        repaint();
    }
}

void MoodActionButtons::mouseDown (const juce::MouseEvent& e)
{
    const int hit = iconHitTest (e.x, e.y);
    // Points at the member callback so that an unset one can be told from a miss. The callback
    // runs before the repaint below, so it must not delete this component.
    std::function<void()>* action = nullptr;
    if (hit == 0)
        action = &onRandom;
    else if (hit == 1)
        action = &onReset;
    else if (hit == 2)
        action = e.mods.isRightButtonDown() ? &onGestureClear : &onGesture;
    if (action != nullptr && *action != nullptr)
        (*action)();
    if (hit >= 0)
        repaint();
}

void MoodActionButtons::paint (juce::Graphics& g)
{
    const float h = accent.getHue();
    const auto randomColour = juce::Colour::fromHSV (h, 0.7333f, 1.0f, 1.0f);
    const auto idleColour = juce::Colour::fromHSV (h, 0.62745f, 1.0f, 1.0f);
    auto labelAlpha = [this] (int b) { return b == hoverButton ? 1.0f : 0.82f; };
    g.setFont (moodFont (12.0f));

    for (int b = 0; b < 2; ++b)
    {
        g.setColour (moodAlpha (b == 0 ? randomColour : idleColour, labelAlpha (b)));
        g.drawText (kMoodButtonLabels[b], iconRect (b), juce::Justification::centredLeft, true);
    }

    const auto r = iconRect (2);
    const float cx = (float) r.getX() + 7.0f, cy = (float) r.getY() + 15.0f;
    juce::Colour captionColour;
    switch (gestureState())
    {
        case GestureState::recording:
        {
            const juce::Colour red (0xffff4444);
            // Swings between 0 and 1, so the halo's alpha moves between 0.25 and 0.45.
            const float p = std::sin (6.0f * animTime) * 0.5f + 0.5f;
            g.setColour (moodAlpha (red, 0.2f * p + 0.25f));
            g.fillEllipse (cx - 6.5f, cy - 6.5f, 13.0f, 13.0f);
            g.setColour (juce::Colour (0xe6ff4444));
            g.fillEllipse (cx - 4.5f, cy - 4.5f, 9.0f, 9.0f);
            // The ring shows what is left: at progress 0.25 it covers 0.75 of a turn, clockwise
            // from the top. Close to the end nothing is drawn, since rounded caps would leave a
            // dot.
            const float remaining = 1.0f - (gestureRecordProgress != nullptr ? gestureRecordProgress() : 0.0f);
            if (remaining > 0.001f)
            {
                juce::Path arc;
                arc.addCentredArc (cx, cy, 8.1f, 8.1f, 0.0f, 0.0f, remaining * juce::MathConstants<float>::twoPi, true);
                g.setColour (moodAlpha (red, 0.3f * p + 0.7f));
                g.strokePath (arc, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            captionColour = red;
            break;
        }
        case GestureState::playing:
        {
            g.setColour (juce::Colour (0xd9ffffff));
            g.fillEllipse (cx - 2.6f, cy - 2.6f, 5.2f, 5.2f);
            // One turn takes 2 units of animTime, which is 125 ticks.
            const float a0 = std::fmod (juce::MathConstants<float>::pi * animTime, juce::MathConstants<float>::twoPi);
            juce::Path arc;
            arc.addCentredArc (cx, cy, 6.0f, 6.0f, 0.0f, a0, a0 + juce::MathConstants<float>::halfPi, true);
            g.strokePath (arc, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            captionColour = juce::Colours::white;
            break;
        }
        case GestureState::idle:
            g.setColour (moodAlphaByte (idleColour, 0xb2));
            g.drawEllipse (cx - 4.5f, cy - 4.5f, 9.0f, 9.0f, 1.0f);
            captionColour = idleColour;
            break;
    }
    g.setColour (moodAlpha (captionColour, labelAlpha (2)));
    g.drawText (kMoodButtonLabels[2], r.withTrimmedLeft (18), juce::Justification::centredLeft, true);
}

void MoodActionButtons::checkTimer()
{
    // isShowing also depends on the parents, so this runs on hierarchy changes as well as on
    // visibility changes. A running timer is left alone, which keeps its current interval from
    // starting over.
    if (! isShowing())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (33);
}

void MoodActionButtons::timerCallback()
{
    if (moodWindowUnfocused (*this))
        return;
    // A fixed step per tick, so the icon's speed follows the tick count and the animation resumes
    // without a jump after a pause.
    animTime += 0.016f;
    repaint();
}
}
