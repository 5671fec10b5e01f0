#include "dsp/harmonic/HarmonicEngine.h"

namespace lm
{
void HarmonicEngine::decayNoteLevels() noexcept
{
    for (auto& level : harmNoteLevels)
    {
        const float v = level.load (std::memory_order_relaxed) * 0.92f;
        level.store (v < 0.001f ? 0.0f : v, std::memory_order_relaxed);
    }
}

void HarmonicEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void HarmonicEngine::beginBlock (const BlockContext&) {}

void HarmonicEngine::blockCoefficients (const BlockContext&) {}

void HarmonicEngine::endBlock (const BlockContext&) {}
}
