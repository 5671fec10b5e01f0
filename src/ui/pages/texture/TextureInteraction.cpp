/*
 * Turns mouse events into parameter changes and page actions, asking the tex:: functions what lies
 * under the pointer and what value a position means. A press picks one target and keeps it in
 * activeRail or activeTransport with its start position and value. Drags read that state, and
 * release ends the host holds and clears it. Hovering and the wheel need no press. An open drawer
 * comes ahead of the page's controls.
 */
#include "ui/pages/texture/TextureTerminalPanel.h"

#include <cstring>

// The page's pointer handling: header buttons, preset arrows, the transport's
// reels and heads, rails, value boxes, double-click defaults, wheel steps and
// the hover tips. Every drag is one host gesture from press to release.

namespace lm
{
void TextureTerminalPanel::mouseMove (const juce::MouseEvent& e)
{
    if (windowInactive())
        return;
    const auto p = e.getPosition();

    if (drawerOpen && drawerArea.contains (p))
    {
        const auto tip = tex::tipAt (records, p, true, drawerArea);
        if (onHoverTip)
            onHoverTip (tip.title, tip.body);
        return;
    }

    if (onHoverTip)
    {
        const auto tip = tex::tipAt (records, p, drawerOpen, drawerArea);
        onHoverTip (tip.title, tip.body);
    }

    // With the drawer open this gives transportNone, so a lit reel goes out. Repainting only on a
    // change keeps plain pointer travel from redrawing the page.
    const int hovered = tex::hoverTransportAt (p, drawerOpen);
    if (hovered != hoverTransport)
    {
        hoverTransport = hovered;
        repaint();
    }
}

void TextureTerminalPanel::mouseExit (const juce::MouseEvent&)
{
    if (hoverTransport != transportNone)
    {
        hoverTransport = transportNone;
        repaint();
    }
}

void TextureTerminalPanel::mouseDown (const juce::MouseEvent& e)
{
    // Swallows one whole press: no drag state is stored, and the cleared flag lets the next press
    // through.
    if (ignoreNextClick)
    {
        ignoreNextClick = false;
        return;
    }

    const auto p = e.getPosition();
    mouseDownPos = p;
    dragFine = e.mods.isShiftDown();

    // Typed text is committed before the press is handled, so a button or rail pressed next acts
    // after the typed value.
    if (valueEditor != nullptr && hitTestValue (p) < 0)
        commitValueEditor();

    if (drawerOpen)
    {
        // Clicks inside the drawer reach the drawer itself; one outside closes it.
        if (! drawerArea.contains (p))
            drawerOpen = false;
        repaint();
        return;
    }

    if (records.randomArea.contains (p))
    {
        randomFlash = 1.0f;
        activeRail = -1;
        // Recorded gestures go before the callback runs, so the new values are not set while an
        // old loop is still held.
        texGestureClearAll();
        if (onTextureRandom)
            onTextureRandom();
        repaint();
        return;
    }
    if (records.resetArea.contains (p))
    {
        resetFlash = 1.0f;
        activeRail = -1;
        texGestureClearAll();
        if (onTextureReset)
            onTextureReset();
        repaint();
        return;
    }
    if (records.gestureArea.contains (p))
    {
        gestureFlash = 1.0f;
        activeRail = -1;
        if (e.mods.isRightButtonDown())
            texGestureClearAll();
        else if (gestures.recording)
            texGestureStopRecording();
        else
            texGestureStartRecording();
        repaint();
        return;
    }
    if (records.presetPrevArea.contains (p) || records.presetNextArea.contains (p))
    {
        activeRail = -1;
        const bool next = records.presetNextArea.contains (p);
        // Without a callback for the pressed direction, stepPreset takes over: 1 for next, -1 for
        // previous.
        if (next && onPresetNext)
            onPresetNext();
        else if (! next && onPresetPrev)
            onPresetPrev();
        else
            stepPreset (next ? 1 : -1);
        repaint();
        return;
    }
    if (records.presetNameArea.contains (p))
    {
        openDrawer();
        repaint();
        return;
    }

    if (const int element = tex::hitTransport (p); element >= 0)
    {
        activeTransport = element;
        transportDragStartY = (float) p.y;
        // Drags are measured from this value, so grabbing a reel changes nothing until the pointer
        // moves.
        transportDragStartValue = paramValue (tex::transportParamId (element));
        activeRail = -1;
        beginHold (tex::transportParamId (element));
        repaint();
        return;
    }

    // Boxes are tested before rails because a row's box overlaps the top three pixels of its rail
    // (see rowRail and rowBox); the box wins there.
    if (const int box = hitTestValue (p); box >= 0)
    {
        openValueEditor (box);
        activeRail = -1;
        return;
    }

    activeRail = hitRail (p);
    if (activeRail < 0)
        return;
    const auto& rail = records.rails[(size_t) activeRail];
    railDragStartValue = paramValue (rail.paramId);
    beginHold (rail.paramId);
    // A plain press jumps to the pointer. A Shift press leaves the value alone, since fine drags
    // are relative to railDragStartValue.
    if (! dragFine)
        setParam (rail.paramId, tex::railAbsoluteValue (rail.hitArea, p.x));
}

void TextureTerminalPanel::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    const bool shift = e.mods.isShiftDown();

    if (activeTransport >= 0)
    {
        setParam (tex::transportParamId (activeTransport),
                  tex::transportDragValue (transportDragStartValue, transportDragStartY, (float) p.y, shift));
        return;
    }
    if (activeRail < 0)
        return;

    const auto& rail = records.rails[(size_t) activeRail];
    // Pressing or releasing Shift during a drag moves the anchor to the current point and value.
    // Without this, going fine would count the whole distance since the press and the value would
    // jump.
    if (shift != dragFine)
    {
        mouseDownPos = p;
        railDragStartValue = paramValue (rail.paramId);
        dragFine = shift;
    }
    const float value = shift ? tex::railFineValue (railDragStartValue, p.x - mouseDownPos.x, rail.hitArea.getWidth())
                              : tex::railAbsoluteValue (rail.hitArea, p.x);
    setParam (rail.paramId, value);
}

void TextureTerminalPanel::mouseUp (const juce::MouseEvent&)
{
    endHolds();
    if (activeTransport >= 0)
    {
        activeTransport = transportNone;
        repaint();
    }
    activeRail = -1;
}

void TextureTerminalPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (drawerOpen && drawerArea.contains (p))
        return;   // the drawer takes its own double-clicks

    int slot = hitTestValue (p);
    const char* id = slot >= 0 ? records.valueBoxes[(size_t) slot].paramId : nullptr;
    if (slot < 0)
    {
        slot = hitRail (p);
        id = slot >= 0 ? records.rails[(size_t) slot].paramId : nullptr;
    }
    if (slot < 0)
        return;

    // A box's editor opened by the first click of the double-click is closed unchanged.
    if (valueEditor != nullptr)
        cancelValueEditor();
    // The second press may have begun a hold and moved the rail, so that hold ends before the
    // reset. Clearing activeRail afterwards stops a small movement before release from dragging
    // the value off its default.
    endHolds();
    if (auto ref = ctx.params.find (id))
        ref.resetToDefault();
    activeRail = -1;
}

void TextureTerminalPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto p = e.getPosition();
    if (drawerOpen && drawerArea.contains (p))
        return;   // the drawer scrolls itself

    const int slot = hitRail (p);
    if (slot < 0)
        return;
    const char* id = records.rails[(size_t) slot].paramId;
    auto ref = ctx.params.find (id);
    if (! ref)
        return;

    // Stays 0 for a parameter that is not an AudioParameterFloat; wheelStep then uses its plain
    // steps.
    float interval = 0.0f;
    if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (ref.getParameter()))
        interval = ranged->range.interval;
    // texWidenRate is a pitch drop, so it runs reversed: wheel up lowers the value and raises the
    // pitch.
    const float step = tex::wheelStep (wheel.deltaY, e.mods.isShiftDown(), interval,
                                       std::strcmp (id, "texWidenRate") == 0);
    if (step == 0.0f)
        return;
    setParam (id, paramValue (id) + step);
}
}
