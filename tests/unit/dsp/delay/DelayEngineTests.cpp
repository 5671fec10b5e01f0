#include <gtest/gtest.h>

#include "core/EngineTypes.h"
#include "dsp/delay/DelayEngine.h"
#include "support/AllocationGuard.h"
#include "support/DelayRig.h"
#include "support/EngineHarness.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace delaytest;

//==============================================================================
TEST (DelayEngine, SyncedTimesFollowTempoAndDivision)
{
    struct Case
    {
        double tempo;
        int division;
        float ms;
    };
    const Case cases[] = {
        { 120.0, 5, 500.0f },                   // "1/4"
        { 120.0, 12, 500.0f * 0.1667f },        // "1/16t", stored rounded: 83.35 ms
        { 120.0, 0, 2000.0f },                  // "1/1" = 2000 ms
        { 20.0, 0, 2000.0f },                   // 12000 ms, clamped
        { 15.0, 5, 500.0f },                    // below 20 BPM the tempo counts as 120
        { 120.0, 14, 500.0f },                  // outside the table: "1/4"
        { 120.0, -1, 500.0f },
        { 240.0, 13, 31.25f },                  // "1/32"
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lm::DelayEngine::syncedTimeMs (c.tempo, c.division), c.ms, 0.01f)
            << c.tempo << " BPM, division " << c.division;

    EXPECT_STREQ (lm::noteDivisions[5].label, "1/4");
    EXPECT_FLOAT_EQ (lm::noteDivisions[3].beats, 1.333f);
}

TEST (DelayEngine, EchoLandsAtTheSetTime)
{
    struct Case
    {
        double rate;
        bool synced;
        float timeMs;      // free time
        double tempo;
        int division;
        int expectedLag;   // samples
    };
    const Case cases[] = {
        { 48000.0, false, 1.0f, 120.0, 5, 48 },
        { 48000.0, false, 2000.0f, 120.0, 5, 96000 },
        { 44100.0, false, 250.0f, 120.0, 5, 11025 },
        { 48000.0, true, 350.0f, 120.0, 8, 12000 },    // "1/8" at 120 BPM: 250 ms
        { 44100.0, true, 350.0f, 90.0, 5, 29400 },     // "1/4" at 90 BPM: 666.67 ms
    };
    for (const auto& c : cases)
    {
        DelayRig rig (c.rate);
        rig.snap[P::syncMode] = c.synced ? 1.0f : 0.0f;
        rig.snap[P::delayTime] = c.timeMs;
        rig.snap[P::noteDivision] = (float) c.division;
        rig.tempo = c.tempo;
        rig.silence (0.2);   // let the time and mix ramps settle

        const int at = 100;
        const auto out = rig.run (impulseFrames (c.expectedLag + 2000, at, 0.01f));
        const auto peak = argmaxAbs (out);
        EXPECT_NEAR ((int) peak - at, c.expectedLag, 1) << "rate " << c.rate << " time " << c.timeMs;
        // Small echoes pass the default chain (saturation at 0) at unity gain.
        EXPECT_NEAR (out[peak].l, 0.01f, 0.0003f);
        EXPECT_NEAR (out[peak].r, 0.01f, 0.0003f);
    }
}

TEST (DelayEngine, FeedbackLawPerCircuit)
{
    struct Case
    {
        float feedback, saturation;
        int mode;
        float gain;
    };
    const Case cases[] = {
        { 99.9f, 1.0f, 2, 0.998001f },   // sustained loop whatever the circuit and saturation
        { 100.0f, 0.5f, 1, 1.0f },
        { 99.8f, 0.0f, 0, 0.97f },       // the cap
        { 99.8f, 0.0f, 2, 0.996004f * 0.6f },
        { 50.0f, 0.0f, 1, 0.2125f },
        { 50.0f, 1.0f, 1, 0.2125f * 0.75f },
        { 50.0f, 0.0f, 3, 0.25f },
        { 50.0f, 0.0f, 9, 0.25f },       // unknown circuits behave as DIGITAL
        { 0.0f, 0.0f, 0, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (lm::DelayEngine::feedbackGainFor (c.feedback, c.saturation, c.mode), c.gain, 1.0e-5f)
            << c.feedback << " / " << c.saturation << " / mode " << c.mode;
}

TEST (DelayEngine, RepeatsDecayByTheFeedbackGain)
{
    // Small signals keep the write-back's tanh linear, so successive echoes
    // stand in the ratio of the feedback gain.
    const struct
    {
        float feedback;
        float ratio;
    } cases[] = { { 50.0f, 0.25f }, { 80.0f, 0.64f }, { 100.0f, 1.0f } };

    for (const auto& c : cases)
    {
        DelayRig rig;
        rig.snap[P::feedback] = c.feedback;
        rig.snap[P::delayTime] = 50.0f;
        rig.disabled[lm::stageSaturation] = true;
        rig.silence (0.2);

        const int d = rig.samples (50.0);
        const auto out = rig.run (impulseFrames (4 * d + 100, 10, 0.001f));
        const float first = out[(size_t) (10 + d)].l;
        const float second = out[(size_t) (10 + 2 * d)].l;
        const float third = out[(size_t) (10 + 3 * d)].l;
        EXPECT_NEAR (second / first, c.ratio, 0.002f) << c.feedback;
        EXPECT_NEAR (third / second, c.ratio, 0.002f) << c.feedback;
    }
}

TEST (DelayEngine, MixZeroPassesTheInputExactlyAndMixFullIsEchoOnly)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        DelayRig rig (44100.0);
        rig.snap[P::delayMode] = (float) mode;
        rig.snap[P::mix] = 0.0f;
        rig.snap[P::feedback] = 90.0f;
        rig.snap[P::driftMode] = 1.0f;
        rig.silence (0.1);

        const auto in = sineFrames (20000, 440.0, 44100.0, 0.7f);
        const auto out = rig.run (in);
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_EQ (out[i].l, in[i].l) << "mode " << mode << " sample " << i;
            ASSERT_EQ (out[i].r, in[i].r);
        }
    }

    DelayRig rig;
    rig.silence (0.1);
    const auto out = rig.run (sineFrames (rig.samples (100.0) + 500, 440.0, 48000.0, 0.5f));
    EXPECT_EQ (peakAbs (out, 0, (size_t) rig.samples (100.0) - 2), 0.0f);   // nothing before the first echo
    EXPECT_GT (peakAbs (out, (size_t) rig.samples (100.0) + 100, out.size()), 0.3f);
}

TEST (DelayEngine, PingPongAlternatesSidesAtComparableLevels)
{
    DelayRig rig;
    rig.snap[P::pingPong] = 1.0f;
    rig.snap[P::feedback] = 50.0f;
    rig.disabled[lm::stageSaturation] = true;
    rig.silence (0.2);

    const int d = rig.samples (100.0);
    const auto out = rig.run (impulseFrames (3 * d + 100, 10, 0.002f));   // mono: both sides equal
    const auto e1 = (size_t) (10 + d), e2 = (size_t) (10 + 2 * d);

    EXPECT_GT (std::abs (out[e1].l), 0.001f);
    EXPECT_LT (std::abs (out[e1].r), 1.0e-7f);   // first echo left only
    EXPECT_LT (std::abs (out[e2].l), 1.0e-7f);
    EXPECT_GT (std::abs (out[e2].r), 0.001f);    // second echo right only

    // Balance (1 + c) / 2 against (1 + c) / 2c: with the right side one repeat
    // (a factor c) later, both echoes sound alike.
    EXPECT_NEAR (out[e2].r / out[e1].l, 1.0f, 0.01f);
    EXPECT_NEAR (out[e1].l, 0.002f * 0.625f, 0.00005f);
}

TEST (DelayEngine, CircuitsColourTheEcho)
{
    // Echo level of a low and a high sine: the ANALOG and TAPE low-passes
    // take the top off, DIGITAL leaves it; at low levels ANALOG's soft clip
    // gains 1.1 / tanh(1.1) and TAPE's 1.6 × 0.82.
    auto echoLevel = [] (int mode, double hz)
    {
        DelayRig rig;
        rig.snap[P::delayMode] = (float) mode;
        rig.disabled[lm::stageSaturation] = true;
        rig.silence (0.2);
        const auto out = rig.run (sineFrames (rig.samples (400.0), hz, 48000.0, 0.02f));
        return rms (out, (size_t) rig.samples (150.0), out.size());
    };

    const float digitalHigh = echoLevel (0, 8000.0), digitalLow = echoLevel (0, 100.0);
    EXPECT_NEAR (digitalHigh / digitalLow, 1.0f, 0.02f);

    const struct
    {
        int mode;
        float lowGain;
    } cases[] = { { 1, 1.1f / std::tanh (1.1f) }, { 2, 1.6f * 0.82f } };
    for (const auto& c : cases)
    {
        const float low = echoLevel (c.mode, 100.0), high = echoLevel (c.mode, 8000.0);
        EXPECT_NEAR (low / digitalLow, c.lowGain, 0.02f * c.lowGain) << c.mode;
        EXPECT_LT (high / low, 0.5f) << c.mode;   // well over 6 dB down at 8 kHz
    }
}

TEST (DelayEngine, TapeDropoutsStayWithinTheirBounds)
{
    DelayRig rig;
    rig.snap[P::delayMode] = 2.0f;
    const auto in = sineFrames (rig.samples (10000.0), 300.0, 48000.0, 0.3f);

    float lowest = 1.0f, highest = 0.0f, previous = 1.0f;
    int dips = 0;
    std::vector<lm::Frame> one (1);
    for (const auto& f : in)
    {
        rig.runInto ({ f }, one, 1);
        const float g = rig.engine->tape.tapeDropoutGain;
        lowest = std::min (lowest, g);
        highest = std::max (highest, g);
        if (g < previous - 0.01f)
            ++dips;
        previous = g;
    }
    EXPECT_GE (lowest, 0.97f);
    EXPECT_LE (highest, 1.0f);
    EXPECT_GE (dips, 2);    // about one in 40000 samples: a dozen in ten seconds
    EXPECT_LE (dips, 40);
}

TEST (DelayEngine, ReverseGrainsPlayTheLineBackwards)
{
    struct Case
    {
        double rate;
        float timeMs;
        int grain;
    };
    const Case cases[] = { { 48000.0, 100.0f, 4800 }, { 48000.0, 10.0f, 1024 }, { 44100.0, 2000.0f, 55125 } };
    for (const auto& c : cases)
    {
        DelayRig rig (c.rate);
        rig.snap[P::delayMode] = 3.0f;
        rig.snap[P::delayTime] = c.timeMs;
        rig.silence (1.0);   // voices started while the time glided have run out
        EXPECT_EQ (rig.engine->reverse.reverseGrainA.length, c.grain) << c.timeMs;
        EXPECT_EQ (rig.engine->reverse.reverseGrainB.length, c.grain) << c.timeMs;
    }

    // Two clicks, the louder first: played backwards, the softer one comes
    // first, 100 samples ahead of the louder one.
    DelayRig rig;
    rig.snap[P::delayMode] = 3.0f;
    rig.disabled[lm::stageSaturation] = true;
    rig.silence (0.3);
    auto in = DelayRig::frames (3 * 4800);
    in[10] = { 0.01f, 0.01f };
    in[110] = { 0.005f, 0.005f };
    const auto out = rig.run (in);

    const auto loud = argmaxAbs (out);
    ASSERT_GT (loud, 110u);
    ASSERT_GT (std::abs (out[loud].l), 0.001f);
    EXPECT_NEAR (out[loud - 100].l / out[loud].l, 0.5f, 0.08f);
    EXPECT_LT (std::abs (out[loud + 100].l), 0.05f * std::abs (out[loud].l));
}

//==============================================================================
// The kept window values give the bits of the cosine worked out each time
// (a window with no room keeps nothing): across grains of one length, a
// length change part-way through a grain (the older voice keeps its own
// length), and stretches where the speed moves off 1 and positions fall
// between whole samples.
TEST (DelayEngine, ReverseWindowKeptMatchesTheWindowWorkedOut)
{
    const int L = 24001;
    std::vector<float> ringL ((size_t) L), ringR ((size_t) L);
    for (int i = 0; i < L; ++i)
    {
        ringL[(size_t) i] = std::sin (0.013f * (float) i);
        ringR[(size_t) i] = std::cos (0.0071f * (float) i);
    }
    lm::ReverseVoices kept, plain;
    kept.prepare();
    plain.prepare();
    lm::ReverseWindow window, none;
    window.prepare (L / 2);

    int reused = 0;
    for (int n = 0; n < 60000; ++n)
    {
        const double delay = n < 25000 ? 3000.0 : 1500.0;
        const float speed = (n > 40000 && n < 40700) ? 1.37f : 1.0f;
        const int filledBefore = window.filled;
        const lm::Frame a = kept.process (ringL, ringR, L, n % L, delay, speed, window);
        const lm::Frame b = plain.process (ringL, ringR, L, n % L, delay, speed, none);
        reused += window.filled == filledBefore ? 1 : 0;
        ASSERT_EQ (std::memcmp (&a.l, &b.l, sizeof (float)), 0) << "sample " << n;
        ASSERT_EQ (std::memcmp (&a.r, &b.r, sizeof (float)), 0) << "sample " << n;
    }
    EXPECT_EQ (window.length, 1500);
    EXPECT_GT (reused, 30000);
}

TEST (DelayChain, SaturationAtZeroPassesSmallEchoesAndLimitsLargeOnes)
{
    lm::SaturationControls off;
    off.set (0.0f);
    const lm::Frame small = lm::FeedbackChain::saturate ({ 0.01f, -0.01f }, off);
    EXPECT_NEAR (small.l, 0.01f, 0.0001f);
    EXPECT_NEAR (small.r, -0.01f, 0.0001f);
    const lm::Frame large = lm::FeedbackChain::saturate ({ 4.0f, -4.0f }, off);
    EXPECT_NEAR (large.l, 0.833f * std::tanh (4.8f), 1.0e-6f);
    EXPECT_LT (large.l, 0.84f);

    lm::SaturationControls full;
    full.set (1.0f);
    const lm::Frame hot = lm::FeedbackChain::saturate ({ 0.5f, -100.0f }, full);
    EXPECT_LE (std::abs (hot.l), 0.833f * std::tanh (1.2f * 0.95f) + 1.0e-6f);
    EXPECT_NEAR (hot.r, -0.833f * std::tanh (1.2f * 1.0f / 2.0f / 2.5f), 1.0e-5f);   // t/(1+|t|)/(1+1.5) at t = -1
}

TEST (DelayChain, OrderOfSaturationAndDuckingIsAudible)
{
    auto render = [] (std::array<int, 6> order, std::array<bool, 6> disabled, float saturation, float ducking)
    {
        DelayRig rig;
        rig.snap[P::saturation] = saturation;
        rig.snap[P::ducking] = ducking;
        rig.snap[P::feedback] = 0.0f;
        rig.order = order;
        rig.disabled = disabled;
        rig.silence (0.1);
        return rig.run (sineFrames (rig.samples (400.0), 220.0, 48000.0, 0.2f));
    };
    auto differ = [] (const std::vector<lm::Frame>& a, const std::vector<lm::Frame>& b)
    {
        float m = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            m = std::max (m, std::abs (a[i].l - b[i].l));
        return m;
    };

    const std::array<int, 6> satFirst { 0, 3, 2, 5, 1, 4 }, duckFirst { 3, 0, 2, 5, 1, 4 };
    const std::array<bool, 6> none {};
    EXPECT_GT (differ (render (satFirst, none, 80.0f, 50.0f), render (duckFirst, none, 80.0f, 50.0f)), 0.01f);

    // Both stages disabled: the order and the amounts change nothing.
    std::array<bool, 6> both {};
    both[0] = both[3] = true;
    const auto reference = render ({ 1, 4, 2, 5, 0, 3 }, both, 0.0f, 0.0f);
    EXPECT_EQ (differ (render (satFirst, both, 0.0f, 80.0f), reference), 0.0f);
    EXPECT_EQ (differ (render (duckFirst, both, 0.0f, 80.0f), reference), 0.0f);

    // Out-of-range entries are skipped; a repeated kind runs twice.
    EXPECT_EQ (differ (render ({ -1, 7, 2, 5, 1, 4 }, none, 0.0f, 0.0f), reference), 0.0f);
    EXPECT_GT (differ (render ({ 0, 0, 2, 5, 1, 4 }, none, 0.0f, 0.0f), render ({ 0, 2, 3, 5, 1, 4 }, none, 0.0f, 0.0f)),
               1.0e-4f);
}

TEST (DelayChain, DuckingHoldsTheEchoDownWhileTheInputPlays)
{
    auto render = [] (float ducking, DelayRig& rig)
    {
        rig.snap[P::ducking] = ducking;
        rig.snap[P::feedback] = 95.0f;
        rig.disabled[lm::stageSaturation] = true;
        rig.silence (0.1);
        auto in = sineFrames (rig.samples (1700.0), 300.0, 48000.0, 0.5f);
        for (size_t i = (size_t) rig.samples (400.0); i < in.size(); ++i)
            in[i] = {};                                        // the input stops after 400 ms
        in[(size_t) rig.samples (1500.0)] = { 0.1f, 0.1f };    // and clicks once much later
        return rig.run (in);
    };

    DelayRig plainRig, duckRig;
    const auto plain = render (0.0f, plainRig);
    const auto ducked = render (100.0f, duckRig);

    // While the input plays (its peak well above 1/3) the echo sits at 5 %.
    const size_t from = (size_t) duckRig.samples (150.0), to = (size_t) duckRig.samples (190.0);
    EXPECT_NEAR (rms (ducked, from, to) / rms (plain, from, to), 0.05f, 0.005f);

    // Long after the input stopped the envelope has fallen (150 ms) and a
    // new click comes back at nearly full level.
    EXPECT_NEAR (ducked[(size_t) duckRig.samples (1600.0)].l, std::tanh (0.1f), 0.006f);
    EXPECT_GT (duckRig.engine->published.duckGain.load(), 0.99f);

    // The published gain reads the ducked level while the input plays.
    DelayRig probe;
    probe.snap[P::ducking] = 100.0f;
    probe.run (sineFrames (probe.samples (50.0), 300.0, 48000.0, 0.5f));
    EXPECT_FLOAT_EQ (probe.engine->published.duckGain.load(), 0.05f);
}

TEST (DelayChain, DisabledStagesAreInert)
{
    // With SATURATION disabled its amount only reaches the feedback law, which
    // at feedback 0 gives 0 either way.
    auto render = [] (float saturation, bool disableSat)
    {
        DelayRig rig;
        rig.snap[P::saturation] = saturation;
        rig.disabled[lm::stageSaturation] = disableSat;
        rig.disabled[lm::stageDucking] = true;
        rig.snap[P::ducking] = 100.0f;
        rig.silence (0.1);
        return rig.run (sineFrames (rig.samples (300.0), 330.0, 48000.0, 0.8f));
    };
    const auto a = render (100.0f, true), b = render (0.0f, true), c = render (100.0f, false);
    float ab = 0.0f, ac = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab = std::max (ab, std::abs (a[i].l - b[i].l));
        ac = std::max (ac, std::abs (a[i].l - c[i].l));
    }
    EXPECT_EQ (ab, 0.0f);
    EXPECT_GT (ac, 0.01f);
}

//==============================================================================
TEST (DelayEngine, PitchBendOffShowsNoBend)
{
    DelayRig rig;
    rig.snap[P::driftMode] = 0.0f;
    rig.silence (0.1);
    EXPECT_EQ (rig.engine->published.bendDisplay.load(), 0.0f);
}

TEST (DelayEngine, ShiftedEchoFollowsThePilotsBend)
{
    // A bend of a fifth up moves a 400 Hz echo to 599 Hz once the bend holds.
    DelayRig rig;
    rig.snap[P::driftMode] = 1.0f;
    rig.snap[P::driftStep1] = 100.0f;
    rig.snap[P::driftPilot] = 0.0f;     // SYNC: the first block triggers
    rig.snap[P::driftRange] = 50.0f;    // fourth or fifth
    rig.snap[P::driftGravity] = 100.0f;
    rig.snap[P::delayTime] = 20.0f;
    rig.silence (0.01);
    const auto out = rig.run (sineFrames (rig.samples (700.0), 400.0, 48000.0, 0.05f));

    const float target = rig.engine->pitchBendPilot.targetSemitones;
    ASSERT_TRUE (rig.engine->pitchBendPilot.bending);
    EXPECT_NEAR (rig.engine->published.bendDisplay.load(), target * 10.0f, 1.0e-4f);

    // Count zero crossings over the last 300 ms.
    const size_t from = out.size() - (size_t) rig.samples (300.0);
    int crossings = 0;
    for (size_t i = from + 1; i < out.size(); ++i)
        if ((out[i - 1].l < 0.0f) != (out[i].l < 0.0f))
            ++crossings;
    const double hz = crossings / 2.0 / 0.3;
    EXPECT_NEAR (hz, 400.0 * std::pow (2.0, target / 12.0), 8.0) << "target " << target;
}

TEST (DelayEngine, EqShapesTheHeardEchoOnly)
{
    // A HI-CUT at 500 Hz on the echo of a 5 kHz tone: the output loses the
    // tone, the lines keep it exactly as without the EQ.
    auto bandsWithCut = []
    {
        auto b = lm::defaultFeedbackEqBands();
        b[0] = 500.0f;
        b[2] = 12.0f;   // four sections
        b[3] = 4.0f;    // HI-CUT
        return b;
    };

    DelayRig flat, cut;
    cut.bands.store (bandsWithCut());
    for (auto* rig : { &flat, &cut })
    {
        rig->snap[P::feedback] = 80.0f;
        rig->silence (0.05);
    }
    const auto in = sineFrames (flat.samples (600.0), 5000.0, 48000.0, 0.3f);
    const auto a = flat.run (in), b = cut.run (in);

    const size_t from = (size_t) flat.samples (300.0);
    EXPECT_LT (rms (b, from, a.size()), 0.001f * rms (a, from, a.size()));
    EXPECT_EQ (flat.engine->lineL, cut.engine->lineL);
    EXPECT_EQ (flat.engine->lineR, cut.engine->lineR);
}

//==============================================================================
TEST (DelayEngine, BypassedLinesReplayTheirEchoesWhenTheEngineReturns)
{
    DelayRig rig;
    rig.silence (0.2);
    const int d = rig.samples (100.0);
    const int L = rig.engine->delayRingLength;
    ASSERT_EQ (L, 120001);

    // A click is written, then the engine is bypassed for one whole line
    // length: its first echo falls in the bypass, and its slot is not
    // overwritten because a bypassed engine writes nothing.
    rig.run (impulseFrames (d / 2, 0, 0.01f));
    rig.snap[P::bypassDelay] = 1.0f;
    rig.run (DelayRig::frames (L), 256, false);
    rig.snap[P::bypassDelay] = 0.0f;

    // The line position went on moving: the click sounds one line length
    // after its first echo would have.
    const auto out = rig.run (DelayRig::frames (d + 1000));
    const auto peak = argmaxAbs (out);
    EXPECT_EQ ((int) peak, d / 2);
    EXPECT_NEAR (out[peak].l, 0.01f, 0.0003f);
}

TEST (DelayEngine, PublishesTheEchoSpectrumRing)
{
    DelayRig rig;
    rig.silence (0.1);
    rig.engine->prepare (48000.0);
    EXPECT_EQ (rig.engine->published.delaySpectrumPos.load(), 0);

    rig.run (sineFrames (3000, 1000.0, 48000.0, 0.5f));
    EXPECT_EQ (rig.engine->published.delaySpectrumPos.load(), 3000 % 1024);
    // The ring holds the echo before the wet gain: zero until the first echo at 4800.
    for (const auto& v : rig.engine->published.delaySpectrumRing)
        EXPECT_EQ (v.load(), 0.0f);

    rig.run (sineFrames (6000, 1000.0, 48000.0, 0.5f));
    float m = 0.0f;
    for (const auto& v : rig.engine->published.delaySpectrumRing)
        m = std::max (m, std::abs (v.load()));
    EXPECT_GT (m, 0.3f);
}

TEST (DelayEngine, TimeGestureScalesTheSyncedTime)
{
    struct Case
    {
        bool playing;
        float parameter, gesture, expectedMs;
    };
    const Case cases[] = {
        { true, 500.0f, 250.0f, 250.0f },    // r = 0.5
        { true, 100.0f, 2000.0f, 2000.0f },  // r clamped to 4: 2000
        { true, 400.0f, 1.0f, 125.0f },      // r clamped to 0.25
        { true, 1.0f, 300.0f, 500.0f },      // parameter not above 1: no scaling
        { false, 500.0f, 250.0f, 500.0f },   // no gesture playing
    };
    for (const auto& c : cases)
    {
        DelayRig rig;
        rig.snap[P::syncMode] = 1.0f;
        rig.snap[P::delayTime] = c.gesture;   // what the slot yields
        rig.engine->setDelayTimeGesture (c.playing, c.parameter);
        rig.run (DelayRig::frames (1));
        EXPECT_FLOAT_EQ (rig.engine->delayTimeSmoother.getTarget(), c.expectedMs) << c.parameter << " " << c.gesture;
    }
}

//==============================================================================
TEST (DelayEngine, NonFiniteInputDoesNotPoisonTheLines)
{
    DelayRig rig;
    rig.snap[P::feedback] = 90.0f;
    rig.snap[P::ducking] = 50.0f;
    rig.snap[P::delayMode] = 1.0f;   // ANALOG: its low-pass state would keep a NaN for good
    rig.silence (0.2);

    auto in = DelayRig::frames (rig.samples (400.0));
    in[5] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    in[300] = { 0.01f, 0.01f };
    const auto out = rig.run (in);

    for (size_t i = 6; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out[i].l) && std::isfinite (out[i].r)) << i;
    const auto echo = (size_t) (300 + rig.samples (100.0));
    EXPECT_GT (peakAbs (out, echo - 2, echo + 40), 0.001f);
}

TEST (DelayEngine, SurvivesOddRatesAndBlockSizes)
{
    // A rate of 0: a one-sample line; the engine passes its input.
    {
        lm::SharedTable<float, 42> bands { lm::defaultFeedbackEqBands() };
        std::atomic<int> serial { 0 };
        auto engine = std::make_unique<lm::DelayEngine> (bands, serial);
        engine->prepare (0.0);
        EXPECT_EQ (engine->delayRingLength, 1);
        EXPECT_TRUE (engine->isPrepared());
        auto snap = lmtest::defaultSnapshot();
        auto ctx = lmtest::makeContext (snap, 0.0, 4);
        engine->beginBlock (ctx);
        engine->blockCoefficients (ctx);
        for (int i = 0; i < 4; ++i)
        {
            engine->tick();
            const auto y = engine->process ({ 0.25f, -0.25f });
            EXPECT_EQ (y.l, 0.25f);
            EXPECT_EQ (y.r, -0.25f);
            engine->advanceRing();
        }
        engine->endBlock (ctx);
        engine->releaseLines();
        EXPECT_FALSE (engine->isPrepared());
    }

    // Any block size renders the same audio.
    for (double rate : { 44100.0, 192000.0 })
    {
        std::vector<std::vector<lm::Frame>> renders;
        for (int block : { 1, 64, 4096 })
        {
            DelayRig rig (rate);
            rig.snap[P::feedback] = 70.0f;
            rig.snap[P::delayMode] = 2.0f;
            rig.run (DelayRig::frames (0), block);   // a zero-sample block changes nothing
            renders.push_back (rig.run (sineFrames (9000, 500.0, rate, 0.5f), block));
        }
        EXPECT_EQ (renders[0].size(), renders[1].size());
        for (size_t i = 0; i < renders[0].size(); ++i)
        {
            ASSERT_EQ (renders[0][i].l, renders[1][i].l) << rate << " sample " << i;
            ASSERT_EQ (renders[0][i].l, renders[2][i].l) << rate << " sample " << i;
        }
    }
}

TEST (DelayEngine, AllocatesNothingOnTheAudioThread)
{
    for (double rate : { 44100.0, 192000.0 })
        for (int block : { 1, 64, 4096 })
            for (float mode : { 2.0f, 3.0f })
            {
                DelayRig rig (rate);
                auto bands = lm::defaultFeedbackEqBands();
                for (int b = 0; b < 6; ++b)
                {
                    bands[(size_t) (b * 7 + 2)] = 12.0f;               // cut bands at four sections
                    bands[(size_t) (b * 7 + 3)] = b % 2 == 0 ? 3.0f : 4.0f;
                }
                rig.bands.store (bands);
                rig.snap[P::delayMode] = mode;
                rig.snap[P::driftMode] = 2.0f;
                rig.snap[P::driftRate] = 100.0f;
                rig.snap[P::saturation] = 80.0f;
                rig.snap[P::ducking] = 60.0f;
                rig.snap[P::feedback] = 85.0f;
                rig.snap[P::pingPong] = 1.0f;
                const auto in = sineFrames (8192, 330.0, rate, 0.5f);
                std::vector<lm::Frame> out (in.size());

                lmtest::AllocationGuard guard;
                rig.runInto (in, out, block);
                EXPECT_EQ (guard.count(), 0u) << rate << " / " << block;
            }
}
