/*
 * Exercises the small shared pieces of the preset drawers one at a time, without a drawer around
 * them: dialog colours, geometry and drawing, the row menu, preset import, showing a folder and
 * the held tip. Drawing goes into an image that is judged by counting pixels, while a settable
 * clock fixes the caret's blink. Menu, file chooser and desktop are replaced through global hooks,
 * so a test that installs a replacement must take it away again. Files and favourites really go to
 * disk under the home folder, and the helpers here clear them before and after use.
 */
#include <gtest/gtest.h>

#include "support/FakePlatform.h"

#include "presets/LibraryPaths.h"
#include "presets/engine/EnginePrefs.h"
#include "presets/engine/EnginePresetImport.h"
#include "support/RenderHarness.h"
#include "ui/drawers/DrawerActions.h"
#include "ui/drawers/DrawerToolkit.h"
#include "ui/look/MenuPresenter.h"

namespace
{
// A scratch folder of its own under the test HOME, emptied for each test.
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& name)
        : dir (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("drawer-scratch").getChildFile (name))
    {
        // Deleting before creating matters when an earlier run was aborted: its leftovers would
        // change which import names are free.
        dir.deleteRecursively();
        dir.createDirectory();
    }
    ~ScratchFolder() { dir.deleteRecursively(); }

    // Writes a preset that is nothing but its root element. The import tests rely on that element
    // to say which engine a file belongs to, since a name such as "Echo.lmpreset" carries no tag.
    juce::File file (const juce::String& fileName, const juce::String& root) const
    {
        auto f = dir.getChildFile (fileName);
        f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " presetName=\"x\"/>\n");
        return f;
    }

    juce::StringArray names (const juce::File& folder) const
    {
        juce::StringArray out;
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            out.add (f.getFileName());
        // findChildFiles promises no order, so the names are sorted, case-sensitively, to make
        // them comparable with a fixed list.
        out.sort (false);
        return out;
    }

    juce::File dir;
};

// Stands in for the popup menu: it keeps what would have been shown and lets the test pick a
// result later through onResult. The installed function captures this object, so the recorder must
// stay where it is until its destructor removes the hook.
struct RecordingPresenter
{
    juce::PopupMenu menu;
    std::function<void (int)> onResult;
    juce::Rectangle<int> area;
    int shown = 0;

    RecordingPresenter()
    {
        lm::setMenuPresenter ([this] (juce::PopupMenu& m, const juce::PopupMenu::Options& o, std::function<void (int)> cb)
        {
            // A copy, because the reference belongs to the caller and items() reads the menu after
            // that call has returned.
            menu = m;
            area = o.getTargetScreenArea();
            onResult = std::move (cb);
            ++shown;
        });
    }
    ~RecordingPresenter() { lm::setMenuPresenter ({}); }

    // Flattens the menu into one text for each item, with separators as "---" and section headers
    // in square brackets, so a whole menu can be compared at once.
    juce::StringArray items() const
    {
        juce::StringArray out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            out.add (item.isSeparator ? "---" : item.isSectionHeader ? "[" + item.text + "]" : item.text);
        }
        return out;
    }
};

// Runs the reset on both sides of a test, so stars from an earlier test cannot change which
// favourite item a menu offers, and stars set here do not leak onwards.
class FreshPrefs : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        lmReleasePrefs();
        lm::detail::resetPrefsOnceFlags();
        lm::enginePrefsFileLocation().deleteFile();
    }
};
}

//==============================================================================
TEST (DrawerToolkit, DialogColoursAndRects)
{
    const juce::Colour accent (0xffff2288);
    EXPECT_EQ (lm::glassDialogStateColour (accent, false), accent);
    EXPECT_EQ (lm::glassDialogStateColour (accent, true), juce::Colour (0xffff6a6a));
    // Each channel 255 - (255 - c) * 20 / 27, truncated: 0x22 -> 92, 0x88 -> 167.
    EXPECT_EQ (lm::towardWhite (accent, 20, 27), juce::Colour ((juce::uint8) 255, 92, 167, (juce::uint8) 255));
    // Both parts are put in upper case, and the underscore is kept.
    EXPECT_EQ (lm::glassDialogTitle ("texture", "save_preset"), ">TEXTURE // SAVE_PRESET");

    // The rectangles hang on the box's corner, not on its size, which is why 999 x 999 does no
    // harm. From (100, 50) the name box sits 42 right and 64 down, and both buttons 128 down, at
    // 110 and 212 across, which leaves a gap of 12 between them.
    const auto editing = lm::glassDialogRects ({ 100, 50, 999, 999 }, false);
    EXPECT_EQ (editing.nameBox, juce::Rectangle<int> (142, 114, 254, 34));
    EXPECT_EQ (editing.cancel, juce::Rectangle<int> (210, 178, 90, 30));
    EXPECT_EQ (editing.confirm, juce::Rectangle<int> (312, 178, 90, 30));
    EXPECT_TRUE (lm::glassDialogRects ({ 100, 50, 320, 172 }, true).nameBox.isEmpty());
}

TEST (DrawerToolkit, OverwriteDialogIsRedAndHasNoNameBox)
{
    lmtest::ScopedUiClock clock (0.0);   // caret shown
    GlassDialogRects rects;
    // The image is the 320 x 172 panel plus a margin of 20 on each side, so the pixel count over
    // the whole image also sees anything drawn just outside the panel.
    auto image = lmtest::renderDrawing (360, 212, 1.0f, juce::Colours::black, [&] (juce::Graphics& g)
    {
        rects = drawGlassPresetDialog (g, { 20, 20, 320, 172 }, juce::Colour (0xff4488ff), "MOOD", "OVERWRITE?",
                                       "OVERWRITE", true, "Dust Devil");
    });
    EXPECT_TRUE (rects.nameBox.isEmpty());

    // The confirm button and the caret are red, with no trace of the blue accent.
    auto reddish = [] (juce::Colour c) { return c.getRed() > 120 && c.getRed() > c.getBlue() + 40; };
    // Grey and white text has equal red and blue and so counts as neither. The accent 4488ff has
    // blue 255 against red 68 and counts as bluish; the overwrite colour ff6a6a has red 255
    // against blue 106 and counts as reddish.
    auto bluish = [] (juce::Colour c) { return c.getBlue() > 120 && c.getBlue() > c.getRed() + 40; };
    EXPECT_GT (lmtest::countPixels (image, rects.confirm, reddish), 20);
    EXPECT_EQ (lmtest::countPixels (image, image.getBounds(), bluish), 0);

    // While editing, the name box is there and the confirm button wears the accent.
    auto editing = lmtest::renderDrawing (360, 212, 1.0f, juce::Colours::black, [&] (juce::Graphics& g)
    {
        rects = drawGlassPresetDialog (g, { 20, 20, 320, 172 }, juce::Colour (0xff4488ff), "MOOD", "SAVE_PRESET",
                                       "SAVE", false, {});
    });
    EXPECT_FALSE (rects.nameBox.isEmpty());
    EXPECT_GT (lmtest::countPixels (editing, rects.confirm, bluish), 20);
}

TEST (DrawerToolkit, CaretBlinksAfterTheFullTitleEvenWhenCut)
{
    // A title far wider than its 284-unit box: the caret sits after its whole
    // measured width, outside the panel, and blinks every 530 ms.
    const juce::String longMode ("A_VERY_LONG_MODE_TEXT_THAT_CANNOT_POSSIBLY_FIT");
    lmtest::ScopedUiClock clock (0.0);
    auto draw = [&]
    {
        // The empty colour is a transparent background, so whatever is found in the image later
        // was drawn by the dialog. The width of 1400 leaves room for the part of the title box
        // that would run past the panel.
        return lmtest::renderDrawing (1400, 220, 1.0f, {}, [&] (juce::Graphics& g)
        {
            drawGlassPresetDialog (g, { 30, 30, 320, 172 }, juce::Colour (0xffff8c3a), "DELAY", longMode, "SAVE", false, {});
        });
    };
    const auto on = draw();
    clock.set (530.0);
    const auto off = draw();
    // The panel ends at x = 350, so a strip starting at 380 lies clear of its edge, and only the
    // caret can leave ink there. At 0 ms it is shown, at 530 ms its hidden half begins.
    const juce::Rectangle<int> beyondPanel (380, 49, 1000, 14);
    EXPECT_GT (lmtest::inkPixels (on, beyondPanel), 50);
    EXPECT_EQ (lmtest::inkPixels (off, beyondPanel), 0);
}

// Both functions take a drawing position and return the top left corner of the area to click,
// which callers need for hit testing. The star at (20, 18) gives (12, 10), 8 less each way; the
// folder at (40, 10) gives (22, 8), 18 left and 2 up.
TEST (DrawerToolkit, StarAndFolderReturnTheirClickCorners)
{
    int filledInk = 0, outlineInk = 0;
    // The corner comes back through a reference because the return value is already taken by the
    // rendered image.
    auto starAt = [] (bool filled, juce::Point<int>& corner)
    {
        return lmtest::renderDrawing (40, 40, 1.0f, {}, [&] (juce::Graphics& g)
        { corner = lmDrawFavStar (g, 20, 18, juce::Colours::white, filled); });
    };
    juce::Point<int> corner;
    filledInk = lmtest::countPixels (starAt (true, corner), { 0, 0, 40, 40 }, [] (juce::Colour c) { return c.getAlpha() > 200; });
    EXPECT_EQ (corner, juce::Point<int> (12, 10));
    outlineInk = lmtest::countPixels (starAt (false, corner), { 0, 0, 40, 40 }, [] (juce::Colour c) { return c.getAlpha() > 200; });
    EXPECT_GT (filledInk, 40);
    EXPECT_EQ (outlineInk, 0);   // an outline at 0.3 alpha never reaches 200

    juce::Point<int> folder;
    auto image = lmtest::renderDrawing (60, 40, 1.0f, {}, [&] (juce::Graphics& g)
    { folder = lmDrawFolderGlyph (g, 40, 10, juce::Colours::white); });
    EXPECT_EQ (folder, juce::Point<int> (22, 8));
    EXPECT_GT (lmtest::inkPixels (image, { folder.x, folder.y, 21, 20 }), 20);
    // The glyph's click area starts at x = 22, so nothing may be drawn in the 20 columns to the
    // left of it.
    EXPECT_EQ (lmtest::inkPixels (image, { 0, 0, 20, 40 }), 0);
}

//==============================================================================
TEST_F (FreshPrefs, RowMenuOffersByKindAndRunsTheChoice)
{
    RecordingPresenter presenter;
    // The star has to be set before the menu is built, as the first item's wording depends on it.
    lmToggleEngineFav ("TEXTURE", "Warm Pad");

    int changed = 0, renamed = 0, deleted = 0;
    auto show = [&] (const juce::String& name, bool isUser)
    {
        // Each callback only counts, so the checks below can tell which one a menu result reached
        // and that the others stayed quiet.
        lmShowEnginePresetRowMenu ("TEXTURE", name, isUser, { 10, 20, 200, 19 }, [&] { ++changed; },
                                   [&] { ++renamed; }, [&] { ++deleted; });
    };

    show ("Warm Pad", true);
    ASSERT_EQ (presenter.shown, 1);
    EXPECT_EQ (presenter.items(), juce::StringArray ({ "[Warm Pad]", "Remove from Favorites", "---", "Rename...", "Delete" }));
    EXPECT_EQ (presenter.area, juce::Rectangle<int> (10, 20, 200, 19));

    // A factory row can be starred but not renamed or deleted, so the separator and the two items
    // after it are left out.
    show ("Bowed Pad", false);
    EXPECT_EQ (presenter.items(), juce::StringArray ({ "[Bowed Pad]", "Add to Favorites" }));

    // "Add to Favorites": the star is written before onChanged runs.
    bool starredWhenNotified = false;
    lmShowEnginePresetRowMenu ("TEXTURE", "Bowed Pad", false, {}, [&] { starredWhenNotified = lmIsEngineFav ("TEXTURE", "Bowed Pad"); },
                               {}, {});
    // The recorder holds the callback of the menu shown last, so this answers the "Bowed Pad" call
    // just above and not an earlier one.
    presenter.onResult (lm::rowMenuFavourite);
    EXPECT_TRUE (starredWhenNotified);

    show ("Warm Pad", true);
    // PopupMenu reports 0 when it is closed without a choice, so 0 must run no callback. Rename
    // and delete run only their own, which is why changed is still 0 afterwards.
    presenter.onResult (0);   // dismissed
    presenter.onResult (lm::rowMenuRename);
    presenter.onResult (lm::rowMenuDelete);
    EXPECT_EQ (changed, 0);
    EXPECT_EQ (renamed, 1);
    EXPECT_EQ (deleted, 1);

    const int before = presenter.shown;
    show ({}, true);
    EXPECT_EQ (presenter.shown, before);   // no name, no menu
}

//==============================================================================
TEST (DrawerImport, CopiesUnderFreeNamesAndRefusesOtherEngines)
{
    ScratchFolder source ("import-src");
    ScratchFolder target ("import-dst");
    const auto pad = source.file ("Warm Pad [TEXTURE].lmpreset", "TexturePreset");

    auto once = lm::importEnginePresetFiles ({ pad }, target.dir, "TexturePreset");
    EXPECT_EQ (once.imported, 1);
    EXPECT_EQ (lm::engineImportMessage (once).title, "PRESET IMPORTED");
    EXPECT_EQ (lm::engineImportMessage (once).body, "1 preset was added to this engine's list.");

    // The same file twice in one call: the second copy must see the name the first has just taken,
    // so they become (2) and (3) instead of one replacing the other.
    auto again = lm::importEnginePresetFiles ({ pad, pad }, target.dir, "TexturePreset");
    EXPECT_EQ (again.imported, 2);
    EXPECT_EQ (lm::engineImportMessage (again).body, "2 presets were added to this engine's list.");
    // The numbered names sort first because after the closing bracket a space comes before a full
    // stop.
    EXPECT_EQ (target.names (target.dir),
               juce::StringArray ({ "Warm Pad [TEXTURE] (2).lmpreset", "Warm Pad [TEXTURE] (3).lmpreset",
                                    "Warm Pad [TEXTURE].lmpreset" }));

    // A whole-plugin preset, a DELAY preset and junk are refused, each named;
    // the good file beside them is still copied, and only WRONG ENGINE is said.
    const auto full = source.file ("Big Room.lmpreset", "PARAMETERS");
    const auto delay = source.file ("Echo.lmpreset", "DelayPreset");
    auto junk = source.dir.getChildFile ("Junk.lmpreset");
    junk.replaceWithText ("not xml at all");
    const auto good = source.file ("Fresh.lmpreset", "TexturePreset");
    auto mixed = lm::importEnginePresetFiles ({ full, delay, junk, good }, target.dir, "TexturePreset");
    // One refused file does not stop the batch: three are turned away, and the fourth is copied
    // and counted.
    EXPECT_EQ (mixed.imported, 1);
    EXPECT_EQ (mixed.rejected, juce::StringArray ({ "Big Room is for a full plug-in preset", "Echo is for DELAY",
                                                    "Junk is for not an Lark Moor preset" }));
    const auto message = lm::engineImportMessage (mixed);
    EXPECT_EQ (message.title, "WRONG ENGINE");
    // The reasons are joined with "; " in the order the files were given.
    EXPECT_TRUE (message.body.startsWith ("Big Room is for a full plug-in preset; Echo is for DELAY; "));
    EXPECT_TRUE (message.body.endsWith (". Import it from that engine's preset list instead, or just drag it onto the window and it will file itself."));
    EXPECT_TRUE (target.dir.getChildFile ("Fresh.lmpreset").existsAsFile());   // untagged stays untagged
}

TEST (DrawerImport, PastNinetyNineTheFileIsSkippedUncountedAndNothingIsReplaced)
{
    ScratchFolder source ("import-src99");
    ScratchFolder target ("import-dst99");
    const auto pad = source.file ("Pad.lmpreset", "HarmonicPreset");
    target.file ("Pad.lmpreset", "HarmonicPreset");
    // Numbers 2 to 99 make 98 files, which with the plain "Pad.lmpreset" gives the 99 counted
    // below. Their text differs from a preset's, so a replaced file would show.
    for (int i = 2; i < 100; ++i)
        target.dir.getChildFile ("Pad (" + juce::String (i) + ").lmpreset").replaceWithText ("kept " + juce::String (i));

    // An empty File means that no name is free. The import then skips the file without listing it
    // as rejected, and the message stays empty, so there is nothing to show the user.
    EXPECT_EQ (lm::freeImportTarget (target.dir, pad), juce::File());
    auto result = lm::importEnginePresetFiles ({ pad }, target.dir, "HarmonicPreset");
    EXPECT_EQ (result.imported, 0);
    EXPECT_TRUE (result.rejected.isEmpty());
    EXPECT_TRUE (lm::engineImportMessage (result).title.isEmpty());
    EXPECT_EQ (target.dir.getChildFile ("Pad (99).lmpreset").loadFileAsString(), "kept 99");
    EXPECT_EQ (target.names (target.dir).size(), 99);

    // A file whose own name the folder would hide (a leading dot) is not copied either.
    const auto hidden = source.file (".Secret.lmpreset", "HarmonicPreset");
    EXPECT_EQ (lm::freeImportTarget (target.dir, hidden), juce::File());
}

TEST (DrawerImport, ChooserIsAskedForThisEngineAndCancelDoesNothing)
{
    ScratchFolder source ("import-chooser");
    ScratchFolder target ("import-chooser-dst");
    const auto good = source.file ("A [HARMONIC].lmpreset", "HarmonicPreset");

    juce::String title, patterns;
    juce::File start;
    std::function<void (const juce::Array<juce::File>&)> pending;
    // Takes the place of the file dialog: it notes what was asked for and keeps the callback, so
    // the test can answer as the user would, at a moment of its choosing.
    lm::setImportChooser ([&] (const juce::String& t, const juce::File& s, const juce::String& p,
                               std::function<void (const juce::Array<juce::File>&)> cb)
    {
        title = t;
        start = s;
        patterns = p;
        pending = std::move (cb);
    });

    int imported = 0;
    juce::StringArray messages;
    auto run = [&]
    {
        lmImportEnginePresets (target.dir, "HarmonicPreset", [&] { ++imported; },
                               [&] (const juce::String& t, const juce::String& b) { messages.add (t + ": " + b); });
    };

    run();
    // The engine's name in the title comes from the root element name "HarmonicPreset", the only
    // argument here that mentions the engine.
    EXPECT_EQ (title, "Import Harmonic presets");
    EXPECT_EQ (start, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
    EXPECT_EQ (patterns, "*.lmpreset");
    // An empty list is how a cancelled dialog reports back, and it must lead neither to the
    // imported callback nor to a message.
    pending ({});   // cancelled
    EXPECT_EQ (imported, 0);
    EXPECT_TRUE (messages.isEmpty());

    run();
    pending ({ good });
    EXPECT_EQ (imported, 1);
    EXPECT_EQ (messages, juce::StringArray ({ "PRESET IMPORTED: 1 preset was added to this engine's list." }));
    // The chooser refers to this test's local variables, so it must not stay installed once they
    // are gone.
    lm::setImportChooser ({});
}

TEST (DrawerReveal, OpensTheFolderWithAnArgumentListOnly)
{
    ScratchFolder folder ("reveal me; rm -rf ~");   // a name a shell would misread
    // While this object lives, lm::platform() goes to it, and launches are recorded instead of
    // started.
    lmtest::FakePlatform desktop;

    EXPECT_TRUE (lm::platform().revealFolder (folder.dir));
    ASSERT_EQ (desktop.launches.size(), 1u);
    // The program and the path are two separate list entries, so the spaces and the semicolon in
    // the folder's name stay part of one argument.
    EXPECT_EQ (desktop.launches[0], juce::StringArray (juce::String ("xdg-open"), folder.dir.getFullPathName()));

    // Not a folder: nothing is started.
    EXPECT_FALSE (lm::platform().revealFolder (folder.dir.getChildFile ("missing")));
    EXPECT_EQ (desktop.launches.size(), 1u);

    // The folder exists this time, so the false result comes from the opener failing to start.
    desktop.openerStarts = false;
    EXPECT_FALSE (lm::platform().revealFolder (folder.dir));
}

// The hold covers the start time up to, but not including, start + holdMs: one millisecond earlier
// it still counts, at the limit it has ended. A tip that was never set is not held, even at time
// 0.
TEST (DrawerToolkit, HeldTipLastsAFewSeconds)
{
    lm::HeldTip tip;
    EXPECT_FALSE (tip.isHeld (0.0));
    tip.hold ("PRESET IMPORTED", "1 preset was added to this engine's list.", 1000.0);
    EXPECT_TRUE (tip.isHeld (1000.0 + lm::HeldTip::holdMs - 1.0));
    EXPECT_FALSE (tip.isHeld (1000.0 + lm::HeldTip::holdMs));
}
