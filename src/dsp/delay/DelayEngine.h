#pragma once

#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"
#include "dsp/common/SharedTable.h"
#include <atomic>
#include <vector>

namespace lm
{
// The DELAY engine. Until it is built it passes its input through.
class DelayEngine
{
public:
    DelayEngine (const SharedTable<float, 42>& feedbackEqBandsRef, const std::atomic<int>& feedbackEqSerialRef)
        : feedbackEqBands (feedbackEqBandsRef), feedbackEqSerial (feedbackEqSerialRef) {}

    // The two lines; a non-zero length marks the processor as prepared.
    void releaseLines();
    bool isPrepared() const noexcept { return delayRingLength > 0 && ! lineL.empty() && ! lineR.empty(); }

    // The shared line position moves on every sample of a processed block.
    void advanceRing() noexcept
    {
        if (++delayRingPos >= delayRingLength)
            delayRingPos = 0;
    }

    void prepare (double sampleRate);
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);
    void tick() noexcept {}
    Frame process (Frame in) noexcept { return in; }
    void endBlock (const BlockContext& ctx);

    float blockPeak = 0.0f;

    const SharedTable<float, 42>& feedbackEqBands;
    const std::atomic<int>& feedbackEqSerial;

    std::vector<float> lineL, lineR;
    int delayRingLength = 0;
    int delayRingPos = 0;

private:
    double sampleRate = 44100.0;
};
}
