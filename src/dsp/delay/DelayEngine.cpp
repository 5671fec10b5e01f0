#include "dsp/delay/DelayEngine.h"
#include "dsp/common/DspMath.h"
#include "dsp/delay/DelayTanh.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    constexpr float kMinTimeMs = 1.0f, kMaxTimeMs = 2000.0f;

    // Any value outside 1 .. 2000 ms (or not a number) lands inside it.
    inline float clampTime (float ms) noexcept
    {
        return std::isnan (ms) ? kMaxTimeMs : std::clamp (ms, kMinTimeMs, kMaxTimeMs);
    }

    inline DelayMode modeFor (int value) noexcept
    {
        return value >= 1 && value <= 3 ? static_cast<DelayMode> (value) : DelayMode::digital;
    }


    // Keeps a written-back value out of the denormal range once it has decayed.
}

DelayEngine::DelayEngine (const SharedTable<float, kNumEqBands * kEqBandFields>& feedbackEqBandsRef, const std::atomic<int>& feedbackEqSerialRef)
    : feedbackEqBands (feedbackEqBandsRef), feedbackEqSerial (feedbackEqSerialRef)
{
    static_assert (FeedbackEq::numBands * FeedbackEq::bandFields == 42, "six bands of seven values");
}

void DelayEngine::releaseLines()
{
    std::vector<float>().swap (lineL);
    std::vector<float>().swap (lineR);
    std::vector<float>().swap (pingWeightRing);
}

float DelayEngine::feedbackGainFor (float feedback, float saturationAmount, int delayMode) noexcept
{
    const float f = feedback / 100.0f;
    float g = f * f;
    if (feedback < 99.9f)
    {
        const DelayMode m = modeFor (delayMode);
        const float circuit = m == DelayMode::analog ? 0.85f : m == DelayMode::tape ? 0.6f : 1.0f;
        g = std::min (0.97f, g * (1.0f - 0.25f * saturationAmount) * circuit);
    }
    return g;
}

float DelayEngine::syncedTimeMs (double tempo, int noteDivision) noexcept
{
    if (! (tempo >= 20.0) || ! std::isfinite (tempo))
        tempo = 120.0;
    return clampTime ((float) (60000.0 / tempo * (double) noteDivisionBeats (noteDivision)));
}

void DelayEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const double seconds = 2.5 * (newSampleRate > 0.0 ? newSampleRate : 0.0);
    delayRingLength = (int) seconds + 1;
    lineL.assign ((size_t) delayRingLength, 0.0f);
    lineR.assign ((size_t) delayRingLength, 0.0f);
    pingWeightRing.assign ((size_t) delayRingLength, 0.0f);
    delayRingPos = 0;
    heardRunLength = 0;
    quietWrites = delayRingLength;   // the lines hold silence
    wroteThisSample = false;

    reverse.prepare();
    reverseWindow.prepare (std::max (1024, delayRingLength / 2));
    analog.prepare (newSampleRate);
    tape.prepare (newSampleRate);

    for (auto& v : published.delaySpectrumRing)
        v.store (0.0f, std::memory_order_relaxed);
    spectrumWrite = 0;
    published.delaySpectrumPos.exchange (0);

    settleSmoother (delayTimeSmoother, newSampleRate, 0.08, 350.0f);
    settleSmoother (feedbackSmoother, newSampleRate, 0.02, 0.4f);
    settleSmoother (mixSmoother, newSampleRate, 0.02, 0.5f);
    settleSmoother (saturationSmoother, newSampleRate, 0.02, 0.0f);
    settleSmoother (duckingSmoother, newSampleRate, 0.02, 0.0f);

    chain.prepare (newSampleRate);
    pitchBendPilot.freeAccumulator = 0.0f;
    published.bendDisplay.exchange (0.0f);
    pitch.prepare();
    heardAnalog = analog;
    heardTape = tape;
    shiftersRunning = false;
    shifterWarmUpLeft = 0;

    // Everything is silent now: the first block takes each switch as it
    // stands, with nothing to fade from.
    modeFade.prepare (newSampleRate);
    pingPongRamp.prepare (newSampleRate, false);
    bendRamp.prepare (newSampleRate, false);
    eqRamp.prepare (newSampleRate, true);
    switchesSettled = false;

    eq.reset();
    feedbackEqBands.tryLoadConsistent (eqBands);

    // Derived controls as they stand before the first sample.
    timeMs = delayTimeSmoother.getCurrent();
    feedbackGain = feedbackSmoother.getCurrent();
    mixAmount = -1.0f;
    pingFrom = -1.0f;
    updateMixGains (mixSmoother.getCurrent());
    saturation.set (saturationSmoother.getCurrent());
    duckAmount = duckingSmoother.getCurrent();
    firstSampleOfBlock = true;
    controlsSettled = false;
}

void DelayEngine::beginBlock (const BlockContext& ctx)
{
    const auto& p = ctx.p();
    const bool bypassed = p.on (P::bypassDelay);

    const int modeValue = p.integer (P::delayMode);
    const DelayMode wantedMode = modeFor (modeValue);
    pingPong = p.on (P::pingPong);
    const bool eqOn = ! ctx.delayStageDisabled[(size_t) stageFeedbackEq];
    if (! switchesSettled)
    {
        mode = fromMode = wantedMode;
        pingPongRamp.snap (pingPong);
        eqRamp.snap (eqOn);
    }
    else
    {
        // A circuit change cross-fades from the old circuit to the new; one
        // that comes during a fade waits for it to finish.
        if (wantedMode != mode && ! modeFade.running())
        {
            fromMode = mode;
            mode = wantedMode;
            modeFade.start();
        }
        pingPongRamp.setTarget (pingPong);
        eqRamp.setTarget (eqOn);
    }

    // Delay time: synced to the tempo, or free.
    float timeTarget;
    if (p.on (P::syncMode))
    {
        timeTarget = syncedTimeMs (ctx.tempo, p.integer (P::noteDivision));
        // A recorded time gesture moves the synced time in proportion.
        if (delayTimeGesturePlaying && delayTimeParameterValue > 1.0f)
            timeTarget *= std::clamp (p[P::delayTime] / delayTimeParameterValue, 0.25f, 4.0f);
    }
    else
    {
        timeTarget = p[P::delayTime];
    }
    delayTimeSmoother.setTarget (clampTime (timeTarget));

    feedbackSmoother.setTarget (feedbackGainFor (p[P::feedback], p.fraction (P::saturation), modeValue));
    mixSmoother.setTarget (bypassed ? 0.0f : p.fraction (P::mix));
    saturationSmoother.setTarget (bypassed ? 0.0f : p.fraction (P::saturation));
    duckingSmoother.setTarget (p.fraction (P::ducking));

    chain.setBlock (ctx.delayChainOrder, ctx.delayStageDisabled);
    firstSampleOfBlock = true;
    controlsSettled = false;

    // Pitch-bend pilot.
    pitchBendMix = p.fraction (P::driftStep1);
    PitchBendSettings bend;
    // The PITCH BEND stage's switch on the Delay page turns the bends off as
    // `driftMode` 0 does.
    bend.on = p.integer (P::driftMode) != 0 && ! ctx.delayStageDisabled[(size_t) stagePitchBend];
    bend.pilot = p.fraction (P::driftPilot);
    bend.range = p.fraction (P::driftRange);
    bend.rate = p.fraction (P::driftRate);
    bend.gravity = p[P::driftGravity];
    pitchBendPilot.runBlock (bend, ctx.tempo, ctx.playing, ctx.position, ctx.numSamples, sampleRate);
    published.bendDisplay.store (pitchBendPilot.bendSemitones * 10.0f, std::memory_order_relaxed);
    bendWanted = pitchBendPilot.enabled;
    // A bend that restarts stopped shifters this block: their memory is
    // asked for now, to arrive while the echo runs up to the hop.
    if (shiftersRunning)
        pitch.prefetchRestart (pitchBendPilot.bendSemitones);
    if (! switchesSettled && bendWanted)
    {
        // Straight after preparation the shifters hold silence like the lines:
        // they can be heard at once.
        startShifters();
        shifterWarmUpLeft = 0;
        bendRamp.snap (true);
    }
    switchesSettled = true;

    // Feedback EQ: a table caught mid-write keeps last block's copy.
    feedbackEqBands.tryLoadConsistent (eqBands);
    eq.design (eqBands, sampleRate);
}

void DelayEngine::blockCoefficients (const BlockContext&)
{
    // The circuit and ducking coefficients depend on the rate alone and are
    // set by prepare().
}

void DelayEngine::endBlock (const BlockContext&) {}

void DelayEngine::updateMixGains (float m) noexcept
{
    m = std::clamp (m, 0.0f, 1.0f);
    if (m == mixAmount)
        return;
    mixAmount = m;
    wetGain = std::sqrt (m);
    dryGain = std::sqrt (1.0f - m);
}

void DelayEngine::tick() noexcept
{
    // With every smoother at its target the derived controls stand still:
    // nothing to do until the next block sets new targets.
    if (controlsSettled)
        return;

    timeMs = delayTimeSmoother.next();
    feedbackGain = feedbackSmoother.next();
    updateMixGains (mixSmoother.next());

    // Ping-pong balance: the right side, one repeat later, is lifted by 1 / c.
    const float c = std::clamp (feedbackGain, 0.18f, 0.999f);
    if (c != pingFrom)
    {
        pingFrom = c;
        pingGainL = (1.0f + c) * 0.5f;
        pingGainR = (1.0f + c) / (2.0f * c);
    }

    const float s = saturationSmoother.next();
    if (s != saturation.amount)
        saturation.set (s);
    duckAmount = duckingSmoother.next();

    controlsSettled = ! (delayTimeSmoother.isSmoothing() || feedbackSmoother.isSmoothing() || mixSmoother.isSmoothing()
                         || saturationSmoother.isSmoothing() || duckingSmoother.isSmoothing());
}

void DelayEngine::startShifters() noexcept
{
    shiftersRunning = true;
    shifterWarmUpLeft = shifterWarmUp;
    heardAnalog = analog;
    heardTape = tape;
    pitch.stopShifters();
}

// Both echoes through a circuit: the echo on lanes 0 and 1 through the main
// circuits, the heard echo on lanes 2 and 3 through its own copies. The tape
// modulation moves on once per sample, where the echo goes through it.
Quad DelayEngine::colour (DelayMode m, Quad read, Quad reversed) noexcept
{
    switch (m)
    {
        case DelayMode::analog:  return AnalogCircuit::processBoth (analog, heardAnalog, read);
        case DelayMode::tape:    return TapeCircuit::shapeBoth (tape, heardTape, read);
        case DelayMode::reverse: return reversed;
        case DelayMode::digital: break;
    }
    return read;
}

// Circuit (with a running circuit fade) and feedback chain for both echoes.
Quad DelayEngine::colourAndChain (Quad read, Quad reversed, Frame in, float modeWeight, bool modeFading, bool listen) noexcept
{
    if (listen && (mode == DelayMode::tape || (modeFading && fromMode == DelayMode::tape)))
        tape.advance();

    Quad w = colour (mode, read, reversed);
    if (modeFading)
    {
        const Quad old = colour (fromMode, read, reversed);
        w = old + (w - old) * modeWeight;
    }
    return chain.process (w, in, saturation, duckAmount, listen, firstSampleOfBlock, published.duckGain);
}

Frame DelayEngine::process (Frame x) noexcept
{
    heardRunLength = 0;

    // Lines too short to read from (a rate of 0): the engine declines.
    if (delayRingLength < 4)
        return x;

    // A non-finite input would stay in the lines for good: the engine's paths
    // hear silence in its place (the output still carries it, and the frame's
    // guard replaces it).
    const Frame in { finiteOrZero (x.l), finiteOrZero (x.r) };

    // Silent input over lines silent where they are read (DelaySilence.cpp).
    if (x.l == 0.0f && x.r == 0.0f && silentDue())
    {
        silentSteps (1, false);
        wroteThisSample = true;
        return { 0.0f, 0.0f };
    }

    const int L = delayRingLength;
    const int p = delayRingPos;
    const float t = timeMs;
    const double delaySamples = (double) t / 1000.0 * sampleRate;
    const double readDelay = std::clamp (delaySamples, 1.0, (double) (L - 3));

    // A circuit change plays old and new circuits side by side for the fade.
    const float modeWeight = modeFade.next();
    const bool modeFading = modeWeight < 1.0f;
    const auto uses = [&] (DelayMode m) { return mode == m || (modeFading && fromMode == m); };
    const bool anyLineCircuit = mode != DelayMode::reverse || (modeFading && fromMode != DelayMode::reverse);

    // The shifters hear the echo read ahead by their lag (from the lines as
    // written this sample), through the same circuit and chain, so that what
    // they return lands on time; a delay shorter than the lag comes as early
    // as it allows. REVERSE plays what was just written and cannot be read
    // ahead. While the ahead read stays clear of the sample written now, both
    // echoes go through the circuits and the chain side by side; otherwise
    // (and on the sample the shifters start, whose heard circuits begin as
    // copies of the main ones after it) the heard echo follows the write.
    const double aheadDelay = std::clamp (delaySamples - (double) shifterLag, 1.0, (double) (L - 3));
    const bool together = shiftersRunning && ! (anyLineCircuit && (int) aheadDelay < 2);

    // 1-2. Read.
    Frame reversed, read, ahead;
    if (uses (DelayMode::reverse))
    {
        const float speed = std::clamp ((float) (1.0 + (double) (lastDelayMs - t) / 1000.0 * sampleRate), 0.1f, 6.0f);
        reversed = reverse.process (lineL, lineR, L, p, delaySamples, speed, reverseWindow);
    }
    if (anyLineCircuit)
    {
        read = readLines (readDelay, p);
        if (together)
            ahead = readLines (aheadDelay, p);
    }
    lastDelayMs = t;
    const Quad reversedBoth = Quad::of (reversed.l, reversed.r, reversed.l, reversed.r);

    // 3-4. Colour and the feedback chain.
    Frame w, h;
    if (together)
    {
        const Quad out = colourAndChain (Quad::of (read.l, read.r, ahead.l, ahead.r), reversedBoth, in, modeWeight, modeFading, true);
        out.get (w.l, w.r, h.l, h.r);
    }
    else
    {
        // The heard lanes carry nothing: their circuit states stay as they were.
        const AnalogCircuit heardAnalogKept = heardAnalog;
        const TapeCircuit heardTapeKept = heardTape;
        const Quad out = colourAndChain (Quad::of (read.l, read.r, 0.0f, 0.0f), reversedBoth, in, modeWeight, modeFading, true);
        w = { out.lane (0), out.lane (1) };
        heardAnalog = heardAnalogKept;
        heardTape = heardTapeKept;
    }
    firstSampleOfBlock = false;

    // 5. Write-back: straight, or crossed with the input entering the left
    // line; a ping-pong switch blends the two over the fade.
    const float G = feedbackGain;
    const float ping = pingPongRamp.next();
    float straightL, straightR, crossedL, crossedR;
    tanhApprox (Quad::of (G * w.l + in.l, G * w.r + in.r, G * w.r + (in.l + in.r) * 0.5f, G * w.l))
        .get (straightL, straightR, crossedL, crossedR);
    float writeL = 0.0f, writeR = 0.0f;
    if (ping < 1.0f)
    {
        writeL = straightL;
        writeR = straightR;
    }
    if (ping > 0.0f)
    {
        writeL = blend (writeL, crossedL, ping);
        writeR = blend (writeR, crossedR, ping);
    }
    lineL[(size_t) p] = flushTiny (writeL);
    lineR[(size_t) p] = flushTiny (writeR);
    pingWeightRing[(size_t) p] = ping;
    countWrite (writeL, writeR);
    wroteThisSample = true;

    // 6. Pitch stage. Pitch bend comes on once the shifters hold a full
    // history, and fades in and out.
    if (bendWanted && ! shiftersRunning)
        startShifters();
    const bool bendHeard = bendWanted && shifterWarmUpLeft == 0;

    Frame e = w;
    if (shiftersRunning)
    {
        if (! together)
        {
            if (anyLineCircuit)
                ahead = readLines (aheadDelay, p);
            const AnalogCircuit analogKept = analog;
            const TapeCircuit tapeKept = tape;
            const Quad out = colourAndChain (Quad::of (0.0f, 0.0f, ahead.l, ahead.r), reversedBoth, in, modeWeight, modeFading, false);
            h = { out.lane (2), out.lane (3) };
            analog = analogKept;
            tape = tapeKept;
        }

        const Frame bent = pitch.process (h, true, pitchBendPilot.bendSemitones, pitchBendMix);
        if (shifterWarmUpLeft > 0)
            --shifterWarmUpLeft;

        bendRamp.setTarget (bendHeard);
        const float b = bendRamp.next();
        e = { blend (w.l, bent.l, b), blend (w.r, bent.r, b) };
        if (! bendWanted && b <= 0.0f)
            shiftersRunning = false;
    }
    else
    {
        pitch.process (w, false, pitchBendPilot.bendSemitones, pitchBendMix);   // the applied bend glides on
        bendRamp.snap (false);
    }

    // 7. Spectrum display.
    published.delaySpectrumRing[(size_t) spectrumWrite].store ((e.l + e.r) * 0.5f, std::memory_order_relaxed);
    spectrumWrite = (spectrumWrite + 1) & (spectrumSize - 1);
    published.delaySpectrumPos.store (spectrumWrite, std::memory_order_relaxed);

    // 8. EQ. Its filters run even while its stage is switched off, so that
    // switching it back on fades in a filter already in step with the echo.
    {
        const Frame filtered = eq.process (e);
        const float k = eqRamp.next();
        e = { blend (e.l, filtered.l, k), blend (e.r, filtered.r, k) };
    }

    // 9. Output. The ping-pong balance follows how the echo now playing was
    // written.
    e.l *= wetGain;
    e.r *= wetGain;
    int age = p - (int) std::lround (readDelay);
    if (age < 0)
        age += L;
    const float pingHeard = pingWeightRing[(size_t) age];
    if (pingHeard > 0.0f)
    {
        e.l *= blend (1.0f, pingGainL, pingHeard);
        e.r *= blend (1.0f, pingGainR, pingHeard);
    }
    blockPeak = std::max (blockPeak, std::max (std::abs (e.l), std::abs (e.r)));

    return { x.l * dryGain + e.l, x.r * dryGain + e.r };
}
}
