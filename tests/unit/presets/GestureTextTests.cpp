/*
 * Covers recorded gestures in two forms: the text that stores them and the processor slots that
 * play them. In the text each lane is written as number, count and comma-separated points, closed
 * by a bar; writing is strict and canonical while reading forgives malformed pieces. The processor
 * tests look up a parameter's slot, commit points to it, and check when the gesture's value takes
 * over from the parameter's own. A committed gesture affects the displayed value only after a
 * playback step has made its slot active.
 */
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "presets/engine/GestureText.h"
#include "presets/engine/EnginePresetFiles.h"

#include <limits>
#include <memory>

namespace
{
namespace gt = lm::gesturetext;

TEST (GestureText, WritesLanesInOrderWithFourDecimals)
{
    // Lanes are filled in reverse to show that output follows the lane number. Empty lanes are
    // left out, and points are rounded, 0.12346 to 0.1235 and 0.99996 to 1.0000.
    gt::Lanes lanes (8);
    lanes[3] = { 0.5f, 1.0f };
    lanes[0] = { 0.0f, 0.12346f, 0.99996f };
    EXPECT_EQ (gt::write (lanes), "0:3:0.0000,0.1235,1.0000|3:2:0.5000,1.0000|");
    EXPECT_EQ (gt::write (gt::Lanes (5)), "");

    juce::String text;
    // A null pointer or a count of 0 appends nothing at all, not even an empty piece, so only the
    // last call leaves text.
    gt::appendLane (text, 12, nullptr, 3);
    const float one[] = { 0.25f };
    gt::appendLane (text, 7, one, 0);
    gt::appendLane (text, 7, one, 1);
    EXPECT_EQ (text, "7:1:0.2500|");
}

TEST (GestureText, EveryPointIsWrittenAsFourDecimalsWritesIt)
{
    // Edge cases for number formatting: signed zeros, values at or near a rounding boundary,
    // numbers too large for a 32-bit integer, infinity and not-a-number.
    std::vector<float> points = { 0.0f, -0.0f, 1.0f, 0.5f, 0.00005f, -0.00005f, -0.00004f, 0.99995f, 0.12345f, -0.5f,
                                  -1.25f, 123.45678f, 99999.99f, 2.0e9f, -3.0e12f, std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(), 1.0e-8f };
    juce::Random random (7);
    // The random points cover 0 to 1 and 0 to 2, every fifth one shifted down by 0.5, so negative
    // values and values above 1 occur.
    for (int i = 0; i < 2000; ++i)
        points.push_back (random.nextFloat() * (i % 3 == 0 ? 2.0f : 1.0f) - (i % 5 == 0 ? 0.5f : 0.0f));

    // The reference is built with fourDecimals for each point. With 18 fixed and 2000 random
    // points it starts "4:2018:", so the writer itself applies no limit on length.
    juce::String expected = "4:" + juce::String ((int) points.size()) + ":";
    for (size_t i = 0; i < points.size(); ++i)
        expected << (i > 0 ? "," : "") << lm::fourDecimals ((double) points[i]);
    expected << "|";

    juce::String text;
    gt::appendLane (text, 4, points.data(), (int) points.size());
    EXPECT_EQ (text, expected);
}

TEST (GestureText, ReadsLenientlyPieceByPiece)
{
    struct Case
    {
        const char* text;
        int lane;
        std::vector<float> expected;   // the lane's points after reading
    };
    const Case cases[] = {
        { "3:2:0.1000,0.2000|", 3, { 0.1f, 0.2f } },
        { "3:5:0.1,0.2|", 3, { 0.1f, 0.2f } },            // fewer points than counted
        { "3:1:0.1,0.2|", 3, { 0.1f } },                  // more points than counted
        { "3:2|", 3, {} },                                 // too few fields
        { "57:2:0.1,0.2|", 56, {} },                       // lane out of range
        { "-1:2:0.1,0.2|", 0, {} },
        { "3:0:|", 3, {} },                                // count 0
        { "3:2:x,0.5|", 3, { 0.0f, 0.5f } },               // not a number reads 0
        { "3:1:0.1|3:2:0.7,0.8|", 3, { 0.7f, 0.8f } },    // the later piece wins
        { "||3:1:1.7:extra|", 3, { 1.7f } },               // empty pieces, extra fields, no clamping
        { " 3:1: 0.25", 3, { 0.25f } },                    // no closing bar, blanks before numbers
        { "", 0, {} },
    };
    for (auto& c : cases)
    {
        const auto lanes = gt::read (c.text, gt::delay);
        // The delay reader has 57 lanes, so 56 is the last valid number and the text for lane 57
        // must leave it empty. Fatal, because the next line indexes the result.
        ASSERT_EQ ((int) lanes.size(), 57);
        EXPECT_EQ (lanes[(size_t) c.lane], c.expected) << c.text;
    }

    // Two lanes survive side by side; the text written back is the canonical form.
    const auto lanes = gt::read ("5:1:0.5|2:2:0.25,0.75|", gt::harmonic);
    // Reading and writing normalizes the text: lanes are sorted and 0.5 becomes 0.5000.
    EXPECT_EQ (gt::write (lanes), "2:2:0.2500,0.7500|5:1:0.5000|");
    EXPECT_TRUE (gt::anyLaneHasData (lanes));
    EXPECT_FALSE (gt::anyLaneHasData (gt::read ("", gt::harmonic)));
}

TEST (GestureText, CapacityAndLaneCountFollowTheRecorder)
{
    // A length of 450 lies between the two capacities, so the same text is refused by one reader
    // and accepted by the other.
    juce::String entry ("4:450:");
    for (int i = 0; i < 450; ++i)
        entry << (i > 0 ? "," : "") << "0.5";
    entry << "|";

    // A lane that is too long for the recorder is dropped whole; it is not cut down to 300 points.
    EXPECT_TRUE (gt::read (entry, gt::texture)[4].empty());          // pages hold 300 points
    EXPECT_EQ (gt::read (entry, gt::delay)[4].size(), 450u);         // the editor holds 600
    EXPECT_TRUE (gt::read ("16:1:0.5|", gt::texture).size() == 16);  // lane 16 is past TEXTURE's lanes
    EXPECT_FALSE (gt::anyLaneHasData (gt::read ("16:1:0.5|", gt::texture)));
    EXPECT_EQ (gt::read ("17:1:0.5|", gt::diffusion)[17].size(), 1u);
    EXPECT_EQ (gt::read ("12:1:0.5|", gt::harmonic)[12].size(), 1u);
}

//==============================================================================
class GestureAccessTest : public ::testing::Test
{
protected:
    void SetUp() override { processor = std::make_unique<LarkmoorAudioProcessor>(); }
    LarkmoorAudioProcessor& p() { return *processor; }
    std::unique_ptr<LarkmoorAudioProcessor> processor;
};

TEST_F (GestureAccessTest, SlotLookupByIdentifierAndByBoundTailParameter)
{
    struct Case { const char* id; int slot; };
    // An identifier that has no slot and one that does not exist both give -1, so callers cannot
    // tell these cases apart.
    for (auto c : { Case { "texSwell", 30 }, Case { "moodClock", 46 }, Case { "outputGain", 83 },
                    Case { "delayTime", 0 }, Case { "chopWidth", 91 }, Case { "delayMode", -1 },
                    Case { "noSuchParameter", -1 } })
        EXPECT_EQ (p().lmModSlotForId (c.id), c.slot) << c.id;
    EXPECT_EQ (p().lmModSlotForId (nullptr), -1);

    // The tail slots are found by whichever parameter the wet mode binds.
    EXPECT_EQ (p().lmModSlotForId ("moodTimeRev"), 50);
    EXPECT_EQ (p().lmModSlotForId ("moodAmtRev"), 51);
    EXPECT_EQ (p().lmModSlotForId ("chopTimeRev"), 92);
    EXPECT_EQ (p().lmModSlotForId ("moodTimeDly"), -1);
    lmtest::setReal (p(), "moodWetMode", 1.0f);
    // Changing the wet mode does not rebind the tail slots in this test by itself; this call does.
    // Slot 50 then answers to the delay time, and the reverb time no longer has a slot.
    p().gestures.syncTailTargets();
    EXPECT_EQ (p().lmModSlotForId ("moodTimeDly"), 50);
    EXPECT_EQ (p().lmModSlotForId ("moodTimeRev"), -1);
}

TEST_F (GestureAccessTest, CommitKeepsAtMostSixHundredClampedPoints)
{
    std::vector<float> points (700, 0.25f);
    points[0] = -0.5f;
    points[1] = 1.7f;
    // Sends 700 points, of which the first 600 are kept. The first two lie outside 0 to 1 and are
    // stored as 0 and 1.
    p().lmGestureCommit (30, points.data(), 700);

    auto& slot = p().gestures.gestureSlots[30];
    EXPECT_EQ (slot.count.load(), 600);
    EXPECT_EQ (slot.values[0].load(), 0.0f);
    EXPECT_EQ (slot.values[1].load(), 1.0f);
    // Committing points also starts playback, and the parameter counts as automated from then on.
    EXPECT_TRUE (slot.playing.load());
    EXPECT_TRUE (p().lmGestureAutomated ("texSwell"));

    // Count 0 empties the slot and ends its override at once.
    p().gestures.gestureSlotActive[30] = true;
    // The slot was marked active by hand because no playback step has run here. Clearing must
    // reset that mark itself, without waiting for the next step.
    p().lmGestureCommit (30, points.data(), 0);
    EXPECT_EQ (slot.count.load(), 0);
    EXPECT_FALSE (slot.playing.load());
    EXPECT_FALSE (p().gestures.gestureSlotActive[30].load());
    EXPECT_FALSE (p().lmGestureAutomated ("texSwell"));

    // Bad slots and null points are ignored.
    p().lmGestureCommit (94, points.data(), 5);
    p().lmGestureCommit (-1, points.data(), 5);
    // The count is positive but there is nothing to read, so slot 31 must stay empty.
    p().lmGestureCommit (31, nullptr, 5);
    EXPECT_EQ (p().gestures.gestureSlots[31].count.load(), 0);
}

TEST_F (GestureAccessTest, DisplayValueFollowsOnlyAnActiveSlot)
{
    lmtest::setReal (p(), "texSwell", 20.0f);
    // Two equal points make the result independent of where playback stands between them.
    const float points[] = { 0.8f, 0.8f };
    p().lmGestureCommit (30, points, 2);

    // Points present but not yet active (or stopped): the parameter's own value.
    EXPECT_FLOAT_EQ (p().lmDisplayValue ("texSwell"), 20.0f);
    EXPECT_EQ (p().lmGestureCurrentNorm (30), 0.0f);

    // Advances 441 samples, or 10 ms. The slot turns active and its normalized 0.8 is shown as 80
    // in the parameter's own units.
    p().gestures.advance (441, 44100.0);   // one playback step publishes the gesture's value
    EXPECT_NEAR (p().lmDisplayValue ("texSwell"), 80.0f, 1e-4f);
    EXPECT_NEAR (p().lmGestureCurrentNorm (30), 0.8f, 1e-6f);

    // Both flags are cleared by hand to imitate a stopped gesture. The points are still stored,
    // yet the display returns to the parameter's 20.
    p().gestures.gestureSlots[30].playing = false;
    p().gestures.gestureSlotActive[30] = false;
    EXPECT_FLOAT_EQ (p().lmDisplayValue ("texSwell"), 20.0f);

    EXPECT_FLOAT_EQ (p().lmDisplayValue ("delayMode"), 0.0f);   // a parameter without a slot
    // An unknown identifier has no parameter to fall back on and reads as 0, as do an out-of-range
    // slot and an unbound one.
    EXPECT_EQ (p().lmDisplayValue ("noSuchParameter"), 0.0f);
    EXPECT_EQ (p().lmGestureCurrentNorm (94), 0.0f);
    EXPECT_EQ (p().lmGestureCurrentNorm (5), 0.0f);              // no parameter bound
}
}
