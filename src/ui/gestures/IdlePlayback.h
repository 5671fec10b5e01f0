#pragma once

#include <algorithm>

namespace lm
{
// The editor's stand-in for the audio thread's gesture playback while the
// host sends no blocks: from the sixth tick in a row without a new block, each
// tick advances the gestures by the time since the previous tick (at most
// 100 ms), in samples at the processor's rate.
struct IdlePlayback
{
    int lastBlockCounter = 0;
    int idleTicks = 0;
    double lastTickMs = 0.0;

    // The samples to advance this tick (0 for none).
    int step (int blockCounter, double nowMs, double sampleRate) noexcept
    {
        int samples = 0;
        if (blockCounter != lastBlockCounter)
        {
            lastBlockCounter = blockCounter;
            idleTicks = 0;
        }
        else
        {
            const int k = idleTicks;
            if (k < 1000)
                idleTicks = k + 1;
            if (k >= 5 && lastTickMs > 0.0)
            {
                const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
                const double dt = std::clamp (nowMs - lastTickMs, 0.0, 100.0);
                samples = (int) (dt * 0.001 * rate);
            }
        }
        lastTickMs = nowMs;
        return samples;
    }
};
}
