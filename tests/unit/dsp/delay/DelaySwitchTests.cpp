#include "support/DelayRig.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <vector>

using namespace delaytest;

namespace
{
// Where the echo's energy sits: the energy-weighted mean index over [from, to).
double energyCentre (const std::vector<lm::Frame>& v, size_t from, size_t to)
{
    double sum = 0.0, weighted = 0.0;
    for (size_t i = from; i < std::min (to, v.size()); ++i)
    {
        const double e = (double) v[i].l * v[i].l;
        sum += e;
        weighted += e * (double) i;
    }
    return sum > 0.0 ? weighted / sum : -1.0;
}
}

//==============================================================================
// With pitch bend on, echoes land on the host's grid.
TEST (DelayBendTiming, SyncedEchoesLandOnTheGridWithPitchBendOn)
{
    struct Case
    {
        double rate;
        int division;      // index into noteDivisions
        int expected;      // samples at 120 BPM
        float shifted;     // driftStep1: the share of the shifters' output
    };
    const Case cases[] = {
        { 48000.0, 5, 24000, 0.0f },     // "1/4"
        { 48000.0, 5, 24000, 40.8f },    // the default blend
        { 48000.0, 5, 24000, 100.0f },   // the shifters alone
        { 44100.0, 5, 22050, 40.8f },
        { 96000.0, 8, 24000, 40.8f },    // "1/8"
        { 192000.0, 5, 96000, 100.0f },
        { 48000.0, 13, 3000, 40.8f },    // "1/32": 62.5 ms
    };
    for (const auto& c : cases)
    {
        DelayRig rig (c.rate);
        rig.snap[P::syncMode] = 1.0f;
        rig.snap[P::noteDivision] = (float) c.division;
        rig.snap[P::driftMode] = 1.0f;
        rig.snap[P::driftStep1] = c.shifted;
        rig.snap[P::driftPilot] = 90.0f;   // FREE at rate 0: the first bend is 50 s away
        rig.snap[P::driftRate] = 0.0f;
        rig.silence (0.6);
        ASSERT_FALSE (rig.engine->pitchBendPilot.bending);

        const int at = 100;
        const auto out = rig.run (impulseFrames (c.expected + 3000, at, 0.01f));
        const auto peak = argmaxAbs (out);
        EXPECT_NEAR ((int) peak - at, c.expected, 1) << c.rate << " Hz, division " << c.division << ", shifted " << c.shifted;
        EXPECT_NEAR (out[peak].l, 0.01f, 0.0005f) << c.rate;
    }
}

TEST (DelayBendTiming, HeldBendKeepsTheEchoInPlace)
{
    // During a bend the shifted echo is spread over a frame, but its energy
    // stays centred where the unbent echo lands (it used to sit 1024 samples late).
    for (float semitones : { -12.0f, -7.0f, -5.0f, 5.0f, 7.0f, 12.0f })
    {
        DelayRig rig;
        rig.snap[P::syncMode] = 1.0f;          // "1/4" at 120 BPM: 24000 samples
        rig.snap[P::driftMode] = 1.0f;
        rig.snap[P::driftStep1] = 100.0f;      // the shifters alone
        rig.snap[P::driftPilot] = 0.0f;        // SYNC at rate 0: a bend starts at once and holds for 1 s
        rig.snap[P::driftRate] = 0.0f;
        rig.snap[P::driftGravity] = 100.0f;    // 30 ms glides
        rig.run (DelayRig::frames (256));
        ASSERT_TRUE (rig.engine->pitchBendPilot.bending);
        rig.engine->pitchBendPilot.targetSemitones = semitones;   // the interval to hold
        rig.silence (0.1);

        const auto out = rig.run (impulseFrames (26000, 100, 0.01f));
        ASSERT_TRUE (rig.engine->pitchBendPilot.bending);
        ASSERT_EQ (rig.engine->pitchBendPilot.bendSemitones, semitones);
        EXPECT_NEAR (energyCentre (out, 20000, out.size()) - 100.0, 24000.0, 128.0) << semitones;
        EXPECT_GT (peakAbs (out, 23500, 24600), 0.0004f) << semitones;   // the echo is there, not 1024 samples on
    }
}

TEST (DelayBendTiming, ShortDelaysComeAsEarlyAsTheLagAllowsAndRepeatAtTheirTime)
{
    struct Case
    {
        double rate;
        float timeMs;
        int firstEcho;   // samples after the click
        int period;      // between repeats
    };
    const Case cases[] = {
        { 48000.0, 10.0f, 1025, 480 },      // below the lag: as early as it allows
        { 48000.0, 21.3333f, 1025, 1024 },  // at the lag: within one sample
        { 48000.0, 22.0f, 1056, 1056 },     // above it: on time
        { 192000.0, 10.0f, 1920, 1920 },    // the lag is 5.3 ms at 192 kHz
    };
    for (const auto& c : cases)
    {
        DelayRig rig (c.rate);
        rig.snap[P::delayTime] = c.timeMs;
        rig.snap[P::feedback] = 70.0f;
        rig.snap[P::driftMode] = 1.0f;
        rig.snap[P::driftStep1] = 0.0f;
        rig.snap[P::driftPilot] = 90.0f;   // no bend for 50 s
        rig.snap[P::driftRate] = 0.0f;
        rig.disabled[lm::stageSaturation] = true;
        rig.silence (0.3);

        const int at = 100;
        const auto out = rig.run (impulseFrames (at + c.firstEcho + 3 * c.period + 50, at, 0.001f));
        for (int k = 0; k < 3; ++k)
        {
            const int expected = at + c.firstEcho + k * c.period;
            const auto peak = argmaxAbs (std::vector<lm::Frame> (out.begin() + expected - 20, out.begin() + expected + 20));
            EXPECT_NEAR ((int) peak - 20, 0, 1) << c.rate << " / " << c.timeMs << " ms, echo " << k;
            EXPECT_GT (std::abs (out[(size_t) expected].l), 0.0001f) << c.rate << " / " << c.timeMs << " ms, echo " << k;
        }
    }
}

//==============================================================================
// The FEEDBACK EQ and PITCH BEND stages honour their switches.
TEST (DelayStageSwitches, DisabledEqAndPitchBendAreInert)
{
    auto cutBands = []
    {
        auto b = lm::defaultFeedbackEqBands();
        b[0] = 400.0f;
        b[2] = 12.0f;   // four sections
        b[3] = 4.0f;    // HI-CUT
        return b;
    };
    auto render = [&] (bool cut, float driftMode, std::array<bool, 6> disabled)
    {
        DelayRig rig;
        if (cut)
            rig.bands.store (cutBands());
        rig.snap[P::driftMode] = driftMode;
        rig.snap[P::driftPilot] = 0.0f;   // SYNC: a bend starts at once
        rig.snap[P::driftRange] = 100.0f;
        rig.snap[P::feedback] = 60.0f;
        rig.disabled = disabled;
        rig.silence (0.05);
        auto out = rig.run (sineFrames (rig.samples (700.0), 1500.0, 48000.0, 0.3f));
        return std::make_pair (out, rig.engine->published.bendDisplay.load());
    };
    auto differs = [] (const std::vector<lm::Frame>& a, const std::vector<lm::Frame>& b)
    {
        float m = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            m = std::max ({ m, std::abs (a[i].l - b[i].l), std::abs (a[i].r - b[i].r) });
        return m;
    };

    std::array<bool, 6> eqOff {}, bendOff {}, none {};
    eqOff[lm::stageFeedbackEq] = true;
    bendOff[lm::stagePitchBend] = true;

    // The switches are live: the cut and the bend change the echo.
    const auto plain = render (false, 0.0f, none);
    EXPECT_GT (differs (render (true, 0.0f, none).first, plain.first), 0.05f);
    const auto bent = render (false, 1.0f, none);
    EXPECT_GT (differs (bent.first, plain.first), 0.05f);
    EXPECT_NE (bent.second, 0.0f);

    // Switched off, they leave the echo exactly as without them.
    EXPECT_EQ (differs (render (true, 0.0f, eqOff).first, plain.first), 0.0f);
    const auto bendSwitchedOff = render (false, 1.0f, bendOff);
    EXPECT_EQ (differs (bendSwitchedOff.first, plain.first), 0.0f);
    EXPECT_EQ (bendSwitchedOff.second, 0.0f);   // and the page shows no bend
}

TEST (DelayStageSwitches, EqSwitchedBackOnRejoinsTheFilterInStep)
{
    // The EQ's filters keep running while its stage is off, so once the fade
    // back in is over the echo is exactly that of an EQ never switched off.
    auto bands = lm::defaultFeedbackEqBands();
    bands[0] = 300.0f;
    bands[1] = 9.0f;    // BELL +9 dB
    DelayRig always, toggled;
    for (auto* rig : { &always, &toggled })
    {
        rig->bands.store (bands);
        rig->snap[P::feedback] = 60.0f;
        rig->silence (0.05);
    }
    const auto in = sineFrames (48000, 310.0, 48000.0, 0.3f);
    const std::vector<lm::Frame> first (in.begin(), in.begin() + 16000), second (in.begin() + 16000, in.end());

    const auto withEq = always.run (first);
    toggled.disabled[lm::stageFeedbackEq] = true;
    const auto withoutEq = toggled.run (first);
    toggled.disabled[lm::stageFeedbackEq] = false;

    float apart = 0.0f;   // while off, the echo is not equalised
    for (size_t i = 6000; i < first.size(); ++i)
        apart = std::max (apart, std::abs (withEq[i].l - withoutEq[i].l));
    EXPECT_GT (apart, 0.05f);

    const auto a = always.run (second), b = toggled.run (second);
    for (size_t i = 1024; i < a.size(); ++i)
        ASSERT_EQ (a[i].l, b[i].l) << i;
}

//==============================================================================
// Every switch of the DELAY engine fades: the largest sample-to-sample step
// across the change stays within twice the steady one.
namespace
{
struct SwitchCase
{
    const char* name;
    void (*before) (DelayRig&);
    void (*after) (DelayRig&);
};

float largestStep (const std::vector<lm::Frame>& v, lm::Frame& last)
{
    float m = 0.0f;
    for (const auto& f : v)
    {
        m = std::max ({ m, std::abs (f.l - last.l), std::abs (f.r - last.r) });
        last = f;
    }
    return m;
}

auto strongEq()
{
    auto b = lm::defaultFeedbackEqBands();
    b[0] = 600.0f;
    b[2] = 3.0f;    // HI-CUT, two sections: a 60 degree turn at 220 Hz
    b[3] = 4.0f;
    return b;
}
}

TEST (DelayStageSwitches, SwitchesDoNotClick)
{
    // SYNC at rate 0 with 30 ms glides: a bend starts at once and holds from
    // 30 ms to 1.03 s, across the change.
    const auto bendHeld = [] (DelayRig& r)
    {
        r.snap[P::driftMode] = 1.0f;
        r.snap[P::driftPilot] = 0.0f;
        r.snap[P::driftGravity] = 100.0f;
    };
    const SwitchCase cases[] = {
        { "DIGITAL to TAPE", [] (DelayRig& r) { r.snap[P::delayMode] = 0.0f; }, [] (DelayRig& r) { r.snap[P::delayMode] = 2.0f; } },
        { "TAPE to ANALOG", [] (DelayRig& r) { r.snap[P::delayMode] = 2.0f; }, [] (DelayRig& r) { r.snap[P::delayMode] = 1.0f; } },
        { "ANALOG to REVERSE", [] (DelayRig& r) { r.snap[P::delayMode] = 1.0f; }, [] (DelayRig& r) { r.snap[P::delayMode] = 3.0f; } },
        { "REVERSE to DIGITAL", [] (DelayRig& r) { r.snap[P::delayMode] = 3.0f; }, [] (DelayRig& r) { r.snap[P::delayMode] = 0.0f; } },
        { "TAPE to DIGITAL, bending", [] (DelayRig& r) { r.snap[P::delayMode] = 2.0f; r.snap[P::driftMode] = 1.0f; },
          [] (DelayRig& r) { r.snap[P::delayMode] = 0.0f; } },
        { "ping-pong on", [] (DelayRig&) {}, [] (DelayRig& r) { r.snap[P::pingPong] = 1.0f; } },
        { "ping-pong off", [] (DelayRig& r) { r.snap[P::pingPong] = 1.0f; }, [] (DelayRig& r) { r.snap[P::pingPong] = 0.0f; } },
        { "pitch bend on", [] (DelayRig&) {}, [] (DelayRig& r) { r.snap[P::driftMode] = 1.0f; } },
        { "pitch bend off", [] (DelayRig& r) { r.snap[P::driftMode] = 1.0f; }, [] (DelayRig& r) { r.snap[P::driftMode] = 0.0f; } },
        { "pitch bend off, mid-bend", bendHeld, [] (DelayRig& r) { r.snap[P::driftMode] = 0.0f; } },
        { "PITCH BEND stage off", [] (DelayRig& r) { r.snap[P::driftMode] = 1.0f; },
          [] (DelayRig& r) { r.disabled[lm::stagePitchBend] = true; } },
        { "PITCH BEND stage off, mid-bend", bendHeld, [] (DelayRig& r) { r.disabled[lm::stagePitchBend] = true; } },
        { "PITCH BEND stage on", [] (DelayRig& r) { r.snap[P::driftMode] = 1.0f; r.disabled[lm::stagePitchBend] = true; },
          [] (DelayRig& r) { r.disabled[lm::stagePitchBend] = false; } },
        { "FEEDBACK EQ stage off", [] (DelayRig& r) { r.bands.store (strongEq()); },
          [] (DelayRig& r) { r.disabled[lm::stageFeedbackEq] = true; } },
        { "FEEDBACK EQ stage on", [] (DelayRig& r) { r.bands.store (strongEq()); r.disabled[lm::stageFeedbackEq] = true; },
          [] (DelayRig& r) { r.disabled[lm::stageFeedbackEq] = false; } },
    };

    // Each change lands at three points of the sine's cycle.
    for (const auto& c : cases)
        for (int offset : { 77, 131, 191 })
        {
            DelayRig rig;
            rig.snap[P::mix] = 50.0f;
            rig.snap[P::feedback] = 40.0f;
            rig.snap[P::driftPilot] = 90.0f;   // FREE at rate 0: no bend starts for 50 s
            rig.snap[P::driftRate] = 0.0f;
            rig.snap[P::driftStep1] = 60.0f;
            c.before (rig);

            // A 220 Hz sine through the engine; the change comes mid-block, and
            // the steps are measured before it, over the 500 ms after it, and then.
            const auto in = sineFrames (rig.samples (1400.0), 220.0, 48000.0, 0.3f);
            const auto part = [&] (double fromMs, double toMs)
            {
                return std::vector<lm::Frame> (in.begin() + rig.samples (fromMs) + offset,
                                               in.begin() + rig.samples (toMs) + offset);
            };
            const auto warm = rig.run (part (-1.0, 400.0));
            lm::Frame last = warm.back();
            const float steady = largestStep (rig.run (part (400.0, 500.0)), last);
            c.after (rig);
            const float across = largestStep (rig.run (part (500.0, 1000.0)), last);
            const float settled = largestStep (rig.run (part (1000.0, 1300.0)), last);

            // A change that alters the level may step as the louder setting does.
            ASSERT_GT (steady, 0.005f) << c.name;
            EXPECT_LE (across, 2.0f * std::max (steady, settled))
                << c.name << " at " << offset << ": steady " << steady << " then " << settled << ", across " << across;

        }
}

//==============================================================================

TEST (DelayBendTiming, WholeProcessorEchoesOnTheBeatWithTheDefaultPitchBend)
{
    // The DELAY engine alone at its defaults (pitch bend on, "1/4" synced; no
    // play head, so 120 BPM): a short pulse comes back 24000 samples later.
    LarkmoorAudioProcessor processor;
    for (const char* id : { "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" })
        lmtest::setReal (processor, id, 1.0f);
    lmtest::setReal (processor, "driftPilot", 90.0f);   // FREE at rate 0: no bend for 50 s
    lmtest::setReal (processor, "driftRate", 0.0f);
    ASSERT_EQ (lmtest::realValue (processor, "driftMode"), 1.0f);
    processor.prepareToPlay (48000.0, 512);

    std::vector<float> out;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block (2, 512);
    const int pulseAt = 48000, blocks = 48000 * 2 / 512;
    for (int b = 0; b < blocks; ++b)
    {
        block.clear();
        for (int i = 0; i < 512; ++i)
            if (const int n = b * 512 + i; n >= pulseAt && n < pulseAt + 32)
                block.setSample (0, i, 0.2f), block.setSample (1, i, 0.2f);
        processor.processBlock (block, midi);
        for (int i = 0; i < 512; ++i)
            out.push_back (block.getSample (0, i));
    }

    int onset = -1;
    for (size_t n = (size_t) pulseAt + 100; n < out.size() && onset < 0; ++n)
        if (std::abs (out[n]) > 0.05f)
            onset = (int) n;
    EXPECT_NEAR (onset - pulseAt, 24000, 1);
}
