#pragma once

#include "dsp/common/Frame.h"
#include "dsp/diffusion/DiffusionMath.h"
#include "dsp/diffusion/DiffusionTables.h"

#include <array>
#include <vector>

namespace lm::diffusion
{
// The SHATTER character's grain stage: a ten-second stereo history replayed
// by eight grain voices at 0.5, 1, 2 or 4 times speed, forward or backward,
// through a pulsing saturator and a random sample-rate and bit crusher. Its
// output feeds the reverb and is mixed into the wet signal.
class ShatterStage
{
public:
    struct Grain
    {
        bool active = false;
        double start = 0.0;
        int length = 0, position = 0;
        float gain = 0.0f, gainLeft = 0.0f, gainRight = 0.0f;
        float rate = 1.0f;
        bool reverse = false, flatTop = false;
        int rightOffset = 0;
    };

    struct Crush
    {
        int countdown = 0;
        float amount = 0.0f, target = 0.0f, bits = 8.0f;
        int hold = 1;
        Frame held;
        int holdCounter = 0;
        float step = 0.0078125f;   // 2^(1 − bits)
    };

    ShatterStage();

    // Preparation: write position and fill count back to zero, DC blocker cleared.
    void prepare() noexcept;
    // Entering SHATTER: fill count zero, every grain silent, a grain event on the next sample.
    void reset() noexcept;
    void clearDcBlocker() noexcept { dcIn = dcOut = {}; }

    // Per block: sample rate, CHAOS (0..1) and REGEN (0..1).
    void setBlockValues (double sampleRate, float chaos, float regenAmount) noexcept;

    // One sample: returns the stage output (also kept as `shatterOut`).
    Frame process (Frame x) noexcept;

    // A stretch of samples in place, from the input pairs to the stage's
    // output pairs: the same samples as `process` sample by sample (and
    // `shatterOut` left at the last one).
    void processRun (float* left, float* right, int numSamples) noexcept;

    Frame shatterOut;

    // Inspection.
    const std::array<Grain, kShatterGrains>& grains() const noexcept { return voices; }
    int filledSamples() const noexcept { return filled; }
    int historyWriteIndex() const noexcept { return writeIndex; }
    const Crush& crusher() const noexcept { return crush; }

private:
    // The longest stretch processRun takes as a whole.
    static constexpr int kRunLength = 64;

    void startGrain() noexcept;
    // processRun over up to kRunLength samples, when no grain event and no
    // crusher event falls inside them.
    bool runWhole (float* left, float* right, int n) noexcept;
    // Adds one grain's voice over the next `count` samples to the sums.
    void addGrain (Grain& g, int count, float* sumL, float* sumR) noexcept;
    Frame runCrusher (Frame y) noexcept;

    std::vector<float> historyL, historyR;
    int writeIndex = 0, filled = 0;

    Frame dcIn, dcOut;

    std::array<Grain, kShatterGrains> voices {};
    int spawnCountdown = 0;
    float saturationPhase = 0.0f;
    Crush crush;
    XorShift32 rng { kShatterSeed };

    // Per-block values.
    double sampleRate = 44100.0;
    float chaos = 0.0f, r30 = 0.0f, regen = 0.0f, grainBase = 0.0f, p4 = 0.0f, pCrush = 0.25f,
          crushTime = 1.6f, crushCoef = 0.0f, satStep = 0.0f;
    int spawnBase = 2048, backRange = 0;
};
}
