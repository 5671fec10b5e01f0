/*
 * Checks lm::GestureRecorder, which samples parameters tick by tick into lanes and, on stop,
 * commits the lanes to the slots that playback reads. The tests build a Rig of fake parameters,
 * fake views and a real slot bank, then move values by hand and call tick and overrideTick as a
 * timer would. The page form ends a take by point count; the editor form ends it by the clock and
 * adds groups, views and overdub. Lane data, slot state and stored text are checked separately,
 * since a lane can keep points that its slot doesn't hold.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "support/RenderHarness.h"
#include "ui/gestures/GestureRecorder.h"

#include <map>

namespace
{
// Parameters by identifier, set by the test.
struct FakeParameters final : lm::GestureParameterSource
{
    std::map<juce::String, float> values;
    bool readNormalised (const juce::String& id, float& value) const noexcept override
    {
        // find adds no entry for an unknown id, where operator[] would, so a missing parameter
        // stays missing. On failure value is left as the caller set it.
        const auto it = values.find (id);
        if (id.isEmpty() || it == values.end())
            return false;
        value = it->second;
        return true;
    }
};

// A lane view that only keeps what it is told.
struct FakeView final : lm::GestureLaneView
{
    bool locked = false, marked = false;
    // A display of -1 lies outside the normalised range and means that there is no played value to
    // show; the recorder sets it again when playback is off.
    float glowValue = 0.0f, display = -1.0f;
    int texts = 0, repaints = 0;
    bool isLocked() const noexcept override { return locked; }
    void setMarked (bool m) override { marked = m; }
    float glow() const noexcept override { return glowValue; }
    void setGlow (float g) override { glowValue = g; }
    float displayValue() const noexcept override { return display; }
    void setDisplayValue (float v) override { display = v; }
    void refreshText() override { ++texts; }
    void repaintView() override { ++repaints; }
};

// A recorder of either form over its own slots and parameters: lane i
// records parameter "p<i>" into slot `firstSlot` + i, in the group given.
struct Rig
{
    lm::GestureRecorderSetup setup;
    std::unique_ptr<lm::GestureSlotBank> bank = std::make_unique<lm::GestureSlotBank>();
    FakeParameters params;
    std::vector<FakeView> views;
    std::unique_ptr<lm::GestureRecorder> recorder;
    juce::String stored;
    int stores = 0;

    // Lanes beyond the end of the group list fall into group 0, and only the editor form gets
    // views. The recorder is given pointers into this object and its callback captures this, so a
    // Rig must stay where it was built.
    Rig (lm::GestureRecorderSetup s, std::vector<int> groups = {}) : setup (s)
    {
        const int n = setup.text.laneCount;
        // Sized before the bindings take the addresses of the elements; growing the vector later
        // would leave those pointers dangling.
        views.resize ((size_t) n);
        std::vector<lm::GestureLaneBinding> table;
        for (int i = 0; i < n; ++i)
        {
            const auto id = "p" + juce::String (i);
            params.values[id] = 0.5f;
            table.push_back ({ id, 10 + i, i < (int) groups.size() ? groups[(size_t) i] : 0,
                               setup.form == lm::GestureRecorderForm::editor ? &views[(size_t) i] : nullptr });
        }
        recorder = std::make_unique<lm::GestureRecorder> (setup, std::move (table), bank.get(), &params);
        recorder->storeText = [this] (const juce::String& t) { stored = t; ++stores; };
    }

    float& value (int lane) { return params.values["p" + juce::String (lane)]; }
    lm::GestureSlot& slot (int lane) { return bank->gestureSlots[(size_t) (10 + lane)]; }
    const lm::RecorderLane& lane (int i) { return recorder->lane (i); }
};

// A page take is full at 300 points. The editor form has room for 600 but ends after 10000 ms,
// which at 33 ms a tick comes to 303 points.
lm::GestureRecorderSetup page (int lanes = 4) { return { lm::GestureRecorderForm::page, { "gestureTest", lanes, 300 }, 10000.0 }; }
lm::GestureRecorderSetup editor (int lanes = 4) { return { lm::GestureRecorderForm::editor, { "gestureTest", lanes, 600 }, 10000.0 }; }
}

TEST (GestureRecorder, AControlStartsRecordingOnlyPastTheThreshold)
{
    struct Case { float arm, moved; bool starts; };
    // The limit is 0.005, and reaching it exactly is no move: 0.5 to 0.505 stays at rest, 0.5 to
    // 0.5051 starts. Falling values follow the same rule.
    const Case cases[] = {
        { 0.5f, 0.5f, false }, { 0.5f, 0.505f, false }, { 0.5f, 0.495f, false }, { 0.5f, 0.5051f, true },
        { 0.5f, 0.4949f, true }, { 0.0f, 0.005f, false }, { 0.0f, 0.0051f, true }, { 0.995f, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        Rig rig (page (1));
        rig.value (0) = c.arm;
        rig.recorder->startRecording();
        rig.value (0) = c.moved;
        rig.recorder->tick();
        EXPECT_EQ (rig.lane (0).touched, c.starts) << c.arm << " -> " << c.moved;
    }
}

TEST (GestureRecorder, LanesFillTheTimeBeforeTheirFirstMoveAndShareTheTakeLength)
{
    Rig rig (page (3));
    rig.value (0) = 0.3f;
    rig.value (1) = 0.7f;
    rig.recorder->startRecording();
    // Points count from 0: 100 ticks at rest fill 0 to 99, the move lands at 100, 20 more reach
    // 120, and the last 30 fill 121 to 150. That makes 151 points for both moved lanes.
    for (int t = 0; t < 100; ++t)
        rig.recorder->tick();
    rig.value (0) = 0.6f;   // lane 0 moves on tick 100
    rig.recorder->tick();
    for (int t = 0; t < 20; ++t)
        rig.recorder->tick();
    rig.value (1) = 0.1f;   // lane 1 on tick 121
    for (int t = 0; t < 30; ++t)
        rig.recorder->tick();
    rig.recorder->stop();

    const auto& a = rig.lane (0);
    ASSERT_TRUE (a.hasData);
    // The arm value of 0.3 fills the ticks before the first move. Without that fill the move would
    // play 100 points early and the lanes would lose step with each other.
    for (int i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ (a.frames[(size_t) i], 0.3f) << i;
    EXPECT_FLOAT_EQ (a.frames[100], 0.6f);
    EXPECT_FLOAT_EQ (a.frames[150], 0.6f);
    EXPECT_EQ (a.count, 151);
    EXPECT_EQ (rig.lane (1).count, 151);
    EXPECT_FLOAT_EQ (rig.lane (1).frames[120], 0.7f);
    EXPECT_FLOAT_EQ (rig.lane (1).frames[121], 0.1f);
    EXPECT_FALSE (rig.lane (2).hasData);   // never moved: no data, its slot empty
    EXPECT_EQ (rig.slot (2).count.load(), 0);

    // The stop hands the lanes to their slots, playing from the first point, and stores the text.
    EXPECT_TRUE (rig.slot (0).playing.load());
    EXPECT_EQ (rig.slot (0).count.load(), 151);
    EXPECT_EQ (rig.slot (0).position.load(), 0.0);
    EXPECT_TRUE (rig.recorder->lanesPlaying);
    EXPECT_TRUE (rig.recorder->lanesHaveData);
    EXPECT_EQ (rig.stores, 1);
    // A lane is written as its number, its count and its points with four decimals, closed by a
    // bar.
    EXPECT_TRUE (rig.stored.startsWith ("0:151:0.3000,"));
    EXPECT_FLOAT_EQ (a.refValue, 0.6f);
}

TEST (GestureRecorder, TakesEndByTheClockInTheEditorAndByTicksOnThePages)
{
    {
        // Starting at 5000 shows that the take measures elapsed time: judged by the clock's own
        // reading, 10000 would already be passed at tick 152.
        lmtest::ScopedUiClock clock (5000.0);
        Rig rig (editor (2));
        rig.recorder->startFresh (0);
        int ticks = 0;
        while (rig.recorder->recording && ticks < 1000)
        {
            clock.advance (33.0);
            rig.value (0) = (float) (ticks % 50) / 50.0f;
            rig.recorder->tick();
            ++ticks;
        }
        // 10 s at 33 ms: the 304th tick is the first at or after 10 s and stops.
        EXPECT_EQ (ticks, 304);
        // 303 ticks make 9999 ms, just short of the limit, and the 304th makes 10032. The tick
        // that stops the take adds no point.
        EXPECT_EQ (rig.lane (0).count, 303);
        EXPECT_TRUE (rig.slot (0).playing.load());
    }
    {
        Rig rig (page (2));
        rig.recorder->startRecording();
        int ticks = 0;
        while (rig.recorder->recording && ticks < 1000)
        {
            rig.value (1) = (float) (ticks % 7) / 7.0f;
            rig.recorder->tick();
            ++ticks;
            if (ticks == 150)
            {
                EXPECT_FLOAT_EQ (rig.recorder->recordProgress, 0.5f);
            }
        }
        EXPECT_EQ (ticks, 301);   // 300 points, the next tick stops
        EXPECT_EQ (rig.lane (1).count, 300);
    }
    {
        // A stop on the first tick gives no lane data; a lane holding data is committed again.
        Rig rig (page (2));
        rig.recorder->readText ("0:2:0.1,0.2|");
        // Moved off 0 by hand, so that a position of 0 afterwards shows the lane was committed
        // afresh.
        rig.slot (0).position.store (1.5);
        rig.recorder->startRecording();
        rig.value (1) = 0.9f;
        rig.recorder->stop();
        EXPECT_FALSE (rig.lane (1).hasData);
        EXPECT_TRUE (rig.slot (0).playing.load());
        EXPECT_EQ (rig.slot (0).position.load(), 0.0);
    }
}

TEST (GestureRecorder, PageTakeOverDropsOnlyThatLane)
{
    Rig rig (page (3));
    rig.recorder->readText ("0:3:0.1,0.2,0.3|1:2:0.4,0.5|");
    ASSERT_TRUE (rig.slot (0).playing.load() && rig.slot (1).playing.load());
    // The text holds no reference value, so reading it takes the parameter's present 0.5, not the
    // last point 0.3. Take-over is measured from there, so a text can be loaded without the next
    // overrideTick seeing a move.
    EXPECT_FLOAT_EQ (rig.lane (0).refValue, 0.5f);
    EXPECT_FLOAT_EQ (rig.lane (0).armValue, 0.5f);

    rig.value (0) = 0.52f;   // within 0.02: kept
    rig.recorder->overrideTick();
    EXPECT_TRUE (rig.lane (0).hasData);
    // This is 0.03 from refValue, over the take-over limit of 0.02, which is wider than the 0.005
    // that starts a recording.
    rig.value (0) = 0.53f;
    rig.recorder->overrideTick();
    EXPECT_FALSE (rig.lane (0).hasData);
    EXPECT_EQ (rig.lane (0).count, 3);   // its points stay, unused
    EXPECT_FALSE (rig.slot (0).playing.load());
    EXPECT_EQ (rig.slot (0).count.load(), 0);
    EXPECT_TRUE (rig.slot (1).playing.load());
    EXPECT_EQ (rig.recorder->writeText(), "1:2:0.4000,0.5000|");
    EXPECT_TRUE (rig.recorder->lanesPlaying);

    rig.value (1) = 0.0f;   // the last one: nothing plays any more
    rig.recorder->overrideTick();
    EXPECT_FALSE (rig.recorder->lanesPlaying);
    EXPECT_FALSE (rig.recorder->lanesHaveData);
}

TEST (GestureRecorder, PageTakeMovesADataLaneBackAndRecordsItAfresh)
{
    Rig rig (page (2));
    rig.recorder->readText ("0:3:0.1,0.2,0.3|1:3:0.7,0.8,0.9|");
    rig.recorder->startRecording();
    EXPECT_FALSE (rig.slot (0).playing.load());   // arming stops the page's slots
    EXPECT_EQ (rig.slot (0).count.load(), 3);
    for (int t = 0; t < 5; ++t)
        rig.recorder->tick();
    rig.value (0) = 0.9f;   // taken back: this tick re-arms at 0.9
    rig.recorder->tick();
    EXPECT_FALSE (rig.lane (0).hasData);
    EXPECT_EQ (rig.slot (0).count.load(), 0);
    rig.value (0) = 0.8f;   // and records from the next move
    rig.recorder->tick();
    rig.recorder->stop();
    // Five still ticks, the take-back and the move make 7 points. Points 0 to 5 hold 0.9, not the
    // earlier 0.5, because re-arming replaces the value that the fill uses.
    EXPECT_EQ (rig.lane (0).count, 7);
    EXPECT_FLOAT_EQ (rig.lane (0).frames[5], 0.9f);
    EXPECT_FLOAT_EQ (rig.lane (0).frames[6], 0.8f);
    EXPECT_EQ (rig.lane (1).count, 3);   // unmoved: kept and played again
    EXPECT_TRUE (rig.slot (1).playing.load());
}

TEST (GestureRecorder, EditorOverdubTakeOverReArmsTheLane)
{
    lmtest::ScopedUiClock clock;
    Rig rig (editor (3), { 0, 0, 1 });
    rig.recorder->readText ("0:4:0.1,0.2,0.3,0.4|2:2:0.5,0.6|");
    rig.recorder->startOverdub (0);
    EXPECT_TRUE (rig.recorder->overdub);
    EXPECT_TRUE (rig.slot (0).playing.load());   // the group's lanes play on
    for (int t = 0; t < 3; ++t)
    {
        clock.advance (33.0);
        rig.recorder->tick();
        rig.recorder->overrideTick();
    }
    rig.value (0) = 0.8f;   // taken over: emptied and armed at 0.8
    clock.advance (33.0);
    // 0.8 is 0.3 from refValue, so the lane is taken over. It then waits, empty, for a move away
    // from 0.8 before it records.
    rig.recorder->tick();
    rig.recorder->overrideTick();
    EXPECT_FALSE (rig.lane (0).hasData);
    EXPECT_FLOAT_EQ (rig.lane (0).armValue, 0.8f);
    EXPECT_FALSE (rig.views[0].marked);
    EXPECT_EQ (rig.slot (0).count.load(), 0);
    rig.value (0) = 0.7f;
    clock.advance (33.0);
    rig.recorder->tick();
    rig.recorder->stop();
    // Four ticks passed before the move to 0.7, so points 0 to 3 are filled with 0.8 and the fifth
    // tick writes 0.7.
    EXPECT_EQ (rig.lane (0).count, 5);
    EXPECT_FLOAT_EQ (rig.lane (0).frames[0], 0.8f);
    EXPECT_FLOAT_EQ (rig.lane (0).frames[3], 0.8f);
    EXPECT_FLOAT_EQ (rig.lane (0).frames[4], 0.7f);
    EXPECT_TRUE (rig.views[0].marked);
    EXPECT_TRUE (rig.slot (0).playing.load());
    EXPECT_EQ (rig.lane (2).count, 2);   // another group's lane, committed again
    EXPECT_TRUE (rig.slot (2).playing.load());

    // In a fresh take the group's slots stop and a move only records.
    rig.recorder->startFresh (0);
    EXPECT_FALSE (rig.slot (0).playing.load());
    EXPECT_TRUE (rig.slot (2).playing.load());
    rig.value (0) = 0.2f;
    clock.advance (33.0);
    rig.recorder->tick();
    // The value is now 0.5 from where it was armed, yet overrideTick leaves the lane alone: in a
    // fresh take the group isn't playing back, so there is nothing to take over.
    rig.recorder->overrideTick();
    EXPECT_TRUE (rig.lane (0).hasData);
    EXPECT_TRUE (rig.lane (0).touched);
}

TEST (GestureRecorder, EditorViewsShowThePlayedValue)
{
    Rig rig (editor (2));
    rig.recorder->readText ("0:2:0.2,0.8|");
    EXPECT_TRUE (rig.views[0].marked);
    EXPECT_FALSE (rig.views[1].marked);

    // What a block publishes for a playing slot (no parameter here: set by hand).
    juce::AudioParameterFloat parameter ("p", "p", 0.0f, 100.0f, 0.0f);
    // Index 10 is lane 0's slot. The published value is in the parameter's own units, so 20 on a
    // range of 0 to 100 shows as 0.2.
    rig.bank->gestureSlotParam[10].store (&parameter);
    rig.bank->gestureSlotActive[10].store (true);
    rig.bank->gestureSlotValue[10].store (20.0f);
    rig.recorder->overrideTick();
    EXPECT_FLOAT_EQ (rig.views[0].display, 0.2f);
    EXPECT_FLOAT_EQ (rig.views[0].glowValue, 0.0f);   // no previous value
    // From 20 to 22 is a normalised change of 0.02, which gives a glow of 0.3. Glow follows the
    // movement between two ticks, so the first tick had none to show.
    rig.bank->gestureSlotValue[10].store (22.0f);
    rig.recorder->overrideTick();
    EXPECT_NEAR (rig.views[0].glowValue, 0.3f, 1e-5f);
    EXPECT_EQ (rig.views[1].display, -1.0f);

    rig.recorder->lanesPlaying = false;   // not playing: displays off, glows fade
    rig.recorder->overrideTick();
    EXPECT_EQ (rig.views[0].display, -1.0f);
    EXPECT_NEAR (rig.views[0].glowValue, 0.27f, 1e-5f);
}

TEST (GestureRecorder, ALockedLaneKeepsItsPoints)
{
    Rig rig (editor (2));
    rig.views[0].locked = true;
    rig.recorder->readText ("0:3:0.1,0.2,0.3|");
    EXPECT_TRUE (rig.lane (0).hasData);
    EXPECT_FALSE (rig.slot (0).playing.load());   // not committed

    rig.value (0) = 0.9f;   // not taken back
    rig.recorder->overrideTick();
    EXPECT_TRUE (rig.lane (0).hasData);
    EXPECT_EQ (rig.lane (0).count, 3);

    // No lane is in group 1, so this take records nothing. Its stop still commits lanes of other
    // groups that hold data, but has to skip the locked one.
    rig.recorder->startFresh (1);
    rig.recorder->stop();
    EXPECT_TRUE (rig.lane (0).hasData);
    EXPECT_EQ (rig.slot (0).count.load(), 0);
    EXPECT_EQ (rig.recorder->writeText(), "0:3:0.1000,0.2000,0.3000|");

    rig.views[0].locked = false;
    // With the flag forced on, the empty slot is what keeps playback stopped: pushPlaybackState
    // doesn't fill a slot from its lane.
    rig.recorder->lanesPlaying = true;
    rig.recorder->pushPlaybackState (0);   // nothing in the slot yet: still stopped
    EXPECT_FALSE (rig.slot (0).playing.load());
    rig.recorder->startFresh (1);
    rig.recorder->stop();                  // unlocked again: committed at the next stop
    EXPECT_TRUE (rig.slot (0).playing.load());
}

TEST (GestureRecorder, LanesWithoutAWritableSlotWriteNothing)
{
    for (auto setup : { editor (4), page (4) })
    {
        Rig rig (setup);
        // Lane 0: a slot outside the bank; lane 1: no id; lane 2: a parameter
        // that does not exist; lane 3: sound.
        auto table = std::vector<lm::GestureLaneBinding> { { "p0", 94 }, { "", 11 }, { "missing", 12 }, { "p3", 13 } };
        // This recorder has no storeText, so the calls below must also work without a callback to
        // store through.
        rig.recorder = std::make_unique<lm::GestureRecorder> (setup, table, rig.bank.get(), &rig.params);
        // Lanes 1 and 2 name slots 11 and 12 but have no usable parameter. The slots are filled
        // directly, so a clear that wrongly reached them would show as a stopped slot with count
        // 0.
        const float sentinel[] = { 0.25f, 0.75f };
        for (int s : { 11, 12 })
            lm::lmGestureCommit (*rig.bank, s, sentinel, 2);

        rig.recorder->readText ("0:2:0.1,0.2|1:2:0.1,0.2|2:2:0.1,0.2|3:2:0.1,0.2|");
        EXPECT_TRUE (rig.lane (1).hasData);   // the lanes keep their points
        rig.recorder->startFresh (0);
        rig.recorder->startRecording();
        rig.recorder->stop();
        rig.recorder->overrideTick();
        rig.recorder->pushPlaybackState (0);
        rig.recorder->clearLane (1);
        rig.recorder->clearAll (0);
        for (int s : { 11, 12 })
        {
            EXPECT_TRUE (rig.bank->gestureSlots[(size_t) s].playing.load()) << s;
            EXPECT_EQ (rig.bank->gestureSlots[(size_t) s].count.load(), 2) << s;
        }
        EXPECT_EQ (rig.bank->gestureSlots[13].count.load(), 0);   // the sound lane was cleared
    }

    // The slot functions themselves ignore a slot outside the bank.
    auto bank = std::make_unique<lm::GestureSlotBank>();
    for (int s : { -1, 94, 1000 })
    {
        lm::lmGestureStop (*bank, s);
        lm::lmGestureStopAndEmpty (*bank, s);
        lm::lmGestureResume (*bank, s);
        EXPECT_EQ (lm::lmGestureCurrentNorm (*bank, s), 0.0f);
    }
}

TEST (GestureRecorder, ClearsByPageGroupAndLane)
{
    Rig pageRig (page (2));
    pageRig.recorder->readText ("0:2:0.1,0.2|1:2:0.3,0.4|");
    pageRig.recorder->startRecording();
    // Clearing in the middle of a take ends it and, unlike a take-over, sets the lane's count back
    // to 0.
    pageRig.recorder->clearAll();
    EXPECT_FALSE (pageRig.recorder->recording);
    EXPECT_FALSE (pageRig.recorder->lanesPlaying);
    EXPECT_EQ (pageRig.lane (1).count, 0);
    EXPECT_EQ (pageRig.slot (1).count.load(), 0);
    EXPECT_EQ (pageRig.stored, "");

    Rig rig (editor (3), { 0, 1, 1 });
    rig.recorder->readText ("0:2:0.1,0.2|1:2:0.3,0.4|2:2:0.5,0.6|");
    rig.views[1].glowValue = 0.5f;
    // lanesPlaying is shared by the groups, so it stays on while group 0 still has a lane to play.
    rig.recorder->clearAll (1);
    EXPECT_TRUE (rig.lane (0).hasData);
    EXPECT_FALSE (rig.lane (1).hasData || rig.lane (2).hasData);
    EXPECT_FALSE (rig.views[1].marked);
    EXPECT_EQ (rig.views[1].glowValue, 0.0f);
    EXPECT_EQ (rig.slot (2).count.load(), 0);
    EXPECT_TRUE (rig.slot (0).playing.load());
    EXPECT_TRUE (rig.recorder->lanesPlaying);
    EXPECT_EQ (rig.stored, "0:2:0.1000,0.2000|");

    // A single lane's clear is stored at once.
    rig.recorder->clearLane (0);
    EXPECT_EQ (rig.stored, "");
    rig.recorder->clearAll (0);
    EXPECT_FALSE (rig.recorder->lanesPlaying);
}

TEST (GestureRecorder, RestoresFromTheSlots)
{
    Rig first (editor (3));
    first.recorder->readText ("1:3:0.1,0.2,0.3|");
    // A second recorder over the same slots takes the lanes over.
    auto table = std::vector<lm::GestureLaneBinding> { { "p0", 10, 0, &first.views[0] }, { "p1", 11, 0, &first.views[1] },
                                                       { "p2", 12, 0, &first.views[2] } };
    // Unmarked by hand, so that the mark seen later must come from restoreFromSlots.
    first.views[1].marked = false;
    // The first rig must outlive this recorder, as it owns the bank, parameters and views used
    // here.
    lm::GestureRecorder second (editor (3), table, first.bank.get(), &first.params);
    EXPECT_TRUE (second.restoreFromSlots());
    EXPECT_EQ (second.lane (1).count, 3);
    EXPECT_FLOAT_EQ (second.lane (1).frames[2], 0.3f);
    EXPECT_FLOAT_EQ (second.lane (1).refValue, 0.5f);
    EXPECT_TRUE (first.views[1].marked);
    EXPECT_TRUE (second.lanesPlaying);
    EXPECT_FALSE (second.lane (0).hasData);
}

TEST (GestureRecorder, ARecordTickAllocatesNothing)
{
    lmtest::ScopedUiClock clock;
    for (auto setup : { editor (57), page (18) })
    {
        Rig rig (setup);
        if (setup.form == lm::GestureRecorderForm::editor)
            rig.recorder->startFresh (0);
        else
            rig.recorder->startRecording();
        // 50 ticks come to 1650 ms and 50 points, under both limits, so the take is still running
        // at the end.
        for (int t = 0; t < 50; ++t)
        {
            // Each value changes by at least 0.1 a tick, well past 0.005, so the lanes do record.
            // Looking values up builds strings, which must happen before the guard starts
            // counting.
            for (int l = 0; l < setup.text.laneCount; ++l)
                rig.value (l) = (float) ((t + l) % 10) / 10.0f;
            clock.advance (33.0);
            lmtest::AllocationGuard guard;
            rig.recorder->tick();
            rig.recorder->overrideTick();
            ASSERT_EQ (guard.count(), 0u) << t;
        }
        // Confirms that the guarded ticks did record; idle ticks could pass the allocation check
        // without testing it.
        EXPECT_EQ (rig.recorder->frameCount, 50);
    }
}
