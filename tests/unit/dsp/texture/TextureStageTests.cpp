// The TEXTURE stages on their own, driven with fixed controls.

#include <gtest/gtest.h>

#include "dsp/texture/TextureControls.h"
#include "dsp/texture/TextureLevelStages.h"
#include "dsp/texture/TextureMath.h"
#include "dsp/texture/TextureModulation.h"
#include "dsp/texture/TexturePitch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace lm;

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Every control at zero but the ones given; the mix at 1.
TextureControls controlsWith (std::initializer_list<std::pair<TextureControl, float>> set, float sr)
{
    std::array<float, kNumTextureControls> v {};
    v[texMixAmount] = 1.0f;
    for (auto [c, value] : set)
        v[(size_t) c] = value;
    return TextureControls::from (v, sr);
}

std::vector<float> noise (int n, float amplitude, unsigned seed = 7)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    std::vector<float> v ((size_t) n);
    for (auto& s : v)
        s = d (gen);
    return v;
}

// Steady-state gain of a stage for a sine, measured on the left channel.
template <typename Stage>
double sineGainDb (Stage& stage, const TextureControls& c, const TextureRateConstants& k, double freq)
{
    const int n = (int) k.sampleRate;   // one second; the last half is measured
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float x = 0.25f * (float) std::sin (2.0 * kPi * freq * i / k.sampleRate);
        const Frame y = stage.process ({ x, x }, c, k);
        if (i >= n / 2)
        {
            inEnergy += (double) x * x;
            outEnergy += (double) y.l * y.l;
        }
    }
    return 10.0 * std::log10 (outEnergy / inEnergy);
}
}

//==============================================================================
TEST (TextureStages, PhaseSineAndCosineAreAccurateAndLaneExact)
{
    double worst = 0.0;
    for (int i = 0; i <= 1 << 20; ++i)
    {
        const float phase = (float) i / (float) (1 << 20) * 1.25f - 0.125f;
        const auto sc = texSinCos2Pi (phase);
        worst = std::max ({ worst, std::abs (sc.sin - std::sin (2.0 * kPi * phase)),
                            std::abs (sc.cos - std::cos (2.0 * kPi * phase)) });
    }
    EXPECT_LT (worst, 1.5e-7);

    // The four-lane form gives the very same bits as the scalar one.
    const float phases[] = { 0.0f, 0.125f, 0.2500001f, 0.37f, 0.5f, 0.74999f, 0.875f, 0.9999999f };
    for (int start = 0; start < 8; start += 4)
    {
        float s[4], c[4];
        texSinCos2Pi4 (phases + start, s, c);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (s[i], texSinCos2Pi (phases[start + i]).sin);
            EXPECT_EQ (c[i], texSinCos2Pi (phases[start + i]).cos);
        }
    }
    EXPECT_EQ (texCos2Pi (0.5f), -1.0f);   // the swell's curve reaches exactly 1
    EXPECT_EQ (texCos2Pi (0.0f), 1.0f);
}

TEST (TextureStages, CrunchPowerApproximationsMatchTheLibrary)
{
    // The stateless form over every 8th float of the level's range [0.05, 1].
    double worst = 0.0;
    int count = 0;
    for (float x = 0.05f; x <= 1.0f; ++count)
    {
        worst = std::max (worst, std::abs ((double) texPow04 (x) - (double) std::pow (x, 0.4f)));
        for (int i = 0; i < 8; ++i)
            x = std::nextafter (x, 2.0f);
    }
    EXPECT_GT (count, 4000000);
    EXPECT_LT (worst, 2.0e-7);
    EXPECT_EQ (texPow04 (1.0f), 1.0f);

    // One Newton step from the exact power of a level up to 0.2 % away,
    // the largest move the crunch hands it.
    double worstNear = 0.0;
    for (float from = 0.05f; from <= 1.0f; from *= 1.0003f)
        for (float step : { -0.002f, -0.0005f, -1.0e-6f, 1.0e-6f, 0.0005f, 0.002f })
        {
            const float x = from * (1.0f + step);
            if (x < 0.05f || x > 1.0f)
                continue;
            worstNear = std::max (worstNear, std::abs ((double) texPow04Near (x, std::pow (from, 0.4f)) - (double) std::pow (x, 0.4f)));
        }
    EXPECT_LT (worstNear, 2.0e-6);
}

TEST (TextureStages, CrunchAppliedShareFollowsTheLevel)
{
    // A loud burst with swells and cuts drives the level down and up again;
    // the applied share stays the level to the power 0.4 sample by sample,
    // however long the chain of small steps runs.
    for (float sr : { 44100.0f, 192000.0f })
    {
        const auto k = TextureRateConstants::forRate (sr);
        const auto full = controlsWith ({ { texCharacterAmount, 1.0f } }, sr);
        TextureCrunch crunch;
        double worst = 0.0;
        float lowest = 1.0f;
        const int n = (int) (3.0f * sr);
        for (int i = 0; i < n; ++i)
        {
            const double t = i / (double) sr;
            const float envelope = (t < 1.0 || t > 2.0) ? 1.0f : 0.001f;
            const float x = envelope * (float) (std::sin (2.0 * kPi * 180.0 * t) + 0.4 * std::sin (2.0 * kPi * 2500.0 * t));
            crunch.process ({ x, -x }, full, k);
            const float level = crunch.levelGain();
            lowest = std::min (lowest, level);
            const double expected = level == 1.0f ? 1.0 : (double) std::pow (std::max (level, 0.05f), 0.4f);
            worst = std::max (worst, std::abs ((double) crunch.appliedGain() - expected));
        }
        EXPECT_LT (lowest, 0.8f) << sr;   // the level did move
        EXPECT_LT (worst, 2.0e-6) << sr;
    }
}

TEST (TextureStages, SoftLimiterTransferPoints)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct { float in, out, tolerance; } cases[] = {
        { 0.5f, 0.5f, 0.0f },      { -0.69f, -0.69f, 0.0f },  { 0.7f, 0.7f, 1.0e-6f },
        { 1.0f, 0.92835f, 2e-5f }, { -1.0f, -0.92835f, 2e-5f }, { 1.5f, 0.99710f, 2e-5f },
        { 2.0f, 0.99990f, 2e-5f }, { 8.0f, 0.99990f, 2e-5f }, { -8.0f, -0.99990f, 2e-5f },
        { inf, 0.0f, 0.0f },       { -inf, 0.0f, 0.0f },      { std::nanf (""), 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (textureSoftLimit (c.in), c.out, c.tolerance) << "input " << c.in;

    // Continuous at the knee, monotonic and always below 1.
    float previous = 0.0f;
    for (float v = 0.0f; v <= 10.0f; v += 0.001f)
    {
        const float y = textureSoftLimit (v);
        EXPECT_GE (y, previous);
        EXPECT_LT (y, 1.0f);
        previous = y;
    }
    EXPECT_NEAR (textureSoftLimit (0.7001f), 0.7001f, 1.0e-4f);
}

//==============================================================================
TEST (TextureStages, SwellLeavesQuietInputAndZeroSwellUntouched)
{
    const auto k = TextureRateConstants::forRate (44100.0f);
    const auto quiet = noise (20000, 0.0000009f);
    const auto loud = noise (20000, 0.9f, 3);

    for (float amount : { 0.0f, 0.3f, 0.77f, 1.0f })
    {
        TextureSwell swell;
        const auto c = controlsWith ({ { texSwellAmount, amount } }, 44100.0f);
        for (float s : quiet)
        {
            const Frame y = swell.process ({ s, -s }, c, k);
            ASSERT_EQ (y.l, s) << "swell " << amount;
            ASSERT_EQ (y.r, -s);
        }
    }

    TextureSwell swell;
    const auto off = controlsWith ({ { texSwellAmount, 0.0f } }, 44100.0f);
    for (size_t i = 0; i < loud.size(); ++i)
    {
        const Frame y = swell.process ({ loud[i], loud[loud.size() - 1 - i] }, off, k);
        ASSERT_EQ (y.l, loud[i]);
        ASSERT_EQ (y.r, loud[loud.size() - 1 - i]);
    }
}

//==============================================================================
TEST (TextureStages, CrunchSaturatorIsBounded)
{
    for (float drive : { 1.0f, 7.5f, 14.0f })
        for (float v = -50.0f; v <= 50.0f; v += 0.01f)
            ASSERT_LE (std::abs (TextureCrunch::saturate (v, drive)), 1.1f * 2.0f / 3.0f + 1.0e-6f);

    EXPECT_EQ (TextureCrunch::saturate (0.0f, 14.0f), 0.0f);
    // Negative half is pushed harder than the positive one.
    EXPECT_GT (std::abs (TextureCrunch::saturate (-0.2f, 2.0f)), std::abs (TextureCrunch::saturate (0.2f, 2.0f)));
}

TEST (TextureStages, CrunchBlendsProcessedAndDryByCharacter)
{
    const float sr = 48000.0f;
    const auto k = TextureRateConstants::forRate (sr);
    const auto in = noise (4800, 0.8f);

    // The same processing path (same drive) heard wholly, and blended at 0.3.
    auto blended = controlsWith ({ { texCharacterAmount, 0.3f } }, sr);
    auto whole = blended;
    whole.value[texCharacterAmount] = 1.0f;

    TextureCrunch a, b;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const Frame x { in[i], 0.5f * in[i] };
        const Frame ya = a.process (x, blended, k);
        const Frame yb = b.process (x, whole, k);
        ASSERT_NEAR (ya.l, 0.3f * yb.l + 0.7f * x.l, 1.0e-5f);
        ASSERT_NEAR (ya.r, 0.3f * yb.r + 0.7f * x.r, 1.0e-5f);
    }
}

TEST (TextureStages, CrunchLevelControlAndDcBlocking)
{
    const float sr = 44100.0f;
    const auto k = TextureRateConstants::forRate (sr);
    const auto full = controlsWith ({ { texCharacterAmount, 1.0f } }, sr);

    // Quiet: the level gain never leaves 1.
    TextureCrunch quiet;
    for (int i = 0; i < 22050; ++i)
    {
        const float x = 0.002f * (float) std::sin (2.0 * kPi * 300.0 * i / sr);
        quiet.process ({ x, x }, full, k);
        ASSERT_EQ (quiet.levelGain(), 1.0f);
    }

    // Loud: the gain comes down, by half the decibels above -18 dB at most.
    TextureCrunch loud;
    for (int i = 0; i < 44100; ++i)
    {
        const float x = 0.9f * (float) std::sin (2.0 * kPi * 300.0 * i / sr);
        loud.process ({ x, x }, full, k);
    }
    // The shaped signal stays within ±1, so the gain never falls below the
    // target for 0 dB, 10^(-18/40).
    EXPECT_LT (loud.levelGain(), 0.8f);
    EXPECT_GT (loud.levelGain(), 0.355f);

    // DC is blocked: a held step decays to nothing.
    TextureCrunch dc;
    Frame y;
    for (int i = 0; i < 44100; ++i)
        y = dc.process ({ 0.5f, -0.5f }, full, k);
    EXPECT_LT (std::abs (y.l), 1.0e-3f);
    EXPECT_LT (std::abs (y.r), 1.0e-3f);
}

//==============================================================================
TEST (TextureStages, DarknessShelf)
{
    const float sr = 48000.0f;
    const auto k = TextureRateConstants::forRate (sr);

    {
        TextureDarkness flat;
        const auto c = controlsWith ({ { texDarknessAmount, 0.0f } }, sr);
        for (double f : { 100.0, 2000.0, 8000.0, 16000.0 })
            EXPECT_NEAR (sineGainDb (flat, c, k, f), 0.0, 0.01) << f << " Hz";
        EXPECT_FLOAT_EQ (flat.coefficientFrequency(), 8000.0f);
    }
    {
        TextureDarkness dark;
        const auto c = controlsWith ({ { texDarknessAmount, 1.0f } }, sr);
        EXPECT_NEAR (sineGainDb (dark, c, k, 60.0), 0.0, 0.3);
        EXPECT_NEAR (sineGainDb (dark, c, k, 800.0), -7.5, 1.0);   // half way at the shelf frequency
        EXPECT_NEAR (sineGainDb (dark, c, k, 8000.0), -15.0, 0.5);
        EXPECT_NEAR (sineGainDb (dark, c, k, 16000.0), -15.0, 0.3);
        EXPECT_NEAR (dark.coefficientFrequency(), 800.0f, 0.01f);
    }
}

TEST (TextureStages, DarknessKeepsCoefficientsWithinOneHertz)
{
    const float sr = 44100.0f;
    const auto k = TextureRateConstants::forRate (sr);
    TextureDarkness dark;

    auto c = controlsWith ({ { texDarknessAmount, 0.5f } }, sr);
    dark.process ({ 0.1f, 0.1f }, c, k);
    const float first = dark.coefficientFrequency();
    EXPECT_NEAR (first, 2529.8f, 0.1f);

    // The shelf frequency falls by about 0.58 Hz per 0.0001 of darkness here.
    c = controlsWith ({ { texDarknessAmount, 0.5001f } }, sr);
    ASSERT_LT (std::abs (c.shelfFrequency - first), 1.0f);
    dark.process ({ 0.1f, 0.1f }, c, k);
    EXPECT_EQ (dark.coefficientFrequency(), first);

    c = controlsWith ({ { texDarknessAmount, 0.5004f } }, sr);
    ASSERT_GT (std::abs (c.shelfFrequency - first), 1.0f);
    dark.process ({ 0.1f, 0.1f }, c, k);
    EXPECT_EQ (dark.coefficientFrequency(), c.shelfFrequency);
}

//==============================================================================
TEST (TextureStages, PitchGateSilencesQuietInput)
{
    TexturePitch pitch;
    pitch.prepare (44100.0);
    const auto c = controlsWith ({ { texDrop, 1.0f } }, 44100.0f);

    for (int i = 0; i < 20000; ++i)
    {
        const float x = 0.00049f * (float) std::sin (2.0 * kPi * 440.0 * i / 44100.0);
        const Frame y = pitch.process ({ x, x }, c);
        ASSERT_EQ (y.l, 0.0f);
        ASSERT_EQ (y.r, 0.0f);
    }

    // The signal returns: the output starts from 0 and climbs at the slew limit.
    const Frame first = pitch.process ({ 0.5f, 0.5f }, c);
    EXPECT_EQ (first.l, 0.0f);
    EXPECT_LE (std::abs (pitch.process ({ 0.5f, 0.5f }, c).l), 0.6f);
}

TEST (TextureStages, PitchSlewLimitsSteps)
{
    TexturePitch pitch;
    pitch.prepare (48000.0);
    // 0 semitones: the heads stand still and blend four delayed copies.
    const auto c = controlsWith ({ { texDrop, 0.05f } }, 48000.0f);
    ASSERT_EQ (c.semitones, 0);

    float last = 0.0f, largest = 0.0f;
    for (int i = 0; i < 9600; ++i)
    {
        const float x = i < 100 ? 0.0f : (i / 1000) % 2 == 0 ? 8.0f : -8.0f;   // hard square steps
        const Frame y = pitch.process ({ x, x }, c);
        const float maxStep = 0.06f + 10.8f * std::min (pitch.envelope(), 0.05f);
        ASSERT_LE (std::abs (y.l - last), maxStep + 1.0e-5f) << "sample " << i;
        largest = std::max (largest, std::abs (y.l - last));
        last = y.l;
    }
    EXPECT_NEAR (largest, 0.6f, 1.0e-5f);
}

// The splice search scoring many lags a register picks the very splices of
// the lag-by-lag search, at rates whose coarse and fine steps differ.
TEST (TextureStages, PitchWideSearchGivesTheSameSamples)
{
    for (const double sr : { 44100.0, 48000.0, 96000.0 })
    {
        TexturePitch wide, narrow;
        wide.prepare (sr);
        narrow.prepare (sr);
        if (! wide.wide)
            GTEST_SKIP() << "no AVX2";
        narrow.wide = false;
        const auto c = controlsWith ({ { texDrop, 0.8f } }, (float) sr);
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
        for (int i = 0; i < (int) (0.8 * sr); ++i)
        {
            const double t = i / sr;
            const float l = 0.4f * (float) std::sin (2.0 * kPi * 187.0 * t) + noise (random);
            const float r = 0.3f * (float) std::sin (2.0 * kPi * 311.0 * t) + noise (random);
            const Frame a = wide.process ({ l, r }, c), b = narrow.process ({ l, r }, c);
            ASSERT_EQ (a.l, b.l) << sr << " Hz, sample " << i;
            ASSERT_EQ (a.r, b.r) << sr << " Hz, sample " << i;
        }
    }
}

//==============================================================================
TEST (TextureStages, WarpSwingsBetweenItsDelayExtremes)
{
    const double sr = 48000.0;
    const auto k = TextureRateConstants::forRate ((float) sr);
    const auto c = controlsWith ({ { texWarpAmount, 1.0f } }, (float) sr);
    EXPECT_FLOAT_EQ (c.warpDry, 0.6f);
    EXPECT_FLOAT_EQ (c.warpWet, 0.8f);

    // An impulse at LFO phase 0 comes back after about 3.1 ms; one sent just
    // before phase 0.5 meets the read head at the top of the sweep, 11.9 ms
    // later (the LFO runs at 1.1 Hz).
    const struct { int at; double expectedMs; } cases[] = { { 0, 3.1 }, { 21534, 11.9 } };
    for (const auto& tc : cases)
    {
        TextureWarp warp;
        warp.prepare (sr);
        int peakAt = -1;
        float peak = 0.0f;
        for (int i = 0; i < tc.at + 2000; ++i)
        {
            const float x = i == tc.at ? 1.0f : 0.0f;
            const Frame y = warp.process ({ x, x }, c, k);
            if (i == tc.at)
            {
                EXPECT_FLOAT_EQ (y.l, 0.6f);   // the dry part; the wet one arrives later
            }
            if (i > tc.at && std::abs (y.l) > peak)
            {
                peak = std::abs (y.l);
                peakAt = i - tc.at;
            }
        }
        EXPECT_NEAR (peakAt, tc.expectedMs * 0.001 * sr, 6.0) << "impulse at " << tc.at;
    }
}

//==============================================================================
TEST (TextureStages, FlangerAtZeroDepthPassesInputExactly)
{
    const auto k = TextureRateConstants::forRate (44100.0f);
    const auto c = controlsWith ({ { texManual, 0.0f }, { texDepth, 0.0f }, { texResonance, 1.0f } }, 44100.0f);
    TextureFlanger flanger;
    flanger.prepare();
    const auto in = noise (10000, 1.0f);
    for (float s : in)
    {
        const Frame y = flanger.process ({ s, -s }, c, k);
        ASSERT_EQ (y.l, s);
        ASSERT_EQ (y.r, -s);
    }
}

TEST (TextureStages, FlangerPinsItsDelayAtTwoTenthsOfAMillisecond)
{
    // 8 Hz LFO at 48 kHz: phase 0.75 (deepest point of the sweep) at sample 4499.
    const float sr = 48000.0f;
    const auto k = TextureRateConstants::forRate (sr);
    const auto c = controlsWith ({ { texManual, 0.0f }, { texDepth, 1.0f }, { texRate, 1.0f } }, sr);
    TextureFlanger flanger;
    flanger.prepare();

    const int at = 4499;
    std::vector<float> out;
    for (int i = 0; i < at + 200; ++i)
        out.push_back (flanger.process ({ i == at ? 1.0f : 0.0f, 0.0f }, c, k).l);

    // 0.2 ms = 9.6 samples: the echo lands between samples 9 and 10, halved by the blend.
    EXPECT_FLOAT_EQ (out[(size_t) at], 0.5f);
    EXPECT_NEAR (out[(size_t) at + 9], 0.2f, 1.0e-4f);
    EXPECT_NEAR (out[(size_t) at + 10], 0.3f, 1.0e-4f);
    for (int i = at + 1; i < at + 200; ++i)
    {
        if (i != at + 9 && i != at + 10)
        {
            EXPECT_EQ (out[(size_t) i], 0.0f) << "sample " << i - at;
        }
    }
}

TEST (TextureStages, FlangerResonanceFeedsBackByEngage)
{
    // Centre 5 ms with a small sweep, 0.1 Hz LFO: echoes every ~240 samples.
    const float sr = 48000.0f;
    const auto k = TextureRateConstants::forRate (sr);
    const struct { float depth, expectedRatio; } cases[] = { { 0.15f, 0.9f }, { 1.0f, 0.9f }, { 0.075f, 0.45f } };
    for (const auto& tc : cases)
    {
        const auto c = controlsWith ({ { texManual, 1.0f }, { texDepth, tc.depth }, { texResonance, 1.0f } }, sr);
        // A deep sweep moves the echoes; only the first two are compared.
        TextureFlanger flanger;
        flanger.prepare();
        std::vector<float> out;
        for (int i = 0; i < 1200; ++i)
            out.push_back (flanger.process ({ i == 0 ? 1.0f : 0.0f, 0.0f }, c, k).l);

        auto energyNear = [&] (int centre)
        {
            float sum = 0.0f;
            for (int i = centre - 30; i <= centre + 30; ++i)
                sum += out[(size_t) i];
            return sum;
        };
        const float first = energyNear (240), second = energyNear (480);
        EXPECT_NEAR (second / first, tc.expectedRatio, 0.02f) << "depth " << tc.depth;
    }
}

//==============================================================================
TEST (TextureStages, BloomOpenSetsDryAndWet)
{
    const float sr = 48000.0f;
    const auto k = TextureRateConstants::forRate (sr);

    // open 0: the input passes exactly (the ring still fills).
    {
        TextureBloom bloom;
        bloom.prepare (sr);
        const auto c = controlsWith ({ { texOpen, 0.0f } }, sr);
        const auto in = noise (5000, 1.0f);
        for (float s : in)
            ASSERT_EQ (bloom.process ({ s, s }, c, k).l, s);
    }

    // An impulse: the dry part at once, then voice 0 (12 ms left, 12.6 ms right
    // at zero shimmer) with a quarter of the wet gain each.
    const struct { float open, dry, wet; } cases[] = { { 1.0f, 0.0f, 2.0f }, { 0.5f, 0.70711f, 1.41421f } };
    for (const auto& tc : cases)
    {
        TextureBloom bloom;
        bloom.prepare (sr);
        const auto c = controlsWith ({ { texOpen, tc.open }, { texShimmer, 0.0f } }, sr);
        std::vector<Frame> out;
        for (int i = 0; i < 1000; ++i)
            out.push_back (bloom.process ({ i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f }, c, k));

        EXPECT_NEAR (out[0].l, tc.dry, 1.0e-5f) << "open " << tc.open;
        auto sumAround = [&] (int centre, bool left)
        {
            float s = 0.0f;
            for (int i = centre - 4; i <= centre + 4; ++i)
                s += left ? out[(size_t) i].l : out[(size_t) i].r;
            return s;
        };
        // Positions near the ring's end round to 1/128 of a sample in single
        // precision, so the interpolation weights sum to 1 within about 0.5 %.
        EXPECT_NEAR (sumAround (576, true), 0.25f * tc.wet, 0.01f * tc.wet);
        EXPECT_NEAR (sumAround (605, false), 0.25f * tc.wet, 0.01f * tc.wet);
        for (int i = 1; i < 560; ++i)
            ASSERT_EQ (out[(size_t) i].l, 0.0f);
    }
}
