/*
 * Runs the Diffusion preset bank against a live processor, the preferences file and the preset
 * folder on disk. Tests fill the bank either by saving the current sound, where checkSave picks a
 * slot for writeSlot to fill, or by placing files or old preference keys and then calling
 * loadUserBankFromDisk. Results are read back from the bank's slots, the processor's parameters
 * and preset name, and the file names in the folder. One combined index covers both kinds of
 * preset: 0 to 19 are factory rows and 20 plus the slot number is a user slot, so 23 means slot 3.
 */
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "presets/LibraryPaths.h"
#include "presets/engine/DiffusionPresetBank.h"
#include "presets/engine/EnginePrefs.h"

#include <memory>

namespace
{
using lmtest::realValue;
using lmtest::setReal;

// Gives a test its own processor and bank over an emptied folder and preferences file. The bank is
// built on the processor, so the processor must exist first and outlive it.
class DiffusionBankTest : public ::testing::Test
{
protected:
    // Disk state is cleared before the processor and bank are built, so neither can pick up
    // presets, favourites or flags left by an earlier test. The preferences are released before
    // their file is deleted, so the next lmPrefs() call starts without it.
    void SetUp() override
    {
        dir().deleteRecursively();
        lmReleasePrefs();
        lm::enginePrefsFileLocation().deleteFile();
        // These flags last as long as the process, not the test. Without the reset, work done once
        // by an earlier test, such as the favourite key fix, would be skipped here.
        lm::detail::resetPrefsOnceFlags();
        lm::detail::resetDiffusionOnceFlag();
        processor = std::make_unique<LarkmoorAudioProcessor>();
        bank = std::make_unique<DiffusionPresetBank> (*processor);
    }

    void TearDown() override
    {
        // The bank goes before the processor it works on. Both go before the deletions below, so
        // whatever their destruction might write is removed as well.
        bank.reset();
        processor.reset();
        lmReleasePrefs();
        lm::enginePrefsFileLocation().deleteFile();
        dir().deleteRecursively();
    }

    static juce::File dir() { return lm::presetsRoot().getChildFile ("Diffusion"); }

    // Directory listings come in no promised order, so names are sorted to allow whole-array
    // comparison. The sort respects case: capitals come before small letters, which is why "usr
    // 03" is expected after "Two".
    static juce::StringArray files()
    {
        juce::StringArray names;
        for (auto& f : dir().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    // The attributes go into the XML as given, so the caller supplies the quotes. The function
    // returns void because ASSERT_TRUE needs that; a failed write leaves this helper but does not
    // stop the calling test.
    static void writeFile (const juce::String& fileName, const juce::String& attributes,
                           const char* root = "DiffusionPreset")
    {
        dir().createDirectory();
        ASSERT_TRUE (dir().getChildFile (fileName).replaceWithText ("<" + juce::String (root) + " " + attributes + "/>"));
    }

    // Saves the current sound under `name` as the dialog's first press would.
    bool save (const juce::String& name)
    {
        // checkSave sets the slot only this function's writeSlot call then uses. A taken name, a
        // refused name or a full bank all give false before anything is written.
        int slot = -1;
        if (bank->checkSave (name, slot) != DiffusionPresetBank::SaveCheck::writeNew)
            return false;
        return bank->writeSlot (slot, name, bank->captureCurrentValues());
    }

    LarkmoorAudioProcessor& p() { return *processor; }
    std::unique_ptr<LarkmoorAudioProcessor> processor;
    std::unique_ptr<DiffusionPresetBank> bank;
};

TEST_F (DiffusionBankTest, SavedSlotsBecomeFilesAndComeBack)
{
    // Parameters are set in their own units, while the file holds fractions: size 80 is written as
    // 0.8 and rain 30 as 0.3. The mode is written as its plain number.
    setReal (p(), "diffSize", 80.0f);
    setReal (p(), "diffMode", 1.0f);
    setReal (p(), "diffRain", 30.0f);
    ASSERT_TRUE (save ("Wide Open"));   // a factory name is no clash: only user slots count

    EXPECT_EQ (bank->currentCombined(), 20);
    EXPECT_EQ (p().diffPresetName, "Wide Open");
    EXPECT_EQ (files(), juce::StringArray ("Wide Open [DIFFUSION].lmpreset"));

    auto e = juce::parseXML (dir().getChildFile ("Wide Open [DIFFUSION].lmpreset"));
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getTagName(), "DiffusionPreset");
    juce::StringArray attributes;
    for (int i = 0; i < e->getNumAttributes(); ++i)
        attributes.add (e->getAttributeName (i));
    // Array comparison depends on order, so this fixes both the set of attributes and their
    // sequence in the file. Freeze is not among them.
    EXPECT_EQ (attributes, juce::StringArray ({ "presetName", "shape", "size", "pre", "decay", "damp", "mix", "density",
                                                "drift", "hold", "release", "drive", "surge", "sense", "dark", "field",
                                                "rain", "lofi", "mode" }));
    EXPECT_EQ (e->getStringAttribute ("mode"), "1");
    EXPECT_NEAR (e->getDoubleAttribute ("size"), 0.8, 1e-6);
    EXPECT_NEAR (e->getDoubleAttribute ("density"), 0.54, 1e-6);
    EXPECT_NEAR (e->getDoubleAttribute ("rain"), 0.3, 1e-6);

    // The slot and the factory row share one favourite key.
    lmToggleEngineFav ("DIFFUSION", "Wide Open");
    // Filter 6 lists starred entries. "Wide Open" is factory row 1 and also slot 0, so a single
    // toggle brings up both 1 and 20.
    EXPECT_EQ (bank->filteredIndices (6), juce::Array<int> ({ 1, 20 }));

    // A second bank reads the folder back into slot 0 and can load it.
    DiffusionPresetBank again (p());
    again.loadUserBankFromDisk();
    EXPECT_TRUE (again.slots[0].used);
    EXPECT_EQ (again.getUserSlotDisplayName (0), "Wide Open");
    // Size and freeze are moved away first, so the values below can only come from the load.
    // Freeze is not stored in the file, yet loading a preset still switches it off.
    setReal (p(), "diffSize", 10.0f);
    setReal (p(), "diffFreeze", 1.0f);
    again.loadCombinedPreset (20);
    EXPECT_NEAR (realValue (p(), "diffSize"), 80.0f, 0.01f);
    EXPECT_EQ (realValue (p(), "diffMode"), 1.0f);
    EXPECT_EQ (realValue (p(), "diffFreeze"), 0.0f);
}

TEST_F (DiffusionBankTest, FactoryLoadSetsTheFieldAndClearsFreeze)
{
    // Mode, field, rain and freeze start at values row 0 must change, so a control the load forgot
    // would show up.
    setReal (p(), "diffMode", 0.0f);
    setReal (p(), "diffFieldMix", 10.0f);
    setReal (p(), "diffRain", 50.0f);
    setReal (p(), "diffFreeze", 1.0f);
    bank->loadCombinedPreset (0);
    EXPECT_EQ (realValue (p(), "diffMode"), 2.0f);
    EXPECT_EQ (realValue (p(), "diffFieldMix"), 100.0f);
    EXPECT_EQ (realValue (p(), "diffRain"), 0.0f);
    EXPECT_EQ (realValue (p(), "diffLofi"), 0.0f);
    EXPECT_EQ (realValue (p(), "diffFreeze"), 0.0f);
    // The narrow tolerance makes sure the half is kept and not rounded to a whole number.
    EXPECT_NEAR (realValue (p(), "diffHold"), 20.5f, 1e-4f);
    EXPECT_EQ (p().diffPresetName, "Default");

    bank->loadCombinedPreset (8);
    EXPECT_EQ (p().diffPresetName, "Cathedral");
    EXPECT_EQ (bank->currentFactory, 8);
    // Index 20 is slot 0, which holds nothing yet, and 84 is 20 + 64, one past the last slot. Both
    // must leave the earlier selection's name in place.
    bank->loadCombinedPreset (20);    // an empty slot: nothing
    bank->loadCombinedPreset (84);
    EXPECT_EQ (p().diffPresetName, "Cathedral");

    // Stepping wraps over the factory rows and the filled slots.
    bank->loadCombinedPreset (19);
    // With no slot filled, the cycle has just the 20 factory rows: one step up from 19 gives 0,
    // and one step down from 0 gives 19.
    bank->cyclePreset (1);
    EXPECT_EQ (bank->currentFactory, 0);
    bank->cyclePreset (-1);
    EXPECT_EQ (bank->currentFactory, 19);
}

TEST_F (DiffusionBankTest, OverwriteOfferedByDisplayNameIgnoringCase)
{
    for (auto* name : { "One", "Two" })
        ASSERT_TRUE (save (name));
    ASSERT_TRUE (bank->writeSlot (2, "USR 03", bank->captureCurrentValues()));   // shows as USR 03
    // A used slot without a name shows one made from its number plus one, so slot 2 still reads
    // "USR 03". The clash check must go by this shown name, since the stored one is empty.
    bank->slots[2].name = {};
    bank->saveUserBankToDisk();

    int slot = -1;
    EXPECT_EQ (bank->checkSave ("usr 03", slot), DiffusionPresetBank::SaveCheck::askOverwrite);
    EXPECT_EQ (slot, 2);
    ASSERT_TRUE (bank->writeSlot (slot, "usr 03", bank->captureCurrentValues()));
    EXPECT_EQ (bank->getUserSlotDisplayName (2), "usr 03");
    EXPECT_EQ (files(), juce::StringArray ({ "One [DIFFUSION].lmpreset", "Two [DIFFUSION].lmpreset",
                                             "usr 03 [DIFFUSION].lmpreset" }));

    // A blank name and a name containing a path are turned down before any slot is chosen.
    EXPECT_EQ (bank->checkSave ("  ", slot), DiffusionPresetBank::SaveCheck::refused);
    EXPECT_EQ (bank->checkSave ("../x", slot), DiffusionPresetBank::SaveCheck::refused);
    // writeSlot checks for clashes itself, so a caller that skips checkSave still cannot give two
    // slots names that differ only in case.
    EXPECT_FALSE (bank->writeSlot (5, "two", bank->captureCurrentValues()));   // would share Two's file

    // Slots 0 to 2 are already in use, so marking 3 to 63 leaves none free. No files are needed,
    // because the check looks at the slots in memory.
    for (int s = 3; s < DiffusionPresetBank::numSlots; ++s)
        bank->slots[(size_t) s].used = true;
    EXPECT_EQ (bank->checkSave ("Brand New", slot), DiffusionPresetBank::SaveCheck::bankFull);
}

TEST_F (DiffusionBankTest, DeleteKeepsSlotNumbersAndRewritesTheFolder)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (save ("P" + juce::String (i)));
    bank->slots[4].name = {};   // an unnamed fifth slot
    bank->saveUserBankToDisk();
    // Still five files: the save replaced P4's file with one named after the slot's shown name and
    // did not leave both.
    ASSERT_EQ (files().size(), 5);

    // Combined index 23 is slot 3, holding P3. Deletion acts on the current selection, so the load
    // has to come first.
    bank->loadCombinedPreset (23);
    bank->deleteCurrentUserPreset();   // slot 3
    EXPECT_EQ (bank->currentSlot, -1);
    EXPECT_FALSE (bank->userActive);
    EXPECT_EQ (files(), juce::StringArray ({ "P0 [DIFFUSION].lmpreset", "P1 [DIFFUSION].lmpreset",
                                             "P2 [DIFFUSION].lmpreset", "USR 05 [DIFFUSION].lmpreset" }));
    // Filter 5 lists the user slots. Index 23 is gone but 24 stays 24, so later slots do not move
    // down to fill the gap.
    EXPECT_EQ (bank->filteredIndices (5), juce::Array<int> ({ 20, 21, 22, 24 }));
    EXPECT_EQ (bank->presetNameForCombined (24), "USR 05");
    EXPECT_EQ (bank->initialDialogName (-1), "USR 04");   // the first empty slot's name
}

TEST_F (DiffusionBankTest, RenameNeverLetsTwoSlotsShareAFile)
{
    ASSERT_TRUE (save ("Hall"));
    ASSERT_TRUE (save ("Room"));
    lmToggleEngineFav ("DIFFUSION", "Room");
    // Slot 1 is made current so that renaming it must also update the processor's preset name.
    bank->loadCombinedPreset (21);

    using R = DiffusionPresetBank::RenameResult;
    // Without the third argument a clash is only reported, and both slots stay as they were.
    EXPECT_EQ (bank->renameSlot (1, "hall"), R::clash);
    EXPECT_EQ (bank->getUserSlotDisplayName (1), "Room");
    EXPECT_EQ (bank->renameSlot (1, "Room"), R::unchanged);
    EXPECT_EQ (bank->renameSlot (1, "../Room"), R::refused);
    EXPECT_EQ (bank->renameSlot (7, "Empty"), R::refused);

    // A letter-case change of its own name is fine and leaves one file.
    EXPECT_EQ (bank->renameSlot (1, "ROOM"), R::renamed);
    EXPECT_EQ (p().diffPresetName, "ROOM");
    // The star moves to the new key and the old key is dropped. Favourite keys respect case, so
    // "Room" and "ROOM" are two different keys.
    EXPECT_TRUE (lmIsEngineFav ("DIFFUSION", "ROOM"));
    EXPECT_FALSE (lmIsEngineFav ("DIFFUSION", "Room"));
    EXPECT_EQ (files(), juce::StringArray ({ "Hall [DIFFUSION].lmpreset", "ROOM [DIFFUSION].lmpreset" }));

    // Confirmed, the clash replaces the other slot.
    EXPECT_EQ (bank->renameSlot (1, "hall", true), R::renamed);
    EXPECT_FALSE (bank->slots[0].used);
    EXPECT_EQ (files(), juce::StringArray ("hall [DIFFUSION].lmpreset"));
}

TEST_F (DiffusionBankTest, ReadingSkipsBadFilesAndTakesNamesSafely)
{
    writeFile ("Hall [DIFFUSION].lmpreset", "presetName=\"\" size=\"0.7\" mode=\"2\"");
    // With no presetName attribute the name comes from the file name, here "[x]". The file also
    // lacks the usual tag, which the later save adds.
    writeFile ("[x].lmpreset", "shape=\"0.1\"");
    // This size is far outside the 0 to 1 fractions the bank writes, and the next file's decay is
    // not a number. Either one rejects the whole file, not just the attribute.
    writeFile ("Big [DIFFUSION].lmpreset", "presetName=\"Big\" size=\"2000000\"");
    writeFile ("NaN [DIFFUSION].lmpreset", "presetName=\"NaN\" decay=\"nan\"");
    // A presetName holding a path is not used. The preset is still read, under the name taken from
    // its file.
    writeFile ("Escape [DIFFUSION].lmpreset", "presetName=\"../../escape\" size=\"0.2\"");
    writeFile ("Other.lmpreset", "presetName=\"Other\"", "TexturePreset");
    writeFile ("hall2 [DIFFUSION].lmpreset", "presetName=\"HALL\"");   // same name as Hall, ignoring case
    ASSERT_TRUE (dir().getChildFile ("Broken [DIFFUSION].lmpreset").replaceWithText ("<<<"));

    bank->loadUserBankFromDisk();
    juce::StringArray names;
    for (int s = 0; s < DiffusionPresetBank::numSlots; ++s)
        if (bank->slots[(size_t) s].used)
            names.add (bank->getUserSlotDisplayName (s));
    // '[' sorts after capital letters, so "[x]" lands in slot 2 and Hall in slot 1, the slot
    // checked below.
    EXPECT_EQ (names, juce::StringArray ({ "Escape", "Hall", "[x]" }));   // by path, ignoring case

    EXPECT_NEAR (bank->slots[1].size, 0.7f, 1e-6f);
    EXPECT_EQ (bank->slots[1].mode, 2);
    EXPECT_NEAR (bank->slots[1].decay, 0.5f, 1e-6f);   // absent: the fresh slot's value

    // Writing the bank keeps every file it did not read, and writes nothing outside its folder.
    bank->saveUserBankToDisk();
    // From the Diffusion folder, "../../escape" climbs two levels, so both the presets root and
    // its parent are checked.
    EXPECT_FALSE (lm::presetsRoot().getChildFile ("escape [DIFFUSION].lmpreset").exists());
    EXPECT_FALSE (lm::presetsRoot().getParentDirectory().getChildFile ("escape [DIFFUSION].lmpreset").exists());
    for (auto* kept : { "Big [DIFFUSION].lmpreset", "NaN [DIFFUSION].lmpreset", "Other.lmpreset",
                        "hall2 [DIFFUSION].lmpreset", "Broken [DIFFUSION].lmpreset" })
        EXPECT_TRUE (dir().getChildFile (kept).existsAsFile()) << kept;
    EXPECT_FALSE (dir().getChildFile ("[x].lmpreset").exists());   // replaced by its tagged file
    EXPECT_TRUE (dir().getChildFile ("[x] [DIFFUSION].lmpreset").existsAsFile());
}

TEST_F (DiffusionBankTest, AtMostSixtyFourSlotsAndSkippedFilesSurviveAWrite)
{
    // Padding to two digits makes name order match number order; otherwise F10 would come before
    // F2. Slot n therefore holds Fn, and the 64 slots end at F63.
    for (int i = 0; i < 70; ++i)
    {
        const auto name = "F" + juce::String (i).paddedLeft ('0', 2);
        writeFile (name + " [DIFFUSION].lmpreset", "presetName=\"" + name + "\"");
    }
    bank->loadUserBankFromDisk();
    EXPECT_TRUE (bank->slots[63].used);
    EXPECT_EQ (bank->getUserSlotDisplayName (63), "F63");

    bank->deleteUserPreset (0);
    // Deleting rewrites the folder from the slots, but the bank knows only 64 of the 70 files.
    // Cleaning up must remove just files it has read, giving 70 - 1 = 69.
    EXPECT_EQ (files().size(), 69);   // F00 gone; F64..F69 were never read and stay
    EXPECT_TRUE (dir().getChildFile ("F69 [DIFFUSION].lmpreset").existsAsFile());
}

TEST_F (DiffusionBankTest, ASlotNeverOverwritesAFileTheBankDidNotRead)
{
    // This file sits at the exact path a slot named "Mine" would use, but its root element belongs
    // to another kind of preset.
    writeFile ("Mine [DIFFUSION].lmpreset", "presetName=\"Mine\" size=\"0.9\"", "ChopPreset");
    ASSERT_TRUE (save ("Mine"));
    // The bank steps aside to a numbered file name. The "(2)" stays in the file name and does not
    // reach the slot's shown name.
    EXPECT_EQ (files(), juce::StringArray ({ "Mine [DIFFUSION] (2).lmpreset", "Mine [DIFFUSION].lmpreset" }));
    EXPECT_EQ (juce::parseXML (dir().getChildFile ("Mine [DIFFUSION].lmpreset"))->getTagName(), "ChopPreset");

    // The bank still reads its own file back under the slot's name.
    DiffusionPresetBank again (p());
    again.loadUserBankFromDisk();
    EXPECT_EQ (again.getUserSlotDisplayName (0), "Mine");
}

TEST_F (DiffusionBankTest, LegacyBankMigratesOnceIntoFiles)
{
    auto* prefs = lmPrefs();
    // Old keys carry the slot number and a field name. The filled flag alone decides whether a
    // slot counts: slot 3 has only the flag and migrates as "USR 04", while slot 5 has only a name
    // and is ignored.
    prefs->setValue ("diffUsr_0_filled", true);
    prefs->setValue ("diffUsr_0_name", "Old Hall");
    prefs->setValue ("diffUsr_0_size", 0.9);
    prefs->setValue ("diffUsr_0_mode", 1);
    prefs->setValue ("diffUsr_3_filled", true);
    prefs->setValue ("diffUsr_5_name", "not filled");

    bank->loadUserBankFromDisk();
    EXPECT_TRUE (bank->slots[0].used);
    EXPECT_TRUE (bank->slots[3].used);
    EXPECT_FALSE (bank->slots[5].used);
    EXPECT_NEAR (bank->slots[0].size, 0.9f, 1e-6f);
    EXPECT_EQ (bank->slots[0].mode, 1);
    EXPECT_EQ (files(), juce::StringArray ({ "Old Hall [DIFFUSION].lmpreset", "USR 04 [DIFFUSION].lmpreset" }));
    EXPECT_TRUE (lmPrefs()->getBoolValue ("diffUsrMigratedToFiles"));

    // Once done, an empty folder stays empty.
    dir().deleteRecursively();
    // Migration must not bring back presets whose files were deleted afterwards.
    DiffusionPresetBank again (p());
    again.loadUserBankFromDisk();
    EXPECT_FALSE (again.slots[0].used);
    EXPECT_TRUE (files().isEmpty());
}

TEST_F (DiffusionBankTest, OldFavouriteKeysAreFixedOncePerProcess)
{
    // The factory name has a capital O, so a star stored under this spelling would not be found.
    // Loading the bank moves it to the right key.
    lmPrefs()->setValue ("fav_DIFFUSION_Wide open", true);
    bank->loadUserBankFromDisk();
    EXPECT_TRUE (lmIsEngineFav ("DIFFUSION", "Wide Open"));
    EXPECT_FALSE (lmPrefs()->containsKey ("fav_DIFFUSION_Wide open"));
    EXPECT_TRUE (lmPrefs()->getBoolValue ("favDiffCaseFix_v1"));

    // The flag keeps a later old-style key where it is.
    lm::detail::resetDiffusionOnceFlag();
    lmPrefs()->setValue ("fav_DIFFUSION_Stone nave", true);
    bank->loadUserBankFromDisk();
    EXPECT_TRUE (lmPrefs()->containsKey ("fav_DIFFUSION_Stone nave"));
    EXPECT_FALSE (lmIsEngineFav ("DIFFUSION", "Stone Nave"));
}

TEST_F (DiffusionBankTest, SelectionFollowsThePresetName)
{
    ASSERT_TRUE (save ("Cathedral"));   // a slot may carry a factory name
    // Another row is selected first, so the sync has something to change.
    bank->loadCombinedPreset (3);

    p().diffPresetName = "Cathedral";
    bank->syncSelectionFromName();
    EXPECT_EQ (bank->currentFactory, 8);    // the factory name wins
    EXPECT_EQ (bank->currentSlot, -1);

    bank->slots[0].name = "Mine";
    p().diffPresetName = "Mine";
    bank->syncSelectionFromName();
    EXPECT_TRUE (bank->userActive);
    EXPECT_EQ (bank->currentCombined(), 20);
    EXPECT_TRUE (bank->selectionSynced);
    // With a slot selected, the dialog offers that slot's own name, not the name of the first
    // empty slot.
    EXPECT_EQ (bank->initialDialogName (-1), "Mine");
}
}
