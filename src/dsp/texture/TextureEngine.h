#pragma once

#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"

namespace lm
{
// The TEXTURE engine. Until it is built it passes its input through.
class TextureEngine
{
public:

    void prepare (double sampleRate);
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);
    void tick() noexcept {}
    Frame process (Frame in) noexcept { return in; }
    void endBlock (const BlockContext& ctx);

    float blockPeak = 0.0f;

private:
    double sampleRate = 44100.0;
};
}
