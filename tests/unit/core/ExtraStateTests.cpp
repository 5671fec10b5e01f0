/*
 * Checks how a processor's state outside its parameters is written to a value tree as text
 * attributes and read back. writeExtraState fills the tree and readExtraState applies it, with a
 * flag that tells a preset load (true) from a host restore (false). The flag decides which absent
 * or present keys may touch the user's working state. Most tests build a small tree with treeWith,
 * read it into a fresh processor and compare members, so malformed text, clamping and absent keys
 * can be checked one at a time. The last test goes through the host's binary state instead.
 */
#include "support/ProcessorFixture.h"
#include "presets/LibraryPaths.h"

namespace
{
// Builds the tree a test feeds to readExtraState. Properties go in by list order with no undo
// manager, and an empty list gives a tree in which every key is absent, which is a different case
// from a key with empty text.
juce::ValueTree treeWith (std::initializer_list<std::pair<const char*, juce::var>> props)
{
    juce::ValueTree tree ("PARAMETERS");
    for (auto& [key, value] : props)
        tree.setProperty (key, value, nullptr);
    return tree;
}

// A processor whose extra state differs from every default.
void makeEverythingNonDefault (LarkmoorAudioProcessor& p)
{
    // Each value must differ from a fresh processor's, or the round trip and empty tree tests
    // could not tell a key that was read from one that was skipped.
    p.chopUserSeed = 7;
    // The four numbers are row, start, length and velocity.
    p.harmPatternNotes[0] = { 1, 2, 3, 40 };
    p.harmPatternCount = 1;
    std::array<bool, 12> mask {};
    // Pitch classes 0, 4 and 7 are on. A fresh mask also has 2, 5, 9 and 11 on, so the two differ.
    mask[0] = mask[4] = mask[7] = true;
    p.harmNoteMask.store (mask);
    p.harmKeyConfirmed = true;
    // Ascending order is not the default here: a fresh processor holds 3,2,4,0,1.
    p.engineOrder.store ({ 0, 1, 2, 3, 4 });
    p.lastOpenEngine = 2;
    p.delayChainOrder.store ({ 5, 4, 3, 2, 1, 0 });
    p.harmPresetName = "H";
    p.texPresetName = "T";
    p.delayPresetName = "D";
    p.diffPresetName = "F";
    p.moodPresetName = "M";
    p.chopPresetName = "C";
    p.presetManager.setCurrentPresetName ("Lead");
    p.presetManager.setCurrentFolder ("Packs/Night");
    p.uiScale = 1.25f;
    // The tables are loaded as a whole copy, edited and stored back whole. The bands lie flat with
    // seven values each, so index 8 is band 1 (8 = 1 * 7 + 1), second field. The value -6.5 lies
    // inside that field's -18 to 18 range, so reading it back does not clamp it.
    auto bands = p.feedbackEqBands.load();
    bands[0] = 123.4567f;
    bands[8] = -6.5f;
    p.feedbackEqBands.store (bands);
    // Seven floats come first in the saved text and eight integers after them, so ints[7] is the
    // last field and shows that the whole list is read.
    p.thermaeSettings.floats[2] = 0.125f;
    p.thermaeSettings.ints[7] = 9;
    auto steps = p.chopSweeps.load();
    steps[3] = 5;
    p.chopSweeps.store (steps);
    auto grains = p.chopGrains.load();
    // Step 31 is the last one, so a reader that stops early loses this value.
    grains[31] = 2;
    p.chopGrains.store (grains);
}
}

// Pins the names, the order and the exact text of what a fresh processor saves. A changed default
// or number format fails here even when reading would still accept it.
TEST (ExtraState, FreshInstanceWritesTheDefaults)
{
    LarkmoorAudioProcessor p;
    juce::ValueTree tree ("PARAMETERS");
    p.writeExtraState (tree);

    const char* expectedOrder[] = { "harmPattern", "chopUserSeed", "harmScaleToggles", "harmKeyConfirmed",
                                    "engineOrder", "lastOpenEngine", "delayChainOrder", "harmPresetName",
                                    "texPresetName", "delayPresetName", "diffPresetName", "moodPresetName",
                                    "chopPresetName", "masterPresetName", "masterPresetFolder", "uiScale",
                                    "feedbackEQ", "thermae", "chopSweeps", "chopGrains" };
    // Stops the test on a wrong count, before the loop compares names by index.
    ASSERT_EQ (tree.getNumProperties(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expectedOrder[i]);

    // Going through XML turns each property into the text that a saved state holds, so the checks
    // below compare formatting as well as value.
    auto xml = tree.createXml();
    auto attr = [&xml] (const char* key) { return xml->getStringAttribute (key); };
    EXPECT_EQ (attr ("harmPattern"), "");
    EXPECT_EQ (attr ("chopUserSeed"), "0");
    // One character per pitch class, starting at class 0, with 1 for on: classes 0, 2, 4, 5, 7, 9
    // and 11.
    EXPECT_EQ (attr ("harmScaleToggles"), "101011010101");
    EXPECT_EQ (attr ("harmKeyConfirmed"), "0");
    EXPECT_EQ (attr ("engineOrder"), "3,2,4,0,1");
    EXPECT_EQ (attr ("lastOpenEngine"), "-1");
    EXPECT_EQ (attr ("delayChainOrder"), "0,2,3,5,1,4");
    EXPECT_EQ (attr ("delayPresetName"), "Default");
    EXPECT_EQ (attr ("masterPresetName"), "Default");
    EXPECT_EQ (attr ("masterPresetFolder"), "User Presets");
    EXPECT_EQ (attr ("uiScale"), "1.0");
    // Six bands separated by semicolons, each with seven fields separated by colons and written
    // with four decimals. The fixed decimals limit how closely a value survives a save.
    EXPECT_EQ (attr ("feedbackEQ"),
               "70.0000:0.0000:1.0000:0.0000:0.0000:0.0000:1.0000;"
               "200.0000:0.0000:1.0000:0.0000:0.0000:0.0000:1.0000;"
               "550.0000:0.0000:1.0000:0.0000:0.0000:0.0000:1.0000;"
               "1500.0000:0.0000:1.0000:0.0000:0.0000:0.0000:1.0000;"
               "4000.0000:0.0000:1.0000:0.0000:0.0000:0.0000:1.0000;"
               "11000.0000:0.0000:1.0000:0.0000:0.0000:0.0000:1.0000");
    // Seven floats with four decimals, then eight plain integers, all in one colon list. The
    // reader tells them apart by position alone.
    EXPECT_EQ (attr ("thermae"), "0.5000:1.0000:0.7000:0.4000:0.5000:0.5000:0.2000:0:2:0:1:0:0:0:0");
    EXPECT_EQ (attr ("chopSweeps"), "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1");
}

// A key already in the tree keeps its place and a new one is appended. On an empty tree uiScale
// would land at index 15; here it stays at 1, and harmPattern, the first key written, follows the
// two that were there.
TEST (ExtraState, ExistingAttributesAreOverwrittenInPlace)
{
    LarkmoorAudioProcessor p;
    auto tree = treeWith ({ { "other", 1 }, { "uiScale", "x" } });
    p.writeExtraState (tree);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "other");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "uiScale");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "harmPattern");
}

// Writes, reads into a second processor and writes again. A key that the reader drops comes out of
// the second write with its default, which differs from the source's value, so the trees no longer
// match.
TEST (ExtraState, WriteThenReadRoundTrips)
{
    LarkmoorAudioProcessor source;
    makeEverythingNonDefault (source);
    juce::ValueTree tree ("PARAMETERS");
    source.writeExtraState (tree);

    LarkmoorAudioProcessor p;
    p.readExtraState (tree, false);
    juce::ValueTree again ("PARAMETERS");
    p.writeExtraState (again);
    EXPECT_TRUE (again.isEquivalentTo (tree));
    // These direct checks catch what comparing two written trees cannot: a value written wrongly
    // the same way both times.
    EXPECT_EQ (p.lastOpenEngine, 2);
    EXPECT_EQ (p.presetManager.getCurrentFolder(), "Packs/Night");
    // The text carries four decimals, so the value is compared within 1e-4 and not exactly.
    EXPECT_NEAR (p.feedbackEqBands.get (0), 123.4567f, 1e-4f);
    EXPECT_EQ (p.harmPatternNotes[0].velocity, 40);
}

// Both blocks start from non-default values and read a tree without keys. As host state, the
// scalars, names and note list fall back to defaults while orders, mask and tables stay. As a
// preset, the reset is narrower: the seed and the section preset names still fall back.
TEST (ExtraState, EmptyTreeAsHostStateAndAsPreset)
{
    {
        LarkmoorAudioProcessor p;
        makeEverythingNonDefault (p);
        p.readExtraState (juce::ValueTree ("PARAMETERS"), false);
        EXPECT_EQ (p.chopUserSeed.load(), 0);
        // The list is emptied and its first slot is also put back to length 1 and velocity 100,
        // not just hidden by the count.
        EXPECT_EQ (p.harmPatternCount, 0);
        EXPECT_EQ (p.harmPatternNotes[0].length, 1);
        EXPECT_EQ (p.harmPatternNotes[0].velocity, 100);
        EXPECT_FALSE (p.harmKeyConfirmed.load());
        EXPECT_EQ (p.lastOpenEngine, -1);
        EXPECT_EQ (p.texPresetName, "Default");
        EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default");
        // An absent folder key gives the empty folder, not the "User Presets" that a fresh
        // processor holds and that a rejected folder falls back to.
        EXPECT_EQ (p.presetManager.getCurrentFolder(), "");
        EXPECT_FLOAT_EQ (p.uiScale, 1.0f);
        // The serial moves on with the read even though the tree has no feedbackEQ and the bands
        // stay as they were.
        EXPECT_EQ (p.feedbackEqSerial.load(), 1);
        // everything else keeps its value
        EXPECT_TRUE (p.harmNoteMask.get (4));
        // This is the order set by the helper, not the default 3,2,4,0,1, so an absent key did not
        // reset it.
        EXPECT_EQ (p.engineOrder.load(), (std::array<int, 5> { 0, 1, 2, 3, 4 }));
        EXPECT_EQ (p.delayChainOrder.get (0), 5);
        EXPECT_NEAR (p.feedbackEqBands.get (0), 123.4567f, 1e-4f);
        EXPECT_EQ (p.chopSweeps.get (3), 5);
        EXPECT_EQ (p.thermaeSettings.ints[7], 9);
    }
    {
        LarkmoorAudioProcessor p;
        makeEverythingNonDefault (p);
        p.readExtraState (juce::ValueTree ("PARAMETERS"), true);
        EXPECT_EQ (p.chopUserSeed.load(), 0);
        EXPECT_EQ (p.moodPresetName, "Default");
        EXPECT_EQ (p.feedbackEqSerial.load(), 1);
        // the user's working state stays
        EXPECT_EQ (p.harmPatternCount, 1);
        EXPECT_TRUE (p.harmKeyConfirmed.load());
        EXPECT_EQ (p.lastOpenEngine, 2);
        EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Lead");
        EXPECT_EQ (p.presetManager.getCurrentFolder(), "Packs/Night");
        EXPECT_FLOAT_EQ (p.uiScale, 1.25f);
        EXPECT_TRUE (p.harmNoteMask.get (0));
    }
}

// An order is applied only if it names each index exactly once. The cases cover a repeated index,
// too few entries, an index outside the range, a negative one and empty text, and each runs both
// as host state and as preset.
TEST (ExtraState, OrdersAcceptOnlyCompletePermutations)
{
    struct Case { const char* text; bool applied; };
    // A trailing comma makes the list invalid although its five numbers form a permutation, while
    // spaces around a number are accepted. Rejected text leaves 3,2,4,0,1, which is what a fresh
    // processor holds.
    const Case engineCases[] = { { "4,3,2,1,0", true }, { "4,3,2,1,1", false }, { "4,3,2,1", false },
                                 { "4,3,2,1,0,", false }, { "5,3,2,1,0", false }, { "", false },
                                 { " 4, 3,2,1,0", true }, { "-1,3,2,1,0", false } };
    for (bool preset : { false, true })
        for (auto& c : engineCases)
        {
            LarkmoorAudioProcessor p;
            p.readExtraState (treeWith ({ { "engineOrder", c.text } }), preset);
            const std::array<int, 5> expected = c.applied ? std::array<int, 5> { 4, 3, 2, 1, 0 }
                                                          : std::array<int, 5> { 3, 2, 4, 0, 1 };
            EXPECT_EQ (p.engineOrder.load(), expected) << "'" << c.text << "' preset=" << preset;
        }

    // A DELAY chain order follows the engine presets' rule: a permutation, else
    // the default order (not the order held before), so whatever is accepted
    // survives a save. An absent key changes nothing.
    const Case chainCases[] = { { "5,4,3,2,1,0", true }, { "5,4,3,2,1,1", false }, { "5,4,3,2,1", false },
                                { "6,4,3,2,1,0", false }, { "5,4,3,2,1,0,", false } };
    for (bool preset : { false, true })
        for (auto& c : chainCases)
        {
            LarkmoorAudioProcessor p;
            // The held order differs from both the accepted one and the default, so each of the
            // three possible outcomes is distinguishable.
            p.delayChainOrder.store ({ 1, 0, 2, 3, 4, 5 });
            p.readExtraState (treeWith ({ { "delayChainOrder", c.text } }), preset);
            const std::array<int, 6> expected = c.applied ? std::array<int, 6> { 5, 4, 3, 2, 1, 0 }
                                                          : std::array<int, 6> { 0, 2, 3, 5, 1, 4 };
            EXPECT_EQ (p.delayChainOrder.load(), expected) << c.text;

            // The first read has replaced the order, so it is set again before checking that a
            // tree without the key leaves it alone.
            p.delayChainOrder.store ({ 1, 0, 2, 3, 4, 5 });
            p.readExtraState (treeWith ({}), preset);
            EXPECT_EQ (p.delayChainOrder.load(), (std::array<int, 6> { 1, 0, 2, 3, 4, 5 }));
        }
}

// Each row feeds one key and lists what all four members must hold afterwards, so a key that
// disturbs another member also fails.
TEST (ExtraState, ScalarKeys)
{
    struct Case { const char* key; const char* text; int lastOpen; float scale; bool confirmed; int seed; };
    // A page outside -1 to 4 is refused and the held one stays: "7" and "-2" both leave 2. The
    // scale is clamped instead, to 0.5 to 2, so "3" gives 2; "1.5x" reads its leading number and
    // "nan" ends at the lower limit. The flag takes "yes", "true" in either case with spaces
    // around it, or a non-zero number. A seed may be negative, and text without a number reads 0.
    const Case cases[] = {
        { "lastOpenEngine", "7", 2, 1.0f, false, 0 },   { "lastOpenEngine", "-1", -1, 1.0f, false, 0 },
        { "lastOpenEngine", "4", 4, 1.0f, false, 0 },   { "lastOpenEngine", "-2", 2, 1.0f, false, 0 },
        { "uiScale", "0.3", -1, 0.5f, false, 0 },       { "uiScale", "3", -1, 2.0f, false, 0 },
        { "uiScale", "1.5x", -1, 1.5f, false, 0 },      { "uiScale", "nan", -1, 0.5f, false, 0 },
        { "harmKeyConfirmed", "yes", -1, 1.0f, true, 0 }, { "harmKeyConfirmed", " TRUE ", -1, 1.0f, true, 0 },
        { "harmKeyConfirmed", "2", -1, 1.0f, true, 0 }, { "harmKeyConfirmed", "no", -1, 1.0f, false, 0 },
        { "chopUserSeed", "-13", -1, 1.0f, false, -13 }, { "chopUserSeed", "x", -1, 1.0f, false, 0 },
    };
    for (auto& c : cases)
    {
        LarkmoorAudioProcessor p;
        // Starting from 2 and not from the default -1 shows that a refused page is kept rather
        // than reset.
        p.lastOpenEngine = 2;
        auto tree = treeWith ({ { c.key, c.text } });
        // An absent lastOpenEngine resets the page to -1, so rows for other keys carry it along as
        // 2. Their lastOpen column is therefore not used. The "-1" row starts from 3, so ending at
        // -1 shows that the text was applied.
        if (juce::String (c.key) != "lastOpenEngine")
            tree.setProperty ("lastOpenEngine", 2, nullptr);
        else if (juce::String (c.text) == "-1")
            p.lastOpenEngine = 3;
        p.readExtraState (tree, false);
        const int expectedPage = juce::String (c.key) == "lastOpenEngine" ? c.lastOpen : 2;
        EXPECT_EQ (p.lastOpenEngine, expectedPage) << c.key << "=" << c.text;
        EXPECT_FLOAT_EQ (p.uiScale, c.scale) << c.key << "=" << c.text;
        EXPECT_EQ (p.harmKeyConfirmed.load(), c.confirmed) << c.key << "=" << c.text;
        EXPECT_EQ (p.chopUserSeed.load(), c.seed) << c.key << "=" << c.text;
    }
}

// Short text changes only the entries it reaches, and out-of-range numbers are clamped to the
// nearest limit instead of being refused.
TEST (ExtraState, TablesKeepWhatTheTextDoesNotReach)
{
    LarkmoorAudioProcessor p;
    p.readExtraState (treeWith ({ { "harmScaleToggles", "1x1" }, { "chopSweeps", "9,-4,3" },
                                  { "chopGrains", "5,,1" } }),
                      false);
    EXPECT_TRUE (p.harmNoteMask.get (0));
    // A character other than 1 turns its pitch class off, so "x" still uses up a position and the
    // next 1 lands on class 2.
    EXPECT_FALSE (p.harmNoteMask.get (1));
    EXPECT_TRUE (p.harmNoteMask.get (2));
    // Sweeps are held to -1 to 7: 9 becomes 7, -4 becomes -1 and 3 passes. Step 3 is beyond the
    // text and keeps its -1.
    EXPECT_EQ (p.chopSweeps.get (0), 7);
    EXPECT_EQ (p.chopSweeps.get (1), -1);
    EXPECT_EQ (p.chopSweeps.get (2), 3);
    EXPECT_EQ (p.chopSweeps.get (3), -1);
    // Grains have a lower ceiling than sweeps: 5 becomes 2.
    EXPECT_EQ (p.chopGrains.get (0), 2);
    EXPECT_EQ (p.chopGrains.get (1), 0);    // an empty token reads 0
    EXPECT_EQ (p.chopGrains.get (2), 1);

    // Pitch classes the text does not reach keep their values.
    std::array<bool, 12> all;
    // With every class on, the single "0" can only switch off class 0, and class 11 shows that the
    // rest was not cleared.
    all.fill (true);
    p.harmNoteMask.store (all);
    p.readExtraState (treeWith ({ { "harmScaleToggles", "0" } }), false);
    EXPECT_FALSE (p.harmNoteMask.get (0));
    EXPECT_TRUE (p.harmNoteMask.get (11));

    // Presets carry the mask-free shorter tables of the factory bank.
    p.readExtraState (treeWith ({ { "harmScaleToggles", "000000000000" } }), true);
    // Twelve zeros would switch class 11 off in a host restore. Read as a preset the mask is not
    // applied, so the class stays on from above.
    EXPECT_TRUE (p.harmNoteMask.get (11));
}

// Notes are separated by commas and their fields by colons. A note needs row, start and length;
// velocity is optional.
TEST (ExtraState, HarmonicNoteList)
{
    LarkmoorAudioProcessor p;
    p.readExtraState (treeWith ({ { "harmPattern", "1:2:3,4:5,6:7:8:200,9:9:9:1" } }), false);
    // Four entries give three notes: "4:5" has only two fields and is dropped, and the following
    // notes close the gap, so "6:7:8:200" lands in slot 1.
    ASSERT_EQ (p.harmPatternCount, 3);
    EXPECT_EQ (p.harmPatternNotes[0].row, 1);
    EXPECT_EQ (p.harmPatternNotes[0].start, 2);
    EXPECT_EQ (p.harmPatternNotes[0].length, 3);
    // No velocity was given, so it is 100. The explicit velocities come out limited: 200 as 100
    // and 1 as 5.
    EXPECT_EQ (p.harmPatternNotes[0].velocity, 100);
    EXPECT_EQ (p.harmPatternNotes[1].row, 6);
    EXPECT_EQ (p.harmPatternNotes[1].velocity, 100);
    EXPECT_EQ (p.harmPatternNotes[2].velocity, 5);

    // Two hundred identical notes show both that duplicates are not merged and that the list stops
    // at 128 entries.
    juce::StringArray many;
    for (int i = 0; i < 200; ++i)
        many.add ("1:1:1:50");
    p.readExtraState (treeWith ({ { "harmPattern", many.joinIntoString (",") } }), false);
    EXPECT_EQ (p.harmPatternCount, 128);
}

// Empty text and an absent key end the same way, as "Default": texPresetName is present but empty,
// chopPresetName is missing.
TEST (ExtraState, PresetNamesFallBackToDefault)
{
    LarkmoorAudioProcessor p;
    p.readExtraState (treeWith ({ { "texPresetName", "" }, { "harmPresetName", "Glass Choir" },
                                  { "masterPresetName", "" } }),
                      false);
    EXPECT_EQ (p.texPresetName, "Default");
    EXPECT_EQ (p.harmPresetName, "Glass Choir");
    EXPECT_EQ (p.chopPresetName, "Default");
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default");
}

// The folder comes from saved text and is later turned into a file path, so a value that could
// lead out of the library is replaced by "User Presets". That covers parent steps, absolute paths,
// empty segments and names with a leading dot. The empty folder is accepted as it is.
TEST (ExtraState, LibraryFolderMustStayInsideTheLibrary)
{
    struct Case { const char* folder; const char* expected; };
    // Backslash and drive colon are path syntax only on Windows, so those two rows are refused
    // there and count as ordinary folder names elsewhere.
    const Case cases[] = {
        { "User Presets", "User Presets" },     { "Packs/Night Drive", "Packs/Night Drive" },
        { "", "" },                             { "../../etc", "User Presets" },
        { "Packs/../../x", "User Presets" },    { "/etc", "User Presets" },
        { "..", "User Presets" },               { "Packs//x", "User Presets" },
        { ".hidden", "User Presets" },
        // Folder names are taken literally: "~" is a folder of the library like any other.
        { "~/Desktop", "~/Desktop" },
       #if JUCE_WINDOWS
        { "C:\\Users", "User Presets" },        { "a\\b", "User Presets" },
       #else
        { "C:\\Users", "C:\\Users" },           { "a\\b", "a\\b" },
       #endif
    };
    for (auto& c : cases)
    {
        LarkmoorAudioProcessor p;
        p.readExtraState (treeWith ({ { "masterPresetFolder", c.folder } }), false);
        EXPECT_EQ (p.presetManager.getCurrentFolder(), c.expected) << c.folder;
        // Checks the result and not just the text: whatever folder was kept, a preset file built
        // from it must lie below the library root.
        const auto file = p.presetManager.getPresetFile (p.presetManager.getCurrentFolder(), "A");
        EXPECT_TRUE (file.isAChildOf (lm::presetsRoot())) << c.folder;
    }
}

// Each field is handled on its own: a non-finite number keeps the old value, a finite one outside
// its range is clamped, and a field or band the text leaves out is untouched. Band n starts at
// index 7 * n.
TEST (ExtraState, FeedbackEqIsReadSafely)
{
    LarkmoorAudioProcessor p;
    p.readExtraState (treeWith ({ { "feedbackEQ", "nan:inf:-inf:2.9:7:8:0;5:-40:0.01:9;30000:40:50:-2;;1e999" } }), true);
    const auto b = p.feedbackEqBands.load();
    // band 0: non-finite fields keep their values, the rest are read as they are
    EXPECT_FLOAT_EQ (b[0], 70.0f);
    // The infinities are skipped, not clamped: a clamp would have given 18 here and 0.3 in the
    // next field.
    EXPECT_FLOAT_EQ (b[1], 0.0f);
    EXPECT_FLOAT_EQ (b[2], 1.0f);
    // The fraction survives, so this field is not rounded to a whole number on reading.
    EXPECT_FLOAT_EQ (b[3], 2.9f);
    EXPECT_FLOAT_EQ (b[4], 7.0f);
    EXPECT_FLOAT_EQ (b[5], 8.0f);
    EXPECT_FLOAT_EQ (b[6], 0.0f);
    // bands 1 and 2: clamped into the editor's ranges
    EXPECT_FLOAT_EQ (b[7], 20.0f);
    // Band 1 is below its limits in three fields and above in the fourth: 5, -40, 0.01 and 9
    // become 20, -18, 0.3 and 5. Band 2 hits the opposite ends: 30000, 40, 50 and -2 become 20000,
    // 18, 12 and 0.
    EXPECT_FLOAT_EQ (b[8], -18.0f);
    EXPECT_FLOAT_EQ (b[9], 0.3f);
    EXPECT_FLOAT_EQ (b[10], 5.0f);
    EXPECT_FLOAT_EQ (b[13], 1.0f);        // a field the band does not reach keeps its value
    EXPECT_FLOAT_EQ (b[14], 20000.0f);
    EXPECT_FLOAT_EQ (b[15], 18.0f);
    EXPECT_FLOAT_EQ (b[16], 12.0f);
    EXPECT_FLOAT_EQ (b[17], 0.0f);
    // band 3 is empty, band 4 overflows: both keep their values
    EXPECT_FLOAT_EQ (b[21], 1500.0f);
    // "1e999" is too large for the number type and reads as infinity, so it counts as non-finite
    // and band 4 keeps 4000. Band 5 is not in the text at all.
    EXPECT_FLOAT_EQ (b[28], 4000.0f);
    EXPECT_FLOAT_EQ (b[35], 11000.0f);
    EXPECT_EQ (p.feedbackEqSerial.load(), 1);

    // Positions 0 to 6 are floats and 7 to 14 integers. Six empty fields follow "x", filling
    // positions 3 to 8, so the first "7" is at position 9 and becomes ints[2]. Position 14 holds
    // "5", which becomes ints[7], and the two fields after it are ignored.
    p.readExtraState (treeWith ({ { "thermae", "nan:0.25:x:::::::7:1:2:3:4:5:6:7" } }), true);
    EXPECT_FLOAT_EQ (p.thermaeSettings.floats[0], 0.5f);
    EXPECT_FLOAT_EQ (p.thermaeSettings.floats[1], 0.25f);
    // Text without a number reads 0 and replaces the old value, unlike "nan" in the first field,
    // which keeps it.
    EXPECT_FLOAT_EQ (p.thermaeSettings.floats[2], 0.0f);
    EXPECT_EQ (p.thermaeSettings.ints[0], 0);   // empty fields read 0
    EXPECT_EQ (p.thermaeSettings.ints[1], 0);
    EXPECT_EQ (p.thermaeSettings.ints[2], 7);
    EXPECT_EQ (p.thermaeSettings.ints[7], 5);
}

// Runs the full host path: a saved blob is restored into a new processor, which must end up with
// the parameter value, the extra keys and one step on each counter.
TEST (ExtraState, HostRestoreAppliesTheKeysAfterTheParameters)
{
    LarkmoorAudioProcessor source;
    makeEverythingNonDefault (source);
    lmtest::setReal (source, "feedback", 61.0f);
    const auto blob = lmtest::saveState (source);

    LarkmoorAudioProcessor p;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.delayChainOrder.get (0), 5);
    EXPECT_EQ (p.chopGrains.get (31), 2);
    EXPECT_EQ (p.feedbackEqSerial.load(), 1);
    EXPECT_EQ (p.stateLoadCounter.load(), 1);
    EXPECT_FLOAT_EQ (lmtest::realValue (p, "feedback"), 61.0f);
    // Saving the restored processor must give an equal blob, so loading and saving a session again
    // does not drift.
    EXPECT_EQ (lmtest::saveState (p), blob);
}
