/*
 * Runs an audio block through five effect engines in series and then an output stage, writing the
 * result back into the channel buffers. Each block first readies the engines and sets the target
 * of every bypass fade; those fades then decide between a loop that hands whole stretches to each
 * engine and one that goes sample by sample and blends. Fades and engine state carry over between
 * blocks, so the order of calls matters: prepare, then for each block holdBypass and, unless it
 * returns true, process.
 */
#include "dsp/EngineChain.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    // Indexed by EngineId, as engineActive is: process() reads entry e to set fade e, so both have
    // to keep the same order.
    constexpr int kBypassParam[numEngines] = { P::bypassDelay, P::bypassDiffusion, P::bypassTexture, P::bypassHarmonic,
                                      P::bypassMood };

}

EngineChain::EngineChain (const SharedInputs& s)
    : delay (s.feedbackEqBands, s.feedbackEqSerial),
      harmonic (s.harmNoteMask, s.textureSamples),
      mood (s.chopUserSeed, s.chopSweeps, s.chopGrains)
{
}

Frame EngineChain::guardOutput (Frame y, Frame x) noexcept
{
    return guardEngineOutput (y, x);
}

void EngineChain::prepare (double sampleRate)
{
    keyDetector.prepare (sampleRate);
    delay.prepare (sampleRate);
    diffusion.prepare (sampleRate);
    mood.prepare (sampleRate);
    harmonic.prepare (sampleRate);
    texture.prepare (sampleRate);
    output.prepare (sampleRate);

    // At 48 kHz the ramp is 0.02 × 48000 = 960 samples. The snap lets the first block start in its
    // bypass state instead of fading into it.
    for (auto& fade : engineActive)
    {
        fade.reset (sampleRate, kBypassFadeSeconds);
        fade.snapToNextTarget();
    }
    pluginActive.reset (sampleRate, kBypassFadeSeconds);
    pluginActive.snapToNextTarget();
}

bool EngineChain::holdBypass (bool bypassed) noexcept
{
    pluginActive.setTarget (bypassed ? 0.0f : 1.0f);
    // Asked after setTarget(), which may have just started a fade: a bypass switched on now
    // returns false until its fade is over. Those blocks have to be processed, as only
    // processFading() moves this ramp.
    return bypassed && ! pluginActive.isSmoothing();
}

void EngineChain::releaseResources()
{
    delay.releaseLines();
}

Frame EngineChain::runEngine (int engine, Frame x, float active) noexcept
{
    // A fully bypassed engine does no work and its state stands still.
    if (engine < 0 || engine >= numEngines || active <= 0.0f)
        return x;

    // The engine runs at full strength even during a fade, and only its result is scaled: with
    // active 0.25, input 0.4 and output 0.8 the result is 0.4 + 0.4 × 0.25 = 0.5.
    Frame y = runFullyActive (engine, x);

    // Half-way through a switch: blend the engine's output with its input.
    if (active < 1.0f)
        y = { x.l + (y.l - x.l) * active, x.r + (y.r - x.r) * active };
    return y;
}

std::array<float, numEngines> EngineChain::blockPeaks() const noexcept
{
    // In EngineId order, because publishMeters() pairs each peak with the level of the same index.
    return { delay.blockPeak, diffusion.blockPeak, texture.blockPeak, harmonic.blockPeak, mood.blockPeak };
}

void EngineChain::process (const BlockContext& ctx, float* left, float* right) noexcept
{
    const auto& p = ctx.p();

    // Per-block preparation of the engines, in a fixed order.
    delay.beginBlock (ctx);
    diffusion.beginBlock (ctx);
    texture.beginBlock (ctx);
    mood.beginBlock (ctx);
    harmonic.beginBlock (ctx);
    output.setBlockValues (p[P::outputGain], p[P::globalMix]);

    // Set before isFading() is asked below, so that a switch flipped for this block takes the
    // fading loop from its first sample.
    for (size_t e = 0; e < engineActive.size(); ++e)
        engineActive[e].setTarget (p.on (kBypassParam[e]) ? 0.0f : 1.0f);

    // Every peak starts the block at zero, so an empty block lets the meters decay.
    const int n = ctx.numSamples;
    delay.blockPeak = diffusion.blockPeak = texture.blockPeak = harmonic.blockPeak = mood.blockPeak = 0.0f;
    output.beginSamples();

    if (n > 0)
    {
        delay.blockCoefficients (ctx);
        diffusion.blockCoefficients (ctx);
        texture.blockCoefficients (ctx);
        mood.blockCoefficients (ctx);
        harmonic.blockCoefficients (ctx);

        const bool probe = gainProbeActive.load (std::memory_order_relaxed);

        if (! probe && ! isFading())
            processSteady (ctx, left, right);
        else
            processFading (ctx, left, right, probe);
    }

    output.publishMeters (blockPeaks());
    harmonic.decayNoteLevels();

    delay.endBlock (ctx);
    diffusion.endBlock (ctx);
    texture.endBlock (ctx);
    mood.endBlock (ctx);
    harmonic.endBlock (ctx);
}

bool EngineChain::isFading() const noexcept
{
    // A plug-in bypass that is not fading has a target of 1 here (a finished
    // bypass never reaches the chain).
    if (pluginActive.isSmoothing() || pluginActive.getTarget() < 1.0f)
        return true;
    for (const auto& fade : engineActive)
        if (fade.isSmoothing())
            return true;
    return false;
}

Frame EngineChain::runFullyActive (int engine, Frame x) noexcept
{
    switch (engine)
    {
        case engineDelay: return guardOutput (delay.process (x), x);
        case engineDiffusion: return guardOutput (diffusion.process (x), x);
        case engineTexture: return guardOutput (texture.process (x), x);
        case engineHarmonic: return guardOutput (harmonic.process (x), x);
        case engineMood: return guardOutput (mood.process (x), x);
        default: return x;
    }
}

// Neither tick() nor guardOutput() is called on this path: processRun() has to cover both, sample
// for sample as processFading() does, or the sound would change when the chain moves from one loop
// to the other.
void EngineChain::runEngineStretch (int engine, float* left, float* right, int numSamples) noexcept
{
    switch (engine)
    {
        case engineDelay: delay.processRun (left, right, numSamples); break;
        case engineDiffusion: diffusion.processRun (left, right, numSamples); break;
        case engineTexture: texture.processRun (left, right, numSamples); break;
        case engineHarmonic: harmonic.processRun (left, right, numSamples); break;
        case engineMood: mood.processRun (left, right, numSamples); break;
        default: break;
    }
}

// Takes the place of the tick() that processFading() gives every engine, bypassed or not, so that
// a bypassed engine's controls keep up with the clock.
void EngineChain::idleEngineStretch (int engine, int numSamples) noexcept
{
    switch (engine)
    {
        case engineDelay: delay.idleRun (numSamples); break;
        case engineDiffusion: idleEngineSamples (diffusion, numSamples); break;
        case engineTexture: texture.idleRun (numSamples); break;
        case engineHarmonic: idleEngineSamples (harmonic, numSamples); break;
        case engineMood: mood.idleRun (numSamples); break;
        default: break;
    }
}

void EngineChain::processSteady (const BlockContext& ctx, float* left, float* right) noexcept
{
    // No switch is fading: every engine is fully in or fully out for the
    // whole block. The engines share no state sample by sample, so each
    // running one takes a whole stretch of samples in turn, in order, which
    // keeps its own loop tight; the bypassed ones only move their controls.
    std::array<int, numEngines> running {};
    std::array<bool, numEngines> isRunning {};
    int numRunning = 0;
    for (int pass = 0; pass < numEngines; ++pass)
    {
        const int e = ctx.engineOrder[(size_t) pass];
        // Ids out of range are skipped and a repeated id is entered once, which also keeps
        // numRunning within the array.
        if (e >= 0 && e < numEngines && engineActive[(size_t) e].getTarget() > 0.0f && ! isRunning[(size_t) e])
        {
            running[(size_t) numRunning++] = e;
            isRunning[(size_t) e] = true;
        }
    }

    constexpr int stretch = 256;
    alignas (16) float wetL[stretch], wetR[stretch], dryL[stretch], dryR[stretch];

    for (int start = 0; start < ctx.numSamples; start += stretch)
    {
        const int m = std::min (stretch, ctx.numSamples - start);
        const float* inR = right != nullptr ? right + start : left + start;
        for (int i = 0; i < m; ++i)
        {
            // The dry copy is taken before the engines overwrite the wet one in place, since the
            // output stage mixes with the untouched input. On a mono bus both sides start as
            // channel 0, so the engines still get a stereo pair.
            dryL[i] = wetL[i] = left[start + i];
            dryR[i] = wetR[i] = inR[i];
        }

        for (int k = 0; k < numRunning; ++k)
            runEngineStretch (running[(size_t) k], wetL, wetR, m);
        for (int e = 0; e < numEngines; ++e)
            if (! isRunning[(size_t) e])
                idleEngineStretch (e, m);

        // The start offset gives the index in the block, from which the output stage picks every
        // fourth sample for the waveform ring.
        output.processRun (wetL, wetR, dryL, dryR, m, start);
        std::copy (wetL, wetL + m, left + start);
        if (right != nullptr)
            std::copy (wetR, wetR + m, right + start);
    }
}

void EngineChain::processFading (const BlockContext& ctx, float* left, float* right, bool probe) noexcept
{
    const int n = ctx.numSamples;
    std::array<double, numEngines> probeIn {}, probeOut {};
    for (int i = 0; i < n; ++i)
    {
        delay.tick();
        diffusion.tick();
        texture.tick();
        mood.tick();
        harmonic.tick();

        std::array<float, numEngines> active;
        for (size_t e = 0; e < active.size(); ++e)
            active[e] = engineActive[e].next();

        const Frame dry { left[i], right != nullptr ? right[i] : left[i] };
        Frame x = dry;

        for (int pass = 0; pass < numEngines; ++pass)
        {
            const int e = ctx.engineOrder[(size_t) pass];
            // An unknown id gets an active value of 0, so runEngine() hands the sample on
            // unchanged and the array is not read out of range.
            const Frame y = runEngine (e, x, e >= 0 && e < numEngines ? active[(size_t) e] : 0.0f);

            if (probe && e >= 0 && e < numEngines)
            {
                // Measured around runEngine(), so the blend of a fade counts as part of the
                // engine, and a bypassed engine adds the same energy on both sides.
                probeIn[(size_t) e] += (double) x.l * x.l + (double) x.r * x.r;
                probeOut[(size_t) e] += (double) y.l * y.l + (double) y.r * y.r;
            }
            x = y;
        }

        // The meters and the ring take this value before the plug-in fade below is applied.
        Frame out = output.process (x, dry, i);

        // While the whole-plugin bypass fades, blend toward (or back from) the input.
        if (const float a = pluginActive.next(); a < 1.0f)
            out = { dry.l + (out.l - dry.l) * a, dry.r + (out.r - dry.r) * a };

        left[i] = out.l;
        if (right != nullptr)
            right[i] = out.r;

        delay.advanceRing();
    }

    // The sums have one writer, this thread; the editor reads them.
    if (probe)
    {
        for (size_t e = 0; e < (size_t) numEngines; ++e)
        {
            gainProbeInEnergy[e].store (gainProbeInEnergy[e].load (std::memory_order_relaxed) + probeIn[e], std::memory_order_relaxed);
            gainProbeOutEnergy[e].store (gainProbeOutEnergy[e].load (std::memory_order_relaxed) + probeOut[e], std::memory_order_relaxed);
        }
        // Counts sample pairs, while each energy holds the squares of both channels.
        gainProbeSamples.store (gainProbeSamples.load (std::memory_order_relaxed) + n, std::memory_order_relaxed);
    }
}
}
