#pragma once

#include <array>
#include <atomic>

namespace lm
{
// What the DELAY engine publishes for the Delay page. The engine writes every
// field on the audio thread (preparation resets them); the page only reads,
// with plain loads, and tolerates a ring that is being written meanwhile.
struct DelayPublished
{
    static constexpr int spectrumSize = 1024;

    std::atomic<float> duckGain { 1.0f };      // ducking gain at the first sample of the last ducked block
    std::atomic<float> bendDisplay { 0.0f };   // the pitch-bend pilot, semitones × 10
    std::array<std::atomic<float>, spectrumSize> delaySpectrumRing {};   // the heard echo, mono
    std::atomic<int> delaySpectrumPos { 0 };   // last written entry of the ring
};
}
