#include "dsp/harmonic/TextureLayer.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>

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

Frame TextureLayer::process (float volume, float distance) noexcept
{
    float left = 0.0f, right = 0.0f;

    if (srcLeft != nullptr)
    {
        auto& p = harmTexturePos[(size_t) (selected - 1)];
        if (! (p >= 0.0 && p < (double) frames))
            p = 0.0;

        int i = (int) p;
        if (i >= frames)
            i = 0;
        int j = i + 1;
        if (j >= frames)
            j = 0;   // the loop runs into its first frame
        const float f = (float) (p - i);

        left = sanitiseLoopSample ((1.0f - f) * srcLeft[i] + f * srcLeft[j]);
        right = sanitiseLoopSample ((1.0f - f) * srcRight[i] + f * srcRight[j]);

        p += step;
        if (p >= (double) frames)
        {
            p -= (double) frames;
            if (p >= (double) frames)
                p = std::fmod (p, (double) frames);
        }
    }

    harmTextureMeanSquare += ((left * left + right * right) / 2.0f - harmTextureMeanSquare) * 0.0008f;

    float g = harmTextureMeanSquare > 1e-7f ? 0.16f / std::sqrt (harmTextureMeanSquare) : 1.0f;
    g = std::clamp (g, 0.15f, 5.0f);

    const float vol = 0.32f * volume;

    if (distance != lastDistance)
    {
        const double cutoff = 450.0 + 19500.0 * (double) distance * (double) distance;
        toneCoeff = sampleRate > 0.0 ? (float) (1.0 - std::exp (-kTwoPi * cutoff / sampleRate)) : 0.0f;
        lastDistance = distance;
    }

    tone[0] += toneCoeff * (left * g * vol - tone[0]);
    tone[1] += toneCoeff * (right * g * vol - tone[1]);

    return { std::clamp (tone[0], -1.0f, 1.0f), std::clamp (tone[1], -1.0f, 1.0f) };
}
}
