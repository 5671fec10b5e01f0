#pragma once

#include "dsp/ParamList.h"

#include <array>
#include <cstddef>

namespace lm
{
// Index of each host parameter in host order (the order of the parameter
// table), followed by the four tail values that the MOOD and CHOP wet modes
// select through their gesture slots.
namespace P
{
    enum Index : int
    {
#define LM_PARAM_POSITION(name) name,
        LM_HOST_PARAMETERS (LM_PARAM_POSITION)
#undef LM_PARAM_POSITION

        moodTailTime,
        moodTailAmount,
        chopTailTime,
        chopTailAmount,

        snapshotSize
    };
}

constexpr int kNumHostParameters = P::moodTailTime;

// The identifier of each host parameter, by P:: position.
inline constexpr const char* kHostParameterIds[kNumHostParameters] = {
#define LM_PARAM_IDENTIFIER(name) #name,
    LM_HOST_PARAMETERS (LM_PARAM_IDENTIFIER)
#undef LM_PARAM_IDENTIFIER
};

// Every parameter value a block uses, in real units, taken once per block.
struct ParamSnapshot
{
    std::array<float, P::snapshotSize> values {};

    float operator[] (int index) const noexcept { return values[(std::size_t) index]; }
    float& operator[] (int index) noexcept { return values[(std::size_t) index]; }

    bool on (int index) const noexcept { return values[(std::size_t) index] > 0.5f; }
    int integer (int index) const noexcept { return (int) values[(std::size_t) index]; }
    float fraction (int index) const noexcept { return values[(std::size_t) index] / 100.0f; }
};
}
