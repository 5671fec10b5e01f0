// The MOOD engine in MOOD mode: grain looper, wet tails, tone and decimator,
// rendered alone in the frame's call order.

#include "support/AllocationGuard.h"
#include "support/EngineHarness.h"

#include "dsp/mood/MoodEngine.h"
#include "dsp/mood/MoodMath.h"
#include "dsp/mood/MoodTails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using lm::Frame;
namespace P = lm::P;

namespace
{
constexpr double kPi = 3.141592653589793;

// One engine with its own shared tables, driven block by block.
struct MoodRig
{
    // The engine works on seed, sweeps and grains of this rig, so they are declared before it and
    // destroyed after it. The snapshot is changed after prepare, which is fine because it is only
    // read when run builds a context.
    explicit MoodRig (double rate) : engine (seed, sweeps, grains), sampleRate (rate)
    {
        std::array<int, 32> none;
        none.fill (-1);
        sweeps.store (none);
        grains.store (none);
        engine.prepare (rate);
        // Wet signal only, the tail out of the way (REVERB at amount 0 passes v).
        snap[P::moodMix] = 100.0f;
        snap[P::moodTailAmount] = 0.0f;
        snap[P::moodSpread] = 0.0f;
    }

    // Renders `left`/`right`; `perSample` (optional) sees each output sample.
    std::vector<Frame> run (const std::vector<float>& left, const std::vector<float>& right, int blockSize = 256,
                            const std::function<void (int, Frame)>& perSample = {})
    {
        // The length follows left; right must be at least as long, since both are read with the
        // same index.
        std::vector<Frame> out (left.size());
        const int total = (int) left.size();
        for (int done = 0; done < total; done += blockSize)
        {
            const int n = std::min (blockSize, total - done);
            auto ctx = lmtest::makeContext (snap, sampleRate, n, tempo, playing, position);
            engine.beginBlock (ctx);
            // Cleared at each block start because process gathers the peak over a block. After run
            // it therefore holds the value of the last block only.
            engine.blockPeak = 0.0f;
            engine.blockCoefficients (ctx);
            for (int i = 0; i < n; ++i)
            {
                engine.tick();
                const Frame y = engine.process ({ left[(size_t) (done + i)], right[(size_t) (done + i)] });
                out[(size_t) (done + i)] = y;
                // Called after process and before the next tick, so a test can look at the engine
                // as sample i left it.
                if (perSample)
                    perSample (done + i, y);
            }
            engine.endBlock (ctx);
            // Moves on after the block, as the context wants the position of the first sample in
            // it.
            if (playing)
                position += n / sampleRate * tempo / 60.0;
        }
        return out;
    }

    // Sends one signal to both sides; there is no per-sample callback in this form.
    std::vector<Frame> run (const std::vector<float>& mono, int blockSize = 256) { return run (mono, mono, blockSize); }

    std::atomic<int> seed { 0 };
    lm::SharedTable<int, 32> sweeps, grains;
    lm::MoodEngine engine;
    lm::ParamSnapshot snap = lmtest::defaultSnapshot();
    double sampleRate;
    double tempo = 120.0;
    bool playing = false;
    double position = 0.0;
};

std::vector<float> constant (int n, float v) { return std::vector<float> ((size_t) n, v); }

// Power of `x[from, to)` at frequency f (Goertzel).
double powerAt (const std::vector<Frame>& x, int from, int to, double f, double sr)
{
    // The recurrence needs just the cosine of the frequency. The result grows with the length of
    // the range, so the tests compare ratios over equal ranges.
    const double k = 2.0 * std::cos (2.0 * kPi * f / sr);
    double s1 = 0.0, s2 = 0.0;
    for (int i = from; i < to; ++i)
    {
        const double s0 = (double) x[(size_t) i].l + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}
}

//==============================================================================
TEST (MoodEngine, MixAtZeroPassesTheInputExactlyAndFreezesTheEngine)
{
    MoodRig rig (48000.0);
    rig.snap[P::moodMix] = 0.0f;
    const auto in = lmtest::sine (4800, 330.0, 48000.0);
    // 4800 samples are 0.1 s, well past the glide of 1440 samples, so the next run starts with the
    // mix at exactly 0.
    rig.run (in);   // the mix glides from its start value to 0 over 0.03 s

    // At mix 0 process hands back the input bit for bit and does not write the history, so the
    // write head must stand still during the whole second run.
    const int head = rig.engine.inputHistory().head();
    const auto out = rig.run (in);
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ (out[i].l, in[i]);
        ASSERT_EQ (out[i].r, in[i]);
    }
    EXPECT_EQ (rig.engine.inputHistory().head(), head);
    // The peak measures the wet part, and at mix 0 there is none.
    EXPECT_EQ (rig.engine.blockPeak, 0.0f);
}

TEST (MoodEngine, BypassedEngineFadesItsMixToZero)
{
    MoodRig rig (48000.0);
    rig.snap[P::bypassMood] = 1.0f;
    const auto in = lmtest::sine (4800, 330.0, 48000.0);
    rig.run (in);
    // The per-block step still runs and the smoothers still move; the mix is now 0,
    // so switching the bypass off again starts from silence (no wet jump).
    rig.snap[P::bypassMood] = 0.0f;
    // Only sample 0 is compared: from there on the mix glides up again and wet signal joins in.
    const auto out = rig.run (lmtest::sine (8, 330.0, 48000.0));
    EXPECT_NEAR (out[0].l, lmtest::sine (8, 330.0, 48000.0)[0], 1.0e-6f);
}

TEST (MoodEngine, DefaultGrainsStartEvery20msAndFillAllEightVoices)
{
    MoodRig rig (48000.0);
    rig.run (constant (4800, 0.0f));
    const auto& c = rig.engine.grainControls();
    // 960 samples are 20 ms at 48 kHz, while a grain lasts about 504 ms. Some 25 starts fall
    // within one grain, far more than the eight voices can take, so the pool stays busy.
    EXPECT_EQ (c.intervalSamples, 960);
    EXPECT_NEAR (c.grainLength, 24192, 30);    // about 504 ms
    EXPECT_FLOAT_EQ (c.ratio, 1.0f);
    EXPECT_EQ (rig.engine.decimationPeriod(), 1);

    // Once the first grains have ended, a start finds a free voice only when
    // one has ended since the last try: seven or eight voices always sound.
    int fewest = 8, most = 0;
    rig.run (constant (48000, 0.0f), constant (48000, 0.0f), 256, [&] (int i, Frame)
    {
        int active = 0;
        for (const auto& v : rig.engine.grainLooper().voices)
            active += v.active ? 1 : 0;
        // Together with the 4800 samples rendered above this is past the end of the first grains,
        // so the slow filling of the pool at the beginning does not count.
        if (i > 30000)
        {
            fewest = std::min (fewest, active);
            most = std::max (most, active);
        }
    });
    EXPECT_EQ (most, 8);
    EXPECT_EQ (fewest, 7);
    for (const auto& v : rig.engine.grainLooper().voices)
    {
        // Compared exactly: at default settings the detune must vanish completely, not just be
        // small.
        EXPECT_EQ (v.rate, 1.0);
        EXPECT_FALSE (v.reversed);
    }
}

TEST (MoodEngine, GrainPeriodAndLengthInTheRenderedSignal)
{
    // Synced clock at 100 picks "1/32": at 60 bpm that is 125 ms between grains.
    for (double rate : { 44100.0, 48000.0 })
    {
        // Grains of 40 ms that start 125 ms apart leave gaps of 85 ms, so each one can be found in
        // the output. With the default length they would overlap.
        MoodRig rig (rate);
        rig.tempo = 60.0;
        rig.snap[P::moodClockSync] = 1.0f;
        // 160^0.40972 is 8, and 5 × 8 ms = 40 ms.
        rig.snap[P::moodLength] = 40.972f;   // 5 × 160^x ms = 40 ms
        const int total = (int) (3.0 * rate);
        const auto out = rig.run (constant (total, 0.5f));

        std::vector<int> onsets, lengths;
        bool on = true;   // a grain under way when the scan begins is not counted
        int onsetAt = 0;
        for (int i = (int) rate; i < total; ++i)   // after the history has filled
        {
            // A constant input gives an output that is nonzero exactly while an envelope is open,
            // so a tiny threshold tells sound from silence.
            const bool sounding = std::abs (out[(size_t) i].l) > 1.0e-12f;
            if (sounding && ! on)
            {
                onsets.push_back (i);
                onsetAt = i;
            }
            // onsetAt stays 0 until a start has been seen, so the end of a grain whose beginning
            // was missed adds no length.
            if (! sounding && on && onsetAt > 0)
                lengths.push_back (i - onsetAt);
            on = sounding;
        }
        ASSERT_GE (onsets.size(), 3u) << rate;
        // Cut to whole samples: at 44.1 kHz 5512.5 becomes 5512, and the distance between onsets
        // must match this exactly.
        const int interval = (int) (0.125 * rate);
        for (size_t k = 1; k < onsets.size(); ++k)
            EXPECT_EQ (onsets[k] - onsets[k - 1], interval) << rate;
        // The envelope is 0 on a grain's first sample only.
        for (int len : lengths)
            EXPECT_NEAR (len, 0.040 * rate - 1.0, 2.0) << rate;
    }
}

TEST (MoodEngine, GrainClockLaws)
{
    struct Case
    {
        float clock;
        bool sync;
        double tempo;
        int interval;
        int decimation;
    };
    // Synced times come from the beat: three quarters of 500 ms is 375 ms or 18000 samples, and a
    // bar at 30 bpm is 4 × 2 s, held at the limit of 2 s. The decimation belongs to the knob and
    // not to the time: 50 gives 16 at either tempo, and 0 gives 32 with and without sync.
    const Case cases[] = {
        { 100.0f, false, 120.0, 960, 1 },      // 20 ms
        { 0.0f, false, 120.0, 96000, 32 },     // 2 s, held in steps of 32
        { 50.0f, true, 120.0, 18000, 16 },     // "1/8d" at 120 bpm: 375 ms
        { 50.0f, true, 10.0, 18000, 16 },      // below 20 bpm counts as 500 ms per beat
        { 0.0f, true, 30.0, 96000, 32 },       // "1/1" at 30 bpm is 8 s, clamped to 2 s
    };
    for (const auto& k : cases)
    {
        MoodRig rig (48000.0);
        rig.tempo = k.tempo;
        rig.snap[P::moodClock] = k.clock;
        rig.snap[P::moodClockSync] = k.sync ? 1.0f : 0.0f;
        // 0.1 s of silence is enough, as the test reads control values and not the sound.
        rig.run (constant (4800, 0.0f));
        EXPECT_EQ (rig.engine.grainControls().intervalSamples, k.interval) << k.clock << " " << k.tempo;
        EXPECT_EQ (rig.engine.decimationPeriod(), k.decimation) << k.clock;
    }
}

TEST (MoodEngine, ClockAtZeroHoldsTheOutputInStepsOf32)
{
    MoodRig rig (48000.0);
    rig.snap[P::moodClock] = 0.0f;
    // Four seconds, because grains start only every 2 s at this clock setting.
    const auto out = rig.run (lmtest::sine (192000, 220.0, 48000.0));
    int residue = -1, changes = 0;
    // The output may change only when the hold takes a new sample. Where in the 32-sample cycle
    // this happens is not fixed in advance: the first change sets the residue and all later ones
    // must share it.
    for (int i = 4800; i < 192000; ++i)
        if (out[(size_t) i].l != out[(size_t) i - 1].l)
        {
            ++changes;
            if (residue < 0)
                residue = i % 32;
            ASSERT_EQ (i % 32, residue) << i;
        }
    // Without this, an output that never changes would pass as well. A change at each hold would
    // give 5850.
    EXPECT_GT (changes, 100);
}

TEST (MoodEngine, DirectionDecidesReversedGrains)
{
    for (float direction : { 0.0f, 100.0f })
    {
        MoodRig rig (48000.0);
        rig.snap[P::moodDirection] = direction;
        rig.run (constant (24000, 0.1f));
        for (const auto& v : rig.engine.grainLooper().voices)
        {
            // An idle voice keeps whatever its last grain left, so only sounding voices are
            // judged.
            if (v.active)
            {
                EXPECT_EQ (v.reversed, direction == 0.0f);
            }
        }
    }
}

TEST (MoodEngine, ModifyExtremesPlayAnOctaveDownAndUpWithSmallDetune)
{
    for (float modify : { 0.0f, 100.0f })
    {
        MoodRig rig (48000.0);
        rig.snap[P::moodModify] = modify;
        rig.run (constant (48000, 0.1f));
        // One octave down or up is a factor of 0.5 or 2 in playback speed.
        const double ratio = modify == 0.0f ? 0.5 : 2.0;
        // The increment is in cycles per sample, so times the sample rate it is the LFO frequency,
        // 0.55 Hz.
        EXPECT_NEAR (rig.engine.grainControls().lfoIncrement * 48000.0, 0.55, 1.0e-6);
        int seen = 0;
        for (const auto& v : rig.engine.grainLooper().voices)
            if (v.active)
            {
                ++seen;
                EXPECT_NEAR (v.rate, ratio, 0.025 + 1.0e-6) << modify;   // ±(0.5 × |d| × 0.05)
            }
        // Shows that the loop met at least one sounding grain.
        EXPECT_GT (seen, 0);
    }
}

TEST (MoodEngine, LongFastGrainsAreCappedAndStayBehindTheWriteHead)
{
    MoodRig rig (48000.0);
    // The longest grains, 5 × 160 ms = 800 ms or 38400 samples, read at double speed, use up the
    // most history.
    rig.snap[P::moodLength] = 100.0f;
    rig.snap[P::moodModify] = 100.0f;
    rig.run (constant (48000, 0.0f));
    const auto& c = rig.engine.grainControls();
    EXPECT_EQ (c.grainLength, 38400);
    EXPECT_FLOAT_EQ (c.maxRate, 2.0f);
    // A grain at rate 2 needs 77312 frames and starts 77312 to 77824 frames
    // behind the write head, wherever the LFO stands.
    const int size = rig.engine.historyFrames();
    const int head = rig.engine.inputHistory().head();
    int capped = 0;
    for (const auto& v : rig.engine.grainLooper().voices)
    {
        if (! v.active)
            continue;
        EXPECT_LE (v.rate, 2.0);
        // The detune moves a rate around 2, and rates above it are cut to exactly 2. An exact
        // comparison therefore picks out the capped grains. They read 2 × 38400 = 76800 frames,
        // and with a margin of 512 that makes the 77312 below.
        if (v.rate == 2.0)
        {
            ++capped;
            // The write head has moved one frame per sample since the grain began, so going back
            // by its age gives the head at that moment.
            const int headAtStart = head - (int) v.age + 1;
            // The remainder is negative when the head has wrapped and the start has not: with head
            // 1000, start 115500 and size 192000 it is -114500, and adding the size gives 77500
            // frames behind.
            const int behind = ((headAtStart - v.start) % size + size) % size;
            EXPECT_GE (behind, 77312);
            EXPECT_LE (behind, 77824);
        }
    }
    // Makes sure at least one grain reached the cap, as the checks on the distance run only for
    // those.
    EXPECT_GT (capped, 0);
}

// At every rate the default grains keep their pitch and their length in time.
TEST (MoodEngine, DefaultSoundIsTheSameAtEverySampleRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 176400.0, 192000.0 })
    {
        MoodRig rig (rate);
        // All sizes are times and scale with the rate: 4 s of history and 2 s for the longest
        // grain. The reach of 1.6 s matches the longest setting of 0.8 s played at double speed.
        EXPECT_EQ (rig.engine.historyFrames(), (int) (4.0 * rate));
        EXPECT_EQ (rig.engine.grainLooper().longestGrain(), (int) (2.0 * rate));
        EXPECT_FLOAT_EQ (rig.engine.grainLooper().reach(), (float) (1.6 * rate));

        const int total = (int) (2.0 * rate);
        const auto out = rig.run (lmtest::sine (total, 441.0, rate, 0.3f), lmtest::sine (total, 441.0, rate, 0.3f), 512);
        for (const auto& v : rig.engine.grainLooper().voices)
        {
            if (v.active)
            {
                EXPECT_EQ (v.rate, 1.0) << rate;
            }
        }
        EXPECT_NEAR (rig.engine.grainControls().grainLength, 0.504 * rate, 0.002 * rate) << rate;

        // Begins after 1.2 s, when grains of about half a second have long overlapped, and covers
        // 0.8 s at every rate.
        const int from = (int) (1.2 * rate), to = total;
        const double atPitch = powerAt (out, from, to, 441.0, rate);
        // Three semitones down is a factor of 0.841, about 371 Hz. Grains played too slowly would
        // put power there; the comparison over the same range needs no absolute level.
        const double flat = powerAt (out, from, to, 441.0 * std::pow (2.0, -3.0 / 12.0), rate);
        EXPECT_GT (atPitch, 1000.0 * flat) << rate;
    }
}

TEST (MoodEngine, ToneFilterDarkensOnlyInMoodMode)
{
    MoodRig bright (48000.0), dark (48000.0);
    dark.snap[P::moodTone] = 0.0f;   // 400 Hz one-pole
    // 5 kHz lies 12.5 times above the corner of 400 Hz. A one-pole filter leaves about 1 / (1 +
    // 12.5²) = 0.6 % of the power there, below the 2 % allowed.
    const auto in = lmtest::sine (96000, 5000.0, 48000.0, 0.3f);
    const auto a = bright.run (in);
    const auto b = dark.run (in);
    // Only the second half is measured, once mix and grains have settled.
    const double pa = powerAt (a, 48000, 96000, 5000.0, 48000.0);
    const double pb = powerAt (b, 48000, 96000, 5000.0, 48000.0);
    EXPECT_LT (pb, pa * 0.02);
}

TEST (MoodEngine, ModeSwitchLeavesMoodGrainsWhereTheyWere)
{
    MoodRig rig (48000.0);
    rig.run (constant (12000, 0.2f));
    std::array<double, 8> ages {};
    // The ages serve as a fingerprint of the voices. They grow with every sample in MOOD mode, so
    // equal values after 9600 samples of CHOP prove that the grain looper was not run.
    for (size_t i = 0; i < 8; ++i)
        ages[i] = rig.engine.grainLooper().voices[i].age;

    rig.snap[P::moodMode] = 1.0f;
    rig.run (constant (9600, 0.2f));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (rig.engine.grainLooper().voices[i].age, ages[i]);
    EXPECT_GT (rig.engine.published.moodLoopLength.load(), 0);

    rig.snap[P::moodMode] = 0.0f;
    // Exactly one sample, so a grain that goes on has aged by exactly 1. A restarted grain would
    // show another age.
    rig.run (constant (1, 0.2f), constant (1, 0.2f), 1);
    EXPECT_EQ (rig.engine.published.moodLoopLength.load(), 0);
    int advanced = 0;
    for (size_t i = 0; i < 8; ++i)
        advanced += rig.engine.grainLooper().voices[i].age == ages[i] + 1.0 ? 1 : 0;
    // Idle voices do not age and a grain may end on this very sample, so the test asks for at
    // least one that went on.
    EXPECT_GT (advanced, 0);
}

TEST (MoodEngine, LevelIsTheWetPartOfTheOutput)
{
    MoodRig rig (48000.0);
    rig.snap[P::moodMix] = 50.0f;
    const auto in = lmtest::sine (48000, 220.0, 48000.0, 0.5f);
    rig.run (in);
    EXPECT_GT (rig.engine.blockPeak, 0.0f);
    // The bound is the mix alone: tanh stays below 1, and half of that stays below 0.5.
    EXPECT_LE (rig.engine.blockPeak, 0.5f);   // |tanh| < 1, times the mix
}

//==============================================================================
// The wet tails, driven directly.

namespace
{
lm::MoodTailControls tailControls (lm::MoodWetMode mode, float T, float A, double sr = 48000.0, bool sync = false,
                                   double msPerBeat = 500.0)
{
    // Mode, width and damping are set before updateMoodTailControls derives the delay lengths from
    // T and A. Width 1 leaves the stereo image as it is, and damping 0 puts the filter at 20 kHz.
    lm::MoodTailControls c;
    c.mode = mode;
    c.width = 1.0f;
    c.dampCoefficient = lm::moodTailDampCoefficient (0.0f, sr);
    lm::updateMoodTailControls (c, T, A, sr, sync, msPerBeat);
    return c;
}
}

TEST (MoodTails, DelayTimesAndClamps)
{
    struct Case
    {
        double sr;
        float T;
        bool sync;
        int samples;
    };
    // The time runs from 10 ms to 2 s. At 48 kHz the 2 s would be 96000 samples, but the limit is
    // 95998; at 96 kHz it is twice that, so the longest echo lasts equally long at both rates.
    const Case cases[] = {
        { 48000.0, 0.0f, false, 480 },     // 10 ms
        { 48000.0, 1.0f, false, 95998 },   // 2 s does not fit: clamped
        { 96000.0, 1.0f, false, 191996 },  // the clamp keeps its time at every rate
        { 48000.0, 0.5f, true, 18000 },    // "1/8d" at 120 bpm: 375 ms
        { 48000.0, 1.0f, true, 95998 },    // "1/1" is 2 s
    };
    for (const auto& k : cases)
        EXPECT_EQ (tailControls (lm::MoodWetMode::delay, k.T, 0.5f, k.sr, k.sync).delaySamples, k.samples)
            << k.sr << " " << k.T;
}

TEST (MoodTails, DelayEchoesAtItsTimeAndAtAmountZeroIsSilent)
{
    const auto c = tailControls (lm::MoodWetMode::delay, 0.0f, 0.5f);   // 480 samples, feedback 0.49
    lm::MoodTails tails;
    std::vector<Frame> out;
    // An impulse of 0.8 at sample 0 and silence after it, so each echo stands alone and its level
    // can be read directly.
    for (int i = 0; i < 2000; ++i)
        out.push_back (tails.process ({ i == 0 ? 0.8f : 0.0f, i == 0 ? 0.8f : 0.0f }, c));
    EXPECT_FLOAT_EQ (out[0].l, 0.4f);   // v × (1 − A)
    // The dry part is 0.8 × (1 - 0.5) = 0.4. The first echo is 0.8 × 0.5 = 0.4 too and has not
    // passed the feedback yet.
    EXPECT_NEAR (out[480].l, 0.4f, 1.0e-6f);
    // The second echo went once through the feedback and the 20 kHz damp filter.
    const double damp = 1.0 - std::exp (-2.0 * kPi * 20000.0 / 48000.0);
    // The damping factor is 1 - exp (-2.618) = 0.927, so the second echo is 0.4 × 0.49 × 0.927 =
    // 0.182. Only the first sample of the filter response is checked here.
    EXPECT_NEAR (out[960].l, 0.4 * 0.49 * damp, 1.0e-5);
    EXPECT_EQ (out[100].l, 0.0f);

    lm::MoodTails silent;
    // At amount 0 the output equals the input exactly, and the impulse that went in on the left
    // must not come back 480 samples later.
    const auto mute = tailControls (lm::MoodWetMode::delay, 0.0f, 0.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const Frame v { i == 0 ? 1.0f : 0.0f, 0.25f };
        const Frame u = silent.process (v, mute);
        ASSERT_EQ (u.l, v.l);
        ASSERT_EQ (u.r, v.r);
    }
}

TEST (MoodTails, DelayFeedbackNeverRunsAway)
{
    const auto c = tailControls (lm::MoodWetMode::delay, 0.0f, 1.0f);
    lm::MoodTails tails;
    float peak = 0.0f;
    for (int i = 0; i < 200000; ++i)
    {
        // A constant input is the hardest case, as every echo adds to the last with the same sign.
        // A linear loop with gain g would climb towards 1 / (1 - g), which is 10 for a gain of
        // 0.9; the bound of 1.4 is far below that.
        const Frame u = tails.process ({ 1.0f, -1.0f }, c);
        peak = std::max (peak, std::abs (u.l));
        ASSERT_TRUE (std::isfinite (u.l) && std::isfinite (u.r));
    }
    EXPECT_LE (peak, 1.4f);
}

TEST (MoodTails, PitchHoldIsAConstantDelayOfHalfAChunk)
{
    auto c = tailControls (lm::MoodWetMode::pitch, 0.5f, 0.5f);
    // The time enters squared: 20 + 980 × 0.5² = 265 ms, about 12720 samples at 48 kHz.
    const int C = c.pitchChunk;
    EXPECT_EQ (C, (int) ((20.0f + 980.0f * 0.25f) * 0.001 * 48000.0));
    lm::MoodTails tails;
    std::vector<float> in, out;
    for (int i = 0; i < 3 * C; ++i)
    {
        const float x = (float) std::sin (0.01 * i);
        in.push_back (x);
        out.push_back (tails.process ({ x, x }, c).l);
    }
    // u = 0.3 v + 0.7 p, p the window C − C/2 frames behind the newest one.
    const int lag = C - C / 2 - 1;
    // The first two chunks are left out, as the window still contains the silence from before the
    // start. For a chunk of 12720 the lag is 6359 samples.
    for (int i = 2 * C; i < 3 * C; ++i)
        ASSERT_NEAR (out[(size_t) i], 0.3f * in[(size_t) i] + 0.7f * in[(size_t) (i - lag)], 1.0e-5f) << i;
}

TEST (MoodTails, PitchTopZonePlaysTwoAndAHalfTimesFaster)
{
    auto c = tailControls (lm::MoodWetMode::pitch, 1.0f, 0.95f);
    EXPECT_EQ (c.pitchChunk, 24000);
    // The read point gains 1.5 frames per sample on top of the normal pace of 1, so the pitch
    // rises to 2.5 times the input.
    EXPECT_EQ (c.pitchStep, 1.5);
    lm::MoodTails tails;
    const double f = 200.0;
    std::vector<Frame> wet;
    for (int i = 0; i < 96000; ++i)
    {
        const float x = (float) std::sin (2.0 * kPi * f * i / 48000.0);
        const Frame u = tails.process ({ x, x }, c);
        // Takes the dry share of 0.3 out and scales the rest by 0.7, which leaves the shifted
        // signal alone. Otherwise the dry 200 Hz would dominate the comparison below.
        wet.push_back ({ (u.l - 0.3f * x) / 0.7f, 0.0f });
    }
    // The second half, one second of sound, is searched at 500 Hz and at the 200 Hz of the input.
    const double up = powerAt (wet, 48000, 96000, 2.5 * f, 48000.0);
    const double same = powerAt (wet, 48000, 96000, f, 48000.0);
    EXPECT_GT (up, 20.0 * same);
}

TEST (MoodTails, ShortestPitchChunkIsFadedThroughout)
{
    auto c = tailControls (lm::MoodWetMode::pitch, 0.0f, 0.95f, 1000.0);   // 20 ms at 1 kHz: clamped to 64
    EXPECT_EQ (c.pitchChunk, 64);
    lm::MoodTails tails;
    for (int i = 0; i < 1000; ++i)
    {
        const Frame u = tails.process ({ 1.0f, 1.0f }, c);
        // With an input of 1 the output shows the window itself. Its rise and fall meet in the
        // middle of the 64 frames at 31/64 and never reach full level, so the output stays below
        // 0.3 + 0.7 × 0.484 = 0.639.
        ASSERT_LE (u.l, 0.3f + 0.7f * 31.0f / 64.0f + 1.0e-6f);
    }
}

TEST (MoodTails, ReverbAtAmountZeroPassesAndItsDelaysAreClamped)
{
    const auto c = tailControls (lm::MoodWetMode::reverb, 1.0f, 0.0f);
    // At the longest time the delays are held two frames below a power of two, 4096 and 2048.
    EXPECT_EQ (c.preDelay, 4094);
    EXPECT_EQ (c.diffuserDelay[2][0], 2046);
    EXPECT_EQ (c.diffuserDelay[2][1], 2046);

    lm::MoodTails tails;
    // Ring the reverb first, then take the amount away: the output is v at once.
    const auto ringing = tailControls (lm::MoodWetMode::reverb, 1.0f, 1.0f);
    // Fills the reverb with a loud signal, so that anything still ringing would show up in the
    // exact comparison below.
    for (int i = 0; i < 1000; ++i)
        tails.process ({ 0.8f, -0.3f }, ringing);
    for (int i = 0; i < 5000; ++i)
    {
        const Frame v { (float) std::sin (0.05 * i), 0.1f };
        const Frame u = tails.process (v, c);
        ASSERT_EQ (u.l, v.l);
        ASSERT_EQ (u.r, v.r);
    }
}

TEST (MoodTails, ReverbRingsOnAndDiesAway)
{
    const auto c = tailControls (lm::MoodWetMode::reverb, 0.5f, 1.0f);
    lm::MoodTails tails;
    float late = 0.0f, end = 0.0f;
    // Ten seconds after a burst of 100 samples. The first window, 0.1 to 0.2 s, must still ring;
    // in the last 0.2 s the tail must have fallen below 1.0e-6.
    for (int i = 0; i < 480000; ++i)
    {
        const Frame u = tails.process ({ i < 100 ? 0.9f : 0.0f, i < 100 ? -0.9f : 0.0f }, c);
        ASSERT_TRUE (std::isfinite (u.l) && std::isfinite (u.r));
        if (i > 4800 && i < 9600)
            late = std::max (late, std::abs (u.l));
        if (i > 470000)
            end = std::max (end, std::abs (u.l));
    }
    EXPECT_GT (late, 1.0e-4f);
    EXPECT_LT (end, 1.0e-6f);
}

TEST (MoodTails, WidthZeroIsMonoAndTwoDoublesTheSide)
{
    for (float width : { 0.0f, 2.0f })
    {
        auto c = tailControls (lm::MoodWetMode::pitch, 0.5f, 0.5f);
        c.width = width;
        lm::MoodTails tails;
        Frame u {};
        // 14000 samples are more than one chunk of about 12720, so the window is filled with the
        // constant input when the last output is read.
        for (int i = 0; i < 14000; ++i)
            u = tails.process ({ 0.6f, 0.2f }, c);
        // Undoes the mix of 0.3 dry and 0.7 wet to get the wet pair. For 0.6 and 0.2 the middle is
        // 0.4 and the side 0.2: width 0 leaves 0.4 on both sides, width 2 gives 0.4 + 0.4 = 0.8
        // and 0.4 - 0.4 = 0.
        const float pl = (u.l - 0.3f * 0.6f) / 0.7f, pr = (u.r - 0.3f * 0.2f) / 0.7f;
        if (width == 0.0f)
        {
            EXPECT_NEAR (pl, 0.4f, 1.0e-5f);
            EXPECT_NEAR (pr, 0.4f, 1.0e-5f);
        }
        else
        {
            EXPECT_NEAR (pl, 0.8f, 1.0e-5f);
            EXPECT_NEAR (pr, 0.0f, 1.0e-5f);
        }
    }
}

TEST (MoodEngine, TailTimeAndAmountComeFromTheSelectedMode)
{
    MoodRig rig (48000.0);
    // The two modes get different times, amounts and wet modes, so a value taken from the wrong
    // set cannot go unnoticed.
    rig.snap[P::moodTailTime] = 10.0f;
    rig.snap[P::moodTailAmount] = 30.0f;
    rig.snap[P::chopTailTime] = 70.0f;
    rig.snap[P::chopTailAmount] = 90.0f;
    rig.snap[P::moodWetMode] = 1.0f;
    rig.snap[P::chopWetMode] = 2.0f;
    rig.run (constant (4800, 0.0f));
    EXPECT_FLOAT_EQ (rig.engine.tailControls().time, 0.1f);
    EXPECT_FLOAT_EQ (rig.engine.tailControls().amount, 0.3f);
    EXPECT_EQ (rig.engine.tailControls().mode, lm::MoodWetMode::delay);

    // The same engine switches mode without a new prepare, and the tail controls must follow.
    rig.snap[P::moodMode] = 1.0f;
    rig.run (constant (4800, 0.0f));
    EXPECT_FLOAT_EQ (rig.engine.tailControls().time, 0.7f);
    EXPECT_FLOAT_EQ (rig.engine.tailControls().amount, 0.9f);
    EXPECT_EQ (rig.engine.tailControls().mode, lm::MoodWetMode::pitch);
}

//==============================================================================
TEST (MoodEngine, SurvivesOddRatesAndBlockSizes)
{
    for (double rate : { 0.0, 44100.0, 192000.0 })
        for (int mode : { 0, 1 })
        {
            MoodRig rig (rate);
            rig.snap[P::moodMode] = (float) mode;
            rig.snap[P::moodTailAmount] = 50.0f;
            rig.snap[P::chopTailAmount] = 50.0f;
            rig.snap[P::chopBlend] = 100.0f;
            rig.snap[P::chopGrain] = 100.0f;
            // A rate of 0 would divide by zero in the test signal, so the sine is made for 48 kHz
            // then; the engine still gets the 0.
            const auto in = lmtest::sine (3000, 100.0, rate > 0.0 ? rate : 48000.0);
            for (int block : { 0, 1, 7, 4096 })
            {
                // A block without samples goes straight to the engine, since run would never
                // finish with a block size of 0. beginBlock and endBlock must cope with an empty
                // context.
                if (block == 0)
                {
                    auto ctx = lmtest::makeContext (rig.snap, rate, 0);
                    rig.engine.beginBlock (ctx);
                    rig.engine.endBlock (ctx);
                    continue;
                }
                const auto out = rig.run (in, in, block);
                for (const auto& y : out)
                    ASSERT_TRUE (std::isfinite (y.l) && std::isfinite (y.r)) << rate << " " << block;
            }
        }
}

TEST (MoodEngine, NoAllocationOnTheAudioThread)
{
    for (double rate : { 44100.0, 192000.0 })
        for (int mode : { 0, 1 })
        {
            MoodRig rig (rate);
            auto& s = rig.snap;
            s[P::moodMode] = (float) mode;
            // Clock, tone, tails, pad, grains and sweeps are turned on together, so that the
            // render passes through as many branches as possible under the guard.
            s[P::moodClock] = 98.0f;   // decimator on
            s[P::moodTone] = 50.0f;
            s[P::moodTailAmount] = 60.0f;
            s[P::chopTailAmount] = 60.0f;
            s[P::chopGrid] = 3.0f;
            s[P::chopGrain] = 100.0f;
            s[P::chopBlend] = 100.0f;
            s[P::chopTexture] = 60.0f;
            s[P::chopSpray] = 60.0f;
            s[P::chopRepeat] = 60.0f;
            std::array<int, 32> sweeps;
            sweeps.fill (lm::sweepCurve);
            rig.sweeps.store (sweeps);

            const int total = (int) (2.5 * rate);   // a bar line with a capture falls inside
            const auto in = lmtest::sine (total, 220.0, rate);
            // Created after rig and input, so their memory is not counted. The block loop is
            // written out here because run allocates its output vector.
            lmtest::AllocationGuard guard;
            for (int block : { 1, 64, 4096 })
            {
                int done = 0;
                while (done < total)
                {
                    const int n = std::min (block, total - done);
                    auto ctx = lmtest::makeContext (rig.snap, rate, n);
                    rig.engine.beginBlock (ctx);
                    rig.engine.blockCoefficients (ctx);
                    for (int i = 0; i < n; ++i)
                    {
                        rig.engine.tick();
                        rig.engine.process ({ in[(size_t) (done + i)], in[(size_t) (done + i)] });
                    }
                    rig.engine.endBlock (ctx);
                    done += n;
                }
            }
            // The count covers all three block sizes. Reading it before the guard ends keeps the
            // cleanup of the vectors out of it.
            EXPECT_EQ (guard.count(), 0u) << rate << " mode " << mode;
        }
}

//==============================================================================
// The soft clip and the reverb saturation use the engine's own tanh.
TEST (MoodMath, TanhMatchesTheLibraryToTwoUnitsInTheLastPlace)
{
    // For floats of the same sign the bit patterns read as integers are in order, so their
    // difference counts the representable values between them. The subtraction is done in long
    // long, since two patterns of opposite sign could overflow 32 bits.
    auto ulps = [] (float a, float b)
    {
        std::int32_t ia, ib;
        std::memcpy (&ia, &a, 4);
        std::memcpy (&ib, &b, 4);
        return std::abs ((long long) ia - (long long) ib);
    };
    long long worst = 0;
    // Stepping through bit patterns and not through values gives every binade the same share of
    // test points, tiny numbers included, about 1.1 million in all.
    for (std::uint32_t bits = 0; bits < 0x41300000u; bits += 997)   // 0 .. 11, every binade
    {
        float x;
        std::memcpy (&x, &bits, 4);
        for (float v : { x, -x })
        {
            const float ref = std::tanh (v);
            // The pair works in place on two values. Feeding v and -v checks the first against the
            // library and, with the exact comparison below, that the function is odd to the last
            // bit.
            float l = v, r = -v;
            lm::moodTanhPair (l, r);
            worst = std::max ({ worst, ulps (lm::moodTanh (v), ref), ulps (l, ref) });
            ASSERT_EQ (r, -l) << v;
        }
    }
    EXPECT_LE (worst, 2);

    const float inf = std::numeric_limits<float>::infinity();
    float a = inf, b = -inf;
    lm::moodTanhPair (a, b);
    EXPECT_EQ (a, 1.0f);
    EXPECT_EQ (b, -1.0f);
    // One side is NaN and the other tiny: NaN has to stay NaN and must not spill over to its
    // neighbour. For 1.0e-30 tanh (x) equals x in float precision.
    a = std::numeric_limits<float>::quiet_NaN();
    b = 1.0e-30f;
    lm::moodTanhPair (a, b);
    EXPECT_TRUE (std::isnan (a));
    EXPECT_EQ (b, 1.0e-30f);
    // -0.0f and 0.0f compare equal, so the sign of the zero is not tested here.
    EXPECT_EQ (lm::moodTanh (-0.0f), 0.0f);
    // 30 lies beyond the range scanned above and must give exactly 1, with no overflow on the way.
    EXPECT_EQ (lm::moodTanh (30.0f), 1.0f);
}
