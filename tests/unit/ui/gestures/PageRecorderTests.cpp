#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/FrameWidgets.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"
#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/texture/TextureTerminalPanel.h"

// The TEXTURE, HARMONIC and DIFFUSION pages' own recorders inside a real
// editor: takes through the pages' timers, what the blocks then play, the
// take-back of a moved control, clears, and what is kept with the state.

namespace
{
template <typename Page>
Page& pageOf (LarkmoorAudioProcessorEditor& editor, int engine)
{
    auto* page = dynamic_cast<Page*> (editor.pageComponent (engine));
    if (page == nullptr)
        throw std::runtime_error ("no such page");
    return *page;
}


struct EditorRig
{
    LarkmoorAudioProcessor processor;
    lmtest::ScopedUiClock clock;
    std::unique_ptr<lmtest::FocusedEditor> editor;

    EditorRig()
    {
        processor.prepareToPlay (48000.0, 1600);
        editor = lmtest::openFocusedEditor (processor);
        editor->timerCallback();
    }

    juce::RangedAudioParameter& param (const char* id) { return lmtest::param (processor, id); }
    juce::String text (const char* property) const { return processor.apvts.state.getProperty (property).toString(); }
};
}

// A page take: a ramp on one control, the other controls still. The take ends
// itself after 300 of the page's recorder ticks; the moved lane plays from
// its slot at 30 points a second, the still ones got nothing.
TEST (PageRecorder, ATakeOnEachPageEndsAfterThreeHundredTicksAndPlays)
{
    struct Case
    {
        int engine;
        const char* id;
        int slot;
        const char* property;
        int timerCallsPerPoint;
    };
    for (const auto& c : { Case { 2, "texWarp", 31, "gestureTexture", 1 }, Case { 3, "harmDecay", 20, "gestureHarmonic", 1 },
                           Case { 1, "diffDecay", 57, "gestureDiffusion", 2 } })
    {
        SCOPED_TRACE (c.id);
        EditorRig rig;
        auto* page = rig.editor->pageComponent (c.engine);
        ASSERT_NE (page, nullptr);
        lm::GestureRecorder* recorder = nullptr;
        std::function<void()> tick, start;
        if (auto* t = dynamic_cast<lm::TextureTerminalPanel*> (page))
        {
            recorder = &t->gestures;
            tick = [t] { t->timerCallback(); };
            start = [t] { t->texGestureStartRecording(); };
        }
        else if (auto* h = dynamic_cast<lm::HarmonicPS2Panel*> (page))
        {
            recorder = &h->gestures;
            tick = [h] { h->timerCallback(); };
            start = [h] { h->harmGestureStartRecording(); };
        }
        else if (auto* d = dynamic_cast<lm::DiffusionFieldUI*> (page))
        {
            recorder = &d->gestures;
            tick = [d] { d->timerCallback(); };
            start = [d] { d->diffGestureStartRecording(); };
        }
        ASSERT_NE (recorder, nullptr);

        auto& moved = rig.param (c.id);
        moved.setValueNotifyingHost (0.2f);
        start();
        ASSERT_TRUE (recorder->recording);
        int calls = 0;
        // Still for 100 points, then a ramp: the first 100 points are the arm value.
        while (recorder->recording && calls < 2000)
        {
            const int point = calls / c.timerCallsPerPoint;
            if (point >= 100)
                moved.setValueNotifyingHost (0.2f + 0.002f * (float) (point - 99));
            tick();
            ++calls;
        }
        EXPECT_FALSE (recorder->recording);
        // 300 points, then the recorder tick that ends the take (DIFFUSION's
        // recorder steps on the first of every two timer calls).
        EXPECT_EQ ((calls + c.timerCallsPerPoint - 1) / c.timerCallsPerPoint, 301);

        int movedLane = -1;
        for (int l = 0; l < recorder->numLanes(); ++l)
            if (recorder->binding (l).id == c.id)
                movedLane = l;
        ASSERT_GE (movedLane, 0);
        const auto& lane = recorder->lane (movedLane);
        ASSERT_TRUE (lane.hasData);
        EXPECT_EQ (lane.count, 300);
        EXPECT_FLOAT_EQ (lane.frames[0], 0.2f);
        EXPECT_FLOAT_EQ (lane.frames[99], 0.2f);
        EXPECT_GT (lane.frames[150], 0.25f);
        for (int l = 0; l < recorder->numLanes(); ++l)
            if (l != movedLane)
            {
                EXPECT_FALSE (recorder->lane (l).hasData) << l;
            }
        EXPECT_TRUE (recorder->lanesPlaying);
        EXPECT_TRUE (rig.text (c.property).startsWith (juce::String (movedLane) + ":300:"));

        auto& slot = rig.processor.gestures.gestureSlots[(size_t) c.slot];
        ASSERT_TRUE (slot.playing.load());
        EXPECT_EQ (slot.count.load(), 300);
        lmtest::processSilence (rig.processor, 150, 1600);   // one point a block
        EXPECT_NEAR (slot.position.load(), 150.0, 1e-6);
        EXPECT_NEAR (rig.processor.lmDisplayValue (c.id), moved.convertFrom0to1 (lane.frames[150]), 1e-2f * moved.getNormalisableRange().getRange().getLength());
    }
}

// While the lanes play, moving one control more than 0.02 from where its take
// ended hands it back: only that lane stops; it is gone from the text at the
// next write.
TEST (PageRecorder, MovingAPlayingTextureControlTakesOnlyThatLaneBack)
{
    EditorRig rig;
    auto& page = pageOf<lm::TextureTerminalPanel> (*rig.editor, 2);
    rig.param ("texWarp").setValueNotifyingHost (0.3f);
    rig.param ("texMix").setValueNotifyingHost (0.6f);
    page.texGestureStartRecording();
    for (int t = 0; t < 40; ++t)
    {
        rig.param ("texWarp").setValueNotifyingHost (0.3f + 0.01f * (float) t);
        rig.param ("texMix").setValueNotifyingHost (0.6f - 0.01f * (float) t);
        page.timerCallback();
    }
    page.texGestureStopRecording();
    ASSERT_TRUE (page.gestures.laneHasData (1));
    ASSERT_TRUE (page.gestures.laneHasData (10));
    EXPECT_TRUE (page.gestureLooping);

    // 0.02 exactly is no move; a little more is.
    const float warpRef = page.gestures.lane (1).refValue;
    rig.param ("texWarp").setValueNotifyingHost (warpRef + 0.02f);
    page.timerCallback();
    EXPECT_TRUE (page.gestures.laneHasData (1));
    rig.param ("texWarp").setValueNotifyingHost (warpRef + 0.05f);
    page.timerCallback();
    EXPECT_FALSE (page.gestures.laneHasData (1));
    EXPECT_TRUE (page.gestures.laneHasData (10));
    EXPECT_FALSE (rig.processor.gestures.gestureSlots[31].playing.load());
    EXPECT_EQ (rig.processor.gestures.gestureSlots[31].count.load(), 0);
    EXPECT_TRUE (rig.processor.gestures.gestureSlots[40].playing.load());
    EXPECT_TRUE (page.gestureLooping);
    EXPECT_FALSE (page.texIsAutomated ("texWarp"));
    EXPECT_TRUE (page.texIsAutomated ("texMix"));

    page.texGestureSerialize();
    EXPECT_TRUE (rig.text ("gestureTexture").startsWith ("10:40:"));

    // The last playing lane taken back ends the loop.
    rig.param ("texMix").setValueNotifyingHost (page.gestures.lane (10).refValue + 0.1f);
    page.timerCallback();
    EXPECT_FALSE (page.gestureLooping);
}

// GESTURE's right click, the page's RESET and the global RESET empty the
// page's lanes, their slots and their text; a right click ends a take without
// keeping it.
TEST (PageRecorder, ClearsEmptyLanesSlotsAndText)
{
    EditorRig rig;
    auto& texture = pageOf<lm::TextureTerminalPanel> (*rig.editor, 2);
    auto& harmonic = pageOf<lm::HarmonicPS2Panel> (*rig.editor, 3);
    auto& diffusion = pageOf<lm::DiffusionFieldUI> (*rig.editor, 1);
    auto fill = [&]
    {
        rig.processor.apvts.state.setProperty ("gestureTexture", "1:3:0.1,0.2,0.3|", nullptr);
        rig.processor.apvts.state.setProperty ("gestureHarmonic", "3:3:0.1,0.2,0.3|", nullptr);
        rig.processor.apvts.state.setProperty ("gestureDiffusion", "3:3:0.1,0.2,0.3|", nullptr);
        texture.texGestureDeserialize();
        harmonic.harmGestureDeserialize();
        diffusion.diffGestureDeserialize();
        ASSERT_TRUE (texture.gestures.laneHasData (1));
        ASSERT_TRUE (harmonic.gestures.laneHasData (3));
        ASSERT_TRUE (diffusion.gestures.laneHasData (3));
        ASSERT_TRUE (rig.processor.gestures.gestureSlots[31].playing.load());
    };

    fill();
    RandomizeButton* reset = nullptr;
    for (auto* child : rig.editor->getChildren())
        if (auto* b = dynamic_cast<RandomizeButton*> (child); b != nullptr && b->text == "RESET")
            reset = b;
    ASSERT_NE (reset, nullptr);
    reset->onClick();   // the global RESET
    for (const char* property : { "gestureTexture", "gestureHarmonic", "gestureDiffusion" })
        EXPECT_TRUE (rig.text (property).isEmpty()) << property;
    EXPECT_FALSE (texture.gestures.laneHasData (1));
    EXPECT_FALSE (harmonic.gestures.laneHasData (3));
    EXPECT_FALSE (diffusion.gestures.laneHasData (3));
    for (int slot : { 31, 20, 57 })
    {
        EXPECT_FALSE (rig.processor.gestures.gestureSlots[(size_t) slot].playing.load()) << slot;
        EXPECT_EQ (rig.processor.gestures.gestureSlots[(size_t) slot].count.load(), 0) << slot;
    }

    // A take cleared before its end keeps nothing.
    fill();
    texture.texGestureStartRecording();
    rig.param ("texSwell").setValueNotifyingHost (0.9f);
    texture.timerCallback();
    texture.texGestureClearAll();
    EXPECT_FALSE (texture.gestureRecording);
    EXPECT_FALSE (texture.gestures.laneHasData (0));
    EXPECT_TRUE (rig.text ("gestureTexture").isEmpty());
    harmonic.harmResetAll();
    EXPECT_FALSE (harmonic.gestures.laneHasData (3));
    EXPECT_TRUE (rig.text ("gestureHarmonic").isEmpty());
}

// The three texts go with the host state; a restore into a processor with an
// open editor is read back once, and a new editor reads them on its first tick.
TEST (PageRecorder, TextsAreKeptWithTheStateAndReadBackByTheEditor)
{
    juce::MemoryBlock state;
    juce::String texts[3];
    {
        EditorRig rig;
        auto& texture = pageOf<lm::TextureTerminalPanel> (*rig.editor, 2);
        auto& diffusion = pageOf<lm::DiffusionFieldUI> (*rig.editor, 1);
        texture.texGestureStartRecording();
        diffusion.diffGestureStartRecording();
        for (int t = 0; t < 20; ++t)
        {
            rig.param ("texBloomOpen").setValueNotifyingHost (0.05f * (float) t);
            rig.param ("diffRain").setValueNotifyingHost (0.04f * (float) t);
            texture.timerCallback();
            diffusion.timerCallback();
        }
        texture.texGestureStopRecording();
        diffusion.diffGestureStopRecording();
        rig.processor.apvts.state.setProperty ("gestureHarmonic", "12:2:0.25,0.75|", nullptr);
        texts[0] = rig.text ("gestureTexture");
        texts[1] = rig.text ("gestureHarmonic");
        texts[2] = rig.text ("gestureDiffusion");
        ASSERT_TRUE (texts[0].startsWith ("8:20:"));
        ASSERT_TRUE (texts[2].startsWith ("12:10:"));
        state = lmtest::saveState (rig.processor);
    }

    EditorRig rig;
    auto& texture = pageOf<lm::TextureTerminalPanel> (*rig.editor, 2);
    auto& harmonic = pageOf<lm::HarmonicPS2Panel> (*rig.editor, 3);
    auto& diffusion = pageOf<lm::DiffusionFieldUI> (*rig.editor, 1);
    EXPECT_FALSE (texture.gestures.laneHasData (8));
    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (rig.text ("gestureTexture"), texts[0]);
    EXPECT_EQ (rig.text ("gestureHarmonic"), texts[1]);
    EXPECT_EQ (rig.text ("gestureDiffusion"), texts[2]);

    rig.editor->timerCallback();
    EXPECT_TRUE (texture.gestures.laneHasData (8));
    EXPECT_EQ (texture.gestures.lane (8).count, 20);
    EXPECT_TRUE (harmonic.gestures.laneHasData (12));
    EXPECT_TRUE (diffusion.gestures.laneHasData (12));
    EXPECT_TRUE (texture.gestureLooping);
    EXPECT_TRUE (rig.processor.gestures.gestureSlots[38].playing.load());

    // Read once: a lane taken back afterwards stays back on later ticks.
    texture.gestures.lane (8).hasData = false;
    rig.editor->timerCallback();
    EXPECT_FALSE (texture.gestures.laneHasData (8));

    // The text is unchanged by reading it.
    EXPECT_EQ (rig.text ("gestureTexture"), texts[0]);
}
