#pragma once

#if defined(__SSE2__) && defined(__GNUC__)
 #include <emmintrin.h>
 #if defined(__x86_64__)
  #include <immintrin.h>
 #endif

 #include <cfloat>
 #include <cstddef>
 #include <cstring>

// The steps the tank and the diffuser take on four lanes (SSE) and on eight
// (AVX2), written once over the register type with the compiler's vector
// arithmetic: every lane takes the same float steps in either width, so both
// give the same bits. The helpers are always inlined, so each width is built
// for its caller's instruction set: the eight-lane form only inside a
// function built for AVX2. (A 32-byte vector passed between functions built
// without AVX would change the calling convention; these never are.)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wpsabi"

 #define LM_LANES_INLINE __attribute__ ((always_inline)) inline

namespace lm::diffusion::lanes
{
typedef float Four __attribute__ ((vector_size (16)));
typedef float Eight __attribute__ ((vector_size (32)));

template <typename V>
inline constexpr int count = (int) (sizeof (V) / sizeof (float));

// The integer lanes of a vector (comparisons give them, -1 true, 0 false).
template <typename V>
struct IntsFor
{
    typedef int type __attribute__ ((vector_size (sizeof (V))));
};
template <typename V>
using Ints = typename IntsFor<V>::type;

template <typename V>
LM_LANES_INLINE V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (V));
    return v;
}

template <typename V>
LM_LANES_INLINE void store (float* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}

template <typename V>
LM_LANES_INLINE void storeInts (int* p, Ints<V> v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}

// One value in every lane (a shuffle of the first lane, which the compiler
// builds as a single broadcast).
template <typename W, typename T>
LM_LANES_INLINE W broadcast (T x) noexcept
{
    const W v = { x };
    if constexpr (sizeof (W) == 16)
        return __builtin_shufflevector (v, v, 0, 0, 0, 0);
    else
        return __builtin_shufflevector (v, v, 0, 0, 0, 0, 0, 0, 0, 0);
}

template <typename V>
LM_LANES_INLINE V splat (float x) noexcept
{
    return broadcast<V> (x);
}

template <typename V>
LM_LANES_INLINE Ints<V> splatInt (int x) noexcept
{
    return broadcast<Ints<V>> (x);
}

template <typename V>
LM_LANES_INLINE Ints<V> bitsOf (V v) noexcept
{
    return (Ints<V>) v;
}

template <typename V>
LM_LANES_INLINE V fromBits (Ints<V> v) noexcept
{
    return (V) v;
}

// The SSE minimum and maximum: the second value wherever the comparison
// fails (NaN, or zeros of either sign).
template <typename V>
LM_LANES_INLINE V min (V a, V b) noexcept
{
    return a < b ? a : b;
}

template <typename V>
LM_LANES_INLINE V max (V a, V b) noexcept
{
    return a > b ? a : b;
}

template <typename V>
LM_LANES_INLINE V magnitude (V v) noexcept
{
    return fromBits<V> (bitsOf (v) & splatInt<V> (0x7fffffff));
}

// `v` where the mask is clear, +0 where it is set.
template <typename V>
LM_LANES_INLINE V unlessMask (Ints<V> mask, V v) noexcept
{
    return fromBits<V> (~mask & bitsOf (v));
}

// Infinities and NaN to 0.
template <typename V>
LM_LANES_INLINE V finiteOrZero (V v) noexcept
{
    return fromBits<V> (bitsOf (v) & (magnitude (v) <= FLT_MAX));
}

// NaN to 0 (for values that can be NaN but never infinite).
template <typename V>
LM_LANES_INLINE V numberOrZero (V v) noexcept
{
    return fromBits<V> (bitsOf (v) & (v == v));
}

// The linear read between the older sample `a` and the newer `b`.
template <typename V>
LM_LANES_INLINE V lerp (V a, V b, V f) noexcept
{
    return (1.0f - f) * a + f * b;
}

template <typename V>
LM_LANES_INLINE Ints<V> truncate (V v) noexcept
{
    return __builtin_convertvector (v, Ints<V>);
}

template <typename V>
LM_LANES_INLINE V toFloat (Ints<V> v) noexcept
{
    return __builtin_convertvector (v, V);
}

// Four values, or eight with `hi` in the high half.
template <typename V>
LM_LANES_INLINE V join (Four lo, [[maybe_unused]] Four hi) noexcept
{
    if constexpr (count<V> == 4)
        return lo;
    else
        return __builtin_shufflevector (lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Both sides in one vector: four lanes hold the side at `left` (the caller
// walks the sides in turn), eight hold the left side's four values in the
// low half and the right side's in the high half.
template <typename V>
LM_LANES_INLINE V sides (const float* left, [[maybe_unused]] const float* right) noexcept
{
    if constexpr (count<V> == 4)
        return load<V> (left);
    else
        return join<V> (load<Four> (left), load<Four> (right));
}

template <typename V>
LM_LANES_INLINE void storeSides (float* left, [[maybe_unused]] float* right, V v) noexcept
{
    if constexpr (count<V> == 4)
        store (left, v);
    else
    {
        store<Four> (left, __builtin_shufflevector (v, v, 0, 1, 2, 3));
        store<Four> (right, __builtin_shufflevector (v, v, 4, 5, 6, 7));
    }
}

// Whether every lane of a comparison holds. (The eight-lane form is not
// always inlined: it is taken into the AVX2 function its caller is inlined into.)
LM_LANES_INLINE bool allOf (Ints<Four> m) noexcept
{
    return _mm_movemask_ps ((__m128) m) == 0xF;
}

 #if defined(__x86_64__)
__attribute__ ((target ("avx2"))) inline bool allOf (Ints<Eight> m) noexcept
{
    return _mm256_movemask_ps ((__m256) m) == 0xFF;
}

// The floats at base + idx[j], lane by lane (built for AVX2 callers, like allOf).
__attribute__ ((target ("avx2"))) inline Eight gather (const float* base, Ints<Eight> idx) noexcept
{
    return (Eight) _mm256_i32gather_ps (base, (__m256i) idx, 4);
}
 #endif

// The pairs [idx[j × step], idx[j × step] + 1] of the rings at `first` +
// j × stride (j from 0 to 3), one 8-byte load each, transposed into the
// newer samples (`b`) and the older (`a`).
LM_LANES_INLINE void readPairs4 (const float* first, size_t stride, const int* idx, int step, Four& b, Four& a) noexcept
{
    const auto pair = [] (const float* p) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))); };
    const __m128 lo = _mm_unpacklo_ps (pair (first + idx[0]), pair (first + stride + idx[step]));
    const __m128 hi = _mm_unpacklo_ps (pair (first + 2 * stride + idx[2 * step]), pair (first + 3 * stride + idx[3 * step]));
    b = _mm_movelh_ps (lo, hi);
    a = _mm_movehl_ps (hi, lo);
}

// readPairs4 from `low`, and for eight lanes from `high` into the high half.
template <typename V>
LM_LANES_INLINE void readPairs (const float* low, [[maybe_unused]] const float* high, size_t stride, const int* lowIdx,
                                [[maybe_unused]] const int* highIdx, int step, V& b, V& a) noexcept
{
    Four b0, a0;
    readPairs4 (low, stride, lowIdx, step, b0, a0);
    if constexpr (count<V> == 4)
    {
        b = b0;
        a = a0;
    }
    else
    {
        Four b1, a1;
        readPairs4 (high, stride, highIdx, step, b1, a1);
        b = join<V> (b0, b1);
        a = join<V> (a0, a1);
    }
}
}

 #pragma GCC diagnostic pop
#endif
