#pragma once

#include "dsp/texture/TextureMath.h"

#include <cmath>

// Left and right in one register where the target has one, for the stages
// that run the same arithmetic on both channels. Each lane goes through the
// same single-precision operations, in the same order, as scalar code would,
// so the results are identical bit for bit; only the instruction count falls.
namespace lm
{
#if LM_TEXTURE_SSE2
struct TexPair
{
    __m128 v = _mm_setzero_ps();

    static TexPair of (float l, float r) noexcept { return { _mm_setr_ps (l, r, 0.0f, 0.0f) }; }
    static TexPair all (float x) noexcept { return { _mm_set1_ps (x) }; }

    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend TexPair operator+ (TexPair a, TexPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend TexPair operator- (TexPair a, TexPair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend TexPair operator* (TexPair a, TexPair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend TexPair operator/ (TexPair a, TexPair b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
    friend TexPair operator* (float a, TexPair b) noexcept { return { _mm_mul_ps (_mm_set1_ps (a), b.v) }; }
    friend TexPair operator+ (float a, TexPair b) noexcept { return { _mm_add_ps (_mm_set1_ps (a), b.v) }; }

    static TexPair abs (TexPair a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }

    // True when both channels are finite and below `limit` in magnitude.
    bool bothBelow (float limit) const noexcept
    {
        return (_mm_movemask_ps (_mm_cmplt_ps (abs (*this).v, _mm_set1_ps (limit))) & 3) == 3;
    }

    // True when both channels are finite.
    bool bothFinite() const noexcept
    {
        // x - x is 0 for a finite x and NaN for an infinite or NaN one.
        const __m128 d = _mm_sub_ps (v, v);
        return (_mm_movemask_ps (_mm_cmpeq_ps (d, d)) & 3) == 3;
    }

    // a > b ? x : y and a >= b ? x : y, lane by lane (false for NaN, as in scalar code).
    static TexPair ifGreater (TexPair a, TexPair b, TexPair x, TexPair y) noexcept
    {
        const __m128 m = _mm_cmpgt_ps (a.v, b.v);
        return { _mm_or_ps (_mm_and_ps (m, x.v), _mm_andnot_ps (m, y.v)) };
    }
    static TexPair ifGreaterOrEqual (TexPair a, TexPair b, TexPair x, TexPair y) noexcept
    {
        const __m128 m = _mm_cmpge_ps (a.v, b.v);
        return { _mm_or_ps (_mm_and_ps (m, x.v), _mm_andnot_ps (m, y.v)) };
    }
};
#else
struct TexPair
{
    float l = 0.0f, r = 0.0f;

    static TexPair of (float left, float right) noexcept { return { left, right }; }
    static TexPair all (float x) noexcept { return { x, x }; }

    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend TexPair operator+ (TexPair a, TexPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend TexPair operator- (TexPair a, TexPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend TexPair operator* (TexPair a, TexPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
    friend TexPair operator/ (TexPair a, TexPair b) noexcept { return { a.l / b.l, a.r / b.r }; }
    friend TexPair operator* (float a, TexPair b) noexcept { return { a * b.l, a * b.r }; }
    friend TexPair operator+ (float a, TexPair b) noexcept { return { a + b.l, a + b.r }; }

    static TexPair abs (TexPair a) noexcept { return { std::abs (a.l), std::abs (a.r) }; }
    bool bothBelow (float limit) const noexcept { return std::abs (l) < limit && std::abs (r) < limit; }
    bool bothFinite() const noexcept { return std::isfinite (l) && std::isfinite (r); }

    static TexPair ifGreater (TexPair a, TexPair b, TexPair x, TexPair y) noexcept
    {
        return { a.l > b.l ? x.l : y.l, a.r > b.r ? x.r : y.r };
    }
    static TexPair ifGreaterOrEqual (TexPair a, TexPair b, TexPair x, TexPair y) noexcept
    {
        return { a.l >= b.l ? x.l : y.l, a.r >= b.r ? x.r : y.r };
    }
};
#endif
}
