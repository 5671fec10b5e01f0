#pragma once

#include "dsp/BlockContext.h"

#include <array>
#include <cstddef>
#include <atomic>

namespace lm
{
// What the key detector publishes for the Harmonic page. The page starts an
// analysis by writing the result fields and then setting keyDetectRunning; the
// detector writes detectedScale and detectConfidence before detectedKey, so a
// detectedKey of 0 or more means the whole result is there.
struct KeyDetectState
{
    std::atomic<bool> keyDetectRunning { false };
    std::atomic<int> detectedKey { -1 };      // HarmKey 0..11, -1 while there is none
    std::atomic<int> detectedScale { -1 };    // 0 MAJOR, 1 MINOR, -1 while there is none
    std::atomic<float> detectConfidence { 0.0f };
    std::atomic<float> detectInputLevel { 0.0f };   // progress 0..1
    std::atomic<bool> detectNoClearKey { false };

    // The page's start: clears the result, then raises the request.
    void start() noexcept;
};

// Listens to the input while a key analysis runs and publishes a key, a scale
// and a confidence. 48 semitone band-passes (C2 to B5) collect energies that
// fold into a pitch-class profile, correlated with the major and minor key
// profiles in all 24 keys.
class KeyDetector
{
public:
    static constexpr int kNumBands = 48;
    static constexpr int kChunkSize = 512;

    void prepare (double sampleRate);

    // True while the frame must call analyse(): an analysis is requested, or
    // one was cancelled and its armed state still has to be dropped.
    bool isRunning() const noexcept
    {
        return keyDetectState.keyDetectRunning.load (std::memory_order_relaxed) || armed;
    }

    // One block of the host input (ctx.inputLeft, and ctx.inputRight or null on a mono bus).
    void analyse (const BlockContext& ctx) noexcept;

    KeyDetectState keyDetectState;

    // Result of one evaluation of a pitch-class profile (exposed for tests).
    struct Evaluation
    {
        bool decided = false;
        int key = -1, mode = -1;
        double best = -2.0, second = -2.0;
        float confidence = 0.0f;
    };
    static Evaluation evaluateProfile (const std::array<double, 12>& chroma) noexcept;

    double getAnalysisRate() const noexcept { return analysisRate; }
    int getCounted() const noexcept { return counted; }
    int getShortWindow() const noexcept { return shortWindow; }
    int getLongWindow() const noexcept { return longWindow; }

private:
    void clearAnalysis() noexcept;
    void filterChunk (const float* x, int n) noexcept;
    void evaluate() noexcept;
    void finish() noexcept;

    struct Band
    {
        double b0 = 0.0, a1 = 0.0, a2 = 0.0;
        double z1 = 0.0, z2 = 0.0;
        double energy = 0.0;
    };
    std::array<Band, kNumBands> bands {};
    std::array<float, kChunkSize> chunk {};

    double analysisRate = 44100.0;
    int counted = 0;
    int shortWindow = (int) (2.5 * 44100.0);
    int longWindow = (int) (20.0 * 44100.0);
    int nextEvaluation = 0;
    int lastKey = -1, lastMode = -1;
    int agreement = 0;
    bool armed = false;
};
}
