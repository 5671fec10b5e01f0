#pragma once

#include "dsp/BlockContext.h"
#include "dsp/OutputStage.h"
#include "dsp/delay/DelayEngine.h"
#include "dsp/diffusion/DiffusionEngine.h"
#include "dsp/harmonic/HarmonicEngine.h"
#include "dsp/harmonic/KeyDetector.h"
#include "dsp/mood/MoodEngine.h"
#include "dsp/texture/TextureEngine.h"
#include "dsp/common/EngineSizes.h"
#include "dsp/common/EngineRun.h"

#include <array>
#include <atomic>

namespace lm
{
// The five engines, run in series in the block's engine order, and the
// output stage after them. Pure signal processing: the processor hands it a
// block context with the parameter snapshot and the channel pointers.
class EngineChain
{
public:
    struct SharedInputs
    {
        const SharedTable<float, kNumEqBands * kEqBandFields>& feedbackEqBands;
        const std::atomic<int>& feedbackEqSerial;
        std::atomic<int>& chopUserSeed;
        const SharedTable<int, kNumChopSteps>& chopSweeps;
        const SharedTable<int, kNumChopSteps>& chopGrains;
        SharedTable<bool, kNumPitchClasses>& harmNoteMask;
        const TextureSampleSet& textureSamples;
    };

    explicit EngineChain (const SharedInputs& shared);

    // Preparation of every engine for a sample rate (message thread).
    void prepare (double sampleRate);
    void releaseResources();
    bool isPrepared() const noexcept { return delay.isPrepared(); }

    // Called once per block before `process` with the whole-plugin bypass:
    // sets the direction of the bypass cross-fade and returns true when the
    // block is to stay untouched (the bypass is on and its fade is over). The
    // first block after preparation takes the bypass state without a fade.
    bool holdBypass (bool bypassed) noexcept;

    // Runs the engines and the output stage over one block in place.
    // `left` is channel 0; `right` is channel 1, or nullptr on a mono bus.
    void process (const BlockContext& ctx, float* left, float* right) noexcept;

    DelayEngine delay;
    DiffusionEngine diffusion;
    TextureEngine texture;
    HarmonicEngine harmonic;
    MoodEngine mood;
    KeyDetector keyDetector;
    OutputStage output;

    // An engine output that is not finite or beyond ±8 is replaced by the engine's input.
    static Frame guardOutput (Frame y, Frame x) noexcept;

    // Developer gain probe: summed squares in and out of each engine, added by
    // the audio thread after each block while the probe is on, read by the editor.
    std::atomic<bool> gainProbeActive { false };
    std::array<std::atomic<double>, numEngines> gainProbeInEnergy {}, gainProbeOutEnergy {};
    std::atomic<double> gainProbeSamples { 0.0 };
    void resetGainProbe() noexcept
    {
        for (size_t e = 0; e < (size_t) numEngines; ++e)
        {
            gainProbeInEnergy[e].store (0.0, std::memory_order_relaxed);
            gainProbeOutEnergy[e].store (0.0, std::memory_order_relaxed);
        }
        gainProbeSamples.store (0.0, std::memory_order_relaxed);
    }

    // Switching an engine or the whole plug-in in or out cross-fades over this long.
    static constexpr double kBypassFadeSeconds = 0.02;

private:
    Frame runEngine (int engine, Frame x, float active) noexcept;
    Frame runFullyActive (int engine, Frame x) noexcept;
    bool isFading() const noexcept;
    void runEngineStretch (int engine, float* left, float* right, int numSamples) noexcept;
    void idleEngineStretch (int engine, int numSamples) noexcept;

    // The sample loop: the plain one while no switch fades and the gain
    // probe is off, the general one otherwise. Both give the same output.
    void processSteady (const BlockContext& ctx, float* left, float* right) noexcept;
    void processFading (const BlockContext& ctx, float* left, float* right, bool probe) noexcept;
    std::array<float, numEngines> blockPeaks() const noexcept;

    // How far each engine is switched in (1 running, 0 bypassed), and how far
    // the whole plug-in is (1 processing, 0 passing the input through).
    std::array<LinearSmoother, numEngines> engineActive;
    LinearSmoother pluginActive { 1.0f };
};
}
