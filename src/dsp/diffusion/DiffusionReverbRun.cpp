#include "dsp/diffusion/DiffusionReverb.h"
#include "dsp/diffusion/TankGlide.h"
#include "dsp/diffusion/TankMix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if LM_DIFFUSION_WIDE
 #include <immintrin.h>
#endif

namespace lm::diffusion
{
#if defined(__SSE2__)
namespace
{
    constexpr float kRunInvSqrt8 = 0.35355339059327376f;
    constexpr float kRunSqrt8 = 2.8284271247461903f;
    constexpr int kRunPrefetchAhead = 48;
}

#if LM_DIFFUSION_WIDE
namespace
{
    // tanh4's steps on eight lanes (each lane gives tanhFloat's bits).
    __attribute__ ((target ("avx2"))) inline __m256 tanh8 (__m256 x) noexcept
    {
        using namespace tanhconst;
        const __m256 signMask = _mm256_set1_ps (-0.0f);
        const __m256 ax = _mm256_andnot_ps (signMask, x);

        const __m256 z = _mm256_mul_ps (x, x);
        const __m256 isSmall = _mm256_cmp_ps (ax, _mm256_set1_ps (smallLimit), _CMP_LT_OS);
        __m256 p = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (odd[0]), z), _mm256_set1_ps (odd[1]));
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (odd[2]));
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (odd[3]));
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (odd[4]));
        const __m256 small = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (p, z), x), x);

        if (_mm256_movemask_ps (isSmall) == 0xFF)
            return small;

        const __m256 t = _mm256_mul_ps (_mm256_set1_ps (2.0f), _mm256_min_ps (ax, _mm256_set1_ps (largest)));
        const __m256i fxi = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (t, _mm256_set1_ps (log2e)),
                                                                _mm256_set1_ps (0.5f)));
        const __m256 fx = _mm256_cvtepi32_ps (fxi);
        __m256 r = _mm256_sub_ps (t, _mm256_mul_ps (fx, _mm256_set1_ps (ln2High)));
        r = _mm256_sub_ps (r, _mm256_mul_ps (fx, _mm256_set1_ps (ln2Low)));
        __m256 e = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (expo[0]), r), _mm256_set1_ps (expo[1]));
        e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (expo[2]));
        e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (expo[3]));
        e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (expo[4]));
        e = _mm256_add_ps (_mm256_mul_ps (e, r), _mm256_set1_ps (expo[5]));
        e = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (e, _mm256_mul_ps (r, r)), r), _mm256_set1_ps (1.0f));
        const __m256 scale = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (fxi, _mm256_set1_epi32 (127)), 23));
        const __m256 big = _mm256_sub_ps (_mm256_set1_ps (1.0f),
                                          _mm256_div_ps (_mm256_set1_ps (2.0f), _mm256_add_ps (_mm256_mul_ps (e, scale), _mm256_set1_ps (1.0f))));
        const __m256 bigSigned = _mm256_or_ps (_mm256_andnot_ps (signMask, big), _mm256_and_ps (signMask, x));

        const __m256 isBig = _mm256_cmp_ps (ax, _mm256_set1_ps (smallLimit), _CMP_GE_OS);
        const __m256 neither = _mm256_andnot_ps (_mm256_or_ps (isSmall, isBig), x);
        return _mm256_or_ps (_mm256_or_ps (_mm256_and_ps (isSmall, small), _mm256_and_ps (isBig, bigSigned)), neither);
    }

    __attribute__ ((target ("avx2"))) inline __m256 bothSides (const float* left, const float* right) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (left)), _mm_loadu_ps (right), 1);
    }

    // The diffuser's chain over a chunk (see runFrontChunk) with both sides
    // in one vector: the left side's four samples in the low half, the right
    // side's in the high half. Every lane takes the four-lane steps, so both
    // give the same bits.
    template <typename Scratch>
    __attribute__ ((target ("avx2"))) void diffuserChainWide (Scratch& w, float* rings, size_t stride, int n, int padded,
                                                              int writeIndex, int mask, int size) noexcept
    {
        const __m256 signMask = _mm256_set1_ps (-0.0f);
        const __m256 vLargest = _mm256_set1_ps (std::numeric_limits<float>::max());
        const __m256 one = _mm256_set1_ps (1.0f);
        const auto pair = [] (const float* q) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (q))); };
        for (int i = 0; i < padded; i += 4)
        {
            __m128 fL[4] = { _mm_load_ps (w.diffuserFracL[i]), _mm_load_ps (w.diffuserFracL[i + 1]), _mm_load_ps (w.diffuserFracL[i + 2]), _mm_load_ps (w.diffuserFracL[i + 3]) };
            __m128 fR[4] = { _mm_load_ps (w.diffuserFracR[i]), _mm_load_ps (w.diffuserFracR[i + 1]), _mm_load_ps (w.diffuserFracR[i + 2]), _mm_load_ps (w.diffuserFracR[i + 3]) };
            _MM_TRANSPOSE4_PS (fL[0], fL[1], fL[2], fL[3]);
            _MM_TRANSPOSE4_PS (fR[0], fR[1], fR[2], fR[3]);
            const __m256 g1 = bothSides (w.g1 + i, w.g1 + i);
            __m256 u = bothSides (w.uL + i, w.uR + i);
            const int writeAt = (writeIndex + i) & mask;
            const bool straight = i + 4 <= n && writeAt + 4 <= size && writeAt != 0;
            for (int k = 0; k < 4; ++k)
            {
                float* const ringL = rings + (size_t) (2 * k) * stride;
                float* const ringR = ringL + stride;
                const __m128 pL01 = _mm_unpacklo_ps (pair (ringL + w.diffuserAtL[i][k]), pair (ringL + w.diffuserAtL[i + 1][k]));
                const __m128 pL23 = _mm_unpacklo_ps (pair (ringL + w.diffuserAtL[i + 2][k]), pair (ringL + w.diffuserAtL[i + 3][k]));
                const __m128 pR01 = _mm_unpacklo_ps (pair (ringR + w.diffuserAtR[i][k]), pair (ringR + w.diffuserAtR[i + 1][k]));
                const __m128 pR23 = _mm_unpacklo_ps (pair (ringR + w.diffuserAtR[i + 2][k]), pair (ringR + w.diffuserAtR[i + 3][k]));
                const __m256 b = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_movelh_ps (pL01, pL23)), _mm_movelh_ps (pR01, pR23), 1);
                const __m256 a = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_movehl_ps (pL23, pL01)), _mm_movehl_ps (pR23, pR01), 1);
                const __m256 f = _mm256_insertf128_ps (_mm256_castps128_ps256 (fL[k]), fR[k], 1);
                const __m256 read = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, f), a), _mm256_mul_ps (f, b));
                const __m256 y = _mm256_sub_ps (read, _mm256_mul_ps (g1, u));
                const __m256 back = tanh8 (_mm256_add_ps (u, _mm256_mul_ps (g1, y)));
                const __m256 to = _mm256_and_ps (back, _mm256_cmp_ps (_mm256_andnot_ps (signMask, back), vLargest, _CMP_LE_OS));   // NaN to 0
                u = y;
                if (straight)
                {
                    _mm_storeu_ps (ringL + writeAt, _mm256_castps256_ps128 (to));
                    _mm_storeu_ps (ringR + writeAt, _mm256_extractf128_ps (to, 1));
                }
                else
                {
                    alignas (32) float out[8];
                    _mm256_store_ps (out, to);
                    for (int j = 0; j < 4 && i + j < n; ++j)
                    {
                        const int at = (writeAt + j) & mask;
                        ringL[at] = out[j];
                        ringR[at] = out[4 + j];
                        if (at == 0)
                        {
                            ringL[size] = ringL[0];
                            ringR[size] = ringR[0];
                        }
                    }
                }
            }
            _mm_store_ps (w.uL + i, _mm256_castps256_ps128 (u));
            _mm_store_ps (w.uR + i, _mm256_extractf128_ps (u, 1));
        }
    }
}
#endif

// runFront's steps over a chunk: the pre-delay, the DC blocker and the
// diffuser's delays sample by sample, then the diffuser's chain four samples
// to a vector, the groups of four in order. Its shortest delay is longer than
// a group, so every read reaches a sample written before the group.
LM_DIFFUSION_HOT void DiffusionReverb::runFrontChunk (const float* left, const float* right, int n, const DiffControls* cs) noexcept
{
    auto& w = run;
    static_assert (kDiffuserStages == 4, "one vector of stages per side");
    const __m128 signMask = _mm_set1_ps (-0.0f);
    const __m128 vLargest = _mm_set1_ps (std::numeric_limits<float>::max());
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 lo = _mm_set1_ps (diffuserMin), hi = _mm_set1_ps (diffuserMax);
    const __m128i vMask = _mm_set1_epi32 (diffuserMask);

    for (int i = 0; i < n; ++i)
    {
        Frame s { left[i], right[i] };
        if (preDelayActive)
        {
            const auto& ring = (preDelayWriteIndex & 1) == 0 ? preDelayL : preDelayR;
            _mm_prefetch (reinterpret_cast<const char*> (ring.data() + ((preDelayWriteIndex + kRunPrefetchAhead) & preDelayMask)), _MM_HINT_T0);
            preDelayL[(size_t) preDelayWriteIndex] = s.l;
            preDelayR[(size_t) preDelayWriteIndex] = s.r;
            const int readIndex = (preDelayWriteIndex - preDelayLength) & preDelayMask;
            s = { preDelayL[(size_t) readIndex], preDelayR[(size_t) readIndex] };
            preDelayWriteIndex = (preDelayWriteIndex + 1) & preDelayMask;
        }
        dcOutL = (dcOutL + s.l - dcInL) * r40;
        dcOutR = (dcOutR + s.r - dcInR) * r40;
        dcInL = s.l;
        dcInR = s.r;
        w.uL[i] = dcOutL;
        w.uR[i] = dcOutR;
        w.g1[i] = 0.3f + 0.55f * cs[i].diffusion;

        const int writeAt = (diffuserWriteIndex + i) & diffuserMask;
        _mm_prefetch (reinterpret_cast<const char*> (diffuserBuffers.data() + (size_t) (writeAt & (2 * kDiffuserStages - 1)) * (size_t) diffuserStride
                                                     + ((writeAt + kRunPrefetchAhead) & diffuserMask)),
                      _MM_HINT_T0);
        diffuserLfo.advance();
        const __m128 wv = _mm_movelh_ps (_mm_cvtpd_ps (_mm_load_pd (diffuserLfo.s)), _mm_cvtpd_ps (_mm_load_pd (diffuserLfo.s + 2)));
        const __m128 swing = _mm_mul_ps (_mm_set1_ps (diffuserSwing), wv);
        const __m128 dL = _mm_max_ps (_mm_min_ps (_mm_add_ps (_mm_load_ps (diffuserLengthL.data()), swing), hi), lo);
        const __m128 dR = _mm_max_ps (_mm_min_ps (_mm_sub_ps (_mm_load_ps (diffuserLengthR.data()), swing), hi), lo);
        const __m128i iL = _mm_cvttps_epi32 (dL), iR = _mm_cvttps_epi32 (dR);
        _mm_store_ps (w.diffuserFracL[i], _mm_sub_ps (dL, _mm_cvtepi32_ps (iL)));
        _mm_store_ps (w.diffuserFracR[i], _mm_sub_ps (dR, _mm_cvtepi32_ps (iR)));
        const __m128i vWrite = _mm_set1_epi32 (writeAt - 1);
        _mm_store_si128 (reinterpret_cast<__m128i*> (w.diffuserAtL[i]), _mm_and_si128 (_mm_sub_epi32 (vWrite, iL), vMask));
        _mm_store_si128 (reinterpret_cast<__m128i*> (w.diffuserAtR[i]), _mm_and_si128 (_mm_sub_epi32 (vWrite, iR), vMask));
    }
    // The padding reads valid places and stays silent.
    const int padded = (n + 3) & ~3;
    for (int i = n; i < padded; ++i)
    {
        for (int k = 0; k < kDiffuserStages; ++k)
        {
            w.diffuserAtL[i][k] = w.diffuserAtR[i][k] = 0;
            w.diffuserFracL[i][k] = w.diffuserFracR[i][k] = 0.0f;
        }
        w.uL[i] = w.uR[i] = w.g1[i] = 0.0f;
    }

    float* const rings = diffuserBuffers.data();
    const size_t stride = (size_t) diffuserStride;
#if LM_DIFFUSION_WIDE
    if (wideFeedback)
    {
        diffuserChainWide (w, rings, stride, n, padded, diffuserWriteIndex, diffuserMask, diffuserSize);
        diffuserWriteIndex = (diffuserWriteIndex + n) & diffuserMask;
        return;
    }
#endif
    const auto pair = [] (const float* q) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (q))); };
    for (int i = 0; i < padded; i += 4)
    {
        // The four samples' fractions, by stage.
        __m128 fL[4] = { _mm_load_ps (w.diffuserFracL[i]), _mm_load_ps (w.diffuserFracL[i + 1]), _mm_load_ps (w.diffuserFracL[i + 2]), _mm_load_ps (w.diffuserFracL[i + 3]) };
        __m128 fR[4] = { _mm_load_ps (w.diffuserFracR[i]), _mm_load_ps (w.diffuserFracR[i + 1]), _mm_load_ps (w.diffuserFracR[i + 2]), _mm_load_ps (w.diffuserFracR[i + 3]) };
        _MM_TRANSPOSE4_PS (fL[0], fL[1], fL[2], fL[3]);
        _MM_TRANSPOSE4_PS (fR[0], fR[1], fR[2], fR[3]);
        const __m128 g1 = _mm_load_ps (w.g1 + i);
        __m128 uL = _mm_load_ps (w.uL + i), uR = _mm_load_ps (w.uR + i);
        const int writeAt = (diffuserWriteIndex + i) & diffuserMask;
        const bool straight = i + 4 <= n && writeAt + 4 <= diffuserSize && writeAt != 0;
        for (int k = 0; k < kDiffuserStages; ++k)
        {
            float* const ringL = rings + (size_t) (2 * k) * stride;
            float* const ringR = ringL + stride;
            const __m128 pL01 = _mm_unpacklo_ps (pair (ringL + w.diffuserAtL[i][k]), pair (ringL + w.diffuserAtL[i + 1][k]));
            const __m128 pL23 = _mm_unpacklo_ps (pair (ringL + w.diffuserAtL[i + 2][k]), pair (ringL + w.diffuserAtL[i + 3][k]));
            const __m128 pR01 = _mm_unpacklo_ps (pair (ringR + w.diffuserAtR[i][k]), pair (ringR + w.diffuserAtR[i + 1][k]));
            const __m128 pR23 = _mm_unpacklo_ps (pair (ringR + w.diffuserAtR[i + 2][k]), pair (ringR + w.diffuserAtR[i + 3][k]));
            const __m128 bL = _mm_movelh_ps (pL01, pL23), aL = _mm_movehl_ps (pL23, pL01);
            const __m128 bR = _mm_movelh_ps (pR01, pR23), aR = _mm_movehl_ps (pR23, pR01);
            const __m128 readL = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, fL[k]), aL), _mm_mul_ps (fL[k], bL));
            const __m128 readR = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, fR[k]), aR), _mm_mul_ps (fR[k], bR));
            const __m128 yL = _mm_sub_ps (readL, _mm_mul_ps (g1, uL));
            const __m128 yR = _mm_sub_ps (readR, _mm_mul_ps (g1, uR));
            const __m128 backL = tanh4 (_mm_add_ps (uL, _mm_mul_ps (g1, yL)));
            const __m128 backR = tanh4 (_mm_add_ps (uR, _mm_mul_ps (g1, yR)));
            const __m128 toL = _mm_and_ps (backL, _mm_cmple_ps (_mm_andnot_ps (signMask, backL), vLargest));   // NaN to 0
            const __m128 toR = _mm_and_ps (backR, _mm_cmple_ps (_mm_andnot_ps (signMask, backR), vLargest));
            uL = yL;
            uR = yR;
            if (straight)
            {
                _mm_storeu_ps (ringL + writeAt, toL);
                _mm_storeu_ps (ringR + writeAt, toR);
            }
            else
            {
                alignas (16) float outL[4], outR[4];
                _mm_store_ps (outL, toL);
                _mm_store_ps (outR, toR);
                for (int j = 0; j < 4 && i + j < n; ++j)
                {
                    const int at = (writeAt + j) & diffuserMask;
                    ringL[at] = outL[j];
                    ringR[at] = outR[j];
                    if (at == 0)
                    {
                        ringL[diffuserSize] = ringL[0];
                        ringR[diffuserSize] = ringR[0];
                    }
                }
            }
        }
        _mm_store_ps (w.uL + i, uL);
        _mm_store_ps (w.uR + i, uR);
    }
    diffuserWriteIndex = (diffuserWriteIndex + n) & diffuserMask;
}

#if LM_DIFFUSION_WIDE

// The feedback stage of a sub-run with both sides in one vector: line k of
// the left side in the low half, line 8 + k of the right side in the high
// half, four samples each. Every lane takes the steps of the four-lane code
// in processRun, so both give the same bits.
__attribute__ ((target ("avx2"))) void DiffusionReverb::runFeedbackWide (int s, int len, int padded, const float* const* allpassFrom,
                                                                         float* const* allpassTo, float* const* tankTo) noexcept
{
    auto& w = run;
    const __m256 signMask = _mm256_set1_ps (-0.0f);
    const __m256 vLargest = _mm256_set1_ps (std::numeric_limits<float>::max());
    for (int k = 0; k < padded; k += 4)
    {
        const int i = s + k;
        const __m256 vShape = bothSides (w.shape + i, w.shape + i), vShapeKeep = bothSides (w.shapeKeep + i, w.shapeKeep + i);
        const __m256 vG2 = bothSides (w.g2 + i, w.g2 + i), vFb = bothSides (w.fb + i, w.fb + i);
        __m256 x[kTankPairs];
        for (int j = 0; j < kTankPairs; ++j)
            x[j] = bothSides (&w.tapByLine[j][k], &w.tapByLine[kTankPairs + j][k]);
        __m256 h[kTankPairs];
        hadamard8 (x, h, kRunInvSqrt8);
        const __m256 u = bothSides (w.uL + i, w.uR + i);
        for (int j = 0; j < kTankPairs; ++j)
        {
            const int left = j, right = kTankPairs + j;
            const __m256 m = _mm256_add_ps (_mm256_mul_ps (vShapeKeep, x[j]), _mm256_mul_ps (vShape, h[j]));
            const __m256 y = _mm256_sub_ps (bothSides (allpassFrom[left] + k, allpassFrom[right] + k), _mm256_mul_ps (vG2, m));
            const __m256 wA = tanh8 (_mm256_add_ps (m, _mm256_mul_ps (vG2, y)));
            const __m256 wT = tanh8 (_mm256_add_ps (_mm256_mul_ps (vFb, y), u));
            const __m256 toAllpass = _mm256_and_ps (wA, _mm256_cmp_ps (_mm256_andnot_ps (signMask, wA), vLargest, _CMP_LE_OS));
            const __m256 toTank = _mm256_and_ps (wT, _mm256_cmp_ps (_mm256_andnot_ps (signMask, wT), vLargest, _CMP_LE_OS));
            if (k + 4 <= len)
            {
                _mm_storeu_ps (tankTo[left] + k, _mm256_castps256_ps128 (toTank));
                _mm_storeu_ps (tankTo[right] + k, _mm256_extractf128_ps (toTank, 1));
                _mm_storeu_ps (allpassTo[left] + k, _mm256_castps256_ps128 (toAllpass));
                _mm_storeu_ps (allpassTo[right] + k, _mm256_extractf128_ps (toAllpass, 1));
            }
            else
            {
                _mm_store_ps (&w.toAllpass[left][k], _mm256_castps256_ps128 (toAllpass));
                _mm_store_ps (&w.toAllpass[right][k], _mm256_extractf128_ps (toAllpass, 1));
                _mm_store_ps (&w.toTank[left][k], _mm256_castps256_ps128 (toTank));
                _mm_store_ps (&w.toTank[right][k], _mm256_extractf128_ps (toTank, 1));
            }
        }
    }
}
#endif

// The per-sample controls processRun's tank stages take, at sample i of a chunk.
inline void DiffusionReverb::storeRunControls (int i, const DiffControls& c) noexcept
{
    auto& w = run;
    if (c.damp != lastDamp)
        updateDampCoefficient (c.damp);
    w.dampA[i] = dampCoefficient;
    w.damp[i] = c.damp;
    w.shape[i] = c.shape;
    w.shapeKeep[i] = 1.0f - c.shape;
    w.g2[i] = 0.55f + 0.25f * c.diffusion;
    w.fb[i] = std::min (0.965f, 0.965f * std::sqrt (std::max (c.decay, 0.0f)));
    w.k3[i] = 0.15f * c.damp;
}

#if LM_DIFFUSION_WIDE
namespace
{
    // SineBank::advance four oscillators to a vector (the same steps lane by
    // lane, so the same bits).
    template <int N>
    __attribute__ ((target ("avx2"))) inline void advanceSinesWide (SineBank<N>& bank) noexcept
    {
        static_assert (N % 4 == 0, "whole vectors only");
        const __m256d one = _mm256_set1_pd (1.0);
        int wrapped = 0;
        for (int i = 0; i < N; i += 4)
        {
            const __m256d ph = _mm256_add_pd (_mm256_loadu_pd (bank.phase + i), _mm256_loadu_pd (bank.increment + i));
            _mm256_storeu_pd (bank.phase + i, ph);
            const __m256d si = _mm256_loadu_pd (bank.s + i), ci = _mm256_loadu_pd (bank.c + i);
            const __m256d rsi = _mm256_loadu_pd (bank.rs + i), rci = _mm256_loadu_pd (bank.rc + i);
            _mm256_storeu_pd (bank.s + i, _mm256_add_pd (_mm256_mul_pd (si, rci), _mm256_mul_pd (ci, rsi)));
            _mm256_storeu_pd (bank.c + i, _mm256_sub_pd (_mm256_mul_pd (ci, rci), _mm256_mul_pd (si, rsi)));
            wrapped |= _mm256_movemask_pd (_mm256_cmp_pd (ph, one, _CMP_GE_OS));
        }
        if (wrapped == 0)
            return;
        for (int i = 0; i < N; ++i)
            if (bank.phase[i] >= 1.0)
            {
                bank.phase[i] -= 1.0;
                bank.resync (i);
            }
    }

    // Eight lines' pairs (line j's ring at `first` + j × stride, read at
    // idx[j] and idx[j] + 1): the newer samples to `b`, the older to `a`.
    __attribute__ ((target ("avx2"))) inline void readPairs8 (const float* first, size_t stride, const int* idx, __m256& b, __m256& a) noexcept
    {
        const auto pair = [] (const float* p) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))); };
        const __m128 lo0 = _mm_unpacklo_ps (pair (first + idx[0]), pair (first + stride + idx[1]));
        const __m128 hi0 = _mm_unpacklo_ps (pair (first + 2 * stride + idx[2]), pair (first + 3 * stride + idx[3]));
        const float* const next = first + 4 * stride;
        const __m128 lo1 = _mm_unpacklo_ps (pair (next + idx[4]), pair (next + stride + idx[5]));
        const __m128 hi1 = _mm_unpacklo_ps (pair (next + 2 * stride + idx[6]), pair (next + 3 * stride + idx[7]));
        b = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_movelh_ps (lo0, hi0)), _mm_movelh_ps (lo1, hi1), 1);
        a = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_movehl_ps (hi0, lo0)), _mm_movehl_ps (hi1, lo1), 1);
    }
}

// The tank's delays and weights over a chunk, each side's eight lines in one
// vector (the four-lane steps lane by lane: the same bits).
__attribute__ ((target ("avx2"))) void DiffusionReverb::runDelaysWide (const DiffControls* cs, int n) noexcept
{
    auto& w = run;
    const __m256 signMask = _mm256_set1_ps (-0.0f);
    const __m256 vMax = _mm256_set1_ps (tankMax);
    TankGlideConstants8 glideK { _mm256_setzero_ps(), _mm256_set1_ps (tankMin), vMax, _mm256_set1_ps (crossfadeSpan),
                                 _mm256_set1_ps (1.0f), _mm256_set1_ps (maxReadSlew), _mm256_set1_ps (jumpFadeStep),
                                 _mm256_set1_ps (glide), signMask };
    for (int i = 0; i < n; ++i)
    {
        const auto& c = cs[i];
        storeRunControls (i, c);
        const float sizeScale = 2.1f * c.size + 0.16f;
        const float depth = depthScale * c.modDepth;

        advanceSinesWide (tankLfo);
        static_assert (kTankPairs == 8, "one vector of pairs");
        // The sines are read back as they were just stored, two at a time
        // (a wider load of narrower stores would wait for them to retire).
        const auto fourSines = [] (const double* v) { return _mm_movelh_ps (_mm_cvtpd_ps (_mm_load_pd (v)), _mm_cvtpd_ps (_mm_load_pd (v + 2))); };
        const __m256 sines = _mm256_insertf128_ps (_mm256_castps128_ps256 (fourSines (tankLfo.s)), fourSines (tankLfo.s + 4), 1);
        const __m256 swing = _mm256_mul_ps (_mm256_set1_ps (depth), sines);
        glideK.scale = _mm256_set1_ps (sizeScale);
        const auto left = tankGlideStep8 (&lineLength[0], &lineOffset[0], &glided[0], &lastTarget[0], &targetWeight[0],
                                          &glidedRead[0], swing, glideK);
        const auto right = tankGlideStep8 (&lineLength[kTankPairs], &lineOffset[kTankPairs], &glided[kTankPairs],
                                           &lastTarget[kTankPairs], &targetWeight[kTankPairs], &glidedRead[kTankPairs],
                                           _mm256_xor_ps (swing, signMask), glideK);
        _mm256_storeu_ps (&w.target[i][0], left.target);
        _mm256_storeu_ps (&w.readC[i][0], left.readC);
        _mm256_storeu_ps (&w.weight[i][0], left.weight);
        _mm256_storeu_ps (&w.target[i][kTankPairs], right.target);
        _mm256_storeu_ps (&w.readC[i][kTankPairs], right.readC);
        _mm256_storeu_ps (&w.weight[i][kTankPairs], right.weight);
        const __m256 both = _mm256_min_ps (_mm256_min_ps (left.target, left.readC), _mm256_min_ps (right.target, right.readC));
        __m128 nearest = _mm_min_ps (_mm_min_ps (_mm256_castps256_ps128 (vMax), _mm256_castps256_ps128 (both)), _mm256_extractf128_ps (both, 1));
        nearest = _mm_min_ps (nearest, _mm_shuffle_ps (nearest, nearest, _MM_SHUFFLE (1, 0, 3, 2)));
        nearest = _mm_min_ps (nearest, _mm_shuffle_ps (nearest, nearest, _MM_SHUFFLE (2, 3, 0, 1)));
        w.nearest[i] = _mm_cvttss_si32 (nearest);
    }
}

// A sub-run's reads and damping, sample by sample, each side's eight lines
// in one vector (the four-lane steps lane by lane: the same bits).
__attribute__ ((target ("avx2"))) void DiffusionReverb::runReadsWide (int s, int len) noexcept
{
    auto& w = run;
    const float* const lines = tankBuffers.data();
    const size_t stride = (size_t) tankStride;
    const __m256i vMask = _mm256_set1_epi32 (tankMask);
    const __m256 vOne = _mm256_set1_ps (1.0f);
    __m256 ds[2] = { _mm256_loadu_ps (&dampState[0]), _mm256_loadu_ps (&dampState[kTankPairs]) };
    for (int k = 0; k < len; ++k)
    {
        const int i = s + k;
        const int writeAt = tankWriteIndex + k;
        {
            const int turn = writeAt & (kTankLines - 1);
            const float* ring = lines + (size_t) turn * stride;
            const float* allpassRing = tankAllpass.data() + (size_t) turn * (size_t) allpassStride;
            _mm_prefetch (reinterpret_cast<const char*> (ring + ((writeAt + kRunPrefetchAhead - (int) w.readC[i][turn]) & tankMask)), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (ring + ((writeAt + kRunPrefetchAhead) & tankMask)), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (allpassRing + ((allpassRead[(size_t) turn] + k + kRunPrefetchAhead) & allpassMask)), _MM_HINT_T0);
            _mm_prefetch (reinterpret_cast<const char*> (allpassRing + ((tankAllpassIndex + k + kRunPrefetchAhead) & allpassMask)), _MM_HINT_T0);
        }
        const __m256 vDampA = _mm256_set1_ps (w.dampA[i]), vDamp = _mm256_set1_ps (w.damp[i]), vKeep = _mm256_set1_ps (1.0f - w.damp[i]);
        const __m256i vWrite = _mm256_set1_epi32 (writeAt - 1);
        const float* lineStart = lines;
        for (int g = 0; g < 2; ++g, lineStart += kTankPairs * stride)
        {
            const size_t line = (size_t) (kTankPairs * g);
            const __m256 target = _mm256_loadu_ps (&w.target[i][line]);
            const __m256 readC = _mm256_loadu_ps (&w.readC[i][line]);
            const __m256 f = _mm256_loadu_ps (&w.weight[i][line]);
            const __m256i iT = _mm256_cvttps_epi32 (target), iC = _mm256_cvttps_epi32 (readC);
            const __m256 fT = _mm256_sub_ps (target, _mm256_cvtepi32_ps (iT));
            const __m256 fC = _mm256_sub_ps (readC, _mm256_cvtepi32_ps (iC));
            alignas (32) int at[16];
            _mm256_store_si256 (reinterpret_cast<__m256i*> (at), _mm256_and_si256 (_mm256_sub_epi32 (vWrite, iT), vMask));
            _mm256_store_si256 (reinterpret_cast<__m256i*> (at + 8), _mm256_and_si256 (_mm256_sub_epi32 (vWrite, iC), vMask));
            // The offsets are taken back from memory, one load each, rather
            // than picked out of the vectors lane by lane.
            asm volatile ("" : "+m" (at));
            __m256 bT, aT, bC, aC;
            readPairs8 (lineStart, stride, at, bT, aT);
            readPairs8 (lineStart, stride, at + 8, bC, aC);
            const __m256 atTarget = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (vOne, fT), aT), _mm256_mul_ps (fT, bT));
            const __m256 atGlided = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (vOne, fC), aC), _mm256_mul_ps (fC, bC));
            const __m256 raw = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (vOne, f), atGlided), _mm256_mul_ps (f, atTarget));
            ds[g] = _mm256_add_ps (ds[g], _mm256_mul_ps (_mm256_sub_ps (raw, ds[g]), vDampA));
            _mm256_storeu_ps (&w.tap[k][line], _mm256_add_ps (_mm256_mul_ps (vKeep, raw), _mm256_mul_ps (vDamp, ds[g])));
        }
    }
    _mm256_storeu_ps (&dampState[0], ds[0]);
    _mm256_storeu_ps (&dampState[kTankPairs], ds[1]);
}
#endif

// The stretch goes in chunks: the front (pre-delay, DC blocker, diffuser)
// runs sample by sample over the chunk, then the tank's delays and weights
// (they follow the controls and the modulation only), then the tank in
// sub-runs. Within a sub-run every read reaches a sample written before the
// sub-run began, so its reads come first, sample by sample (the damping is a
// recursion), and the Hadamard mix, the allpasses, the tanh writes and the
// output stage run four samples to a vector. Every value takes the same
// float steps as in `process`, so the bits are the same.
LM_DIFFUSION_HOT void DiffusionReverb::processRun (float* left, float* right, int numSamples, const DiffControls* controls) noexcept
{
    if (! frontVectorFits)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const Frame y = process ({ left[i], right[i] }, controls[i]);
            left[i] = y.l;
            right[i] = y.r;
        }
        return;
    }

    auto& w = run;
    const __m128 signMask = _mm_set1_ps (-0.0f);
    const __m128 vOne = _mm_set1_ps (1.0f);
    const __m128 vLargest = _mm_set1_ps (std::numeric_limits<float>::max());

    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (kRunChunk, numSamples - done);
        float* const l = left + done;
        float* const r = right + done;
        const DiffControls* const cs = controls + done;
        done += n;

        runFrontChunk (l, r, n, cs);

        // The tank's delays and the target's weight, as runTank takes them.
#if LM_DIFFUSION_WIDE
        if (wideFeedback)
            runDelaysWide (cs, n);
        else
#endif
        {
            const __m128 vMin = _mm_set1_ps (tankMin), vMax = _mm_set1_ps (tankMax);
            const __m128 vSpan = _mm_set1_ps (crossfadeSpan), vSlew = _mm_set1_ps (maxReadSlew);
            const __m128 vStep = _mm_set1_ps (jumpFadeStep), vGlide = _mm_set1_ps (glide);
            for (int i = 0; i < n; ++i)
            {
                const auto& c = cs[i];
                storeRunControls (i, c);
                const float sizeScale = 2.1f * c.size + 0.16f;
                const float depth = depthScale * c.modDepth;

                tankLfo.advance();
                const __m128 vDepth = _mm_set1_ps (depth);
                const __m128 w0 = _mm_mul_ps (vDepth, _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (tankLfo.s)),
                                                                     _mm_cvtpd_ps (_mm_loadu_pd (tankLfo.s + 2))));
                const __m128 w1 = _mm_mul_ps (vDepth, _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (tankLfo.s + 4)),
                                                                     _mm_cvtpd_ps (_mm_loadu_pd (tankLfo.s + 6))));
                const __m128 swing[4] = { w0, w1, _mm_xor_ps (w0, signMask), _mm_xor_ps (w1, signMask) };
                const TankGlideConstants glideK { _mm_set1_ps (sizeScale), vMin, vMax, vSpan, vOne, vSlew, vStep, vGlide, signMask };
                __m128 nearest = vMax;
                for (int g = 0; g < 4; ++g)
                {
                    const size_t line = (size_t) (4 * g);
                    const auto step = tankGlideStep (&lineLength[line], &lineOffset[line], &glided[line], &lastTarget[line],
                                                     &targetWeight[line], &glidedRead[line], swing[g], glideK);
                    const __m128 target = step.target, readC = step.readC, f = step.weight;

                    _mm_store_ps (&w.target[i][line], target);
                    _mm_store_ps (&w.readC[i][line], readC);
                    _mm_store_ps (&w.weight[i][line], f);
                    nearest = _mm_min_ps (nearest, _mm_min_ps (target, readC));
                }
                nearest = _mm_min_ps (nearest, _mm_shuffle_ps (nearest, nearest, _MM_SHUFFLE (1, 0, 3, 2)));
                nearest = _mm_min_ps (nearest, _mm_shuffle_ps (nearest, nearest, _MM_SHUFFLE (2, 3, 0, 1)));
                // Both delays are at least tankMin > 0, so truncation is the
                // smallest of the reads' whole parts.
                w.nearest[i] = _mm_cvttss_si32 (nearest);
            }
        }

        for (int s = 0; s < n;)
        {
            // A sub-run ends before a ring's end (its writes and allpass reads
            // then run straight on), lasts no longer than the shortest
            // allpass, and takes a further sample only while that sample's
            // reads all reach back before the sub-run's start.
            int limit = std::min ({ n - s, shortestAllpass, tankSize - tankWriteIndex, allpassSize - tankAllpassIndex });
            for (int line = 0; line < kTankLines; ++line)
                limit = std::min (limit, allpassSize - allpassRead[(size_t) line]);
            int len = 1;
            while (len < limit && w.nearest[s + len] >= len + 1)
                ++len;
            const int padded = (len + 3) & ~3;

            // Reads and damping, sample by sample.
#if LM_DIFFUSION_WIDE
            if (wideFeedback)
                runReadsWide (s, len);
            else
#endif
            {
                const float* const lines = tankBuffers.data();
                const size_t stride = (size_t) tankStride;
                const __m128i vMask = _mm_set1_epi32 (tankMask);
                __m128 ds[4] = { _mm_load_ps (&dampState[0]), _mm_load_ps (&dampState[4]), _mm_load_ps (&dampState[8]), _mm_load_ps (&dampState[12]) };
                const auto pair = [] (const float* p) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))); };
                for (int k = 0; k < len; ++k)
                {
                    const int i = s + k;
                    const int writeAt = tankWriteIndex + k;
                    {
                        const int turn = writeAt & (kTankLines - 1);
                        const float* ring = lines + (size_t) turn * stride;
                        const float* allpassRing = tankAllpass.data() + (size_t) turn * (size_t) allpassStride;
                        _mm_prefetch (reinterpret_cast<const char*> (ring + ((writeAt + kRunPrefetchAhead - (int) w.readC[i][turn]) & tankMask)), _MM_HINT_T0);
                        _mm_prefetch (reinterpret_cast<const char*> (ring + ((writeAt + kRunPrefetchAhead) & tankMask)), _MM_HINT_T0);
                        _mm_prefetch (reinterpret_cast<const char*> (allpassRing + ((allpassRead[(size_t) turn] + k + kRunPrefetchAhead) & allpassMask)), _MM_HINT_T0);
                        _mm_prefetch (reinterpret_cast<const char*> (allpassRing + ((tankAllpassIndex + k + kRunPrefetchAhead) & allpassMask)), _MM_HINT_T0);
                    }
                    const __m128 vDampA = _mm_set1_ps (w.dampA[i]), vDamp = _mm_set1_ps (w.damp[i]), vKeep = _mm_set1_ps (1.0f - w.damp[i]);
                    const __m128i vWrite = _mm_set1_epi32 (writeAt - 1);
                    const float* lineStart = lines;
                    for (int g = 0; g < 4; ++g, lineStart += 4 * stride)
                    {
                        const size_t line = (size_t) (4 * g);
                        const __m128 target = _mm_load_ps (&w.target[i][line]);
                        const __m128 readC = _mm_load_ps (&w.readC[i][line]);
                        const __m128 f = _mm_load_ps (&w.weight[i][line]);
                        const __m128i iT = _mm_cvttps_epi32 (target), iC = _mm_cvttps_epi32 (readC);
                        const __m128 fT = _mm_sub_ps (target, _mm_cvtepi32_ps (iT));
                        const __m128 fC = _mm_sub_ps (readC, _mm_cvtepi32_ps (iC));
                        alignas (16) int at[8];
                        _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_and_si128 (_mm_sub_epi32 (vWrite, iT), vMask));
                        _mm_store_si128 (reinterpret_cast<__m128i*> (at + 4), _mm_and_si128 (_mm_sub_epi32 (vWrite, iC), vMask));
#if defined(__GNUC__)
                        // The eight offsets are taken back from memory, one load each,
                        // rather than picked out of the vectors lane by lane.
                        asm volatile ("" : "+m" (at));
#endif
                        const auto gatherPairs = [&] (const int* idx, __m128& b, __m128& a)
                        {
                            const __m128 lo = _mm_unpacklo_ps (pair (lineStart + idx[0]), pair (lineStart + stride + idx[1]));
                            const __m128 hi = _mm_unpacklo_ps (pair (lineStart + 2 * stride + idx[2]), pair (lineStart + 3 * stride + idx[3]));
                            b = _mm_movelh_ps (lo, hi);
                            a = _mm_movehl_ps (hi, lo);
                        };
                        __m128 bT, aT, bC, aC;
                        gatherPairs (at, bT, aT);
                        gatherPairs (at + 4, bC, aC);
                        const __m128 atTarget = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (vOne, fT), aT), _mm_mul_ps (fT, bT));
                        const __m128 atGlided = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (vOne, fC), aC), _mm_mul_ps (fC, bC));
                        const __m128 raw = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (vOne, f), atGlided), _mm_mul_ps (f, atTarget));
                        ds[g] = _mm_add_ps (ds[g], _mm_mul_ps (_mm_sub_ps (raw, ds[g]), vDampA));
                        _mm_store_ps (&w.tap[k][line], _mm_add_ps (_mm_mul_ps (vKeep, raw), _mm_mul_ps (vDamp, ds[g])));
                    }
                }
                for (int g = 0; g < 4; ++g)
                    _mm_store_ps (&dampState[(size_t) (4 * g)], ds[g]);
            }

            // The taps by line, four samples to a vector (the padding is silent).
            for (int k = len; k < padded; ++k)
                std::fill (w.tap[k], w.tap[k] + kTankLines, 0.0f);
            for (int k = 0; k < padded; k += 4)
                for (int g = 0; g < 4; ++g)
                {
                    __m128 r0 = _mm_load_ps (&w.tap[k][4 * g]), r1 = _mm_load_ps (&w.tap[k + 1][4 * g]);
                    __m128 r2 = _mm_load_ps (&w.tap[k + 2][4 * g]), r3 = _mm_load_ps (&w.tap[k + 3][4 * g]);
                    _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                    _mm_store_ps (&w.tapByLine[4 * g][k], r0);
                    _mm_store_ps (&w.tapByLine[4 * g + 1][k], r1);
                    _mm_store_ps (&w.tapByLine[4 * g + 2][k], r2);
                    _mm_store_ps (&w.tapByLine[4 * g + 3][k], r3);
                }

            // Feedback through the Hadamard mix of each side and one allpass
            // per line; the tanh writes (NaN to 0).
            {
                // Each line's allpass read, allpass write and tank write at the sub-run's start.
                const float* allpassFrom[kTankLines];
                float* allpassTo[kTankLines];
                float* tankTo[kTankLines];
                for (int line = 0; line < kTankLines; ++line)
                {
                    float* const allpassRing = tankAllpass.data() + (size_t) line * (size_t) allpassStride;
                    allpassFrom[line] = allpassRing + allpassRead[(size_t) line];
                    allpassTo[line] = allpassRing + tankAllpassIndex;
                    tankTo[line] = tankBuffers.data() + (size_t) line * (size_t) tankStride + tankWriteIndex;
                }
#if LM_DIFFUSION_WIDE
                if (wideFeedback)
                    runFeedbackWide (s, len, padded, allpassFrom, allpassTo, tankTo);
                else
#endif
                {
                    for (int k = 0; k < padded; k += 4)
                    {
                        const int i = s + k;
                        const __m128 vShape = _mm_loadu_ps (w.shape + i), vShapeKeep = _mm_loadu_ps (w.shapeKeep + i);
                        const __m128 vG2 = _mm_loadu_ps (w.g2 + i), vFb = _mm_loadu_ps (w.fb + i);
                        for (int side = 0; side < 2; ++side)
                        {
                            const int first = side * kTankPairs;
                            __m128 x[kTankPairs];
                            for (int j = 0; j < kTankPairs; ++j)
                                x[j] = _mm_load_ps (&w.tapByLine[first + j][k]);
                            __m128 h[kTankPairs];
                            hadamard8 (x, h, kRunInvSqrt8);
                            const __m128 u = _mm_loadu_ps ((side == 0 ? w.uL : w.uR) + i);
                            for (int j = 0; j < kTankPairs; ++j)
                            {
                                const int line = first + j;
                                const __m128 m = _mm_add_ps (_mm_mul_ps (vShapeKeep, x[j]), _mm_mul_ps (vShape, h[j]));
                                const __m128 y = _mm_sub_ps (_mm_loadu_ps (allpassFrom[line] + k), _mm_mul_ps (vG2, m));
                                const __m128 wA = tanh4 (_mm_add_ps (m, _mm_mul_ps (vG2, y)));
                                const __m128 wT = tanh4 (_mm_add_ps (_mm_mul_ps (vFb, y), u));
                                const __m128 toAllpass = _mm_and_ps (wA, _mm_cmple_ps (_mm_andnot_ps (signMask, wA), vLargest));
                                const __m128 toTank = _mm_and_ps (wT, _mm_cmple_ps (_mm_andnot_ps (signMask, wT), vLargest));
                                if (k + 4 <= len)
                                {
                                    // Straight into the rings (no later read of this sub-run reaches them).
                                    _mm_storeu_ps (tankTo[line] + k, toTank);
                                    _mm_storeu_ps (allpassTo[line] + k, toAllpass);
                                }
                                else
                                {
                                    _mm_store_ps (&w.toAllpass[line][k], toAllpass);
                                    _mm_store_ps (&w.toTank[line][k], toTank);
                                }
                            }
                        }
                    }
                }
            }

            // The rest of the sub-run's writes (the last samples short of a vector).
            const int written = len & ~3;
            for (int line = 0; line < kTankLines; ++line)
            {
                float* const ring = tankBuffers.data() + (size_t) line * (size_t) tankStride;
                float* const allpassRing = tankAllpass.data() + (size_t) line * (size_t) allpassStride;
                for (int k = written; k < len; ++k)
                {
                    ring[tankWriteIndex + k] = w.toTank[line][k];
                    allpassRing[tankAllpassIndex + k] = w.toAllpass[line][k];
                }
                if (tankWriteIndex == 0)
                    ring[tankSize] = ring[0];
                allpassRead[(size_t) line] = (allpassRead[(size_t) line] + len) & allpassMask;
            }
            tankWriteIndex = (tankWriteIndex + len) & tankMask;
            tankAllpassIndex = (tankAllpassIndex + len) & allpassMask;

            // Output stage: the sums of each side's taps, the tracking
            // low-pass (a recursion, sample by sample), the tanh.
            {
                const __m128 vRoot = _mm_set1_ps (kRunSqrt8);
                for (int k = 0; k < padded; k += 4)
                {
                    __m128 sumL = _mm_setzero_ps(), sumR = _mm_setzero_ps();
                    for (int j = 0; j < kTankPairs; ++j)
                    {
                        sumL = _mm_add_ps (sumL, _mm_load_ps (&w.tapByLine[j][k]));
                        sumR = _mm_add_ps (sumR, _mm_load_ps (&w.tapByLine[j + kTankPairs][k]));
                    }
                    _mm_store_ps (w.outL + k, _mm_div_ps (sumL, vRoot));
                    _mm_store_ps (w.outR + k, _mm_div_ps (sumR, vRoot));
                }
                float trackL = tankTrack[0], trackR = tankTrack[1];
                for (int k = 0; k < len; ++k)
                {
                    trackL += (w.outL[k] - trackL) * glide;
                    trackR += (w.outR[k] - trackR) * glide;
                    w.trackL[k] = trackL;
                    w.trackR[k] = trackR;
                }
                tankTrack[0] = trackL;
                tankTrack[1] = trackR;
                for (int k = len; k < padded; ++k)
                    w.trackL[k] = w.trackR[k] = 0.0f;
                const __m128 vHalf = _mm_set1_ps (0.5f), vTwo = _mm_set1_ps (2.0f), vLift = _mm_set1_ps (1.4f);
                for (int k = 0; k < padded; k += 4)
                {
                    const __m128 k3 = _mm_loadu_ps (w.k3 + s + k);
                    const __m128 keep = _mm_sub_ps (vOne, k3);
                    const __m128 oL = _mm_add_ps (_mm_mul_ps (_mm_load_ps (w.outL + k), keep), _mm_mul_ps (_mm_mul_ps (_mm_load_ps (w.trackL + k), k3), vLift));
                    const __m128 oR = _mm_add_ps (_mm_mul_ps (_mm_load_ps (w.outR + k), keep), _mm_mul_ps (_mm_mul_ps (_mm_load_ps (w.trackR + k), k3), vLift));
                    _mm_store_ps (w.outL + k, _mm_mul_ps (vTwo, tanh4 (_mm_mul_ps (vHalf, oL))));
                    _mm_store_ps (w.outR + k, _mm_mul_ps (vTwo, tanh4 (_mm_mul_ps (vHalf, oR))));
                }
                std::copy (w.outL, w.outL + len, l + s);
                std::copy (w.outR, w.outR + len, r + s);
            }

            s += len;
        }
    }
}
#else
void DiffusionReverb::processRun (float* left, float* right, int numSamples, const DiffControls* controls) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const Frame y = process ({ left[i], right[i] }, controls[i]);
        left[i] = y.l;
        right[i] = y.r;
    }
}
#endif
}
