#pragma once

#include "dsp/common/Frame.h"
#include "dsp/harmonic/HarmonicMath.h"

#include <array>
#include <cstddef>

namespace lm
{
// The HARMONIC wet signal's last stages: MOVEMENT (a swept resonant low-pass),
// THICKEN (two modulated delayed copies), DISTANCE (darkening, a wobbling echo
// and saturation), then the dry/wet mix and the soft limiter. Their states
// survive preparation.
class OutputStages
{
public:
    // The THICKEN and DISTANCE delays are set in samples at 48 kHz and scale with
    // the rate, so they keep their times; the rings hold them up to 192 kHz.
    static constexpr double kReferenceRate = 48000.0;
    static constexpr double kMaxRateScale = 4.0;   // 192 kHz
    static constexpr int kRingSize = 4096;

    // Per block: the mix (harmMix / 100) and the host rate.
    void setBlock (float mix, double sampleRate) noexcept;

    float dryGain() const noexcept { return dry; }
    float wetGain() const noexcept { return wet; }

    // The three colouring stages; controls are the smoothed values (0..1).
    Frame colour (Frame x, float movement, float density, float distance) noexcept;

    // Mix with the engine input and limit. `levelPeak` is raised by the level
    // signal (wet × x).
    Frame mixAndLimit (Frame input, Frame x, float& levelPeak) noexcept;

    float limiterGain() const noexcept { return harmLimiterGain; }

    // colour() and mixAndLimit() over a stretch in place, stage after stage
    // (each stage keeps its own state, so the samples come out the same).
    // The controls are per sample; a stretch is at most kMaxRun long.
    static constexpr int kMaxRun = 64;
    void colourRun (float* left, float* right, const float* movement, const float* density, const float* distance,
                    int numSamples) noexcept;
    void mixAndLimitRun (const float* inputLeft, const float* inputRight, float* left, float* right, int numSamples,
                         float& levelPeak) noexcept;

private:
    Frame movementStage (Frame x, float mv) noexcept;
    Frame thickenStage (Frame x, float d) noexcept;
    Frame distanceStage (Frame x, float distance) noexcept;

    double sr = 44100.0;
    float dry = 1.0f, wet = 0.0f;
    float movementCap = 7938.0f;
    float rateScale = 1.0f;   // sample rate / 48 kHz, at most kMaxRateScale

    // MOVEMENT
    HarmSweep movementSweep;
    std::array<float, 2> svfLow {}, svfBand {};

    // THICKEN
    std::array<float, kRingSize> thickenLeft {}, thickenRight {};
    int thickenWrite = 0;
    HarmSweep thickenSweep;

    // DISTANCE
    std::array<float, 2> distanceLp {};
    std::array<float, kRingSize> distanceLeft {}, distanceRight {};
    int distanceWrite = 0;
    double distancePhase = 0.0;
    float lastDistance = -1.0f, distanceCoeff = 0.0f;

    float harmLimiterGain = 1.0f;
};
}
