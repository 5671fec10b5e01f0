// Tests that need a display: real popup-menu windows and the system clipboard.
// Without one they skip; ctest runs them again under a private Xvfb server
// (tests/ui/with_xvfb.sh), where a missing display is a failure.
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/look/MenuPresenter.h"
#include "ui/widgets/NumericValueLabel.h"
#include "ui/look/TerminalPopupLookAndFeel.h"

#include <cstdlib>

#define LM_REQUIRE_DISPLAY()                                                          \
    if (! lmtest::hasDisplay())                                                       \
    {                                                                                 \
        if (std::getenv ("LARKMOOR_REQUIRE_DISPLAY") != nullptr)                      \
            FAIL() << "no display to open windows on";                                \
        GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";                 \
    }

namespace
{
const juce::ModifierKeys kRightClick { juce::ModifierKeys::rightButtonModifier };

// A small window on the desktop holding a value box.
struct WindowWithValueBox
{
    juce::Component window;
    NumericValueLabel label;

    explicit WindowWithValueBox (juce::LookAndFeel* menuLook, int width = 240, int height = 120)
    {
        label.menuLookAndFeel = menuLook;
        label.setText ("12.5 ms", juce::dontSendNotification);
        label.setEditable (true);
        label.setBounds (20, 20, 80, 16);
        window.addAndMakeVisible (label);
        window.setBounds (100, 100, width, height);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~WindowWithValueBox()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        lmtest::pumpMessages (50);
        window.removeFromDesktop();
    }
};

// The menu windows that are open now (every visible desktop window that is not `except`).
std::vector<juce::Component*> openMenuWindows (const juce::Component* except)
{
    std::vector<juce::Component*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != except && c->isVisible())
            windows.push_back (c);
    return windows;
}

TEST (LookDisplay, ValueBoxCopyPutsItsTextOnTheClipboard)
{
    LM_REQUIRE_DISPLAY();
    WindowWithValueBox host (nullptr);
    juce::SystemClipboard::copyTextToClipboard ("something else");
    host.label.handleMenuResult (NumericValueLabel::copyItem);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "12.5 ms");

    // Dismissed: the clipboard keeps what it had.
    juce::SystemClipboard::copyTextToClipboard ("kept");
    host.label.handleMenuResult (0);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kept");
}

TEST (LookDisplay, ValueEditorCopiesTheSelectionAndPastesAtTheCaret)
{
    LM_REQUIRE_DISPLAY();
    WindowWithValueBox host (nullptr);
    host.label.showEditor();
    auto* editor = dynamic_cast<NumericValueEditor*> (host.label.getCurrentTextEditor());
    ASSERT_NE (editor, nullptr);

    editor->setText ("440 Hz");
    editor->setHighlightedRegion ({ 0, 3 });
    editor->handleMenuResult (NumericValueLabel::copyItem);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "440");

    juce::SystemClipboard::copyTextToClipboard ("880");
    editor->selectAll();
    editor->handleMenuResult (NumericValueLabel::pasteItem);
    EXPECT_EQ (editor->getText(), "880");
    host.label.hideEditor (true);
}

TEST (LookDisplay, RightClickOpensTheTerminalMenuAndItsTimerStopsAfterItCloses)
{
    LM_REQUIRE_DISPLAY();
    lmtest::ScopedUiClock clock (3'000'400.0);
    TerminalPopupLookAndFeel terminal (true);
    WindowWithValueBox host (&terminal);

    host.label.mouseDown (lmtest::mouseEvent (host.label, 10, 8, kRightClick));
    lmtest::pumpMessages (100);

    const auto menus = openMenuWindows (&host.window);
    ASSERT_EQ (menus.size(), 1u);
    auto* menu = menus.front();
    EXPECT_EQ (&menu->getLookAndFeel(), &terminal);
    EXPECT_LE (menu->getWidth(), 299);
    EXPECT_LE (menu->getHeight(), 299);

    // Painting the menu starts the shimmer timer; a tick repaints the small window.
    const auto picture = lmtest::renderComponent (*menu, menu->getWidth(), menu->getHeight(), 2.0f);
    lmtest::writePng (picture, "menu_terminal_live");
    EXPECT_TRUE (terminal.isAnimating());
    EXPECT_EQ (terminal.animationTick(), 2);     // the menu and the small host window
    EXPECT_TRUE (terminal.isAnimating());

    // The host window (240 × 120) is small too; once the menu is gone, make it large:
    // a window above 299 × 299 is never animated, so the timer stops.
    juce::PopupMenu::dismissAllActiveMenus();
    lmtest::pumpMessages (100);
    EXPECT_TRUE (openMenuWindows (&host.window).empty());
    host.window.setSize (400, 320);
    EXPECT_EQ (terminal.animationTick(), 0);
    EXPECT_FALSE (terminal.isAnimating());
}

TEST (LookDisplay, ChosenItemsReachTheValueBox)
{
    LM_REQUIRE_DISPLAY();
    WindowWithValueBox host (nullptr);
    juce::PopupMenu menu = host.label.createMenu();
    int chosen = -1;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&host.label), [&] (int result) { chosen = result; });
    lmtest::pumpMessages (50);
    ASSERT_EQ (openMenuWindows (&host.window).size(), 1u);

    // Dismissing answers 0, which the box ignores.
    juce::PopupMenu::dismissAllActiveMenus();
    lmtest::pumpMessages (100);
    EXPECT_EQ (chosen, 0);
    host.label.handleMenuResult (chosen);
    EXPECT_FALSE (host.label.isBeingEdited());
}

TEST (LookDisplay, GlassAlertWindow)
{
    LM_REQUIRE_DISPLAY();
    GlassPopupLookAndFeel glass;
    juce::AlertWindow alert ("Replace preset?", "A preset called \"Night Drive\" already exists in this folder.",
                             juce::MessageBoxIconType::NoIcon);
    alert.setLookAndFeel (&glass);
    alert.addButton ("CANCEL", 0);
    alert.addButton ("REPLACE", 1);
    alert.addTextEditor ("name", "Night Drive 2");
    const int w = alert.getWidth(), h = alert.getHeight();
    ASSERT_GT (w, 100);
    ASSERT_GT (h, 60);

    const auto picture = lmtest::renderComponent (alert, w, h, 2.0f, juce::Colour (0xff050b18));
    lmtest::writePng (picture, "alert_glass_live");
    // The glass body, and the bright line along its top.
    const auto body = lmtest::pixel (picture, w, 2 * h - 8);
    EXPECT_LT (body.getBrightness(), 0.15f);
    EXPECT_GT (body.getBlue(), body.getRed());
    EXPECT_GT (lmtest::pixel (picture, w, 5).getBrightness(), body.getBrightness() + 0.1f);
    EXPECT_EQ (alert.getLookAndFeel().getAlertWindowButtonHeight(), 26);
    alert.setLookAndFeel (nullptr);
}
}
