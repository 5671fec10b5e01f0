#include "dsp/diffusion/DiffusionReverb.h"
#include "dsp/diffusion/TankGlide.h"
#include "dsp/diffusion/TankMix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace lm::diffusion
{
namespace
{
    constexpr float kInvSqrt8 = 0.35355339059327376f;
    constexpr float kSqrt8 = 2.8284271247461903f;
    // How far ahead (in samples) the tank's reads and writes are fetched.
    constexpr int kPrefetchAhead = 48;

    int nextPowerOfTwo (double atLeast) noexcept
    {
        int n = 1;
        while ((double) n < atLeast && n < (1 << 30))
            n <<= 1;
        return n;
    }

    // A per-sample one-pole coefficient given at 48 kHz, for a rate `scale`
    // times that: the same time constant in seconds.
    float coefficientAtScale (float atReference, double scale) noexcept
    {
        if (scale == 1.0)
            return atReference;
        return (float) (1.0 - std::pow (1.0 - (double) atReference, 1.0 / scale));
    }
}

DiffusionReverb::DiffusionReverb()
{
    prepare (44100.0);
}

void DiffusionReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const double sr = sampleRate > 0.0 ? sampleRate : 1.0;
    scale = sr / kReferenceRate;

    // Rings hold the longest scaled delay at the larger of this rate and
    // 192 kHz; a power-of-two factor of the 48 kHz sizes keeps the masks.
    const double sizingRate = std::max (sr, kBufferSizingRate);
    const int factor = nextPowerOfTwo (std::ceil (sizingRate / kReferenceRate));
    diffuserSize = kDiffuserSize * factor;
    tankSize = kTankSize * factor;
    allpassSize = kTankAllpassSize * factor;
    preDelaySize = nextPowerOfTwo (std::ceil (kPreDelayMaxSeconds * sizingRate) + kPreDelayGuard);
    diffuserMask = diffuserSize - 1;
    tankMask = tankSize - 1;
    allpassMask = allpassSize - 1;
    preDelayMask = preDelaySize - 1;

    // Rings of one kind sit one after another, each a cache line further on
    // than its power-of-two size: all of them are written at the same index
    // every sample, and at power-of-two distances those writes would all fall
    // into the same cache set and evict one another.
    diffuserStride = diffuserSize + kRingPad;
    tankStride = tankSize + kRingPad;
    allpassStride = allpassSize + kRingPad;
    diffuserBuffers.assign ((size_t) (kDiffuserStages * 2 * diffuserStride), 0.0f);
    tankBuffers.assign ((size_t) (kTankLines * tankStride), 0.0f);
    tankAllpass.assign ((size_t) (kTankLines * allpassStride), 0.0f);
    preDelayL.assign ((size_t) preDelaySize, 0.0f);
    preDelayR.assign ((size_t) preDelaySize, 0.0f);

    // The table's lengths at this rate.
    const float q = (float) scale;
    for (int k = 0; k < kDiffuserStages; ++k)
    {
        diffuserLengthL[(size_t) k] = (float) kDiffuserLengthsLeft[(size_t) k] * q;
        diffuserLengthR[(size_t) k] = (float) kDiffuserLengthsRight[(size_t) k] * q;
    }
    diffuserSwing = kDiffuserModulation * q;
    const float shortestDiffuser = std::min (*std::min_element (diffuserLengthL.begin(), diffuserLengthL.end()),
                                             *std::min_element (diffuserLengthR.begin(), diffuserLengthR.end()));
    frontVectorFits = std::min (shortestDiffuser - diffuserSwing, kDiffuserMaxDelay * q) >= 5.0f;
    setWideFeedbackForTests (true);
    diffuserMin = kDiffuserMinDelay * q;
    diffuserMax = kDiffuserMaxDelay * q;

    for (int line = 0; line < kTankLines; ++line)
    {
        const int k = line % kTankPairs;
        lineLength[(size_t) line] = (float) kTankLengths[(size_t) k] * q;
        lineOffset[(size_t) line] = line < kTankPairs ? 0.0f : (float) kTankOffsets[(size_t) k] * q;
        const int ap = std::clamp (kTankAllpassLengths[(size_t) k], kTankAllpassMin, kTankAllpassMax);
        allpassLength[(size_t) line] = std::max (1, (int) std::lround ((double) ap * scale));
    }
    tankMin = kTankMinDelay * q;
    tankMax = kTankMaxDelay * q;
    depthScale = 18.0f * q;
    glide = coefficientAtScale (kTankGlide, scale);
    crossfadeSpan = kTankCrossfadeSpan * q;
    jumpFadeStep = (float) (1.0 / std::max (1.0, kTankJumpFadeSeconds * sr));

    diffuserWriteIndex = 0;
    tankWriteIndex = 0;
    tankAllpassIndex = 0;
    for (int line = 0; line < kTankLines; ++line)
        allpassRead[(size_t) line] = (allpassSize - allpassLength[(size_t) line]) & allpassMask;
    shortestAllpass = *std::min_element (allpassLength.begin(), allpassLength.end());
    dampState.fill (0.0f);
    targetWeight.fill (0.0f);

    for (int k = 0; k < kDiffuserStages; ++k)
        diffuserLfo.set (k, kDiffuserStartPhases[(size_t) k], kDiffuserLfoRates[(size_t) k] / sr);
    for (int k = 0; k < kTankPairs; ++k)
    {
        tankLfo.set (k, kTankPhaseStep * k, kTankLfoRates[(size_t) k] / sr);
        glided[(size_t) k] = kTankStartScale * lineLength[(size_t) k];
        glided[(size_t) (k + kTankPairs)] = lineOffset[(size_t) (k + kTankPairs)] + kTankStartScale * lineLength[(size_t) k];
    }
    for (int line = 0; line < kTankLines; ++line)
    {
        glidedRead[(size_t) line] = std::max (tankMin, std::min (glided[(size_t) line], tankMax));
        lastTarget[(size_t) line] = glidedRead[(size_t) line];
    }

    preDelayWriteIndex = 0;

    dcInL = dcInR = dcOutL = dcOutR = 0.0f;
    tankTrack.fill (0.0f);
    lastDamp = -1.0f;
}

void DiffusionReverb::setWideFeedbackForTests (bool on) noexcept
{
#if LM_DIFFUSION_WIDE
    wideFeedback = on && __builtin_cpu_supports ("avx2") != 0;
#else
    wideFeedback = false;
    (void) on;
#endif
}

void DiffusionReverb::setBlockValues (double sr, int preDelaySamples, bool preDelayOn) noexcept
{
    preDelayLength = std::clamp (preDelaySamples, 1, maxPreDelay());
    preDelayActive = preDelayOn;
    r40 = sr > 0.0 ? (float) std::exp (-kTwoPi * 40.0 / sr) : 0.0f;
}

inline float DiffusionReverb::readDiffuser (const float* buffer, float delay) const noexcept
{
    // The pair at `at` and `at` + 1 is contiguous: each ring keeps a copy of
    // its first sample just past its end.
    const int i = (int) delay;
    const float f = delay - (float) i;
    const float* pair = buffer + ((diffuserWriteIndex - i - 1) & diffuserMask);
    return (1.0f - f) * pair[1] + f * pair[0];
}

void DiffusionReverb::updateDampCoefficient (float damp) noexcept
{
    if (damp == lastDamp)
        return;
    lastDamp = damp;
    const float fc = std::max (400.0f, 6500.0f - 5700.0f * damp);
    dampCoefficient = 1.0f - (float) std::exp (-kTwoPi * (double) fc / sampleRate);
}

LM_DIFFUSION_HOT Frame DiffusionReverb::process (Frame s, const DiffControls& c) noexcept
{
    float uL = 0.0f, uR = 0.0f;
    runFront (s, c, uL, uR);
    return runTank (uL, uR, c);
}

void DiffusionReverb::runFront (Frame s, const DiffControls& c, float& frontL, float& frontR) noexcept
{
    // Pre-delay.
    if (preDelayActive)
    {
#if defined(__SSE2__)
        // The writes reach parts of the rings not touched for a whole ring
        // length; the two rings take turns having theirs fetched ahead.
        const auto& ring = (preDelayWriteIndex & 1) == 0 ? preDelayL : preDelayR;
        _mm_prefetch (reinterpret_cast<const char*> (ring.data() + ((preDelayWriteIndex + kPrefetchAhead) & preDelayMask)), _MM_HINT_T0);
#endif
        preDelayL[(size_t) preDelayWriteIndex] = s.l;
        preDelayR[(size_t) preDelayWriteIndex] = s.r;
        const int readIndex = (preDelayWriteIndex - preDelayLength) & preDelayMask;
        s = { preDelayL[(size_t) readIndex], preDelayR[(size_t) readIndex] };
        preDelayWriteIndex = (preDelayWriteIndex + 1) & preDelayMask;
    }

    // 40 Hz DC blocker.
    dcOutL = (dcOutL + s.l - dcInL) * r40;
    dcOutR = (dcOutR + s.r - dcInR) * r40;
    dcInL = s.l;
    dcInR = s.r;
    float uL = dcOutL, uR = dcOutR;

    // Diffuser. The stages chain through y; what each writes back is not
    // read again this sample, so the eight tanh values are taken together.
    const float g1 = 0.3f + 0.55f * c.diffusion;
#if defined(__SSE2__)
    // The writes walk through eight rings last touched a whole ring length
    // ago: one ring in turn per sample has its write position fetched ahead.
    _mm_prefetch (reinterpret_cast<const char*> (diffuserBuffers.data() + (size_t) (diffuserWriteIndex & (2 * kDiffuserStages - 1)) * (size_t) diffuserStride
                                                 + ((diffuserWriteIndex + kPrefetchAhead) & diffuserMask)),
                  _MM_HINT_T0);
#endif
    float writeBack[2 * kDiffuserStages];
    diffuserLfo.advance();
#if defined(__SSE2__)
    // The eight reads do not depend on the chain, so they are taken first,
    // the four stages of a side as the lanes of one vector (each lane takes
    // readDiffuser's steps); then the stages chain through y.
    static_assert (kDiffuserStages == 4, "one vector of stages per side");
    alignas (16) float readL[kDiffuserStages], readR[kDiffuserStages];
    {
        const __m128 w = _mm_movelh_ps (_mm_cvtpd_ps (_mm_load_pd (diffuserLfo.s)), _mm_cvtpd_ps (_mm_load_pd (diffuserLfo.s + 2)));
        const __m128 swing = _mm_mul_ps (_mm_set1_ps (diffuserSwing), w);
        const __m128 lo = _mm_set1_ps (diffuserMin), hi = _mm_set1_ps (diffuserMax);
        const __m128 dL = _mm_max_ps (_mm_min_ps (_mm_add_ps (_mm_load_ps (diffuserLengthL.data()), swing), hi), lo);
        const __m128 dR = _mm_max_ps (_mm_min_ps (_mm_sub_ps (_mm_load_ps (diffuserLengthR.data()), swing), hi), lo);
        const __m128i iL = _mm_cvttps_epi32 (dL), iR = _mm_cvttps_epi32 (dR);
        const __m128 fL = _mm_sub_ps (dL, _mm_cvtepi32_ps (iL)), fR = _mm_sub_ps (dR, _mm_cvtepi32_ps (iR));
        const __m128i vWrite = _mm_set1_epi32 (diffuserWriteIndex - 1), vMask = _mm_set1_epi32 (diffuserMask);
        alignas (16) int atL[kDiffuserStages], atR[kDiffuserStages];
        _mm_store_si128 (reinterpret_cast<__m128i*> (atL), _mm_and_si128 (_mm_sub_epi32 (vWrite, iL), vMask));
        _mm_store_si128 (reinterpret_cast<__m128i*> (atR), _mm_and_si128 (_mm_sub_epi32 (vWrite, iR), vMask));
 #if defined(__GNUC__)
        // The offsets are taken back from memory, one load each, rather
        // than picked out of the vectors lane by lane.
        asm volatile ("" : "+m" (atL), "+m" (atR));
 #endif

        // Stage k's left ring is ring 2k, its right ring 2k + 1.
        const float* rings = diffuserBuffers.data();
        const size_t stride = (size_t) diffuserStride;
        const auto pair = [] (const float* q) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (q))); };
        const auto gatherPairs = [&] (const int* at, size_t first, __m128& b, __m128& a)
        {
            const __m128 p01 = _mm_unpacklo_ps (pair (rings + first * stride + (size_t) at[0]), pair (rings + (first + 2) * stride + (size_t) at[1]));
            const __m128 p23 = _mm_unpacklo_ps (pair (rings + (first + 4) * stride + (size_t) at[2]), pair (rings + (first + 6) * stride + (size_t) at[3]));
            b = _mm_movelh_ps (p01, p23);
            a = _mm_movehl_ps (p23, p01);
        };
        __m128 bL, aL, bR, aR;
        gatherPairs (atL, 0, bL, aL);
        gatherPairs (atR, 1, bR, aR);
        const __m128 one = _mm_set1_ps (1.0f);
        _mm_store_ps (readL, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, fL), aL), _mm_mul_ps (fL, bL)));
        _mm_store_ps (readR, _mm_add_ps (_mm_mul_ps (_mm_sub_ps (one, fR), aR), _mm_mul_ps (fR, bR)));
    }
    for (int k = 0; k < kDiffuserStages; ++k)
    {
        const float yL = readL[k] - g1 * uL;
        const float yR = readR[k] - g1 * uR;
        writeBack[2 * k] = uL + g1 * yL;
        writeBack[2 * k + 1] = uR + g1 * yR;
        uL = yL;
        uR = yR;
    }
#else
    for (int k = 0; k < kDiffuserStages; ++k)
    {
        const float w = (float) diffuserLfo.s[k];
        const float dL = clampf (diffuserLengthL[(size_t) k] + diffuserSwing * w, diffuserMin, diffuserMax);
        const float dR = clampf (diffuserLengthR[(size_t) k] - diffuserSwing * w, diffuserMin, diffuserMax);
        const float* left = diffuserBuffers.data() + (size_t) (k * 2) * (size_t) diffuserStride;
        const float* right = left + diffuserStride;

        const float yL = readDiffuser (left, dL) - g1 * uL;
        const float yR = readDiffuser (right, dR) - g1 * uR;
        writeBack[2 * k] = uL + g1 * yL;
        writeBack[2 * k + 1] = uR + g1 * yR;
        uL = yL;
        uR = yR;
    }
#endif
#if defined(__SSE2__)
    {
        // Built from registers, not reloaded from memory as a vector.
        const __m128 vLargest = _mm_set1_ps (std::numeric_limits<float>::max()), signMask = _mm_set1_ps (-0.0f);
        alignas (16) float shaped[2 * kDiffuserStages];
        for (int i = 0; i < 2 * kDiffuserStages; i += 4)
        {
            const __m128 v = tanh4 (_mm_setr_ps (writeBack[i], writeBack[i + 1], writeBack[i + 2], writeBack[i + 3]));
            _mm_store_ps (shaped + i, _mm_and_ps (v, _mm_cmple_ps (_mm_andnot_ps (signMask, v), vLargest)));   // NaN to 0
        }
        std::copy (shaped, shaped + 2 * kDiffuserStages, writeBack);
    }
#else
    tanhInPlace<2 * kDiffuserStages> (writeBack);
    for (auto& v : writeBack)
        v = finiteOrZero (v);
#endif
    for (int k = 0; k < kDiffuserStages; ++k)
    {
        float* left = diffuserBuffers.data() + (size_t) (k * 2) * (size_t) diffuserStride;
        left[diffuserWriteIndex] = writeBack[2 * k];
        left[diffuserStride + diffuserWriteIndex] = writeBack[2 * k + 1];
        if (diffuserWriteIndex == 0)
        {
            left[diffuserSize] = left[0];
            left[diffuserStride + diffuserSize] = left[diffuserStride];
        }
    }
    diffuserWriteIndex = (diffuserWriteIndex + 1) & diffuserMask;

    frontL = uL;
    frontR = uR;
}

#if defined(__SSE2__)
// The tank four lines at a time (lines 0-3, 4-7 on the left, 8-11, 12-15 on
// the right), with the values kept in registers from the reads to the
// writes. Every lane takes the scalar code's steps (below, for builds
// without SSE2) in its order, so both give the same bits.
Frame DiffusionReverb::runTank (float uL, float uR, const DiffControls& c) noexcept
{
    // Line k (left) and line 8 + k (right) share pair k's LFO.
    updateDampCoefficient (c.damp);
    const float sizeScale = 2.1f * c.size + 0.16f;
    const float depth = depthScale * c.modDepth;
    const float damp = c.damp;
    const __m128 signMask = _mm_set1_ps (-0.0f);

    tankLfo.advance();
    const __m128 vDepth = _mm_set1_ps (depth);
    const __m128 w0 = _mm_mul_ps (vDepth, _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (tankLfo.s)),
                                                         _mm_cvtpd_ps (_mm_loadu_pd (tankLfo.s + 2))));
    const __m128 w1 = _mm_mul_ps (vDepth, _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (tankLfo.s + 4)),
                                                         _mm_cvtpd_ps (_mm_loadu_pd (tankLfo.s + 6))));
    const __m128 swing[4] = { w0, w1, _mm_xor_ps (w0, signMask), _mm_xor_ps (w1, signMask) };

    // Delays and crossfade weights (target t and glided cur), then the two
    // reads per line and the damped tap. The weight follows the distance
    // between the two delays, but rises by at most one step per sample: a
    // size jump would otherwise switch the read to a far part of the line
    // within a few samples, and the tail would click. Each read interpolates
    // between the samples at `at` (further back) and `at` + 1; the ring's
    // copy of its first sample past its end makes the pair contiguous even
    // where the ring wraps.
    // The reads and writes of each line walk forward one sample per sample,
    // through rings too large to stay in the nearest cache. Each sample one
    // line (in turn) has the cache lines its reads and writes reach a few
    // dozen samples from now fetched ahead; every line's turn comes round
    // before its reads cross into the next cache line.
    prefetchTurn (tankWriteIndex, 0, glidedRead.data(), kPrefetchAhead);

    __m128 tapV[4];
    {
        const __m128 vScale = _mm_set1_ps (sizeScale), vMin = _mm_set1_ps (tankMin), vMax = _mm_set1_ps (tankMax);
        const __m128 vSpan = _mm_set1_ps (crossfadeSpan), vOne = _mm_set1_ps (1.0f), vSlew = _mm_set1_ps (maxReadSlew);
        const __m128 vStep = _mm_set1_ps (jumpFadeStep), vGlide = _mm_set1_ps (glide);
        const TankGlideConstants<lanes::Four> glideK { vScale, vMin, vMax, vSpan, vOne, vSlew, vStep, vGlide };
        const __m128 vDampA = _mm_set1_ps (dampCoefficient), vDamp = _mm_set1_ps (damp), vKeep = _mm_set1_ps (1.0f - damp);
        const lanes::Ints<lanes::Four> vWrite = lanes::splatInt<lanes::Four> (tankWriteIndex - 1), vMask = lanes::splatInt<lanes::Four> (tankMask);
        const float* lineStart = tankBuffers.data();
        const size_t stride = (size_t) tankStride;
        for (int g = 0; g < 4; ++g, lineStart += 4 * stride)
        {
            const size_t line = (size_t) (4 * g);
            const auto step = tankGlideStep<lanes::Four> (&lineLength[line], &lineOffset[line], &glided[line], &lastTarget[line],
                                                          &targetWeight[line], &glidedRead[line], swing[g], glideK);
            const __m128 raw = tankRead<lanes::Four> (lineStart, stride, vWrite, vMask, step.target, step.readC, step.weight);
            __m128 ds = _mm_load_ps (&dampState[line]);
            ds = _mm_add_ps (ds, _mm_mul_ps (_mm_sub_ps (raw, ds), vDampA));
            _mm_store_ps (&dampState[line], ds);
            tapV[g] = _mm_add_ps (_mm_mul_ps (vKeep, raw), _mm_mul_ps (vDamp, ds));
        }
    }

    // The 8-point Hadamard mix of each side, scaled by 1/√8, with the
    // natural-order transform's additions: transposed, each lane carries one
    // side's half (lines 0-7 or 8-15), and the last butterfly pairs
    // neighbouring lanes.
    __m128 mixedV[4];
    {
        __m128 r0 = tapV[0], r1 = tapV[1], r2 = tapV[2], r3 = tapV[3];
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        const __m128 a0 = _mm_add_ps (r0, r1), a1 = _mm_sub_ps (r0, r1), a2 = _mm_add_ps (r2, r3), a3 = _mm_sub_ps (r2, r3);
        const __m128 b0 = _mm_add_ps (a0, a2), b1 = _mm_add_ps (a1, a3), b2 = _mm_sub_ps (a0, a2), b3 = _mm_sub_ps (a1, a3);
        const __m128 oddLanes = _mm_castsi128_ps (_mm_set_epi32 ((int) 0x80000000u, 0, (int) 0x80000000u, 0));
        const __m128 vNorm = _mm_set1_ps (kInvSqrt8);
        // Lanes [x, y] become [x + y, x − y] (the latter as −y + x, the same value).
        const auto butterfly = [&] (__m128 b)
        {
            return _mm_mul_ps (_mm_add_ps (_mm_xor_ps (b, oddLanes), _mm_shuffle_ps (b, b, _MM_SHUFFLE (2, 3, 0, 1))), vNorm);
        };
        __m128 h0 = butterfly (b0), h1 = butterfly (b1), h2 = butterfly (b2), h3 = butterfly (b3);
        _MM_TRANSPOSE4_PS (h0, h1, h2, h3);
        mixedV[0] = h0;
        mixedV[1] = h1;
        mixedV[2] = h2;
        mixedV[3] = h3;
    }

    // Tank feedback through the Hadamard mix and one allpass per line; the
    // 32 writes go through tanh (NaN to 0).
    const float fb = std::min (0.965f, 0.965f * std::sqrt (std::max (c.decay, 0.0f)));
    const float g2 = 0.55f + 0.25f * c.diffusion;
    const float shape = c.shape;
    alignas (16) float tap[kTankLines], toAllpass[kTankLines], toTank[kTankLines];
    {
        const __m128 vShape = _mm_set1_ps (shape), vShapeKeep = _mm_set1_ps (1.0f - shape);
        const __m128 vG2 = _mm_set1_ps (g2), vFb = _mm_set1_ps (fb), vLargest = _mm_set1_ps (std::numeric_limits<float>::max());
        const float* allpassStart = tankAllpass.data();
        const size_t stride = (size_t) allpassStride;
        for (int g = 0; g < 4; ++g, allpassStart += 4 * stride)
        {
            const size_t line = (size_t) (4 * g);
            const __m128 m = _mm_add_ps (_mm_mul_ps (vShapeKeep, tapV[g]), _mm_mul_ps (vShape, mixedV[g]));
            const __m128 fromAllpass = _mm_setr_ps (allpassStart[allpassRead[line]],
                                                    allpassStart[stride + (size_t) allpassRead[line + 1]],
                                                    allpassStart[2 * stride + (size_t) allpassRead[line + 2]],
                                                    allpassStart[3 * stride + (size_t) allpassRead[line + 3]]);
            const __m128 y = _mm_sub_ps (fromAllpass, _mm_mul_ps (vG2, m));
            const __m128 wA = tanh4 (_mm_add_ps (m, _mm_mul_ps (vG2, y)));
            const __m128 wT = tanh4 (_mm_add_ps (_mm_mul_ps (vFb, y), _mm_set1_ps (g < 2 ? uL : uR)));
            _mm_store_ps (tap + line, tapV[g]);
            _mm_store_ps (toAllpass + line, _mm_and_ps (wA, _mm_cmple_ps (_mm_andnot_ps (signMask, wA), vLargest)));
            _mm_store_ps (toTank + line, _mm_and_ps (wT, _mm_cmple_ps (_mm_andnot_ps (signMask, wT), vLargest)));
        }
    }

    float* allpassWrite = tankAllpass.data() + tankAllpassIndex;
    float* tankWrite = tankBuffers.data() + tankWriteIndex;
    for (int line = 0; line < kTankLines; ++line, allpassWrite += allpassStride, tankWrite += tankStride)
    {
        *allpassWrite = toAllpass[line];
        *tankWrite = toTank[line];
    }
    if (tankWriteIndex == 0)
        for (int line = 0; line < kTankLines; ++line)
            tankBuffers[(size_t) line * (size_t) tankStride + (size_t) tankSize] = toTank[line];

    tankAllpassIndex = (tankAllpassIndex + 1) & allpassMask;
    tankWriteIndex = (tankWriteIndex + 1) & tankMask;
    for (int line = 0; line < kTankLines; ++line)
        allpassRead[(size_t) line] = (allpassRead[(size_t) line] + 1) & allpassMask;

    return tankOutput (tap, c);
}

#else
Frame DiffusionReverb::runTank (float uL, float uR, const DiffControls& c) noexcept
{
    // Line k (left) and line 8 + k (right) share pair k's LFO.
    updateDampCoefficient (c.damp);
    const float sizeScale = 2.1f * c.size + 0.16f;
    const float depth = depthScale * c.modDepth;
    const float dampA = dampCoefficient;
    const float damp = c.damp;

    alignas (16) float swing[kTankLines];
    tankLfo.advance();
    for (int k = 0; k < kTankPairs; ++k)
    {
        const float w = depth * (float) tankLfo.s[k];
        swing[k] = w;
        swing[k + kTankPairs] = -w;
    }

    // Delays and crossfade weights (target t and glided cur), then read
    // positions. Two loops, so that each vectorises. The weight follows the
    // distance between the two delays, but rises by at most one step per
    // sample: a size jump would otherwise switch the read to a far part of
    // the line within a few samples, and the tail would click.
    // Each read interpolates between the samples at `at` (further back) and
    // `at` + 1; the ring's copy of its first sample past its end makes the
    // pair contiguous even where the ring wraps.
    alignas (16) float fade[kTankLines], fracT[kTankLines], fracC[kTankLines];
    alignas (16) int atT[kTankLines], atC[kTankLines];
    alignas (16) float readT[kTankLines], readC[kTankLines];
    for (int line = 0; line < kTankLines; ++line)
    {
        // Plain selects throughout (no std::min/max, no bool): the loop
        // then runs four lines at a time.
        const float t = lineLength[(size_t) line] * sizeScale + lineOffset[(size_t) line] + swing[line];
        const float tLow = tankMax < t ? tankMax : t;
        const float target = tankMin < tLow ? tLow : tankMin;
        const float g = glided[(size_t) line];
        const float gLow = tankMax < g ? tankMax : g;
        const float cur = tankMin < gLow ? gLow : tankMin;
        const float distance = std::abs (target - cur) / crossfadeSpan;
        const float byDistance = distance < 1.0f ? distance : 1.0f;
        // While the target itself still races (the size control is moving
        // fast) its read would scrub across the line: it does not fade in yet.
        const float rise = std::abs (target - lastTarget[(size_t) line]) > maxReadSlew ? 0.0f : jumpFadeStep;
        const float risen = targetWeight[(size_t) line] + rise;
        const float f = risen < byDistance ? risen : byDistance;
        readT[line] = target;
        lastTarget[(size_t) line] = target;
        fade[line] = f;
        targetWeight[(size_t) line] = f;
        // The glided read is heard while the target fades in; right after a
        // jump the glided delay races toward the target, so the heard read
        // follows it at a limited speed, and snaps to it once it is silent.
        const float held = glidedRead[(size_t) line];
        const float up = held + maxReadSlew, down = held - maxReadSlew;
        const float curUp = up < cur ? up : cur;
        const float slewed = down < curUp ? curUp : down;
        const float c0 = f >= 1.0f ? cur : slewed;
        readC[line] = c0;
        glidedRead[(size_t) line] = c0;
        glided[(size_t) line] = g + (t - g) * glide;
    }

    for (int line = 0; line < kTankLines; ++line)
    {
        const int iT = (int) readT[line], iC = (int) readC[line];
        fracT[line] = readT[line] - (float) iT;
        fracC[line] = readC[line] - (float) iC;
        atT[line] = (tankWriteIndex - iT - 1) & tankMask;
        atC[line] = (tankWriteIndex - iC - 1) & tankMask;
    }

    alignas (16) float aT[kTankLines], bT[kTankLines], aC[kTankLines], bC[kTankLines];
    const float* lineStart = tankBuffers.data();
    for (int line = 0; line < kTankLines; ++line, lineStart += tankStride)
    {
        const float* pT = lineStart + atT[line];
        const float* pC = lineStart + atC[line];
        bT[line] = pT[0];
        aT[line] = pT[1];
        bC[line] = pC[0];
        aC[line] = pC[1];
    }

    // A target more than 200 samples from its glided delay is read alone
    // (its weight is then exactly 1).
    alignas (16) float tap[kTankLines];
    for (int line = 0; line < kTankLines; ++line)
    {
        const float atTarget = (1.0f - fracT[line]) * aT[line] + fracT[line] * bT[line];
        const float atGlided = (1.0f - fracC[line]) * aC[line] + fracC[line] * bC[line];
        const float raw = (1.0f - fade[line]) * atGlided + fade[line] * atTarget;
        dampState[(size_t) line] += (raw - dampState[(size_t) line]) * dampA;
        tap[line] = (1.0f - damp) * raw + damp * dampState[(size_t) line];
    }

    // Tank feedback through the Hadamard mix and one allpass per line.
    const float fb = std::min (0.965f, 0.965f * std::sqrt (std::max (c.decay, 0.0f)));
    const float g2 = 0.55f + 0.25f * c.diffusion;
    alignas (16) float mixed[kTankLines];
    hadamard8 (tap, mixed, kInvSqrt8);
    hadamard8 (tap + kTankPairs, mixed + kTankPairs, kInvSqrt8);

    alignas (16) float fromAllpass[kTankLines];
    const float* allpassStart = tankAllpass.data();
    for (int line = 0; line < kTankLines; ++line, allpassStart += allpassStride)
        fromAllpass[line] = allpassStart[allpassRead[(size_t) line]];

    // Arguments of the 32 tanh writes: allpass lines 0..15, then tank lines 0..15.
    alignas (16) float writes[2 * kTankLines];
    const float shape = c.shape;
    for (int line = 0; line < kTankLines; ++line)
    {
        const float m = (1.0f - shape) * tap[line] + shape * mixed[line];
        const float y = fromAllpass[line] - g2 * m;
        writes[line] = m + g2 * y;
        writes[kTankLines + line] = fb * y + (line < kTankPairs ? uL : uR);
    }
    tanhInPlace<2 * kTankLines> (writes);
    for (int i = 0; i < 2 * kTankLines; ++i)
        writes[i] = std::abs (writes[i]) <= std::numeric_limits<float>::max() ? writes[i] : 0.0f;   // NaN to 0

    float* allpassWrite = tankAllpass.data() + tankAllpassIndex;
    float* tankWrite = tankBuffers.data() + tankWriteIndex;
    for (int line = 0; line < kTankLines; ++line, allpassWrite += allpassStride, tankWrite += tankStride)
    {
        *allpassWrite = writes[line];
        *tankWrite = writes[kTankLines + line];
    }
    if (tankWriteIndex == 0)
        for (int line = 0; line < kTankLines; ++line)
            tankBuffers[(size_t) line * (size_t) tankStride + (size_t) tankSize] = writes[kTankLines + line];

    tankAllpassIndex = (tankAllpassIndex + 1) & allpassMask;
    tankWriteIndex = (tankWriteIndex + 1) & tankMask;
    for (int line = 0; line < kTankLines; ++line)
        allpassRead[(size_t) line] = (allpassRead[(size_t) line] + 1) & allpassMask;

    return tankOutput (tap, c);
}
#endif

Frame DiffusionReverb::tankOutput (const float* tap, const DiffControls& c) noexcept
{
    float sumL = 0.0f, sumR = 0.0f;
    for (int k = 0; k < kTankPairs; ++k)
    {
        sumL += tap[k];
        sumR += tap[k + kTankPairs];
    }
    const float k3 = 0.15f * c.damp;
    float o[2] = { sumL / kSqrt8, sumR / kSqrt8 };
    for (int ch = 0; ch < 2; ++ch)
    {
        tankTrack[(size_t) ch] += (o[ch] - tankTrack[(size_t) ch]) * glide;
        o[ch] = o[ch] * (1.0f - k3) + tankTrack[(size_t) ch] * k3 * 1.4f;
    }
    float halfL = 0.5f * o[0], halfR = 0.5f * o[1];
    tanhPair (halfL, halfR);
    return { 2.0f * halfL, 2.0f * halfR };
}
}
