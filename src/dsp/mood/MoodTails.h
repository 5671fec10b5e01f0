#pragma once

#include "dsp/common/Frame.h"
#include "dsp/mood/MoodTables.h"

#include <array>
#include <vector>

namespace lm
{
// What the wet tails read each sample. The mode, damp and width change per
// block; the rest follows the smoothed time T and amount A.
struct MoodTailControls
{
    MoodWetMode mode = MoodWetMode::reverb;
    float time = 0.5f, amount = 0.2f;     // T, A
    float dampCoefficient = 1.0f;
    float width = 1.0f;

    // DELAY
    int delaySamples = 1;
    float feedback = 0.0f;
    // PITCH
    int pitchChunk = mood::kShortestPitchChunk;
    int pitchFade = mood::kPitchEdgeFade;
    double pitchStep = 0.0;
    bool pitchHold = true;
    // REVERB (worked out again only when T or A moved; a rate change resets them)
    float reverbTime = -1.0f, reverbAmount = -1.0f;
    int preDelay = 0;
    float diffusion = 0.5f;
    float loopGain = 0.0f;
    std::array<std::array<int, 2>, mood::kNumDiffusers> diffuserDelay {};
    std::array<float, mood::kNumDiffusers> diffuserLowpass {};
    float dcCoefficient = 0.0f;
    float idleDecay = mood::kReverbIdleDecay;   // per frame, while the amount is zero

    // Forces the next update to work everything out again.
    void invalidate() noexcept { reverbTime = reverbAmount = -1.0f; preDelay = 0; }
};

// The tails' lengths at one sample rate: the 48 kHz figures scaled with the
// rate, and the sizes of the lines that hold them.
struct MoodTailLengths
{
    int longestDelay = mood::kLongestTailDelay;
    int shortestChunk = mood::kShortestPitchChunk, longestChunk = mood::kLongestPitchChunk;
    int edgeFade = mood::kPitchEdgeFade;
    int longestPreDelay = mood::kLongestPreDelay;
    int longestDiffuserDelay = mood::kLongestDiffuserDelay;

    int delayFrames = mood::kTailDelayFrames;
    int pitchFrames = mood::kPitchWindowFrames;
    int loopFrames = mood::kReverbLoopFrames;       // a power of two
    int diffuserFrames = mood::kDiffuserFrames;     // a power of two
};

MoodTailLengths moodTailLengths (double sampleRate) noexcept;

// The wet mode of a `moodWetMode` / `chopWetMode` value (truncated; anything but 1 and 2 is REVERB).
MoodWetMode moodWetModeFor (int value) noexcept;

// The one-pole coefficient of the tail damp control (0..1).
float moodTailDampCoefficient (float damp, double sampleRate) noexcept;

// Derives the tail controls of the selected mode from T and A. Call it
// again after a change of mode, rate, sync or tempo.
void updateMoodTailControls (MoodTailControls& c, float time, float amount, double sampleRate,
                             bool delaySync, double msPerBeat) noexcept;

// The three wet tails behind the soft clip: DELAY, PITCH and REVERB.
// Only the selected one runs; the others keep their contents.
class MoodTails
{
public:
    MoodTails();

    // Sizes the lines for a sample rate (message thread; allocates when the
    // size changes). A new line starts empty; reset() empties them all.
    void prepare (double sampleRate);

    // Preparation: empties every line and index; the delay filter and the
    // reverb damp filter are kept (they are cleared at construction only).
    void reset() noexcept;

    Frame process (Frame v, const MoodTailControls& c) noexcept;
    // process() of each frame of a stretch in place (left and right in turn).
    void processRun (float* frames, int numSamples, const MoodTailControls& c) noexcept;

private:
    Frame processDelay (Frame v, const MoodTailControls& c) noexcept;
    Frame processPitch (Frame v, const MoodTailControls& c) noexcept;
    Frame processReverb (Frame v, const MoodTailControls& c) noexcept;
    void reverbRun (float* frames, int numSamples, const MoodTailControls& c) noexcept;

    MoodTailLengths lengths;

    // DELAY
    std::array<std::vector<float>, 2> delayLine;
    int delayWrite = 0;
    std::array<float, 2> delayFilter {};
    // PITCH
    std::array<std::vector<float>, 2> pitchWindow;
    int pitchWrite = 0;
    double pitchPosition = 0.0;

    // REVERB. The lines hold left and right side by side (one frame per
    // index), so a read or a write of both channels touches one place, and
    // the filter states are kept as left, right pairs (padded to four) for
    // the two-lane arithmetic. The three diffuser lines share one store and
    // one write index (they always move together); each starts a few cache
    // lines further along than a power-of-two spacing would put it, so their
    // writes, which fall on the same index, do not crowd one cache set.
    std::vector<float> reverbLoop;         // 2 × loopFrames
    int reverbWrite = 0;
    alignas (16) float reverbDamp[4] {};
    alignas (16) float dcIn[4] {}, dcOut[4] {};   // previous input and output of the DC blocker
    std::vector<float> diffuserStore;      // the three lines, each 2 × diffuserFrames, padded apart
    std::array<int, mood::kNumDiffusers> diffuserBase {};   // float index of each line's frame 0
    int diffuserWrite = 0;
    int reverbQuiet = 0;   // samples in a row that stored only +0 into the lines and the loop (SSE2 path)
    alignas (16) float diffuserLowpass[mood::kNumDiffusers][4] {};
};
}
