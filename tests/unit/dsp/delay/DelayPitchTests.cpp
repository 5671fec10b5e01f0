#include <gtest/gtest.h>

#include "dsp/delay/PitchBend.h"
#include "dsp/delay/PVShifter.h"
#include "dsp/delay/PitchStageRun.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

// The pilot driven block by block, noting when each bend starts.
struct PilotRun
{
    explicit PilotRun (lm::PitchBendSettings s, int64_t seed = 3) : settings (s) { pilot.random.setSeed (seed); }

    // Runs `seconds` of blocks of `blockSamples`; the host is stopped unless
    // `hostPosition` is given a value per block.
    void run (double seconds, int blockSamples = 480)
    {
        const int blocks = (int) std::lround (seconds * kRate / blockSamples);
        for (int b = 0; b < blocks; ++b)
        {
            const bool wasBending = pilot.bending;
            const float previousElapsed = pilot.elapsed;
            const int64_t previousStep = gridStep();
            pilot.runBlock (settings, tempo, false, 0.0, blockSamples, kRate);

            const bool started = pilot.bending && (! wasBending || pilot.elapsed < previousElapsed);
            if (! wasBending && gridStep() != previousStep)
                ++eligibleSteps;
            if (started)
            {
                starts.push_back (time);
                targets.push_back (pilot.targetSemitones);
            }
            time += blockSamples / kRate;
        }
    }

    int64_t gridStep() const
    {
        const double stepBeats = std::max (0.25, 2.0 - 1.75 * (double) settings.rate);
        return (int64_t) std::floor (pilot.beatPosition / stepBeats);
    }

    lm::PitchBendSettings settings;
    lm::PitchBendPilot pilot;
    double tempo = 120.0, time = 0.0;
    std::vector<double> starts;
    std::vector<float> targets;
    int eligibleSteps = 0;
};

lm::PitchBendSettings settingsFor (float pilot, float rate, float range = 0.5f, float gravity = 100.0f)
{
    lm::PitchBendSettings s;
    s.on = true;
    s.pilot = pilot;
    s.rate = rate;
    s.range = range;
    s.gravity = gravity;
    return s;
}

// Feeds a shifter per its protocol and returns its output.
std::vector<float> shift (lm::PVShifter& pv, const std::vector<float>& in, float ratio)
{
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        pv.pushSample (in[i], out[i], [ratio] { return ratio; });
    return out;
}

std::vector<float> sine (int n, double hz, float amplitude = 0.5f)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (kTwoPi * hz * i / kRate);
    return v;
}

// Hann-windowed copy of x[from .. from + n).
std::vector<double> windowed (const std::vector<float>& x, size_t from, size_t n)
{
    std::vector<double> y (n);
    for (size_t i = 0; i < n; ++i)
        y[i] = (0.5 - 0.5 * std::cos (kTwoPi * (double) i / (double) n)) * x[from + i];
    return y;
}

// Goertzel magnitude of a windowed segment at hz.
double magnitudeAt (const std::vector<double>& y, double hz)
{
    const double w = kTwoPi * hz / kRate, c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (double v : y)
    {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - c * s1 * s2));
}

double dominantFrequency (const std::vector<float>& x, size_t from, size_t n, double lo, double hi)
{
    const auto y = windowed (x, from, n);
    double best = lo, bestMag = -1.0;
    for (double f = lo; f <= hi; f += 2.0)
        if (const double m = magnitudeAt (y, f); m > bestMag)
            bestMag = m, best = f;
    const double centre = best;
    for (double f = centre - 2.0; f <= centre + 2.0; f += 0.05)
        if (const double m = magnitudeAt (y, f); m > bestMag)
            bestMag = m, best = f;
    return best;
}

double rmsOf (const std::vector<float>& x, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += (double) x[i] * x[i];
    return std::sqrt (s / (double) (to - from));
}
}

//==============================================================================
TEST (DelayPitchPilot, SyncGridStartsBendsAndSwallowsTriggersInsideOne)
{
    // Rate 0: a trigger every 2 beats (1 s at 120 BPM); a bend (glide + 1 s
    // + glide) outlasts a second, so every other trigger falls inside one.
    PilotRun slow (settingsFor (0.0f, 0.0f));
    slow.run (10.0);
    ASSERT_GE (slow.starts.size(), 4u);
    EXPECT_NEAR (slow.starts[0], 0.0, 1.0e-9);   // the first grid step fires at once
    for (size_t i = 2; i < slow.starts.size(); ++i)
        EXPECT_NEAR (slow.starts[i] - slow.starts[i - 1], 2.0, 0.011);

    // Rate 1: a trigger every quarter beat; the next bend starts on the first
    // grid step after the 1.06 s bend has ended.
    PilotRun fast (settingsFor (0.0f, 1.0f));
    fast.run (10.0);
    ASSERT_GE (fast.starts.size(), 8u);
    for (size_t i = 1; i < fast.starts.size(); ++i)
    {
        EXPECT_GE (fast.starts[i] - fast.starts[i - 1], 1.06 - 0.011);
        EXPECT_LE (fast.starts[i] - fast.starts[i - 1], 1.06 + 0.125 + 0.011);
    }
}

TEST (DelayPitchPilot, LooseStartsAboutFourStepsInTen)
{
    PilotRun loose (settingsFor (0.5f, 1.0f));
    loose.run (1500.0);
    ASSERT_GT (loose.eligibleSteps, 1000);
    EXPECT_NEAR ((double) loose.starts.size() / loose.eligibleSteps, 0.4, 0.04);
}

TEST (DelayPitchPilot, FreeTimingFollowsTheAccumulator)
{
    // Rate 0: the accumulator gains 0.02 per second and the first threshold
    // is 1.0, so the first bend starts after 50 s; later thresholds lie in
    // 0.3 .. 1.7 (15 .. 85 s apart).
    PilotRun free (settingsFor (0.9f, 0.0f));
    free.run (400.0);
    ASSERT_GE (free.starts.size(), 3u);
    EXPECT_NEAR (free.starts[0], 50.0, 0.05);
    for (size_t i = 1; i < free.starts.size(); ++i)
    {
        EXPECT_GE (free.starts[i] - free.starts[i - 1], 15.0 - 0.05);
        EXPECT_LE (free.starts[i] - free.starts[i - 1], 85.0 + 0.05);
    }
}

TEST (DelayPitchPilot, RangeSetsTheIntervalsAndOneBendInFourGoesDown)
{
    struct Case
    {
        float range;
        std::vector<int> intervals;
    };
    const Case cases[] = { { 0.0f, { 5 } }, { 0.2f, { 5 } }, { 0.3f, { 5, 7 } }, { 0.9f, { 5, 7 } },
                           { 1.0f, { 5, 7, 12 } } };
    for (const auto& c : cases)
    {
        PilotRun run (settingsFor (0.0f, 1.0f, c.range), 11);
        run.run (1200.0);
        ASSERT_GT (run.targets.size(), 900u);

        std::map<int, int> counts;
        int down = 0;
        for (float t : run.targets)
        {
            ++counts[(int) std::abs (t)];
            down += t < 0.0f ? 1 : 0;
        }
        EXPECT_EQ (counts.size(), c.intervals.size()) << c.range;
        for (int interval : c.intervals)
            EXPECT_NEAR ((double) counts[interval] / run.targets.size(), 1.0 / c.intervals.size(), 0.05)
                << c.range << " / " << interval;
        EXPECT_NEAR ((double) down / run.targets.size(), 0.25, 0.04) << c.range;
    }
}

TEST (DelayPitchPilot, BendGlidesInHoldsAndGlidesOut)
{
    // Gravity 0: glides of 0.24 s around a one-second hold; 1 ms blocks.
    PilotRun run (settingsFor (0.0f, 0.0f, 0.5f, 0.0f));
    std::vector<std::pair<double, float>> trace;
    for (int b = 0; b < 1600; ++b)
    {
        run.run (0.001, 48);
        trace.push_back ({ run.time, run.pilot.bendSemitones });
    }
    const float target = run.targets.at (0);
    auto at = [&] (double t) { return trace[(size_t) std::lround (t * 1000.0) - 1].second; };

    EXPECT_NEAR (at (0.12), 0.5f * target, 0.01f * std::abs (target));
    EXPECT_EQ (at (0.30), target);
    EXPECT_EQ (at (1.20), target);
    EXPECT_NEAR (at (1.36), 0.5f * target, 0.01f * std::abs (target));
    EXPECT_EQ (at (1.50), 0.0f);
    EXPECT_EQ (run.starts.size(), 1u);
}

TEST (DelayPitchPilot, BeatClockFollowsAPlayingHostAndCountsByTempoWhenStopped)
{
    lm::PitchBendPilot pilot;
    pilot.random.setSeed (5);
    const auto s = settingsFor (0.0f, 0.0f);   // SYNC, a step every 2 beats

    pilot.runBlock (s, 120.0, true, 0.0, 480, kRate);
    EXPECT_TRUE (pilot.bending);
    for (int b = 0; b < 200 && pilot.bending; ++b)
        pilot.runBlock (s, 120.0, true, 0.5, 480, kRate);   // the host sits inside step 0
    ASSERT_FALSE (pilot.bending);
    EXPECT_EQ (pilot.beatPosition, 0.5);

    // A jump of the host's position changes the step and fires at once.
    pilot.runBlock (s, 120.0, true, 10.0, 480, kRate);
    EXPECT_TRUE (pilot.bending);
    EXPECT_EQ (pilot.lastStep, 5);

    // Stopped: the clock counts on by tempo (90 BPM, 0.5 s: 0.75 beats).
    pilot.runBlock (s, 90.0, false, 0.0, 24000, kRate);
    EXPECT_DOUBLE_EQ (pilot.beatPosition, 10.75);
}

TEST (DelayPitchPilot, SwitchingOffEndsABendAtOnce)
{
    lm::PitchBendPilot pilot;
    auto s = settingsFor (0.0f, 0.5f);
    pilot.runBlock (s, 120.0, false, 0.0, 4800, kRate);
    ASSERT_TRUE (pilot.bending);
    ASSERT_NE (pilot.bendSemitones, 0.0f);

    s.on = false;
    pilot.runBlock (s, 120.0, false, 0.0, 480, kRate);
    EXPECT_FALSE (pilot.enabled);
    EXPECT_FALSE (pilot.bending);
    EXPECT_EQ (pilot.bendSemitones, 0.0f);

    // The applied bend then glides back to 0 sample by sample.
    lm::PitchStage stage;
    stage.prepare();
    stage.pitchBendSemitones = 7.0f;
    const lm::Frame w { 0.25f, -0.5f };
    const lm::Frame e = stage.process (w, false, 0.0f, 0.4f);
    EXPECT_EQ (e.l, w.l);   // pitch bend off: the echo itself, no lag
    EXPECT_EQ (e.r, w.r);
    EXPECT_FLOAT_EQ (stage.pitchBendSemitones, 7.0f * 0.994f);
}

//==============================================================================
TEST (DelayPitchShifter, RatioOneReproducesTheInput1024SamplesLater)
{
    auto pv = std::make_unique<lm::PVShifter>();
    pv->prepare();

    std::vector<float> in (20000);
    juce::Random r (9);
    for (auto& v : in)
        v = r.nextFloat() - 0.5f;
    in[12000] = 1.0f;

    const auto out = shift (*pv, in, 1.0f);
    float worst = 0.0f;
    for (size_t i = 3072; i < in.size(); ++i)
        worst = std::max (worst, std::abs (out[i] - in[i - 1024]));
    EXPECT_LT (worst, 1.0e-4f);
    // One read per sample keeps the queue at most a hop deep.
    EXPECT_EQ (pv->queuedSamples(), 256 - (int) in.size() % 256);

    // Nothing comes out for the first hop: the queue is empty until the first frame.
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ (out[i], 0.0f);
}

TEST (DelayPitchShifter, RatiosMoveTheFrequency)
{
    struct Case
    {
        float ratio;
        double inHz, outHz;
    };
    const double betweenBins = 21.5 * kRate / 1024.0;   // 1007.8 Hz, half-way between two bins
    const Case cases[] = {
        { 2.0f, 1000.0, 2000.0 },
        { 0.5f, 1000.0, 500.0 },
        { (float) std::pow (2.0, 7.0 / 12.0), betweenBins, betweenBins * std::pow (2.0, 7.0 / 12.0) },
        { (float) std::pow (2.0, -5.0 / 12.0), 600.0, 600.0 * std::pow (2.0, -5.0 / 12.0) },
    };
    for (const auto& c : cases)
    {
        auto pv = std::make_unique<lm::PVShifter>();
        pv->prepare();
        const auto out = shift (*pv, sine (32768, c.inHz), c.ratio);
        const double found = dominantFrequency (out, 8192, 16384, 100.0, 4000.0);
        EXPECT_NEAR (found, c.outHz, 2.0) << "ratio " << c.ratio;
        EXPECT_GT (rmsOf (out, 8192, 24576), 0.1);
    }
}

// The eight-lane path (where the processor has it) against the four-lane
// one: the same butterflies and bins in the same order, so the same bits,
// through ratios that go up, down, rest at 1 (pulling the phases back, as
// after a bend) and change from frame to frame.
TEST (DelayPitchShifter, WidePathGivesTheBitsOfTheFourLanePath)
{
    auto wide = std::make_unique<lm::PVShifter>();
    wide->prepare();
    if (! wide->wide)
        GTEST_SKIP() << "no eight-lane path on this processor";
    auto narrow = std::make_unique<lm::PVShifter>();
    narrow->prepare();
    narrow->wide = false;

    juce::Random r (21);
    const auto tone = sine (24576, 733.0, 0.4f);
    const float ratios[] = { 1.0f, 1.4983071f, 0.5f, 2.0f, 0.74915355f, 1.0f };
    int frame = 0;
    const auto ratio = [&]
    {
        const int f = frame++;
        return ratios[(f / 4) % 6] * (1.0f + 0.01f * (float) (f % 3));
    };
    for (size_t i = 0; i < tone.size(); ++i)
    {
        wide->phasePull = narrow->phasePull = (frame / 4) % 6 == 5 ? 0.5f : 0.0f;
        const float x = tone[i] + 0.2f * (r.nextFloat() - 0.5f);
        float a = 0.0f, b = 0.0f;
        const int before = frame;
        const float oldA = wide->pushSample (x, a, ratio);
        frame = before;
        const float oldB = narrow->pushSample (x, b, ratio);
        ASSERT_EQ (oldA, oldB);
        ASSERT_EQ (std::memcmp (&a, &b, sizeof a), 0) << "sample " << i;
    }
    EXPECT_GT (frame, 80);
}

// Two shifters run as a pair (one inverse transform for both channels) give
// what each run alone gives, up to rounding, at ratios up and down and while
// pulling phases; and the pair's eight-lane path gives the bits of its
// four-lane one.
TEST (DelayPitchShifter, PairedFramesMatchSingleFramesAndKeepTheirBitsAcrossPaths)
{
    struct Rig
    {
        std::unique_ptr<lm::PVShifter> l = std::make_unique<lm::PVShifter>(), r = std::make_unique<lm::PVShifter>();
        explicit Rig (bool narrow)
        {
            l->prepare();
            r->prepare();
            if (narrow)
                l->wide = r->wide = false;
        }
    };
    Rig single (false), paired (false), pairedNarrow (true);

    juce::Random random (44);
    const auto left = sine (24576, 441.0, 0.4f), right = sine (24576, 587.0, 0.3f);
    const float ratios[] = { 1.0f, 1.4983071f, 0.5f, 2.0f, 0.74915355f, 1.0f };
    float worst = 0.0f, loudest = 0.0f;
    int frames = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float pull = (frames / 4) % 6 == 5 ? 0.5f : 0.0f;
        const float ratio = ratios[(frames / 4) % 6];
        for (auto* rig : { &single, &paired, &pairedNarrow })
            rig->l->phasePull = rig->r->phasePull = pull;
        const float xl = left[i] + 0.1f * (random.nextFloat() - 0.5f);
        const float xr = right[i] + 0.1f * (random.nextFloat() - 0.5f);

        float sl, sr;
        single.l->pushSample (xl, sl, [ratio] { return ratio; });
        single.r->pushSample (xr, sr, [ratio] { return ratio; });

        float out[2][2], old[2][2];
        bool hop = false;
        int k = 0;
        for (auto* rig : { &paired, &pairedNarrow })
        {
            hop = rig->l->pushQueued (xl, old[k][0], out[k][0]);
            ASSERT_EQ (rig->r->pushQueued (xr, old[k][1], out[k][1]), hop);
            if (hop)
                lm::PVShifter::processFramePair (*rig->l, *rig->r, ratio);
            ++k;
        }
        frames += hop ? 1 : 0;

        ASSERT_EQ (std::memcmp (out[0], out[1], sizeof out[0]), 0) << "sample " << i;
        worst = std::max ({ worst, std::abs (out[0][0] - sl), std::abs (out[0][1] - sr) });
        loudest = std::max ({ loudest, std::abs (sl), std::abs (sr) });
    }
    EXPECT_GT (frames, 80);
    EXPECT_GT (loudest, 0.2f);
    EXPECT_LT (worst, 1.0e-5f);
}

TEST (DelayPitchShifter, DropsWhatLandsAboveTheTopBinAndStaysSilentOnSilence)
{
    auto pv = std::make_unique<lm::PVShifter>();
    pv->prepare();
    const auto in = sine (16384, 15000.0);
    const auto out = shift (*pv, in, 2.0f);   // bins above 256 would land beyond 512
    EXPECT_LT (rmsOf (out, 4096, out.size()), 0.01 * rmsOf (in, 4096, in.size()));

    auto quiet = std::make_unique<lm::PVShifter>();
    quiet->prepare();
    const auto none = shift (*quiet, std::vector<float> (8192, 0.0f), 1.5f);
    for (float v : none)
        ASSERT_EQ (v, 0.0f);
}

// Each frame's remapped bins against the rule written out plainly: a source
// k lands on bin (int) (k × ratio + 0.5); the sources of one target add their
// magnitudes from 0 in order and the last of them sets its frequency (times
// the ratio); targets beyond the top bin drop; bins nothing lands on keep no
// magnitude and their own frequency, and from the first bin above every
// target up (where the synthesis skips the sines) none holds a magnitude.
// Ratios below 1 (rows of one and two sources), near 1, above it, and one
// that is not a number (nothing lands).
TEST (DelayPitchShifter, RemapAddsTheSourcesOfEachTargetInOrder)
{
    const float ratios[] = { 0.5f, 0.5001f, 0.66741993f, 0.74915355f, 0.9999f, 1.0f, 1.0001f, 1.4983071f, 2.0f, std::nanf ("") };
    juce::Random random (11);
    for (const float ratio : ratios)
    {
        auto pv = std::make_unique<lm::PVShifter>();
        pv->prepare();
        for (int i = 0; i < 4 * lm::PVShifter::hopSize; ++i)
        {
            float shifted;
            pv->pushSample (random.nextFloat() * 2.0f - 1.0f, shifted, [ratio] { return ratio; });
            if (pv->hopCounter != 0)
                continue;

            constexpr int bins = lm::PVShifter::numBins;
            std::vector<float> magnitude (bins, 0.0f), frequency (bins);
            for (int j = 0; j < bins; ++j)
                frequency[(size_t) j] = (float) j;
            int previous = -1;
            for (int k = 0; k < bins; ++k)
            {
                const float place = (float) k * ratio + 0.5f;
                if (! (place >= 0.0f && place < (float) bins))
                    continue;
                const int j = (int) place;
                magnitude[(size_t) j] = (j == previous ? magnitude[(size_t) j] : 0.0f) + pv->anaMagnitude[k];
                frequency[(size_t) j] = pv->anaFrequency[k] * ratio;
                previous = j;
            }
            ASSERT_EQ (pv->emptyFrom, previous + 1) << "ratio " << ratio;
            for (int j = pv->emptyFrom; j < bins; ++j)
                ASSERT_EQ (pv->synMagnitude[j], 0.0f) << "ratio " << ratio << " bin " << j;
            for (int j = 0; j < bins; ++j)
            {
                ASSERT_EQ (std::memcmp (&magnitude[(size_t) j], &pv->synMagnitude[j], sizeof (float)), 0) << "ratio " << ratio << " bin " << j;
                ASSERT_EQ (std::memcmp (&frequency[(size_t) j], &pv->synFrequency[j], sizeof (float)), 0) << "ratio " << ratio << " bin " << j;
            }
        }
    }
}

//==============================================================================
namespace
{
// Drives a pitch stage with a mono input in blocks, the bend target per block
// given by `bendAt` (seconds -> semitones); returns the left output.
template <typename BendFn>
std::vector<float> runStage (lm::PitchStage& stage, const std::vector<float>& in, BendFn&& bendAt, float mix,
                             int blockSize = 240, std::vector<bool>* active = nullptr)
{
    std::vector<float> out (in.size());
    for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
    {
        const float bend = bendAt ((double) start / kRate);
        const size_t end = std::min (in.size(), start + (size_t) blockSize);
        for (size_t i = start; i < end; ++i)
        {
            out[i] = stage.process ({ in[i], in[i] }, true, bend, mix).l;
            if (active != nullptr)
                active->push_back (stage.shiftersActive());
        }
    }
    return out;
}

float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float worst = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        worst = std::max (worst, std::abs (x[i] - x[i - 1]));
    return worst;
}
}

TEST (DelayPitchStage, AtRestPlaysThePlainDelayWithoutRunningFrames)
{
    auto stage = std::make_unique<lm::PitchStage>();
    stage->prepare();
    std::vector<float> in (6000);
    juce::Random r (4);
    for (auto& v : in)
        v = r.nextFloat() - 0.5f;

    std::vector<bool> active;
    const auto out = runStage (*stage, in, [] (double) { return 0.0f; }, 0.7f, 240, &active);
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ (out[i], i < 1024 ? 0.0f : in[i - 1024]) << i;
        ASSERT_FALSE (active[i]) << i;
    }
    // Nothing was queued: no frame ran.
    EXPECT_EQ (stage->pvShifterL.queuedSamples(), 0);
}

TEST (DelayPitchStage, BendsStartAndEndWithoutAClick)
{
    // A steady sine through a rest, a bend (glide, hold, glide back) and a
    // rest again, and a second bend starting while the shifters fade out.
    struct Case
    {
        float semitones, mix;
        double secondBendAt;   // seconds
    };
    const Case cases[] = { { 7.0f, 0.408f, 3.2 }, { 7.0f, 1.0f, 3.2 }, { -12.0f, 1.0f, 2.6 }, { 5.0f, 1.0f, 2.2 } };
    const double hz = 440.0;
    const auto in = sine ((int) (4.5 * kRate), hz, 0.5f);
    for (const auto& c : cases)
    {
        auto stage = std::make_unique<lm::PitchStage>();
        stage->prepare();
        const auto bendAt = [&c] (double t)
        {
            const double glide = 0.05;
            auto shape = [glide] (double u) { return u < 0.0 ? 0.0 : u < glide ? u / glide : u < glide + 0.5 ? 1.0 : u < 2.0 * glide + 0.5 ? 1.0 - (u - glide - 0.5) / glide : 0.0; };
            return (float) (c.semitones * (shape (t - 0.5) + shape (t - c.secondBendAt)));
        };
        std::vector<bool> active;
        const auto out = runStage (*stage, in, bendAt, c.mix, 240, &active);

        for (float v : out)
            ASSERT_TRUE (std::isfinite (v));

        // The sine's own largest step, at the highest pitch it reaches.
        const double top = hz * std::pow (2.0, std::max (0.0f, c.semitones) / 12.0);
        const float ownStep = (float) (0.5 * kTwoPi * top / kRate);
        const size_t settled = 1100;   // after the first echo arrives
        EXPECT_LT (largestStep (out, settled, out.size()), 1.15f * ownStep) << c.semitones << " / " << c.mix;

        // The shifters ran for the bend and stopped in the rest after it,
        // leaving the plain delayed sine.
        const auto at = [] (double t) { return (size_t) (t * kRate); };
        EXPECT_FALSE (active[at (0.45)]);
        EXPECT_TRUE (active[at (0.8)]);
        if (c.secondBendAt > 2.5)
        {
            EXPECT_FALSE (active[at (2.4)]) << c.semitones;
            for (size_t i = at (2.4); i < at (2.45); ++i)
                ASSERT_EQ (out[i], in[i - 1024]) << i;
        }
        EXPECT_FALSE (active.back());
        EXPECT_EQ (out.back(), in[in.size() - 1 - 1024]);
    }
}

TEST (DelayPitchStage, RestartedShiftersMatchOnesThatNeverStopped)
{
    // A shifter restarted from the history when the bend starts gives what a
    // shifter running at ratio 1 all along gives, up to rounding.
    std::vector<float> in (40000);
    juce::Random r (12);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3f * (float) std::sin (kTwoPi * 300.0 * (double) i / kRate) + 0.05f * (r.nextFloat() - 0.5f);

    const auto bendAt = [] (double t) { return t >= 0.3 ? 5.0f : 0.0f; };   // starts between two frames
    auto stopping = std::make_unique<lm::PitchStage>();
    auto running = std::make_unique<lm::PitchStage>();
    running->stopAtRest = false;
    stopping->prepare();
    running->prepare();
    const auto a = runStage (*stopping, in, bendAt, 1.0f, 37);
    const auto b = runStage (*running, in, bendAt, 1.0f, 37);

    float worst = 0.0f;
    for (size_t i = 0; i < in.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    EXPECT_LT (worst, 1.0e-3f);
    EXPECT_GT (rmsOf (a, 20000, 40000), 0.1);
}

// Restarts on the eight-lane path (where the processor has it) give the bits
// of the four-lane one: two bends, each starting from stopped shifters.
TEST (DelayPitchStage, RestartsGiveTheSameBitsOnBothPaths)
{
    auto wide = std::make_unique<lm::PitchStage>();
    auto narrow = std::make_unique<lm::PitchStage>();
    wide->prepare();
    narrow->prepare();
    if (! wide->pvShifterL.wide)
        GTEST_SKIP() << "no eight-lane path on this processor";
    narrow->pvShifterL.wide = narrow->pvShifterR.wide = false;

    std::vector<float> in (48000);
    juce::Random r (5);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.3f * (float) std::sin (kTwoPi * 523.0 * (double) i / kRate) + 0.05f * (r.nextFloat() - 0.5f);
    const auto bendAt = [] (double t) { return t >= 0.05 && t < 0.1 ? 7.0f : t >= 0.6 ? -5.0f : 0.0f; };
    std::vector<bool> active;
    const auto a = runStage (*wide, in, bendAt, 1.0f, 240, &active);
    const auto b = runStage (*narrow, in, bendAt, 1.0f);

    int starts = 0;
    for (size_t i = 1; i < active.size(); ++i)
        starts += active[i] && ! active[i - 1] ? 1 : 0;
    EXPECT_EQ (starts, 2);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (std::memcmp (&a[i], &b[i], sizeof (float)), 0) << "sample " << i;
}

// The stage taken a run at a time against the same stage taken sample by
// sample: a rest, a bend gliding in, holding and gliding out, the fade to
// the delayed echo, a bend starting during that fade and one starting
// while the shifters stand stopped, with runs that end inside a hop, on a
// hop and span several, for shifters that stop at rests and ones that never
// do. Every output and the state left behind are the same bits.
TEST (DelayPitchStage, RunsGiveTheBitsOfSampleBySample)
{
    std::vector<float> inL (60000), inR (60000);
    juce::Random r (31);
    for (size_t i = 0; i < inL.size(); ++i)
    {
        inL[i] = 0.3f * (float) std::sin (kTwoPi * 330.0 * (double) i / kRate) + 0.1f * (r.nextFloat() - 0.5f);
        inR[i] = 0.2f * (float) std::sin (kTwoPi * 415.0 * (double) i / kRate) + 0.1f * (r.nextFloat() - 0.5f);
    }
    // Semitones at time t: 0, up to 7 over 0.1 s, hold, back, then -12
    // starting while the shifters fade out, back, then 5 once they stopped.
    const auto bendAt = [] (double t)
    {
        auto shape = [] (double u, double glide, double hold)
        { return u < 0.0 ? 0.0 : u < glide ? u / glide : u < glide + hold ? 1.0 : u < 2.0 * glide + hold ? 1.0 - (u - glide - hold) / glide : 0.0; };
        return (float) (7.0 * shape (t - 0.1, 0.1, 0.2) - 12.0 * shape (t - 0.67, 0.05, 0.1) + 5.0 * shape (t - 1.12, 0.02, 0.05));
    };
    struct Case
    {
        int runLength;
        bool stopAtRest;
    };
    const Case cases[] = { { 1, true }, { 37, true }, { 64, true }, { 256, true }, { 300, true }, { 64, false } };
    for (const auto& c : cases)
    {
        auto byRun = std::make_unique<lm::PitchStage>();
        auto bySample = std::make_unique<lm::PitchStage>();
        byRun->stopAtRest = bySample->stopAtRest = c.stopAtRest;
        byRun->prepare();
        bySample->prepare();
        std::vector<float> outL (inL.size()), outR (inL.size());
        int activeRuns = 0, restingRuns = 0, bendsInFade = 0;
        for (size_t start = 0; start < inL.size(); start += (size_t) c.runLength)
        {
            const int n = (int) std::min ((size_t) c.runLength, inL.size() - start);
            const float bend = bendAt ((double) start / kRate);
            const float mix = 0.6f;
            const float weight = byRun->shifterWeight;
            bendsInFade += bend != 0.0f && weight > 0.0f && weight < 1.0f ? 1 : 0;
            lm::pitchrun::process (*byRun, inL.data() + start, inR.data() + start, outL.data() + start, outR.data() + start, n,
                                   bend, mix);
            (byRun->shiftersActive() ? activeRuns : restingRuns) += 1;
            for (int k = 0; k < n; ++k)
            {
                const size_t i = start + (size_t) k;
                const lm::Frame e = bySample->process ({ inL[i], inR[i] }, true, bend, mix);
                ASSERT_EQ (std::memcmp (&e.l, &outL[i], sizeof (float)), 0) << "run " << c.runLength << ", sample " << i;
                ASSERT_EQ (std::memcmp (&e.r, &outR[i], sizeof (float)), 0) << "run " << c.runLength << ", sample " << i;
            }
            ASSERT_EQ (byRun->shifterWeight, bySample->shifterWeight) << start;
            ASSERT_EQ (byRun->pitchBendSemitones, bySample->pitchBendSemitones) << start;
            ASSERT_EQ (byRun->pvShifterL.queuedSamples(), bySample->pvShifterL.queuedSamples()) << start;
        }
        EXPECT_GT (activeRuns * c.runLength, 20000) << c.runLength;
        if (c.stopAtRest)
        {
            EXPECT_GT (restingRuns, 0) << c.runLength;
            EXPECT_GT (bendsInFade, 0) << c.runLength;
        }
        EXPECT_GT (rmsOf (outL, 6000, 20000), 0.05);
    }

    // Pitch bend off: the applied bend glides on alone, down to rest at 0.
    for (const float from : { 7.0f, -12.0f, 1.0e-19f, 0.0f })
    {
        lm::PitchStage bySample;
        bySample.prepare();
        bySample.pitchBendSemitones = from;
        float byRun = from;
        for (int run = 0; run < 400; ++run)
        {
            const float bend = run < 100 ? 5.0f : 0.0f;
            byRun = lm::pitchrun::glideFrom (byRun, bend, 64);
            for (int k = 0; k < 64; ++k)
                bySample.process ({ 0.1f, 0.1f }, false, bend, 1.0f);
            ASSERT_EQ (std::memcmp (&byRun, &bySample.pitchBendSemitones, sizeof (float)), 0) << from << ", run " << run;
        }
        EXPECT_EQ (byRun, 0.0f);
    }
}
