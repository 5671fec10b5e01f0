#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "ui/gestures/IdlePlayback.h"

TEST (IdlePlayback, StartsAfterTheQuietSpanAndCapsTheGap)
{
    // At least 200 ms without a block, or twice the last block when that is longer.
    struct Case { int blockSamples; double quietMs; };
    const Case cases[] = { { 0, 200.0 }, { 512, 200.0 }, { 4800, 200.0 }, { 8192, 2.0 * 8192.0 / 48.0 }, { 48000, 2000.0 } };
    for (const auto& c : cases)
    {
        lm::IdlePlayback idle;
        double now = 1000.0;
        EXPECT_EQ (idle.step (1, now, 48000.0, c.blockSamples), 0);   // a new block
        int firstIdleTick = -1;
        for (int tick = 1; tick <= 200 && firstIdleTick < 0; ++tick)
        {
            now += 33.0;
            if (idle.step (1, now, 48000.0, c.blockSamples) > 0)
                firstIdleTick = tick;
        }
        EXPECT_GE (firstIdleTick * 33.0, c.quietMs) << c.blockSamples;
        EXPECT_LT ((firstIdleTick - 1) * 33.0, c.quietMs) << c.blockSamples;
    }

    lm::IdlePlayback idle;
    double now = 1000.0;
    idle.step (1, now, 48000.0, 256);
    for (int tick = 1; tick <= 6; ++tick)
        idle.step (1, now += 33.0, 48000.0, 256);
    EXPECT_EQ (idle.step (1, now += 33.0, 48000.0, 256), 1584);   // 33 ms at 48 kHz: 0.99 points
    EXPECT_EQ (idle.step (1, now += 2000.0, 48000.0, 256), 4800); // a 2 s gap: at most 100 ms, 3 points
    EXPECT_EQ (idle.step (1, now -= 50.0, 0.0, 256), 0);          // a clock running backwards
    EXPECT_EQ (idle.step (1, now += 33.0, 0.0, 256), (int) (33.0 * 0.001 * 44100.0));
    EXPECT_EQ (idle.step (2, now + 33.0, 48000.0, 256), 0);       // blocks again
}

TEST (IdlePlayback, TheEditorNeverAdvancesAlongsideABlock)
{
    LarkmoorAudioProcessor processor;
    processor.apvts.state.setProperty ("gestureDelay", "0:10:0.0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9|", nullptr);
    auto editor = lmtest::openFocusedEditor (processor);
    auto& slot = processor.gestures.gestureSlots[0];
    ASSERT_TRUE (slot.playing.load());

    // While a block holds playback, the idle editor's step is skipped.
    for (int i = 0; i < 8; ++i)
    {
        editor->timerCallback();
        juce::Thread::sleep (30);
    }
    ASSERT_TRUE (processor.gestures.tryClaimPlayback());
    const double held = slot.position.load();
    juce::Thread::sleep (40);
    editor->timerCallback();
    EXPECT_EQ (slot.position.load(), held);
    processor.gestures.releasePlayback();
    juce::Thread::sleep (40);
    editor->timerCallback();
    EXPECT_GT (slot.position.load(), held);

    // A claim the editor holds makes the block skip its own step (it never waits).
    ASSERT_TRUE (processor.gestures.tryClaimPlayback());
    EXPECT_FALSE (processor.gestures.tryClaimPlayback());
    processor.gestures.releasePlayback();
}

TEST (EditorGestures, IdleEditorKeepsGesturesMoving)
{
    LarkmoorAudioProcessor processor;
    processor.apvts.state.setProperty ("gestureDelay", "0:10:0.0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9|", nullptr);
    auto editor = lmtest::openFocusedEditor (processor);
    auto& slot = processor.gestures.gestureSlots[0];
    ASSERT_TRUE (slot.playing.load());

    editor->timerCallback();
    juce::Thread::sleep (210);   // no block for 200 ms: the host counts as idle
    editor->timerCallback();
    const double before = slot.position.load();
    juce::Thread::sleep (40);
    editor->timerCallback();
    EXPECT_GT (slot.position.load(), before);
    EXPECT_TRUE (processor.gestures.gestureSlotActive[0].load());
}

TEST (EditorGestures, KnobShowsThePlayedValueUntilTheUserTakesItBack)
{
    LarkmoorAudioProcessor processor;
    auto* feedback = processor.apvts.getParameter ("feedback");
    feedback->setValueNotifyingHost (0.5f);
    processor.apvts.state.setProperty ("gestureDelay", "1:3:0.2000,0.5000,0.8000|", nullptr);
    auto editor = lmtest::openFocusedEditor (processor);
    const auto* knob = &editor->editorLanes().laneKnob (1);

    // The slot plays (as a block would publish it): the knob shows the value.
    processor.gestures.advance (1, 48000.0);
    editor->timerCallback();
    EXPECT_TRUE (knob->hasGesture);
    EXPECT_GE (knob->displayOverride, 0.0f);

    // Moving the control by 0.02 or less keeps the lane; by more hands it back.
    feedback->setValueNotifyingHost (0.515f);
    editor->timerCallback();
    EXPECT_TRUE (processor.gestures.gestureSlots[1].playing.load());
    feedback->setValueNotifyingHost (0.6f);
    editor->timerCallback();
    EXPECT_FALSE (processor.gestures.gestureSlots[1].playing.load());
    EXPECT_FALSE (editor->editorLanes().recorder.lane (1).hasData);
    EXPECT_EQ (editor->editorLanes().recorder.lane (1).count, 0);
    EXPECT_FALSE (knob->hasGesture);
    EXPECT_EQ (knob->displayOverride, -1.0f);
}

TEST (EditorGestures, TailLanesFollowTheWetModesAndStateLoadsAreReread)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    // The tail lanes follow the wet modes from the start.
    EXPECT_EQ (editor->editorLanes().recorder.binding (21).id, "moodTimeRev");
    editor->timerCallback();
    EXPECT_EQ (editor->editorLanes().recorder.binding (21).id, "moodTimeRev");
    EXPECT_EQ (editor->editorLanes().recorder.binding (55).id, "chopTimeRev");

    lmtest::setReal (processor, "moodWetMode", 1.0f);
    auto* dly = processor.apvts.getParameter ("moodTimeDly");
    dly->setValueNotifyingHost (0.3f);
    editor->timerCallback();
    EXPECT_EQ (editor->editorLanes().recorder.binding (21).id, "moodTimeDly");
    EXPECT_EQ (editor->editorLanes().recorder.binding (21).slot, 50);
    EXPECT_FLOAT_EQ (editor->editorLanes().recorder.lane (21).refValue, dly->getValue());

    // A host state load is picked up by the next tick, focused or not.
    processor.apvts.state.setProperty ("gestureDelay", "2:2:0.1000,0.9000|", nullptr);
    processor.stateLoadCounter.fetch_add (1);
    editor->focused = false;
    editor->timerCallback();
    EXPECT_TRUE (editor->editorLanes().recorder.lane (2).hasData);
}
