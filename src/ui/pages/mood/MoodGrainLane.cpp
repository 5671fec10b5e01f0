/*
 * Shows a stream of grains scrolling to the left and lets the mouse edit the clock and length that
 * shape it. Painting reads the current parameter values through ctx, so edits made elsewhere
 * appear at the next repaint. A press outside the sync chip opens a gesture on both parameters,
 * dragging writes them, and endDrag closes the gesture. The timer runs only while the component is
 * visible, and its repaints move the picture.
 */
#include "ui/pages/mood/MoodGrainLane.h"

#include "dsp/delay/NoteDivisions.h"
#include "ui/pages/mood/MoodDraw.h"
#include "ui/pages/mood/MoodTexts.h"

#include <cmath>

namespace lm
{
MoodGrainLane::MoodGrainLane()
{
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
}

MoodGrainLane::~MoodGrainLane()
{
    stopTimer();
    endDrag();
}

// Closes whatever gesture is open and clears both references, so each beginDrag gets one endDrag.
// Release, hiding, destruction and the next press all come through here.
void MoodGrainLane::endDrag()
{
    for (auto* ref : { &dragClock, &dragLength })
    {
        if (ref->isBound())
            ref->endDrag();
        *ref = {};
    }
}

void MoodGrainLane::mouseDown (const juce::MouseEvent& e)
{
    // Closes a gesture left over from a press whose release never arrived, before the references
    // are overwritten.
    endDrag();
    if (inSyncChip (e.x, e.y, getWidth()))
    {
        syncChipPressed = true;
        auto sync = moodctx::param (ctx, "moodClockSync");
        sync.setNorm (sync.value() > 0.5f ? 0.0f : 1.0f);
        repaint();
        return;
    }
    // The flag makes mouseDrag ignore a press that began on the chip, so toggling sync cannot also
    // move the clock.
    syncChipPressed = false;
    everDragged = true;
    dragClock = moodctx::param (ctx, "moodClock");
    dragLength = moodctx::param (ctx, "moodLength");
    // Both start values are taken once per press, because mouseDrag works from the total offset
    // and not from the last position.
    dragStartClock = dragClock.value();
    dragStartLength = dragLength.value();
    for (auto* ref : { &dragClock, &dragLength })
        if (ref->isBound())
            ref->beginDrag();
}

void MoodGrainLane::mouseDrag (const juce::MouseEvent& e)
{
    if (syncChipPressed)
        return;
    const auto d = e.getOffsetFromDragStart();
    // Dragging right lowers the clock: in a 200 px wide lane, 50 px takes 60 down to 35. Dragging
    // up raises the length, as y grows downwards. Since the offset is counted from the press,
    // returning to that point restores the start values even after hitting a limit.
    dragClock.setValue (juce::jlimit (0.0f, 100.0f, dragStartClock - (float) d.x / (float) juce::jmax (getWidth(), 1) * 100.0f));
    dragLength.setValue (juce::jlimit (0.0f, 100.0f, dragStartLength - (float) d.y / (float) juce::jmax (getHeight(), 1) * 100.0f));
}

void MoodGrainLane::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void MoodGrainLane::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Skips purely horizontal scrolling, which would otherwise count as a step down. Each
    // remaining event moves the clock by 2, whatever its size.
    if (std::abs (wheel.deltaY) < 0.0001f)
        return;
    auto clock = moodctx::param (ctx, "moodClock");
    clock.setValue (juce::jlimit (0.0f, 100.0f, clock.shown() + (wheel.deltaY > 0.0f ? 2.0f : -2.0f)));
}

void MoodGrainLane::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
    {
        stopTimer();
        // A component hidden during a press may get no release, so the gesture is closed here.
        endDrag();
    }
}

void MoodGrainLane::timerCallback()
{
    // The animation time stands still while the window is inactive, so the grains would not have
    // moved.
    if (! moodWindowInactive (*this))
        repaint();
}

void MoodGrainLane::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    if (w < 12.0f || h < 12.0f)
        return;
    const double t = moodMillis (*this);
    const float clock = moodctx::shown (ctx, "moodClock"), length = moodctx::shown (ctx, "moodLength");
    const bool sync = moodctx::raw (ctx, "moodClockSync") > 0.5f;
    const float bpm = moodctx::hostBpm (ctx);
    const double intervalMs = moodtext::grainIntervalMs (clock, sync, bpm);
    const double lengthMs = moodtext::grainLengthMs (length);
    const double ratio = lengthMs / juce::jmax (intervalMs, 0.000001);
    const bool hot = isMouseOverOrDragging();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xbf061a2c), 0.0f, 0.0f, juce::Colour (0xd902040e), 0.0f, h, false));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 6.0f);

    // The lane's width stands for 2200 ms and its height for 8 rows. A 225 by 112 component gives
    // a lane of 200 by 80, with rows of 10 px and about 0.09 px per ms. The lower limits keep the
    // sizes positive in a small component.
    const float laneW = w - 25.0f > 24.0f ? w - 25.0f : 24.0f;
    const float laneH = h - 32.0f > 16.0f ? h - 32.0f : 16.0f;
    const float r = laneH / 8.0f, pxPerMs = laneW / 2200.0f;
    g.setColour (moodAlphaByte (accent, 0x0b));
    for (int k = 1; k <= 7; ++k)
        g.fillRect (21.0f, 15.0f + (float) k * r, laneW - 2.0f, 1.0f);

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (20, 15, (int) laneW, (int) laneH);
        // Starts with the newest grain and walks back in time, the right edge being now. At t =
        // 1050 with a 100 ms interval, n is 10 and that grain began 50 ms ago, about 4.5 px from
        // the edge of a 200 px lane. The clip hides the part of a grain still to come.
        auto n = (long long) std::floor (t / intervalMs);
        const float gw = juce::jmax (1.5f, (float) lengthMs * pxPerMs), gh = juce::jmax (2.5f, r - 2.5f);
        // The cap bounds the work per paint when the interval is very short. Otherwise the loop
        // ends at the first grain wholly past the left edge.
        for (int count = 0; count < 480; ++count, --n)
        {
            const float x = 20.0f + laneW - (float) (t - (double) n * intervalMs) * pxPerMs;
            if (x + gw < 20.0f)
                break;
            // The low three bits pick the row, so grain 10 lands in row 2 and grain 9 in row 1.
            // The mask also gives 0 to 7 for negative n.
            const float y = 16.0f + (float) (n & 7) * r;
            g.setColour (moodAlphaByte (accent, 0x26));
            g.fillRoundedRectangle (x, y, gw, gh, 2.0f);
            g.setColour (moodAlphaByte (accent, 0xd9));
            g.fillRect (x, y, 1.4f, gh);
        }
        if (isMouseOver() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        {
            const auto m = getMouseXYRelative();
            g.setColour (moodAlphaByte (accent, 0x3d));
            g.fillRect ((float) m.x - 0.5f, 15.0f, 1.0f, laneH);
            g.fillRect (20.0f, (float) m.y - 0.5f, laneW, 1.0f);
        }
    }

    const float ts = (float) (t / 1000.0);
    // The arrows pulse between 0.36 and 0.62 until the first press outside the chip, then rest at
    // 0.36. Hovering or dragging overrides both.
    const float arrowAlpha = hot ? 0.9f : everDragged ? 0.36f : (std::sin (ts * 2.4f) * 0.5f + 0.5f) * 0.26f + 0.36f;
    const int captionAlpha = hot ? 0xe0 : 0x9e;
    auto triangle = [&g] (float x1, float y1, float x2, float y2, float x3, float y3)
    {
        juce::Path p;
        p.addTriangle (x1, y1, x2, y2, x3, y3);
        g.fillPath (p);
    };

    const float m = juce::jmin (laneW, 178.0f);
    g.setColour (moodAlpha (accent, arrowAlpha));
    triangle (19.6f, h - 7.5f, 24.7f, h - 10.22f, 24.7f, h - 4.78f);
    triangle (m + 20.4f, h - 7.5f, m + 15.3f, h - 10.22f, m + 15.3f, h - 4.78f);
    // The row lies between the two arrow heads, so a change to m must move all three together.
    const juce::Rectangle<int> clockRow (29, (int) (h - 13.5f), (int) m - 18, 12);
    const auto captionFont = moodFont (7.6f, 0.2f);
    g.setFont (captionFont);
    g.setColour (moodAlphaByte (accent, captionAlpha));
    g.drawText ("CLOCK", clockRow, juce::Justification::centredLeft, false);
    if (moodctx::automated (ctx, "moodClock"))
        lmAutoDot (this, g, 29.0f + captionFont.getStringWidthFloat ("CLOCK") + 6.0f, (float) clockRow.getY() + 6.0f, 2.4f);
    g.setFont (moodFont (8.6f));
    g.setColour (juce::Colour (0xf0eaf6ff));
    g.drawText (moodtext::grainIntervalText (clock, sync, bpm), clockRow, juce::Justification::centredRight, false);

    const float cy = 15.0f + laneH / 2.0f;
    g.setColour (moodAlpha (accent, arrowAlpha));
    triangle (10.0f, 16.6f, 7.28f, 21.7f, 12.72f, 21.7f);
    triangle (10.0f, laneH + 13.4f, 7.28f, laneH + 8.3f, 12.72f, laneH + 8.3f);
    {
        juce::Graphics::ScopedSaveState save (g);
        // A quarter turn anticlockwise about the row's centre makes the text read upwards, with
        // the caption at the bottom and the value at the top. The automation dot is placed in the
        // same turned coordinates.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 10.0f, cy));
        const float tw = juce::jmax (laneH - 26.0f, 40.0f);
        const juce::Rectangle<int> row ((int) (10.0f - tw / 2.0f), (int) (cy - 6.0f), (int) tw, 12);
        g.setFont (captionFont);
        g.setColour (moodAlphaByte (accent, captionAlpha));
        g.drawText ("LENGTH", row, juce::Justification::centredLeft, false);
        if (moodctx::automated (ctx, "moodLength"))
            lmAutoDot (this, g, (float) row.getX() + captionFont.getStringWidthFloat ("LENGTH") + 6.0f, (float) row.getY() + 6.0f, 2.4f);
        g.setFont (moodFont (8.6f));
        g.setColour (juce::Colour (0xf0eaf6ff));
        g.drawText (moodtext::grainLengthText (length), row, juce::Justification::centredRight, false);
    }

    g.setFont (moodFont (8.4f, 0.12f));
    // At a ratio of 1 or more, each grain lasts at least until the next begins: 150 ms grains
    // every 100 ms give 1.5. Below 1 there are gaps, marked by the other colour.
    g.setColour (ratio >= 1.0 ? moodAlphaByte (accent, 0xed) : juce::Colour (0xed9f7fff));
    g.drawText (moodtext::grainOverlapText (ratio), juce::Rectangle<int> (20, 1, juce::jmax ((int) laneW, 78) - 38, 13),
                juce::Justification::centred, false);

    // Presses are tested by inSyncChip, so moving or resizing this rectangle means changing that
    // test as well.
    const juce::Rectangle<float> chip (w - 36.0f, 2.0f, 32.0f, 12.0f);
    if (sync)
    {
        g.setColour (moodAlphaByte (accent, 0x38));
        g.fillRoundedRectangle (chip, 3.0f);
    }
    g.setColour (moodAlphaByte (accent, sync ? 0xd9 : 0x4c));
    g.drawRoundedRectangle (chip, 3.0f, 1.0f);
    g.setFont (moodFont (7.0f, 0.14f));
    g.setColour (sync ? juce::Colour (0xffeaf6ff) : moodAlphaByte (accent, 0x8c));
    g.drawText ("SYNC", chip, juce::Justification::centred, false);

    const juce::Rectangle<float> frame (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    g.setColour (moodAlphaByte (accent, hot ? 0x80 : 0x42));
    g.drawRoundedRectangle (frame, 6.0f, 1.0f);
    // Drawn last so that it lies over the frame. The kept strokes stay valid while the size holds,
    // since only the alpha pulses.
    if (moodctx::automated (ctx, "moodClock") || moodctx::automated (ctx, "moodLength"))
        lmAutoOutline (this, g, frame, 6.0f, 1.7f, &autoOutline);
}
}
