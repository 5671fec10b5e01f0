#include "dsp/delay/PVShifter.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace lm
{
namespace
{
    constexpr float kHalfPi = 1.57079632679489661923f;

    // Brings a phase into [-pi, pi]: over-pi values lose 2 pi first, then
    // under-minus-pi values gain 2 pi.
    inline float wrapPhase (float x) noexcept
    {
        while (x > kPiF)
            x -= kTwoPiF;
        while (x < -kPiF)
            x += kTwoPiF;
        return x;
    }

    // v × pi/2 modulo 2 pi, taken on v modulo 4 so that the wrap afterwards
    // needs at most a step or two and keeps the precision of small angles.
    inline float quarterTurns (float v) noexcept
    {
        return (v - 4.0f * std::floor (v * 0.25f)) * kHalfPi;
    }
}

void PVShifter::prepare() noexcept
{
    for (int i = 0; i < frameSize; ++i)
    {
        const float angle = ((float) i * kTwoPiF) * (1.0f / (float) frameSize);
        window[i] = 0.5f - 0.5f * std::cos (angle);
        if (i < frameSize / 2)
        {
            cosTable[i] = std::cos (-angle);
            sinTable[i] = std::sin (-angle);
        }

        int r = 0;
        for (int b = 0; b < 10; ++b)
            r |= ((i >> b) & 1) << (9 - b);
        bitReverse[i] = r;
    }

    std::fill (std::begin (inputRing), std::end (inputRing), 0.0f);
    std::fill (std::begin (lastPhase), std::end (lastPhase), 0.0f);
    std::fill (std::begin (sumPhase), std::end (sumPhase), 0.0f);
    std::fill (std::begin (outputAccum), std::end (outputAccum), 0.0f);
    std::fill (std::begin (outputFifo), std::end (outputFifo), 0.0f);
    inputPos = hopCounter = 0;
    fifoRead = fifoWrite = fifoCount = 0;
}

void PVShifter::transform (bool inverse) noexcept
{
    for (int i = 0; i < frameSize; ++i)
    {
        const int j = bitReverse[i];
        if (i < j)
        {
            std::swap (fftRe[i], fftRe[j]);
            std::swap (fftIm[i], fftIm[j]);
        }
    }

    // Radix-2 butterflies, span 2 to 1024; the inverse uses the conjugate twiddle.
    for (int span = 2; span <= frameSize; span <<= 1)
    {
        const int half = span >> 1;
        const int stride = frameSize / span;
        for (int g = 0; g < frameSize; g += span)
        {
            for (int i = 0; i < half; ++i)
            {
                const float c = cosTable[i * stride];
                const float s = sinTable[i * stride];
                const int top = g + i, bottom = g + half + i;
                const float xr = fftRe[bottom], xi = fftIm[bottom];
                const float tr = inverse ? xr * c + xi * s : xr * c - xi * s;
                const float ti = inverse ? xi * c - xr * s : xr * s + xi * c;
                fftRe[bottom] = fftRe[top] - tr;
                fftIm[bottom] = fftIm[top] - ti;
                fftRe[top] += tr;
                fftIm[top] += ti;
            }
        }
    }
}

void PVShifter::processFrame (float ratio) noexcept
{
    // Windowed frame, oldest sample first (inputPos is the oldest).
    for (int i = 0; i < frameSize; ++i)
    {
        fftRe[i] = window[i] * inputRing[(inputPos + i) & (frameSize - 1)];
        fftIm[i] = 0.0f;
    }

    transform (false);

    // Analysis: magnitude and true frequency (in bins) of every bin. A
    // bin-centred sinusoid advances by k × pi/2 over one hop.
    for (int k = 0; k < numBins; ++k)
    {
        const float re = fftRe[k], im = fftIm[k];
        anaMagnitude[k] = std::sqrt (re * re + im * im);
        const float phase = std::atan2 (im, re);
        const float delta = phase - lastPhase[k];
        lastPhase[k] = phase;

        const float dev = wrapPhase (delta - quarterTurns ((float) k));
        anaFrequency[k] = dev / kHalfPi + (float) k;
    }

    // Remapping: several sources landing on one target add their magnitudes,
    // the last of them sets its frequency; targets beyond the top bin drop.
    for (int k = 0; k < numBins; ++k)
    {
        synMagnitude[k] = 0.0f;
        synFrequency[k] = (float) k;
    }
    for (int k = 0; k < numBins; ++k)
    {
        const int j = (int) ((float) k * ratio + 0.5f);
        if (j >= 0 && j < numBins)
        {
            synMagnitude[j] += anaMagnitude[k];
            synFrequency[j] = anaFrequency[k] * ratio;
        }
    }

    // Synthesis: accumulate each bin's phase by its frequency.
    for (int j = 0; j < numBins; ++j)
    {
        sumPhase[j] = wrapPhase (sumPhase[j] + quarterTurns (synFrequency[j]));
        const float m = synMagnitude[j];
        if (m != 0.0f)
        {
            fftRe[j] = m * std::cos (sumPhase[j]);
            fftIm[j] = m * std::sin (sumPhase[j]);
        }
        else
        {
            fftRe[j] = fftIm[j] = 0.0f;
        }
    }

    for (int k = 1; k < frameSize / 2; ++k)
    {
        fftRe[frameSize - k] = fftRe[k];
        fftIm[frameSize - k] = -fftIm[k];
    }

    transform (true);

    constexpr float scale = 1.0f / (float) frameSize;
    constexpr float overlapGain = 0.6666667f;   // squared Hann windows at 4× overlap sum to 1.5
    for (int i = 0; i < frameSize; ++i)
        outputAccum[i] += (fftRe[i] * scale) * window[i] * overlapGain;

    for (int i = 0; i < hopSize; ++i)
    {
        outputFifo[fifoWrite] = outputAccum[i];
        fifoWrite = (fifoWrite + 1) & (frameSize - 1);
    }
    fifoCount += hopSize;

    std::copy (outputAccum + hopSize, outputAccum + frameSize, outputAccum);
    std::fill (outputAccum + frameSize - hopSize, outputAccum + frameSize, 0.0f);
}
}
