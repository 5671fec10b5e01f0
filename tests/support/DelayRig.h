/*
 * Feeds a delay engine frame by frame and supplies test signals and measures for its output. The
 * rig's constructor prepares the engine and a plain snapshot; a test then changes the public
 * fields and calls run, which renders through runInto. Every block builds its context anew from
 * those fields, so a change made between runs counts from the next block. The engine and the
 * position carry over, so a second run continues the first.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/EngineTypes.h"
#include "dsp/delay/DelayEngine.h"
#include "support/EngineHarness.h"

#include <cmath>
#include <memory>
#include <vector>

namespace P = lm::P;

// The DELAY engine's test rig and the signal helpers its tests share.
namespace delaytest
{
// One DELAY engine alone, driven in the frame's order of calls, with the
// chain order, stage flags and transport under the test's control.
struct DelayRig
{
    explicit DelayRig (double rate = 48000.0) : sampleRate (rate)
    {
        engine = std::make_unique<lm::DelayEngine> (bands, serial);
        engine->setRandomSeedForTests (7);
        engine->prepare (sampleRate);

        snap = lmtest::defaultSnapshot();
        snap[P::syncMode] = 0.0f;
        snap[P::driftMode] = 0.0f;   // no pitch stage unless a test asks for it
        snap[P::mix] = 100.0f;       // the echo alone
        snap[P::feedback] = 0.0f;
        snap[P::delayTime] = 100.0f;
    }

    // Renders stereo input in blocks; `runEngine` false leaves the engine
    // bypassed (the frame still ticks it and moves the line position).
    std::vector<lm::Frame> run (const std::vector<lm::Frame>& in, int blockSize = 256, bool runEngine = true)
    {
        std::vector<lm::Frame> out (in.size());
        runInto (in, out, blockSize, runEngine);
        return out;
    }

    // The same into a buffer of the input's size, allocating nothing.
    void runInto (const std::vector<lm::Frame>& in, std::vector<lm::Frame>& out, int blockSize = 256,
                  bool runEngine = true)
    {
        size_t done = 0;
        // The body runs at least once, so empty input still gets beginBlock and endBlock, with n =
        // 0. 600 frames in blocks of 256 give 256, 256 and 88. blockSize has to be positive, or
        // done never advances.
        do
        {
            const int n = (int) std::min<size_t> ((size_t) blockSize, in.size() - done);
            lm::BlockContext ctx = lmtest::makeContext (snap, sampleRate, n, tempo, playing, position);
            ctx.delayChainOrder = order;
            ctx.delayStageDisabled = disabled;

            engine->beginBlock (ctx);
            engine->blockPeak = 0.0f;
            if (n > 0)
            {
                engine->blockCoefficients (ctx);
                for (int i = 0; i < n; ++i)
                {
                    engine->tick();
                    const lm::Frame x = in[done + (size_t) i];
                    out[done + (size_t) i] = runEngine ? engine->process (x) : x;
                    engine->advanceRing();
                }
            }
            engine->endBlock (ctx);
            done += (size_t) n;
            // Counted in beats: 24000 frames at 48 kHz and tempo 120 add 0.5 * 120 / 60 = 1. It
            // moves even while playing is false.
            position += (double) n / sampleRate * tempo / 60.0;
        } while (done < in.size());
    }

    std::vector<lm::Frame> silence (double seconds) { return run (frames ((int) (seconds * sampleRate))); }

    static std::vector<lm::Frame> frames (int n) { return std::vector<lm::Frame> ((size_t) n); }

    // Rounds to the nearest sample: 0.1 ms at 44100 Hz is 4.41, which gives 4.
    int samples (double ms) const { return (int) std::lround (ms / 1000.0 * sampleRate); }

    // The engine is built from bands and serial, so they stay declared before it and are destroyed
    // after it.
    lm::SharedTable<float, 42> bands { lm::defaultFeedbackEqBands() };
    std::atomic<int> serial { 0 };
    std::unique_ptr<lm::DelayEngine> engine;
    lm::ParamSnapshot snap;
    double sampleRate;
    std::array<int, 6> order { 0, 2, 3, 5, 1, 4 };
    std::array<bool, 6> disabled {};
    double tempo = 120.0;
    bool playing = false;
    double position = 0.0;
};

// The strict comparison keeps the first of equal peaks. Empty or silent input also gives 0, the
// same answer as a peak on the first frame.
inline size_t argmaxAbs (const std::vector<lm::Frame>& v, bool right = false)
{
    size_t best = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (std::abs (right ? v[i].r : v[i].l) > std::abs (right ? v[best].r : v[best].l))
            best = i;
    return best;
}

inline float peakAbs (const std::vector<lm::Frame>& v, size_t from, size_t to, bool right = false)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min (to, v.size()); ++i)
        m = std::max (m, std::abs (right ? v[i].r : v[i].l));
    return m;
}

// Measures the left channel only. Unlike peakAbs it does not clamp the range: to must be greater
// than from and no more than v.size().
inline float rms (const std::vector<lm::Frame>& v, size_t from, size_t to)
{
    double s = 0.0;
    for (size_t i = from; i < to; ++i)
        s += (double) v[i].l * v[i].l;
    return (float) std::sqrt (s / (double) (to - from));
}

// at has to lie within 0..n-1, since the write is unchecked.
inline std::vector<lm::Frame> impulseFrames (int n, int at, float height)
{
    std::vector<lm::Frame> v ((size_t) n);
    v[(size_t) at] = { height, height };
    return v;
}

inline std::vector<lm::Frame> sineFrames (int n, double hz, double rate, float amplitude)
{
    std::vector<lm::Frame> v ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const auto s = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        v[(size_t) i] = { s, s };
    }
    return v;
}
}
