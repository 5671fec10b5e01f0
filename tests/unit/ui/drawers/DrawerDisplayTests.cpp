/*
 * Puts a delay drawer into a real desktop window and checks what needs a window system: keyboard
 * focus, the clipboard and a menu window. The host struct opens the window on construction and
 * closes it on destruction, and messages are pumped after each step whose effect arrives through
 * the message loop. Without a display the test is skipped, or fails if the environment demands
 * one.
 */
#include <gtest/gtest.h>

#include "presets/engine/EnginePrefs.h"
#include "support/RenderHarness.h"
#include "ui/drawers/EngineDrawerConfigs.h"

#include <cstdlib>

// The drawer on a real window (ctest runs the LookDisplay* tests under Xvfb):
// the dialog takes the keyboard focus, pastes, and the row menu opens a menu window.

namespace
{
struct WindowWithDrawer
{
    juce::Component window;
    std::unique_ptr<lm::EnginePresetDrawer> drawer;

    WindowWithDrawer()
    {
        // Only the callbacks this test needs are set, with one user preset and a factory load that
        // succeeds without doing anything.
        auto cfg = lm::delayDrawerConfig();
        cfg.userNames = [] { return juce::StringArray ({ "Mine" }); };
        cfg.applyFactory = [] (int) { return true; };
        drawer = std::make_unique<lm::EnginePresetDrawer> (std::move (cfg));
        window.addAndMakeVisible (*drawer);
        drawer->setBounds (0, 0, 620, 620);
        window.setBounds (50, 50, 620, 620);
        window.addToDesktop (0);
        window.setVisible (true);
        window.toFront (true);
        lmtest::pumpMessages (50);
    }

    ~WindowWithDrawer()
    {
        // A menu is a window of its own, so it is dismissed and given time to close before its
        // host leaves the desktop.
        juce::PopupMenu::dismissAllActiveMenus();
        lmtest::pumpMessages (50);
        window.removeFromDesktop();
    }
};
}

TEST (LookDisplayDrawer, DialogTakesTheFocusAndPastesOneLine)
{
    if (! lmtest::hasDisplay())
    {
        // Lets a run that must have a display fail, where a skip could pass unnoticed.
        if (std::getenv ("LARKMOOR_REQUIRE_DISPLAY") != nullptr)
            FAIL() << "no display to open windows on";
        GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";
    }

    WindowWithDrawer host;
    host.drawer->open();
    host.drawer->setAnimation (1.0f);
    host.drawer->openSaveDialog();
    lmtest::pumpMessages (50);
    // False leaves children out: the focus must be on the drawer itself.
    EXPECT_TRUE (host.drawer->hasKeyboardFocus (false));

    juce::SystemClipboard::copyTextToClipboard ("Pasted Name\nsecond line");
    host.drawer->keyPressed (juce::KeyPress ('v', juce::ModifierKeys::commandModifier, 0));
    // The name is a single line, so the paste stops at the line break.
    EXPECT_EQ (host.drawer->typedName(), "Pasted Name");

    // The row menu of a factory row opens as a window of its own.
    host.drawer->cancelDialog();
    host.drawer->setTab (0);
    const auto row = host.drawer->layout().rowRects[1];
    host.drawer->mouseDown (lmtest::mouseEvent (*host.drawer, (float) row.getCentreX(), (float) row.getCentreY(),
                                                juce::ModifierKeys::rightButtonModifier));
    lmtest::pumpMessages (100);
    // The host window is one, the menu at least one more.
    EXPECT_GE (juce::Desktop::getInstance().getNumComponents(), 2);
}
