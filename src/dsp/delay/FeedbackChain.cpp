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

Quad FeedbackChain::saturate (Quad c, const SaturationControls& sat) noexcept
{
    if (sat.amount > 0.001f)
    {
        const Quad u = sat.drive * c;
        const Quad shaped = u + sat.shape * u * abs (u);
        const Quad t = delayTanh (shaped);
        c = clampQuad (t / (1.0f + sat.amount * abs (t)) * sat.makeup, -0.95f, 0.95f);
    }
    return 0.833f * delayTanh (1.2f * c);
}

Frame FeedbackChain::saturate (Frame w, const SaturationControls& sat) noexcept
{
    const Quad out = saturate (Quad::of (w.l, w.r, 0.0f, 0.0f), sat);
    return { out.lane (0), out.lane (1) };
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

Quad FeedbackChain::process (Quad w, Frame x, const SaturationControls& sat, float duckAmount, bool listen,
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
            if (listen)
            {
                entryGain[i] = duck (x, duckAmount);
                if (firstSampleOfBlock)
                    duckGain.store (entryGain[i], std::memory_order_relaxed);
            }
            w = w * entryGain[i];
        }
    }
    return w;
}
}
