#pragma once

#include <cmath>

// Constants and tiny helpers every engine uses. One definition here keeps the
// engines' sources free of private copies that would collide when compiled
// together in one batch.
namespace lm
{
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr float kPiF = 3.14159265358979323846f;
inline constexpr float kTwoPiF = 6.28318530717958647692f;

// A non-finite value becomes 0.
inline float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

// Replaces a value below 1e-20 in magnitude by 0 (keeps decaying feedback
// states out of the denormal range even without the frame's flush mode).
inline float flushTiny (float x) noexcept { return std::abs (x) < 1.0e-20f ? 0.0f : x; }

inline float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
}
