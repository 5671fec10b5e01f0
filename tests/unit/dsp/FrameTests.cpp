/*
 * Drives the processor block by block, and its output stage and guard on their own, to pin down
 * bypass, cross-fades, gain, mix, spike removal, meters and real-time behaviour. Processor tests
 * prepare, set parameters between blocks and compare the buffer, which is processed in place, with
 * a copy or a rebuilt input. Stage tests that read the meters follow the order of a block:
 * setBlockValues, beginSamples, process or processRun, then publishMeters. Many figures rest on a
 * 20 ms fade, which is 960 samples at 48 kHz, so changing it means changing the block counts here.
 */
#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <vector>

using lmtest::setReal;

namespace
{
// Reports the transport a test has set. The fields may change between blocks, and hasPosition =
// false returns an empty Optional, as a host without a position does.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);
        return info;
    }
    bool hasPosition = true;
    double bpm = 90.0, ppq = 8.0;
    bool playing = true;
};

// Values lie from -0.5 up to just under 0.5. The channels are filled one after the other from one
// generator, so the same seed repeats a buffer only at the same size: a longer block shifts the
// numbers of the right channel.
juce::AudioBuffer<float> noise (int channels, int n, int seed = 1)
{
    juce::Random r (seed);
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, r.nextFloat() - 0.5f);
    return b;
}

void run (LarkmoorAudioProcessor& p, juce::AudioBuffer<float>& b)
{
    juce::MidiBuffer midi;
    p.processBlock (b, midi);
}

// Exact comparison over the size of a; b must be at least as large. -0.0 equals 0.0 here, and a
// NaN makes the result false.
bool sameBuffers (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}
}

TEST (Frame, UnpreparedProcessorLeavesTheBufferAndPublishesNothing)
{
    LarkmoorAudioProcessor p;
    auto b = noise (2, 64);
    const auto input = b;
    run (p, b);
    EXPECT_TRUE (sameBuffers (b, input));
    EXPECT_EQ (p.published.gestureBlockCounter.load(), 0);

    p.prepareToPlay (48000.0, 64);
    // Shows that the preparation took effect, so the pass-through below is due to the release.
    EXPECT_EQ (p.engines.delay.delayRingLength, 120001);
    p.releaseResources();
    run (p, b);
    EXPECT_TRUE (sameBuffers (b, input));
    EXPECT_EQ (p.published.gestureBlockCounter.load(), 0);
}

TEST (Frame, BypassIsBitExactOnceFadedAndTheCounterStillRuns)
{
    LarkmoorAudioProcessor p;
    p.prepareToPlay (44100.0, 128);
    auto loud = noise (2, 128);
    run (p, loud);
    EXPECT_GT (p.engines.output.published.outputPeak[0].load(), 0.0f);

    // Switching the bypass on fades the processed sound out over a few blocks
    // (882 samples at 44.1 kHz); the blocks during the fade are not the input yet.
    setReal (p, "bypass", 1.0f);
    // 882 / 128 = 6.9, rounded up to 7 blocks or 896 samples, so the fade ends inside this loop
    // and the next loop can demand exact equality.
    const int fadeBlocks = (int) std::ceil (lm::EngineChain::kBypassFadeSeconds * 44100.0 / 128.0);
    bool fadeAltersTheInput = false;
    for (int block = 0; block < fadeBlocks; ++block)
    {
        auto b = noise (2, 128, block + 20);
        const auto input = b;
        run (p, b);
        fadeAltersTheInput = fadeAltersTheInput || ! sameBuffers (b, input);
    }
    EXPECT_TRUE (fadeAltersTheInput);
    // The peak as the fade leaves it; the bypassed blocks below must not let it decay.
    const float level = p.engines.output.published.outputPeak[0].load();
    EXPECT_GT (level, 0.0f);

    for (int block = 0; block < 3; ++block)
    {
        auto b = noise (2, 128, block + 5);
        const auto input = b;
        run (p, b);
        EXPECT_TRUE (sameBuffers (b, input));
    }
    // 1 + 7 + 3 = 11: bypassed blocks are counted like the others.
    EXPECT_EQ (p.published.gestureBlockCounter.load(), 1 + fadeBlocks + 3);
    EXPECT_TRUE (p.published.bypassActive.load());
    EXPECT_FLOAT_EQ (p.engines.output.published.outputPeak[0].load(), level);   // meters stand still
}

TEST (Frame, BypassSetBeforeTheFirstBlockHoldsAtOnce)
{
    // A preparation leaves every switch settled: a session that starts bypassed
    // passes its first block through untouched, as does an engine switched off.
    LarkmoorAudioProcessor p;
    // The bypass changes after the preparation but before a block has run, so no fade may start:
    // it would take 960 samples, and this block has 64.
    p.prepareToPlay (48000.0, 64);
    setReal (p, "bypass", 1.0f);
    auto b = noise (2, 64, 3);
    const auto input = b;
    run (p, b);
    EXPECT_TRUE (sameBuffers (b, input));
}

TEST (Frame, SwitchesGlideInsteadOfJumping)
{
    // A constant input through the output stage alone (every engine off): a
    // change of gain, mix or bypass moves the output in small even steps and
    // lands on the new value within the fade time.
    struct Case { const char* id; float from, to; float settledGain; };
    // settledGain is the factor on the constant input of 0.5: -12 dB gives 0.251 and an output of
    // about 0.126, -6 dB gives 0.501.
    const Case cases[] = {
        { "outputGain", 0.0f, -12.0f, std::pow (10.0f, -12.0f / 20.0f) },
        { "bypass", 0.0f, 1.0f, 1.0f },   // output gain -6 dB while running, the input when bypassed
        { "bypass", 1.0f, 0.0f, std::pow (10.0f, -6.0f / 20.0f) },
    };
    for (auto& c : cases)
    {
        LarkmoorAudioProcessor p;
        p.prepareToPlay (48000.0, 32);
        for (auto* id : { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" })
            setReal (p, id, 1.0f);
        // At 0 dB the running output would equal the input, and switching the bypass would show
        // nothing.
        if (juce::String (c.id) == "bypass")
            setReal (p, "outputGain", -6.0f);
        setReal (p, c.id, c.from);

        auto block = [] { juce::AudioBuffer<float> b (2, 32); for (int ch = 0; ch < 2; ++ch) for (int i = 0; i < 32; ++i) b.setSample (ch, i, 0.5f); return b; };
        // 320 samples carry the spike filter past the start, where a jump from silence is taken
        // for a spike.
        for (int k = 0; k < 10; ++k) { auto b = block(); run (p, b); }

        // out[0] is the sample before the change, so out[n] is the nth after it: the fade ends at
        // out[960], and out[961] must be settled.
        std::vector<float> out;
        {
            auto b = block();
            run (p, b);
            out.push_back (b.getSample (0, 31));   // the last sample before the change
        }
        setReal (p, c.id, c.to);
        for (int k = 0; k < 40; ++k)   // 1280 samples, past the 960-sample fade
        {
            auto b = block();
            run (p, b);
            for (int i = 0; i < 32; ++i)
                out.push_back (b.getSample (0, i));
        }
        // Includes the step from out[0] to the first changed sample, where a jump would show.
        float largestStep = 0.0f;
        for (size_t i = 1; i < out.size(); ++i)
            largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
        EXPECT_NEAR (out.back(), 0.5f * c.settledGain, 1e-6f) << c.id << " " << c.to;
        // The whole change spread over 960 samples: a step of at most 0.5 × 0.75 / 960, with room.
        EXPECT_LT (largestStep, 0.002f) << c.id << " " << c.to;
        EXPECT_NEAR (out[961], 0.5f * c.settledGain, 1e-6f) << c.id << " settles within 20 ms";
    }
}

TEST (Frame, EngineSwitchCrossFadesThenStandsStill)
{
    // While an engine fades out its output is blended with its input; once it
    // is out, the chain output equals the chain without it, sample for sample.
    auto render = [] (bool switchOff, int blocks)   // the DELAY engine alone, switched off at block 30
    {
        LarkmoorAudioProcessor p;
        p.prepareToPlay (48000.0, 64);
        for (auto* id : { "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" })
            setReal (p, id, 1.0f);
        setReal (p, "syncMode", 0.0f);
        setReal (p, "driftMode", 0.0f);
        setReal (p, "delayTime", 1.0f);
        std::vector<float> out;
        for (int k = 0; k < blocks; ++k)
        {
            if (switchOff && k == 30)
                setReal (p, "bypassDelay", 1.0f);
            // The seed depends only on k, so `input` below can rebuild the signal that went in.
            auto b = noise (2, 64, 100 + k);
            run (p, b);
            out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + 64);
        }
        return out;
    };
    const auto switched = render (true, 60);
    const auto input = [] { std::vector<float> v; for (int k = 0; k < 60; ++k) { auto b = noise (2, 64, 100 + k); v.insert (v.end(), b.getReadPointer (0), b.getReadPointer (0) + 64); } return v; }();

    // Before the switch the delay is heard; the fade takes 960 samples; after it the input passes.
    bool heardBefore = false;
    for (int i = 0; i < 30 * 64; ++i)
        heardBefore = heardBefore || std::abs (switched[(size_t) i] - input[(size_t) i]) > 1e-3f;
    EXPECT_TRUE (heardBefore);
    bool differsDuringFade = false;
    for (int i = 30 * 64; i < 30 * 64 + 900; ++i)
        differsDuringFade = differsDuringFade || switched[(size_t) i] != input[(size_t) i];
    EXPECT_TRUE (differsDuringFade);
    // The switch falls at sample 1920, so this starts at 1920 + 963 = 2883 and compares the
    // remaining 957 of 3840 samples.
    for (size_t i = 30 * 64 + 960 + 3; i < switched.size(); ++i)   // three samples for the spike filter's memory
        ASSERT_FLOAT_EQ (switched[i], input[i]) << i;
}

TEST (Frame, ZeroSampleBlocksLetTheMetersDecay)
{
    LarkmoorAudioProcessor p;
    p.prepareToPlay (48000.0, 64);
    auto loud = noise (2, 64);
    run (p, loud);
    const float out0 = p.engines.output.published.outputPeak[0].load();
    std::array<float, 5> levels;
    for (size_t e = 0; e < 5; ++e)
        levels[e] = p.engines.output.published.engineLevels[e].load();
    ASSERT_GT (out0, 0.0f);

    // An empty block multiplies the peak by 0.85 and the engine levels by 0.88: after three, 0.614
    // and 0.681 of the start are left.
    for (int k = 1; k <= 3; ++k)
    {
        juce::AudioBuffer<float> empty (2, 0);
        run (p, empty);
        EXPECT_FLOAT_EQ (p.engines.output.published.outputPeak[0].load(), out0 * std::pow (0.85f, (float) k)) << k;
        for (size_t e = 0; e < 5; ++e)
            EXPECT_FLOAT_EQ (p.engines.output.published.engineLevels[e].load(), levels[e] * std::pow (0.88f, (float) k)) << e;
    }
}

TEST (Frame, PlayHeadValues)
{
    LarkmoorAudioProcessor p;
    p.prepareToPlay (48000.0, 32);
    auto b = noise (2, 32);
    run (p, b);
    // Without a play head the tempo falls back to 120 and the transport counts as stopped.
    EXPECT_FLOAT_EQ (p.published.hostBpm.load(), 120.0f);
    EXPECT_FALSE (p.published.hostPlaying.load());

    FakePlayHead head;
    p.setPlayHead (&head);
    run (p, b);
    EXPECT_FLOAT_EQ (p.published.hostBpm.load(), 90.0f);
    EXPECT_TRUE (p.published.hostPlaying.load());

    // A play head that has no position gives the same fallback; the last tempo, 90, is not held.
    head.hasPosition = false;
    run (p, b);
    EXPECT_FLOAT_EQ (p.published.hostBpm.load(), 120.0f);
    EXPECT_FALSE (p.published.hostPlaying.load());
    // `head` is declared after `p` and so is destroyed before it; the processor must not keep its
    // address.
    p.setPlayHead (nullptr);
}

TEST (Frame, MonoBusWritesChannelZeroOnly)
{
    LarkmoorAudioProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (48000.0, 64);
    for (auto* id : { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" })
        setReal (p, id, 1.0f);
    setReal (p, "outputGain", -6.0f);

    juce::AudioBuffer<float> b (1, 64);
    // The sine starts at 0 and moves by at most 0.025 a sample, so the spike filter has nothing to
    // remove and the gain alone decides the output.
    for (int i = 0; i < 64; ++i)
        b.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
    const auto input = b;
    // The gain was set before the first block, so it holds from sample 0 instead of gliding there.
    run (p, b);
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (b.getSample (0, i), input.getSample (0, i) * g, 1e-6f);
}

TEST (Frame, GuardPassesEightAndReplacesTheRest)
{
    const lm::Frame x { 0.25f, -0.5f };
    struct Case { float l, r; bool passes; };
    // The limit of 8 is inclusive, and one bad side replaces both: { 8.5, 0 } gives { 0.25, -0.5
    // }, not { 0.25, 0 }.
    const Case cases[] = {
        { 8.0f, -8.0f, true },  { 8.5f, 0.0f, false },  { 0.0f, -8.5f, false },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
        { 0.0f, std::numeric_limits<float>::infinity(), false }, { 1.0f, 2.0f, true },
    };
    for (auto& c : cases)
    {
        const auto y = lm::EngineChain::guardOutput ({ c.l, c.r }, x);
        if (c.passes)
        {
            EXPECT_EQ (y.l, c.l);
            EXPECT_EQ (y.r, c.r);
        }
        else
        {
            EXPECT_EQ (y.l, x.l);
            EXPECT_EQ (y.r, x.r);
        }
    }
}

TEST (Frame, OutputGainAndMix)
{
    struct Case { float gainDb, mix; float expectedGain; };
    // Gains of -60 and -59.9 dB become exactly 0, while -59.8 dB gives 10^-2.99, about 0.00102. +6
    // dB is 10^0.3, about 1.995.
    const Case cases[] = { { -60.0f, 100.0f, 0.0f }, { -59.9f, 100.0f, 0.0f },
                           { -59.8f, 100.0f, std::pow (10.0f, -59.8f / 20.0f) }, { 6.0f, 100.0f, std::pow (10.0f, 0.3f) } };
    for (auto& c : cases)
    {
        lm::OutputStage stage;
        stage.setBlockValues (c.gainDb, c.mix);
        EXPECT_FLOAT_EQ (stage.getOutputGain(), c.expectedGain) << c.gainDb;
    }

    lm::OutputStage stage;
    stage.setBlockValues (0.0f, 99.0f);
    // Past samples of 0.5 keep the first call from being taken for a jump from silence.
    stage.outputSpikeFilter = { 0.5f, 0.5f, 0.5f, 0.5f, 0.1f };
    // The first frame is the processed sound, the second the dry input: left is 0.4 × 0.01 + 0.6 ×
    // 0.99 = 0.598, right 0.402.
    auto out = stage.process ({ 0.6f, 0.4f }, { 0.4f, 0.6f }, 1);
    EXPECT_NEAR (out.l, 0.4f * 0.01f + 0.6f * 0.99f, 1e-6f);
    EXPECT_NEAR (out.r, 0.6f * 0.01f + 0.4f * 0.99f, 1e-6f);

    stage.setBlockValues (0.0f, 100.0f);   // no dry part at all
    out = stage.process ({ 0.5f, 0.5f }, { 123.0f, -77.0f }, 1);
    EXPECT_FLOAT_EQ (out.l, 0.5f);
    // A new mix is expected to hold from the next sample: this stage was given no sample rate
    // through prepare, unlike those in the run test, whose changes ramp.
    stage.setBlockValues (0.0f, 0.0f);
    out = stage.process ({ 3.0f, 3.0f }, { 0.5f, 0.5f }, 1);
    EXPECT_FLOAT_EQ (out.l, 0.5f);
}

TEST (Frame, SpikeFilterAndClip)
{
    lm::OutputStage stage;
    stage.setBlockValues (0.0f, 100.0f);
    stage.beginSamples();
    // A lone jump on silence is removed; a step that stays passes from its second sample.
    EXPECT_FLOAT_EQ (stage.process ({ 1.0f, 1.0f }, {}, 0).l, 0.0f);
    // The filter remembers its input, not its output: the first call sees 1, 0, 0 with median 0,
    // the second 1, 1, 0 with median 1. Were the output kept, a step would never get through.
    EXPECT_FLOAT_EQ (stage.process ({ 1.0f, 1.0f }, {}, 1).l, 1.0f);
    EXPECT_FLOAT_EQ (stage.process ({ 1.0f, 1.0f }, {}, 2).l, 1.0f);

    // A full-scale sine holds the threshold at 2.5 and passes unaltered.
    lm::OutputStage sine;
    sine.setBlockValues (0.0f, 100.0f);
    for (int i = 0; i < 2000; ++i)
    {
        const float v = std::sin ((float) i * 0.2f);
        const auto out = sine.process ({ v, v }, {}, i);
        if (i > 2)
        {
            ASSERT_FLOAT_EQ (out.l, v) << i;
        }
    }

    // Values beyond ±4 that survive the filter are clipped; non-finite values become 0.
    lm::OutputStage loud;
    loud.setBlockValues (0.0f, 100.0f);
    // A memory full of 5s lets a 5 pass the filter, so that the clip at 4 is what limits it.
    loud.outputSpikeFilter = { 5.0f, 5.0f, 5.0f, 5.0f, 5.0f };
    EXPECT_FLOAT_EQ (loud.process ({ 5.0f, -5.0f }, {}, 1).l, 4.0f);
    // NaN becomes 0, which the filter sees as a spike against the previous 5s: median 5, clipped to 4.
    EXPECT_FLOAT_EQ (loud.process ({ std::numeric_limits<float>::quiet_NaN(), 0.0f }, {}, 1).l, 4.0f);
    // What is remembered is the 0 put in place of the NaN, so the NaN cannot reach later medians.
    EXPECT_FLOAT_EQ (loud.outputSpikeFilter.left1, 0.0f);
}

TEST (Frame, WaveformRingTakesEveryFourthSample)
{
    lm::OutputStage stage;
    stage.setBlockValues (0.0f, 100.0f);
    stage.prepare();
    stage.outputSpikeFilter = { 0.3f, 0.3f, 0.3f, 0.3f, 0.3f };
    // Indices 0, 1 and 2 hold one multiple of 4, so one value is stored, the mean of the two
    // sides: (0.3 + 0.1) / 2 = 0.2.
    for (int i = 0; i < 3; ++i)
        stage.process ({ 0.3f, 0.1f }, {}, i);
    EXPECT_EQ (stage.published.waveformRingPos.load(), 1);
    EXPECT_FLOAT_EQ (stage.published.waveformRing[0].load(), 0.2f);
    // The index restarts at 0 as in a new block, and 0, 4 and 8 add three entries: 1 + 3 = 4.
    for (int i = 0; i < 9; ++i)
        stage.process ({ 0.3f, 0.1f }, {}, i);
    EXPECT_EQ (stage.published.waveformRingPos.load(), 4);
}

TEST (Frame, OutputRunGivesTheBitsOfSampleBySample)
{
    // Loud and quiet stretches, lone spikes, values beyond the clip, signed
    // zeros and non-finite samples, through gain and mix ramps that start,
    // run across pieces and stop; every run length from 0 up.
    constexpr int total = 3000;
    std::vector<float> inL (total), inR (total), dryL (total), dryR (total);
    for (int i = 0; i < total; ++i)
    {
        const float level = (i / 90) % 2 == 0 ? 0.9f : 0.004f;
        inL[(size_t) i] = level * std::sin ((float) i * 0.37f);
        inR[(size_t) i] = level * std::cos ((float) i * 0.11f);
        dryL[(size_t) i] = 0.5f * std::sin ((float) i * 0.05f);
        dryR[(size_t) i] = -0.25f;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const auto& [at, l, r] : std::vector<std::tuple<int, float, float>> {
             { 5, 3.0f, -3.0f }, { 97, 6.0f, 0.5f }, { 98, 6.0f, 0.5f }, { 99, 6.0f, 0.5f }, { 130, nan, inf },
             { 131, -inf, 0.0f }, { 200, -0.0f, 0.0f }, { 201, 0.0f, -0.0f }, { 333, -9.0f, 9.0f },
             // A spike after zeros of opposite signs: the median is a signed zero.
             { 400, 0.0f, -0.0f }, { 401, -0.0f, 0.0f }, { 402, 5.0f, 5.0f },
             { 600, 0.2f, -7.0f }, { 1700, 5.0f, 5.0f }, { 2999, nan, -9.0f } })
    {
        inL[(size_t) at] = l;
        inR[(size_t) at] = r;
    }

    // Odd lengths shift the borders between runs against the ring's step of 4, and the different
    // sizes cut the ramps and spikes at different samples.
    for (int runLength : { 1, 2, 3, 4, 5, 7, 63, 64, 65, 129, 256 })
    {
        SCOPED_TRACE (runLength);
        lm::OutputStage bySample, byRun;
        for (auto* s : { &bySample, &byRun })
        {
            s->prepare (48000.0);
            s->setBlockValues (0.0f, 100.0f);
        }

        std::vector<float> wetL (inL), wetR (inR), runL (inL), runR (inR);
        int block = 0;
        for (int start = 0; start < total; ++block)
        {
            // Blocks of 500 samples; the third and the sixth move the gain and
            // mix, whose ramps (960 samples) end inside a later block.
            const int blockEnd = std::min (total, start + 500);
            // Blocks 2 to 4 use -9 dB and 40 %. The ramp there starts at sample 1000 and ends at
            // 1960, inside block 3; block 5 starts the way back at 2500.
            const float gainDb = block >= 2 && block < 5 ? -9.0f : 0.0f, mixPercent = block >= 2 && block < 5 ? 40.0f : 100.0f;
            for (auto* s : { &bySample, &byRun })
            {
                s->setBlockValues (gainDb, mixPercent);
                s->beginSamples();
            }
            for (int i = start; i < blockEnd; ++i)
            {
                const auto out = bySample.process ({ wetL[(size_t) i], wetR[(size_t) i] }, { dryL[(size_t) i], dryR[(size_t) i] },
                                                   i - start);
                wetL[(size_t) i] = out.l;
                wetR[(size_t) i] = out.r;
            }
            // A run of no samples must leave the state alone, even at index 0, where the ring
            // would store a value.
            byRun.processRun (runL.data() + start, runR.data() + start, dryL.data() + start, dryR.data() + start, 0, 0);
            for (int i = start; i < blockEnd; i += runLength)
            {
                // The last run of a block is the remainder: with 64, seven runs make 448 and the
                // eighth has 52. The index counts from the block's start, which keeps the ring in
                // step with the other stage.
                const int n = std::min (runLength, blockEnd - i);
                byRun.processRun (runL.data() + i, runR.data() + i, dryL.data() + i, dryR.data() + i, n, i - start);
            }
            for (auto* s : { &bySample, &byRun })
                s->publishMeters ({});
            EXPECT_EQ (bySample.published.outputPeak[0].load(), byRun.published.outputPeak[0].load());
            EXPECT_EQ (bySample.published.outputPeak[1].load(), byRun.published.outputPeak[1].load());
            start = blockEnd;
        }

        for (int i = 0; i < total; ++i)
        {
            // The bytes are compared because == would treat 0.0 and -0.0 as equal and a NaN as
            // different from itself.
            ASSERT_EQ (std::memcmp (&wetL[(size_t) i], &runL[(size_t) i], sizeof (float)), 0) << "left " << i;
            ASSERT_EQ (std::memcmp (&wetR[(size_t) i], &runR[(size_t) i], sizeof (float)), 0) << "right " << i;
        }
        // Equal output is not enough: the state carried into the next block has to agree as well,
        // or the two would part later.
        const auto& a = bySample.outputSpikeFilter;
        const auto& b = byRun.outputSpikeFilter;
        EXPECT_EQ (std::make_tuple (a.left1, a.left2, a.right1, a.right2, a.envelope),
                   std::make_tuple (b.left1, b.left2, b.right1, b.right2, b.envelope));
        EXPECT_EQ (bySample.published.waveformRingPos.load(), byRun.published.waveformRingPos.load());
        for (size_t k = 0; k < bySample.published.waveformRing.size(); ++k)
            ASSERT_EQ (bySample.published.waveformRing[k].load(), byRun.published.waveformRing[k].load()) << k;
        EXPECT_EQ (bySample.getOutputGain(), byRun.getOutputGain());
        EXPECT_EQ (bySample.getMix(), byRun.getMix());
    }
}

TEST (Frame, MetersDecay)
{
    lm::OutputStage stage;
    stage.setBlockValues (0.0f, 100.0f);
    stage.outputSpikeFilter = { 0.8f, 0.8f, 0.8f, 0.8f, 0.8f };
    stage.beginSamples();
    stage.process ({ 0.8f, 0.4f }, {}, 0);
    stage.publishMeters ({ 1.0f, 0, 0, 0, 0 });
    EXPECT_FLOAT_EQ (stage.published.outputPeak[0].load(), 0.8f);
    EXPECT_FLOAT_EQ (stage.published.engineLevels[0].load(), 1.0f);
    // A block without samples: the peaks fall to 0.85 of the published values, 0.68 and 0.34, and
    // the engine level to 0.88.
    stage.beginSamples();
    stage.publishMeters ({});
    EXPECT_FLOAT_EQ (stage.published.outputPeak[0].load(), 0.8f * 0.85f);
    EXPECT_FLOAT_EQ (stage.published.outputPeak[1].load(), 0.4f * 0.85f);
    EXPECT_FLOAT_EQ (stage.published.engineLevels[0].load(), 0.88f);
}

TEST (Frame, NoAllocationOnTheAudioThread)
{
    for (bool mono : { false, true })
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            LarkmoorAudioProcessor p;
            if (mono)
            {
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (juce::AudioChannelSet::mono());
                layout.outputBuses.add (juce::AudioChannelSet::mono());
                ASSERT_TRUE (p.setBusesLayout (layout));
            }
            setReal (p, "bypassHarmonic", 0.0f);
            p.prepareToPlay (rate, 4096);
            for (int n : { 1, 7, 64, 512, 4096 })
            {
                // Built before the guard, so that the buffers' own allocations are not counted.
                auto b = noise (mono ? 1 : 2, n, n);
                juce::MidiBuffer midi;
                lmtest::AllocationGuard guard;
                for (int repeat = 0; repeat < 3; ++repeat)
                    p.processBlock (b, midi);
                EXPECT_EQ (guard.count(), 0u) << "rate " << rate << " block " << n << " mono " << mono;
                for (int c = 0; c < b.getNumChannels(); ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (std::isfinite (b.getSample (c, i)));
            }
        }
}

TEST (Frame, SwitchesAndFadesAllocateAndLockNothing)
{
    // Every switch is made between blocks (the host's thread may allocate);
    // the blocks that fade, including zero-sample ones, must not.
    LarkmoorAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    struct Step { const char* id; float value; };
    // One processor takes the steps in turn, so the changes pile up: the last bypass starts with
    // delay and mood already off and the gain and mix changed.
    const Step steps[] = { { "bypass", 1.0f },      { "bypass", 0.0f },        { "bypassDelay", 1.0f },
                           { "bypassMood", 1.0f },  { "bypassHarmonic", 0.0f }, { "outputGain", -12.0f },
                           { "globalMix", 50.0f },  { "bypass", 1.0f } };
    for (auto& s : steps)
    {
        setReal (p, s.id, s.value);
        auto b = noise (2, 256, 9);
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        lmtest::AllocationGuard guard;
        // Six blocks of 256 are 1536 samples, past the 960 of a fade, so its start, middle and end
        // are covered, with an empty block after each.
        for (int k = 0; k < 6; ++k)
        {
            p.processBlock (b, midi);
            p.processBlock (empty, midi);
        }
        EXPECT_EQ (guard.allocations(), 0u) << s.id;
        EXPECT_EQ (guard.locks(), 0u) << s.id;
    }
}
