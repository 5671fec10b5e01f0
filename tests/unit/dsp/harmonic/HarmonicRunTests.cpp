/*
 * Checks that the harmonic engine's stretch-wise path and its vector math give the same bits as
 * their one-at-a-time counterparts. Two engines with equal settings get copies of the same blocks,
 * and the outputs and block peaks are compared after each one. Because both engines carry their
 * state from block to block, a difference in state can show up later as a difference in sound, so
 * blocks must be fed in order. A second test compares the resonator lines and note levels
 * directly, and the last one compares the SSE2 and AVX2 functions with the scalar ones.
 */
#include "dsp/harmonic/HarmonicEngine.h"
#include "dsp/common/EngineRun.h"
#include "dsp/harmonic/HarmonicMath.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace P = lm::P;

namespace
{
    // Two engines with the same settings: one driven sample by sample (tick,
    // process, output guard), the other through processRun in stretches.
    struct RunPair
    {
        // Declared before the engines, so the masks and samples are destroyed after the engines
        // that were built on them.
        lm::SharedTable<bool, 12> maskA, maskB;
        lm::TextureSampleSet samples;
        std::unique_ptr<lm::HarmonicEngine> a, b;
        lm::ParamSnapshot params = lmtest::defaultSnapshot();
        double sr;

        explicit RunPair (double rate) : sr (rate)
        {
            // A texture recording of our own: a slow chirp with a little noise.
            auto& buffer = samples.textureSamples[2];
            // Slot 2 is the one that harmTexture 3 selects, since the parameter counts from 1 and
            // 0 means no texture.
            buffer.setSize (2, 30000);
            juce::Random rng (5);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // The phase step grows from 0.01 to 0.07 radians per frame, about 70 to 490 Hz at
                // 44.1 kHz. The right channel is the inverted chirp without noise, so swapped or
                // merged channels would show.
                const float v = 0.3f * (float) std::sin (0.01 * i + 1.0e-6 * i * i);
                buffer.setSample (0, i, v + 0.05f * (rng.nextFloat() - 0.5f));
                buffer.setSample (1, i, -v);
            }
            samples.textureSampleLoaded[2] = true;
            samples.textureSampleRate[2] = 44100.0;

            a = std::make_unique<lm::HarmonicEngine> (maskA, samples);
            b = std::make_unique<lm::HarmonicEngine> (maskB, samples);
            a->prepare (sr);
            b->prepare (sr);
            params[P::bypassHarmonic] = 0.0f;
        }

        // One block through both; false (with a message) at the first sample that differs.
        ::testing::AssertionResult block (std::vector<float> l, std::vector<float> r, int stretch, long long at)
        {
            // Both channels must have the same length; only the left one is measured.
            const int n = (int) l.size();
            auto ctx = lmtest::makeContext (params, sr, n);
            // Processing is in place, so the second engine's input has to be copied before the
            // first one runs.
            std::vector<float> l2 = l, r2 = r;

            a->beginBlock (ctx);
            b->beginBlock (ctx);
            // Both peaks start from 0, so the comparison below covers this block alone.
            a->blockPeak = b->blockPeak = 0.0f;
            a->blockCoefficients (ctx);
            b->blockCoefficients (ctx);
            lm::runEngineSamples (*a, l.data(), r.data(), n);
            // The last stretch takes what is left: 100 samples in stretches of 64 run as 64 and
            // 36, and in stretches of 256 as a single run of 100.
            for (int done = 0; done < n; done += stretch)
                b->processRun (l2.data() + done, r2.data() + done, std::min (stretch, n - done));
            a->endBlock (ctx);
            b->endBlock (ctx);

            // Comparing bytes is stricter than ==, as 0.0 and -0.0 count as different, yet two
            // NaNs with the same bits count as equal.
            for (int i = 0; i < n; ++i)
                if (std::memcmp (&l[(size_t) i], &l2[(size_t) i], sizeof (float)) != 0
                    || std::memcmp (&r[(size_t) i], &r2[(size_t) i], sizeof (float)) != 0)
                    return ::testing::AssertionFailure() << "sample " << at + i << ": " << l[(size_t) i] << ", " << r[(size_t) i]
                                                         << " against " << l2[(size_t) i] << ", " << r2[(size_t) i];
            if (std::memcmp (&a->blockPeak, &b->blockPeak, sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "block peak at " << at;
            return ::testing::AssertionSuccess();
        }
    };

    // Bursts of noise, then a chord, then silence: the lines ring up and die away.
    void input (long long i, double sr, float& l, float& r, juce::Random& rng)
    {
        const double t = (double) i / sr;
        l = r = 0.0f;
        if (t < 0.4)
        {
            // Noise sounds for the first 50 ms of each 200 ms, at 0 and 0.2 s. The generator is
            // drawn from in the gaps too, where the envelope multiplies the result to zero.
            const float env = std::fmod (t, 0.2) < 0.05 ? 0.8f : 0.0f;
            l = env * (rng.nextFloat() * 2.0f - 1.0f);
            r = env * (rng.nextFloat() * 2.0f - 1.0f);
        }
        else if (t < 0.8)
        {
            l = 0.3f * (float) (std::sin (2.0 * 3.14159265358979 * 220.0 * t) + std::sin (2.0 * 3.14159265358979 * 331.0 * t));
            r = 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 277.0 * t);
        }
    }
}

// processRun gives the very samples (bit for bit) of tick() + process() with the
// guard, over stretch lengths like the chain's, in every mode of the engine and
// while controls move between blocks.
TEST (HarmonicRun, StretchesGiveTheSamplesOfTheSampleBySamplePath)
{
    struct Setting
    {
        std::string name;
        // Parameter ids and values laid over the default snapshot; whatever is not listed keeps
        // its default.
        std::vector<std::pair<int, float>> values;
        double sr = 48000.0;
    };
    const std::vector<Setting> settings = {
        { "defaults", {} },
        { "heavy", { { P::harmScale, 4.0f }, { P::harmTexture, 3.0f }, { P::harmShimmer, 100.0f }, { P::harmMovement, 100.0f },
                     { P::harmDensity, 100.0f }, { P::harmVowelDepth, 100.0f }, { P::harmVowelMotion, 3.0f } } },
        { "glide, distance, half mix", { { P::harmTone, 70.0f }, { P::harmTexTone, 30.0f }, { P::harmMix, 50.0f }, { P::harmDecay, 40.0f } } },
        { "chromatic at 44.1 kHz", { { P::harmScale, 4.0f }, { P::harmShimmer, 60.0f }, { P::harmVowelDepth, 60.0f } }, 44100.0 },
        { "192 kHz", { { P::harmMovement, 50.0f }, { P::harmDensity, 40.0f } }, 192000.0 },
        { "mix almost off", { { P::harmMix, 0.05f }, { P::harmTexture, 3.0f } } },
    };

    for (const auto& s : settings)
        for (int stretch : { 1, 3, 64, 256 })
        {
            // A fresh pair and the same seed for each stretch length, so the runs differ only in
            // how the blocks are cut.
            RunPair pair (s.sr);
            for (const auto& [id, v] : s.values)
                pair.params[id] = v;

            juce::Random rng (9);
            const long long total = (long long) (1.0 * s.sr);
            bool ok = true;
            // Stops at the first block that differs, because later ones would only repeat the
            // failure; the other combinations still run.
            for (long long done = 0, k = 0; done < total && ok; ++k)
            {
                // Every fifth block is 100 samples long, which is no multiple of 3, 64 or 256, so
                // stretches also end on a short remainder.
                const int n = (int) std::min<long long> (k % 5 == 3 ? 100 : 256, total - done);
                std::vector<float> l ((size_t) n), r ((size_t) n);
                for (int i = 0; i < n; ++i)
                    input (done + i, s.sr, l[(size_t) i], r[(size_t) i], rng);

                // Controls that move: decay and shimmer ramp, glide switches on and off.
                if (k == 20)
                {
                    // Block 20 starts at sample 4 × (4 × 256 + 100) = 4496. Shimmer is mirrored
                    // around 50, so 100 becomes 0 and 60 becomes 40.
                    pair.params[P::harmDecay] = 10.0f;
                    pair.params[P::harmShimmer] = 100.0f - pair.params[P::harmShimmer];
                    pair.params[P::harmTone] = pair.params[P::harmTone] > 0.0f ? 0.0f : 30.0f;
                }
                // A non-finite sample passes by.
                if (k == 30)
                    l[7] = std::numeric_limits<float>::quiet_NaN();

                const auto result = pair.block (l, r, stretch, done);
                EXPECT_TRUE (result) << s.name << ", stretches of " << stretch;
                ok = (bool) result;
                done += n;
            }
        }
}

// The lines' state after a stretch is the same too: what each line wrote last
// and the per-note levels.
TEST (HarmonicRun, LinesEndInTheSameState)
{
    RunPair pair (48000.0);
    pair.params[P::harmScale] = 4.0f;
    juce::Random rng (4);
    // 94 blocks, just over half a second: the input ends inside the chord, so the lines are still
    // being driven when their state is read.
    for (long long done = 0; done < 24000; done += 256)
    {
        std::vector<float> l (256), r (256);
        for (int i = 0; i < 256; ++i)
            input (done + i, 48000.0, l[(size_t) i], r[(size_t) i], rng);
        // A fatal check, since comparing end states means nothing once the outputs have parted.
        ASSERT_TRUE (pair.block (l, r, 64, done));
    }

    const auto& ba = pair.a->resonators();
    const auto& bb = pair.b->resonators();
    // Guards against an empty bank, with which the loop below would pass without comparing
    // anything.
    ASSERT_EQ (ba.lineCount(), 32);
    for (int i = 0; i < ba.lineCount(); ++i)
    {
        EXPECT_EQ (ba.lastWritten (i).l, bb.lastWritten (i).l) << i;
        EXPECT_EQ (ba.lastWritten (i).r, bb.lastWritten (i).r) << i;
    }
    // Called once on each engine, so both sets of published levels have been through the same
    // steps when they are read.
    pair.a->decayNoteLevels();
    pair.b->decayNoteLevels();
    for (size_t k = 0; k < pair.a->published.harmNoteLevels.size(); ++k)
        EXPECT_EQ (pair.a->published.harmNoteLevels[k].load(), pair.b->published.harmNoteLevels[k].load()) << k;
}

#if defined(__SSE2__)
namespace
{
    // harmTanh8 over whole groups of eight values.
    __attribute__ ((target ("avx2"))) void tanhEightAtATime (const std::vector<float>& in, std::vector<float>& out)
    {
        // Values after the last whole group keep the zero from resize, so the caller pads its
        // input to a multiple of eight.
        out.resize (in.size());
        for (size_t i = 0; i + 8 <= in.size(); i += 8)
            _mm256_storeu_ps (out.data() + i, lm::harmTanh8 (_mm256_loadu_ps (in.data() + i)));
    }
}

// The two-lane sine and the four- and eight-lane tanh give the one-value functions' bits:
// over the sweeps' whole turn (with the quadrant edges and the cosine kernel's
// switch points), and over the saturators' range on both sides of 0.55 and 10.
TEST (HarmonicRun, LaneFunctionsGiveTheOneValueBits)
{
    std::vector<double> xs;
    for (int i = 0; i <= 400000; ++i)
        xs.push_back (2.0 * 3.14159265358979323846 * i / 400000.0);
    for (int q = 0; q <= 8; ++q)
        for (double d : { -1.0e-12, 0.0, 1.0e-12, 0.3, -0.3, 0.78125, -0.78125 })
        {
            // Offsets around each quarter turn up to two whole turns. At q = 0 the negative
            // offsets fall below zero and are dropped.
            const double x = q * 1.57079632679489661923 + d;
            if (x >= 0.0)
                xs.push_back (x);
        }
    xs.push_back (999.9);
    xs.push_back (1.0e6 + 0.25);
    if (xs.size() % 2 != 0)
        xs.push_back (1.0);

    for (size_t i = 0; i < xs.size(); i += 2)
    {
        alignas (16) double out[2];
        // _mm_set_pd takes the high lane first, so the reversed order puts xs[i] into out[0]. The
        // list was padded to an even length, which keeps xs[i + 1] in range.
        _mm_store_pd (out, lm::harmSin2 (_mm_set_pd (xs[i + 1], xs[i])));
        for (size_t k = 0; k < 2; ++k)
        {
            const double want = lm::harmSin (xs[i + k]);
            ASSERT_EQ (std::memcmp (&out[k], &want, sizeof (double)), 0) << "sin at " << xs[i + k];
        }
    }

    std::vector<float> vs;
    for (int i = -200000; i <= 200000; ++i)
        vs.push_back ((float) i * 1.3e-4f);   // -26 .. 26
    // nextafter gives the largest float below each limit, so both sides of the switch are hit
    // exactly, which the even sweep cannot promise.
    for (float v : { 0.55f, std::nextafter (0.55f, 0.0f), 10.0f, std::nextafter (10.0f, 0.0f), 0.0f, -0.0f, 1.0e-30f })
    {
        vs.push_back (v);
        vs.push_back (-v);
    }
    while (vs.size() % 4 != 0)
        vs.push_back (0.1f);

    for (size_t i = 0; i < vs.size(); i += 4)
    {
        // _mm_store_ps needs a 16-byte aligned target; the vector's data is read with the
        // unaligned load instead.
        alignas (16) float out[4];
        _mm_store_ps (out, lm::harmTanh4 (_mm_loadu_ps (vs.data() + i)));
        for (size_t k = 0; k < 4; ++k)
        {
            const float want = lm::harmTanh (vs[i + k]);
            ASSERT_EQ (std::memcmp (&out[k], &want, sizeof (float)), 0) << "tanh at " << vs[i + k];
        }
    }

    // The helper is compiled for AVX2 whatever the rest of the build targets, so it may run only
    // after this check. On other processors this part is skipped and the test can still pass.
    if (__builtin_cpu_supports ("avx2"))
    {
        while (vs.size() % 8 != 0)
            vs.push_back (0.1f);
        std::vector<float> out;
        tanhEightAtATime (vs, out);
        for (size_t i = 0; i < vs.size(); ++i)
        {
            const float want = lm::harmTanh (vs[i]);
            ASSERT_EQ (std::memcmp (&out[i], &want, sizeof (float)), 0) << "eight-lane tanh at " << vs[i];
        }
    }
}
#endif
