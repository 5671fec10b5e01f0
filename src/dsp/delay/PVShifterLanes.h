#pragma once

// The shifter's per-register loops written once over the register width: four
// floats (the SSE2 transform) or eight (the AVX2 one, PVShifterWide.cpp). They
// use the compiler's vector arithmetic, so every lane takes the one-value
// steps in the same order and without fused multiply-adds (ISO mode): both
// widths give the same bits. Always inlined, so the eight-float form is built
// inside the caller that carries the AVX2 target; vectors pass by reference
// only, never by value across a call.
namespace lm::pvlanes
{
// A register of `lanes` floats (4 or 8), and the integers of its masks.
template <int lanes>
struct Lanes
{
    typedef float F __attribute__ ((vector_size (4 * lanes), __may_alias__));
    typedef int I __attribute__ ((vector_size (4 * lanes), __may_alias__));
};

// The twiddle product t = x × w (x × conj (w) for the inverse), each product
// and sum rounded on its own.
template <typename V>
[[gnu::always_inline]] inline void twiddle (bool inverse, const V& xr, const V& xi, const V& c, const V& s, V& tr, V& ti) noexcept
{
    if (inverse)
    {
        tr = xr * c + xi * s;
        ti = xi * c - xr * s;
    }
    else
    {
        tr = xr * c - xi * s;
        ti = xr * s + xi * c;
    }
}

// The spans of 2 × half and 4 × half together: each group of four
// quarter-groups runs through both while it sits in registers. `half` is at
// least the lane count; the arrays are aligned to the register.
template <int lanes>
[[gnu::always_inline]] inline void spanPair (float* re, float* im, const float* spanCos, const float* spanSin, int half,
                                              int frameSize, bool inverse) noexcept
{
    using V = typename Lanes<lanes>::F;
    const auto at = [] (float* p) -> V& { return *reinterpret_cast<V*> (p); };
    const auto get = [] (const float* p) -> const V& { return *reinterpret_cast<const V*> (p); };
    const float* const c1 = spanCos + half;
    const float* const s1 = spanSin + half;
    const float* const c2 = spanCos + 2 * half;
    const float* const s2 = spanSin + 2 * half;
    for (int g = 0; g < frameSize; g += 4 * half)
    {
        float* const r = re + g;
        float* const m = im + g;
        for (int i = 0; i < half; i += lanes)
        {
            V r0 = get (r + i), r1 = get (r + i + half), r2 = get (r + i + 2 * half), r3 = get (r + i + 3 * half);
            V m0 = get (m + i), m1 = get (m + i + half), m2 = get (m + i + 2 * half), m3 = get (m + i + 3 * half);
            V tr, ti;
            {
                const V& c = get (c1 + i);
                const V& sn = get (s1 + i);
                twiddle (inverse, r1, m1, c, sn, tr, ti);
                r1 = r0 - tr;
                m1 = m0 - ti;
                r0 = r0 + tr;
                m0 = m0 + ti;
                twiddle (inverse, r3, m3, c, sn, tr, ti);
                r3 = r2 - tr;
                m3 = m2 - ti;
                r2 = r2 + tr;
                m2 = m2 + ti;
            }
            twiddle (inverse, r2, m2, get (c2 + i), get (s2 + i), tr, ti);
            at (r + i + 2 * half) = r0 - tr;
            at (m + i + 2 * half) = m0 - ti;
            at (r + i) = r0 + tr;
            at (m + i) = m0 + ti;
            twiddle (inverse, r3, m3, get (c2 + half + i), get (s2 + half + i), tr, ti);
            at (r + i + 3 * half) = r1 - tr;
            at (m + i + 3 * half) = m1 - ti;
            at (r + i + half) = r1 + tr;
            at (m + i + half) = m1 + ti;
        }
    }
}

// Each bin's running phase moved on by its frequency (in bins) over a hop,
// k × pi/2 taken on the frequency modulo 4, then brought into [-pi, pi] by
// at most two steps each way. `n` a multiple of `lanes`.
template <int lanes>
[[gnu::always_inline]] inline void advancePhases (const float* frequency, float* phase, int n, float halfPi, float pi,
                                                   float twoPi) noexcept
{
    using V = typename Lanes<lanes>::F;
    using IV = typename Lanes<lanes>::I;
    const V one = V {} + 1.0f, full = V {} + twoPi;
    for (int j = 0; j < n; j += lanes)
    {
        const V v = *reinterpret_cast<const V*> (frequency + j);
        const V q = v * 0.25f;
        V fl = __builtin_convertvector (__builtin_convertvector (q, IV), V);   // toward zero
        fl = fl - (V) ((IV) one & (IV) (fl > q));                             // floor
        const V turns = (v - 4.0f * fl) * halfPi;
        V x = *reinterpret_cast<const V*> (phase + j) + turns;
        x = x - (V) ((IV) full & (IV) (x > pi));
        x = x - (V) ((IV) full & (IV) (x > pi));
        x = x + (V) ((IV) full & (IV) (x < -pi));
        x = x + (V) ((IV) full & (IV) (x < -pi));
        *reinterpret_cast<V*> (phase + j) = x;
    }
}
}
