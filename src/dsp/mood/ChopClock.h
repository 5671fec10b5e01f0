#pragma once

#include "dsp/mood/ChopPattern.h"

#include <array>
#include <optional>

namespace lm
{
// What a CHOP step does, fixed when the step begins.
struct ChopStepState
{
    int slice = 0;
    bool reverse = false, repeat = false, sounding = true, chopped = false, grain = false, grainUp = false;
    int sweep = sweepNone;
    float sweepDepth = 0.8f;
    int patternNumber = 1;
    std::array<float, numChopFx> weights {};
    int wahDirection = 1;
    bool drag = false, ratchet = false, effectsOn = false, stuck = false;
};

// Where the clock stands within the captured bar, for the step voice.
struct ChopStepContext
{
    int step = 0;
    double position = 0.0;     // samples into the step
    double stepLength = 1.0;   // samples
    float phase = 0.0f;        // position / step length
    int sliceLength = 1;
    int captureLength = 0;
    bool captured = false;
};

// The latch of step `step`: the pattern's flags for it, the sweep table
// entry, the depth and the effect decisions drawn from the hash.
ChopStepState latchChopStep (const ChopPattern& pattern, const ChopEffects& effects, int step, int sweep,
                             float sweepDepth) noexcept;

// The CHOP bar clock: a beat position that runs at the host tempo and
// follows the host position while it plays. A host that plays without a
// position leaves the clock running from its tempo alone.
class ChopClock
{
public:
    // Tempo used for the bar and the clock: the host's when above 1 bpm, else 120.
    static double barTempo (double tempo) noexcept { return tempo > 1.0 ? tempo : 120.0; }
    // Four beats in samples at that tempo.
    static int barSamples (double sampleRate, double tempo) noexcept;

    // Preparation: beat 0, no bar, no capture (the latched step stays).
    void prepare() noexcept;
    // CHOP does not run this block.
    void stop() noexcept;
    // CHOP runs: the rate of the beat and the follow of the host position
    // (`hostBeats`, in quarter notes, when the host gives one).
    void beginBlock (double tempo, double sampleRate, bool playing, std::optional<double> hostBeats) noexcept;

    // One sample: advances the beat; true when a bar line is crossed.
    bool advance() noexcept;
    // The step position within the current bar.
    ChopStepContext locate (int steps, int captureLength) const noexcept;

    double beat = 0.0;
    double beatsPerSample = 0.0;
    int lastBar = -1;
    bool captured = false;
    int captureLength = 0;
    int lastStep = -1;
    ChopStepState latched;

private:
    // What locate() works out from the rate, the step count and the capture length.
    struct StepCache
    {
        int steps = -1, length = -1;
        double beatsPerSample = -1.0;
        double beatsPerStep = 1.0, samplesPerBeat = 1.0, stepLength = 1.0;
        int sliceLength = 1;
    };
    mutable StepCache cache;
    double barFloor = 0.0, barFloorBeat = -1.0;   // floor (beat / 4) as advance() last found it, and for which beat
};
}
