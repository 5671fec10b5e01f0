/*
 * Drives the diffusion preset drawer through its mouse handlers and layout rectangles, then checks
 * the bank, the processor, the stars and the files on disk. Most tests use a rig that builds
 * processor, binding and page, while the test itself decides when makeDrawer() adds the drawer. A
 * click goes to the drawer, which acts on the page's bank, and the bank on the parameters and the
 * preset folder. Bank and drawer number user presets differently: the bank uses 20 plus the slot,
 * the drawer 20 plus the position among the filled slots. Prefs and folder outlive a test, so the
 * rig and the editor test reset them before and after.
 */
#include <gtest/gtest.h>

#include "support/FakePlatform.h"

#include "presets/LibraryPaths.h"
#include "presets/engine/EnginePrefs.h"
#include "presets/engine/EnginePresetImport.h"
#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/drawers/DrawerActions.h"
#include "ui/drawers/EngineDrawerConfigs.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/look/MenuPresenter.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"

#include <iostream>
#include <memory>

// The DIFFUSION member of the drawer family over the page's 64-slot bank, in
// the test HOME: loading rows, the save dialog and its text field, the row
// menu, DELETE, stars, IMPORT and the folder, and the editor's hosting.

namespace
{
// Counts what the host hears of one parameter.
struct DrawerHostEar : juce::AudioProcessorParameter::Listener
{
    // Listens from construction to destruction, so the parameter must outlive the ear. A local in
    // a test body is gone before TearDown() destroys the processor.
    explicit DrawerHostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~DrawerHostEar() override { parameter.removeListener (this); }
    // A value change outside an open gesture is a stray: begin, value, end leaves strays at 0,
    // while a value before the begin or after the end adds 1.
    void parameterValueChanged (int, float) override { strays += open ? 0 : 1; }
    void parameterGestureChanged (int, bool starting) override
    {
        (starting ? begins : ends) += 1;
        open = starting;
    }
    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, strays = 0;
    bool open = false;
};

juce::File diffusionFolder() { return lm::presetsRoot().getChildFile ("Diffusion"); }

// Puts the disk and the process back to a first start. The prefs are released and the once-only
// flags cleared before the files go, so that state kept in memory does not outlive the files it
// came from.
void resetPrefsAndFolder()
{
    lmReleasePrefs();
    lm::detail::resetPrefsOnceFlags();
    lm::detail::resetDiffusionOnceFlag();
    lm::enginePrefsFileLocation().deleteFile();
    diffusionFolder().deleteRecursively();
}

// The directory scan promises no order, so the names are sorted, case-sensitively, to let tests
// compare whole lists. A folder that does not exist gives an empty list.
juce::StringArray filesInFolder()
{
    juce::StringArray names;
    for (auto& f : diffusionFolder().findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

// The page on a processor with its drawer wired as the editor wires it.
class DiffusionDrawerRig : public ::testing::Test
{
protected:
    // Built from the bottom up: the binding refers to the processor and the context it fills is
    // handed to the page. No drawer exists yet, which lets a test fill the bank first and see what
    // a new drawer reads from it.
    void SetUp() override
    {
        resetPrefsAndFolder();
        processor = std::make_unique<LarkmoorAudioProcessor>();
        binding = std::make_unique<lm::ProcessorBinding> (*processor);
        page = std::make_unique<lm::DiffusionFieldUI>();
        lm::DiffusionContext c;
        binding->fillDiffusionContext (c);
        page->isWindowFocused = [] { return true; };
        page->setContext (c);
        page->setSize (620, 620);
        desktop = std::make_unique<lmtest::FakePlatform>();
    }

    // Takes things down from the top: the drawer uses the page's bank and its look for the name
    // field, so it has to go before the page, and the page before the binding and processor behind
    // it.
    void TearDown() override
    {
        drawer.reset();
        page.reset();
        binding.reset();
        processor.reset();
        desktop.reset();
        // Both hooks are global and tests install lambdas that capture their own locals by
        // reference. Clearing them keeps a later test from calling into a stack frame that is
        // gone.
        lm::setImportChooser ({});
        lm::setMenuPresenter ({});
        resetPrefsAndFolder();
    }

    DiffusionPresetBank& bank() { return *page->presetBank(); }

    // Needs the page's context to be set, since the config is bound to the page's bank. The
    // current entry is converted from the bank's numbering by diffusionEntryOf(), because the two
    // differ as soon as there is a gap between filled slots.
    void makeDrawer()
    {
        auto cfg = lm::diffusionDrawerConfig();
        lm::bindDiffusionBank (cfg, bank());
        cfg.nameFieldLook = &page->diffMenuLaf;
        drawer = std::make_unique<lm::EnginePresetDrawer> (cfg);
        drawer->onHoverTip = [this] (const juce::String& t, const juce::String& b) { tips.add (t + ": " + b); };
        drawer->keepsForPage = [this] (juce::Point<int> p, bool dialog) { return page->keepsPressUnderDrawer (p, dialog); };
        page->addAndMakeVisible (*drawer);
        drawer->setOrigin (page->presetDrawerArea().getTopLeft());
        drawer->setCurrentEntry (lm::diffusionEntryOf (bank(), bank().currentCombined()));
    }

    // Jumps to the end of the opening animation, so that tests of other things need no ticks.
    void openFully()
    {
        drawer->open();
        drawer->setAnimation (1.0f);
    }

    // Fills slots with the current sound under these names (no dialog).
    void fill (std::initializer_list<std::pair<int, const char*>> slots)
    {
        // The values are captured at the call, so a parameter set just before fill() ends up in
        // the slot. A failed write leaves only this helper, as ASSERT does in any function, and
        // the test body goes on.
        for (auto& [slot, name] : slots)
            ASSERT_TRUE (bank().writeSlot (slot, name, bank().captureCurrentValues()));
        // Before makeDrawer() there is nothing to refresh. Afterwards the drawer must be told, as
        // the slots were written behind its back.
        if (drawer != nullptr)
            drawer->reloadUserNames();
    }

    // Calls the handlers directly, so hitTest() is not consulted; that has a test of its own. With
    // clicks at 2 the drawer gets the double-click and the release but no press, so the
    // double-click handler has to do the loading by itself.
    void click (juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        auto e = lmtest::mouseEvent (*drawer, (float) at.x, (float) at.y, mods, clicks);
        if (clicks == 2)
            drawer->mouseDoubleClick (e);
        else
            drawer->mouseDown (e);
        drawer->mouseUp (e);
    }
    void clickCentre (juce::Rectangle<int> r, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // rowOf() gives an empty rectangle for an entry the current tab does not show. Without
        // this check its centre, 0,0, would be clicked and the test would fail somewhere less
        // telling.
        ASSERT_FALSE (r.isEmpty());
        click (r.getCentre(), mods);
    }

    // Takes the drawer's entry number, not the bank's: with only slots 0, 1 and 4 filled, slot 4
    // is entry 22 here and 24 in the bank. Finds only rows now laid out, so the right tab must be
    // set first.
    juce::Rectangle<int> rowOf (int entry) const
    {
        const auto L = drawer->layout();
        for (int r = 0; r < L.rows; ++r)
            if (L.rowEntry[(size_t) r] == entry)
                return L.rowRects[(size_t) r];
        return {};
    }

    // Types into the dialog's field as the keyboard would (its limit applies).
    void typeName (const juce::String& text)
    {
        auto* field = drawer->nameEditor();
        ASSERT_NE (field, nullptr);
        // With everything selected, the insertion replaces the old name instead of adding to it.
        field->selectAll();
        field->insertTextAtCaret (text);
    }

    // The same rectangle serves every question the dialog asks, so a second confirm() in a row
    // answers "OVERWRITE?".
    void confirm() { clickCentre (drawer->dialogRects().confirm); }

    std::unique_ptr<LarkmoorAudioProcessor> processor;
    std::unique_ptr<lm::ProcessorBinding> binding;
    std::unique_ptr<lm::DiffusionFieldUI> page;
    std::unique_ptr<lm::EnginePresetDrawer> drawer;
    std::unique_ptr<lmtest::FakePlatform> desktop;
    juce::StringArray tips;
};
}

TEST (DiffusionDrawerPlace, BelowTheBarKeptInsideThePage)
{
    // The bar's bottom is 16 + 29.6 = 45.6, rounded to 46, and its left 19.4 becomes 19. The cases
    // fit x = page width - 350, at most 19 and at least 8: 369 still gives 19, 368 gives 18, and
    // 300 would be negative and is held at 8.
    const juce::Rectangle<float> bar (19.4f, 16.0f, 430.0f, 29.6f);
    struct Case { int pageWidth; juce::Point<int> origin; };
    const Case cases[] = { { 620, { 19, 46 } }, { 369, { 19, 46 } }, { 368, { 18, 46 } }, { 300, { 8, 46 } } };
    for (auto& c : cases)
        EXPECT_EQ (lm::diffusionDrawerOrigin (bar, c.pageWidth), c.origin) << c.pageWidth;
}

TEST (DiffusionDrawerField, TheNameFieldsMenuOffersWhatTheFieldAllows)
{
    // Each item is written as text, command id in hexadecimal and + or - for enabled, so that one
    // string pins order, ids and state together. The ids are JUCE's standard ones for editing
    // commands.
    lm::TextValueEditor field;
    auto itemsOf = [&field]
    {
        juce::PopupMenu menu;
        field.addPopupMenuItems (menu, nullptr);
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            items.add (item.isSeparator ? juce::String ("--")
                                        : item.text + ":" + juce::String::toHexString (item.itemID) + (item.isEnabled ? "+" : "-"));
        }
        return items.joinIntoString (" ");
    };
    // An empty field can only be pasted into. Text enables Select All, a selection enables Cut and
    // Copy, and read-only takes away the two that would change the text, leaving Copy.
    EXPECT_EQ (itemsOf(), "Cut:1003- Copy:1004- Paste:1005+ -- Select All:1006-");
    field.setText ("Hall", false);
    EXPECT_EQ (itemsOf(), "Cut:1003- Copy:1004- Paste:1005+ -- Select All:1006+");
    field.selectAll();
    EXPECT_EQ (itemsOf(), "Cut:1003+ Copy:1004+ Paste:1005+ -- Select All:1006+");
    field.setReadOnly (true);
    EXPECT_EQ (itemsOf(), "Cut:1003- Copy:1004+ Paste:1005- -- Select All:1006+");
}

TEST_F (DiffusionDrawerRig, OpensEasingOnThePagesTickAndClosesOutsideItsBox)
{
    makeDrawer();
    // The component covers the whole page although its box is only 320 by 232, which is how a
    // press outside the box can reach it and close it.
    EXPECT_EQ (drawer->getBounds(), page->getLocalBounds());
    EXPECT_EQ (drawer->layout().bottom - drawer->origin().y, 232);
    EXPECT_EQ (page->presetDrawerArea(), juce::Rectangle<int> (drawer->origin().x, drawer->origin().y, 320, 232));

    // 0.28 of the distance per 16 ms tick, snapped within 0.001.
    drawer->open();
    drawer->tick();
    EXPECT_NEAR (drawer->animation(), 0.28f, 1e-6f);
    // One tick is already done above. After n ticks 0.72^n of the way is left: about 0.00101 after
    // 21, still too much to snap, and about 0.00073 after 22. The limit of 100 ends the loop if
    // the value never arrives.
    int ticks = 1;
    while (drawer->animation() < 1.0f && ticks < 100)
    {
        drawer->tick();
        ++ticks;
    }
    EXPECT_EQ (ticks, 22);   // 0.72^22 is the first power below 0.001

    // Opening shows the current preset's tab: "Cathedral" is a room.
    bank().loadCombinedPreset (8);
    drawer->setCurrentEntry (8);
    drawer->close();
    drawer->open();
    EXPECT_EQ (drawer->tab(), 1);

    // The point 615,615 is inside the component but beyond the box.
    click (page->getLocalBounds().getBottomRight() - juce::Point<int> (5, 5));
    EXPECT_FALSE (drawer->isOpen());

    // Leaving the page closes drawer and dialog at once.
    openFully();
    drawer->openSaveDialog();
    drawer->closeFromOutside();
    EXPECT_FALSE (drawer->isOpen());
    EXPECT_FALSE (drawer->isDialogOpen());
    // The field is hidden and not destroyed, so nameEditor() can still be used after the close.
    EXPECT_FALSE (drawer->nameEditor()->isVisible());
}

TEST_F (DiffusionDrawerRig, ThePageKeepsItsBarAndBarsButtons)
{
    makeDrawer();
    // Holds the UI time still while the page is painted and its rectangles are read.
    lmtest::ScopedUiClock clock (1'000'000.0);
    lmtest::renderComponent (*page, 620, 620, 1.0f);   // stores the bar's and the BARS' rectangles
    openFully();
    const auto name = page->presetHits.name.getCentre();
    const auto bars = page->screen.lengthButtons[1].getCentre().toInt();
    ASSERT_FALSE (page->presetHits.name.isEmpty());

    // A false hitTest() makes JUCE offer the press to what lies beneath, here the page. If the
    // drawer took it, the name box could not act as a toggle while the drawer is open.
    EXPECT_FALSE (drawer->hitTest (name.x, name.y));   // the page toggles the drawer itself
    EXPECT_FALSE (drawer->hitTest (bars.x, bars.y));
    EXPECT_TRUE (drawer->hitTest (600, 600));          // elsewhere: a click that closes the drawer

    drawer->openSaveDialog();
    EXPECT_TRUE (drawer->hitTest (name.x, name.y));    // under the dialog only BARS stay live
    EXPECT_FALSE (drawer->hitTest (bars.x, bars.y));
}

TEST_F (DiffusionDrawerRig, ARowLoadsAsOneHostGesturePerParameter)
{
    makeDrawer();
    openFully();
    // Attached before the click, since an ear hears nothing of earlier changes.
    DrawerHostEar size (lmtest::param (*processor, "diffSize"));
    DrawerHostEar mode (lmtest::param (*processor, "diffMode"));

    clickCentre (rowOf (8));   // Cathedral
    EXPECT_EQ (processor->diffPresetName, "Cathedral");
    EXPECT_EQ (bank().currentCombined(), 8);
    EXPECT_EQ (drawer->currentIndex(), 8);
    EXPECT_NEAR (lmtest::param (*processor, "diffSize").getValue(), 1.0f, 1e-6f);
    EXPECT_NEAR (lmtest::realValue (*processor, "diffMode"), 0.0f, 1e-6f);
    for (auto* ear : { &size, &mode })
    {
        EXPECT_EQ (ear->begins, 1);
        EXPECT_EQ (ear->ends, 1);
        EXPECT_EQ (ear->strays, 0);
    }
    // A single click leaves the drawer open for trying further rows; closing is left to the
    // double-click below.
    EXPECT_TRUE (drawer->isOpen());

    // A user slot loads its values; a double-click loads and closes.
    lmtest::setReal (*processor, "diffRain", 40.0f);
    fill ({ { 3, "Rainy" } });
    // Loading a factory preset brings diffRain to 0 first, so that the 0.4 found later can only
    // come from the slot.
    clickCentre (rowOf (0));
    EXPECT_NEAR (lmtest::param (*processor, "diffRain").getValue(), 0.0f, 1e-6f);
    drawer->setTab (5);
    // Slot 3 is the only filled one, so it is the drawer's first user entry, 20, while the bank
    // calls it 20 + 3 = 23.
    click (rowOf (20).getCentre(), juce::ModifierKeys::leftButtonModifier, 2);
    EXPECT_EQ (processor->diffPresetName, "Rainy");
    EXPECT_EQ (bank().currentCombined(), 23);
    EXPECT_NEAR (lmtest::param (*processor, "diffRain").getValue(), 0.4f, 1e-3f);
    EXPECT_FALSE (drawer->isOpen());
}

TEST_F (DiffusionDrawerRig, SaveFillsTheFirstFreeSlotAndAsksBeforeReplacing)
{
    // Leaves slot 1 as the gap that the save has to find.
    fill ({ { 0, "Hall" }, { 2, "Plate Two" } });
    // A factory preset is made current so that the dialog suggests a free slot's name; with a user
    // preset current it would offer that preset's name, as it does further down.
    bank().loadCombinedPreset (5);
    makeDrawer();
    openFully();
    drawer->setTab (2);

    clickCentre (drawer->layout().save);
    ASSERT_TRUE (drawer->isDialogOpen());
    auto* field = drawer->nameEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->isVisible());
    EXPECT_EQ (field->getText(), "USR 02");   // the name the first empty slot would show
    // All six characters are selected, so typing replaces the suggestion.
    EXPECT_EQ (field->getHighlightedRegion().getLength(), 6);
    EXPECT_EQ (field->getBounds().getCentre(), drawer->dialogRects().nameBox.getCentre());

    typeName ("Big Hall with a long tail");   // at most 14 characters
    // Exactly 14 characters, counting the trailing space: the limit cuts the text and does not
    // refuse it.
    EXPECT_EQ (field->getText(), "Big Hall with ");
    typeName ("Big Hall");
    confirm();
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_FALSE (field->isVisible());
    EXPECT_EQ (bank().slots[1].name, "Big Hall");
    // 20 + slot 1. The saved preset becomes the current one in bank, processor and drawer alike.
    EXPECT_EQ (bank().currentCombined(), 21);
    EXPECT_EQ (processor->diffPresetName, "Big Hall");
    EXPECT_EQ (drawer->currentName(), "Big Hall");
    EXPECT_EQ (drawer->tab(), 2);   // the tab stays
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Big Hall [DIFFUSION].lmpreset", "Hall [DIFFUSION].lmpreset",
                                                      "Plate Two [DIFFUSION].lmpreset" }));

    // Another letter case of a user name asks first; cancelling keeps the old slot.
    lmtest::setReal (*processor, "diffDecay", 10.0f);
    drawer->openSaveDialog();
    EXPECT_EQ (drawer->nameEditor()->getText(), "Big Hall");   // the current user preset's
    typeName ("plate two");
    confirm();
    ASSERT_TRUE (drawer->isAskingToOverwrite());
    EXPECT_FALSE (field->isVisible());
    clickCentre (drawer->dialogRects().cancel);
    EXPECT_FALSE (drawer->isDialogOpen());
    // Still in its old spelling: asking the question has not touched the slot.
    EXPECT_EQ (bank().slots[2].name, "Plate Two");

    drawer->openSaveDialog();
    typeName ("plate two");
    confirm();
    confirm();   // OVERWRITE
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_EQ (bank().slots[2].name, "plate two");
    EXPECT_NEAR (bank().slots[2].decay, lmtest::param (*processor, "diffDecay").getValue(), 1e-6f);
    EXPECT_EQ (bank().currentCombined(), 22);
    // Still three: the file of the old spelling has been replaced by one for the new, not left
    // beside it.
    EXPECT_EQ (filesInFolder().size(), 3);

    // A blank name closes without saving.
    drawer->openSaveDialog();
    typeName ("   ");
    confirm();
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_EQ (filesInFolder().size(), 3);
}

TEST_F (DiffusionDrawerRig, RefusedNamesAndAFullBankKeepTheDialogAndSaySo)
{
    makeDrawer();
    openFully();

    drawer->openSaveDialog();
    // Taken as a path from the preset folder this would land one level up, in the presets root,
    // which is where the test looks for the file.
    typeName ("../Outside");
    confirm();
    EXPECT_TRUE (drawer->isDialogOpen());
    EXPECT_TRUE (tips[tips.size() - 1].startsWith ("NAME NOT ALLOWED"));
    EXPECT_FALSE (lm::presetsRoot().getChildFile ("Outside [DIFFUSION].lmpreset").exists());
    drawer->cancelDialog();

    for (int s = 0; s < DiffusionPresetBank::numSlots; ++s)
        bank().slots[(size_t) s].used = true;   // every slot taken (unnamed: USR 01..USR 64)
    drawer->reloadUserNames();
    drawer->openSaveDialog();
    // With no free slot there is no "USR nn" to suggest, so a fixed word is offered. It matches no
    // shown name, hence "BANK FULL" and no question.
    EXPECT_EQ (drawer->nameEditor()->getText(), "PRESET");
    confirm();
    EXPECT_TRUE (drawer->isDialogOpen());
    EXPECT_FALSE (drawer->isAskingToOverwrite());
    EXPECT_TRUE (tips[tips.size() - 1].startsWith ("BANK FULL"));
    EXPECT_TRUE (drawer->dialogMessage().isNotEmpty());

    // A name the bank shows can still replace its slot.
    typeName ("usr 10");
    confirm();
    ASSERT_TRUE (drawer->isAskingToOverwrite());
    confirm();
    // An unnamed slot shows its number counted from 1, so "USR 10" is slot 9, and 20 + 9 = 29 in
    // the bank. Replacing needs no free slot, which is why it works in a full bank.
    EXPECT_EQ (bank().slots[9].name, "usr 10");
    EXPECT_EQ (bank().currentCombined(), 29);
}

TEST_F (DiffusionDrawerRig, RenameThroughTheRowMenuAsksBeforeTakingAnotherSlotsName)
{
    fill ({ { 0, "Hall" }, { 1, "Room" }, { 4, "Cave" } });
    bank().loadCombinedPreset (21);   // Room
    // This toggle sets the star, as the prefs were wiped in SetUp().
    lmToggleEngineFav ("DIFFUSION", "Room");
    makeDrawer();
    openFully();
    drawer->setTab (5);
    EXPECT_TRUE (drawer->layout().rename.isEmpty());   // the footer's name is not a rename button

    int chosen = lm::rowMenuRename;
    // Answers at once with the chosen item, so no menu window opens and the rename dialog is
    // already there when the click returns.
    lm::setMenuPresenter ([&chosen] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> cb) { cb (chosen); });

    clickCentre (rowOf (21), juce::ModifierKeys::rightButtonModifier);   // Room
    ASSERT_EQ (drawer->dialog(), lm::EnginePresetDrawer::DialogMode::rename);
    EXPECT_EQ (drawer->nameEditor()->getText(), "Room");
    typeName ("Big Room");
    confirm();
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_EQ (bank().slots[1].name, "Big Room");
    EXPECT_EQ (processor->diffPresetName, "Big Room");   // it was current
    EXPECT_EQ (drawer->currentName(), "Big Room");
    // Stars are stored by name, so a rename has to carry the star over, or it would stay behind on
    // a name no slot has.
    EXPECT_TRUE (lmIsEngineFav ("DIFFUSION", "Big Room"));
    EXPECT_FALSE (lmIsEngineFav ("DIFFUSION", "Room"));
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Big Room [DIFFUSION].lmpreset", "Cave [DIFFUSION].lmpreset",
                                                      "Hall [DIFFUSION].lmpreset" }));

    // Its own name in other letters: no question.
    clickCentre (rowOf (21), juce::ModifierKeys::rightButtonModifier);
    typeName ("BIG ROOM");
    confirm();
    EXPECT_FALSE (drawer->isDialogOpen());
    EXPECT_EQ (bank().slots[1].name, "BIG ROOM");

    // Another slot's name: "OVERWRITE?", and confirming empties that slot.
    clickCentre (rowOf (22), juce::ModifierKeys::rightButtonModifier);   // Cave
    typeName ("hall");
    confirm();
    ASSERT_TRUE (drawer->isAskingToOverwrite());
    // The other slot is still filled while the question is open; only the second confirm empties
    // it.
    EXPECT_TRUE (bank().slots[0].used);
    confirm();
    EXPECT_FALSE (bank().slots[0].used);
    EXPECT_EQ (bank().slots[4].name, "hall");
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "BIG ROOM [DIFFUSION].lmpreset", "hall [DIFFUSION].lmpreset" }));

    // Factory rows offer no rename.
    drawer->setTab (0);
    // The presenter would still answer rename, so it is up to the drawer that nothing comes of it
    // on a factory row.
    clickCentre (rowOf (3), juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (drawer->isDialogOpen());
}

TEST_F (DiffusionDrawerRig, DeleteLeavesNoPresetCurrentAndStarsFollowDisplayNames)
{
    fill ({ { 0, "Hall" } });
    // Marked before the second fill(). The three files expected below include this slot's, saved
    // under the name it is shown by.
    bank().slots[2].used = true;   // unnamed: USR 03
    fill ({ { 4, "Cave" } });
    makeDrawer();
    openFully();
    drawer->setTab (5);

    // Stars are keyed by the shown name, USR nn included.
    clickCentre (drawer->layout().starRects[1]);
    EXPECT_TRUE (lmIsEngineFav ("DIFFUSION", "USR 03"));
    drawer->setTab (6);
    // Fatal because the next line reads the first element.
    ASSERT_EQ (drawer->filteredEntries().size(), 1);
    EXPECT_EQ (drawer->nameAt (drawer->filteredEntries()[0]), "USR 03");
    drawer->setTab (5);

    // DELETE on a factory preset does nothing.
    drawer->setTab (0);
    // DELETE acts on the current preset, so the factory row is loaded first to make it the target.
    clickCentre (rowOf (2));
    clickCentre (drawer->layout().del);
    EXPECT_EQ (filesInFolder().size(), 3);

    // On the current user preset: the slot empties, the others keep their numbers, none is current.
    drawer->setTab (5);
    clickCentre (rowOf (20));   // Hall, slot 0
    clickCentre (drawer->layout().del);
    EXPECT_FALSE (bank().slots[0].used);
    // -1 stands for no current preset. The bank does not move on to a neighbour, so a second
    // DELETE cannot take another preset by accident.
    EXPECT_EQ (bank().currentCombined(), -1);
    EXPECT_EQ (drawer->currentIndex(), -1);
    EXPECT_EQ (drawer->footerName(), "--");
    EXPECT_EQ (drawer->userPresetNames(), juce::StringArray ({ "USR 03", "Cave" }));
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Cave [DIFFUSION].lmpreset", "USR 03 [DIFFUSION].lmpreset" }));

    // The row menu deletes another slot and leaves the current one alone.
    clickCentre (rowOf (21));   // Cave
    lm::setMenuPresenter ([] (juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)> cb) { cb (lm::rowMenuDelete); });
    clickCentre (rowOf (20), juce::ModifierKeys::rightButtonModifier);   // USR 03
    EXPECT_FALSE (bank().slots[2].used);
    EXPECT_EQ (bank().currentCombined(), 24);
    EXPECT_EQ (drawer->currentName(), "Cave");
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "Cave [DIFFUSION].lmpreset" }));

    // With none current, an arrow starts at the first entry.
    clickCentre (drawer->layout().del);
    drawer->next();
    EXPECT_EQ (drawer->currentIndex(), 0);
}

TEST_F (DiffusionDrawerRig, ImportCopiesIntoTheFolderAndRevealShowsIt)
{
    fill ({ { 0, "Moor" } });
    bank().loadCombinedPreset (20);
    makeDrawer();
    openFully();

    auto outside = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("diffdrawer-import");
    // Clears what an aborted run may have left behind.
    outside.deleteRecursively();
    outside.createDirectory();
    auto fen = outside.getChildFile ("Fen [DIFFUSION].lmpreset");
    // The three files cover a name that agrees with its file, a name that points out of the
    // folder, and a preset of another engine.
    ASSERT_TRUE (fen.replaceWithText ("<DiffusionPreset presetName=\"Fen\" size=\"0.25\" mode=\"1\"/>"));
    // A name inside the file that would leave the folder: the file's own name is taken.
    auto sly = outside.getChildFile ("Sly.lmpreset");
    ASSERT_TRUE (sly.replaceWithText ("<DiffusionPreset presetName=\"../../Escape\" size=\"0.5\"/>"));
    auto texture = outside.getChildFile ("Fog [TEXTURE].lmpreset");
    ASSERT_TRUE (texture.replaceWithText ("<TexturePreset texMix=\"50\"/>"));

    // Hands over all three files in one go, so the refused one must not stop the others from being
    // imported.
    lm::setImportChooser ([&] (const juce::String&, const juce::File&, const juce::String&,
                               std::function<void (const juce::Array<juce::File>&)> cb) { cb ({ fen, sly, texture }); });
    lmtest::ScopedUiClock clock (50000.0);
    clickCentre (drawer->layout().import);

    EXPECT_TRUE (diffusionFolder().getChildFile ("Fen [DIFFUSION].lmpreset").existsAsFile());
    EXPECT_TRUE (diffusionFolder().getChildFile ("Sly.lmpreset").existsAsFile());
    EXPECT_FALSE (diffusionFolder().getChildFile ("Fog [TEXTURE].lmpreset").exists());
    EXPECT_TRUE (tips.joinIntoString ("\n").contains ("WRONG ENGINE: Fog [TEXTURE] is for TEXTURE"));
    EXPECT_EQ (lm::importRootLabel ("DiffusionPreset"), "DIFFUSION");   // named when offered to another engine
    // Read back in path order; the current preset is found again by its name.
    EXPECT_EQ (drawer->userPresetNames(), juce::StringArray ({ "Fen", "Moor", "Sly" }));
    EXPECT_EQ (bank().slots[0].name, "Fen");
    EXPECT_NEAR (bank().slots[0].size, 0.25f, 1e-6f);
    // Moor was slot 0 and therefore 20. Fen now sorts before it, so it sits in slot 1 and the
    // bank's index has to follow to 21, or Fen would be taken for the current preset.
    EXPECT_EQ (bank().currentCombined(), 21);
    EXPECT_EQ (drawer->currentName(), "Moor");

    // The next write keeps every file inside the folder.
    bank().saveUserBankToDisk();
    EXPECT_FALSE (lm::presetsRoot().getChildFile ("Escape [DIFFUSION].lmpreset").exists());
    EXPECT_FALSE (diffusionFolder().getParentDirectory().getParentDirectory().getChildFile ("Escape [DIFFUSION].lmpreset").exists());
    outside.deleteRecursively();

    clickCentre (drawer->layout().folder);
    // Fatal because back() needs at least one recorded launch, which holds the command followed by
    // its arguments.
    ASSERT_FALSE (desktop->launches.empty());
    const juce::StringArray expected { "xdg-open", lmDiffusionDir().getFullPathName() };
    EXPECT_EQ (desktop->launches.back(), expected);
}

TEST (DiffusionDrawerEditor, HostedOverThePageAndFollowingLoads)
{
    // No rig here, as the real editor has to create page and drawer itself, so the test does its
    // own reset at both ends.
    resetPrefsAndFolder();
    {
        LarkmoorAudioProcessor processor;
        auto editor = lmtest::openFocusedEditor (processor);
        lm::DiffusionFieldUI* page = nullptr;
        // The editor hosts the page as a child and the page hosts the drawer in turn, so both are
        // found by walking the children.
        for (auto* c : editor->getChildren())
            if (auto* d = dynamic_cast<lm::DiffusionFieldUI*> (c))
                page = d;
        ASSERT_NE (page, nullptr);
        lm::EnginePresetDrawer* drawer = nullptr;
        for (auto* c : page->getChildren())
            if (auto* d = dynamic_cast<lm::EnginePresetDrawer*> (c))
                drawer = d;
        ASSERT_NE (drawer, nullptr);
        EXPECT_EQ (juce::String (drawer->config().tag), "DIFFUSION");
        EXPECT_EQ (drawer->currentName(), "Default");

        // The name box opens it; the page's arrows move both the bank and the drawer.
        page->drawerOpen = true;
        page->onPresetDrawerToggle();
        EXPECT_TRUE (drawer->isOpen());
        page->cyclePreset (+1);
        EXPECT_EQ (drawer->currentIndex(), 1);
        EXPECT_EQ (processor.diffPresetName, "Wide Open");

        // Saved through the drawer, then a whole-plugin load points both at its name.
        drawer->openSaveDialog();
        drawer->setTypedName ("Big Hall");
        drawer->commitDialog();
        EXPECT_EQ (page->presetName(), "Big Hall");
        processor.diffPresetName = "Cathedral";
        // Only the name was changed, so this call has to look it up and move both bank and drawer
        // to 8.
        editor->refreshAfterPresetLoad();
        EXPECT_EQ (page->presetBank()->currentCombined(), 8);
        EXPECT_EQ (drawer->currentIndex(), 8);

        // The mode colour reaches the drawer.
        lmtest::setReal (processor, "diffMode", 1.0f);
        page->syncFromParams();
        // Compared after repeated painting. The check is that drawer and page agree, not that a
        // certain colour is reached.
        for (int i = 0; i < 60; ++i)
            lmtest::renderComponent (*page, 620, 620, 0.5f);
        EXPECT_EQ (drawer->config().accent, page->accent());

        // Leaving the page closes it.
        editor->setEngineControlsVisible (1, false);
        EXPECT_FALSE (drawer->isOpen());
        // Both must be reset together, or the page would still take the drawer for open.
        EXPECT_FALSE (page->drawerOpen);
    }
    {
        // A second editor reads the saved slot from disk.
        LarkmoorAudioProcessor processor;
        // Nothing is reset between the two blocks, and the first processor is gone, so the name
        // can only come from the file saved above.
        auto editor = lmtest::openFocusedEditor (processor);
        for (auto* c : editor->getChildren())
            if (auto* page = dynamic_cast<lm::DiffusionFieldUI*> (c))
                for (auto* d : page->getChildren())
                    if (auto* drawer = dynamic_cast<lm::EnginePresetDrawer*> (d))
                    {
                        EXPECT_EQ (drawer->userPresetNames(), juce::StringArray ({ "Big Hall" }));
                    }
    }
    resetPrefsAndFolder();
}
