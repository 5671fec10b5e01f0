/*
 * Exercises the starred engine presets, which are kept as string keys in one settings file shared
 * by the process. The tests act through the free functions and then read the XML from disk
 * themselves, which separates what is saved at once from what still waits in memory. A restart is
 * imitated by releasing the shared settings and resetting the once-flags, so that the next access
 * opens the file and runs the MOOD to CHOP copy step again.
 */
#include <gtest/gtest.h>

#include "presets/engine/EnginePrefs.h"

#include <juce_events/juce_events.h>

namespace
{
// Each test starts as a fresh process on a machine whose file is as the test sets it.
class FavouritesTest : public ::testing::Test
{
protected:
    // The release comes first because it writes pending changes; deleting the file before it could
    // let old values reappear.
    void SetUp() override { startProcess(); prefsFile().deleteFile(); }
    void TearDown() override { startProcess(); prefsFile().deleteFile(); }

    static juce::File prefsFile() { return lm::enginePrefsFileLocation(); }

    static void startProcess()
    {
        // Both steps are needed: the release drops the open settings, and the reset lets work
        // guarded to run once per process run again.
        lmReleasePrefs();
        lm::detail::resetPrefsOnceFlags();
    }

    // The keys and values the file on disk holds.
    static juce::StringPairArray onDisk()
    {
        // Key lookup in this container ignores letter case by default, so case sensitivity is
        // tested through lmIsEngineFav. A missing or unreadable file gives an empty result.
        juce::StringPairArray out;
        if (auto xml = juce::parseXML (prefsFile()))
            for (auto* v : xml->getChildWithTagNameIterator ("VALUE"))
                out.set (v->getStringAttribute ("name"), v->getStringAttribute ("val"));
        return out;
    }

    // Writes the same element and attribute names that onDisk reads. Call it before the first
    // lmPrefs of a test, so that opening the settings finds these values.
    static void writeFile (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::XmlElement root ("PROPERTIES");
        for (auto& [k, v] : values)
        {
            auto* e = root.createNewChildElement ("VALUE");
            e->setAttribute ("name", k);
            e->setAttribute ("val", v);
        }
        // The folder may not exist yet on a fresh machine, and writing the file would then fail.
        prefsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (root.writeTo (prefsFile()));
    }
};

TEST_F (FavouritesTest, FileLivesInTheConfigurationFolderAndStartsWithTheSplitFlag)
{
   #if JUCE_LINUX
    EXPECT_EQ (prefsFile(), juce::File ("~/.config/Larkmoor/Larkmoor.settings"));
   #endif
    ASSERT_FALSE (prefsFile().exists());

    // The first access creates the file and saves the split flag, even though there was nothing to
    // copy.
    ASSERT_NE (lmPrefs(), nullptr);
    EXPECT_EQ (lmPrefs(), lmPrefs());   // one shared file

    auto xml = juce::parseXML (prefsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    const auto values = onDisk();
    EXPECT_EQ (values.size(), 1);
    EXPECT_EQ (values["favMoodChopSplit_v1"], "1");
}

TEST_F (FavouritesTest, ToggleWritesAtOnceAndKeysAreCaseSensitive)
{
    EXPECT_EQ (lmFavKey ("TEXTURE", "Warm Pad"), "fav_TEXTURE_Warm Pad");

    lmToggleEngineFav ("TEXTURE", "Warm Pad");
    // Read straight from disk with no release in between, which shows that a toggle does not wait
    // for the delayed save.
    EXPECT_EQ (onDisk()["fav_TEXTURE_Warm Pad"], "1");
    EXPECT_TRUE (lmIsEngineFav ("TEXTURE", "Warm Pad"));
    EXPECT_FALSE (lmIsEngineFav ("TEXTURE", "warm pad"));
    EXPECT_FALSE (lmIsEngineFav ("HARMONIC", "Warm Pad"));

    lmToggleEngineFav ("TEXTURE", "Warm Pad");
    // Switching a star off removes its key instead of storing a 0.
    EXPECT_FALSE (onDisk().containsKey ("fav_TEXTURE_Warm Pad"));
    EXPECT_FALSE (lmIsEngineFav ("TEXTURE", "Warm Pad"));

    // An empty name is ignored, so no key consisting of just the prefix appears.
    lmToggleEngineFav ("TEXTURE", "");
    EXPECT_FALSE (lmPrefs()->containsKey ("fav_TEXTURE_"));
}

TEST_F (FavouritesTest, RenameMovesOnlyAnExistingStar)
{
    lmToggleEngineFav ("DELAY", "Old");
    lmMoveEngineFav ("DELAY", "Old", "New");
    EXPECT_FALSE (onDisk().containsKey ("fav_DELAY_Old"));
    EXPECT_EQ (onDisk()["fav_DELAY_New"], "1");

    // An unstarred preset touches nothing; a star already on the new name stays.
    lmMoveEngineFav ("DELAY", "Plain", "Other");
    EXPECT_FALSE (lmIsEngineFav ("DELAY", "Other"));
    lmMoveEngineFav ("DELAY", "Plain", "New");
    EXPECT_TRUE (lmIsEngineFav ("DELAY", "New"));

    // Empty or equal names do nothing.
    lmMoveEngineFav ("DELAY", "New", "");
    // Moving a name onto itself must not end with the star removed.
    lmMoveEngineFav ("DELAY", "New", "New");
    EXPECT_TRUE (lmIsEngineFav ("DELAY", "New"));
}

TEST_F (FavouritesTest, MoodFavouritesAreCopiedToChopOnce)
{
    // The split flag is absent, so the copy is due. Dust Devil has no CHOP key and gains one,
    // while Eclipse already has a CHOP key that must win.
    writeFile ({ { "fav_MOOD_Dust Devil", "1" }, { "fav_MOOD_Eclipse", "1" }, { "fav_CHOP_Eclipse", "0" } });

    lmPrefs();
    auto values = onDisk();
    EXPECT_EQ (values["fav_CHOP_Dust Devil"], "1");
    EXPECT_EQ (values["fav_MOOD_Dust Devil"], "1");     // the MOOD key stays
    EXPECT_EQ (values["fav_CHOP_Eclipse"], "0");        // an existing CHOP key is not replaced
    EXPECT_EQ (values["favMoodChopSplit_v1"], "1");

    // A later start finds the flag and copies nothing more.
    lmPrefs()->setValue ("fav_MOOD_Late", true);
    // The restart saves the late MOOD key and reopens the file with the flag present, so a missing
    // CHOP copy shows that the step was skipped.
    startProcess();
    lmPrefs();
    EXPECT_TRUE (lmIsEngineFav ("MOOD", "Late"));
    EXPECT_FALSE (lmPrefs()->containsKey ("fav_CHOP_Late"));
}

TEST_F (FavouritesTest, ReleasingWritesPendingChangesAndReopeningReadsThem)
{
    lmPrefs()->setValue ("fav_HARMONIC_Hymn", true);   // waits for the delayed save
    EXPECT_FALSE (onDisk().containsKey ("fav_HARMONIC_Hymn"));

    // Releasing must flush, because a value set directly would otherwise be lost when the process
    // ends before the delayed save.
    lmReleasePrefs();
    EXPECT_EQ (onDisk()["fav_HARMONIC_Hymn"], "1");
    EXPECT_TRUE (lmIsEngineFav ("HARMONIC", "Hymn"));   // opens the file again
}
}
