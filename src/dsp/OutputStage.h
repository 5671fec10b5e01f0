#pragma once

#include "dsp/common/Frame.h"

#include <array>
#include <atomic>

namespace lm
{
// Mixes the chain's wet signal with the dry input, applies the output gain,
// removes non-finite values and lone spikes, clips at ±4 and keeps the
// meters and the waveform ring the editor draws.
class OutputStage
{
public:
    static constexpr int kWaveformRingSize = 512;

    struct OutputSpikeFilter
    {
        float left1 = 0.0f, left2 = 0.0f, right1 = 0.0f, right2 = 0.0f, envelope = 0.0f;
    };

    // Preparation zeroes the waveform ring only; meters and the filter carry on.
    void prepare() noexcept;

    // Per block: output gain (dB) and global mix (0..100).
    void setBlockValues (float outputGainDb, float globalMixPercent) noexcept;
    void beginSamples() noexcept { blockPeakL = blockPeakR = 0.0f; }

    // One sample: returns the value to write; `indexInBlock` feeds the ring.
    Frame process (Frame wet, Frame dry, int indexInBlock) noexcept;

    // After the last sample: decaying meters.
    void publishMeters (const std::array<float, 5>& engineBlockPeaks) noexcept;

    float getOutputGain() const noexcept { return outputGain; }
    float getMix() const noexcept { return mix; }

    OutputSpikeFilter outputSpikeFilter;

    // Published for the editor.
    std::array<std::atomic<float>, 2> outputPeak {};
    std::array<std::atomic<float>, 5> engineLevels {};
    std::array<std::atomic<float>, kWaveformRingSize> waveformRing {};
    std::atomic<int> waveformRingPos { 0 };

private:
    float outputGain = 1.0f, mix = 1.0f;
    float blockPeakL = 0.0f, blockPeakR = 0.0f;
};
}
