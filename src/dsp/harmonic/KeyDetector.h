#pragma once

#include "dsp/BlockContext.h"

namespace lm
{
// Listens to the input while a key analysis runs and publishes a key, a scale
// and a confidence.
class KeyDetector
{
public:
    void prepare (double sampleRate);
    bool isRunning() const noexcept { return false; }
    void analyse (const BlockContext& ctx) noexcept;

private:
    double analysisRate = 44100.0;
};
}
