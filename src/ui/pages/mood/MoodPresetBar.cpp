/*
 * Draws the preset row and turns clicks on it into callbacks; choosing a preset is left to whoever
 * sets those. paint lays the row out from measured text and stores the arrow and name rectangles
 * that mouseDown tests, so the click areas follow the last painted frame. While the bar is
 * visible, a timer repaints the row to animate its pulses and press flashes.
 */
#include "ui/pages/mood/MoodPresetBar.h"

#include "ui/look/Fonts.h"
#include "ui/pages/mood/MoodDraw.h"

#include <cmath>

namespace lm
{
MoodPresetBar::MoodPresetBar()
{
    setTooltip ("PRESET - Mood presets. Arrows step through them; click the name to open the list.");
}

MoodPresetBar::~MoodPresetBar()
{
    stopTimer();
}

// Turns a zero-based position into a one-based count held within the total: (3, 12) gives "4/12",
// (-1, 12) gives "1/12" and (20, 12) gives "12/12". An empty list reads "1/1".
juce::String MoodPresetBar::counterText (int position, int total)
{
    const int N = juce::jmax (total, 1);
    const int n = position < 0 ? 1 : juce::jmin (position + 1, N);
    return juce::String (n) + "/" + juce::String (N);
}

// Drops a half-typed name and closes without calling any callback. Once nameDialogOpen is false,
// the next applyMoodPageLayout can give the bar its normal bounds again.
void MoodPresetBar::closeDrawerFromOutside()
{
    if (nameDialogOpen)
    {
        nameDialogOpen = false;
        typedName.clear();
        repaint();
    }
    if (drawerOpen)
    {
        drawerOpen = false;
        repaint();
    }
    drawerSlide = 0.0f;
}

// The bar's bounds reach far below its row to hold the drawer. While that and the dialog are
// closed, clicks below the row pass through to what lies beneath.
bool MoodPresetBar::hitTest (int x, int y)
{
    return drawerOpen || nameDialogOpen || (x >= 0 && x < getWidth() && y >= 0 && y < nameRowHeight);
}

void MoodPresetBar::mouseDown (const juce::MouseEvent& e)
{
    const double now = moodSeconds (*this);
    if (prevRect.contains (e.getPosition()))
    {
        // Stored before the callback runs, so the arrow flashes even when no handler is set.
        prevPressTime = now;
        if (onPresetPrev != nullptr)
            onPresetPrev();
    }
    else if (nextRect.contains (e.getPosition()))
    {
        nextPressTime = now;
        if (onPresetNext != nullptr)
            onPresetNext();
    }
    else if (nameRect.contains (e.getPosition()))
    {
        if (onPresetDrawerToggle != nullptr)
            onPresetDrawerToggle();
    }
    repaint();
}

void MoodPresetBar::visibilityChanged()
{
    // About 30 frames a second, and none while hidden.
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void MoodPresetBar::timerCallback()
{
    // Limited to the top 30 units, so an open drawer isn't redrawn on every tick.
    if (! moodWindowInactive (*this))
        repaint (0, 0, getWidth(), juce::jmin (getHeight(), 30));
}

void MoodPresetBar::paint (juce::Graphics& g)
{
    const float t = (float) moodSeconds (*this);
    const float hue = accent.getHue();
    const auto bright = juce::Colour::fromHSV (hue, 160.0f / 255.0f, 1.0f, 1.0f);
    const auto vivid = juce::Colour::fromHSV (hue, 1.0f, 1.0f, 1.0f);
    const auto pale = juce::Colour::fromHSV (hue, 71.0f / 255.0f, 1.0f, 1.0f);
    const auto dot = moodBrighten (bright, 0.1f);

    // Half a sine plus a half runs from 0 to 1, so this alpha swings between 0.16 and 0.34, once
    // in about 3.1 seconds.
    g.setColour (moodAlpha (dot, 0.16f + 0.18f * (0.5f * std::sin (2.0f * t) + 0.5f)));
    g.fillEllipse (-0.16f, 7.64f, 14.72f, 14.72f);
    g.setColour (moodAlphaByte (dot, 0xf2));
    g.fillEllipse (4.0f, 11.8f, 6.4f, 6.4f);

    const auto label = inter (11.0f, true).withExtraKerningFactor (0.18f);
    const float w = label.getStringWidthFloat ("PRESET");
    g.setFont (label);
    g.setColour (moodAlphaByte (bright, 0xc7));
    g.drawText ("PRESET", juce::Rectangle<float> (21.0f, 0.0f, std::ceil (w) + 6.0f, 30.0f), juce::Justification::centredLeft, false);

    const float x0 = std::ceil (w) + 12.0f + 21.4f;
    prevRect = { (int) x0, 0, 20, 30 };
    nextRect = { (int) (x0 + 21.0f), 0, 20, 30 };
    // pts holds three x, y pairs for the triangle; cx is the left edge of the flash disc, not its
    // centre. The flash lasts 0.18 seconds after a press.
    auto arrow = [&] (double pressTime, float cx, std::initializer_list<float> pts)
    {
        const bool flash = t - pressTime < 0.18;
        if (flash)
        {
            g.setColour (juce::Colour (0x40ffffff));
            g.fillEllipse (cx, 6.0f, 18.0f, 18.0f);
        }
        g.setColour (flash ? juce::Colours::white : moodAlpha (vivid, 0.7f + 0.2f * (0.5f * std::sin (t) + 0.5f)));
        const auto* p = pts.begin();
        juce::Path tri;
        tri.addTriangle (p[0], p[1], p[2], p[3], p[4], p[5]);
        g.fillPath (tri);
    };
    arrow (prevPressTime, x0, { x0 + 13.0f, 9.0f, x0 + 13.0f, 21.0f, x0 + 4.0f, 15.0f });
    arrow (nextPressTime, x0 + 21.0f, { x0 + 26.0f, 9.0f, x0 + 26.0f, 21.0f, x0 + 35.0f, 15.0f });

    const auto counter = counterText (presetPosition, presetTotal);
    const auto counterFont = inter (10.0f, true).withExtraKerningFactor (0.1f);
    const int cw = (int) std::ceil (counterFont.getStringWidthFloat (counter));
    g.setFont (counterFont);
    g.setColour (moodAlphaByte (bright, 0x9e));
    g.drawText (counter, juce::Rectangle<int> (322 - cw, 0, cw, 30), juce::Justification::centredRight, false);

    const int P = (int) (x0 + 54.0f);
    // The name gets what is left between the arrows and the counter, but at least 20. With P = 139
    // and cw = 30, O is 134: the name ends at 273 and the counter starts at 292.
    const int O = juce::jmax (20, 303 - cw - P);
    const auto nameFont = inter (13.0f, true);
    const juce::String name = presetName.isNotEmpty() ? presetName : juce::String (chopBank ? "CHOP" : "MOOD");
    g.setFont (nameFont);
    {
        // Confines the clip to this block; otherwise the underline below would be cut to the
        // name's area.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (P, 0, O, 30);
        if ((int) std::ceil (nameFont.getStringWidthFloat (name)) <= O)
        {
            g.setColour (moodAlphaByte (vivid, 0x38));
            g.drawText (name, juce::Rectangle<int> (P, 0, O, 30), juce::Justification::centredLeft, false);
            g.setColour (moodAlpha (pale, 0.92f + 0.08f * (0.5f * std::sin (0.7f * t + 1.2f) + 0.5f)));
            g.drawText (name, juce::Rectangle<int> (P, 0, O, 30), juce::Justification::centredLeft, false);
        }
        else
        {
            // A name too long for O runs on under the clip and fades to nothing over the last 26
            // units. drawSingleLineText takes a baseline, so the font's ascent and height are used
            // to centre the line around 15.
            g.setGradientFill (juce::ColourGradient (moodAlphaByte (pale, 0xf2), (float) (P + O - 26), 0.0f, pale.withAlpha (0.0f),
                                                     (float) (P + O), 0.0f, false));
            g.drawSingleLineText (name, P, 15 + (int) (nameFont.getAscent() - nameFont.getHeight() / 2.0f));
        }
    }
    // Ends at 330 whatever P is, so a click on the counter toggles the drawer too.
    nameRect = { P - 6, 0, 336 - P, 30 };

    juce::ColourGradient underline (bright.withAlpha (0.0f), 2.0f, 0.0f, bright.withAlpha (0.0f), 328.0f, 0.0f, false);
    underline.addColour (0.5, moodAlphaByte (bright, 0x73));
    g.setGradientFill (underline);
    g.fillRect (2.0f, 28.0f, 326.0f, 1.0f);
}
}
