#include "dsp/diffusion/DiffusionReverb.h"

#include <algorithm>
#include <cmath>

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

    // Per-line constants, left lines then right lines.
    struct TankLineTable
    {
        alignas (16) float length[kTankLines];
        alignas (16) float offset[kTankLines];
        int allpassLength[kTankLines];
    };

    constexpr TankLineTable makeTankLineTable()
    {
        TankLineTable t {};
        for (int line = 0; line < kTankLines; ++line)
        {
            const int k = line % kTankPairs;
            t.length[line] = (float) kTankLengths[(size_t) k];
            t.offset[line] = line < kTankPairs ? 0.0f : (float) kTankOffsets[(size_t) k];
            const int ap = kTankAllpassLengths[(size_t) k];
            t.allpassLength[line] = ap < kTankAllpassMin ? kTankAllpassMin : (ap > kTankAllpassMax ? kTankAllpassMax : ap);
        }
        return t;
    }

    constexpr TankLineTable kLine = makeTankLineTable();
}

DiffusionReverb::DiffusionReverb()
    : diffuserBuffers ((size_t) (kDiffuserStages * 2 * kDiffuserSize), 0.0f),
      tankBuffers ((size_t) (kTankLines * kTankSize), 0.0f),
      tankAllpass ((size_t) (kTankLines * kTankAllpassSize), 0.0f)
{
    prepare (44100.0);
}

void DiffusionReverb::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    std::fill (diffuserBuffers.begin(), diffuserBuffers.end(), 0.0f);
    std::fill (tankBuffers.begin(), tankBuffers.end(), 0.0f);
    std::fill (tankAllpass.begin(), tankAllpass.end(), 0.0f);
    diffuserWriteIndex = 0;
    tankWriteIndex = 0;
    tankAllpassIndex = 0;
    dampState.fill (0.0f);

    const double sr = sampleRate > 0.0 ? sampleRate : 1.0;
    for (int k = 0; k < kDiffuserStages; ++k)
        diffuserLfo.set (k, kDiffuserStartPhases[(size_t) k], kDiffuserLfoRates[(size_t) k] / sr);
    for (int k = 0; k < kTankPairs; ++k)
    {
        tankLfo.set (k, kTankPhaseStep * k, kTankLfoRates[(size_t) k] / sr);
        glided[(size_t) k] = kTankStartScale * (float) kTankLengths[(size_t) k];
        glided[(size_t) (k + kTankPairs)] = (float) kTankOffsets[(size_t) k] + kTankStartScale * (float) kTankLengths[(size_t) k];
    }

    preDelayL.fill (0.0f);
    preDelayR.fill (0.0f);
    preDelayWriteIndex = 0;

    dcInL = dcInR = dcOutL = dcOutR = 0.0f;
    tankTrack.fill (0.0f);
    lastDamp = -1.0f;
}

void DiffusionReverb::setBlockValues (double sr, int preDelaySamples, bool preDelayOn) noexcept
{
    preDelayLength = std::clamp (preDelaySamples, 1, kPreDelayMax);
    preDelayActive = preDelayOn;
    r40 = sr > 0.0 ? (float) std::exp (-kTwoPi * 40.0 / sr) : 0.0f;
}

float DiffusionReverb::readDiffuser (const float* buffer, float delay) const noexcept
{
    const int i = (int) delay;
    const float f = delay - (float) i;
    const float a = buffer[(diffuserWriteIndex - i) & kDiffuserMask];
    const float b = buffer[(diffuserWriteIndex - i - 1) & kDiffuserMask];
    return (1.0f - f) * a + f * b;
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
        const int readIndex = (preDelayWriteIndex - preDelayLength) & kPreDelayMask;
        s = { preDelayL[(size_t) readIndex], preDelayR[(size_t) readIndex] };
        preDelayWriteIndex = (preDelayWriteIndex + 1) & kPreDelayMask;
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
        const float dL = clampf ((float) kDiffuserLengthsLeft[(size_t) k] + kDiffuserModulation * w,
                                 kDiffuserMinDelay, kDiffuserMaxDelay);
        const float dR = clampf ((float) kDiffuserLengthsRight[(size_t) k] - kDiffuserModulation * w,
                                 kDiffuserMinDelay, kDiffuserMaxDelay);
        const float* left = diffuserBuffers.data() + (size_t) (k * 2) * kDiffuserSize;
        const float* right = left + kDiffuserSize;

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
        float* left = diffuserBuffers.data() + (size_t) (k * 2) * kDiffuserSize;
        left[diffuserWriteIndex] = finiteOrZero (writeBack[2 * k]);
        left[kDiffuserSize + diffuserWriteIndex] = finiteOrZero (writeBack[2 * k + 1]);
    }
    diffuserWriteIndex = (diffuserWriteIndex + 1) & kDiffuserMask;

    // Tank reads. Line k (left) and line 8 + k (right) share pair k's LFO.
    updateDampCoefficient (c.damp);
    const float sizeScale = 2.1f * c.size + 0.16f;
    const float depth = 18.0f * c.modDepth;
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
    // positions. Two loops, so that each vectorises.
    alignas (16) float readT[kTankLines], readC[kTankLines], fade[kTankLines];
    for (int line = 0; line < kTankLines; ++line)
    {
        const float t = kLine.length[line] * sizeScale + kLine.offset[line] + swing[line];
        readT[line] = std::max (kTankMinDelay, std::min (t, kTankMaxDelay));
        readC[line] = std::max (kTankMinDelay, std::min (glided[(size_t) line], kTankMaxDelay));
        fade[line] = std::min (1.0f, std::abs (readT[line] - readC[line]) / kTankCrossfadeSpan);
        glided[(size_t) line] += (t - glided[(size_t) line]) * kTankGlide;
    }

    alignas (16) float fracT[kTankLines], fracC[kTankLines];
    alignas (16) int indexT[kTankLines], indexC[kTankLines];
    for (int line = 0; line < kTankLines; ++line)
    {
        const int iT = (int) readT[line], iC = (int) readC[line];
        fracT[line] = readT[line] - (float) iT;
        fracC[line] = readC[line] - (float) iC;
        indexT[line] = (tankWriteIndex - iT) & kTankMask;
        indexC[line] = (tankWriteIndex - iC) & kTankMask;
    }

    alignas (16) float aT[kTankLines], bT[kTankLines], aC[kTankLines], bC[kTankLines];
    for (int line = 0; line < kTankLines; ++line)
    {
        const float* buffer = tankBuffers.data() + (size_t) line * kTankSize;
        aT[line] = buffer[indexT[line]];
        bT[line] = buffer[(indexT[line] - 1) & kTankMask];
        aC[line] = buffer[indexC[line]];
        bC[line] = buffer[(indexC[line] - 1) & kTankMask];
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
    for (int line = 0; line < kTankLines; ++line)
        fromAllpass[line] = tankAllpass[(size_t) line * kTankAllpassSize
                                        + (size_t) ((tankAllpassIndex + kTankAllpassSize - kLine.allpassLength[line]) & kTankAllpassMask)];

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
    for (int line = 0; line < kTankLines; ++line)
    {
        tankAllpass[(size_t) line * kTankAllpassSize + (size_t) tankAllpassIndex] = finiteOrZero (writes[line]);
        tankBuffers[(size_t) line * kTankSize + (size_t) tankWriteIndex] = finiteOrZero (writes[kTankLines + line]);
    }
    tankAllpassIndex = (tankAllpassIndex + 1) & kTankAllpassMask;
    tankWriteIndex = (tankWriteIndex + 1) & kTankMask;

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
        tankTrack[(size_t) ch] += (o[ch] - tankTrack[(size_t) ch]) * kTankGlide;
        o[ch] = o[ch] * (1.0f - k3) + tankTrack[(size_t) ch] * k3 * 1.4f;
    }
    wet.l = 2.0f * tanhFloat (0.5f * o[0]);
    wet.r = 2.0f * tanhFloat (0.5f * o[1]);
    return wet;
}
}
