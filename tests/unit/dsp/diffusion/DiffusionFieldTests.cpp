// The INFINITE FIELD of the DIFFUSION engine: capture lengths, the loop
// seam, abort, the overview, and the rain and lo-fi colourings.

#include "dsp/diffusion/DiffusionEngine.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
namespace P = lm::P;
using lm::Frame;
using lm::diffusion::FieldColour;
using lm::diffusion::FieldView;

// Drives one DIFFUSION engine alone; the input is a function of the sample index.
struct Rig
{
    explicit Rig (double rate, int mode = lm::diffShatter) : sampleRate (rate)
    {
        engine->prepare (rate);
        engine->setRandomSeedForTests (11);
        snap[P::diffMode] = (float) mode;
        snap[P::diffMix] = 0.0f;   // in SHATTER the capture source is then the input itself
        snap[P::diffFreeze] = 1.0f;
    }

    // Runs n samples; `afterBlock` sees the engine after each block's publication.
    std::vector<Frame> run (int n, const std::function<float (int)>& input = {},
                            const std::function<void()>& afterBlock = {})
    {
        std::vector<Frame> out ((size_t) n);
        for (int done = 0; done < n;)
        {
            const int count = std::min (blockSize, n - done);
            auto ctx = lmtest::makeContext (snap, sampleRate, count, tempo);
            engine->beginBlock (ctx);
            engine->blockPeak = 0.0f;
            engine->blockCoefficients (ctx);
            for (int i = 0; i < count; ++i)
            {
                engine->tick();
                const float x = input ? input (clock) : 0.0f;
                out[(size_t) (done + i)] = engine->process ({ x, x });
                ++clock;
            }
            engine->endBlock (ctx);
            if (afterBlock)
                afterBlock();
            done += count;
        }
        return out;
    }

    const lm::diffusion::FieldCapture& field() const { return engine->field(); }
    int state() const { return engine->published.diffCaptureState.load(); }

    std::unique_ptr<lm::DiffusionEngine> engine = std::make_unique<lm::DiffusionEngine>();
    lm::ParamSnapshot snap = lmtest::defaultSnapshot();
    double sampleRate;
    double tempo = 120.0;
    int blockSize = 256;
    int clock = 0;
};

float constant (int) { return 0.25f; }

float wobble (int i)
{
    // A level that changes from bin to bin, with some sign changes.
    return 0.6f * std::sin (0.0007f * (float) i) * std::sin (0.031f * (float) i);
}

// Captures one loop and returns the number of samples the capture took.
int captureLoop (Rig& rig, const std::function<float (int)>& input)
{
    int samples = 0;
    while (rig.state() != 3 && samples < 3000000)
    {
        rig.run (rig.blockSize, input);
        samples += rig.blockSize;
    }
    return samples;
}
}

TEST (DiffusionField, CaptureLengthFollowsBarsTempoAndRate)
{
    struct Case
    {
        double rate, tempo;
        int bars, expected;
    };
    const Case cases[] = {
        { 48000.0, 120.0, 0, 96000 },    // 1 bar, 2 s
        { 48000.0, 120.0, 3, 768000 },   // 8 bars, 16 s
        { 48000.0, 60.0, 3, 1440000 },   // 32 s, cut to the 30 s buffer
        { 44100.0, 300.0, 0, 35280 },
        { 48000.0, 1.0, 1, 192000 },     // a tempo of 1 or below counts as 120
        { 44100.0, 90.0, 2, 470400 },
    };
    for (const auto& c : cases)
    {
        Rig rig (c.rate);
        rig.tempo = c.tempo;
        rig.snap[P::diffFreezeLen] = (float) c.bars;
        rig.run (256, constant);
        EXPECT_EQ (rig.field().fieldLength, c.expected) << c.rate << " Hz, " << c.tempo << " bpm";
        EXPECT_FLOAT_EQ (rig.engine->published.diffCaptureSeconds.load(), (float) (c.expected / c.rate));
        EXPECT_EQ (rig.state(), 2);
    }
}

TEST (DiffusionField, CaptureCompletesAfterExactlyOneLoop)
{
    for (int bars : { 0, 3 })
    {
        Rig rig (44100.0);
        rig.tempo = 300.0;
        rig.snap[P::diffFreezeLen] = (float) bars;
        const int n = 35280 << bars;
        // Silence first: armed. The capture starts on the first sample above the threshold.
        rig.run (1000);
        EXPECT_EQ (rig.state(), 1);
        EXPECT_EQ (rig.engine->published.diffCaptureProgress.load(), 0.0f);
        rig.blockSize = 1000;
        rig.run (n - 1, constant);
        EXPECT_EQ (rig.state(), 2);
        EXPECT_FLOAT_EQ (rig.engine->published.diffCaptureProgress.load(), (float) (n - 1) / (float) n);
        rig.run (1, constant);
        EXPECT_EQ (rig.state(), 3);
        EXPECT_EQ (rig.engine->published.diffCaptureProgress.load(), 1.0f);
    }
}

TEST (DiffusionField, LoopSeamFadesOverFourMilliseconds)
{
    Rig rig (48000.0);
    captureLoop (rig, constant);
    const auto& left = rig.field().fieldLeft;
    const auto& right = rig.field().fieldRight;
    const int n = 96000, fade = 192;
    ASSERT_EQ (rig.field().fieldLength, n);

    auto weight = [fade] (int i) { return (float) (0.5 - 0.5 * std::cos (3.14159265358979 * i / fade)); };
    for (int i : { 0, 1, 96, 150, 191 })
    {
        EXPECT_FLOAT_EQ (left[(size_t) i], 0.25f * weight (i)) << i;
        EXPECT_FLOAT_EQ (right[(size_t) (n - 1 - i)], 0.25f * weight (i)) << i;
    }
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (left[(size_t) fade], 0.25f);
    EXPECT_EQ (left[(size_t) (n - 1 - fade)], 0.25f);
    EXPECT_EQ (left[(size_t) n], 0.0f);   // nothing past the loop
}

TEST (DiffusionField, LoopPlaysOverTheDryInputAndFadesOutWhenReleased)
{
    Rig rig (48000.0);
    auto tone = [] (int i) { return 0.25f * std::sin (0.13f * (float) i); };
    captureLoop (rig, tone);

    // Looping: the field sounds over silence, at full level once fieldLevel has risen.
    const auto playing = rig.run (48000);
    double e = 0.0;
    for (size_t i = 24000; i < playing.size(); ++i)
        e += (double) playing[i].l * playing[i].l;
    EXPECT_NEAR (std::sqrt (e / 24000.0), 0.25 / std::sqrt (2.0), 0.02);
    EXPECT_GT (rig.engine->controls().fieldLevel, 0.999f);
    EXPECT_GT (rig.engine->published.diffPlayPosition.load(), 0.0f);
    EXPECT_LE (rig.engine->published.diffPlayPosition.load(), 1.0f);

    // Freeze off: idle at once, the field fades out, then the engine passes its input untouched.
    rig.snap[P::diffFreeze] = 0.0f;
    rig.run (256);
    EXPECT_EQ (rig.state(), 0);
    rig.run (24000);
    EXPECT_LT (rig.engine->controls().fieldLevel, 0.0015f);
    const auto after = rig.run (4800, tone);
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_EQ (after[i].l, tone (rig.clock - 4800 + (int) i));
}

TEST (DiffusionField, SilenceKeepsTheFieldArmed)
{
    Rig rig (48000.0, lm::diffAmbient);
    rig.snap[P::diffMix] = 50.0f;
    rig.run (96000);
    EXPECT_EQ (rig.state(), 1);
    EXPECT_EQ (rig.engine->published.diffCaptureProgress.load(), 0.0f);
    for (float bin : rig.engine->published.diffCaptureOverview.load())
        EXPECT_EQ (bin, 0.0f);
}

TEST (DiffusionField, AbortClearsTheCaptureOnTheNextRunningSample)
{
    Rig rig (48000.0);
    rig.snap[P::diffMix] = 50.0f;
    rig.run (48000, wobble);
    ASSERT_EQ (rig.state(), 2);

    // The page stores the request and turns the freeze off.
    rig.engine->diffCaptureAbort.store (true);
    rig.snap[P::diffFreeze] = 0.0f;
    rig.run (1);
    EXPECT_FALSE (rig.engine->diffCaptureAbort.load());
    EXPECT_EQ (rig.state(), 0);
    EXPECT_EQ (rig.engine->published.diffCaptureProgress.load(), 0.0f);
    // The abort clears by its mark alone: the captured samples stay in memory
    // (nothing is swept on the audio thread) but every read yields silence.
    EXPECT_EQ (rig.field().fieldWritePos, 0);
    EXPECT_NE (rig.field().fieldLeft[1000], 0.0f);
    const auto cleared = rig.field().view (rig.field().bufferLength());
    float peak = 0.0f;
    for (int i = 0; i < rig.field().bufferLength(); ++i)
    {
        const Frame f = cleared.read ((float) i + 0.5f);
        peak = std::max ({ peak, std::abs (f.l), std::abs (f.r) });
    }
    EXPECT_EQ (peak, 0.0f);
    for (float bin : rig.engine->published.diffCaptureOverview.load())
        EXPECT_EQ (bin, 0.0f);

    // While the engine does not run (mix 0, no freeze, no field) the request waits.
    rig.snap[P::diffMix] = 0.0f;
    rig.run (24000);
    rig.engine->diffCaptureAbort.store (true);
    rig.run (4800);
    EXPECT_TRUE (rig.engine->diffCaptureAbort.load());
    rig.snap[P::diffFreeze] = 1.0f;
    rig.run (1);
    EXPECT_FALSE (rig.engine->diffCaptureAbort.load());
}

TEST (DiffusionField, AfterAnAbortANewCaptureNeverPlaysTheOldOne)
{
    // A loud two-bar field, aborted, then a quiet one-bar field. Lengthening
    // the loop to two bars plays past the new capture: that half must be
    // silent, not the old field the abort left in memory.
    Rig rig (48000.0);
    rig.snap[P::diffFreezeLen] = 1.0f;
    captureLoop (rig, [] (int i) { return 0.5f * std::sin (0.05f * (float) i); });
    ASSERT_EQ (rig.field().fieldLength, 192000);

    rig.engine->diffCaptureAbort.store (true);
    rig.snap[P::diffFreeze] = 0.0f;
    rig.run (1);
    ASSERT_EQ (rig.state(), 0);

    rig.snap[P::diffFreeze] = 1.0f;
    rig.snap[P::diffFreezeLen] = 0.0f;
    captureLoop (rig, [] (int i) { return 0.05f * std::sin (0.01f * (float) i); });
    ASSERT_EQ (rig.field().fieldLength, 96000);
    

    // Play to the loop start, then lengthen it and play both halves (the input is silent).
    rig.run (96000 - (int) rig.field().fieldPlayPos);
    rig.snap[P::diffFreezeLen] = 1.0f;
    const auto y = rig.run (192000);
    ASSERT_EQ (rig.field().fieldLength, 192000);

    float newHalf = 0.0f, beyond = 0.0f;
    for (int i = 0; i < 192000; ++i)
    {
        const float v = std::max (std::abs (y[(size_t) i].l), std::abs (y[(size_t) i].r));
        if (i >= 4800 && i < 91200)
            newHalf = std::max (newHalf, v);
        else if (i >= 96000 + 4800 && i < 187200)   // past the lo-fi stage's short memory
            beyond = std::max (beyond, v);
    }
    EXPECT_GT (newHalf, 0.02f);
    EXPECT_LT (beyond, 1.0e-6f) << "the aborted field sounds again";
}

TEST (DiffusionField, LengthChangeWhileLoopingWrapsThePlayPosition)
{
    Rig rig (48000.0);
    rig.snap[P::diffFreezeLen] = 1.0f;
    captureLoop (rig, wobble);
    ASSERT_EQ (rig.field().fieldLength, 192000);
    rig.run (150000 - (int) rig.field().fieldPlayPos);
    ASSERT_FLOAT_EQ (rig.field().fieldPlayPos, 150000.0f);

    rig.snap[P::diffFreezeLen] = 0.0f;
    rig.blockSize = 1;
    rig.run (1);
    EXPECT_EQ (rig.field().fieldLength, 96000);
    EXPECT_FLOAT_EQ (rig.field().fieldPlayPos, 54001.0f);
    EXPECT_EQ (rig.state(), 3);
}

TEST (DiffusionField, LoopShrinkingBelowTheWritePositionCompletesTheCapture)
{
    // 1 bar at 60 bpm is 192000 samples; at 120 bpm it is 96000, below what is already in.
    Rig rig (48000.0);
    rig.tempo = 60.0;
    rig.blockSize = 1000;
    rig.run (150000, constant);
    ASSERT_EQ (rig.state(), 2);
    ASSERT_EQ (rig.field().fieldWritePos, 150000);

    rig.tempo = 120.0;
    rig.blockSize = 1;
    rig.run (1, constant);
    EXPECT_EQ (rig.state(), 3);
    EXPECT_EQ (rig.field().fieldLength, 96000);
    EXPECT_EQ (rig.field().fieldWritePos, 150000);
    EXPECT_EQ (rig.field().fieldLeft[95999], 0.0f);         // the new loop's end is faded
    EXPECT_EQ (rig.field().fieldLeft[150000], 0.0f);        // nothing written past what was captured
    EXPECT_EQ (rig.engine->published.diffCaptureProgress.load(), 1.0f);
}

TEST (DiffusionField, EightBarsBelowSixtyFourBpmFillTheWholeBuffer)
{
    Rig rig (44100.0);
    rig.tempo = 50.0;
    rig.snap[P::diffFreezeLen] = 3.0f;
    rig.blockSize = 4096;
    captureLoop (rig, wobble);
    EXPECT_EQ (rig.field().fieldLength, 1323000);
    EXPECT_EQ ((int) rig.field().fieldLeft.size(), 1323000);
    EXPECT_EQ (rig.field().fieldWritePos, 1323000);
}

TEST (DiffusionField, OverviewBuiltIncrementallyMatchesAFullRecompute)
{
    struct Case
    {
        double rate, tempo;
        int block;
    };
    // At 300 bpm and 44.1 kHz a bin is 160 samples, shorter than the 176-sample seam fades.
    const Case cases[] = { { 48000.0, 120.0, 1 }, { 48000.0, 120.0, 64 }, { 48000.0, 120.0, 4096 },
                           { 44100.0, 300.0, 1 }, { 44100.0, 300.0, 100 }, { 44100.0, 300.0, 4096 } };
    for (const auto& c : cases)
    {
        Rig rig (c.rate);
        rig.tempo = c.tempo;
        rig.blockSize = c.block;
        int blocks = 0, compared = 0;
        rig.run (2000);   // armed first
        while (rig.state() != 3)
        {
            rig.run (c.block, wobble);
            if (++blocks % std::max (1, 4000 / c.block) == 0 || rig.state() == 3)
            {
                ++compared;
                const auto published = rig.engine->published.diffCaptureOverview.load();
                ASSERT_EQ (published, rig.field().recomputeOverview()) << c.rate << " Hz, block " << c.block;
            }
        }
        EXPECT_GE (compared, 8);

        const auto done = rig.engine->published.diffCaptureOverview.load();
        EXPECT_GT (*std::max_element (done.begin(), done.end()), 0.3f);
        rig.run (c.block * 3, wobble);
        EXPECT_EQ (rig.engine->published.diffCaptureOverview.load(), done);   // unchanged while looping
    }
}

TEST (DiffusionField, OverviewBinsHoldHalfThePeakOfBothChannels)
{
    Rig rig (48000.0);
    rig.run (48000, constant);
    // Halfway: the captured half reads 0.5 × (0.25 + 0.25); the rest is empty.
    const auto half = rig.engine->published.diffCaptureOverview.load();
    EXPECT_EQ (half[0], 0.25f);
    EXPECT_EQ (half[100], 0.25f);
    EXPECT_EQ (half[120], 0.0f);
    EXPECT_EQ (half[219], 0.0f);
    captureLoop (rig, constant);
    for (float bin : rig.engine->published.diffCaptureOverview.load())
        EXPECT_EQ (bin, 0.25f);
}

TEST (DiffusionField, RainDropsAreCountedAtTheirRate)
{
    auto dropsIn = [] (float rain, int seconds)
    {
        Rig rig (48000.0);
        rig.snap[P::diffRain] = rain;
        captureLoop (rig, wobble);
        const int before = rig.engine->published.diffDropCounter.load();
        rig.run (48000 * seconds);
        return rig.engine->published.diffDropCounter.load() - before;
    };
    EXPECT_EQ (dropsIn (0.0f, 2), 0);
    // RAIN 100: a drop every 17 to 68 ms, 42.5 ms on average.
    const int drops = dropsIn (100.0f, 6);
    EXPECT_GT (drops, 6000 / 68);
    EXPECT_LT (drops, 6000 / 17);
    EXPECT_NEAR (6000.0 / drops, 42.5, 6.0);

    Rig rig (48000.0);
    rig.engine->published.diffDropCounter.store (12);
    rig.engine->prepare (48000.0);
    EXPECT_EQ (rig.engine->published.diffDropCounter.load(), 0);
}

TEST (DiffusionField, RainAndHissFollowTheSeed)
{
    auto render = [] (std::int64_t seed)
    {
        Rig rig (44100.0);
        rig.engine->setRandomSeedForTests (seed);
        rig.snap[P::diffRain] = 100.0f;
        rig.snap[P::diffLofi] = 100.0f;
        captureLoop (rig, wobble);
        return rig.run (44100);
    };
    const auto a = render (5), b = render (5), c = render (6);
    EXPECT_EQ (std::memcmp (a.data(), b.data(), a.size() * sizeof (Frame)), 0);
    EXPECT_NE (std::memcmp (a.data(), c.data(), a.size() * sizeof (Frame)), 0);
}

TEST (DiffusionField, AllSixteenDropsBusyStopsTheCount)
{
    FieldColour colour;
    colour.prepare (48000.0);
    colour.setSeed (1);
    std::vector<float> ones (48000, 0.5f);
    const FieldView view { ones.data(), ones.data(), 48000 };
    std::atomic<int> counter { 0 };

    colour.rainLevel = 1000.0f;   // a drop event every sample or two
    for (int i = 0; i < 200; ++i)
        colour.process ({}, view, counter);
    EXPECT_EQ (counter.load(), 16);
    for (const auto& d : colour.drops)
        EXPECT_TRUE (d.active);

    colour.stopDrops();
    colour.process ({}, view, counter);
    colour.process ({}, view, counter);
    EXPECT_GE (counter.load(), 17);

    // At or below 0.0009 nothing of the rain runs.
    FieldColour still;
    still.prepare (48000.0);
    still.rainLevel = 0.0009f;
    std::atomic<int> none { 0 };
    for (int i = 0; i < 48000; ++i)
        still.process ({}, view, none);
    EXPECT_EQ (none.load(), 0);
}

TEST (DiffusionField, DropsOnAShortFieldStartAtItsBeginning)
{
    FieldColour colour;
    colour.prepare (48000.0);
    std::vector<float> ones (64, 0.5f);
    const FieldView view { ones.data(), ones.data(), 64 };
    std::atomic<int> counter { 0 };
    colour.rainLevel = 1000.0f;
    for (int i = 0; i < 40; ++i)
    {
        colour.process ({}, view, counter);
        for (const auto& d : colour.drops)
        {
            if (d.active && d.age == 1)
            {
                EXPECT_LT (d.position, 1.0f + d.ratio);   // started in [0, 1), then one step
            }
        }
    }
    EXPECT_GT (counter.load(), 5);
}

TEST (DiffusionField, LofiAtZeroDelaysAndQuantisesTheField)
{
    struct Case
    {
        double rate;
        int delay;
    };
    // 0.012 × rate samples late: 576 at 48 kHz; 529.2 at 44.1 kHz, so sample 529 already
    // carries 0.8 of the impulse.
    for (const auto& c : { Case { 48000.0, 576 }, Case { 44100.0, 529 } })
    {
        FieldColour colour;
        colour.prepare (c.rate);
        std::vector<float> empty (1024, 0.0f);
        const FieldView view { empty.data(), empty.data(), 1024 };
        std::atomic<int> counter { 0 };
        int first = -1;
        for (int i = 0; i < 2000 && first < 0; ++i)
        {
            const Frame out = colour.process (i == 0 ? Frame { 0.5f, 0.5f } : Frame {}, view, counter);
            if (out.l != 0.0f)
                first = i;
        }
        EXPECT_EQ (first, c.delay) << c.rate;
    }

    // 16-bit steps: 5e-6 rounds to zero, 1e-5 to one step.
    for (const auto& [level, audible] : { std::pair { 5.0e-6f, false }, std::pair { 1.0e-5f, true } })
    {
        FieldColour colour;
        colour.prepare (48000.0);
        std::vector<float> empty (1024, 0.0f);
        const FieldView view { empty.data(), empty.data(), 1024 };
        std::atomic<int> counter { 0 };
        float peak = 0.0f;
        for (int i = 0; i < 2000; ++i)
            peak = std::max (peak, std::abs (colour.process ({ level, level }, view, counter).l));
        EXPECT_EQ (peak > 0.0f, audible) << level;
    }
}

TEST (DiffusionField, LofiAtFullHoldsTwelveThousandSamplesPerSecond)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        FieldColour colour;
        colour.prepare (rate);
        colour.setSeed (3);
        colour.lofiLevel = 1.0f;
        std::vector<float> empty (1024, 0.0f);
        const FieldView view { empty.data(), empty.data(), 1024 };
        std::atomic<int> counter { 0 };
        juce::Random random (4);
        int holds = 0;
        Frame last = colour.lofiHeld();
        const int start = (int) (rate * 0.02), end = (int) (rate * 0.1);
        for (int i = 0; i < end; ++i)
        {
            const float x = 2.0f * random.nextFloat() - 1.0f;
            colour.process ({ x, x }, view, counter);
            const Frame h = colour.lofiHeld();
            if (i >= start && h.l != last.l)
                ++holds;
            last = h;
        }
        // 0.08 s at about 12000 held samples per second (the LFO keeps m2 near 1 here).
        EXPECT_NEAR (holds, 960, 15) << rate;

        // A silent field leaves only the hiss, within ±0.001.
        FieldColour quiet;
        quiet.prepare (rate);
        quiet.lofiLevel = 1.0f;
        float hissPeak = 0.0f;
        for (int i = 0; i < 4800; ++i)
            hissPeak = std::max (hissPeak, std::abs (quiet.process ({}, view, counter).r));
        EXPECT_GT (hissPeak, 0.0f);
        EXPECT_LE (hissPeak, 0.001f);
    }
}
