/*
 * Turns the wet pair into weather one sample at a time. setBlockValues derives the per-sample
 * coefficients that process then only reads, so it has to run before the first sample and after a
 * sample-rate change. In process, a countdown draws a gust whose envelope, ramp and pan target
 * persist between samples. These steer a sweep filter, whose output feeds a body filter and then a
 * soft limiter.
 */
#include "dsp/diffusion/StormStage.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>

namespace lm::diffusion
{
namespace
{

    inline float noiseValue (std::uint32_t v) noexcept
    {
        // Takes 17 bits, 0 to 131071, so the result runs from -1 to just under 1.
        return (float) ((v >> 9) & 0x1FFFFu) / 65536.0f - 1.0f;
    }

    inline float softLimit (float o) noexcept
    {
        const float m = std::abs (o);
        if (m <= 0.82f)
            return o;
        // The curve leaves 0.82 with slope 1, so there is no corner at the threshold, and levels
        // off at 1.32. An input of 1.32 gives about 1.136.
        const float limited = 0.82f + 0.5f * (1.0f - std::exp (-2.0f * (m - 0.82f)));
        return o < 0.0f ? -limited : limited;
    }
}

void StormStage::setBlockValues (double sr, float rate, float dramaAmount) noexcept
{
    sampleRate = sr;
    const float r = clamp01 (rate);
    drama = clamp01 (dramaAmount);
    gustSpacing = 6.5f - 4.0f * r;
    aUp = poleCoefficient (0.35, sr);
    aDown = poleCoefficient (1.6, sr);
    bUp = poleCoefficient (0.6, sr);
    bDown = poleCoefficient (2.0, sr);
    lfoStep = sr > 0.0 ? (float) ((0.2 * r + 0.03) / sr) : 0.0f;
    rampStep = sr > 0.0 ? (float) (1.0 / (0.6 * sr)) : 1.0f;
    q = clampf (0.9f - 0.8f * drama, 0.05f, 2.0f);
    panCoef = sr > 0.0 ? clampf ((float) ((3.0 * r + 0.6) * 40.0 / sr), 0.0f, 0.5f) : 0.5f;
    fMax = (float) (0.15 * sr);
    invRate = sr > 0.0 ? (float) (kPi / sr) : 0.0f;
}

LM_DIFFUSION_HOT Frame StormStage::process (Frame w) noexcept
{
    auto& s = st;
    const float c = drama;

    // Gust event.
    const int old = s.gustCountdown;
    s.gustCountdown = old - 1;
    if (old < 2)
    {
        const float u1 = s.rng.next();
        // Gusts lie 0.5 to 2 spacings apart for u1 from 0 to 1: 3.25 to 13 seconds at rate 0, 1.25
        // to 5 at rate 1. The cap keeps the conversion to int in range.
        s.gustCountdown = (int) std::min ((double) ((0.5f + 1.5f * u1) * gustSpacing) * sampleRate, 1.0e9);
        s.gustTarget = 1.0f;
        s.direction = s.rng.next() > 0.5f ? 1.0f : -1.0f;
        s.ramp = 0.0f;
        s.panTarget = 2.0f * s.rng.next() - 1.0f;
        if (s.rng.next() >= 0.6f)
            s.burstTarget = 0.15f + 0.6f * s.rng.next();
        else
            s.burstTarget = 0.0f;
    }

    // Gust and burst envelopes.
    const float a = s.gustTarget > s.gust ? aUp : aDown;
    s.gust += (s.gustTarget - s.gust) * (1.0f - a);
    // The envelope only approaches 1, so the release has to start a little below it.
    if (s.gust > 0.985f)
        s.gustTarget = 0.0f;

    const float b = s.burstTarget > s.burst ? bUp : bDown;
    s.burst += (s.burstTarget - s.burst) * (1.0f - b);
    if (s.burstTarget > 0.0f && s.burst > 0.9f * s.burstTarget)
        s.burstTarget = 0.0f;

    // Slow LFO and the gust's sweep ramp.
    s.lfoPhase += lfoStep;
    if (s.lfoPhase >= 1.0f)
        s.lfoPhase -= 1.0f;
    const float l = 0.5f + 0.5f * std::sin (kTwoPiF * s.lfoPhase);

    s.ramp = std::min (1.0f, s.ramp + rampStep);
    // A negative direction runs the ramp backwards, so the sweep falls instead of rising.
    const float sel = s.direction > 0.0f ? s.ramp : 1.0f - s.ramp;

    const float sweep = clamp01 (0.55f * l + 0.55f * sel * s.gust);
    // Squaring spends more of the sweep on low frequencies: 0.5 gives 1720 Hz. The cap at 0.15 of
    // the sample rate keeps f1 below about 0.91.
    const float fc = std::min (220.0f + 6000.0f * sweep * sweep, fMax);
    const float f1 = 2.0f * std::sin (fc * invRate);

    // Two noise generators from one state.
    const std::uint32_t n = s.noiseRng;
    const std::uint32_t nL = n * 1664525u + 1013904223u;
    // This equals the left step applied twice, so left and right take alternate values of one
    // sequence and the state moves on by two.
    const std::uint32_t nR = n * 389569705u + 1196435762u;
    s.noiseRng = nR;
    s.noise[0] += (noiseValue (nL) - s.noise[0]) * 0.3f;
    s.noise[1] += (noiseValue (nR) - s.noise[1]) * 0.3f;

    const float noiseGain = s.burst * c * 0.25f;
    const float in[2] = { w.l + s.noise[0] * noiseGain, w.r + s.noise[1] * noiseGain };

    // Body filter frequency.
    float fBody = std::min (350.0f + 500.0f * l + 200.0f * std::sin (10.68f * s.lfoPhase), 4000.0f);
    fBody = std::max (fBody, 120.0f);
    const float f2 = 2.0f * std::sin (fBody * invRate);

    // Pan.
    s.pan = clampf (s.pan + (s.panTarget - s.pan) * panCoef, -1.0f, 1.0f);
    // Only the side being panned away from is turned down: pan 0.5 gives 0.575 left and 1 right.
    const float gains[2] = { s.pan > 0.0f ? 1.0f - 0.85f * s.pan : 1.0f,
                             s.pan < 0.0f ? 1.0f + 0.85f * s.pan : 1.0f };
    const float boost = 1.0f + 1.3f * s.gust * c;

    float out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        float& low = s.sweepFilter[(size_t) (2 * ch)];
        float& band = s.sweepFilter[(size_t) (2 * ch + 1)];
        // The order matters: low takes the previous band, then high uses the new low. The clamps
        // bound the state when drama brings the damping q down to 0.1.
        low += f1 * band;
        const float high = in[ch] - low - q * band;
        band += f1 * high;
        low = clampf (low, -8.0f, 8.0f);
        band = clampf (band, -8.0f, 8.0f);
        const float y = 0.6f * low + 0.9f * band;

        float& low2 = s.bodyFilter[(size_t) (2 * ch)];
        float& band2 = s.bodyFilter[(size_t) (2 * ch + 1)];
        low2 += f2 * band2;
        band2 += f2 * ((y - low2) - 0.05f * band2);
        band2 = clampf (band2, -6.0f, 6.0f);

        const float o = softLimit ((y + band2 * c * 0.25f) * boost * gains[ch]);
        out[ch] = clampf (0.55f * o, -0.85f, 0.85f);
    }
    return { out[0], out[1] };
}
}
