/*
 * Draws the preset drawers of four engine configurations into PNG files to be looked at; the
 * checks themselves cover only that a picture is not blank and that a taken name brings up the
 * overwrite question. Each test builds a drawer from a configuration and a fixed list of user
 * names, puts it into a state by direct calls, and passes it to a shared helper that writes one
 * picture per scale. The same drawer serves all pictures of a test, so hover, tab and dialog
 * changes carry over and the order of calls matters. Favourites live in shared preferences, which
 * the fixture resets around each test.
 */
#include <gtest/gtest.h>

#include "presets/LibraryPaths.h"
#include "presets/engine/EnginePrefs.h"
#include "support/RenderHarness.h"
#include "ui/drawers/EngineDrawerConfigs.h"

// Pictures of the TEXTURE and DELAY drawers on their own (not inside their
// pages): open on a tab, and the save and overwrite dialogs, at three scales.

namespace
{
const float kScales[] = { 0.6f, 1.0f, 1.5f };
const juce::Colour kPageBackground (0xff07070c);

// A drawer with hand-made lists: no processor, the user names given.
std::unique_ptr<lm::EnginePresetDrawer> makeDrawer (lm::EngineDrawerConfig cfg, juce::StringArray users)
{
    // Both lambdas hold their own copy of the list, so they stay valid after this function
    // returns. The match in userExists is case-sensitive: "cold tape" would not count as "Cold
    // Tape".
    cfg.userNames = [users] { return users; };
    cfg.userExists = [users] (const juce::String& n) { return users.contains (n); };
    cfg.applyFactory = [] (int) { return true; };
    cfg.applyUser = [] (const juce::String&) { return true; };
    auto d = std::make_unique<lm::EnginePresetDrawer> (std::move (cfg));
    d->setSize (620, 620);
    return d;
}

juce::StringArray twelveUsers()
{
    juce::StringArray users;
    for (auto* n : { "Attic Hum", "Bus Stop", "Cold Tape", "Dawn Wash", "Ember", "Foghorn", "Glass Rain", "Hiss Bed",
                     "Iron Lung", "Jetstream", "Kiln", "Low Tide" })
        users.add (n);
    return users;
}

void renderAtScales (lm::EnginePresetDrawer& d, const juce::String& name)
{
    for (auto s : kScales)
    {
        auto image = lmtest::renderComponent (d, 620, 620, s, kPageBackground);
        // An EXPECT, not an ASSERT: a blank picture is still written, and the remaining scales are
        // still drawn.
        EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 0);
        lmtest::writePng (image, "drawer_" + name + "_" + juce::String (s, 1));
    }
}

class RenderGalleryDrawers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The toggles below need an empty start, since a favourite left from an earlier run would
        // be switched off instead of on.
        lmReleasePrefs();
        lm::detail::resetPrefsOnceFlags();
        lm::enginePrefsFileLocation().deleteFile();
        lmToggleEngineFav ("TEXTURE", "Baritone");
        lmToggleEngineFav ("TEXTURE", "Cold Tape");
        lmToggleEngineFav ("DELAY", "Halo");
    }
    void TearDown() override
    {
        lmReleasePrefs();
        lm::enginePrefsFileLocation().deleteFile();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the clock is held for
    // the whole test.
    lmtest::ScopedUiClock clock { 0.0 };   // carets shown
};
}

TEST_F (RenderGalleryDrawers, TextureDrawerAndDialogs)
{
    auto d = makeDrawer (lm::textureDrawerConfig(), twelveUsers());
    d->selectByName ("Deep Sub");
    d->open();
    d->setAnimation (1.0f);

    d->setTab (2);   // Pitched
    d->hoverRow = 1;
    renderAtScales (*d, "texture_open_pitched");

    d->hoverRow = -1;
    d->selectByName ("Cold Tape");
    d->setTab (0);   // All, 32 rows: scroll bar
    d->setScroll (19 * 21);
    renderAtScales (*d, "texture_open_all_scrolled");

    d->openSaveDialog();
    d->setTypedName ("Cold Tape 2");
    renderAtScales (*d, "texture_dialog_save");

    // This name is in the user list, so committing asks first; "Cold Tape 2" is not, and was drawn
    // without a commit.
    d->setTypedName ("Cold Tape");
    d->commitDialog();
    ASSERT_TRUE (d->isAskingToOverwrite());
    renderAtScales (*d, "texture_dialog_overwrite");
}

TEST_F (RenderGalleryDrawers, DelayDrawerAndDialogs)
{
    auto d = makeDrawer (lm::delayDrawerConfig(), { "My Echo", "Night Bus", "Tape Ghost" });
    d->setOrigin ({ 24, 160 });
    d->selectByName ("Halo");
    d->open();
    d->setAnimation (1.0f);
    d->hoverRow = 0;
    renderAtScales (*d, "delay_open_ambient");

    d->hoverRow = -1;
    d->selectByName ("Night Bus", true);
    d->setTab (0);
    renderAtScales (*d, "delay_open_all_user_current");

    d->openSaveDialog();
    d->setTypedName ("My Echo");
    renderAtScales (*d, "delay_dialog_save");
    d->commitDialog();
    ASSERT_TRUE (d->isAskingToOverwrite());
    renderAtScales (*d, "delay_dialog_overwrite");

    // Half-way through the slide only the box shows, no content yet.
    d->cancelDialog();
    d->setAnimation (0.55f);
    renderAtScales (*d, "delay_opening");
}

TEST_F (RenderGalleryDrawers, HarmonicDrawer)
{
    auto d = makeDrawer (lm::harmonicDrawerConfig(), { "Choir Loft", "Night Organ" });
    d->setOrigin (lm::harmonicDrawerOrigin (40, 620));
    d->selectByName ("Hymn");
    d->open();
    d->setAnimation (1.0f);
    d->setTab (1);
    d->hoverRow = 0;
    renderAtScales (*d, "harmonic_open_ambient");
}

TEST_F (RenderGalleryDrawers, MoodChopBarDrawer)
{
    auto d = makeDrawer (lm::moodChopDrawerConfig (true), { "Stutter Bus" });
    d->setOrigin ({ 64, 98 });   // the bar at (64, 68), its drawer under the 30-unit strip
    d->selectByName ("Stutter Bus", true);
    d->open();
    d->setAnimation (1.0f);
    d->setTab (3);   // Glitch
    renderAtScales (*d, "chop_open_glitch");
    // No name is typed, so the picture shows the dialog just as it opens.
    d->openSaveDialog();
    renderAtScales (*d, "chop_dialog_save");
}
