#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/engine/EngineFactoryPresets.h"
#include "ui/drawers/DrawerToolkit.h"
#include "ui/drawers/TextValueEditor.h"

#include <array>
#include <functional>

namespace lm
{
// How a drawer paints: the two looks of the family (the TEXTURE member's
// flat fills and pencil; the DELAY member's rounded tab bar, SAVE button,
// preset count and glowing dot).
enum class DrawerLook
{
    texture,
    delay
};

// Where the drawer's parts sit, in units from the box's top-left corner. The
// family's members share one layout; the MOOD/CHOP bar's drawer is a little
// narrower (compactGeometry).
struct DrawerGeometry
{
    int width = 320;
    int tabWidth = 104, labelX = 8, labelWidth = 96;
    int listX = 110, listWidth = 206;
    int rowX = 112, rowWidth = 200, nameX = 118, nameWidth = 162;
    int starX = 282, dotX = 303;
    int trackX = 313, trackAreaX = 306;
    int saveX = 12, deleteGap = 14, nameGap = 14;   // footer: SAVE, DELETE and the name, left to right
    int nameEndUser = 280, nameEndFactory = 294;     // the name's room ends here (less IMPORT's width)
    int importRight = 308;                           // IMPORT ends here; the folder 8 before it

    static DrawerGeometry compact()
    {
        DrawerGeometry g;
        g.width = 310;
        g.tabWidth = 92; g.labelX = 6; g.labelWidth = 86;
        g.listX = 98; g.listWidth = 208;
        g.rowX = 100; g.rowWidth = 202; g.nameX = 106; g.nameWidth = 164;
        g.starX = 272; g.dotX = 293;
        g.trackX = 303; g.trackAreaX = 296;
        g.deleteGap = 12; g.nameGap = 12;
        g.nameEndUser = 272; g.nameEndFactory = 286;
        g.importRight = 298;
        return g;
    }
};

// One engine's drawer: what it is, how it looks, how it behaves, and the
// store and apply functions it works through. Everything the family does is
// the same for every engine; these are the only differences.
struct EngineDrawerConfig
{
    // Identity.
    const char* tag = "TEXTURE";                    // favourites key and dialog caption
    juce::String rootElement { "TexturePreset" };    // IMPORT takes files of this root only
    DrawerTabs tabs {};                              // 0 All .. 5 User, 6 Favorite
    const FactoryNames* factoryNames = nullptr;      // the 20 factory presets
    const FactoryNames* factoryCategories = nullptr; // their tabs ("" only under All / Favorite)

    // Look.
    DrawerLook look = DrawerLook::texture;
    DrawerGeometry geometry;
    juce::Colour accent { 0xffff5fa0 };
    juce::Colour tabText { 0xccff7fc8 };       // unselected tab labels
    juce::Colour rowText { 0xd9ff7fc8 };       // names of rows that are not current
    juce::Colour currentText { 0xffffe6f2 };   // the current row's name and the selected tab
    juce::Colour deleteColour { 0xffff6a6a };
    juce::Colour pencilColour { 0xffff7fc8 };
    juce::Colour dialogAccent { 0xffff2288 };
    juce::Colour caretColour { 0xffff2288 };
    juce::Colour importColour { 0xffff5fa0 };  // the IMPORT label (the accent unless a member dims it)
    bool smallImportLabel = false;             // IMPORT in the 9-point regular face instead of the footer's
    bool importBoxInFooterFont = false;        // IMPORT's box as wide as the footer face makes it; label left in it
    juce::Colour folderColour { 0 };           // the folder glyph; transparent: the accent
    bool dimFactoryName = true;                // the footer names a factory preset at 70 %
    juce::String dialogCaption;                // the dialog's engine caption; empty: the tag

    // The help the tip bar shows over the open list.
    juce::String listHelpTitle { "PRESET LIST" };
    juce::String listHelpBody { "Double-click a preset to load it. Click anywhere outside the list to close it." };

    // Opening animation per tick: a fixed step, or a share of the distance.
    float animRate = 0.18f;
    bool animEases = false;
    float animSnap = 0.01f;
    int animTickMs = 33;

    // Behaviour.
    bool arrowsStayInGroup = false;       // arrows step user presets while one is current, else factory ones
    bool deleteMovesBack = true;          // DELETE selects and applies the entry before the deleted one
    bool saveShowsUserTab = true;         // save (and renaming the current preset) switches to the User tab
    bool jumpToCurrentOnOpen = false;     // opening selects the current preset's tab and scrolls to it
    bool blankNameCloses = false;         // confirming a blank name closes the dialog (else it stays open)
    bool saveStartsWithUserName = true;   // the save dialog starts with the current user preset's name
    bool selectNameOnOpen = true;         // a name the dialog starts with is selected: typing replaces it
    int maxNameLength = 0;                // characters a typed name may hold; 0: no limit
    bool hasRenameArea = true;            // the footer's name opens the rename dialog (else only the row menu does)
    bool renameTitledAsSave = false;      // the rename dialog reads "SAVE_PRESET" / "SAVE" like the save dialog
    bool deleteLeavesNoCurrent = false;   // deleting the current preset leaves none current ("--")

    // The dialog's name as a real text field (a TextValueEditor) instead of
    // the drawer's own typed line: its font, colours and menu look.
    bool nameField = false;
    juce::Font nameFieldFont { 13.0f };
    juce::Colour nameFieldText { 0xffedeef6 };
    juce::Colour nameFieldHighlight { 0x59cc44ff };
    juce::LookAndFeel* nameFieldLook = nullptr;

    // The user presets on disk. A refused or failed call returns false.
    std::function<juce::File()> folder;
    std::function<juce::StringArray()> userNames;
    std::function<bool (const juce::String&)> userExists;
    std::function<bool (const juce::String&)> saveUser;
    std::function<bool (const juce::String&)> removeUser;
    std::function<bool (const juce::String&, const juce::String&)> renameUser;

    // Loads a preset into the engine. False leaves everything as it was (an
    // unreadable user file): the drawer then keeps its current preset.
    std::function<bool (int factoryIndex)> applyFactory;
    std::function<bool (const juce::String& userName)> applyUser;

    // Optional. The name the save dialog starts with (else the current user
    // preset's, as saveStartsWithUserName says).
    std::function<juce::String()> initialSaveName;
    // Whether renaming `from` to `to` would replace another preset (else userExists (to)).
    std::function<bool (const juce::String& from, const juce::String& to)> renameClash;
    // Refuses a new name before it is saved (a full bank): true with the tip bar's title and body.
    std::function<bool (const juce::String& name, juce::String& title, juce::String& body)> refuseNewName;
    // Re-reads the presets from disk after an import (else the user names are simply listed again).
    std::function<void()> reloadStore;
};

// The drawer's hit areas and list layout for one animation state, in the
// drawer component's coordinates. Made by the paint and by the mouse
// handlers from the same function, so both always agree.
struct DrawerLayout
{
    static constexpr int maxRows = 16;
    static constexpr int rowHeight = 19;
    static constexpr int listHeight = 152;

    juce::Rectangle<int> box;                      // the visible part of the drawer
    bool contentShown = false;                     // content alpha above 0.01
    float contentAlpha = 0.0f, ease = 0.0f;
    int bottom = 0;                                // the fully open bottom
    std::array<juce::Rectangle<int>, 7> tabs {};
    juce::Rectangle<int> list;
    int rows = 0;                                  // rows laid out (at most 9)
    std::array<int, maxRows> rowEntry {};
    std::array<int, maxRows> rowTop {};
    std::array<juce::Rectangle<int>, maxRows> rowRects {}, starRects {};
    int entryCount = 0, maxScroll = 0, scroll = 0;
    juce::Rectangle<float> scrollTrack;            // clickable, only when maxScroll > 0
    float thumbLength = 0.0f;
    juce::Rectangle<int> save, del, rename, import, folder;
    int nameX = 0, nameWidth = 0;
};

// The engine preset drawer: its list of 20 factory and the user's presets,
// tabs, scrolling, stars, row menu, SAVE / rename / overwrite dialog, DELETE,
// IMPORT and reveal-folder, for the engine its configuration names.
//
// Hosting (what a page or the editor adds):
//   auto cfg = lm::textureDrawerConfig();          // identity, look, behaviour
//   lm::bindStore (cfg, processor.texturePresetStore);
//   cfg.applyFactory = ...;   // set the engine's values (and clear its gestures)
//   cfg.applyUser = ...;      // store.load (name) first: false changes nothing
//   drawer.onApplied = ...;   // record the name (texPresetName, state keys)
//   drawer.onHoverTip = ...;  // the page's tip callback
//   page.addAndMakeVisible (drawer); drawer.setBounds (page.getLocalBounds());
//   drawer.setOrigin (...);   // the box's top-left in page units
//   header: name = drawer.currentName(); arrows -> prev() / next();
//           name box -> toggle(); page hidden -> closeFromOutside();
//   host state or whole-plugin load -> selectByName (processor's name).
// The drawer is a child laid over the whole page, on top. It takes the mouse
// only while it is open or its dialog shows (minus the pass-through areas);
// otherwise clicks fall through to the page. Pages that report their own
// hover help route it through reportTip() so a held result is not wiped.
class EnginePresetDrawer : public juce::Component, private juce::Timer, private juce::TextEditor::Listener
{
public:
    explicit EnginePresetDrawer (EngineDrawerConfig config);
    ~EnginePresetDrawer() override;

    const EngineDrawerConfig& config() const noexcept { return cfg; }

    // Changes the look (a page whose colour follows its mode) and repaints.
    void restyle (const std::function<void (EngineDrawerConfig&)>& change);

    // Serves another bank from now on (MOOD and CHOP share one drawer): any
    // dialog closes, the user names are read for the new bank and `entry`
    // becomes current (kept in range). The tab and the open state stay.
    void setConfig (EngineDrawerConfig newConfig, int entry);

    //==============================================================================
    // Hooks.
    // The tip bar: hover help and the results of IMPORT, DELETE and failures.
    std::function<void (const juce::String& title, const juce::String& body)> onHoverTip;
    // The current preset changed (loaded, saved, or renamed while current):
    // the host records the name (processor name, state keys) and repaints its header.
    std::function<void (const juce::String& name, bool isUser)> onApplied;
    // Anything the host header shows may have changed (list, favourites, open state).
    std::function<void()> onChanged;

    //==============================================================================
    // The list: entries 0..19 factory, 20.. user.
    static constexpr int factoryCount = kNumFactoryPresets;
    int totalCount() const noexcept { return factoryCount + users.size(); }
    juce::String nameAt (int entry) const;       // "" outside the list
    bool isUserEntry (int entry) const noexcept { return entry >= factoryCount && entry < totalCount(); }
    const juce::StringArray& userPresetNames() const noexcept { return users; }
    juce::String categoryOf (int entry) const;   // "User" for user entries
    juce::Array<int> filteredEntries() const;    // the selected tab's entries

    // Re-reads the user names; the current preset is found again by its name,
    // and the index is clamped only when it is gone.
    void reloadUserNames();

    int currentIndex() const noexcept { return current; }
    juce::String currentName() const { return nameAt (current); }
    // The footer's name: the current preset's, "--" when none is current.
    juce::String footerName() const { return current >= 0 ? currentName() : juce::String ("--"); }
    bool currentIsUser() const noexcept { return isUserEntry (current); }
    // The header's second line: "USER" or the category in capitals.
    juce::String currentCategoryLabel() const;

    // Makes an entry current without loading it (-1: none), when the host's
    // own model moved (arrows of a page that steps its bank itself).
    void setCurrentEntry (int entry);

    // Points the drawer at the preset of that name (after a host state or
    // whole-plugin load): the user presets are searched first when
    // `preferUser`, else the factory ones first; entry 0 when none matches.
    // Applies nothing.
    void selectByName (const juce::String& name, bool preferUser = false);

    // Loads an entry (and makes it current); false when it did not load.
    bool applyEntry (int entry);
    // The header arrows.
    void prev();
    void next();

    //==============================================================================
    // Opening and closing.
    void setOrigin (juce::Point<int> topLeft);   // the drawer box's top-left when open
    // Parts of the page that keep their own clicks while the drawer is open
    // (a header whose arrows work with the drawer open).
    void setPassThroughAreas (juce::Array<juce::Rectangle<int>> areas) { passThrough = std::move (areas); }
    // The same as a test the host answers at the moment of the click; it also
    // sees whether the dialog shows (parts of a page that stay live under it).
    std::function<bool (juce::Point<int>, bool dialogShows)> keepsForPage;
    juce::Point<int> origin() const noexcept { return drawerOrigin; }
    void open();
    void close();
    void toggle();
    // The page is hidden: drawer and dialog closed at once, no animation.
    void closeFromOutside();
    bool isOpen() const noexcept { return drawerOpen; }
    float animation() const noexcept { return anim; }
    void setAnimation (float value);   // tests and renders
    // One 33 ms animation step (the drawer's own timer calls it).
    void tick();

    int tab() const noexcept { return tabIndex; }
    void setTab (int index);
    int scroll() const noexcept { return scrollPx; }
    void setScroll (int pixels);

    DrawerLayout layout() const;

    //==============================================================================
    // The save / rename dialog.
    enum class DialogMode
    {
        none,
        save,
        rename
    };
    void openSaveDialog();
    // Renames `name` (the current user preset when empty); nothing for a name
    // that is not a user preset.
    void openRenameDialog (const juce::String& name = {});
    void commitDialog();
    void cancelDialog();
    bool isDialogOpen() const noexcept { return dialogMode != DialogMode::none; }
    DialogMode dialog() const noexcept { return dialogMode; }
    bool isAskingToOverwrite() const noexcept { return confirmOverwrite; }
    juce::String typedName() const;
    void setTypedName (const juce::String& text);
    bool isTypedNameSelected() const noexcept { return nameSelected; }
    const juce::String& dialogMessage() const noexcept { return dialogNote; }
    juce::Rectangle<int> dialogBox() const;
    GlassDialogRects dialogRects() const;   // the buttons and name box the dialog paints
    // The dialog's text field (with `nameField`; created on the first opening), or null.
    TextValueEditor* nameEditor() const noexcept { return field.get(); }

    //==============================================================================
    // A click inside the open drawer (popup: right button or Ctrl).
    void clickAt (juce::Point<int> p, bool doubleClick, bool popup);
    void deleteCurrent();
    void deleteByName (const juce::String& name);   // the row menu's delete
    void importPresets();
    void revealPresetFolder();

    // Shows a result in the tip bar and keeps it there for a few seconds.
    void postMessage (const juce::String& title, const juce::String& body);
    // The tip the drawer wants shown now: a held result, else `title`/`body`.
    void reportTip (const juce::String& title, const juce::String& body);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    // The drawer lies over the whole of its host and follows its size.
    void parentHierarchyChanged() override { fillParent(); }
    void parentSizeChanged() override { fillParent(); }
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void fillParent()
    {
        if (auto* parent = getParentComponent(); parent != nullptr && getBounds() != parent->getLocalBounds())
            setBounds (parent->getLocalBounds());
    }

    // Painters, public so tests and renders can call them on their own.
    void paintDrawer (juce::Graphics& g) const;
    void paintDialog (juce::Graphics& g) const;

    int hoverRow = -1;

private:
    void timerCallback() override { tick(); }
    void textEditorReturnKeyPressed (juce::TextEditor&) override { commitDialog(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { cancelDialog(); }
    void textEditorFocusLost (juce::TextEditor&) override {}
    void showNameField (const juce::String& text);
    void placeNameField();
    void startAnimating();
    void step (int direction);
    void changed();
    void selectUserName (const juce::String& name);
    void jumpToCurrent();
    void scrollFromTrack (float y);
    void closeDialog();
    bool overDrawerContent (juce::Point<int> p) const;

    EngineDrawerConfig cfg;
    juce::StringArray users;
    int current = 0;

    bool drawerOpen = false;
    float anim = 0.0f;
    int tabIndex = 0;
    int scrollPx = 0;
    float wheelRemainder = 0.0f;
    bool draggingScroll = false;
    juce::Point<int> drawerOrigin { 22, 72 };
    juce::Array<juce::Rectangle<int>> passThrough;

    DialogMode dialogMode = DialogMode::none;
    bool confirmOverwrite = false;
    juce::String dialogText, oldName, pendingName, dialogNote;
    bool nameSelected = false;

    HeldTip heldTip;
    std::unique_ptr<TextValueEditor> field;   // the dialog's name field, kept hidden between openings

    // The fully open drawer as a picture at the screen's pixel scale, kept
    // while nothing it shows changes (the page above repaints at 30 Hz).
    juce::String pictureKey (float scale) const;
    mutable juce::Image picture;
    mutable juce::String pictureState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnginePresetDrawer)
};
}
