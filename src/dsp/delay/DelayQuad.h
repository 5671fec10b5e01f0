#pragma once

#include "dsp/delay/DelayTanh.h"
#include "dsp/delay/DelayVectorMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lm
{
// Four floats worked on in lockstep: the echo's left and right and the heard
// echo's left and right go through the circuits, the saturation and the
// write-back side by side. Every lane does the same IEEE single operations in
// the same order as the one-value code, so the results are the same bits.
// SSE2 where it is there, four plain floats elsewhere.
struct Quad
{
#if LM_DELAY_SSE2
    __m128 v;

    static Quad of (float a, float b, float c, float d) noexcept { return { _mm_setr_ps (a, b, c, d) }; }
    static Quad all (float a) noexcept { return { _mm_set1_ps (a) }; }
    static Quad load (const float* p) noexcept { return { _mm_loadu_ps (p) }; }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    float lane (int i) const noexcept
    {
        alignas (16) float out[4];
        _mm_store_ps (out, v);
        return out[i];
    }
    void get (float& a, float& b, float& c, float& d) const noexcept
    {
        alignas (16) float out[4];
        _mm_store_ps (out, v);
        a = out[0]; b = out[1]; c = out[2]; d = out[3];
    }

    friend Quad operator+ (Quad a, Quad b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
    friend Quad operator- (Quad a, Quad b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
    friend Quad operator* (Quad a, Quad b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
    friend Quad operator/ (Quad a, Quad b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

    // Masks: all bits set in a lane where the comparison holds.
    friend Quad operator< (Quad a, Quad b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend Quad operator>= (Quad a, Quad b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }

    // |a|, a with its sign flipped, and the lane-wise choice mask ? a : b.
    friend Quad abs (Quad a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
    friend Quad select (Quad mask, Quad a, Quad b) noexcept { return { delaymath::select (mask.v, a.v, b.v) }; }

    // std::clamp (a, lo, hi) for values that are not NaN.
    friend Quad clampQuad (Quad a, float lo, float hi) noexcept
    {
        return { _mm_min_ps (_mm_max_ps (a.v, _mm_set1_ps (lo)), _mm_set1_ps (hi)) };
    }
#else
    float v[4];

    static Quad of (float a, float b, float c, float d) noexcept { return { { a, b, c, d } }; }
    static Quad all (float a) noexcept { return { { a, a, a, a } }; }
    static Quad load (const float* p) noexcept { return { { p[0], p[1], p[2], p[3] } }; }
    void store (float* p) const noexcept
    {
        for (int i = 0; i < 4; ++i)
            p[i] = v[i];
    }
    float lane (int i) const noexcept { return v[i]; }
    void get (float& a, float& b, float& c, float& d) const noexcept
    {
        a = v[0]; b = v[1]; c = v[2]; d = v[3];
    }

    template <typename Fn>
    static Quad map (Quad a, Quad b, Fn&& fn) noexcept
    {
        Quad q;
        for (int i = 0; i < 4; ++i)
            q.v[i] = fn (a.v[i], b.v[i]);
        return q;
    }
    static float maskOf (bool b) noexcept { return delaytanh::fromBits (b ? 0xffffffffu : 0u); }
    static bool isSet (float m) noexcept { return delaytanh::bits (m) != 0; }

    friend Quad operator+ (Quad a, Quad b) noexcept { return map (a, b, [] (float x, float y) { return x + y; }); }
    friend Quad operator- (Quad a, Quad b) noexcept { return map (a, b, [] (float x, float y) { return x - y; }); }
    friend Quad operator* (Quad a, Quad b) noexcept { return map (a, b, [] (float x, float y) { return x * y; }); }
    friend Quad operator/ (Quad a, Quad b) noexcept { return map (a, b, [] (float x, float y) { return x / y; }); }
    friend Quad operator< (Quad a, Quad b) noexcept { return map (a, b, [] (float x, float y) { return maskOf (x < y); }); }
    friend Quad operator>= (Quad a, Quad b) noexcept { return map (a, b, [] (float x, float y) { return maskOf (x >= y); }); }
    friend Quad abs (Quad a) noexcept { return map (a, a, [] (float x, float) { return std::abs (x); }); }
    friend Quad select (Quad mask, Quad a, Quad b) noexcept
    {
        Quad q;
        for (int i = 0; i < 4; ++i)
            q.v[i] = isSet (mask.v[i]) ? a.v[i] : b.v[i];
        return q;
    }
    friend Quad clampQuad (Quad a, float lo, float hi) noexcept
    {
        return map (a, a, [lo, hi] (float x, float) { return x < lo ? lo : (hi < x ? hi : x); });
    }
#endif

    friend Quad operator+ (Quad a, float b) noexcept { return a + all (b); }
    friend Quad operator- (Quad a, float b) noexcept { return a - all (b); }
    friend Quad operator* (Quad a, float b) noexcept { return a * all (b); }
    friend Quad operator+ (float a, Quad b) noexcept { return all (a) + b; }
    friend Quad operator- (float a, Quad b) noexcept { return all (a) - b; }
    friend Quad operator* (float a, Quad b) noexcept { return all (a) * b; }
};

// flushTiny on each lane: values under 1e-20 in magnitude become 0.
inline Quad flushTiny (Quad a) noexcept
{
#if LM_DELAY_SSE2
    return { _mm_and_ps (a.v, _mm_cmpge_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), a.v), _mm_set1_ps (1.0e-20f))) };
#else
    return select (abs (a) < Quad::all (1.0e-20f), Quad::all (0.0f), a);
#endif
}

#if LM_DELAY_SSE2
namespace delaytanh
{
    inline __m128i bits4 (__m128 x) noexcept { return _mm_castps_si128 (x); }
    inline __m128 fromBits4 (__m128i u) noexcept { return _mm_castsi128_ps (u); }
    inline __m128 selectInt (__m128i mask, __m128 a, __m128 b) noexcept { return delaymath::select (_mm_castsi128_ps (mask), a, b); }

    // expm1 on four lanes for tanh's arguments (at most 0, or at least 2):
    // every branch of the one-value expm1 those reach worked out and the
    // lane's own chosen, each with that branch's operations. The plain
    // reduction (|x| <= ln 2 / 2) is the general one with k = 0, and the
    // near reduction (|x| < 1.5 ln 2) the general one with k = ±1: both give
    // the same values that way. Without `wide` every argument is below 15 in
    // magnitude (k at most 22), and the branches beyond are left out.
    template <bool wide = true>
    inline __m128 expm1x4 (__m128 x) noexcept
    {
        const __m128i hx = _mm_and_si128 (bits4 (x), _mm_set1_epi32 (0x7fffffff));
        const __m128 negative = _mm_castsi128_ps (_mm_srai_epi32 (bits4 (x), 31));
        const __m128i reduce = _mm_cmpgt_epi32 (hx, _mm_set1_epi32 (0x3eb17218));
        const __m128i near = _mm_cmplt_epi32 (hx, _mm_set1_epi32 (0x3F851592));

        const __m128i kNear = _mm_or_si128 (_mm_castps_si128 (negative), _mm_set1_epi32 (1));   // -1 or 1
        const __m128 half = delaymath::select (negative, _mm_set1_ps (-0.5f), _mm_set1_ps (0.5f));
        const __m128i kFar = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.4426950216e+00f), x), half));
        const __m128i k = _mm_and_si128 (reduce, _mm_castps_si128 (selectInt (near, _mm_castsi128_ps (kNear), _mm_castsi128_ps (kFar))));

        const __m128 t = _mm_cvtepi32_ps (k);
        const __m128 hi = _mm_sub_ps (x, _mm_mul_ps (t, _mm_set1_ps (6.9313812256e-01f)));
        const __m128 lo = _mm_mul_ps (t, _mm_set1_ps (9.0580006145e-06f));
        const __m128 r = _mm_sub_ps (hi, lo);
        const __m128 c = _mm_sub_ps (_mm_sub_ps (hi, r), lo);

        const __m128 hfx = _mm_mul_ps (_mm_set1_ps (0.5f), r);
        const __m128 hxs = _mm_mul_ps (r, hfx);
        __m128 p = _mm_mul_ps (hxs, _mm_set1_ps (-2.0109921195e-07f));
        p = _mm_mul_ps (hxs, _mm_add_ps (_mm_set1_ps (4.0082177293e-06f), p));
        p = _mm_mul_ps (hxs, _mm_add_ps (_mm_set1_ps (-7.9365076090e-05f), p));
        p = _mm_mul_ps (hxs, _mm_add_ps (_mm_set1_ps (1.5873016091e-03f), p));
        p = _mm_mul_ps (hxs, _mm_add_ps (_mm_set1_ps (-3.3333335072e-02f), p));
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 r1 = _mm_add_ps (one, p);
        const __m128 tt = _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (r1, hfx));
        const __m128 e = _mm_mul_ps (hxs, _mm_div_ps (_mm_sub_ps (r1, tt), _mm_sub_ps (_mm_set1_ps (6.0f), _mm_mul_ps (r, tt))));

        // k = 0 (and |x| < 2^-25, which keeps x).
        const __m128i atZeroMask = _mm_cmpeq_epi32 (k, _mm_setzero_si128());
        const __m128 atZero = selectInt (_mm_cmplt_epi32 (hx, _mm_set1_epi32 (0x33000000)), x,
                                         _mm_sub_ps (r, _mm_sub_ps (_mm_mul_ps (r, e), hxs)));

        __m128 e2 = _mm_sub_ps (_mm_mul_ps (r, _mm_sub_ps (e, c)), c);
        e2 = _mm_sub_ps (e2, hxs);
        const __m128 eMinusR = _mm_sub_ps (e2, r);

        // k = -1. (k = 1 needs 0.35 < x < 1.04, which tanh never hands it:
        // its arguments are at most 0 or at least 2.)
        const __m128 atMinusOne = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (0.5f), _mm_sub_ps (r, e2)), _mm_set1_ps (0.5f));

        // The rest scale by 2^k through the exponent bits.
        const __m128i scale = _mm_slli_epi32 (k, 23);
        const __m128 twoToMinusK = fromBits4 (_mm_slli_epi32 (_mm_sub_epi32 (_mm_set1_epi32 (0x7f), k), 23));
        const __m128 far = _mm_sub_ps (fromBits4 (_mm_add_epi32 (bits4 (_mm_sub_ps (one, eMinusR)), scale)), one);
        const __m128 mid = fromBits4 (_mm_add_epi32 (bits4 (_mm_sub_ps (_mm_sub_ps (one, twoToMinusK), eMinusR)), scale));
        const auto pick = [] (__m128i mask, __m128 v) { return _mm_and_ps (_mm_castsi128_ps (mask), v); };
        const __m128 low = _mm_or_ps (pick (atZeroMask, atZero), pick (_mm_cmpeq_epi32 (k, _mm_set1_epi32 (-1)), atMinusOne));
        if constexpr (! wide)
        {
            return _mm_or_ps (low, _mm_or_ps (pick (_mm_cmplt_epi32 (k, _mm_set1_epi32 (-1)), far),
                                              pick (_mm_cmpgt_epi32 (k, _mm_set1_epi32 (1)), mid)));
        }
        const __m128 high = fromBits4 (_mm_add_epi32 (bits4 (_mm_add_ps (_mm_sub_ps (r, _mm_add_ps (e2, twoToMinusK)), one)), scale));

        // Each lane takes exactly one of the six; the masks depend on k alone.
        const __m128i farMask = _mm_or_si128 (_mm_cmplt_epi32 (k, _mm_set1_epi32 (-1)), _mm_cmpgt_epi32 (k, _mm_set1_epi32 (56)));
        const __m128i midMask = _mm_and_si128 (_mm_cmpgt_epi32 (k, _mm_set1_epi32 (1)), _mm_cmplt_epi32 (k, _mm_set1_epi32 (23)));
        const __m128i highMask = _mm_and_si128 (_mm_cmpgt_epi32 (k, _mm_set1_epi32 (22)), _mm_cmplt_epi32 (k, _mm_set1_epi32 (57)));
        const __m128 scaled = _mm_or_ps (_mm_or_ps (pick (farMask, far), pick (midMask, mid)), pick (highMask, high));
        return _mm_or_ps (low, scaled);
    }
}
#endif

#if LM_DELAY_SSE2
namespace delaytanh
{
    // expm1x4 for the arguments of a tanh below 1 in magnitude, -2 < x <= 0:
    // there k is 0, -1, -2 or -3, so only the k = 0, k = -1 and k <= -2
    // branches are worked out, each with the same operations as expm1x4.
    inline __m128 expm1NegativeX4 (__m128 x) noexcept
    {
        const __m128i hx = _mm_and_si128 (bits4 (x), _mm_set1_epi32 (0x7fffffff));
        const __m128i reduce = _mm_cmpgt_epi32 (hx, _mm_set1_epi32 (0x3eb17218));
        const __m128i near = _mm_cmplt_epi32 (hx, _mm_set1_epi32 (0x3F851592));

        const __m128i kFar = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (1.4426950216e+00f), x), _mm_set1_ps (-0.5f)));
        const __m128i k = _mm_and_si128 (reduce, _mm_or_si128 (near, kFar));   // near: -1

        const __m128 t = _mm_cvtepi32_ps (k);
        const __m128 hi = _mm_sub_ps (x, _mm_mul_ps (t, _mm_set1_ps (6.9313812256e-01f)));
        const __m128 lo = _mm_mul_ps (t, _mm_set1_ps (9.0580006145e-06f));
        const __m128 r = _mm_sub_ps (hi, lo);
        const __m128 c = _mm_sub_ps (_mm_sub_ps (hi, r), lo);

        const __m128 hfx = _mm_mul_ps (_mm_set1_ps (0.5f), r);
        const __m128 hxs = _mm_mul_ps (r, hfx);
        __m128 p = _mm_mul_ps (hxs, _mm_set1_ps (-2.0109921195e-07f));
        p = _mm_mul_ps (hxs, _mm_add_ps (_mm_set1_ps (4.0082177293e-06f), p));
        p = _mm_mul_ps (hxs, _mm_add_ps (_mm_set1_ps (-7.9365076090e-05f), p));
        p = _mm_mul_ps (hxs, _mm_add_ps (_mm_set1_ps (1.5873016091e-03f), p));
        p = _mm_mul_ps (hxs, _mm_add_ps (_mm_set1_ps (-3.3333335072e-02f), p));
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 r1 = _mm_add_ps (one, p);
        const __m128 tt = _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (r1, hfx));
        const __m128 e = _mm_mul_ps (hxs, _mm_div_ps (_mm_sub_ps (r1, tt), _mm_sub_ps (_mm_set1_ps (6.0f), _mm_mul_ps (r, tt))));

        const __m128i atZeroMask = _mm_cmpeq_epi32 (k, _mm_setzero_si128());
        const __m128 atZero = selectInt (_mm_cmplt_epi32 (hx, _mm_set1_epi32 (0x33000000)), x,
                                         _mm_sub_ps (r, _mm_sub_ps (_mm_mul_ps (r, e), hxs)));

        __m128 e2 = _mm_sub_ps (_mm_mul_ps (r, _mm_sub_ps (e, c)), c);
        e2 = _mm_sub_ps (e2, hxs);
        const __m128 atMinusOne = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (0.5f), _mm_sub_ps (r, e2)), _mm_set1_ps (0.5f));
        const __m128 far = _mm_sub_ps (fromBits4 (_mm_add_epi32 (bits4 (_mm_sub_ps (one, _mm_sub_ps (e2, r))), _mm_slli_epi32 (k, 23))), one);

        const __m128i minusOneMask = _mm_cmpeq_epi32 (k, _mm_set1_epi32 (-1));
        const __m128i farMask = _mm_cmplt_epi32 (k, _mm_set1_epi32 (-1));
        return _mm_or_ps (_mm_or_ps (_mm_and_ps (_mm_castsi128_ps (atZeroMask), atZero), _mm_and_ps (_mm_castsi128_ps (minusOneMask), atMinusOne)),
                          _mm_and_ps (_mm_castsi128_ps (farMask), far));
    }
}
#endif

// delayTanh on four lanes, the same bits lane by lane.
inline Quad delayTanh (Quad q) noexcept
{
#if LM_DELAY_SSE2
    using namespace delaytanh;
    const __m128 x = q.v;
    const __m128 sign = _mm_set1_ps (-0.0f);
    const __m128i ix = _mm_and_si128 (bits4 (x), _mm_set1_epi32 (0x7fffffff));
    const __m128 ax = fromBits4 (ix);
    const __m128i big = _mm_cmpgt_epi32 (ix, _mm_set1_epi32 (0x3f7fffff));   // |x| >= 1

    // Every lane below 1 in magnitude (the usual case): the short way, the
    // same operations as the long way below takes for such lanes.
    if (_mm_movemask_ps (_mm_castsi128_ps (big)) == 0)
    {
        const __m128 t = expm1NegativeX4 (_mm_mul_ps (_mm_set1_ps (-2.0f), ax));
        __m128 z = _mm_div_ps (_mm_xor_ps (t, sign), _mm_add_ps (t, _mm_set1_ps (2.0f)));
        z = _mm_xor_ps (z, _mm_and_ps (x, sign));
        z = selectInt (_mm_cmplt_epi32 (ix, _mm_set1_epi32 (0x24000000)), _mm_mul_ps (x, _mm_add_ps (_mm_set1_ps (1.0f), x)), z);
        return { z };
    }

    const __m128 two = _mm_set1_ps (2.0f);
    // Every lane below 7.5 in magnitude: finite, short of 22, and expm1's
    // argument short of 15.
    const bool moderate = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (ix, _mm_set1_epi32 (0x40efffff)))) == 0;
    const __m128 argument = selectInt (big, _mm_mul_ps (two, ax), _mm_mul_ps (_mm_set1_ps (-2.0f), ax));
    const __m128 t = moderate ? expm1x4<false> (argument) : expm1x4<true> (argument);
    // |x| >= 1: 1 - 2 / (t + 2); below: -t / (t + 2).
    const __m128 ratio = _mm_div_ps (selectInt (big, two, _mm_xor_ps (t, sign)), _mm_add_ps (t, two));
    __m128 z = selectInt (big, _mm_sub_ps (_mm_set1_ps (1.0f), ratio), ratio);
    if (! moderate)
        z = selectInt (_mm_cmpgt_epi32 (ix, _mm_set1_epi32 (0x41afffff)), _mm_set1_ps (1.0f - 1.0e-30f), z);   // |x| >= 22
    z = _mm_xor_ps (z, _mm_and_ps (x, sign));

    // |x| < 2^-55 (zeros included): x (1 + x).
    z = selectInt (_mm_cmplt_epi32 (ix, _mm_set1_epi32 (0x24000000)), _mm_mul_ps (x, _mm_add_ps (_mm_set1_ps (1.0f), x)), z);
    if (moderate)
        return { z };

    // Infinities and NaN.
    const __m128i special = _mm_cmpgt_epi32 (ix, _mm_set1_epi32 (0x7f7fffff));
    if (_mm_movemask_ps (_mm_castsi128_ps (special)) != 0)
    {
        const __m128 inverse = _mm_div_ps (_mm_set1_ps (1.0f), x);
        const __m128 s = delaymath::select (_mm_castsi128_ps (_mm_srai_epi32 (bits4 (x), 31)), _mm_sub_ps (inverse, _mm_set1_ps (1.0f)),
                                            _mm_add_ps (inverse, _mm_set1_ps (1.0f)));
        z = selectInt (special, s, z);
    }
    return { z };
#else
    Quad out;
    for (int i = 0; i < 4; ++i)
        out.v[i] = delayTanh (q.v[i]);
    return out;
#endif
}
}

namespace lm
{
// tanhApprox's constants, the one table its four-lane form and the eight-lane
// form (DelayWideTanh.cpp) both read, so that the two cannot drift apart.
namespace tanhapprox
{
    // The small branch below `split`; |x| held at `ceiling`.
    constexpr float split = 0.625f, ceiling = 9.0f;
    // tanh (x) = x + x z (s1 + z (s2 + ...)), z = x², below the split.
    constexpr float s1 = -3.33332819422e-1f, s2 = 1.33314422036e-1f, s3 = -5.37397155531e-2f, s4 = 2.06390887954e-2f,
                    s5 = -5.70498872745e-3f;
    // e^y = 2^n e^r, y = n ln 2 + r, ln 2 split in two for the reduction.
    constexpr float log2e = 1.44269504088896341f, ln2Hi = 0.693359375f, ln2Lo = -2.12194440e-4f;
    // e^r = 1 + r + r² (e1 + r (e2 + ...)).
    constexpr float e1 = 5.0000001201e-1f, e2 = 1.6666665459e-1f, e3 = 4.1665795894e-2f, e4 = 8.3334519073e-3f,
                    e5 = 1.3981999507e-3f, e6 = 1.9875691500e-4f;
}

// A cheaper tanh for the circuits, the saturation and the write-back, four
// lanes at a time: below 0.625 in magnitude an odd polynomial in x, above it
// 1 - 2 / (e^2|x| + 1) with e^y from a polynomial on a ln 2 reduction and the
// power of two put into the exponent bits; |x| is held at 9 first (tanh (9)
// rounds to within one ulp of 1). Within 1.5e-7 of the exact tanh relative to
// it for every finite float (a test checks), as close to ±1 at the
// infinities; NaN stays NaN. One division per four values, and no branches on
// the lanes' values.
inline Quad tanhApprox (Quad q) noexcept
{
    using namespace tanhapprox;
#if LM_DELAY_SSE2
    const __m128 x = q.v;
    const __m128 sign = _mm_set1_ps (-0.0f);
    const __m128 ax = _mm_min_ps (_mm_set1_ps (ceiling), _mm_andnot_ps (sign, x));   // NaN stays NaN

    // Small: x + x z (s1 + z (s2 + ...)), z = x².
    const __m128 z = _mm_mul_ps (x, x);
    __m128 p = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (s5), z), _mm_set1_ps (s4));
    p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (s3));
    p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (s2));
    p = _mm_add_ps (_mm_mul_ps (p, z), _mm_set1_ps (s1));
    const __m128 small = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (p, z), x), x);

    // Large: e^y for y = 2|x| in [0, 18], y = n ln 2 + r.
    const __m128 y = _mm_add_ps (ax, ax);
    const __m128i n = _mm_cvtps_epi32 (_mm_mul_ps (y, _mm_set1_ps (log2e)));
    const __m128 fn = _mm_cvtepi32_ps (n);
    __m128 r = _mm_sub_ps (y, _mm_mul_ps (fn, _mm_set1_ps (ln2Hi)));
    r = _mm_sub_ps (r, _mm_mul_ps (fn, _mm_set1_ps (ln2Lo)));
    const __m128 rr = _mm_mul_ps (r, r);
    __m128 e = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (e6), r), _mm_set1_ps (e5));
    e = _mm_add_ps (_mm_mul_ps (e, r), _mm_set1_ps (e4));
    e = _mm_add_ps (_mm_mul_ps (e, r), _mm_set1_ps (e3));
    e = _mm_add_ps (_mm_mul_ps (e, r), _mm_set1_ps (e2));
    e = _mm_add_ps (_mm_mul_ps (e, r), _mm_set1_ps (e1));
    e = _mm_add_ps (_mm_add_ps (_mm_mul_ps (e, rr), r), _mm_set1_ps (1.0f));
    e = _mm_mul_ps (e, _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23)));
    const __m128 large = _mm_sub_ps (_mm_set1_ps (1.0f), _mm_div_ps (_mm_set1_ps (2.0f), _mm_add_ps (e, _mm_set1_ps (1.0f))));
    const __m128 signedLarge = _mm_or_ps (large, _mm_and_ps (x, sign));

    // NaN compares false: it keeps the small branch, which gives NaN.
    return { delaymath::select (_mm_cmpge_ps (ax, _mm_set1_ps (split)), signedLarge, small) };
#else
    Quad out;
    for (int i = 0; i < 4; ++i)
    {
        const float x = q.v[i];
        const float a = std::abs (x);
        const float ax = a > ceiling ? ceiling : a;
        if (! (ax >= split))
        {
            const float z = x * x;
            out.v[i] = ((((s5 * z + s4) * z + s3) * z + s2) * z + s1) * z * x + x;
            continue;
        }
        const float y = ax + ax;
        const float fn = std::nearbyint (y * log2e);
        const float r = (y - fn * ln2Hi) - fn * ln2Lo;
        const float e = (((((((e6 * r + e5) * r + e4) * r + e3) * r + e2) * r + e1) * (r * r) + r) + 1.0f)
                        * delaytanh::fromBits ((uint32_t) ((int) fn + 127) << 23);
        out.v[i] = std::copysign (1.0f - 2.0f / (e + 1.0f), x);
    }
    return out;
#endif
}
}
