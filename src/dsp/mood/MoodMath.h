#pragma once

#include "dsp/common/DspMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define LM_MOOD_SSE2 1
#endif

namespace lm
{
// Replaces a value that is not finite or below 1e-20 in magnitude by 0, so
// nothing of the kind can circulate in a feedback path.
inline float sanitise (float x) noexcept
{
    const float a = std::abs (x);   // NaN fails both comparisons
    return a >= 1.0e-20f && a <= std::numeric_limits<float>::max() ? x : 0.0f;
}

// Truncation toward zero that stays defined for any input (NaN gives 0).
inline int toInt (double x) noexcept
{
    if (! (x == x))
        return 0;
    if (x >= 2147483647.0)
        return 2147483647;
    if (x <= -2147483648.0)
        return -2147483647 - 1;
    return (int) x;
}

namespace detail
{
    // 2^(j/32), j = 0..31.
    constexpr double kExp2Fraction[32] = {
        1, 1.0218971486541166, 1.0442737824274138, 1.0671404006768237,
        1.0905077326652577, 1.1143867425958924, 1.1387886347566916, 1.1637248587775775,
        1.189207115002721, 1.215247359980469, 1.241857812073484, 1.2690509571917332,
        1.2968395546510096, 1.3252366431597413, 1.3542555469368927, 1.383909881963832,
        1.4142135623730951, 1.4451808069770467, 1.4768261459394993, 1.5091644275934228,
        1.5422108254079407, 1.5759808451078865, 1.6104903319492543, 1.6457554781539649,
        1.681792830507429, 1.7186192981224779, 1.7562521603732995, 1.7947090750031072,
        1.8340080864093424, 1.8741676341103, 1.9152065613971474, 1.9571441241754002,
    };

    // e^y for 0 <= y < 20, to about 1e-15 relative: y = (32k + j) ln2 / 32 + r
    // with |r| <= ln2 / 64, so a short polynomial suffices.
    inline double expForTanh (double y) noexcept
    {
        const auto k = (std::int64_t) (y * (32.0 * 1.4426950408889634) + 0.5);
        const double r = y - (double) k * (0.6931471805599453 / 32.0);
        const double p = 1.0 + r * (1.0 + r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0)))));
        const auto bits = (std::uint64_t) ((k >> 5) + 1023) << 52;
        double scale;
        std::memcpy (&scale, &bits, sizeof (scale));
        return p * scale * kExp2Fraction[k & 31];
    }
}

// The hyperbolic tangent of a float, worked out in double precision: the
// result is the correctly rounded float in all but a handful of cases and
// never further from the true value than the maths library's own, at a
// fraction of its cost (the engine takes up to ten of these per sample).
inline float moodTanh (float xf) noexcept
{
    const double x = xf;
    const double ax = std::abs (x);
    if (! (ax < 9.5))   // beyond 9.02 the float result is ±1; NaN stays NaN
        return ax != ax ? xf : (xf > 0.0f ? 1.0f : -1.0f);
    if (ax < 1.0e-4)
        return (float) (x * (1.0 - x * x * (1.0 / 3.0)));   // keeps the sign of zero
    const double e = detail::expForTanh (2.0 * ax);
    return (float) std::copysign ((e - 1.0) / (e + 1.0), x);
}

// moodTanh of a left and a right value at once (the same arithmetic, two lanes).
inline void moodTanhPair (float& left, float& right) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    using v2d = double __attribute__ ((vector_size (16)));
    using v2l = long long __attribute__ ((vector_size (16)));
    constexpr long long sign = (long long) 0x8000000000000000ULL;
    constexpr double magic = 6755399441055744.0;   // 1.5 × 2^52: adding it rounds to an integer

    const v2l signMask = { sign, sign };
    const v2d magicPair = { magic, magic };
    const v2d top = { 9.5, 9.5 };
    const v2d one = { 1.0, 1.0 };

    const v2d x = { (double) left, (double) right };
    const v2l bits = (v2l) x;
    const v2l signBits = bits & signMask;
    const v2d ax = (v2d) (bits & ~signMask);
    const v2d y = (ax < top ? ax : top) + (ax < top ? ax : top);   // 2|x|; NaN takes the clamp, put back below

    const v2d toSteps = { 32.0 * 1.4426950408889634, 32.0 * 1.4426950408889634 };
    const v2d stepLength = { 0.6931471805599453 / 32.0, 0.6931471805599453 / 32.0 };
    const v2d c2 = { 0.5, 0.5 }, c3 = { 1.0 / 6.0, 1.0 / 6.0 }, c4 = { 1.0 / 24.0, 1.0 / 24.0 },
              c5 = { 1.0 / 120.0, 1.0 / 120.0 };
    const v2d shifted = y * toSteps + magicPair;
    const v2l k = (v2l) shifted - (v2l) magicPair;
    const v2d r = y - (shifted - magicPair) * stepLength;
    const v2d p = one + r * (one + r * (c2 + r * (c3 + r * (c4 + r * c5))));
    const v2l scaleBits = ((k >> 5) + 1023) << 52;
    const v2d fraction = { detail::kExp2Fraction[k[0] & 31], detail::kExp2Fraction[k[1] & 31] };
    const v2d e = p * (v2d) scaleBits * fraction;

    const v2d tiny = { 1.0e-4, 1.0e-4 }, third = { 1.0 / 3.0, 1.0 / 3.0 };
    v2d t = (e - one) / (e + one);
    t = ax < tiny ? ax - ax * ax * ax * third : t;
    t = ax < top ? t : one;
    t = ax == ax ? t : ax;
    const v2d result = (v2d) ((v2l) t | signBits);
    left = (float) result[0];
    right = (float) result[1];
#else
    left = moodTanh (left);
    right = moodTanh (right);
#endif
}

// A cheaper hyperbolic tangent for the reverb tail and the soft clip, four
// values at a time: an odd rational function (degree 13 over degree 12) on
// inputs clamped to ±7.9053, where it reaches ±1. Its largest difference to
// the true tanh is below 5e-7 absolute and 5e-7 relative over every finite
// float (about eight units in the last place near ±1, two near 0); ±inf give
// ±1, NaN stays NaN and the sign of zero is kept. Plain multiplies and adds
// in a fixed order, so the vector path and the scalar one give the same bits.
namespace detail
{
    constexpr float kFastTanhLimit = 7.90531110763549805f;
    constexpr float kFastTanhP[7] = { -2.76076847742355e-16f, 2.00018790482477e-13f, -8.60467152213735e-11f,
                                      5.12229709037114e-08f, 1.48572235717979e-05f, 6.37261928875436e-04f,
                                      4.89352455891786e-03f };
    constexpr float kFastTanhQ[4] = { 1.19825839466702e-06f, 1.18534705686654e-04f, 2.26843463243900e-03f,
                                      4.89352518554385e-03f };
}

inline float moodFastTanh (float x) noexcept
{
    using namespace detail;
    // NaN passes both clamps unchanged (the comparisons fail).
    x = kFastTanhLimit < x ? kFastTanhLimit : x;
    x = -kFastTanhLimit > x ? -kFastTanhLimit : x;
    const float x2 = x * x;
    float p = kFastTanhP[0];
    for (int i = 1; i < 7; ++i)
        p = p * x2 + kFastTanhP[i];
    float q = kFastTanhQ[0];
    for (int i = 1; i < 4; ++i)
        q = q * x2 + kFastTanhQ[i];
    return (p * x) / q;
}

#if defined(LM_MOOD_SSE2)
// moodFastTanh of four lanes.
inline __m128 moodFastTanh4 (__m128 x) noexcept
{
    using namespace detail;
    const __m128 limit = _mm_set1_ps (kFastTanhLimit);
    // minps / maxps return their second operand when either is NaN: NaN goes through.
    x = _mm_min_ps (limit, x);
    x = _mm_max_ps (_mm_set1_ps (-kFastTanhLimit), x);
    const __m128 x2 = _mm_mul_ps (x, x);
    __m128 p = _mm_set1_ps (kFastTanhP[0]);
    for (int i = 1; i < 7; ++i)
        p = _mm_add_ps (_mm_mul_ps (p, x2), _mm_set1_ps (kFastTanhP[i]));
    __m128 q = _mm_set1_ps (kFastTanhQ[0]);
    for (int i = 1; i < 4; ++i)
        q = _mm_add_ps (_mm_mul_ps (q, x2), _mm_set1_ps (kFastTanhQ[i]));
    return _mm_div_ps (_mm_mul_ps (p, x), q);
}
#endif

// moodFastTanh of v[0..3] in place.
inline void moodFastTanh4 (float* v) noexcept
{
#if defined(LM_MOOD_SSE2)
    _mm_storeu_ps (v, moodFastTanh4 (_mm_loadu_ps (v)));
#else
    for (int i = 0; i < 4; ++i)
        v[i] = moodFastTanh (v[i]);
#endif
}

// moodFastTanh of a left and a right value.
inline void moodFastTanhPair (float& left, float& right) noexcept
{
#if defined(LM_MOOD_SSE2)
    const __m128 t = moodFastTanh4 (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)));
    left = _mm_cvtss_f32 (t);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (t, t, 1));
#else
    left = moodFastTanh (left);
    right = moodFastTanh (right);
#endif
}

// 2^y in double precision for |y| <= 1000, within 3e-16 relative of the
// true value and about twice as quick as std::pow (2, y): the CHOP wah
// sweeps its centre with it every sample.
inline double chopExp2 (double y) noexcept
{
    constexpr double magic = 6755399441055744.0;   // 1.5 × 2^52: adding it rounds to an integer
    const double shifted = y * 32.0 + magic;
    std::int64_t k, magicBits;
    std::memcpy (&k, &shifted, sizeof (k));
    std::memcpy (&magicBits, &magic, sizeof (magicBits));
    k -= magicBits;   // nearest integer to 32y, negative too
    const double r = (y - (double) k * (1.0 / 32.0)) * 0.6931471805599453;   // |r| <= ln2 / 64
    const double p = 1.0 + r * (1.0 + r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0))))));
    const auto scaleBits = (std::uint64_t) ((k >> 5) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof (scale));
    return p * scale * detail::kExp2Fraction[k & 31];
}

// The CHOP grain window's curve near its ends, sin(πu)^0.6 for u within a
// quarter of 0 or of 1, in place of std::pow (std::sin (π u), 0.6): within
// 1e-13 relative of it (the float it rounds to is the same but for a few
// values in ten million, one unit in the last place off). The sine takes the
// same rounded argument π·u the library would and reduces it by a two-part
// π near 1; the power is 2^(0.6 log2 s) with the logarithm from the
// exponent and a series in the mantissa.
inline double chopWindowCurve (double u) noexcept
{
    constexpr double piHigh = 3.141592653589793, piLow = 1.2246467991473532e-16;
    const double a = piHigh * u;
    const double x = u <= 0.5 ? a : (piHigh - a) + piLow;   // piHigh − a is exact for a in [π/2, π]
    if (! (x > 0.0))
        return 0.0;   // sin(π u) <= 0, clamped away as the window does (NaN too)
    // sin x for 0 < x <= π/4: Taylor series to x^15 (the next term is below
    // 1e-16 relative), its terms paired so the chain of dependent steps is short.
    const double w = x * x, w2 = w * w, w4 = w2 * w2;
    const double s01 = 1.0 - w * (1.0 / 6.0), s23 = 1.0 / 120.0 - w * (1.0 / 5040.0);
    const double s45 = 1.0 / 362880.0 - w * (1.0 / 39916800.0), s67 = 1.0 / 6227020800.0 - w * (1.0 / 1307674368000.0);
    const double sine = x * ((s01 + s23 * w2) + (s45 + s67 * w2) * w4);
    if (sine < 1.0e-300)
        return 0.0;   // its power is far below the smallest float

    // log2(sine) = e + log2 m with m in [√½, √2): ln m = 2 atanh z, z = (m − 1) / (m + 1), |z| < 0.172.
    std::uint64_t bits;
    std::memcpy (&bits, &sine, sizeof (bits));
    int e = (int) ((bits >> 52) & 0x7ff) - 1023;
    bits = (bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL;
    double m;
    std::memcpy (&m, &bits, sizeof (m));
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++e;
    }
    const double z = (m - 1.0) / (m + 1.0);
    // Σ z^2k / (2k + 1), k = 0..11, in pairs as above.
    const double v = z * z, v2 = v * v, v4 = v2 * v2, v8 = v4 * v4;
    const double t01 = 1.0 + v * (1.0 / 3.0), t23 = 1.0 / 5.0 + v * (1.0 / 7.0), t45 = 1.0 / 9.0 + v * (1.0 / 11.0);
    const double t67 = 1.0 / 13.0 + v * (1.0 / 15.0), t89 = 1.0 / 17.0 + v * (1.0 / 19.0), t1011 = 1.0 / 21.0 + v * (1.0 / 23.0);
    const double series = ((t01 + t23 * v2) + (t45 + t67 * v2) * v4) + (t89 + t1011 * v2) * v8;
    const double lnM = 2.0 * z * series;
    return chopExp2 (0.6 * ((double) e + lnM * 1.4426950408889634));
}
}
