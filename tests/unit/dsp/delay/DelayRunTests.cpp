#include <gtest/gtest.h>

#include "dsp/common/EngineRun.h"
#include "support/DelayRig.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace delaytest;

namespace
{
// Noise bursts, then a chord, then silence for the tail; one sample that is
// not a number on the way.
std::vector<lm::Frame> testInput (int n)
{
    std::vector<lm::Frame> v ((size_t) n);
    juce::Random random (99);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / 48000.0;
        float l = 0.0f, r = 0.0f;
        if (t < 0.5)
        {
            const double phase = std::fmod (t, 0.25);
            const float env = phase < 0.1 ? (float) std::exp (-phase * 30.0) : 0.0f;
            l = env * (random.nextFloat() * 2.0f - 1.0f) * 0.8f;
            r = env * (random.nextFloat() * 2.0f - 1.0f) * 0.8f;
        }
        else if (t < 1.1)
        {
            l = 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 330.0 * t);
            r = 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 441.0 * t);
        }
        v[(size_t) i] = { l, r };
    }
    v[(size_t) (n / 3)].l = std::numeric_limits<float>::quiet_NaN();
    return v;
}

struct Scenario
{
    const char* name;
    std::function<void (DelayRig&)> setup;
    std::function<void (DelayRig&, int block)> change;   // before each block
};

struct Render
{
    std::vector<lm::Frame> out;
    std::vector<float> peaks;
    std::vector<float> lineL, lineR;
    std::vector<bool> shifting;   // per block, after it: the shifters running frames
    std::vector<float> duckEnvelopes;   // per block, after it
};

// Blocks of `blockSize`; each block either sample by sample (tick, process,
// guard, advanceRing) or through processRun in stretches of `stretch`.
Render render (const Scenario& s, int blockSize, int stretch, bool inStretches, double rate = 48000.0,
               const std::vector<lm::Frame>* input = nullptr)
{
    DelayRig rig (rate);
    rig.snap[P::mix] = 50.0f;
    s.setup (rig);
    const auto in = input != nullptr ? *input : testInput (72000);

    Render result;
    result.out.resize (in.size());
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    size_t done = 0;
    for (int block = 0; done < in.size(); ++block)
    {
        s.change (rig, block);
        const int n = (int) std::min<size_t> ((size_t) blockSize, in.size() - done);
        lm::BlockContext ctx = lmtest::makeContext (rig.snap, rig.sampleRate, n, rig.tempo, rig.playing, rig.position);
        ctx.delayChainOrder = rig.order;
        ctx.delayStageDisabled = rig.disabled;
        auto& e = *rig.engine;
        e.beginBlock (ctx);
        e.blockPeak = 0.0f;
        e.blockCoefficients (ctx);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = in[done + (size_t) i].l;
            right[(size_t) i] = in[done + (size_t) i].r;
        }
        if (inStretches)
        {
            for (int at = 0; at < n; at += stretch)
                e.processRun (left.data() + at, right.data() + at, std::min (stretch, n - at));
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                e.tick();
                const lm::Frame x { left[(size_t) i], right[(size_t) i] };
                const lm::Frame y = lm::guardEngineOutput (e.process (x), x);
                left[(size_t) i] = y.l;
                right[(size_t) i] = y.r;
                e.advanceRing();
            }
        }
        for (int i = 0; i < n; ++i)
            result.out[done + (size_t) i] = { left[(size_t) i], right[(size_t) i] };
        result.peaks.push_back (e.blockPeak);
        result.shifting.push_back (e.pitch.shiftersActive());
        result.duckEnvelopes.push_back (e.chain.duckEnvelope);
        e.endBlock (ctx);
        done += (size_t) n;
        rig.position += (double) n / rig.sampleRate * rig.tempo / 60.0;
    }
    result.lineL = rig.engine->lineL;
    result.lineR = rig.engine->lineR;
    return result;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

void expectSame (const Render& a, const Render& b, const std::string& what)
{
    ASSERT_EQ (a.out.size(), b.out.size());
    for (size_t i = 0; i < a.out.size(); ++i)
        if (! sameBits (a.out[i].l, b.out[i].l) || ! sameBits (a.out[i].r, b.out[i].r))
        {
            ADD_FAILURE() << what << ": sample " << i << " differs: " << a.out[i].l << " " << a.out[i].r << " vs "
                          << b.out[i].l << " " << b.out[i].r;
            return;
        }
    for (size_t i = 0; i < a.peaks.size(); ++i)
        if (! sameBits (a.peaks[i], b.peaks[i]))
        {
            ADD_FAILURE() << what << ": block peak " << i << " differs";
            return;
        }
    EXPECT_TRUE (a.lineL == b.lineL && a.lineR == b.lineR) << what << ": the lines differ";
    for (size_t i = 0; i < a.duckEnvelopes.size(); ++i)
        if (! sameBits (a.duckEnvelopes[i], b.duckEnvelopes[i]))
        {
            ADD_FAILURE() << what << ": the ducker's envelope after block " << i << " differs";
            return;
        }
}

const auto noChange = [] (DelayRig&, int) {};

auto bends (float mode)
{
    return [mode] (DelayRig& rig)
    {
        rig.snap[P::driftMode] = mode;
        rig.snap[P::driftPilot] = 0.0f;   // SYNC: bends start on the grid
        rig.snap[P::driftRate] = 100.0f;
        rig.snap[P::driftRange] = 100.0f;
    };
}
}

// The stretch path gives the very bits of the sample-by-sample path, in every
// circuit, with the chain's stages, ping-pong, bends, short delays and
// settings that move while it runs.
TEST (DelayRun, StretchesGiveTheSameBitsAsSampleBySample)
{
    const Scenario scenarios[] = {
        { "defaults with bends", [] (DelayRig& rig) { bends (1.0f) (rig); rig.snap[P::delayTime] = 300.0f; rig.snap[P::feedback] = 60.0f; },
          noChange },
        { "analog, saturation, ducking, ping-pong",
          [] (DelayRig& rig)
          {
              bends (1.0f) (rig);
              rig.snap[P::delayMode] = 1.0f;
              rig.snap[P::saturation] = 50.0f;
              rig.snap[P::ducking] = 40.0f;
              rig.snap[P::pingPong] = 1.0f;
              rig.snap[P::feedback] = 70.0f;
              rig.snap[P::delayTime] = 180.0f;
          },
          noChange },
        { "tape heavy, ducking before saturation",
          [] (DelayRig& rig)
          {
              bends (2.0f) (rig);
              rig.snap[P::delayMode] = 2.0f;
              rig.snap[P::saturation] = 80.0f;
              rig.snap[P::ducking] = 60.0f;
              rig.snap[P::pingPong] = 1.0f;
              rig.snap[P::feedback] = 85.0f;
              rig.snap[P::delayTime] = 240.0f;
              rig.order = { 3, 0, 2, 5, 1, 4 };
          },
          noChange },
        { "reverse with bends",
          [] (DelayRig& rig)
          {
              bends (2.0f) (rig);
              rig.snap[P::delayMode] = 3.0f;
              rig.snap[P::feedback] = 85.0f;
              rig.snap[P::delayTime] = 120.0f;
          },
          noChange },
        { "short delays",
          [] (DelayRig& rig)
          {
              rig.snap[P::delayTime] = 1.0f;
              rig.snap[P::feedback] = 80.0f;
          },
          [] (DelayRig& rig, int block)
          {
              // 1 ms, then around the shifters' lag with bends on, then reverse at 3 ms.
              if (block == 60)
              {
                  bends (1.0f) (rig);
                  rig.snap[P::delayTime] = 22.0f;
              }
              if (block == 120)
              {
                  rig.snap[P::delayMode] = 3.0f;
                  rig.snap[P::delayTime] = 3.0f;
              }
          } },
        { "settings moving",
          [] (DelayRig& rig)
          {
              bends (1.0f) (rig);
              rig.snap[P::delayTime] = 400.0f;
              rig.snap[P::feedback] = 75.0f;
              rig.snap[P::saturation] = 30.0f;
          },
          [] (DelayRig& rig, int block)
          {
              if (block == 30)
              {
                  rig.snap[P::delayTime] = 25.0f;   // a long glide down past the shifters' lag
                  rig.snap[P::mix] = 80.0f;
                  rig.snap[P::ducking] = 50.0f;
              }
              if (block == 70)
              {
                  rig.snap[P::delayMode] = 2.0f;
                  rig.snap[P::pingPong] = 1.0f;
                  rig.snap[P::delayTime] = 300.0f;
              }
              if (block == 110)
              {
                  rig.snap[P::driftMode] = 0.0f;   // bends off: the shifters fade out
                  rig.snap[P::delayMode] = 1.0f;
                  rig.disabled[lm::stageFeedbackEq] = true;
                  auto b = lm::defaultFeedbackEqBands();
                  b[0] = 900.0f;
                  b[1] = 9.0f;
                  rig.bands.store (b);
              }
              if (block == 150)
              {
                  rig.disabled[lm::stageFeedbackEq] = false;
                  rig.snap[P::delayMode] = 3.0f;
                  rig.snap[P::pingPong] = 0.0f;
                  rig.snap[P::saturation] = 0.0f;
              }
              if (block == 200)
                  rig.snap[P::driftMode] = 2.0f;   // and back on
          } },
    };

    for (const auto& s : scenarios)
    {
        const auto reference = render (s, 256, 256, false);
        for (int stretch : { 1, 3, 64, 256 })
            expectSame (render (s, 256, stretch, true), reference, std::string (s.name) + ", stretches of " + std::to_string (stretch));
        expectSame (render (s, 1000, 256, true), render (s, 1000, 256, false), std::string (s.name) + ", blocks of 1000");
    }

    // Other rates: the shifters' lag and the shortest time are other numbers of samples.
    for (double rate : { 44100.0, 192000.0 })
        for (const auto& s : { scenarios[0], scenarios[4] })
            expectSame (render (s, 512, 64, true, rate), render (s, 512, 64, false, rate),
                        std::string (s.name) + " at " + std::to_string ((int) rate) + " Hz");
}

// Once loud input has died away below hearing, the engine stops working out
// the echo and the shifters (in stretches and sample by sample alike, to the
// bit): silence comes out exactly, the shifters stop mid-bend, and a chord
// coming back is bent again (the shifters restart from their history).
TEST (DelayRun, DeadTailsRestAndSoundAgain)
{
    const double rate = 48000.0;
    std::vector<lm::Frame> in ((size_t) (2.6 * rate));
    const auto chord = [rate] (int i) -> lm::Frame
    {
        const double t = i / rate;
        return { 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 330.0 * t),
                 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 441.0 * t) };
    };
    const int back = (int) (2.0 * rate);   // the chord's return
    for (int i = 0; i < (int) in.size(); ++i)
        if (i < (int) (0.4 * rate) || (i >= back && i < (int) (2.5 * rate)))
            in[(size_t) i] = chord (i);

    const Scenario scenarios[] = {
        { "plain", [] (DelayRig& rig) { rig.snap[P::delayTime] = 60.0f; rig.snap[P::feedback] = 40.0f; }, noChange },
        { "bends, ducking, ping-pong, EQ boost",
          [] (DelayRig& rig)
          {
              bends (2.0f) (rig);
              rig.snap[P::delayTime] = 80.0f;
              rig.snap[P::feedback] = 50.0f;
              rig.snap[P::ducking] = 40.0f;
              rig.snap[P::pingPong] = 1.0f;
              auto b = lm::defaultFeedbackEqBands();
              b[0] = 900.0f;
              b[1] = 9.0f;
              rig.bands.store (b);
          },
          noChange },
    };
    for (const auto& s : scenarios)
    {
        const auto reference = render (s, 256, 256, false, rate, &in);
        const auto stretched = render (s, 256, 256, true, rate, &in);
        SCOPED_TRACE (s.name);

        expectSame (stretched, reference, s.name);

        // The tail rested before the chord came back: exact silence out, and
        // the shifters stopped.
        EXPECT_TRUE (stretched.out[(size_t) back - 1].l == 0.0f && stretched.out[(size_t) back - 1].r == 0.0f);
        const size_t blockBefore = (size_t) back / 256 - 1;
        EXPECT_FALSE (stretched.shifting[blockBefore]);
        const bool bending = s.name == std::string ("bends, ducking, ping-pong, EQ boost");
        const size_t lastChordBlock = (size_t) (2.5 * rate) / 256 - 1;
        EXPECT_EQ (stretched.shifting[lastChordBlock], bending);
        double energy = 0.0;
        for (int i = back; i < (int) (2.5 * rate); ++i)
            energy += (double) stretched.out[(size_t) i].l * stretched.out[(size_t) i].l;
        EXPECT_GT (energy, 100.0);
    }
}

// Through a long silence the ducker's envelope falls until its gain is
// exactly 1 and then rests at 0; stretches take that fall (and the rest) in
// one piece, sample by sample takes it a step at a time, to the same bits,
// over runs of every length. A chord coming back is heard again.
TEST (DelayRun, DuckerComesToRestInSilenceAndHearsAgain)
{
    const double rate = 48000.0;
    std::vector<lm::Frame> in ((size_t) (3.4 * rate));
    const int back = (int) (3.1 * rate);   // the chord's return
    for (int i = 0; i < (int) in.size(); ++i)
        if (i < (int) (0.3 * rate) || i >= back)
        {
            const double t = i / rate;
            in[(size_t) i] = { 0.4f * (float) std::sin (2.0 * 3.14159265358979 * 220.0 * t),
                               0.4f * (float) std::sin (2.0 * 3.14159265358979 * 331.0 * t) };
        }

    const Scenario s { "tape, saturation, ducking",
                       [] (DelayRig& rig)
                       {
                           bends (2.0f) (rig);
                           rig.snap[P::delayMode] = 2.0f;
                           rig.snap[P::saturation] = 80.0f;
                           rig.snap[P::ducking] = 100.0f;
                           rig.snap[P::feedback] = 85.0f;
                           rig.snap[P::delayTime] = 240.0f;
                       },
                       noChange };
    const auto reference = render (s, 256, 256, false, rate, &in);
    for (int stretch : { 3, 64, 256 })
        expectSame (render (s, 256, stretch, true, rate, &in), reference, "stretches of " + std::to_string (stretch));

    // Loud, falling through the silence, at rest before the chord returns,
    // hearing it again.
    const auto after = [&reference] (double seconds) { return reference.duckEnvelopes[(size_t) (seconds * 48000.0) / 256]; };
    EXPECT_GT (after (0.29), 0.1f);
    EXPECT_GT (after (1.0), 0.0f);
    EXPECT_LT (after (1.0), after (0.5));
    EXPECT_EQ (after (3.09), 0.0f);
    EXPECT_GT (after (3.3), 0.1f);
}

// The ducker hearing silence after loud input, three ways: sample by sample
// (process), in runs of the stretch path (processPairs, the gain read off a
// unit echo) and as the silent path hears it (listenToSilence): the same
// gains and the same envelope to the bit, from loud down to rest, at amounts
// at rest and above, for one ducker and for two in the chain.
TEST (DelayRun, SilentDuckerMatchesSampleBySample)
{
    using lm::FeedbackChain;
    const std::array<int, 6> oneDucker { lm::stageSaturation, lm::stageFeedbackEq, lm::stageDucking, lm::stagePitchBend, lm::stageSpare1,
                                         lm::stageSpare4 };
    const std::array<int, 6> twoDuckers { lm::stageDucking, lm::stageFeedbackEq, lm::stageDucking, lm::stagePitchBend, lm::stageSpare1,
                                          lm::stageSpare4 };
    std::array<bool, 6> disabled {};
    disabled[lm::stageSaturation] = true;
    const lm::SaturationControls sat;
    std::atomic<float> published { 0.0f };

    for (const auto& order : { oneDucker, twoDuckers })
        for (float amount : { 0.0f, 0.6f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << (order[0] == lm::stageDucking ? "two duckers" : "one ducker") << ", amount " << amount);
            FeedbackChain sample;
            sample.prepare (48000.0);
            sample.setBlock (order, disabled);
            for (int i = 0; i < 2000; ++i)
                sample.process (lm::Quad::all (1.0f), { 0.8f, -0.5f }, sat, 1.0f, true, false, published);
            FeedbackChain pairs = sample, silent = sample;

            const int total = 200000;   // past the envelope's rest
            constexpr int run = 61;     // runs of odd lengths
            float zeros[run] {}, amounts[run];
            std::fill (amounts, amounts + run, amount);
            lm::SaturationControls sats[run];
            for (int at = 0; at < total; at += run)
            {
                const int n = std::min (run, total - at);
                lm::Quad w[(run + 1) / 2];
                std::fill (w, w + (n + 1) / 2, lm::Quad::all (1.0f));
                pairs.processPairs (w, n, zeros, zeros, sats, amounts, false, published);
                silent.listenToSilence (n, amount, false, published);
                for (int j = 0; j < n; ++j)
                {
                    const float expected = sample.process (lm::Quad::all (1.0f), {}, sat, amount, true, false, published).lane (0);
                    const float got = w[j / 2].lane (j % 2 == 0 ? 0 : 2);
                    ASSERT_TRUE (sameBits (got, expected)) << "sample " << at + j << ": " << got << " vs " << expected;
                }
                ASSERT_TRUE (sameBits (pairs.duckEnvelope, sample.duckEnvelope)) << "after sample " << at + n;
                ASSERT_TRUE (sameBits (silent.duckEnvelope, sample.duckEnvelope)) << "after sample " << at + n;
            }
            if (amount > 0.0f)
                EXPECT_EQ (sample.duckEnvelope, 0.0f);
            else
                EXPECT_GT (sample.duckEnvelope, 0.1f);   // a ducker at rest leaves its envelope where it was

        }
}

// The stretch path rounds the heard echo's age by adding one half and
// truncating, in place of std::lround, for delays of 1 sample and more.
TEST (DelayRun, HalfUpTruncationMatchesLroundForDelays)
{
    std::vector<double> xs;
    for (int k = 1; k < 1 << 20; k = k * 3 / 2 + 1)
        for (double base : { (double) k, (double) k + 0.5, std::ldexp (1.0, (int) std::log2 ((double) k) + 1) - 0.5 })
        {
            double x = base;
            for (int i = 0; i < 4; ++i)
                x = std::nextafter (x, 0.0);
            for (int i = 0; i < 9; ++i, x = std::nextafter (x, 1.0e9))
                xs.push_back (x);
        }
    juce::Random random (5);
    for (int i = 0; i < 100000; ++i)
        xs.push_back (1.0 + random.nextDouble() * 960000.0);

    for (double x : xs)
    {
        if (x >= 1.0)
        {
            ASSERT_EQ ((int) (x + 0.5), (int) std::lround (x)) << x;
        }
    }
}
