// The DIFFUSION engine's stretch path (processRun) against its sample path
// (tick, process and the output guard per sample): the same bits, whatever
// the stretch length, character or control movement, with the reverb's
// eight-lane stages (where the CPU has them) and with its four-lane ones.

#include "dsp/diffusion/DiffusionEngine.h"
#include "dsp/diffusion/ShatterStage.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <random>
#include <vector>

namespace
{
namespace P = lm::P;

// One engine driven block by block; `stretch` 0 runs it sample by sample,
// otherwise through processRun in stretches of that many samples.
struct RunRig
{
    RunRig (double rate, int stretchLength, bool wide = true) : sampleRate (rate), stretch (stretchLength)
    {
        engine->prepare (rate);
        engine->setRandomSeedForTests (5);
        engine->setWideStagesForTests (wide);
    }

    void block (const lm::ParamSnapshot& snap, std::vector<float>& left, std::vector<float>& right, size_t from, int n)
    {
        auto ctx = lmtest::makeContext (snap, sampleRate, n, 120.0);
        engine->beginBlock (ctx);
        engine->blockPeak = 0.0f;
        engine->blockCoefficients (ctx);
        float* l = left.data() + from;
        float* r = right.data() + from;
        if (stretch == 0)
            lm::runEngineSamples (*engine, l, r, n);
        else
            for (int done = 0; done < n; done += stretch)
                engine->processRun (l + done, r + done, std::min (stretch, n - done));
        peaks.push_back (engine->blockPeak);
        engine->endBlock (ctx);
    }

    std::unique_ptr<lm::DiffusionEngine> engine = std::make_unique<lm::DiffusionEngine>();
    double sampleRate;
    int stretch;
    std::vector<float> peaks;
};

// A test input: noise bursts, a loud chord (into the tanh's large range),
// silence, and a few non-finite samples.
void makeInput (std::vector<float>& left, std::vector<float>& right, double rate)
{
    std::mt19937 random (99);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (size_t i = 0; i < left.size(); ++i)
    {
        const double t = (double) i / rate;
        float l = 0.0f, r = 0.0f;
        if (std::fmod (t, 0.25) < 0.05)
        {
            l = 0.8f * noise (random);
            r = 0.8f * noise (random);
        }
        else if (t > 0.6 && t < 0.9)
        {
            l = 2.5f * (float) std::sin (2.0 * 3.14159265358979 * 220.0 * t);
            r = 2.5f * (float) std::sin (2.0 * 3.14159265358979 * 331.0 * t);
        }
        left[i] = l;
        right[i] = r;
    }
    left[1000] = std::numeric_limits<float>::quiet_NaN();
    right[2000] = std::numeric_limits<float>::infinity();
}

struct RunCase
{
    const char* name;
    double rate;
    // Sets the controls for the block starting at `sample`.
    std::function<void (lm::ParamSnapshot&, size_t sample)> controls;
};

TEST (DiffusionRun, StretchesGiveTheSampleBySampleBits)
{
    const std::vector<RunCase> cases {
        { "shatter defaults", 48000.0, [] (lm::ParamSnapshot&, size_t) {} },
        { "ambient, size and decay moving", 44100.0,
          [] (lm::ParamSnapshot& s, size_t at)
          {
              s[P::diffMode] = 0.0f;
              s[P::diffMix] = 100.0f;
              s[P::diffSize] = at < 20000 ? 0.0f : (at < 40000 ? 100.0f : 0.0f);   // shortest lines, then a jump
              s[P::diffDecay] = at < 30000 ? 90.0f : 20.0f;
              s[P::diffDamp] = 70.0f;
          } },
        { "storm with tone, pre-delay and freeze", 96000.0,
          [] (lm::ParamSnapshot& s, size_t at)
          {
              s[P::diffMode] = 1.0f;
              s[P::diffDrive] = 80.0f;
              s[P::diffSurge] = 80.0f;
              s[P::diffDark] = 60.0f;
              s[P::diffPreDelay] = 100.0f;
              s[P::diffRain] = 100.0f;
              s[P::diffLofi] = 100.0f;
              s[P::diffFreeze] = at > 30000 ? 1.0f : 0.0f;
          } },
        { "shatter far below the usual rates (short diffuser delays)", 8000.0, [] (lm::ParamSnapshot&, size_t) {} },
        { "mode changes and mix ramps", 48000.0,
          [] (lm::ParamSnapshot& s, size_t at)
          {
              const int step = (int) (at / 9000);
              s[P::diffMode] = (float) (step % 3);
              s[P::diffMix] = step == 2 ? 0.0f : (step == 4 ? 30.0f : 100.0f);
              s[P::bypassDiffusion] = step == 5 ? 1.0f : 0.0f;
              s[P::diffSize] = 10.0f * (float) step;
          } },
    };

    for (const auto& c : cases)
        for (const auto& [stretch, wide] : std::vector<std::pair<int, bool>> { { 1, true }, { 3, true }, { 64, true }, { 256, true }, { 3, false }, { 256, false } })
        {
            SCOPED_TRACE (std::string (c.name) + ", stretch " + std::to_string (stretch) + (wide ? "" : ", four lanes"));
            const size_t total = 70000;   // past the end of the tank's rings (65536 samples up to 192 kHz)
            std::vector<float> inL (total), inR (total);
            makeInput (inL, inR, c.rate);
            auto sampleL = inL, sampleR = inR, runL = inL, runR = inR;

            RunRig bySample (c.rate, 0), byRun (c.rate, stretch, wide);
            lm::ParamSnapshot snap = lmtest::defaultSnapshot();
            for (size_t done = 0; done < total;)
            {
                const int n = (int) std::min<size_t> (256, total - done);
                c.controls (snap, done);
                bySample.block (snap, sampleL, sampleR, done, n);
                byRun.block (snap, runL, runR, done, n);
                done += (size_t) n;
            }

            size_t firstDifference = total;
            for (size_t i = 0; i < total && firstDifference == total; ++i)
                if (std::memcmp (&sampleL[i], &runL[i], sizeof (float)) != 0 || std::memcmp (&sampleR[i], &runR[i], sizeof (float)) != 0)
                    firstDifference = i;
            EXPECT_EQ (firstDifference, total) << "sample path " << sampleL[std::min (firstDifference, total - 1)]
                                               << ", stretch path " << runL[std::min (firstDifference, total - 1)];
            EXPECT_EQ (bySample.peaks, byRun.peaks);

            // The reverb really sounded (the comparison is not of silence).
            float largest = 0.0f;
            for (size_t i = total / 2; i < total; ++i)
                largest = std::max (largest, std::abs (runL[i] - inL[i]));
            EXPECT_GT (largest, 1.0e-3f);
        }
}

TEST (DiffusionRun, GrainStageStretchesGiveTheSampleBySampleBits)
{
    // At a low rate grains start every 1.7 s and last 5.5 s or more, so
    // several overlap, start and end inside stretches; full chaos makes the
    // crusher change often. Stretches of every kind: single samples, ones
    // cut by events, whole ones and ones longer than the stage takes at once;
    // two runs go on past the ten-second history's end, so the writes (at a
    // stretch's end and inside one) and the grains' reads (forward and
    // backward) wrap around the ring.
    const double rate = 8000.0;
    const size_t longest = (size_t) lm::diffusion::kShatterHistory + 60000;
    std::vector<float> inL (longest), inR (longest);
    makeInput (inL, inR, rate);
    for (size_t i = 0; i < longest; ++i)
    {
        inL[i] = std::isfinite (inL[i]) ? inL[i] : 0.0f;
        inR[i] = std::isfinite (inR[i]) ? inR[i] : 0.0f;
    }

    const struct
    {
        int stretch;
        size_t total;
    } cases[] = { { 1, 300000 }, { 5, 300000 }, { 64, longest }, { 200, 300000 }, { 37, longest } };
    for (const auto& c : cases)
    {
        const int stretch = c.stretch;
        const size_t total = c.total;
        SCOPED_TRACE ("stretch " + std::to_string (stretch) + ", " + std::to_string (total) + " samples");
        auto bySample = std::make_unique<lm::diffusion::ShatterStage>();
        auto byRun = std::make_unique<lm::diffusion::ShatterStage>();
        for (auto* stage : { bySample.get(), byRun.get() })
        {
            stage->prepare();
            stage->reset();
            stage->setBlockValues (rate, 1.0f, 1.0f);
        }
        auto runL = inL, runR = inR;
        std::vector<float> sampleL (total), sampleR (total);
        for (size_t i = 0; i < total; ++i)
        {
            const lm::Frame y = bySample->process ({ inL[i], inR[i] });
            sampleL[i] = y.l;
            sampleR[i] = y.r;
        }
        for (size_t done = 0; done < total; done += (size_t) stretch)
        {
            const int n = (int) std::min<size_t> ((size_t) stretch, total - done);
            byRun->processRun (runL.data() + done, runR.data() + done, n);
        }

        size_t firstDifference = total;
        for (size_t i = 0; i < total && firstDifference == total; ++i)
            if (std::memcmp (&sampleL[i], &runL[i], sizeof (float)) != 0 || std::memcmp (&sampleR[i], &runR[i], sizeof (float)) != 0)
                firstDifference = i;
        EXPECT_EQ (firstDifference, total);
        EXPECT_EQ (bySample->historyWriteIndex(), byRun->historyWriteIndex());
        EXPECT_EQ (bySample->filledSamples(), byRun->filledSamples());

        // The grains really sounded.
        float largest = 0.0f;
        for (size_t i = total / 2; i < total; ++i)
            largest = std::max (largest, std::abs (runL[i]));
        EXPECT_GT (largest, 1.0e-2f);
    }
}
}
