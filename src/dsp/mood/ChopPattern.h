#pragma once

#include "dsp/mood/MoodTables.h"

#include <array>

// The CHOP slice plan. Everything here is a pure function of its arguments,
// so the Mood and Chop page can draw exactly the plan the engine plays.
namespace lm
{
// The slicer's hash noise: fract(sin(a) × 43758.5469) in single precision.
float chopHash (float a) noexcept;

// Steps per bar of a `chopGrid` value (clamped to its four choices).
int chopStepsForGrid (int grid) noexcept;

// Pattern number 1..16 of a `chopUserSeed` (two's complement: -1 gives 16).
int chopPatternNumber (int userSeed) noexcept;

// Level of sweep `shape` at t in 0..1 (shapes above 7 are flat at 1).
float chopSweepShape (int shape, float t) noexcept;

struct ChopPatternInputs
{
    int userSeed = 0;
    int grid = 1;
    // Knob values in their real 0..100 units.
    float shuffle = 0.0f, flip = 0.0f, repeat = 0.0f, density = 100.0f, size = 100.0f, grain = 0.0f;
    std::array<int, mood::kChopTableSize> grainModes {};   // `chopGrains`

    bool operator== (const ChopPatternInputs& o) const noexcept
    {
        return userSeed == o.userSeed && grid == o.grid && shuffle == o.shuffle && flip == o.flip
               && repeat == o.repeat && density == o.density && size == o.size && grain == o.grain
               && grainModes == o.grainModes;
    }
    bool operator!= (const ChopPatternInputs& o) const noexcept { return ! (*this == o); }
};

struct ChopPattern
{
    int steps = 8;
    int patternNumber = 1;
    std::array<int, mood::kChopTableSize> order {};
    std::array<bool, mood::kChopTableSize> reverse {}, repeat {}, sounding {}, chopped {}, grain {}, grainUp {};
};

ChopPattern buildChopPattern (const ChopPatternInputs& in) noexcept;

// The effect pad's four corner weights and whether effects play at all.
struct ChopEffects
{
    std::array<float, numChopFx> weights {};
    bool on = false;
};

ChopEffects chopEffectWeights (float texture, float spray, float blend) noexcept;
}
