#pragma once

#include "dsp/common/DspMath.h"
#include "dsp/diffusion/Lanes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// The engine's per-sample loops are built twice, for baseline x86-64 and for
// AVX2 (chosen once at load by the CPU). The AVX2 build runs the same SSE
// steps in the three-operand VEX encoding and enables no fused multiply-add,
// so both give the same bits.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
 #define LM_DIFFUSION_HOT __attribute__ ((target_clones ("avx2", "default")))
#else
 #define LM_DIFFUSION_HOT
#endif

// Stages with an eight-lane AVX2 form besides their four-lane one, taken
// when the CPU has AVX2 (again without fused multiply-add: the same bits).
#if defined(__GNUC__) && defined(__x86_64__) && defined(__SSE2__)
 #define LM_DIFFUSION_WIDE 1
#else
 #define LM_DIFFUSION_WIDE 0
#endif

// Small helpers shared by the DIFFUSION engine's stages.
namespace lm::diffusion
{
// 32-bit xorshift (13, 17, 5); each draw yields the low 24 bits as 0..1.
struct XorShift32
{
    std::uint32_t state = 1u;

    float next() noexcept
    {
        auto x = state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state = x;
        return (float) (x & 0xFFFFFFu) / 16777215.0f;
    }
};

// The constants of tanhFloat, shared by its scalar and vector forms: the odd
// polynomial below 0.625, the range reduction of e^y (ln 2 split in two) and
// the exponential's polynomial.
namespace tanhconst
{
    inline constexpr float smallLimit = 0.625f, largest = 10.0f;
    inline constexpr float odd[5] = { -5.70498872745e-3f, 2.06390887954e-2f, -5.37397155531e-2f, 1.33314422036e-1f,
                                      -3.33332819422e-1f };
    inline constexpr float log2e = 1.44269504088896341f, ln2High = 0.693359375f, ln2Low = -2.12194440e-4f;
    inline constexpr float expo[6] = { 1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f, 4.1665795894e-2f,
                                       1.6666665459e-1f, 5.0000001201e-1f };
}

// Hyperbolic tangent in single precision, within one unit in the last place
// of the correctly rounded value for every float: an odd polynomial below
// 0.625, 1 − 2 / (e^(2|x|) + 1) above, with e^y by range reduction to ln 2
// and a degree-6 polynomial. Inputs beyond ±10 give ±1 exactly, as tanhf
// does; NaN stays NaN. It calls no library function, and tanhInPlace
// below runs the same steps four lanes at a time.
inline float tanhFloat (float x) noexcept
{
    const float ax = std::fabs (x);

    using namespace tanhconst;
    const float z = x * x;
    const float small = ((((odd[0] * z + odd[1]) * z + odd[2]) * z + odd[3]) * z + odd[4]) * z * x + x;

    const float t = 2.0f * (ax < largest ? ax : largest);
    const float fx = (float) (int) (t * log2e + 0.5f);
    float r = t - fx * ln2High;
    r = r - fx * ln2Low;
    const float e0 = ((((((expo[0] * r + expo[1]) * r + expo[2]) * r + expo[3]) * r + expo[4]) * r + expo[5]) * (r * r))
                     + r + 1.0f;
    const std::int32_t bits = ((std::int32_t) fx + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    const float big = 1.0f - 2.0f / (e0 * scale + 1.0f);

    // NaN fails both comparisons and comes back unchanged.
    return ax < smallLimit ? small : (ax >= smallLimit ? std::copysign (big, x) : x);
}

#if defined(__SSE2__) && defined(__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wpsabi"

// tanhFloat on four or eight lanes; every lane takes exactly the scalar
// steps, so each gives tanhFloat's bits. A vector of small values (the usual
// case inside the reverb) skips the exponential.
template <typename V>
LM_LANES_INLINE V tanhLanes (V x) noexcept
{
    using namespace tanhconst;
    using namespace lanes;
    const Ints<V> sign = splatInt<V> ((int) 0x80000000u);
    const V ax = magnitude (x);

    const V z = x * x;
    const Ints<V> isSmall = ax < smallLimit;
    V p = odd[0] * z + odd[1];
    p = p * z + odd[2];
    p = p * z + odd[3];
    p = p * z + odd[4];
    const V small = p * z * x + x;

    if (allOf (isSmall))
        return small;

    const V t = 2.0f * min (ax, splat<V> (largest));
    const Ints<V> fxi = truncate (t * log2e + 0.5f);
    const V fx = toFloat<V> (fxi);
    V r = t - fx * ln2High;
    r = r - fx * ln2Low;
    V e = expo[0] * r + expo[1];
    e = e * r + expo[2];
    e = e * r + expo[3];
    e = e * r + expo[4];
    e = e * r + expo[5];
    e = e * (r * r) + r + 1.0f;
    const V scale = fromBits<V> ((fxi + 127) << 23);
    const V big = 1.0f - 2.0f / (e * scale + 1.0f);
    const Ints<V> bigSigned = (~sign & bitsOf (big)) | (sign & bitsOf (x));

    // NaN is neither small nor big and comes back unchanged.
    const Ints<V> isBig = ax >= smallLimit;
    const Ints<V> neither = ~(isSmall | isBig) & bitsOf (x);
    return fromBits<V> ((isSmall & bitsOf (small)) | (isBig & bigSigned) | neither);
}

// tanhLanes of two vectors with one test for the usual case of small values
// in both (the same bits as two calls). Results are finite except where the
// input is NaN.
template <typename V>
LM_LANES_INLINE void tanhLanesTwo (V a, V b, V& ta, V& tb) noexcept
{
    using namespace tanhconst;
    using namespace lanes;
    const V za = a * a, zb = b * b;
    const Ints<V> bothSmall = (magnitude (a) < smallLimit) & (magnitude (b) < smallLimit);
    V pa = odd[0] * za + odd[1], pb = odd[0] * zb + odd[1];
    pa = pa * za + odd[2], pb = pb * zb + odd[2];
    pa = pa * za + odd[3], pb = pb * zb + odd[3];
    pa = pa * za + odd[4], pb = pb * zb + odd[4];
    if (allOf (bothSmall))
    {
        ta = pa * za * a + a;
        tb = pb * zb * b + b;
        return;
    }
    ta = tanhLanes (a);
    tb = tanhLanes (b);
}
 #pragma GCC diagnostic pop

inline __m128 tanh4 (__m128 x) noexcept
{
    return tanhLanes<lanes::Four> (x);
}

// tanhFloat of two values in one vector step (the same bits as two calls).
inline void tanhPair (float& a, float& b) noexcept
{
    const __m128 v = tanh4 (_mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)));
    a = _mm_cvtss_f32 (v);
    b = _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
}
#else
inline void tanhPair (float& a, float& b) noexcept
{
    a = tanhFloat (a);
    b = tanhFloat (b);
}
#endif

// tanhFloat over a small array in place, four at a time where SSE2 is
// available; the vector path takes exactly the scalar path's steps, so both
// give the same bits.
template <int N>
inline void tanhInPlace (float* v) noexcept
{
#if defined(__SSE2__)
    static_assert (N % 4 == 0, "whole vectors only");
    for (int i = 0; i < N; i += 4)
        _mm_storeu_ps (v + i, tanh4 (_mm_loadu_ps (v + i)));
#else
    for (int i = 0; i < N; ++i)
        v[i] = tanhFloat (v[i]);
#endif
}

inline float clampf (float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

// exp(-1 / (seconds × rate)) for a one-pole; 0 when the rate is not positive.
inline float poleCoefficient (double seconds, double sampleRate) noexcept
{
    const double t = seconds * sampleRate;
    return t > 0.0 ? (float) std::exp (-1.0 / t) : 0.0f;
}

// N sine oscillators on double phases 0..1, each advancing by its own
// increment per sample and wrapping by one subtraction. The sines are
// carried by a rotation recurrence and taken afresh from the phase at every
// wrap (at least every eight seconds for the engine's rates), so each stays
// within about 1e-11 of sin(2π × phase).
template <int N>
struct SineBank
{
    static constexpr std::size_t size = (std::size_t) N;
    alignas (16) double phase[size] {};
    alignas (16) double increment[size] {};
    alignas (16) double s[size] {};
    alignas (16) double c[size] {};
    alignas (16) double rs[size] {};
    alignas (16) double rc[size] {};

    void set (int i, double startPhase, double inc) noexcept
    {
        increment[i] = inc;
        rs[i] = std::sin (kTwoPi * inc);
        rc[i] = std::cos (kTwoPi * inc);
        phase[i] = startPhase;
        resync (i);
    }

    void resync (int i) noexcept
    {
        s[i] = std::sin (kTwoPi * phase[i]);
        c[i] = std::cos (kTwoPi * phase[i]);
    }

    // Advances every phase and leaves sin(2π × phase) in s.
    void advance() noexcept
    {
#if defined(__SSE2__)
        // Two oscillators per step, the scalar steps lane by lane; one test
        // for any wrap.
        const __m128d one = _mm_set1_pd (1.0);
        int wrapped = 0;
        for (int i = 0; i + 1 < N; i += 2)
        {
            const __m128d ph = _mm_add_pd (_mm_load_pd (phase + i), _mm_load_pd (increment + i));
            _mm_store_pd (phase + i, ph);
            const __m128d si = _mm_load_pd (s + i), ci = _mm_load_pd (c + i);
            const __m128d rsi = _mm_load_pd (rs + i), rci = _mm_load_pd (rc + i);
            _mm_store_pd (s + i, _mm_add_pd (_mm_mul_pd (si, rci), _mm_mul_pd (ci, rsi)));
            _mm_store_pd (c + i, _mm_sub_pd (_mm_mul_pd (ci, rci), _mm_mul_pd (si, rsi)));
            wrapped |= _mm_movemask_pd (_mm_cmpge_pd (ph, one));
        }
        if constexpr (N % 2 != 0)
        {
            constexpr int i = N - 1;
            phase[i] += increment[i];
            const double ns = s[i] * rc[i] + c[i] * rs[i];
            c[i] = c[i] * rc[i] - s[i] * rs[i];
            s[i] = ns;
            wrapped |= phase[i] >= 1.0 ? 1 : 0;
        }
        if (wrapped == 0)
            return;
#else
        for (int i = 0; i < N; ++i)
        {
            phase[i] += increment[i];
            const double ns = s[i] * rc[i] + c[i] * rs[i];
            c[i] = c[i] * rc[i] - s[i] * rs[i];
            s[i] = ns;
        }
#endif
        for (int i = 0; i < N; ++i)
            if (phase[i] >= 1.0)
            {
                phase[i] -= 1.0;
                resync (i);
            }
    }
};
}
