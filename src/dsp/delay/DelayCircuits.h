#pragma once

#include "dsp/common/Frame.h"
#include "dsp/delay/DelayQuad.h"
#include "dsp/delay/DelayTanh.h"

#include <algorithm>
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
    static Quad processBoth (AnalogCircuit& main, AnalogCircuit& heard, Quad w) noexcept
    {
        return shape (filterBoth (main, heard, w), main.tanh11);
    }

    // The two halves of processBoth: the low-pass (with memory) and the
    // shaping after it (none), so that a run of samples can take them apart.
    static Quad filterBoth (AnalogCircuit& main, AnalogCircuit& heard, Quad w) noexcept
    {
        Quad lp = Quad::of (main.analogLowpass[0], main.analogLowpass[1], heard.analogLowpass[0], heard.analogLowpass[1]);
        lp = flushTiny (lp + (w - lp) * main.coefficient);
        lp.get (main.analogLowpass[0], main.analogLowpass[1], heard.analogLowpass[0], heard.analogLowpass[1]);
        return lp;
    }

    static Quad shape (Quad lp, float tanh11) noexcept
    {
        const Quad v = lp + 0.15f * lp * abs (lp);
        return tanhApprox (1.1f * v) / Quad::all (tanh11);
    }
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
    static Quad shapeBoth (TapeCircuit& main, TapeCircuit& heard, Quad w) noexcept
    {
        return shape (filterBoth (main, heard, w), main.modGain, main.tapeDropoutGain);
    }

    // The two halves of shapeBoth: the wobbling low-pass (with memory) and
    // the saturation after it with this sample's gain and drop-out (none).
    static Quad filterBoth (TapeCircuit& main, TapeCircuit& heard, Quad w) noexcept
    {
        Quad lp = Quad::of (main.tapeLowpass[0], main.tapeLowpass[1], heard.tapeLowpass[0], heard.tapeLowpass[1]);
        lp = flushTiny (lp + (w - lp) * main.modCoefficient);
        lp.get (main.tapeLowpass[0], main.tapeLowpass[1], heard.tapeLowpass[0], heard.tapeLowpass[1]);
        return lp;
    }

    static Quad shape (Quad lp, float gain, float dropoutGain) noexcept
    {
        const Quad u = lp * gain * 1.6f;
        // Below 0 the curve is 0.77 tanh (1.3 u).
        const Quad positive = u >= Quad::all (0.0f);
        const Quad t = tanhApprox (select (positive, u, 1.3f * u));
        Quad v = select (positive, t, 0.77f * t);
        v = v + 0.05f * v * v + 0.025f * v * v * v;
        return v * dropoutGain * 0.82f;
    }
};

// One of the two reverse read voices.
struct ReverseGrain
{
    int start = 0;          // ring index of the grain's oldest sample
    int length = 0;         // samples
    float position = 0.0f;  // samples played, advancing by the reverse speed
    bool active = false;
};

// The Hann window of one grain length, kept as the voices work it out at
// each whole position from the start (a grain played at speed 1 steps
// through whole positions), so that the other voice and later grains of that
// length read it back in place of a cosine: the same values, looked up.
struct ReverseWindow
{
    std::vector<float> values;   // the window at position k, at [k]
    int length = 0;              // the grain length the values are for
    int filled = 0;              // positions 0 .. filled - 1 are kept

    // Room for grains up to `longestGrain` samples (not on the audio thread).
    void prepare (int longestGrain)
    {
        values.assign ((size_t) std::max (longestGrain, 1), 0.0f);
        length = 0;
        filled = 0;
    }
};

// REVERSE: two Hann-windowed voices that play the most recent grain of the
// lines backwards, overlapping by half a grain.
struct ReverseVoices
{
    ReverseGrain reverseGrainA, reverseGrainB;

    void prepare() noexcept;

    // `writePos` is the line position of this sample, `delaySamples` the
    // current delay in samples, `speed` the playback speed (already clamped).
    // `window` keeps the window's values (any state gives the same sound).
    Frame process (const std::vector<float>& ringL, const std::vector<float>& ringR, int ringLength, int writePos,
                   double delaySamples, float speed, ReverseWindow& window) noexcept;

    // The line positions the last process() read (two per voice that played).
    int lastReads[4] {};
    int numLastReads = 0;

private:
    static Frame play (ReverseGrain& g, const float* ringL, const float* ringR, int ringLength, float speed, int* readAt,
                       ReverseWindow& window) noexcept;
    static void start (ReverseGrain& g, int writePos, int ringLength, int grainLength) noexcept;
};
}
