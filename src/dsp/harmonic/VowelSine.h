#pragma once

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
inline void vowelSinCos4 (__m128 x, __m128& sine, __m128& cosine) noexcept
{
    const __m128i j = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (x, _mm_set1_ps (0.636619772367581343f)), _mm_set1_ps (0.5f)));
    const __m128 jf = _mm_cvtepi32_ps (j);
    __m128 r = _mm_sub_ps (x, _mm_mul_ps (jf, _mm_set1_ps (1.5703125f)));
    r = _mm_sub_ps (r, _mm_mul_ps (jf, _mm_set1_ps (4.837512969970703125e-4f)));
    r = _mm_sub_ps (r, _mm_mul_ps (jf, _mm_set1_ps (7.54978995489188216e-8f)));
    const __m128 z = _mm_mul_ps (r, r);

    __m128 s = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (-1.9515295891e-4f), z), _mm_set1_ps (8.3321608736e-3f));
    s = _mm_add_ps (_mm_mul_ps (s, z), _mm_set1_ps (-1.6666654611e-1f));
    s = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (s, z), r), r);

    __m128 c = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (2.443315711809948e-5f), z), _mm_set1_ps (-1.388731625493765e-3f));
    c = _mm_add_ps (_mm_mul_ps (c, z), _mm_set1_ps (4.166664568298827e-2f));
    c = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_mul_ps (c, z), z), _mm_mul_ps (_mm_set1_ps (0.5f), z)), _mm_set1_ps (1.0f));

    // Odd quadrants swap the two; quadrants 2 and 3 negate the sine, 1 and 2 the cosine.
    const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
    const __m128 swap = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (j, one), one));
    const __m128 sinSign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (j, two), 30));
    const __m128 cosSign = _mm_castsi128_ps (_mm_slli_epi32 (_mm_and_si128 (_mm_add_epi32 (j, one), two), 30));
    sine = _mm_xor_ps (_mm_or_ps (_mm_and_ps (swap, c), _mm_andnot_ps (swap, s)), sinSign);
    cosine = _mm_xor_ps (_mm_or_ps (_mm_and_ps (swap, s), _mm_andnot_ps (swap, c)), cosSign);
}

// The same on eight arguments (the same operations per lane, so the same
// bits), for processors with AVX2.
__attribute__ ((target ("avx2"))) inline void vowelSinCos8 (__m256 x, __m256& sine, __m256& cosine) noexcept
{
    const __m256i j = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (x, _mm256_set1_ps (0.636619772367581343f)), _mm256_set1_ps (0.5f)));
    const __m256 jf = _mm256_cvtepi32_ps (j);
    __m256 r = _mm256_sub_ps (x, _mm256_mul_ps (jf, _mm256_set1_ps (1.5703125f)));
    r = _mm256_sub_ps (r, _mm256_mul_ps (jf, _mm256_set1_ps (4.837512969970703125e-4f)));
    r = _mm256_sub_ps (r, _mm256_mul_ps (jf, _mm256_set1_ps (7.54978995489188216e-8f)));
    const __m256 z = _mm256_mul_ps (r, r);

    __m256 s = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (-1.9515295891e-4f), z), _mm256_set1_ps (8.3321608736e-3f));
    s = _mm256_add_ps (_mm256_mul_ps (s, z), _mm256_set1_ps (-1.6666654611e-1f));
    s = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (s, z), r), r);

    __m256 c = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (2.443315711809948e-5f), z), _mm256_set1_ps (-1.388731625493765e-3f));
    c = _mm256_add_ps (_mm256_mul_ps (c, z), _mm256_set1_ps (4.166664568298827e-2f));
    c = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (_mm256_mul_ps (c, z), z), _mm256_mul_ps (_mm256_set1_ps (0.5f), z)),
                       _mm256_set1_ps (1.0f));

    const __m256i one = _mm256_set1_epi32 (1), two = _mm256_set1_epi32 (2);
    const __m256 swap = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (j, one), one));
    const __m256 sinSign = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_and_si256 (j, two), 30));
    const __m256 cosSign = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_and_si256 (_mm256_add_epi32 (j, one), two), 30));
    sine = _mm256_xor_ps (_mm256_or_ps (_mm256_and_ps (swap, c), _mm256_andnot_ps (swap, s)), sinSign);
    cosine = _mm256_xor_ps (_mm256_or_ps (_mm256_and_ps (swap, s), _mm256_andnot_ps (swap, c)), cosSign);
}
#endif

}
