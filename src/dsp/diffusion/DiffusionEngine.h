#pragma once

#include "dsp/common/EngineRun.h"
#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"
#include "dsp/common/LinearSmoother.h"
#include "dsp/common/SharedTable.h"
#include "dsp/diffusion/DiffusionPublished.h"
#include "dsp/diffusion/DiffusionReverb.h"
#include "dsp/diffusion/DiffusionTables.h"
#include "dsp/diffusion/FieldCapture.h"
#include "dsp/diffusion/FieldColour.h"
#include "dsp/diffusion/ShatterStage.h"
#include "dsp/diffusion/StormStage.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace lm
{
// `DiffMode`.
enum DiffMode : int
{
    diffAmbient = 0,
    diffStorm = 1,
    diffShatter = 2
};

// The DIFFUSION engine: a modulated allpass diffuser into a sixteen-line
// tank, a character stage (AMBIENT, STORM, SHATTER), DARK, DRIVE and SURGE,
// an equal-power mix, and the INFINITE FIELD capture with its rain and
// lo-fi colourings laid on top.
class DiffusionEngine
{
public:
    DiffusionEngine();

    void prepare (double sampleRate);
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);

    // Every sample, whether the engine runs or not: advances the mix smoother.
    void tick() noexcept
    {
        mixLevel = diffMixLevel.next();
        const float m = clamp01 (mixLevel);
        if (m != lastClampedMix)
        {
            lastClampedMix = m;
            dryGain = std::sqrt (1.0f - m);
            wetGain = std::sqrt (m);
        }
    }

    Frame process (Frame in) noexcept;
    // Ticks and processes a stretch of samples in place (the chain's steady path).
    void processRun (float* left, float* right, int numSamples) noexcept;
    void endBlock (const BlockContext& ctx);

    // Rain and hiss are seeded at random; tests fix the seed here.
    void setRandomSeedForTests (std::int64_t seed) noexcept { colour.setSeed (seed); }
    // Tests run the reverb's four-lane stages where the CPU would take wider ones.
    void setWideStagesForTests (bool on) noexcept { reverb.setWideFeedbackForTests (on); }

    float blockPeak = 0.0f;

    // Published for the Diffusion page.
    DiffusionPublished published;

    // Set by the page, taken here by exchange.
    std::atomic<bool> diffCaptureAbort { false };

    // Inspection (audio-thread state; read it only while no block runs).
    const diffusion::DiffControls& controls() const noexcept { return diffControls; }
    const diffusion::FieldCapture& field() const noexcept { return capture; }
    const diffusion::FieldColour& fieldColour() const noexcept { return colour; }
    const diffusion::ShatterStage& shatterStage() const noexcept { return shatter; }
    const diffusion::StormStage& stormStage() const noexcept { return storm; }
    float currentMix() const noexcept { return mixLevel; }
    int lastMode() const noexcept { return diffLastMode; }
    int preDelaySamples() const noexcept { return preDelayLength; }
    bool preDelayInUse() const noexcept { return preDelayOn; }

private:
    void advanceControls() noexcept;
    // The two halves of advanceControls: the reverb's controls (those in `c`), and those of
    // the tone stage and the field (the latter follows the capture's state).
    void advanceReverbControls (diffusion::DiffControls& c) const noexcept;
    void advanceToneControls() noexcept;
    void beginModeChange() noexcept;
    Frame applyTone (Frame wet, float inPeak) noexcept;

    double sampleRate = 44100.0;
    bool prepared = false;

    // The mix smoother and its derived gains.
    LinearSmoother diffMixLevel;
    float mixLevel = 0.0f, lastClampedMix = -1.0f, dryGain = 1.0f, wetGain = 0.0f;

    diffusion::DiffControls diffControls;
    diffusion::DiffusionReverb reverb;
    diffusion::ShatterStage shatter;
    diffusion::StormStage storm;
    diffusion::FieldCapture capture;
    diffusion::FieldColour colour;

    int diffLastMode = diffAmbient;

    // A change of character cross-fades from `modeFadeFrom` over
    // `modeFadeLength` samples; `modeFadeLeft` counts what remains.
    int modeFadeFrom = diffAmbient, modeFadeLeft = 0, modeFadeLength = 1;
    bool runSincePrepare = false;

    // Per-block values from the snapshot.
    int mode = diffAmbient;
    bool freezeOn = false;
    int lengthIndex = 0;
    float sizeTarget = 0.5f, decayTarget = 0.5f, dampTarget = 0.0f, shapeTarget = 0.5f, driveTarget = 0.0f,
          surgeTarget = 0.0f, senseTarget = 0.5f, darkTarget = 0.0f, fieldMixTarget = 1.0f, rainTarget = 0.0f,
          lofiTarget = 0.0f, chaos = 0.0f, rate = 0.0f, preDelayMs = 0.0f;
    int preDelayLength = 1;
    bool preDelayOn = false;

    // Per-rate coefficients.
    float fieldLevelCoef = 1.0f, surgeUp = 0.0f, surgeDown = 0.0f;

    // Tone state: DARK low-pass, SURGE envelope, meters.
    Frame darkState;
    float surgeEnv = 0.0f;
    float lastDark = -1.0f, darkCoef = 0.0f;
    std::array<float, diffusion::kNumMeters> meters {};

    // An overview not yet published because the table was busy.
    bool overviewPending = false;
};
}
