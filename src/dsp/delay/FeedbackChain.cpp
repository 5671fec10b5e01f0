#include "dsp/delay/FeedbackChain.h"
#include "dsp/delay/DelayTanh.h"

#include <algorithm>
#include <cmath>

namespace lm
{
void FeedbackChain::prepare (double sampleRate) noexcept
{
    duckEnvelope = 0.0f;
    const auto step = [sampleRate] (double seconds)
    {
        return sampleRate > 0.0 ? (float) (1.0 - std::exp (-1.0 / (seconds * sampleRate))) : 1.0f;
    };
    attackStep = step (0.001);
    releaseStep = step (0.15);
}

void FeedbackChain::setBlock (const std::array<int, kNumDelayStageEntries>& newOrder,
                              const std::array<bool, kNumDelayStageEntries>& newDisabled) noexcept
{
    order = newOrder;
    disabled = newDisabled;
}

Frame FeedbackChain::saturate (Frame w, const SaturationControls& sat) noexcept
{
    float v[2] = { w.l, w.r };
    for (auto& c : v)
    {
        if (sat.amount > 0.001f)
        {
            const float u = sat.drive * c;
            const float shaped = u + sat.shape * u * std::abs (u);
            const float t = delayTanh (shaped);
            c = std::clamp (t / (1.0f + sat.amount * std::abs (t)) * sat.makeup, -0.95f, 0.95f);
        }
        c = 0.833f * delayTanh (1.2f * c);
    }
    return { v[0], v[1] };
}

float FeedbackChain::duck (Frame x, float amount) noexcept
{
    if (amount <= 0.001f)
        return 1.0f;

    const float peak = std::max (std::abs (x.l), std::abs (x.r));
    duckEnvelope += (peak - duckEnvelope) * (peak > duckEnvelope ? attackStep : releaseStep);
    if (duckEnvelope < 1.0e-20f)
        duckEnvelope = 0.0f;
    return std::clamp (1.0f - amount * std::clamp (3.0f * duckEnvelope, 0.0f, 1.0f), 0.05f, 1.0f);
}

Frame FeedbackChain::process (Frame w, Frame x, const SaturationControls& sat, float duckAmount,
                              bool firstSampleOfBlock, std::atomic<float>& duckGain) noexcept
{
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int kind = order[i];
        if (kind < 0 || kind >= kNumDelayStageEntries || disabled[(size_t) kind])
            continue;

        if (kind == stageSaturation)
        {
            w = saturate (w, sat);
        }
        else if (kind == stageDucking)
        {
            const float gain = duck (x, duckAmount);
            entryGain[i] = gain;
            w.l *= gain;
            w.r *= gain;
            if (firstSampleOfBlock)
                duckGain.store (gain, std::memory_order_relaxed);
        }
    }
    return w;
}

Frame FeedbackChain::processAgain (Frame w, const SaturationControls& sat) const noexcept
{
    for (size_t i = 0; i < order.size(); ++i)
    {
        const int kind = order[i];
        if (kind < 0 || kind >= kNumDelayStageEntries || disabled[(size_t) kind])
            continue;

        if (kind == stageSaturation)
        {
            w = saturate (w, sat);
        }
        else if (kind == stageDucking)
        {
            w.l *= entryGain[i];
            w.r *= entryGain[i];
        }
    }
    return w;
}
}
