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

// The stages' eight-lane forms pass 32-byte vectors only between inlined
// helpers inside functions built for AVX2, so the warning that such a pass
// elsewhere would change the calling convention does not apply. (The
// helpers are instantiated at the end of the file: the setting holds to it.)
#pragma GCC diagnostic ignored "-Wpsabi"

namespace lm::diffusion
{
#if defined(__SSE2__)
namespace
{
    constexpr float kRunInvSqrt8 = 0.35355339059327376f;
    constexpr float kRunSqrt8 = 2.8284271247461903f;
    constexpr int kRunPrefetchAhead = 48;
}

// The diffuser's chain over a chunk (see runFrontChunk): four samples of a
// side to a vector, the left side's and the right side's vectors in turn
// (four lanes) or the two sides in one vector's halves (eight).
template <typename V>
LM_LANES_INLINE void DiffusionReverb::diffuserChain (int n, int padded) noexcept
{
    using namespace lanes;
    constexpr int passes = 8 / count<V>;
    auto& w = run;
    float* const rings = diffuserBuffers.data();
    const size_t stride = (size_t) diffuserStride;
    const float (*const frac[2])[kDiffuserStages] = { w.diffuserFracL, w.diffuserFracR };
    const int (*const at[2])[kDiffuserStages] = { w.diffuserAtL, w.diffuserAtR };
    float* const u[2] = { w.uL, w.uR };
    for (int i = 0; i < padded; i += 4)
    {
        // The four samples' fractions, by stage.
        Four f4[2][kDiffuserStages];
        for (int side = 0; side < 2; ++side)
        {
            __m128 f0 = _mm_load_ps (frac[side][i]), f1 = _mm_load_ps (frac[side][i + 1]);
            __m128 f2 = _mm_load_ps (frac[side][i + 2]), f3 = _mm_load_ps (frac[side][i + 3]);
            _MM_TRANSPOSE4_PS (f0, f1, f2, f3);
            f4[side][0] = f0, f4[side][1] = f1, f4[side][2] = f2, f4[side][3] = f3;
        }
        const V g1 = sides<V> (w.g1 + i, w.g1 + i);
        // Vector p holds the side `lo` (and `hi` in its high half).
        int lo[(size_t) passes], hi[(size_t) passes];
        V uv[(size_t) passes];
        for (int p = 0; p < passes; ++p)
        {
            lo[p] = p;
            hi[p] = passes == 1 ? 1 : p;
            uv[p] = sides<V> (u[lo[p]] + i, u[hi[p]] + i);
        }
        const int writeAt = (diffuserWriteIndex + i) & diffuserMask;
        const bool straight = i + 4 <= n && writeAt + 4 <= diffuserSize && writeAt != 0;
        for (int k = 0; k < kDiffuserStages; ++k)
            for (int p = 0; p < passes; ++p)
            {
                float* const ring[2] = { rings + (size_t) (2 * k + lo[p]) * stride, rings + (size_t) (2 * k + hi[p]) * stride };
                V b, a;
                readPairs<V> (ring[0], ring[1], 0, &at[lo[p]][i][k], &at[hi[p]][i][k], kDiffuserStages, b, a);
                const V f = join<V> (f4[lo[p]][k], f4[hi[p]][k]);
                const V y = lerp (a, b, f) - g1 * uv[p];
                const V to = numberOrZero (tanhLanes (uv[p] + g1 * y));   // finite unless NaN
                uv[p] = y;
                if (straight)
                    storeSides (ring[0] + writeAt, ring[1] + writeAt, to);
                else
                {
                    alignas (32) float out[count<V>];
                    store (out, to);
                    for (int half = 0; half < count<V> / 4; ++half)
                        for (int j = 0; j < 4 && i + j < n; ++j)
                        {
                            const int place = (writeAt + j) & diffuserMask;
                            ring[half][place] = out[4 * half + j];
                            if (place == 0)
                                ring[half][diffuserSize] = ring[half][0];
                        }
                }
            }
        for (int p = 0; p < passes; ++p)
            storeSides (u[lo[p]] + i, u[hi[p]] + i, uv[p]);
    }
}

#if LM_DIFFUSION_WIDE
__attribute__ ((target ("avx2"))) void DiffusionReverb::diffuserChainWide (int n, int padded) noexcept
{
    diffuserChain<lanes::Eight> (n, padded);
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

#if LM_DIFFUSION_WIDE
    if (wideFeedback)
        diffuserChainWide (n, padded);
    else
#endif
        diffuserChain<lanes::Four> (n, padded);
    diffuserWriteIndex = (diffuserWriteIndex + n) & diffuserMask;
}

// The feedback stage of a sub-run: the Hadamard mix of each side, one
// allpass per line, the tanh writes (NaN to 0). Four samples of a line to a
// vector, each side's lines in turn (four lanes), or line j of the left side
// in the low half and line 8 + j of the right side in the high half (eight).
template <typename V>
LM_LANES_INLINE void DiffusionReverb::runFeedback (int s, int len, int padded, const float* const* allpassFrom,
                                                   float* const* allpassTo, float* const* tankTo) noexcept
{
    using namespace lanes;
    constexpr int passes = 8 / count<V>;
    auto& w = run;
    const float* const u[2] = { w.uL, w.uR };
    for (int k = 0; k < padded; k += 4)
    {
        const int i = s + k;
        const V vShape = sides<V> (w.shape + i, w.shape + i), vShapeKeep = sides<V> (w.shapeKeep + i, w.shapeKeep + i);
        const V vG2 = sides<V> (w.g2 + i, w.g2 + i), vFb = sides<V> (w.fb + i, w.fb + i);
        for (int p = 0; p < passes; ++p)
        {
            // The lines of the side `lo` (and of `hi` in the high half).
            const int lo = p * kTankPairs, hi = (passes == 1 ? 1 : p) * kTankPairs;
            V x[kTankPairs];
            for (int j = 0; j < kTankPairs; ++j)
                x[j] = sides<V> (&w.tapByLine[lo + j][k], &w.tapByLine[hi + j][k]);
            V h[kTankPairs];
            hadamard8 (x, h, kRunInvSqrt8);
            const V uv = sides<V> (u[lo / kTankPairs] + i, u[hi / kTankPairs] + i);
            for (int j = 0; j < kTankPairs; ++j)
            {
                const V m = vShapeKeep * x[j] + vShape * h[j];
                const V y = sides<V> (allpassFrom[lo + j] + k, allpassFrom[hi + j] + k) - vG2 * m;
                // The tanh is finite wherever its input is not NaN.
                V toAllpass, toTank;
                tanhLanesTwo (m + vG2 * y, vFb * y + uv, toAllpass, toTank);
                toAllpass = numberOrZero (toAllpass);
                toTank = numberOrZero (toTank);
                if (k + 4 <= len)
                {
                    // Straight into the rings (no later read of this sub-run reaches them).
                    storeSides (tankTo[lo + j] + k, tankTo[hi + j] + k, toTank);
                    storeSides (allpassTo[lo + j] + k, allpassTo[hi + j] + k, toAllpass);
                }
                else
                {
                    storeSides (&w.toAllpass[lo + j][k], &w.toAllpass[hi + j][k], toAllpass);
                    storeSides (&w.toTank[lo + j][k], &w.toTank[hi + j][k], toTank);
                }
            }
        }
    }
}

#if LM_DIFFUSION_WIDE
__attribute__ ((target ("avx2"))) void DiffusionReverb::runFeedbackWide (int s, int len, int padded, const float* const* allpassFrom,
                                                                         float* const* allpassTo, float* const* tankTo) noexcept
{
    runFeedback<lanes::Eight> (s, len, padded, allpassFrom, allpassTo, tankTo);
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
}
#endif

// The tank's delays and the target's weight over a chunk, as runTank takes
// them: four lines to a vector, or each side's eight lines in one.
template <typename V>
LM_LANES_INLINE void DiffusionReverb::runDelays (const DiffControls* cs, int n) noexcept
{
    using namespace lanes;
    constexpr int lanesOf = count<V>;
    auto& w = run;
    const Ints<V> sign = splatInt<V> ((int) 0x80000000u);
    TankGlideConstants<V> glideK { splat<V> (0.0f), splat<V> (tankMin), splat<V> (tankMax), splat<V> (crossfadeSpan), splat<V> (1.0f),
                                   splat<V> (maxReadSlew), splat<V> (jumpFadeStep), splat<V> (glide) };
    // The sines are read back as they were just stored, two at a time
    // (a wider load of narrower stores would wait for them to retire).
    const auto fourSines = [] (const double* v) -> Four { return _mm_movelh_ps (_mm_cvtpd_ps (_mm_load_pd (v)), _mm_cvtpd_ps (_mm_load_pd (v + 2))); };
    static_assert (kTankPairs == 8, "two vectors of four sines");
    // The lines' glide state stays in registers across the chunk (each
    // sample's step then waits on no store of the one before).
    constexpr int groups = kTankLines / lanesOf;
    TankGlideState<V> state[(size_t) groups];
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g)
    {
        const size_t line = (size_t) (lanesOf * g);
        state[g] = loadGlideState<V> (&glided[line], &lastTarget[line], &targetWeight[line], &glidedRead[line]);
    }
    V nearestOfChunk = glideK.max;
    for (int i = 0; i < n; ++i)
    {
        const auto& c = cs[i];
        storeRunControls (i, c);
        const float sizeScale = 2.1f * c.size + 0.16f;
        const float depth = depthScale * c.modDepth;

#if LM_DIFFUSION_WIDE
        if constexpr (lanesOf == 8)
            advanceSinesWide (tankLfo);
        else
#endif
            tankLfo.advance();
        const Four sines[2] = { fourSines (tankLfo.s), fourSines (tankLfo.s + 4) };
        glideK.scale = splat<V> (sizeScale);
        V nearest = glideK.max;
#pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            // The left side's lines swing with the sines, the right side's against them.
            const size_t line = (size_t) (lanesOf * g);
            const V swing = splat<V> (depth) * join<V> (sines[(line / 4) % 2], sines[1]);
            const auto step = tankGlideStep<V> (load<V> (&lineLength[line]), load<V> (&lineOffset[line]), state[g],
                                                line < kTankPairs ? swing : fromBits<V> (bitsOf (swing) ^ sign), glideK);
            store (&w.target[i][line], step.target);
            store (&w.readC[i][line], step.readC);
            store (&w.weight[i][line], step.weight);
            nearest = min (nearest, min (step.target, step.readC));
        }
        // The sample's nearest reads by lane; the chunk's nearest of all.
        store (w.nearestLanes[i], nearest);
        nearestOfChunk = min (nearestOfChunk, nearest);
    }
    // Both delays are at least tankMin > 0, so truncation gives the smallest
    // of the reads' whole parts. Only a chunk whose nearest read falls
    // within it needs each sample's own.
    const auto wholeNearest = [] (const float* lanes)
    {
        float m = lanes[0];
        for (int j = 1; j < lanesOf; ++j)
            m = lanes[j] < m ? lanes[j] : m;
        return (int) m;
    };
    alignas (32) float chunkLanes[(size_t) lanesOf];
    store (chunkLanes, nearestOfChunk);
    w.chunkNearest = wholeNearest (chunkLanes);
    if (w.chunkNearest < n)
        for (int i = 0; i < n; ++i)
            w.nearest[i] = wholeNearest (w.nearestLanes[i]);
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g)
    {
        const size_t line = (size_t) (lanesOf * g);
        storeGlideState<V> (state[g], &glided[line], &lastTarget[line], &targetWeight[line], &glidedRead[line]);
    }
}

// A sub-run's reads and damping, sample by sample, four lines to a vector or
// each side's eight lines in one.
template <typename V>
LM_LANES_INLINE void DiffusionReverb::runReads (int s, int len) noexcept
{
    using namespace lanes;
    constexpr int lanesOf = count<V>, groups = kTankLines / lanesOf;
    auto& w = run;
    const float* const lines = tankBuffers.data();
    const size_t stride = (size_t) tankStride;
    const Ints<V> vMask = splatInt<V> (tankMask);
    V ds[(size_t) groups];
    for (int g = 0; g < groups; ++g)
        ds[g] = load<V> (&dampState[(size_t) (lanesOf * g)]);
    for (int k = 0; k < len; ++k)
    {
        const int i = s + k;
        const int writeAt = tankWriteIndex + k;
        prefetchTurn (writeAt, k, w.readC[i], kRunPrefetchAhead);
        const V vDampA = splat<V> (w.dampA[i]), vDamp = splat<V> (w.damp[i]), vKeep = splat<V> (1.0f - w.damp[i]);
        const Ints<V> vWrite = splatInt<V> (writeAt - 1);
        // Unrolled, so the damping states stay in registers across the sub-run
        // (each sample's recursion then waits on no store).
#pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            const size_t line = (size_t) (lanesOf * g);
            const float* const lineStart = lines + line * stride;
            const V raw = tankRead<V> (lineStart, stride, vWrite, vMask, load<V> (&w.target[i][line]), load<V> (&w.readC[i][line]),
                                       load<V> (&w.weight[i][line]));
            ds[g] = ds[g] + (raw - ds[g]) * vDampA;
            store (&w.tap[k][line], vKeep * raw + vDamp * ds[g]);
        }
    }
    for (int g = 0; g < groups; ++g)
        store (&dampState[(size_t) (lanesOf * g)], ds[g]);
}

#if LM_DIFFUSION_WIDE
__attribute__ ((target ("avx2"))) void DiffusionReverb::runDelaysWide (const DiffControls* cs, int n) noexcept
{
    runDelays<lanes::Eight> (cs, n);
}

__attribute__ ((target ("avx2"))) void DiffusionReverb::runReadsWide (int s, int len) noexcept
{
    runReads<lanes::Eight> (s, len);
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
    const __m128 vOne = _mm_set1_ps (1.0f);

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
            runDelays<lanes::Four> (cs, n);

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
            if (w.chunkNearest >= n)
                len = std::max (1, limit);   // every read of the chunk reaches back before it
            else
                while (len < limit && w.nearest[s + len] >= len + 1)
                    ++len;
            const int padded = (len + 3) & ~3;

            // Reads and damping, sample by sample.
#if LM_DIFFUSION_WIDE
            if (wideFeedback)
                runReadsWide (s, len);
            else
#endif
                runReads<lanes::Four> (s, len);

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
                    runFeedback<lanes::Four> (s, len, padded, allpassFrom, allpassTo, tankTo);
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
