// The MOOD engine's stretch path (processRun) against the sample path
// (tick, process, output guard): the same samples, bit for bit.

#include "support/EngineHarness.h"

#include "dsp/common/EngineRun.h"
#include "dsp/mood/MoodEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace P = lm::P;

namespace
{
struct RunRig
{
    explicit RunRig (double rate) : engine (seed, sweeps, grains), sampleRate (rate)
    {
        std::array<int, 32> table;
        table.fill (-1);
        table[1] = lm::sweepTri;
        table[6] = lm::sweepValley;
        sweeps.store (table);
        table.fill (-1);
        table[2] = lm::grainUp;
        grains.store (table);
        engine.prepare (rate);
    }

    std::atomic<int> seed { 3 };
    lm::SharedTable<int, 32> sweeps, grains;
    lm::MoodEngine engine;
    double sampleRate;
};

// A signal with bursts, a chord, silence and a few values the guard must catch.
std::vector<float> testInput (int n, int channel)
{
    std::vector<float> x ((size_t) n);
    std::uint32_t noise = 77u + (std::uint32_t) channel;
    for (int i = 0; i < n; ++i)
    {
        noise = 1664525u * noise + 1013904223u;
        const double t = i / 48000.0;
        float v = 0.0f;
        if (i % 24000 < 6000)
            v = 0.6f * ((float) (noise >> 8) / 16777216.0f * 2.0f - 1.0f);
        else if (i % 24000 < 18000)
            v = 0.3f * (float) std::sin (2.0 * 3.141592653589793 * (220.0 + 110.0 * channel) * t);
        x[(size_t) i] = v;
    }
    x[(size_t) (n / 3)] = 40.0f;   // beyond the guard's reach once it comes back through the tail
    x[(size_t) (n / 2)] = -3.0f;
    return x;
}

using Change = std::function<void (lm::ParamSnapshot&, int block)>;

// Renders the input in host blocks through both paths; inside each block the
// stretch path takes stretches of `stretch` samples.
void expectSameOutput (const std::string& name, const Change& change, int stretch, int blockSize = 512,
                       int total = 48000 * 3, int silentFrom = -1, int silentTo = -1, double rate = 48000.0)
{
    RunRig a (rate), b (rate);
    lm::ParamSnapshot snap = lmtest::defaultSnapshot();
    auto inL = testInput (total, 0), inR = testInput (total, 1);
    if (silentFrom >= 0)
        for (int i = silentFrom; i < (silentTo < 0 ? total : silentTo); ++i)
            inL[(size_t) i] = inR[(size_t) i] = (i & 1) != 0 ? -0.0f : 0.0f;
    std::vector<float> al = inL, ar = inR, bl = inL, br = inR;
    double position = 0.0;

    int block = 0;
    for (int done = 0; done < total; done += blockSize, ++block)
    {
        change (snap, block);
        const int n = std::min (blockSize, total - done);
        const auto ctx = lmtest::makeContext (snap, rate, n, 120.0, true, position);
        for (auto* rig : { &a, &b })
        {
            rig->engine.beginBlock (ctx);
            rig->engine.blockPeak = 0.0f;
            rig->engine.blockCoefficients (ctx);
        }
        for (int s = 0; s < n; s += stretch)
            a.engine.processRun (al.data() + done + s, ar.data() + done + s, std::min (stretch, n - s));
        lm::runEngineSamples (b.engine, bl.data() + done, br.data() + done, n);
        for (auto* rig : { &a, &b })
            rig->engine.endBlock (ctx);
        ASSERT_EQ (a.engine.blockPeak, b.engine.blockPeak) << name << " stretch " << stretch << " block " << block;
        position += n / rate * 2.0;
    }
    for (int i = 0; i < total; ++i)
    {
        ASSERT_EQ (std::memcmp (&al[(size_t) i], &bl[(size_t) i], sizeof (float)), 0)
            << name << " stretch " << stretch << " sample " << i << ": " << al[(size_t) i] << " vs " << bl[(size_t) i];
        ASSERT_EQ (std::memcmp (&ar[(size_t) i], &br[(size_t) i], sizeof (float)), 0)
            << name << " stretch " << stretch << " sample " << i << ": " << ar[(size_t) i] << " vs " << br[(size_t) i];
    }
}
}

TEST (MoodRun, StretchesGiveTheSampleBySampleOutputInEveryMode)
{
    const auto set = [] (std::initializer_list<std::pair<int, float>> list)
    {
        // A copy: the list's own array ends with the call that made it.
        return Change ([values = std::vector<std::pair<int, float>> (list)] (lm::ParamSnapshot& s, int)
        {
            for (const auto& [id, v] : values)
                s[id] = v;
        });
    };
    const std::vector<std::pair<std::string, Change>> cases {
        { "defaults", set ({}) },
        { "reverb, long decay, damp, short size",
          set ({ { P::moodTailTime, 0.0f }, { P::moodTailAmount, 100.0f }, { P::moodDamp, 70.0f }, { P::moodWidth, 100.0f } }) },
        { "delay tail", set ({ { P::moodWetMode, 1.0f }, { P::moodTailTime, 10.0f }, { P::moodTailAmount, 90.0f } }) },
        { "pitch tail, clock at 0",
          set ({ { P::moodWetMode, 2.0f }, { P::moodTailAmount, 80.0f }, { P::moodClock, 0.0f } }) },
        { "tone, decimation, half mix, short reversed grains",
          set ({ { P::moodTone, 30.0f }, { P::moodClock, 60.0f }, { P::moodMix, 50.0f }, { P::moodLength, 10.0f },
                 { P::moodDirection, 20.0f }, { P::moodModify, 90.0f }, { P::moodShape, 10.0f } }) },
        { "mix at 0", set ({ { P::moodMix, 0.0f } }) },
        { "controls moving",
          Change ([] (lm::ParamSnapshot& s, int block)
          {
              s[P::moodLength] = (float) ((block * 7) % 100);
              s[P::moodClock] = block % 5 == 0 ? 40.0f : 90.0f;
              s[P::moodTailAmount] = (float) ((block * 13) % 100);
              s[P::moodTone] = block % 3 == 0 ? 50.0f : 100.0f;
              s[P::moodShape] = (float) ((block * 11) % 100);
          }) },
        { "chop",
          set ({ { P::moodMode, 1.0f }, { P::chopGrid, 3.0f }, { P::chopGrain, 100.0f }, { P::chopRepeat, 80.0f } }) },
        { "chop, delay tail",
          set ({ { P::moodMode, 1.0f }, { P::chopWetMode, 1.0f }, { P::chopTailAmount, 60.0f }, { P::chopBlend, 100.0f } }) },
        { "switching modes",
          Change ([] (lm::ParamSnapshot& s, int block)
          {
              s[P::moodMode] = (block / 20) % 2 == 0 ? 0.0f : 1.0f;
              s[P::moodWetMode] = (float) ((block / 30) % 3);
          }) },
    };
    for (const auto& [name, change] : cases)
        for (int stretch : { 1, 3, 64, 256 })
            expectSameOutput (name, change, stretch);
}

TEST (MoodRun, HostBlocksShorterAndLongerThanAStretch)
{
    const Change none = [] (lm::ParamSnapshot&, int) {};
    for (int blockSize : { 1, 5, 300, 1024 })
        expectSameOutput ("block " + std::to_string (blockSize), none, 1024, blockSize, 24000);
}

TEST (MoodRun, LongSilenceAfterSignal)
{
    // The grains pass over voices that read only silence, and the reverb,
    // once it has died away completely, over its silent stages: both paths
    // must still give the same samples, through the silence and when the
    // signal comes back after it.
    juce::ScopedNoDenormals noDenormals;   // as the processor runs the engines
    const Change none = [] (lm::ParamSnapshot&, int) {};
    for (int stretch : { 3, 256 })
        expectSameOutput ("silence", none, stretch, 512, 48000 * 15, 48000, 48000 * 14);
    const Change glide = [] (lm::ParamSnapshot& s, int block) { s[P::moodMix] = block < 1300 ? 100.0f : 70.0f; };
    expectSameOutput ("silence, then a mix glide", glide, 64, 512, 48000 * 15, 48000, 48000 * 14);
}

TEST (MoodRun, OtherRates)
{
    // At low rates the history is short beside the grains' reach and the
    // grains go sample by sample (2 and 3 kHz); from 8 kHz up they go voice
    // by voice over a stretch. Either way the samples are the step's.
    const auto grains = [] (float length, float modify, float direction)
    {
        return Change ([=] (lm::ParamSnapshot& s, int)
        {
            s[P::moodLength] = length;
            s[P::moodModify] = modify;
            s[P::moodDirection] = direction;
            s[P::moodClock] = 80.0f;
        });
    };
    for (double rate : { 2000.0, 3000.0, 8000.0, 96000.0 })
        for (const auto& change : { grains (90.9f, 50.0f, 100.0f), grains (100.0f, 0.0f, 0.0f), grains (30.0f, 80.0f, 50.0f) })
            for (int stretch : { 5, 256 })
                expectSameOutput ("rate " + std::to_string ((int) rate), change, stretch, 512, (int) rate * 6, -1, -1, rate);
}

TEST (MoodRun, ABypassedStretchMovesTheControlsAsItsTicksDo)
{
    // Bypassed (in the chain), the engine only moves its controls: through
    // the ramp from the start values and changes half-way through one, in
    // blocks that split into uneven stretches. Played afterwards, the engine
    // idled a stretch at a time gives the same bits as the one ticked sample
    // by sample.
    const double rate = 48000.0;
    RunRig idled (rate), ticked (rate);
    lm::ParamSnapshot snap = lmtest::defaultSnapshot();
    snap[P::moodClock] = 70.0f;
    snap[P::moodLength] = 20.0f;
    snap[P::moodTone] = 40.0f;
    static constexpr int kBlocks[] = { 256, 300, 17, 1, 512 };
    for (int b = 0; b < 20; ++b)
    {
        if (b == 2)
        {
            snap[P::moodModify] = 90.0f;
            snap[P::moodTailAmount] = 70.0f;
        }
        if (b == 17)   // still ramping when the engine starts to play
        {
            snap[P::moodClock] = 20.0f;
            snap[P::moodLength] = 60.0f;
            snap[P::moodTone] = 90.0f;
        }
        const int n = kBlocks[b % 5];
        const auto ctx = lmtest::makeContext (snap, rate, n);
        for (auto* rig : { &idled, &ticked })
        {
            rig->engine.beginBlock (ctx);
            rig->engine.blockCoefficients (ctx);
        }
        for (int s = 0; s < n; s += 256)
            idled.engine.idleRun (std::min (256, n - s));
        for (int i = 0; i < n; ++i)
            ticked.engine.tick();
    }

    snap[P::bypassMood] = 0.0f;
    auto l = testInput (24000, 0), r = testInput (24000, 1);
    auto l2 = l, r2 = r;
    for (int done = 0; done < 24000; done += 512)
    {
        const int n = std::min (512, 24000 - done);
        const auto ctx = lmtest::makeContext (snap, rate, n);
        for (auto* rig : { &idled, &ticked })
        {
            rig->engine.beginBlock (ctx);
            rig->engine.blockCoefficients (ctx);
        }
        idled.engine.processRun (l.data() + done, r.data() + done, n);
        ticked.engine.processRun (l2.data() + done, r2.data() + done, n);
    }
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ (std::memcmp (&l[i], &l2[i], sizeof (float)), 0) << "sample " << i;
        ASSERT_EQ (std::memcmp (&r[i], &r2[i], sizeof (float)), 0) << "sample " << i;
    }
}
