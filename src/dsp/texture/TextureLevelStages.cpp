#include "dsp/texture/TextureLevelStages.h"
#include "dsp/texture/TextureMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
//==============================================================================
Frame TextureSwell::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
}

void TextureSwell::runStretch (TexPair* x, int n, const TextureControls& c, const TextureRateConstants& k, float fade) noexcept
{
    // The envelopes in locals for the stretch; the same steps as run().
    TextureSwell s = *this;
    for (int i = 0; i < n; ++i)
        x[i] = x[i] + fade * (s.run (x[i], c, k) - x[i]);
    *this = s;
}

//==============================================================================
void TextureCrunch::reset() noexcept
{
    st = State {};
}

template <bool PerSample>
void TextureCrunch::runStretch (TexPair* x, int n, const TextureControls* c, const TextureRateConstants& k, float fade) noexcept
{
    // The state in locals (registers), not behind `this`, which the
    // stretch could alias. First every sample up to the level control (its
    // own short recurrences), then the level and the blend.
    State s = st;
    TexPair z[kTextureStretch];
    alignas (16) float target[kTextureStretch];
    bool runs[kTextureStretch];
    for (int i = 0; i < n; ++i)
    {
        const TextureControls& ci = c[PerSample ? i : 0];
        runs[i] = ! PerSample || ci[texCharacterAmount] > kCrunchRunThreshold;
        target[i] = 1.0f;
        if (runs[i])
            z[i] = shape (s, x[i], TexPair::all (ci.drive), target[i]);
    }

    // The levels' targets, four at a time (the same correctly rounded root
    // and quotient per lane as targetFor).
    int i0 = 0;
#if LM_TEXTURE_SSE2
    for (; i0 + 4 <= n; i0 += 4)
    {
        const __m128 q = _mm_load_ps (target + i0);
        const __m128 above = _mm_cmpgt_ps (q, _mm_set1_ps (kCrunchKneeLevel));
        const __m128 reduced = _mm_div_ps (_mm_set1_ps (kCrunchKneeGain), _mm_sqrt_ps (q));
        _mm_store_ps (target + i0, _mm_or_ps (_mm_and_ps (above, reduced), _mm_andnot_ps (above, _mm_set1_ps (1.0f))));
    }
#endif
    for (; i0 < n; ++i0)
        target[i0] = targetFor (target[i0]);

    for (int i = 0; i < n; ++i)
    {
        if (PerSample && ! runs[i])
            continue;
        follow (s, target[i], k);
        const TexPair u = x[i];
        x[i] = u + fade * (blend (z[i], u, s.applied, c[PerSample ? i : 0][texCharacterAmount]) - u);
    }
    st = s;
}

template void TextureCrunch::runStretch<false> (TexPair*, int, const TextureControls*, const TextureRateConstants&, float) noexcept;
template void TextureCrunch::runStretch<true> (TexPair*, int, const TextureControls*, const TextureRateConstants&, float) noexcept;

float TextureCrunch::saturate (float v, float drive) noexcept
{
    return saturate (TexPair::of (v, 0.0f), TexPair::all (drive)).left();
}

Frame TextureCrunch::process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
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
    const TexPair y = run (TexPair::of (x.l, x.r), c, k);
    return { y.left(), y.right() };
}

void TextureDarkness::runStretch (TexPair* x, int n, const TextureControls& c, const TextureRateConstants& k, float fade) noexcept
{
    if (n <= 0)
        return;

    // The controls rest: only the first sample can find the shelf moved.
    if (std::abs (c.shelfFrequency - coeffFrequency) > 1.0f)
    {
        coeffFrequency = c.shelfFrequency;
        computeCoefficients (c.shelfFrequency, c.shelfAmplitude(), k.sampleRate);
    }

    if (flat)
    {
        // Each sample passes as it is (still through the fade's arithmetic);
        // the history keeps the last two inputs.
        x2 = n > 1 ? x[n - 2] : x1;
        x1 = x[n - 1];
        y2 = n > 1 ? x[n - 2] : y1;
        y1 = x[n - 1];
        for (int i = 0; i < n; ++i)
            x[i] = x[i] + fade * (x[i] - x[i]);
        return;
    }

    TexPair px1 = x1, px2 = x2, py1 = y1, py2 = y2;
    for (int i = 0; i < n; ++i)
    {
        const TexPair in = x[i];
        const TexPair y = b0 * in + b1 * px1 + b2 * px2 - a1 * py1 - a2 * py2;
        px2 = px1;
        px1 = in;
        py2 = py1;
        py1 = y;
        x[i] = in + fade * (y - in);
    }
    x1 = px1;
    x2 = px2;
    y1 = py1;
    y2 = py2;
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
