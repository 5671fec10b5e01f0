#include "dsp/delay/DelayEngine.h"

#include <algorithm>

// The silent path. After loud input has died away the lines keep echoes far
// below hearing for seconds, and the shifters would go on analysing them.
// Once the input is silent and every line sample the echo has read for
// quietSettle samples, and will read now, is below quietLevel, the echo, the
// shifters' history and output, and so the EQ's input, hold nothing audible:
// the sample writes exact silence into the lines, gives silence out, and
// moves only what has a clock of its own (the ducker's envelope, the
// switches' ramps, the applied bend, the shifters' hop count and the line
// position). The shifters stop as they do at a resting bend, and start again
// from their history at the next hop once the echo sounds.
namespace lm
{
namespace
{
    constexpr int kQuietCap = 1 << 30;
}

bool DelayEngine::silentDue() const noexcept
{
    if (mode != DelayMode::digital || quietWrites < quietSettle + 4 || ! pitch.stopAtRest || ! runsInStages())
        return false;
    const double delaySamples = std::clamp ((double) timeMs / 1000.0 * sampleRate, 1.0, (double) (delayRingLength - 3));
    return quietWrites >= (int) delaySamples + 3 + quietSettle && eq.stateBelow (quietLevel);
}

void DelayEngine::silentSteps (int n, bool stepLast) noexcept
{
    chain.listenToSilence (n, duckAmount, firstSampleOfBlock, published.duckGain);
    firstSampleOfBlock = false;
    pitch.processSilence (n, shiftersRunning, pitchBendPilot.bendSemitones);
    eq.reset();
    heardRunLength = 0;
    lastDelayMs = timeMs;

    for (int j = 0; j < n; ++j)
    {
        const auto p = (size_t) delayRingPos;
        lineL[p] = 0.0f;
        lineR[p] = 0.0f;
        pingWeightRing[p] = pingPongRamp.next();

        if (shiftersRunning)
        {
            const bool bendHeard = bendWanted && shifterWarmUpLeft == 0;
            if (shifterWarmUpLeft > 0)
                --shifterWarmUpLeft;
            bendRamp.setTarget (bendHeard);
            bendRamp.next();
        }
        else
        {
            bendRamp.snap (false);
        }

        published.delaySpectrumRing[(size_t) spectrumWrite].store (0.0f, std::memory_order_relaxed);
        spectrumWrite = (spectrumWrite + 1) & (spectrumSize - 1);
        eqRamp.next();

        if (j + 1 < n || stepLast)
            stepRing();
    }
    published.delaySpectrumPos.store (spectrumWrite, std::memory_order_relaxed);
    quietWrites = std::min (quietWrites + n, kQuietCap);
}

int DelayEngine::silentRun (float* left, float* right, int numSamples) noexcept
{
    // With the controls at rest, tick() does nothing and every condition
    // stands through a stretch of silent input.
    if (! controlsSettled || ! silentDue())
        return 0;

    int n = 0;
    while (n < numSamples && left[n] == 0.0f && right[n] == 0.0f)
        ++n;
    if (n == 0)
        return 0;

    silentSteps (n, true);
    for (int j = 0; j < n; ++j)
        left[j] = right[j] = 0.0f;
    return n;
}

int DelayEngine::samplesBeforeSilence (const float* left, const float* right, int numSamples) const noexcept
{
    if (mode != DelayMode::digital || ! pitch.stopAtRest)
        return numSamples;

    // The count of silent writes climbs by at most one a sample.
    int need = quietSettle + 4;
    if (controlsSettled)
        need = (int) std::clamp ((double) timeMs / 1000.0 * sampleRate, 1.0, (double) (delayRingLength - 3)) + 3 + quietSettle;
    const int beforeQuiet = std::max (0, need - quietWrites);

    // A sample with input is no silent step.
    int sounding = 0;
    while (sounding < numSamples && ! (left[sounding] == 0.0f && right[sounding] == 0.0f))
        ++sounding;
    return std::min (numSamples, std::max (beforeQuiet, sounding));
}
}
