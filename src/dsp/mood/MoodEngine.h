#pragma once

#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"
#include "dsp/common/SharedTable.h"
#include <atomic>

namespace lm
{
// The MOOD (with CHOP) engine. Until it is built it passes its input through.
class MoodEngine
{
public:
    MoodEngine (std::atomic<int>& chopUserSeedRef, const SharedTable<int, 32>& chopSweepsRef,
                const SharedTable<int, 32>& chopGrainsRef)
        : chopUserSeed (chopUserSeedRef), chopSweeps (chopSweepsRef), chopGrains (chopGrainsRef) {}

    void prepare (double sampleRate);
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);
    void tick() noexcept {}
    Frame process (Frame in) noexcept { return in; }
    void endBlock (const BlockContext& ctx);

    float blockPeak = 0.0f;

    // Shared with the processor: the pattern seed and the per-step tables.
    std::atomic<int>& chopUserSeed;
    const SharedTable<int, 32>& chopSweeps;
    const SharedTable<int, 32>& chopGrains;

private:
    double sampleRate = 44100.0;
};
}
