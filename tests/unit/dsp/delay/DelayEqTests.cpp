/*
 * Checks the delay's feedback EQ by designing it from a flat table of band values, running samples
 * through it, and looking at the response, the coefficients and the filter state. Frequency
 * behaviour is measured by feeding in a unit impulse and evaluating the recorded output at single
 * frequencies. Calls to design() mark block boundaries: coefficients change there, bad state is
 * cleaned up there, and a band that was sitting out comes back there. Several tests read or
 * overwrite the EQ's public state directly, so they depend on its index order, channel first and
 * then band.
 */
#include <gtest/gtest.h>

#include "core/EngineTypes.h"
#include "dsp/delay/FeedbackEq.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTwoPi = 6.283185307179586;

using Bands = lm::FeedbackEq::BandTable;

// Every band off.
Bands silentBands()
{
    // Each band takes seven consecutive values with its on switch last, so band 2 is switched by
    // value 2 * 7 + 6 = 20.
    auto b = lm::defaultFeedbackEqBands();
    for (int i = 0; i < 6; ++i)
        b[(size_t) (i * 7 + 6)] = 0.0f;
    return b;
}

// Fills band 0 and leaves the other five off, so whatever is measured belongs to this band alone.
// Values 4 and 5 keep their defaults. The type is a number stored as a float: 0 bell, 1 low shelf,
// 2 high shelf, 3 low cut, 4 high cut, 5 notch.
Bands oneBand (float hz, float gainDb, float q, float type)
{
    auto b = silentBands();
    b[0] = hz;
    b[1] = gainDb;
    b[2] = q;
    b[3] = type;
    b[6] = 1.0f;
    return b;
}

// Impulse response of the EQ designed from `bands` (left channel).
std::vector<double> impulseResponse (const Bands& bands, double rate = kRate, int length = 32768)
{
    // A fresh EQ for each call, so no ringing from an earlier design leaks into the response. The
    // length must outlast the band's tail, since whatever is cut off becomes an error in the
    // measured level.
    lm::FeedbackEq eq;
    eq.design (bands, rate);
    std::vector<double> h ((size_t) length);
    for (int i = 0; i < length; ++i)
        h[(size_t) i] = eq.process ({ i == 0 ? 1.0f : 0.0f, 0.0f }).l;
    return h;
}

// Evaluates the Fourier sum at one frequency, which need not fall on an FFT bin. An untouched
// impulse sums to exactly 1 and so gives exactly 0 dB.
double responseDb (const std::vector<double>& h, double hz, double rate = kRate)
{
    std::complex<double> sum;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar (1.0, -kTwoPi * hz * (double) n / rate);
    return 20.0 * std::log10 (std::abs (sum));
}

// Exact float comparison is intended: inputs limited to the same value must give identical
// coefficients. The slope is not compared.
bool sameCoefficients (const lm::FeedbackEqCoefficients& a, const lm::FeedbackEqCoefficients& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2 && a.enabled == b.enabled
           && a.sections == b.sections;
}
}

TEST (DelayFeedbackEq, DefaultBandsAreTransparent)
{
    lm::FeedbackEq eq;
    eq.design (lm::defaultFeedbackEqBands(), kRate);
    // The fixed seed makes a failure repeatable.
    juce::Random r (4);
    for (int i = 0; i < 5000; ++i)
    {
        const lm::Frame x { r.nextFloat() - 0.5f, r.nextFloat() - 0.5f };
        const lm::Frame y = eq.process (x);
        ASSERT_EQ (y.l, x.l) << i;
        ASSERT_EQ (y.r, x.r) << i;
    }
}

TEST (DelayFeedbackEq, BandShapesMatchTheirResponses)
{
    struct Case
    {
        const char* what;
        float hz, gainDb, q, type;
        double probeHz, expectedDb, tolerance;
    };
    // Shelves are probed far from their corner, where the gain has nearly levelled out, hence the
    // wider tolerances. The two invalid types ask for 12 dB and must still leave the signal alone.
    const Case cases[] = {
        { "bell peak", 1000.0f, 12.0f, 1.0f, 0.0f, 1000.0, 12.0, 0.05 },
        { "bell far below", 1000.0f, 12.0f, 1.0f, 0.0f, 20.0, 0.0, 0.05 },
        { "bell cut", 3000.0f, -9.0f, 4.0f, 0.0f, 3000.0, -9.0, 0.05 },
        { "low shelf bottom", 200.0f, 6.0f, 0.707f, 1.0f, 15.0, 6.0, 0.1 },
        { "low shelf top", 200.0f, 6.0f, 0.707f, 1.0f, 10000.0, 0.0, 0.05 },
        { "high shelf top", 2000.0f, -9.0f, 0.707f, 2.0f, 20000.0, -9.0, 0.15 },
        { "high shelf bottom", 2000.0f, -9.0f, 0.707f, 2.0f, 50.0, 0.0, 0.05 },
        { "notch far", 1000.0f, 0.0f, 1.0f, 5.0f, 100.0, 0.0, 0.1 },
        { "notch ignores gain", 1000.0f, 12.0f, 1.0f, 5.0f, 100.0, 0.0, 0.1 },
        { "unknown type", 1000.0f, 12.0f, 1.0f, 7.0f, 1000.0, 0.0, 1.0e-9 },
        { "negative type", 1000.0f, 12.0f, 1.0f, -1.0f, 1000.0, 0.0, 1.0e-9 },
    };
    for (const auto& c : cases)
    {
        const auto h = impulseResponse (oneBand (c.hz, c.gainDb, c.q, c.type));
        EXPECT_NEAR (responseDb (h, c.probeHz), c.expectedDb, c.tolerance) << c.what;
    }

    EXPECT_LT (responseDb (impulseResponse (oneBand (1000.0f, 0.0f, 1.0f, 5.0f)), 1000.0), -40.0);   // notch centre
}

TEST (DelayFeedbackEq, CutSlopesFollowQ)
{
    struct Case
    {
        float q;
        int sections;
    };
    // 2.2499 and 2.25 pin the step from one section to two; 0.1 lies below the lowest Q the design
    // uses.
    const Case cases[] = { { 0.3f, 1 }, { 1.0f, 1 }, { 2.2499f, 1 }, { 2.25f, 2 }, { 3.0f, 2 }, { 6.15f, 3 },
                           { 7.0f, 3 }, { 10.05f, 4 }, { 12.0f, 4 }, { 0.1f, 1 } };
    for (const auto& c : cases)
    {
        for (float type : { 3.0f, 4.0f })
        {
            const auto bands = oneBand (1000.0f, 0.0f, c.q, type);
            EXPECT_EQ (lm::FeedbackEq::designBand (bands.data(), kRate).sections, c.sections) << c.q;

            // Butterworth sections at the corner: -3 dB each; an octave further
            // out 12 dB per section more.
            const auto h = impulseResponse (bands);
            // Each section halves the power at the corner, 10 log10(0.5) = -3.01 dB, so four give
            // -12.04 dB.
            EXPECT_NEAR (responseDb (h, 1000.0), -3.01 * c.sections, 0.05 * c.sections) << c.q << " type " << type;
            // Type 3 attenuates below the corner and type 4 above it. Measuring between one and
            // two octaves out avoids the bend at the corner; three sections should lose about 36
            // dB there.
            const double near = type == 3.0f ? 500.0 : 2000.0, far = type == 3.0f ? 250.0 : 4000.0;
            const double slope = responseDb (h, near) - responseDb (h, far);
            EXPECT_NEAR (slope, 12.0 * c.sections, 0.5 * c.sections) << c.q << " type " << type;
        }
    }

    // Other types keep one section whatever their Q.
    EXPECT_EQ (lm::FeedbackEq::designBand (oneBand (1000.0f, 3.0f, 12.0f, 0.0f).data(), kRate).sections, 1);
}

TEST (DelayFeedbackEq, FrequencyAndQAreKeptInRange)
{
    auto design = [] (float hz, float q, double rate = kRate)
    {
        return lm::FeedbackEq::designBand (oneBand (hz, 6.0f, q, 0.0f).data(), rate);
    };
    EXPECT_TRUE (sameCoefficients (design (25000.0f, 1.0f), design (21600.0f, 1.0f)));   // 0.45 × 48000
    // Shows that the limit is not lower than 21600 Hz, which the check above would miss.
    EXPECT_FALSE (sameCoefficients (design (21000.0f, 1.0f), design (21600.0f, 1.0f)));
    EXPECT_TRUE (sameCoefficients (design (5.0f, 1.0f), design (20.0f, 1.0f)));
    EXPECT_TRUE (sameCoefficients (design (1000.0f, 0.05f), design (1000.0f, 0.3f)));

    // Enabled means strictly above 0.5.
    auto bands = oneBand (1000.0f, 12.0f, 1.0f, 0.0f);
    bands[6] = 0.5f;
    const auto off = lm::FeedbackEq::designBand (bands.data(), kRate);
    EXPECT_FALSE (off.enabled);
    EXPECT_EQ (responseDb (impulseResponse (bands), 1000.0), 0.0);

    // Value 4 is carried along as the slope; the filter does not use it.
    bands[6] = 1.0f;
    bands[4] = 3.0f;
    EXPECT_EQ (lm::FeedbackEq::designBand (bands.data(), kRate).slope, 3);
}

TEST (DelayFeedbackEq, LowRatesKeepThePreviousDesignAndRetunesKeepTheState)
{
    lm::FeedbackEq eq;
    eq.design (oneBand (1000.0f, 12.0f, 1.0f, 0.0f), kRate);
    const auto before = eq.feedbackEqCoefficients[0];
    // Every setting differs from the first design, so accepting any of them would show in the
    // coefficients.
    eq.design (oneBand (300.0f, -6.0f, 2.0f, 4.0f), 800.0);
    EXPECT_TRUE (sameCoefficients (eq.feedbackEqCoefficients[0], before));

    // A retune continues from the filter's state; nothing is cleared.
    for (int i = 0; i < 100; ++i)
        eq.process ({ 0.5f, 0.5f });
    // Must be non-zero, or the equality checks below would prove nothing.
    const float s1 = eq.feedbackEqState[0][0][0][0];
    ASSERT_NE (s1, 0.0f);
    eq.design (oneBand (2000.0f, 3.0f, 1.0f, 0.0f), kRate);
    EXPECT_EQ (eq.feedbackEqState[0][0][0][0], s1);

    // A band switched off keeps its state for when it returns.
    eq.design (silentBands(), kRate);
    eq.process ({ 0.5f, 0.5f });
    EXPECT_EQ (eq.feedbackEqState[0][0][0][0], s1);
}

TEST (DelayFeedbackEq, ABandGoneBadIsResetAndPassesForTheBlock)
{
    const lm::Frame x { 0.25f, -0.25f };

    // Coefficients that cannot be computed (a gain of 10^25000): the band passes.
    {
        lm::FeedbackEq eq;
        eq.design (oneBand (1000.0f, 1.0e6f, 1.0f, 0.0f), kRate);
        for (int i = 0; i < 64; ++i)
        {
            const auto y = eq.process (x);
            ASSERT_EQ (y.l, x.l);
            ASSERT_EQ (y.r, x.r);
        }
        EXPECT_EQ (eq.feedbackEqState[0][0][0][0], 0.0f);
    }

    // A state that turned non-finite is zeroed at the next block, the band
    // passes for that block and filters again from the one after.
    {
        lm::FeedbackEq eq;
        const auto bands = oneBand (1000.0f, 6.0f, 1.0f, 0.0f);
        eq.design (bands, kRate);
        // Only the right channel is spoiled, yet both channels must pass unfiltered for the block.
        eq.feedbackEqState[1][0][0][1] = std::numeric_limits<float>::infinity();
        eq.design (bands, kRate);
        EXPECT_EQ (eq.feedbackEqState[1][0][0][1], 0.0f);
        const auto y = eq.process (x);
        EXPECT_EQ (y.l, x.l);
        EXPECT_EQ (y.r, x.r);

        eq.design (bands, kRate);
        EXPECT_NE (eq.process (x).l, x.l);
    }

    // One that turns non-finite within a block is caught at once: its state
    // is zeroed and it sits out the rest of the block while the others run.
    {
        lm::FeedbackEq eq;
        auto bands = oneBand (1000.0f, 6.0f, 1.0f, 0.0f);
        bands[7 + 0] = 4000.0f;   // a second band that stays healthy
        bands[7 + 1] = 3.0f;
        bands[7 + 2] = 1.0f;
        bands[7 + 6] = 1.0f;
        eq.design (bands, kRate);
        for (int i = 0; i < 10; ++i)
            eq.process (x);
        // Planted between two process() calls, so process() itself has to notice it without
        // waiting for design().
        eq.feedbackEqState[0][0][0][0] = std::numeric_limits<float>::quiet_NaN();

        for (int i = 0; i < 32; ++i)
        {
            const auto y = eq.process (x);
            ASSERT_TRUE (std::isfinite (y.l) && std::isfinite (y.r));
            ASSERT_EQ (eq.feedbackEqState[0][0][0][0], 0.0f);
            // The right channel's state was healthy, but the band is reset in both channels.
            // Staying at zero under non-zero input shows that the band is not running.
            ASSERT_EQ (eq.feedbackEqState[1][0][0][0], 0.0f);
        }
        EXPECT_NE (eq.feedbackEqState[0][1][0][0], 0.0f);

        eq.design (bands, kRate);
        eq.process (x);
        EXPECT_NE (eq.feedbackEqState[0][0][0][0], 0.0f);
    }
}
