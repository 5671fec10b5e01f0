#pragma once

#include "dsp/common/Frame.h"

#include <cmath>

namespace lm
{
// An engine output that is not finite or beyond ±8 is replaced by the engine's input.
inline Frame guardEngineOutput (Frame y, Frame x) noexcept
{
    const bool bad = ! std::isfinite (y.l) || ! std::isfinite (y.r) || std::abs (y.l) > 8.0f || std::abs (y.r) > 8.0f;
    return bad ? x : y;
}

// The plain way an engine runs over a stretch of samples in place: per sample
// its control step, its sample step and the output guard. An engine may give
// itself a faster `processRun` as long as it produces the same samples.
template <typename Engine>
inline void runEngineSamples (Engine& engine, float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        engine.tick();
        const Frame x { left[i], right[i] };
        const Frame y = guardEngineOutput (engine.process (x), x);
        left[i] = y.l;
        right[i] = y.r;
    }
}

// A bypassed engine's controls still move with the clock.
template <typename Engine>
inline void idleEngineSamples (Engine& engine, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        engine.tick();
}
}
