#include "dsp/OutputStage.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    float median3 (float a, float b, float c) noexcept
    {
        return std::max (std::min (a, b), std::min (std::max (a, b), c));
    }


    void relaxedStore (std::atomic<float>& a, float v) noexcept { a.store (v, std::memory_order_relaxed); }
    float relaxedLoad (const std::atomic<float>& a) noexcept { return a.load (std::memory_order_relaxed); }
}

void OutputStage::prepare (double sampleRate) noexcept
{
    outputGain.reset (sampleRate, kRampSeconds);
    mix.reset (sampleRate, kRampSeconds);
    outputGain.snapToNextTarget();
    mix.snapToNextTarget();

    for (auto& v : published.waveformRing)
        v.exchange (0.0f);
    published.waveformRingPos.exchange (0);
}

void OutputStage::setBlockValues (float outputGainDb, float globalMixPercent) noexcept
{
    const float gain = outputGainDb <= -59.9f ? 0.0f : std::pow (10.0f, outputGainDb / 20.0f);
    const float mixFraction = std::clamp (globalMixPercent / 100.0f, 0.0f, 1.0f);
    outputGain.setTarget (gain);
    mix.setTarget (mixFraction);
}

Frame OutputStage::process (Frame wet, Frame dry, int indexInBlock) noexcept
{
    const float m = mix.next();
    const float gain = outputGain.next();

    Frame o = wet;
    if (m < 0.9995f)
    {
        o.l = dry.l * (1.0f - m) + wet.l * m;
        o.r = dry.r * (1.0f - m) + wet.r * m;
    }

    const float gL = finiteOrZero (o.l * gain);
    const float gR = finiteOrZero (o.r * gain);

    auto& f = outputSpikeFilter;
    const float peak = std::max (std::abs (f.left1), std::abs (f.right1));
    float envelope = f.envelope;
    if (envelope < peak)
        envelope = peak;
    else
        envelope = envelope + (peak - envelope) * 0.0015f;

    const float threshold = 0.12f + 23.8f * std::min (envelope, 0.1f);
    const float mL = median3 (gL, f.left1, f.left2);
    const float mR = median3 (gR, f.right1, f.right2);

    Frame out { std::abs (gL - mL) > threshold ? mL : gL, std::abs (gR - mR) > threshold ? mR : gR };

    f.left2 = f.left1;
    f.left1 = gL;
    f.right2 = f.right1;
    f.right1 = gR;
    f.envelope = envelope;

    out.l = std::clamp (out.l, -4.0f, 4.0f);
    out.r = std::clamp (out.r, -4.0f, 4.0f);

    blockPeakL = std::max (blockPeakL, std::abs (out.l));
    blockPeakR = std::max (blockPeakR, std::abs (out.r));

    if ((indexInBlock & 3) == 0)
    {
        auto pos = published.waveformRingPos.load (std::memory_order_relaxed);
        relaxedStore (published.waveformRing[(size_t) pos], (out.l + out.r) * 0.5f);
        published.waveformRingPos.store ((pos + 1) % kWaveformRingSize, std::memory_order_relaxed);
    }
    return out;
}

void OutputStage::publishMeters (const std::array<float, numEngines>& engineBlockPeaks) noexcept
{
    relaxedStore (published.outputPeak[0], std::max (relaxedLoad (published.outputPeak[0]) * 0.85f, blockPeakL));
    relaxedStore (published.outputPeak[1], std::max (relaxedLoad (published.outputPeak[1]) * 0.85f, blockPeakR));

    for (size_t e = 0; e < published.engineLevels.size(); ++e)
        relaxedStore (published.engineLevels[e], std::max (relaxedLoad (published.engineLevels[e]) * 0.88f, engineBlockPeaks[e]));
}
}
