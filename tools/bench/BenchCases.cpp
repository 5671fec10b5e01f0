/*
 * Builds a repeatable stereo input and a list of engine set-ups to run it through, and turns one
 * set-up into a processor ready to render. A case names its engine by an index shared by the two
 * arrays of names and bypass ids, and carries parameter values in their own units. Those values
 * are applied over the bypass switches before the processor is prepared. The transport is read
 * through a play head whose position the caller moves on between blocks.
 */
#include "BenchCases.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace bench
{
const char* const kEngineNames[5] = { "delay", "diffusion", "texture", "harmonic", "mood" };

namespace
{
// Same order as kEngineNames, since Case::engine indexes both: 2 is "texture" there and
// bypassTexture here.
const char* const kBypassIds[5] = { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" };
}

juce::AudioBuffer<float> testSignal()
{
    const int total = (int) (kSeconds * kRate);
    juce::AudioBuffer<float> b (2, total);
    // The fixed seed gives the same noise on every run, so renders stay comparable.
    juce::Random random (1234);
    const double chord[] = { 220.0, 277.18, 329.63, 440.0 };
    for (int i = 0; i < total; ++i)
    {
        const double t = i / kRate;
        float l = 0.0f, r = 0.0f;
        if (t < 6.0)
        {
            // Restarts every 0.5 s. The burst lasts 0.2 s and has decayed to exp(-4), about 0.018,
            // where it is cut to zero.
            const double phase = std::fmod (t, 0.5);
            const float env = phase < 0.2 ? (float) std::exp (-phase * 20.0) : 0.0f;
            // Each channel draws its own numbers, so the noise is uncorrelated between left and
            // right.
            l = env * (random.nextFloat() * 2.0f - 1.0f) * 0.7f;
            r = env * (random.nextFloat() * 2.0f - 1.0f) * 0.7f;
        }
        else if (t < 14.0)
        {
            for (auto f : chord)
            {
                l += 0.15f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * t);
                // The right channel is 0.3 % sharp (220 Hz becomes 220.66 Hz), so the two drift in
                // and out of phase. Four partials at 0.15 keep each channel's peak within 0.6.
                r += 0.15f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * 1.003 * t);
            }
        }
        b.setSample (0, i, l);
        b.setSample (1, i, r);
    }
    return b;
}

// Order matters where a case's position becomes its slug number: inserting a case renumbers those
// after it. Parameters a case doesn't list keep their defaults.
std::vector<Case> defaultCases()
{
    std::vector<Case> cases;
    cases.push_back ({ "chain defaults (all five on)", -1, {} });
    for (int e = 0; e < 5; ++e)
        cases.push_back ({ std::string (kEngineNames[e]) + " alone, defaults", e, {} });

    cases.push_back ({ "delay heavy (tape, bends, saturation, ducking, EQ)", 0,
                       { { "delayMode", 2.0f }, { "driftMode", 2.0f }, { "saturation", 80.0f }, { "ducking", 60.0f },
                         { "feedback", 85.0f }, { "pingPong", 1.0f } } });
    cases.push_back ({ "delay heavy (reverse)", 0, { { "delayMode", 3.0f }, { "driftMode", 2.0f }, { "feedback", 85.0f } } });
    cases.push_back ({ "diffusion heavy (storm, rain, lo-fi, drive)", 1,
                       { { "diffMode", 1.0f }, { "diffRain", 100.0f }, { "diffLofi", 100.0f }, { "diffDrive", 80.0f },
                         { "diffSurge", 80.0f }, { "diffPreDelay", 100.0f }, { "diffFreeze", 1.0f } } });
    cases.push_back ({ "diffusion heavy (shatter)", 1,
                       { { "diffMode", 2.0f }, { "diffRain", 100.0f }, { "diffLofi", 100.0f }, { "diffFreeze", 1.0f } } });
    cases.push_back ({ "diffusion ambient", 1, { { "diffMode", 0.0f } } });
    cases.push_back ({ "texture heavy (every stage on)", 2,
                       { { "texSwell", 80.0f }, { "texWarp", 80.0f }, { "texDarkness", 80.0f }, { "texCharacter", 80.0f },
                         { "texWidenRate", 100.0f }, { "texFlangDepth", 80.0f }, { "texBloomOpen", 100.0f },
                         { "texBloomShimmer", 100.0f } } });
    cases.push_back ({ "harmonic heavy (chromatic, texture, motion)", 3,
                       { { "harmScale", 4.0f }, { "harmTexture", 3.0f }, { "harmShimmer", 100.0f }, { "harmMovement", 100.0f },
                         { "harmDensity", 100.0f }, { "harmVowelDepth", 100.0f }, { "harmVowelMotion", 3.0f } } });
    cases.push_back ({ "mood heavy (pitch tail)", 4, { { "moodWetMode", 2.0f }, { "moodClock", 100.0f } } });
    // Also engine 4: chop is reached through moodMode, not through a bypass switch of its own.
    cases.push_back ({ "chop heavy (1/16, grains, sweeps)", 4,
                       { { "moodMode", 1.0f }, { "chopGrid", 3.0f }, { "chopGrain", 100.0f }, { "chopRepeat", 80.0f },
                         { "chopWetMode", 0.0f } } });
    return cases;
}

std::string caseSlug (int index, const Case& c)
{
    std::string slug = (index < 10 ? "0" : "") + std::to_string (index) + "-";
    // A run of other characters becomes one dash, written only when a letter or digit follows, so
    // a closing bracket leaves none: case 7, "delay heavy (reverse)", gives
    // "07-delay-heavy-reverse".
    bool dash = false;
    for (char ch : c.name)
    {
        if (std::isalnum ((unsigned char) ch))
        {
            if (dash && slug.back() != '-')
                slug += '-';
            slug += (char) std::tolower ((unsigned char) ch);
            dash = false;
        }
        else
            dash = true;
    }
    return slug;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (120.0);
    info.setIsPlaying (true);
    info.setPpqPosition (ppq);
    return info;
}

// The processor keeps a pointer to head, so head must outlive it.
std::unique_ptr<LarkmoorAudioProcessor> makeProcessor (const Case& c, FixedPlayHead& head)
{
    auto processor = std::make_unique<LarkmoorAudioProcessor>();
    auto& p = *processor;

    auto set = [&p] (const std::string& id, float value)
    {
        // The host-facing setter takes 0 to 1, hence the conversion. An unknown id is only
        // reported, and the case runs on without that setting.
        if (auto* param = p.apvts.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
        else
            std::fprintf (stderr, "unknown parameter %s\n", id.c_str());
    };

    set ("bypassHarmonic", 0.0f);
    // The whole-chain case (-1) skips this loop and gets only the harmonic switch above.
    if (c.engine >= 0)
        for (int e = 0; e < 5; ++e)
            set (kBypassIds[e], e == c.engine ? 0.0f : 1.0f);
    for (auto& [id, value] : c.settings)
        set (id, value);

    p.setPlayHead (&head);
    p.prepareToPlay (kRate, kBlock);
    // Seeded after prepareToPlay, so nothing done while preparing can shift the sequences a render
    // starts from.
    p.engines.delay.setRandomSeedForTests (7);
    p.engines.diffusion.setRandomSeedForTests (11);
    return processor;
}
}
