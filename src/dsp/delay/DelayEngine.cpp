#include "dsp/delay/DelayEngine.h"

namespace lm
{
void DelayEngine::releaseLines()
{
    std::vector<float>().swap (lineL);
    std::vector<float>().swap (lineR);
}

void DelayEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const double seconds = 2.5 * (newSampleRate > 0.0 ? newSampleRate : 0.0);
    delayRingLength = (int) seconds + 1;
    lineL.assign ((size_t) delayRingLength, 0.0f);
    lineR.assign ((size_t) delayRingLength, 0.0f);
    delayRingPos = 0;
}

void DelayEngine::beginBlock (const BlockContext&) {}

void DelayEngine::blockCoefficients (const BlockContext&) {}

void DelayEngine::endBlock (const BlockContext&) {}
}
