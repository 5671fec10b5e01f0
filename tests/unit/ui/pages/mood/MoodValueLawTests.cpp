// The MOOD and CHOP page's value laws and texts, as tables.
#include <gtest/gtest.h>

#include "dsp/mood/ChopClock.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/pages/mood/ChopLane.h"
#include "ui/pages/mood/ChopVoiceModule.h"
#include "ui/pages/mood/MoodPresetBar.h"
#include "ui/pages/mood/MoodTexts.h"
#include "ui/pages/mood/MoodXYVisualizer.h"
#include "ui/pages/mood/ZidaSegmentBar.h"
#include "ui/look/Palette.h"

#include <set>

using namespace lm::moodtext;

// Checks the labels on both sides of the values where they change. Shape reads SOFT from 34 to 66
// inclusive. Direction takes a width as its second argument and shortens its text when narrow, and
// below the middle it shows the reversed share, so 30 reads as 70%.
TEST (MoodTexts, MiniControls)
{
    // The text in what is printed when a row fails, because the loop alone would not tell which
    // one it was.
    struct Row { const char* what; juce::String got, expected; };
    const Row rows[] = {
        { "shape 33.9", shapeText (33.9f), "PLUCK" },
        { "shape 34", shapeText (34.0f), "SOFT" },
        { "shape 66", shapeText (66.0f), "SOFT" },
        { "shape 66.1", shapeText (66.1f), "SWELL" },
        { "spread 49.5", spreadText (49.5f), "50%" },
        { "direction 49.6 narrow", directionText (49.6f, 70), "50/50" },
        { "direction 49.6 wide", directionText (49.6f, 120), "50/50 MIX" },
        { "direction 30", directionText (30.0f, 120), "70% REVERSED" },
        { "direction 80 narrow", directionText (80.0f, 70), "80% FWD" },
        { "modify 50", modifyText (50.0f), "UNISON" },
        { "modify 100", modifyText (100.0f), "+12 st" },
        { "modify 0", modifyText (0.0f), "-12 st" },
        { "modify -7", modifyText (modifyValueFor (-7)), "-7 st" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (r.got, r.expected) << r.what;

    EXPECT_FLOAT_EQ (modifyValueFor (13), 100.0f);   // a notch past +12 stays at +12
    // The 0 to 100 range covers 24 semitones with unison at 50, so 52 lies 0.48 semitones up and
    // rounds to 0, while 53 lies 0.72 up and rounds to 1.
    EXPECT_EQ (modifySemitones (52.0f), 0);           // between semitones: the nearest one
    EXPECT_EQ (modifySemitones (53.0f), 1);
}

// The same knob value means something else in each wet mode, so the rows carry the mode in wm. The
// time is a multiplier in mode 0 and milliseconds in modes 1 and 2, and with sync on, mode 1 shows
// a note length instead.
TEST (MoodTexts, TailTimeAndAmount)
{
    struct Row { int wm; float v; bool sync; const char* expected; };
    // Modes 1 and 2 follow a squared curve between their end values: at 20 in mode 1, 10 + 1990 *
    // 0.04 gives 89.6 ms, and at 30 in mode 2, 20 + 980 * 0.09 gives 108 ms. Times from 100 ms up
    // drop the decimal.
    const Row times[] = {
        { 0, 0.0f, false, "0.3x" }, { 0, 50.0f, false, "1.3x" }, { 0, 100.0f, false, "2.3x" },
        { 1, 0.0f, false, "10.0 ms" }, { 1, 20.0f, false, "89.6 ms" }, { 1, 61.7f, false, "768 ms" }, { 1, 100.0f, false, "2000 ms" },
        { 1, 100.0f, true, "1/1" }, { 1, 61.7f, true, "1/4" }, { 1, 50.0f, true, "1/8d" }, { 1, 0.0f, true, "1/32" },
        { 2, 0.0f, false, "20.0 ms" }, { 2, 30.0f, false, "108 ms" }, { 2, 100.0f, false, "1000 ms" },
    };
    for (const auto& r : times)
        EXPECT_EQ (tailTimeText (r.wm, r.v, r.sync), r.expected) << r.wm << " " << r.v;

    // The close pairs pin the switching points: 22.8 and 22.9 for the second repeat, 96.9 and 97
    // for endless feedback, 39.9 and 40 for the change from reversed to unison in mode 2.
    struct AmountRow { int wm; float v; const char* expected; };
    const AmountRow amounts[] = {
        { 0, 20.0f, "20%" },
        { 1, 0.0f, "1 REPEAT" }, { 1, 22.8f, "1 REPEAT" }, { 1, 22.9f, "2 REPEATS" }, { 1, 44.5f, "3 REPEATS" },
        { 1, 50.0f, "4 REPEATS" }, { 1, 90.0f, "23 REPEATS" }, { 1, 96.9f, "57 REPEATS" }, { 1, 97.0f, "FOREVER" },
        { 2, 39.9f, "REV" }, { 2, 40.0f, "UNISON" }, { 2, 100.0f, "+16 st" }, { 2, 0.0f, "REV +12" },
    };
    for (const auto& r : amounts)
        EXPECT_EQ (tailAmountText (r.wm, r.v), r.expected) << r.wm << " " << r.v;

    // The text changes at 40, but snapping compares distances to the zone centres 32.5 and 50,
    // whose midpoint is 41.25. Values from 40 to 41.25 therefore read as one zone and snap to the
    // other.
    EXPECT_FLOAT_EQ (nearestPitchMid (41.0f), 32.5f);      // reads UNISON, snaps to the nearer REV centre
    EXPECT_FLOAT_EQ (nearestPitchMid (41.25f), 32.5f);     // a tie goes to the lower centre
    // The first flag picks the chop or mood prefix, the second picks time or amount, and the
    // number picks the wet mode's suffix.
    EXPECT_EQ (tailParamId (true, true, 1), "chopTimeDly");
    EXPECT_EQ (tailParamId (false, false, 2), "moodAmtPit");
    EXPECT_EQ (tailCaption (false, 1), "FEEDBACK");
    EXPECT_DOUBLE_EQ (syncedDelayMs (61.7f, 0.0f), 500.0);   // no tempo: 500 ms per beat
}

// The interval shrinks as the knob rises, from 2000 ms at 0 to 20 ms at 100, whereas the grain
// length grows.
TEST (MoodTexts, GrainLane)
{
    EXPECT_EQ (grainIntervalText (0.0f, false, 120.0f), "EVERY 2000 ms");
    EXPECT_EQ (grainIntervalText (100.0f, false, 120.0f), "EVERY 20.0 ms");
    EXPECT_EQ (grainIntervalText (0.0f, true, 120.0f), "1/1");
    EXPECT_EQ (grainIntervalText (100.0f, true, 120.0f), "1/32");
    // Three tempos give 2000 ms for different reasons. At 120 BPM a whole note is four beats of
    // 500 ms, at 30 BPM it would be 8000 ms and is cut to the ceiling, and at 10 BPM the fallback
    // beat of 500 ms is used.
    EXPECT_DOUBLE_EQ (grainIntervalMs (0.0f, true, 120.0f), 2000.0);
    EXPECT_DOUBLE_EQ (grainIntervalMs (0.0f, true, 30.0f), 2000.0);   // clamped
    EXPECT_DOUBLE_EQ (grainIntervalMs (0.0f, true, 10.0f), 2000.0);   // below 20 BPM: 500 ms per beat
    EXPECT_EQ (grainLengthText (0.0f), "5.0 ms");
    EXPECT_EQ (grainLengthText (100.0f), "800 ms");
    EXPECT_EQ (grainOverlapText (1.0), "GRAINS OVERLAP 1x");
    // The gap test runs on the unrounded ratio, because 0.9999 would round to 1x. From 1 upwards
    // the ratio is rounded for display, so 2.5 reads 3x.
    EXPECT_EQ (grainOverlapText (0.9999), "GRAINS LEAVE GAPS");
    EXPECT_EQ (grainOverlapText (2.5), "GRAINS OVERLAP 3x");
}

// The flag in faderText selects the tone reading in k, with OPEN at the top, over a plain
// percentage. The pad readouts take positions from -1 to 1, and direction has a small dead zone
// around 0 that reads FREEZE.
TEST (MoodTexts, FadersPadAndPattern)
{
    EXPECT_EQ (faderText (99.5f, true), "OPEN");
    EXPECT_EQ (faderText (99.0f, true), "19.6k");
    EXPECT_EQ (faderText (0.0f, true), "0.4k");
    EXPECT_EQ (faderText (49.5f, false), "50%");

    EXPECT_EQ (padModifyReadout (-1.0f), "MODIFY -12 st");
    EXPECT_EQ (padDirectionReadout (-1.0f), "REVERSE");
    EXPECT_EQ (padModifyReadout (0.0f), "MODIFY UNISON");
    EXPECT_EQ (padDirectionReadout (0.0f), "FREEZE");
    EXPECT_EQ (padDirectionReadout (0.079f), "FREEZE");
    EXPECT_EQ (padDirectionReadout (0.08f), "FORWARD");
    EXPECT_EQ (padWetReadout (0.35f), "WETMOD 35");

    // Seeds wrap into 0 to 15, negative ones too, and are shown counting from one: -1 becomes 15
    // and reads 16/16. A bare % would leave -1 negative and give 0/16.
    for (auto [seed, label] : { std::pair { -1, "16/16" }, { 15, "16/16" }, { 16, "1/16" }, { 0, "1/16" }, { -16, "1/16" } })
        EXPECT_EQ (patternLabel (seed), label) << seed;
}

TEST (MoodTexts, RandomAndResetSetsNameOnlyThePagesOwnParameters)
{
    LarkmoorAudioProcessor processor;
    // Collects the distinct ids of both lists, so an id listed twice counts once. The expected 39
    // has to change along with the lists.
    std::set<juce::String> seen;
    for (auto* id : kMoodParamIds)
    {
        EXPECT_NE (processor.apvts.getParameter (id), nullptr) << id;
        EXPECT_TRUE (juce::String (id).startsWith ("mood")) << id;
        seen.insert (id);
    }
    for (auto* id : kChopParamIds)
    {
        EXPECT_NE (processor.apvts.getParameter (id), nullptr) << id;
        EXPECT_TRUE (juce::String (id).startsWith ("chop")) << id;
        seen.insert (id);
    }
    EXPECT_EQ (seen.size(), 39u);
    // The mode and the two mix levels carry the right prefixes, so the loops above would accept
    // them. Their absence needs its own check.
    for (auto* excluded : { "moodMode", "moodMix", "chopMix" })
        EXPECT_EQ (seen.count (excluded), 0u) << excluded;
}

//==============================================================================
TEST (MoodZones, SegmentBarRules)
{
    lm::ZidaSegmentBar bar;
    bar.items = { "MOOD", "CHOP" };
    bar.setSize (150, 22);
    // Two segments share 150 pixels, so the split is at 75. Positions outside the bar count as the
    // nearest end segment.
    EXPECT_EQ (bar.segmentAt (74.0f), 0);   // the drawn gap (73.5..76.5) splits at the slice line
    EXPECT_EQ (bar.segmentAt (75.0f), 1);
    EXPECT_EQ (bar.segmentAt (-40.0f), 0);
    EXPECT_EQ (bar.segmentAt (400.0f), 1);

    // The last row is an empty bar: limiting to count - 1 alone would give -1, but the expected
    // target is 0.
    struct Row { int current, count; float dy; bool reversed; int expected; };
    const Row rows[] = {
        { 0, 3, -1.0f, false, 1 },   // a normal wheel turned down: next segment
        { 1, 3, 1.0f, false, 0 },
        { 1, 3, -1.0f, true, 0 },    // reversed: the other way
        { 2, 3, -1.0f, false, 2 },   // clamped at the end
        { 0, 3, 1.0f, false, 0 },
        { 1, 3, 0.0f, false, 1 },    // no vertical movement: nothing
        { 0, 0, -1.0f, false, 0 },
    };
    for (const auto& r : rows)
        EXPECT_EQ (lm::ZidaSegmentBar::wheelTarget (r.current, r.count, r.dy, r.reversed), r.expected)
            << r.current << " " << r.dy << " " << r.reversed;

    bar.items = { "A", "B", "C", "D" };
    bar.segmentTips = { "a - 1", "b - 2", "c - 3" };
    bar.setTooltip ("BAR - own");
    // Four segments in 150 pixels are 37.5 wide each, so x = 10 falls in the first and x = 140 in
    // the fourth. Only three tips exist, and the bar's own tooltip covers the rest.
    EXPECT_EQ (bar.tooltipAt (10.0f), "a - 1");
    EXPECT_EQ (bar.tooltipAt (140.0f), "BAR - own");   // the fourth segment has no text of its own
}

TEST (MoodZones, VoiceModuleZonesWritesAndWeights)
{
    // The module splits at x = 108: grain above sweep on the left, the pad on the right with the
    // blend strip in its bottom 17 pixels. With h = 91, y = 73 is still pad and y = 74 is blend.
    const int h = 91;
    EXPECT_EQ (voiceZoneAt (108, 10, h), zoneGrain);
    EXPECT_EQ (voiceZoneAt (108, 30, h), zoneSweep);
    EXPECT_EQ (voiceZoneAt (109, 10, h), zonePad);
    EXPECT_EQ (voiceZoneAt (200, h - 18, h), zonePad);
    EXPECT_EQ (voiceZoneAt (200, h - 17, h), zoneBlend);

    // At width 314 the pad spans 186 pixels, from x = 120 to 306, and texture runs over 15 to 80
    // rather than 0 to 100. Blend uses the same span, so 93 pixels in is 50. Spray and sweep grow
    // upwards, so a smaller y gives the larger value.
    EXPECT_FLOAT_EQ (lm::chopVoiceTextureAt (120, 314), 15.0f);
    EXPECT_FLOAT_EQ (lm::chopVoiceTextureAt (306, 314), 80.0f);
    EXPECT_FLOAT_EQ (lm::chopVoiceSprayAt (14, h), 100.0f);
    EXPECT_FLOAT_EQ (lm::chopVoiceSprayAt (h - 24, h), 0.0f);
    EXPECT_FLOAT_EQ (lm::chopVoiceSweepAt (44, h), 100.0f);
    EXPECT_FLOAT_EQ (lm::chopVoiceSweepAt (h - 8, h), 0.0f);
    EXPECT_FLOAT_EQ (lm::chopVoiceGrainAt (96), 100.0f);
    EXPECT_FLOAT_EQ (lm::chopVoiceBlendAt (120 + 93, 314), 50.0f);

    // A module too small for its pad still writes values in range (every divisor at least 1).
    for (int size : { 0, 40, 100, 128, 129 })
    {
        // The x of 130 lies beyond each of these widths and size / 3 gives heights of at most 43,
        // so the results depend on limiting as well as on the divisors.
        for (float v : { lm::chopVoiceTextureAt (130, size), lm::chopVoiceSprayAt (20, size / 3), lm::chopVoiceBlendAt (130, size),
                         lm::chopVoiceSweepAt (50, size / 3) })
        {
            EXPECT_TRUE (std::isfinite (v)) << size;
            EXPECT_GE (v, 0.0f) << size;
            EXPECT_LE (v, 100.0f) << size;
        }
    }

    // Texture 15 with spray 100 is a corner of the pad, where one effect takes the whole weight.
    // Texture 47.5 is halfway between 15 and 80, so with spray 50 it is the centre.
    const auto ghost = lm::chopVoiceFx (15.0f, 100.0f);
    EXPECT_EQ (ghost.dominant, 2);
    EXPECT_FLOAT_EQ (ghost.weights[2], 1.0f);
    const auto centre = lm::chopVoiceFx (47.5f, 50.0f);
    EXPECT_EQ (centre.dominant, 0);   // four equal weights: the lowest index
    EXPECT_FLOAT_EQ (centre.weights[0], centre.weights[3]);
    // The same weights the engine plays at full blend.
    const auto engine = lm::chopEffectWeights (60.0f, 30.0f, 100.0f);
    // chopVoiceFx takes no blend value, so the engine's function is given 100 to make the two
    // comparable.
    const auto shown = lm::chopVoiceFx (60.0f, 30.0f);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (shown.weights[i], engine.weights[i]);
}

TEST (MoodZones, PadMappingAndTint)
{
    const auto left = lm::padTargetAt ({ 0.0f, 200.0f }, 620.0f, 620.0f);
    EXPECT_FLOAT_EQ (left.x, 0.0f);
    EXPECT_FLOAT_EQ (lm::padTargetAt ({ 300.0f, 10.0f }, 620.0f, 620.0f).y, 1.0f);    // above the band
    EXPECT_FLOAT_EQ (lm::padTargetAt ({ 300.0f, 300.0f }, 620.0f, 620.0f).y, 0.0f);   // below it
    EXPECT_FLOAT_EQ (lm::padTargetAt ({ 5.0f, 5.0f }, 1.0f, 0.0f).x, 1.0f);           // guarded divisions
    // A NaN fails every comparison, so an ordinary range limit can let it through. It has to come
    // out as 0.
    EXPECT_FLOAT_EQ (lm::padTargetAt ({ std::nanf (""), 5.0f }, 620.0f, 620.0f).x, 0.0f);

    // The flag decides first: with the same modify value of 0, CHOP gives its own amber and MOOD
    // gives the left tint. In MOOD the value moves through three colours, with mvICE in the
    // middle.
    EXPECT_EQ (lm::moodPageTint (true, 0.0f), juce::Colour (0xffffbe5a));
    EXPECT_EQ (lm::moodPageTint (false, 50.0f), mvICE);
    EXPECT_EQ (lm::moodPageTint (false, 0.0f), mvVI);
    EXPECT_EQ (lm::moodPageTint (false, 100.0f), mvNE);
}

TEST (MoodZones, ChopStripCellsAndPlacement)
{
    // The upper row has nine cells, 46 pixels apart from x = 8. The pixel before a cell belongs to
    // the previous one, and for k = 0 that is -1, which is also the answer for no cell.
    for (int k = 0; k <= 8; ++k)
    {
        EXPECT_EQ (lm::chopStripCellAt (8 + 46 * k, 30), k) << k;
        EXPECT_EQ (lm::chopStripCellAt (8 + 46 * k - 1, 30), k - 1) << k;
    }
    EXPECT_EQ (lm::chopStripCellAt (30, 13), -1);
    EXPECT_EQ (lm::chopStripCellAt (30, 54), -1);
    EXPECT_EQ (lm::chopStripCellAt (30, 14), 0);
    EXPECT_EQ (lm::chopStripCellAt (7, 30), -1);
    // The lower row has four cells with a pitch of 104, of which 101 pixels respond and 3 are
    // dead. Their codes start at 100 so that they cannot be confused with 0 to 8 from the upper
    // row.
    for (int q = 0; q < 4; ++q)
    {
        EXPECT_EQ (lm::chopStripCellAt (8 + 104 * q, 70), 100 + q);
        EXPECT_EQ (lm::chopStripCellAt (8 + 104 * q + 100, 70), 100 + q);
        for (int dead = 101; dead <= 103 && q < 3; ++dead)
            EXPECT_EQ (lm::chopStripCellAt (8 + 104 * q + dead, 70), -1) << q << " " << dead;
    }

    const juce::Rectangle<int> vis { 140, 65, 620, 620 };
    for (int steps : { 4, 8, 12, 16 })
    {
        // The strip belongs to a step but must stay at least 4 pixels inside the visualizer, so
        // the first and last steps are the ones that could push it out.
        const auto first = lm::chopStripBounds (0, vis, steps);
        const auto last = lm::chopStripBounds (steps - 1, vis, steps);
        EXPECT_GE (first.getX(), vis.getX() + 4) << steps;
        EXPECT_LE (last.getRight(), vis.getRight() - 4) << steps;
        // The lane's top and height are cut to whole pixels separately before adding. Adding them
        // first could come out one pixel lower.
        EXPECT_EQ (first.getY(), vis.getY() + (int) lm::chopLaneGeometry (620, 620, steps).y0
                                     + (int) lm::chopLaneGeometry (620, 620, steps).lh + 6);
    }

    EXPECT_EQ (lm::chopStepAt ({ 24, 160 }, 620.0f, 620.0f, 8), -1);   // left of the lane
    EXPECT_EQ (lm::chopStepAt ({ 25, 160 }, 620.0f, 620.0f, 8), 0);
    EXPECT_EQ (lm::chopStepAt ({ 594, 160 }, 620.0f, 620.0f, 8), 7);
    EXPECT_EQ (lm::chopStepAt ({ 300, 300 }, 620.0f, 620.0f, 8), -1);  // below the lane
}

// The index counts from zero and the text from one. No selection (-1) reads as the first preset,
// and an empty bank reads 1/1 whatever the index.
TEST (MoodZones, PresetCounter)
{
    EXPECT_EQ (lm::MoodPresetBar::counterText (0, 20), "1/20");
    EXPECT_EQ (lm::MoodPresetBar::counterText (19, 20), "20/20");
    EXPECT_EQ (lm::MoodPresetBar::counterText (-1, 20), "1/20");
    EXPECT_EQ (lm::MoodPresetBar::counterText (5, 0), "1/1");
}

//==============================================================================
// The lane shows what the engine latches for each step, under the voice's rules.
TEST (ChopLaneParity, EveryBlockMatchesTheEnginesStepLatch)
{
    struct Knobs { float size, density, shuffle, repeat, flip, grain; };
    const Knobs knobs[] = {
        { 100, 100, 50.2f, 19.5f, 50.3f, 0 },   // the defaults
        { 0, 100, 100, 100, 100, 100 },          // nothing chopped
        { 100, 0, 0, 0, 0, 0 },
        { 60, 70, 80, 90, 40, 50 },
        { 100, 100, 100, 100, 100, 100 },
    };
    // -1 leaves the grain choice to the pattern, while 1 and 2 force a grain, as the next test
    // shows.
    const std::array<int, 4> grainModes { -1, 0, 1, 2 };
    int compared = 0;
    for (int seed = 0; seed < 16; ++seed)
        for (int grid = 0; grid < 4; ++grid)
            for (const auto& k : knobs)
                for (int mode : grainModes)
                {
                    lm::ChopPatternInputs in;
                    in.userSeed = seed;
                    in.grid = grid;
                    in.size = k.size;
                    in.density = k.density;
                    in.shuffle = k.shuffle;
                    in.repeat = k.repeat;
                    in.flip = k.flip;
                    in.grain = k.grain;
                    std::array<int, lm::mood::kChopTableSize> sweeps {};
                    for (size_t i = 0; i < sweeps.size(); ++i)
                    {
                        // Only steps 0, 3, 6 and so on get the mode under test, so one bar mixes
                        // it with automatic steps. The sweeps run from -1 to 7 and start again at
                        // step 9.
                        in.grainModes[i] = (i % 3 == 0) ? mode : -1;
                        sweeps[i] = (int) (i % 9) - 1;
                    }
                    const auto plan = lm::buildChopLanePlan (in, sweeps);
                    const auto pattern = lm::buildChopPattern (in);
                    ASSERT_EQ (plan.steps, lm::chopStepsForGrid (grid));
                    for (int i = 0; i < plan.steps; ++i)
                    {
                        const auto st = lm::latchChopStep (pattern, {}, i, sweeps[(size_t) i], 1.0f);
                        const auto& b = plan.step[(size_t) i];
                        const bool playsChopped = st.chopped && ! st.grain;   // the voice's chopped path
                        // An unchopped step plays its own position in the bar, so its source is i
                        // and the slice in the latch is ignored. Flip and repeat are likewise
                        // compared only where the chopped path would play them.
                        EXPECT_EQ (b.source, st.chopped ? st.slice : i) << seed << " " << grid << " " << i;
                        EXPECT_EQ (b.active, st.sounding);
                        EXPECT_EQ (b.grain, st.grain);
                        EXPECT_EQ (b.flip, playsChopped && st.reverse);
                        EXPECT_EQ (b.repeat, playsChopped && st.repeat);
                        EXPECT_EQ (b.sweep, st.sweep);
                        if (b.grain)
                        {
                            EXPECT_FALSE (b.flip || b.repeat);   // a grain step never shows "<" or "x2"
                        }
                        ++compared;
                    }
                }
    // Proves that the loops really ran. There are 16 * 4 * 5 * 4 = 1280 plans, so passing 10000
    // takes an average of about eight steps in each.
    EXPECT_GT (compared, 10000);
}

TEST (ChopLaneParity, UnchoppedBarPlaysInOrderAndForcedGrainsStillShow)
{
    // Size 0 turns chopping off while shuffle, flip, repeat and grain are at full, which shows
    // that these have no effect on their own. Only the two forced steps may differ from a plain
    // bar.
    lm::ChopPatternInputs in;
    in.size = 0.0f;
    in.shuffle = in.flip = in.repeat = in.grain = 100.0f;
    in.grid = 3;
    in.grainModes.fill (-1);
    in.grainModes[2] = 1;
    in.grainModes[5] = 2;
    std::array<int, lm::mood::kChopTableSize> sweeps {};
    sweeps.fill (-1);
    const auto plan = lm::buildChopLanePlan (in, sweeps);
    ASSERT_EQ (plan.steps, 16);
    for (int i = 0; i < 16; ++i)
    {
        const auto& b = plan.step[(size_t) i];
        EXPECT_EQ (b.source, i);
        EXPECT_FALSE (b.flip || b.repeat);
        EXPECT_EQ (b.grain, i == 2 || i == 5) << i;   // AUTO never fires without chopping
    }
    // Mode 1 forces an upward grain and mode 2 one that is not, so the direction must survive into
    // the plan.
    EXPECT_TRUE (plan.step[2].grainUp);
    EXPECT_FALSE (plan.step[5].grainUp);
}

TEST (ChopLaneParity, PlayheadShowsTheHeardPosition)
{
    lm::ChopLaneStep plain, repeated, flipped, both;
    repeated.repeat = true;
    flipped.flip = true;
    both.repeat = both.flip = true;
    struct Row { const lm::ChopLaneStep* step; float phase, expected; };
    // A repeat plays the first half twice, so phase 0.75 is heard at 0.25, while 0.5 and 1.0 both
    // land on 0.5. With flip as well, the folding comes first and the mirroring second: 0.75
    // becomes 0.25 and then 0.75. Phases outside 0 to 1 are limited.
    const Row rows[] = {
        { &plain, 0.3f, 0.3f }, { &plain, 0.8f, 0.8f },
        { &repeated, 0.25f, 0.25f }, { &repeated, 0.5f, 0.5f }, { &repeated, 0.75f, 0.25f }, { &repeated, 1.0f, 0.5f },
        { &flipped, 0.2f, 0.8f },
        { &both, 0.75f, 0.75f }, { &both, 0.25f, 0.75f },
        { &plain, -1.0f, 0.0f }, { &plain, 2.0f, 1.0f },
    };
    for (const auto& r : rows)
        EXPECT_NEAR (lm::chopPlayheadFraction (*r.step, r.phase), r.expected, 1.0e-6f) << r.phase;
}

// In a processor run in CHOP mode with a host play head, the lane's current
// block is the step the engine publishes.
TEST (ChopLaneParity, CurrentBlockFollowsTheEnginesStep)
{
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            // The position is the same for each block. Beat 6 is halfway through a four-beat bar,
            // which is step 4 of 8, and a block of 512 samples covers only about 0.02 beats, so
            // the engine cannot run on into the next step.
            PositionInfo info;
            info.setBpm (120.0);
            info.setIsPlaying (true);
            info.setPpqPosition (6.0);   // bar 1, two beats in
            return info;
        }
    };
    LarkmoorAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    lmtest::setReal (p, "bypassMood", 0.0f);
    lmtest::setReal (p, "moodMode", 1.0f);
    lmtest::setReal (p, "chopGrid", 1.0f);
    Head head;
    p.setPlayHead (&head);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 220; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.3f * std::sin (0.01f * (float) (block * 512 + i)));
        p.processBlock (buffer, midi);
    }
    // The head is a local declared after the processor and is destroyed first, so the processor
    // must let go of the pointer before the scope ends.
    p.setPlayHead (nullptr);
    const int step = p.engines.mood.published.chopStep.load();
    ASSERT_EQ (step, 4);

    // This plan only gives the renderer something to draw and is not read from the processor. The
    // engine contributes just the step number.
    lm::ChopPatternInputs in;
    std::array<int, lm::mood::kChopTableSize> sweeps {};
    sweeps.fill (-1);
    in.grainModes.fill (-1);
    in.density = 100.0f;
    const auto plan = lm::buildChopLanePlan (in, sweeps);
    auto render = [&] (int current)
    {
        // The image starts fully transparent, so the alpha test in lit() counts only what the lane
        // has painted.
        juce::Image image (juce::Image::ARGB, 620, 300, true);
        juce::Graphics g (image);
        lm::ChopLaneView view;
        view.plan = &plan;
        view.currentStep = current;
        view.phase = 0.1f;
        lm::renderChopLane (g, view);
        return image;
    };
    const auto geometry = lm::chopLaneGeometry (620.0f, 620.0f, 8);
    // A band 20 pixels high near the top of the block for the published step, inset by 6 pixels on
    // each side so that neighbouring blocks stay out of the count.
    const juce::Rectangle<int> blockTop ((int) (geometry.x0 + (float) step * geometry.cw) + 6, (int) geometry.y0 + 14, (int) geometry.cw - 12, 20);
    auto lit = [&] (const juce::Image& image) { return lmtest::countPixels (image, blockTop, [] (juce::Colour c) { return c.getAlpha() > 20; }); };
    // Both renders are measured in the same band, so the difference comes from the highlight
    // alone. The other render highlights a block two steps on, not the direct neighbour.
    EXPECT_GT (lit (render (step)), lit (render (step + 2)) + 50);
    EXPECT_EQ (lit (render (99)), lit (render (7)));   // a step past the bar is drawn as the last one
}
