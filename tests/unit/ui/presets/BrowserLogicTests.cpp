/*
 * Checks the rules behind the preset bar, the preset browser and preset import without opening a
 * window. Layout, scrolling, sorting and text are plain functions, called with fixed sizes or
 * lists and compared with exact results. Rules about item lists run against an in-memory library,
 * while those that touch files run in a scratch folder that each test makes for itself and that
 * goes away with it. The expected numbers are pixel positions at one editor size, so a change to a
 * margin or row height shows up here first.
 */
#include <gtest/gtest.h>

#include "presets/LibraryPaths.h"
#include "ui/presets/BrowserLogic.h"
#include "ui/presets/PresetImport.h"

#include <cstdlib>
#include <ctime>
#include <map>

using namespace lm::presetui;
using R = juce::Rectangle<int>;

namespace
{
// A folder of its own under the temporary folder, removed at the end.
struct ScratchDir
{
    // The random suffix keeps test runs at the same time from sharing, and deleting, each other's
    // folder.
    juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("lm-browser-logic-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    ScratchDir() { dir.createDirectory(); }
    ~ScratchDir() { dir.deleteRecursively(); }
    // Creates missing parent folders, so a relative path such as "in/Pack/a.lmpreset" is enough to
    // build a tree. An existing file is overwritten. The default text has the root tag PARAMETERS,
    // which import files under "User Presets".
    juce::File file (const juce::String& rel, const juce::String& text = "<PARAMETERS/>") const
    {
        auto f = dir.getChildFile (rel);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }
};

// Library made of maps. Folders are looked up by name, everything else by "folder/name". A missing
// entry is no error: it reads as an empty folder, date 0, no favourite or no engine in use, so a
// test fills in only what it needs.
struct FakeLibrary : LibraryView
{
    std::map<juce::String, juce::StringArray> folders;
    std::map<juce::String, juce::int64> dates;
    std::map<juce::String, std::array<bool, 5>> usage;
    juce::StringArray favourites;
    // Counts calls to enginesUsed, so a test can prove that the lookup was skipped. It is mutable
    // because that method is const.
    mutable int usageReads = 0;

    juce::StringArray presetsIn (const juce::String& f) const override
    {
        auto it = folders.find (f);
        return it == folders.end() ? juce::StringArray() : it->second;
    }
    bool isFavorite (const juce::String& f, const juce::String& n) const override { return favourites.contains (f + "/" + n); }
    juce::int64 dateOf (const juce::String& f, const juce::String& n) const override
    {
        auto it = dates.find (f + "/" + n);
        return it == dates.end() ? 0 : it->second;
    }
    std::array<bool, 5> enginesUsed (const juce::String& f, const juce::String& n) const override
    {
        ++usageReads;
        auto it = usage.find (f + "/" + n);
        return it == usage.end() ? std::array<bool, 5> {} : it->second;
    }
};

juce::StringArray names (const std::vector<Item>& items)
{
    juce::StringArray s;
    for (auto& i : items)
        s.add (i.name);
    return s;
}

// Finds the first entry by its label and gives -1 when there is none. Labels are in capitals, so a
// pack "Dust" would be looked up as "DUST".
int indexOfKind (const std::vector<CatEntry>& cats, const juce::String& label)
{
    for (size_t i = 0; i < cats.size(); ++i)
        if (cats[i].label == label)
            return (int) i;
    return -1;
}
}

TEST (PresetBarLogic, RectanglesAndParts)
{
    // The arrows are centred as a pair: 22 + 4 + 22 = 48 wide, so the first starts at (340 - 48) /
    // 2 = 146 and the second at 146 + 22 + 4 = 172. They start where the name ends, at 2 + 25 =
    // 27, and stop 2 above the bottom edge.
    const auto l = barLayout (340, 48);
    EXPECT_EQ (l.name, R (2, 2, 336, 25));
    EXPECT_EQ (l.prevArrow, R (146, 27, 22, 19));
    EXPECT_EQ (l.nextArrow, R (172, 27, 22, 19));
    // The gap between the arrows belongs to no part: a click there opens the browser.
    EXPECT_EQ (barPartAt (l, { 170, 30 }), -1);
    // Parts are numbered 0 for the previous arrow, 1 for the next arrow and 2 for the name; -1
    // means none of them.
    EXPECT_EQ (barPartAt (l, { 150, 30 }), 0);
    EXPECT_EQ (barPartAt (l, { 180, 30 }), 1);
    EXPECT_EQ (barPartAt (l, { 5, 15 }), 2);
    // A bar too small for anything leaves empty rectangles, no negative sizes.
    const auto tiny = barLayout (2, 3);
    EXPECT_TRUE (tiny.name.isEmpty());
    EXPECT_GE (tiny.prevArrow.getHeight(), 0);
}

TEST (PresetBarLogic, ArrowSteps)
{
    // A current index of -1 means the preset is not in the list. Stepping is plain modulo
    // arithmetic, so from -1 forward gives 0, and backward in a list of 5 gives (-1 - 1 + 5) % 5 =
    // 3, not the last entry. An empty list gives -1, as there is nothing to select.
    struct Case { int current, count, direction, expected; };
    for (auto c : { Case { -1, 5, +1, 0 }, Case { -1, 5, -1, 3 }, Case { -1, 1, +1, 0 }, Case { -1, 1, -1, 0 },
                    Case { 4, 5, +1, 0 }, Case { 0, 5, -1, 4 }, Case { 2, 5, +1, 3 }, Case { 0, 0, +1, -1 } })
        EXPECT_EQ (steppedIndex (c.current, c.count, c.direction), c.expected)
            << c.current << " of " << c.count << " step " << c.direction;
}

TEST (PresetBrowserLogic, LayoutAtEditorSize)
{
    // The three columns are 18 apart and fill the header's width: 26 + 210 + 18 = 254, 254 + 302 +
    // 18 = 574, and 574 + 300 = 874 = 26 + 848. Each scroll bar lies inside its column, ending one
    // pixel before the right edge.
    const auto l = browserLayout (900, 750);
    EXPECT_EQ (l.header, R (26, 26, 848, 46));
    EXPECT_EQ (l.search, R (574, 34, 250, 30));
    EXPECT_EQ (l.searchBox, R (576, 36, 246, 26));
    EXPECT_EQ (l.closeButton, R (840, 34, 30, 30));
    EXPECT_EQ (l.saveButton, R (26, 684, 150, 34));
    EXPECT_EQ (l.catColumn, R (26, 90, 210, 578));
    EXPECT_EQ (l.catScrollBar, R (231, 90, 4, 578));
    EXPECT_EQ (l.list, R (254, 90, 302, 578));
    EXPECT_EQ (l.listScrollBar, R (551, 90, 4, 578));
    EXPECT_EQ (l.detail, R (574, 90, 300, 578));
    // The chips are 52 wide with gaps of 6, which makes the step of 58.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (l.chips[(size_t) i], R (254 + 58 * i, 39, 52, 20));
}

TEST (PresetBrowserLogic, CategoryOrderAndPacks)
{
    ScratchDir s;
    s.file ("Zeta/a.lmpreset");
    s.file ("alpha/B.LMPRESET");            // the extension in capitals counts
    s.file (".hidden/c.lmpreset");          // dot folders never
    s.file ("CHOP/d.lmpreset");             // engine folder in any case never
    s.file ("user presets/e.lmpreset");     // the user folder in any case never
    s.file ("Empty/notes.txt");             // no top-level preset
    s.file ("Deep/sub/f.lmpreset");         // only the top level counts
    // Sorting ignores case: by plain character codes "Zeta" would come before "alpha".
    EXPECT_EQ (packNames (s.dir), juce::StringArray ({ "alpha", "Zeta" }));

    const auto cats = categoryList (packNames (s.dir));
    juce::StringArray labels;
    for (auto& c : cats)
        labels.add (c.label);
    // Section headers are entries of the same list, so they take up indices too. That is why ECHO
    // is at 3: ALL, FAVORITES and the EFFECT header come before it.
    EXPECT_EQ (labels.joinIntoString ("|"),
               "ALL|FAVORITES|EFFECT|ECHO|TAPE ECHO|REVERB|AMBIENT|MODULATION|PITCH|HARMONIZER|DRIVE|RHYTHMIC|"
               "INSTRUMENT|GUITAR|VOCALS|DRUMS|SYNTHS|KEYS|BASS|YOURS|USER|PACKS|ALPHA|ZETA");
    EXPECT_EQ (cats[3].key, "Lark Moor Presets/Echo");
    EXPECT_EQ (cats[(size_t) indexOfKind (cats, "USER")].kind, CatKind::user);
    // The label is in capitals for display, but the key keeps the folder's own spelling, which is
    // what finds it on disk.
    EXPECT_EQ (cats.back().key, "Zeta");

    // Without packs the PACKS section is not left bare: it ends in a hint entry, which has an
    // empty key because no folder stands behind it.
    const auto none = categoryList ({});
    EXPECT_EQ (none.back(), (CatEntry { "DRAG A FOLDER HERE", {}, CatKind::dropHint }));
}

TEST (PresetBrowserLogic, CategoryRectangles)
{
    const auto cats = categoryList ({});
    const R column (26, 90, 210, 578);
    // The first entry starts 6 below the column top, 90 + 6 = 96, and each takes 33: 32 of height
    // and a gap of 1. A header adds 22 of space before itself, so EFFECT is at 129 + 33 + 22 =
    // 184, and ECHO follows its 26 directly at 210.
    const auto l = layoutCategories (cats, column, 0.0f);
    ASSERT_EQ (l.rects.size(), cats.size());
    EXPECT_EQ (l.rects[0], R (26, 96, 210, 32));    // ALL
    EXPECT_EQ (l.rects[1], R (26, 129, 210, 32));   // FAVORITES
    EXPECT_EQ (l.rects[2], R (26, 184, 210, 26));   // EFFECT header, 22 lower
    EXPECT_EQ (l.rects[3], R (26, 210, 210, 32));   // ECHO
    // 18 entries of 33, 4 headers of 48, the hint of 26, 6 on top and 10 below.
    EXPECT_FLOAT_EQ (l.contentHeight, 6.0f + 18 * 33 + 4 * 48 + 26 + 10);
    // Entries move by whole pixels: 40.7 counts as 40, giving 96 - 40 = 56, where rounding 55.3
    // would give 55. The content height must not depend on the scroll position, because the scroll
    // limit is worked out from it.
    const auto scrolled = layoutCategories (cats, column, 40.7f);
    EXPECT_EQ (scrolled.rects[0].getY(), 56);
    EXPECT_FLOAT_EQ (scrolled.contentHeight, l.contentHeight);
}

TEST (PresetBrowserLogic, CollectFilterAndSort)
{
    FakeLibrary lib;
    lib.folders["Lark Moor Presets/Echo"] = { "Big Echo", "Slap" };
    lib.folders["Lark Moor Presets/Bass"] = { "Low Echo" };
    lib.folders["User Presets"] = { "Alpha", "Beta", "Gamma", "Old" };
    lib.folders["Pack"] = { "p1" };
    // Alpha and Beta share a date to test the tie, and Old has none, which reads as 0 and sorts
    // last.
    lib.dates["User Presets/Beta"] = 300;
    lib.dates["User Presets/Gamma"] = 500;
    lib.dates["User Presets/Alpha"] = 300;
    // One favourite is a factory preset and one a user preset, so FAVORITES has to gather from
    // several folders, in the order All uses.
    lib.favourites = { "Lark Moor Presets/Bass/Low Echo", "User Presets/Old" };
    lib.usage["Lark Moor Presets/Echo/Big Echo"] = { true, false, false, false, false };
    lib.usage["Lark Moor Presets/Echo/Slap"] = { false, false, false, false, true };
    lib.usage["Lark Moor Presets/Bass/Low Echo"] = { false, true, false, false, false };

    const auto cats = categoryList ({ "Pack" });
    const std::array<bool, 5> noChips {};
    const int all = 0, favs = 1, user = indexOfKind (cats, "USER"), echo = indexOfKind (cats, "ECHO");

    // All: effect categories, instrument categories, packs, then the user folder.
    EXPECT_EQ (names (collectItems (cats, all, lib, {}, noChips)),
               juce::StringArray ({ "Big Echo", "Slap", "Low Echo", "p1", "Alpha", "Beta", "Gamma", "Old" }));
    EXPECT_EQ (names (collectItems (cats, favs, lib, {}, noChips)), juce::StringArray ({ "Low Echo", "Old" }));
    // USER: newest first, equal dates keep name order, undated last.
    EXPECT_EQ (names (collectItems (cats, user, lib, {}, noChips)), juce::StringArray ({ "Gamma", "Alpha", "Beta", "Old" }));
    // The search ignores case and blanks around it, and looks at names only.
    EXPECT_EQ (names (collectItems (cats, all, lib, "  ECHO ", noChips)), juce::StringArray ({ "Big Echo", "Low Echo" }));
    EXPECT_EQ (names (collectItems (cats, echo, lib, "slap", noChips)), juce::StringArray ({ "Slap" }));
    // Chips: a preset stays when it uses any engine whose chip is on.
    std::array<bool, 5> delayAndMood { true, false, false, false, true };
    // Low Echo uses only engine 1, whose chip is off. The pack and user presets have no usage
    // entry, so they count as using no engine and drop out as well.
    EXPECT_EQ (names (collectItems (cats, all, lib, {}, delayAndMood)), juce::StringArray ({ "Big Echo", "Slap" }));
    EXPECT_TRUE (collectItems (cats, all, lib, "nothing", delayAndMood).empty());
    // Without chips the engine use is never read.
    lib.usageReads = 0;
    collectItems (cats, all, lib, "e", noChips);
    EXPECT_EQ (lib.usageReads, 0);
    // A selection out of range counts as the nearest entry; no entries as All
    // (which then has only the user folder).
    EXPECT_EQ (collectItems (cats, 999, lib, {}, noChips).size(), 1u);
    EXPECT_EQ (collectItems ({}, 0, lib, {}, noChips).size(), 4u);

    // Only user content may be changed: the factory folders are refused, and so is an empty name,
    // which stands for no folder.
    EXPECT_TRUE (isEditableFolder ("User Presets"));
    EXPECT_TRUE (isEditableFolder ("Pack"));
    EXPECT_FALSE (isEditableFolder ("Lark Moor Presets/Echo"));
    EXPECT_FALSE (isEditableFolder (""));
}

TEST (PresetBrowserLogic, ScrollMaths)
{
    // Rows are 34 high. A row asked for is placed 40 percent down the view: row 20 starts at 20 *
    // 34 = 680, less 0.4 * 578 = 231.2. The result is then held between 0 and the largest scroll,
    // so row 0 gives 0 and not -231.2, and row 39 gives 830 and not 1094.8.
    EXPECT_FLOAT_EQ (maxRowScroll (rowsContentHeight (40), 578.0f), 830.0f);
    EXPECT_FLOAT_EQ (maxRowScroll (rowsContentHeight (3), 578.0f), 0.0f);
    EXPECT_FLOAT_EQ (scrollForRow (0, 578.0f, rowsContentHeight (40)), 0.0f);
    EXPECT_FLOAT_EQ (scrollForRow (20, 578.0f, rowsContentHeight (40)), 680.0f - 231.2f);
    EXPECT_FLOAT_EQ (scrollForRow (39, 578.0f, rowsContentHeight (40)), 830.0f);
    EXPECT_FLOAT_EQ (maxCatScroll (700.0f, 578.0f), 122.0f);

    const R column (26, 90, 210, 578);
    // The scroll moves just far enough to show the entry with 6 to spare. Below: its bottom at 732
    // is 64 past the column's 668, so 64 + 6 = 70. Above: its top is 30 too high, so 100 - 30 - 6
    // = 64.
    EXPECT_FLOAT_EQ (scrollToShowCategory ({ 26, 700, 210, 32 }, column, 0.0f), 700 - 90 + 32 - 578 + 6);   // below
    EXPECT_FLOAT_EQ (scrollToShowCategory ({ 26, 60, 210, 32 }, column, 100.0f), 64.0f);                // above
    EXPECT_FLOAT_EQ (scrollToShowCategory ({ 26, 88, 210, 32 }, column, 4.0f), 0.0f);                  // not below 0
    EXPECT_FLOAT_EQ (scrollToShowCategory ({ 26, 200, 210, 32 }, column, 10.0f), 10.0f);                // in view
    // An empty rectangle means there is nothing to show, so the scroll stays as it is.
    EXPECT_FLOAT_EQ (scrollToShowCategory ({}, column, 10.0f), 10.0f);

    const auto t = scrollThumb (1368.0f, 578.0f, 830.0f, 90);
    EXPECT_EQ (t.y, 90 + (int) (830.0f * 578.0f / 1368.0f));
    EXPECT_EQ (t.height, (int) (578.0f * 578.0f / 1368.0f));
    // In proportion the thumb would be 578 * 578 / 100000, about 3 pixels; the minimum of 30 keeps
    // it easy to grab.
    EXPECT_EQ (scrollThumb (100000.0f, 578.0f, 0.0f, 90).height, 30);

    EXPECT_FLOAT_EQ (wheelAmount (0.0f, false), 0.0f);
    // Without the flag only the sign of the wheel counts: 0.1 and 0.7 both move one row of 34.
    // With it the size counts, so 0.1 moves just 9.
    EXPECT_FLOAT_EQ (wheelAmount (0.1f, false), 34.0f);
    EXPECT_FLOAT_EQ (wheelAmount (-0.7f, false), -34.0f);
    EXPECT_FLOAT_EQ (wheelAmount (0.1f, true), 9.0f);
}

TEST (PresetBrowserLogic, EngineOrders)
{
    using O = std::array<int, 5>;
    const O plain { 0, 1, 2, 3, 4 };
    struct Case { const char* text; O expected; };
    // An order is taken only when it has exactly five parts that name each engine 0 to 4 once.
    // Anything else, such as a repeat, a number out of range or a trailing comma that adds an
    // empty sixth part, gives the plain order as a whole; nothing is repaired. Blanks and text
    // after a digit are ignored, so "4x" reads as 4.
    for (auto c : { Case { "4,3,2,1,0", { 4, 3, 2, 1, 0 } }, Case { " 3, 2,4,0,1", { 3, 2, 4, 0, 1 } },
                    Case { "0,0,1,2,3", plain }, Case { "1,2,3", plain }, Case { "5,1,2,3,4", plain },
                    Case { "", plain }, Case { "4,3,2,1,0,", plain }, Case { "-1,1,2,3,4", plain },
                    Case { "4x,3,2,1,0", { 4, 3, 2, 1, 0 } }, Case { ",1,2,3,4", plain } })
        EXPECT_EQ (parseEngineOrder (c.text), c.expected) << c.text;

    ScratchDir s;
    const auto f = s.file ("p.lmpreset", "<PARAMETERS engineOrder=\"4,3,2,1,0\"/>");
    EXPECT_EQ (engineOrderOfFile (f), (O { 4, 3, 2, 1, 0 }));
    // A rewritten file is read again.
    f.replaceWithText ("<PARAMETERS engineOrder=\"1,0,2,3,4,\" other=\"x\"/>");
    // Two writes in quick succession can leave the same file time. Moving it 5 seconds ahead makes
    // the change visible to a reader that compares times. The new order ends in a comma, so a
    // fresh read must give the plain order and a remembered one would show.
    f.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    EXPECT_EQ (engineOrderOfFile (f), plain);
    EXPECT_EQ (engineOrderOfFile (s.dir.getChildFile ("missing.lmpreset")), plain);
    EXPECT_EQ (engineOrderOfFile (s.file ("bad.lmpreset", "not xml")), plain);
}

TEST (PresetBrowserLogic, TagsAndPictureNames)
{
    EXPECT_EQ (categoryTag ("Lark Moor Presets/Tape Echo"), "TAPE ECHO");
    EXPECT_EQ (categoryTag ("User Presets"), "USER PRESET");
    EXPECT_EQ (categoryTag ("My Pack"), "MY PACK");
    // Folders outside the factory set share one picture key, although their tag shows their own
    // name.
    EXPECT_EQ (categoryArtKey ("My Pack"), "USER PRESET");
    EXPECT_EQ (categoryArtKey ("Lark Moor Presets/Echo"), "ECHO");

    EXPECT_EQ (artBaseName ("TAPE ECHO"), "Tape Echo");
    EXPECT_EQ (artBaseName ("USER PRESET"), "User Preset");
    EXPECT_EQ (artCandidates ("ECHO"), juce::StringArray ({ "Echo" }));
    // The candidates are alternative names for the same picture, with the base name first.
    EXPECT_EQ (artCandidates ("USER PRESET"), juce::StringArray ({ "User Preset", "User", "User Presets" }));
    // Blanks and the dot before the extension become underscores, because the name has to be a
    // valid C++ identifier.
    EXPECT_EQ (artResourceName ("Tape Echo", "png"), "Tape_Echo_png");
    EXPECT_EQ (artResourceName ("User", "jpg"), "User_jpg");
}

TEST (PresetBrowserLogic, Texts)
{
    EXPECT_EQ (presetCountLine (0), "0 PRESETS");
    EXPECT_EQ (presetCountLine (1), "1 PRESET");
    EXPECT_EQ (presetCountLine (2), "2 PRESETS");

    setenv ("TZ", "UTC", 1);
    // The C library may keep the old zone until tzset is called, so each change of TZ needs it.
    tzset();
    const juce::int64 date = 1700000000000;   // 14 Nov 2023, 22:13 UTC
    EXPECT_EQ (metaLine ("Ann", date), "by Ann   -   14 Nov 2023");
    EXPECT_EQ (metaLine ("", date), "14 Nov 2023");
    // A date of 0 means unknown and is left out; it is not shown as 1 Jan 1970.
    EXPECT_EQ (metaLine ("Ann", 0), "by Ann");
    EXPECT_EQ (metaLine ("", 0), "");
    setenv ("TZ", "Pacific/Kiritimati", 1);   // UTC+14: already the 15th
    tzset();
    EXPECT_EQ (metaLine ("", date), "15 Nov 2023");
    // The environment belongs to the whole process, so the far-off zone must not stay set for the
    // tests that follow.
    unsetenv ("TZ");
    tzset();

    // With no other files the second sentence disappears, and the nouns follow the counts.
    EXPECT_EQ (deletePackBody ("Dust", 1, 0), "Delete \"Dust\" and the 1 preset inside it?\nThis cannot be undone.");
    EXPECT_EQ (deletePackBody ("Dust", 3, 2),
               "Delete \"Dust\" and the 3 presets inside it? It also holds 2 other files and folders.\nThis cannot be undone.");
    EXPECT_EQ (saveClashBody ("Night"), "\"Night\" is already in USER.\nReplace it?");
    EXPECT_EQ (renameClashBody ("Night", folderLabel ("Dust")), "\"Night\" is already in Dust.\nReplace it?");
    EXPECT_EQ (folderLabel ("User Presets"), "USER");

    // The function returns the complaint to show, so an empty string means the name is accepted.
    EXPECT_TRUE (nameProblem ("Night Drive").isEmpty());
    EXPECT_TRUE (nameProblem ("   ").isEmpty());   // blank is no name at all: the panel just stays open
    EXPECT_FALSE (nameProblem ("a/b").isEmpty());
    EXPECT_FALSE (nameProblem ("..").isEmpty());
    EXPECT_FALSE (nameProblem (".hidden").isEmpty());
    EXPECT_FALSE (nameProblem (juce::String::repeatedString ("x", 121)).isEmpty());
}

TEST (PresetBrowserLogic, PackCountsSubFoldersAndLinks)
{
    ScratchDir s;
    s.file ("Pack/a.lmpreset");
    s.file ("Pack/b.LMPRESET");
    s.file ("Pack/readme.txt");
    s.file ("Pack/More/c.lmpreset");
    s.file ("Elsewhere/x.lmpreset");
    // The link is created at Pack/link and points to Elsewhere, so a count that followed links
    // would find x.lmpreset as a fourth preset.
    s.dir.getChildFile ("Elsewhere").createSymbolicLink (s.dir.getChildFile ("Pack/link"), true);
    const auto n = countEntriesBelow (s.dir.getChildFile ("Pack"));
    EXPECT_EQ (n.presets, 3);   // the linked folder's preset is not counted: it does not go
    EXPECT_EQ (n.others, 3);    // readme, the sub-folder, the link
}

TEST (PresetDropLogic, DestinationsAndPackNames)
{
    // The root tag alone decides the folder, and its case matters: "parameters" is not
    // "PARAMETERS". An empty folder name means the file is no preset that can be imported.
    for (auto [tag, folder] : std::initializer_list<std::pair<const char*, const char*>> {
             { "PARAMETERS", "User Presets" }, { "DelayPreset", "Delay" }, { "TexturePreset", "Texture" },
             { "HarmonicPreset", "Harmonic" }, { "MoodPreset", "Mood" }, { "ChopPreset", "Chop" },
             { "DiffusionPreset", "" }, { "parameters", "" }, { "", "" } })
        EXPECT_EQ (dropFolderForRoot (tag), folder) << tag;

    EXPECT_EQ (packNameFor ("Dust"), "Dust");
    // A name the library keeps for itself, in any case, gets " (Pack)" added so that the pack
    // cannot merge into a built-in folder. Names that begin with a dot give an empty string, which
    // means no valid name.
    EXPECT_EQ (packNameFor ("echo"), "echo (Pack)");
    EXPECT_EQ (packNameFor ("Chop"), "Chop (Pack)");
    EXPECT_EQ (packNameFor ("user presets"), "user presets (Pack)");
    EXPECT_EQ (packNameFor ("Lark Moor Presets"), "Lark Moor Presets (Pack)");
    EXPECT_EQ (packNameFor (".."), "");
    EXPECT_EQ (packNameFor (".secret"), "");
}

TEST (PresetDropLogic, OverlayTextsAndClashes)
{
    ScratchDir s;
    const auto one = s.file ("in/One.lmpreset");
    const auto two = s.file ("in/Two.LMPRESET");
    s.file ("in/Pack/a.lmpreset");
    s.file ("in/Pack/b.lmpreset");
    s.file ("in/Pack/c.lmpreset");
    s.file ("in/Pack/d.lmpreset");
    s.file ("in/Pack/e.lmpreset");
    s.file ("in/NoPresets/x.txt");
    const auto pack = s.dir.getChildFile ("in/Pack").getFullPathName();

    EXPECT_EQ (dropOverlayText ({ one.getFullPathName() }), "IMPORT  -  1 PRESET");
    EXPECT_EQ (dropOverlayText ({ one.getFullPathName(), two.getFullPathName() }), "IMPORT  -  2 PRESETS");
    EXPECT_EQ (dropOverlayText ({ pack }), "INSTALL PACK  -  5 PRESETS");
    // One usable file is enough for the whole drop to count, even next to a folder without
    // presets.
    EXPECT_TRUE (isInterestingDrop ({ s.dir.getChildFile ("in/NoPresets").getFullPathName(), two.getFullPathName() }));
    EXPECT_FALSE (isInterestingDrop ({ s.dir.getChildFile ("in/NoPresets").getFullPathName() }));

    const auto root = s.dir.getChildFile ("root");
    s.file ("root/User Presets/One.lmpreset");
    auto c = findClashes ({ one.getFullPathName() }, root);
    EXPECT_EQ (c.names, juce::StringArray ({ "One" }));
    EXPECT_EQ (clashBody (c), "\"One\" is already in USER.\nReplace it, or keep both copies?");
    s.file ("root/Pack/a.lmpreset");
    s.file ("root/Pack/b.lmpreset");
    // One, a and b already exist at their destinations while c, d and e do not, which makes 3
    // clashes.
    c = findClashes ({ one.getFullPathName(), pack }, root);
    EXPECT_EQ (clashBody (c), "3 of these are already in Pack.\nReplace it, or keep both copies?");
}

TEST (PresetDropLogic, KeepBothNumberingAndLimits)
{
    ScratchDir s;
    const auto dest = s.dir.getChildFile ("dest");
    const auto src = s.file ("src/Night.lmpreset", "<PARAMETERS a=\"new\"/>");
    s.file ("dest/Night.lmpreset", "<PARAMETERS a=\"old\"/>");

    // Numbering starts at (2), as the file without a number counts as the first. The copy returns
    // the file it wrote, so the caller learns the final name.
    const auto second = copyIntoFolder (src, dest, ImportMode::alongside);
    EXPECT_EQ (second.getFileName(), "Night (2).lmpreset");
    EXPECT_EQ (copyIntoFolder (src, dest, ImportMode::alongside).getFileName(), "Night (3).lmpreset");
    EXPECT_EQ (dest.getChildFile ("Night.lmpreset").loadFileAsString(), "<PARAMETERS a=\"old\"/>");
    EXPECT_EQ (copyIntoFolder (src, dest, ImportMode::replace), dest.getChildFile ("Night.lmpreset"));
    EXPECT_EQ (dest.getChildFile ("Night.lmpreset").loadFileAsString(), "<PARAMETERS a=\"new\"/>");

    // With (2) to (99) taken the file is skipped and nothing changes.
    for (int n = 4; n <= 99; ++n)
        s.file ("dest/Night (" + juce::String (n) + ").lmpreset", "taken");
    EXPECT_EQ (keepBothTarget (dest, "Night.lmpreset"), juce::File());
    EXPECT_EQ (copyIntoFolder (src, dest, ImportMode::alongside), juce::File());
    EXPECT_EQ (dest.getNumberOfChildFiles (juce::File::findFiles), 99);

    // Over 4 MiB, or a link, is not copied.
    const auto big = s.dir.getChildFile ("src/Big.lmpreset");
    {
        juce::FileOutputStream out (big);
        juce::MemoryBlock block ((size_t) maxDropFileBytes + 1, true);
        out.write (block.getData(), block.getSize());
    }
    EXPECT_EQ (copyIntoFolder (big, dest, ImportMode::replace), juce::File());
    const auto link = s.dir.getChildFile ("src/Link.lmpreset");
    // The link points to a preset that was copied without trouble above, so only its being a link
    // can cause the refusal. Without the assertion a link that was never made would pass as
    // refused.
    ASSERT_TRUE (src.createSymbolicLink (link, true));
    EXPECT_EQ (copyIntoFolder (link, dest, ImportMode::replace), juce::File());
    EXPECT_FALSE (dest.getChildFile ("Big.lmpreset").exists());
    EXPECT_FALSE (dest.getChildFile ("Link.lmpreset").exists());
}
