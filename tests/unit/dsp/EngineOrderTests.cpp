#include "support/ProcessorFixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The engines run in series in `engineOrder`: with DELAY and DIFFUSION on, the
// two orders sound different, and each equals the two engines run one after
// the other in that order (each alone in its own processor).
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
const char* const kBypassIds[] = { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" };

// A processor with only the named engines on, and nothing random in them.
struct OrderRig
{
    LarkmoorAudioProcessor p;

    OrderRig (std::initializer_list<int> enginesOn, std::array<int, 5> order)
    {
        for (int e = 0; e < 5; ++e)
            lmtest::setReal (p, kBypassIds[e], std::find (enginesOn.begin(), enginesOn.end(), e) != enginesOn.end() ? 0.0f : 1.0f);
        lmtest::setReal (p, "driftMode", 0.0f);   // the pitch-bend pilot draws random numbers
        lmtest::setReal (p, "syncMode", 0.0f);
        lmtest::setReal (p, "delayTime", 60.0f);
        p.engineOrder.store (order);
        p.prepareToPlay (kRate, kBlock);
    }

    // Stereo in, stereo out, in blocks.
    std::array<std::vector<float>, 2> run (const std::array<std::vector<float>, 2>& in)
    {
        auto out = in;
        juce::MidiBuffer midi;
        for (size_t start = 0; start < in[0].size(); start += kBlock)
        {
            juce::AudioBuffer<float> b (2, kBlock);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    b.setSample (ch, i, in[(size_t) ch][start + (size_t) i]);
            p.processBlock (b, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    out[(size_t) ch][start + (size_t) i] = b.getSample (ch, i);
        }
        return out;
    }
};

// A sine burst with a decaying tail of noise, left and right a little apart.
std::array<std::vector<float>, 2> testSignal()
{
    const size_t n = (size_t) kBlock * 120;
    std::array<std::vector<float>, 2> s { std::vector<float> (n), std::vector<float> (n) };
    juce::Random r (7);
    for (size_t i = 0; i < n; ++i)
    {
        const float env = i < 9000 ? 1.0f : std::exp (-(float) (i - 9000) / 3000.0f);
        const float tone = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 330.0f * (float) i / (float) kRate);
        s[0][i] = env * (tone + 0.05f * (r.nextFloat() - 0.5f));
        s[1][i] = env * (0.8f * tone + 0.05f * (r.nextFloat() - 0.5f));
    }
    return s;
}

double largestDifference (const std::array<std::vector<float>, 2>& a, const std::array<std::vector<float>, 2>& b)
{
    double d = 0.0;
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < a[ch].size(); ++i)
            d = std::max (d, (double) std::abs (a[ch][i] - b[ch][i]));
    return d;
}
}

TEST (EngineOrder, DelayThenDiffusionDiffersFromDiffusionThenDelayAndMatchesEachEngineInTurn)
{
    const auto input = testSignal();

    OrderRig delayFirst ({ 0, 1 }, { 0, 1, 2, 3, 4 });
    OrderRig diffusionFirst ({ 0, 1 }, { 1, 0, 2, 3, 4 });
    const auto a = delayFirst.run (input);
    const auto b = diffusionFirst.run (input);
    EXPECT_GT (largestDifference (a, b), 0.01) << "the two orders sound the same";

    // The same pairs built from engines that run alone, one after the other.
    OrderRig delayAlone ({ 0 }, { 0, 1, 2, 3, 4 }), diffusionAlone ({ 1 }, { 0, 1, 2, 3, 4 });
    const auto expectedA = diffusionAlone.run (delayAlone.run (input));
    OrderRig delayAlone2 ({ 0 }, { 0, 1, 2, 3, 4 }), diffusionAlone2 ({ 1 }, { 0, 1, 2, 3, 4 });
    const auto expectedB = delayAlone2.run (diffusionAlone2.run (input));

    EXPECT_LT (largestDifference (a, expectedA), 1e-5) << "DELAY then DIFFUSION";
    EXPECT_LT (largestDifference (b, expectedB), 1e-5) << "DIFFUSION then DELAY";
    EXPECT_GT (largestDifference (a, expectedB), 0.01);
}

TEST (EngineOrder, AnEntryOutsideTheEnginesIsAPlainCopy)
{
    // An order entry that names no engine passes its input on: the order
    // {0, 9, 9, 9, 9} runs DELAY alone even with every engine switched on.
    const auto input = testSignal();
    OrderRig onlyDelayListed ({ 0, 1, 2, 3, 4 }, { 0, 9, 9, 9, 9 });
    OrderRig delayAlone ({ 0 }, { 0, 1, 2, 3, 4 });
    EXPECT_LT (largestDifference (onlyDelayListed.run (input), delayAlone.run (input)), 1e-6);
}
