#pragma once

#include <algorithm>
#include <cmath>

namespace lm
{
// How long the DELAY engine takes to cross-fade a switch (circuit, ping-pong,
// pitch bend on or off, a stage's disabled flag): short enough to feel
// immediate, long enough that the change never steps the waveform.
constexpr double kDelaySwitchFadeSeconds = 0.01;

// A weight that walks linearly between 0 and 1 toward its target, one step
// per sample. A switch sounds as old × (1 − weight) + new × weight, so a
// change of mind half-way simply walks back from where the weight stands.
struct SwitchRamp
{
    float value = 0.0f;
    float target = 0.0f;
    float step = 1.0f;

    // The ramp's length for a rate; the weight settles at `on`.
    void prepare (double sampleRate, bool on) noexcept
    {
        const double n = std::floor (kDelaySwitchFadeSeconds * sampleRate);
        step = n >= 1.0 && std::isfinite (n) ? (float) (1.0 / n) : 1.0f;
        snap (on);
    }

    void snap (bool on) noexcept { value = target = on ? 1.0f : 0.0f; }
    void setTarget (bool on) noexcept { target = on ? 1.0f : 0.0f; }
    bool settled() const noexcept { return value == target; }

    float next() noexcept
    {
        if (value < target)
            value = std::min (target, value + step);
        else if (value > target)
            value = std::max (target, value - step);
        return value;
    }
};

// Fixed-length fade from one setting that cannot be blended (a circuit) to
// the next: the weight of the new setting climbs from 1/length to exactly 1.
struct SwitchFade
{
    int length = 1;
    int remaining = 0;

    void prepare (double sampleRate) noexcept
    {
        const double n = std::floor (kDelaySwitchFadeSeconds * sampleRate);
        length = n >= 1.0 && std::isfinite (n) ? (int) std::min (n, 1.0e6) : 1;
        remaining = 0;
    }

    void start() noexcept { remaining = length; }
    bool running() const noexcept { return remaining > 0; }

    // The new setting's weight for this sample; 1 once the fade has ended.
    float next() noexcept
    {
        if (remaining <= 0)
            return 1.0f;
        --remaining;
        return 1.0f - (float) remaining / (float) length;
    }
};

inline float blend (float from, float to, float weight) noexcept { return from + (to - from) * weight; }
}
