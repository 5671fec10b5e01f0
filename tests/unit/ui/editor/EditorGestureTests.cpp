#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "ui/gestures/IdlePlayback.h"

TEST (IdlePlayback, StartsOnTheSixthQuietTickAndCapsTheGap)
{
    lm::IdlePlayback idle;
    double now = 1000.0;
    EXPECT_EQ (idle.step (1, now, 48000.0), 0);   // a new block
    for (int tick = 1; tick <= 5; ++tick)
    {
        now += 33.0;
        EXPECT_EQ (idle.step (1, now, 48000.0), 0) << tick;
    }
    now += 33.0;
    EXPECT_EQ (idle.step (1, now, 48000.0), 1584);   // 33 ms at 48 kHz
    now += 2000.0;
    EXPECT_EQ (idle.step (1, now, 48000.0), 4800);   // at most 100 ms
    now -= 50.0;
    EXPECT_EQ (idle.step (1, now, 0.0), 0);          // a clock running backwards
    now += 33.0;
    EXPECT_EQ (idle.step (1, now, 0.0), (int) (33.0 * 0.001 * 44100.0));
    EXPECT_EQ (idle.step (2, now + 33.0, 48000.0), 0);   // blocks again
}

TEST (EditorGestures, IdleEditorKeepsGesturesMoving)
{
    LarkmoorAudioProcessor processor;
    processor.apvts.state.setProperty ("gestureDelay", "0:10:0.0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9|", nullptr);
    auto editor = lmtest::openFocusedEditor (processor);
    auto& slot = processor.gestures.gestureSlots[0];
    ASSERT_TRUE (slot.playing.load());

    for (int i = 0; i < 6; ++i)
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
    auto* knob = editor->editorLanes().lanes[1].knob;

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
    EXPECT_FALSE (editor->editorLanes().recordings[1].hasData);
    EXPECT_TRUE (editor->editorLanes().recordings[1].overridden);
    EXPECT_FALSE (knob->hasGesture);
    EXPECT_EQ (knob->displayOverride, -1.0f);
}

TEST (EditorGestures, TailLanesFollowTheWetModesAndStateLoadsAreReread)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    EXPECT_EQ (editor->editorLanes().lanes[21].id, "");
    editor->timerCallback();
    EXPECT_EQ (editor->editorLanes().lanes[21].id, "moodTimeRev");
    EXPECT_EQ (editor->editorLanes().lanes[55].id, "chopTimeRev");

    lmtest::setReal (processor, "moodWetMode", 1.0f);
    auto* dly = processor.apvts.getParameter ("moodTimeDly");
    dly->setValueNotifyingHost (0.3f);
    editor->timerCallback();
    EXPECT_EQ (editor->editorLanes().lanes[21].id, "moodTimeDly");
    EXPECT_EQ (editor->editorLanes().lanes[21].slot, 50);
    EXPECT_FLOAT_EQ (editor->editorLanes().recordings[21].referenceValue, dly->getValue());

    // A host state load is picked up by the next tick, focused or not.
    processor.apvts.state.setProperty ("gestureDelay", "2:2:0.1000,0.9000|", nullptr);
    processor.stateLoadCounter.fetch_add (1);
    editor->focused = false;
    editor->timerCallback();
    EXPECT_TRUE (editor->editorLanes().recordings[2].hasData);
}
