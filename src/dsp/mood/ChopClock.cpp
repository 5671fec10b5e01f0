/*
 * Keeps a beat position that runs at the tempo and leans toward the host's, and turns it into a
 * step number and a place within that step. beginBlock() sets the rate, advance() then moves the
 * beat once per sample and reports a new bar, and locate() reads the result, reusing the bar floor
 * advance() found. latchChopStep() stands apart from the clock and gathers one step's decisions.
 */
#include "dsp/mood/ChopClock.h"

#include "dsp/mood/MoodMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lm
{
ChopStepState latchChopStep (const ChopPattern& pattern, const ChopEffects& effects, int step, int sweep,
                             float sweepDepth) noexcept
{
    // Only the table index is clamped; the hashes below take the step as given.
    const auto k = (size_t) std::clamp (step, 0, mood::kChopTableSize - 1);
    const float fs = (float) step;
    const float fp = (float) pattern.patternNumber;

    ChopStepState st;
    st.slice = pattern.order[k];
    st.reverse = pattern.reverse[k];
    st.repeat = pattern.repeat[k];
    st.sounding = pattern.sounding[k];
    st.chopped = pattern.chopped[k];
    st.grain = pattern.grain[k];
    st.grainUp = pattern.grainUp[k];
    st.sweep = sweep;
    st.sweepDepth = sweepDepth;
    st.patternNumber = pattern.patternNumber;
    st.weights = effects.weights;
    // The draws depend on nothing but the step and the pattern number, so a step draws the same
    // values in each bar.
    st.wahDirection = chopHash (fs * 21.7f + fp) < 0.5f ? 1 : -1;
    const float drag = effects.weights[chopFxDrag], ratchet = effects.weights[chopFxRatchet];
    // The weight acts as the chance of the effect: 0.3 passes where the hash is below 0.3.
    st.drag = drag > 0.001f && drag > chopHash (fs * 47.3f + fp * 3.1f);
    st.ratchet = ratchet > 0.001f && ratchet > chopHash (fs * 67.1f + fp * 5.7f);
    st.effectsOn = effects.on;
    st.stuck = chopHash (fs * 57.3f + fp * 7.7f) < 0.15f;
    return st;
}

int ChopClock::barSamples (double sampleRate, double tempo) noexcept
{
    // Four beats of 60 / tempo seconds: 48000 Hz at 120 bpm gives 96000.
    return toInt (std::max (sampleRate, 1.0) * 240.0 / barTempo (tempo));
}

void ChopClock::prepare() noexcept
{
    beat = 0.0;
    lastBar = -1;
    captured = false;
    captureLength = 0;
}

void ChopClock::stop() noexcept
{
    captured = false;
    lastBar = -1;
}

void ChopClock::beginBlock (double tempo, double sampleRate, bool playing, std::optional<double> hostBeats) noexcept
{
    beatsPerSample = barTempo (tempo) / 60.0 / std::max (sampleRate, 1.0);
    if (playing && hostBeats.has_value() && std::isfinite (*hostBeats))
    {
        const double target = *hostBeats;
        // An error above half a beat is taken as a jump. A smaller one closes by 5 percent per
        // block: beat 10.0 against 10.2 moves to 10.01.
        if (std::abs (beat - target) > 0.5)
            beat = target;
        else
            beat = beat + 0.05 * (target - beat);
    }
}

bool ChopClock::advance() noexcept
{
    beat += beatsPerSample;
    barFloor = std::floor (beat / 4.0);
    barFloorBeat = beat;
    const int bar = toInt (barFloor);
    // A change in either direction counts as a new bar. The -1 left by prepare() and stop() makes
    // the bar at beat 0 or later count as new too.
    if (bar == lastBar)
        return false;
    lastBar = bar;
    return true;
}

ChopStepContext ChopClock::locate (int steps, int length) const noexcept
{
    ChopStepContext c;
    const int n = std::max (steps, 1);
    // The step lengths follow only the rate and the step count, and the
    // slice only the capture: worked out again only when one of them moved.
    if (n != cache.steps || beatsPerSample != cache.beatsPerSample)
    {
        cache.steps = n;
        cache.beatsPerSample = beatsPerSample;
        cache.beatsPerStep = 4.0 / (double) n;
        cache.samplesPerBeat = 1.0 / std::max (beatsPerSample, 1.0e-12);
        cache.stepLength = std::max (1.0, cache.samplesPerBeat * cache.beatsPerStep);
        // The slice depends on the step count as well, so this makes the next test fail and renews
        // it.
        cache.length = -1;
    }
    if (length != cache.length)
    {
        cache.length = length;
        cache.sliceLength = std::max (1, length / n);
    }
    // The bar floor of this beat, when advance() has just worked it out.
    const double barStart = 4.0 * (beat == barFloorBeat ? barFloor : std::floor (beat / 4.0));
    const double inBar = std::max (0.0, beat - barStart);

    // A quarter, half or whole beat per step (4, 8 or 16 steps): dividing by
    // a power of two is multiplying by its inverse, exactly, and much quicker.
    // (The inverse of 2^e is built from its exponent, with no division.)
    std::uint64_t stepBits;
    std::memcpy (&stepBits, &cache.beatsPerStep, sizeof (stepBits));
    // With 8 steps a step is 0.5 beat, exponent 1022; 2046 - 1022 = 1024 is the exponent of 2.0.
    // The range test keeps out zero, subnormals, infinities and values whose inverse would be
    // subnormal.
    const auto exponent = (std::uint64_t) ((stepBits >> 52) & 0x7ff);
    const bool powerOfTwo = (stepBits & 0x000fffffffffffffULL) == 0 && exponent - 1u < 0x7fdu;
    const std::uint64_t inverseBits = (stepBits & 0x8000000000000000ULL) | ((2046u - exponent) << 52);
    double inverse;
    std::memcpy (&inverse, &inverseBits, sizeof (inverse));
    const double stepsIn = powerOfTwo ? inBar * inverse : inBar / cache.beatsPerStep;
    // Beat 5.25 with 8 steps is 1.25 beats into the bar, so step 2, a quarter beat in and at phase
    // 0.5.
    c.step = std::clamp (toInt (stepsIn), 0, n - 1);
    c.position = std::max (0.0, (inBar - (double) c.step * cache.beatsPerStep) * cache.samplesPerBeat);
    c.stepLength = cache.stepLength;
    c.phase = (float) (c.position / c.stepLength);
    c.sliceLength = cache.sliceLength;
    c.captureLength = length;
    c.captured = captured;
    return c;
}
}
