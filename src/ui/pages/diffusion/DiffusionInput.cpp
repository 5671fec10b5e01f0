/*
 * Turns mouse events on the page into parameter writes and hover state. A press runs through its
 * possible targets in a fixed order and stops at the first that takes it, so earlier tests win
 * where areas overlap. A fader or row press records its kind, index, anchor and start value and
 * opens a parameter gesture; mouseDrag works from that record and mouseUp closes it. The four grit
 * knobs keep a separate record, led by gritDragging. Positions are tested against a freshly
 * computed layout or against rectangles stored elsewhere in the class.
 */
#include "ui/pages/diffusion/DiffusionFieldUI.h"
#include "ui/pages/diffusion/DiffusionActions.h"

#include <algorithm>

namespace lm
{
using namespace diffpage;

void DiffusionFieldUI::updateHover (juce::Point<float> p)
{
    // The tip is sent on each call, even when the key is unchanged, because its text also depends
    // on modeIndex. An empty key sends the idle pair.
    const auto hit = hoverHitTest (computeLayout(), p, screen.lengthGroup, gritKnobRects);
    hoveredRow = hit.row;
    hoveredAction = hit.action;
    hoveredMode = hit.mode;
    if (onHoverTip)
    {
        const auto tip = tipFor (hit.key, modeIndex);
        onHoverTip (tip.title, tip.body);
    }
    if (hit.key != hoverKey)
    {
        // Only a change to a key with help cancels a running countdown; moving onto an empty spot
        // leaves it running.
        hoverKey = hit.key;
        if (hoverKey.isNotEmpty())
            hoverClearCountdown = 0.0f;
    }
}

void DiffusionFieldUI::resetControlAt (juce::Point<float> p)
{
    // Covers the fader columns only; a point outside them gives a negative column and changes
    // nothing.
    const int column = faderColumnAt (computeLayout(), p);
    if (column < 0)
        return;
    const auto& param = columnParam (column);
    if (param.isBound())
        param.setNorm (faderResetValue (column));
}

void DiffusionFieldUI::randomizePage (juce::Random& r)
{
    const auto& p = ctx.params;
    const ParamRef* order[6] = { &p.shape, &p.size, &p.preDelay, &p.decay, &p.damp, &p.mix };
    for (int i = 0; i < 6; ++i)
    {
        // The draw comes before the bound check, so an unbound parameter still uses up its number
        // and the others get the same values for a given seed. Pre-delay, at index 2, stays in the
        // lower half: a draw of 0.8 becomes 0.4.
        float value = std::min (r.nextFloat(), 0.99999988f);
        if (i == 2)
            value *= 0.5f;
        if (order[i]->isBound())
            order[i]->setNorm (value);
    }
}

void DiffusionFieldUI::resetPage()
{
    // Clears the gestures as well as the parameters. The list is wider than the six that
    // randomizePage touches: it also takes in the mode, the freeze group, the rows and the grit
    // values.
    diffGestureClearAll();
    const auto& p = ctx.params;
    for (const auto* ref : { &p.shape, &p.size, &p.preDelay, &p.decay, &p.damp, &p.mix, &p.mode, &p.hold, &p.release,
                             &p.freeze, &p.freezeLen, &p.fieldMix, &p.rain, &p.lofi, &p.drive, &p.sense, &p.dark, &p.surge })
        if (ref->isBound())
            ref->resetToDefault();
}

//==============================================================================
void DiffusionFieldUI::mouseMove (const juce::MouseEvent& e)
{
    if (editorWindowInactive())
        return;
    lastMousePos = e.position;
    // Cleared first, so leaving a knob drops its highlight; the loop stops at the first knob that
    // contains the point.
    gritHovered = -1;
    const juce::Point<int> ip ((int) e.position.x, (int) e.position.y);
    for (int k = 0; k < 4 && gritHovered < 0; ++k)
        if (gritKnobRects[(size_t) k].contains (ip))
            gritHovered = k;
    updateHover (e.position);
}

void DiffusionFieldUI::mouseExit (const juce::MouseEvent&)
{
    // Puts the remembered position outside the page and drops the highlights at once, while
    // hoverKey and the shown tip are left alone and only the countdown starts.
    lastMousePos = { -1.0f, -1.0f };
    hoveredRow = hoveredAction = hoveredMode = -1;
    gritHovered = -1;
    hoverClearCountdown = 0.8f;
}

void DiffusionFieldUI::mouseDown (const juce::MouseEvent& e)
{
    // The guard swallows exactly one press: it is cleared here, so the next one acts normally.
    if (focusGuard)
    {
        focusGuard = false;
        return;
    }

    // The length buttons are tested with the fractional position, everything further down with the
    // whole-number one.
    const auto exact = e.position;
    const juce::Point<float> p ((float) e.x, (float) e.y);
    const auto l = computeLayout();

    // BARS take presses before anything else (also under an open dialog).
    if (ctx.published != nullptr && ctx.params.freezeLen.isBound())
        for (int i = 0; i < 4; ++i)
            if (holds (screen.lengthButtons[(size_t) i], exact))
            {
                // setValue receives the button's index, 0 to 3, where the faders and rows write
                // normalised values through setNorm.
                ctx.params.freezeLen.setValue ((float) i);
                repaint();
                return;
            }

    lastMousePos = p;

    // The drawer answers only while it shows, so its hidden scroll bar takes nothing.
    if (drawerOpen && drawerMouseDown && drawerMouseDown (e, false))
        return;

    const juce::Point<int> ip (e.x, e.y);
    if (presetHits.prev.contains (ip))
    {
        cyclePreset (-1);
        return;
    }
    if (presetHits.next.contains (ip))
    {
        cyclePreset (+1);
        return;
    }
    if (presetHits.name.contains (ip))
    {
        // Flipped before the callback runs, so a listener that reads drawerOpen sees the new
        // state.
        drawerOpen = ! drawerOpen;
        if (onPresetDrawerToggle)
            onPresetDrawerToggle();
        repaint();
        return;
    }

    if (ctx.params.freeze.isBound() && holds (l.captureButton, p))
    {
        // In capture state 2 a press raises the abort flag and forces freeze to 0, whatever it
        // was. In other states it toggles around the middle: 0.7 goes to 0, while exactly 0.5 goes
        // to 1.
        const auto& freeze = ctx.params.freeze;
        if (ctx.published != nullptr && ctx.published->diffCaptureState.load (std::memory_order_relaxed) == 2)
        {
            if (ctx.tables.captureAbort != nullptr)
                ctx.tables.captureAbort->store (true, std::memory_order_relaxed);
            freeze.setNorm (0.0f);
        }
        else
            freeze.setNorm (freeze.norm() > 0.5f ? 0.0f : 1.0f);
        return;
    }

    const bool shift = e.mods.isShiftDown();
    for (int k = 0; k < 3; ++k)
    {
        // An unbound row is skipped rather than consumed, so the press can still reach the targets
        // tested below.
        const auto& param = rowParam (k);
        if (! param.isBound() || ! holds (rowHitZone (l.infiniteRows[(size_t) k]), p))
            continue;
        pressKind = Press::row;
        pressIndex = k;
        dragAnchor = p;
        dragStartValue = param.norm();
        dragFine = shift;
        // The gesture must open before the first setNorm, so that the jump to the pointer belongs
        // to it. With shift held there is no jump: the value stays and the fine drag starts from
        // it.
        dragging = param;
        dragging.beginDrag();
        if (! shift)
            param.setNorm (rowAbsoluteValue (l.infiniteRows[(size_t) k], p.x));
        return;
    }

    if (! drawerOpen)
        for (int k = 0; k < 4; ++k)
            if (gritKnobRects[(size_t) k].contains (ip))
            {
                // Set even for an unbound knob, so the drag that follows stays with the knob and
                // writes nothing.
                gritDragging = k;
                const auto& param = gritParam (k);
                gritStartValue = param.isBound() ? param.norm() : 0.0f;
                gritStartY = p.y;
                if (param.isBound())
                    param.beginDrag();
                return;
            }

    // Returns on both branches, so a popup press that gets this far cannot start a fader drag or
    // fire a button.
    if (e.mods.isPopupMenu())
    {
        if (holds (l.gestureButton, p))
            diffGestureClearAll();
        else
            resetControlAt (p);
        return;
    }

    if (const int column = faderColumnAt (l, p); column >= 0)
    {
        // Unlike an unbound row, an unbound column consumes the press.
        const auto& param = columnParam (column);
        if (! param.isBound())
            return;
        pressKind = Press::fader;
        pressIndex = column;
        dragAnchor = p;
        dragStartValue = param.norm();
        dragFine = shift;
        dragging = param;
        dragging.beginDrag();
        if (! shift)
            param.setNorm (faderAbsoluteValue (l.faderTracks[(size_t) column], p.y));
        return;
    }

    if (holds (l.randomizeButton, p))
    {
        actionPressTime[0] = animTime;
        juce::Random r;
        r.setSeedRandomly();
        randomizePage (r);
        return;
    }
    if (holds (l.resetButton, p))
    {
        actionPressTime[1] = animTime;
        resetPage();
        return;
    }
    if (holds (l.gestureButton, p))
    {
        // One button both starts and stops recording, depending on the current state.
        if (gestures.recording)
            diffGestureStopRecording();
        else
            diffGestureStartRecording();
        return;
    }
    for (int k = 0; k < 3; ++k)
        if (holds (l.modeButtons[(size_t) k], p))
        {
            modePressTime[(size_t) k] = animTime;
            if (ctx.params.mode.isBound())
                ctx.params.mode.setValue ((float) k);
            // Updated even when the mode parameter is unbound, so the page still switches.
            modeIndex = k;
            return;
        }
}

void DiffusionFieldUI::dragFaderOrRow (const juce::MouseEvent& e)
{
    const juce::Point<float> p ((float) e.x, (float) e.y);
    const auto l = computeLayout();
    lastMousePos = p;
    const bool shift = e.mods.isShiftDown();

    // Looked up again on each move, since the parameter behind an index can change while the
    // button is down.
    const ParamRef& param = pressKind == Press::fader ? columnParam (pressIndex) : rowParam (pressIndex);
    // Columns 2 and 4 follow a mode change in mid-drag: the gesture moves with them.
    if (param.getParameter() != dragging.getParameter())
    {
        dragging.endDrag();
        dragging = param;
        if (dragging.isBound())
            dragging.beginDrag();
    }

    if (shift != dragFine)
    {
        // Switching shift takes a new anchor and start value, so the fine drag begins with no
        // jump: pressed at 0.62, it continues from 0.62. Releasing shift goes back to the value
        // under the pointer.
        dragStartValue = param.isBound() ? param.norm() : 0.0f;
        dragAnchor = p;
        dragFine = shift;
    }
    if (! param.isBound())
        return;

    // Faders follow y over the track's height, rows follow x over the row's width.
    if (pressKind == Press::fader)
    {
        const auto track = l.faderTracks[(size_t) pressIndex];
        param.setNorm (shift ? fineFaderValue (dragStartValue, dragAnchor.y, p.y, track.getHeight())
                             : faderAbsoluteValue (track, p.y));
    }
    else
    {
        const auto row = l.infiniteRows[(size_t) pressIndex];
        param.setNorm (shift ? fineRowValue (dragStartValue, dragAnchor.x, p.x, row.getWidth())
                             : rowAbsoluteValue (row, p.x));
    }
}

void DiffusionFieldUI::mouseDrag (const juce::MouseEvent& e)
{
    if (gritDragging >= 0)
    {
        // The value comes from the start value and the whole travel since the press, so rounding
        // does not build up from move to move.
        const auto& param = gritParam (gritDragging);
        lastMousePos = e.position;
        if (param.isBound())
            param.setNorm (gritDragValue (gritStartValue, gritStartY, (float) e.y, e.mods.isShiftDown()));
        return;
    }
    if (pressKind != Press::none)
        dragFaderOrRow (e);
}

void DiffusionFieldUI::mouseUp (const juce::MouseEvent&)
{
    if (gritDragging >= 0)
    {
        // Knob gestures are not held in `dragging`, so they are closed here, before gritDragging
        // loses the index.
        const auto& param = gritParam (gritDragging);
        if (param.isBound())
            param.endDrag();
    }
    gritDragging = -1;
    // Has to come before the assignment below, which forgets the parameter whose gesture is being
    // closed.
    dragging.endDrag();
    dragging = {};
    pressKind = Press::none;
    pressIndex = -1;
}

void DiffusionFieldUI::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (drawerOpen && drawerMouseDown && drawerMouseDown (e, true))
        return;
    const juce::Point<int> ip (e.x, e.y);
    // Normalised defaults by knob index; the third knob returns to its middle, the others to 0.
    static const float defaults[4] = { 0.0f, 0.0f, 0.5f, 0.0f };
    for (int k = 0; k < 4; ++k)
        if (gritKnobRects[(size_t) k].contains (ip))
        {
            const auto& param = gritParam (k);
            if (param.isBound())
            {
                // The press already holds the knob's gesture; the reset is part of it.
                param.setNorm (defaults[k]);
            }
            return;
        }
    resetControlAt ({ (float) e.x, (float) e.y });
}

void DiffusionFieldUI::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The drawer gets the wheel only when open and under the pointer, and the page still handles
    // it if the drawer declines.
    if (drawerOpen && drawerWheel && holds (presetDrawerArea().toFloat(), e.position) && drawerWheel (e, wheel))
        return;

    const juce::Point<float> p ((float) e.x, (float) e.y);
    const bool shift = e.mods.isShiftDown();
    const juce::Point<int> ip (e.x, e.y);
    for (int k = 0; k < 4; ++k)
        if (gritKnobRects[(size_t) k].contains (ip))
        {
            const auto& param = gritParam (k);
            // A deltaY of 0.2 moves the knob by 0.01, or by 0.002 with shift.
            if (param.isBound())
                param.setNorm (juce::jlimit (0.0f, 1.0f, param.norm() + wheel.deltaY * (shift ? 0.01f : 0.05f)));
            return;
        }

    const float step = wheelStep (wheel.deltaY, shift);
    if (step == 0.0f)
        return;
    const auto l = computeLayout();
    // A fader column wins over the rows; the pointer stays null when neither is hit.
    const ParamRef* target = nullptr;
    if (const int column = faderColumnAt (l, p); column >= 0)
        target = &columnParam (column);
    else
        for (int k = 0; k < 3 && target == nullptr; ++k)
            if (holds (rowHitZone (l.infiniteRows[(size_t) k]), p))
                target = &rowParam (k);
    if (target != nullptr && target->isBound())
        target->setNorm (juce::jlimit (0.0f, 1.0f, target->norm() + step));
}
}
