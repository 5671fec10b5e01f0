#include "dsp/texture/TextureLevelStages.h"
#include "dsp/texture/TextureMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
//==============================================================================
Frame TextureSwell::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const float p = std::max (std::abs (x.l), std::abs (x.r));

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
    return { gain * x.l, gain * x.r };
}

//==============================================================================
void TextureCrunch::reset() noexcept
{
    lp = band = prevSat = dc = p1 = p2 = TexPair {};
    level = 1.0f;
    appliedFor = applied = 1.0f;
}

Frame TextureCrunch::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair u = TexPair::of (x.l, x.r);
    const TexPair drive = TexPair::all (c.drive);

    // Tone split: the high part uses the low-pass before its update.
    const TexPair h = u - lp;
    band = band + 0.18f * (h - band);
    lp = 0.985f * lp + (1.0f - 0.985f) * u;

    const TexPair pre = h + 0.15f * band;
    const TexPair mid = 0.5f * (pre + lp);
#if LM_TEXTURE_SSE2
    // Both saturator inputs of both channels in one register.
    const TexPair both = saturate (TexPair { _mm_movelh_ps (pre.v, mid.v) }, drive);
    const TexPair s = 0.5f * (both + TexPair { _mm_movehl_ps (_mm_setzero_ps(), both.v) });
#else
    const TexPair s = 0.5f * (saturate (pre, drive) + saturate (mid, drive));
#endif

    dc = 0.995f * dc + (s - prevSat);
    prevSat = s;

    p1 = p1 + 0.55f * (dc - p1);
    p2 = p2 + 0.25f * (p1 - p2);
    const TexPair z = 0.9f * (p1 + 0.5f * (p1 - p2));
    const float zl = z.left(), zr = z.right();

    // Level control: half of every decibel above -18 dB is taken away. With
    // L = 20 log10(q), the target 10^(-(L + 18) / 40) is 10^(-0.45) / sqrt(q),
    // and L > -18 dB is q > 10^(-0.9); the 1e-9 keeps silence at -180 dB.
    const float q = std::max (std::abs (zl), std::abs (zr)) + 0.000000001f;
    const float target = q > kCrunchKneeLevel ? kCrunchKneeGain / std::sqrt (q) : 1.0f;
    const float coeff = level > target ? k.crunchLevelDown : k.crunchLevelUp;
    level = coeff * level + (1.0f - coeff) * target;

    // Only 40 % of the reduction, in decibels, is applied (1^0.4 is 1).
    // The level often rests (at 1, or stuck a step below it in silence):
    // the power of an unchanged level is the one already taken.
    if (level != appliedFor)
    {
        appliedFor = level;
        applied = level == 1.0f ? 1.0f : texPow04 (std::max (level, 0.05f));
    }

    const float character = c[texCharacterAmount];
    return { character * applied * zl + (1.0f - character) * x.l,
             character * applied * zr + (1.0f - character) * x.r };
}

//==============================================================================
void TextureDarkness::reset() noexcept
{
    b0 = 1.0f;
    b1 = b2 = a1 = a2 = 0.0f;
    coeffFrequency = -1.0f;
    flat = false;
    x1 = x2 = y1 = y2 = TexPair {};
}

void TextureDarkness::computeCoefficients (float frequency, float A, float sr) noexcept
{
    // High shelf with a shelf slope of 1.
    const float omega = kTexTwoPi * frequency / sr;
    const float c = std::cos (omega);
    const float alpha = 0.70710677f * std::sin (omega);
    const float twoSqrtAAlpha = 2.0f * std::sqrt (A) * alpha;

    const float nb0 = A * ((A + 1.0f) + (A - 1.0f) * c + twoSqrtAAlpha);
    const float nb1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c);
    const float nb2 = A * ((A + 1.0f) + (A - 1.0f) * c - twoSqrtAAlpha);
    const float na0 = (A + 1.0f) - (A - 1.0f) * c + twoSqrtAAlpha;
    const float na1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * c);
    const float na2 = (A + 1.0f) - (A - 1.0f) * c - twoSqrtAAlpha;

    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    a1 = na1 / na0;
    a2 = na2 / na0;

    // At no darkening the numerator equals the denominator: the shelf passes
    // its input (up to rounding) and need not be computed.
    flat = b0 == 1.0f && b1 == a1 && b2 == a2;
}

Frame TextureDarkness::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    // The amplitude alone never triggers a computation.
    if (std::abs (c.shelfFrequency - coeffFrequency) > 1.0f)
    {
        coeffFrequency = c.shelfFrequency;
        computeCoefficients (c.shelfFrequency, c.shelfAmplitude, k.sampleRate);
    }

    // Direct form I on both channels.
    const TexPair in = TexPair::of (x.l, x.r);
    if (flat)
    {
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = in;
        return x;
    }

    const TexPair y = b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = y;
    return { y.left(), y.right() };
}

//==============================================================================
float textureSoftLimit (float v) noexcept
{
    if (! std::isfinite (v))
        return 0.0f;

    const float a = std::min (std::abs (v), 2.0f);
    if (a < 0.7f)
        return v;

    const float limited = 0.7f + 0.3f * texTanh (3.33f * (a - 0.7f));
    return std::copysign (limited, v);
}
}
