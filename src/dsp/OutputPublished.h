#pragma once

#include "dsp/common/EngineSizes.h"

#include <array>
#include <atomic>

namespace lm
{
// What the output stage publishes for the editor: the meters and the
// waveform ring. Written on the audio thread after each block (the ring per
// sample); the editor only reads.
struct OutputPublished
{
    static constexpr int kWaveformRingSize = 512;

    std::array<std::atomic<float>, 2> outputPeak {};
    std::array<std::atomic<float>, numEngines> engineLevels {};   // by EngineId
    std::array<std::atomic<float>, kWaveformRingSize> waveformRing {};
    std::atomic<int> waveformRingPos { 0 };
};
}
