#pragma once

#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"
#include "dsp/common/SharedTable.h"
#include "dsp/common/TextureSampleSet.h"
#include <atomic>

namespace lm
{
// The HARMONIC engine. Until it is built it passes its input through.
class HarmonicEngine
{
public:
    HarmonicEngine (SharedTable<bool, 12>& harmNoteMaskRef, const TextureSampleSet& samples)
        : harmNoteMask (harmNoteMaskRef), textures (samples) {}

    // After the meters are published: the per-note levels decay.
    void decayNoteLevels() noexcept;

    void prepare (double sampleRate);
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);
    void tick() noexcept {}
    Frame process (Frame in) noexcept { return in; }
    void endBlock (const BlockContext& ctx);

    float blockPeak = 0.0f;

    static constexpr int kNumNoteLevels = 36;   // MIDI notes 48 to 83

    SharedTable<bool, 12>& harmNoteMask;
    const TextureSampleSet& textures;
    std::array<std::atomic<float>, kNumNoteLevels> harmNoteLevels {};

private:
    double sampleRate = 44100.0;
};
}
