/*
 * Drives a complete EnginePresetDrawer with simulated clicks, keys and animation ticks, and checks
 * both the drawer and the processor behind it. The fixture empties the prefs and preset folders
 * and builds the processor; a test then takes a member's config, binds it to a store and hands it
 * to finish(). From there a click lands on a rectangle taken from layout(), the drawer calls the
 * functions in its config, and onApplied copies the chosen name into the processor. Entries are
 * numbered over the whole list, the 20 factory presets as 0 to 19 and the user's own from 20 in
 * sorted order, and many expected numbers rest on that.
 */
#include <gtest/gtest.h>

#include "support/FakePlatform.h"

#include "presets/LibraryPaths.h"
#include "presets/engine/EnginePrefs.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/drawers/DrawerActions.h"
#include "ui/drawers/EngineDrawerConfigs.h"
#include "ui/look/Fonts.h"
#include "ui/look/MenuPresenter.h"

#include <memory>

// The drawer family's logic over the real stores, in the test HOME: the
// TEXTURE member (whole-list arrows, DELETE moves back) and the DELAY member
// (arrows within their group, typed names of at most 28 characters).

namespace
{
using lmtest::realValue;
using lmtest::setReal;

// A key press with key code 0 and only a text character, so it is told apart from Return, Escape
// and Backspace, which are known by their codes.
juce::KeyPress typed (juce::juce_wchar c) { return juce::KeyPress (0, {}, c); }
const juce::KeyPress kReturn (juce::KeyPress::returnKey);
const juce::KeyPress kEscape (juce::KeyPress::escapeKey);
const juce::KeyPress kBackspace (juce::KeyPress::backspaceKey);

// Owns the processor, the drawer and the recorded desktop for one test. The drawer's callbacks
// reach into the processor, so the processor has to outlive the drawer.
class DrawerRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Prefs and folders are cleared before the processor is built, so its stores find nothing
        // from an earlier run. Without that, user entries would not start where the tests expect
        // them.
        resetPrefs();
        for (auto* folder : { "Texture", "Delay", "Harmonic", "Diffusion", "Mood", "Chop" })
            lm::presetsRoot().getChildFile (folder).deleteRecursively();
        processor = std::make_unique<LarkmoorAudioProcessor>();
        desktop = std::make_unique<lmtest::FakePlatform>();
    }

    void TearDown() override
    {
        // The drawer goes first because its config still points at the processor's stores. The two
        // hooks are cleared as well: some tests install functions that refer to their own local
        // variables, which no longer exist at this point.
        drawer.reset();
        desktop.reset();
        lm::setImportChooser ({});
        lm::setMenuPresenter ({});
        resetPrefs();
        // Leave no user presets behind for the tests that follow.
        for (auto* folder : { "Texture", "Delay", "Harmonic", "Diffusion", "Mood", "Chop" })
            lm::presetsRoot().getChildFile (folder).deleteRecursively();
    }

    static void resetPrefs()
    {
        lmReleasePrefs();
        lm::detail::resetPrefsOnceFlags();
        lm::enginePrefsFileLocation().deleteFile();
    }

    LarkmoorAudioProcessor& p() { return *processor; }

    // The TEXTURE member as its page wires it.
    void makeTexture()
    {
        // The two apply functions are set after bindStore so that they stand whatever it fills in.
        // applyUser passes on the result of load(), which is how the drawer learns that a file
        // could not be read; applying a factory preset reports success in every case.
        auto cfg = lm::textureDrawerConfig();
        lm::bindStore (cfg, p().texturePresetStore);
        cfg.applyFactory = [this] (int i) { p().applyTexturePreset (i); return true; };
        cfg.applyUser = [this] (const juce::String& n) { return p().texturePresetStore.load (n); };
        finish (std::move (cfg), [this] (const juce::String& n, bool) { p().texPresetName = n; });
    }

    // The DELAY member as the editor wires it (the current preset in the
    // processor's name and the two state keys).
    void makeDelay()
    {
        auto cfg = lm::delayDrawerConfig();
        lm::bindStore (cfg, p().delayPresetStore);
        cfg.applyFactory = [this] (int i) { p().applyDelayPreset (i); return true; };
        cfg.applyUser = [this] (const juce::String& n) { return p().delayPresetStore.load (n); };
        finish (std::move (cfg), [this] (const juce::String& n, bool user)
        {
            p().delayPresetName = n;
            // The null undo manager keeps these two state changes out of any undo history.
            p().apvts.state.setProperty ("delayPresetName", n, nullptr);
            p().apvts.state.setProperty ("delayUserActive", user, nullptr);
        });
    }

    // Builds the drawer from a finished config, replacing an earlier one, and gives it the 620 x
    // 620 area that the click positions below assume. The applied callback may be empty. Hover
    // tips are gathered as "title: body", and the tests read the last one.
    void finish (lm::EngineDrawerConfig cfg, std::function<void (const juce::String&, bool)> applied)
    {
        drawer = std::make_unique<lm::EnginePresetDrawer> (std::move (cfg));
        drawer->setSize (620, 620);
        drawer->onApplied = std::move (applied);
        drawer->onHoverTip = [this] (const juce::String& t, const juce::String& b) { tips.add (t + ": " + b); };
    }

    // Opening only starts the animation, and layout() reports no content while it is below 0.7.
    // Setting it to 1 makes the rows and buttons usable without ticking.
    void openFully()
    {
        drawer->open();
        drawer->setAnimation (1.0f);
    }

    void click (juce::Point<int> at, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        // A count of 2 sends mouseDoubleClick in place of mouseDown, so that handler is tested by
        // itself, without a single click before it.
        auto e = lmtest::mouseEvent (*drawer, (float) at.x, (float) at.y, mods, clicks);
        if (clicks == 2)
            drawer->mouseDoubleClick (e);
        else
            drawer->mouseDown (e);
        drawer->mouseUp (e);
    }
    void clickCentre (juce::Rectangle<int> r, juce::ModifierKeys mods = {}) { click (r.getCentre(), mods); }

    void type (const juce::String& text)
    {
        for (auto c : text)
            drawer->keyPressed (typed (c));
    }

    // The visible row showing `entry`, or an empty rectangle.
    juce::Rectangle<int> rowOf (int entry) const
    {
        // Takes an entry number, not a row number: with a tab or a scroll position in force, entry
        // 20 may well be on row 0. An entry that is filtered out or scrolled away gives the empty
        // rectangle, whose centre is (0, 0), so the tab must be set before clicking.
        const auto L = drawer->layout();
        for (int r = 0; r < L.rows; ++r)
            if (L.rowEntry[(size_t) r] == entry)
                return L.rowRects[(size_t) r];
        return {};
    }

    juce::File textureFile (const juce::String& fileName) const
    {
        return lm::presetsRoot().getChildFile ("Texture").getChildFile (fileName);
    }

    // Saves straight to the store, which the drawer does not notice, hence the reload at the end.
    // A failing assertion leaves only this helper, not the calling test.
    void saveTexture (std::initializer_list<const char*> names)
    {
        for (auto* n : names)
            ASSERT_TRUE (p().texturePresetStore.save (n));
        drawer->reloadUserNames();
    }

    std::unique_ptr<LarkmoorAudioProcessor> processor;
    std::unique_ptr<lm::EnginePresetDrawer> drawer;
    std::unique_ptr<lmtest::FakePlatform> desktop;   // records the folders shown
    const std::vector<juce::StringArray>& launched() const { return desktop->launches; }
    juce::StringArray tips;
};

juce::StringArray namesOf (const lm::EnginePresetDrawer& d, const juce::Array<int>& entries)
{
    juce::StringArray out;
    for (int e : entries)
        out.add (d.nameAt (e));
    return out;
}
}

//==============================================================================
TEST_F (DrawerRig, TextureTabsListAndArrowsWalkTheWholeList)
{
    makeTexture();
    EXPECT_EQ (drawer->filteredEntries().size(), 20);
    // The tabs are 0 for everything, 1 to 4 for the categories, 5 for the user's presets and 6 for
    // the favourites. Nothing is saved yet, so 5 is empty.
    drawer->setTab (5);
    EXPECT_TRUE (drawer->filteredEntries().isEmpty());
    drawer->setTab (2);
    EXPECT_EQ (namesOf (*drawer, drawer->filteredEntries()),
               juce::StringArray ({ "Baritone", "Deep Sub", "Fifth Below", "Sub Drop" }));

    // One of the names is also a factory name. The two saved presets become entries 20 and 21, and
    // the categories go by entry, so the user's "Bowed Pad" does not join the Ambient tab beside
    // its namesake.
    saveTexture ({ "Bowed Pad", "Zed" });
    drawer->setTab (1);   // Ambient: the factory "Bowed Pad" only
    EXPECT_EQ (drawer->filteredEntries(), juce::Array<int> ({ 6, 10 }));
    drawer->setTab (0);
    EXPECT_EQ (drawer->filteredEntries().size(), 22);

    // Whatever the tab, the arrows walk every entry and wrap.
    lmToggleEngineFav ("TEXTURE", "Quicksilver");
    // The favourites tab now shows a single entry, yet the arrows must step from 21 to 0 and back,
    // as they do not follow the filter.
    drawer->setTab (6);
    drawer->applyEntry (21);
    drawer->next();
    EXPECT_EQ (drawer->currentIndex(), 0);
    EXPECT_EQ (p().texPresetName, "Default");
    drawer->prev();
    EXPECT_EQ (drawer->currentIndex(), 21);
    EXPECT_EQ (p().texPresetName, "Zed");
}

TEST_F (DrawerRig, TextureRowClickAppliesWithMixFullAndDoubleClickCloses)
{
    makeTexture();
    // A mix of 30 beforehand makes the 100 checked below proof that loading a row sets it.
    setReal (p(), "texMix", 30.0f);
    openFully();

    clickCentre (rowOf (3));
    EXPECT_EQ (drawer->currentIndex(), 3);
    EXPECT_EQ (p().texPresetName, "Crushed Velvet");
    EXPECT_FLOAT_EQ (realValue (p(), "texMix"), 100.0f);
    EXPECT_TRUE (drawer->isOpen());

    // The double-click has to load the row as well as close the drawer, since no single click came
    // before it here.
    click (rowOf (5).getCentre(), {}, 2);
    EXPECT_EQ (drawer->currentIndex(), 5);
    EXPECT_FALSE (drawer->isOpen());

    // Closed: the drawer lets clicks through to the page.
    EXPECT_FALSE (drawer->hitTest (100, 100));
}

TEST_F (DrawerRig, TextureSaveAsksBeforeReplacingTaggedOrLegacyFiles)
{
    makeTexture();
    openFully();

    clickCentre (drawer->layout().save);
    ASSERT_EQ (drawer->dialog(), lm::EnginePresetDrawer::DialogMode::save);
    EXPECT_TRUE (drawer->typedName().isEmpty());   // a factory preset is current
    // The blanks around the name are cut off before the file is named and the preset selected,
    // while the one inside is kept.
    type ("  Warm Pad  ");
    drawer->keyPressed (kReturn);
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_TRUE (textureFile ("Warm Pad [TEXTURE].lmpreset").existsAsFile());
    EXPECT_EQ (drawer->currentName(), "Warm Pad");
    EXPECT_TRUE (drawer->currentIsUser());
    EXPECT_EQ (p().texPresetName, "Warm Pad");
    // Saving in this member switches to the user tab, where the new preset is listed.
    EXPECT_EQ (drawer->tab(), 5);

    // Saving under that name again asks; a click outside keeps the old file.
    const auto before = textureFile ("Warm Pad [TEXTURE].lmpreset").loadFileAsString();
    // With another value in the processor, an overwrite would change the file, so the equal text
    // further down shows that nothing was written.
    setReal (p(), "texSwell", 77.0f);
    clickCentre (drawer->layout().save);
    EXPECT_EQ (drawer->typedName(), "Warm Pad");   // the current user preset's name
    drawer->keyPressed (kReturn);
    EXPECT_TRUE (drawer->isAskingToOverwrite());
    type ("xyz");   // ignored while asking
    drawer->keyPressed (kBackspace);
    EXPECT_EQ (drawer->typedName(), "Warm Pad");
    // The point (5, 5) is outside the dialog's box. While the dialog is up, such a click cancels
    // it and goes no further.
    click ({ 5, 5 });
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_EQ (textureFile ("Warm Pad [TEXTURE].lmpreset").loadFileAsString(), before);

    // A legacy untagged file counts as existing too; OVERWRITE replaces it.
    textureFile ("Old.lmpreset").replaceWithText ("<TexturePreset presetName=\"Old\" texSwell=\"1.0\"/>");
    // The file was written behind the drawer's back, so the names are read again before it can
    // count as existing.
    drawer->reloadUserNames();
    drawer->openSaveDialog();
    drawer->setTypedName ("Old");
    drawer->commitDialog();
    ASSERT_TRUE (drawer->isAskingToOverwrite());
    clickCentre (drawer->dialogRects().confirm);
    EXPECT_FALSE (drawer->isDialogOpen());
    // The new value 77 is found in the untagged file itself, so the old name on disk is reused and
    // not left behind with its former content.
    EXPECT_TRUE (textureFile ("Old.lmpreset").loadFileAsString().contains ("77"));
    // The replaced preset also becomes the current one, as after a plain save.
    EXPECT_EQ (drawer->currentName(), "Old");
}

TEST_F (DrawerRig, RefusedOrFailedNamesKeepTheDialogOpenWithAMessage)
{
    makeTexture();
    openFully();

    struct Case
    {
        juce::String name;
        juce::String title;
    };
    // Blanks alone are reported as a missing name, while a path step or a leading dot is a name
    // that is not allowed. In each case the dialog stays open with a message, so the user can
    // correct the name.
    for (const auto& c : { Case { "   ", "NAME NEEDED" }, Case { "../escape", "NAME NOT ALLOWED" },
                           Case { ".hidden", "NAME NOT ALLOWED" } })
    {
        drawer->openSaveDialog();
        drawer->setTypedName (c.name);
        drawer->commitDialog();
        EXPECT_TRUE (drawer->isDialogOpen()) << c.name;
        EXPECT_TRUE (drawer->dialogMessage().isNotEmpty()) << c.name;
        EXPECT_TRUE (tips[tips.size() - 1].startsWith (c.title)) << c.name;
        // Closes the dialog so that the next case starts with a new one and no leftover message.
        drawer->cancelDialog();
    }
    EXPECT_TRUE (p().texturePresetStore.getUserPresetNames().isEmpty());
    // One folder above Texture is where "../escape" would have landed if it had been used as a
    // path.
    EXPECT_FALSE (lm::presetsRoot().getChildFile ("escape [TEXTURE].lmpreset").exists());

    // A store that cannot write: the dialog stays, the current preset is kept.
    auto cfg = lm::textureDrawerConfig();
    lm::bindStore (cfg, p().texturePresetStore);
    // Set after bindStore, this replaces the real save with one that fails, so the name is
    // accepted and only the writing goes wrong.
    cfg.saveUser = [] (const juce::String&) { return false; };
    finish (std::move (cfg), [this] (const juce::String& n, bool) { p().texPresetName = n; });
    drawer->openSaveDialog();
    drawer->setTypedName ("Nope");
    drawer->commitDialog();
    EXPECT_TRUE (drawer->isDialogOpen());
    EXPECT_TRUE (tips[tips.size() - 1].startsWith ("SAVE FAILED"));
    // The rebuilt drawer starts on entry 0 and must still be there, as a failed save selects
    // nothing.
    EXPECT_EQ (drawer->currentIndex(), 0);
}

TEST_F (DrawerRig, TextureRenameFollowsTheCurrentPresetAndItsStar)
{
    makeTexture();
    // Sorted after the factory presets, these are entries 20, 21 and 22.
    saveTexture ({ "Alpha", "Beta", "Gamma" });
    openFully();
    drawer->applyEntry (21);   // Beta
    lmToggleEngineFav ("TEXTURE", "Beta");

    clickCentre (drawer->layout().rename);
    ASSERT_EQ (drawer->dialog(), lm::EnginePresetDrawer::DialogMode::rename);
    EXPECT_EQ (drawer->typedName(), "Beta");
    EXPECT_TRUE (drawer->isTypedNameSelected());   // typing replaces the old name
    // The first letter replaces the selected "Beta" and the second is added after it. The End key
    // then leaves the text as it is, and "lu" completes "Zulu".
    type ("Zu");
    EXPECT_EQ (drawer->typedName(), "Zu");
    drawer->keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    type ("lu");
    drawer->keyPressed (kReturn);
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_EQ (drawer->currentName(), "Zulu");
    // Without "Beta" the list is Alpha 20, Gamma 21, Zulu 22, so the current preset moved from 21
    // to 22 with its new name. The star moves too, because favourites are kept by name.
    EXPECT_EQ (drawer->currentIndex(), 22);
    EXPECT_EQ (p().texPresetName, "Zulu");
    EXPECT_TRUE (lmIsEngineFav ("TEXTURE", "Zulu"));
    EXPECT_FALSE (lmIsEngineFav ("TEXTURE", "Beta"));

    // Renaming another preset keeps the selection on the same preset, wherever it moves.
    drawer->openRenameDialog ("Alpha");
    // Alpha at 20 turns into Omega at 21, and Gamma drops to 20. The selection has to be found
    // again by name after such a change, as an index kept from before may point at a neighbour.
    drawer->setTypedName ("Omega");
    drawer->commitDialog();
    EXPECT_EQ (drawer->currentName(), "Zulu");
    EXPECT_EQ (drawer->currentIndex(), 22);
    EXPECT_EQ (p().texturePresetStore.getUserPresetNames(), juce::StringArray ({ "Gamma", "Omega", "Zulu" }));

    // Its own name again changes nothing and closes; onto another name it asks.
    drawer->openRenameDialog ("Zulu");
    // The name is unchanged, so the file it would clash with is its own and no question is asked.
    drawer->commitDialog();
    EXPECT_FALSE (drawer->isDialogOpen());
    drawer->openRenameDialog ("Zulu");
    drawer->setTypedName ("Gamma");
    drawer->commitDialog();
    EXPECT_TRUE (drawer->isAskingToOverwrite());
    // The first commit only raised the question; this one confirms it. Zulu takes Gamma's place,
    // which leaves two presets, and the selection follows to the new name.
    drawer->commitDialog();
    EXPECT_EQ (p().texturePresetStore.getUserPresetNames(), juce::StringArray ({ "Gamma", "Omega" }));
    EXPECT_EQ (drawer->currentName(), "Gamma");

    // Factory presets and unknown names open no rename.
    drawer->applyEntry (4);
    // Without an argument the dialog is for the current preset, which is factory entry 4 here, and
    // "Baritone" is a factory name given directly. Neither may open it.
    drawer->openRenameDialog();
    drawer->openRenameDialog ("Baritone");
    EXPECT_FALSE (drawer->isDialogOpen());
}

TEST_F (DrawerRig, TextureDeleteMovesBackAndRowMenuDeleteKeepsTheCurrentPreset)
{
    makeTexture();
    saveTexture ({ "A", "B", "C" });
    openFully();

    drawer->applyEntry (20);   // A
    // With entry 20 removed the drawer steps back to 19, the last factory preset, and really loads
    // it, so the processor's name changes too.
    clickCentre (drawer->layout().del);
    EXPECT_FALSE (textureFile ("A [TEXTURE].lmpreset").exists());
    EXPECT_EQ (drawer->currentIndex(), 19);
    EXPECT_EQ (p().texPresetName, "Sub Drop");

    // DELETE on a factory entry does nothing.
    clickCentre (drawer->layout().del);
    EXPECT_EQ (p().texturePresetStore.getUserPresetNames().size(), 2);

    // The row menu deletes another preset: the current one stays current
    // although its index moves.
    lm::setMenuPresenter ([] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> cb) { cb (3); });
    // The presenter just installed answers each menu at once with 3, the id of "Delete", so a
    // right click on a row deletes it. The user tab brings those rows into view.
    drawer->setTab (5);
    drawer->applyEntry (21);   // C
    // B sits at 20 and C at 21. Once B is gone, C moves to 20 and has to stay selected there.
    clickCentre (rowOf (20), juce::ModifierKeys::rightButtonModifier);   // B's menu, "Delete"
    EXPECT_EQ (p().texturePresetStore.getUserPresetNames(), juce::StringArray ({ "C" }));
    EXPECT_EQ (drawer->currentName(), "C");
    EXPECT_EQ (drawer->currentIndex(), 20);

    // Deleting the current one through the menu clamps and applies nothing.
    p().texPresetName = "C";
    clickCentre (rowOf (20), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (drawer->currentIndex(), 19);
    EXPECT_EQ (p().texPresetName, "C");
}

TEST_F (DrawerRig, UnreadableUserPresetChangesNothingAndSaysSo)
{
    makeTexture();
    // "Broken" is listed by its file name even though its content cannot be read, and sorts before
    // "Good": they are entries 20 and 21.
    saveTexture ({ "Good" });
    textureFile ("Broken [TEXTURE].lmpreset").replaceWithText ("<<< not xml");
    drawer->reloadUserNames();
    openFully();
    drawer->applyEntry (21);   // Good
    // A value that differs from the saved preset would be lost if a failed load reset or partly
    // changed the parameters.
    setReal (p(), "texSwell", 12.0f);
    drawer->setTab (5);

    clickCentre (rowOf (20));   // Broken
    EXPECT_EQ (drawer->currentName(), "Good");
    EXPECT_EQ (p().texPresetName, "Good");
    EXPECT_FLOAT_EQ (realValue (p(), "texSwell"), 12.0f);
    EXPECT_TRUE (tips[tips.size() - 1].startsWith ("PRESET NOT LOADED"));
}

TEST_F (DrawerRig, StarsScrollWheelAndThumb)
{
    makeTexture();
    saveTexture ({ "u01", "u02", "u03", "u04", "u05", "u06", "u07", "u08", "u09", "u10", "u11", "u12" });
    openFully();

    auto L = drawer->layout();
    EXPECT_EQ (L.entryCount, 32);
    // The 32 rows of 19 are 608 high and the list shows 152 of them, exactly 8 rows, which leaves
    // 456 to scroll. A ninth row is laid out because one more can peep in when the scroll position
    // is not a multiple of 19.
    EXPECT_EQ (L.maxScroll, 32 * 19 - 152);
    EXPECT_EQ (L.rows, 9);
    EXPECT_TRUE (L.rowRects[8].isEmpty());   // the ninth row lies just below the list

    // The thumb: a click at the bottom of the track scrolls to the end, at the top to 0.
    click ({ (int) L.scrollTrack.getCentreX(), (int) L.scrollTrack.getBottom() - 1 });
    EXPECT_EQ (drawer->scroll(), 456);
    click ({ (int) L.scrollTrack.getCentreX(), (int) L.scrollTrack.getY() });
    EXPECT_EQ (drawer->scroll(), 0);

    // A notch scrolls one row; a trackpad 90 px per unit, carrying fractions.
    const auto inside = lmtest::mouseEvent (*drawer, 200.0f, 150.0f);
    // The fourth field tells a trackpad's smooth movement from a wheel's notch. A notch moves by
    // one row of 19, and a negative value scrolls down the list.
    juce::MouseWheelDetails notch { 0.0f, -1.0f, false, false, false };
    drawer->mouseWheelMove (inside, notch);
    EXPECT_EQ (drawer->scroll(), 19);
    // Each move is 0.105 x 90 = 9.45 pixels. The first scrolls 9 and keeps 0.45; the second makes
    // 9.90, scrolls 9 and keeps 0.90. The total is 18, not a rounded 19.
    juce::MouseWheelDetails smooth { 0.0f, -0.105f, false, true, false };
    drawer->mouseWheelMove (inside, smooth);
    drawer->mouseWheelMove (inside, smooth);
    EXPECT_EQ (drawer->scroll(), 19 + 18);   // 9.45 + 9.45 = 18.9 pixels
    drawer->setTab (1);
    EXPECT_EQ (drawer->scroll(), 0);   // a tab starts at the top

    // A star toggles the favourite without loading the row.
    drawer->setTab (0);
    // A layout is a snapshot, so it is taken again after the tab and the scroll position have
    // changed. With tab 0 unscrolled, row 2 is entry 2, "Deep Jet".
    L = drawer->layout();
    clickCentre (L.starRects[2]);
    EXPECT_TRUE (lmIsEngineFav ("TEXTURE", "Deep Jet"));
    EXPECT_EQ (drawer->currentIndex(), 0);
    drawer->setTab (6);
    EXPECT_EQ (namesOf (*drawer, drawer->filteredEntries()), juce::StringArray ({ "Deep Jet" }));

    // Eight entries: no scroll bar, and clicks there reach the rows.
    drawer->setTab (5);
    p().texturePresetStore.remove ("u01");
    p().texturePresetStore.remove ("u02");
    p().texturePresetStore.remove ("u03");
    p().texturePresetStore.remove ("u04");
    drawer->reloadUserNames();
    // Eight rows of 19 are 152, the list's own height, so there is nothing left to scroll.
    EXPECT_EQ (drawer->layout().maxScroll, 0);
}

TEST_F (DrawerRig, ImportRevealAndTheHeldResult)
{
    makeTexture();
    saveTexture ({ "M" });
    drawer->applyEntry (20);   // M
    openFully();

    auto source = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("import-src");
    source.deleteRecursively();
    source.createDirectory();
    auto a = source.getChildFile ("A [TEXTURE].lmpreset");
    a.replaceWithText ("<TexturePreset presetName=\"A\"/>");

    // Answers the file dialog at once with one file, so the whole import runs inside the click on
    // IMPORT.
    lm::setImportChooser ([a] (const juce::String&, const juce::File&, const juce::String&,
                               std::function<void (const juce::Array<juce::File>&)> cb) { cb ({ a }); });
    // The clock is held still, so the result's hold time starts at 50000 and runs out only when
    // the test moves the clock on.
    lmtest::ScopedUiClock clock (50000.0);
    clickCentre (drawer->layout().import);
    EXPECT_EQ (p().texturePresetStore.getUserPresetNames(), juce::StringArray ({ "A", "M" }));
    EXPECT_EQ (drawer->currentName(), "M");   // found again by name
    // "A" sorts before "M", so the import pushes the current preset from 20 to 21.
    EXPECT_EQ (drawer->currentIndex(), 21);
    EXPECT_EQ (tips[tips.size() - 1], "PRESET IMPORTED: 1 preset was added to this engine's list.");

    // The next mouse moves keep the result for a few seconds, then the help returns.
    drawer->mouseMove (lmtest::mouseEvent (*drawer, 200.0f, 150.0f));
    EXPECT_TRUE (tips[tips.size() - 1].startsWith ("PRESET IMPORTED"));
    clock.advance (5000.0);
    // By now 5000 ms have gone by, which is longer than the hold, so the same kind of movement
    // over the list brings the usual help back.
    drawer->mouseMove (lmtest::mouseEvent (*drawer, 200.0f, 151.0f));
    EXPECT_TRUE (tips[tips.size() - 1].startsWith ("PRESET LIST"));

    clickCentre (drawer->layout().folder);
    ASSERT_EQ (launched().size(), 1u);
    EXPECT_EQ (launched()[0], juce::StringArray (juce::String ("xdg-open"), p().texturePresetStore.getDir().getFullPathName()));
    source.deleteRecursively();
}

// Checks who gets a click or key: first the dialog, then the drawer, then whatever lies beneath.
// An outside click is used up by the topmost of the two and does not close both.
TEST_F (DrawerRig, DialogTakesClicksFirstAndAnOutsideClickClosesOnlyTheDrawer)
{
    makeTexture();
    openFully();
    drawer->openSaveDialog();
    type ("Keep");
    const auto box = drawer->dialogBox();
    // The centre of the box lies on no button, and it must not be mistaken for a click outside,
    // which would cancel.
    click (box.getCentre());   // inside the box: nothing
    EXPECT_TRUE (drawer->isDialogOpen());
    EXPECT_TRUE (drawer->hitTest (1, 1));
    clickCentre (drawer->dialogRects().cancel);
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_TRUE (p().texturePresetStore.getUserPresetNames().isEmpty());

    drawer->keyPressed (typed ('x'));   // no dialog: keys are not taken
    // Returning false lets the key travel on to other components, so an open drawer without a
    // dialog does not swallow keyboard shortcuts.
    EXPECT_FALSE (drawer->keyPressed (typed ('x')));

    // The drawer's box ends at (342, 304), so this point is well outside it but still within the
    // component, which takes clicks over its whole area while open.
    click ({ 600, 600 });   // outside the drawer box
    EXPECT_FALSE (drawer->isOpen());
    EXPECT_EQ (drawer->currentIndex(), 0);

    // Hiding the page closes both at once.
    openFully();
    drawer->openSaveDialog();
    // Unlike an ordinary close, this one leaves nothing to animate: the value is 0 at once, with
    // no tick needed.
    drawer->closeFromOutside();
    EXPECT_FALSE (drawer->isOpen());
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_EQ (drawer->animation(), 0.0f);
}

TEST_F (DrawerRig, AnimationStepsAndContentFadesInLate)
{
    makeTexture();
    drawer->open();
    int ticks = 0;
    // Five ticks reach 0.90, and the sixth would give 1.08 and stops at 1. Up to the third tick,
    // at 0.54, the content must stay hidden. The limit of 20 ends the loop should the animation
    // stand still.
    while (drawer->animation() < 1.0f && ticks < 20)
    {
        drawer->tick();
        ++ticks;
        if (drawer->animation() < 0.7f)
        {
            EXPECT_FALSE (drawer->layout().contentShown) << drawer->animation();
        }
    }
    EXPECT_EQ (ticks, 6);   // 0.18 per tick
    EXPECT_TRUE (drawer->layout().contentShown);
}

//==============================================================================
TEST_F (DrawerRig, DelayTypingSaveOverwriteAndLoad)
{
    makeDelay();
    openFully();

    clickCentre (drawer->layout().save);
    type ("abcdefghijklmnopqrstuvwxyz0123");   // 30 typed, 28 kept
    EXPECT_EQ (drawer->typedName(), "abcdefghijklmnopqrstuvwxyz01");
    // Two more presses than there are characters: Backspace on an empty name does nothing.
    for (int i = 0; i < 30; ++i)
        drawer->keyPressed (kBackspace);
    EXPECT_TRUE (drawer->typedName().isEmpty());
    // Here a name of blanks closes the dialog silently, whereas the TEXTURE member keeps it open
    // and asks for a name.
    type ("   ");
    drawer->keyPressed (kReturn);   // blanks only: closes, saves nothing
    EXPECT_FALSE (drawer->isDialogOpen());

    setReal (p(), "feedback", 63.0f);
    const int tabBefore = drawer->tab();
    drawer->openSaveDialog();
    type ("My Echo");
    drawer->keyPressed (kReturn);
    EXPECT_TRUE (p().delayPresetStore.exists ("My Echo"));
    EXPECT_EQ (p().delayPresetName, "My Echo");
    EXPECT_TRUE ((bool) p().apvts.state.getProperty ("delayUserActive"));
    EXPECT_EQ (drawer->tab(), tabBefore);   // saving leaves the tab alone

    setReal (p(), "feedback", 20.0f);
    drawer->openSaveDialog();
    // "My Echo" is the current user preset, yet this member's dialog starts empty, where TEXTURE
    // would offer the current name.
    EXPECT_TRUE (drawer->typedName().isEmpty());
    type ("My Echo");
    drawer->keyPressed (kReturn);
    EXPECT_TRUE (drawer->isAskingToOverwrite());
    drawer->keyPressed (kReturn);   // Return overwrites
    EXPECT_FALSE (drawer->isDialogOpen());

    // Load: a factory row, then the user row.
    drawer->setTab (0);
    clickCentre (rowOf (1));
    EXPECT_EQ (p().delayPresetName, "Slapback");
    EXPECT_FALSE ((bool) p().apvts.state.getProperty ("delayUserActive"));
    drawer->setTab (5);
    clickCentre (rowOf (20));
    EXPECT_EQ (p().delayPresetName, "My Echo");
    // The 20 comes from the overwrite, as the first save had stored 63. The factory preset loaded
    // in between makes sure the file was really read.
    EXPECT_FLOAT_EQ (realValue (p(), "feedback"), 20.0f);
    EXPECT_TRUE (drawer->isOpen());   // a single click leaves it open
}

TEST_F (DrawerRig, DelayArrowsStayInTheirGroupAndOpeningJumpsToTheCurrentTab)
{
    makeDelay();
    for (auto* n : { "One", "Two" })
        ASSERT_TRUE (p().delayPresetStore.save (n));
    drawer->reloadUserNames();

    // "Halo" belongs to the Ambient category, so opening switches from whatever tab was showing to
    // the one that lists it.
    drawer->selectByName ("Halo");
    EXPECT_EQ (drawer->currentIndex(), 12);
    drawer->open();
    EXPECT_EQ (drawer->tab(), 2);   // Ambient
    EXPECT_EQ (drawer->scroll(), 0);
    drawer->close();

    drawer->applyEntry (0);
    // Going back from entry 0 wraps to a factory preset, although entries 20 and 21 exist. In
    // TEXTURE the same step would reach the last user preset.
    drawer->prev();
    EXPECT_EQ (p().delayPresetName, "Resonant Chamber");
    drawer->next();
    EXPECT_EQ (p().delayPresetName, "Default");

    drawer->applyEntry (21);   // Two, the last user preset
    // From 21 the next step wraps to 20, the first user preset, and not to entry 0.
    drawer->next();
    EXPECT_EQ (p().delayPresetName, "One");
    drawer->prev();
    EXPECT_EQ (p().delayPresetName, "Two");
    drawer->open();
    // The current preset is now one of the user's, so the drawer opens on their tab.
    EXPECT_EQ (drawer->tab(), 5);
}

TEST_F (DrawerRig, DelayRenameDeleteAndTheCaseOnlyClash)
{
    makeDelay();
    // Two names that differ only in case, which are separate files where the file system tells
    // case apart, as the test expects.
    for (auto* n : { "Echo", "echo", "Other" })
        ASSERT_TRUE (p().delayPresetStore.save (n));
    drawer->reloadUserNames();
    openFully();
    // The position is looked up instead of written down, so the test does not depend on how the
    // two spellings are sorted.
    drawer->applyEntry (20 + drawer->userPresetNames().indexOf ("Echo"));

    // The rename dialog starts with the name, and typing adds to it.
    drawer->openRenameDialog();
    EXPECT_FALSE (drawer->isTypedNameSelected());
    type ("!");
    EXPECT_EQ (drawer->typedName(), "Echo!");
    drawer->cancelDialog();

    // A case-only new name while that other file exists asks first.
    drawer->openRenameDialog();
    drawer->setTypedName ("echo");
    drawer->commitDialog();
    EXPECT_TRUE (drawer->isAskingToOverwrite());
    // Cancelling the question leaves both files in place, and the next rename starts again from
    // "Echo".
    drawer->cancelDialog();

    // Renaming the current preset: the bar follows the new name.
    lmToggleEngineFav ("DELAY", "Echo");
    drawer->openRenameDialog();
    drawer->setTypedName ("Far Echo");
    drawer->commitDialog();
    EXPECT_EQ (drawer->currentName(), "Far Echo");
    EXPECT_EQ (p().delayPresetName, "Far Echo");
    EXPECT_TRUE (lmIsEngineFav ("DELAY", "Far Echo"));

    // DELETE removes the file, keeps the favourite key and loads nothing.
    setReal (p(), "feedback", 44.0f);
    // Where TEXTURE steps back and loads a neighbour, this member leaves both the sound and the
    // shown name alone, so the feedback stays at 44 and the name outlives its file.
    clickCentre (drawer->layout().del);
    EXPECT_FALSE (p().delayPresetStore.exists ("Far Echo"));
    EXPECT_TRUE (lmIsEngineFav ("DELAY", "Far Echo"));
    EXPECT_FLOAT_EQ (realValue (p(), "feedback"), 44.0f);
    EXPECT_EQ (p().delayPresetName, "Far Echo");

    // The row menu offers rename for user rows, and renames through the dialog.
    lm::setMenuPresenter ([] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> cb) { cb (2); });
    drawer->setTab (5);
    // A ctrl-click opens the row menu just as the right button does. The installed presenter
    // answers 2, which is "Rename...", and the dialog takes the clicked row's name, not the
    // current preset's.
    clickCentre (rowOf (20 + drawer->userPresetNames().indexOf ("Other")), juce::ModifierKeys::ctrlModifier);
    ASSERT_EQ (drawer->dialog(), lm::EnginePresetDrawer::DialogMode::rename);
    EXPECT_EQ (drawer->typedName(), "Other");
}

//==============================================================================
TEST_F (DrawerRig, HarmonicListsPlacementArrowsAndThePageHeaderOverTheOpenDrawer)
{
    lm::presetsRoot().getChildFile ("Harmonic").deleteRecursively();
    auto cfg = lm::harmonicDrawerConfig();
    lm::bindStore (cfg, p().harmonicPresetStore);
    cfg.applyFactory = [this] (int i) { p().applyHarmonicPreset (i); return true; };
    cfg.applyUser = [this] (const juce::String& n) { return p().harmonicPresetStore.load (n); };
    finish (std::move (cfg), [this] (const juce::String& n, bool) { p().harmPresetName = n; });

    drawer->setTab (1);
    // The tab keeps the order of the factory list and does not sort by name.
    EXPECT_EQ (namesOf (*drawer, drawer->filteredEntries()),
               juce::StringArray ({ "Soft Choir", "Vocal Air", "Hymn", "Ghost Vowel", "Cloud Bank" }));
    for (int t = 1; t <= 4; ++t)
    {
        drawer->setTab (t);
        EXPECT_FALSE (drawer->filteredEntries().contains (0)) << t;   // "Default" has no category
    }

    // The wanted x is held between 8 and the width less 328, which is a box of 320 and a margin of
    // 8. At width 600 the upper limit is 272, so 400 comes down to 272 and 2 goes up to 8.
    EXPECT_EQ (lm::harmonicDrawerOrigin (400, 600), juce::Point<int> (272, 43));
    EXPECT_EQ (lm::harmonicDrawerOrigin (2, 600), juce::Point<int> (8, 43));

    for (auto* n : { "H1", "H2", "H3" })
        ASSERT_TRUE (p().harmonicPresetStore.save (n));
    drawer->reloadUserNames();
    drawer->applyEntry (0);
    // With three user presets there are 23 entries, so stepping back from 0 gives 22. This
    // member's arrows cover the whole list, as TEXTURE's do.
    drawer->prev();
    EXPECT_EQ (drawer->currentIndex(), 22);
    EXPECT_EQ (p().harmPresetName, "H3");
    drawer->next();
    EXPECT_EQ (drawer->currentIndex(), 0);

    // The header's arrows keep their clicks while the drawer is open.
    drawer->setOrigin (lm::harmonicDrawerOrigin (20, 620));
    // The area ends at y = 43, just where the drawer's box begins. A point inside it, (30, 20), is
    // left to the page, while one elsewhere, such as (30, 400), is still caught so that it can
    // close the drawer.
    drawer->setPassThroughAreas (juce::Array<juce::Rectangle<int>> { juce::Rectangle<int> (20, 13, 200, 30) });
    openFully();
    EXPECT_FALSE (drawer->hitTest (30, 20));
    EXPECT_TRUE (drawer->hitTest (30, 400));
    drawer->mouseMove (lmtest::mouseEvent (*drawer, 200.0f, 150.0f));
    EXPECT_EQ (tips[tips.size() - 1],
               "PRESET LIST: Harmonic presets. Click one to load it; click anywhere outside the list to close it.");
}

TEST_F (DrawerRig, MoodAndChopBanksShareOneDrawer)
{
    for (auto* folder : { "Mood", "Chop" })
        lm::presetsRoot().getChildFile (folder).deleteRecursively();
    ASSERT_TRUE (p().moodPresetStore.save ("Mood Mine"));
    ASSERT_TRUE (p().chopPresetStore.save ("Chop A"));
    ASSERT_TRUE (p().chopPresetStore.save ("Chop B"));

    // Makes a bank's config together with the store that belongs to it. Applying is a stub that
    // reports success, because this test looks at lists, stars and folders and not at the sound.
    auto bank = [this] (bool chop)
    {
        auto cfg = lm::moodChopDrawerConfig (chop);
        lm::bindStore (cfg, chop ? p().chopPresetStore : p().moodPresetStore);
        cfg.applyFactory = [] (int) { return true; };
        cfg.applyUser = [] (const juce::String&) { return true; };
        return cfg;
    };
    finish (bank (false), {});
    EXPECT_EQ (drawer->userPresetNames(), juce::StringArray ({ "Mood Mine" }));
    drawer->applyEntry (20);

    // Swaps the bank in the same drawer and names the entry to select in the new list: 21 is the
    // second user preset, "Chop B". The old bank's selection, 20, must not carry over.
    drawer->setConfig (bank (true), 21);
    EXPECT_EQ (drawer->userPresetNames(), juce::StringArray ({ "Chop A", "Chop B" }));
    EXPECT_EQ (drawer->currentName(), "Chop B");
    EXPECT_EQ (drawer->nameAt (0), juce::String (lm::kChopFactoryNames[0]));

    // Stars and the folder follow the bank.
    openFully();
    drawer->setTab (5);
    // On the user tab row 0 is entry 20, "Chop A". Its star has to be stored under CHOP, as
    // favourites are kept apart for each engine.
    clickCentre (drawer->layout().starRects[0]);
    EXPECT_TRUE (lmIsEngineFav ("CHOP", "Chop A"));
    EXPECT_FALSE (lmIsEngineFav ("MOOD", "Chop A"));
    clickCentre (drawer->layout().folder);
    ASSERT_EQ (launched().size(), 1u);
    // Item 0 of a launch is the program and item 1 the folder.
    EXPECT_EQ (launched()[0][1], p().chopPresetStore.getDir().getFullPathName());
}

TEST_F (DrawerRig, DelayStarImportAndReveal)
{
    makeDelay();
    openFully();
    drawer->setTab (0);

    // On tab 0 the second row is entry 1. The layout is taken again for the second click, which
    // has to remove the star once more.
    clickCentre (drawer->layout().starRects[1]);
    EXPECT_TRUE (lmIsEngineFav ("DELAY", "Slapback"));
    clickCentre (drawer->layout().starRects[1]);
    EXPECT_FALSE (lmIsEngineFav ("DELAY", "Slapback"));

    auto source = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("import-delay");
    source.deleteRecursively();
    source.createDirectory();
    auto echo = source.getChildFile ("Tape Loop [DELAY].lmpreset");
    echo.replaceWithText ("<DelayPreset presetName=\"Tape Loop\" feedback=\"55.0\"/>");
    auto texture = source.getChildFile ("Fog [TEXTURE].lmpreset");
    texture.replaceWithText ("<TexturePreset presetName=\"Fog\"/>");

    // Offers one matching and one foreign file each time IMPORT is clicked. The good one is
    // copied, but the message speaks only of the refused one.
    lm::setImportChooser ([&] (const juce::String&, const juce::File&, const juce::String&,
                               std::function<void (const juce::Array<juce::File>&)> cb) { cb ({ echo, texture }); });
    clickCentre (drawer->layout().import);
    // The "[DELAY]" tag belongs to the file's name and is not part of the name in the list.
    EXPECT_EQ (p().delayPresetStore.getUserPresetNames(), juce::StringArray ({ "Tape Loop" }));
    EXPECT_EQ (drawer->userPresetNames(), juce::StringArray ({ "Tape Loop" }));
    EXPECT_TRUE (tips[tips.size() - 1].startsWith ("WRONG ENGINE: Fog [TEXTURE] is for TEXTURE"));

    clickCentre (drawer->layout().import);   // again: a second copy under " (2)"
    EXPECT_TRUE (p().delayPresetStore.getDir().getChildFile ("Tape Loop [DELAY] (2).lmpreset").existsAsFile());

    clickCentre (drawer->layout().folder);
    ASSERT_EQ (launched().size(), 1u);
    EXPECT_EQ (launched()[0], juce::StringArray (juce::String ("xdg-open"), p().delayPresetStore.getDir().getFullPathName()));
    source.deleteRecursively();
}

TEST_F (DrawerRig, LayoutPlacesTheFamilyAndTheCompactBarDrawer)
{
    const auto fB = inter (11.0f, true);
    // Button widths follow their text, so the expected positions are worked out from the same
    // font, rounded up to whole pixels, and not written as fixed numbers.
    const int wS = (int) std::ceil (fB.getStringWidthFloat ("SAVE"));
    const int wD = (int) std::ceil (fB.getStringWidthFloat ("DELETE"));

    // TEXTURE, box at (22, 72).
    makeTexture();
    drawer->setAnimation (1.0f);
    auto L = drawer->layout();
    const int wI = (int) std::ceil (fB.getStringWidthFloat ("IMPORT"));
    EXPECT_EQ (L.box, juce::Rectangle<int> (22, 72, 320, 232));
    // Tabs and list both start 32 below the top of the box, at 104, and a tab is 20 high, so tab 3
    // is at 104 + 60 = 164.
    EXPECT_EQ (L.tabs[3], juce::Rectangle<int> (22, 164, 104, 20));
    EXPECT_EQ (L.list, juce::Rectangle<int> (132, 104, 206, 152));
    EXPECT_EQ (L.rowRects[1], juce::Rectangle<int> (134, 123, 200, 19));
    EXPECT_EQ (L.starRects[1], juce::Rectangle<int> (296, 124, 16, 16));
    EXPECT_EQ (L.save, juce::Rectangle<int> (34, 273, wS, 16));
    // DELETE starts 14 after SAVE, 34 + wS + 14, and the name 14 after DELETE.
    EXPECT_EQ (L.del.getX(), wS + 48);
    EXPECT_EQ (L.nameX, wS + wD + 62);
    // IMPORT is set from the right: it ends 12 before the box's edge at 342, and the folder's area
    // starts 26 to the left of it and 2 higher.
    EXPECT_EQ (L.import, juce::Rectangle<int> (330 - wI, 273, wI, 16));
    EXPECT_EQ (L.folder, juce::Rectangle<int> (304 - wI, 271, 21, 20));

    // MOOD/CHOP, box at (0, 30) inside its bar.
    auto cfg = lm::moodChopDrawerConfig (false);
    // Nine names bring the list to 29 entries, more than the 8 rows that fit, so there is a scroll
    // track to check. No store is bound here.
    cfg.userNames = [] { return juce::StringArray ({ "a", "b", "c", "d", "e", "f", "g", "h", "i" }); };
    finish (std::move (cfg), {});
    drawer->setOrigin ({ 0, 30 });
    drawer->setAnimation (1.0f);
    L = drawer->layout();
    // In this drawer IMPORT is set smaller and in another weight than SAVE and DELETE, so it needs
    // its own measurement.
    const int wI9 = (int) std::ceil (inter (9.0f, false).getStringWidthFloat ("IMPORT"));
    EXPECT_EQ (L.box, juce::Rectangle<int> (0, 30, 310, 232));
    EXPECT_EQ (L.tabs[0], juce::Rectangle<int> (0, 62, 92, 20));
    EXPECT_EQ (L.list, juce::Rectangle<int> (98, 62, 208, 152));
    EXPECT_EQ (L.rowRects[0], juce::Rectangle<int> (100, 62, 202, 19));
    EXPECT_EQ (L.starRects[0], juce::Rectangle<int> (264, 63, 16, 16));
    // The track is wider than the space beside the rows: it runs from 296 to 313, over the last 6
    // pixels of a row that ends at 302 and past the box's edge at 310.
    EXPECT_EQ (L.scrollTrack, juce::Rectangle<float> (296.0f, 62.0f, 17.0f, 152.0f));
    EXPECT_EQ (L.save, juce::Rectangle<int> (12, 231, wS, 16));
    // The gaps are 12 here, where the TEXTURE drawer has 14.
    EXPECT_EQ (L.del.getX(), wS + 24);
    EXPECT_EQ (L.nameX, wS + wD + 36);
    EXPECT_EQ (L.import, juce::Rectangle<int> (298 - wI9, 231, wI9, 16));
    EXPECT_EQ (L.folder.getPosition(), juce::Point<int> (290 - wI9 - 18, 229));
}

TEST_F (DrawerRig, TheOpenDrawersPictureFollowsWhatItShows)
{
    makeTexture();
    openFully();
    auto paint = [this] { return lmtest::renderComponent (*drawer, 620, 620, 1.0f, juce::Colours::black); };
    const auto first = paint();
    // Painting twice without a change must give the same picture, otherwise the differences
    // counted below would prove nothing.
    EXPECT_EQ (lmtest::differingPixels (first, paint()), 0);

    // A star set elsewhere (another editor, the row menu) shows at the next paint.
    lmToggleEngineFav ("TEXTURE", "Deep Jet");
    const auto starred = paint();
    const auto star = drawer->layout().starRects[2];
    // Only the star's own square is compared, so the change has to be in the row for "Deep Jet",
    // entry 2. The drawer was not told about it and must look up the favourites while painting.
    EXPECT_GT (lmtest::differingPixels (first.getClippedImage (star), starred.getClippedImage (star)), 10);

    // Sets the hovered row directly, without a mouse move, so the difference comes from the row's
    // highlight and not from a tip.
    drawer->hoverRow = 4;
    EXPECT_GT (lmtest::differingPixels (starred, paint()), 100);
}
