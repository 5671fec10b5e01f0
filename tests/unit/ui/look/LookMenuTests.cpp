/*
 * Checks the three popup-menu looks (glass, Zida and terminal) without opening a window, by
 * painting single items or whole backgrounds into images and probing chosen pixels. Most drawing
 * goes through the two paint helpers at scale 1, so pixel coordinates equal the menu's own units.
 * Animated parts are tested twice: as plain functions of time, and as pictures or timer state. The
 * glass look also has a shared instance held in a global, so its test releases that instance
 * before and after use.
 */
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/look/SharedUiResources.h"
#include "ui/look/TerminalPopupLookAndFeel.h"
#include "ui/look/ZidaPopupLookAndFeel.h"

namespace
{
const juce::Colour kDark { 0xff000000 };
// The uint8 parameter selects withAlpha()'s 0 to 255 version rather than the float one: 0x1f is 31
// / 255, about 12 % white.
juce::Colour white (juce::uint8 a) { return juce::Colours::white.withAlpha (a); }

// Paints one item on opaque black, with no submenu arrow, shortcut, icon or text colour of its
// own, so a pixel equal to kDark means nothing was drawn there.
juce::Image paintItem (juce::LookAndFeel_V4& look, const juce::String& text, bool separator, bool active,
                       bool highlighted, bool ticked, int w = 160, int h = 24)
{
    return lmtest::renderDrawing (w, h, 1.0f, kDark, [&] (juce::Graphics& g)
    {
        look.drawPopupMenuItem (g, { 0, 0, w, h }, separator, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
    });
}

int textPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // The threshold separates glyphs from faint fills: the glass highlight over black has a
    // brightness of only about 0.12 and isn't counted.
    return lmtest::countPixels (image, area, [] (juce::Colour c) { return c.getBrightness() > 0.35f; });
}

//==============================================================================
TEST (LookMenus, FontsAndBorders)
{
    GlassPopupLookAndFeel glass;
    ZidaPopupLookAndFeel zida;
    TerminalPopupLookAndFeel terminal (false);

    EXPECT_EQ (glass.getAlertWindowButtonHeight(), 26);
    EXPECT_NEAR (glass.getAlertWindowTitleFont().getHeight(), 11.48f, 1.0e-3f);
    EXPECT_TRUE (glass.getAlertWindowTitleFont().isBold());
    EXPECT_NEAR (glass.getAlertWindowMessageFont().getHeight(), 10.25f, 1.0e-3f);
    EXPECT_FALSE (glass.getAlertWindowMessageFont().isBold());
    EXPECT_NEAR (glass.getPopupMenuFont().getHeight(), 10.25f, 1.0e-3f);
    EXPECT_EQ (glass.getPopupMenuBorderSize(), 0);

    EXPECT_NEAR (zida.getPopupMenuFont().getHeight(), 11.89f, 1.0e-3f);
    EXPECT_FLOAT_EQ (zida.getPopupMenuFont().getExtraKerningFactor(), 0.0f);
    EXPECT_EQ (zida.getPopupMenuBorderSize(), 5);
    EXPECT_EQ (zida.accentColour, Zida::engDelay);

    EXPECT_NEAR (terminal.getPopupMenuFont().getHeight(), 10.25f, 1.0e-3f);
    EXPECT_EQ (terminal.getPopupMenuBorderSize(), 4);
}

TEST (LookMenus, GlassColourScheme)
{
    GlassPopupLookAndFeel glass;
    struct Entry { int id; juce::Colour colour; };
    const Entry scheme[] = {
        { juce::AlertWindow::backgroundColourId, juce::Colour (0xff0a0e16) },
        { juce::AlertWindow::textColourId, white (0xeb) },
        { juce::AlertWindow::outlineColourId, white (0x2e) },
        { juce::TextEditor::backgroundColourId, white (0x0f) },
        { juce::TextEditor::textColourId, white (0xf2) },
        { juce::TextEditor::outlineColourId, white (0x2e) },
        { juce::TextEditor::focusedOutlineColourId, juce::Colour (0x999fe0ff) },
        { juce::TextEditor::highlightColourId, white (0x38) },
        { juce::CaretComponent::caretColourId, white (0xcc) },
        { juce::Label::textColourId, white (0xcc) },
        { juce::TextButton::buttonColourId, white (0x12) },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::TextButton::textColourOffId, white (0xd9) },
        { juce::PopupMenu::backgroundColourId, juce::Colour (0xff0a0e16) },
        { juce::PopupMenu::textColourId, white (0xe6) },
        { juce::PopupMenu::highlightedBackgroundColourId, white (0x1f) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
    };
    // Ids are printed in hex because JUCE writes its colour ids that way, which makes a failing
    // entry easy to find.
    for (const auto& e : scheme)
        EXPECT_EQ (glass.findColour (e.id).getARGB(), e.colour.getARGB()) << std::hex << e.id;
}

TEST (LookMenus, SharedGlassLookIsMadeOnceAndReleasedWithTheEditors)
{
    // An earlier test may have left the shared look alive, so it is released first to start from a
    // known state.
    lmReleaseSharedUiResources();
    EXPECT_EQ (gGlassLnF, nullptr);
    auto& first = lmGlassLnF();
    EXPECT_EQ (&lmGlassLnF(), &first);
    EXPECT_EQ (gGlassLnF.get(), &first);
    // The global pointer owns the look, so the reference named first is dangling from here on and
    // must not be used.
    lmReleaseSharedUiResources();
    EXPECT_EQ (gGlassLnF, nullptr);
}

TEST (LookMenus, GlassItemHighlightNeedsAnActiveItem)
{
    GlassPopupLookAndFeel glass;
    // Being highlighted changes the alpha only for active items; an inactive one stays at 0.55
    // either way.
    EXPECT_FLOAT_EQ (GlassPopupLookAndFeel::itemTextAlpha (true, true), 1.0f);
    EXPECT_FLOAT_EQ (GlassPopupLookAndFeel::itemTextAlpha (true, false), 0.92f);
    EXPECT_FLOAT_EQ (GlassPopupLookAndFeel::itemTextAlpha (false, true), 0.55f);
    EXPECT_FLOAT_EQ (GlassPopupLookAndFeel::itemTextAlpha (false, false), 0.55f);

    // Empty text keeps glyphs out of the probed area, so the pixel shows the highlight fill alone:
    // exactly white at 0x1f over black, or untouched black for an inactive item.
    const auto highlighted = paintItem (glass, "", false, true, true, false);
    EXPECT_EQ (lmtest::pixel (highlighted, 3, 3), kDark.overlaidWith (white (0x1f)));
    const auto inactive = paintItem (glass, "", false, false, true, false);
    EXPECT_EQ (lmtest::pixel (inactive, 3, 3), kDark);

    // The text starts 16 units in.
    const auto text = paintItem (glass, "Preset", false, true, false, false);
    EXPECT_EQ (textPixels (text, { 0, 0, 16, 24 }), 0);
    EXPECT_GT (textPixels (text, { 16, 0, 60, 24 }), 10);

    const auto separator = paintItem (glass, "", true, true, false, false);
    // (80, 12) is the middle of the 160 x 24 item; the line is inset, so x = 5 stays black.
    EXPECT_GT (lmtest::pixel (separator, 80, 12).getBrightness(), 0.0f);
    EXPECT_EQ (lmtest::pixel (separator, 5, 12), kDark);
}

TEST (LookMenus, GlassBackgroundAndAlertBox)
{
    GlassPopupLookAndFeel glass;
    const auto background = lmtest::renderDrawing (100, 100, 1.0f, {}, [&] (juce::Graphics& g) { glass.drawPopupMenuBackground (g, 100, 100); });
    // Near the bottom the fill is the opaque scheme colour itself; the lighter shade is confined
    // to the upper part, hence the comparison with row 1.
    EXPECT_EQ (lmtest::pixel (background, 50, 90).getARGB(), 0xff0a0e16u);
    EXPECT_GT (lmtest::pixel (background, 50, 1).getBrightness(), lmtest::pixel (background, 50, 90).getBrightness());
}

TEST (LookMenus, ZidaFavouriteStarAndTextPlacement)
{
    ZidaPopupLookAndFeel zida;
    const juce::String star = juce::String::charToString ((juce::juce_wchar) 0x2605);
    // Counts gold pixels in the star's box, x 20 to 32 and y 6 to 18. The upper limit on blue
    // keeps near-white text out, so a plain name starting at x = 20 gives 0.
    const auto starPixels = [] (const juce::Image& image)
    {
        return lmtest::countPixels (image, { 20, 6, 13, 13 }, [] (juce::Colour c)
        {
            return c.getRed() > 150 && c.getGreen() > 100 && c.getBlue() < 120;   // the gold of Zida::accent
        });
    };

    const auto favourite = paintItem (zida, star + " Night Drive", false, true, false, false);
    EXPECT_GT (starPixels (favourite), 10);
    // The columns from 34 to 37 are the gap between star and name. With a star the name starts at
    // 38, without one it moves back to 20.
    EXPECT_EQ (textPixels (favourite, { 34, 0, 4, 24 }), 0);
    EXPECT_GT (textPixels (favourite, { 38, 0, 80, 24 }), 10);

    const auto plain = paintItem (zida, "Night Drive", false, true, false, false);
    EXPECT_EQ (starPixels (plain), 0);
    EXPECT_EQ (textPixels (plain, { 0, 0, 20, 24 }), 0);
    EXPECT_GT (textPixels (plain, { 20, 0, 80, 24 }), 10);

    const auto starOnly = paintItem (zida, star, false, true, false, false);
    EXPECT_GT (starPixels (starOnly), 10);
    // The area runs from 38 to the item's right edge (38 + 122 = 160), so a star with no name must
    // leave it empty.
    EXPECT_EQ (textPixels (starOnly, { 38, 0, 122, 24 }), 0);
}

TEST (LookMenus, ZidaSweepRepeatsEveryFourSecondsAndSpecksStayPut)
{
    // Both values fit a straight run from 20 left of the menu to 20 right of it: at half of the
    // 4000 ms period, -20 + 240 / 2 = 100.
    EXPECT_FLOAT_EQ (ZidaPopupLookAndFeel::sweepCentre (200.0f, 0.0), -20.0f);
    EXPECT_FLOAT_EQ (ZidaPopupLookAndFeel::sweepCentre (200.0f, 2000.0), 100.0f);
    EXPECT_FLOAT_EQ (ZidaPopupLookAndFeel::sweepCentre (200.0f, 1234.0), ZidaPopupLookAndFeel::sweepCentre (200.0f, 5234.0));

    ZidaPopupLookAndFeel zida;
    lmtest::ScopedUiClock clock (1234.0);
    const auto paint = [&] { return lmtest::renderDrawing (180, 140, 1.0f, {}, [&] (juce::Graphics& g) { zida.drawPopupMenuBackground (g, 180, 140); }); };
    const auto first = paint();
    // 1234 + 4000 ms is the same phase, so the pictures must match to the pixel, specks included.
    // Another 1000 ms puts the sweep elsewhere and they must differ.
    clock.advance (4000.0);
    EXPECT_EQ (lmtest::differingPixels (first, paint()), 0);
    clock.advance (1000.0);
    EXPECT_GT (lmtest::differingPixels (first, paint()), 0);

    const auto specks = ZidaPopupLookAndFeel::speckPositions (180, 140);
    EXPECT_EQ (specks, ZidaPopupLookAndFeel::speckPositions (180, 140));
    for (const auto& p : specks)
    {
        EXPECT_LT (p.x, 180);
        EXPECT_GT (p.x, -180);     // a negative value lands left of the menu, unseen
        EXPECT_GE (p.y, 0);
        EXPECT_LT (p.y, 140);
    }
    // The first value is 7919 × 1103515245 + 12345 as a signed 32-bit number (signed remainder).
    const uint32_t t0 = 7919u * 1103515245u + 12345u;
    EXPECT_EQ (specks[0].x, (int32_t) t0 % 180);
    // For y the mask drops the top bit before the remainder, so unlike x it can't be negative.
    EXPECT_EQ (specks[0].y, (int) (((t0 * 1103515245u + 12345u) & 0x7fffffffu) % 140u));
    // An empty menu has no valid remainder to take, as dividing by zero is undefined; the call has
    // to return normally.
    EXPECT_NO_FATAL_FAILURE (ZidaPopupLookAndFeel::speckPositions (0, 0));
}

TEST (LookMenus, ZidaHighlightAndTickUseTheAccent)
{
    ZidaPopupLookAndFeel zida;
    // Differs from the default accent, Zida::engDelay, so the bar's hue proves that the field is
    // read while painting.
    zida.accentColour = Zida::engHarmonic;
    const auto highlighted = paintItem (zida, "Item", false, true, true, false);
    const auto bar = lmtest::pixel (highlighted, 5, 12);   // the accent bar at x + 4, 2.5 wide
    EXPECT_NEAR (bar.getHue(), Zida::engHarmonic.getHue(), 0.02f);
    // Black also has a hue value, 0, so the brightness check makes sure a bar was really drawn.
    EXPECT_GT (bar.getBrightness(), 0.3f);

    const auto ticked = paintItem (zida, "", false, true, false, true);
    const auto dot = lmtest::pixel (ticked, 10, 12);
    EXPECT_GT (dot.getBrightness(), 0.5f);
    // The same pixel without the tick is plain background, so the brightness above comes from the
    // dot.
    EXPECT_EQ (lmtest::pixel (paintItem (zida, "", false, true, false, false), 10, 12), kDark);
}

TEST (LookMenus, TerminalShimmerRepeatsAndTickedItemsMarkedWhenNotHighlighted)
{
    EXPECT_FLOAT_EQ (TerminalPopupLookAndFeel::shimmerCentre (10.0f, 100.0f, 0.0), 10.0f);
    // Time is in seconds with a period of 1.2: at 0.6 the centre is half way, 10 + 100 / 2 = 60.
    // Both 3.3 and 4.5 leave 0.9 after whole periods, with a tolerance for rounding.
    EXPECT_FLOAT_EQ (TerminalPopupLookAndFeel::shimmerCentre (10.0f, 100.0f, 0.6), 60.0f);
    EXPECT_NEAR (TerminalPopupLookAndFeel::shimmerCentre (0.0f, 100.0f, 3.3), TerminalPopupLookAndFeel::shimmerCentre (0.0f, 100.0f, 4.5), 1.0e-3f);

    TerminalPopupLookAndFeel terminal (false);
    const auto ticked = paintItem (terminal, "", false, true, false, true);
    EXPECT_GT (lmtest::pixel (ticked, 7, 12).getBlue(), 60);
    const auto tickedHighlighted = paintItem (terminal, "", false, true, true, true);
    EXPECT_GT (lmtest::pixel (tickedHighlighted, 2, 12).getBlue(), 150);      // the highlight bar
    // The rule under every item, not under a separator.
    EXPECT_NE (lmtest::pixel (paintItem (terminal, "x", false, true, false, false), 80, 23), kDark);
    // Row 23 is the last row of a 24-unit item, where the rule would show.
    EXPECT_EQ (lmtest::pixel (paintItem (terminal, "", true, true, false, false), 80, 23), kDark);
}

TEST (LookMenus, TerminalBackgroundBracketsAndTimer)
{
    // Constructing an animated look doesn't start its timer; the first background paint does.
    TerminalPopupLookAndFeel terminal (true);
    EXPECT_FALSE (terminal.isAnimating());
    const auto image = lmtest::renderDrawing (120, 80, 1.0f, kDark, [&] (juce::Graphics& g) { terminal.drawPopupMenuBackground (g, 120, 80); });
    EXPECT_TRUE (terminal.isAnimating());

    // Bracket arms of length 20 from (1, 1); the top rule between them.
    const auto arm = lmtest::pixel (image, 10, 1);
    EXPECT_GT (arm.getBlue(), 120);
    // Compared with the middle of the menu as well, so a background that is bright blue all over
    // wouldn't pass as a bracket.
    EXPECT_GT (arm.getBlue(), lmtest::pixel (image, 60, 40).getBlue() + 60);
    EXPECT_GT (lmtest::pixel (image, 1, 10).getBlue(), 120);

    // No open window: the next tick stops the timer.
    EXPECT_EQ (terminal.animationTick(), 0);
    EXPECT_FALSE (terminal.isAnimating());

    // Built with false, the look paints the same background call without ever starting the timer.
    TerminalPopupLookAndFeel still (false);
    lmtest::renderDrawing (50, 50, 1.0f, {}, [&] (juce::Graphics& g) { still.drawPopupMenuBackground (g, 50, 50); });
    EXPECT_FALSE (still.isAnimating());
}
}
