// Pictures of the frame's overlays and strips, at scales 0.6, 1.0 and 1.5:
//   tipbar_idle, tipbar_report, tipbar_card, strip_hovered, dialog_two_buttons,
//   dialog_support, settings_125, settings_125_update, editor_off_delay,
//   editor_off_mood, overlays_stacked (each with _s060, _s100, _s150).
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/DropOverlay.h"
#include "ui/look/Palette.h"

namespace
{
// Draws the tip bar, the master strip, the dialogs, the settings panel and the engine-off covers,
// mostly on their own without an editor. Components go through writeComponent and plain paint
// calls through writeDrawing, both of which repeat the drawing at these scales. The engine-off
// test opens a whole editor instead and ticks it before drawing.
const float kScales[] = { 0.6f, 1.0f, 1.5f };

juce::String suffix (float scale) { return "_s" + juce::String (juce::roundToInt (scale * 100)).paddedLeft ('0', 3); }

// The draw function runs once per scale, so it must give the same result when repeated. The ink
// limit is low because it only has to catch an empty picture.
void writeDrawing (const juce::String& name, int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    for (float scale : kScales)
    {
        const auto image = lmtest::renderDrawing (w, h, scale, Zida::bgDeep, draw);
        EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 100) << name;
        lmtest::writePng (image, name + suffix (scale));
    }
}

void writeComponent (const juce::String& name, juce::Component& c, int w, int h)
{
    for (float scale : kScales)
        lmtest::writePng (lmtest::renderComponent (c, w, h, scale, Zida::bgDeep), name + suffix (scale));
}
}

TEST (RenderGalleryFrameTwo, TipBarAndStrip)
{
    lmtest::ScopedUiClock clock;
    lm::TipBar bar;
    bar.setSize (560, 66);
    writeComponent ("tipbar_idle", bar, 560, 66);
    bar.setTip ("OUTPUT", "Master output level, -18 to +6 dB. Hold SHIFT while dragging for fine control; double-click to reset to 0 dB.", {});
    // The fade moves by steps, not by the clock, which stands still in this test.
    for (int i = 0; i < 30; ++i)
        bar.stepFade();
    writeComponent ("tipbar_report", bar, 560, 66);
    bar.setTip (lm::kEngineNames[0], lm::kEngineDescriptions[0], "DOUBLE-CLICK = OPEN     CTRL + CLICK = MUTE     RIGHT-CLICK = SOLO");
    for (int i = 0; i < 30; ++i)
        bar.stepFade();
    writeComponent ("tipbar_card", bar, 560, 66);

    LarkmoorAudioProcessor processor;
    // The strip is built from the binding's parameters, so processor, binding and strip are
    // declared in that order and destroyed in reverse.
    lm::ProcessorBinding binding (processor);
    lm::MasterStrip strip (binding.param ("globalMix"), binding.param ("outputGain"));
    strip.setSize (242, 30);
    strip.hoverHalf = 1;
    writeComponent ("strip_hovered", strip, 242, 30);
}

TEST (RenderGalleryFrameTwo, DialogsAndSettings)
{
    lm::EditorModal modal;
    modal.open ({}, juce::Colour (0xfff072d2), "Replace preset?", "A preset called \"Night Drive\" is already in your library.",
                { "REPLACE", "CANCEL" }, nullptr);
    // The mouse at (-1, -1) is outside the window, so no button is drawn as hovered.
    writeDrawing ("dialog_two_buttons", 900, 750, [&] (juce::Graphics& g) { modal.paint (g, 900, 750, { -1, -1 }); });
    modal.open ("BRIN-WALD|LARK MOOR", juce::Colour (0xff7fc0f0), "Email support",
                "support@brinwald.example\n\nCopied to your clipboard.", { "OK" }, nullptr);
    writeDrawing ("dialog_support", 900, 750, [&] (juce::Graphics& g) { modal.paint (g, 900, 750, { -1, -1 }); });
    // A single button is centred: 398 + 104 / 2 = 450, half of 900. The last picture was drawn at
    // 1.5, so this also shows that the rectangle stays in unscaled units.
    EXPECT_EQ (modal.buttonRects[0], juce::Rectangle<int> (398, 428, 104, 32));

    lm::SettingsPanel panel;
    writeDrawing ("settings_125", 900, 750, [&] (juce::Graphics& g) { panel.paint (g, 900, 750, { -1, -1 }, 1.25f, false, {}); });
    // Painting sets this rectangle, so each check must follow its own picture: empty without an
    // update, filled once one is offered.
    EXPECT_TRUE (panel.updateButtonRect.isEmpty());
    writeDrawing ("settings_125_update", 900, 750, [&] (juce::Graphics& g) { panel.paint (g, 900, 750, { -1, -1 }, 1.25f, true, "1.1.0"); });
    EXPECT_FALSE (panel.updateButtonRect.isEmpty());

    // Later calls cover earlier ones: settings at the bottom, then the dialog, then the drop
    // overlay. The modal still holds the support message from its last open.
    writeDrawing ("overlays_stacked", 900, 750, [&] (juce::Graphics& g)
    {
        panel.paint (g, 900, 750, { -1, -1 }, 1.0f, false, {});
        modal.paint (g, 900, 750, { -1, -1 });
        lm::drawDropOverlay (g, 900, 750, "IMPORT  -  3 PRESETS");
    });
}

TEST (RenderGalleryFrameTwo, EngineOffCovers)
{
    lmtest::ScopedUiClock clock { 5000000.0 };
    lm::FrameRandom::useFixedSeed (777u);
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    lm::FrameRandom::useFixedSeed (0);

    for (const auto& [engine, id, name] : { std::tuple<int, const char*, const char*> { 0, "bypassDelay", "editor_off_delay" },
                                            { 4, "bypassMood", "editor_off_mood" } })
    {
        // The engine is switched off before its page opens, and the ticks then let the page open
        // and the cover appear.
        lmtest::setReal (processor, id, 1.0f);
        editor->reopenLastEngine (engine);
        for (int i = 0; i < 20; ++i)
        {
            clock.advance (33.0);
            editor->timerCallback();
        }
        EXPECT_TRUE (editor->getEngineOffOverlay().isVisible()) << name;
        for (float scale : kScales)
        {
            const auto image = lmtest::renderDrawing (900, 750, scale, juce::Colours::black,
                                                      [&] (juce::Graphics& g) { editor->paintEntireComponent (g, false); });
            lmtest::writePng (image, juce::String (name) + suffix (scale));
        }
        editor->exitZoom();
        // Switching the engine back on keeps the DELAY bypass out of the MOOD picture.
        lmtest::setReal (processor, id, 0.0f);
        for (int i = 0; i < 30; ++i)
            editor->timerCallback();
    }
}
