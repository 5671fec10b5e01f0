#pragma once

#include "dsp/common/Frame.h"
#include "dsp/mood/MoodHistory.h"
#include "dsp/mood/MoodTables.h"

#include <array>
#include <cstdint>

namespace lm
{
struct MoodGrainVoice
{
    double age = 0.0;        // samples played so far
    int start = 0;           // history index the grain reads from
    int length = 0;          // grain length in samples
    double rate = 1.0;       // read speed, 1 = unchanged pitch
    bool active = false;
    bool reversed = false;
    float pan = 0.0f;        // -1 left .. +1 right
    float gainL = 1.0f, gainR = 1.0f;   // equal-power gains of the pan, fixed for the grain
    double inverseLength = 1.0;         // 1 / max(length, 1)
};

// Controls the grain looper reads each sample: the derived controls of the
// smoothed values and the per-block shape, spread and direction.
struct MoodGrainControls
{
    int intervalSamples = 1;
    int grainLength = 64;
    float ratio = 1.0f;           // pitch ratio in whole semitones
    float depth = 0.0f;           // detune depth |d|
    double lfoIncrement = 0.0;    // cycles per sample
    float maxRate = 2.0f;         // a grain never reaches further back than the grain reach

    float shape = 0.5f;           // 0.06 .. 0.94, where the envelope peaks
    float spread = 1.0f;
    float reverseProbability = 0.0f;
};

// MOOD mode's eight grain voices over the input history.
class MoodGrains
{
public:
    MoodGrains();

    // Message thread: the rate-dependent limits, then a full reset.
    void prepare (double sampleRate, int historyFrames) noexcept;
    void reset() noexcept;

    // Grain length clamp and grain reach for the prepared rate.
    int longestGrain() const noexcept { return longestGrainFrames; }
    float reach() const noexcept { return reachFrames; }

    // One sample: maybe start a grain, then sum the sounding voices.
    // `history` has just been written (its head is one past the newest frame).
    Frame process (const MoodHistory& history, const MoodGrainControls& c) noexcept;

    std::array<MoodGrainVoice, mood::kNumGrainVoices> voices {};

    // The grain envelope, (1 − cos 2πy) / 2 for y in 0..1.
    float envelope (float y) const noexcept;

private:
    float draw() noexcept;
    void startGrain (int index, const MoodHistory& history, const MoodGrainControls& c) noexcept;

    static constexpr int kEnvelopeSegments = 8192;
    std::array<float, kEnvelopeSegments + 2> envelopeTable {};

    int countdown = 0;
    int nextVoice = 0;
    std::uint32_t generator = mood::kGrainSeed;
    double lfoPhase = 0.0;
    float voiceGain = 1.0f;

    double sampleRate = 48000.0;
    int longestGrainFrames = 96000;
    float reachFrames = 76800.0f;
};
}
