// The benchmark's signal, its cases and how one case's processor is set up.
#pragma once

#include "core/PluginProcessor.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bench
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr double kSeconds = 20.0;

// 20 s: noise bursts (0-6 s), a sustained chord (6-14 s), silence (14-20 s).
juce::AudioBuffer<float> testSignal();

struct Case
{
    std::string name;
    int engine;                                        // -1: the whole chain
    std::vector<std::pair<std::string, float>> settings;
};

extern const char* const kEngineNames[5];

// Every engine at its defaults, and in its most expensive settings.
std::vector<Case> defaultCases();

// A short file name for a case ("03-texture-alone-defaults").
std::string caseSlug (int index, const Case& c);

// The host's transport: 120 BPM, playing, at the position the loop sets.
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override;
    double ppq = 0.0;
};

// A processor with the case's engines and settings, prepared at 48 kHz, with
// the engines' random sources seeded the same way on every run so that two
// renders of one case can be compared sample by sample.
std::unique_ptr<LarkmoorAudioProcessor> makeProcessor (const Case& c, FixedPlayHead& head);
}
