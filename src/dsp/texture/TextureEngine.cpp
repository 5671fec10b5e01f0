#include "dsp/texture/TextureEngine.h"

namespace lm
{

void TextureEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void TextureEngine::beginBlock (const BlockContext&) {}

void TextureEngine::blockCoefficients (const BlockContext&) {}

void TextureEngine::endBlock (const BlockContext&) {}
}
