#include "ui/editor/FrameState.h"

namespace lm
{
FrameRandom::FrameRandom()
{
    auto random = std::make_shared<juce::Random>();
    next = [random] { return (std::uint32_t) random->nextInt(); };
}

int FrameRandom::nextInt (int maxExclusive)
{
    if (maxExclusive <= 0)
        return 0;
    return (int) (next() % (std::uint32_t) maxExclusive);
}

float FrameRandom::nextFloat()
{
    return (float) (next() >> 8) * (1.0f / 16777216.0f);
}
}
