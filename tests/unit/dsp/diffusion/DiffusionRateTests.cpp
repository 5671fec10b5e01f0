// The DIFFUSION reverb at every sample rate, and its changes without clicks:
// the tail's length must not depend on the rate, and a size jump or a change
// of character must not step the output.

#include "dsp/diffusion/DiffusionEngine.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
namespace P = lm::P;
using lm::Frame;

// Drives one DIFFUSION engine alone; the input is a function of the sample index.
struct Rig
{
    explicit Rig (double rate) : sampleRate (rate)
    {
        engine->prepare (rate);
        engine->setRandomSeedForTests (5);
        snap[P::diffMode] = (float) lm::diffAmbient;
    }

    template <typename Input>
    std::vector<Frame> run (int n, Input input)
    {
        std::vector<Frame> out ((size_t) n);
        for (int done = 0; done < n;)
        {
            const int count = std::min (256, n - done);
            auto ctx = lmtest::makeContext (snap, sampleRate, count);
            engine->beginBlock (ctx);
            engine->blockPeak = 0.0f;
            engine->blockCoefficients (ctx);
            for (int i = 0; i < count; ++i)
            {
                engine->tick();
                const float x = input (clock++);
                out[(size_t) (done + i)] = engine->process ({ x, x });
            }
            engine->endBlock (ctx);
            done += count;
        }
        return out;
    }

    std::vector<Frame> silence (int n)
    {
        return run (n, [] (int) { return 0.0f; });
    }

    std::unique_ptr<lm::DiffusionEngine> engine = std::make_unique<lm::DiffusionEngine>();
    lm::ParamSnapshot snap = lmtest::defaultSnapshot();
    double sampleRate;
    int clock = 0;
};

// RT60 in seconds of the wet tail after a short burst: the Schroeder
// backward integral, its slope between -5 and -35 dB, extended to 60 dB.
double rt60 (double rate, float size, float decay)
{
    Rig rig (rate);
    rig.snap[P::diffMix] = 100.0f;
    rig.snap[P::diffSize] = size;
    rig.snap[P::diffDecay] = decay;
    rig.silence ((int) (0.5 * rate));   // controls and glided delays settle

    // The same sound at every rate: forty partials from 100 Hz to 3 kHz with
    // fixed phases under a 100 ms raised-cosine window. Random noise would
    // differ from rate to rate and scatter the measure by several per cent.
    constexpr int partials = 40;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    const int burst = (int) (0.1 * rate);
    const int start = rig.clock;
    rig.run (burst, [&] (int i)
    {
        const double t = (double) (i - start) / rate;
        double x = 0.0;
        for (int k = 0; k < partials; ++k)
            x += std::sin (twoPi * (100.0 * std::pow (30.0, k / (partials - 1.0)) * t + 0.37 * k * k));
        return (float) (0.05 * x * (0.5 - 0.5 * std::cos (twoPi * t / 0.1)));
    });
    const auto tail = rig.silence ((int) (3.0 * rate));

    std::vector<double> remaining (tail.size() + 1, 0.0);
    for (size_t i = tail.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + (double) tail[i].l * tail[i].l + (double) tail[i].r * tail[i].r;

    auto crossing = [&] (double db)
    {
        const double level = remaining[0] * std::pow (10.0, db / 10.0);
        for (size_t i = 0; i < tail.size(); ++i)
            if (remaining[i] < level)
                return (double) i / rate;
        return -1.0;
    };
    const double t5 = crossing (-5.0), t35 = crossing (-35.0);
    if (t5 < 0.0 || t35 < 0.0)
        return -1.0;
    return 2.0 * (t35 - t5);
}

// The largest sample-to-sample step over `seconds` of a 0.3-amplitude 220 Hz sine.
struct SineProbe
{
    explicit SineProbe (Rig& r) : rig (r) {}

    float play (double seconds)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * 220.0 / rig.sampleRate;
        const auto y = rig.run ((int) (seconds * rig.sampleRate),
                                [w] (int i) { return 0.3f * (float) std::sin (w * i); });
        float largest = 0.0f;
        for (const auto& f : y)
        {
            largest = std::max ({ largest, std::abs (f.l - last.l), std::abs (f.r - last.r) });
            last = f;
        }
        return largest;
    }

    Rig& rig;
    Frame last;
};
}

TEST (DiffusionRates, Rt60DoesNotDependOnTheSampleRate)
{
    struct Setting
    {
        float size, decay;
        double at48k;   // seconds, with a tenth either way for the measure
    };
    const Setting settings[] = { { 50.0f, 50.0f, 1.50 }, { 20.0f, 80.0f, 0.0 }, { 90.0f, 30.0f, 0.0 } };
    const double rates[] = { 44100.0, 96000.0, 192000.0 };

    for (const auto& s : settings)
    {
        const double reference = rt60 (48000.0, s.size, s.decay);
        ASSERT_GT (reference, 0.1) << "size " << s.size << ", decay " << s.decay;
        if (s.at48k > 0.0)
        {
            EXPECT_NEAR (reference, s.at48k, 0.1 * s.at48k);
        }
        for (double rate : rates)
        {
            const double t = rt60 (rate, s.size, s.decay);
            EXPECT_NEAR (t / reference, 1.0, 0.03)
                << rate << " Hz, size " << s.size << ", decay " << s.decay << ": " << t << " s against " << reference
                << " s at 48 kHz";
        }
    }
}

TEST (DiffusionRates, ShortestLineDelayIsTheSameTimeAtEveryRate)
{
    // Size 0: line 0 reads 0.16 × 1409 samples at 48 kHz (4.70 ms), plus the
    // diffuser's short first stage; the onset moves with the rate by its ratio.
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Rig rig (rate);
        rig.snap[P::diffMix] = 100.0f;
        rig.snap[P::diffSize] = 0.0f;
        rig.silence ((int) rate);
        const int start = rig.clock;
        const auto y = rig.run ((int) (0.02 * rate), [start] (int i) { return i == start ? 1.0f : 0.0f; });
        int onset = -1;
        for (size_t i = 0; i < y.size() && onset < 0; ++i)
            if (std::abs (y[i].l) > 1.0e-7f || std::abs (y[i].r) > 1.0e-7f)
                onset = (int) i;
        EXPECT_NEAR (onset / rate, 225.4 / 48000.0, 8.0 / 48000.0) << rate << " Hz";
    }
}

TEST (DiffusionRates, SizeJumpDoesNotClick)
{
    // 40 to 80 moves the longest line by over 5000 samples at 48 kHz; the
    // lines must not jump to reading a far part of the tail.
    for (double rate : { 44100.0, 48000.0, 192000.0 })
    {
        Rig rig (rate);
        rig.snap[P::diffMix] = 50.0f;
        rig.snap[P::diffSize] = 40.0f;
        SineProbe probe (rig);
        probe.play (3.0);
        const float steady = probe.play (0.5);
        rig.snap[P::diffSize] = 80.0f;
        const float across = probe.play (0.5);
        EXPECT_LE (across, 2.0f * steady) << rate << " Hz: steady step " << steady << ", across the jump " << across;
    }
}

TEST (DiffusionRates, ModeChangesCrossFade)
{
    struct Change
    {
        int from, to;
    };
    const Change changes[] = { { lm::diffAmbient, lm::diffStorm },   { lm::diffStorm, lm::diffAmbient },
                               { lm::diffAmbient, lm::diffShatter }, { lm::diffShatter, lm::diffAmbient },
                               { lm::diffStorm, lm::diffShatter },   { lm::diffShatter, lm::diffStorm } };
    for (const auto& c : changes)
    {
        Rig rig (48000.0);
        rig.snap[P::diffMix] = 50.0f;
        rig.snap[P::diffMode] = (float) c.from;
        SineProbe probe (rig);
        probe.play (3.0);
        const float steady = probe.play (0.5);
        rig.snap[P::diffMode] = (float) c.to;
        const float across = probe.play (0.5);
        EXPECT_EQ (rig.engine->lastMode(), c.to);
        EXPECT_LE (across, 2.0f * steady) << c.from << " to " << c.to << ": steady step " << steady
                                          << ", across the change " << across;
    }
}

TEST (DiffusionRates, ModeChangeTurnedBackMidwayStaysSmooth)
{
    // AMBIENT to STORM and back 5 ms later: the fade turns round where it is.
    Rig rig (48000.0);
    rig.snap[P::diffMix] = 50.0f;
    SineProbe probe (rig);
    probe.play (3.0);
    const float steady = probe.play (0.5);
    rig.snap[P::diffMode] = (float) lm::diffStorm;
    float across = probe.play (0.005);
    rig.snap[P::diffMode] = (float) lm::diffAmbient;
    across = std::max (across, probe.play (0.5));
    EXPECT_LE (across, 2.0f * steady) << "steady step " << steady << ", across " << across;
}
