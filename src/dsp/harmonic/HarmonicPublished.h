#pragma once

#include <array>
#include <atomic>

namespace lm
{
// Per-note levels the HARMONIC engine keeps: MIDI notes 48 to 83.
constexpr int kNumHarmNoteLevels = 36;

// What the HARMONIC engine publishes for the Harmonic page's timers. The
// engine writes every field on the audio thread (the output stage decays the
// note levels after each block); the page only reads.
struct HarmonicPublished
{
    std::array<std::atomic<float>, kNumHarmNoteLevels> harmNoteLevels {};
    std::atomic<float> harmTextureLevel { 0.0f };   // mean square of the texture-sample layer
    std::array<std::atomic<float>, 2> vowelMotionPos { { 0.5f, 0.0f } };
    std::atomic<float> vowelMotionPhase { 0.0f };
    std::atomic<float> vowelMotionRotation { 0.0f };
};
}
