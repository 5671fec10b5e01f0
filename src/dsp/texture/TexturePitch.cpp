#include "dsp/texture/TexturePitch.h"
#include "dsp/texture/TextureMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    float medianOfThree (float a, float b, float c) noexcept
    {
        return std::max (std::min (a, b), std::min (std::max (a, b), c));
    }

    // The target itself when within maxStep of the last output, else one step toward it.
    float slew (float target, float last, float maxStep) noexcept
    {
        const float step = target - last;
        if (step > maxStep)
            return last + maxStep;
        if (step < -maxStep)
            return last - maxStep;
        return target;
    }
}

void TexturePitch::prepare (double sampleRate)
{
    const int length = (int) (kPitchRingSeconds * sampleRate) + kPitchRingMargin;
    left.resize (length);
    right.resize (length);
    // A window of at least one sample keeps the heads' wrap well defined at
    // rates below 15 Hz.
    windowLength = std::max (1, (int) (kPitchWindowSeconds * sampleRate));
    clear();
}

void TexturePitch::resetHeads() noexcept
{
    const double w = (double) windowLength;
    heads = { w * 0.125, w * 0.375, w * 0.625, w * 0.875 };
}

void TexturePitch::clear() noexcept
{
    left.clear();
    right.clear();
    writeIndex = 0;
    resetHeads();
    env = 0.0f;
    historyL = {};
    historyR = {};
    lastL = lastR = 0.0f;
}

Frame TexturePitch::process (Frame x, const TextureControls& c) noexcept
{
    left.write (writeIndex, x.l);
    right.write (writeIndex, x.r);

    const float p = std::max (std::abs (x.l), std::abs (x.r));
    if (env < p)
        env = p;
    else
        env = env + 0.0005f * (p - env);

    // Raised-cosine gain of each head over its place in the window: silent
    // where it wraps; the four always add up to 2.
    const double w = (double) windowLength;
    std::array<float, 4> phases, sines, gains;
    for (size_t k = 0; k < heads.size(); ++k)
    {
        const float phase = (float) (heads[k] / w);
        const float below = phase >= 1.0f ? phase - 1.0f : phase;
        phases[k] = below < 0.0f ? below + 1.0f : below;
    }
    texSinCos2Pi4 (phases.data(), sines.data(), gains.data());
    for (auto& g : gains)
        g = 0.5f - 0.5f * g;

    const int n = left.length();
    float rawL = 0.0f, rawR = 0.0f;
    for (size_t k = 0; k < heads.size(); ++k)
    {
        const auto tap = TextureRing::placePrecise (writeIndex, heads[k], n);
        rawL += gains[k] * left.read (tap);
        rawR += gains[k] * right.read (tap);
    }
    rawL *= 0.5f;
    rawR *= 0.5f;

    if (env < 0.0005f)
    {
        historyL = {};
        historyR = {};
        lastL = lastR = 0.0f;
        rawL = rawR = 0.0f;
    }

    const float medL = medianOfThree (rawL, historyL[0], historyL[1]);
    const float medR = medianOfThree (rawR, historyR[0], historyR[1]);
    historyL = { historyL[1], rawL };
    historyR = { historyR[1], rawR };

    const float maxStep = 0.06f + 10.8f * std::min (env, 0.05f);
    lastL = slew (medL, lastL, maxStep);
    lastR = slew (medR, lastR, maxStep);

    // The increment (0 to 1 - 2^(-7/12)) is far below the window (at least one
    // sample), so one subtraction always brings a head back inside it.
    for (auto& d : heads)
    {
        const double moved = d + c.headIncrement;
        d = moved >= w ? moved - w : moved;
    }

    if (++writeIndex >= left.length())
        writeIndex = 0;

    return { lastL, lastR };
}
}
