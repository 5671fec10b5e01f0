#pragma once

#include "dsp/common/Frame.h"
#include "dsp/diffusion/DiffusionMath.h"
#include "dsp/diffusion/DiffusionTables.h"

#include <array>
#include <cstdint>

namespace lm::diffusion
{
// The STORM character's weather stage: random gusts sweep a resonant
// state-variable filter over the tail and swell its level, noise bursts blow
// hiss into it, a slow LFO moves a resonant body filter, and every gust pans
// the tail somewhere new. Its state is set at construction only.
class StormStage
{
public:
    struct State
    {
        XorShift32 rng { kStormSeed };
        std::uint32_t noiseRng = kStormNoiseSeed;
        float lfoPhase = 0.0f;
        int gustCountdown = 0;
        float gust = 0.0f, gustTarget = 0.0f;
        float direction = 1.0f, ramp = 1.0f;
        float burst = 0.0f, burstTarget = 0.0f;
        float pan = 0.0f, panTarget = 0.0f;
        std::array<float, 4> sweepFilter {};   // low, band left; low, band right
        std::array<float, 4> bodyFilter {};
        std::array<float, 2> noise {};
    };

    // Per block: sample rate, RATE (0..1) and DRAMA (0..1).
    void setBlockValues (double sampleRate, float rate, float drama) noexcept;

    // One sample: the reverb's wet pair in, the weather pair out.
    Frame process (Frame w) noexcept;

    const State& state() const noexcept { return st; }

private:
    State st;

    double sampleRate = 44100.0;
    float invRate = 0.0f, gustSpacing = 6.5f, aUp = 0.0f, aDown = 0.0f, bUp = 0.0f, bDown = 0.0f;
    float lfoStep = 0.0f, rampStep = 0.0f, q = 0.9f, panCoef = 0.0f, fMax = 0.0f, drama = 0.0f;
};
}
