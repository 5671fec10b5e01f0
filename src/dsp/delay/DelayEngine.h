#pragma once

#include "dsp/common/EngineRun.h"
#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"
#include "dsp/common/LinearSmoother.h"
#include "dsp/common/SharedTable.h"
#include "dsp/delay/DelayCircuits.h"
#include "dsp/delay/DelayPublished.h"
#include "dsp/delay/DelayTypes.h"
#include "dsp/delay/FeedbackChain.h"
#include "dsp/delay/FeedbackEq.h"
#include "dsp/delay/NoteDivisions.h"
#include "dsp/delay/PitchBend.h"
#include "dsp/delay/SwitchRamp.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lm
{
// The DELAY engine: a stereo echo on two 2.5-second lines, free or synced to
// the host tempo, coloured by one of four circuits, with a user-ordered chain
// of saturation and ducking before the write-back (straight or ping-pong),
// then optional pitch bends and a six-band EQ on the heard echo, mixed with
// the input at equal power.
class DelayEngine
{
public:
    static constexpr int spectrumSize = DelayPublished::spectrumSize;

    // The pitch shifters hand back what they are fed this many samples later;
    // while pitch bend is on the heard echo is read this much earlier so that
    // it still lands on time.
    static constexpr int shifterLag = PVShifter::frameSize;

    // Samples the shifters are fed after pitch bend comes on before their
    // output is heard: the lag, plus the frames that overlap its first sample.
    static constexpr int shifterWarmUp = 2 * PVShifter::frameSize + PVShifter::hopSize;

    DelayEngine (const SharedTable<float, kNumEqBands * kEqBandFields>& feedbackEqBandsRef, const std::atomic<int>& feedbackEqSerialRef);

    // The two lines; a non-zero length marks the processor as prepared.
    void releaseLines();
    bool isPrepared() const noexcept { return delayRingLength > 0 && ! lineL.empty() && ! lineR.empty(); }

    // The shared line position moves on every sample of a processed block.
    void advanceRing() noexcept
    {
        heardRunLength = 0;
        if (! wroteThisSample)
            quietWrites = 0;   // the line keeps what it held here before
        wroteThisSample = false;
        stepRing();
    }

    void prepare (double sampleRate);
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);
    void tick() noexcept;
    Frame process (Frame in) noexcept;

    // Ticks, processes and moves the line position over a stretch of samples
    // in place (the chain's steady path), giving the very samples that
    // tick(), process(), the output guard and advanceRing() per sample give.
    // While bypassed only the controls and the line position move.
    void processRun (float* left, float* right, int numSamples) noexcept;
    void idleRun (int numSamples) noexcept
    {
        heardRunLength = 0;
        quietWrites = 0;
        for (int i = 0; i < numSamples; ++i)
        {
            tick();
            stepRing();
        }
    }
    void endBlock (const BlockContext& ctx);

    // Whether the `delayTime` gesture is playing this block, and the
    // parameter's own value: a playing time gesture scales the synced time by
    // gesture / parameter. Set by the processor before each block.
    void setDelayTimeGesture (bool playing, float parameterValue) noexcept
    {
        delayTimeGesturePlaying = playing;
        delayTimeParameterValue = parameterValue;
    }

    // Makes the pitch-bend pilot's random draws repeatable.
    void setRandomSeedForTests (int64_t seed) noexcept { pitchBendPilot.random.setSeed (seed); }

    // The feedback gain the feedback law gives for `feedback` (0..100),
    // `saturation` (0..1) and a circuit.
    static float feedbackGainFor (float feedback, float saturation, int delayMode) noexcept;

    // The synced delay time in ms before any gesture scaling, clamped to 1..2000.
    static float syncedTimeMs (double tempo, int noteDivision) noexcept;

    float blockPeak = 0.0f;

    const SharedTable<float, kNumEqBands * kEqBandFields>& feedbackEqBands;
    const std::atomic<int>& feedbackEqSerial;   // the Delay page's change counter; the engine never reads it

    std::vector<float> lineL, lineR;   // the delay lines, one per channel
    // Beside each line sample, how far into ping-pong it was written (0 straight,
    // 1 crossed): the ping-pong balance follows the echo that is playing, not
    // the switch, so content written before a change keeps its level.
    std::vector<float> pingWeightRing;
    int delayRingLength = 0;
    int delayRingPos = 0;

    // Published for the Delay page.
    DelayPublished published;

    // Engine state, open for inspection by tests.
    float lastDelayMs = 0.0f;
    AnalogCircuit analog;
    TapeCircuit tape;
    ReverseVoices reverse;
    ReverseWindow reverseWindow;   // the voices' window values, kept
    FeedbackChain chain;
    PitchBendPilot pitchBendPilot;
    float pitchBendMix = 0.408f;
    PitchStage pitch;
    FeedbackEq eq;

    // The heard echo's own circuits while the shifters run: it is read ahead
    // of the feedback path by the shifters' lag, so it needs its own filter
    // and modulation states (started as copies, they then run in step).
    AnalogCircuit heardAnalog;
    TapeCircuit heardTape;
    bool shiftersRunning = false;   // the heard echo is being fed to the shifters
    int shifterWarmUpLeft = 0;

    // Cross-fades of the switches (weights of the new setting).
    SwitchFade modeFade;            // from `fromMode` to `mode`
    SwitchRamp pingPongRamp;        // write-back: straight (0) to crossed (1)
    SwitchRamp bendRamp;            // heard echo: unbent (0) to through the pitch stage (1)
    SwitchRamp eqRamp;              // heard echo: without (0) or with (1) the EQ

    LinearSmoother delayTimeSmoother { 350.0f }, feedbackSmoother { 0.4f }, mixSmoother { 0.5f },
        saturationSmoother { 0.0f }, duckingSmoother { 0.0f };

private:
    // This sample's derived controls, as tick() leaves them.
    struct SampleControls
    {
        float timeMs, feedbackGain, wetGain, dryGain, pingGainL, pingGainR;
        SaturationControls saturation;
        float duckAmount;
    };
    SampleControls currentControls() const noexcept
    {
        return { timeMs, feedbackGain, wetGain, dryGain, pingGainL, pingGainR, saturation, duckAmount };
    }
    void useControls (const SampleControls& c) noexcept
    {
        timeMs = c.timeMs;
        feedbackGain = c.feedbackGain;
        wetGain = c.wetGain;
        dryGain = c.dryGain;
        pingGainL = c.pingGainL;
        pingGainR = c.pingGainR;
        saturation = c.saturation;
        duckAmount = c.duckAmount;
    }

    // Below this size a line sample counts as silent (-120 dB).
    static constexpr float quietLevel = 1.0e-6f;
    // Silent line samples the heard echo must have read for every later
    // stage to hold only silence: the shifters' history, the frames in
    // flight and their output queue.
    static constexpr int quietSettle = shifterWarmUp;

    // Consecutive writes to the lines, up to the last, below quietLevel.
    int quietWrites = 0;
    bool wroteThisSample = false;
    void countWrite (float writeL, float writeR) noexcept
    {
        const bool quiet = std::abs (writeL) < quietLevel && std::abs (writeR) < quietLevel;
        quietWrites = quiet ? std::min (quietWrites + 1, 1 << 30) : 0;
    }

    // A stretch of silent input over lines that hold only silence where they
    // are read (DelaySilence.cpp): the echo, the shifters and the EQ are
    // silent, so only the lines' writes, the ducker and the switches' ramps
    // move. Returns the samples taken (0 where the stretch does not qualify).
    // process() takes the same silent step sample by sample, so that both
    // paths give the same bits.
    int silentRun (float* left, float* right, int numSamples) noexcept;
    bool silentDue() const noexcept;                      // all but the input's silence
    void silentSteps (int numSamples, bool stepLast) noexcept;
    // Leading samples of a stretch on which no silent step can come.
    int samplesBeforeSilence (const float* left, const float* right, int numSamples) const noexcept;

    // The stretch path (DelayRun.cpp).
    bool runsInStages() const noexcept;
    int runChunk (float* left, float* right, int numSamples) noexcept;
    // `steady`: every sample of the run has the same controls.
    int runStages (const SampleControls* controls, bool steady, float* left, float* right, int maxSamples) noexcept;
    void plainSample (float& left, float& right) noexcept;

    Frame readLines (double delaySamples, int writePos) const noexcept;

    void stepRing() noexcept
    {
        if (++delayRingPos >= delayRingLength)
            delayRingPos = 0;
    }

    // The heard echo after the chain, kept for one shifter lag. With the
    // plain circuit and only saturation acting, the echo of a sample is the
    // heard echo of `shifterLag` samples before, bit for bit (the same line
    // samples through the same operations), as long as the time and the
    // saturation have stood still since: the stretch path then takes it from
    // here instead of working it out again. Anything else restarts the count.
    struct HeardKey
    {
        float timeMs;
        SaturationControls saturation;
        int saturations;
    };
    static bool sameKey (const HeardKey& k, float timeMs, const SaturationControls& s, int saturations) noexcept;
    float heardRing[shifterLag][2] {};
    int heardRingPos = 0;
    int heardRunLength = 0;   // samples in a row stored here under `heardKey`
    HeardKey heardKey {};
    Quad colour (DelayMode m, Quad read, Quad reversed) noexcept;
    Quad colourAndChain (Quad read, Quad reversed, Frame in, float modeWeight, bool modeFading, bool listen) noexcept;
    void startShifters() noexcept;
    void updateMixGains (float m) noexcept;

    double sampleRate = 44100.0;

    // Per block.
    DelayMode mode = DelayMode::digital;
    DelayMode fromMode = DelayMode::digital;
    bool pingPong = false;
    bool bendWanted = false;        // pitch bend on and its stage enabled
    bool switchesSettled = false;   // false after preparation: the first block takes every switch as it stands
    bool firstSampleOfBlock = true;
    bool delayTimeGesturePlaying = false;
    float delayTimeParameterValue = 0.0f;
    FeedbackEq::BandTable eqBands {};

    // Per sample, derived by tick().
    float timeMs = 350.0f;
    float feedbackGain = 0.4f;
    float mixAmount = -1.0f;
    float wetGain = 0.0f, dryGain = 1.0f;
    float pingGainL = 1.0f, pingGainR = 1.0f;
    float pingFrom = -1.0f;
    SaturationControls saturation;
    float duckAmount = 0.0f;
    bool controlsSettled = false;   // every smoother at its target since the last tick: tick() has nothing to do

    int spectrumWrite = 0;
};

// Both lines at a delay of `d` samples before `writePos`, cubic between samples.
inline Frame DelayEngine::readLines (double d, int writePos) const noexcept
{
    const int L = delayRingLength;
    const int D = (int) d;
    const float fr = (float) (d - (double) D);

    int ib = writePos - D;   // D is at most L − 3, so one wrap is enough
    if (ib < 0)
        ib += L;
    const int ia = ib + 1 < L ? ib + 1 : 0;
    const int ic = ib >= 1 ? ib - 1 : ib - 1 + L;
    const int ie = ib >= 2 ? ib - 2 : ib - 2 + L;

    const auto interpolate = [fr] (const float* ring, int a_, int b_, int c_, int e_)
    {
        const float a = ring[a_], b = ring[b_], c = ring[c_], e = ring[e_];
        return b + fr * (0.5f * (c - a) + fr * ((a + 2.0f * c - 2.5f * b - 0.5f * e) + fr * (0.5f * (e - a) + 1.5f * (b - c))));
    };

    return { interpolate (lineL.data(), ia, ib, ic, ie), interpolate (lineR.data(), ia, ib, ic, ie) };
}
}
