/*
 * Checks the preset bar's modified mark and clicks, the name panel and the browser's starting
 * state, each as a bare component without a preset library. The bar hashes the parameter values
 * into a baseline, and the mark tells whether the sound has moved away from it. The name panel
 * hands its answer to a callback given when it opens.
 */
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/presets/PresetBar.h"
#include "ui/presets/PresetBrowser.h"

TEST (PresetBar, BaselineHashOfNormalisedValues)
{
    EXPECT_EQ (lm::PresetBar::baselineHashOf ({}), 0x14650fb0739d0383ull);
    EXPECT_EQ (lm::PresetBar::baselineHashOf ({ 0.5f, 1.0f }), 0x96ddf300c2492087ull);
    // One step per parameter, order matters, and a value only counts to a thousandth.
    EXPECT_NE (lm::PresetBar::baselineHashOf ({ 1.0f, 0.5f }), 0x96ddf300c2492087ull);
    // In thousandths 0.5001 is still 500, so tiny rounding differences do not mark a preset as
    // modified, while 0.501 is 501 and does.
    EXPECT_EQ (lm::PresetBar::baselineHashOf ({ 0.5001f, 1.0f }), 0x96ddf300c2492087ull);
    EXPECT_NE (lm::PresetBar::baselineHashOf ({ 0.501f, 1.0f }), 0x96ddf300c2492087ull);
}

TEST (PresetBar, CaptureBaselineClearsTheModifiedMark)
{
    lm::PresetBar bar;
    // Set by hand first, so that the check below can see it being cleared.
    bar.modifiedMark = true;
    bar.parameterValues = [] { return std::vector<float> { 0.5f, 1.0f }; };
    bar.captureBaseline();
    EXPECT_EQ (bar.baselineHash, 0x96ddf300c2492087ull);
    EXPECT_FALSE (bar.modifiedMark);
}

TEST (PresetBar, ClickOnTheNameOpensTheBrowser)
{
    lm::PresetBar bar;
    bar.setBounds (280, 60, 340, 48);
    int opened = 0;
    bar.onOpenBrowser = [&] { ++opened; };
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    // Positions are relative to the bar, not to its parent: (170, 15) is on the name, while (150,
    // 30) is on an arrow and must not raise the count.
    bar.mouseDown (lmtest::mouseEvent (bar, 170, 15, left));
    bar.mouseDown (lmtest::mouseEvent (bar, 150, 30, left));   // the previous arrow
    EXPECT_EQ (opened, 1);
}

TEST (PresetNamePanel, ConfirmTrimsAndIgnoresAnEmptyName)
{
    lm::PresetNamePanel panel;
    EXPECT_EQ (panel.confirmText, "OK");
    juce::StringArray answers;
    panel.openSave ("SAVE PRESET", "  ", "me", "", "SAVE", true,
                    [&] (const juce::String& n, const juce::String& a, const juce::String&) { answers.add (n + "|" + a); });
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.confirmText, "SAVE");
    // The name is only blanks, so the callback is not called and the panel stays open for another
    // try.
    panel.confirm();
    EXPECT_TRUE (answers.isEmpty());
    EXPECT_TRUE (panel.isVisible());

    panel.nameField.setText ("  Night Drive ");
    panel.confirm();
    EXPECT_EQ (answers, juce::StringArray ({ "Night Drive|me" }));
    EXPECT_FALSE (panel.isVisible());

    // Hiding cancels: a later confirm reaches nobody.
    panel.openSave ("NAME", "x", {}, {}, "OK", false, [&] (auto&, auto&, auto&) { answers.add ("late"); });
    // The flag before the callback decides whether the author field is shown.
    EXPECT_FALSE (panel.authorField.isVisible());
    panel.setVisible (false);
    panel.confirm();
    EXPECT_EQ (answers.size(), 1);
}

TEST (PresetBrowser, StartsHiddenWithASearchField)
{
    lm::PresetBrowser browser;
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (browser.searchField.getParentComponent(), &browser);
}
