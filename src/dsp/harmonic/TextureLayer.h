#pragma once

#include "dsp/common/Frame.h"
#include "dsp/common/TextureSampleSet.h"

#include <array>
#include <cstddef>

namespace lm
{
// One of the eight texture recordings, looped at its own speed, steered to a
// steady loudness, scaled by the texture volume and darkened by the distance.
class TextureLayer
{
public:
    explicit TextureLayer (const TextureSampleSet& samples) noexcept : set (samples) {}

    // Preparation: every play position back to the start. The level and tone
    // states carry on: the automatic gain keeps the loudness it has learnt
    // instead of jumping to its largest lift while the level builds up again.
    void reset() noexcept;

    // Per block: the selected texture (harmTexture, 0 = none) and the host rate.
    void beginBlock (int harmTexture, double sampleRate) noexcept;

    // A texture is selected (the layer runs at all).
    bool isSelected() const noexcept { return selected > 0; }
    // A texture is selected and its sample is loaded (the input's excitation weight drops).
    bool loadedSampleSelected() const noexcept { return selectedLoaded; }

    // One sample; volume and distance are the smoothed controls (0..1).
    Frame process (float volume, float distance) noexcept;

    // process() over a stretch: per sample the smoothed volume and distance in,
    // the layer's left and right out. The loop, the automatic gain and the
    // tone run together, sample after sample.
    static constexpr int kMaxRun = 64;
    void processRun (const float* volume, const float* distance, float* outLeft, float* outRight, int numSamples) noexcept;

    float meanSquare() const noexcept { return harmTextureMeanSquare; }
    double position (int sample) const noexcept { return harmTexturePos[(size_t) sample]; }
    void setPosition (int sample, double pos) noexcept { harmTexturePos[(size_t) sample] = pos; }

private:
    Frame loopSample() noexcept;
    void updateTone (float distance) noexcept;

    const TextureSampleSet& set;

    std::array<double, kNumTextureSamples> harmTexturePos {};
    float harmTextureMeanSquare = 0.0f;
    std::array<float, 2> tone {};

    // Block selection
    int selected = 0;
    bool selectedLoaded = false;
    const float* srcLeft = nullptr;
    const float* srcRight = nullptr;
    int frames = 0;
    double step = 0.0;
    double sampleRate = 44100.0;

    // Tone coefficient cache: the exponential runs only when the distance moves.
    float lastDistance = -1.0f, toneCoeff = 0.0f;
};
}
