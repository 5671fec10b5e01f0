/*
 * Tests PresetManager against real files in a scratch library: where a folder and name may point,
 * what is listed and indexed, what a load changes, and how edits, the factory bank and the old
 * bank's cleanup treat files already there. The fixture owns the library root and empties it
 * around each test, leaving just the marker that holds back the factory installation. writePreset
 * and writeText put files in place; gzip, record, presetBody and bankOf build a compressed bank
 * that install hands to the manager. A test that needs an installation first deletes the root,
 * because the fixture's marker would stop it.
 */
#include "support/ProcessorFixture.h"
#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"

using lmtest::realValue;
using lmtest::setReal;

#if JUCE_WINDOWS
// Windows takes a backslash as a separator and forbids a colon in file names, so some names in
// WhatTheLibraryListsLoads can exist on other systems only.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

namespace
{
// A scratch library root for one test: the documents folder lives in the test HOME.
struct LibraryFixture : ::testing::Test
{
    // A processor installs the factory bank when it is built unless the
    // version marker says it is there: these tests work on a library of their
    // own making, so the marker stands from the start.
    void SetUp() override
    {
        // The root must be known before clearLibrary runs, since both the deletion and the
        // marker's path start from it.
        root = lm::presetsRoot();
        clearLibrary();
    }
    // Removes the whole library folder with whatever is in it, so these tests must run with a HOME
    // made for them and not with a user's own.
    void TearDown() override { root.deleteRecursively(); }

    // Tests that build a processor call this again afterwards, so that they start from the marker
    // alone whatever the construction wrote. A failed ASSERT here leaves this helper but not the
    // test that called it.
    void clearLibrary()
    {
        root.deleteRecursively();
        // The marker lies inside the root, so it has to be written after the deletion. With "2" in
        // it, a bank made by bankOf installs nothing.
        ASSERT_TRUE (lm::writeFileAtomically (root.getChildFile (".factoryVersion"), juce::String ("2")));
    }

    // Writes a whole-plugin preset built from `source`'s live state.
    juce::File writePreset (LarkmoorAudioProcessor& source, const juce::String& folder, const juce::String& name,
                            std::initializer_list<std::pair<const char*, juce::String>> attributes = {})
    {
        // The parameter state alone is not the whole preset: writeExtraState adds the rest to the
        // copied tree before it becomes XML. The attributes come last and go on the root element,
        // so a pair such as presetDate "12345" replaces a value already there.
        auto tree = source.apvts.copyState();
        source.writeExtraState (tree);
        auto xml = tree.createXml();
        for (auto& [key, value] : attributes)
            xml->setAttribute (key, value);
        // Built literally: the test writes names the library must refuse, too.
        const auto file = juce::File (root.getFullPathName() + "/" + folder + "/" + name + ".lmpreset");
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns a file.
        EXPECT_TRUE (lm::writeFileAtomically (file, lm::toDocumentText (*xml)));
        return file;
    }

    // For plain relative paths: getChildFile resolves ".." and, outside Windows, takes a leading
    // "~" as an absolute path. Names of that kind go through writePreset, which joins the path as
    // text.
    void writeText (const juce::String& relative, const juce::String& text)
    {
        ASSERT_TRUE (lm::writeFileAtomically (root.getChildFile (relative), text));
    }

    juce::File root;
};

// Compresses the text as UTF-8 bytes into the form in which installFactoryBank receives a bank.
juce::MemoryBlock gzip (const juce::String& text)
{
    juce::MemoryBlock block;
    {
        // The inner scope matters: on leaving it the compressor is destroyed first and writes its
        // last bytes, then the memory stream trims the block to the size written. Returned
        // earlier, the block would hold an incomplete archive.
        juce::MemoryOutputStream out (block, false);
        // For zlib, 15 is the largest window and the added 16 asks for a gzip header and trailer
        // in place of the zlib ones.
        juce::GZIPCompressorOutputStream zip (out, 9, 15 + 16);
        zip.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    return block;
}

// One bank entry: path, tab, body length, newline, body. The length counts UTF-8 bytes and not
// characters, and nothing separates the body from the next entry, so a wrong length would shift
// whatever follows. A body of "abc" under "Echo/A.lmpreset" gives "Echo/A.lmpreset\t3\nabc".
juce::String record (const juce::String& path, const juce::String& body)
{
    return path + "\t" + juce::String ((int) body.getNumBytesAsUTF8()) + "\n" + body;
}

// The name goes into the XML unescaped, so it must hold no quote, ampersand or angle bracket.
juce::String presetBody (const juce::String& name)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMETERS presetName=\"" + name
           + "\" presetAuthor=\"Lark Moor\">\n  <PARAM id=\"feedback\" value=\"55.0\"/>\n</PARAMETERS>\n";
}

// The header carries the number of records, taken from the list, so it agrees with what follows;
// tests that need a wrong count write their header by hand. Each preset is named after its file:
// "Echo/Slap.lmpreset" gives the name "Slap".
juce::String bankOf (const juce::StringArray& paths)
{
    auto text = "LMPRESETS\t2\t" + juce::String (paths.size()) + "\n";
    for (auto& path : paths)
        text += record (path, presetBody (path.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false)));
    return text;
}

// The compressed block stays alive until the call returns, as the manager is given a bare pointer
// and a size. The result is false for a bank whose header is refused, but true both when files are
// written and when the marker makes the call do nothing.
bool install (const juce::String& bankText, const juce::File& root)
{
    const auto data = gzip (bankText);
    return PresetManager::installFactoryBank (data.getData(), data.getSize(), root);
}
}

using PresetLibrary = LibraryFixture;

// getPresetFile answers a refused folder or name with an empty File, which the tests compare
// against juce::File().
TEST_F (PresetLibrary, FilesStayInsideTheLibraryAndReadingCreatesNothing)
{
    LarkmoorAudioProcessor p;
    clearLibrary();
    auto& m = p.presetManager;
    EXPECT_EQ (m.getPresetFile ("User Presets", "Warm"), root.getChildFile ("User Presets/Warm.lmpreset"));
    EXPECT_EQ (m.getPresetFile ("Lark Moor Presets/Echo", "A"), root.getChildFile ("Lark Moor Presets/Echo/A.lmpreset"));

    // Blank names, dot names and names with a separator or control character are refused. A space
    // in front of the dot, as in " .hidden", does not get a hidden name through.
    const char* badNames[] = { "", " ", ".", "..", ".hidden", " .hidden", "a/b", "..\\x", "tab\there" };
    for (auto* name : badNames)
        EXPECT_EQ (m.getPresetFile ("User Presets", name), juce::File()) << name;
    // Each part of a folder path has to be a legal name, so an empty part is refused too, whether
    // in the middle ("User Presets//x") or at the end ("User Presets/").
    const char* badFolders[] = { "../..", "/etc", "User Presets/../../x", "User Presets//x", ".git", "User Presets/" };
    for (auto* folder : badFolders)
        EXPECT_EQ (m.getPresetFile (folder, "A"), juce::File()) << folder;
    // Taken literally, a "~" names a folder or a preset inside the library, never the home folder.
    EXPECT_EQ (m.getPresetFile ("~/x", "~A"), juce::File (root.getFullPathName() + "/~/x/~A.lmpreset"));

    // Loading and listing must not create the folder they look for, or a mistyped name would leave
    // an empty pack behind. The folder is therefore checked after each of the two calls.
    EXPECT_FALSE (m.loadPreset ("Nowhere", "Nothing"));
    EXPECT_FALSE (root.getChildFile ("Nowhere").exists());
    EXPECT_TRUE (m.getPresetsInFolder ("Nowhere").isEmpty());
    EXPECT_FALSE (root.getChildFile ("Nowhere").exists());
    EXPECT_TRUE (m.getPresetsDir().isDirectory());
}

// A file in a subfolder and a file with another extension are both left out of the list.
TEST_F (PresetLibrary, ListsTopLevelPresetsSortedIgnoringCase)
{
    LarkmoorAudioProcessor p;
    clearLibrary();
    writePreset (p, "User Presets", "beta");
    writePreset (p, "User Presets", "Alpha");
    writePreset (p, "User Presets/Deeper", "Hidden Below");
    writeText ("User Presets/notes.txt", "x");
    writeText ("User Presets/Upper.LMPRESET", "<PARAMETERS/>");
    // An extension in other letter case is listed only where the file is then
    // found under the usual one: what is listed loads.
    const auto expected = juce::File::areFileNamesCaseSensitive() ? juce::StringArray ({ "Alpha", "beta" })
                                                                  : juce::StringArray ({ "Alpha", "beta", "Upper" });
    EXPECT_EQ (p.presetManager.getPresetsInFolder ("User Presets"), expected);
    // Upper's root element is empty, yet the file must load where it is listed: a missing
    // parameter is no reason to refuse a preset.
    for (auto& name : p.presetManager.getPresetsInFolder ("User Presets"))
        EXPECT_TRUE (p.presetManager.loadPreset ("User Presets", name)) << name;
}

// Factory categories come first in an order of their own, not the alphabet's (Echo, Reverb, then
// Bass), followed by the user's presets and then by packs.
TEST_F (PresetLibrary, IndexOrderAndCurrentIndex)
{
    LarkmoorAudioProcessor p;
    clearLibrary();
    writePreset (p, "Lark Moor Presets/Bass", "Low");
    writePreset (p, "Lark Moor Presets/Echo", "Slap");
    writePreset (p, "Lark Moor Presets/Reverb", "Hall");
    writePreset (p, "User Presets", "Mine");
    writePreset (p, "My Pack", "Packed");
    writePreset (p, "delay", "Not A Pack");        // an engine folder in other letter case
    writePreset (p, "user presets", "Also Not");   // "User Presets" in other letter case

    auto& m = p.presetManager;
    // The files were written behind the manager's back, so the index has to be rebuilt before it
    // can show them.
    m.buildIndex();
    juce::StringArray order;
    for (auto& e : m.index)
        order.add (e.folder + "|" + e.name);
    EXPECT_EQ (order, juce::StringArray ({ "Lark Moor Presets/Echo|Slap", "Lark Moor Presets/Reverb|Hall",
                                           "Lark Moor Presets/Bass|Low", "User Presets|Mine", "My Pack|Packed" }));
    EXPECT_EQ (m.currentIndex, -1);   // "User Presets"/"Default" does not exist

    // A load moves currentIndex by itself, with no new buildIndex. Counted from 0, Slap is 0, Hall
    // 1, Low 2 and Mine 3.
    ASSERT_TRUE (m.loadPreset ("User Presets", "Mine"));
    EXPECT_EQ (m.currentIndex, 3);
}

// One processor writes the file and another loads it, so a value can reach the second through the
// file alone. The values differ between the two wherever the test must tell a loaded value from a
// kept one.
TEST_F (PresetLibrary, LoadKeepsTheUsersWorkingValues)
{
    LarkmoorAudioProcessor source;
    clearLibrary();
    setReal (source, "feedback", 77.0f);
    setReal (source, "saturation", 66.0f);
    setReal (source, "bypass", 1.0f);
    setReal (source, "harmKey", 9.0f);
    setReal (source, "harmScale", 3.0f);
    setReal (source, "bypassDelay", 1.0f);
    setReal (source, "bypassHarmonic", 0.0f);
    source.engineOrder.store ({ 0, 1, 2, 3, 4 });
    writePreset (source, "User Presets", "Saved", { { "presetAuthor", "Someone" }, { "presetFavorite", "1" } });

    LarkmoorAudioProcessor p;
    // These belong to the user's session and must outlive the load: the key stays 2 although the
    // file says 9, and the locked saturation stays 12 although the file says 66.
    setReal (p, "harmKey", 2.0f);
    setReal (p, "saturation", 12.0f);
    // The note mask is kept like the key and scale. Two notes are set so that a mask cleared by
    // the load would show.
    std::array<bool, 12> mask {};
    mask[1] = mask[6] = true;
    p.harmNoteMask.store (mask);
    p.delayLockGroups.set (4, true);   // the saturation stage is locked

    ASSERT_TRUE (p.presetManager.loadPreset ("User Presets", "Saved"));
    EXPECT_FLOAT_EQ (realValue (p, "feedback"), 77.0f);
    EXPECT_FLOAT_EQ (realValue (p, "saturation"), 12.0f);   // locked
    EXPECT_FLOAT_EQ (realValue (p, "bypass"), 0.0f);        // the file's bypass does not switch the plug-in off
    EXPECT_FLOAT_EQ (realValue (p, "harmKey"), 2.0f);
    // This scale was never set on the loading processor: 1 is the value it started with, and the
    // file's 3 is ignored.
    EXPECT_FLOAT_EQ (realValue (p, "harmScale"), 1.0f);
    EXPECT_FLOAT_EQ (realValue (p, "bypassDelay"), 1.0f);   // engines switch as the file says
    EXPECT_FLOAT_EQ (realValue (p, "bypassHarmonic"), 0.0f);
    EXPECT_EQ (p.harmNoteMask.load(), mask);
    EXPECT_EQ (p.engineOrder.load(), (std::array<int, 5> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ (p.feedbackEqSerial.load(), 2);   // once by the extra keys, once by the load
    // Author and favourite describe the file, not the sound, so they must not stay in the live
    // state, from where they could be saved into another preset.
    EXPECT_FALSE (p.apvts.state.hasProperty ("presetAuthor"));
    EXPECT_FALSE (p.apvts.state.hasProperty ("presetFavorite"));
    EXPECT_EQ (p.presetManager.currentFolder, "User Presets");
    EXPECT_EQ (p.presetManager.currentName, "Saved");

    // A file lacking a parameter sets it to its default.
    writeText ("User Presets/Sparse.lmpreset", "<PARAMETERS><PARAM id=\"mix\" value=\"20\"/></PARAMETERS>");
    // Feedback stood at 77 from the load before. The sparse file does not name it, so it falls
    // back to 40 and does not keep the earlier preset's value.
    ASSERT_TRUE (p.presetManager.loadPreset ("User Presets", "Sparse"));
    EXPECT_FLOAT_EQ (realValue (p, "mix"), 20.0f);
    EXPECT_FLOAT_EQ (realValue (p, "feedback"), 40.0f);
}

// A refused load changes nothing: feedback keeps its 61 and the current name its "Default". The
// three cases are well-formed XML with another root element, XML cut short, and no file.
TEST_F (PresetLibrary, LoadRefusesWhatIsNotAWholePluginPreset)
{
    LarkmoorAudioProcessor p;
    clearLibrary();
    setReal (p, "feedback", 61.0f);
    writeText ("My Pack/Engine Only.lmpreset", "<DelayPreset feedback=\"10\"/>");
    writeText ("My Pack/Broken.lmpreset", "<PARAMETERS><PARAM");
    EXPECT_FALSE (p.presetManager.loadPreset ("My Pack", "Engine Only"));
    EXPECT_FALSE (p.presetManager.loadPreset ("My Pack", "Broken"));
    EXPECT_FALSE (p.presetManager.loadPreset ("My Pack", "Missing"));
    EXPECT_FLOAT_EQ (realValue (p, "feedback"), 61.0f);
    EXPECT_EQ (p.presetManager.currentName, "Default");
}

TEST_F (PresetLibrary, EditRenamesWithoutLosingOrReplacingPresets)
{
    LarkmoorAudioProcessor p;
    clearLibrary();
    auto& m = p.presetManager;
    writePreset (p, "User Presets", "Old", { { "presetDate", "12345" } });
    writePreset (p, "User Presets", "Taken");
    // Old is made the current preset so that the rename further down can show the current name
    // following the file.
    ASSERT_TRUE (m.loadPreset ("User Presets", "Old"));

    // Same name: rewrites author and notes, keeps the file and its date.
    EXPECT_TRUE (m.editPreset ("User Presets", "Old", "Old", "Me", "Notes"));
    EXPECT_EQ (m.getPresetInfo ("User Presets", "Old").author, "Me");
    // The date written into the file above comes back unchanged, so an edit does not restamp a
    // preset that has one.
    EXPECT_EQ (m.getPresetInfo ("User Presets", "Old").date, 12345);

    // Onto another preset's name: refused, both files stay.
    EXPECT_FALSE (m.editPreset ("User Presets", "Old", "Taken", "Me", "x"));
    EXPECT_TRUE (root.getChildFile ("User Presets/Old.lmpreset").existsAsFile());
    EXPECT_TRUE (root.getChildFile ("User Presets/Taken.lmpreset").existsAsFile());

    // An illegal name is refused.
    EXPECT_FALSE (m.editPreset ("User Presets", "Old", "../Escape", "Me", "x"));

    // A real rename moves the file and the current preset follows it.
    EXPECT_TRUE (m.editPreset ("User Presets", "Old", "New", "Me", "Notes"));
    EXPECT_FALSE (root.getChildFile ("User Presets/Old.lmpreset").exists());
    EXPECT_TRUE (root.getChildFile ("User Presets/New.lmpreset").existsAsFile());
    EXPECT_EQ (m.currentName, "New");
    EXPECT_EQ (m.lastAuthor, "Me");

    // A change of letter case only leaves exactly one file.
    EXPECT_TRUE (m.editPreset ("User Presets", "New", "NEW", "Me", "Notes"));
    EXPECT_EQ (m.getPresetsInFolder ("User Presets"), juce::StringArray ({ "NEW", "Taken" }));

    // A file without a date gets one.
    writePreset (p, "User Presets", "Dateless");
    // Taken before the edit, so the comparison holds even when both fall in the same millisecond.
    const auto before = juce::Time::currentTimeMillis();
    EXPECT_TRUE (m.editPreset ("User Presets", "Dateless", "Dateless", "", ""));
    EXPECT_GE (m.getPresetInfo ("User Presets", "Dateless").date, before);
}

// The favourite flag is read from an attribute that may have been written in several ways.
// Surrounding blanks and letter case do not count, so " true" and "Yes" are on, while "0", "no"
// and an empty value are off.
TEST_F (PresetLibrary, FavouritesInfoAndEngineUse)
{
    LarkmoorAudioProcessor p;
    clearLibrary();
    auto& m = p.presetManager;
    struct Case { const char* value; bool favourite; };
    const Case cases[] = { { "1", true }, { " true", true }, { "Yes", true }, { "0", false }, { "no", false }, { "", false } };
    int i = 0;
    for (auto& c : cases)
    {
        const auto name = "Fav" + juce::String (i++);
        writePreset (p, "User Presets", name, { { "presetFavorite", c.value } });
        EXPECT_EQ (m.isFavorite ("User Presets", name), c.favourite) << c.value;
    }

    writePreset (p, "User Presets", "Toggle", { { "presetFavorite", "0" } });
    m.toggleFavorite ("User Presets", "Toggle");
    EXPECT_TRUE (m.isFavorite ("User Presets", "Toggle"));
    // The flag must read the same after the index is rebuilt, so a toggle cannot live in the
    // current index alone.
    m.buildIndex();
    EXPECT_TRUE (m.isFavorite ("User Presets", "Toggle"));
    m.toggleFavorite ("User Presets", "Toggle");
    m.buildIndex();
    EXPECT_FALSE (m.isFavorite ("User Presets", "Toggle"));

    // The file has no author, date or favourite, and its two elements test the engine rules. Usage
    // is the reverse of bypass: bypassDelay at 1 means the delay is not used.
    writeText ("User Presets/Bare.lmpreset",
               "<PARAMETERS><param id=\"bypassDelay\" value=\"1\"/><PARAM id=\"bypassTexture\"/></PARAMETERS>");
    const auto info = m.getPresetInfo ("User Presets", "Bare");
    EXPECT_EQ (info.author, "");
    EXPECT_EQ (info.date, 0);
    EXPECT_FALSE (m.isFavorite ("User Presets", "Bare"));
    const auto usage = m.getPresetEngineUsage ("User Presets", "Bare");
    EXPECT_FALSE (usage.delay);      // the element name matches ignoring case
    EXPECT_TRUE (usage.texture);     // no value: on
    EXPECT_TRUE (usage.mood);        // no element: on

    // A missing file uses no engine at all, unlike a file that is there but lacks the elements,
    // where an engine counts as on.
    const auto missing = m.getPresetEngineUsage ("User Presets", "Missing");
    EXPECT_FALSE (missing.delay || missing.diffusion || missing.texture || missing.harmonic || missing.mood);

    m.deletePreset ("User Presets", "Bare");
    EXPECT_FALSE (root.getChildFile ("User Presets/Bare.lmpreset").exists());
}

// A file already at a bank path is kept, and the installation still counts as a success and writes
// the other presets and the marker.
TEST_F (PresetLibrary, FactoryBankInstallsOnceAndNeverOverwrites)
{
    const juce::StringArray paths { "Echo/Slap.lmpreset", "Reverb/Hall.lmpreset", "Bass/Low.lmpreset" };
    // Deletes the fixture's marker along with the folder; otherwise the first install would do
    // nothing.
    root.deleteRecursively();
    writeText ("Lark Moor Presets/Echo/Slap.lmpreset", "mine");

    EXPECT_TRUE (install (bankOf (paths), root));
    EXPECT_EQ (root.getChildFile ("Lark Moor Presets/Echo/Slap.lmpreset").loadFileAsString(), "mine");
    EXPECT_EQ (root.getChildFile ("Lark Moor Presets/Reverb/Hall.lmpreset").loadFileAsString(), presetBody ("Hall"));
    EXPECT_TRUE (root.getChildFile ("Lark Moor Presets/Bass/Low.lmpreset").existsAsFile());
    EXPECT_EQ (root.getChildFile (".factoryVersion").loadFileAsString(), "2");

    // The marker stops a second installation: deleted presets stay deleted.
    root.getChildFile ("Lark Moor Presets/Bass/Low.lmpreset").deleteFile();
    // Returns true although nothing is written: an installation already done is no failure.
    EXPECT_TRUE (install (bankOf (paths), root));
    EXPECT_FALSE (root.getChildFile ("Lark Moor Presets/Bass/Low.lmpreset").exists());
}

// The marker is read as a number, with blanks around it ignored. 2 or more stops the installation,
// and text that is no number, or none, counts as lower.
TEST_F (PresetLibrary, VersionMarkerCases)
{
    struct Case { const char* marker; bool installs; };
    const Case cases[] = { { "2", false }, { " 2 \n", false }, { "3", false }, { "1", true }, { "0", true },
                           { "abc", true }, { "", true } };
    for (auto& c : cases)
    {
        // Each case needs an empty library, as a preset installed by the case before would look
        // like one installed now.
        root.deleteRecursively();
        writeText (".factoryVersion", c.marker);
        install (bankOf ({ "Echo/Slap.lmpreset" }), root);
        EXPECT_EQ (root.getChildFile ("Lark Moor Presets/Echo/Slap.lmpreset").existsAsFile(), c.installs) << c.marker;
    }

    root.deleteRecursively();
    root.getChildFile (".factoryVersion").createDirectory();   // a folder counts as no marker
    install (bankOf ({ "Echo/Slap.lmpreset" }), root);
    EXPECT_TRUE (root.getChildFile ("Lark Moor Presets/Echo/Slap.lmpreset").existsAsFile());
}

// A bad header fails the whole bank, while a bad record costs at most itself and those after it.
TEST_F (PresetLibrary, MalformedBanks)
{
    // Header problems: nothing written, no marker.
    for (const char* header : { "LMPRESETS\t2\n", "lmpresets\t2\t1\n", "" })
    {
        root.deleteRecursively();
        EXPECT_FALSE (install (juce::String (header) + record ("Echo/A.lmpreset", presetBody ("A")), root)) << header;
        // Without a marker the library still counts as not installed, so a later call with a good
        // bank can do its work.
        EXPECT_FALSE (root.getChildFile (".factoryVersion").exists()) << header;
        EXPECT_FALSE (root.getChildFile ("Lark Moor Presets").exists()) << header;
    }
    EXPECT_FALSE (PresetManager::installFactoryBank (nullptr, 0, root));

    // A record count of 0 writes only the marker.
    root.deleteRecursively();
    // The count in the header decides how many records are read, so the valid record after it is
    // ignored.
    EXPECT_TRUE (install ("LMPRESETS\t2\t0\n" + record ("Echo/A.lmpreset", presetBody ("A")), root));
    EXPECT_TRUE (root.getChildFile (".factoryVersion").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("Lark Moor Presets/Echo/A.lmpreset").exists());

    // A second record line with a single token: the first record and the marker.
    root.deleteRecursively();
    // The header promises three records, but the second has no length and the reading ends there.
    // The marker is still written, so the next call does not try this bank again.
    EXPECT_TRUE (install ("LMPRESETS\t2\t3\n" + record ("Echo/A.lmpreset", presetBody ("A")) + "Echo/B.lmpreset\n", root));
    EXPECT_TRUE (root.getChildFile ("Lark Moor Presets/Echo/A.lmpreset").existsAsFile());
    EXPECT_TRUE (root.getChildFile (".factoryVersion").existsAsFile());

    // A body running past the end stops the loop.
    root.deleteRecursively();
    // The second record claims 99999 bytes and has 5. It must not be written as a shortened file.
    install ("LMPRESETS\t2\t2\n" + record ("Echo/A.lmpreset", presetBody ("A")) + "Echo/B.lmpreset\t99999\nshort", root);
    EXPECT_TRUE (root.getChildFile ("Lark Moor Presets/Echo/A.lmpreset").existsAsFile());
    EXPECT_FALSE (root.getChildFile ("Lark Moor Presets/Echo/B.lmpreset").exists());

    // Record paths must be "<category>/<name>.lmpreset" inside the factory folder.
    root.deleteRecursively();
    // The good record stands last on purpose: it arrives only if a refused path is skipped and
    // does not end the loop.
    install (bankOf ({ "../../escape.lmpreset", "Echo/../../x.lmpreset", "Nowhere/A.lmpreset", "Echo/.hidden.lmpreset",
                       "Echo/Fine.lmpreset" }),
             root);
    EXPECT_FALSE (root.getChildFile ("escape.lmpreset").exists());
    // From the factory folder, "../.." leads to the parent of the root, so this is where the first
    // record would land if its path were followed.
    EXPECT_FALSE (root.getParentDirectory().getChildFile ("escape.lmpreset").exists());
    EXPECT_FALSE (root.getChildFile ("Lark Moor Presets/Nowhere").exists());
    EXPECT_TRUE (root.getChildFile ("Lark Moor Presets/Echo/Fine.lmpreset").existsAsFile());
}

// Checks one rule from both sides: what the index lists can be loaded, and what getPresetFile
// would refuse is not listed.
TEST_F (PresetLibrary, WhatTheLibraryListsLoads)
{
    LarkmoorAudioProcessor source;
    setReal (source, "feedback", 61.0f);
    LarkmoorAudioProcessor p;
    clearLibrary();
    auto& m = p.presetManager;

    struct Case { const char* folder; const char* name; bool listed; };
    // The last column says whether the name should appear in the index. A name with blanks or dots
    // at its end or a "~" in front is legal, while a leading dot hides both files and folders.
    const Case cases[] = {
        { "User Presets", "~Pad", true },
        { "User Presets", "~", true },
        { "User Presets", "Back\\slash", ! kWindows },
        { "User Presets", "Dots... and spaces ", true },
        { "Live: 2024", "Opener", ! kWindows },   // a pack folder
        { "~Pack", "Closer", true },
        { "User Presets", ".hidden", false },
        { ".git", "Config", false },              // a hidden folder is no pack
    };
    // Away from Windows the unlisted files are written too, so their absence from the index shows
    // that they were passed over. On Windows they are left out, as some of those names cannot be
    // made there.
    for (auto& c : cases)
        if (c.listed || ! kWindows)
            writePreset (source, c.folder, c.name);

    m.buildIndex();
    for (auto& c : cases)
    {
        bool inIndex = false;
        for (auto& e : m.index)
            inIndex = inIndex || (e.folder == c.folder && e.name == c.name);
        EXPECT_EQ (inIndex, c.listed) << c.folder << " / " << c.name;
    }
    for (auto& e : m.index)
    {
        // Feedback is set away from the file's 61 before each load; otherwise the value from the
        // load before would let a load that did nothing pass.
        setReal (p, "feedback", 5.0f);
        EXPECT_TRUE (m.loadPreset (e.folder, e.name)) << e.folder << " / " << e.name;
        EXPECT_FLOAT_EQ (realValue (p, "feedback"), 61.0f) << e.name;
    }
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Pad.lmpreset").exists());

    // Renaming follows the same rule, literally.
    EXPECT_TRUE (m.editPreset ("User Presets", "~Pad", "~Renamed", "me", ""));
    EXPECT_TRUE (juce::File (root.getFullPathName() + "/User Presets/~Renamed.lmpreset").existsAsFile());
    EXPECT_TRUE (m.loadPreset ("User Presets", "~Renamed"));
    // None of these refused names may harm the preset being renamed, which is why it is loaded
    // once more afterwards.
    for (auto* refused : { "", ".", "..", ".x", "a/b" })
        EXPECT_FALSE (m.editPreset ("User Presets", "~Renamed", refused, "me", "")) << refused;
    EXPECT_TRUE (m.loadPreset ("User Presets", "~Renamed"));
}

// A host may hand over a state whose root element is "parameters" in lower case. A later preset
// has the usual spelling, and the load must not fail because the two differ.
TEST_F (PresetLibrary, PresetsLoadAfterAHostStateWithALowerCaseRoot)
{
    LarkmoorAudioProcessor source;
    setReal (source, "feedback", 72.0f);
    LarkmoorAudioProcessor p;
    clearLibrary();
    writePreset (source, "User Presets", "After");

    const juce::String xml ("<parameters><PARAM id=\"feedback\" value=\"12.5\"/></parameters>");
    juce::MemoryBlock blob;
    {
        // Builds by hand the block JUCE uses for XML in plug-in states: four marker bytes, the
        // text's length in bytes, the text and a closing zero. The scope ends before the block is
        // used, so that the stream has trimmed it to its real size.
        juce::MemoryOutputStream out (blob, false);
        out.write ("VC2!", 4);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out << xml;
        out.writeByte (0);
    }
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    // An ASSERT, because the preset load below proves nothing unless the lower-case state was
    // really taken.
    ASSERT_FLOAT_EQ (realValue (p, "feedback"), 12.5f);

    EXPECT_TRUE (p.presetManager.loadPreset ("User Presets", "After"));
    EXPECT_FLOAT_EQ (realValue (p, "feedback"), 72.0f);
}

// The cleanup removes the old bank's files by their known paths, so a user's preset in the same
// folder stays, and a folder goes only when nothing is left in it.
TEST_F (PresetLibrary, LegacyCleanup)
{
    for (auto* path : lm::kLegacyBank)
        writeText (juce::String ("Lark Moor Presets/") + path, "old");
    writeText ("Lark Moor Presets/Phaser/My Own.lmpreset", "user");
    // Even a hidden file keeps its folder: Saturation loses its presets but stays for the sake of
    // .keep.
    writeText ("Lark Moor Presets/Saturation/.keep", "");
    writeText (".factory_v1", "");
    writeText (".factoryVersion", "2");

    const auto spared = PresetManager::legacyFactoryCleanup (root);
    // The four are the paths checked at the end of this test, which both banks contain.
    EXPECT_EQ (spared.size(), 4);   // left for the installation to write over
    const auto factory = root.getChildFile ("Lark Moor Presets");
    EXPECT_FALSE (factory.getChildFile ("Bass/Cave Bass.lmpreset").exists());
    EXPECT_FALSE (factory.getChildFile ("Doubler").exists());
    EXPECT_FALSE (factory.getChildFile ("Pitch Bend").exists());
    EXPECT_TRUE (factory.getChildFile ("Phaser/My Own.lmpreset").existsAsFile());
    EXPECT_TRUE (factory.getChildFile ("Saturation").isDirectory());
    EXPECT_FALSE (root.getChildFile (".factory_v1").exists());
    // Paths the current bank shares with the old one stay.
    for (auto* kept : { "Keys/Rhodes Chorus.lmpreset", "Synths/Arp Bounce.lmpreset", "Vocals/Vocal Plate.lmpreset",
                        "Vocals/Vocal Slap.lmpreset" })
        EXPECT_TRUE (factory.getChildFile (kept).existsAsFile()) << kept;
    EXPECT_TRUE (root.getChildFile (".factoryVersion").existsAsFile());
}
