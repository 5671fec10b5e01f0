/*
 * Computes atan2 and sine/cosine by folding the argument into a short interval, running a short
 * polynomial there, then undoing the fold with swaps, offsets and sign flips. The block functions
 * at the end are the array entry points: with SSE2 they run the four-lane versions, otherwise they
 * loop over the scalar ones. Scalar and four-lane code follow the same steps with the same
 * constants, so a change to one belongs in the other as well. Nothing here keeps state between
 * calls.
 */
#pragma once

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define LM_DELAY_SSE2 1
#else
 // Defined as 0 rather than left undefined, so the macro can be tested with a plain #if in either
 // case.
 #define LM_DELAY_SSE2 0
#endif

namespace lm::delaymath
{
// Polynomial atan2 and sine/cosine for the pitch shifters' per-bin work, four
// bins at a time where SSE2 is there. The shifters only need the phase to a
// few ulp: its rounding enters the accumulated phase as a telescoping sum, so
// it does not build up.
//
// atan2: within 3e-7 rad of std::atan2 for all finite arguments, the same
//        signed zeros and ±pi (atan2 (±0, -x) = ±pi, atan2 (±0, +0) = ±0).
// sine, cosine: within 2e-7 of std::sin / std::cos for |x| <= 2 pi.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPiF = 1.57079632679489661923f;
constexpr float kQuarterPi = 0.78539816339744830962f;
// Splits the ratio range evenly: (a - 1) / (a + 1) takes a = 0.4142 to -0.4142 and a = 1 to 0, so
// both branches stay inside atanSmall's interval.
constexpr float kTanEighthPi = 0.41421356237309504880f;

// atan on [-tan(pi/8), tan(pi/8)].
inline float atanSmall (float t) noexcept
{
    const float z = t * t;
    // An odd polynomial in Horner form. The bare t is added last, so for small t the result is t
    // plus a tiny correction and keeps its relative precision.
    return (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z - 3.33329491539e-1f) * z * t + t;
}

inline float atan2Scalar (float y, float x) noexcept
{
    // Folds the point into the first octant, where smaller over larger lies in 0 to 1, and unfolds
    // in reverse order. For y = 1, x = -1 the ratio is 1, the reduced argument 0 and r = pi/4; the
    // negative x then makes it 3 pi/4.
    const float ax = std::abs (x), ay = std::abs (y);
    const float mx = ax > ay ? ax : ay, mn = ax > ay ? ay : ax;
    // With both arguments zero the division would be 0/0, so the ratio is set to 0 and the signs
    // alone decide the result.
    const float a = mx > 0.0f ? mn / mx : 0.0f;
    const bool big = a > kTanEighthPi;
    float r = big ? kQuarterPi + atanSmall ((a - 1.0f) / (a + 1.0f)) : atanSmall (a);
    if (ay > ax)
        r = kHalfPiF - r;
    // signbit also catches x = -0, which x < 0 would miss; atan2 (+0, -0) has to give pi.
    if (std::signbit (x))
        r = kPi - r;
    return std::copysign (r, y);
}

inline void sinCosScalar (float x, float& s, float& c) noexcept
{
    // The nearest whole number of quarter turns, which leaves r within about pi/4 of zero. For x =
    // 3, fj is 2 and r is about -0.1416; q = 2 then negates both results, giving 0.1411 and
    // -0.9900.
    const float fj = std::nearbyint (x * 0.63661977236758134308f);
    // pi/2 is subtracted in three parts. The first has few significant bits, so its product with a
    // small fj is exact and the low bits of r survive the cancellation. Regrouping these terms
    // would lose them.
    const float r = ((x - fj * 1.5703125f) - fj * 4.837512969970703125e-4f) - fj * 7.54978995489188216e-8f;
    const float z = r * r;
    const float sr = r + r * z * (-1.6666654611e-1f + z * (8.3321608736e-3f + z * -1.9515295891e-4f));
    const float cr = (1.0f - 0.5f * z) + z * z * (4.166664568298827e-2f + z * (-1.388731625493765e-3f + z * 2.443315711809948e-5f));
    // Masking after the cast also works for negative turns: -1 becomes 3, the same quadrant.
    const int q = (int) fj & 3;
    s = (q & 1) ? cr : sr;
    c = (q & 1) ? sr : cr;
    if (q & 2)
        s = -s;
    // Cosine is negative in quadrants 1 and 2, the two values for which q + 1 has bit 1 set.
    if ((q + 1) & 2)
        c = -c;
}

#if LM_DELAY_SSE2
inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    // Blends bit by bit, so a mask lane must be all ones or all zeros.
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

// One butterfly's twiddle product t = x × w (x × conj (w) for the inverse)
// on four lanes, each product and sum rounded on its own.
inline void twiddle4 (bool inverse, __m128 xr, __m128 xi, __m128 c, __m128 s, __m128& tr, __m128& ti) noexcept
{
    if (inverse)
    {
        tr = _mm_add_ps (_mm_mul_ps (xr, c), _mm_mul_ps (xi, s));
        ti = _mm_sub_ps (_mm_mul_ps (xi, c), _mm_mul_ps (xr, s));
    }
    else
    {
        tr = _mm_sub_ps (_mm_mul_ps (xr, c), _mm_mul_ps (xi, s));
        ti = _mm_add_ps (_mm_mul_ps (xr, s), _mm_mul_ps (xi, c));
    }
}

inline __m128 atanSmall4 (__m128 t) noexcept
{
    const __m128 z = _mm_mul_ps (t, t);
    __m128 p = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (8.05374449538e-2f), z), _mm_set1_ps (1.38776856032e-1f));
    p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (1.99777106478e-1f));
    p = _mm_sub_ps (_mm_mul_ps (p, z), _mm_set1_ps (3.33329491539e-1f));
    return _mm_add_ps (_mm_mul_ps (_mm_mul_ps (p, z), t), t);
}

inline __m128 atan2x4 (__m128 y, __m128 x) noexcept
{
    const __m128 sign = _mm_set1_ps (-0.0f);
    const __m128 ax = _mm_andnot_ps (sign, x), ay = _mm_andnot_ps (sign, y);
    const __m128 mx = _mm_max_ps (ax, ay), mn = _mm_min_ps (ax, ay);
    // Lanes with mx = 0 hold NaN after 0/0; the and with an all-zero mask turns them into 0, as
    // the scalar test does.
    const __m128 a = _mm_and_ps (_mm_div_ps (mn, mx), _mm_cmpgt_ps (mx, _mm_setzero_ps()));
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 big = _mm_cmpgt_ps (a, _mm_set1_ps (kTanEighthPi));
    const __m128 t = select (big, _mm_div_ps (_mm_sub_ps (a, one), _mm_add_ps (a, one)), a);
    __m128 r = _mm_add_ps (_mm_and_ps (big, _mm_set1_ps (kQuarterPi)), atanSmall4 (t));
    r = select (_mm_cmpgt_ps (ay, ax), _mm_sub_ps (_mm_set1_ps (kHalfPiF), r), r);
    // The arithmetic shift spreads the sign bit over the lane, so -0 counts as negative here too.
    // A compare with zero would not see it.
    const __m128 xNegative = _mm_castsi128_ps (_mm_srai_epi32 (_mm_castps_si128 (x), 31));
    r = select (xNegative, _mm_sub_ps (_mm_set1_ps (kPi), r), r);
    // r is not negative at this point, so or-ing in y's sign bit does the work of copysign.
    return _mm_or_ps (r, _mm_and_ps (y, sign));
}

inline void sinCos4 (__m128 x, __m128& s, __m128& c) noexcept
{
    // Rounds by the current rounding mode, as nearbyint does in the scalar version, so both choose
    // the same quadrant.
    const __m128i j = _mm_cvtps_epi32 (_mm_mul_ps (x, _mm_set1_ps (0.63661977236758134308f)));
    const __m128 fj = _mm_cvtepi32_ps (j);
    __m128 r = _mm_sub_ps (x, _mm_mul_ps (fj, _mm_set1_ps (1.5703125f)));
    r = _mm_sub_ps (r, _mm_mul_ps (fj, _mm_set1_ps (4.837512969970703125e-4f)));
    r = _mm_sub_ps (r, _mm_mul_ps (fj, _mm_set1_ps (7.54978995489188216e-8f)));
    const __m128 z = _mm_mul_ps (r, r);

    __m128 sp = _mm_add_ps (_mm_set1_ps (8.3321608736e-3f), _mm_mul_ps (z, _mm_set1_ps (-1.9515295891e-4f)));
    sp = _mm_add_ps (_mm_set1_ps (-1.6666654611e-1f), _mm_mul_ps (z, sp));
    const __m128 sr = _mm_add_ps (r, _mm_mul_ps (_mm_mul_ps (r, z), sp));

    __m128 cp = _mm_add_ps (_mm_set1_ps (-1.388731625493765e-3f), _mm_mul_ps (z, _mm_set1_ps (2.443315711809948e-5f)));
    cp = _mm_add_ps (_mm_set1_ps (4.166664568298827e-2f), _mm_mul_ps (z, cp));
    const __m128 cr = _mm_add_ps (_mm_sub_ps (_mm_set1_ps (1.0f), _mm_mul_ps (_mm_set1_ps (0.5f), z)), _mm_mul_ps (_mm_mul_ps (z, z), cp));

    const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
    const __m128 swap = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (j, one), one));
    // Bit 1 of j moved up by 30 lands on the sign bit, so the xor below negates just the lanes in
    // quadrants 2 and 3.
    const __m128 sNeg = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (j, two), 30));
    const __m128 cNeg = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (j, one), two), 30));
    s = _mm_xor_ps (select (swap, cr, sr), sNeg);
    c = _mm_xor_ps (select (swap, sr, cr), cNeg);
}
#endif

// Blocks of n values, n a multiple of 4; the arrays 16-byte aligned.
inline void atan2Block (const float* y, const float* x, float* out, int n) noexcept
{
#if LM_DELAY_SSE2
    // There is no tail loop: an n that is not a multiple of 4 would read and write past the
    // arrays, and the aligned loads and stores fault on a misaligned pointer.
    for (int i = 0; i < n; i += 4)
        _mm_store_ps (out + i, atan2x4 (_mm_load_ps (y + i), _mm_load_ps (x + i)));
#else
    for (int i = 0; i < n; ++i)
        out[i] = atan2Scalar (y[i], x[i]);
#endif
}

inline void sinCosBlock (const float* x, float* s, float* c, int n) noexcept
{
#if LM_DELAY_SSE2
    for (int i = 0; i < n; i += 4)
    {
        __m128 sv, cv;
        sinCos4 (_mm_load_ps (x + i), sv, cv);
        _mm_store_ps (s + i, sv);
        _mm_store_ps (c + i, cv);
    }
#else
    for (int i = 0; i < n; ++i)
        sinCosScalar (x[i], s[i], c[i]);
#endif
}
}
