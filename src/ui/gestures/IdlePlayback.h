#pragma once

#include <algorithm>

namespace lm
{
// The editor's stand-in for the audio thread's gesture playback while the
// host sends no blocks. The host counts as idle once no block has come for
// max(200 ms, twice the last block's length): a host with long blocks is not
// mistaken for a stopped one. From then on each tick advances the gestures by
// the time since the previous tick (at most 100 ms), in samples at the
// processor's rate. A new block ends it at once.
struct IdlePlayback
{
    static constexpr double minQuietMs = 200.0;
    static constexpr double maxStepMs = 100.0;

    int lastBlockCounter = 0;
    double lastBlockSeenMs = -1.0;   // when the tick last saw the counter change
    double lastTickMs = 0.0;

    // The samples to advance this tick (0 for none). `blockSamples` is the
    // length of the host's last block, 0 when unknown.
    int step (int blockCounter, double nowMs, double sampleRate, int blockSamples = 0) noexcept
    {
        const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
        int samples = 0;
        if (blockCounter != lastBlockCounter || lastBlockSeenMs < 0.0)
        {
            lastBlockCounter = blockCounter;
            lastBlockSeenMs = nowMs;
        }
        else
        {
            const double blockMs = 1000.0 * (double) std::max (0, blockSamples) / rate;
            const double quietFor = std::max (minQuietMs, 2.0 * blockMs);
            if (nowMs - lastBlockSeenMs >= quietFor && lastTickMs > 0.0)
            {
                const double dt = std::clamp (nowMs - lastTickMs, 0.0, maxStepMs);
                samples = (int) (dt * 0.001 * rate);
            }
        }
        lastTickMs = nowMs;
        return samples;
    }
};
}
