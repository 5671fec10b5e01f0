// Renders a test signal through the processor and prints, per case, the
// real-time factor, the worst block against the mean block, the cost of
// silence after loud input, and the memory an instance takes.
//
//   larkmoor_bench                      every case
//   larkmoor_bench --case delay         cases whose name contains "delay"
//   larkmoor_bench --engine delay --set delayMode=3 --set saturation=80
//                                       one engine alone with extra settings

#include "core/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kSeconds = 20.0;

double threadSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

long residentKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return 0;
}

long peakKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stol (line.substr (6));
    return 0;
}

// 20 s: noise bursts (0-6 s), a sustained chord (6-14 s), silence (14-20 s).
juce::AudioBuffer<float> testSignal()
{
    const int total = (int) (kSeconds * kRate);
    juce::AudioBuffer<float> b (2, total);
    juce::Random random (1234);
    const double chord[] = { 220.0, 277.18, 329.63, 440.0 };
    for (int i = 0; i < total; ++i)
    {
        const double t = i / kRate;
        float l = 0.0f, r = 0.0f;
        if (t < 6.0)
        {
            const double phase = std::fmod (t, 0.5);
            const float env = phase < 0.2 ? (float) std::exp (-phase * 20.0) : 0.0f;
            l = env * (random.nextFloat() * 2.0f - 1.0f) * 0.7f;
            r = env * (random.nextFloat() * 2.0f - 1.0f) * 0.7f;
        }
        else if (t < 14.0)
        {
            for (auto f : chord)
            {
                l += 0.15f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * t);
                r += 0.15f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * 1.003 * t);
            }
        }
        b.setSample (0, i, l);
        b.setSample (1, i, r);
    }
    return b;
}

struct Case
{
    std::string name;
    int engine;                                        // -1: the whole chain
    std::vector<std::pair<std::string, float>> settings;
};

const char* const kEngineNames[5] = { "delay", "diffusion", "texture", "harmonic", "mood" };
const char* const kBypassIds[5] = { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" };

// The most expensive settings of each engine.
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
    cases.push_back ({ "chop heavy (1/16, grains, sweeps)", 4,
                       { { "moodMode", 1.0f }, { "chopGrid", 3.0f }, { "chopGrain", 100.0f }, { "chopRepeat", 80.0f },
                         { "chopWetMode", 0.0f } } });
    return cases;
}

struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setPpqPosition (ppq);
        return info;
    }
    double ppq = 0.0;
};

void runCase (const Case& c, const juce::AudioBuffer<float>& signal)
{
    const long before = residentKilobytes();
    auto processor = std::make_unique<LarkmoorAudioProcessor>();
    auto& p = *processor;

    auto set = [&p] (const std::string& id, float value)
    {
        if (auto* param = p.apvts.getParameter (id))
            param->setValueNotifyingHost (param->convertTo0to1 (value));
        else
            std::fprintf (stderr, "unknown parameter %s\n", id.c_str());
    };

    set ("bypassHarmonic", 0.0f);
    if (c.engine >= 0)
        for (int e = 0; e < 5; ++e)
            set (kBypassIds[e], e == c.engine ? 0.0f : 1.0f);
    for (auto& [id, value] : c.settings)
        set (id, value);

    FixedPlayHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (kRate, kBlock);
    const long afterPrepare = residentKilobytes();

    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    const int total = signal.getNumSamples();
    std::vector<double> costs;
    costs.reserve ((size_t) (total / kBlock + 1));
    double silenceCost = 0.0, signalCost = 0.0;
    int silenceBlocks = 0, signalBlocks = 0;

    for (int start = 0; start + kBlock <= total; start += kBlock)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, start, kBlock);
        head.ppq = start / kRate * 2.0;
        const double t0 = threadSeconds();
        p.processBlock (block, midi);
        const double cost = threadSeconds() - t0;
        costs.push_back (cost);
        const double t = start / kRate;
        if (t >= 15.0)
        {
            silenceCost += cost;
            ++silenceBlocks;
        }
        else if (t >= 7.0 && t < 14.0)
        {
            signalCost += cost;
            ++signalBlocks;
        }
    }

    // The first blocks warm the caches; the worst block is taken after them.
    double sum = 0.0, worst = 0.0;
    for (size_t i = 0; i < costs.size(); ++i)
    {
        sum += costs[i];
        if (i >= 4)
            worst = std::max (worst, costs[i]);
    }
    const double mean = sum / (double) costs.size();
    const double audioSeconds = (double) costs.size() * kBlock / kRate;
    const double rtf = audioSeconds / sum;
    const double silenceRatio = (silenceCost / std::max (1, silenceBlocks)) / std::max (1e-12, signalCost / std::max (1, signalBlocks));

    std::printf ("%-52s  RTF %8.1f  CPU %6.3f %%  worst/mean %5.2f  silence/signal %5.2f  memory %6.1f MB\n",
                 c.name.c_str(), rtf, 100.0 / rtf, worst / mean, silenceRatio, (double) (afterPrepare - before) / 1024.0);
    std::fflush (stdout);
    p.setPlayHead (nullptr);
}
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Keep the user's folders out of a benchmark run.
    const auto scratch = juce::File::createTempFile ("larkmoor-bench");
    scratch.createDirectory();
    setenv ("HOME", scratch.getFullPathName().toRawUTF8(), 1);

    std::string filter;
    int engine = -2;
    std::vector<std::pair<std::string, float>> extra;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--case" && i + 1 < argc)
            filter = argv[++i];
        else if (arg == "--engine" && i + 1 < argc)
        {
            const std::string name = argv[++i];
            for (int e = 0; e < 5; ++e)
                if (name == kEngineNames[e])
                    engine = e;
            if (name == "chain")
                engine = -1;
        }
        else if (arg == "--set" && i + 1 < argc)
        {
            const std::string kv = argv[++i];
            const auto eq = kv.find ('=');
            if (eq != std::string::npos)
                extra.emplace_back (kv.substr (0, eq), std::stof (kv.substr (eq + 1)));
        }
    }

    const auto signal = testSignal();
    std::printf ("48 kHz stereo, %d-sample blocks, %.0f s per case\n", kBlock, kSeconds);

    if (engine != -2)
        runCase ({ "custom", engine, extra }, signal);
    else
        for (auto& c : defaultCases())
            if (filter.empty() || c.name.find (filter) != std::string::npos)
                runCase (c, signal);

    std::printf ("peak resident memory of the run: %.1f MB\n", (double) peakKilobytes() / 1024.0);
    scratch.deleteRecursively();
    return 0;
}
