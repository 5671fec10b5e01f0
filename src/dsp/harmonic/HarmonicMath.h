#pragma once

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #include <immintrin.h>
#endif

namespace lm
{
// Hyperbolic tangent in single precision, within 2 ulp of the exact value (the
// bound the C library's tanhf keeps too) at a fraction of its cost. Below 0.55
// it sums the odd Taylor series; above, 1 - 2 / (e^2|x| + 1) with e^y = 2^k e^r
// from a polynomial, where no digits cancel. Arguments beyond ±10 give ±1.
//
// harmTanh branches between the two; harmTanhLanes computes both and picks one
// with bit masks, so a loop over an array runs four at a time (the resonator
// lines need it 64 times a sample). Both give the same results.
namespace harmmath
{
    inline int32_t bitsOf (float f) noexcept
    {
        int32_t i;
        std::memcpy (&i, &f, sizeof (i));
        return i;
    }

    inline float floatOf (int32_t i) noexcept
    {
        float f;
        std::memcpy (&f, &i, sizeof (f));
        return f;
    }

    constexpr int32_t kSignBit = (int32_t) 0x80000000u;
    constexpr int32_t kTenBits = 0x41200000;          // 10.0f
    constexpr int32_t kSmallLimitBits = 0x3f0ccccd;   // 0.55f

    // The series both branches evaluate, highest power first; the scalar and
    // the vector forms read the same table, step for step.
    constexpr float kTanhOddSeries[] = { -929569.0f / 638512875.0f, 21844.0f / 6081075.0f, -(1382.0f / 155925.0f),
                                         62.0f / 2835.0f, -(17.0f / 315.0f), 2.0f / 15.0f, -(1.0f / 3.0f) };
    constexpr float kExpSeries[] = { 1.0f / 5040.0f, 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f, 1.0f / 6.0f, 0.5f, 1.0f, 1.0f };
    constexpr float kLog2e = 1.44269504088896341f;
    constexpr float kLn2High = 0.693145751953125f;
    constexpr float kLn2Low = 1.42860682030941723212e-6f;
    constexpr int kTanhTerms = (int) (sizeof (kTanhOddSeries) / sizeof (float));
    constexpr int kExpTerms = (int) (sizeof (kExpSeries) / sizeof (float));

    // tanh of a magnitude below 0.55.
    inline float tanhSmall (float a) noexcept
    {
        const float a2 = a * a;
        float s = kTanhOddSeries[0];
        for (int i = 1; i < kTanhTerms; ++i)
            s = s * a2 + kTanhOddSeries[i];   // adding the negated term is subtracting it, to the bit
        return a + a * a2 * s;
    }

    // tanh of a magnitude (given as its bits) from 0.55 up; saturates from 10.
    inline float tanhLarge (int32_t magnitudeBits) noexcept
    {
        const int32_t belowTen = (magnitudeBits - kTenBits) >> 31;   // all ones when below 10
        const float y = 2.0f * floatOf ((magnitudeBits & belowTen) | (kTenBits & ~belowTen));
        const int32_t k = (int32_t) (y * kLog2e + 0.5f);
        const float kf = (float) k;
        const float r = (y - kf * kLn2High) - kf * kLn2Low;
        float e = kExpSeries[0];
        for (int i = 1; i < kExpTerms; ++i)
            e = e * r + kExpSeries[i];
        return 1.0f - 2.0f / (e * floatOf ((k + 127) << 23) + 1.0f);
    }
}

inline float harmTanh (float x) noexcept
{
    using namespace harmmath;
    const int32_t sign = bitsOf (x) & kSignBit;
    const int32_t ab = bitsOf (x) & ~kSignBit;
    const float magnitude = ab < kSmallLimitBits ? tanhSmall (floatOf (ab)) : tanhLarge (ab);
    return floatOf (bitsOf (magnitude) | sign);
}

inline float harmTanhLanes (float x) noexcept
{
    using namespace harmmath;
    const int32_t sign = bitsOf (x) & kSignBit;
    const int32_t ab = bitsOf (x) & ~kSignBit;
    const int32_t useSmall = (ab - kSmallLimitBits) >> 31;   // all ones below 0.55
    const int32_t magnitude = (bitsOf (tanhSmall (floatOf (ab))) & useSmall) | (bitsOf (tanhLarge (ab)) & ~useSmall);
    return floatOf (magnitude | sign);
}

// harmTanhLanes over an array, element for element the same results. Most
// arguments of the resonator lines stay below 0.55: when all of them do, the
// exponential branch is not computed at all.
inline void harmTanhArray (const float* in, float* out, int n) noexcept
{
    using namespace harmmath;
    int32_t largest = 0;
    for (int k = 0; k < n; ++k)
        largest = std::max (largest, bitsOf (in[k]) & ~kSignBit);

    if (largest < kSmallLimitBits)
    {
        for (int k = 0; k < n; ++k)
        {
            const int32_t sign = bitsOf (in[k]) & kSignBit;
            const int32_t ab = bitsOf (in[k]) & ~kSignBit;
            out[k] = floatOf (bitsOf (tanhSmall (floatOf (ab))) | sign);
        }
    }
    else
    {
        for (int k = 0; k < n; ++k)
            out[k] = harmTanhLanes (in[k]);
    }
}
#if defined(__SSE2__)
// harmTanhLanes on four lanes of an SSE register, bit for bit: the same float
// operations in the same order per lane. The exponential branch is worked out
// only when a lane needs it.
namespace harmmath
{
    inline __m128 tanhSmall4 (__m128 a) noexcept
    {
        const __m128 a2 = _mm_mul_ps (a, a);
        __m128 s = _mm_set1_ps (kTanhOddSeries[0]);
        for (int i = 1; i < kTanhTerms; ++i)
            s = _mm_add_ps (_mm_mul_ps (s, a2), _mm_set1_ps (kTanhOddSeries[i]));
        return _mm_add_ps (a, _mm_mul_ps (_mm_mul_ps (a, a2), s));
    }

    inline __m128 tanhLarge4 (__m128i magnitudeBits) noexcept
    {
        const __m128i ten = _mm_set1_epi32 (kTenBits);
        const __m128i belowTen = _mm_srai_epi32 (_mm_sub_epi32 (magnitudeBits, ten), 31);
        const __m128i clipped = _mm_or_si128 (_mm_and_si128 (magnitudeBits, belowTen), _mm_andnot_si128 (belowTen, ten));
        const __m128 y = _mm_mul_ps (_mm_set1_ps (2.0f), _mm_castsi128_ps (clipped));
        const __m128i k = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (y, _mm_set1_ps (kLog2e)), _mm_set1_ps (0.5f)));
        const __m128 kf = _mm_cvtepi32_ps (k);
        const __m128 r = _mm_sub_ps (_mm_sub_ps (y, _mm_mul_ps (kf, _mm_set1_ps (kLn2High))),
                                     _mm_mul_ps (kf, _mm_set1_ps (kLn2Low)));
        __m128 e = _mm_set1_ps (kExpSeries[0]);
        for (int i = 1; i < kExpTerms; ++i)
            e = _mm_add_ps (_mm_mul_ps (e, r), _mm_set1_ps (kExpSeries[i]));
        const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (k, _mm_set1_epi32 (127)), 23));
        const __m128 one = _mm_set1_ps (1.0f);
        return _mm_sub_ps (one, _mm_div_ps (_mm_set1_ps (2.0f), _mm_add_ps (_mm_mul_ps (e, scale), one)));
    }
}

inline __m128 harmTanh4 (__m128 x) noexcept
{
    using namespace harmmath;
    const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 (kSignBit));
    const __m128 sign = _mm_and_ps (x, signMask);
    const __m128 ab = _mm_andnot_ps (signMask, x);
    const __m128 useSmall = _mm_castsi128_ps (_mm_cmplt_epi32 (_mm_castps_si128 (ab), _mm_set1_epi32 (kSmallLimitBits)));
    __m128 magnitude = tanhSmall4 (ab);
    if (_mm_movemask_ps (useSmall) != 0xF)
        magnitude = _mm_or_ps (_mm_and_ps (useSmall, magnitude), _mm_andnot_ps (useSmall, tanhLarge4 (_mm_castps_si128 (ab))));
    return _mm_or_ps (magnitude, sign);
}

// harmTanh4 on eight lanes, for processors with AVX2: the same operations per
// lane (no fused multiply-adds), so the same bits.
namespace harmmath
{
    __attribute__ ((target ("avx2"))) inline __m256 tanhSmall8 (__m256 a) noexcept
    {
        const __m256 a2 = _mm256_mul_ps (a, a);
        __m256 s = _mm256_set1_ps (kTanhOddSeries[0]);
        for (int i = 1; i < kTanhTerms; ++i)
            s = _mm256_add_ps (_mm256_mul_ps (s, a2), _mm256_set1_ps (kTanhOddSeries[i]));
        return _mm256_add_ps (a, _mm256_mul_ps (_mm256_mul_ps (a, a2), s));
    }

    __attribute__ ((target ("avx2"))) inline __m256 tanhLarge8 (__m256i magnitudeBits) noexcept
    {
        const __m256i ten = _mm256_set1_epi32 (kTenBits);
        const __m256i belowTen = _mm256_srai_epi32 (_mm256_sub_epi32 (magnitudeBits, ten), 31);
        const __m256i clipped = _mm256_or_si256 (_mm256_and_si256 (magnitudeBits, belowTen), _mm256_andnot_si256 (belowTen, ten));
        const __m256 y = _mm256_mul_ps (_mm256_set1_ps (2.0f), _mm256_castsi256_ps (clipped));
        const __m256i k = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (y, _mm256_set1_ps (kLog2e)), _mm256_set1_ps (0.5f)));
        const __m256 kf = _mm256_cvtepi32_ps (k);
        const __m256 r = _mm256_sub_ps (_mm256_sub_ps (y, _mm256_mul_ps (kf, _mm256_set1_ps (kLn2High))),
                                        _mm256_mul_ps (kf, _mm256_set1_ps (kLn2Low)));
        __m256 e = _mm256_set1_ps (kExpSeries[0]);
        for (int i = 1; i < kExpTerms; ++i)
            e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (kExpSeries[i]));
        const __m256 scale = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (k, _mm256_set1_epi32 (127)), 23));
        const __m256 one = _mm256_set1_ps (1.0f);
        return _mm256_sub_ps (one, _mm256_div_ps (_mm256_set1_ps (2.0f), _mm256_add_ps (_mm256_mul_ps (e, scale), one)));
    }
}

__attribute__ ((target ("avx2"))) inline __m256 harmTanh8 (__m256 x) noexcept
{
    using namespace harmmath;
    const __m256 signMask = _mm256_castsi256_ps (_mm256_set1_epi32 (kSignBit));
    const __m256 sign = _mm256_and_ps (x, signMask);
    const __m256 ab = _mm256_andnot_ps (signMask, x);
    const __m256 useSmall = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (kSmallLimitBits), _mm256_castps_si256 (ab)));
    __m256 magnitude = tanhSmall8 (ab);
    if (_mm256_movemask_ps (useSmall) != 0xFF)
        magnitude = _mm256_or_ps (_mm256_and_ps (useSmall, magnitude), _mm256_andnot_ps (useSmall, tanhLarge8 (_mm256_castps_si256 (ab))));
    return _mm256_or_ps (magnitude, sign);
}
#endif

// Sine in double precision for the output stages' sweeps, within 1 ulp of the
// exact value (as the C library's sin) for arguments of magnitude up to 1000
// (right at the zeros past the origin, within 1e-24 absolute instead), at a
// fraction of its cost: the argument is reduced by multiples of pi/2 (pi/2 split in two
// parts, the first with trailing zeros so its multiples are exact), then the
// classic minimax polynomials for sine and cosine on [-pi/4, pi/4]. The stages
// round the result to float, where the two functions practically never differ.
namespace harmmath
{
    inline double sinKernel (double x) noexcept
    {
        const double z = x * x;
        const double v = z * x;
        const double r = 8.33333333332248946124e-03
                       + z * (-1.98412698298579493134e-04
                       + z * (2.75573137070700676789e-06 + z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)));
        return x + v * (-1.66666666666666324348e-01 + z * r);
    }

    inline double cosKernel (double x) noexcept
    {
        const double z = x * x;
        const double r = z * (4.16666666666666019037e-02
                       + z * (-1.38888888888741095749e-03
                       + z * (2.48015872894767294178e-05
                       + z * (-2.75573143513906633035e-07 + z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
        const double ax = std::abs (x);
        if (ax < 0.3)
            return 1.0 - (0.5 * z - z * r);

        // 1 - x^2/2 loses digits near the top of the range: a part of x^2/2
        // taken exactly first (a quarter of |x| cut to its leading bits).
        double qx = 0.28125;
        if (ax <= 0.78125)
        {
            uint64_t bits;
            std::memcpy (&bits, &ax, sizeof (bits));
            bits = (bits - (uint64_t (0x00200000) << 32)) & ~uint64_t (0xFFFFFFFFu);
            std::memcpy (&qx, &bits, sizeof (qx));
        }
        const double hz = 0.5 * z - qx;
        const double a = 1.0 - qx;
        return a - (hz - z * r);
    }
}

inline double harmSin (double x) noexcept
{
    using namespace harmmath;
    constexpr double invHalfPi = 6.36619772367581382433e-01;
    constexpr double halfPi1 = 1.57079632673412561417e+00;    // the first 33 bits of pi/2
    constexpr double halfPi1Tail = 6.07710050650619224932e-11;   // pi/2 - halfPi1
    const double n = std::floor (x * invHalfPi + 0.5);
    const double r = (x - n * halfPi1) - n * halfPi1Tail;
    switch ((int) ((int64_t) n & 3))
    {
        case 0: return sinKernel (r);
        case 1: return cosKernel (r);
        case 2: return -sinKernel (r);
        default: return -cosKernel (r);
    }
}

// A phase in cycles (0..1) stepped on, wrapping at 1.
inline void harmAdvancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
}

// The sine of 2 pi times a stepped phase, for the output stages' slow sweeps,
// without a sine per sample: sine and cosine are turned on by the rotation of
// the phase step (worked out again only when the step changes). resync() sets
// them from the phase itself; between two resyncs the rounding of the
// rotations builds up by about 1e-16 a step (a sweep resyncs every block).
class HarmSweep
{
public:
    double phase() const noexcept { return sweepPhase; }

    void resync() noexcept
    {
        const double angle = 2.0 * 3.14159265358979323846 * sweepPhase;
        sine = harmSin (angle);
        cosine = harmSin (angle + 3.14159265358979323846 / 2.0);
    }

    // Advances the phase by `increment` cycles and returns the new sine.
    double next (double increment) noexcept
    {
        if (increment != step)
        {
            step = increment;
            stepSine = std::sin (2.0 * 3.14159265358979323846 * increment);
            stepCosine = std::cos (2.0 * 3.14159265358979323846 * increment);
        }
        harmAdvancePhase (sweepPhase, increment);
        const double s = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = s;
        return s;
    }

private:
    double sweepPhase = 0.0;
    double sine = 0.0, cosine = 1.0;
    double step = -1.0, stepSine = 0.0, stepCosine = 1.0;
};

#if defined(__SSE2__)
// harmSin on the two lanes of an SSE register, bit for bit, for arguments from
// 0 up to 10^9 (the sweeps' phases are never negative): the same double
// operations in the same order per lane, the quadrant and the cosine kernel's
// two ways picked with masks.
namespace harmmath
{
    inline __m128d sinKernel2 (__m128d x) noexcept
    {
        const __m128d z = _mm_mul_pd (x, x);
        const __m128d v = _mm_mul_pd (z, x);
        __m128d r = _mm_add_pd (_mm_set1_pd (-2.50507602534068634195e-08), _mm_mul_pd (z, _mm_set1_pd (1.58969099521155010221e-10)));
        r = _mm_add_pd (_mm_set1_pd (2.75573137070700676789e-06), _mm_mul_pd (z, r));
        r = _mm_add_pd (_mm_set1_pd (-1.98412698298579493134e-04), _mm_mul_pd (z, r));
        r = _mm_add_pd (_mm_set1_pd (8.33333333332248946124e-03), _mm_mul_pd (z, r));
        return _mm_add_pd (x, _mm_mul_pd (v, _mm_add_pd (_mm_set1_pd (-1.66666666666666324348e-01), _mm_mul_pd (z, r))));
    }

    inline __m128d cosKernel2 (__m128d x) noexcept
    {
        const __m128d z = _mm_mul_pd (x, x);
        __m128d r = _mm_add_pd (_mm_set1_pd (2.08757232129817482790e-09), _mm_mul_pd (z, _mm_set1_pd (-1.13596475577881948265e-11)));
        r = _mm_add_pd (_mm_set1_pd (-2.75573143513906633035e-07), _mm_mul_pd (z, r));
        r = _mm_add_pd (_mm_set1_pd (2.48015872894767294178e-05), _mm_mul_pd (z, r));
        r = _mm_add_pd (_mm_set1_pd (-1.38888888888741095749e-03), _mm_mul_pd (z, r));
        r = _mm_add_pd (_mm_set1_pd (4.16666666666666019037e-02), _mm_mul_pd (z, r));
        r = _mm_mul_pd (z, r);

        const __m128d one = _mm_set1_pd (1.0), halfZ = _mm_mul_pd (_mm_set1_pd (0.5), z), zr = _mm_mul_pd (z, r);
        const __m128d ax = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
        const __m128d near = _mm_sub_pd (one, _mm_sub_pd (halfZ, zr));

        const __m128i cut = _mm_and_si128 (_mm_sub_epi64 (_mm_castpd_si128 (ax), _mm_set1_epi64x ((long long) (uint64_t (0x00200000) << 32))),
                                           _mm_set1_epi64x ((long long) ~uint64_t (0xFFFFFFFFu)));
        const __m128d inRange = _mm_cmple_pd (ax, _mm_set1_pd (0.78125));
        const __m128d qx = _mm_or_pd (_mm_and_pd (inRange, _mm_castsi128_pd (cut)), _mm_andnot_pd (inRange, _mm_set1_pd (0.28125)));
        const __m128d far = _mm_sub_pd (_mm_sub_pd (one, qx), _mm_sub_pd (_mm_sub_pd (halfZ, qx), zr));

        const __m128d small = _mm_cmplt_pd (ax, _mm_set1_pd (0.3));
        return _mm_or_pd (_mm_and_pd (small, near), _mm_andnot_pd (small, far));
    }
}

inline __m128d harmSin2 (__m128d x) noexcept
{
    using namespace harmmath;
    const __m128i ni = _mm_cvttpd_epi32 (_mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (6.36619772367581382433e-01)), _mm_set1_pd (0.5)));
    const __m128d n = _mm_cvtepi32_pd (ni);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (n, _mm_set1_pd (1.57079632673412561417e+00))),
                                  _mm_mul_pd (n, _mm_set1_pd (6.07710050650619224932e-11)));
    const __m128i q = _mm_shuffle_epi32 (ni, _MM_SHUFFLE (1, 1, 0, 0));   // each lane's quadrant in both its halves
    const __m128d useCos = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (q, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
    const __m128d negate = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (q, _mm_set1_epi32 (2)), _mm_set1_epi32 (2)));
    const __m128d v = _mm_or_pd (_mm_and_pd (useCos, cosKernel2 (r)), _mm_andnot_pd (useCos, sinKernel2 (r)));
    return _mm_xor_pd (v, _mm_and_pd (negate, _mm_set1_pd (-0.0)));
}
#endif
}
