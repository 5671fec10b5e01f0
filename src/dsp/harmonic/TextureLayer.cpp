#include "dsp/harmonic/TextureLayer.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace lm
{
namespace
{

    // A decoded file may hold anything: non-finite or absurd values never reach
    // the level and tone states.
    inline float sanitiseLoopSample (float x) noexcept
    {
        return std::isfinite (x) ? std::clamp (x, -1000.0f, 1000.0f) : 0.0f;
    }
}

void TextureLayer::reset() noexcept
{
    harmTexturePos.fill (0.0);
    lastDistance = -1.0f;   // the rate may have changed: the tone coefficient is worked out again
}

void TextureLayer::beginBlock (int harmTexture, double sr) noexcept
{
    sampleRate = sr;
    selected = harmTexture > 0 ? harmTexture : 0;
    selectedLoaded = false;
    srcLeft = srcRight = nullptr;
    frames = 0;
    step = 0.0;
    lastDistance = -1.0f;

    if (selected < 1 || selected > kNumTextureSamples)
        return;

    const auto k = (size_t) (selected - 1);
    selectedLoaded = set.textureSampleLoaded[k];
    const auto& buffer = set.textureSamples[k];
    if (! selectedLoaded || buffer.getNumChannels() < 1 || buffer.getNumSamples() < 2)
        return;

    srcLeft = buffer.getReadPointer (0);
    srcRight = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
    frames = buffer.getNumSamples();

    const double rate = set.textureSampleRate[k];
    step = sr > 0.0 && std::isfinite (rate) && rate > 0.0 ? rate / sr : 0.0;
    if (! std::isfinite (step))
        step = 0.0;
}

namespace
{
    // One frame of the loop at position p (then stepped on), and the mean
    // square taking it in.
    inline Frame readLoop (const float* srcLeft, const float* srcRight, int frames, double step, double& p) noexcept
    {
        if (! (p >= 0.0 && p < (double) frames))
            p = 0.0;

        int i = (int) p;
        if (i >= frames)
            i = 0;
        int j = i + 1;
        if (j >= frames)
            j = 0;   // the loop runs into its first frame
        const float f = (float) (p - i);

        const float left = sanitiseLoopSample ((1.0f - f) * srcLeft[i] + f * srcLeft[j]);
        const float right = sanitiseLoopSample ((1.0f - f) * srcRight[i] + f * srcRight[j]);

        p += step;
        if (p >= (double) frames)
        {
            p -= (double) frames;
            if (p >= (double) frames)
                p = std::fmod (p, (double) frames);
        }
        return { left, right };
    }

    inline void takeIn (float& meanSquare, Frame x) noexcept
    {
        meanSquare += ((x.l * x.l + x.r * x.r) / 2.0f - meanSquare) * 0.0008f;
    }
}

Frame TextureLayer::loopSample() noexcept
{
    Frame x {};
    if (srcLeft != nullptr)
        x = readLoop (srcLeft, srcRight, frames, step, harmTexturePos[(size_t) (selected - 1)]);
    takeIn (harmTextureMeanSquare, x);
    return x;
}

void TextureLayer::updateTone (float distance) noexcept
{
    if (distance != lastDistance)
    {
        const double cutoff = 450.0 + 19500.0 * (double) distance * (double) distance;
        toneCoeff = sampleRate > 0.0 ? (float) (1.0 - std::exp (-kTwoPi * cutoff / sampleRate)) : 0.0f;
        lastDistance = distance;
    }
}

Frame TextureLayer::process (float volume, float distance) noexcept
{
    const Frame x = loopSample();

    float g = harmTextureMeanSquare > 1e-7f ? 0.16f / std::sqrt (harmTextureMeanSquare) : 1.0f;
    g = std::clamp (g, 0.15f, 5.0f);

    const float vol = 0.32f * volume;
    updateTone (distance);

    tone[0] += toneCoeff * (x.l * g * vol - tone[0]);
    tone[1] += toneCoeff * (x.r * g * vol - tone[1]);

    return { std::clamp (tone[0], -1.0f, 1.0f), std::clamp (tone[1], -1.0f, 1.0f) };
}

void TextureLayer::processRun (const float* volume, const float* distance, float* outLeft, float* outRight, int m) noexcept
{
    // loopSample(), the automatic gain and the tone with the position, the mean
    // square and the tone states held locally. The square roots and divisions
    // of the gains go four a register between the two chains of dependent steps.
    float ms = harmTextureMeanSquare;
    float toneL = tone[0], toneR = tone[1];
    const bool playing = srcLeft != nullptr;
    auto& pos = harmTexturePos[(size_t) std::max (selected - 1, 0)];
    double p = playing ? pos : 0.0;

    // The tone coefficient of each sample first: its update is a call, and a
    // call inside the loop below would move the states out of registers and
    // back around it every sample. The call is made only when the control
    // moves (a steady control keeps the coefficient).
    alignas (16) float coeffs[kMaxRun];
    for (int t = 0; t < m; ++t)
    {
        if (distance[t] != lastDistance)
            updateTone (distance[t]);
        coeffs[t] = toneCoeff;
    }

    // The loop's samples and the mean square along the stretch first, then the
    // automatic gains four samples a register (the square root and division
    // round as the one-sample ones: the same values), then the tone.
    alignas (16) float xl[kMaxRun + 4], xr[kMaxRun + 4], gains[kMaxRun + 4];
    for (int t = 0; t < m; ++t)
    {
        const Frame x = playing ? readLoop (srcLeft, srcRight, frames, step, p) : Frame {};
        takeIn (ms, x);
        xl[t] = x.l;
        xr[t] = x.r;
        gains[t] = ms;
    }
#if defined(__SSE2__)
    for (int t = m; t < m + 4; ++t)
        gains[t] = 1.0f;
    const __m128 floor = _mm_set1_ps (1e-7f), scale = _mm_set1_ps (0.16f), one = _mm_set1_ps (1.0f);
    const __m128 low = _mm_set1_ps (0.15f), high = _mm_set1_ps (5.0f);
    for (int t = 0; t < m; t += 4)
    {
        const __m128 v = _mm_load_ps (gains + t);
        const __m128 audible = _mm_cmpgt_ps (v, floor);
        // Only the audible lanes divide (the others would divide by the root of 0).
        const __m128 g = _mm_div_ps (scale, _mm_sqrt_ps (_mm_or_ps (_mm_and_ps (audible, v), _mm_andnot_ps (audible, one))));
        const __m128 picked = _mm_or_ps (_mm_and_ps (audible, g), _mm_andnot_ps (audible, one));
        _mm_store_ps (gains + t, _mm_min_ps (high, _mm_max_ps (low, picked)));
    }
#else
    for (int t = 0; t < m; ++t)
        gains[t] = std::clamp (gains[t] > 1e-7f ? 0.16f / std::sqrt (gains[t]) : 1.0f, 0.15f, 5.0f);
#endif

    for (int t = 0; t < m; ++t)
    {
        const float g = gains[t];
        const float vol = 0.32f * volume[t];
        toneL += coeffs[t] * (xl[t] * g * vol - toneL);
        toneR += coeffs[t] * (xr[t] * g * vol - toneR);
        outLeft[t] = std::clamp (toneL, -1.0f, 1.0f);
        outRight[t] = std::clamp (toneR, -1.0f, 1.0f);
    }
    if (playing)
        pos = p;
    harmTextureMeanSquare = ms;
    tone = { toneL, toneR };
}
}
