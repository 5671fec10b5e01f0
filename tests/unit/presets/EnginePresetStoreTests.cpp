/*
 * Checks the preset stores of five engines through the files they leave on disk and through the
 * processor values that loading changes. Plain tests cover the name helpers alone, while the
 * fixture tests start with the engine folders removed and a new processor. Data runs both ways:
 * tests set parameters, the chop seed, EQ bands or chain order and save them, or they write a
 * preset by hand and load it into the same processor. Steps within a test often build on files and
 * values left by the step before, so their order matters.
 */
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "presets/EnginePresetStores.h"
#include "presets/LibraryPaths.h"

#include <memory>

namespace
{
using lmtest::realValue;
using lmtest::setReal;

#if JUCE_WINDOWS
// A constant instead of a macro at each use lets the test tables hold expected results that depend
// on the platform: "a\\b" is expected to be refused where this is true and accepted where it is
// false.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Builds the folder path without asking a store, so tests that use it also show that the store
// writes where they expect.
juce::File engineFolder (const char* folder)
{
    return lm::presetsRoot().getChildFile (folder);
}

juce::StringArray fileNames (const juce::File& dir)
{
    juce::StringArray names;
    // The "*" pattern takes in any file, not just presets, so a stray file left by a save or
    // rename would make a listing comparison fail. Subfolders are not searched.
    for (auto& f : dir.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    // Directory order is not guaranteed, so the names are sorted before comparison. The sort
    // respects case, which puts capitals first.
    names.sort (false);
    return names;
}

// Returns the names in the order the element holds them and does not sort, because the order is
// itself part of what the tests check.
juce::StringArray attributeNames (const juce::XmlElement& e)
{
    juce::StringArray names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.add (e.getAttributeName (i));
    return names;
}

void writeText (const juce::File& f, const juce::String& text)
{
    // SetUp removes the engine folders, so the parent may not exist yet when a test writes its
    // first file by hand.
    f.getParentDirectory().createDirectory();
    // An ASSERT inside a helper leaves only the helper. The calling test is marked as failed but
    // carries on with its next line.
    ASSERT_TRUE (f.replaceWithText (text));
}

// GoogleTest creates a new fixture object for each test, so parameters, seed, bands and chain
// order changed by one test do not reach the next. Files on disk would, which is why SetUp clears
// them.
class EnginePresetStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Presets already in these five folders are lost when a fixture test runs. Files directly
        // in the presets root are left alone, so a test that writes there must delete them itself.
        for (auto* folder : { "Texture", "Harmonic", "Mood", "Chop", "Delay" })
            engineFolder (folder).deleteRecursively();
        processor = std::make_unique<LarkmoorAudioProcessor>();
    }

    LarkmoorAudioProcessor& p() { return *processor; }
    std::unique_ptr<LarkmoorAudioProcessor> processor;
};

//==============================================================================
TEST (EnginePresetNames, StripTagKeepsAnythingThatIsNotATrailingTag)
{
    struct Case { const char* in; const char* out; };
    // The tag's text does not matter, only its place: "[alt]" goes just as "[TEXTURE]" does, and
    // blanks after the closing bracket do not protect it. One call removes one tag, so "A [B] [C]"
    // keeps "[B]".
    const Case cases[] = {
        { "Warm Pad [TEXTURE]", "Warm Pad" },
        { "Warm Pad [alt]", "Warm Pad" },
        { "Pad [x]  ", "Pad" },
        { "[X]", "[X]" },            // the bracket opens the name
        { "A [B] C", "A [B] C" },    // no trailing tag
        { "  Pad  ", "  Pad  " },    // untouched, not even trimmed
        { "A [B] [C]", "A [B]" },    // only the last tag goes
    };
    for (auto& c : cases)
        EXPECT_EQ (lmStripTag (c.in), juce::String (c.out)) << c.in;
}

TEST (EnginePresetNames, NameCheckRefusesNamesThatCannotBeAPresetFile)
{
    struct Case { juce::String name; bool safe; };
    // Dots are refused at the start of a name, even behind blanks, but not inside or at the end:
    // "a..b" and "Pad." pass while "  .hidden" does not. The control characters 9, 0x7f and 10 are
    // built by code so that they stay visible in this table.
    const Case cases[] = {
        { "Warm Pad", true }, { "Dusk [alt]", true }, { "a..b", true }, { "Ünïcödé", true },
        { "", false }, { "   ", false }, { ".", false }, { "..", false }, { ".hidden", false },
        { "  .hidden", false }, { "a/b", false }, { "../up", false },
        // Taken literally: nothing here can leave the folder ("\\" and ":" separate only on Windows).
        { "~Pad", true }, { "~", true }, { "a\\b", ! kWindows }, { "Live: 2024", ! kWindows }, { "Pad.", true },
        { juce::String ("tab") + juce::String::charToString (9) + "x", false },
        { juce::String ("del") + juce::String::charToString (0x7f), false },
        { juce::String ("nl") + juce::String::charToString (10), false },
    };
    for (auto& c : cases)
        EXPECT_EQ (lm::isSafePresetName (c.name), c.safe) << c.name;
}

TEST (EnginePresetNames, PresetFilePrefersTheTaggedFileThenTheLegacyOne)
{
    // createTempFile only picks an unused path and creates nothing, so the directory has to be
    // made in the next step.
    auto dir = juce::File::createTempFile ("presetfile");
    dir.createDirectory();
    const auto tagged = dir.getChildFile ("Warm Pad [TEXTURE].lmpreset");
    const auto plain = dir.getChildFile ("Warm Pad.lmpreset");

    EXPECT_EQ (lmPresetFile (dir, "Warm Pad", "TEXTURE"), tagged);   // neither exists: the path a writer creates
    writeText (plain, "<TexturePreset/>");
    // Only the untagged file exists here, so it is found. Once the tagged one is written below, it
    // wins although the untagged file is still there.
    EXPECT_EQ (lmPresetFile (dir, "Warm Pad", "TEXTURE"), plain);
    writeText (tagged, "<TexturePreset/>");
    EXPECT_EQ (lmPresetFile (dir, "Warm Pad", "TEXTURE"), tagged);
    // The name's own tag is stripped before the engine's tag is added, so "Warm Pad [alt]" leads
    // to "Warm Pad [TEXTURE].lmpreset".
    EXPECT_EQ (lmPresetFile (dir, "Warm Pad [alt]", "TEXTURE"), tagged);
    // This directory lies outside the folders SetUp clears, so the test removes it itself.
    dir.deleteRecursively();
}

//==============================================================================
// Every engine's file: name, root element, attribute order and value texts.
TEST_F (EnginePresetStoreTest, FilesHaveTheirEnginesNameRootAndAttributeOrder)
{
    // Must come before the chop save below. The negative value shows that the sign reaches the
    // file, where the text "-3" is expected.
    p().chopUserSeed.store (-3);

    struct Case
    {
        std::function<bool()> save;
        const char* file;
        const char* root;
        juce::StringArray attributes;
    };

    // Builds the expected attribute list: presetName, then the engine's ids in array order, then
    // the extras that are not in that array. Reordering an id array changes the expectation along
    // with it, so this catches a store that departs from its array, not a change to the array.
    auto idList = [] (const auto& ids, juce::StringArray extra)
    {
        juce::StringArray out ("presetName");
        for (auto* id : ids)
            out.add (id);
        out.addArray (extra);
        return out;
    };

    const Case cases[] = {
        { [&] { return p().texturePresetStore.save ("Warm Pad"); }, "Texture/Warm Pad [TEXTURE].lmpreset",
          "TexturePreset", idList (lm::kTexturePresetIds, {}) },
        { [&] { return p().harmonicPresetStore.save ("Warm Pad"); }, "Harmonic/Warm Pad [HARMONIC].lmpreset",
          "HarmonicPreset", idList (lm::kHarmonicPresetIds, {}) },
        { [&] { return p().moodPresetStore.save ("Warm Pad"); }, "Mood/Warm Pad [MOOD].lmpreset", "MoodPreset",
          idList (lm::kMoodPresetIds, {}) },
        { [&] { return p().chopPresetStore.save ("Warm Pad"); }, "Chop/Warm Pad [CHOP].lmpreset", "ChopPreset",
          idList (lm::kChopPresetIds, { "chopUserSeed" }) },
        { [&] { return p().delayPresetStore.save ("Warm Pad"); }, "Delay/Warm Pad [DELAY].lmpreset", "DelayPreset",
          idList (lm::kDelayPresetIds, { "gestureDelay", "feedbackEQ", "chainOrder" }) },
    };

    for (auto& c : cases)
    {
        ASSERT_TRUE (c.save()) << c.file;
        const auto file = lm::presetsRoot().getChildFile (c.file);
        ASSERT_TRUE (file.existsAsFile()) << c.file;

        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n")) << c.file;
        // With each \r\n pair removed, any \n still present must have stood alone.
        EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "only \\r\\n line ends";

        auto e = juce::parseXML (file);
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (e->getTagName(), juce::String (c.root));
        // StringArray equality depends on order and length, so a missing, extra or moved attribute
        // fails here.
        EXPECT_EQ (attributeNames (*e), c.attributes) << c.file;
        EXPECT_EQ (e->getStringAttribute ("presetName"), "Warm Pad");
    }

    // Value texts: real values, whole numbers with one decimal place.
    auto texture = juce::parseXML (engineFolder ("Texture").getChildFile ("Warm Pad [TEXTURE].lmpreset"));
    EXPECT_EQ (texture->getStringAttribute ("texMix"), "100.0");
    EXPECT_EQ (texture->getStringAttribute ("texWarp"), "15.0");
    // Compared as a float and not as text, since 10.4 has no exact binary form.
    EXPECT_FLOAT_EQ ((float) texture->getDoubleAttribute ("texFlangManual"), 10.4f);

    auto chop = juce::parseXML (engineFolder ("Chop").getChildFile ("Warm Pad [CHOP].lmpreset"));
    EXPECT_EQ (chop->getStringAttribute ("chopUserSeed"), "-3");
    // The chop file carries moodMode too, so loading a chop preset also sets that parameter.
    EXPECT_EQ (chop->getStringAttribute ("moodMode"), "0.0");

    auto delay = juce::parseXML (engineFolder ("Delay").getChildFile ("Warm Pad [DELAY].lmpreset"));
    EXPECT_EQ (delay->getStringAttribute ("chainOrder"), "0,2,3,5,1,4");
    // A band is seven values with four decimals, joined by colons, and a semicolon separates
    // bands. The 200 after the first semicolon is therefore value 7 of the flat band array.
    EXPECT_TRUE (delay->getStringAttribute ("feedbackEQ")
                     .startsWith ("70.0000:0.0000:1.0000:0.0000:0.0000:0.0000:1.0000;200.0000:"));
    EXPECT_EQ (delay->getStringAttribute ("gestureDelay"), "");
}

TEST_F (EnginePresetStoreTest, SaveUsesTheBaseNameAndRefusesBlankNames)
{
    auto& store = p().texturePresetStore;
    EXPECT_TRUE (store.save ("Dusk [alt]"));
    EXPECT_FALSE (store.save ("   "));

    const auto dir = engineFolder ("Texture");
    // The typed tag "[alt]" gives way to the engine's tag in the file name, while the presetName
    // attribute below keeps the name as typed.
    EXPECT_EQ (fileNames (dir), juce::StringArray ("Dusk [TEXTURE].lmpreset"));
    EXPECT_EQ (juce::parseXML (dir.getChildFile ("Dusk [TEXTURE].lmpreset"))->getStringAttribute ("presetName"),
               "Dusk [alt]");
    // The list shows "Dusk" although the attribute says "Dusk [alt]", so the listed name comes
    // from the file name.
    EXPECT_EQ (store.getUserPresetNames(), juce::StringArray ("Dusk"));
}

TEST_F (EnginePresetStoreTest, ListingSortsIgnoringCaseAndKeepsLegacyDuplicates)
{
    auto& store = p().texturePresetStore;
    for (auto* name : { "gamma", "Beta", "alpha", "Warm Pad" })
        ASSERT_TRUE (store.save (name));
    // The legacy file holds 70 while the parameter is set to 10 further down, so reading 70 after
    // the load proves that this file was used.
    writeText (store.getDir().getChildFile ("Warm Pad.lmpreset"), "<TexturePreset texSwell=\"70\"/>");
    store.getDir().getChildFile ("Folder.lmpreset").createDirectory();   // folders are not presets

    // The tagged and the untagged "Warm Pad" both reduce to the same name and are listed
    // separately.
    EXPECT_EQ (store.getUserPresetNames(), juce::StringArray ({ "alpha", "Beta", "gamma", "Warm Pad", "Warm Pad" }));

    // remove and load act on the tagged file while it exists, then on the legacy one.
    setReal (p(), "texSwell", 10.0f);
    ASSERT_TRUE (store.remove ("Warm Pad"));
    EXPECT_FALSE (store.getDir().getChildFile ("Warm Pad [TEXTURE].lmpreset").exists());
    ASSERT_TRUE (store.load ("Warm Pad"));
    EXPECT_FLOAT_EQ (realValue (p(), "texSwell"), 70.0f);
    ASSERT_TRUE (store.remove ("Warm Pad"));
    EXPECT_FALSE (store.getDir().getChildFile ("Warm Pad.lmpreset").exists());
    // The first two removals took the tagged and then the legacy file, so nothing is left under
    // this name.
    EXPECT_FALSE (store.remove ("Warm Pad"));
}

TEST_F (EnginePresetStoreTest, RenameRewritesTheFileAndLeavesExactlyOne)
{
    auto& store = p().texturePresetStore;
    const auto dir = store.getDir();
    auto presetNameIn = [&] (const char* file) { return juce::parseXML (dir.getChildFile (file))->getStringAttribute ("presetName"); };

    ASSERT_TRUE (store.save ("Warm Pad"));
    // Renaming to the identical name is refused, while a change of letter case alone, tested next,
    // is accepted.
    EXPECT_FALSE (store.rename ("Warm Pad", "Warm Pad"));
    EXPECT_FALSE (store.rename ("Warm Pad", "   "));
    EXPECT_FALSE (store.rename ("", "X"));
    EXPECT_FALSE (store.rename ("Missing", "X"));

    // Only the letter case changes: one file, in the new case.
    ASSERT_TRUE (store.rename ("Warm Pad", "warm pad"));
    // The directory listing is compared because looking up a path on a file system that ignores
    // case would succeed with either spelling.
    EXPECT_EQ (fileNames (dir), juce::StringArray ("warm pad [TEXTURE].lmpreset"));
    EXPECT_EQ (presetNameIn ("warm pad [TEXTURE].lmpreset"), "warm pad");

    // A padded new name is trimmed.
    ASSERT_TRUE (store.rename ("warm pad", "  Cold  "));
    EXPECT_EQ (fileNames (dir), juce::StringArray ("Cold [TEXTURE].lmpreset"));
    EXPECT_EQ (presetNameIn ("Cold [TEXTURE].lmpreset"), "Cold");

    // A legacy untagged file becomes a tagged one.
    writeText (dir.getChildFile ("Old.lmpreset"), "<TexturePreset presetName=\"Old\" texSwell=\"33\"/>");
    ASSERT_TRUE (store.rename ("Old", "New"));
    EXPECT_EQ (fileNames (dir), juce::StringArray ({ "Cold [TEXTURE].lmpreset", "New [TEXTURE].lmpreset" }));
    // The value 33 came from the hand-written file, so rename carries over the stored attributes
    // and does not save the processor's current settings under the new name.
    EXPECT_EQ (juce::parseXML (dir.getChildFile ("New [TEXTURE].lmpreset"))->getStringAttribute ("texSwell"), "33");

    // Onto another preset's name: that preset is replaced (the drawer asks first).
    ASSERT_TRUE (store.rename ("New", "Cold"));
    EXPECT_EQ (fileNames (dir), juce::StringArray ("Cold [TEXTURE].lmpreset"));
    // 33 belonged to "New", which shows that the source's contents replaced those of the old
    // "Cold".
    EXPECT_EQ (juce::parseXML (dir.getChildFile ("Cold [TEXTURE].lmpreset"))->getStringAttribute ("texSwell"), "33");

    // An unreadable source changes nothing.
    writeText (dir.getChildFile ("Broken [TEXTURE].lmpreset"), "not xml <<");
    // Rename has to parse the source to rewrite its presetName, so a file that is not XML makes it
    // fail before either name is touched.
    EXPECT_FALSE (store.rename ("Broken", "Fixed"));
    EXPECT_TRUE (dir.getChildFile ("Broken [TEXTURE].lmpreset").existsAsFile());
    EXPECT_FALSE (dir.getChildFile ("Fixed [TEXTURE].lmpreset").exists());
}

TEST_F (EnginePresetStoreTest, UnsafeNamesTouchNothingOutsideTheEngineFolder)
{
    auto& store = p().texturePresetStore;
    const auto dir = store.getDir();
    // This is the file "../victim" would reach from the Texture folder once the tag and extension
    // are added, so a store that followed the name would change or delete it.
    const auto outside = lm::presetsRoot().getChildFile ("victim [TEXTURE].lmpreset");
    writeText (outside, "<TexturePreset presetName=\"victim\" texSwell=\"90\"/>");
    // Gives the renames below a valid source, so a refusal there can only come from the bad target
    // name.
    ASSERT_TRUE (store.save ("Inside"));

    for (auto* bad : { "../victim", "..", ".", ".hidden", "a/b", "/victim", "" })
    {
        EXPECT_FALSE (store.save (bad)) << bad;
        EXPECT_FALSE (store.remove (bad)) << bad;
        EXPECT_FALSE (store.load (bad)) << bad;
        EXPECT_FALSE (store.rename ("Inside", bad)) << bad;
        EXPECT_FALSE (store.rename (bad, "Moved")) << bad;
        EXPECT_FALSE (store.exists (bad)) << bad;
    }

    EXPECT_TRUE (outside.existsAsFile());
    // The listing includes hidden files, so a ".hidden" preset written by mistake would show up
    // here as well.
    EXPECT_EQ (fileNames (dir), juce::StringArray ("Inside [TEXTURE].lmpreset"));

    // A name is taken literally: "~" means nothing special.
    EXPECT_TRUE (store.save ("~Pad"));
    // The path is joined as text because getChildFile may take a name starting with "~" for an
    // absolute path.
    EXPECT_TRUE (juce::File (dir.getFullPathName() + "/~Pad [TEXTURE].lmpreset").existsAsFile());
    EXPECT_TRUE (store.rename ("~Pad", "~Other"));
    EXPECT_EQ (store.getUserPresetNames(), juce::StringArray ({ "Inside", "~Other" }));

    // What the folder lists loads: a backslash and a colon are ordinary characters
    // here, and a hidden file is neither listed nor loadable.
    if (! kWindows)
    {
        for (auto* name : { "Back\\slash", "Live: 2024" })
        {
            EXPECT_TRUE (store.save (name)) << name;
            EXPECT_TRUE (juce::File (dir.getFullPathName() + "/" + name + " [TEXTURE].lmpreset").existsAsFile()) << name;
        }
    }
    writeText (dir.getChildFile (".secret [TEXTURE].lmpreset"), "<TexturePreset presetName=\"secret\"/>");
    // Ties listing to loading: a name the list offers must also pass the name check and lead back
    // to a readable file.
    for (auto& name : store.getUserPresetNames())
        EXPECT_TRUE (store.load (name)) << name;
    EXPECT_FALSE (store.getUserPresetNames().contains (".secret"));
    // The file sits in the presets root, which SetUp does not clear, so it would otherwise remain
    // for later tests.
    outside.deleteFile();
}

//==============================================================================
TEST_F (EnginePresetStoreTest, EveryEngineRoundTripsItsUserPresets)
{
    // Save with one set of values, change them, load them back.
    setReal (p(), "texSwell", 63.0f);
    setReal (p(), "harmVowelMotionAngle", 123.5f);
    setReal (p(), "moodClock", 12.5f);
    setReal (p(), "chopGrid", 3.0f);
    setReal (p(), "delayTime", 777.0f);
    p().chopUserSeed.store (9);

    ASSERT_TRUE (p().texturePresetStore.save ("A"));
    ASSERT_TRUE (p().harmonicPresetStore.save ("A"));
    ASSERT_TRUE (p().moodPresetStore.save ("A"));
    ASSERT_TRUE (p().chopPresetStore.save ("A"));
    ASSERT_TRUE (p().delayPresetStore.save ("A"));

    // Each value is moved away from what was saved, so a load that did nothing could not pass the
    // checks below.
    setReal (p(), "texSwell", 1.0f);
    setReal (p(), "harmVowelMotionAngle", 1.0f);
    setReal (p(), "moodClock", 1.0f);
    setReal (p(), "chopGrid", 0.0f);
    setReal (p(), "delayTime", 10.0f);
    p().chopUserSeed.store (0);

    EXPECT_TRUE (p().texturePresetStore.load ("A"));
    EXPECT_TRUE (p().harmonicPresetStore.load ("A"));
    EXPECT_TRUE (p().moodPresetStore.load ("A"));
    EXPECT_TRUE (p().chopPresetStore.load ("A"));
    EXPECT_TRUE (p().delayPresetStore.load ("A"));

    EXPECT_FLOAT_EQ (realValue (p(), "texSwell"), 63.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "harmVowelMotionAngle"), 123.5f);
    EXPECT_FLOAT_EQ (realValue (p(), "moodClock"), 12.5f);
    EXPECT_FLOAT_EQ (realValue (p(), "chopGrid"), 3.0f);
    EXPECT_NEAR (realValue (p(), "delayTime"), 777.0f, 0.05f);
    EXPECT_EQ (p().chopUserSeed.load(), 9);

    // The five stores all saved the name "A"; one file per folder shows that they do not overwrite
    // each other. The loop variable holds folder names.
    for (auto* store : { "Texture", "Harmonic", "Mood", "Chop", "Delay" })
        EXPECT_EQ (engineFolder (store).findChildFiles (juce::File::findFiles, false, "*.lmpreset").size(), 1) << store;

    EXPECT_TRUE (p().texturePresetStore.remove ("A"));
    EXPECT_TRUE (p().harmonicPresetStore.rename ("A", "B"));
    EXPECT_EQ (p().harmonicPresetStore.getUserPresetNames(), juce::StringArray ("B"));
    EXPECT_TRUE (p().texturePresetStore.getUserPresetNames().isEmpty());
    EXPECT_FALSE (p().texturePresetStore.load ("A"));
}

TEST_F (EnginePresetStoreTest, DelayRoundTripCarriesBandsChainAndGestureText)
{
    auto bands = p().feedbackEqBands.load();
    // The fifth decimal is lost in the file: 123.45678 is written as 123.4568, so the value read
    // back is compared with the rounded number and a small tolerance.
    bands[0] = 123.45678f;   // four decimals in the file
    bands[1] = -3.25f;
    // Seven values make up a band, so index 10 is the fourth value of the second band. It checks
    // that values beyond the first band survive.
    bands[7 + 3] = 5.0f;
    p().feedbackEqBands.store (bands);
    p().delayChainOrder.store ({ 5, 4, 3, 2, 1, 0 });
    p().apvts.state.setProperty ("gestureDelay", "0:2:0.5000,1.0000|", nullptr);

    ASSERT_TRUE (p().delayPresetStore.save ("Echoes"));
    const auto file = engineFolder ("Delay").getChildFile ("Echoes [DELAY].lmpreset");
    EXPECT_TRUE (juce::parseXML (file)->getStringAttribute ("feedbackEQ").startsWith ("123.4568:-3.2500:"));

    p().feedbackEqBands.store (lm::defaultFeedbackEqBands());
    p().delayChainOrder.store (lm::kDefaultDelayChainOrder);
    p().apvts.state.setProperty ("gestureDelay", "", nullptr);
    // Read after the bands are reset, so only changes made by the load are counted.
    const int serial = p().feedbackEqSerial.load();

    ASSERT_TRUE (p().delayPresetStore.load ("Echoes"));
    EXPECT_NEAR (p().feedbackEqBands.get (0), 123.4568f, 1e-4f);
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (1), -3.25f);
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (10), 5.0f);
    EXPECT_EQ (p().delayChainOrder.load(), (std::array<int, 6> { 5, 4, 3, 2, 1, 0 }));
    EXPECT_EQ (p().apvts.state.getProperty ("gestureDelay").toString(), "0:2:0.5000,1.0000|");
    // Loading replaces the whole band set as one change, so the serial rises by one however many
    // values differ.
    EXPECT_EQ (p().feedbackEqSerial.load(), serial + 1);
}

TEST_F (EnginePresetStoreTest, DelayLoadReadsEachPartOnItsOwn)
{
    const auto file = engineFolder ("Delay").getChildFile ("Part [DELAY].lmpreset");
    // Rewrites the same file with just the given attributes and loads it. Processor state carries
    // over between calls, which the later steps rely on.
    auto load = [&] (const juce::String& attributes)
    {
        writeText (file, "<DelayPreset presetName=\"Part\" " + attributes + "/>");
        return p().delayPresetStore.load ("Part");
    };

    // Chain orders: a permutation of the stage kinds, else the default order,
    // the host state's rule, so the order survives a save and restore.
    struct ChainCase { const char* text; std::array<int, 6> expected; };
    const std::array<int, 6> defaultChain { 0, 2, 3, 5, 1, 4 };
    // "7,-2,3,3,3,3" and "0,0,0,0,0,0" repeat or leave the range, and "0,1,2" is too short, so
    // they fall back to the default. In " 1x" the blank and the letter are ignored and 1 is read.
    const ChainCase chains[] = {
        { "5,4,3,2,1,0", { 5, 4, 3, 2, 1, 0 } },
        { "7,-2,3,3,3,3", defaultChain },
        { "0,0,0,0,0,0", defaultChain },
        { "0,1,2", defaultChain },
        { " 1x,2,3,4,5,0", { 1, 2, 3, 4, 5, 0 } },
    };
    for (auto& c : chains)
    {
        // This order is neither the default nor any expected result, so a load that left the chain
        // untouched would fail.
        p().delayChainOrder.store ({ 4, 5, 3, 2, 1, 0 });
        ASSERT_TRUE (load (juce::String ("chainOrder=\"") + c.text + "\""));
        EXPECT_EQ (p().delayChainOrder.load(), c.expected) << c.text;

        // A second processor takes the saved state, so the order it reports can only come from
        // that state or its own defaults.
        LarkmoorAudioProcessor restored;
        const auto blob = lmtest::saveState (p());
        restored.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (restored.delayChainOrder.load(), c.expected) << c.text << " after a save and restore";
    }
    p().delayChainOrder.store ({ 4, 5, 3, 2, 1, 0 });
    ASSERT_TRUE (load ("chainOrder=\"\""));   // no order given: the current one stays
    EXPECT_EQ (p().delayChainOrder.load(), (std::array<int, 6> { 4, 5, 3, 2, 1, 0 }));

    // Two bands of three values change only those six values, and count once.
    p().feedbackEqBands.store (lm::defaultFeedbackEqBands());
    int serial = p().feedbackEqSerial.load();
    ASSERT_TRUE (load ("feedbackEQ=\"100:3:2;300:-4:0.5\""));
    // Seven slots per band put "100:3:2" in slots 0 to 2 and "300:-4:0.5" in slots 7 to 9. Slots 3
    // to 6 and 10 onwards must keep their earlier values.
    auto expected = lm::defaultFeedbackEqBands();
    expected[0] = 100.0f, expected[1] = 3.0f, expected[2] = 2.0f;
    expected[7] = 300.0f, expected[8] = -4.0f, expected[9] = 0.5f;
    EXPECT_EQ (p().feedbackEqBands.load(), expected);
    EXPECT_EQ (p().feedbackEqSerial.load(), serial + 1);

    // Unusable band values stay inside the EQ's ranges; non-finite ones keep their value.
    ASSERT_TRUE (load ("feedbackEQ=\"abc:99:nan:17;1e9:-99:0:-3\""));
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (0), 20.0f);      // not a number reads 0, the lowest frequency
    // 99 is limited to 18, and the fourth value, 17, is limited to 5.
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (1), 18.0f);
    // The 2.0 was set by the previous load, so this check depends on that step having run first.
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (2), 2.0f);       // "nan" keeps its value
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (3), 5.0f);
    // "1e9" is read with its exponent and limited to 20000. In the same band -99 becomes -18, 0
    // becomes 0.3 and -3 becomes 0.
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (7), 20000.0f);
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (8), -18.0f);
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (9), 0.3f);
    EXPECT_FLOAT_EQ (p().feedbackEqBands.get (10), 0.0f);

    // Without feedbackEQ nothing is counted; without gestureDelay the text empties.
    p().apvts.state.setProperty ("gestureDelay", "1:1:0.5000|", nullptr);
    // The load before raised the serial, so it is read again to give a new starting point.
    serial = p().feedbackEqSerial.load();
    ASSERT_TRUE (load ("delayTime=\"99999\" feedback=\"oops\""));
    EXPECT_EQ (p().feedbackEqSerial.load(), serial);
    EXPECT_EQ (p().apvts.state.getProperty ("gestureDelay").toString(), "");
    EXPECT_FLOAT_EQ (realValue (p(), "delayTime"), 2000.0f);    // clamped by the range
    EXPECT_FLOAT_EQ (realValue (p(), "feedback"), 0.0f);        // malformed reads 0

    // A missing file changes nothing.
    setReal (p(), "mix", 42.0f);
    EXPECT_FALSE (p().delayPresetStore.load ("Nothing"));
    EXPECT_FLOAT_EQ (realValue (p(), "mix"), 42.0f);
}

TEST_F (EnginePresetStoreTest, UserFilesApplyOnlyWhatTheyHold)
{
    // HARMONIC: an old file's vowel depth also sets the vowel mix.
    const auto harm = engineFolder ("Harmonic").getChildFile ("Old [HARMONIC].lmpreset");
    // The root element's name does not decide whether a file loads: "SomethingElse" is accepted
    // and its attributes are applied.
    writeText (harm, "<SomethingElse harmVowelDepth=\"70\"/>");
    ASSERT_TRUE (p().harmonicPresetStore.load ("Old"));
    EXPECT_FLOAT_EQ (realValue (p(), "harmVowelDepth"), 70.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "harmVowelMix"), 70.0f);
    writeText (harm, "<HarmonicPreset harmVowelDepth=\"20\" harmVowelMix=\"55\"/>");
    ASSERT_TRUE (p().harmonicPresetStore.load ("Old"));
    EXPECT_FLOAT_EQ (realValue (p(), "harmVowelDepth"), 20.0f);
    // When the file holds its own mix value, that one wins: 55 is applied, not the depth of 20.
    EXPECT_FLOAT_EQ (realValue (p(), "harmVowelMix"), 55.0f);

    // MOOD: a missing attribute leaves its parameter alone.
    setReal (p(), "moodTone", 33.0f);
    writeText (engineFolder ("Mood").getChildFile ("NoTone [MOOD].lmpreset"), "<MoodPreset moodClock=\"20\"/>");
    ASSERT_TRUE (p().moodPresetStore.load ("NoTone"));
    EXPECT_FLOAT_EQ (realValue (p(), "moodTone"), 33.0f);
    EXPECT_FLOAT_EQ (realValue (p(), "moodClock"), 20.0f);

    // CHOP seed: absent keeps it; "-3" and "12 and letters" give -3 and 12.
    struct SeedCase { const char* attribute; int expected; };
    // The case without a seed must come first, since it expects the 5 stored just before the loop
    // and the later cases overwrite it.
    const SeedCase seeds[] = { { "", 5 }, { "chopUserSeed=\"-3\"", -3 }, { "chopUserSeed=\"12abc\"", 12 } };
    p().chopUserSeed.store (5);
    for (auto& c : seeds)
    {
        writeText (engineFolder ("Chop").getChildFile ("Seed [CHOP].lmpreset"),
                   juce::String ("<ChopPreset moodMode=\"1\" ") + c.attribute + "/>");
        ASSERT_TRUE (p().chopPresetStore.load ("Seed"));
        EXPECT_EQ (p().chopUserSeed.load(), c.expected) << c.attribute;
    }
    EXPECT_FLOAT_EQ (realValue (p(), "moodMode"), 1.0f);

    // A MOOD save writes no seed.
    ASSERT_TRUE (p().moodPresetStore.save ("NoSeed"));
    // MOOD and CHOP files can both carry mood settings, but the seed belongs to CHOP files alone.
    EXPECT_FALSE (juce::parseXML (engineFolder ("Mood").getChildFile ("NoSeed [MOOD].lmpreset"))->hasAttribute ("chopUserSeed"));
}
}
