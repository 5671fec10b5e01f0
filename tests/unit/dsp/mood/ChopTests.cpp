// The MOOD engine's CHOP mode: the pattern, the bar clock with its capture,
// and the step voice, rendered alone with a fake play head.

#include "support/EngineHarness.h"
#include "support/ProcessorFixture.h"

#include "dsp/mood/ChopClock.h"
#include "dsp/mood/ChopLoopBuffer.h"
#include "dsp/mood/ChopPattern.h"
#include "dsp/mood/MoodEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

using lm::Frame;
namespace P = lm::P;

namespace
{
constexpr double kPi = 3.141592653589793;

// Drives one engine in the call order of a host block: beginBlock and blockCoefficients once, tick
// and process for each sample, then endBlock. A test edits snap, tempo, seed or the tables between
// calls of run, and the next block picks the change up. Engine state and play position carry over,
// so a second run continues where the first one stopped.
struct ChopRig
{
    // The engine is given seed, sweeps and grains, and later changes to them still reach it, so
    // they must live as long as it does. Members are built in the order of their declaration,
    // which is why these three have to stand before engine. A sweep entry of -1 leaves the level
    // of a step alone.
    explicit ChopRig (double rate = 48000.0) : engine (seed, sweeps, grains), sampleRate (rate)
    {
        setTable (sweeps, -1);
        setTable (grains, -1);
        engine.prepare (rate);
        snap[P::moodMode] = 1.0f;
        snap[P::chopMix] = 100.0f;
        snap[P::chopTailAmount] = 0.0f;   // REVERB at amount 0: the tail passes v
    }

    // Static, so a test can also refill the table of a finished rig. All 32 entries get the same
    // value and go in with one store.
    static void setTable (lm::SharedTable<int, 32>& t, int value)
    {
        std::array<int, 32> a;
        a.fill (value);
        t.store (a);
    }

    // Every step plays its own slice forwards, without effects.
    void straight()
    {
        // For the knobs set to 0 here, 0 is the neutral end. Combined with the full size and
        // density below, the pattern becomes the identity: step s plays slice s once, forwards,
        // with an open gate.
        snap[P::chopShuffle] = 0.0f;
        snap[P::chopFlip] = 0.0f;
        snap[P::chopRepeat] = 0.0f;
        // Size and density are neutral at 100, not at 0: only then is every step chopped and
        // sounding. The grid is not touched, so a test that counts on a step length sets chopGrid
        // itself.
        snap[P::chopSize] = 100.0f;
        snap[P::chopDensity] = 100.0f;
        snap[P::chopBlend] = 0.0f;
        snap[P::chopGate] = 0.0f;
        snap[P::chopGrain] = 0.0f;
    }

    // Renders the input; `steps` (when given) receives the published step of every sample.
    std::vector<Frame> run (const std::vector<float>& in, std::vector<int>* steps = nullptr, int blockSize = 256)
    {
        std::vector<Frame> out (in.size());
        const int total = (int) in.size();
        for (int done = 0; done < total; done += blockSize)
        {
            // The last block is cut to what is left: 600 samples in blocks of 256 give 256, 256
            // and 88. A blockSize of 0 would never advance the loop.
            const int n = std::min (blockSize, total - done);
            // The context is made anew for each block from the current snapshot, tempo and
            // position, so these values are constant within a block.
            auto ctx = lmtest::makeContext (snap, sampleRate, n, tempo, playing, position, hasPosition);
            engine.beginBlock (ctx);
            engine.blockCoefficients (ctx);
            for (int i = 0; i < n; ++i)
            {
                // tick comes before process for each sample, the same order in which the other rig
                // and the allocation test call the engine.
                engine.tick();
                const float x = in[(size_t) (done + i)];
                out[(size_t) (done + i)] = engine.process ({ x, x });
                // Read after process, so entry i is the step that sample i was rendered with.
                // Several calls with the same vector append to it.
                if (steps != nullptr)
                    steps->push_back (engine.published.chopStep.load());
            }
            engine.endBlock (ctx);
            // The position moves on only after the block, because the context needs the position
            // of its first sample. At 48 kHz and 120 bpm a block of 256 samples adds 256 / 48000 ×
            // 2 = 0.0107 quarter notes. A stopped host keeps its position.
            if (playing && hasPosition)
                position += n / sampleRate * tempo / 60.0;
        }
        return out;
    }

    // Atomic, and read by the engine while it runs: a value stored after construction changes the
    // pattern number of the next render.
    std::atomic<int> seed { 0 };
    lm::SharedTable<int, 32> sweeps, grains;
    lm::MoodEngine engine;
    lm::ParamSnapshot snap = lmtest::defaultSnapshot();
    double sampleRate;
    double tempo = 120.0;
    // Stopped by default, so in most tests the chop clock runs freely from the tempo and the
    // position is ignored.
    bool playing = false;
    double position = 0.0;
    bool hasPosition = true;   // false: the host plays but gives no quarter-note position
};

// A slow, never repeating test signal: each sample is easy to find again.
std::vector<float> slowSignal (int n, double sr)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / sr;
        // A 5 Hz sine plus a sweep whose frequency grows as 2.6 t Hz, so the sum has no common
        // period. The peak stays below 0.35. The signal moves so little per sample that linear
        // interpolation between two samples can serve as the expected value.
        v[(size_t) i] = (float) (0.25 * std::sin (2.0 * kPi * 5.0 * t) + 0.1 * std::sin (2.0 * kPi * 1.3 * t * t));
    }
    return v;
}

// Sample indexes where the published step changes.
std::vector<int> stepStarts (const std::vector<int>& steps)
{
    // Sample 0 has no predecessor and is never listed, so the step under way at the beginning of a
    // render has no entry. Two neighbouring entries therefore enclose one whole step.
    std::vector<int> starts;
    for (size_t i = 1; i < steps.size(); ++i)
        if (steps[i] != steps[i - 1])
            starts.push_back ((int) i);
    return starts;
}

// Goertzel filter on the left channel over x[from, to). The result is not divided by the length,
// so compare only values taken over ranges of equal size.
double powerAt (const std::vector<Frame>& x, int from, int to, double f, double sr)
{
    const double k = 2.0 * std::cos (2.0 * kPi * f / sr);
    double s1 = 0.0, s2 = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double s0 = (double) x[(size_t) i].l + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude follows from the last two states alone; the phase drops out, so it
    // does not matter where in its cycle the tone starts.
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// The counterpart of ChopRig::straight for tests that call buildChopPattern without an engine.
// Grid and userSeed keep their defaults until the test sets them. AUTO in every slot leaves the
// grain decision to the grain knob, which is 0.
lm::ChopPatternInputs straightInputs()
{
    lm::ChopPatternInputs in;
    in.shuffle = in.flip = in.repeat = in.grain = 0.0f;
    in.size = in.density = 100.0f;
    in.grainModes.fill (lm::grainAuto);
    return in;
}
}

//==============================================================================
TEST (ChopPattern, PatternNumberFromTheUserSeed)
{
    // Seeds wrap into 1 to 16 in both directions. Negative seeds need a modulo that is never
    // negative: in C++ -1 % 16 is -1, which would give pattern 0 in place of 16.
    const std::pair<int, int> cases[] = { { 0, 1 }, { 14, 15 }, { 15, 16 }, { 16, 1 }, { -1, 16 }, { -16, 1 }, { 31, 16 } };
    for (auto [seed, number] : cases)
        EXPECT_EQ (lm::chopPatternNumber (seed), number) << seed;

    // Grid values are clamped to 0..3 and give 4 × (grid + 1) steps: -2 counts as 0 and 9 counts
    // as 3.
    for (auto [grid, steps] : { std::pair { -2, 4 }, { 0, 4 }, { 1, 8 }, { 2, 12 }, { 3, 16 }, { 9, 16 } })
        EXPECT_EQ (lm::chopStepsForGrid (grid), steps) << grid;
}

TEST (ChopPattern, StraightKnobsGiveTheStraightPlanForEveryPattern)
{
    for (int grid = 0; grid < 4; ++grid)
        for (int seed = 0; seed < 16; ++seed)
        {
            // The seed may matter only through the knobs. With all of them neutral, each of the 64
            // pairs of grid and seed has to give the same identity plan, while patternNumber still
            // reports the seed.
            auto in = straightInputs();
            in.grid = grid;
            in.userSeed = seed;
            const auto pat = lm::buildChopPattern (in);
            // An ASSERT, because pat.steps is the bound of the index loop below.
            ASSERT_EQ (pat.steps, lm::chopStepsForGrid (grid));
            EXPECT_EQ (pat.patternNumber, seed + 1);
            for (int s = 0; s < pat.steps; ++s)
            {
                const auto k = (size_t) s;
                EXPECT_EQ (pat.order[k], s);
                EXPECT_FALSE (pat.reverse[k] || pat.repeat[k] || pat.grain[k]);
                EXPECT_TRUE (pat.sounding[k] && pat.chopped[k]);
            }
        }
}

TEST (ChopPattern, FullShuffleMakesSixteenDifferentPermutations)
{
    std::set<std::vector<int>> plans;
    int moved = 0;
    for (int seed = 0; seed < 16; ++seed)
    {
        auto in = straightInputs();
        in.grid = 3;
        in.shuffle = 100.0f;
        in.userSeed = seed;
        const auto pat = lm::buildChopPattern (in);
        // Only the first pat.steps entries belong to the plan, here 16.
        std::vector<int> order (pat.order.begin(), pat.order.begin() + pat.steps);
        // Sorting a copy and comparing it with 0..15 proves a permutation: a slice played twice
        // would push another one out, and the sorted list would miss a number.
        auto sorted = order;
        std::sort (sorted.begin(), sorted.end());
        for (int s = 0; s < 16; ++s)
            ASSERT_EQ (sorted[(size_t) s], s);
        // A permutation may leave slices in their place. Over all 16 patterns more than 128 of the
        // 256 entries must have moved, which is an average above half of the steps.
        for (int s = 0; s < 16; ++s)
            moved += order[(size_t) s] != s ? 1 : 0;
        plans.insert (order);

        in.userSeed = seed + 16;   // the same pattern number: the same plan
        const auto again = lm::buildChopPattern (in);
        EXPECT_TRUE (std::equal (again.order.begin(), again.order.end(), pat.order.begin()));
    }
    // The set drops equal plans, so a size of 16 means that no two pattern numbers share an order.
    EXPECT_EQ (plans.size(), 16u);
    EXPECT_GT (moved, 16 * 8);
}

TEST (ChopPattern, KnobExtremesSetEveryStep)
{
    // Full flip and repeat must mark every step whatever the seed, and density 0 must silence
    // every step. This relies on the step hashes staying below 1, which
    // HashIsAFractionAndTheLatchUsesIt checks.
    auto in = straightInputs();
    in.grid = 3;
    in.flip = 100.0f;
    in.repeat = 100.0f;
    in.density = 0.0f;
    for (int seed = 0; seed < 16; ++seed)
    {
        in.userSeed = seed;
        const auto pat = lm::buildChopPattern (in);
        for (size_t s = 0; s < 16; ++s)
        {
            EXPECT_TRUE (pat.reverse[s] && pat.repeat[s]);
            EXPECT_FALSE (pat.sounding[s]);   // only a hash of exactly 0 would sound
        }
    }
}

TEST (ChopPattern, GrainModesOverrideTheGrainKnob)
{
    // UP and DOWN force a grain although the knob is at 0, OFF refuses one although it is at 100,
    // and AUTO follows the knob. The mode also carries the direction, so steps 3 and 5 differ only
    // in grainUp.
    auto in = straightInputs();
    in.grid = 3;
    in.grainModes[3] = lm::grainUp;
    in.grainModes[5] = lm::grainDown;
    in.grainModes[6] = lm::grainOff;
    const auto pat = lm::buildChopPattern (in);
    EXPECT_TRUE (pat.grain[3] && pat.grainUp[3]);
    EXPECT_TRUE (pat.grain[5] && ! pat.grainUp[5]);
    for (size_t s : { 0u, 1u, 2u, 4u, 6u, 7u, 15u })
        EXPECT_FALSE (pat.grain[s]) << s;   // AUTO never grains at `chopGrain` 0

    // Same inputs, now with the knob at its maximum. Step 6 stays off, so at most 15 steps can
    // grain.
    in.grain = 100.0f;
    const auto full = lm::buildChopPattern (in);
    EXPECT_FALSE (full.grain[6]);
    int autoGrains = 0;
    for (size_t s = 0; s < 16; ++s)
        autoGrains += full.grain[s] ? 1 : 0;
    // The count includes the forced steps 3 and 5. Fourteen leaves room for one AUTO step that
    // does not grain even at 100.
    EXPECT_GE (autoGrains, 14);
}

TEST (ChopPattern, EffectPadCorners)
{
    struct Case
    {
        float texture, spray, blend;
        std::array<float, 4> weights;   // drag, ratchet, ghost, wah
        bool on;
    };
    // The corners lie at texture 15 and 80 and spray 0 and 100. In the centre a bilinear share
    // would be 0.25; the expected 0.625 is 2.5 times that, so the four weights do not add up to 1.
    // Blend scales them: 0.625 × 0.01 = 0.00625.
    const Case cases[] = {
        { 15.0f, 0.0f, 100.0f, { 1.0f, 0.0f, 0.0f, 0.0f }, true },
        { 80.0f, 0.0f, 100.0f, { 0.0f, 1.0f, 0.0f, 0.0f }, true },
        { 15.0f, 100.0f, 100.0f, { 0.0f, 0.0f, 1.0f, 0.0f }, true },
        { 80.0f, 100.0f, 50.0f, { 0.0f, 0.0f, 0.0f, 0.5f }, true },
        { 47.5f, 50.0f, 100.0f, { 0.625f, 0.625f, 0.625f, 0.625f }, true },
        { 80.0f, 0.0f, 70.0f, { 0.0f, 0.7f, 0.0f, 0.0f }, true },
        { 47.5f, 50.0f, 1.0f, { 0.00625f, 0.00625f, 0.00625f, 0.00625f }, false },
    };
    for (const auto& k : cases)
    {
        const auto fx = lm::chopEffectWeights (k.texture, k.spray, k.blend);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (fx.weights[i], k.weights[i], 1.0e-6f) << k.texture << " " << k.spray << " " << i;
        // At blend 1 the weights are small but not zero, and the effects still count as off, so on
        // cannot be replaced by a test for a weight above 0.
        EXPECT_EQ (fx.on, k.on);
    }
}

TEST (ChopPattern, SweepShapes)
{
    // Quarter phases tell the shapes apart. A shape nP is a triangle run through n times: 3P at
    // 0.25 stands at 0.75 of its first triangle and gives 0.5. For 4P each of these phases is the
    // start of a triangle, so its row holds zeros.
    const float ts[] = { 0.0f, 0.25f, 0.5f, 0.75f };
    const float expected[9][4] = {
        { 0.0f, 0.25f, 0.5f, 0.75f },   // IN
        { 1.0f, 0.75f, 0.5f, 0.25f },   // OUT
        { 0.0f, 0.5f, 1.0f, 0.5f },     // TRI
        { 1.0f, 0.5f, 0.0f, 0.5f },     // VALLEY
        { 0.0f, 1.0f, 0.0f, 1.0f },     // 2P
        { 0.0f, 0.5f, 1.0f, 0.5f },     // 3P
        { 0.0f, 0.0f, 0.0f, 0.0f },     // 4P
        { 0.0f, 0.4204482f, 1.0f, 0.4204482f },   // CURVE: sin^2.5
        { 1.0f, 1.0f, 1.0f, 1.0f },     // above 7: flat
    };
    // Shape 8 lies past the last defined one and has to give a constant 1, which leaves the level
    // of a step unchanged.
    for (int shape = 0; shape < 9; ++shape)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (lm::chopSweepShape (shape, ts[i]), expected[shape][i], 2.0e-6f) << shape << " " << ts[i];
}

TEST (ChopPattern, HashIsAFractionAndTheLatchUsesIt)
{
    // The one input with a fixed result. The loop below samples arguments from 16.8 to about 6211
    // and wants 0 included and 1 excluded: compared as hash < weight, a weight of 1 then catches
    // every step and a weight of 0 none.
    EXPECT_EQ (lm::chopHash (0.0f), 0.0f);
    for (int i = 1; i < 2000; ++i)
    {
        const float h = lm::chopHash ((float) i * 3.1f + 13.7f);
        ASSERT_GE (h, 0.0f);
        ASSERT_LT (h, 1.0f);
    }

    // A weight of 1 drags every step; a weight of 0 never does.
    const auto pat = lm::buildChopPattern (straightInputs());
    for (int step = 0; step < 8; ++step)
    {
        // Texture 15 and spray 0 at full blend is the DRAG corner, so the drag weight is 1 and the
        // ratchet weight 0, and the outcome is the same for every step.
        const auto dragAll = lm::latchChopStep (pat, lm::chopEffectWeights (15.0f, 0.0f, 100.0f), step, -1, 1.0f);
        EXPECT_TRUE (dragAll.drag);
        EXPECT_FALSE (dragAll.ratchet);
        // Blend 0 takes all effects away, but the sweep and its depth are no pad effects: 2 and
        // 0.5 have to come through the latch unchanged.
        const auto none = lm::latchChopStep (pat, lm::chopEffectWeights (15.0f, 0.0f, 0.0f), step, 2, 0.5f);
        EXPECT_FALSE (none.drag || none.ratchet || none.effectsOn);
        EXPECT_EQ (none.sweep, 2);
        EXPECT_EQ (none.sweepDepth, 0.5f);
    }
}

//==============================================================================
TEST (ChopClock, BarLengthsFollowTempoAndRate)
{
    struct Case
    {
        double rate, tempo;
        int samplesPerBar, chopBar;
    };
    // A bar is 4 beats, rate × 240 / tempo samples: 48000 × 240 / 30 = 384000. That is more than
    // the 4 seconds of history, so the chop bar is halved to 192000. At 10000 bpm the bar has 1152
    // samples and the chop bar stops at 4096. Tempo 1 falls back to 120 just as 0 does.
    const Case cases[] = {
        { 48000.0, 120.0, 96000, 96000 },
        { 48000.0, 30.0, 384000, 192000 },   // only the last half of the bar fits
        { 44100.0, 0.0, 88200, 88200 },      // no tempo counts as 120
        { 48000.0, 1.0, 96000, 96000 },
        { 192000.0, 120.0, 384000, 384000 },
        { 48000.0, 10000.0, 1152, 4096 },
    };
    for (const auto& k : cases)
    {
        ChopRig rig (k.rate);
        rig.tempo = k.tempo;
        // A short block of silence is enough: the lengths are published by the block calls and
        // need no audio.
        rig.run (std::vector<float> (64, 0.0f));
        EXPECT_EQ (rig.engine.published.samplesPerBar.load(), k.samplesPerBar) << k.rate << " " << k.tempo;
        EXPECT_EQ (rig.engine.chopBarSamples(), k.chopBar) << k.rate << " " << k.tempo;
        EXPECT_EQ (rig.engine.published.moodLoopLength.load(), k.chopBar);
    }
}

TEST (ChopClock, StepBoundariesPerGridAndTempo)
{
    struct Case
    {
        double rate, tempo;
        int grid;
        double stepLength;
    };
    // The step length is the bar divided by the steps of the grid. For 90 bpm at 44.1 kHz that is
    // 117600 / 16 = 7350, for 140 bpm with 12 steps 75600 / 12 = 6300.
    const Case cases[] = {
        { 48000.0, 120.0, 0, 24000.0 },
        { 48000.0, 120.0, 1, 12000.0 },
        { 48000.0, 120.0, 2, 8000.0 },
        { 48000.0, 120.0, 3, 6000.0 },
        { 44100.0, 90.0, 3, 7350.0 },
        { 44100.0, 140.0, 2, 44100.0 * 60.0 / 140.0 / 3.0 },
    };
    for (const auto& k : cases)
    {
        ChopRig rig (k.rate);
        rig.tempo = k.tempo;
        rig.snap[P::chopGrid] = (float) k.grid;
        std::vector<int> steps;
        // One and a half bars, so even the coarsest grid with 4 steps yields enough changes and
        // each step number occurs at least once.
        rig.run (std::vector<float> ((size_t) (k.rate * 240.0 / k.tempo * 1.5), 0.0f), &steps);
        const auto starts = stepStarts (steps);
        ASSERT_GE (starts.size(), 4u);
        // Only distances between two changes are measured. A boundary may fall between samples,
        // which explains the tolerance of one sample.
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR (starts[i] - starts[i - 1], k.stepLength, 1.0) << k.tempo << " grid " << k.grid;
        EXPECT_EQ (*std::max_element (steps.begin(), steps.end()), lm::chopStepsForGrid (k.grid) - 1);
    }
}

TEST (ChopClock, FollowsTheHostPositionAndCapturesWhenTheBarChanges)
{
    lm::ChopClock clock;
    // Beat 5 lies in bar 1, as floor (5 / 4) = 1. A fresh clock has no bar yet, so its first
    // advance reports a change and asks for a capture; the second one stays in the bar and does
    // not.
    clock.beginBlock (120.0, 48000.0, true, 5.0);
    EXPECT_EQ (clock.beat, 5.0);
    EXPECT_TRUE (clock.advance());   // first sample: bar 1 after "no bar"
    EXPECT_FALSE (clock.advance());
    EXPECT_EQ (clock.lastBar, 1);

    // Two beats are too far to be drift, so the clock takes the host position at once. The way
    // from bar 1 back to bar 0 is reported as well: what counts is that the bar differs, not that
    // it grew.
    clock.beginBlock (120.0, 48000.0, true, 3.0);   // the host jumps back two beats
    EXPECT_EQ (clock.beat, 3.0);
    EXPECT_TRUE (clock.advance());
    EXPECT_EQ (clock.lastBar, 0);

    const double before = clock.beat;
    // A small difference is closed gradually, 0.2 × 0.05 = 0.01 beat in this block, so that host
    // jitter does not make the steps jump.
    clock.beginBlock (120.0, 48000.0, true, before + 0.2);   // small drift: 5 % of the way
    EXPECT_NEAR (clock.beat, before + 0.01, 1.0e-12);
    // With the transport stopped the given position is ignored, even one as far away as 100. The
    // beat keeps its value and goes on from the tempo alone.
    clock.beginBlock (120.0, 48000.0, false, 100.0);   // stopped: free-running
    EXPECT_NEAR (clock.beat, before + 0.01, 1.0e-12);
    EXPECT_NEAR (clock.beatsPerSample, 2.0 / 48000.0, 1.0e-15);
}

// A host that plays and gives a tempo but no musical position: the clock runs
// from the tempo (before, it was pinned to beat 0 and never left step 0).
TEST (ChopClock, RunsFromTheTempoWhenThePlayingHostGivesNoPosition)
{
    lm::ChopClock clock;
    clock.beginBlock (120.0, 48000.0, true, 5.0);
    // One second at 120 bpm is 2 beats, so the clock moves from 5 to 7.
    for (int i = 0; i < 48000; ++i)
        clock.advance();
    EXPECT_NEAR (clock.beat, 7.0, 1.0e-6);
    clock.beginBlock (90.0, 48000.0, true, std::nullopt);   // the position goes missing
    EXPECT_NEAR (clock.beat, 7.0, 1.0e-6);
    // The new tempo applies from the current beat on: one second at 90 bpm adds 1.5, and 8.5 lies
    // in bar 2.
    for (int i = 0; i < 48000; ++i)
        clock.advance();
    EXPECT_NEAR (clock.beat, 8.5, 1.0e-6);
    EXPECT_EQ (clock.lastBar, 2);
    clock.beginBlock (90.0, 48000.0, true, 1.0);   // and comes back: followed again
    EXPECT_EQ (clock.beat, 1.0);

    struct Case
    {
        double tempo;
        int grid;
        double stepLength;
    };
    for (const Case k : { Case { 120.0, 1, 12000.0 }, Case { 90.0, 3, 8000.0 } })
    {
        ChopRig rig;
        rig.playing = true;
        rig.hasPosition = false;
        rig.tempo = k.tempo;
        rig.snap[P::chopGrid] = (float) k.grid;
        std::vector<int> steps;
        // Two and a half bars. At 120 bpm with 8 steps that makes 19 changes, above the 16 asked
        // for below.
        rig.run (std::vector<float> ((size_t) (48000.0 * 240.0 / k.tempo * 2.5), 0.0f), &steps);
        const int n = lm::chopStepsForGrid (k.grid);
        const auto starts = stepStarts (steps);
        ASSERT_GE ((int) starts.size(), 2 * n) << k.tempo;
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR (starts[i] - starts[i - 1], k.stepLength, 1.0) << k.tempo;
        EXPECT_EQ (std::set<int> (steps.begin(), steps.end()).size(), (size_t) n) << k.tempo;   // every step visited
        // A loop as long as the chop bar shows that the engine treats this host as past its first
        // bar; before it the length would be 0.
        EXPECT_EQ (rig.engine.published.moodLoopLength.load(), rig.engine.chopBarSamples());
    }
}

// The same through the whole processor and its play head: the step moves
// when the host gives only a tempo, and stands where the position says when
// it gives one.
TEST (ChopClock, ProcessorFollowsThePlayHead)
{
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setIsPlaying (true);
            // The JUCE position is optional. When it is not set, the processor sees no value at
            // all, which is different from a position of 0.
            if (ppq >= 0.0)
                info.setPpqPosition (ppq);
            return info;
        }
        double ppq = -1.0;   // below 0: no position
    };

    for (bool withPosition : { false, true })
    {
        LarkmoorAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        // Bypasses the other engines; the mood engine is not in the list and goes on running.
        for (auto* id : { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic" })
            lmtest::setReal (p, id, 1.0f);
        lmtest::setReal (p, "moodMode", 1.0f);
        lmtest::setReal (p, "chopGrid", 1.0f);   // "1/8": 12000 samples a step
        Head head;
        if (withPosition)
            head.ppq = 6.0;   // bar 1, two beats in: step 4
        // The processor keeps this pointer. The head was declared after p and is destroyed before
        // it, so the pointer has to be taken back before the end of the loop body.
        p.setPlayHead (&head);

        std::set<int> seen;
        juce::MidiBuffer midi;
        for (int block = 0; block < 200; ++block)   // 102400 samples: a bar and a bit
        {
            juce::AudioBuffer<float> b (2, 512);
            b.clear();
            p.processBlock (b, midi);
            // One look per block of 512 samples is enough to meet every step, since a step lasts
            // 12000.
            seen.insert (p.engines.mood.published.chopStep.load());
            // A block lasts 512 / 48000 s, which at 2 beats per second is 0.0213 beat. The
            // position is moved after the block, as in ChopRig::run.
            if (withPosition)
                head.ppq += 512.0 / 48000.0 * 2.0;
        }
        p.setPlayHead (nullptr);

        EXPECT_EQ (seen.size(), 8u) << withPosition;   // every step of the bar came by
        if (withPosition)
        {
            // 6 + 102400 samples of 1/24000 beat: beat 10.2667, bar 2, 2.27 beats in.
            EXPECT_EQ (p.engines.mood.published.chopStep.load(), 4);
            EXPECT_NEAR (p.engines.mood.chopClock().beat, 6.0 + 102400.0 / 24000.0, 0.01);
        }
    }
}

TEST (ChopClock, PreRollBeforeTheFirstBarPassesTheLiveInput)
{
    ChopRig rig;
    rig.playing = true;
    // The render lasts one second, two beats at 120 bpm, so it ends near beat -1.5 and never
    // reaches bar 0. No loop is captured, the published length stays 0, and the live input goes
    // through the soft clip only.
    rig.position = -3.5;
    const auto in = lmtest::sine (48000, 440.0, 48000.0, 0.4f);
    const auto out = rig.run (in);
    EXPECT_EQ (rig.engine.published.moodLoopLength.load(), 0);
    for (size_t i = 2000; i < in.size(); ++i)   // after the mix has glided in
        ASSERT_NEAR (out[i].l, std::tanh (in[i]), 1.0e-6f) << i;
}

TEST (ChopClock, SeedAndPublishedValues)
{
    ChopRig rig;
    // Stored after the engine was prepared. Seed -1 wraps to pattern 16, and both the current
    // pattern and the step latched from it must show that number.
    rig.seed = -1;
    std::vector<int> steps;
    rig.run (std::vector<float> (30000, 0.0f), &steps);
    EXPECT_EQ (rig.engine.currentPattern().patternNumber, 16);
    EXPECT_EQ (rig.engine.latchedStep().patternNumber, 16);
    EXPECT_EQ (rig.engine.published.moodLoopLength.load(), 96000);
    EXPECT_EQ (steps.back(), 2);   // 30000 samples into 1/8 steps of 12000
    EXPECT_NEAR (rig.engine.published.chopStepPhase.load(), 6000.0 / 12000.0, 1.0e-3);

    // Leaving CHOP clears the loop length, while chopStep holds its last value.
    rig.snap[P::moodMode] = 0.0f;
    rig.run (std::vector<float> (16, 0.0f));
    EXPECT_EQ (rig.engine.published.moodLoopLength.load(), 0);
    EXPECT_EQ (rig.engine.published.chopStep.load(), 2);   // the page keeps the last step
}

//==============================================================================
TEST (ChopVoice, StraightSettingsReplayTheInputOneBarLate)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        ChopRig rig (rate);
        rig.straight();
        rig.snap[P::chopGrid] = 3.0f;
        const int bar = (int) (rate * 2.0);
        const auto in = slowSignal (bar * 3, rate);
        std::vector<int> steps;
        const auto out = rig.run (in, &steps);

        const auto starts = stepStarts (steps);
        const int stepLength = bar / 16;
        int checked = 0;
        for (int start : starts)
        {
            // The first bar has no full bar of input behind it yet, so its steps are skipped. The
            // margin of 10 also drops the step that starts on the first bar line itself.
            if (start < bar + 10)
                continue;
            EXPECT_LT (std::abs (out[(size_t) start].l), 0.01f);   // the step's edge fade
            // Slices are whole samples long (bar / 16 rounded down), steps are not:
            // at 44.1 kHz each step starts half a sample later in the bar than its slice.
            const int step = steps[(size_t) start];
            // At 48 kHz a step is exactly 6000 samples and the lag is 95999 throughout. At 44.1
            // kHz each step adds 0.5: step 15 reads 88199 + 7.5 = 88206.5 samples back, halfway
            // between two inputs, hence the interpolation below.
            const double lag = bar - 1 + step * (bar / 16.0 - (double) (bar / 16));
            // Leaves out 200 samples at either end, where the edge fades shape the level.
            for (int i = start + 200; i < start + stepLength - 200; ++i)
            {
                const double src = i - lag;
                const auto j = (size_t) src;
                const double frac = src - (double) j;
                const double x = (1.0 - frac) * in[j] + frac * in[j + 1];
                ASSERT_NEAR (out[(size_t) i].l, std::tanh (x), 1.0e-3) << rate << " " << i;
                ++checked;
            }
        }
        // Makes sure that the comparison really ran: steps of less than 6000 samples add up to
        // more than a bar only if many of them were checked.
        EXPECT_GT (checked, bar);
    }
}

TEST (ChopVoice, ThirtyBpmPlaysTheLastHalfBarAndFallsSilentAfterEachSlice)
{
    // The bar is 384000 samples; the capture holds its last 192000, a whole
    // history, which is overwritten long before the last slices are played.
    ChopRig rig;
    rig.straight();
    rig.tempo = 30.0;
    rig.snap[P::chopGrid] = 1.0f;
    // With 8 steps a step lasts 48000 samples but a slice of the capture only 24000. Played at
    // normal speed, it fills the first half of its step and leaves the second half empty.
    const int bar = 384000, capture = 192000;
    const auto in = slowSignal (bar * 2 + 60000, 48000.0);
    std::vector<int> steps;
    const auto out = rig.run (in, &steps, 4096);

    int barLine = -1;
    // Looks for the change from step 7 to step 0 near the expected place, since rounding in the
    // clock can move it a little.
    for (int i = bar - 10; i < bar + 10; ++i)
        if (steps[(size_t) i] == 0 && steps[(size_t) i - 1] == 7)
            barLine = i;
    ASSERT_GT (barLine, 0);

    for (int s = 0; s < 8; ++s)
    {
        const int stepStart = barLine + s * 48000;
        for (int pos = 300; pos < 24000 - 300; pos += 7)
        {
            // The capture begins 191999 samples before the bar line, and slice s begins s × 24000
            // further on. For s = 1 and pos = 300 the source is barLine - 191999 + 24300.
            const int source = barLine - capture + 1 + s * 24000 + pos;
            ASSERT_NEAR (out[(size_t) (stepStart + pos)].l, std::tanh (in[(size_t) source]), 1.0e-3f) << s << " " << pos;
        }
        // Past the slice and its fade the output must be exactly 0, not just quiet.
        for (int pos = 24000 + 200; pos < 48000; pos += 101)
            ASSERT_EQ (out[(size_t) (stepStart + pos)].l, 0.0f) << s << " " << pos;
    }
}

TEST (ChopVoice, GateAndSweepShapeEachStep)
{
    struct Case
    {
        float gate, depth;
        int sweep;
        std::function<double (double)> level;   // of the step phase
    };
    // The gate at 100 is open for the first 15 % of the step and closes over the next 2 %: at
    // phase 0.16 the level is 0.5. For sweeps the level is 1 - depth × (1 - shape): OUT at depth
    // 50 and phase 0.5 gives 1 - 0.5 × 0.5 = 0.75.
    const Case cases[] = {
        { 100.0f, 100.0f, -1, [] (double ph) { return ph < 0.15 ? 1.0 : std::max (0.0, 1.0 - (ph - 0.15) / 0.02); } },
        { 0.0f, 100.0f, lm::sweepIn, [] (double ph) { return ph; } },
        { 0.0f, 0.0f, lm::sweepIn, [] (double) { return 1.0; } },
        { 0.0f, 50.0f, lm::sweepOut, [] (double ph) { return 1.0 - 0.5 * ph; } },
    };
    for (const auto& k : cases)
    {
        ChopRig rig;
        rig.straight();
        rig.snap[P::chopGrid] = 1.0f;   // 12000-sample steps
        rig.snap[P::chopGate] = k.gate;
        rig.snap[P::chopDepth] = k.depth;
        ChopRig::setTable (rig.sweeps, k.sweep);
        std::vector<int> steps;
        // A constant input makes slice position and order irrelevant, so the output shows nothing
        // but the level of the step.
        const auto out = rig.run (std::vector<float> (96000 * 2, 0.5f), &steps);

        for (int start : stepStarts (steps))
        {
            // Drops the first bar, which has no full capture, and a last step that runs past the
            // end of the render.
            if (start < 96000 + 10 || start + 12000 > (int) out.size())
                continue;
            for (int pos = 200; pos < 12000 - 200; pos += 13)
            {
                const double expected = std::tanh (0.5 * k.level ((pos + 0.5) / 12000.0));
                // The gate closes within 240 samples, so a step boundary that is off by one sample
                // changes the output by about 0.002, less than the tolerance.
                ASSERT_NEAR (out[(size_t) (start + pos)].l, expected, 5.0e-3) << k.gate << " " << k.sweep << " " << pos;
            }
        }
    }
}

TEST (ChopVoice, RepeatPlaysTheFirstHalfOfTheSliceTwice)
{
    ChopRig rig;
    rig.straight();
    rig.snap[P::chopRepeat] = 100.0f;
    rig.snap[P::chopGrid] = 1.0f;
    const auto in = slowSignal (96000 * 3, 48000.0);
    std::vector<int> steps;
    const auto out = rig.run (in, &steps);
    int checked = 0;
    for (int start : stepStarts (steps))
    {
        if (start < 96000 + 10 || start + 12000 > (int) out.size())
            continue;
        // The slice restarts in the middle of the step, after 6000 samples. Both halves fade at
        // their ends, so the output passes near 0 there.
        EXPECT_LT (std::abs (out[(size_t) (start + 6000)].l), 0.01f);   // each half has its own edges
        for (int k = 200; k < 6000 - 200; ++k)
        {
            ASSERT_NEAR (out[(size_t) (start + 6000 + k)].l, out[(size_t) (start + k)].l, 1.0e-4f) << k;
            ++checked;
        }
    }
    // Each step adds 5600 comparisons, so at least nine steps have to be checked.
    EXPECT_GT (checked, 50000);
}

TEST (ChopVoice, DragPlaysTheSliceAtHalfSpeed)
{
    ChopRig plain, dragged;
    for (auto* rig : { &plain, &dragged })
    {
        rig->straight();
        rig->snap[P::chopGrid] = 1.0f;
    }
    dragged.snap[P::chopBlend] = 100.0f;   // the DRAG corner: every step drags
    dragged.snap[P::chopTexture] = 15.0f;
    dragged.snap[P::chopSpray] = 0.0f;

    const auto in = slowSignal (96000 * 3, 48000.0);
    // The steps of the plain rig serve for both: the two clocks start together and run with the
    // same tempo and grid.
    std::vector<int> steps;
    const auto a = plain.run (in, &steps);
    const auto b = dragged.run (in);
    EXPECT_TRUE (dragged.engine.latchedStep().drag);
    for (int start : stepStarts (steps))
    {
        if (start < 96000 + 10 || start + 12000 > (int) a.size())
            continue;
        // At half speed the sample at 2k into the dragged step is the one at k into the plain
        // step. With k below 5800 this stays inside the step, and only the first half of the slice
        // is heard.
        for (int k = 200; k < 6000 - 200; k += 3)
            ASSERT_NEAR (b[(size_t) (start + 2 * k)].l, a[(size_t) (start + k)].l, 2.0e-4f) << k;
    }
}

TEST (ChopVoice, RatchetRestartsTheSliceAtItsCuts)
{
    ChopRig rig;
    rig.straight();
    rig.snap[P::chopGrid] = 1.0f;
    rig.snap[P::chopBlend] = 70.0f;   // the RATCHET corner at 0.7: four segments
    rig.snap[P::chopTexture] = 80.0f;
    rig.snap[P::chopSpray] = 0.0f;
    const auto in = slowSignal (96000 * 3, 48000.0);
    std::vector<int> steps;
    const auto out = rig.run (in, &steps);

    // Seed and knobs do not change during the render, so the pattern at its end is the one all
    // steps were latched from.
    const auto pattern = rig.engine.currentPattern();
    const auto fx = lm::chopEffectWeights (80.0f, 0.0f, 70.0f);
    int ratcheted = 0, plain = 0;
    for (int start : stepStarts (steps))
    {
        if (start < 96000 + 10 || start + 12000 > (int) out.size())
            continue;
        const int step = steps[(size_t) start];
        // Repeats the choice of the engine with the same pattern and weights. At weight 0.7 some
        // steps ratchet and others do not, and the flag says which behaviour to expect.
        const bool ratchet = lm::latchChopStep (pattern, fx, step, -1, 1.0f).ratchet;
        const float head = out[(size_t) (start + 300)].l;
        // Each cut halves what is left of the step: segments of 6000, 3000, 1500 and 1500 samples.
        // Reading 300 samples after a cut avoids its fade; a restarted slice must then repeat the
        // value found 300 samples after the step start.
        for (double cut : { 0.5, 0.75, 0.875 })
        {
            const float again = out[(size_t) (start + (int) (cut * 12000) + 300)].l;
            if (ratchet)
                EXPECT_NEAR (again, head, 2.0e-4f) << step << " " << cut;
            else
                EXPECT_GT (std::abs (again - head), 1.0e-3f) << step << " " << cut;
        }
        (ratchet ? ratcheted : plain)++;
    }
    // Both kinds must occur, otherwise one branch above would never have been tested.
    EXPECT_GT (ratcheted, 0);
    EXPECT_GT (plain, 0);
}

TEST (ChopVoice, GrainStepPlaysAnOctaveUp)
{
    ChopRig rig;
    rig.straight();
    rig.snap[P::chopGrid] = 1.0f;
    std::array<int, 32> modes;
    modes.fill (lm::grainAuto);
    // AUTO with the grain knob at 0 never grains, so step 3 is the only grain step and step 2 next
    // to it serves as the reference.
    modes[3] = lm::grainUp;
    rig.grains.store (modes);

    const auto in = lmtest::sine (96000 * 3, 300.0, 48000.0, 0.2f);
    std::vector<int> steps;
    const auto out = rig.run (in, &steps);
    EXPECT_FALSE (rig.engine.currentPattern().grain[2]);
    EXPECT_TRUE (rig.engine.currentPattern().grain[3]);

    // Octave-up power against the fundamental, in the straight step 2 and the grain step 3.
    std::array<double, 2> ratio { -1.0, -1.0 };
    for (int start : stepStarts (steps))
    {
        if (start < 96000 + 10 || start + 12000 > (int) out.size())
            continue;
        const int step = steps[(size_t) start];
        if (step != 2 && step != 3)
            continue;
        // 600 Hz is the octave above the 300 Hz input. The soft clip is an odd function and adds
        // only odd harmonics such as 900 Hz, so power at 600 Hz has to come from the grains.
        const double up = powerAt (out, start + 500, start + 11500, 600.0, 48000.0);
        const double base = powerAt (out, start + 500, start + 11500, 300.0, 48000.0);
        ratio[(size_t) (step - 2)] = up / base;
    }
    ASSERT_GE (ratio[0], 0.0);
    ASSERT_GE (ratio[1], 0.0);
    EXPECT_LT (ratio[0], 1.0e-3);
    EXPECT_GT (ratio[1], 0.01);
    EXPECT_GT (ratio[1], 30.0 * ratio[0]);
}

TEST (ChopVoice, BlendZeroIgnoresThePad)
{
    ChopRig a, b;
    for (auto* rig : { &a, &b })
    {
        rig->snap[P::chopBlend] = 0.0f;
        rig->snap[P::chopGrid] = 3.0f;
    }
    // Opposite corners of the pad, DRAG and WAH. At blend 0 neither may leave a trace, so the two
    // renders are compared for exact equality and not within a tolerance.
    a.snap[P::chopTexture] = 15.0f;
    a.snap[P::chopSpray] = 0.0f;
    b.snap[P::chopTexture] = 80.0f;
    b.snap[P::chopSpray] = 100.0f;
    const auto in = slowSignal (96000 * 2, 48000.0);
    const auto x = a.run (in);
    const auto y = b.run (in);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (x[i].l, y[i].l) << i;
}

TEST (ChopVoice, GhostEchoesRingOnThroughSilentSteps)
{
    ChopRig rig;
    rig.straight();
    rig.snap[P::chopGrid] = 1.0f;
    rig.snap[P::chopBlend] = 100.0f;   // the GHOST corner
    rig.snap[P::chopTexture] = 15.0f;
    rig.snap[P::chopSpray] = 100.0f;
    const auto in = lmtest::sine (96000 * 2, 200.0, 48000.0, 0.3f);
    // Two bars fill the echo line. The output is not needed, as the engine keeps its state for the
    // next run.
    rig.run (in);

    // Now nothing sounds: what is heard is the echo line alone, dying away.
    rig.snap[P::chopDensity] = 0.0f;
    const auto out = rig.run (std::vector<float> (48000, 0.0f));
    // The step under way when the density fell still sounds (it latched its
    // flags); from the second step change on, only the echoes are left.
    float ringing = 0.0f, late = 0.0f;
    // Half a second in, two steps after the change of density. The second window covers the last
    // 0.1 s of the render, and its peak must be below a tenth of this one.
    for (int i = 24000; i < 28800; ++i)
        ringing = std::max (ringing, std::abs (out[(size_t) i].l));
    for (int i = 43200; i < 48000; ++i)
        late = std::max (late, std::abs (out[(size_t) i].l));
    EXPECT_GT (ringing, 1.0e-4f);
    EXPECT_LT (late, ringing * 0.1f);
}

//==============================================================================
TEST (ChopLoopBuffer, ACaptureOfTheWholeHistorySurvivesItsOverwriting)
{
    lm::MoodHistory history;
    history.allocate (8192);
    lm::ChopLoopBuffer loop;
    loop.allocate (8192);
    // Each frame holds its own index, negated on the right, so a value read back tells which frame
    // it came from.
    for (int i = 0; i < 5000; ++i)
        history.write ({ (float) i, -(float) i });

    loop.capture (history, 8192);   // frames 5000 − 8192 .. 4999: the oldest are still zero
    for (int i = 0; i < 3 * 8192; ++i)
    {
        // The copy advances before the write. The capture spans the whole history, so each write
        // replaces the oldest frame still in it, and that frame must already be in the loop.
        loop.advanceCopy (history);
        history.write ({ 1.0e6f, 1.0e6f });
        // 37 and 8190 have no common factor, so the probe visits every position from 0 to 8189 in
        // scattered order, both while the copy runs and after it. Position 3192 is the first
        // written frame: probe 3200 has to read 8.
        const int probe = (i * 37) % 8190;
        const float expected = probe < 3192 ? 0.0f : (float) (probe - 3192);
        ASSERT_EQ (loop.read (history, probe).l, expected) << i;
    }
    EXPECT_FALSE (loop.copying());
    // With the copy finished, the loop itself must hold the frames, although the history now
    // contains nothing but 1.0e6.
    for (int j = 3192; j < 8192; ++j)
        ASSERT_EQ (loop.get (0, j), (float) (j - 3192));
    EXPECT_EQ (loop.read (history, -5.0).r, 0.0f);
    EXPECT_EQ (loop.read (history, 1.0e9).l, 4999.0f - 1.0f);   // clamped to length − 2
}
