#pragma once

#include "dsp/common/EngineRun.h"
#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"
#include "dsp/common/LinearSmoother.h"
#include "dsp/common/SharedTable.h"
#include "dsp/common/TextureSampleSet.h"
#include "dsp/harmonic/HarmonicPublished.h"
#include "dsp/harmonic/OutputStages.h"
#include "dsp/harmonic/ResonatorBank.h"
#include "dsp/harmonic/TextureLayer.h"
#include "dsp/harmonic/VowelColour.h"
#include "dsp/common/EngineSizes.h"

#include <array>
#include <atomic>

namespace lm
{
// The HARMONIC engine: tuned resonator lines in a key and scale, vowel
// colouring with its motion paths, the texture-sample layer, and the
// movement, thicken and distance stages with the dry/wet mix and limiter.
//
// Per block it rebuilds the note mask when the key or scale moved away from
// the one the mask was built for, retunes the lines when the key, scale or
// rate changed (or a writer stored -1 into harmTuningKey), and advances the
// vowel motion. It advances its own smoothers inside process(), so they stand
// still while the engine is bypassed.
class HarmonicEngine
{
public:
    HarmonicEngine (SharedTable<bool, kNumPitchClasses>& harmNoteMaskRef, const TextureSampleSet& samples);

    // After the meters are published: the per-note levels decay.
    void decayNoteLevels() noexcept;

    void prepare (double sampleRate);
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);
    void tick() noexcept {}
    Frame process (Frame in) noexcept;
    // Ticks and processes a stretch of samples in place (the chain's steady path):
    // the same samples as tick() and process() with the output guard, sample
    // after sample, with the resonator lines run over sub-stretches at once.
    void processRun (float* left, float* right, int numSamples) noexcept;
    void endBlock (const BlockContext& ctx);

    float blockPeak = 0.0f;

    static constexpr int kNumNoteLevels = ResonatorBank::kNumNoteLevels;   // MIDI notes 48 to 83

    // Shared with the Harmonic page. A writer that builds a mask itself stores
    // the key and scale it was built for; storing -1 into harmTuningKey makes
    // the engine rebuild its lines at the next block.
    SharedTable<bool, kNumPitchClasses>& harmNoteMask;
    const TextureSampleSet& textures;
    std::atomic<int> harmMaskKey { -1 };
    std::atomic<int> harmMaskScale { -1 };
    std::atomic<int> harmTuningKey { -1 };

    // Set by the page when a motion shape is picked; taken once per block.
    std::atomic<bool> vowelMotionRestart { false };

    // Published for the page's timers.
    HarmonicPublished published;

    // Read-only views for measurement.
    const ResonatorBank& resonators() const noexcept { return bank; }
    const TextureLayer& textureLayer() const noexcept { return texture; }
    const VowelMotion& vowelMotion() const noexcept { return motion; }
    const VowelFilter& vowelFilter() const noexcept { return vowel; }
    const OutputStages& outputStages() const noexcept { return stages; }
    int tuningScale() const noexcept { return harmTuningScale; }
    double tuningRate() const noexcept { return harmTuningRate; }

private:
    void updateMaskAndTuning (int key, int scaleRow, double sr, int numSamples) noexcept;
    void advanceMotion (const ParamSnapshot& p, int numSamples, double sr) noexcept;
    void runStretch (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 44100.0;

    // Smoothed controls (30 ms ramps), advanced only while the engine runs.
    LinearSmoother density { 0.5f }, movement { 0.4f }, texVolume { 1.0f }, distance { 1.0f },
                   decay { 0.5f }, shimmer { 0.0f }, glide { 0.0f };

    // Block values
    bool bypassed = true;
    float mix = 1.0f, amount = 1.0f, inputWeight = 0.8f;

    // The mask as last read consistently, and the tuning the lines were built for.
    std::array<bool, kNumPitchClasses> maskInUse {};
    int harmTuningScale = -1;
    double harmTuningRate = 0.0;

    ResonatorBank bank;
    TextureLayer texture;
    VowelMotion motion;
    VowelFilter vowel;
    OutputStages stages;
};
}
