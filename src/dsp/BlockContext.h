#pragma once

#include "dsp/ParamIndex.h"
#include "dsp/common/EngineSizes.h"

#include <array>

namespace lm
{
constexpr int kNumDelayStageKinds = kNumDelayStages;

// What the frame hands every engine for one block.
struct BlockContext
{
    double sampleRate = 44100.0;
    int numSamples = 0;
    double tempo = 120.0;        // beats per minute; 120 when the host gives none
    bool playing = false;
    double position = 0.0;       // quarter notes; 0 when the host gives none
    bool hasPosition = false;    // the host gave a quarter-note position

    const ParamSnapshot* params = nullptr;

    std::array<int, numEngines> engineOrder {};
    std::array<int, kNumDelayStageKinds> delayChainOrder {};
    std::array<bool, kNumDelayStageKinds> delayStageDisabled {};

    const float* inputLeft = nullptr;    // channel 0
    const float* inputRight = nullptr;   // channel 1, or nullptr on a mono bus

    const ParamSnapshot& p() const noexcept { return *params; }
};
}
