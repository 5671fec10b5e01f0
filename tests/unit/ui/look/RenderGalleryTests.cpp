// Writes the reference pictures of the shared visual layer into the render
// folder (build/renders unless LARKMOOR_RENDER_DIR says otherwise):
//   knob_reticle.png, knob_frames.png, knob_value_boxes.png,
//   menu_glass.png, menu_zida_delay.png, menu_zida_harmonic.png, menu_terminal.png, alert_glass.png,
//   pills.png, housing_delay.png, housing_harmonic_tinted.png, housing_frameless_cutout.png,
//   hologram_strokes.png, symbols.png
// Run: build/tests/larkmoor_tests --gtest_filter='RenderGallery*'
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/draw/EngineHousing.h"
#include "ui/look/Fonts.h"
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/draw/HoloStroke.h"
#include "ui/look/HousingArt.h"
#include "ui/look/Palette.h"
#include "ui/widgets/PillButton.h"
#include "ui/draw/SymbolGlyphs.h"
#include "ui/look/TerminalPopupLookAndFeel.h"
#include "ui/look/ZidaLookAndFeel.h"
#include "ui/look/ZidaPopupLookAndFeel.h"
#include "ui/widgets/ZidaSlider.h"

#include <iostream>

namespace
{
// Scale for most pictures here; the housings are drawn at 1 and the three stored layers at 0.5.
constexpr float kScale = 2.0f;

// ASSERT_TRUE leaves just this helper, not the calling test, so an invalid picture is reported and
// not written while the test goes on to its next one. The 200-byte floor catches a file that
// exists but holds next to nothing.
void expectWritten (const juce::Image& image, const juce::String& name)
{
    ASSERT_TRUE (image.isValid());
    const auto file = lmtest::writePng (image, name);
    EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    EXPECT_GT (file.getSize(), 200);
    std::cout << "[ render ] " << file.getFullPathName() << std::endl;
}

//==============================================================================
struct KnobBench
{
    // Both looks are declared before the knob, so they are destroyed after it; look is also given
    // terminal's address, which stays valid for the bench's whole life.
    TerminalPopupLookAndFeel terminal { false };
    ZidaLookAndFeel look;
    ZidaSlider knob;

    KnobBench()
    {
        look.menuLookAndFeel = &terminal;
        knob.getProperties().set (ZidaLookAndFeel::reticleProperty, true);
        knob.getProperties().set (ZidaLookAndFeel::moodCrtProperty, true);
        knob.setLookAndFeel (&look);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 55, 12);
        knob.setRange (0.0, 100.0, 0.1);
        knob.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " %"; };
    }
    // JUCE wants no component left pointing at a look and feel that is going away, so the knob
    // lets go first.
    ~KnobBench() { knob.setLookAndFeel (nullptr); }

    // Sets tint, bypass, gesture and value afresh on each call, because the one knob is reused for
    // the whole sheet and would otherwise carry over the previous cell's state.
    juce::Image render (double value, juce::Colour tint, bool bypassed, bool gesture)
    {
        look.tint = tint;
        look.bypassed = bypassed;
        knob.hasGesture = gesture;
        knob.setValue (value, juce::dontSendNotification);
        // The first cell asks for 0.0, which the knob already holds, so setValue has nothing to
        // change; without this call the box could keep text made before textFromValueFunction was
        // set.
        knob.updateText();
        return lmtest::renderComponent (knob, 100, 92, kScale, Zida::bgDeep);
    }
};

TEST (RenderGallery, Knobs)
{
    // Holds the UI time still so that time-driven drawing comes out the same from run to run.
    lmtest::ScopedUiClock clock (7'654'321.0);
    KnobBench bench;

    std::vector<juce::Image> cells;
    const juce::Colour tints[] = { juce::Colour (0xffaef0ff), mvVI, mvNE, Zida::engDelay };
    // Cells are added in groups of five to fit the 5 passed to contactSheet: four tints, one
    // bypassed group and one gesture group make 30 cells.
    for (const auto& tint : tints)
        for (double value : { 0.0, 25.0, 50.0, 75.0, 100.0 })
            cells.push_back (bench.render (value, tint, false, false));
    // Bypassed, and with a recorded gesture lane.
    for (double value : { 0.0, 25.0, 50.0, 75.0, 100.0 })
        cells.push_back (bench.render (value, mvVI, true, false));
    for (double value : { 10.0, 40.0, 60.0, 90.0, 100.0 })
        cells.push_back (bench.render (value, juce::Colour (0xffaef0ff), false, true));
    expectWritten (lmtest::contactSheet (cells, 5, 8, Zida::bgDeep), "knob_reticle");

    // The animation: the same knob over a second of hologram time.
    std::vector<juce::Image> frames;
    for (int i = 0; i < 10; ++i)
    {
        // Steps from 0 to 900 in hundreds; value and tint stay fixed, so differences between
        // frames come from time alone.
        clock.set (7'654'321.0 + 100.0 * i);
        frames.push_back (bench.render (62.0, juce::Colour (0xffaef0ff), false, false));
    }
    expectWritten (lmtest::contactSheet (frames, 10, 4, Zida::bgDeep), "knob_frames");
}

//==============================================================================
struct MenuRow
{
    // sampleRows and the copyPaste list fill these fields by position, so their order matters: {
    // "Copy", false, true, true } is an active, highlighted row that is no separator. A new field
    // belongs at the end.
    juce::String text;
    bool separator = false, active = true, highlighted = false, ticked = false, header = false;
};

// Draws a menu by calling the look's own drawing methods in turn, background first, so no popup
// window is opened. The height is summed beforehand from the same two row heights the drawing loop
// uses: the sample with a header has seven 24-unit rows and one 8-unit separator, 176 plus the
// border twice.
juce::Image renderMenu (juce::LookAndFeel_V4& look, const std::vector<MenuRow>& rows, int width = 200)
{
    const int border = look.getPopupMenuBorderSize();
    const int itemH = 24, sepH = 8;
    int height = 2 * border;
    for (const auto& row : rows)
        height += row.separator ? sepH : itemH;

    return lmtest::renderDrawing (width + 40, height + 40, kScale, Zida::bgDark, [&] (juce::Graphics& g)
    {
        g.setOrigin (20, 20);
        look.drawPopupMenuBackground (g, width, height);
        int y = border;
        for (const auto& row : rows)
        {
            const int h = row.separator ? sepH : itemH;
            const juce::Rectangle<int> area { border, y, width - 2 * border, h };
            // The header flag is tested first, so a header row never reaches the item call. There
            // the literal false is JUCE's submenu flag: no row is drawn as a submenu.
            if (row.header)
                look.drawPopupMenuSectionHeader (g, area, row.text);
            else
                look.drawPopupMenuItem (g, area, row.separator, row.active, row.highlighted, row.ticked, false, row.text, {}, nullptr, nullptr);
            y += h;
        }
    });
}

// Gathers the cases a menu look must cope with: highlighted, plain, separator, ticked, disabled
// and too long to fit. The ticked row starts with U+2605, which LookSymbols lists among the
// path-drawn symbols.
std::vector<MenuRow> sampleRows (bool withHeader)
{
    const auto star = juce::String::charToString ((juce::juce_wchar) 0x2605);
    std::vector<MenuRow> rows;
    if (withHeader)
        rows.push_back ({ "FACTORY", false, true, false, false, true });
    rows.push_back ({ "Copy", false, true, true });
    rows.push_back ({ "Paste" });
    rows.push_back ({ {}, true });
    rows.push_back ({ star + " Night Drive", false, true, false, true });
    rows.push_back ({ "Glass Harp" });
    rows.push_back ({ "Unavailable", false, false });
    rows.push_back ({ "A very long preset name that will not fit in the menu" });
    return rows;
}

TEST (RenderGallery, Menus)
{
    lmtest::ScopedUiClock clock (1'000'700.0);

    GlassPopupLookAndFeel glass;
    expectWritten (renderMenu (glass, sampleRows (false)), "menu_glass");

    ZidaPopupLookAndFeel zida;
    zida.setColour (juce::PopupMenu::headerTextColourId, Zida::accent);
    expectWritten (renderMenu (zida, sampleRows (true)), "menu_zida_delay");
    // The same look object is used again, so its header colour still stands and just the accent
    // changes between the two pictures.
    zida.accentColour = Zida::engHarmonic;
    expectWritten (renderMenu (zida, sampleRows (true)), "menu_zida_harmonic");

    TerminalPopupLookAndFeel terminal (false);
    std::vector<MenuRow> copyPaste { { "Copy", false, true, true }, { "Paste" } };
    expectWritten (renderMenu (terminal, copyPaste, 110), "menu_terminal");
    expectWritten (renderMenu (terminal, sampleRows (false)), "menu_terminal_long");

    // The glass alert box with its title, message and two buttons in the glass colours
    // (the real alert window needs a display: LookDisplay writes alert_glass_live).
    const int aw = 340, ah = 150;
    expectWritten (lmtest::renderDrawing (aw + 40, ah + 40, kScale, Zida::bgDeep, [&] (juce::Graphics& g)
    {
        g.setOrigin (20, 20);
        juce::AttributedString text;
        text.append ("Replace preset?\n\n", glass.getAlertWindowTitleFont(), glass.findColour (juce::AlertWindow::textColourId));
        text.append ("A preset called \"Night Drive\" already exists in this folder.", glass.getAlertWindowMessageFont(),
                     glass.findColour (juce::AlertWindow::textColourId));
        text.setJustification (juce::Justification::centred);
        juce::TextLayout layout;
        const juce::Rectangle<int> textArea { 20, 14, aw - 40, 80 };
        layout.createLayoutWithBalancedLineLengths (text, (float) textArea.getWidth());
        GlassPopupLookAndFeel::paintAlertBox (g, (float) aw, (float) ah, textArea, layout);

        juce::TextButton cancel ("CANCEL"), replace ("REPLACE");
        for (auto* button : { &cancel, &replace })
            button->setLookAndFeel (&glass);
        // Around the centre at 170 the buttons span 40 to 160 and 180 to 300, leaving 20 units
        // between them.
        cancel.setBounds (aw / 2 - 130, ah - 44, 120, glass.getAlertWindowButtonHeight());
        replace.setBounds (aw / 2 + 10, ah - 44, 120, glass.getAlertWindowButtonHeight());
        for (auto* button : { &cancel, &replace })
        {
            // Restores the origin after each button. Without it the shifts would add up and the
            // second button would land at x 40 + 180 = 220 instead of 180.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (button->getPosition());
            button->paintEntireComponent (g, false);
            button->setLookAndFeel (nullptr);
        }
    }), "alert_glass");
}

//==============================================================================
TEST (RenderGallery, Pills)
{
    std::vector<juce::Image> cells;
    for (const char* text : { "RESET", "RANDOM", "SETTINGS" })
    {
        struct State { float flash, active; bool hover; };
        // In the order flash, active, hover: at rest, hovered, full flash while hovered, flash
        // partly faded, and inactive.
        for (const auto& s : { State { 0.0f, 1.0f, false }, State { 0.0f, 1.0f, true }, State { 1.0f, 1.0f, true },
                               State { 0.3f, 1.0f, false }, State { 0.0f, 0.0f, false } })
        {
            cells.push_back (lmtest::renderDrawing (118, 34, kScale, Zida::bgDeep, [&] (juce::Graphics& g)
            {
                lm::paintPill (g, 118, 34, text, s.flash, s.active, s.hover);
            }));
        }
    }
    expectWritten (lmtest::contactSheet (cells, 5, 10, Zida::bgDeep), "pills");
}

//==============================================================================
void renderHousing (const juce::String& name, juce::Colour colour, bool drawRim, bool tintRim, float chasePhase,
                    juce::Rectangle<int> cutout, float hazeOpacity, bool led)
{
    // A new set per picture, so images and the rim hue held in it can't carry over from the
    // previous colour.
    lm::HousingLayers layers;
    const int w = 720, h = 480, margin = 90;
    expectWritten (lmtest::renderDrawing (w + 2 * margin, h + 2 * margin, 1.0f, juce::Colour (0xff06040a), [&] (juce::Graphics& g)
    {
        g.setOrigin (margin, margin);   // the haze is drawn at the origin: so is the housing
        // Painted before the housing, so the picture shows whether the housing leaves the cutout
        // uncovered; an empty cutout skips this.
        if (! cutout.isEmpty())
        {
            g.setColour (Zida::bgPanel);
            g.fillRect (cutout);
            g.setColour (Zida::textMid);
            g.setFont (inter (14.0f, true));
            g.drawText ("PAGE CONTENT", cutout, juce::Justification::centred);
        }
        drawEngineHousing (g, { 0.0f, 0.0f, (float) w, (float) h }, colour, 1.3, layers.layersLoaded, layers.hazeImage,
                           layers.grainImage, layers.rimImage, layers.tintedRimImage, layers.cachedRimHue, drawRim, tintRim,
                           chasePhase, cutout, 1.0f, 1.0f, hazeOpacity, led);
    }), name);
}

TEST (RenderGallery, Housings)
{
    // Between them the three calls show the rim untinted, tinted and absent; the last also has a
    // cutout that lies wholly inside the 720 × 480 housing.
    renderHousing ("housing_delay", Zida::engDelay, true, false, 2.0f, {}, 0.8f, true);
    renderHousing ("housing_harmonic_tinted", Zida::engHarmonic, true, true, -1.0f, {}, 0.6f, false);
    renderHousing ("housing_frameless_cutout", Zida::engTexture, false, false, -1.0f, { 380, 120, 260, 200 }, 0.8f, true);

    // The three stored layers on their own, over the page background.
    for (auto [layer, name] : { std::pair { lm::HousingLayer::haze, "layer_haze" }, std::pair { lm::HousingLayer::grain, "layer_grain" },
                                std::pair { lm::HousingLayer::rim, "layer_rim" } })
    {
        const auto image = lm::decodeHousingLayer (layer);
        expectWritten (lmtest::renderDrawing (image.getWidth(), image.getHeight(), 0.5f, Zida::bgDeep, [&] (juce::Graphics& g)
        {
            g.drawImageAt (image, 0, 0);
        }), name);
    }
}

//==============================================================================
TEST (RenderGallery, HologramStrokesAndSymbols)
{
    expectWritten (lmtest::renderDrawing (320, 160, kScale, Zida::bgDeep, [] (juce::Graphics& g)
    {
        // Steps several arguments with i so that the five lines differ in place, colour and
        // stroke; the last two get 0 where the others get 1.6.
        for (int i = 0; i < 5; ++i)
        {
            const float y = 20.0f + 28.0f * (float) i;
            lmhLine (g, 16.0f, y, 300.0f, y, 3.0f + 0.13f * (float) i, i % 2 == 0 ? juce::Colour (0xffeaf6ff) : Zida::engTexture,
                     0.9f, 1.2f + 0.4f * (float) i, 5.0f * (float) i, i < 3 ? 1.6f : 0.0f, 24, 0.88f, 1.8f);
        }
    }), "hologram_strokes");

    const auto text = juce::String::charToString (0x25c4) + " PREV   NEXT " + juce::String::charToString (0x25ba)
                    + "   " + juce::String::charToString (0x25c9) + " REC   " + juce::String::charToString (0x2605) + " FAV";
    expectWritten (lmtest::renderDrawing (320, 60, kScale, Zida::bgDeep, [&] (juce::Graphics& g)
    {
        g.setColour (Zida::textBright);
        // One string is drawn twice, left-aligned in 14-unit bold and centred in 10-unit regular,
        // so symbols and letters can be compared in both settings.
        lm::drawSymbolText (g, text, { 10.0f, 5.0f, 300.0f, 24.0f }, juce::Justification::centredLeft, inter (14.0f, true));
        g.setColour (Zida::textMid);
        lm::drawSymbolText (g, text, { 10.0f, 32.0f, 300.0f, 24.0f }, juce::Justification::centred, inter (10.0f, false));
    }), "symbols");

    std::cout << "[ render ] pictures written to " << lmtest::renderFolder().getFullPathName() << std::endl;
}
}
