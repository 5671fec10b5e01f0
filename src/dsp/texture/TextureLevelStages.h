#pragma once

#include "dsp/common/Frame.h"
#include "dsp/texture/TextureControls.h"
#include "dsp/texture/TextureStereo.h"

#include <algorithm>
#include <array>
#include <cmath>

// The TEXTURE stages that shape level and tone without a delay line:
// SWELL, CRUNCH, DARKNESS and the MIX limiter.
namespace lm
{
// Automatic volume swell: every new onset starts quiet and swells up.
class TextureSwell
{
public:
    void reset() noexcept { fastEnv = slowEnv = 0.0f; }
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    // The same on both channels in one register (the engine's per-sample form).
    TexPair run (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    // run() over a stretch in place on resting controls, each result faded
    // in by `fade` from its input as the engine does.
    void runStretch (TexPair* x, int numSamples, const TextureControls& c, const TextureRateConstants& k, float fade) noexcept;

    float fastEnvelope() const noexcept { return fastEnv; }
    float slowEnvelope() const noexcept { return slowEnv; }

private:
    float fastEnv = 0.0f, slowEnv = 0.0f;
};

// Tape-style crunch: tone split, two-stage saturator, DC blocker,
// smoothing with presence, and a shared level control.
class TextureCrunch
{
public:
    void reset() noexcept;
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    TexPair run (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    // run() over a stretch of at most kTextureStretch samples in place, each
    // result faded in by `fade` from its input as the engine does: the same
    // numbers, in two passes whose samples overlap.
    // With `PerSample`, c holds each sample's controls and a sample whose
    // character fails the run test is left as it is; else c[0] holds for all.
    template <bool PerSample>
    void runStretch (TexPair* x, int numSamples, const TextureControls* c, const TextureRateConstants& k, float fade) noexcept;

    float levelGain() const noexcept { return st.level; }
    float appliedGain() const noexcept { return st.applied; }   // the level's 40 % share

    // The saturator alone: never beyond ±1.1 × 2/3.
    static float saturate (float v, float drive) noexcept;
    static TexPair saturate (TexPair v, TexPair drive) noexcept
    {
        // K(w) = 2/3 above 1, -2/3 below -1, else w - w³/3; asym leans on the
        // negative half by 1.15. Selects rather than branches: the signal decides.
        auto soft = [] (TexPair w) noexcept
        {
            const TexPair cubic = w - w * w * w * TexPair::all (1.0f / 3.0f);
            return TexPair::ifGreater (w, TexPair::all (1.0f), TexPair::all (2.0f / 3.0f),
                                       TexPair::ifGreater (TexPair::all (-1.0f), w, TexPair::all (-2.0f / 3.0f), cubic));
        };
        auto asym = [] (TexPair w) noexcept { return TexPair::ifGreaterOrEqual (w, TexPair::all (0.0f), w, 1.15f * w); };

        return 1.1f * soft (drive * asym (soft (0.9f * v)));
    }

private:
    struct State
    {
        // Both channels side by side: low-pass, band, previous saturator
        // output, DC blocker and the two smoothing states.
        TexPair lp, band, prevSat, dc, p1, p2;
        float level = 1.0f;
        float appliedFor = 1.0f, applied = 1.0f;   // the last level and its share
    };

    // Everything up to the level control: the smoothed signal, and its
    // level (the louder channel). No step here depends on the level control.
    static TexPair shape (State& s, TexPair u, TexPair drive, float& level) noexcept;
    // The level control's target for a level.
    static float targetFor (float q) noexcept;
    // The level follows its target; the applied share follows the level.
    static void follow (State& s, float target, const TextureRateConstants& k) noexcept;
    static TexPair blend (TexPair z, TexPair u, float applied, float character) noexcept
    {
        return TexPair::all (character * applied) * z + TexPair::all (1.0f - character) * u;
    }

    State st;
};

// High shelf that darkens the top end; its coefficients follow the shelf
// frequency whenever it moves by more than 1 Hz.
class TextureDarkness
{
public:
    void reset() noexcept;
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    TexPair run (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    // run() over a stretch in place on resting controls, each result faded
    // in by `fade` from its input as the engine does.
    void runStretch (TexPair* x, int numSamples, const TextureControls& c, const TextureRateConstants& k, float fade) noexcept;

    float coefficientFrequency() const noexcept { return coeffFrequency; }

private:
    void computeCoefficients (float frequency, float amplitude, float sampleRate) noexcept;

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float coeffFrequency = -1.0f;
    bool flat = false;   // the coefficients pass the input through
    TexPair x1, x2, y1, y2;   // both channels
};

// Soft limiter of the MIX stage: linear below 0.7, a tanh knee above,
// never reaching 1.0; non-finite values become 0.
float textureSoftLimit (float v) noexcept;
//==============================================================================
// The per-sample forms, inline: the engine runs them every sample.

inline TexPair TextureSwell::run (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const float p = std::max (std::abs (x.left()), std::abs (x.right()));

    const float c1 = p > fastEnv ? k.swellFastAttack : k.swellFastRelease;
    fastEnv = c1 * fastEnv + (1.0f - c1) * p;

    const float c2 = slowEnv < fastEnv ? c.slowSwellCoeff : k.swellSlowRelease;
    slowEnv = c2 * slowEnv + (1.0f - c2) * fastEnv;

    const float swell = c[texSwellAmount];
    if (swell == 0.0f)
        return x;   // the gain is exactly 1 whatever the curve

    // curve = 0.5 - 0.5 cos φ with φ = π × clamp(e2 / e1, 0, 1), or π while
    // the fast envelope is at rest. At φ = π the curve is exactly 1, so the
    // cosine is only taken below it.
    float curve = 1.0f;
    if (fastEnv > 0.000001f)
    {
        const float ratio = std::clamp (slowEnv / fastEnv, 0.0f, 1.0f);
        if (ratio < 1.0f)
            curve = 0.5f - 0.5f * texCos2Pi (0.5f * ratio);   // cos(π × ratio)
    }

    const float gain = swell * curve + (1.0f - swell);
    return TexPair::all (gain) * x;
}

inline TexPair TextureCrunch::shape (State& s, TexPair u, TexPair drive, float& level) noexcept
{
    // Tone split: the high part uses the low-pass before its update.
    const TexPair h = u - s.lp;
    s.band = s.band + 0.18f * (h - s.band);
    s.lp = 0.985f * s.lp + (1.0f - 0.985f) * u;

    const TexPair pre = h + 0.15f * s.band;
    const TexPair mid = 0.5f * (pre + s.lp);
#if LM_TEXTURE_SSE2
    // Both saturator inputs of both channels in one register.
    const TexPair both = saturate (TexPair { _mm_movelh_ps (pre.v, mid.v) }, drive);
    const TexPair sat = 0.5f * (both + TexPair { _mm_movehl_ps (_mm_setzero_ps(), both.v) });
#else
    const TexPair sat = 0.5f * (saturate (pre, drive) + saturate (mid, drive));
#endif

    s.dc = 0.995f * s.dc + (sat - s.prevSat);
    s.prevSat = sat;

    s.p1 = s.p1 + 0.55f * (s.dc - s.p1);
    s.p2 = s.p2 + 0.25f * (s.p1 - s.p2);
    const TexPair z = 0.9f * (s.p1 + 0.5f * (s.p1 - s.p2));

    // Level control: half of every decibel above -18 dB is taken away. With
    // L = 20 log10(q), the target 10^(-(L + 18) / 40) is 10^(-0.45) / sqrt(q),
    // and L > -18 dB is q > 10^(-0.9); the 1e-9 keeps silence at -180 dB.
    const TexPair za = TexPair::abs (z);
    level = std::max (za.left(), za.right()) + 0.000000001f;
    return z;
}

inline float TextureCrunch::targetFor (float q) noexcept
{
    // The tests go without branches: a loud signal crosses the knee and the
    // target crosses the level unpredictably.
    return texIfGreater (q, kCrunchKneeLevel, kCrunchKneeGain / texSqrt (q), 1.0f);
}

inline void TextureCrunch::follow (State& s, float target, const TextureRateConstants& k) noexcept
{
    const float coeff = texIfGreater (s.level, target, k.crunchLevelDown, k.crunchLevelUp);
    s.level = coeff * s.level + (1.0f - coeff) * target;

    // Only 40 % of the reduction, in decibels, is applied (1^0.4 is 1).
    // The level often rests (at 1, or stuck a step below it in silence):
    // the power of an unchanged level is the one already taken. While it
    // moves it moves by well under 0.2 % a sample, and one Newton step from
    // the last power gives the new one.
    if (s.level != s.appliedFor)
    {
        const float from = std::max (s.appliedFor, 0.05f);
        const float x = std::max (s.level, 0.05f);
        s.appliedFor = s.level;
        if (s.level == 1.0f)
            s.applied = 1.0f;
        else if (std::abs (x - from) <= 0.002f * from)
            s.applied = texPow04Near (x, s.applied);
        else
            s.applied = texPow04 (x);
    }
}

inline TexPair TextureCrunch::run (TexPair u, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    float q = 1.0f;
    const TexPair z = shape (st, u, TexPair::all (c.drive), q);
    follow (st, targetFor (q), k);
    return blend (z, u, st.applied, c[texCharacterAmount]);
}

inline TexPair TextureDarkness::run (TexPair in, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    // The amplitude alone never triggers a computation.
    if (std::abs (c.shelfFrequency - coeffFrequency) > 1.0f)
    {
        coeffFrequency = c.shelfFrequency;
        computeCoefficients (c.shelfFrequency, c.shelfAmplitude(), k.sampleRate);
    }

    // Direct form I on both channels.
    if (flat)
    {
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = in;
        return in;
    }

    const TexPair y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = y;
    return y;
}
}
