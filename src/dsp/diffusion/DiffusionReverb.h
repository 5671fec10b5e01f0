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

    // Sizes the lines for the rate (never for less than 192 kHz, so a later
    // preparation at up to that rate reuses them), clears every line and sets
    // the modulation phases and glided delays. Every length is scaled with
    // the rate relative to 48 kHz, so the reverb's times do not depend on it.
    void prepare (double sampleRate);

    // Per block: pre-delay length in samples (used when `preDelayOn`).
    void setBlockValues (double sampleRate, int preDelaySamples, bool preDelayOn) noexcept;

    // The longest pre-delay in samples the ring holds at the prepared rate
    // (at least 200 ms).
    int maxPreDelay() const noexcept { return preDelaySize - kPreDelayGuard; }

    // The rate factor in force: the prepared rate over 48 kHz.
    double rateScale() const noexcept { return scale; }

    // One sample from the source pair to the tank's wet pair.
    Frame process (Frame source, const DiffControls& c) noexcept;

    // A stretch of samples in place, from the source pairs to the tank's wet
    // pairs, with the controls in force at each sample: the same samples as
    // `process` sample by sample. The tank runs in sub-runs no longer than
    // its shortest read distance, so each sub-run's reads were all written
    // before it starts and its feedback stages run across time.
    void processRun (float* left, float* right, int numSamples, const DiffControls* controls) noexcept;

    // Tests turn the eight-lane stages (feedback, tank, diffuser chain,
    // oscillators) off to check the four-lane ones (they are on after
    // preparation wherever the CPU has AVX2).
    void setWideFeedbackForTests (bool on) noexcept;

private:
    float readDiffuser (const float* buffer, float delay) const noexcept;
    // Pre-delay, DC blocker and diffuser: one sample to the pair fed to the tank.
    void runFront (Frame source, const DiffControls& c, float& frontL, float& frontR) noexcept;
    // runFront over a chunk of processRun (its pairs left in the working space).
    void runFrontChunk (const float* left, const float* right, int numSamples, const DiffControls* controls) noexcept;
    // The tank from the diffuser's pair to the wet pair; then its output
    // stage from the sixteen damped taps.
    Frame runTank (float uL, float uR, const DiffControls& c) noexcept;
    Frame tankOutput (const float* tap, const DiffControls& c) noexcept;
    void updateDampCoefficient (float damp) noexcept;
    // processRun's per-sample controls for the tank at sample i of a chunk.
    void storeRunControls (int i, const DiffControls& c) noexcept;
#if defined(__SSE2__)
    // Fetches ahead the cache lines that the tank line whose turn it is at
    // write place `writeAt` (`k` samples into a sub-run) reads and writes
    // `ahead` samples from now; `readDelay` holds the lines' glided delays.
    void prefetchTurn (int writeAt, int k, const float* readDelay, int ahead) const noexcept;
    // processRun's stages on four lanes or eight (V: lanes::Four or
    // lanes::Eight, the same bits): the diffuser's chain over a chunk, the
    // tank's delays and weights over a chunk, and its reads and damping and
    // its feedback over a sub-run.
    template <typename V>
    void diffuserChain (int n, int padded) noexcept;
    template <typename V>
    void runDelays (const DiffControls* cs, int n) noexcept;
    template <typename V>
    void runReads (int s, int len) noexcept;
    template <typename V>
    void runFeedback (int s, int len, int padded, const float* const* allpassFrom, float* const* allpassTo,
                      float* const* tankTo) noexcept;
#endif
#if LM_DIFFUSION_WIDE
    // Their eight-lane forms, built for AVX2.
    void diffuserChainWide (int n, int padded) noexcept;
    void runDelaysWide (const DiffControls* cs, int n) noexcept;
    void runReadsWide (int s, int len) noexcept;
    void runFeedbackWide (int s, int len, int padded, const float* const* allpassFrom, float* const* allpassTo,
                          float* const* tankTo) noexcept;
#endif

    double sampleRate = 44100.0;
    double scale = 44100.0 / kReferenceRate;

    // Ring sizes (powers of two) and masks, set by preparation.
    int diffuserSize = 0, diffuserMask = 0;
    int tankSize = 0, tankMask = 0;
    int allpassSize = 0, allpassMask = 0;
    int preDelaySize = 0, preDelayMask = 0;
    // Distance from one ring to the next in the shared buffers (see prepare).
    static constexpr int kRingPad = 16;
    int diffuserStride = 0, tankStride = 0, allpassStride = 0;

    // The table's lengths at the prepared rate.
    alignas (16) std::array<float, kDiffuserStages> diffuserLengthL {};
    alignas (16) std::array<float, kDiffuserStages> diffuserLengthR {};
    float diffuserSwing = kDiffuserModulation, diffuserMin = kDiffuserMinDelay, diffuserMax = kDiffuserMaxDelay;
    alignas (16) std::array<float, kTankLines> lineLength {};
    alignas (16) std::array<float, kTankLines> lineOffset {};
    std::array<int, kTankLines> allpassLength {};
    // Where each line's allpass is read: its length behind the write index.
    alignas (16) std::array<int, kTankLines> allpassRead {};
    float tankMin = kTankMinDelay, tankMax = kTankMaxDelay, depthScale = 18.0f;
    float glide = kTankGlide, crossfadeSpan = kTankCrossfadeSpan, jumpFadeStep = 1.0f, maxReadSlew = kTankReadSlew;

    // Diffuser: [stage][channel][diffuserSize].
    std::vector<float> diffuserBuffers;
    int diffuserWriteIndex = 0;
    SineBank<kDiffuserStages> diffuserLfo;

    // Tank: [line][tankStride] and [line][allpassStride]; all lines advance
    // together. Each tank ring keeps a copy of its first sample just past its
    // end. Per-line state is held by line (left k, right 8 + k) so the
    // per-line arithmetic runs as plain loops the compiler vectorises.
    std::vector<float> tankBuffers, tankAllpass;
    int tankWriteIndex = 0, tankAllpassIndex = 0;
    alignas (16) std::array<float, kTankLines> dampState {};
    alignas (16) std::array<float, kTankLines> glided {};   // curL for k, curR for 8 + k
    // Weight of the target read against the glided one; it may fall at once
    // but rises by at most `jumpFadeStep` per sample, so a size jump fades in.
    alignas (16) std::array<float, kTankLines> targetWeight {};
    // Where the glided side is read: the glided delay, approached at most
    // kTankReadSlew samples per sample while that side is heard.
    alignas (16) std::array<float, kTankLines> glidedRead {};
    alignas (16) std::array<float, kTankLines> lastTarget {};   // the target read's delay one sample ago
    SineBank<kTankPairs> tankLfo;

    // Pre-delay rings share one write index.
    std::vector<float> preDelayL, preDelayR;
    int preDelayWriteIndex = 0, preDelayLength = 1;
    bool preDelayActive = false;

    // DC blocker (previous input and output per channel) and its coefficient.
    float dcInL = 0.0f, dcInR = 0.0f, dcOutL = 0.0f, dcOutR = 0.0f;
    float r40 = 0.0f;

    std::array<float, 2> tankTrack {};

    // Damping coefficient, recomputed only when damp moves.
    float lastDamp = -1.0f, dampCoefficient = 0.0f;

    // The shortest allpass length: no sub-run of the tank is longer.
    int shortestAllpass = 1;
    // Whether the diffuser's shortest delay exceeds a vector of four samples
    // (at any rate above about 1 kHz; below, processRun goes sample by sample).
    bool frontVectorFits = false;
    // Whether the CPU runs the eight-lane stages (feedback, tank, diffuser
    // chain, oscillators).
    bool wideFeedback = false;

    // Working space of processRun, per chunk of up to kRunChunk samples:
    // per sample and line ([sample][line]) the target and glided read
    // delays and the target's weight; the damped taps by sample and by line
    // ([line][sample]); the lines' new values by line.
    static constexpr int kRunChunk = 64;
    static constexpr int kRunPad = kRunChunk + 4;
    struct RunScratch
    {
        alignas (16) float target[kRunChunk][kTankLines];
        alignas (16) float readC[kRunChunk][kTankLines];
        alignas (16) float weight[kRunChunk][kTankLines];
        alignas (16) float tap[kRunPad][kTankLines];
        alignas (16) float tapByLine[kTankLines][kRunPad];
        alignas (16) float toAllpass[kTankLines][kRunPad];
        alignas (16) float toTank[kTankLines][kRunPad];
        alignas (16) float uL[kRunPad], uR[kRunPad];
        alignas (16) float dampA[kRunPad], damp[kRunPad], shape[kRunPad], shapeKeep[kRunPad], g2[kRunPad], fb[kRunPad],
            k3[kRunPad];
        alignas (16) float outL[kRunPad], outR[kRunPad], trackL[kRunPad], trackR[kRunPad];
        // Each sample's nearest tank reads by lane, and the nearest whole
        // delay of the sample (filled only where the chunk's nearest read,
        // `chunkNearest`, falls within the chunk).
        alignas (32) float nearestLanes[kRunChunk][8];
        int nearest[kRunChunk];
        int chunkNearest;
        // The diffuser's read offsets and fractions by sample and stage, and its gain.
        alignas (16) int diffuserAtL[kRunPad][kDiffuserStages];
        alignas (16) int diffuserAtR[kRunPad][kDiffuserStages];
        alignas (16) float diffuserFracL[kRunPad][kDiffuserStages];
        alignas (16) float diffuserFracR[kRunPad][kDiffuserStages];
        alignas (16) float g1[kRunPad];
    };
    RunScratch run {};
};

#if defined(__SSE2__)
LM_LANES_INLINE void DiffusionReverb::prefetchTurn (int writeAt, int k, const float* readDelay, int ahead) const noexcept
{
    const int turn = writeAt & (kTankLines - 1);
    const float* ring = tankBuffers.data() + (size_t) turn * (size_t) tankStride;
    const float* allpassRing = tankAllpass.data() + (size_t) turn * (size_t) allpassStride;
    _mm_prefetch (reinterpret_cast<const char*> (ring + ((writeAt + ahead - (int) readDelay[turn]) & tankMask)), _MM_HINT_T0);
    _mm_prefetch (reinterpret_cast<const char*> (ring + ((writeAt + ahead) & tankMask)), _MM_HINT_T0);
    _mm_prefetch (reinterpret_cast<const char*> (allpassRing + ((allpassRead[(size_t) turn] + k + ahead) & allpassMask)), _MM_HINT_T0);
    _mm_prefetch (reinterpret_cast<const char*> (allpassRing + ((tankAllpassIndex + k + ahead) & allpassMask)), _MM_HINT_T0);
}
#endif
}
