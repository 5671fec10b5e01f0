#pragma once

#include "dsp/common/Frame.h"
#include "dsp/texture/TextureControls.h"
#include "dsp/texture/TextureRing.h"
#include "dsp/texture/TextureStereo.h"

#include <algorithm>
#include <array>

// The TEXTURE stages built on short modulated delay lines: WARP (chorus),
// FLANGER and BLOOM (four drifting voices fed back into their own line).
namespace lm
{
class TextureWarp
{
public:
    void prepare (double sampleRate);
    void clear() noexcept;
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    // Both channels in one register (the engine's per-sample form).
    TexPair run (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    // run() over a stretch in place, each result faded in by `fade` from its
    // input as the engine does.
    void runStretch (TexPair* x, int numSamples, const TextureControls& c, const TextureRateConstants& k, float fade) noexcept;

    int ringLength() const noexcept { return ring.length(); }
    float lfoPhase() const noexcept { return phase; }

private:
    TextureStereoRing ring;   // both channels
    int writeIndex = 0;
    float phase = 0.0f;
    TexPair emphasis, t1, t2;   // pre-emphasis and the two tap smoothers, both channels
};

class TextureFlanger
{
public:
    void prepare();
    void clear() noexcept;
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    TexPair run (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    void runStretch (TexPair* x, int numSamples, const TextureControls& c, const TextureRateConstants& k, float fade) noexcept;

    int ringLength() const noexcept { return ring.length(); }
    float lfoPhase() const noexcept { return phase; }

    // Delay in seconds for a swept position in ms: pinned at 0.2 ms below
    // 0.2 ms, capped at 9.5 ms.
    static float delaySeconds (float delayMs) noexcept;

private:
    TextureStereoRing ring;   // both channels
    int writeIndex = 0;
    float phase = 0.0f;
};

class TextureBloom
{
public:
    void prepare (double sampleRate);
    void clear() noexcept;
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    TexPair run (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    // run() over a stretch in place.
    void runStretch (TexPair* x, int numSamples, const TextureControls& c, const TextureRateConstants& k) noexcept;

    int ringLength() const noexcept { return ringL.length(); }

private:
    // With the wet level at exactly 0 nothing the voices read is heard: the
    // ring keeps the input without the feedback, so when the bloom opens its
    // voices find the recent signal at once and the feedback builds up from
    // there (while the wet level itself ramps up from 0). The drift phases
    // keep moving as in the full form.
    TexPair idle (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept;
    TexPair voices (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept;

    TextureRing ringL, ringR;
    int writeIndex = 0;
    std::array<float, kBloomVoices> phases {};
    float feedbackL = 0.0f, feedbackR = 0.0f;
};
//==============================================================================
// The per-sample forms, inline: the engine runs them every sample.

inline TexPair TextureWarp::run (TexPair in, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    // Both channels side by side, each through the same steps as alone.
    const TexPair emphasised = in + 0.45f * (in - emphasis);
    emphasis = emphasis + 0.55f * (in - emphasis);
    ring.write (writeIndex, emphasised);

    phase = phase + c.warpPhaseStep;
    if (phase >= 1.0f)
        phase -= 1.0f;
    const float tri = phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;

    const float d = (7.5f + tri * c.warpDepthMs) * 0.001f * k.sampleRate;
    const TexPair tapped = ring.read (TextureRing::place (writeIndex, d, ring.length()));

    // Two gentle smoothing steps with a little lift in between.
    t1 = t1 + 0.55f * (tapped - t1);
    const TexPair wet = t1 - 0.45f * (t1 - t2);
    t2 = t2 + 0.55f * (t1 - t2);

    if (++writeIndex >= ring.length())
        writeIndex = 0;

    return c.warpDry * in + c.warpWet * wet;
}

inline float TextureFlanger::delaySeconds (float delayMs) noexcept
{
    return delayMs < 0.2f ? 0.0002f : std::min (delayMs, 9.5f) / 1000.0f;
}

inline TexPair TextureFlanger::run (TexPair in, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    phase = phase + c.flangerPhaseStep;
    if (phase >= 1.0f)
        phase -= 1.0f;

    const float delayMs = c.flangerCentreMs + c.flangerSweepMs * texSin2Pi (phase);
    const float d = delaySeconds (delayMs) * k.sampleRate;

    const TexPair tapped = ring.read (TextureRing::place (writeIndex, d, ring.length()));
    const TexPair fed = in + c.flangerFeedback * tapped;
    ring.write (writeIndex, fed);

    if (++writeIndex >= ring.length())
        writeIndex = 0;

    return in + c.flangerEngage * ((0.5f * in + 0.5f * tapped) - in);
}

inline TexPair TextureBloom::idle (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    ringL.write (writeIndex, x.left());
    ringR.write (writeIndex, x.right());
    feedbackL = feedbackR = 0.0f;

    for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
    {
        const float ph = phases[v] + k.bloomPhaseStep[v];
        phases[v] = ph >= 1.0f ? ph - 1.0f : ph;
    }

    if (++writeIndex >= ringL.length())
        writeIndex = 0;

    return c.bloomDry * x;
}
inline TexPair TextureBloom::run (TexPair x, const TextureControls& c, const TextureRateConstants& k) noexcept
{
    return c.bloomWet == 0.0f ? idle (x, c, k) : voices (x, c, k);
}

}
