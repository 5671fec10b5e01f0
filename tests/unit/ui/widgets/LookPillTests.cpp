/*
 * Checks the pill buttons and the click shield by calling their handlers and reading pixels from
 * off-screen renders. The style, flash and easing functions are tested alone first, then through
 * RandomizeButton. Painting moves the button's active level by one step, so the bypass test uses
 * repeated renders as its clock.
 */
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/widgets/ClickShield.h"
#include "ui/look/LookState.h"
#include "ui/look/Palette.h"
#include "ui/widgets/PillButton.h"

namespace
{
const juce::Colour kDark { 0xff000000 };

// Stands in for the editor: owns the look state its widgets read.
struct LookHost : juce::Component, lm::LookStateSource
{
    lm::LookState look;
    const lm::LookState& getLookState() const noexcept override { return look; }
};

TEST (LookPills, StyleFollowsTheCaptionIgnoringCase)
{
    // RANDOM shares its style with an unknown caption and an empty one, so that style is also the
    // fallback.
    struct Case { const char* text; juce::uint32 outline, icon; lm::PillIcon glyph; };
    const Case cases[] = {
        { "SETTINGS", 0xff7fc0f0, 0xff9fd4ff, lm::PillIcon::gear },
        { "settings", 0xff7fc0f0, 0xff9fd4ff, lm::PillIcon::gear },
        { "RESET", 0xff4a8fff, 0xff6fa8ff, lm::PillIcon::ring },
        { "reset", 0xff4a8fff, 0xff6fa8ff, lm::PillIcon::ring },
        { "RANDOM", 0xffa88fff, 0xffc0aaff, lm::PillIcon::die },
        { "anything", 0xffa88fff, 0xffc0aaff, lm::PillIcon::die },
        { "", 0xffa88fff, 0xffc0aaff, lm::PillIcon::die },
    };
    for (const auto& c : cases)
    {
        const auto style = lm::pillStyleFor (c.text);
        EXPECT_EQ (style.outline.getARGB(), c.outline) << c.text;
        EXPECT_EQ (style.icon.getARGB(), c.icon) << c.text;
        EXPECT_EQ (style.glyph, c.glyph) << c.text;
    }
}

TEST (LookPills, FlashDecaysAndActiveLevelEases)
{
    float flash = 1.0f;
    int ticks = 0;
    // The limit of 200 ends the loop even if the flash never reached zero.
    while (flash > 0.0f && ticks < 200)
    {
        const float before = flash;
        flash = lm::decayFlash (flash);
        EXPECT_TRUE (flash == 0.0f || std::abs (flash - before * 0.92f) < 1.0e-6f);
        ++ticks;
    }
    EXPECT_EQ (flash, 0.0f);
    // Step 55 keeps 0.0102, while step 56 returns 0 instead of 0.0094, so the cut-off lies between
    // the two.
    EXPECT_EQ (ticks, 56);    // 0.92^55 ≈ 0.0102, 0.92^56 ≈ 0.0094

    // Bypassed, the level keeps 84 % of itself at each step. Live, it closes 16 % of the gap to 1,
    // so 0 becomes 0.16 and 1 stays put.
    EXPECT_FLOAT_EQ (lm::easeActiveLevel (1.0f, true), 0.84f);
    EXPECT_FLOAT_EQ (lm::easeActiveLevel (0.84f, true), 0.84f * 0.84f);
    EXPECT_FLOAT_EQ (lm::easeActiveLevel (0.0f, false), 0.16f);
    EXPECT_FLOAT_EQ (lm::easeActiveLevel (1.0f, false), 1.0f);
}

TEST (LookPills, PressFlashesAndCallsTheAction)
{
    RandomizeButton button ("RANDOM");
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.setSize (110, 30);
    // The action runs on the press, without waiting for a release, and the right button counts
    // too.
    button.mouseDown (lmtest::mouseEvent (button, 10, 10, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 1);
    EXPECT_FLOAT_EQ (button.flash, 1.0f);

    // The flash fills the pill white; the picture keeps the flash it was drawn with.
    const auto flashed = lmtest::renderComponent (button, 110, 30, 1.0f, kDark);
    button.flash = 0.0f;
    const auto calm = lmtest::renderComponent (button, 110, 30, 1.0f, kDark);
    EXPECT_GT (lmtest::pixel (flashed, 90, 15).getBrightness(), lmtest::pixel (calm, 90, 15).getBrightness() + 0.1f);

    RandomizeButton silent ("RESET");
    EXPECT_NO_THROW (silent.mouseDown (lmtest::mouseEvent (silent, 1, 1)));
    EXPECT_FLOAT_EQ (silent.flash, 1.0f);
}

TEST (LookPills, BypassFadesEveryPaintTowardsGrey)
{
    LookHost editor;
    RandomizeButton button ("RESET");
    // Being a child of the host is the button's only link to the look state here.
    editor.addAndMakeVisible (button);
    button.setSize (110, 30);
    // How blue the outline is on the top edge: RESET's outline is a strong blue, its grey is not.
    const auto outlineBlueness = [&]
    {
        // Each call renders and so also moves activeLevel one step, which is why the loops below
        // call this and drop the result. At full strength RESET's outline gives 255 - 74 = 181.
        const auto c = lmtest::pixel (lmtest::renderComponent (button, 110, 30, 1.0f, kDark), 60, 1);
        return c.getBlue() - c.getRed();
    };

    const int live = outlineBlueness();
    EXPECT_GT (live, 50);
    {
        editor.look.bypassed = true;
        float previous = button.activeLevel;
        // After 40 paints 0.84^40 ≈ 0.001 of the level is left, so the outline is practically at
        // its grey.
        for (int paint = 0; paint < 40; ++paint)
        {
            outlineBlueness();
            EXPECT_NEAR (button.activeLevel, previous * 0.84f, 1.0e-6f);   // 16 % further each paint
            previous = button.activeLevel;
        }
        EXPECT_LT (outlineBlueness(), 25);
        editor.look.bypassed = false;
    }
    // Sixty live paints shrink the remaining gap to about 0.00003, well within the tolerance of 3
    // colour steps.
    for (int paint = 0; paint < 60; ++paint)
        outlineBlueness();
    EXPECT_NEAR (outlineBlueness(), live, 3);
}

TEST (LookPills, IconAndCaptionSitWhereTheyShould)
{
    for (const char* text : { "RESET", "RANDOM", "SETTINGS" })
    {
        RandomizeButton button (text);
        const auto image = lmtest::renderComponent (button, 120, 33, 1.0f, kDark);
        // H = 30: the icon is centred at (18, 16.5), size 7.2; the caption starts at 31.
        const auto iconColour = lm::pillStyleFor (text).icon;
        // The brightness limit leaves out the black background and the hue limit the near-white
        // caption, so mostly icon pixels are counted.
        EXPECT_GT (lmtest::countPixels (image, { 8, 7, 20, 20 }, [&] (juce::Colour c)
        {
            return c.getBrightness() > 0.3f && std::abs (c.getHue() - iconColour.getHue()) < 0.08f;
        }), 8) << text;
        EXPECT_GT (lmtest::countPixels (image, { 31, 8, 80, 18 }, [] (juce::Colour c) { return c.getBrightness() > 0.6f && c.getSaturation() < 0.2f; }), 20) << text;
    }
}

TEST (LookPills, ShieldReportsWherePressesLand)
{
    LmClickShield shield;
    shield.setSize (900, 750);
    std::vector<juce::Point<float>> presses;
    // Sent before onClick is set, this press must pass without a callback, so only the second one
    // is recorded.
    shield.mouseDown (lmtest::mouseEvent (shield, 12.5f, 700.0f));
    shield.onClick = [&] (juce::Point<float> p) { presses.push_back (p); };
    shield.mouseDown (lmtest::mouseEvent (shield, 450.0f, 20.25f));
    ASSERT_EQ (presses.size(), 1u);
    EXPECT_EQ (presses[0], juce::Point<float> (450.0f, 20.25f));

    // It paints nothing.
    const auto image = lmtest::renderComponent (shield, 90, 75);
    EXPECT_EQ (lmtest::inkPixels (image, image.getBounds()), 0);
}
}
