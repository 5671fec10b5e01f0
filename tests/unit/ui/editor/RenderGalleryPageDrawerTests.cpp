// Pictures of the HARMONIC and MOOD/CHOP preset drawers open on their pages in
// the whole editor, with user presets, the save dialog and "OVERWRITE?", at
// scales 0.6, 1.0 and 1.5:
//   editor_drawer_harmonic_user, editor_drawer_harmonic_save, editor_drawer_harmonic_overwrite,
//   editor_drawer_mood_user, editor_drawer_mood_save, editor_drawer_mood_overwrite,
//   editor_drawer_chop_user (each with _s060, _s100, _s150).
#include <gtest/gtest.h>

#include "presets/LibraryPaths.h"
#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/drawers/EnginePresetDrawer.h"
#include "ui/editor/FrameLogic.h"

namespace
{
lm::EnginePresetDrawer* drawerUnder (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
        if (auto* d = dynamic_cast<lm::EnginePresetDrawer*> (c))
            return d;
    return nullptr;
}

void clearUserFolders()
{
    for (auto* folder : { "Harmonic", "Mood", "Chop" })
        lm::presetsRoot().getChildFile (folder).deleteRecursively();
}

struct DrawerEditor
{
    lmtest::ScopedUiClock clock { 5000000.0 };
    LarkmoorAudioProcessor processor;
    std::unique_ptr<lmtest::FocusedEditor> editor;

    DrawerEditor()
    {
        clearUserFolders();
        lmtest::setReal (processor, "bypassHarmonic", 0.0f);
        lmtest::setReal (processor, "bypassMood", 0.0f);
        processor.harmKeyConfirmed.store (true);
        for (auto* n : { "Choir Loft", "Night Organ", "Rust Bells" })
            EXPECT_TRUE (processor.harmonicPresetStore.save (n));
        for (auto* n : { "Drift Lane", "Seasick Bus" })
            EXPECT_TRUE (processor.moodPresetStore.save (n));
        EXPECT_TRUE (processor.chopPresetStore.save ("Stutter Bus"));
        processor.harmPresetName = "Night Organ";   // the current presets, as a restored project has them
        processor.moodPresetName = "Seasick Bus";
        processor.chopPresetName = "Stutter Bus";
        lm::FrameRandom::useFixedSeed (12345u);
        editor = lmtest::openFocusedEditor (processor);
        lm::FrameRandom::useFixedSeed (0);
    }

    ~DrawerEditor()
    {
        editor.reset();
        clearUserFolders();
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            clock.advance (33.0);
            editor->timerCallback();
            lmtest::tickVisibleTimers (*editor);   // the MOOD widgets' own timers
        }
    }

    void write (const juce::String& name)
    {
        for (float scale : { 0.6f, 1.0f, 1.5f })
        {
            const auto image = lmtest::renderDrawing (900, 750, scale, juce::Colours::black,
                                                      [&] (juce::Graphics& g) { editor->paintEntireComponent (g, false); });
            EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 10000) << name;
            lmtest::writePng (image, name + "_s" + juce::String (juce::roundToInt (scale * 100)).paddedLeft ('0', 3));
        }
    }

    // Opens the drawer fully on the All tab with a user preset current, then
    // writes it, its save dialog with a new name, and the overwrite question.
    void writeDrawerStates (lm::EnginePresetDrawer& d, const juce::String& engine, const juce::String& current,
                            bool dialogs)
    {
        d.selectByName (current, true);
        d.open();
        d.setAnimation (1.0f);
        d.setTab (0);
        d.setScroll (1 << 20);   // down to the user rows
        ticks (10);
        write ("editor_drawer_" + engine + "_user");
        if (! dialogs)
            return;

        d.openSaveDialog();
        d.setTypedName (current + " 2");
        ticks (2);
        write ("editor_drawer_" + engine + "_save");

        d.setTypedName (current);
        d.commitDialog();
        ASSERT_TRUE (d.isAskingToOverwrite());
        ticks (2);
        write ("editor_drawer_" + engine + "_overwrite");
        d.cancelDialog();
    }
};
}

TEST (RenderGalleryPageDrawers, HarmonicDrawerOnItsPage)
{
    DrawerEditor fx;
    fx.editor->reopenLastEngine (3);
    fx.ticks (40);
    auto* page = fx.editor->pageComponent (3);
    ASSERT_NE (page, nullptr);
    auto* drawer = drawerUnder (*page);
    ASSERT_NE (drawer, nullptr);
    EXPECT_EQ (drawer->userPresetNames().size(), 3);
    fx.writeDrawerStates (*drawer, "harmonic", "Night Organ", true);
}

TEST (RenderGalleryPageDrawers, MoodAndChopBanksOnTheirPage)
{
    DrawerEditor fx;
    lmtest::setReal (fx.processor, "moodMode", 0.0f);
    fx.editor->reopenLastEngine (4);
    fx.ticks (40);
    auto* drawer = drawerUnder (*fx.editor);
    ASSERT_NE (drawer, nullptr);
    EXPECT_EQ (drawer->userPresetNames().size(), 2);
    fx.writeDrawerStates (*drawer, "mood", "Seasick Bus", true);

    // CHOP: the same drawer now holds the CHOP bank.
    drawer->close();
    drawer->setAnimation (0.0f);
    lmtest::setReal (fx.processor, "moodMode", 1.0f);
    fx.ticks (40);
    EXPECT_EQ (drawer->userPresetNames().size(), 1);
    fx.writeDrawerStates (*drawer, "chop", "Stutter Bus", false);
}
