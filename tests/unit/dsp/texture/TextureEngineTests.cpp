// The TEXTURE engine as the frame runs it: smoothed controls, stage order,
// fades, mix and limiter, bypass, rates and the audio-thread rules.

#include <gtest/gtest.h>

#include "dsp/texture/TextureEngine.h"
#include "support/AllocationGuard.h"
#include "support/EngineHarness.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace lm;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Every stage at its neutral setting, fully wet.
ParamSnapshot neutralSnapshot()
{
    auto s = lmtest::defaultSnapshot();
    s[P::texWidenRate] = 0.0f;
    s[P::texSwell] = 0.0f;
    s[P::texCharacter] = 0.0f;
    s[P::texDarkness] = 0.0f;
    s[P::texWarp] = 0.0f;
    s[P::texFlangDepth] = 0.0f;
    s[P::texBloomOpen] = 0.0f;
    s[P::texMix] = 100.0f;
    s[P::bypassTexture] = 0.0f;
    return s;
}

// Every stage working as hard as it can.
ParamSnapshot heaviestSnapshot()
{
    auto s = lmtest::defaultSnapshot();
    s[P::texWidenRate] = 100.0f;
    s[P::texSwell] = 100.0f;
    s[P::texCharacter] = 100.0f;
    s[P::texDarkness] = 60.0f;
    s[P::texWarp] = 100.0f;
    s[P::texFlangManual] = 50.0f;
    s[P::texFlangRate] = 70.0f;
    s[P::texFlangDepth] = 100.0f;
    s[P::texFlangRes] = 100.0f;
    s[P::texBloomOpen] = 100.0f;
    s[P::texBloomShimmer] = 100.0f;
    s[P::texMix] = 70.0f;
    s[P::bypassTexture] = 0.0f;
    return s;
}

lmtest::RenderOptions at (double sr, int block = 256, bool run = true)
{
    lmtest::RenderOptions o;
    o.sampleRate = sr;
    o.blockSize = block;
    o.runEngine = run;
    return o;
}

std::vector<float> noise (int n, float amplitude, unsigned seed = 11)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    std::vector<float> v ((size_t) n);
    for (auto& s : v)
        s = d (gen);
    return v;
}

std::vector<float> channel (const juce::AudioBuffer<float>& b, int ch, int from = 0)
{
    const float* p = b.getReadPointer (ch);
    return std::vector<float> (p + from, p + b.getNumSamples());
}

// Magnitude of a Hann-windowed signal at one frequency (Goertzel).
double magnitudeAt (const std::vector<float>& x, double freq, double sr)
{
    const double w = 2.0 * kPi * freq / sr, coeff = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i)
    {
        const double hann = 0.5 - 0.5 * std::cos (2.0 * kPi * (double) i / (double) (n - 1));
        const double s0 = hann * x[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - coeff * s1 * s2)) / (double) n;
}

// Mean frequency from the rising zero crossings (interpolated).
double zeroCrossingFrequency (const std::vector<float>& x, double sr)
{
    double first = -1.0, last = 0.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    return crossings > 1 ? (crossings - 1) * sr / (last - first) : 0.0;
}
}

//==============================================================================
TEST (TextureEngine, SilenceAfterPreparationStaysSilentWhileStagesFadeIn)
{
    TextureEngine engine;
    engine.prepare (44100.0);
    const auto snapshot = lmtest::defaultSnapshot();
    for (int s = 0; s < kNumFadedTextureStages; ++s)
        EXPECT_EQ (engine.stageFade (s), 0.0f);

    const std::vector<float> silence (440, 0.0f);
    auto out = lmtest::render (engine, snapshot, silence, silence, at (44100.0, 64));
    for (int s = 0; s < kNumFadedTextureStages; ++s)
        EXPECT_LT (engine.stageFade (s), 1.0f);

    const std::vector<float> more (2, 0.0f);
    auto out2 = lmtest::render (engine, snapshot, more, more, at (44100.0, 64));
    for (int s = 0; s < kNumFadedTextureStages; ++s)
        EXPECT_EQ (engine.stageFade (s), 1.0f) << "stage " << s;

    for (int ch = 0; ch < 2; ++ch)
    {
        for (float v : channel (out, ch))
            ASSERT_EQ (v, 0.0f);
        for (float v : channel (out2, ch))
            ASSERT_EQ (v, 0.0f);
    }
    EXPECT_EQ (engine.blockPeak, 0.0f);
}

TEST (TextureEngine, ControlsRampFromStartValuesOverTwoTenthsOfASecond)
{
    TextureEngine engine;
    engine.prepare (44100.0);
    EXPECT_FLOAT_EQ (engine.controls()[texDrop], 0.2f);
    EXPECT_FLOAT_EQ (engine.controls()[texManual], 0.42f);
    EXPECT_FLOAT_EQ (engine.controls()[texMixAmount], 1.0f);

    auto snapshot = neutralSnapshot();
    snapshot[P::texFlangManual] = 100.0f;
    const std::vector<float> in (8819, 0.0f);
    lmtest::render (engine, snapshot, in, in, at (44100.0, 147));
    EXPECT_LT (engine.controls()[texManual], 1.0f);
    EXPECT_GT (engine.controls()[texManual], 0.99f);
    EXPECT_GT (engine.controls()[texDrop], 0.0f);

    const std::vector<float> one (1, 0.0f);
    lmtest::render (engine, snapshot, one, one, at (44100.0));
    EXPECT_EQ (engine.controls()[texManual], 1.0f);
    EXPECT_EQ (engine.controls()[texDrop], 0.0f);
}

//==============================================================================
TEST (TextureEngine, NeutralSettingsPassTheSignal)
{
    for (double sr : { 44100.0, 48000.0 })
    {
        TextureEngine engine;
        engine.prepare (sr);
        const auto in = noise ((int) sr, 0.6f);
        // Half a second to let the start values ramp away, then compare. The
        // shelf keeps the coefficients of its last move of more than 1 Hz on
        // the way to 8000 Hz, a hair from flat (well under 0.001 dB).
        auto out = lmtest::render (engine, neutralSnapshot(), in, in, at (sr));
        for (int i = (int) (0.5 * sr); i < (int) sr; ++i)
            ASSERT_NEAR (out.getSample (0, i), in[(size_t) i], 1.0e-4f) << "sample " << i << " at " << sr;
    }
}

TEST (TextureEngine, PitchDropLowersASineBySemitones)
{
    // Each new head starts a whole number of input periods from the sounding
    // one, so hand-overs neither drop nor add cycles and the heard pitch is
    // the step itself (the drop's own tests measure it to a hundredth of a
    // semitone). Adjacent steps stay apart.
    const struct { float drop; int semitones; } cases[] = {
        { 100.0f, 7 }, { 100.0f / 7.0f, 1 }, { 300.0f / 7.0f, 3 },
    };
    for (double sr : { 44100.0, 48000.0 })
        for (const auto& tc : cases)
        {
            TextureEngine engine;
            engine.prepare (sr);
            auto snapshot = neutralSnapshot();
            snapshot[P::texWidenRate] = tc.drop;
            const auto in = lmtest::sine ((int) (2.5 * sr), 440.0, sr, 0.5f);
            auto out = lmtest::render (engine, snapshot, in, in, at (sr));

            const auto tail = channel (out, 0, (int) (0.5 * sr));
            const double heard = zeroCrossingFrequency (tail, sr);
            const double expected = 440.0 * std::pow (2.0, -tc.semitones / 12.0);
            EXPECT_NEAR (12.0 * std::log2 (heard / expected), 0.0, 0.4)
                << "drop " << tc.drop << " at " << sr << ": heard " << heard << " Hz";
            // Fully wet: the original pitch is gone.
            EXPECT_LT (magnitudeAt (tail, 440.0, sr), 0.05 * magnitudeAt (tail, heard, sr));
        }

    // No drop: the stage is off and the sine passes.
    TextureEngine off;
    off.prepare (44100.0);
    const auto in = lmtest::sine (44100, 440.0, 44100.0, 0.5f);
    auto out = lmtest::render (off, neutralSnapshot(), in, in, at (44100.0));
    for (int i = 22050; i < 44100; ++i)
        ASSERT_NEAR (out.getSample (0, i), in[(size_t) i], 1.0e-4f);
}

TEST (TextureEngine, MixZeroIsTheLimitedInput)
{
    TextureEngine engine;
    engine.prepare (48000.0);
    auto snapshot = heaviestSnapshot();
    snapshot[P::texMix] = 0.0f;
    const auto in = lmtest::sine (24000, 220.0, 48000.0, 1.3f);
    const auto inR = lmtest::sine (24000, 330.0, 48000.0, 0.4f);
    auto out = lmtest::render (engine, snapshot, in, inR, at (48000.0));
    for (int i = 12000; i < 24000; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), textureSoftLimit (in[(size_t) i]));
        ASSERT_EQ (out.getSample (1, i), inR[(size_t) i]);
    }
}

//==============================================================================
TEST (TextureEngine, SwellFadesAnOnsetInOverSeconds)
{
    const double sr = 48000.0;
    TextureEngine engine;
    engine.prepare (sr);
    auto snapshot = neutralSnapshot();
    snapshot[P::texSwell] = 100.0f;

    const int quiet = (int) (0.5 * sr), n = quiet + (int) (10.0 * sr);
    auto in = lmtest::sine (n, 330.0, sr, 0.5f);
    std::fill (in.begin(), in.begin() + quiet, 0.0f);
    auto out = lmtest::render (engine, snapshot, in, in, at (sr));

    // Peak level over 20 ms windows, relative to the input's 0.5.
    auto levelAt = [&] (double seconds)
    {
        const int from = quiet + (int) (seconds * sr);
        float peak = 0.0f;
        for (int i = from; i < from + (int) (0.02 * sr); ++i)
            peak = std::max (peak, std::abs (out.getSample (0, i)));
        return peak / 0.5f;
    };
    EXPECT_LT (levelAt (0.0), 0.01f);
    EXPECT_LT (levelAt (0.2), 0.05f);
    EXPECT_GT (levelAt (2.0), 0.55f);
    EXPECT_LT (levelAt (2.0), 0.85f);
    EXPECT_GT (levelAt (9.9), 0.97f);
    EXPECT_LT (levelAt (0.5), levelAt (1.0));
    EXPECT_LT (levelAt (1.0), levelAt (3.0));
}

TEST (TextureEngine, RunTestsSwitchStagesOffAtTheirThresholds)
{
    // Crunch at 0.1 % and warp at 0.1 % do not run: the board stays neutral.
    for (auto param : { P::texCharacter, P::texWarp })
    {
        TextureEngine engine;
        engine.prepare (44100.0);
        auto snapshot = neutralSnapshot();
        snapshot[param] = 0.1f;
        const auto in = noise (44100, 0.6f);
        auto out = lmtest::render (engine, snapshot, in, in, at (44100.0));
        for (int i = 22050; i < 44100; ++i)
            ASSERT_NEAR (out.getSample (0, i), in[(size_t) i], 1.0e-4f);

        // Just above the threshold the stage works and the signal changes.
        TextureEngine on;
        on.prepare (44100.0);
        snapshot[param] = 0.2f;
        auto changed = lmtest::render (on, snapshot, in, in, at (44100.0));
        float largest = 0.0f;
        for (int i = 22050; i < 44100; ++i)
            largest = std::max (largest, std::abs (changed.getSample (0, i) - in[(size_t) i]));
        EXPECT_GT (largest, 5.0e-4f);
    }
}

//==============================================================================
TEST (TextureEngine, BypassReturnRisesFromThePartlyRampedMix)
{
    // A held level below the pitch gate: the processed path is exactly 0,
    // so the output is dry gain × input and shows the mix directly.
    const double sr = 48000.0;
    const float level = 0.0004f;
    TextureEngine engine;
    engine.prepare (sr);
    auto snapshot = neutralSnapshot();
    snapshot[P::texWidenRate] = 100.0f;

    const std::vector<float> held ((size_t) (0.5 * sr), level);
    auto warm = lmtest::render (engine, snapshot, held, held, at (sr, 240));
    EXPECT_EQ (warm.getSample (0, warm.getNumSamples() - 1), 0.0f);

    // 0.1 s of bypass: the engine does not run but its mix ramps toward 0.
    snapshot[P::bypassTexture] = 1.0f;
    const std::vector<float> bypassed ((size_t) (0.1 * sr), level);
    lmtest::render (engine, snapshot, bypassed, bypassed, at (sr, 240, false));
    EXPECT_NEAR (engine.controls()[texMixAmount], 0.5f, 1.0e-3f);

    snapshot[P::bypassTexture] = 0.0f;
    const std::vector<float> back ((size_t) (0.3 * sr), level);
    auto out = lmtest::render (engine, snapshot, back, back, at (sr, 240));
    EXPECT_NEAR (out.getSample (0, 0) / level, std::sqrt (0.5f), 1.0e-3f);
    EXPECT_NEAR (out.getSample (0, (int) (0.1 * sr)) / level, std::sqrt (0.25f), 1.0e-3f);
    EXPECT_EQ (out.getSample (0, (int) (0.25 * sr)), 0.0f);
}

TEST (TextureEngine, BloomOpenedAfterSignalRisesWithoutAClick)
{
    // With the bloom closed its voices are not heard (and not run). Opened
    // in the middle of a tone, its wet level ramps up from 0: the output
    // leaves the dry tone smoothly, stays finite and the bloom is heard.
    const double sr = 48000.0;
    TextureEngine engine;
    engine.prepare (sr);
    auto snapshot = neutralSnapshot();
    snapshot[P::texBloomShimmer] = 100.0f;

    auto tone = [&] (int from, int n)
    {
        std::vector<float> v ((size_t) n);
        for (int i = 0; i < n; ++i)
            v[(size_t) i] = 0.3f * (float) std::sin (2.0 * kPi * 440.0 * (from + i) / sr);
        return v;
    };
    const int closedLength = (int) sr;
    const auto closedIn = tone (0, closedLength);
    const auto closed = lmtest::render (engine, snapshot, closedIn, closedIn, at (sr));
    // Closed, the bloom passes the tone (up to the rounding of the stages
    // before it at their neutral settings).
    for (int i = (int) (0.5 * sr); i < closedLength; ++i)
        ASSERT_NEAR (closed.getSample (0, i), closedIn[(size_t) i], 1.0e-5f);

    snapshot[P::texBloomOpen] = 100.0f;
    const int openLength = (int) sr;
    const auto openIn = tone (closedLength, openLength);
    const auto opened = lmtest::render (engine, snapshot, openIn, openIn, at (sr));

    // The tone's own largest step is 0.3 × 2π × 440 / 48000 ≈ 0.017; the
    // bloom adds delayed copies of it, so the output's steps may grow with
    // the wet level but never jump.
    float previous = closed.getSample (0, closedLength - 1);
    float largestStep = 0.0f, early = 0.0f, late = 0.0f;
    for (int i = 0; i < openLength; ++i)
    {
        const float y = opened.getSample (0, i);
        ASSERT_TRUE (std::isfinite (y) && std::isfinite (opened.getSample (1, i))) << i;
        largestStep = std::max (largestStep, std::abs (y - previous));
        previous = y;
        const float difference = std::abs (y - openIn[(size_t) i]);
        if (i < 48)
            early = std::max (early, difference);
        if (i > (int) (0.5 * sr))
            late = std::max (late, difference);
    }
    EXPECT_LT (std::abs (opened.getSample (0, 0) - openIn[0]), 1.0e-3f);   // no jump on opening
    EXPECT_LT (early, 0.02f);
    EXPECT_LT (largestStep, 0.05f);
    EXPECT_GT (late, 0.1f);   // the bloom is heard once open
}

TEST (TextureEngine, BypassedEngineStateStandsStill)
{
    // A bypass in the middle of a bloom tail: the tail resumes where it
    // stopped, only scaled by the mix, which dipped during the bypass.
    const double sr = 44100.0;
    auto snapshot = neutralSnapshot();
    snapshot[P::texBloomOpen] = 60.0f;
    const auto burst = noise (22050, 0.5f);
    const std::vector<float> silence (4410, 0.0f);

    TextureEngine straight, paused;
    straight.prepare (sr);
    paused.prepare (sr);
    lmtest::render (straight, snapshot, burst, burst, at (sr, 441));
    lmtest::render (paused, snapshot, burst, burst, at (sr, 441));

    auto a = lmtest::render (straight, snapshot, silence, silence, at (sr, 441));

    auto bypassed = snapshot;
    bypassed[P::bypassTexture] = 1.0f;
    lmtest::render (paused, bypassed, silence, silence, at (sr, 441, false));
    auto b = lmtest::render (paused, snapshot, silence, silence, at (sr, 441));

    // 0.1 s of a 0.2 s ramp toward 0 left the mix at 0.5; it climbs back over 8820 samples.
    int compared = 0;
    for (int i = 0; i < 4410; ++i)
    {
        const float wet = a.getSample (0, i);
        if (std::abs (wet) < 1.0e-3f)
            continue;
        const double mix = 0.5 + 0.5 * (i + 1) / 8820.0;
        ASSERT_NEAR (b.getSample (0, i) / wet, std::sqrt (mix), 1.0e-3) << "sample " << i;
        ++compared;
    }
    EXPECT_GT (compared, 100);
}

//==============================================================================
TEST (TextureEngine, NonFiniteInputLeavesOneSilentSampleAndNoTrace)
{
    // A NaN or infinity in the input: that channel's sample comes out as 0,
    // and everything after it is as if the sample had been silence.
    const double sr = 48000.0;
    const auto snapshot = heaviestSnapshot();
    const auto base = noise (24000, 0.5f);

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto poisoned = base, zeroed = base;
        poisoned[12000] = bad;
        zeroed[12000] = 0.0f;

        TextureEngine a, b;
        a.prepare (sr);
        b.prepare (sr);
        auto outA = lmtest::render (a, snapshot, poisoned, base, at (sr));
        auto outB = lmtest::render (b, snapshot, zeroed, base, at (sr));

        EXPECT_EQ (outA.getSample (0, 12000), 0.0f);
        for (int i = 0; i < 24000; ++i)
        {
            ASSERT_TRUE (std::isfinite (outA.getSample (0, i)));
            if (i != 12000)
            {
                ASSERT_EQ (outA.getSample (0, i), outB.getSample (0, i)) << "sample " << i;
            }
            ASSERT_EQ (outA.getSample (1, i), outB.getSample (1, i)) << "sample " << i;
        }
    }
}

TEST (TextureEngine, RecoversFromAnOverflowingBurst)
{
    // A burst large enough to overflow the stages' filters: the limiter
    // keeps the output finite, and the board then starts again from silence
    // instead of staying stuck on non-finite state.
    const double sr = 44100.0;
    TextureEngine engine;
    engine.prepare (sr);
    auto in = noise (3 * 44100, 0.3f);
    for (int i = 44100; i < 44200; ++i)
        in[(size_t) i] = (i % 2 == 0 ? 1.0f : -1.0f) * 3.0e38f;
    // The warp's pre-emphasis overflows on it (the pitch drop's slew limit,
    // the swell's onset or a full crunch would tame it before it got there).
    auto snapshot = neutralSnapshot();
    snapshot[P::texWarp] = 100.0f;
    auto out = lmtest::render (engine, snapshot, in, in, at (sr));

    double lateEnergy = 0.0;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
        if (i >= 2 * 44100)
            lateEnergy += (double) out.getSample (0, i) * out.getSample (0, i);
    }
    EXPECT_GT (lateEnergy / 44100.0, 1.0e-3);
}

TEST (TextureEngine, OutputStaysBelowOneAndRaisesTheBlockPeak)
{
    const double sr = 44100.0;
    TextureEngine engine;
    engine.prepare (sr);
    auto snapshot = heaviestSnapshot();
    const auto in = noise (4410 * 4, 6.0f);
    auto out = lmtest::render (engine, snapshot, in, in, at (sr, 4410 * 4));
    float peak = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (float v : channel (out, ch))
        {
            ASSERT_LT (std::abs (v), 1.0f);
            peak = std::max (peak, std::abs (v));
        }
    EXPECT_EQ (engine.blockPeak, peak);
    EXPECT_GT (peak, 0.9f);
}

//==============================================================================
TEST (TextureEngine, NewRateResizesRingsAndForgetsOldMaterial)
{
    TextureEngine engine;
    engine.prepare (44100.0);
    EXPECT_EQ (engine.pitchRingLength(), 8836);
    EXPECT_EQ (engine.warpRingLength(), 2213);
    EXPECT_EQ (engine.flangerRingLength(), 4096);
    EXPECT_EQ (engine.bloomRingLength(), 66158);

    const auto loud = noise (44100, 0.8f);
    lmtest::render (engine, heaviestSnapshot(), loud, loud, at (44100.0));

    engine.prepare (96000.0);
    EXPECT_EQ (engine.pitchRingLength(), 19216);
    EXPECT_EQ (engine.warpRingLength(), 4808);
    EXPECT_EQ (engine.flangerRingLength(), 4096);
    EXPECT_EQ (engine.bloomRingLength(), 144008);

    const std::vector<float> silence (96000, 0.0f);
    auto out = lmtest::render (engine, heaviestSnapshot(), silence, silence, at (96000.0));
    for (int ch = 0; ch < 2; ++ch)
        for (float v : channel (out, ch))
            ASSERT_EQ (v, 0.0f);
}

TEST (TextureEngine, DegenerateRatesAndBlockSizesAreSafe)
{
    const auto in = noise (300, 0.5f);
    for (double sr : { 0.0, -1.0, 1.0, 100.0, 1.0e9 })
    {
        TextureEngine engine;
        engine.prepare (sr);
        for (int block : { 1, 7, 300 })
        {
            auto out = lmtest::render (engine, heaviestSnapshot(), in, in, at (sr, block));
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << "rate " << sr;
        }
        const std::vector<float> none;
        lmtest::render (engine, heaviestSnapshot(), none, none, at (sr, 0));
    }

    // At a rate too low for a ramp the controls jump to their targets.
    TextureEngine slow;
    slow.prepare (2.0);
    auto snapshot = heaviestSnapshot();
    snapshot[P::texMix] = 30.0f;
    lmtest::render (slow, snapshot, in, in, at (2.0, 16));
    EXPECT_FLOAT_EQ (slow.controls()[texMixAmount], 0.3f);
    EXPECT_FLOAT_EQ (slow.controls()[texOpen], 1.0f);

    // At a zero rate the engine passes its input on.
    TextureEngine zero;
    zero.prepare (0.0);
    auto out = lmtest::render (zero, heaviestSnapshot(), in, in, at (0.0, 64));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (out.getSample (0, i), in[(size_t) i]);
}

//==============================================================================
TEST (TextureEngine, HeaviestSettingAllocatesNothingOnTheAudioThread)
{
    for (double sr : { 44100.0, 192000.0 })
        for (int block : { 1, 64, 4096 })
        {
            TextureEngine engine;
            engine.prepare (sr);
            const auto snapshot = heaviestSnapshot();
            const auto in = noise (block, 0.9f);
            auto ctx = lmtest::makeContext (snapshot, sr, block);
            ctx.inputLeft = in.data();
            ctx.inputRight = in.data();
            float sink = 0.0f;

            lmtest::AllocationGuard guard;
            for (int rep = 0; rep < (block == 1 ? 20000 : 40); ++rep)
            {
                engine.beginBlock (ctx);
                engine.blockPeak = 0.0f;
                engine.blockCoefficients (ctx);
                for (int i = 0; i < block; ++i)
                {
                    engine.tick();
                    const Frame y = engine.process ({ in[(size_t) i], -in[(size_t) i] });
                    sink += y.l;
                }
                engine.endBlock (ctx);
            }
            auto empty = lmtest::makeContext (snapshot, sr, 0);
            engine.beginBlock (empty);
            engine.endBlock (empty);
            EXPECT_EQ (guard.count(), 0u) << "rate " << sr << ", block " << block;
            EXPECT_TRUE (std::isfinite (sink));
        }
}
