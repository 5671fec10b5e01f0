#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The small hash and noise functions of the hologram drawing, in single precision.
namespace lm::holo
{
    inline float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

    inline float fract (float z) noexcept { return z - std::floor (z); }

    // h(z) = fract(sin(z) × 43758.547)
    inline float hash (float z) noexcept { return fract (std::sin (z) * 43758.547f); }

    // Smoothly interpolated hash between whole numbers.
    inline float valueNoise (float z) noexcept
    {
        const float i = std::floor (z);
        const float f = z - i;
        const float m = f * f * (3.0f - 2.0f * f);
        return (1.0f - m) * hash (i) + m * hash (i + 1.0f);
    }

    // The colour with its alpha replaced by a (a × 255 rounded).
    inline juce::Colour atAlpha (juce::Colour c, float a) noexcept { return c.withAlpha (clamp01 (a)); }
}
