/*
 * Tests the processor's block frame from outside and its output stage directly. The processor
 * tests push noise or a sine through processBlock and check the buffer along with the values
 * published through atomics. The stage tests set the block values, often preload the spike
 * filter's history, and feed hand-picked wet and dry frames with a sample index. The helpers give
 * repeatable input, so bit-exact comparisons are possible.
 */
#include "support/AllocationGuard.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>

using lmtest::setReal;

namespace
{
// A host transport under the test's control; clearing hasPosition makes it answer with no position
// at all.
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

// The same seed gives the same samples, from -0.5 up to but not including 0.5.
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

// Compares exactly, without a tolerance, and takes the size from a, so b must be at least as
// large. A NaN makes the buffers differ, even from itself.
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
    EXPECT_EQ (p.gestureBlockCounter.load(), 0);

    p.prepareToPlay (48000.0, 64);
    // Shows that preparing took effect, so the next run tests the released state and not just a
    // processor still unprepared.
    EXPECT_EQ (p.engines.delay.delayRingLength, 120001);
    p.releaseResources();
    run (p, b);
    EXPECT_TRUE (sameBuffers (b, input));
    EXPECT_EQ (p.gestureBlockCounter.load(), 0);
}

TEST (Frame, BypassIsBitExactAndTheCounterStillRuns)
{
    LarkmoorAudioProcessor p;
    p.prepareToPlay (44100.0, 128);
    auto loud = noise (2, 128);
    run (p, loud);
    // A level above zero is needed here, or the final check could not tell a meter standing still
    // from one that was empty throughout.
    const float level = p.engines.output.outputPeak[0].load();
    EXPECT_GT (level, 0.0f);

    setReal (p, "bypass", 1.0f);
    for (int block = 0; block < 3; ++block)
    {
        // Seeds 5 to 7 differ from the first block's seed 1, so replayed earlier audio would not
        // match.
        auto b = noise (2, 128, block + 5);
        const auto input = b;
        run (p, b);
        EXPECT_TRUE (sameBuffers (b, input));
    }
    // One processed block and three bypassed ones.
    EXPECT_EQ (p.gestureBlockCounter.load(), 4);
    EXPECT_TRUE (p.bypassActive.load());
    EXPECT_FLOAT_EQ (p.engines.output.outputPeak[0].load(), level);   // meters stand still
}

TEST (Frame, PlayHeadValues)
{
    LarkmoorAudioProcessor p;
    p.prepareToPlay (48000.0, 32);
    auto b = noise (2, 32);
    run (p, b);
    EXPECT_FLOAT_EQ (p.hostBpm.load(), 120.0f);
    EXPECT_FALSE (p.hostPlaying.load());

    FakePlayHead head;
    p.setPlayHead (&head);
    run (p, b);
    EXPECT_FLOAT_EQ (p.hostBpm.load(), 90.0f);
    EXPECT_TRUE (p.hostPlaying.load());

    // The head is still attached but gives no position; 90 bpm and playing from the block before
    // must not linger.
    head.hasPosition = false;
    run (p, b);
    EXPECT_FLOAT_EQ (p.hostBpm.load(), 120.0f);
    EXPECT_FALSE (p.hostPlaying.load());
    // The head is destroyed before the processor, having been declared later, so it is detached
    // first.
    p.setPlayHead (nullptr);
}

TEST (Frame, MonoBusWritesChannelZeroOnly)
{
    LarkmoorAudioProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout has to be in place before prepareToPlay, which sets up for the current buses.
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (48000.0, 64);
    // With the five engines bypassed, the output gain is what remains to be checked.
    for (auto* id : { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" })
        setReal (p, id, 1.0f);
    setReal (p, "outputGain", -6.0f);

    juce::AudioBuffer<float> b (1, 64);
    for (int i = 0; i < 64; ++i)
        b.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
    const auto input = b;
    run (p, b);
    // -6 dB is a factor of about 0.501.
    const float g = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 64; ++i)
        EXPECT_NEAR (b.getSample (0, i), input.getSample (0, i) * g, 1e-6f);
}

TEST (Frame, GuardPassesEightAndReplacesTheRest)
{
    const lm::Frame x { 0.25f, -0.5f };
    struct Case { float l, r; bool passes; };
    // The limit itself passes, in both signs. One bad channel is enough to replace both, so the
    // left and right output come from the same source.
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
    // The gain is exactly 0 up to -59.9 dB, while -59.8 dB still gives its true value of about
    // 0.00102. At 6 dB the factor is about 1.995.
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
    // The history is preloaded near the coming samples, so the filter does not take 0.6 and 0.4
    // for jumps from silence.
    stage.outputSpikeFilter = { 0.5f, 0.5f, 0.5f, 0.5f, 0.1f };
    auto out = stage.process ({ 0.6f, 0.4f }, { 0.4f, 0.6f }, 1);
    // The first frame is the wet signal and the second the dry one: 0.004 + 0.594 = 0.598 on the
    // left, and 0.006 + 0.396 = 0.402 on the right.
    EXPECT_NEAR (out.l, 0.4f * 0.01f + 0.6f * 0.99f, 1e-6f);
    EXPECT_NEAR (out.r, 0.6f * 0.01f + 0.4f * 0.99f, 1e-6f);

    stage.setBlockValues (0.0f, 100.0f);   // no dry part at all
    // The dry values are huge so that even a small leak would show.
    out = stage.process ({ 0.5f, 0.5f }, { 123.0f, -77.0f }, 1);
    EXPECT_FLOAT_EQ (out.l, 0.5f);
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
    // The first 1 was remembered although 0 came out, so this second 1 confirms the step.
    EXPECT_FLOAT_EQ (stage.process ({ 1.0f, 1.0f }, {}, 1).l, 1.0f);
    EXPECT_FLOAT_EQ (stage.process ({ 1.0f, 1.0f }, {}, 2).l, 1.0f);

    // A full-scale sine holds the threshold at 2.5 and passes unaltered.
    lm::OutputStage sine;
    sine.setBlockValues (0.0f, 100.0f);
    // A step of 0.2 radians gives about 31 samples a cycle, so some 64 cycles pass. The first
    // three outputs are not checked, as the filter starts from an empty history.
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
    loud.outputSpikeFilter = { 5.0f, 5.0f, 5.0f, 5.0f, 5.0f };
    EXPECT_FLOAT_EQ (loud.process ({ 5.0f, -5.0f }, {}, 1).l, 4.0f);
    // NaN becomes 0, which the filter sees as a spike against the previous 5s: median 5, clipped to 4.
    EXPECT_FLOAT_EQ (loud.process ({ std::numeric_limits<float>::quiet_NaN(), 0.0f }, {}, 1).l, 4.0f);
    // The history takes the cleaned input, 0, and neither the median 5 nor the clipped 4.
    EXPECT_FLOAT_EQ (loud.outputSpikeFilter.left1, 0.0f);
}

TEST (Frame, WaveformRingTakesEveryFourthSample)
{
    lm::OutputStage stage;
    stage.setBlockValues (0.0f, 100.0f);
    stage.prepare();
    stage.outputSpikeFilter = { 0.3f, 0.3f, 0.3f, 0.3f, 0.3f };
    for (int i = 0; i < 3; ++i)
        stage.process ({ 0.3f, 0.1f }, {}, i);
    // Indexes 0 to 2 contain one multiple of four, so there is one entry. It holds the mean of the
    // channels, (0.3 + 0.1) / 2 = 0.2.
    EXPECT_EQ (stage.waveformRingPos.load(), 1);
    EXPECT_FLOAT_EQ (stage.waveformRing[0].load(), 0.2f);
    for (int i = 0; i < 9; ++i)
        stage.process ({ 0.3f, 0.1f }, {}, i);
    // Indexes 0, 4 and 8 add three entries to the first.
    EXPECT_EQ (stage.waveformRingPos.load(), 4);
}

TEST (Frame, MetersDecay)
{
    lm::OutputStage stage;
    stage.setBlockValues (0.0f, 100.0f);
    stage.outputSpikeFilter = { 0.8f, 0.8f, 0.8f, 0.8f, 0.8f };
    stage.beginSamples();
    stage.process ({ 0.8f, 0.4f }, {}, 0);
    stage.publishMeters ({ 1.0f, 0, 0, 0, 0 });
    EXPECT_FLOAT_EQ (stage.outputPeak[0].load(), 0.8f);
    EXPECT_FLOAT_EQ (stage.engineLevels[0].load(), 1.0f);
    // Starts a new block without samples, so the second publish shows pure decay: the peaks fall
    // by 0.85 to 0.68 and 0.34, and the engine level by 0.88.
    stage.beginSamples();
    stage.publishMeters ({});
    EXPECT_FLOAT_EQ (stage.outputPeak[0].load(), 0.8f * 0.85f);
    EXPECT_FLOAT_EQ (stage.outputPeak[1].load(), 0.4f * 0.85f);
    EXPECT_FLOAT_EQ (stage.engineLevels[0].load(), 0.88f);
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
            // Turns the harmonic engine's bypass off so that its processing is covered too.
            setReal (p, "bypassHarmonic", 0.0f);
            p.prepareToPlay (rate, 4096);
            // Sizes run from a single sample to the prepared maximum of 4096.
            for (int n : { 1, 7, 64, 512, 4096 })
            {
                auto b = noise (mono ? 1 : 2, n, n);
                juce::MidiBuffer midi;
                // Created after the buffers, so their own allocations are not counted.
                lmtest::AllocationGuard guard;
                // The buffer is processed in place, so the second and third passes take the
                // previous output as input.
                for (int repeat = 0; repeat < 3; ++repeat)
                    p.processBlock (b, midi);
                EXPECT_EQ (guard.count(), 0u) << "rate " << rate << " block " << n << " mono " << mono;
                for (int c = 0; c < b.getNumChannels(); ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE (std::isfinite (b.getSample (c, i)));
            }
        }
}
