/*
 * Keeps the preset list, the current preset, the slide and the save/rename dialog of a drawer, and
 * reaches storage through the callbacks in cfg. The list is the factory entries followed by the
 * user names, and `current` is an index into it, or -1 for none. As a user preset's index shifts
 * when the names change, code that reloads them reads the current name first and looks it up again
 * afterwards. Loading goes through applyEntry, which moves `current` after the callback succeeds,
 * then tells the host. One timer drives both the slide and the dialog's caret.
 */
#include "ui/drawers/EnginePresetDrawer.h"
#include "ui/platform/Platform.h"
#include "presets/engine/EnginePrefs.h"
#include "presets/engine/EnginePresetFiles.h"
#include "ui/drawers/DrawerActions.h"
#include "ui/look/UiClock.h"

#include <cmath>

// The drawer's list, current preset, opening and dialog logic. Painting is in
// EnginePresetDrawerPaint.cpp, mouse and keys in EnginePresetDrawerInput.cpp.

namespace lm
{
namespace
{
// Index of the user tab in cfg.tabs. jumpToCurrent matches factory categories against tabs 1 to 4,
// so the tab tables must keep this layout.
constexpr int kUserTab = 5;
// Tick length for configs whose animTickMs is not above zero.
constexpr int kTimerMs = 33;

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}
}

EnginePresetDrawer::EnginePresetDrawer (EngineDrawerConfig config) : cfg (std::move (config))
{
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);
    setOpaque (false);
    // Calls cfg.userNames at once. A config bound to its store later shows no user presets until
    // the next reload, such as the one in open().
    reloadUserNames();
}

// The timer stops first so that no tick arrives during destruction, and the listener is removed
// while the field still exists.
EnginePresetDrawer::~EnginePresetDrawer()
{
    stopTimer();
    if (field != nullptr)
        field->removeListener (this);
}

// Meant for changes of look: the user names, the current entry and the scroll position are not
// worked out again. A change of callbacks or tables belongs in setConfig.
void EnginePresetDrawer::restyle (const std::function<void (EngineDrawerConfig&)>& change)
{
    // The name field keeps its own colours: the user's typing and selection stay as they are.
    change (cfg);
    repaint();
}

void EnginePresetDrawer::setConfig (EngineDrawerConfig newConfig, int entry)
{
    // Done first, because the typed name and the name being renamed belong to the old config's
    // list.
    closeDialog();
    cfg = std::move (newConfig);
    users = cfg.userNames ? cfg.userNames() : juce::StringArray();
    // Clamped, not rejected: in a list of 23, entry 99 becomes 22 and -1 becomes 0.
    // setCurrentEntry instead turns both into -1.
    current = juce::jlimit (0, juce::jmax (0, totalCount() - 1), entry);
    scrollPx = 0;
    hoverRow = -1;
    changed();
}

void EnginePresetDrawer::changed()
{
    repaint();
    if (onChanged)
        onChanged();
}

//==============================================================================
void EnginePresetDrawer::setCurrentEntry (int entry)
{
    current = entry >= 0 && entry < totalCount() ? entry : -1;
    changed();
}

juce::String EnginePresetDrawer::nameAt (int entry) const
{
    if (entry < 0 || entry >= totalCount())
        return {};
    if (entry < factoryCount)
        return cfg.factoryNames != nullptr ? juce::String ((*cfg.factoryNames)[(size_t) entry]) : juce::String();
    // User names start right after the factory ones: with 20 factory presets, entry 22 is
    // users[2].
    return users[entry - factoryCount];
}

juce::String EnginePresetDrawer::categoryOf (int entry) const
{
    if (isUserEntry (entry))
        return "User";
    if (entry < 0 || entry >= factoryCount || cfg.factoryCategories == nullptr)
        return {};
    return (*cfg.factoryCategories)[(size_t) entry];
}

juce::String EnginePresetDrawer::currentCategoryLabel() const
{
    return categoryOf (current).toUpperCase();
}

// Returns entry numbers in the order of the rows shown, so a row must be translated through this
// array before it is compared with `current`.
juce::Array<int> EnginePresetDrawer::filteredEntries() const
{
    if (cfg.factoryNames == nullptr || cfg.factoryCategories == nullptr)
        return {};
    const juce::String tabName (cfg.tabs[(size_t) juce::jlimit (0, kNumDrawerTabs - 1, tabIndex)]);
    return filterDrawerEntries (tabName, cfg.tag, *cfg.factoryNames, *cfg.factoryCategories, users);
}

void EnginePresetDrawer::reloadUserNames()
{
    // Both values are looked up through `users`, so they must be read before the line that
    // replaces it.
    const bool wasUser = currentIsUser();
    const auto name = currentName();

    users = cfg.userNames ? cfg.userNames() : juce::StringArray();

    // The current preset is found again by its name: an import, a delete or a
    // rename of another preset moves it in the list without changing it.
    if (wasUser)
    {
        const int position = users.indexOf (name);
        if (position >= 0)
        {
            // If the list A, C becomes A, B, C while C is current, its position goes from 1 to 2
            // and `current` follows. Nothing is loaded.
            current = factoryCount + position;
            changed();
            return;
        }
        if (cfg.deleteLeavesNoCurrent)
            current = -1;   // the current preset is gone: none is current
    }
    // Reached for a factory preset, or for a user preset that is gone. The index stays where it
    // was unless the shorter list no longer reaches that far; no preset is loaded.
    if (current >= 0)
        current = juce::jlimit (0, juce::jmax (0, totalCount() - 1), current);
    changed();
}

void EnginePresetDrawer::selectUserName (const juce::String& name)
{
    int position = users.indexOf (name);
    // A name typed with a tag may be listed without it, so the stripped form is tried second. When
    // neither is listed, `current` stays as it was.
    if (position < 0)
        position = users.indexOf (lmStripTag (name));
    if (position >= 0)
        current = factoryCount + position;
}

// Moves the selection without loading anything. When a factory and a user preset share the name,
// preferUser decides: the group searched first sets `found`, and the second search then does
// nothing.
void EnginePresetDrawer::selectByName (const juce::String& name, bool preferUser)
{
    users = cfg.userNames ? cfg.userNames() : juce::StringArray();

    int found = -1;
    auto findFactory = [&]
    {
        for (int i = 0; i < factoryCount && found < 0; ++i)
            if (nameAt (i) == name)
                found = i;
    };
    auto findUser = [&]
    {
        if (found < 0)
            if (const int position = users.indexOf (name); position >= 0)
                found = factoryCount + position;
    };

    if (preferUser)
    {
        findUser();
        findFactory();
    }
    else
    {
        findFactory();
        findUser();
    }
    // An unknown name selects the first entry, not "none".
    current = juce::jmax (0, found);
    changed();
}

// The one path by which a preset is loaded here. Factory presets are asked for by index, user
// presets by name, and a callback that is not set counts as a failed load.
bool EnginePresetDrawer::applyEntry (int entry)
{
    if (entry < 0 || entry >= totalCount())
        return false;

    const auto name = nameAt (entry);
    const bool loaded = entry < factoryCount ? (cfg.applyFactory && cfg.applyFactory (entry))
                                             : (cfg.applyUser && cfg.applyUser (name));
    if (! loaded)
    {
        postMessage ("PRESET NOT LOADED", quoted (name) + " could not be read. Nothing was changed.");
        return false;
    }

    // Moved after the load has succeeded, so a failure keeps the previous preset current. It is
    // set before onApplied, so a host that asks for the current preset there gets the new one.
    current = entry;
    if (onApplied)
        onApplied (name, isUserEntry (entry));
    changed();
    return true;
}

void EnginePresetDrawer::prev() { step (-1); }
void EnginePresetDrawer::next() { step (1); }

void EnginePresetDrawer::step (int direction)
{
    // In C++ -1 % 23 is -1, so the count is added before the second modulo: stepping back from
    // entry 0 of 23 gives 22.
    auto wrap = [] (int value, int count) { return ((value % count) + count) % count; };

    if (! cfg.arrowsStayInGroup)
    {
        // With no current preset either arrow starts at the first entry.
        if (const int total = totalCount(); total > 0)
            applyEntry (current < 0 ? 0 : wrap (current + direction, total));
        return;
    }

    if (! currentIsUser())
    {
        applyEntry (wrap (current + direction, factoryCount));
        return;
    }

    // Among the user presets on disk now; a current name no longer there
    // counts as the first, and with none left the arrows do nothing.
    const auto name = currentName();
    users = cfg.userNames ? cfg.userNames() : juce::StringArray();
    const int n = users.size();
    if (n == 0)
    {
        current = juce::jlimit (0, totalCount() - 1, current);
        changed();
        return;
    }
    const int from = juce::jmax (users.indexOf (name), 0);
    // On the last of three user presets "next" gives (2 + 1) % 3 = 0, the first user preset, and
    // not a factory one.
    applyEntry (factoryCount + wrap (from + direction, n));
}

//==============================================================================
void EnginePresetDrawer::setOrigin (juce::Point<int> topLeft)
{
    drawerOrigin = topLeft;
    repaint();
}

void EnginePresetDrawer::open()
{
    drawerOpen = true;
    // The names are read before the jump, which derives tab and scroll position from the list.
    reloadUserNames();
    if (cfg.jumpToCurrentOnOpen)
        jumpToCurrent();
    startAnimating();
    changed();
}

// Starts the slide back; an open dialog stays open. closeFromOutside is the one that also shuts
// the dialog.
void EnginePresetDrawer::close()
{
    drawerOpen = false;
    draggingScroll = false;
    hoverRow = -1;
    startAnimating();
    changed();
}

void EnginePresetDrawer::toggle()
{
    if (drawerOpen)
        close();
    else
        open();
}

// Shuts drawer and dialog at once, without the slide. It does not call onChanged, so a caller that
// shows the drawer's state must refresh itself.
void EnginePresetDrawer::closeFromOutside()
{
    drawerOpen = false;
    anim = 0.0f;
    draggingScroll = false;
    hoverRow = -1;
    closeDialog();
    stopTimer();
    repaint();
}

void EnginePresetDrawer::setAnimation (float value)
{
    anim = juce::jlimit (0.0f, 1.0f, value);
    repaint();
}

void EnginePresetDrawer::startAnimating()
{
    // A running timer is left alone, since starting it again would put off the next tick. A new
    // animTickMs therefore takes effect after the timer has stopped once.
    if (! isTimerRunning())
        startTimer (cfg.animTickMs > 0 ? cfg.animTickMs : kTimerMs);
}

void EnginePresetDrawer::tick()
{
    const float target = drawerOpen ? 1.0f : 0.0f;
    if (cfg.animEases)
    {
        anim += (target - anim) * cfg.animRate;
        // Easing alone keeps approaching the target by ever smaller steps. The snap makes the
        // values equal, which the exact comparison below needs before the timer can stop.
        if (std::abs (target - anim) < cfg.animSnap)
            anim = target;
    }
    else
    {
        // The step is clamped to the target, so the last one lands on it exactly: 0.90 + 0.18
        // becomes 1.
        anim = target > anim ? juce::jmin (target, anim + cfg.animRate) : juce::jmax (target, anim - cfg.animRate);
    }
    // Once the slide has settled only the dialog's caret still changes.
    const bool settled = anim == target;
    if (settled && isDialogOpen())
        repaint (dialogBox().expanded (32));
    else
        repaint();

    // The timer keeps running while the dialog shows, for its blinking caret.
    if (settled && ! isDialogOpen())
        stopTimer();
}

void EnginePresetDrawer::setTab (int index)
{
    tabIndex = juce::jlimit (0, kNumDrawerTabs - 1, index);
    scrollPx = 0;
    repaint();
}

void EnginePresetDrawer::setScroll (int pixels)
{
    // The limit depends on the rows of the current tab, so the tab must be set before this is
    // called. A list shorter than the view has limit 0 and cannot scroll.
    const int maxScroll = juce::jmax (0, filteredEntries().size() * DrawerLayout::rowHeight - DrawerLayout::listHeight);
    scrollPx = juce::jlimit (0, maxScroll, pixels);
    repaint();
}

void EnginePresetDrawer::jumpToCurrent()
{
    const int a = current;
    if (a < 0)
        return;

    // The first tab is used when no other tab carries the preset's category.
    int newTab = 0;
    if (isUserEntry (a))
        newTab = kUserTab;
    else
        for (int t = 1; t < kUserTab; ++t)
            if (categoryOf (a) == cfg.tabs[(size_t) t])
                newTab = t;
    tabIndex = newTab;
    scrollPx = 0;

    // The preset's row near the middle of the nine rows the open list shows.
    const int position = filteredEntries().indexOf (a);
    // 9 / 2 is 4 in integers, so row 10 scrolls by six rows and shows with four rows above it.
    // Rows 0 to 4 leave the list at the top, and setScroll limits the far end.
    if (position >= 0)
        setScroll (juce::jmax (0, (position - 9 / 2) * DrawerLayout::rowHeight));
}

//==============================================================================
juce::Rectangle<int> EnginePresetDrawer::dialogBox() const
{
    return { (getWidth() - 320) / 2, (getHeight() - 172) / 2, 320, 172 };
}

GlassDialogRects EnginePresetDrawer::dialogRects() const
{
    // The overwrite question has its own layout, so the flag goes along to make the click areas
    // match what is painted.
    return glassDialogRects (dialogBox(), confirmOverwrite);
}

void EnginePresetDrawer::setTypedName (const juce::String& text)
{
    // Cuts text set by the program too, such as a suggested name, to the configured length.
    // Clearing nameSelected here means a caller that wants the name selected must set it after
    // this call.
    dialogText = cfg.maxNameLength > 0 ? text.substring (0, cfg.maxNameLength) : text;
    nameSelected = false;
    if (field != nullptr)
        field->setText (dialogText, false);
    repaint();
}

juce::String EnginePresetDrawer::typedName() const
{
    // While a dialog is open the field holds the live text, also when it is hidden behind the
    // overwrite question; dialogText serves drawers without a field.
    return field != nullptr && isDialogOpen() ? field->getText() : dialogText;
}

void EnginePresetDrawer::resized()
{
    placeNameField();
}

void EnginePresetDrawer::placeNameField()
{
    if (field != nullptr)
        field->setBounds (dialogRects().nameBox.reduced (4, 8));
}

// The field is created once and then kept hidden between dialogs. Its look is set on each showing,
// since the config may have been replaced in between.
void EnginePresetDrawer::showNameField (const juce::String& text)
{
    if (field == nullptr)
    {
        field = std::make_unique<TextValueEditor>();
        field->setMultiLine (false);
        field->setReturnKeyStartsNewLine (false);
        field->addListener (this);
        addChildComponent (*field);
    }
    // Any characters, at most the configured number.
    field->setInputRestrictions (juce::jmax (0, cfg.maxNameLength));
    field->setLookAndFeel (cfg.nameFieldLook);
    field->setJustification (juce::Justification::centredLeft);
    field->setFont (cfg.nameFieldFont);
    field->setBorder (juce::BorderSize<int> (0));
    field->setIndents (2, 0);
    field->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    field->setColour (juce::TextEditor::textColourId, cfg.nameFieldText);
    field->setColour (juce::TextEditor::highlightColourId, cfg.nameFieldHighlight);
    field->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    field->setColour (juce::CaretComponent::caretColourId, cfg.caretColour);
    // setFont and the text colour affect text entered later; these two calls restyle what the
    // field already holds.
    field->applyFontToAllText (cfg.nameFieldFont);
    field->applyColourToAllText (cfg.nameFieldText);

    if (field->getText() != text)
        field->setText (text, false);
    placeNameField();
    field->setVisible (true);
    field->selectAll();
    // A component can take the keyboard focus just while it is on screen.
    if (isShowing())
        field->grabKeyboardFocus();
}

void EnginePresetDrawer::openSaveDialog()
{
    dialogMode = DialogMode::save;
    confirmOverwrite = false;
    oldName.clear();
    pendingName.clear();
    dialogNote.clear();
    // A suggestion from the config goes first; otherwise the field starts with the current user
    // preset's name or empty, as saveStartsWithUserName says.
    if (cfg.initialSaveName)
        setTypedName (cfg.initialSaveName());
    else
        setTypedName (cfg.saveStartsWithUserName && currentIsUser() ? currentName() : juce::String());
    nameSelected = cfg.selectNameOnOpen && dialogText.isNotEmpty();
    if (cfg.nameField)
        showNameField (dialogText);
    else if (isShowing())
        grabKeyboardFocus();
    // The drawer may have settled with its timer stopped, and the caret needs the ticks.
    startAnimating();
    changed();
}

// An empty name means the current preset, which must be a user one. A name that is not in the user
// list opens nothing.
void EnginePresetDrawer::openRenameDialog (const juce::String& name)
{
    auto target = name;
    if (target.isEmpty())
    {
        if (! currentIsUser())
            return;
        target = currentName();
    }
    if (! users.contains (target))
        return;

    dialogMode = DialogMode::rename;
    confirmOverwrite = false;
    oldName = target;
    pendingName.clear();
    dialogNote.clear();
    setTypedName (target);
    nameSelected = cfg.selectNameOnOpen;
    if (cfg.nameField)
        showNameField (dialogText);
    else if (isShowing())
        grabKeyboardFocus();
    startAnimating();
    changed();
}

// Resets the dialog without calling onChanged; cancelDialog and commitDialog add that call
// themselves.
void EnginePresetDrawer::closeDialog()
{
    if (field != nullptr)
        field->setVisible (false);
    dialogMode = DialogMode::none;
    confirmOverwrite = false;
    dialogText.clear();
    nameSelected = false;
    oldName.clear();
    pendingName.clear();
    dialogNote.clear();
    repaint();
}

void EnginePresetDrawer::cancelDialog()
{
    closeDialog();
    changed();
}

// Confirms the dialog. A name that is taken needs two calls: the first turns the dialog into the
// overwrite question and returns, the second finds confirmOverwrite set and goes through. A
// refusal keeps the dialog open with a note.
void EnginePresetDrawer::commitDialog()
{
    if (! isDialogOpen())
        return;

    const auto n = typedName().trim();
    auto refuse = [this] (const juce::String& title, const juce::String& body)
    {
        // After a refusal the next confirm has to ask about overwriting again.
        confirmOverwrite = false;
        dialogNote = body;
        postMessage (title, body);
    };

    if (n.isEmpty())
    {
        if (cfg.blankNameCloses)
            cancelDialog();
        else
            refuse ("NAME NEEDED", "Type a name for the preset.");
        return;
    }
    // Checked with and without its tag, as the name may end up listed in either form.
    if (! isSafePresetName (n) || ! isSafePresetName (lmStripTag (n)))
    {
        refuse ("NAME NOT ALLOWED", "A name cannot start with a dot or hold \"/\" or control characters.");
        return;
    }

    const bool renaming = dialogMode == DialogMode::rename;
    // Must come before the clash test, where userExists would find the preset's own name and ask
    // to overwrite it.
    if (renaming && n == oldName)
    {
        cancelDialog();   // its own name again: nothing to do
        return;
    }

    // Worked out again on the second confirm, so `clash` is still true for a confirmed overwrite
    // and the refusal below is skipped. That is how a full bank still lets a preset be replaced.
    const bool clash = renaming && cfg.renameClash ? cfg.renameClash (oldName, n) : (cfg.userExists && cfg.userExists (n));
    if (! confirmOverwrite && clash)
    {
        confirmOverwrite = true;
        pendingName = n;
        dialogNote.clear();
        // The question is answered with the buttons; the name stays as typed.
        dialogText = n;
        if (field != nullptr)
            field->setVisible (false);
        if (isShowing())
            grabKeyboardFocus();
        changed();
        return;
    }

    juce::String refusedTitle, refusedBody;
    if (! renaming && ! clash && cfg.refuseNewName && cfg.refuseNewName (n, refusedTitle, refusedBody))
    {
        refuse (refusedTitle, refusedBody);
        return;
    }

    if (renaming)
    {
        // Read before the rename, while the list still holds the old name.
        const bool wasCurrent = currentIsUser() && currentName() == oldName;
        if (! (cfg.renameUser && cfg.renameUser (oldName, n)))
        {
            refuse ("RENAME FAILED", quoted (oldName) + " could not be renamed. Nothing was changed.");
            return;
        }
        // Follows a rename that succeeded, so a failed one leaves the favourites alone.
        lmMoveEngineFav (cfg.tag, oldName, n);

        // reloadUserNames would look for the old name here and not find it, so the new name is
        // selected directly.
        if (wasCurrent)
        {
            // The preset in use follows its new name.
            users = cfg.userNames ? cfg.userNames() : juce::StringArray();
            selectUserName (n);
            if (onApplied && currentIsUser())
                onApplied (currentName(), true);
            if (cfg.saveShowsUserTab)
                setTab (kUserTab);
        }
        else
        {
            // Another preset changed its name: the current one is found again by its own.
            reloadUserNames();
        }
    }
    else
    {
        if (! (cfg.saveUser && cfg.saveUser (n)))
        {
            refuse ("SAVE FAILED", quoted (n) + " could not be written. Nothing was saved.");
            return;
        }
        users = cfg.userNames ? cfg.userNames() : juce::StringArray();
        // The saved preset becomes current without being loaded, and the host is told through
        // onApplied.
        selectUserName (n);
        if (onApplied && currentIsUser())
            onApplied (currentName(), true);
        if (cfg.saveShowsUserTab)
            setTab (kUserTab);
    }

    closeDialog();
    changed();
}

//==============================================================================
void EnginePresetDrawer::deleteCurrent()
{
    if (! currentIsUser())
        return;

    const auto name = currentName();
    // reloadUserNames may change `current`, so the old position is kept for the step back.
    const int was = current;
    if (! (cfg.removeUser && cfg.removeUser (name)))
    {
        postMessage ("PRESET NOT DELETED", quoted (name) + " could not be deleted.");
        return;
    }

    reloadUserNames();
    if (cfg.deleteLeavesNoCurrent)
        current = -1;
    else if (cfg.deleteMovesBack)
    {
        // With 20 factory presets, deleting entry 22 moves to 21, and deleting the first user
        // preset, 20, moves to the last factory one, 19.
        const int target = was > 0 ? juce::jmin (was - 1, juce::jmax (totalCount(), 1) - 1) : 0;
        if (! applyEntry (target))
            current = target;
    }
    changed();
}

// Loads no other preset. If the deleted one was current, reloadUserNames settles what is current
// now.
void EnginePresetDrawer::deleteByName (const juce::String& name)
{
    if (! (cfg.removeUser && cfg.removeUser (name)))
    {
        postMessage ("PRESET NOT DELETED", quoted (name) + " could not be deleted.");
        return;
    }
    reloadUserNames();
}

void EnginePresetDrawer::importPresets()
{
    if (! cfg.folder)
        return;

    // The pointer turns null when the drawer is deleted, so a callback that arrives later does
    // nothing.
    juce::Component::SafePointer<EnginePresetDrawer> safe (this);
    lmImportEnginePresets (cfg.folder(), cfg.rootElement,
                           [safe]
                           {
                               if (safe == nullptr)
                                   return;
                               // The store has to read its files before the names are listed, or
                               // the imported presets would be missing from the list.
                               if (safe->cfg.reloadStore)
                                   safe->cfg.reloadStore();
                               safe->reloadUserNames();
                           },
                           [safe] (const juce::String& title, const juce::String& body)
                           {
                               if (safe != nullptr)
                                   safe->postMessage (title, body);
                           });
}

void EnginePresetDrawer::revealPresetFolder()
{
    if (! cfg.folder)
        return;
    const auto dir = cfg.folder();
    if (! platform().revealFolder (dir))
        postMessage ("FOLDER NOT SHOWN", "The preset folder " + dir.getFullPathName()
                                             + " could not be opened in the file browser.");
}

void EnginePresetDrawer::postMessage (const juce::String& title, const juce::String& body)
{
    // Held even when no host listens yet, so that reportTip can still show it.
    heldTip.hold (title, body, uiMillis());
    if (onHoverTip)
        onHoverTip (title, body);
}

void EnginePresetDrawer::reportTip (const juce::String& title, const juce::String& body)
{
    if (! onHoverTip)
        return;
    // While the hold lasts the message is sent again in place of the hover help: one posted at
    // 10000 ms wins until just before 14000.
    if (heldTip.isHeld (uiMillis()))
        onHoverTip (heldTip.title, heldTip.body);
    else
        onHoverTip (title, body);
}
}
