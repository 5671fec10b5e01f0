#pragma once

#include "dsp/common/Frame.h"
#include "dsp/common/LinearSmoother.h"
#include "dsp/OutputPublished.h"
#include "dsp/common/EngineSizes.h"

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
    static constexpr int kWaveformRingSize = OutputPublished::kWaveformRingSize;

    struct OutputSpikeFilter
    {
        float left1 = 0.0f, left2 = 0.0f, right1 = 0.0f, right2 = 0.0f, envelope = 0.0f;
    };

    // A change of gain or mix glides over this long instead of jumping at a block edge.
    static constexpr double kRampSeconds = 0.02;

    // Preparation zeroes the waveform ring and sets the ramp length for the
    // rate; meters and the filter carry on. The next block's gain and mix are
    // taken at once, without a ramp. A stage that was never prepared does not ramp.
    void prepare (double sampleRate = 48000.0) noexcept;

    // Per block: output gain (dB) and global mix (0..100), the targets the
    // per-sample ramps move toward.
    void setBlockValues (float outputGainDb, float globalMixPercent) noexcept;
    void beginSamples() noexcept { blockPeakL = blockPeakR = 0.0f; }

    // One sample: returns the value to write; `indexInBlock` feeds the ring.
    Frame process (Frame wet, Frame dry, int indexInBlock) noexcept;

    // A run of samples, the same as process() sample by sample, bit for bit:
    // `left`/`right` hold the wet signal and receive the output; `indexOfFirst`
    // is the first sample's index in the block.
    void processRun (float* left, float* right, const float* dryLeft, const float* dryRight, int numSamples,
                     int indexOfFirst) noexcept;

    // After the last sample: decaying meters.
    void publishMeters (const std::array<float, numEngines>& engineBlockPeaks) noexcept;

    // The values the next sample starts from (the targets once a ramp is done).
    float getOutputGain() const noexcept { return outputGain.getCurrent(); }
    float getMix() const noexcept { return mix.getCurrent(); }

    OutputSpikeFilter outputSpikeFilter;

    // Published for the editor.
    OutputPublished published;

private:
    LinearSmoother outputGain { 1.0f }, mix { 1.0f };
    float blockPeakL = 0.0f, blockPeakR = 0.0f;
};
}
