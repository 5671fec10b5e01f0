#include "dsp/harmonic/KeyDetector.h"

namespace lm
{
void KeyDetector::prepare (double sampleRate)
{
    analysisRate = sampleRate > 0.0 ? sampleRate : 44100.0;
}

void KeyDetector::analyse (const BlockContext&) noexcept {}
}
