#pragma once

#include <cstdint>

#if defined(__SSE2__)
 #include <immintrin.h>
#endif

namespace lm
{
// Sine and cosine of four single-precision arguments from 0 up to 64 (the
// vowel filter's wobble and band angles), within 1e-7 of the exact values:
// the argument is reduced by the nearest multiple of pi/2 (pi/2 in three
// parts, the first two with trailing zeros so their multiples are exact),
// then the classic single-precision polynomials for sine and cosine on
// [-pi/4, pi/4] and the quadrant's swap and signs. (Without SSE2 the vowel
// filter calls the C library's functions.)
#if defined(__SSE2__)
namespace vowellanes
{
    using Int4 = int32_t __attribute__ ((vector_size (16)));
    using Bits4 = uint32_t __attribute__ ((vector_size (16)));
    using Int8 = int32_t __attribute__ ((vector_size (32)));
    using Bits8 = uint32_t __attribute__ ((vector_size (32)));
}

// The lanes' arithmetic once for any register width: V is __m128 or __m256,
// I and B the signed and unsigned 32-bit lanes of its size. Always inlined,
// so each width is built for its caller's instruction set.
template <typename V, typename I, typename B>
__attribute__ ((always_inline)) inline void vowelSinCosLanes (const V& x, V& sine, V& cosine) noexcept
{
    const I j = __builtin_convertvector (x * 0.636619772367581343f + 0.5f, I);   // truncated
    const V jf = __builtin_convertvector (j, V);
    V r = x - jf * 1.5703125f;
    r = r - jf * 4.837512969970703125e-4f;
    r = r - jf * 7.54978995489188216e-8f;
    const V z = r * r;

    V s = -1.9515295891e-4f * z + 8.3321608736e-3f;
    s = s * z + -1.6666654611e-1f;
    s = s * z * r + r;

    V c = 2.443315711809948e-5f * z + -1.388731625493765e-3f;
    c = c * z + 4.166664568298827e-2f;
    c = c * z * z - 0.5f * z + 1.0f;

    // Odd quadrants swap the two; quadrants 2 and 3 negate the sine, 1 and 2 the cosine.
    const B q = (B) j;
    const B swap = (B) ((q & 1u) == 1u);
    const B sinSign = (q & 2u) << 30;
    const B cosSign = ((q + 1u) & 2u) << 30;
    const B sb = (B) s, cb = (B) c;
    sine = (V) (((cb & swap) | (sb & ~swap)) ^ sinSign);
    cosine = (V) (((sb & swap) | (cb & ~swap)) ^ cosSign);
}

inline void vowelSinCos4 (__m128 x, __m128& sine, __m128& cosine) noexcept
{
    vowelSinCosLanes<__m128, vowellanes::Int4, vowellanes::Bits4> (x, sine, cosine);
}

// The same on eight arguments (the same operations per lane, so the same
// bits), for processors with AVX2.
__attribute__ ((target ("avx2"))) inline void vowelSinCos8 (__m256 x, __m256& sine, __m256& cosine) noexcept
{
    vowelSinCosLanes<__m256, vowellanes::Int8, vowellanes::Bits8> (x, sine, cosine);
}
#endif

}
