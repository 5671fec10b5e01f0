#include "dsp/harmonic/HarmonicEngine.h"
#include "dsp/harmonic/TextureLayer.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using lm::Frame;
namespace P = lm::P;

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    // Fills sample k with `frames` frames from a generator, at a file rate.
    template <typename Gen>
    void fillSample (lm::TextureSampleSet& set, int k, int frames, double rate, Gen gen)
    {
        auto& b = set.textureSamples[(size_t) k];
        b.setSize (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            b.setSample (0, i, gen (i, 0));
            b.setSample (1, i, gen (i, 1));
        }
        set.textureSampleRate[(size_t) k] = rate;
        set.textureSampleLoaded[(size_t) k] = frames >= 2;
    }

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
            params[P::bypassHarmonic] = 0.0f;
        }

        void prepare() { engine->prepare (sr); }

        std::pair<std::vector<float>, std::vector<float>> render (const std::vector<float>& in, int blockSize = 256)
        {
            auto out = lmtest::render (*engine, params, in, in, { sr, blockSize, 120.0, false, 0.0, true });
            return { std::vector<float> (out.getReadPointer (0), out.getReadPointer (0) + in.size()),
                     std::vector<float> (out.getReadPointer (1), out.getReadPointer (1) + in.size()) };
        }

        void silence (int count) { render (std::vector<float> ((size_t) count)); }
    };

    // Runs a bare layer over n samples and returns the last output.
    Frame runLayer (lm::TextureLayer& layer, int n, float volume, float distance)
    {
        Frame last {};
        for (int i = 0; i < n; ++i)
            last = layer.process (volume, distance);
        return last;
    }
}

TEST (HarmonicTexture, ASampleKeepsItsRecordedSpeedAtAnyHostRate)
{
    Rig rig (48000.0);
    fillSample (rig.samples, 2, 441000, 44100.0, [] (int, int) { return 0.1f; });
    rig.prepare();
    rig.params[P::harmTexture] = 3.0f;
    rig.silence (48000);

    // 0.91875 frames per host sample.
    EXPECT_NEAR (rig.engine->textureLayer().position (2), 48000.0 * 0.91875, 1e-6);
    EXPECT_EQ (rig.engine->textureLayer().position (0), 0.0);
}

TEST (HarmonicTexture, TheLoopWrapsIntoItsFirstFrameKeepingTheFraction)
{
    lm::TextureSampleSet set;
    // 100 frames at 36000 Hz played at 48000 Hz: 0.75 frames per sample.
    fillSample (set, 0, 100, 36000.0, [] (int i, int) { return i == 99 ? 1.0f : i == 0 ? 0.2f : 0.0f; });

    lm::TextureLayer layer (set);
    layer.reset();
    layer.beginBlock (1, 48000.0);
    runLayer (layer, 1000, 1.0f, 1.0f);
    EXPECT_EQ (layer.position (0), 50.0);   // 750 frames on, wrapped by subtracting 100 each time

    // Across the seam the interpolation runs from the last frame into frame 0.
    // At 8 kHz the 19950 Hz tone filter is as good as transparent.
    lm::TextureLayer seam (set);
    seam.reset();
    seam.beginBlock (1, 8000.0);
    seam.setPosition (0, 99.5);
    const Frame y = seam.process (0.1f / 0.32f, 1.0f);   // volume 0.1 after the layer's 0.32
    const float g = std::clamp (0.16f / std::sqrt (seam.meanSquare()), 0.15f, 5.0f);
    EXPECT_NEAR (y.l / (g * 0.1f), 0.6f, 1e-5f);   // halfway between 1.0 and 0.2
    EXPECT_NEAR (seam.position (0), 99.5 + 4.5 - 100.0, 1e-12);
}

TEST (HarmonicTexture, AutomaticGainSteersTowardAFixedLoudnessWithinLimits)
{
    struct Case { float level; float gain; };
    const Case cases[] = {
        { 0.5f, 0.32f },     // 0.16 / 0.5
        { 0.001f, 5.0f },    // lifted by at most 5×
        { 4.0f, 0.15f },     // cut to no less than 0.15×
    };

    for (const auto& c : cases)
    {
        lm::TextureSampleSet set;
        fillSample (set, 0, 4800, 48000.0, [&] (int, int) { return c.level; });
        lm::TextureLayer layer (set);
        layer.reset();
        layer.beginBlock (1, 48000.0);

        const float volume = 0.35f;   // TEXTURE VOLUME 50
        const Frame y = runLayer (layer, 40000, volume, 1.0f);
        EXPECT_NEAR (layer.meanSquare(), c.level * c.level, 1e-3f * c.level * c.level);
        EXPECT_NEAR (y.l, c.level * c.gain * 0.32f * volume, 1e-3f * c.level * c.gain * 0.32f * volume) << c.level;
    }

    // A silent sample: the level stays at 0, the gain at 1, the output silent.
    lm::TextureSampleSet set;
    fillSample (set, 0, 4800, 48000.0, [] (int, int) { return 0.0f; });
    lm::TextureLayer layer (set);
    layer.reset();
    layer.beginBlock (1, 48000.0);
    const Frame y = runLayer (layer, 4800, 0.35f, 1.0f);
    EXPECT_EQ (layer.meanSquare(), 0.0f);
    EXPECT_EQ (y.l, 0.0f);
    EXPECT_EQ (y.r, 0.0f);
}

TEST (HarmonicTexture, DistanceDarkensTheLayer)
{
    lm::TextureSampleSet set;
    fillSample (set, 0, 48000, 48000.0,
                [] (int i, int) { return 0.5f * (float) std::sin (2.0 * kPi * 6000.0 * i / 48000.0); });

    auto rms = [&] (float distance)
    {
        lm::TextureLayer layer (set);
        layer.reset();
        layer.beginBlock (1, 48000.0);
        runLayer (layer, 24000, 1.0f, distance);
        double s = 0.0;
        for (int i = 0; i < 24000; ++i)
        {
            const Frame y = layer.process (1.0f, distance);
            s += (double) y.l * y.l;
        }
        return std::sqrt (s / 24000.0);
    };

    // Steady RMS before the tone filter: 0.16 × vol, vol = 0.32.
    const double open = rms (1.0f), dark = rms (0.0f);
    EXPECT_GT (open, 0.8 * 0.16 * 0.32);
    EXPECT_LT (dark, 0.15 * open);
}

TEST (HarmonicTexture, EachSampleKeepsItsOwnPositionAndBypassHoldsIt)
{
    Rig rig (48000.0);
    fillSample (rig.samples, 0, 96000, 48000.0, [] (int, int) { return 0.1f; });
    fillSample (rig.samples, 1, 96000, 48000.0, [] (int, int) { return 0.1f; });
    rig.prepare();

    rig.params[P::harmTexture] = 1.0f;
    rig.silence (1000);
    rig.params[P::harmTexture] = 2.0f;
    rig.silence (300);
    rig.params[P::harmTexture] = 1.0f;
    rig.silence (500);
    EXPECT_EQ (rig.engine->textureLayer().position (0), 1500.0);
    EXPECT_EQ (rig.engine->textureLayer().position (1), 300.0);

    rig.params[P::bypassHarmonic] = 1.0f;
    rig.silence (500);
    EXPECT_EQ (rig.engine->textureLayer().position (0), 1500.0);

    // Preparation starts every sample from its beginning.
    rig.prepare();
    EXPECT_EQ (rig.engine->textureLayer().position (0), 0.0);
    EXPECT_EQ (rig.engine->textureLayer().position (1), 0.0);
}

TEST (HarmonicTexture, LevelIsPublishedWhileTheLayerRunsAndKeptAfter)
{
    Rig rig (48000.0);
    fillSample (rig.samples, 4, 48000, 48000.0, [] (int, int) { return 0.5f; });
    rig.prepare();
    rig.params[P::harmTexture] = 5.0f;
    rig.silence (2000);
    const float level = rig.engine->published.harmTextureLevel.load();
    EXPECT_EQ (level, rig.engine->textureLayer().meanSquare());
    EXPECT_GT (level, 0.1f);

    rig.params[P::harmTexture] = 0.0f;
    rig.silence (2000);
    EXPECT_EQ (rig.engine->published.harmTextureLevel.load(), level);

    // A sample that is not loaded (or an index above 8) plays silence: the level falls.
    rig.params[P::harmTexture] = 8.0f;
    rig.silence (4000);
    EXPECT_LT (rig.engine->published.harmTextureLevel.load(), level * 0.1f);
}

TEST (HarmonicTexture, DirectPathFollowsTheMixAndNeedsNoBank)
{
    // An empty mask: no lines, so the engine passes input plus the direct texture part.
    auto run = [] (float mix, bool withTexture)
    {
        Rig rig (48000.0);
        fillSample (rig.samples, 0, 48000, 48000.0,
                    [] (int i, int ch) { return 0.3f * (float) std::sin (0.02 * i + ch); });
        rig.prepare();
        rig.params[P::harmMix] = mix;
        rig.params[P::harmTexture] = withTexture ? 1.0f : 0.0f;
        rig.silence (256);
        rig.mask.store ({});
        rig.engine->harmTuningKey = -1;
        const auto in = lmtest::sine (4800, 220.0, 48000.0, 0.25f);
        const auto out = rig.render (in).first;
        EXPECT_EQ (rig.engine->resonators().lineCount(), 0);
        EXPECT_EQ (rig.engine->blockPeak, 0.0f);   // no bank, no level
        double diff = 0.0;
        for (size_t i = 0; i < in.size(); ++i)
            diff = std::max (diff, (double) std::abs (out[i] - in[i]));
        return diff;
    };

    EXPECT_EQ (run (100.0f, true), 0.0);   // full MIX removes the direct path
    EXPECT_GT (run (0.0f, true), 0.01);
    EXPECT_EQ (run (0.0f, false), 0.0);
}

TEST (HarmonicTexture, AtZeroMixTheBankRunsButOnlyDryAndDirectTextureAreHeard)
{
    // With MIX 0 and THICKEN on, the output is the limited dry input plus 0.55 × tex.
    auto sampleData = [] (int i, int ch) { return 0.4f * (float) std::sin (0.013 * i + 0.5 * ch); };

    Rig rig (48000.0);
    fillSample (rig.samples, 0, 48000, 44100.0, sampleData);
    rig.prepare();
    rig.params[P::harmMix] = 0.0f;
    rig.params[P::harmDensity] = 40.0f;
    rig.silence (4800);   // every smoother settles while the texture is off
    rig.params[P::harmTexture] = 1.0f;
    const auto in = lmtest::sine (4800, 330.0, 48000.0, 0.3f);
    const auto out = rig.render (in);
    EXPECT_EQ (rig.engine->blockPeak, 0.0f);   // the level signal is wet × x, and wet is 0

    // The same layer alone, fed the settled controls; the limiter gain stays 1 below 0.72.
    lm::TextureSampleSet set;
    fillSample (set, 0, 48000, 44100.0, sampleData);
    lm::TextureLayer layer (set);
    layer.reset();
    layer.beginBlock (1, 48000.0);

    for (size_t i = 0; i < in.size(); ++i)
    {
        const Frame tex = layer.process (0.5f * 0.7f, 1.0f);
        const float limited = 0.72f * std::tanh (in[i] / 0.72f);
        ASSERT_NEAR (out.first[i], limited + tex.l * 0.55f, 1e-6f) << i;
        ASSERT_NEAR (out.second[i], limited + tex.r * 0.55f, 1e-6f) << i;
    }
}

TEST (HarmonicTexture, NonFiniteSampleDataNeverReachesTheLayerStates)
{
    lm::TextureSampleSet set;
    fillSample (set, 0, 1000, 48000.0, [] (int i, int ch)
    {
        if (i % 7 == 0)
            return std::numeric_limits<float>::quiet_NaN();
        if (i % 11 == 0)
            return ch == 0 ? std::numeric_limits<float>::infinity() : 3.0e30f;
        return 0.2f;
    });

    lm::TextureLayer layer (set);
    layer.reset();
    layer.beginBlock (1, 48000.0);
    for (int i = 0; i < 20000; ++i)
    {
        const Frame y = layer.process (1.0f, 0.5f);
        ASSERT_TRUE (std::isfinite (y.l) && std::isfinite (y.r)) << i;
        ASSERT_TRUE (std::isfinite (layer.meanSquare())) << i;
    }

    // Preparation keeps the level state (finite, as it was).
    const float level = layer.meanSquare();
    EXPECT_GT (level, 0.0f);
    layer.reset();
    EXPECT_EQ (layer.meanSquare(), level);
}

TEST (HarmonicTexture, PreparationKeepsTheLearntLoudness)
{
    // A loop played until its level has settled, then prepared again (a host
    // changing its block size or rate) and played on from its start. The
    // automatic gain goes on from the level it has learnt: the first 30 ms
    // are no louder than the settled layer. Starting the level from 0 instead
    // lifts them by up to 5 / gain (21 dB for the loud loop).
    const double sr = 48000.0;
    const int span = (int) (0.03 * sr);
    for (float amplitude : { 0.5f, 0.2f, 0.05f })
    {
        lm::TextureSampleSet set;
        fillSample (set, 0, 48000, sr, [&] (int i, int ch)
                    { return amplitude * (float) std::sin (2.0 * kPi * 330.0 * i / sr + ch); });

        auto peakOver = [&] (lm::TextureLayer& layer)
        {
            float peak = 0.0f;
            for (int i = 0; i < span; ++i)
            {
                const Frame y = layer.process (0.35f, 1.0f);
                peak = std::max ({ peak, std::abs (y.l), std::abs (y.r) });
            }
            return peak;
        };

        lm::TextureLayer layer (set);
        layer.reset();
        layer.beginBlock (1, sr);
        runLayer (layer, 48000, 0.35f, 1.0f);
        const float settled = peakOver (layer);
        const float learnt = layer.meanSquare();

        layer.reset();
        layer.beginBlock (1, sr);
        EXPECT_EQ (layer.position (0), 0.0);
        EXPECT_EQ (layer.meanSquare(), learnt);
        const float after = peakOver (layer);
        EXPECT_LT (20.0 * std::log10 (after / settled), 0.5) << "loop at " << amplitude;
        EXPECT_GT (20.0 * std::log10 (after / settled), -0.5) << "loop at " << amplitude;
    }

    // The same through the engine's preparation: level and glow go on.
    Rig rig (sr);
    fillSample (rig.samples, 2, 48000, sr, [] (int i, int) { return 0.4f * (float) std::sin (0.05 * i); });
    rig.prepare();
    rig.params[P::harmTexture] = 3.0f;
    rig.silence (24000);
    const float learnt = rig.engine->textureLayer().meanSquare();
    EXPECT_GT (learnt, 0.07f);
    rig.prepare();
    EXPECT_EQ (rig.engine->textureLayer().meanSquare(), learnt);
    EXPECT_EQ (rig.engine->textureLayer().position (2), 0.0);
}

TEST (HarmonicTexture, ALoadedSampleLowersTheInputsShareOfTheExcitation)
{
    // A silent but loaded sample changes only the input's weight (0.8 to 0.25).
    auto peak = [] (bool loaded)
    {
        Rig rig (48000.0);
        fillSample (rig.samples, 0, 4800, 48000.0, [] (int, int) { return 0.0f; });
        rig.samples.textureSampleLoaded[0] = loaded;
        rig.prepare();
        rig.params[P::harmTexture] = 1.0f;
        const auto out = rig.render (lmtest::impulse (4800, 100, 0.1f));
        float p = 0.0f;
        for (size_t i = 200; i < out.first.size(); ++i)
            p = std::max (p, std::abs (out.first[i]));
        return p;
    };
    const float full = peak (false), reduced = peak (true);
    EXPECT_NEAR (reduced / full, 0.25f / 0.8f, 0.02f);
}
