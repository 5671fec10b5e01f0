#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>

namespace lm
{
constexpr int kNumTextureSamples = 8;

// The eight decoded texture recordings the HARMONIC engine can lay under its
// resonators. Filled at preparation on the message thread, read by the audio thread.
struct TextureSampleSet
{
    std::array<juce::AudioBuffer<float>, kNumTextureSamples> textureSamples;
    std::array<double, kNumTextureSamples> textureSampleRate { 44100.0, 44100.0, 44100.0, 44100.0,
                                                               44100.0, 44100.0, 44100.0, 44100.0 };
    std::array<bool, kNumTextureSamples> textureSampleLoaded {};
};
}
