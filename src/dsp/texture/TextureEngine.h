#pragma once

#include "dsp/common/EngineRun.h"
#include "dsp/BlockContext.h"
#include "dsp/common/Frame.h"
#include "dsp/common/LinearSmoother.h"
#include "dsp/texture/TextureControls.h"
#include "dsp/texture/TextureLevelStages.h"
#include "dsp/texture/TextureModulation.h"
#include "dsp/texture/TexturePitch.h"
#include "dsp/texture/TexturePublished.h"

#include <array>

namespace lm
{
// The TEXTURE engine: a fixed board of eight stages (PITCH, SWELL, CRUNCH,
// DARKNESS, WARP, FLANGER, BLOOM, MIX) on twelve controls smoothed over 0.2 s.
// Every stage before BLOOM fades in over 10 ms after preparation.
class TextureEngine
{
public:
    // Message thread: sizes every ring for the rate, clears all state and
    // settles the smoothers at their start values.
    void prepare (double sampleRate);

    // Audio thread, in the frame's order.
    void beginBlock (const BlockContext& ctx);
    void blockCoefficients (const BlockContext& ctx);
    // Inline: the chain calls it every sample, bypassed or not, and with no
    // ramp under way (the usual case) there is nothing to do.
    void tick() noexcept
    {
        if (smoothing)
            advanceSmoothers();
    }
    // A bypassed stretch: the same controls as that many ticks, the derived
    // values worked out once from where the smoothers end.
    void idleRun (int numSamples) noexcept;
    Frame process (Frame in) noexcept;
    // Ticks and processes a stretch of samples in place (the chain's steady
    // path): the same samples as tick() and process() one by one with the
    // output guard, but while the controls rest and the fades have arrived
    // each stage runs over the whole stretch in a loop of its own.
    void processRun (float* left, float* right, int numSamples) noexcept;
    void endBlock (const BlockContext& ctx);

    float blockPeak = 0.0f;

    // Published for the Texture page (written on the audio thread).
    TexturePublished published;

    // Inspection.
    const TextureControls& controls() const noexcept { return current; }
    float stageFade (int stage) const noexcept { return fades[(size_t) stage]; }
    int pitchRingLength() const noexcept { return pitch.ringLength(); }
    int warpRingLength() const noexcept { return warp.ringLength(); }
    int flangerRingLength() const noexcept { return flanger.ringLength(); }
    int bloomRingLength() const noexcept { return bloom.ringLength(); }

private:
    void clearSignalState() noexcept;
    // Hands one output frame to the page's scope ring.
    void publishScope (float left, float right) noexcept
    {
        published.textureScope[0][(size_t) scopePos].store (left, std::memory_order_relaxed);
        published.textureScope[1][(size_t) scopePos].store (right, std::memory_order_relaxed);
        scopePos = (scopePos + 1) & (TexturePublished::scopeSize - 1);
        published.textureScopePos.store (scopePos, std::memory_order_relaxed);
    }
    int scopePos = 0;
    void advanceSmoothers() noexcept;
    // One stretch of at most kStretch samples, stage by stage; returns how
    // many samples it finished (fewer when a stage's state overflowed and
    // was cleared, after which the rest must run sample by sample).
    template <bool PerSample>
    int runStretch (float* left, float* right, int numSamples) noexcept;
    static constexpr int kStretch = kTextureStretch;

    bool runnable = false;   // a usable prepared rate
    TextureRateConstants rate;

    std::array<LinearSmoother, kNumTextureControls> smoothers;
    TextureControls current;
    bool smoothing = false;   // a ramp is under way in this block
    // Each sample's controls of a stretch during a ramp.
    std::array<TextureControls, kStretch> rampControls {};

    std::array<float, kNumFadedTextureStages> fades {};
    bool fadesDone = false;   // every fade at 1

    TexturePitch pitch;
    TextureSwell swell;
    TextureCrunch crunch;
    TextureDarkness darkness;
    TextureWarp warp;
    TextureFlanger flanger;
    TextureBloom bloom;
};
}
