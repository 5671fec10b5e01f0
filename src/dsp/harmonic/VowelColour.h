#pragma once

#include "dsp/common/Frame.h"

#include <array>
#include <cstddef>

namespace lm
{
// The automatic path that moves the vowel pad point: once per block.
class VowelMotion
{
public:
    struct Settings
    {
        int shape = 0;          // HarmVowelMotion: 0 OFF, 1 CIRCLE, 2 SWEEP, 3 FIGURE 8, 4 RANDOM
        float rate = 0.5f;      // 0..1
        float width = 0.4f;     // 0..1 (full path width)
        float height = 0.7f;    // 0..1
        float angleDegrees = 0.0f;
        float spin = 0.0f;      // 0..1
        float padX = 0.5f, padY = 0.0f;
    };

    struct Point
    {
        float x = 0.5f, y = 0.0f;   // the pad point after motion, 0..1 each
        float rotation = 0.0f;      // radians, angle plus accumulated spin
        float phase = 0.0f;         // path phase 0..1
    };

    // Advances the path by one block of `numSamples` and returns the moved point.
    // `restart` puts the path back to phase 0 with no spin first.
    Point advance (const Settings& s, int numSamples, double sampleRate, bool restart) noexcept;

    double phase() const noexcept { return harmMotionPhase; }
    double spin() const noexcept { return harmMotionSpin; }

private:
    double harmMotionPhase = 0.0;   // radians, unbounded until a restart
    double harmMotionSpin = 0.0;
};

// Three formant band-passes per channel morphing across AH, EE, OH, OO, UH,
// blended in by the pad's depth and the vowel mix.
class VowelFilter
{
public:
    // Per block: the point to glide toward, the vowel mix (0..1) and the host rate.
    void setBlockTargets (float x, float y, float mix, double sampleRate) noexcept;

    Frame process (Frame sig) noexcept;

    // process() over a stretch in place: the band designs of all its samples
    // first (they do not depend on the signal), then the bands along the stretch.
    static constexpr int kMaxRun = 64;
    void processRun (float* left, float* right, int numSamples) noexcept;

    float smoothedX() const noexcept { return padX; }
    float smoothedY() const noexcept { return padY; }
    float smoothedMix() const noexcept { return mixNow; }
    float wobblePhase() const noexcept { return wobble; }

    // The three formant centres of each channel as the last sample used them.
    const std::array<float, 6>& lastCentres() const noexcept { return centres; }

    // Interpolated table value for a pad x (AH at 0, EE 0.25, OH 0.5, OO 0.75, UH 1).
    static float interpolate (const std::array<float, 5>& table, float x) noexcept;

private:
    // The six formant band-passes (F1, F2, F3 left, then F1, F2, F3 right) as
    // one lane each of a few arrays, padded to eight lanes, so that their design
    // (after the sines and cosines) and their run are loops the compiler turns
    // into vector code. Every lane does the same float operations in the same
    // order as one band on its own would. The two padding lanes stay silent.
    static constexpr size_t kBandLanes = 8;
    using Lanes = std::array<float, kBandLanes>;

    // One sample's design: the pad smoothing, then (unless the vowel is out, in
    // which case it returns false) the band coefficients and the blend.
    struct Design
    {
        alignas (32) Lanes b0, a1, a2;
        float g2, g3, depth, mix;
    };
    bool designFront (Design& d) noexcept;
    bool design (Design& d) noexcept;
#if defined(__SSE2__)
    void processRunWide (float* left, float* right, int numSamples) noexcept;
    // The bands along a stretch with their states held in registers of type V
    // (__m128 or __m256: the eight lanes as two registers or one).
    // `blend` turns a sample's band outputs into its frame: (bands, t, left, right).
    template <typename V, typename Blend>
    void runBandsAlong (float* left, float* right, const Design* designs, const bool* active, int numSamples, Blend blend) noexcept;
#endif
    Frame runBands (Frame sig, const Design& d) noexcept;
    alignas (32) Lanes bandSin {}, bandCos {}, bandQ { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    alignas (32) Lanes in1 {}, in2 {}, out1 {}, out2 {};
    alignas (16) Lanes bandIn {}, bandOut {};

    float padX = 0.5f, padY = 0.0f, mixNow = 1.0f;
    float targetX = 0.5f, targetY = 0.0f, targetMix = 1.0f;
    float wobble = 0.0f;   // cycles 0..1
    float sr = 44100.0f;
    float wobbleStep = 0.0f;
    float maxCentre = 18000.0f;
    bool wide = false;         // the processor has AVX2

    std::array<float, 6> centres {};
};
}
