/*
 * Drives an opened editor against a scratch preset library and checks that browser, bar, name
 * panel, tip bar, modal and files on disk agree after each action. The fixture keeps the library
 * under root and the files to drop in a folder beside it, so a drop crosses from one to the other
 * as it would from the desktop. The tests call handlers such as filesDropped, confirm, mouseDown
 * and timerCallback directly instead of waiting for real events. Steps inside a test build on each
 * other, so a preset imported early can be the cause of a later clash. Tests that depend on time
 * install their own clock and advance it by hand.
 */
#include "ScratchLibrary.h"
#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "presets/engine/EngineFactoryPresets.h"

using lmtest::ScratchLibrary;

namespace
{
struct EditorGlue : ScratchLibrary
{
    // Opened on the fixture's processor, so it must not outlive it; TearDown resets it before the
    // base class cleans up.
    std::unique_ptr<lmtest::FocusedEditor> editor;
    juce::File incoming;

    void SetUp() override
    {
        ScratchLibrary::SetUp();
        editor = lmtest::openFocusedEditor (*processor);
        // A sibling of root, not a child, so the drop sources are not part of the library folder.
        // Deleting first clears what an aborted run may have left there.
        incoming = root.getSiblingFile ("incoming-drop");
        incoming.deleteRecursively();
        incoming.createDirectory();
    }
    void TearDown() override
    {
        editor.reset();
        incoming.deleteRecursively();
        ScratchLibrary::TearDown();
    }
    // Writes a minimal preset file below incoming and returns it. The root tag decides which kind
    // of preset the import sees: PARAMETERS for a whole-plugin preset, DelayPreset and the like
    // for one engine. A path in rel may name a folder, so "Echo/p0.lmpreset" also creates Echo,
    // which can then be dropped as a pack.
    juce::File dropFile (const juce::String& rel, const juce::String& rootTag, const juce::String& extra = {})
    {
        auto f = incoming.getChildFile (rel);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("<?xml version=\"1.0\"?>\n<" + rootTag + " " + extra + "><PARAM id=\"feedback\" value=\"61\"/></" + rootTag + ">\n");
        return f;
    }
    // Answers the open question by button index, counted in the order of the modal's button list:
    // for a clash 0 is Replace, 1 Keep Both and 2 Cancel. A failed assertion here leaves only this
    // helper, not the calling test.
    void answerModal (int button)
    {
        ASSERT_TRUE (editor->editorModal().isOpen);
        // A copy, so that the callable stays alive while it runs even if the call closes the modal
        // or opens another one.
        auto cb = editor->editorModal().callback;
        cb (button);
    }
};
}

TEST_F (EditorGlue, BrowserLoadsMoveTheBaselineAndThePages)
{
    auto& bar = editor->getPresetBar();
    auto& browser = editor->getPresetBrowser();
    // The names are taken from the factory tables at positions 5 and 3; the checks below expect
    // those same positions back, so index and name have to change together.
    const auto delayName = juce::String (lm::kDelayFactoryNames[5]);
    const auto harmName = juce::String (lm::kHarmonicFactoryNames[3]);
    write ("User Presets", "Paged", { { "delayPresetName", delayName }, { "harmPresetName", harmName } });

    // A knob turned: the bar marks the preset as changed.
    lmtest::setReal (*processor, "feedback", 77.0f);
    juce::Image image (juce::Image::ARGB, 340, 48, true);
    // The mark is checked after painting because the bar gets to compare the current values with
    // its baseline while it is drawn.
    for (int i = 0; i < 7; ++i)
    {
        juce::Graphics g (image);
        bar.paint (g);
    }
    EXPECT_TRUE (bar.modifiedMark);

    browser.show();
    EXPECT_TRUE (browser.isVisible());
    browser.loadAndClose ("User Presets", "Paged");
    EXPECT_FALSE (browser.isVisible());
    // Nothing is painted between the load and this check, so the load itself has to clear the mark
    // and not leave it to the next frame.
    EXPECT_FALSE (bar.modifiedMark);
    EXPECT_EQ (bar.shownName(), "Paged");
    EXPECT_EQ (editor->shownDelayPresetName(), delayName);
    EXPECT_EQ (editor->shownDelayFactoryIndex(), 5);
    EXPECT_EQ (editor->getHarmonicPage().harmPresetIndex, 3);
    EXPECT_FALSE (editor->frameState().homeCacheValid);

    // A preset naming a user DELAY preset keeps the factory position.
    write ("User Presets", "UserDelay", { { "delayPresetName", "My Own Delay" } });
    browser.loadAndClose ("User Presets", "UserDelay");
    EXPECT_EQ (editor->shownDelayPresetName(), "My Own Delay");
    // The name is in no factory list and so has no position of its own; the 5 is what the load of
    // "Paged" left behind.
    EXPECT_EQ (editor->shownDelayFactoryIndex(), 5);
}

TEST_F (EditorGlue, SaveGoesThroughTheNamePanel)
{
    auto& browser = editor->getPresetBrowser();
    auto& panel = editor->getPresetNamePanel();
    // Set before startSave, because the panel takes its proposed author from here when it opens.
    processor->presetManager.lastAuthor = "Dee";
    browser.show();
    browser.startSave();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getTitle(), "Save Preset");
    EXPECT_EQ (panel.confirmText, "SAVE");
    EXPECT_EQ (panel.authorField.getText(), "Dee");
    EXPECT_EQ (panel.descriptionField.getText(), "");

    // A name that is no file name is refused in the panel, which stays open.
    panel.nameField.setText ("a/b", false);
    panel.confirm();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.problem().isNotEmpty());
    // The slash would make "a" a folder or a file of its own, so the refusal must come before
    // anything reaches the disk.
    EXPECT_FALSE (processor->presetManager.getPresetFile ("User Presets", "a").exists());

    // Name and notes are trimmed before they are stored: "  My First " becomes the file "My First"
    // and " warm " becomes "warm".
    panel.nameField.setText ("  My First ", false);
    panel.descriptionField.setText (" warm ", false);
    panel.confirm();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (processor->presetManager.getPresetFile ("User Presets", "My First").existsAsFile());
    EXPECT_EQ (processor->presetManager.getPresetInfo ("User Presets", "My First").description, "warm");
    EXPECT_EQ (browser.rows[0].name, "My First");
    EXPECT_FALSE (editor->getPresetBar().modifiedMark);

    // Rename asks with RENAME and the stored author and notes.
    browser.rowMenuResult (browser.rows[0], 1);
    EXPECT_EQ (panel.confirmText, "RENAME");
    EXPECT_EQ (panel.nameField.getText(), "My First");
    EXPECT_EQ (panel.descriptionField.getText(), "warm");
}

// The steps share one library and their order matters: the first drop files "Night", which the
// clash at the end needs, and the snapshot is taken after all the earlier imports.
TEST_F (EditorGlue, DroppedFilesAndFolders)
{
    auto* e = editor.get();
    const auto one = dropFile ("Night.lmpreset", "PARAMETERS");
    const auto delay = dropFile ("Tape.lmpreset", "DelayPreset");
    // The upper-case extension is deliberate: this file has to count among the two imported engine
    // presets, so matching must ignore case.
    const auto texture = dropFile ("Grain.LMPRESET", "TexturePreset");
    const auto diffusion = dropFile ("Room.lmpreset", "DiffusionPreset");
    for (int i = 0; i < 5; ++i)
        dropFile ("Echo/p" + juce::String (i) + ".lmpreset", "PARAMETERS");

    EXPECT_TRUE (e->isInterestedInFileDrag ({ one.getFullPathName() }));
    EXPECT_FALSE (e->isInterestedInFileDrag ({ incoming.getChildFile ("nothing.txt").getFullPathName() }));
    e->fileDragEnter ({ one.getFullPathName() }, 10, 10);
    EXPECT_TRUE (e->isDropHovering());
    EXPECT_EQ (e->getDropLabel(), "IMPORT  -  1 PRESET");
    e->fileDragExit ({});
    EXPECT_FALSE (e->isDropHovering());

    // One whole-plugin preset: filed into USER and playing, no dot.
    e->filesDropped ({ one.getFullPathName() }, 10, 10);
    EXPECT_TRUE (root.getChildFile ("User Presets/Night.lmpreset").existsAsFile());
    EXPECT_EQ (processor->presetManager.currentName, "Night");
    EXPECT_EQ (e->getTipBar().title, "PRESET LOADED");
    EXPECT_FALSE (e->getPresetBar().modifiedMark);

    // Engine presets go to their folders; a DIFFUSION file is skipped.
    e->filesDropped ({ delay.getFullPathName(), texture.getFullPathName(), diffusion.getFullPathName() }, 0, 0);
    EXPECT_EQ (e->getTipBar().title, "ENGINE PRESET IMPORTED");
    EXPECT_EQ (e->getTipBar().body, "2 presets were added to Delay, Texture. Open that engine and pick it from its preset list.");
    // (The DIFFUSION page keeps its own folder; the dropped file is not in it.)
    EXPECT_FALSE (root.getChildFile ("Diffusion").getChildFile (diffusion.getFileName()).exists());
    EXPECT_EQ (root.getChildFile ("Diffusion").findChildFiles (juce::File::findFiles, true, "*.lmpreset").size(), 0);

    // A folder named after a category becomes "<name> (Pack)" and is selected.
    const auto pack = incoming.getChildFile ("Echo").getFullPathName();
    e->fileDragEnter ({ pack }, 0, 0);
    // The label counts the presets found inside the folder, here p0 to p4, not the single path
    // that was dragged.
    EXPECT_EQ (e->getDropLabel(), "INSTALL PACK  -  5 PRESETS");
    e->filesDropped ({ pack }, 0, 0);
    EXPECT_EQ (root.getChildFile ("Echo (Pack)").getNumberOfChildFiles (juce::File::findFiles), 5);
    EXPECT_EQ (e->getTipBar().title, "PACK INSTALLED");
    auto& b = e->getPresetBrowser();
    // selectedCat is an index into cats, and installing a pack changes that list, so the test
    // compares the key found there and not a position.
    EXPECT_EQ (b.cats[(size_t) b.selectedCat].key, "Echo (Pack)");

    // A clash asks; Keep Both stores "(2)" and loads it, Cancel writes nothing.
    const auto before = snapshot();
    e->filesDropped ({ one.getFullPathName() }, 0, 0);
    EXPECT_EQ (e->editorModal().title, "Preset already exists");
    EXPECT_EQ (e->editorModal().body, "\"Night\" is already in USER.\nReplace it, or keep both copies?");
    EXPECT_EQ (e->editorModal().buttons, juce::StringArray ({ "Replace", "Keep Both", "Cancel" }));
    // Index 2 is Cancel; the library must then equal the snapshot taken just before the drop.
    answerModal (2);
    EXPECT_EQ (snapshot(), before);
    e->filesDropped ({ one.getFullPathName() }, 0, 0);
    // Index 1 is Keep Both. "Night" is taken, so the new copy gets the first free number, "Night
    // (2)", and becomes the current preset.
    answerModal (1);
    EXPECT_TRUE (root.getChildFile ("User Presets/Night (2).lmpreset").existsAsFile());
    EXPECT_EQ (processor->presetManager.currentName, "Night (2)");
}

// The report of a drop stays in the tip bar for a few seconds over the hover
// texts the ticks show, readable at once even while the window has no focus;
// then the hover texts come back.
TEST_F (EditorGlue, ADropReportStaysReadableThenTheHoverTextsReturn)
{
    // Installed before the first drop, so the age of the report is measured on this clock and only
    // the advances below move it on.
    lmtest::ScopedUiClock clock (2'000'000.0);
    for (bool focused : { true, false })
    {
        editor->focused = focused;
        // The folder name carries the flag, Pack1 and then Pack0, so the second round installs a
        // new pack and does not run into a clash with the first.
        for (int i = 0; i < 2; ++i)
            dropFile ("Pack" + juce::String ((int) focused) + "/p" + juce::String (i) + ".lmpreset", "PARAMETERS");
        editor->filesDropped ({ incoming.getChildFile ("Pack" + juce::String ((int) focused)).getFullPathName() }, 0, 0);
        auto& tip = editor->getTipBar();
        EXPECT_EQ (tip.title, "PACK INSTALLED");
        EXPECT_EQ (tip.fade, 1.0f);
        for (int i = 0; i < 120; ++i)   // four seconds of ticks
        {
            clock.advance (33.0);
            editor->timerCallback();
        }
        // 120 ticks of 33 ms make 3960 ms, and the report must still stand at nearly full
        // strength, with or without focus.
        EXPECT_EQ (tip.title, "PACK INSTALLED") << focused;
        EXPECT_GT (tip.fade, 0.9f);
        editor->focused = true;
        // 40 more ticks bring the total to 160 x 33 = 5280 ms, so the report has to end somewhere
        // between 3960 and 5280 ms. A change to its duration must stay in that window or change
        // these counts.
        for (int i = 0; i < 40; ++i)
        {
            clock.advance (33.0);
            editor->timerCallback();
        }
        EXPECT_NE (tip.title, "PACK INSTALLED") << focused;
    }
}

TEST_F (EditorGlue, AFailedImportWritesNothingAndSaysSo)
{
    const auto one = dropFile ("Fresh.lmpreset", "PARAMETERS");
    auto user = root.getChildFile ("User Presets");
    user.deleteRecursively();
    // A plain file now has the name of the user folder, so the folder can't be created and the
    // import has nowhere to write.
    ASSERT_TRUE (user.replaceWithText ("in the way"));
    // Taken after the obstacle is in place, so the comparison covers only what the import does.
    const auto before = snapshot();
    const auto current = processor->presetManager.currentName;
    editor->filesDropped ({ one.getFullPathName() }, 0, 0);
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (processor->presetManager.currentName, current);
    EXPECT_EQ (editor->getTipBar().title, "IMPORT FAILED");
}

// Needs no editor or library: the panel reports through onSave alone, and the test joins the three
// answers with bars so one string shows both their order and their trimming.
TEST (PresetNamePanel, KeysMouseAndTrimming)
{
    lm::PresetNamePanel panel;
    panel.setBounds (0, 0, 900, 750);
    juce::StringArray answers;
    panel.onSave = [&] (const juce::String& n, const juce::String& a, const juce::String& d) { answers.add (n + "|" + a + "|" + d); };
    panel.openSave ("Save Preset", "Proposal", " me ", "", "SAVE");
    // The 352 x 250 card is centred in 900 x 750: (900 - 352) / 2 = 274 and (750 - 250) / 2 = 250.
    // The name field starts 18 further in, at 292, and is 352 - 36 = 316 wide.
    EXPECT_EQ (panel.cardBounds(), juce::Rectangle<int> (274, 250, 352, 250));
    EXPECT_EQ (panel.confirmBounds(), juce::Rectangle<int> (534, 460, 74, 26));
    EXPECT_EQ (panel.cancelBounds(), juce::Rectangle<int> (450, 460, 74, 26));
    EXPECT_EQ (panel.nameField.getBounds(), juce::Rectangle<int> (292, 302, 316, 28));

    // Return in the description is a line break, not a confirm.
    EXPECT_TRUE (panel.descriptionField.getReturnKeyStartsNewLine());
    // A click on the card between the fields does nothing; on the backdrop it cancels.
    panel.mouseDown (lmtest::mouseEvent (panel, 300, 290));
    EXPECT_TRUE (panel.isVisible());
    panel.mouseDown (lmtest::mouseEvent (panel, 10, 10));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (answers.isEmpty());

    panel.openSave ("Save Preset", "  ", "", "", "SAVE");
    panel.mouseDown (lmtest::mouseEvent (panel, 540, 470));   // confirm with a blank name
    EXPECT_TRUE (panel.isVisible());
    panel.nameField.setText ("  Night  ", false);
    panel.authorField.setText (" me ", false);
    panel.descriptionField.setText ("\n notes \n", false);
    panel.mouseDown (lmtest::mouseEvent (panel, 540, 470));
    // Comparing the whole list also proves that the earlier confirm with a blank name added no
    // answer.
    EXPECT_EQ (answers, juce::StringArray ({ "Night|me|notes" }));
    EXPECT_FALSE (panel.isVisible());

    // Escape in the description hides without an answer.
    panel.openSave ("Rename Preset", "x", "", "", "RENAME");
    panel.descriptionField.onEscapeKey();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (answers.size(), 1);
}

// The open browser takes every click on it: nothing of the frame lies over it.
TEST_F (EditorGlue, TheOpenBrowserTakesEveryClickOnIt)
{
    write ("User Presets", "Quiet", { { "feedback", "20" } });
    editor->setBounds (0, 0, 900, 750);
    // JUCE's getComponentAt finds nothing in a component that isn't visible, so the hit tests
    // below depend on this.
    editor->setVisible (true);
    auto& browser = editor->getPresetBrowser();
    browser.show();
    // Loading closes the browser and the next show opens it again, so the stacking is tested after
    // a full round and some ticks, not just on first opening.
    browser.loadAndClose ("User Presets", "Quiet");
    browser.show();
    for (int i = 0; i < 5; ++i)
        editor->timerCallback();

    for (const auto& p : { juce::Point<int> (100, 700), juce::Point<int> (60, 560), juce::Point<int> (720, 630),
                           juce::Point<int> (400, 300), juce::Point<int> (760, 40), juce::Point<int> (880, 740) })
    {
        auto* hit = editor->getComponentAt (p);
        // getComponentAt returns the deepest component, so a child such as the search field counts
        // as the browser too.
        const bool onBrowser = hit == &browser || (hit != nullptr && browser.isParentOf (hit));
        EXPECT_TRUE (onBrowser) << p.toString() << " goes to " << (hit ? typeid (*hit).name() : "nothing")
                                << " " << (hit ? hit->getName() : juce::String());
    }
}

// Scrolled to its foot, the category column's USER row takes a click.
TEST_F (EditorGlue, ScrolledCategoriesTakeClicks)
{
    editor->setBounds (0, 0, 900, 750);
    auto& browser = editor->getPresetBrowser();
    browser.show();
    // Ten strong turns go well past the end on purpose; the scroll has to stop at the foot by
    // itself.
    for (int i = 0; i < 10; ++i)
        browser.mouseWheelMove (lmtest::mouseEvent (browser, 100.0f, 500.0f), juce::MouseWheelDetails { 0.0f, -0.5f, false, false, false });
    int user = -1;
    for (size_t i = 0; i < browser.cats.size(); ++i)
        if (browser.cats[i].key == "User Presets")
            user = (int) i;
    // The loop leaves -1 when no such category exists, which must not be cast into an index.
    ASSERT_GE (user, 0);
    // catRects runs parallel to cats and has to hold the scrolled positions, or the click would
    // land on another row.
    const auto r = browser.catRects[(size_t) user];
    const auto c = r.getCentre().toFloat();
    browser.mouseDown (lmtest::mouseEvent (browser, c.x, c.y));
    browser.mouseUp (lmtest::mouseEvent (browser, c.x, c.y));
    EXPECT_EQ (browser.selectedCat, user);
}

// The open browser asks each tick only for what pulses with the clock, and
// for itself whole when the mouse or the loaded preset moved: whatever it
// leaves out must not have changed. Hover over rows, a preset loaded from
// outside, a row clicked and the search typed, at two interface scales.
TEST_F (EditorGlue, OpenBrowserLeavesNothingStaleInTheWindow)
{
    for (int i = 1; i <= 6; ++i)
        write ("User Presets", "Stale " + juce::String (i), {});
    for (float scale : { 1.0f, 1.5f })
    {
        lmtest::ScopedUiClock clock (3'000'000.0);
        auto& browser = editor->getPresetBrowser();
        juce::Point<int> mouse { -100, -100 };
        // Reads the local variable by reference, so moving mouse is enough to move the pointer for
        // later frames. It must be taken out again before the variable goes out of scope.
        browser.mousePositionSource = [&mouse] { return mouse; };
        browser.show();
        browser.selectPreset ("User Presets", "Stale 2");
        editor->setBounds (0, 0, 900, 750);
        lmtest::WindowCanvas window (*editor, editor->getLocalBounds(), scale);
        for (int frame = 0; frame < 90; ++frame)
        {
            if (frame % 15 == 5 && ! browser.rows.empty())
                mouse = browser.rows[(size_t) (frame / 15) % browser.rows.size()].bounds.getCentre();
            if (frame == 40)
            {
                // Goes to the preset manager and not through the browser, so the browser has to
                // notice the change on its own tick.
                ASSERT_TRUE (processor->presetManager.loadPreset ("User Presets", "Stale 4"));
            }
            if (frame == 55 && browser.rows.size() > 1)
            {
                const auto at = browser.rows[1].bounds.getCentre().toFloat();
                browser.mouseDown (lmtest::mouseEvent (browser, at.x, at.y, juce::ModifierKeys::leftButtonModifier));
                browser.mouseUp (lmtest::mouseEvent (browser, at.x, at.y));
            }
            if (frame == 70)
                browser.searchField.setText ("stale 5", true);
            // The order is that of a real frame: time moves, the tick asks for repaints, pending
            // messages are delivered, and only then is the window drawn.
            clock.advance (33.0);
            editor->timerCallback();
            lmtest::pumpMessages (1);
            window.frame();
        }
        EXPECT_EQ (window.stalePixels(), 0) << "scale " << scale;
        browser.mousePositionSource = nullptr;
        browser.setVisible (false);
    }
}
