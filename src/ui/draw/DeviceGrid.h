#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace lm
{
// How far past the device pixel grid a corner at `devicePosition` (device
// pixels) lies, per axis, each in [0, 1). Within 1/2000 of a pixel of the grid
// counts as on it: the float error of a scaled position.
inline juce::Point<float> gridPhase (juce::Point<float> devicePosition) noexcept
{
    auto part = [] (float p)
    {
        const float f = p - std::floor (p);
        return f < 0.0005f || f > 0.9995f ? 0.0f : f;
    };
    return { part (devicePosition.x), part (devicePosition.y) };
}

// A hair past the pixel for an image drawn at a whole-pixel offset: the
// renderer copies an image whose offset lies within an eighth of a pixel past
// a whole one (and rounds it), so the float error of a scale must not land the
// offset just before one.
constexpr float kGridNudge = 1.0f / 1024.0f;
}
