#pragma once

#include <array>

// The shapes the engines share with the processor and the pages: which
// engine is which, and the sizes of the tables handed between them. Kept
// here, beside the engines, so that each engine takes its sizes from one
// place instead of writing the numbers again.
namespace lm
{
    // Index of an engine in engineOrder, the engine levels, the bypass
    // parameters and the engine colours.
    enum EngineId : int
    {
        engineDelay = 0,
        engineDiffusion = 1,
        engineTexture = 2,
        engineHarmonic = 3,
        engineMood = 4,   // MOOD also hosts CHOP
        numEngines = 5
    };

    constexpr int kNumDelayStages = 6;     // kinds of stage in the DELAY feedback chain
    constexpr int kNumEqBands = 6;         // bands of the DELAY feedback EQ
    constexpr int kEqBandFields = 7;       // frequency, gain, Q, type, two further values, enabled
    constexpr int kNumChopSteps = 32;      // steps of a CHOP pattern and its sweep and grain tables
    constexpr int kNumPitchClasses = 12;   // entries of the HARMONIC note mask

    using EqBandArray = std::array<float, kNumEqBands * kEqBandFields>;

    constexpr std::array<int, numEngines> kDefaultEngineOrder { engineHarmonic, engineTexture, engineMood,
                                                                engineDelay, engineDiffusion };
    constexpr std::array<int, kNumDelayStages> kDefaultDelayChainOrder { 0, 2, 3, 5, 1, 4 };
}
