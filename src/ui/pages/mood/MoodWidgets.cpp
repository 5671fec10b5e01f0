/*
 * Paints the page's boxed widgets and handles clicks on the action buttons and the preset bar's
 * open or closed state. A shared helper draws the common dark box with a tinted outline. The
 * visualiser draws from public layout fields, so the layout has to fill those in and set
 * layoutReady before the panel and captions appear. The buttons report through optional hooks, and
 * the preset bar changes its click area with its drawer and name dialog.
 */
#include "ui/pages/mood/MoodWidgets.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace lm
{
namespace
{
// Fills first and outlines second, so the tinted edge stays crisp on top of the fill.
void drawMoodBox (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    g.setColour (Zida::bgDeep.withAlpha (0.8f));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (accent.withAlpha (0.55f));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
}
}

MoodStandInWidget::MoodStandInWidget (juce::String text, juce::Colour colour) : accent (colour), label (std::move (text)) {}

void MoodStandInWidget::paint (juce::Graphics& g)
{
    // The half-unit inset keeps the whole 1-unit outline inside the component, where it would
    // otherwise be clipped.
    drawMoodBox (g, getLocalBounds().toFloat().reduced (0.5f), accent);
    g.setColour (accent);
    // The size follows the height until 25 units, where 0.4 × 25 reaches the cap of 10.
    g.setFont (inter (juce::jmin (10.0f, (float) getHeight() * 0.4f) / 1.3f, true));
    g.drawFittedText (label, getLocalBounds().reduced (3), juce::Justification::centred, 2);
}

//==============================================================================
MoodXYVisualizer::MoodXYVisualizer() : StandInPanel ("MOOD", Zida::engMood) {}

juce::Colour MoodXYVisualizer::currentTint() const
{
    // Read on each paint, so a change of chopMode recolours everything with the next repaint.
    return chopMode ? mvNE : mvICE;
}

void MoodXYVisualizer::paint (juce::Graphics& g)
{
    const auto tint = currentTint();
    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xff0b0f14));
    g.fillRoundedRectangle (area, 14.0f);
    g.setColour (tint.withAlpha (0.6f));
    g.drawRoundedRectangle (area, 14.0f, 1.5f);

    g.setFont (inter (13.0f / 1.3f, true));
    g.setColour (tint.withAlpha (0.8f));
    g.drawText (chopMode ? "CHOP LANE" : "HOLOGRAM PAD", getLocalBounds().withHeight (layoutReady ? layoutPoint.x : getHeight()),
                juce::Justification::centred);

    // Panel and caption positions have no meaning until the layout has run, so they wait for this
    // flag.
    if (layoutReady)
    {
        // The right-hand panel the layout reserved, and the captions it wrote.
        const int right = panelRight > panelLeft ? panelRight : getWidth() - 6;
        // A right edge that is not beyond the left counts as unset, and the panel then ends 6
        // units short of the component: 394 in a width of 400.
        const auto panel = juce::Rectangle<int>::leftTopRightBottom (panelLeft, panelTop, right, panelBottom).toFloat();
        g.setColour (tint.withAlpha (0.25f));
        g.drawRoundedRectangle (panel, 8.0f, 1.0f);

        g.setFont (inter (10.0f / 1.3f, true));
        g.setColour (tint.withAlpha (0.7f));
        if (grainsCaption.isNotEmpty())
            g.drawText (grainsCaption, 26, panelTop + 10, 80, 14, juce::Justification::centredLeft);
        if (gridCaption.isNotEmpty())
            g.drawText (gridCaption, gridCaptionPos.x, gridCaptionPos.y, gridCaptionWidth, 14, juce::Justification::centredLeft);
        if (patternCaption.isNotEmpty())
        {
            // This caption has a colour of its own, so it comes after those that share the tint;
            // text added below it would inherit this colour.
            g.setColour (patternCaptionColour);
            g.drawText (patternCaption, patternCaptionPos.x, patternCaptionPos.y, 80, 14, juce::Justification::centredLeft);
        }
    }

    // Drawn last to dim the captions as well. A full fade of 1 darkens with 60% black, and larger
    // values are clamped.
    if (engineOffFade > 0.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, engineOffFade) * 0.6f));
        g.fillRoundedRectangle (area, 14.0f);
    }

    // Set at the end, past every branch, so both fields stand for a finished paint and not a
    // started one.
    hasPainted = true;
    ++frameCounter;
}

//==============================================================================
juce::Rectangle<float> MoodStripFader::captionColumn() const
{
    const float width = captionWidth > 0 ? (float) captionWidth : (float) caption.length() * 7.2f + 4.0f;
    return getLocalBounds().toFloat().withWidth (width);
}

juce::Rectangle<float> MoodStripFader::captionTextArea() const
{
    const auto column = captionColumn();
    return captionRight ? column.withTrimmedRight (4.0f) : column;
}

void MoodStripFader::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto column = captionColumn();

    g.setColour (accent);
    g.setFont (inter (captionFontSize / 1.3f, true));
    g.drawText (caption, captionTextArea(),
                captionRight ? juce::Justification::centredRight : juce::Justification::centredLeft, false);

    const float valueWidth = valueColumnWidth();
    auto track = bounds.withLeft (column.getRight() + 4.0f).withRight (bounds.getRight() - valueWidth - 4.0f);
    track = track.withSizeKeepingCentre (juce::jmax (0.0f, track.getWidth()), juce::jmin (6.0f, bounds.getHeight()));
    drawMoodBox (g, track, accent);
    g.setColour (accent.withAlpha (0.6f));
    g.fillRoundedRectangle (track.withWidth (track.getWidth() * 0.5f).reduced (1.0f), 2.0f);

    g.setColour (accent.withAlpha (0.8f));
    g.setFont (inter (captionFontSize / 1.3f, false));
    g.drawText ("--", bounds.withLeft (bounds.getRight() - valueWidth), juce::Justification::centred, false);
}

//==============================================================================
void MoodActionButtons::paint (juce::Graphics& g)
{
    // The order is a contract with mouseDown, which turns the same three cells into the numbers 0,
    // 1 and 2.
    static const char* const names[] = { "RANDOM", "RESET", "GESTURE" };
    const float third = (float) getWidth() / 3.0f;
    g.setFont (inter (9.0f / 1.3f, true));
    for (int i = 0; i < 3; ++i)
    {
        const auto cell = juce::Rectangle<float> (third * (float) i, 0.0f, third, (float) getHeight()).reduced (2.0f, 1.0f);
        auto colour = accent;
        // Recording is tested first and wins over playing. Both hooks are optional, and an unset
        // one leaves the plain accent.
        if (i == 2 && isGestureRecording != nullptr && isGestureRecording())
            colour = juce::Colour (0xffff4455);
        else if (i == 2 && isGesturePlaying != nullptr && isGesturePlaying())
            colour = colour.brighter (0.4f);
        drawMoodBox (g, cell, colour);
        g.setColour (colour);
        g.drawText (names[i], cell, juce::Justification::centred, false);
    }
}

void MoodActionButtons::mouseDown (const juce::MouseEvent& e)
{
    // Splits the width into thirds: x = 60 in a width of 150 gives 1.2, so cell 1. The guards
    // avoid dividing by zero and keep a point on or past the edge in range.
    const int icon = juce::jlimit (0, 2, (int) (e.position.x * 3.0f / (float) juce::jmax (1, getWidth())));
    std::function<void()>* action = nullptr;
    // A popup click acts on the gesture cell alone, where it clears; on the other two it does
    // nothing, so it cannot trigger them by accident.
    if (e.mods.isPopupMenu())
        action = icon == 2 ? &onGestureClear : nullptr;
    else
        action = icon == 0 ? &onRandom : icon == 1 ? &onReset : &onGesture;
    // The first test covers a click with no action, the second a hook nobody has set.
    if (action != nullptr && *action != nullptr)
        (*action)();
}

//==============================================================================
void MoodPresetBar::closeDrawerFromOutside()
{
    // Cancelling drops the typed name and calls no hook, so nothing is saved from here.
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
    // Reset even when both were already closed, so a half-finished slide cannot carry over to the
    // next opening.
    drawerSlide = 0.0f;
}

bool MoodPresetBar::hitTest (int x, int y)
{
    // While the drawer or dialog is open the whole component takes clicks. Closed, y = 33 still
    // hits and y = 34 passes through to what lies beneath.
    return drawerOpen || nameDialogOpen || (x >= 0 && x < getWidth() && y >= 0 && y < nameRowHeight);
}

void MoodPresetBar::paint (juce::Graphics& g)
{
    // Closed, the bar is its name row; the rest of its bounds is room for the drawer.
    const auto row = getLocalBounds().removeFromTop (nameRowHeight);
    // The large box goes down before the name row, so the row's own outline stays visible on top
    // of it.
    if (drawerOpen || nameDialogOpen)
        drawMoodBox (g, getLocalBounds().toFloat().reduced (0.5f), accent);
    drawMoodBox (g, row.toFloat().reduced (0.5f), accent);
    g.setColour (accent);
    g.setFont (inter (11.0f / 1.3f, true));
    g.drawText (chopBank ? "CHOP PRESETS" : "MOOD PRESETS", row, juce::Justification::centred);
}
}
