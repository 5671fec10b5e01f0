/*
 * Supplies FrameRandom's numbers through one function chosen at construction, either a repeatable
 * sequence or juce::Random, so a later useFixedSeed does not affect existing objects.
 */
#include "ui/editor/FrameState.h"

namespace lm
{
namespace
{
    std::uint32_t fixedSeed = 0;
}

void FrameRandom::useFixedSeed (std::uint32_t seed)
{
    fixedSeed = seed;
}

FrameRandom::FrameRandom()
{
    if (fixedSeed != 0)
    {
        // Held by shared pointer, so copies of one FrameRandom advance the same sequence.
        auto state = std::make_shared<std::uint32_t> (fixedSeed);
        next = [state] { *state = *state * 1664525u + 1013904223u; return *state >> 8; };
        return;
    }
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
