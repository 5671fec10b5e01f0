/*
 * Turns mouse events on the editor into scaling, card, logo and page actions, with the shared
 * state of each gesture held in frame. mouseDown passes a press down a fixed order: modal,
 * settings, corners, open page, logo, cards. It only arms a corner or card; mouseDrag then scales
 * or moves it, and mouseUp commits the result and clears the state. resizeCorner at 0 and dragSlot
 * at -1 mean that no such gesture is running. Card code works with slots, which cardOrder maps to
 * engines.
 */
#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/editor/FrameLogic.h"

// The mouse on the editor itself: the corner scaling, the home screen's
// cards and logo, and the zoomed view around an open page.

int LarkmoorAudioProcessorEditor::pickCardSlot (juce::Point<int> p) const noexcept
{
    return lm::frame::pickCardSlot (frame, p);
}

// Solo is built from the bypass parameters: the chosen engine gets 0 and the others 1. The earlier
// bypass values are not kept, so leaving solo switches every engine on, including those muted
// before it.
void LarkmoorAudioProcessorEditor::toggleSolo (int engine)
{
    if (engine < 0 || engine >= lm::kNumFrameEngines)
        return;
    if (engine == frame.soloEngine)
    {
        frame.soloEngine = -1;
        for (int e = 0; e < lm::kNumFrameEngines; ++e)
            setParamNotifying (lm::kEngineBypassIds[e], 0.0f);
    }
    else
    {
        frame.soloEngine = engine;
        for (int e = 0; e < lm::kNumFrameEngines; ++e)
            setParamNotifying (lm::kEngineBypassIds[e], e == engine ? 0.0f : 1.0f);
    }
    repaint();
}

void LarkmoorAudioProcessorEditor::toggleEngineBypass (int engine)
{
    if (engine < 0 || engine >= lm::kNumFrameEngines)
        return;
    // Only the solo mark goes; the other engines keep the bypass values solo gave them. With
    // engine 2 soloed, toggling engine 0 switches it on beside 2 while the rest stay off.
    if (frame.soloEngine >= 0)
        frame.soloEngine = -1;
    setParamNotifying (lm::kEngineBypassIds[engine], rawParam (lm::kEngineBypassIds[engine]) > 0.5f ? 0.0f : 1.0f);
}

void LarkmoorAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    if (frame.windowInactive)
        return;
    const auto p = e.getPosition();

    // The codes name the two diagonals, and the default branch restores the normal cursor once the
    // pointer leaves a corner.
    switch (lm::frame::cornerCursorAt (p))
    {
        case 1: setMouseCursor (juce::MouseCursor::TopLeftCornerResizeCursor); break;
        case 2: setMouseCursor (juce::MouseCursor::TopRightCornerResizeCursor); break;
        default: setMouseCursor (juce::MouseCursor::NormalCursor); break;
    }

    // Hover stays frozen while a dropped card glides into its slot; the cursor above is still
    // updated.
    if (frame.dropSettleSlot >= 0 && frame.dropSettle < 1.0f)
        return;

    if (frame.zoomedEngine < 0)
    {
        const bool overLogo = frame.logoRect.contains (p);
        // Repaints just when the hover state flips, and just the logo's area, not on each mouse
        // move.
        if (overLogo != frame.logoHover)
        {
            frame.logoHover = overLogo;
            if (const auto area = lm::frame::logoRepaintArea (frame, getLocalBounds()); ! area.isEmpty())
                repaint (area);
        }
    }

    if (frame.zoomedEngine < 0 && ! frame.flipInProgress)
        frame.hoveredCardSlot = pickCardSlot (p);
    else
    {
        frame.hoveredCardSlot = -1;
        updateZoomHover (p);
    }
}

void LarkmoorAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    frame.hoveredCardSlot = -1;
    if (frame.logoHover)
    {
        frame.logoHover = false;
        if (const auto area = lm::frame::logoRepaintArea (frame, getLocalBounds()); ! area.isEmpty())
            repaint (area);
    }
    // The pointer left for a page or another window: no arrow or mini button
    // stays lit with its label.
    if (frame.hoverArrow != -1 || frame.hoverMini != -1)
    {
        frame.hoverArrow = frame.hoverMini = -1;
        repaint();
    }
}

void LarkmoorAudioProcessorEditor::updateZoomHover (juce::Point<int> p)
{
    // Both start at -1, so a closed page, or a pointer over neither kind of button, clears an old
    // highlight through the comparison below.
    int arrow = -1, mini = -1;
    if (frame.pageOpen)
    {
        for (int i = 0; i < 2; ++i)
            if (frame.arrowRects[(size_t) i].contains (p))
                arrow = i;
        for (int i = 0; i < lm::kNumFrameEngines; ++i)
            if (frame.miniRects[(size_t) i].contains (p))
                mini = i;
    }
    if (arrow != frame.hoverArrow || mini != frame.hoverMini)
    {
        frame.hoverArrow = arrow;
        frame.hoverMini = mini;
        repaint();
    }
}

void LarkmoorAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // A true result here or from the settings ends the press before any focus flag changes, so a
    // pending refocus click stays pending.
    if (handleModalClick (p))
        return;
    if (settingsHandleClick (e.position))
        return;

    // Copied before it is cleared, because handleZoomedPress needs to know whether this press was
    // the one that brought the focus back.
    const bool wasRefocusClick = frame.refocusClickPending;
    frame.windowFocused = true;
    frame.refocusClickPending = false;

    if (const int corner = lm::frame::cornerAt (p); corner != 0)
    {
        frame.resizeCorner = corner;
        frame.resizeStartScale = frame.editorScale;
        // The drag is measured in screen coordinates because local ones change with the scale that
        // the drag itself sets.
        frame.resizeStartScreenPos = e.getScreenPosition();
        return;
    }

    if (frame.zoomedEngine >= 0)
    {
        handleZoomedPress (e, wasRefocusClick);
        return;
    }

    if (frame.logoRect.contains (p))
    {
        setParamNotifying ("bypass", look.bypassed ? 0.0f : 1.0f);
        repaint();
        return;
    }

    const int slot = pickCardSlot (p);
    if (slot < 0)
        return;
    const int engine = frame.cardOrder[(size_t) slot];

    // Right button and Ctrl act on the press and return without arming a drag, so these clicks
    // cannot move a card.
    if (e.mods.isRightButtonDown())
    {
        toggleSolo (engine);
        return;
    }
    if (e.mods.isCtrlDown())
    {
        toggleEngineBypass (engine);
        return;
    }

    // Arms the card without moving it; until mouseDrag passes its threshold this is still a plain
    // click, which may become half of a double-click.
    frame.dragSlot = slot;
    frame.pressPos = frame.dragPos = e.position;
    frame.dragActive = false;
}

void LarkmoorAudioProcessorEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (frame.resizeCorner != 0)
    {
        const float candidate = lm::frame::dragScale (frame.resizeCorner, frame.resizeStartScale,
                                                      frame.resizeStartScreenPos, e.getScreenPosition());
        // Changes of 0.0025 or less are skipped, so tiny mouse moves do not rescale the editor:
        // from 1.0, 1.002 is ignored and 1.003 applied. The comparison is with the last applied
        // scale, so slow movement still adds up.
        if (std::abs (candidate - frame.editorScale) > 0.0025f)
        {
            frame.editorScale = candidate;
            processor.uiScale = candidate;
            // Only the transform grows or shrinks the editor. Its own bounds stay at the base
            // size, which keeps layout and hit testing in the same units at every scale.
            setTransform (juce::AffineTransform::scale (candidate * hostScale));
            setBounds (getX(), getY(), baseWidth, baseHeight);
        }
        return;
    }

    if (frame.dragSlot < 0)
        return;
    frame.dragPos = e.position;
    if (! frame.dragActive)
    {
        // Horizontal and vertical travel are added: 3 across and 1 down is still a click, 3 across
        // and 2 down starts the drag. Once started, it stays a drag even if the pointer returns.
        if (std::abs (e.position.x - frame.pressPos.x) + std::abs (e.position.y - frame.pressPos.y) <= 4.0f)
            return;
        frame.dragActive = true;
        frame.hoveredCardSlot = -1;
    }
    // The target slot depends on the horizontal position alone, so height does not matter when
    // dropping.
    frame.dropTargetSlot = lm::frame::nearestDropSlot (e.position.x);
    repaint();
}

void LarkmoorAudioProcessorEditor::mouseUp (const juce::MouseEvent&)
{
    if (frame.resizeCorner != 0)
    {
        frame.resizeCorner = 0;
        // The free scale of the drag is rounded only at release, so the window follows the pointer
        // smoothly until then.
        applyScale (lm::frame::roundScale (frame.editorScale));
        return;
    }

    if (frame.dragSlot < 0)
        return;

    const bool wasDrag = frame.dragActive;
    if (wasDrag)
    {
        // A card let go over its own slot leaves the order unwritten but still settles back from
        // where it was dropped.
        if (frame.dropTargetSlot >= 0 && frame.dropTargetSlot != frame.dragSlot)
        {
            frame.cardOrder = lm::frame::moveCard (frame.cardOrder, frame.dragSlot, frame.dropTargetSlot);
            writeEngineOrder (frame.cardOrder);
            frame.dropSettleSlot = frame.dropTargetSlot;
        }
        else
        {
            frame.dropSettleSlot = frame.dragSlot;
        }
        // The glide starts where the pointer left the card; dropSettle at 0 also holds back
        // hovering in mouseMove until it reaches 1.
        frame.dropPos = frame.dragPos;
        frame.dropSettle = 0.0f;
    }

    // Runs for plain clicks too, so an armed card never outlives its press.
    frame.dragSlot = -1;
    frame.dropTargetSlot = -1;
    if (wasDrag)
        frame.hoveredCardSlot = -1;
    frame.dragActive = false;
    frame.cardSlotOffsetX.fill (0.0f);
    repaint();
}

void LarkmoorAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Ctrl and right presses were already handled as mute and solo by mouseDown, so a quick pair
    // of them must not open the page as well.
    if (e.mods.isCtrlDown() || e.mods.isRightButtonDown() || frame.zoomedEngine >= 0)
        return;
    if (const int slot = pickCardSlot (e.getPosition()); slot >= 0)
        openEngineFromSlot (slot);
}

void LarkmoorAudioProcessorEditor::handleZoomedPress (const juce::MouseEvent& e, bool wasRefocusClick)
{
    if (! frame.flipInProgress)
        return;
    const auto p = e.getPosition();

    if (frame.pageOpen)
    {
        int delta = 0;
        // Kept apart from delta, since a press can be used up without a switch: solo, mute, or the
        // mini button of the engine already open.
        bool handled = false;
        if (frame.arrowRects[0].contains (p))
        {
            delta = -1;
            handled = true;
        }
        else if (frame.arrowRects[1].contains (p))
        {
            delta = 1;
            handled = true;
        }
        else
        {
            for (int i = 0; i < lm::kNumFrameEngines; ++i)
                if (frame.miniRects[(size_t) i].contains (p))
                {
                    handled = true;
                    const int engine = frame.cardOrder[(size_t) i];
                    if (e.mods.isRightButtonDown())
                        toggleSolo (engine);
                    else if (e.mods.isCtrlDown())
                        toggleEngineBypass (engine);
                    else
                    {
                        // The delta counts places in the card order, not engine numbers. With the
                        // order starting 2, 0, 1, 3 and engine 0 open at place 1, the mini button
                        // at place 3 gives 2.
                        const auto* at = std::find (frame.cardOrder.begin(), frame.cardOrder.end(), frame.zoomedEngine);
                        if (at != frame.cardOrder.end())
                            delta = i - (int) (at - frame.cardOrder.begin());
                    }
                    break;
                }
        }

        if (handled)
        {
            if (delta != 0)
            {
                // Steps pressed during a running switch add up instead of interrupting it: two
                // presses on the right arrow queue 2, and one on the left takes 1 off again.
                if (frame.switchActive)
                    frame.queuedSwitchSteps += delta;
                else
                    switchZoomedEngine (delta);
            }
            // Returning here keeps a press on an arrow or mini button from also counting as a
            // press outside the page, which would close it.
            return;
        }
    }

    // Any other press: closes the MOOD drawer, and outside the page (with a
    // 10-unit margin) leaves it, except the first press after a refocus.
    const auto outer = frame.flipToRect.toNearestInt().expanded (10);
    if (frame.pageOpen && ! outer.contains (p) && ! wasRefocusClick)
        exitZoom();
}
