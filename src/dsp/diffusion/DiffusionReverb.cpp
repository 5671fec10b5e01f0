#include "dsp/diffusion/DiffusionReverb.h"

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

    // 8-point Walsh–Hadamard transform in natural order, scaled by 1/√8.
    inline void hadamard8 (const float* x, float* h) noexcept
    {
        const float a0 = x[0] + x[1], a1 = x[0] - x[1], a2 = x[2] + x[3], a3 = x[2] - x[3];
        const float a4 = x[4] + x[5], a5 = x[4] - x[5], a6 = x[6] + x[7], a7 = x[6] - x[7];
        const float b0 = a0 + a2, b1 = a1 + a3, b2 = a0 - a2, b3 = a1 - a3;
        const float b4 = a4 + a6, b5 = a5 + a7, b6 = a4 - a6, b7 = a5 - a7;
        h[0] = (b0 + b4) * kInvSqrt8;
        h[1] = (b1 + b5) * kInvSqrt8;
        h[2] = (b2 + b6) * kInvSqrt8;
        h[3] = (b3 + b7) * kInvSqrt8;
        h[4] = (b0 - b4) * kInvSqrt8;
        h[5] = (b1 - b5) * kInvSqrt8;
        h[6] = (b2 - b6) * kInvSqrt8;
        h[7] = (b3 - b7) * kInvSqrt8;
    }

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

Frame DiffusionReverb::process (Frame s, const DiffControls& c) noexcept
{
    // Pre-delay.
    if (preDelayActive)
    {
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
    alignas (16) float writeBack[2 * kDiffuserStages];
    diffuserLfo.advance();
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
    tanhInPlace<2 * kDiffuserStages> (writeBack);
    for (int k = 0; k < kDiffuserStages; ++k)
    {
        float* left = diffuserBuffers.data() + (size_t) (k * 2) * (size_t) diffuserStride;
        left[diffuserWriteIndex] = finiteOrZero (writeBack[2 * k]);
        left[diffuserStride + diffuserWriteIndex] = finiteOrZero (writeBack[2 * k + 1]);
        if (diffuserWriteIndex == 0)
        {
            left[diffuserSize] = left[0];
            left[diffuserStride + diffuserSize] = left[diffuserStride];
        }
    }
    diffuserWriteIndex = (diffuserWriteIndex + 1) & diffuserMask;

    // Tank reads. Line k (left) and line 8 + k (right) share pair k's LFO.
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
#if defined(__SSE2__)
    // Four lines at a time; each step is the scalar loop's below, in its
    // order, so both give the same bits.
    {
        const __m128 vScale = _mm_set1_ps (sizeScale), vMin = _mm_set1_ps (tankMin), vMax = _mm_set1_ps (tankMax);
        const __m128 vSpan = _mm_set1_ps (crossfadeSpan), vOne = _mm_set1_ps (1.0f), vSlew = _mm_set1_ps (maxReadSlew);
        const __m128 vStep = _mm_set1_ps (jumpFadeStep), vGlide = _mm_set1_ps (glide);
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128i vWrite = _mm_set1_epi32 (tankWriteIndex - 1), vMask = _mm_set1_epi32 (tankMask);
        for (int line = 0; line < kTankLines; line += 4)
        {
            const __m128 t = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_load_ps (&lineLength[(size_t) line]), vScale),
                                                     _mm_load_ps (&lineOffset[(size_t) line])),
                                         _mm_load_ps (swing + line));
            const __m128 target = _mm_max_ps (_mm_min_ps (vMax, t), vMin);
            const __m128 g = _mm_load_ps (&glided[(size_t) line]);
            const __m128 cur = _mm_max_ps (_mm_min_ps (vMax, g), vMin);
            const __m128 distance = _mm_div_ps (_mm_and_ps (_mm_sub_ps (target, cur), absMask), vSpan);
            const __m128 byDistance = _mm_min_ps (distance, vOne);
            const __m128 racing = _mm_cmpgt_ps (_mm_and_ps (_mm_sub_ps (target, _mm_load_ps (&lastTarget[(size_t) line])), absMask), vSlew);
            const __m128 risen = _mm_add_ps (_mm_load_ps (&targetWeight[(size_t) line]), _mm_andnot_ps (racing, vStep));
            const __m128 f = _mm_min_ps (risen, byDistance);
            _mm_store_ps (&lastTarget[(size_t) line], target);
            _mm_store_ps (fade + line, f);
            _mm_store_ps (&targetWeight[(size_t) line], f);
            const __m128 held = _mm_load_ps (&glidedRead[(size_t) line]);
            const __m128 slewed = _mm_max_ps (_mm_min_ps (_mm_add_ps (held, vSlew), cur), _mm_sub_ps (held, vSlew));
            const __m128 snap = _mm_cmpge_ps (f, vOne);
            const __m128 readC = _mm_or_ps (_mm_and_ps (snap, cur), _mm_andnot_ps (snap, slewed));
            _mm_store_ps (&glidedRead[(size_t) line], readC);
            _mm_store_ps (&glided[(size_t) line], _mm_add_ps (g, _mm_mul_ps (_mm_sub_ps (t, g), vGlide)));

            const __m128i iT = _mm_cvttps_epi32 (target), iC = _mm_cvttps_epi32 (readC);
            _mm_store_ps (fracT + line, _mm_sub_ps (target, _mm_cvtepi32_ps (iT)));
            _mm_store_ps (fracC + line, _mm_sub_ps (readC, _mm_cvtepi32_ps (iC)));
            _mm_store_si128 (reinterpret_cast<__m128i*> (atT + line), _mm_and_si128 (_mm_sub_epi32 (vWrite, iT), vMask));
            _mm_store_si128 (reinterpret_cast<__m128i*> (atC + line), _mm_and_si128 (_mm_sub_epi32 (vWrite, iC), vMask));
        }
    }
#else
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
#endif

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
    hadamard8 (tap, mixed);
    hadamard8 (tap + kTankPairs, mixed + kTankPairs);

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

    // Tank output.
    float sumL = 0.0f, sumR = 0.0f;
    for (int k = 0; k < kTankPairs; ++k)
    {
        sumL += tap[k];
        sumR += tap[k + kTankPairs];
    }
    const float k3 = 0.15f * c.damp;
    float o[2] = { sumL / kSqrt8, sumR / kSqrt8 };
    Frame wet;
    for (int ch = 0; ch < 2; ++ch)
    {
        tankTrack[(size_t) ch] += (o[ch] - tankTrack[(size_t) ch]) * glide;
        o[ch] = o[ch] * (1.0f - k3) + tankTrack[(size_t) ch] * k3 * 1.4f;
    }
    alignas (16) float half[4] = { 0.5f * o[0], 0.5f * o[1], 0.0f, 0.0f };
    tanhInPlace<4> (half);
    wet.l = 2.0f * half[0];
    wet.r = 2.0f * half[1];
    return wet;
}
}
