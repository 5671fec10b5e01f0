#include "dsp/diffusion/DiffusionEngine.h"

namespace lm
{

void DiffusionEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void DiffusionEngine::beginBlock (const BlockContext&) {}

void DiffusionEngine::blockCoefficients (const BlockContext&) {}

void DiffusionEngine::endBlock (const BlockContext&) {}
}
