#pragma once

#include "dsp/common/EngineRun.h"
#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"
#include "dsp/common/LinearSmoother.h"
#include "dsp/common/SharedTable.h"
#include "dsp/mood/ChopClock.h"
#include "dsp/mood/ChopLoopBuffer.h"
#include "dsp/mood/ChopPattern.h"
#include "dsp/mood/ChopVoice.h"
#include "dsp/mood/MoodGrains.h"
#include "dsp/mood/MoodHistory.h"
#include "dsp/mood/MoodPublished.h"
#include "dsp/mood/MoodTails.h"
#include "dsp/common/EngineSizes.h"

#include <atomic>

namespace lm
{
// The MOOD engine: a grain looper over its input history (MOOD mode) or a
// beat slicer over the bar just heard (CHOP mode), followed by a soft clip,
// one of three wet tails, and in MOOD mode a tone filter and a decimator.
class MoodEngine
{
public:
    MoodEngine (std::atomic<int>& chopUserSeedRef, const SharedTable<int, kNumChopSteps>& chopSweepsRef,
                const SharedTable<int, kNumChopSteps>& chopGrainsRef);

    void prepare (double sampleRate);
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);
    // Per sample: the smoothed controls. A block that starts with every
    // smoother at rest works them out once, in blockCoefficients.
    void tick() noexcept
    {
        if (! controlsAtRest)
            tickControls();
    }
    // A bypassed stretch: the same controls as that many ticks.
    void idleRun (int numSamples) noexcept;
    Frame process (Frame in) noexcept;
    // Ticks and processes a stretch of samples in place (the chain's steady path).
    // With the controls at rest each stage runs over the whole stretch in
    // turn (the same samples as tick() and process()); otherwise sample by sample.
    void processRun (float* left, float* right, int numSamples) noexcept;
    void endBlock (const BlockContext& ctx);

    float blockPeak = 0.0f;

    // Shared with the processor: the pattern seed and the per-step tables.
    std::atomic<int>& chopUserSeed;
    const SharedTable<int, kNumChopSteps>& chopSweeps;
    const SharedTable<int, kNumChopSteps>& chopGrains;

    // Published for the Mood and Chop page (written on the audio thread).
    MoodPublished published;

    // Read-only views of the engine's state.
    int historyFrames() const noexcept { return history.size(); }
    const MoodHistory& inputHistory() const noexcept { return history; }
    const MoodGrains& grainLooper() const noexcept { return grains; }
    const ChopPattern& currentPattern() const noexcept { return pattern; }
    const ChopEffects& currentEffects() const noexcept { return effects; }
    const ChopStepState& latchedStep() const noexcept { return clock.latched; }
    const ChopClock& chopClock() const noexcept { return clock; }
    int chopBarSamples() const noexcept { return chopBar; }
    const MoodGrainControls& grainControls() const noexcept { return grainCtl; }
    const MoodTailControls& tailControls() const noexcept { return tailCtl; }
    int decimationPeriod() const noexcept { return decimation; }

private:
    void tickControls() noexcept;
    void allocateForRate (double rate);
    void resetLooper() noexcept;
    void updateClockControls (float c) noexcept;
    void updatePitchControls (float m) noexcept;
    void updateLengthControls (float L) noexcept;
    void updateToneControls (float t) noexcept;
    Frame chopSample (Frame x) noexcept;
    Frame moodOutputStages (Frame u) noexcept;
    // The stretch path while controls ramp: every sample's controls are taken
    // first, then the stages run over the stretch, each sample on its own.
    void processRamp (float* left, float* right, int numSamples) noexcept;
    // The sample path over a stretch whose controls were already taken.
    void processTakenSamples (float* left, float* right, int numSamples) noexcept;
    void useTakenControls (int i) noexcept;

    double sampleRate = 48000.0;

    MoodHistory history;
    MoodGrains grains;
    MoodTails tails;
    ChopClock clock;
    ChopVoice voice;

    // Smoothed controls.
    LinearSmoother clockSmoother, modifySmoother, lengthSmoother, mixSmoother, timeSmoother, amountSmoother, toneSmoother;
    float mixValue = mood::kStartMix, clockValue = mood::kStartClock, toneValue = mood::kStartTone;

    // Per-block values.
    bool chopMode = false;
    bool grainSync = false, delaySync = true;
    double msPerBeat = 500.0;
    float damp = 0.0f;

    // Derived controls; recomputed only when their inputs move.
    MoodGrainControls grainCtl;
    MoodTailControls tailCtl;
    float toneCoefficient = 1.0f;
    int decimation = 1;
    bool controlsAtRest = false;   // this block's ticks have nothing to do
    bool clockDirty = true, modifyDirty = true, lengthDirty = true, tailsDirty = true, toneDirty = true;
    struct UsedValues
    {
        float clock = -1.0f, modify = -1.0f, length = -1.0f, time = -1.0f, amount = -1.0f, tone = -1.0f;
    } used;   // the smoothed values the derived controls were last worked out from
    std::array<float, 25> semitoneRatios {};   // 2^(k/12), k = −12..12

    // Each sample's controls of a stretch during a ramp.
    static constexpr int kRampRun = 64;
    struct RampOutput
    {
        float mix, tone, toneCoefficient, clock;
        int decimation;
    };
    std::array<MoodGrainControls, kRampRun> rampGrains {};
    std::array<MoodTailControls, kRampRun> rampTails {};
    std::array<RampOutput, kRampRun> rampOutputs {};

    // MOOD output stages.
    std::array<float, 2> toneState {};
    std::array<float, 2> holdValue {};
    double holdCounter = 0.0;

    // CHOP.
    int chopBar = 96000;
    ChopPatternInputs patternInputs;
    bool patternValid = false;
    ChopPattern pattern;
    ChopEffects effects;
    std::array<int, mood::kChopTableSize> grainModes {};
    float chopDepth = 1.0f;
};
}
