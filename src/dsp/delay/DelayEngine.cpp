#include "dsp/delay/DelayEngine.h"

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

    inline float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }

    // Keeps a written-back value out of the denormal range once it has decayed.
    inline float flushTiny (float x) noexcept { return std::abs (x) < 1.0e-20f ? 0.0f : x; }
}

DelayEngine::DelayEngine (const SharedTable<float, 42>& feedbackEqBandsRef, const std::atomic<int>& feedbackEqSerialRef)
    : feedbackEqBands (feedbackEqBandsRef), feedbackEqSerial (feedbackEqSerialRef)
{
    static_assert (FeedbackEq::numBands * FeedbackEq::bandFields == 42, "six bands of seven values");
}

void DelayEngine::releaseLines()
{
    std::vector<float>().swap (lineL);
    std::vector<float>().swap (lineR);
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
    delayRingPos = 0;

    reverse.prepare();
    analog.prepare (newSampleRate);
    tape.prepare (newSampleRate);

    for (auto& v : delaySpectrumRing)
        v.store (0.0f, std::memory_order_relaxed);
    spectrumWrite = 0;
    delaySpectrumPos.exchange (0);

    settleSmoother (delayTimeSmoother, newSampleRate, 0.08, 350.0f);
    settleSmoother (feedbackSmoother, newSampleRate, 0.02, 0.4f);
    settleSmoother (mixSmoother, newSampleRate, 0.02, 0.5f);
    settleSmoother (saturationSmoother, newSampleRate, 0.02, 0.0f);
    settleSmoother (duckingSmoother, newSampleRate, 0.02, 0.0f);

    chain.prepare (newSampleRate);
    pitchBendPilot.freeAccumulator = 0.0f;
    bendDisplay.exchange (0.0f);
    pitch.prepare();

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
}

void DelayEngine::beginBlock (const BlockContext& ctx)
{
    const auto& p = ctx.p();
    const bool bypassed = p.on (P::bypassDelay);

    const int modeValue = p.integer (P::delayMode);
    mode = modeFor (modeValue);
    pingPong = p.on (P::pingPong);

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

    // Pitch-bend pilot.
    pitchBendMix = p.fraction (P::driftStep1);
    PitchBendSettings bend;
    bend.on = p.integer (P::driftMode) != 0;
    bend.pilot = p.fraction (P::driftPilot);
    bend.range = p.fraction (P::driftRange);
    bend.rate = p.fraction (P::driftRate);
    bend.gravity = p[P::driftGravity];
    pitchBendPilot.runBlock (bend, ctx.tempo, ctx.playing, ctx.position, ctx.numSamples, sampleRate);
    bendDisplay.store (pitchBendPilot.bendSemitones * 10.0f, std::memory_order_relaxed);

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
}

Frame DelayEngine::readLines (double d) const noexcept
{
    const int L = delayRingLength;
    const int D = (int) d;
    const float fr = (float) (d - (double) D);

    int ib = delayRingPos - D;   // D is at most L − 3, so one wrap is enough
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

Frame DelayEngine::process (Frame x) noexcept
{
    // Lines too short to read from (a rate of 0): the engine declines.
    if (delayRingLength < 4)
        return x;

    // A non-finite input would stay in the lines for good: the engine's paths
    // hear silence in its place (the output still carries it, and the frame's
    // guard replaces it).
    const Frame in { finiteOrZero (x.l), finiteOrZero (x.r) };

    const int L = delayRingLength;
    const int p = delayRingPos;
    const float t = timeMs;
    const double delaySamples = (double) t / 1000.0 * sampleRate;

    // 1-2. Read and colour.
    Frame w;
    if (mode == DelayMode::reverse)
    {
        const float speed = std::clamp ((float) (1.0 + (double) (lastDelayMs - t) / 1000.0 * sampleRate), 0.1f, 6.0f);
        w = reverse.process (lineL, lineR, L, p, delaySamples, speed);
    }
    else
    {
        w = readLines (std::clamp (delaySamples, 1.0, (double) (L - 3)));
        if (mode == DelayMode::analog)
            w = analog.process (w);
        else if (mode == DelayMode::tape)
            w = tape.process (w);
    }
    lastDelayMs = t;

    // 4. The feedback chain.
    w = chain.process (w, in, saturation, duckAmount, firstSampleOfBlock, duckGain);
    firstSampleOfBlock = false;

    // 5. Write-back: straight, or crossed with the input entering the left line.
    const float G = feedbackGain;
    if (pingPong)
    {
        lineL[(size_t) p] = flushTiny (std::tanh (G * w.r + (in.l + in.r) * 0.5f));
        lineR[(size_t) p] = flushTiny (std::tanh (G * w.l));
    }
    else
    {
        lineL[(size_t) p] = flushTiny (std::tanh (G * w.l + in.l));
        lineR[(size_t) p] = flushTiny (std::tanh (G * w.r + in.r));
    }

    // 6. Pitch stage on the heard echo.
    Frame e = pitch.process (w, pitchBendPilot.enabled, pitchBendPilot.bendSemitones, pitchBendMix);

    // 7. Spectrum display.
    delaySpectrumRing[(size_t) spectrumWrite].store ((e.l + e.r) * 0.5f, std::memory_order_relaxed);
    spectrumWrite = (spectrumWrite + 1) & (spectrumSize - 1);
    delaySpectrumPos.store (spectrumWrite, std::memory_order_relaxed);

    // 8. EQ.
    e = eq.process (e);

    // 9. Output.
    e.l *= wetGain;
    e.r *= wetGain;
    if (pingPong)
    {
        e.l *= pingGainL;
        e.r *= pingGainR;
    }
    blockPeak = std::max (blockPeak, std::max (std::abs (e.l), std::abs (e.r)));

    return { x.l * dryGain + e.l, x.r * dryGain + e.r };
}
}
