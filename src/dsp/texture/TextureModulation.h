#pragma once

#include "dsp/common/Frame.h"
#include "dsp/texture/TextureControls.h"
#include "dsp/texture/TextureRing.h"
#include "dsp/texture/TextureStereo.h"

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

    int ringLength() const noexcept { return ringL.length(); }
    float lfoPhase() const noexcept { return phase; }

private:
    TextureRing ringL, ringR;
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

    int ringLength() const noexcept { return ringL.length(); }
    float lfoPhase() const noexcept { return phase; }

    // Delay in seconds for a swept position in ms: pinned at 0.2 ms below
    // 0.2 ms, capped at 9.5 ms.
    static float delaySeconds (float delayMs) noexcept;

private:
    TextureRing ringL, ringR;
    int writeIndex = 0;
    float phase = 0.0f;
};

class TextureBloom
{
public:
    void prepare (double sampleRate);
    void clear() noexcept;
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;

    int ringLength() const noexcept { return ringL.length(); }

private:
    Frame idle (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;

    TextureRing ringL, ringR;
    int writeIndex = 0;
    std::array<float, kBloomVoices> phases {};
    float feedbackL = 0.0f, feedbackR = 0.0f;
};
}
