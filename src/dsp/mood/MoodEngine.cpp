#include "dsp/mood/MoodEngine.h"

namespace lm
{

void MoodEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void MoodEngine::beginBlock (const BlockContext&) {}

void MoodEngine::blockCoefficients (const BlockContext&) {}

void MoodEngine::endBlock (const BlockContext&) {}
}
