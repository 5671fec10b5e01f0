/*
 * Checks recorded gestures, which play a list of normalised points back into a parameter's value.
 * lmGestureCommit stores points in a slot, advance moves each playing slot on by the length of a
 * block and publishes the value in the parameter's own units, and processBlock uses that value.
 * Slots are fixed indices tied to parameter ids, and a few of them change parameter when a wet
 * mode changes and syncTailTargets is called.
 */
#include "support/ProcessorFixture.h"

#include <vector>

namespace
{
// Searches the slot table for an id. The result is used as an index after a cast to size_t, so an
// id that is not in the table (-1) must not be passed on.
int slotOf (const char* id)
{
    for (int k = 0; k < lm::kNumGestureSlots; ++k)
        if (juce::String (lm::gestureSlotParamId (k)) == id)
            return k;
    return -1;
}

// Evenly spaced points from 0 to 1: thirty of them are 1/29 apart. The jmax keeps a count of 1
// from dividing by zero.
std::vector<float> ramp (int count)
{
    std::vector<float> v ((size_t) count);
    for (int i = 0; i < count; ++i)
        v[(size_t) i] = (float) i / (float) juce::jmax (1, count - 1);
    return v;
}
}

TEST (GestureSlots, TableBindsTheRecordableParameters)
{
    LarkmoorAudioProcessor p;
    int bound = 0;
    for (int k = 0; k < lm::kNumGestureSlots; ++k)
    {
        // Every slot has a raw value to read, but not every slot has a parameter to play into, so
        // the two tables are checked separately.
        EXPECT_NE (p.gestures.gestureSlotRaw[(size_t) k].load(), nullptr) << k;
        bound += p.gestures.gestureSlotParam[(size_t) k].load() != nullptr;
    }
    EXPECT_EQ (bound, 74 + 4);
    EXPECT_EQ (slotOf ("delayTime"), 0);
    EXPECT_EQ (slotOf ("outputGain"), 83);
    EXPECT_EQ (slotOf ("chopWidth"), 91);
    // Slots 50 and 93 are among those that follow a wet mode; these are their targets in a fresh
    // processor.
    EXPECT_EQ (p.gestures.gestureSlotParam[50].load(), p.apvts.getParameter ("moodTimeRev"));
    EXPECT_EQ (p.gestures.gestureSlotParam[93].load(), p.apvts.getParameter ("chopAmtRev"));
}

TEST (GestureSlots, PlaysThirtyPointsPerSecondAndLoops)
{
    LarkmoorAudioProcessor p;
    auto& g = p.gestures;
    const int slot = slotOf ("feedback");
    const auto points = ramp (30);
    lm::lmGestureCommit (g, slot, points.data(), 30);

    // 480 samples at 48 kHz are 10 ms, or 0.3 points, so 100 blocks play the 30 points exactly
    // once.
    for (int block = 1; block <= 100; ++block)
    {
        g.advance (480, 48000.0);
        const double expected = std::fmod (0.3 * block, 30.0);
        ASSERT_NEAR (g.gestureSlots[(size_t) slot].position.load(), expected, 1e-9) << block;
        const int index = (int) g.gestureSlots[(size_t) slot].position.load();
        ASSERT_TRUE (g.gestureSlotActive[(size_t) slot].load());
        // The position is truncated to an index without interpolation: after block 4 it is 1.2, so
        // point 1 (1/29) is the value.
        ASSERT_FLOAT_EQ (g.gestureSlotValue[(size_t) slot].load(),
                         p.apvts.getParameter ("feedback")->convertFrom0to1 (points[(size_t) index]));
    }
    EXPECT_NEAR (g.gestureSlots[(size_t) slot].position.load(), 0.0, 1e-9);   // restarted at point 0

    // A block longer than the whole gesture wraps with the remainder.
    g.advance (48000 * 3 + 4800, 48000.0);   // 93 points
    EXPECT_NEAR (g.gestureSlots[(size_t) slot].position.load(), 3.0, 1e-6);

    // Nothing advances without samples or rate.
    g.advance (0, 48000.0);
    g.advance (480, 0.0);
    EXPECT_NEAR (g.gestureSlots[(size_t) slot].position.load(), 3.0, 1e-6);
}

TEST (GestureSlots, CommitRulesAndSlotsWithoutParameter)
{
    LarkmoorAudioProcessor p;
    auto& g = p.gestures;
    const float one[] = { 0.25f };
    // The commit is harmless, but without a parameter there is nothing to convert the point with,
    // so advance leaves the slot inactive.
    lm::lmGestureCommit (g, 5, one, 1);   // slot 5 has no parameter
    g.advance (512, 44100.0);
    EXPECT_FALSE (g.gestureSlotActive[5].load());

    const int slot = slotOf ("mix");
    lm::lmGestureCommit (g, slot, one, 1);
    // A single point holds its value while the position keeps wrapping; 0.25 on mix is 25.
    for (int i = 0; i < 10; ++i)
    {
        g.advance (512, 44100.0);
        EXPECT_FLOAT_EQ (g.gestureSlotValue[(size_t) slot].load(), 25.0f);
    }

    const float wild[] = { -3.0f, 7.0f };
    lm::lmGestureCommit (g, slot, wild, 2);
    // Points are clamped to 0 to 1 when stored, so playback never sees -3 or 7.
    EXPECT_FLOAT_EQ (g.gestureSlots[(size_t) slot].values[0].load(), 0.0f);
    EXPECT_FLOAT_EQ (g.gestureSlots[(size_t) slot].values[1].load(), 1.0f);

    std::vector<float> tooMany (900, 0.5f);
    lm::lmGestureCommit (g, slot, tooMany.data(), 900);
    // The store holds 600 points, 20 seconds at 30 per second; the rest is cut off.
    EXPECT_EQ (g.gestureSlots[(size_t) slot].count.load(), 600);

    // A count of 0 clears the slot. The active flag drops at once, without waiting for the next
    // advance.
    lm::lmGestureCommit (g, slot, one, 0);
    EXPECT_FALSE (g.gestureSlots[(size_t) slot].playing.load());
    EXPECT_EQ (g.gestureSlots[(size_t) slot].count.load(), 0);
    EXPECT_FALSE (g.gestureSlotActive[(size_t) slot].load());

    // These calls only have to return: -1 and 94 lie just outside the slots, and the last passes
    // no points.
    lm::lmGestureCommit (g, -1, one, 1);
    lm::lmGestureCommit (g, 94, one, 1);
    lm::lmGestureCommit (g, slot, nullptr, 1);
}

TEST (GestureSlots, SnapshotReadsTheGestureWhilePlaying)
{
    LarkmoorAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    const int slot = slotOf ("outputGain");
    const float silent[] = { 0.0f };   // -60 dB
    lm::lmGestureCommit (p.gestures, slot, silent, 1);

    juce::AudioBuffer<float> b (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        b.setSample (0, i, 0.3f);
        b.setSample (1, i, 0.3f);
    }
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
    // The outputGain parameter itself was not changed, so exact silence from the first block shows
    // that the gesture's value was used, with no fade from the parameter's.
    EXPECT_EQ (b.getMagnitude (0, 256), 0.0f);
}

TEST (GestureSlots, TailSlotsFollowTheWetModes)
{
    LarkmoorAudioProcessor p;
    auto& g = p.gestures;
    const float half[] = { 0.5f };
    // Committed before the mode changes, so the same recording must carry on with the new target.
    lm::lmGestureCommit (g, lm::kMoodTailTimeSlot, half, 1);

    lmtest::setReal (p, "moodWetMode", 2.0f);
    g.syncTailTargets();
    EXPECT_EQ (g.gestureSlotParam[50].load(), p.apvts.getParameter ("moodTimePit"));
    EXPECT_EQ (g.gestureSlotParam[51].load(), p.apvts.getParameter ("moodAmtPit"));
    // Changing the mood mode leaves the chop slots on their own target.
    EXPECT_EQ (g.gestureSlotParam[92].load(), p.apvts.getParameter ("chopTimeRev"));
    g.advance (256, 48000.0);
    // The half point is converted with the newly bound moodTimePit, which gives 50.
    EXPECT_FLOAT_EQ (g.gestureSlotValue[50].load(), 50.0f);

    lmtest::setReal (p, "chopWetMode", 1.0f);
    g.syncTailTargets();
    EXPECT_EQ (g.gestureSlotParam[92].load(), p.apvts.getParameter ("chopTimeDly"));
    EXPECT_EQ (g.gestureSlotParam[93].load(), p.apvts.getParameter ("chopAmtDly"));
}
