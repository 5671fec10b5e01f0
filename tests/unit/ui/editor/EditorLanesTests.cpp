/*
 * Checks how the editor's gesture lanes tie together a recorder, knobs, parameters and the
 * processor's playback slots. Text read into the recorder fills lanes and starts the slots bound
 * to them, and clearing a lane undoes this in the lane, its slot and its knob. Lane and slot
 * numbers are separate: lane 50, for example, plays through slot 87. The last test follows the
 * same path through a whole editor and the saved state.
 */
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "ui/gestures/EditorLanes.h"

TEST (EditorLanes, TableSlotsGroupsAndKnobs)
{
    LarkmoorAudioProcessor processor;
    lm::EditorLanes lanes (processor.apvts, processor.gestures);

    // Slots per lane as the lookup leaves them (-1: none), the tail lanes fixed.
    const int expectedSlots[lm::kNumEditorLanes] = {
        0, 1, 2, 3, 4, -1, -1, -1, -1, 19, 22, 30, 31, 32, 33, -1, 40, 46, 47, 48, 49, 50, -1, 83, 51, 52, -1,
        8, 9, 10, 11, -1, -1, -1, -1, -1, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93,
    };
    int perGroup[5] {}, withId[5] {};
    for (int lane = 0; lane < lm::kNumEditorLanes; ++lane)
    {
        const auto& l = lanes.recorder.binding (lane);
        EXPECT_EQ (l.slot, expectedSlots[lane]) << lane;
        ++perGroup[l.group];
        if (l.id.isNotEmpty())
            ++withId[l.group];
    }
    // The four groups checked add up to 18 + 13 + 16 + 10 = 57, the length of the table above,
    // which leaves group 3 without lanes.
    EXPECT_EQ (perGroup[0], 18);
    EXPECT_EQ (perGroup[1], 13);
    EXPECT_EQ (perGroup[2], 16);
    EXPECT_EQ (perGroup[4], 10);
    EXPECT_EQ (withId[0], 9);
    // The two tail lanes of MOOD and of CHOP take their wet mode's parameter at once.
    EXPECT_EQ (withId[1], 12);
    EXPECT_EQ (withId[2], 16);
    EXPECT_EQ (lanes.recorder.binding (24).id, "moodAmtRev");
    EXPECT_EQ (lanes.recorder.binding (56).id, "chopAmtRev");

    // Lanes 5 and 8 share one knob, which carries the later lane's number.
    EXPECT_EQ (&lanes.laneKnob (5), &lanes.laneKnob (8));
    EXPECT_EQ (lanes.laneKnob (5).laneIndex, 8);
    EXPECT_EQ (lanes.laneKnob (50).laneIndex, 50);

    // A mirror follows its parameter both ways.
    auto* damp = lanes.mirror ("moodDamp");
    ASSERT_NE (damp, nullptr);
    EXPECT_EQ (damp, &lanes.laneKnob (50));
    // The synchronous notification runs the knob's listeners before setValue returns, so the
    // parameter can be read on the next line.
    damp->setValue (damp->getMaximum(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.apvts.getParameter ("moodDamp")->getValue(), 1.0f);
    EXPECT_NE (lanes.mirror ("texWidenRate"), nullptr);
    // A parameter without a mirror gives null, so callers must check the result.
    EXPECT_EQ (lanes.mirror ("bypass"), nullptr);
}

TEST (EditorLanes, TextRoundTripCommitsAndClearStopsTheSlot)
{
    LarkmoorAudioProcessor processor;
    lm::EditorLanes lanes (processor.apvts, processor.gestures);

    // Each entry is lane:count:values, closed by a bar. There is no lane 99, so its entry is
    // dropped without harming the ones before it.
    lanes.recorder.readText ("50:3:0.1000,0.5000,0.9000|6:2:0.2500,0.7500|99:1:0.5|");
    EXPECT_TRUE (lanes.recorder.lane (50).hasData);
    EXPECT_EQ (lanes.recorder.lane (50).count, 3);
    EXPECT_TRUE (lanes.recorder.lane (6).hasData);    // kept, though it has no slot
    auto& slot = processor.gestures.gestureSlots[87];
    EXPECT_TRUE (slot.playing.load());
    EXPECT_EQ (slot.count.load(), 3);
    // Lanes are written in rising order with four decimals, whatever order they were read in, so 6
    // now comes before 50.
    EXPECT_EQ (lanes.recorder.writeText(), "6:2:0.2500,0.7500|50:3:0.1000,0.5000,0.9000|");

    // Sets by hand what playback and an editor tick would leave behind, so that the clear has
    // something to reset.
    processor.gestures.gestureSlotActive[87].store (true);
    lanes.laneKnob (50).hasGesture = true;
    lanes.laneKnob (50).displayOverride = 0.4f;
    lanes.recorder.clearLane (50);
    EXPECT_FALSE (slot.playing.load());
    EXPECT_EQ (slot.count.load(), 0);
    EXPECT_FALSE (processor.gestures.gestureSlotActive[87].load());
    EXPECT_FALSE (lanes.recorder.lane (50).hasData);
    EXPECT_FALSE (lanes.laneKnob (50).hasGesture);
    EXPECT_EQ (lanes.laneKnob (50).displayOverride, -1.0f);

    // The last lane is 56, so 57 is the first number past the end.
    lanes.recorder.clearLane (57);   // beyond the table: ignored
    lanes.recorder.clearLane (-1);

    // Reading again empties everything first.
    lanes.recorder.readText ("");
    EXPECT_FALSE (lanes.recorder.lane (6).hasData);
    EXPECT_EQ (lanes.recorder.writeText(), "");
}

TEST (EditorLanes, EditorRestoresLanesFromTheState)
{
    LarkmoorAudioProcessor processor;
    processor.apvts.state.setProperty ("gestureDelay", "0:2:0.1000,0.2000|", nullptr);
    auto editor = lmtest::openFocusedEditor (processor);
    EXPECT_TRUE (editor->editorLanes().recorder.lane (0).hasData);
    EXPECT_TRUE (processor.gestures.gestureSlots[0].playing.load());

    editor->onKnobGestureClear (0);
    EXPECT_FALSE (processor.gestures.gestureSlots[0].playing.load());
    // With its only lane cleared the recorder has nothing to write, so an empty text replaces the
    // old one in the state.
    editor->serializeDelayGestures();
    EXPECT_EQ (processor.apvts.state.getProperty ("gestureDelay").toString(), "");
}
