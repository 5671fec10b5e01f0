#include "dsp/harmonic/HarmonicEngine.h"
#include "dsp/common/DspMath.h"
#include "dsp/harmonic/HarmonicMath.h"
#include "dsp/harmonic/HarmonicTables.h"
#include "support/AllocationGuard.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>
#include <vector>

using lm::Frame;
namespace P = lm::P;

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // One HARMONIC engine with the processor-side tables it refers to.
    struct Rig
    {
        lm::SharedTable<bool, 12> mask;
        lm::TextureSampleSet samples;
        std::unique_ptr<lm::HarmonicEngine> engine;
        lm::ParamSnapshot params = lmtest::defaultSnapshot();
        double sr;

        explicit Rig (double rate = 48000.0) : sr (rate)
        {
            engine = std::make_unique<lm::HarmonicEngine> (mask, samples);
            engine->prepare (sr);
            params[P::bypassHarmonic] = 0.0f;
        }

        // One block in the frame's order of calls; `in(i)` gives the input frame.
        template <typename In, typename Out>
        void block (int n, In&& in, Out&& out)
        {
            auto ctx = lmtest::makeContext (params, sr, n);
            engine->beginBlock (ctx);
            engine->blockPeak = 0.0f;
            if (n > 0)
            {
                engine->blockCoefficients (ctx);
                for (int i = 0; i < n; ++i)
                {
                    engine->tick();
                    out (i, engine->process (in (i)));
                }
            }
            engine->endBlock (ctx);
        }

        void silentBlock (int n = 256)
        {
            block (n, [] (int) { return Frame {}; }, [] (int, Frame) {});
        }

        // Renders a mono input (both channels) in blocks; returns left and right.
        std::pair<std::vector<float>, std::vector<float>> render (const std::vector<float>& input, int blockSize = 256)
        {
            std::vector<float> l (input.size()), r (input.size());
            for (size_t done = 0; done < input.size(); done += (size_t) blockSize)
            {
                const int n = (int) std::min ((size_t) blockSize, input.size() - done);
                block (n, [&] (int i) { const float x = input[done + (size_t) i]; return Frame { x, x }; },
                       [&] (int i, Frame y) { l[done + (size_t) i] = y.l; r[done + (size_t) i] = y.r; });
            }
            return { l, r };
        }

        const lm::ResonatorBank& bank() const { return engine->resonators(); }
    };

    double noteHz (int midi) { return 440.0 * std::pow (2.0, (midi - 69) / 12.0); }
    int periodOf (int midi, double sr) { return (int) std::floor (sr / noteHz (midi) + 0.5); }

    // Magnitude of a Hann-windowed DFT of `x` at one frequency.
    double dftMagnitude (const std::vector<float>& x, size_t start, size_t length, double hz, double sr)
    {
        double re = 0.0, im = 0.0;
        const double w = 2.0 * kPi * hz / sr;
        for (size_t i = 0; i < length; ++i)
        {
            const double win = 0.5 - 0.5 * std::cos (2.0 * kPi * (double) i / (double) length);
            const double v = win * x[start + i];
            re += v * std::cos (w * (double) i);
            im -= v * std::sin (w * (double) i);
        }
        return std::sqrt (re * re + im * im);
    }

    std::vector<float> whiteNoise (int n, float amplitude, int seed = 3)
    {
        juce::Random rng (seed);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = amplitude * (rng.nextFloat() * 2.0f - 1.0f);
        return v;
    }

    void setMaskAndRetune (Rig& rig, std::initializer_list<int> pitchClasses)
    {
        std::array<bool, 12> m {};
        for (int pc : pitchClasses)
            m[(size_t) pc] = true;
        rig.mask.store (m);
        rig.engine->harmTuningKey = -1;
    }
}

//==============================================================================
TEST (HarmonicResonators, LineCountsPerScaleKeyAndRate)
{
    struct Case { int key, scale; double sr; int lines; };
    const Case cases[] = {
        { 4, 1, 48000.0, 20 },    // default E MINOR
        { 0, 0, 44100.0, 20 },    // MAJOR
        { 9, 2, 48000.0, 20 },    // HARMONIC
        { 7, 3, 48000.0, 15 },    // PENTATONIC
        { 4, 4, 48000.0, 32 },    // CHROMATIC: 2 + 6 + 12 + 12
        { 0, 4, 44100.0, 32 },
        { 4, 1, 96000.0, 19 },    // E2 is too long at 96 kHz
        { 4, 1, 192000.0, 17 },   // E2, B2 and E3 are too long at 192 kHz
        { 4, 9, 48000.0, 20 },    // a scale outside 0..4 counts as MAJOR
    };

    for (const auto& c : cases)
    {
        Rig rig (c.sr);
        rig.params[P::harmKey] = (float) c.key;
        rig.params[P::harmScale] = (float) c.scale;
        rig.silentBlock();
        EXPECT_EQ (rig.bank().lineCount(), c.lines) << "key " << c.key << " scale " << c.scale << " at " << c.sr;
        for (int i = 0; i < rig.bank().lineCount(); ++i)
        {
            EXPECT_GE (rig.bank().lineLength (i), 2);
            EXPECT_LE (rig.bank().lineLength (i), 1023);
        }
    }
}

TEST (HarmonicResonators, DefaultKeyBuildsTheChordTonesThenTwoOctavesOfTheScale)
{
    Rig rig (48000.0);
    rig.silentBlock();

    // E2 B2; E3 G3 B3 D4; then E minor over octaves 4 and 5.
    const int expected[] = { 40, 47, 52, 55, 59, 62, 64, 66, 67, 69, 71, 72, 74, 76, 78, 79, 81, 83, 84, 86 };
    ASSERT_EQ (rig.bank().lineCount(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (rig.bank().lineLength (i), periodOf (expected[i], 48000.0)) << "line " << i;

    // The mask was rebuilt from the default key and scale; the tuning record follows.
    EXPECT_EQ (rig.mask.load(), lm::buildHarmNoteMask (4, 1));
    EXPECT_EQ (rig.engine->harmMaskKey.load(), 4);
    EXPECT_EQ (rig.engine->harmMaskScale.load(), 1);
    EXPECT_EQ (rig.engine->harmTuningKey.load(), 4);
    EXPECT_EQ (rig.engine->tuningScale(), 1);

    // The hop list is the lengths in ascending order.
    for (int i = 1; i < rig.bank().noteCount(); ++i)
        EXPECT_LE (rig.bank().noteListEntry (i - 1), rig.bank().noteListEntry (i));
}

TEST (HarmonicResonators, ALineRingsAtItsNoteInTheEngineOutput)
{
    // C MINOR with only A flat left in the mask: lines G#4 and G#5 (octaves 2 and 3
    // keep no minor sixth). G#4 is the lower, so nothing else rings near it; with
    // whole-sample lengths and the damping low-pass's lag it sat 16 cents flat.
    Rig rig (48000.0);
    rig.params[P::harmKey] = 0.0f;
    rig.params[P::harmScale] = 1.0f;
    rig.silentBlock();
    setMaskAndRetune (rig, { 8 });
    rig.silentBlock();
    ASSERT_EQ (rig.bank().lineCount(), 2);
    ASSERT_EQ (rig.bank().lineNote (0), 68);
    EXPECT_EQ (rig.bank().lineLength (0), periodOf (68, 48000.0));

    const auto out = rig.render (lmtest::impulse (48000, 10, 0.5f)).first;

    // The largest response on a 0.1 Hz grid, placed between grid points by a parabola.
    std::vector<double> hz, mag;
    for (double f = 400.0; f < 430.0; f += 0.1)
    {
        hz.push_back (f);
        mag.push_back (dftMagnitude (out, 4800, 32768, f, 48000.0));
    }
    const auto k = (size_t) (std::max_element (mag.begin() + 1, mag.end() - 1) - mag.begin());
    const double denom = mag[k - 1] - 2.0 * mag[k] + mag[k + 1];
    const double peakHz = hz[k] + 0.1 * 0.5 * (mag[k - 1] - mag[k + 1]) / denom;
    EXPECT_NEAR (1200.0 * std::log2 (peakHz / noteHz (68)), 0.0, 3.0) << peakHz << " Hz";
}

TEST (HarmonicResonators, NoiseComesOutInTheScale)
{
    for (double sr : { 44100.0, 48000.0 })
    {
        Rig rig (sr);
        rig.params[P::harmDecay] = 60.0f;
        const auto out = rig.render (whiteNoise ((int) (1.5 * sr), 0.3f)).first;

        // Energy per pitch class at the semitones of octaves 4 and 5 (peaks within ±30 cents).
        std::array<double, 12> chroma {};
        for (int midi = 64; midi < 88; ++midi)
        {
            double peak = 0.0;
            for (double cents = -30.0; cents <= 30.0; cents += 5.0)
                peak = std::max (peak, dftMagnitude (out, (size_t) (0.5 * sr), 16384,
                                                     noteHz (midi) * std::pow (2.0, cents / 1200.0), sr));
            chroma[(size_t) (midi % 12)] += peak * peak;
        }

        const auto inScale = lm::buildHarmNoteMask (4, 1);
        double in = 0.0, total = 0.0;
        for (int pc = 0; pc < 12; ++pc)
        {
            total += chroma[(size_t) pc];
            if (inScale[(size_t) pc])
                in += chroma[(size_t) pc];
        }
        EXPECT_GT (in / total, 0.85) << sr;
    }
}

TEST (HarmonicResonators, MaskEditsTakeEffectOnTheRetuneRequestAndOnlyRemoveNotes)
{
    Rig rig (48000.0);
    rig.params[P::harmScale] = 4.0f;   // CHROMATIC in E
    rig.silentBlock();
    ASSERT_EQ (rig.bank().lineCount(), 32);

    // A hand edit without the request changes nothing yet.
    auto m = rig.mask.load();
    m[1] = m[3] = false;   // C# and D#
    rig.mask.store (m);
    rig.silentBlock();
    EXPECT_EQ (rig.bank().lineCount(), 32);

    // The request rebuilds the lines from the edited mask: C# loses C#4 and
    // C#5, D# loses D#3 (the major seventh of E), D#4 and D#5.
    rig.engine->harmTuningKey = -1;
    rig.silentBlock();
    EXPECT_EQ (rig.bank().lineCount(), 27);
    EXPECT_EQ (rig.engine->harmTuningKey.load(), 4);

    // The edit survives blocks until the key or scale changes.
    rig.silentBlock();
    EXPECT_EQ (rig.mask.load(), m);

    // A pitch class outside the scale never gets a line: E MAJOR plus F.
    rig.params[P::harmScale] = 0.0f;
    rig.silentBlock();
    ASSERT_EQ (rig.bank().lineCount(), 20);
    auto withF = rig.mask.load();
    withF[5] = true;
    rig.mask.store (withF);
    rig.engine->harmTuningKey = -1;
    rig.silentBlock();
    EXPECT_EQ (rig.bank().lineCount(), 20);

    // An empty mask leaves no lines: the input passes unchanged.
    setMaskAndRetune (rig, {});
    rig.silentBlock();
    EXPECT_EQ (rig.bank().lineCount(), 0);
    rig.block (4, [] (int i) { return Frame { 0.1f * (float) i, -0.2f }; },
               [] (int i, Frame y) { EXPECT_EQ (y.l, 0.1f * (float) i); EXPECT_EQ (y.r, -0.2f); });
}

TEST (HarmonicResonators, AMaskBuiltByThePageIsKeptForItsKeyAndScale)
{
    Rig rig (48000.0);
    rig.silentBlock();

    // The key picker: C MAJOR, with the page's own mask (here without B) and the key it was built for.
    rig.params[P::harmKey] = 0.0f;
    rig.params[P::harmScale] = 0.0f;
    auto m = lm::buildHarmNoteMask (0, 0);
    m[11] = false;
    rig.mask.store (m);
    rig.engine->harmMaskKey = 0;
    rig.engine->harmMaskScale = 0;
    rig.silentBlock();

    EXPECT_EQ (rig.mask.load(), m);
    EXPECT_EQ (rig.bank().lineCount(), 17);   // C MAJOR's 20 lines less B3, B4 and B5

    // A key change makes the engine build the mask itself again.
    rig.params[P::harmKey] = 2.0f;
    rig.silentBlock();
    EXPECT_EQ (rig.mask.load(), lm::buildHarmNoteMask (2, 0));
    EXPECT_EQ (rig.bank().lineCount(), 20);
}

TEST (HarmonicResonators, RetuneClearsTheLinesAndFollowsTheRate)
{
    // The level of the last 512 samples of a silent 2048-sample block, after an impulse.
    auto ringAfter = [] (bool retune)
    {
        Rig rig (48000.0);
        rig.params[P::harmDecay] = 100.0f;
        rig.render (lmtest::impulse (4800, 0, 0.8f));
        if (retune)
            rig.engine->harmTuningKey = -1;
        float level = 0.0f;
        rig.block (2048, [] (int) { return Frame {}; },
                   [&] (int i, Frame y) { if (i >= 1536) level = std::max (level, std::abs (y.l)); });
        return level;
    };

    const float ringing = ringAfter (false);
    ASSERT_GT (ringing, 1e-3f);
    EXPECT_LT (ringAfter (true), ringing * 1e-3f);   // the new lines start from silence

    // A block at another rate retunes.
    Rig rig (48000.0);
    rig.silentBlock();
    rig.sr = 96000.0;
    rig.silentBlock();
    EXPECT_EQ (rig.engine->tuningRate(), 96000.0);
    EXPECT_EQ (rig.bank().lineCount(), 19);
}

TEST (HarmonicResonators, GlideHopsAlongTheNoteListAndMovesSlowly)
{
    Rig rig (48000.0);
    rig.params[P::harmTone] = 100.0f;
    rig.silentBlock();

    const int lines = rig.bank().lineCount();
    std::vector<float> previous ((size_t) lines);
    for (int i = 0; i < lines; ++i)
        previous[(size_t) i] = rig.bank().currentDelay (i);

    auto inList = [&] (float v)
    {
        for (int k = 0; k < rig.bank().noteCount(); ++k)
            if (rig.bank().noteListEntry (k) == v)
                return true;
        return false;
    };

    int moved = 0;
    float largestStep = 0.0f;
    for (int b = 0; b < 48000 * 6 / 256; ++b)
    {
        rig.block (256, [] (int) { return Frame {}; }, [&] (int, Frame)
        {
            for (int i = 0; i < lines; ++i)
            {
                const float d = rig.bank().currentDelay (i);
                largestStep = std::max (largestStep, std::abs (d - previous[(size_t) i]));
                previous[(size_t) i] = d;
            }
        });
        for (int i = 0; i < lines; ++i)
        {
            EXPECT_TRUE (inList (rig.bank().targetDelay (i)));
            if (rig.bank().targetDelay (i) != rig.bank().lineDelay (i))
                ++moved;
        }
    }

    // The glide ramps up over 30 ms; at full GLIDE a line moves 0.005 samples of delay per sample.
    EXPECT_GT (moved, 0);
    EXPECT_LE (largestStep, 0.055f + 1e-4f);

    // At GLIDE 0 every line sits on its own note again.
    rig.params[P::harmTone] = 0.0f;
    for (int b = 0; b < 20; ++b)
        rig.silentBlock();
    for (int i = 0; i < lines; ++i)
        EXPECT_EQ (rig.bank().currentDelay (i), rig.bank().lineDelay (i));
}

TEST (HarmonicResonators, GlideRepeatsFromOnePreparationToTheNext)
{
    Rig rig (44100.0);
    rig.params[P::harmTone] = 70.0f;

    auto hopTrace = [&rig]
    {
        std::vector<float> trace;
        for (int b = 0; b < 44100 * 8 / 512; ++b)
        {
            rig.silentBlock (512);
            for (int i = 0; i < rig.bank().lineCount(); ++i)
                trace.push_back (rig.bank().targetDelay (i));
        }
        return trace;
    };

    const auto first = hopTrace();
    rig.engine->prepare (44100.0);
    const auto second = hopTrace();
    EXPECT_EQ (first, second);

    std::set<float> distinct (first.begin(), first.end());
    EXPECT_GT (distinct.size(), 10u);
}

TEST (HarmonicResonators, DecaySetsHowLongTheLinesRing)
{
    auto ringRatio = [] (float decay)
    {
        Rig rig (48000.0);
        rig.params[P::harmDecay] = decay;
        const auto out = rig.render (lmtest::impulse (48000, 0, 0.5f)).first;
        double early = 0.0, late = 0.0;
        for (size_t i = 0; i < 4800; ++i)
            early += (double) out[i] * out[i];
        for (size_t i = 19200; i < 24000; ++i)
            late += (double) out[i] * out[i];
        return late / early;
    };

    const double plucked = ringRatio (0.0f);     // feedback 0.78
    const double ringing = ringRatio (100.0f);   // feedback about 0.995
    EXPECT_LT (plucked, 1e-6);
    EXPECT_GT (ringing, 1e-3);
}

TEST (HarmonicResonators, ShimmerFeedsBackOnlyWhenOn)
{
    Rig rig (48000.0);
    const auto noise = whiteNoise (16384, 0.3f);
    rig.render (noise);
    EXPECT_EQ (rig.bank().shimmerFeedback().l, 0.0f);
    EXPECT_EQ (rig.bank().shimmerFeedback().r, 0.0f);

    rig.params[P::harmShimmer] = 100.0f;
    rig.render (noise);
    EXPECT_NE (rig.bank().shimmerFeedback().l, 0.0f);
    EXPECT_NE (rig.bank().shimmerFeedback().r, 0.0f);
}

TEST (HarmonicResonators, NoteLevelsFollowTheTunedNotesAndDecay)
{
    Rig rig (48000.0);
    rig.render (lmtest::impulse (2048, 0, 0.5f));

    // E minor: E4 (MIDI 64, entry 16) rings, F4 (entry 17) has no line.
    EXPECT_GT (rig.engine->published.harmNoteLevels[16].load(), 0.0f);
    EXPECT_EQ (rig.engine->published.harmNoteLevels[17].load(), 0.0f);
    EXPECT_GT (rig.engine->published.harmNoteLevels[18].load(), 0.0f);   // F#4

    // A level of 1.0 that is no longer raised reaches 0 in the 83rd block.
    Rig quiet (48000.0);
    quiet.engine->published.harmNoteLevels[5] = 1.0f;
    for (int b = 0; b < 82; ++b)
        quiet.engine->decayNoteLevels();
    EXPECT_GT (quiet.engine->published.harmNoteLevels[5].load(), 0.0f);
    quiet.engine->decayNoteLevels();
    EXPECT_EQ (quiet.engine->published.harmNoteLevels[5].load(), 0.0f);
}

TEST (HarmonicResonators, BypassPassesTheInputButTuningAndMotionGoOn)
{
    Rig rig (48000.0);
    rig.params[P::bypassHarmonic] = 1.0f;
    rig.params[P::harmVowelMotion] = 1.0f;
    const auto input = whiteNoise (1024, 0.5f);
    const auto out = rig.render (input);
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_EQ (out.first[i], input[i]);
        ASSERT_EQ (out.second[i], input[i]);
    }
    EXPECT_EQ (rig.bank().lineCount(), 20);
    EXPECT_GT (rig.engine->vowelMotion().phase(), 0.0);
}

TEST (HarmonicResonators, MixAtZeroWithoutTextureSkipsTheEngine)
{
    Rig rig (48000.0);
    rig.params[P::harmMix] = 0.0f;
    rig.params[P::harmDensity] = 50.0f;   // even with THICKEN on
    const auto input = whiteNoise (2048, 0.5f);
    const auto out = rig.render (input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (out.first[i], input[i]);
    EXPECT_EQ (rig.engine->blockPeak, 0.0f);
}

TEST (HarmonicResonators, AnyBlockSizeAndRateStaysFinite)
{
    for (double sr : { 0.0, 44100.0, 192000.0 })
    {
        Rig rig (sr);
        rig.params[P::harmShimmer] = 100.0f;
        rig.params[P::harmTone] = 100.0f;
        rig.params[P::harmVowelDepth] = 80.0f;
        rig.params[P::harmMovement] = 60.0f;
        rig.params[P::harmDensity] = 60.0f;
        rig.params[P::harmTexTone] = 0.0f;
        rig.silentBlock (0);
        const auto input = whiteNoise (4096, 1.0f);
        for (int blockSize : { 1, 7, 4096 })
        {
            const auto out = rig.render (input, blockSize);
            for (size_t i = 0; i < input.size(); ++i)
                ASSERT_TRUE (std::isfinite (out.first[i]) && std::isfinite (out.second[i])) << sr;
        }
        if (sr == 0.0)
        {
            EXPECT_EQ (rig.bank().lineCount(), 0);
        }
    }
}

TEST (HarmonicResonators, NonFiniteInputPassesWithoutPoisoningTheState)
{
    Rig rig (48000.0);
    rig.params[P::harmShimmer] = 50.0f;
    rig.params[P::harmVowelDepth] = 60.0f;
    rig.params[P::harmMovement] = 50.0f;
    auto input = whiteNoise (4096, 0.3f);
    input[100] = std::numeric_limits<float>::quiet_NaN();
    input[200] = std::numeric_limits<float>::infinity();
    const auto out = rig.render (input);

    EXPECT_TRUE (std::isnan (out.first[100]));   // the frame's guard replaces it
    for (size_t i = 201; i < input.size(); ++i)
        ASSERT_TRUE (std::isfinite (out.first[i]) && std::isfinite (out.second[i])) << i;
}

TEST (HarmonicResonators, EveryStageOnAllocatesNothing)
{
    for (double sr : { 44100.0, 192000.0 })
    {
        Rig rig (sr);
        rig.samples.textureSamples[0].setSize (2, 4096);
        for (int i = 0; i < 4096; ++i)
            for (int ch = 0; ch < 2; ++ch)
                rig.samples.textureSamples[0].setSample (ch, i, 0.3f * (float) std::sin (0.01 * i));
        rig.samples.textureSampleLoaded[0] = true;

        auto& p = rig.params;
        p[P::harmScale] = 4.0f;
        p[P::harmMix] = 60.0f;
        p[P::harmTexture] = 1.0f;
        p[P::harmShimmer] = 100.0f;
        p[P::harmTone] = 100.0f;
        p[P::harmMovement] = 100.0f;
        p[P::harmDensity] = 100.0f;
        p[P::harmTexTone] = 0.0f;
        p[P::harmVowelDepth] = 80.0f;
        p[P::harmVowelMotion] = 4.0f;
        p[P::harmVowelMotionSpin] = 50.0f;

        const auto input = whiteNoise (4096, 0.5f);
        rig.silentBlock();   // first block: mask and tuning

        lmtest::AllocationGuard guard;
        for (int blockSize : { 1, 64, 4096 })
        {
            rig.engine->harmTuningKey = -1;   // a retune inside the guard too
            rig.engine->vowelMotionRestart = true;
            for (int done = 0; done < 4096; done += blockSize)
            {
                rig.block (blockSize, [&] (int i) { const float x = input[(size_t) (done + i)]; return Frame { x, -x }; },
                           [] (int, Frame) {});
                rig.engine->decayNoteLevels();
            }
        }
        EXPECT_EQ (guard.count(), 0u) << sr;
        EXPECT_EQ (rig.bank().lineCount(), sr < 100000.0 ? 32 : 29);   // E2, B2 and E3 do not fit at 192 kHz
    }
}

TEST (HarmonicResonators, MaskWrittenWhileBlocksRunIsNeverSeenHalfWritten)
{
    // The page flips between the whole E minor mask (20 lines) and E alone
    // (E2, E3, E4, E5) and asks for a retune each time; a torn mask would give
    // any other count.
    Rig rig (48000.0);
    rig.silentBlock();
    const std::array<bool, 12> full = lm::buildHarmNoteMask (4, 1);
    std::array<bool, 12> single {};
    single[4] = true;
    const std::array<bool, 12>* masks[] = { &full, &single };

    std::atomic<bool> stop { false };
    std::thread page ([&]
    {
        while (! stop.load())
            for (const auto* m : masks)
            {
                rig.mask.store (*m);
                rig.engine->harmTuningKey = -1;
                std::this_thread::sleep_for (std::chrono::microseconds (20));
            }
    });

    int other = 0, blocks = 0, fullSeen = 0, singleSeen = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (300);
    while (std::chrono::steady_clock::now() < until)
    {
        rig.silentBlock (64);
        const int n = rig.bank().lineCount();
        fullSeen += n == 20 ? 1 : 0;
        singleSeen += n == 4 ? 1 : 0;
        other += n != 20 && n != 4 ? 1 : 0;
        ++blocks;
    }
    stop = true;
    page.join();
    EXPECT_EQ (other, 0);
    EXPECT_GT (blocks, 100);
    EXPECT_GT (fullSeen, 0);     // the retunes do go through
    EXPECT_GT (singleSeen, 0);
}

TEST (HarmonicMath, TanhStaysWithinTwoUlpOfTheExactValue)
{
    auto ulps = [] (float a, float b)
    {
        int32_t ia, ib;
        std::memcpy (&ia, &a, 4);
        std::memcpy (&ib, &b, 4);
        if (ia < 0) ia = (int32_t) 0x80000000u - ia;
        if (ib < 0) ib = (int32_t) 0x80000000u - ib;
        return std::abs ((long) ia - (long) ib);
    };

    // Magnitudes from 1e-6 to 30 in steps of a thousandth of a percent, both signs.
    long worst = 0;
    for (float a = 1.0e-6f; a < 30.0f; a *= 1.00001f)
        for (float x : { a, -a })
        {
            const float y = lm::harmTanh (x);
            worst = std::max (worst, ulps (y, (float) std::tanh ((double) x)));
            ASSERT_EQ (y, lm::harmTanhLanes (x));   // the branch-free form agrees bit for bit
        }
    EXPECT_LE (worst, 2);

    EXPECT_EQ (lm::harmTanh (0.0f), 0.0f);
    EXPECT_TRUE (std::signbit (lm::harmTanh (-0.0f)));
    EXPECT_EQ (lm::harmTanh (1.0e30f), 1.0f);
    EXPECT_EQ (lm::harmTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_EQ (lm::harmTanh (1.0e-30f), 1.0e-30f);
}

TEST (HarmonicMath, ArrayTanhMatchesTheLaneFormWithAndWithoutLargeArguments)
{
    // The array form skips the exponential branch when every argument is below
    // 0.55: arrays just under that edge, with one argument at or past it, and
    // lengths that do not fill whole vectors.
    const float edge = 0.55f, below = std::nextafter (edge, 0.0f);
    const std::vector<std::vector<float>> cases {
        { 0.1f, -0.2f, below, -below, 0.0f, -0.0f, 1.0e-30f },
        { 0.1f, -0.2f, below, -below, edge, 0.3f, -0.4f },
        { 0.1f, -edge, 0.2f },
        { 0.5f, 3.0f, -12.0f, 0.01f, -0.3f },
        { -0.7f },
        {},
    };
    for (const auto& in : cases)
    {
        std::vector<float> out (in.size() + 1, 99.0f);
        lm::harmTanhArray (in.data(), out.data(), (int) in.size());
        for (size_t k = 0; k < in.size(); ++k)
        {
            const float expected = lm::harmTanhLanes (in[k]);
            EXPECT_EQ (out[k], expected) << "argument " << in[k];
            EXPECT_EQ (std::signbit (out[k]), std::signbit (expected)) << "argument " << in[k];
        }
        EXPECT_EQ (out.back(), 99.0f);   // nothing written past the end
    }
}

TEST (HarmonicMath, SineStaysWithinOneUlpOfTheLibraryOverTheSweepArguments)
{
    // The stages feed it 2 pi times a phase in 0..1, pi times a frequency ratio
    // below 0.2, and up to 2.3 turns plus 1.1 for the distance wobble; the sweep
    // also crosses every quadrant edge and both signs. Right at the zeros past
    // the origin the reduction leaves a tiny remainder whose relative error
    // grows; there the bound is absolute, far below anything a float sees.
    auto ulps = [] (double a, double b)
    {
        const double step = std::nextafter (std::abs (b), 2.0) - std::abs (b);
        return std::abs (a - b) / std::max (step, 1.0e-24);
    };

    double worst = 0.0;
    for (int i = -400000; i <= 400000; ++i)
    {
        const double x = (double) i * 2.5e-5 * lm::kPi;   // -10 pi .. 10 pi
        worst = std::max (worst, ulps (lm::harmSin (x), std::sin (x)));
    }
    for (double x : { 1.0e-300, 0.3, 0.78125, 0.785398, 100.0, 999.9 })
    {
        worst = std::max (worst, ulps (lm::harmSin (x), std::sin (x)));
        worst = std::max (worst, ulps (lm::harmSin (-x), std::sin (-x)));
    }
    EXPECT_LE (worst, 1.0);
    EXPECT_EQ (lm::harmSin (0.0), 0.0);
}

TEST (HarmonicMath, SweepSineFollowsItsPhase)
{
    // The stages' sweep steps: the movement's at its two ends and the
    // thicken's, at 44.1 and 192 kHz, and a step that changes every sample
    // (a movement ramp). Resynced every 256 samples as the blocks do, the
    // rotated sine stays within 1e-13 of the sine of its phase over a minute
    // at 44.1 kHz; left alone for 2^20 steps, within 1e-9.
    auto worstOver = [] (int steps, int resyncEvery, auto stepAt)
    {
        lm::HarmSweep sweep;
        sweep.resync();
        double worst = 0.0;
        for (int i = 0; i < steps; ++i)
        {
            if (resyncEvery > 0 && i % resyncEvery == 0)
                sweep.resync();
            const double s = sweep.next (stepAt (i));
            worst = std::max (worst, std::abs (s - std::sin (2.0 * lm::kPi * sweep.phase())));
        }
        return worst;
    };
    for (double rate : { 44100.0, 192000.0 })
        for (double hz : { 0.08, 0.55, 0.73 })
        {
            auto fixed = [=] (int) { return hz / rate; };
            EXPECT_LE (worstOver (44100 * 60, 256, fixed), 1.0e-13) << hz << " Hz at " << rate;
            EXPECT_LE (worstOver (1 << 20, 0, fixed), 1.0e-9) << hz << " Hz at " << rate;
        }
    auto ramp = [] (int i) { return (0.08 + 0.65 * (double) (i % 1440) / 1440.0) / 48000.0; };
    EXPECT_LE (worstOver (48000 * 20, 256, ramp), 1.0e-13);
}

TEST (HarmonicMath, SineKernelIsTheSineBelowAQuarterTurn)
{
    // The movement's coefficient angle, pi fc / sr with fc at most 0.18 sr,
    // takes the sine kernel without the reduction: the same bits as harmSin.
    for (int i = 0; i <= 200000; ++i)
    {
        const double x = 0.18 * lm::kPi * (double) i / 200000.0;
        const double kernel = lm::harmmath::sinKernel (x), full = lm::harmSin (x);
        ASSERT_EQ (std::memcmp (&kernel, &full, sizeof (double)), 0) << x;
#if defined(__SSE2__)
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, lm::harmmath::sinKernel2 (_mm_set1_pd (x)));
        ASSERT_EQ (std::memcmp (&lanes[0], &full, sizeof (double)), 0) << x;
#endif
    }
}
