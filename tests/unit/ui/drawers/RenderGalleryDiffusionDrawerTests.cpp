// Writes the DIFFUSION preset drawer open on its page, and its save dialog,
// at 0.6, 1.0 and 1.5: drawer_diffusion_<state>_s060.png ...
// Run: larkmoor_tests --gtest_filter='RenderGalleryDiffusionDrawer*'
#include <gtest/gtest.h>

#include "presets/LibraryPaths.h"
#include "presets/engine/EnginePrefs.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/drawers/EngineDrawerConfigs.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"
#include "ui/pages/diffusion/DiffusionFonts.h"

#include <iostream>
#include <memory>

namespace
{
struct DrawerGalleryRig
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::DiffusionFieldUI page;
    std::unique_ptr<lm::EnginePresetDrawer> drawer;

    DrawerGalleryRig()
    {
        lm::DiffusionContext c;
        binding.fillDiffusionContext (c);
        page.isWindowFocused = [] { return true; };
        page.setContext (c);
        page.setSize (620, 620);

        // Twelve user slots with a gap and two unnamed ones.
        auto& bank = *page.presetBank();
        const char* names[] = { "Attic Hum", "", "Cold Nave", "Dawn Wash", "Ember Room", "Foghorn", "", "Glass Rain",
                                "Hiss Bed", "Iron Hall", "Kiln", "Low Tide" };
        int slot = 0;
        for (auto* n : names)
        {
            if (slot == 5)
                ++slot;   // a hole: slots keep their numbers
            if (juce::String (n).isEmpty())
                bank.slots[(size_t) slot].used = true;
            else
                bank.writeSlot (slot, n, bank.captureCurrentValues());
            ++slot;
        }
        lmToggleEngineFav ("DIFFUSION", "Cathedral");
        lmToggleEngineFav ("DIFFUSION", "USR 02");
        lmToggleEngineFav ("DIFFUSION", "Ember Room");

        auto cfg = lm::diffusionDrawerConfig();
        lm::bindDiffusionBank (cfg, bank);
        cfg.nameFieldFont = lm::diffpage::monoFont (13.0f, false);
        cfg.nameFieldLook = &page.diffMenuLaf;
        drawer = std::make_unique<lm::EnginePresetDrawer> (cfg);
        page.addAndMakeVisible (*drawer);
        drawer->setOrigin (page.presetDrawerArea().getTopLeft());
        page.onAccentChanged = [this] (juce::Colour accent)
        {
            drawer->restyle ([accent] (lm::EngineDrawerConfig& cf) { lm::diffusionDrawerColours (cf, accent); });
        };
    }

    ~DrawerGalleryRig() { drawer.reset(); }

    void load (int combined)
    {
        page.presetBank()->loadCombinedPreset (combined);
        drawer->setCurrentEntry (lm::diffusionEntryOf (*page.presetBank(), combined));
    }

    // Lets the page's colour settle on the shown mode.
    void settle()
    {
        page.syncFromParams();
        for (int i = 0; i < 80; ++i)
            lmtest::renderComponent (page, 620, 620, 0.25f);
    }

    void writeAll (const juce::String& state)
    {
        for (float scale : { 0.6f, 1.0f, 1.5f })
        {
            const auto image = lmtest::renderComponent (page, 620, 620, scale, juce::Colour (0xff000000));
            const auto name = "drawer_diffusion_" + state + "_s" + juce::String (juce::roundToInt (scale * 100.0f)).paddedLeft ('0', 3);
            std::cout << "[ render ] " << lmtest::writePng (image, name).getFullPathName() << std::endl;
            ASSERT_EQ (image.getWidth(), juce::roundToInt (620 * scale));
        }
    }
};

void clearAll()
{
    lmReleasePrefs();
    lm::detail::resetPrefsOnceFlags();
    lm::enginePrefsFileLocation().deleteFile();
    lm::presetsRoot().getChildFile ("Diffusion").deleteRecursively();
}
}

TEST (RenderGalleryDiffusionDrawer, OpenOnThePageAndTheSaveDialog)
{
    clearAll();
    lmtest::ScopedUiClock clock (1'000'000.0);
    {
        DrawerGalleryRig rig;

        // SHATTER, a user slot current, All tab scrolled to the user slots, one row hovered.
        rig.load (20 + 3);   // Dawn Wash
        rig.settle();
        rig.drawer->open();
        rig.drawer->setAnimation (1.0f);
        rig.drawer->setTab (0);
        rig.drawer->setScroll (19 * 17);
        rig.drawer->hoverRow = 2;
        const auto L = rig.drawer->layout();
        EXPECT_GT (L.maxScroll, 0);   // 20 factory + 12 user rows: the scroll bar shows
        rig.writeAll ("open_all_user");

        // AMBIENT, a factory preset current (DELETE dimmed), the Rooms tab.
        rig.drawer->hoverRow = -1;
        rig.load (8);   // Cathedral, AMBIENT
        rig.settle();
        rig.drawer->setTab (1);
        rig.writeAll ("open_rooms_ambient");

        // STORM, the Favorite tab, half open.
        lmtest::setReal (rig.processor, "diffMode", 1.0f);
        rig.settle();
        rig.drawer->setTab (6);
        rig.writeAll ("open_favorite_storm");
        rig.drawer->setAnimation (0.9f);
        rig.writeAll ("opening_storm");
        rig.drawer->setAnimation (1.0f);

        // The save dialog with the first empty slot's name, then "OVERWRITE?".
        rig.load (20 + 3);
        rig.settle();
        rig.drawer->openSaveDialog();
        rig.writeAll ("save_dialog");
        rig.drawer->nameEditor()->setText ("kiln", false);
        rig.drawer->commitDialog();
        ASSERT_TRUE (rig.drawer->isAskingToOverwrite());
        rig.writeAll ("save_overwrite");
    }
    clearAll();
}
