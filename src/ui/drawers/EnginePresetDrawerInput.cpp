/*
 * Turns mouse and key events into actions on the preset drawer. The handlers ask layout() or
 * dialogRects() for fresh rectangles instead of storing them, so a click is tested against the
 * same geometry that painting uses. mouseDown and mouseDoubleClick both lead to clickAt, which
 * turns a point into a tab, footer button, star or row. scrollPx and hoverRow are shared with the
 * painting code, so changing them here needs a repaint to show.
 */
#include "ui/drawers/EnginePresetDrawer.h"
#include "presets/engine/EnginePrefs.h"

// The drawer's mouse and keyboard: the dialog first, then the scroll bar,
// then the drawer's items; outside the box a click closes the drawer.

namespace lm
{
bool EnginePresetDrawer::hitTest (int x, int y)
{
    // The host is asked first and told whether a dialog is open, so it can keep a point for the
    // page even then.
    if (keepsForPage && keepsForPage ({ x, y }, isDialogOpen()))
        return false;
    // While open (or asking for a name) the drawer takes every click: one
    // outside its box closes it and reaches nothing beneath, except on the
    // page parts the host keeps for itself.
    if (isDialogOpen())
        return true;
    if (! drawerOpen)
        return false;
    for (auto& r : passThrough)
        if (r.contains (x, y))
            return false;
    return true;
}

bool EnginePresetDrawer::overDrawerContent (juce::Point<int> p) const
{
    return drawerOpen && layout().box.contains (p);
}

void EnginePresetDrawer::scrollFromTrack (float y)
{
    const auto L = layout();
    if (L.maxScroll <= 0)
        return;
    // Puts the middle of the thumb under the pointer. With a track of 100 and a thumb of 20, a
    // press 50 below the top gives (50 - 10) / 80 = 0.5, half of maxScroll. The floor of 1 avoids
    // dividing by zero when the thumb fills the track.
    const float t = (y - L.scrollTrack.getY() - L.thumbLength / 2.0f)
                    / juce::jmax (L.scrollTrack.getHeight() - L.thumbLength, 1.0f);
    scrollPx = juce::roundToInt ((float) L.maxScroll * juce::jlimit (0.0f, 1.0f, t));
    repaint();
}

void EnginePresetDrawer::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();

    if (isDialogOpen())
    {
        const auto rects = dialogRects();
        if (rects.confirm.contains (p))
            commitDialog();
        else if (rects.cancel.contains (p))
            cancelDialog();
        else if (! dialogBox().contains (p))
            cancelDialog();
        // A press inside the dialog but on neither button changes nothing, and no press goes on to
        // the drawer behind it.
        return;
    }

    if (! drawerOpen)
        return;

    const auto L = layout();
    if (L.contentShown && L.maxScroll > 0 && L.scrollTrack.contains (p.toFloat()))
    {
        // Once set, drags keep scrolling even when the pointer leaves the track, until mouseUp
        // clears it.
        draggingScroll = true;
        scrollFromTrack ((float) p.y);
        return;
    }
    // The box has its current animated height, so while the drawer is still opening a press below
    // the uncovered part counts as outside.
    if (! L.box.contains (p))
    {
        close();
        return;
    }
    clickAt (p, false, e.mods.isPopupMenu() || e.mods.isCtrlDown());
}

void EnginePresetDrawer::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingScroll)
        scrollFromTrack ((float) e.getPosition().y);
}

void EnginePresetDrawer::mouseUp (const juce::MouseEvent&)
{
    draggingScroll = false;
}

void EnginePresetDrawer::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The presses of a double click have already gone through mouseDown as single clicks. This
    // extra call lets clickAt close the drawer after applying the row.
    if (! isDialogOpen() && overDrawerContent (e.getPosition()))
        clickAt (e.getPosition(), true, false);
}

void EnginePresetDrawer::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isDialogOpen() || ! overDrawerContent (e.getPosition()))
        return;

    const int largest = juce::jmax (0, filteredEntries().size() * DrawerLayout::rowHeight - DrawerLayout::listHeight);
    if (wheel.isSmooth)
    {
        // A smooth wheel scrolls by 90 per unit of deltaY and carries the fraction over, so slow
        // movement is not lost. A deltaY of -0.03 gives 2.7: 2 are applied and 0.7 is kept, and
        // the next equal event gives 3.4, so 3.
        const float delta = wheel.deltaY * -90.0f + wheelRemainder;
        const int whole = (int) delta;
        wheelRemainder = delta - (float) whole;
        scrollPx += whole;
    }
    else
    {
        // A stepped wheel moves one whole row per event, whatever the size of deltaY.
        if (wheel.deltaY < 0.0f)
            scrollPx += DrawerLayout::rowHeight;
        else if (wheel.deltaY > 0.0f)
            scrollPx -= DrawerLayout::rowHeight;
        wheelRemainder = 0.0f;
    }
    scrollPx = juce::jlimit (0, largest, scrollPx);
    repaint();
}

void EnginePresetDrawer::mouseMove (const juce::MouseEvent& e)
{
    if (isDialogOpen())
    {
        reportTip ("SAVE PRESET", "Type a name and click SAVE to store these settings as a user preset, or CANCEL to back out.");
        return;
    }
    if (! drawerOpen)
        return;

    const auto L = layout();
    // hoverRow counts visible slots from the top of the list, not entries; -1 means none.
    int row = -1;
    if (L.contentShown)
        for (int r = 0; r < L.rows; ++r)
            if (L.rowRects[(size_t) r].contains (e.getPosition()))
                row = r;
    if (row != hoverRow)
    {
        hoverRow = row;
        repaint();
    }
    reportTip (cfg.listHelpTitle, cfg.listHelpBody);
}

void EnginePresetDrawer::mouseExit (const juce::MouseEvent&)
{
    if (hoverRow != -1)
    {
        hoverRow = -1;
        repaint();
    }
}

void EnginePresetDrawer::clickAt (juce::Point<int> p, bool doubleClick, bool popup)
{
    const auto L = layout();
    // Until the contents begin to fade in, their rectangles exist but nothing is drawn there, so
    // clicks are ignored.
    if (! L.contentShown)
        return;

    if (popup)
    {
        for (int r = 0; r < L.rows; ++r)
        {
            if (! L.rowRects[(size_t) r].contains (p))
                continue;
            const int entry = L.rowEntry[(size_t) r];
            const auto name = nameAt (entry);
            // The menu's callbacks check this pointer and do nothing if the drawer has been
            // deleted before they run. They carry the preset's name rather than its index, which
            // could point to another preset once the list changes.
            juce::Component::SafePointer<EnginePresetDrawer> safe (this);
            lmShowEnginePresetRowMenu (
                cfg.tag, name, isUserEntry (entry), localAreaToGlobal (L.rowRects[(size_t) r]),
                [safe] { if (safe != nullptr) safe->changed(); },
                [safe, name] { if (safe != nullptr) safe->openRenameDialog (name); },
                [safe, name] { if (safe != nullptr) safe->deleteByName (name); });
            return;
        }
        // A popup click off the rows ends here, so it cannot press a tab or footer button.
        return;
    }

    for (int i = 0; i < (int) L.tabs.size(); ++i)
        if (L.tabs[(size_t) i].contains (p))
        {
            setTab (i);
            return;
        }

    if (L.save.contains (p))
        openSaveDialog();
    else if (L.folder.contains (p))
        revealPresetFolder();
    else if (L.import.contains (p))
        importPresets();
    else if (cfg.hasRenameArea && L.rename.contains (p))
        openRenameDialog();
    else if (L.del.contains (p))
        deleteCurrent();
    else
    {
        // Stars are tested before rows, so a star lying within its row toggles the favourite
        // without applying the preset.
        for (int r = 0; r < L.rows; ++r)
            if (L.starRects[(size_t) r].contains (p))
            {
                lmToggleEngineFav (cfg.tag, nameAt (L.rowEntry[(size_t) r]));
                changed();
                return;
            }
        for (int r = 0; r < L.rows; ++r)
            if (L.rowRects[(size_t) r].contains (p))
            {
                // A double click closes the drawer only if the entry was really applied.
                if (applyEntry (L.rowEntry[(size_t) r]) && doubleClick)
                    close();
                return;
            }
    }
    repaint();
}

bool EnginePresetDrawer::keyPressed (const juce::KeyPress& key)
{
    if (! isDialogOpen())
        return false;

    const auto mods = key.getModifiers();
    // Return, Escape and Backspace act only without modifiers.
    const bool plain = ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());

    if (key.getKeyCode() == juce::KeyPress::returnKey && plain)
    {
        commitDialog();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plain)
    {
        cancelDialog();
        return true;
    }
    if (confirmOverwrite)
        return true;   // the question is answered with the buttons, Return or Escape

    // A text field edits the name: keys that reach the drawer go to it.
    if (field != nullptr && field->isVisible())
        return field->keyPressed (key);

    if (key.getKeyCode() == juce::KeyPress::backspaceKey && plain)
    {
        // A selected name is cleared as a whole; otherwise one character goes from the end.
        if (nameSelected)
            setTypedName ({});
        else if (dialogText.isNotEmpty())
            setTypedName (dialogText.dropLastCharacters (1));
        dialogNote.clear();
        return true;
    }

    // Moving the caret gives up the selection and keeps the name.
    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey)
        || key.isKeyCode (juce::KeyPress::homeKey) || key.isKeyCode (juce::KeyPress::endKey))
    {
        nameSelected = false;
        repaint();
        return true;
    }

    // Paste: the clipboard's first line, printable characters only.
    if (key == juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0))
    {
        auto text = juce::SystemClipboard::getTextFromClipboard().upToFirstOccurrenceOf ("\n", false, false);
        juce::String printable;
        for (auto ch : text)
            if (ch >= 32 && ch != 127)
                printable += juce::String::charToString (ch);
        // A paste replaces a selected name and is otherwise added at the end.
        setTypedName ((nameSelected ? juce::String() : dialogText) + printable);
        return true;
    }

    const auto ch = key.getTextCharacter();
    if (ch >= 32 && ch != 127 && ! mods.isCommandDown() && ! mods.isCtrlDown())
    {
        const auto kept = nameSelected ? juce::String() : dialogText;
        // A maxNameLength of zero or less means no limit. When the name is selected, kept is
        // empty, so typing starts afresh even if the old name was at the limit.
        if (cfg.maxNameLength <= 0 || kept.length() < cfg.maxNameLength)
            setTypedName (kept + juce::String::charToString (ch));
        dialogNote.clear();
    }
    // Keys with no use here are still reported as handled, so they do not travel on to parent
    // components while the dialog is open.
    return true;
}
}
