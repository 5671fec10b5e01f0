/*
 * Turns control values into the rates, gains and coefficients used by texture processing, working
 * out again only the groups whose control changed. TextureRateConstants holds what follows from
 * the rate alone, while TextureControls keeps the last values and what was derived from them. A
 * new rate does not show up in the comparison of values, so update() has to be forced then, as
 * from() does for a fresh object.
 */
#include "dsp/texture/TextureControls.h"

#include <algorithm>
#include <cmath>

namespace lm
{
float textureOnePole (float seconds, float sampleRate) noexcept
{
    // What remains after one sample of a decay that falls to about 37 % in the given time: 5 ms at
    // 48 kHz gives about 0.9958.
    return std::exp (-1.0f / (seconds * sampleRate));
}

TextureRateConstants TextureRateConstants::forRate (float sr) noexcept
{
    TextureRateConstants k;
    k.sampleRate = sr;
    k.fadeStep = 1.0f / (kTextureFadeSeconds * sr);
    k.swellFastAttack = textureOnePole (0.005f, sr);
    k.swellFastRelease = textureOnePole (0.06f, sr);
    k.swellSlowRelease = textureOnePole (0.08f, sr);
    k.crunchLevelDown = textureOnePole (0.015f, sr);
    k.crunchLevelUp = textureOnePole (0.15f, sr);
    for (size_t v = 0; v < (size_t) kBloomVoices; ++v)
        k.bloomPhaseStep[v] = blRateHz[v] / sr;
    return k;
}

void TextureControls::update (const std::array<float, kNumTextureControls>& nv, float sr, bool force) noexcept
{
    // An exact comparison with the stored values, so every flag has to be taken before they are
    // overwritten below.
    auto moved = [&] (int c) { return force || nv[(size_t) c] != value[(size_t) c]; };

    const bool dropMoved = moved (texDrop), swellMoved = moved (texSwellAmount);
    const bool characterMoved = moved (texCharacterAmount), darknessMoved = moved (texDarknessAmount);
    const bool warpMoved = moved (texWarpAmount), manualMoved = moved (texManual), rateMoved = moved (texRate);
    const bool depthMoved = moved (texDepth), resonanceMoved = moved (texResonance);
    const bool openMoved = moved (texOpen), shimmerMoved = moved (texShimmer), mixMoved = moved (texMixAmount);

    value = nv;

    if (dropMoved)
    {
        // Nearest whole semitone, halves away from zero, within -7..0.
        // The increment follows the whole semitones alone: while the drop
        // ramps within one step it stays what it was.
        const int steps = (int) std::clamp (std::round (-7.0f * value[texDrop]), -7.0f, 0.0f);
        if (force || steps != semitones)
        {
            semitones = steps;
            // Zero semitones give 0 and -7 give about 0.333. A drop of 0.5 is -3.5, which rounds
            // to -4 and gives about 0.206.
            headIncrement = 1.0 - std::pow (2.0, (double) semitones / 12.0);
        }
    }

    if (swellMoved)
    {
        slowSwellTime = 0.05f + 1.95f * value[texSwellAmount];
        slowSwellCoeff = textureOnePole (slowSwellTime, sr);
    }

    if (characterMoved)
        drive = 1.0f + 13.0f * value[texCharacterAmount];

    if (darknessMoved)
    {
        const float d = value[texDarknessAmount];
        shelfFrequency = 800.0f * std::pow (10.0f, 1.0f - d);
    }

    if (warpMoved)
    {
        const float w = value[texWarpAmount];
        warpRate = 0.4f + 0.7f * w;
        warpPhaseStep = warpRate / sr;
        warpDepthMs = 2.8f + 1.6f * w;
        warpDry = 0.75f - 0.15f * w;
        warpWet = 0.5f + 0.3f * w;
    }

    if (rateMoved)
    {
        flangerRate = 0.1f * std::pow (80.0f, value[texRate]);
        flangerPhaseStep = flangerRate / sr;
    }

    if (manualMoved)
        flangerCentreMs = 0.5f + 4.5f * value[texManual];

    if (depthMoved)
    {
        flangerSweepMs = 4.0f * value[texDepth];
        flangerEngage = std::clamp (value[texDepth] / 0.15f, 0.0f, 1.0f);
    }

    // Has to follow the engage step above. Depth 0.075 engages halfway, so full resonance gives
    // 0.45, and zero depth gives no feedback.
    if (depthMoved || resonanceMoved)
        flangerFeedback = 0.9f * value[texResonance] * flangerEngage;

    if (shimmerMoved)
        bloomSpreadMs = 0.6f + 4.4f * value[texShimmer];

    if (openMoved)
    {
        const float o = value[texOpen];
        bloomFeedback = std::clamp (0.15f + 0.3f * o, 0.0f, 0.45f);
        bloomDry = std::cos (o * kTexPi / 2.0f);
        bloomWet = 2.0f * std::sin (o * kTexPi / 2.0f);
    }

    if (mixMoved)
    {
        const float m = std::clamp (value[texMixAmount], 0.0f, 1.0f);
        // Square roots keep the summed power constant: a mix of 0.25 gives 0.5 wet and about 0.866
        // dry.
        wetGain = std::sqrt (m);
        dryGain = std::sqrt (1.0f - m);
    }
}

float TextureControls::shelfAmplitude() const noexcept
{
    const float d = value[texDarknessAmount];
    // Dividing by 40 rather than 20 yields the square root of the gain: full darkness returns
    // about 0.42, whose square is -15 dB.
    return std::pow (10.0f, -15.0f * d / 40.0f);
}

TextureControls TextureControls::from (const std::array<float, kNumTextureControls>& values, float sr) noexcept
{
    TextureControls c;
    c.update (values, sr, true);
    return c;
}
}
