/*
 * Checks the vowel colouring at three levels: the filter on its own, the path that moves its pad
 * point, and both inside a whole HarmonicEngine. The direct tests set block targets or motion
 * settings, step the object by samples or blocks, and read its state back. The engine tests go
 * through Rig, whose engine keeps its state from one render to the next, so the order of parameter
 * changes and blocks is part of each test. The last tests hold the vector sine and cosine to the
 * standard library and to each other.
 */
#include "dsp/harmonic/HarmonicEngine.h"
#include "dsp/harmonic/HarmonicTables.h"
#include "dsp/harmonic/VowelColour.h"
#include "dsp/harmonic/VowelSine.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using lm::Frame;
namespace P = lm::P;

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // An engine with its parameters, ready to render. Parameters are plain values that a test
    // edits between renders; each render call hands the current set to the same engine, so phases
    // and smoothed values carry on.
    struct Rig
    {
        // The mask and samples are declared before the engine, so they are built before it and
        // destroyed after it.
        lm::SharedTable<bool, 12> mask;
        lm::TextureSampleSet samples;
        std::unique_ptr<lm::HarmonicEngine> engine;
        lm::ParamSnapshot params = lmtest::defaultSnapshot();
        double sr;

        explicit Rig (double rate = 48000.0) : sr (rate)
        {
            engine = std::make_unique<lm::HarmonicEngine> (mask, samples);
            engine->prepare (sr);
            // The stage must not be bypassed, whatever the default snapshot holds for it.
            params[P::bypassHarmonic] = 0.0f;
        }

        // Feeds the same signal to both inputs and returns channel 0 alone, as long as the input.
        std::vector<float> toVector (const std::vector<float>& input, int blockSize)
        {
            auto out = lmtest::render (*engine, params, input, input, { sr, blockSize, 120.0, false, 0.0, true });
            return std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + input.size());
        }

        // Advances the engine on silence and drops the output. With n = 0 both vectors are empty,
        // which gives a zero-sample block.
        void blocks (int count, int n = 256)
        {
            for (int b = 0; b < count; ++b)
                lmtest::render (*engine, params, std::vector<float> ((size_t) n), std::vector<float> ((size_t) n),
                                { sr, n, 120.0, false, 0.0, true });
        }
    };

    // Common path settings around the pad point (0.5, 0.3). Width and height are full extents: 0.4
    // means 0.2 to each side. Angle and spin keep their defaults.
    lm::VowelMotion::Settings motionSettings (int shape)
    {
        lm::VowelMotion::Settings s;
        s.shape = shape;
        s.rate = 0.5f;
        s.width = 0.4f;
        s.height = 0.7f;
        s.padX = 0.5f;
        s.padY = 0.3f;
        return s;
    }

    // White noise within plus or minus amplitude. The fixed seed gives the same samples on each
    // call and run.
    std::vector<float> noise (int n, float amplitude)
    {
        juce::Random rng (11);
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = amplitude * (rng.nextFloat() * 2.0f - 1.0f);
        return v;
    }

    // RMS from index from to the end, which lets a caller leave out the onset. from must be below
    // v.size(); at equality the division is 0 by 0 and gives NaN.
    double rmsOf (const std::vector<float>& v, size_t from)
    {
        double s = 0.0;
        for (size_t i = from; i < v.size(); ++i)
            s += (double) v[i] * v[i];
        return std::sqrt (s / (double) (v.size() - from));
    }
}

TEST (HarmonicVowel, TableInterpolationHitsEachVowelAndBlendsBetween)
{
    const auto& T = lm::kHarmFormants;
    for (const auto* table : { &T.fmtF1, &T.fmtF2, &T.fmtF3, &T.fmtQ1, &T.fmtQ2, &T.fmtG2, &T.fmtG3 })
    {
        // The five vowels sit 0.25 apart from 0 to 1. Those positions are exact in float, so the
        // table entries must come back exactly, including the last one, which has no right-hand
        // neighbour.
        for (int v = 0; v < 5; ++v)
            EXPECT_EQ (lm::VowelFilter::interpolate (*table, 0.25f * (float) v), (*table)[(size_t) v]);

        // x = 0.125 is halfway between AH and EE (smoothstep at one half).
        EXPECT_FLOAT_EQ (lm::VowelFilter::interpolate (*table, 0.125f), 0.5f * ((*table)[0] + (*table)[1]));
    }
    EXPECT_EQ (lm::VowelFilter::interpolate (T.fmtF1, 1.0f), 640.0f);   // UH
}

TEST (HarmonicVowel, DepthZeroLeavesTheSignalWhateverTheMix)
{
    lm::VowelFilter f;
    // Depth is 0 while the mix is fully wet, so an untouched signal cannot be the mix's doing.
    f.setBlockTargets (0.3f, 0.0f, 1.0f, 48000.0);
    const auto in = noise (4800, 0.5f);
    for (size_t i = 0; i < in.size(); ++i)
    {
        // Opposite signs on the two channels would expose a swap or a sum to mono.
        const Frame y = f.process ({ in[i], -in[i] });
        ASSERT_EQ (y.l, in[i]);
        ASSERT_EQ (y.r, -in[i]);
    }
    EXPECT_EQ (f.wobblePhase(), 0.0f);   // the wobble does not run while the filter is off
}

TEST (HarmonicVowel, PadPointAndMixGlideWithAOnePole)
{
    lm::VowelFilter f;   // starts at (0.5, 0) with mix 1
    f.setBlockTargets (1.0f, 1.0f, 0.0f, 48000.0);
    f.process ({});
    // One sample covers 0.008 of the distance to the target: x goes 0.5 + 0.008 * 0.5 = 0.504, y
    // goes 0 + 0.008 and mix goes 1 - 0.008.
    EXPECT_FLOAT_EQ (f.smoothedX(), 0.504f);
    EXPECT_FLOAT_EQ (f.smoothedY(), 0.008f);
    EXPECT_FLOAT_EQ (f.smoothedMix(), 0.992f);
}

TEST (HarmonicVowel, FormantsEmphasiseTheVowelsResonances)
{
    // AH at full depth and mix: the first formant (800 Hz) rings, 5 kHz does not.
    auto gainAt = [] (double hz)
    {
        lm::VowelFilter f;
        f.setBlockTargets (0.0f, 1.0f, 1.0f, 48000.0);
        for (int i = 0; i < 20000; ++i)   // settle the pad point
            f.process ({});
        double in = 0.0, out = 0.0;
        for (int i = 0; i < 48000; ++i)
        {
            const float x = (float) std::sin (2.0 * kPi * hz * i / 48000.0);
            const Frame y = f.process ({ x, x });
            // The first 0.1 s is left out, so the filter's onset does not count in the ratio.
            if (i > 4800)
            {
                in += (double) x * x;
                out += (double) y.l * y.l;
            }
        }
        return std::sqrt (out / in);
    };
    EXPECT_GT (gainAt (800.0), 10.0 * gainAt (5000.0));
}

// Runs eight seconds at several pad positions, checking the range of the centres and of the wobble
// phase on each sample where the filter is clearly on.
TEST (HarmonicVowel, CentresStayInRangeAndTheWobbleKeepsMoving)
{
    for (float x : { 0.0f, 0.25f, 0.75f, 1.0f })
    {
        lm::VowelFilter f;
        f.setBlockTargets (x, 1.0f, 1.0f, 44100.0);
        float lastPhase = -1.0f;
        int moves = 0;
        for (int i = 0; i < 44100 * 8; ++i)
        {
            f.process ({ 0.1f, 0.1f });
            // The depth glides up from 0, so the first samples may come before the filter is on
            // and have no centres worth checking.
            if (f.smoothedY() <= 0.01f)
                continue;
            for (float c : f.lastCentres())
            {
                ASSERT_GE (c, 80.0f);
                ASSERT_LE (c, 18000.0f);
            }
            ASSERT_GE (f.wobblePhase(), 0.0f);
            ASSERT_LT (f.wobblePhase(), 1.0f);
            // lastPhase starts at -1, outside the phase's range, so the first checked sample
            // counts as a move.
            if (f.wobblePhase() != lastPhase)
                ++moves;
            lastPhase = f.wobblePhase();
        }
        // The phase has to change on more than seven eighths of the 352800 samples; a wobble that
        // stalls for over a second fails.
        EXPECT_GT (moves, 44100 * 7);
    }
}

TEST (HarmonicVowel, RestartPutsTheCircleBackAtItsStart)
{
    Rig rig (48000.0);
    auto& p = rig.params;
    p[P::harmVowelMotion] = 1.0f;    // CIRCLE
    p[P::harmVowelDepth] = 30.0f;
    p[P::harmVowelMotionSpin] = 40.0f;
    rig.blocks (100);
    // 100 blocks of 256 are 0.533 s; at 0.2225 Hz that is about 0.746 rad, enough to tell a
    // restart from a path that simply ran on.
    ASSERT_GT (rig.engine->vowelMotion().phase(), 0.5);
    ASSERT_GT (rig.engine->vowelMotion().spin(), 0.0);

    // The page picks a shape: no spin left, phase one block past 0.
    p[P::harmVowelMotionSpin] = 0.0f;
    // The spin parameter is already 0 here. Were it still 40, the restarted block would add spin
    // again and the exact zero below would fail.
    rig.engine->vowelMotionRestart = true;
    rig.blocks (1);
    // The engine clears the request when it takes it, so one request restarts the path once.
    EXPECT_FALSE (rig.engine->vowelMotionRestart.load());

    // The rate acts squared: 0.03 + 0.77 * 0.5 * 0.5 = 0.2225 Hz. One block of 256 then gives phi
    // of about 0.00746 rad.
    const double f = 0.03 + 0.77 * 0.25;   // rate 50
    const double phi = 2.0 * kPi * f * 256.0 / 48000.0;
    EXPECT_NEAR (rig.engine->vowelMotion().phase(), phi, 1e-12);
    EXPECT_EQ (rig.engine->vowelMotion().spin(), 0.0);
    // The circle's centre is (0.5, depth 30 / 100), with half the width and half the height as
    // radii.
    EXPECT_NEAR (rig.engine->published.vowelMotionPos[0].load(), 0.5f + 0.2f * (float) std::cos (phi), 1e-6f);
    EXPECT_NEAR (rig.engine->published.vowelMotionPos[1].load(), 0.3f + 0.35f * (float) std::sin (phi), 1e-6f);
    // The engine publishes the phase in turns, while phase() is in radians.
    EXPECT_NEAR (rig.engine->published.vowelMotionPhase.load(), (float) (phi / (2.0 * kPi)), 1e-7f);
    EXPECT_EQ (rig.engine->published.vowelMotionRotation.load(), 0.0f);

    // A zero-sample block does not move it.
    rig.blocks (1, 0);
    EXPECT_NEAR (rig.engine->vowelMotion().phase(), phi, 1e-12);
}

TEST (HarmonicVowel, SweepIsHorizontalUntilTheAngleTurnsIt)
{
    for (float angle : { 0.0f, 90.0f })
    {
        lm::VowelMotion m;
        auto s = motionSettings (2);   // SWEEP
        s.angleDegrees = angle;
        float minX = 1.0f, maxX = 0.0f, minY = 1.0f, maxY = 0.0f;
        // 2000 blocks last 10.7 s, about 2.4 cycles at 0.2225 Hz, so the point reaches both ends
        // of the sweep.
        for (int b = 0; b < 2000; ++b)
        {
            const auto pt = m.advance (s, 256, 48000.0, false);
            minX = std::min (minX, pt.x);
            maxX = std::max (maxX, pt.x);
            minY = std::min (minY, pt.y);
            maxY = std::max (maxY, pt.y);
        }
        if (angle == 0.0f)
        {
            EXPECT_NEAR (minX, 0.3f, 1e-3f);   // ± width / 2 around 0.5
            EXPECT_NEAR (maxX, 0.7f, 1e-3f);
            // Exact, because the sweep ignores the height and an angle of 0 adds nothing to y.
            EXPECT_EQ (minY, 0.3f);
            EXPECT_EQ (maxY, 0.3f);
        }
        else
        {
            // Only near zero: a right angle has no exact floating-point value, so a trace of x
            // movement may remain. The width of 0.4 now lies along y, from 0.1 to 0.5.
            EXPECT_NEAR (maxX - minX, 0.0f, 1e-6f);
            EXPECT_NEAR (minY, 0.1f, 1e-3f);
            EXPECT_NEAR (maxY, 0.5f, 1e-3f);
        }
    }
}

TEST (HarmonicVowel, PathShapesSpeedAndSpin)
{
    // Rate 0 still moves at 0.03 Hz; spin at 100 turns 0.22 times a second.
    lm::VowelMotion m;
    auto s = motionSettings (3);   // FIGURE 8
    s.rate = 0.0f;
    s.spin = 1.0f;
    lm::VowelMotion::Point pt;
    for (int b = 0; b < 100 * 10; ++b)   // 10 s in blocks of 480 at 48 kHz
        pt = m.advance (s, 480, 48000.0, false);
    EXPECT_NEAR (m.phase(), 2.0 * kPi * 0.03 * 10.0, 1e-9);
    EXPECT_NEAR (pt.phase, 0.3f, 1e-5f);
    // 2.2 turns, about 13.8 rad: the spin is reported without wrapping at a full turn.
    EXPECT_NEAR (m.spin(), 2.0 * kPi * 0.22 * 10.0, 1e-9);
    EXPECT_NEAR (pt.rotation, (float) (2.0 * kPi * 0.22 * 10.0), 1e-5f);   // angle 0 plus the spin

    // Every shape keeps the point on the pad; OFF and unknown shapes stay put.
    for (int shape : { 0, 1, 2, 3, 4, 7 })
    {
        lm::VowelMotion mm;
        auto ss = motionSettings (shape);
        ss.width = 1.0f;
        ss.height = 1.0f;
        // With the full height, a circle around 0.9 would reach 1.4, so the path has to be held at
        // the pad's edge.
        ss.padY = 0.9f;
        for (int b = 0; b < 3000; ++b)
        {
            const auto p = mm.advance (ss, 512, 44100.0, false);
            ASSERT_GE (p.x, 0.0f);
            ASSERT_LE (p.x, 1.0f);
            ASSERT_GE (p.y, 0.0f);
            ASSERT_LE (p.y, 1.0f);
            if (shape == 0 || shape == 7)
            {
                ASSERT_EQ (p.x, 0.5f);
                ASSERT_EQ (p.y, 0.9f);
            }
        }
    }
}

// Renders the same noise with and without motion; the depth parameter stays at 0 in both, so a
// difference comes from the path lifting y.
TEST (HarmonicVowel, MotionCanEngageTheFilterAtDepthZero)
{
    const auto input = noise (48000, 0.3f);

    Rig still (48000.0);
    const auto plain = still.toVector (input, 256);

    Rig moving (48000.0);
    moving.params[P::harmVowelMotion] = 1.0f;   // CIRCLE with height 70: y reaches 0.35
    moving.params[P::harmVowelMotionRate] = 100.0f;
    const auto coloured = moving.toVector (input, 256);

    double diff = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
        diff = std::max (diff, (double) std::abs (plain[i] - coloured[i]));
    EXPECT_GT (diff, 1e-3);
    // std::max above passes over a NaN, but a NaN in this half makes the RMS NaN, which is not
    // greater than 0 and fails here.
    EXPECT_GT (rmsOf (coloured, 24000), 0.0);
}

TEST (HarmonicVowel, FilterStandsStillWhileTheResonatorPathIsSkipped)
{
    Rig rig (48000.0);
    rig.params[P::harmVowelDepth] = 80.0f;
    rig.params[P::harmMix] = 0.0f;   // no texture: the engine skips everything
    rig.blocks (10);
    // The depth target of 0.8 is set, yet the glide has not left 0: skipped blocks do not advance
    // the filter.
    EXPECT_EQ (rig.engine->vowelFilter().smoothedY(), 0.0f);
    EXPECT_EQ (rig.engine->vowelFilter().wobblePhase(), 0.0f);

    rig.params[P::harmMix] = 50.0f;
    rig.blocks (10);
    // At 0.008 per sample, y passes 0.5 after about 123 samples, well within these 2560.
    EXPECT_GT (rig.engine->vowelFilter().smoothedY(), 0.5f);
    EXPECT_GT (rig.engine->vowelFilter().wobblePhase(), 0.0f);
}

#if defined(__SSE2__)
TEST (HarmonicVowel, SineAndCosineStayWithinTheirBoundOverTheFilterAngles)
{
    // The filter feeds the wobble's angles (up to 1.37 turns plus 0.8) and
    // the bands' (up to pi); the sweep runs well past both, across every
    // quadrant edge, four different arguments to a vector.
    double worstSine = 0.0, worstCosine = 0.0;
    for (int i = 0; i < 1600000; i += 4)
    {
        // _mm_load_ps and _mm_store_ps need 16-byte alignment.
        alignas (16) float x[4], s[4], c[4];
        for (int k = 0; k < 4; ++k)
            x[k] = (float) (i + k) * 4.0e-5f;   // 0 .. 64
        __m128 sv, cv;
        lm::vowelSinCos4 (_mm_load_ps (x), sv, cv);
        _mm_store_ps (s, sv);
        _mm_store_ps (c, cv);
        for (int k = 0; k < 4; ++k)
        {
            // The reference takes the float argument already rounded, so the rounding of x is not
            // counted as an error of the function.
            worstSine = std::max (worstSine, std::abs ((double) s[k] - std::sin ((double) x[k])));
            worstCosine = std::max (worstCosine, std::abs ((double) c[k] - std::cos ((double) x[k])));
        }
    }
    EXPECT_LE (worstSine, 1.0e-7);
    EXPECT_LE (worstCosine, 1.0e-7);

    __m128 s0, c0;
    // Zero must give exactly 0 and 1, not merely values within the bound.
    lm::vowelSinCos4 (_mm_setzero_ps(), s0, c0);
    EXPECT_EQ (_mm_cvtss_f32 (s0), 0.0f);
    EXPECT_EQ (_mm_cvtss_f32 (c0), 1.0f);
}
#endif

#if defined(__SSE2__)
namespace
{
    // The target attribute allows AVX2 instructions in this function alone, and the pointer
    // parameters keep __m256 out of its signature. Call it only after checking that the processor
    // has AVX2.
    __attribute__ ((target ("avx2"))) void sinCos8 (const float* x, float* s, float* c)
    {
        __m256 sv, cv;
        // Unaligned loads and stores, as the caller's arrays are aligned to 16 bytes, not 32.
        lm::vowelSinCos8 (_mm256_loadu_ps (x), sv, cv);
        _mm256_storeu_ps (s, sv);
        _mm256_storeu_ps (c, cv);
    }
}

// The eight-lane form (processors with AVX2) gives the four-lane form's very bits,
// so the filter's two paths make the same samples.
TEST (HarmonicVowel, EightLaneSineAndCosineMatchTheFourLaneBitForBit)
{
    if (! __builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "no AVX2 here";
    for (int i = 0; i < 1600000; i += 8)
    {
        alignas (16) float x[8], s8[8], c8[8], s4[8], c4[8];
        // Lanes 1, 4 and 7 are shifted by 1e-6, so the spacing is uneven across a vector. Above 32
        // the float spacing of about 3.8e-6 swallows the shift.
        for (int k = 0; k < 8; ++k)
            x[k] = (float) (i + k) * 4.0e-5f + (k % 3 == 1 ? 1.0e-6f : 0.0f);   // 0 .. 64
        sinCos8 (x, s8, c8);
        // The same eight arguments go through in two halves; x + 4 is 16 bytes further on and so
        // still aligned.
        for (int half = 0; half < 8; half += 4)
        {
            __m128 sv, cv;
            lm::vowelSinCos4 (_mm_load_ps (x + half), sv, cv);
            _mm_store_ps (s4 + half, sv);
            _mm_store_ps (c4 + half, cv);
        }
        // Comparing bytes is stricter than comparing floats: 0 and -0 differ here.
        ASSERT_EQ (std::memcmp (s8, s4, sizeof s8), 0) << "at " << x[0];
        ASSERT_EQ (std::memcmp (c8, c4, sizeof c8), 0) << "at " << x[0];
    }
}
#endif
