/*
 * Applies tanh, the feedback saturation and the tape curve to float arrays in place, eight lanes
 * at a time where the processor has AVX2. Each public function first lets an eight-lane kernel
 * take as many whole registers as fit; the kernel returns how far it got, and the four-lane code
 * finishes from there. Without AVX2 that count stays 0 and the four-lane code does the whole run.
 * Both widths must give the same bits, so the kernels have to keep the operations and their order
 * in step with tanhApprox, FeedbackChain::saturate and TapeCircuit::shape.
 */
#include "dsp/delay/DelayWideTanh.h"
#include "dsp/delay/DelayCircuits.h"
#include "dsp/delay/DelayQuad.h"
#include "dsp/delay/FeedbackChain.h"

#include <algorithm>

#if LM_DELAY_SSE2
 #include <immintrin.h>
#endif

namespace lm::delaywide
{
namespace
{
    // The four-lane ways, the tail of a run padded to four lanes.
    template <typename Fn>
    inline void byQuads (float* x, int from, int count, Fn&& fn) noexcept
    {
        // Starts where the eight-lane kernel stopped. With count = 13 the kernel covers 0 to 7,
        // this loop 8 to 11, and the padded quad takes sample 12.
        int i = from;
        for (; i + 4 <= count; i += 4)
            fn (Quad::load (x + i)).store (x + i);
        if (i < count)
        {
            float pad[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
            std::copy (x + i, x + count, pad);
            fn (Quad::load (pad)).store (pad);
            // Copies back the real samples alone; the results of the padding lanes are dropped, so
            // nothing past count is written.
            std::copy (pad, pad + (count - i), x + i);
        }
    }

#if LM_DELAY_SSE2
    // tanhApprox's SSE2 lanes, eight at a time, on its constants.
    __attribute__ ((target ("avx2"))) inline __m256 tanh8 (__m256 x) noexcept
    {
        using namespace tanhapprox;
        const __m256 sign = _mm256_set1_ps (-0.0f);
        // The cap bounds the exponent built further down. The operand order matters: min returns
        // its second operand when one is NaN, so a NaN stays in ax, fails the ordered compare at
        // the end and comes out through the small branch as NaN.
        const __m256 ax = _mm256_min_ps (_mm256_set1_ps (ceiling), _mm256_andnot_ps (sign, x));

        const __m256 z = _mm256_mul_ps (x, x);
        __m256 p = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (s5), z), _mm256_set1_ps (s4));
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (s3));
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (s2));
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (s1));
        // Computed for all lanes, including large ones where it may overflow; the final mask
        // discards those.
        const __m256 small = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (p, z), x), x);

        // The large branch uses tanh |x| = 1 - 2 / (e^(2|x|) + 1). The exponential is split into
        // 2^n times e^r, with r the small remainder after n times ln 2 is taken off in two parts
        // to keep its low bits.
        const __m256 y = _mm256_add_ps (ax, ax);
        const __m256i n = _mm256_cvtps_epi32 (_mm256_mul_ps (y, _mm256_set1_ps (log2e)));
        const __m256 fn = _mm256_cvtepi32_ps (n);
        __m256 r = _mm256_sub_ps (y, _mm256_mul_ps (fn, _mm256_set1_ps (ln2Hi)));
        r = _mm256_sub_ps (r, _mm256_mul_ps (fn, _mm256_set1_ps (ln2Lo)));
        const __m256 rr = _mm256_mul_ps (r, r);
        __m256 e = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (e6), r), _mm256_set1_ps (e5));
        e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (e4));
        e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (e3));
        e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (e2));
        e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (e1));
        e = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (e, rr), r), _mm256_set1_ps (1.0f));
        // Builds 2^n directly in the exponent field: n = 3 gives 130 shifted up by 23, which reads
        // as 8.0.
        e = _mm256_mul_ps (e, _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (n, _mm256_set1_epi32 (127)), 23)));
        const __m256 large = _mm256_sub_ps (_mm256_set1_ps (1.0f), _mm256_div_ps (_mm256_set1_ps (2.0f), _mm256_add_ps (e, _mm256_set1_ps (1.0f))));
        const __m256 signedLarge = _mm256_or_ps (large, _mm256_and_ps (x, sign));

        const __m256 mask = _mm256_cmp_ps (ax, _mm256_set1_ps (split), _CMP_GE_OQ);
        return _mm256_or_ps (_mm256_and_ps (mask, signedLarge), _mm256_andnot_ps (mask, small));
    }

    // The target attribute allows AVX2 instructions in this function whatever the rest of the file
    // is built for, so it may be called only after eightLanes() has returned true.
    __attribute__ ((target ("avx2"))) int tanhEight (float* x, int count) noexcept
    {
        int i = 0;
        for (; i + 8 <= count; i += 8)
            _mm256_storeu_ps (x + i, tanh8 (_mm256_loadu_ps (x + i)));
        // The number of samples done, a multiple of 8; up to seven remain for the caller.
        return i;
    }

    __attribute__ ((target ("avx2"))) int saturateEight (float* x, int count, float amount, float drive, float shape, float makeup) noexcept
    {
        // At or below this amount the drive stage is skipped, but the closing tanh still shapes
        // the signal.
        const bool on = amount > 0.001f;
        const __m256 sign = _mm256_set1_ps (-0.0f);
        int i = 0;
        for (; i + 8 <= count; i += 8)
        {
            __m256 c = _mm256_loadu_ps (x + i);
            if (on)
            {
                const __m256 u = _mm256_mul_ps (_mm256_set1_ps (drive), c);
                // u + shape * u * |u| bends the curve while keeping it odd, so positive and
                // negative halves are treated alike.
                const __m256 shaped = _mm256_add_ps (u, _mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (shape), u), _mm256_andnot_ps (sign, u)));
                const __m256 t = tanh8 (shaped);
                const __m256 d = _mm256_add_ps (_mm256_set1_ps (1.0f), _mm256_mul_ps (_mm256_set1_ps (amount), _mm256_andnot_ps (sign, t)));
                const __m256 s = _mm256_mul_ps (_mm256_div_ps (t, d), _mm256_set1_ps (makeup));
                // Bounds the driven signal whatever the makeup. The limits stand as second
                // operands, so a NaN from the stage above becomes -0.95 here.
                c = _mm256_min_ps (_mm256_max_ps (s, _mm256_set1_ps (-0.95f)), _mm256_set1_ps (0.95f));
            }
            // With the drive stage on, c is at most 0.95, so the output peaks near 0.833 * tanh
            // (1.14), about 0.68.
            _mm256_storeu_ps (x + i, _mm256_mul_ps (_mm256_set1_ps (0.833f), tanh8 (_mm256_mul_ps (_mm256_set1_ps (1.2f), c))));
        }
        return i;
    }

    // TapeCircuit::shape, two samples (quads) to a register, each half with
    // its own sample's gain and drop-out.
    __attribute__ ((target ("avx2"))) int tapeShapeEight (float* quads, int n, const float* gain, const float* dropout) noexcept
    {
        const __m256 zero = _mm256_setzero_ps();
        int j = 0;
        for (; j + 2 <= n; j += 2)
        {
            float* const x = quads + 4 * j;
            // The first argument fills the upper half, so sample j + 1 comes first to match the
            // order of the loaded floats.
            const __m256 g = _mm256_set_m128 (_mm_set1_ps (gain[j + 1]), _mm_set1_ps (gain[j]));
            const __m256 d = _mm256_set_m128 (_mm_set1_ps (dropout[j + 1]), _mm_set1_ps (dropout[j]));
            const __m256 u = _mm256_mul_ps (_mm256_mul_ps (_mm256_loadu_ps (x), g), _mm256_set1_ps (1.6f));
            const __m256 positive = _mm256_cmp_ps (u, zero, _CMP_GE_OQ);
            // The negative side is driven 1.3 times harder and scaled by 0.77. The product is
            // about 1, so the slope stays nearly even across zero while the two sides level off at
            // different heights, 1 and -0.77.
            const __m256 below = _mm256_mul_ps (_mm256_set1_ps (1.3f), u);
            const __m256 t = tanh8 (_mm256_or_ps (_mm256_and_ps (positive, u), _mm256_andnot_ps (positive, below)));
            const __m256 scaled = _mm256_mul_ps (_mm256_set1_ps (0.77f), t);
            const __m256 v = _mm256_or_ps (_mm256_and_ps (positive, t), _mm256_andnot_ps (positive, scaled));
            const __m256 square = _mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (0.05f), v), v);
            const __m256 cube = _mm256_mul_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (0.025f), v), v), v);
            const __m256 w = _mm256_add_ps (_mm256_add_ps (v, square), cube);
            // For a drop-out gain of 1 the limits are about 0.88 above, from 1.075 * 0.82, and
            // -0.62 below.
            _mm256_storeu_ps (x, _mm256_mul_ps (_mm256_mul_ps (w, d), _mm256_set1_ps (0.82f)));
        }
        // Counted in quads, not floats; an odd n leaves one quad for the caller.
        return j;
    }

    bool detectEightLanes() noexcept
    {
        // Has to come before the query, because this runs during static initialisation, possibly
        // before the runtime has filled in its processor data.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }
#endif
}

namespace
{
    // The lane width, decided once while the program starts, so the audio
    // thread reads a plain flag (no guarded first use). Read before that (from
    // another file's start-up code) it is still false: the four-lane way,
    // which gives the same bits.
#if LM_DELAY_SSE2
    const bool eightLaneProcessor = detectEightLanes();
#else
    constexpr bool eightLaneProcessor = false;
#endif
}

bool eightLanes() noexcept
{
    return eightLaneProcessor;
}

void tanhInPlace (float* x, int count) noexcept
{
    int done = 0;
#if LM_DELAY_SSE2
    if (eightLanes())
        done = tanhEight (x, count);
#endif
    // Also handles the whole array when done is still 0, so no separate path is needed for
    // processors without AVX2.
    byQuads (x, done, count, [] (Quad q) { return tanhApprox (q); });
}

void saturateInPlace (float* x, int count, const SaturationControls& sat) noexcept
{
    int done = 0;
#if LM_DELAY_SSE2
    if (eightLanes())
        done = saturateEight (x, count, sat.amount, sat.drive, sat.shape, sat.makeup);
#endif
    byQuads (x, done, count, [&sat] (Quad q) { return FeedbackChain::saturate (q, sat); });
}

void tapeShapeInPlace (float* quads, int n, const float* gain, const float* dropout) noexcept
{
    int done = 0;
#if LM_DELAY_SSE2
    if (eightLanes())
        done = tapeShapeEight (quads, n, gain, dropout);
#endif
    // Each quad is one sample's four lanes with a single gain and drop-out, so this tail needs no
    // padding.
    for (int j = done; j < n; ++j)
        TapeCircuit::shape (Quad::load (quads + 4 * j), gain[j], dropout[j]).store (quads + 4 * j);
}
}
