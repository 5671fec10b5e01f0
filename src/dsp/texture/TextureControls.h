#pragma once

#include "dsp/texture/TextureTables.h"

#include <array>

namespace lm
{
inline constexpr float kTexPi = 3.14159265358979f;
inline constexpr float kTexTwoPi = 6.28318530717959f;

// Coefficients that depend on the prepared rate alone.
struct TextureRateConstants
{
    float sampleRate = 0.0f;
    float fadeStep = 0.0f;          // a stage fade crosses 0..1 in 10 ms
    float swellFastAttack = 0.0f;   // 5 ms
    float swellFastRelease = 0.0f;  // 60 ms
    float swellSlowRelease = 0.0f;  // 80 ms
    float crunchLevelDown = 0.0f;   // 15 ms
    float crunchLevelUp = 0.0f;     // 150 ms
    std::array<float, kBloomVoices> bloomPhaseStep {};

    static TextureRateConstants forRate (float sampleRate) noexcept;
};

// One-pole coefficient exp(-1 / (seconds × rate)), in single precision.
float textureOnePole (float seconds, float sampleRate) noexcept;

// The smoothed controls of one sample and everything derived from them.
struct TextureControls
{
    std::array<float, kNumTextureControls> value {};

    // SWELL, CRUNCH, DARKNESS, MIX
    float slowSwellTime = 0.0f, slowSwellCoeff = 0.0f;
    float drive = 1.0f;
    float shelfFrequency = 0.0f;
    float wetGain = 1.0f, dryGain = 0.0f;

    // PITCH
    int semitones = 0;
    double headIncrement = 0.0;

    // WARP
    float warpRate = 0.0f, warpPhaseStep = 0.0f, warpDepthMs = 0.0f, warpDry = 1.0f, warpWet = 0.0f;

    // FLANGER
    float flangerRate = 0.0f, flangerPhaseStep = 0.0f, flangerCentreMs = 0.0f, flangerSweepMs = 0.0f;
    float flangerEngage = 0.0f, flangerFeedback = 0.0f;

    // BLOOM
    float bloomSpreadMs = 0.0f, bloomFeedback = 0.0f, bloomDry = 1.0f, bloomWet = 0.0f;

    float operator[] (int control) const noexcept { return value[(size_t) control]; }

    // The shelf's gain, taken only when its coefficients are designed (the
    // frequency alone decides when that is).
    float shelfAmplitude() const noexcept;

    // Takes new smoothed values and recomputes what derives from the ones
    // that moved (from all of them with `force`). The derived values are
    // pure functions of the smoothed ones, so skipping the unchanged ones
    // gives the same numbers as recomputing everything every sample.
    void update (const std::array<float, kNumTextureControls>& values, float sampleRate, bool force) noexcept;

    // Convenience for a fixed setting (tests, stage checks).
    static TextureControls from (const std::array<float, kNumTextureControls>& values, float sampleRate) noexcept;
};
}
