#include "dsp/EngineChain.h"

#include <cmath>

namespace lm
{
namespace
{
    constexpr int kBypassParam[5] = { P::bypassDelay, P::bypassDiffusion, P::bypassTexture, P::bypassHarmonic,
                                      P::bypassMood };

    bool outOfBounds (Frame y) noexcept
    {
        return ! std::isfinite (y.l) || ! std::isfinite (y.r) || std::abs (y.l) > 8.0f || std::abs (y.r) > 8.0f;
    }
}

EngineChain::EngineChain (const SharedInputs& s)
    : delay (s.feedbackEqBands, s.feedbackEqSerial),
      harmonic (s.harmNoteMask, s.textureSamples),
      mood (s.chopUserSeed, s.chopSweeps, s.chopGrains)
{
}

Frame EngineChain::guardOutput (Frame y, Frame x) noexcept
{
    return outOfBounds (y) ? x : y;
}

void EngineChain::prepare (double sampleRate)
{
    keyDetector.prepare (sampleRate);
    delay.prepare (sampleRate);
    diffusion.prepare (sampleRate);
    mood.prepare (sampleRate);
    harmonic.prepare (sampleRate);
    texture.prepare (sampleRate);
    output.prepare();
}

void EngineChain::releaseResources()
{
    delay.releaseLines();
}

Frame EngineChain::runEngine (int engine, Frame x, const ParamSnapshot& p) noexcept
{
    if (engine < 0 || engine > 4 || p.on (kBypassParam[engine]))
        return x;

    switch (engine)
    {
        case 0: return delay.process (x);
        case 1: return diffusion.process (x);
        case 2: return texture.process (x);
        case 3: return harmonic.process (x);
        case 4: return mood.process (x);
        default: return x;
    }
}

std::array<float, 5> EngineChain::blockPeaks() const noexcept
{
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

    const int n = ctx.numSamples;
    delay.blockPeak = diffusion.blockPeak = texture.blockPeak = harmonic.blockPeak = mood.blockPeak = 0.0f;

    if (n > 0)
    {
        delay.blockCoefficients (ctx);
        diffusion.blockCoefficients (ctx);
        texture.blockCoefficients (ctx);
        mood.blockCoefficients (ctx);
        harmonic.blockCoefficients (ctx);
        output.beginSamples();

        const bool probe = gainProbeActive.load (std::memory_order_relaxed);

        for (int i = 0; i < n; ++i)
        {
            delay.tick();
            diffusion.tick();
            texture.tick();
            mood.tick();
            harmonic.tick();

            const Frame dry { left[i], right != nullptr ? right[i] : left[i] };
            Frame x = dry;

            for (int pass = 0; pass < 5; ++pass)
            {
                const int e = ctx.engineOrder[(size_t) pass];
                const Frame y = guardOutput (runEngine (e, x, p), x);

                if (probe && e >= 0 && e <= 4)
                {
                    gainProbeInEnergy[(size_t) e] += (double) x.l * x.l + (double) x.r * x.r;
                    gainProbeOutEnergy[(size_t) e] += (double) y.l * y.l + (double) y.r * y.r;
                }
                x = y;
            }
            if (probe)
                gainProbeSamples += 1.0;

            const Frame out = output.process (x, dry, i);
            left[i] = out.l;
            if (right != nullptr)
                right[i] = out.r;

            delay.advanceRing();
        }
    }

    output.publishMeters (blockPeaks());
    harmonic.decayNoteLevels();

    delay.endBlock (ctx);
    diffusion.endBlock (ctx);
    texture.endBlock (ctx);
    mood.endBlock (ctx);
    harmonic.endBlock (ctx);
}
}
