#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define LM_TEXTURE_SSE2 1
#else
 #define LM_TEXTURE_SSE2 0
#endif

// Per-sample functions of the TEXTURE engine that stand in for library
// calls at the same accuracy.
namespace lm
{
struct TexSinCos
{
    float sin, cos;
};

// Sine and cosine of 2π × phase. The phase is reduced exactly to within an
// eighth of a turn of the nearest quarter, where Taylor polynomials to
// degree 9 and 8 are accurate to about 1e-8; over the whole turn the error
// stays below 1e-7, smaller than the rounding of 2π × phase in single
// precision that a library call would start from. Valid for phases from
// -0.125 to 1.125; every caller keeps its phase in [0, 1).
inline TexSinCos texSinCos2Pi (float phase) noexcept
{
    // Nearest quarter turn: floor(4 × phase + 0.5); the sum is never
    // negative in the valid range, so truncation is the floor.
    const int nearest = (int) (phase * 4.0f + 0.5f);
    const float r = phase - (float) nearest * 0.25f;   // exact, |r| ≤ 1/8
    const float x = r * 6.28318530717958647692f;
    const float x2 = x * x;

    const float s0 = x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f + x2 * (1.0f / 362880.0f)))));
    const float c0 = 1.0f + x2 * (-0.5f + x2 * (1.0f / 24.0f + x2 * (-1.0f / 720.0f + x2 * (1.0f / 40320.0f))));

    const bool swap = (nearest & 1) != 0;
    const float sv = swap ? c0 : s0;
    const float cv = swap ? s0 : c0;
    return { (nearest & 2) != 0 ? -sv : sv, ((nearest + 1) & 2) != 0 ? -cv : cv };
}

#if LM_TEXTURE_SSE2
// Four phases at once in registers: the same operations in the same order
// as texSinCos2Pi, so every lane gives the same bits.
inline void texSinCos2Pi4 (__m128 p, __m128& sinOut, __m128& cosOut) noexcept
{
    const __m128i nearest = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (p, _mm_set1_ps (4.0f)), _mm_set1_ps (0.5f)));
    const __m128 r = _mm_sub_ps (p, _mm_mul_ps (_mm_cvtepi32_ps (nearest), _mm_set1_ps (0.25f)));
    const __m128 x = _mm_mul_ps (r, _mm_set1_ps (6.28318530717958647692f));
    const __m128 x2 = _mm_mul_ps (x, x);

    auto madd = [] (__m128 a, __m128 b, float c) { return _mm_add_ps (_mm_set1_ps (c), _mm_mul_ps (a, b)); };
    __m128 s = madd (x2, _mm_set1_ps (1.0f / 362880.0f), -1.0f / 5040.0f);
    s = madd (x2, s, 1.0f / 120.0f);
    s = madd (x2, s, -1.0f / 6.0f);
    s = madd (x2, s, 1.0f);
    const __m128 s0 = _mm_mul_ps (x, s);
    __m128 c = madd (x2, _mm_set1_ps (1.0f / 40320.0f), -1.0f / 720.0f);
    c = madd (x2, c, 1.0f / 24.0f);
    c = madd (x2, c, -0.5f);
    const __m128 c0 = madd (x2, c, 1.0f);

    const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
    const __m128 swap = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (nearest, one), one));
    const __m128 sv = _mm_or_ps (_mm_and_ps (swap, c0), _mm_andnot_ps (swap, s0));
    const __m128 cv = _mm_or_ps (_mm_and_ps (swap, s0), _mm_andnot_ps (swap, c0));
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 negS = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (nearest, two), two));
    const __m128 negC = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_add_epi32 (nearest, one), two), two));
    sinOut = _mm_xor_ps (sv, _mm_and_ps (negS, signBit));
    cosOut = _mm_xor_ps (cv, _mm_and_ps (negC, signBit));
}
#endif

// Four phases at once (BLOOM's voices, PITCH's heads), lane-exact with
// texSinCos2Pi.
inline void texSinCos2Pi4 (const float* phase, float* sinOut, float* cosOut) noexcept
{
#if LM_TEXTURE_SSE2
    __m128 s, c;
    texSinCos2Pi4 (_mm_loadu_ps (phase), s, c);
    _mm_storeu_ps (sinOut, s);
    _mm_storeu_ps (cosOut, c);
#else
    for (int i = 0; i < 4; ++i)
    {
        const TexSinCos sc = texSinCos2Pi (phase[i]);
        sinOut[i] = sc.sin;
        cosOut[i] = sc.cos;
    }
#endif
}

inline float texSin2Pi (float phase) noexcept { return texSinCos2Pi (phase).sin; }
inline float texCos2Pi (float phase) noexcept { return texSinCos2Pi (phase).cos; }

// a > b ? x : y without a branch: for values the signal decides, where a
// branch would be mispredicted about as often as not (false for NaN).
inline float texIfGreater (float a, float b, float x, float y) noexcept
{
#if LM_TEXTURE_SSE2
    const __m128 m = _mm_cmpgt_ss (_mm_set_ss (a), _mm_set_ss (b));
    return _mm_cvtss_f32 (_mm_or_ps (_mm_and_ps (m, _mm_set_ss (x)), _mm_andnot_ps (m, _mm_set_ss (y))));
#else
    return a > b ? x : y;
#endif
}

// The square root, without the library's check for a negative argument
// (the same correctly rounded result).
inline float texSqrt (float x) noexcept
{
#if LM_TEXTURE_SSE2
    return _mm_cvtss_f32 (_mm_sqrt_ss (_mm_set_ss (x)));
#else
    return std::sqrt (x);
#endif
}

// x^0.4 for x in [0.05, 1] (the crunch level's range), within 2e-7 of the
// library's powf there (1.2e-7 measured over every float of the range). x = m × 2^e with
// m in [√½, √2); log2 m comes from the atanh series in t = (m - 1) / (m + 1),
// |t| < 0.172, to t^9 (truncation below 2e-9); 0.4 × log2 x is split into a
// whole power of two and a remainder within ±½, whose 2^f is a Taylor
// polynomial to degree 7 (truncation below 6e-9). The rest is float rounding.
inline float texPow04 (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int e = (int) (bits >> 23) - 127;   // x is positive and normal
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof m);   // in [1, 2)
    if (m > 1.41421356f)
    {
        m *= 0.5f;
        e += 1;
    }

    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = 1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f))));
    const float log2x = (float) e + t * (2.88539008f * series);   // 2 / ln 2

    const float y = 0.4f * log2x;                  // in [-1.73, 0]
    const int n = (int) (y + 2.5f) - 2;            // nearest whole number
    const float f = (y - (float) n) * 0.693147181f;   // ln 2 × remainder, |f| ≤ 0.347
    const float p = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6.0f + f * (1.0f / 24.0f + f * (1.0f / 120.0f + f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));

    const std::uint32_t scaleBits = (std::uint32_t) (n + 127) << 23;
    float scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    return p * scale;
}

// x^0.4 for x in [0.05, 1] given y ≈ x0^0.4 for a nearby x0: one Newton
// step on y^5 = x^2. When x is within 0.2 % of x0 (and y within 1e-6 of
// x0^0.4), the seed is within 8.1e-4 of the answer and the step leaves
// 2 × (8.1e-4)² ≈ 1.3e-6 of it; float rounding adds below 4e-7. So the
// result stays within 2e-6 of powf, and a chain of such steps never drifts:
// each one starts from a value this close and lands this close again.
inline float texPow04Near (float x, float y) noexcept
{
    // The reciprocal depends on the old value alone, so it is ready before
    // the new x arrives.
    const float y2 = y * y;
    const float inverse = 1.0f / (y2 * y2);
    return 0.8f * y + (0.2f * (x * x)) * inverse;
}

// tanh through one exponential, 1 - 2 / (e^2x + 1): within about 1.2e-7 of
// the library's tanh for the non-negative arguments the limiter gives it.
inline float texTanh (float x) noexcept
{
    return 1.0f - 2.0f / (std::exp (2.0f * x) + 1.0f);
}
}
