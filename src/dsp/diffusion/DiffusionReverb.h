#pragma once

#include "dsp/common/Frame.h"
#include "dsp/diffusion/DiffusionMath.h"
#include "dsp/diffusion/DiffusionTables.h"

#include <array>
#include <vector>

namespace lm::diffusion
{
// The twelve smoothed controls of the engine, each moved once per running
// sample toward its target by x += (target − x) × k.
struct DiffControls
{
    float size = 0.5f, diffusion = 0.5f, decay = 0.71f, damp = 0.38f, modDepth = 0.22f, shape = 0.68f;
    float drive = 0.0f, surge = 0.0f, sense = 0.5f, dark = 0.0f;
    float fieldLevel = 0.0f, fieldMix = 0.75f;
};

// The reverb core: pre-delay, 40 Hz DC blocker, four modulated allpass
// diffusers per channel and sixteen modulated tank lines whose feedback is
// mixed through an 8-point Hadamard matrix.
class DiffusionReverb
{
public:
    DiffusionReverb();

    // Clears every line and sets the modulation phases and glided delays.
    void prepare (double sampleRate);

    // Per block: pre-delay length in samples (used when `preDelayOn`).
    void setBlockValues (double sampleRate, int preDelaySamples, bool preDelayOn) noexcept;

    // One sample from the source pair to the tank's wet pair.
    Frame process (Frame source, const DiffControls& c) noexcept;

private:
    float readDiffuser (const float* buffer, float delay) const noexcept;
    void updateDampCoefficient (float damp) noexcept;

    double sampleRate = 44100.0;

    // Diffuser: [stage][channel][kDiffuserSize].
    std::vector<float> diffuserBuffers;
    int diffuserWriteIndex = 0;
    SineBank<kDiffuserStages> diffuserLfo;

    // Tank: [line][kTankSize] and [line][kTankAllpassSize]; all lines advance
    // together. Per-line state is held by line (left k, right 8 + k) so the
    // per-line arithmetic runs as plain loops the compiler vectorises.
    std::vector<float> tankBuffers, tankAllpass;
    int tankWriteIndex = 0, tankAllpassIndex = 0;
    alignas (16) std::array<float, kTankLines> dampState {};
    alignas (16) std::array<float, kTankLines> glided {};   // curL for k, curR for 8 + k
    SineBank<kTankPairs> tankLfo;

    // Pre-delay rings share one write index.
    std::array<float, kPreDelaySize> preDelayL {}, preDelayR {};
    int preDelayWriteIndex = 0, preDelayLength = 1;
    bool preDelayActive = false;

    // DC blocker (previous input and output per channel) and its coefficient.
    float dcInL = 0.0f, dcInR = 0.0f, dcOutL = 0.0f, dcOutR = 0.0f;
    float r40 = 0.0f;

    std::array<float, 2> tankTrack {};

    // Damping coefficient, recomputed only when damp moves.
    float lastDamp = -1.0f, dampCoefficient = 0.0f;
};
}
