#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Small colour and number helpers the HARMONIC page's painters share.
namespace lm::harm
{
inline float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }
inline float fractf (float v) noexcept { return v - std::floor (v); }

// Each channel moved toward white: 255 - (255 - c) * k (k < 1 lightens).
inline juce::Colour whitened (juce::Colour c, float k) noexcept
{
    auto ch = [k] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) * k); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}
}
