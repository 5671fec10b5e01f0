#include "support/ProcessorFixture.h"

#include <cmath>

// A parameter change must not click. The probe plays a 0.3-amplitude 220 Hz sine
// through the default chain until it settles, measures the largest
// sample-to-sample step over the last half second, makes the change and
// measures the largest step over the half second after it. A click shows as a
// step well above the steady one; a smooth change stays within twice it.
namespace
{
struct ClickCase
{
    const char* name;
    const char* paramId;
    float from, to;
};

struct ClickProbe
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    LarkmoorAudioProcessor processor;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    double phase = 0.0;
    float lastLeft = 0.0f, lastRight = 0.0f;

    ClickProbe() { processor.prepareToPlay (sampleRate, blockSize); }

    // Plays `seconds` of the sine and returns the largest step on either channel.
    float play (double seconds)
    {
        float largest = 0.0f;
        const int blocks = (int) std::ceil (seconds * sampleRate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = 0.3f * (float) std::sin (phase);
                phase += 2.0 * juce::MathConstants<double>::pi * 220.0 / sampleRate;
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            processor.processBlock (block, midi);
            for (int i = 0; i < blockSize; ++i)
            {
                const float l = block.getSample (0, i), r = block.getSample (1, i);
                largest = std::max ({ largest, std::abs (l - lastLeft), std::abs (r - lastRight) });
                lastLeft = l;
                lastRight = r;
            }
        }
        return largest;
    }
};

class ParameterChangeClicks : public ::testing::TestWithParam<ClickCase> {};
}

TEST_P (ParameterChangeClicks, StayWithinTwiceTheSteadyStep)
{
    const auto& c = GetParam();
    ClickProbe probe;
    lmtest::setReal (probe.processor, c.paramId, c.from);
    probe.play (3.0);
    const float steady = probe.play (0.5);
    ASSERT_GT (steady, 0.005f) << "the sine does not come through";

    lmtest::setReal (probe.processor, c.paramId, c.to);
    const float across = probe.play (0.5);
    EXPECT_LE (across, 2.0f * steady) << c.name << ": steady step " << steady << ", across the change " << across;
}

INSTANTIATE_TEST_SUITE_P (Table, ParameterChangeClicks, ::testing::Values (
    ClickCase { "diffSize_40_to_80", "diffSize", 40.0f, 80.0f },
    ClickCase { "outputGain_0_to_minus12", "outputGain", 0.0f, -12.0f },
    ClickCase { "driftMode_on", "driftMode", 0.0f, 1.0f },
    ClickCase { "delayMode_digital_to_tape", "delayMode", 0.0f, 2.0f },
    ClickCase { "diffMode_ambient_to_storm", "diffMode", 0.0f, 1.0f },
    ClickCase { "bypassDelay_on", "bypassDelay", 0.0f, 1.0f },
    ClickCase { "bypassDiffusion_on", "bypassDiffusion", 0.0f, 1.0f },
    ClickCase { "bypassTexture_on", "bypassTexture", 0.0f, 1.0f },
    ClickCase { "bypassMood_on", "bypassMood", 0.0f, 1.0f },
    ClickCase { "bypass_on", "bypass", 0.0f, 1.0f },
    ClickCase { "pingPong_on", "pingPong", 0.0f, 1.0f },
    ClickCase { "globalMix_100_to_50", "globalMix", 100.0f, 50.0f }),
    [] (const ::testing::TestParamInfo<ClickCase>& caseInfo) { return std::string (caseInfo.param.name); });
