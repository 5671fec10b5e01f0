#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "support/EditorFixture.h"
#include "support/RenderHarness.h"

// The editor's recorder with its pages and the audio thread: takes from the
// DELAY and MOOD pages, what the blocks then play, clears and what is kept.

namespace
{
template <typename Child>
Child& childOf (LarkmoorAudioProcessorEditor& editor)
{
    for (auto* c : editor.getChildren())
        if (auto* found = dynamic_cast<Child*> (c))
            return *found;
    throw std::runtime_error ("no such child");
}

const lm::GestureRecorder& recorderOf (LarkmoorAudioProcessorEditor& editor) { return editor.editorLanes().recorder; }

// Ticks the editor every 33 ms of the interface clock, moving one parameter
// along a ramp, until the take ends (or `maxTicks`).
int recordRamp (LarkmoorAudioProcessorEditor& editor, lmtest::ScopedUiClock& clock, juce::RangedAudioParameter& parameter,
                int maxTicks = 1000)
{
    int ticks = 0;
    while (recorderOf (editor).recording && ticks < maxTicks)
    {
        parameter.setValueNotifyingHost ((float) (ticks % 100) / 100.0f);
        clock.advance (33.0);
        editor.timerCallback();
        ++ticks;
    }
    return ticks;
}

}

TEST (EditorRecorder, ADelayTakePlaysAtThirtyPointsASecondAndWraps)
{
    LarkmoorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 1600);
    lmtest::ScopedUiClock clock;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    auto& page = childOf<lm::DelayTerminalUI> (*editor);
    auto& feedback = lmtest::param (processor, "feedback");

    page.onDelayGestureStop();   // not recording: a fresh take of the DELAY lanes
    EXPECT_TRUE (recorderOf (*editor).recording);
    int ticks = recordRamp (*editor, clock, feedback, 150);
    EXPECT_TRUE (page.gestureRecording);
    EXPECT_NEAR (page.gestureRecordProgress, 0.495f, 1e-4f);
    ticks += recordRamp (*editor, clock, feedback);
    EXPECT_FALSE (recorderOf (*editor).recording);
    EXPECT_EQ (ticks, 304);   // the first tick at or after 10 s stops
    const auto& lane = recorderOf (*editor).lane (1);
    ASSERT_TRUE (lane.hasData);
    const int count = lane.count;
    EXPECT_GE (count, 290);
    EXPECT_LE (count, 304);

    auto& slot = processor.gestures.gestureSlots[1];
    ASSERT_TRUE (slot.playing.load());
    EXPECT_EQ (slot.count.load(), count);
    EXPECT_TRUE (processor.apvts.state.getProperty ("gestureDelay").toString().startsWith ("1:" + juce::String (count) + ":"));

    // A 1600-sample block at 48 kHz is one point at 30 points a second.
    feedback.setValueNotifyingHost (lane.refValue);
    lmtest::processSilence (processor, 5, 1600);
    EXPECT_NEAR (slot.position.load(), 5.0, 1e-9);
    const float expected = feedback.convertFrom0to1 (lane.frames[5]);
    EXPECT_NEAR (processor.lmDisplayValue ("feedback"), expected, 1e-3f);
    EXPECT_NEAR (processor.gestures.read (1), expected, 1e-3f);   // what the engines' snapshot takes
    lmtest::processSilence (processor, count, 1600);
    EXPECT_NEAR (slot.position.load(), 5.0, 1e-6);   // wrapped round to the same point
    EXPECT_NEAR (processor.lmDisplayValue ("feedback"), expected, 1e-3f);

    // The knob shows the played value; the DELAY page sees a playing take.
    editor->timerCallback();
    EXPECT_TRUE (editor->editorLanes().recorder.lane (1).hasData);
    const auto& knob = editor->editorLanes().laneKnob (1);
    EXPECT_TRUE (knob.hasGesture);
    EXPECT_NEAR (knob.displayOverride, lane.frames[5], 1e-2f);
    EXPECT_TRUE (page.gesturePlaying);
    EXPECT_TRUE (page.gestureLaneHasData[1]);
    EXPECT_FALSE (page.gestureLaneHasData[0]);

    // The play toggle stops and resumes the DELAY lanes without moving them.
    page.onDelayGesturePlayToggle (false);
    EXPECT_FALSE (slot.playing.load());
    page.onDelayGesturePlayToggle (true);
    EXPECT_TRUE (slot.playing.load());
    EXPECT_NEAR (slot.position.load(), 5.0, 1e-6);
}

TEST (EditorRecorder, ADelayStopCommitsEveryLaneAgainAndLeavesThePagesSlotsPlaying)
{
    LarkmoorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 1600);
    processor.apvts.state.setProperty ("gestureDelay", "17:4:0.1000,0.2000,0.3000,0.4000|", nullptr);
    lmtest::ScopedUiClock clock;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    lmtest::processSilence (processor, 2, 1600);
    auto& mood = processor.gestures.gestureSlots[46];
    ASSERT_NEAR (mood.position.load(), 2.0, 1e-9);

    // Slots the pages' recorders use (TEXTURE, HARMONIC loops playing), bound
    // to lanes of no page group here.
    const float points[] = { 0.2f, 0.4f };
    for (int s : { 19, 22, 30, 31, 32, 33, 40, 83 })
        lm::lmGestureCommit (processor.gestures, s, points, 2);

    auto& page = childOf<lm::DelayTerminalUI> (*editor);
    page.onDelayGestureStop();
    recordRamp (*editor, clock, lmtest::param (processor, "mix"), 20);
    page.onDelayGestureStop();   // recording: stops

    EXPECT_TRUE (mood.playing.load());
    EXPECT_EQ (mood.position.load(), 0.0);   // from its first point again
    EXPECT_TRUE (processor.gestures.gestureSlots[2].playing.load());
    EXPECT_EQ (processor.gestures.gestureSlots[2].count.load(), 20);
    // A DELAY take does not silence the pages' loops.
    for (int s : { 19, 22, 30, 31, 32, 33, 40, 83 })
    {
        EXPECT_TRUE (processor.gestures.gestureSlots[(size_t) s].playing.load()) << s;
        EXPECT_EQ (processor.gestures.gestureSlots[(size_t) s].count.load(), 2) << s;
    }
    // Nor does the editor take those loops over, or store them in its text.
    EXPECT_FALSE (recorderOf (*editor).laneHasData (11));
    EXPECT_EQ (processor.apvts.state.getProperty ("gestureDelay").toString().indexOf ("11:"), -1);

    // An overdub keeps the DELAY lane playing and records another.
    page.onDelayGestureOverdub();
    EXPECT_TRUE (recorderOf (*editor).overdub);
    EXPECT_TRUE (processor.gestures.gestureSlots[2].playing.load());
    recordRamp (*editor, clock, lmtest::param (processor, "ducking"), 10);
    page.onDelayGestureStop();
    EXPECT_EQ (processor.gestures.gestureSlots[4].count.load(), 10);
    EXPECT_EQ (processor.gestures.gestureSlots[2].count.load(), 20);

    // A new editor's first tick takes over its own lanes only.
    editor.reset();
    editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    EXPECT_FALSE (recorderOf (*editor).laneHasData (11));
}

TEST (EditorRecorder, SwitchingBetweenMoodAndChopEndsTheTake)
{
    LarkmoorAudioProcessor processor;
    lmtest::ScopedUiClock clock;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    auto& buttons = childOf<lm::MoodActionButtons> (*editor);

    buttons.onGesture();   // MOOD: a fresh take of the MOOD lanes
    EXPECT_TRUE (buttons.isGestureRecording());
    EXPECT_EQ (recorderOf (*editor).recordGroup, lm::groupMood);
    recordRamp (*editor, clock, lmtest::param (processor, "moodClock"), 12);
    ASSERT_TRUE (recorderOf (*editor).recording);

    lmtest::setReal (processor, "moodMode", 1.0f);
    editor->timerCallback();
    EXPECT_FALSE (recorderOf (*editor).recording);
    EXPECT_TRUE (recorderOf (*editor).lane (17).hasData);
    EXPECT_TRUE (processor.gestures.gestureSlots[46].playing.load());
    EXPECT_TRUE (processor.apvts.state.getProperty ("gestureDelay").toString().startsWith ("17:"));

    // In CHOP the button records the CHOP lanes; MOOD's data is not CHOP's.
    EXPECT_FALSE (buttons.isGestureHasData());
    buttons.onGesture();
    EXPECT_EQ (recorderOf (*editor).recordGroup, lm::groupChop);
    EXPECT_FALSE (recorderOf (*editor).overdub);
    recordRamp (*editor, clock, lmtest::param (processor, "chopSize"), 5);
    buttons.onGesture();
    EXPECT_TRUE (buttons.isGestureHasData());
    EXPECT_TRUE (buttons.isGesturePlaying());
    buttons.onGesture();   // the CHOP group holds data: an overdub
    EXPECT_TRUE (recorderOf (*editor).overdub);
    buttons.onGesture();
}

TEST (EditorRecorder, ClearsWorkByGroup)
{
    LarkmoorAudioProcessor processor;
    processor.apvts.state.setProperty ("gestureDelay", "0:2:0.1,0.2|17:2:0.3,0.4|36:2:0.5,0.6|", nullptr);
    auto editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    auto& buttons = childOf<lm::MoodActionButtons> (*editor);
    const auto& rec = recorderOf (*editor);

    // MOOD's RESET clears the MOOD lanes and leaves CHOP's.
    buttons.onReset();
    EXPECT_FALSE (rec.lane (17).hasData);
    EXPECT_EQ (processor.gestures.gestureSlots[46].count.load(), 0);
    EXPECT_TRUE (rec.lane (36).hasData);
    EXPECT_TRUE (rec.lane (0).hasData);

    // The CHOP page's clear, then the DELAY page's.
    lmtest::setReal (processor, "moodMode", 1.0f);
    buttons.onGestureClear();
    EXPECT_FALSE (rec.lane (36).hasData);
    EXPECT_TRUE (rec.lane (0).hasData);
    EXPECT_TRUE (rec.lanesPlaying);
    childOf<lm::DelayTerminalUI> (*editor).onDelayGestureClear();
    EXPECT_FALSE (rec.lane (0).hasData);
    EXPECT_FALSE (rec.lanesPlaying);
    EXPECT_EQ (processor.apvts.state.getProperty ("gestureDelay").toString(), "");
}

TEST (EditorRecorder, LanesAreKeptWithTheHostStateAndTheNextEditor)
{
    LarkmoorAudioProcessor processor;
    lmtest::ScopedUiClock clock;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    auto& page = childOf<lm::DelayTerminalUI> (*editor);
    page.onDelayGestureStop();
    for (int t = 0; t < 30; ++t)
    {
        lmtest::param (processor, "feedback").setValueNotifyingHost ((float) t / 40.0f);
        lmtest::param (processor, "mix").setValueNotifyingHost (1.0f - (float) t / 40.0f);
        clock.advance (33.0);
        editor->timerCallback();
    }
    page.onDelayGestureStop();
    const auto text = processor.apvts.state.getProperty ("gestureDelay").toString();
    ASSERT_TRUE (text.startsWith ("1:30:"));

    // A host save and restore keeps the text as it was.
    {
        const auto state = lmtest::saveState (processor);
        LarkmoorAudioProcessor other;
        other.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (other.apvts.state.getProperty ("gestureDelay").toString(), text);
    }

    // A double-click clears a lane for good: stored at once, so it does not
    // come back with the next editor.
    editor->onKnobGestureClear (2);
    EXPECT_EQ (processor.apvts.state.getProperty ("gestureDelay").toString().indexOf ("|2:"), -1);
    EXPECT_TRUE (processor.apvts.state.getProperty ("gestureDelay").toString().startsWith ("1:30:"));

    editor.reset();
    editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    const auto& rec = recorderOf (*editor);
    EXPECT_TRUE (rec.lane (1).hasData);
    EXPECT_EQ (rec.lane (1).count, 30);
    EXPECT_FALSE (rec.lane (2).hasData);
    EXPECT_TRUE (rec.lanesPlaying);
    EXPECT_TRUE (editor->editorLanes().laneKnob (1).hasGesture);
    EXPECT_TRUE (processor.gestures.gestureSlots[1].playing.load());
    EXPECT_EQ (processor.gestures.gestureSlots[2].count.load(), 0);
}

TEST (EditorRecorder, ARecordTickOverTheParameterTreeAllocatesNothing)
{
    LarkmoorAudioProcessor processor;
    lmtest::ScopedUiClock clock;
    lm::EditorLanes lanes (processor.apvts, processor.gestures);
    for (int group : { lm::groupDelay, lm::groupMood, lm::groupChop })
    {
        lanes.recorder.startFresh (group);
        for (int t = 0; t < 40; ++t)
        {
            for (auto* id : { "feedback", "moodClock", "chopSize" })
                lmtest::param (processor, id).setValueNotifyingHost ((float) (t % 10) / 10.0f);
            clock.advance (33.0);
            lmtest::AllocationGuard guard;
            lanes.recorder.tick();
            ASSERT_EQ (guard.count(), 0u) << group << " " << t;
        }
        lanes.recorder.stop();
    }
    EXPECT_EQ (lanes.recorder.lane (1).count, 40);
    EXPECT_EQ (lanes.recorder.lane (17).count, 40);
    EXPECT_EQ (lanes.recorder.lane (36).count, 40);
}

// An engine's lock keeps its lanes as they are: a stop does not hand them to
// their slots, and moving the control does not take them back.
TEST (EditorRecorder, ALockedEngineKeepsItsLanes)
{
    LarkmoorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 1600);
    lmtest::ScopedUiClock clock;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->timerCallback();
    auto& page = childOf<lm::DelayTerminalUI> (*editor);
    page.onDelayGestureStop();
    recordRamp (*editor, clock, lmtest::param (processor, "feedback"), 20);
    page.onDelayGestureStop();
    ASSERT_TRUE (processor.gestures.gestureSlots[1].playing.load());

    editor->onEngineLockToggle (0, true);
    EXPECT_TRUE (editor->editorLanes().laneKnob (1).locked);
    EXPECT_FALSE (editor->editorLanes().laneKnob (50).locked);   // MOOD's DAMP is another engine's
    lmtest::param (processor, "feedback").setValueNotifyingHost (recorderOf (*editor).lane (1).refValue + 0.3f);
    clock.advance (33.0);
    editor->timerCallback();
    EXPECT_TRUE (recorderOf (*editor).lane (1).hasData) << "not taken back while locked";

    page.onDelayGestureStop();   // a fresh take of the DELAY group, stopped at once
    page.onDelayGestureStop();
    EXPECT_TRUE (recorderOf (*editor).lane (1).hasData);
    EXPECT_FALSE (processor.gestures.gestureSlots[1].playing.load()) << "a locked lane is not committed";

    editor->onEngineLockToggle (0, false);
    page.onDelayGestureStop();
    page.onDelayGestureStop();
    EXPECT_TRUE (processor.gestures.gestureSlots[1].playing.load());
}
