#pragma once

#include "dsp/common/Frame.h"
#include "dsp/delay/DelayQuad.h"

#include <cstdint>
#include <vector>

namespace lm
{
// ANALOG: a 2.5 kHz one-pole low-pass, a touch of even shaping and a soft clip.
struct AnalogCircuit
{
    float analogLowpass[2] {};
    float coefficient = 1.0f;        // 1 − exp(−2π × 2500 / sr)
    float tanh11 = 0.80049902f;      // tanh(1.1), the clip's normalisation

    void prepare (double sampleRate) noexcept;

    // The echo through `main` (lanes 0 and 1) and the heard echo through
    // `heard` (lanes 2 and 3) side by side; both filter states move on.
    static Quad processBoth (AnalogCircuit& main, AnalogCircuit& heard, Quad w) noexcept;
};

// TAPE: a wobbling 1.2 kHz low-pass, gain flutter, asymmetric saturation and
// rare 3 % drop-outs that recover over about 3333 samples.
struct TapeCircuit
{
    float tapeLowpass[2] {};
    double tapePhaseFast = 0.0, tapePhaseSlow = 0.0;
    uint32_t tapeDropoutSeed = 48271;
    float tapeDropoutGain = 1.0f;

    double phaseStep = 0.0;          // 1 / sr
    float baseCoefficient = 1.0f;    // 1 − exp(−2π × 1200 / sr)

    // This sample's modulation, as the last process() left it.
    float modCoefficient = 1.0f, modGain = 1.0f;

    void prepare (double sampleRate) noexcept;

    // Moves the modulation (phases, drop-outs) on by one sample.
    void advance() noexcept;

    // The echo through `main` (lanes 0 and 1) and the heard echo through
    // `heard` (lanes 2 and 3) side by side, both with the modulation `main`
    // worked out for this sample (the heard copy runs in step with it: same
    // phases, same drop-outs); both filter states move on. advance() comes
    // first, once per sample.
    static Quad shapeBoth (TapeCircuit& main, TapeCircuit& heard, Quad w) noexcept;
};

// One of the two reverse read voices.
struct ReverseGrain
{
    int start = 0;          // ring index of the grain's oldest sample
    int length = 0;         // samples
    float position = 0.0f;  // samples played, advancing by the reverse speed
    bool active = false;
};

// REVERSE: two Hann-windowed voices that play the most recent grain of the
// lines backwards, overlapping by half a grain.
struct ReverseVoices
{
    ReverseGrain reverseGrainA, reverseGrainB;

    void prepare() noexcept;

    // `writePos` is the line position of this sample, `delaySamples` the
    // current delay in samples, `speed` the playback speed (already clamped).
    Frame process (const std::vector<float>& ringL, const std::vector<float>& ringR, int ringLength, int writePos,
                   double delaySamples, float speed) noexcept;

private:
    static Frame play (ReverseGrain& g, const float* ringL, const float* ringR, int ringLength, float speed) noexcept;
    static void start (ReverseGrain& g, int writePos, int ringLength, int grainLength) noexcept;
};
}
