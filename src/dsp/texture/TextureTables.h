#pragma once

#include "dsp/ParamIndex.h"

#include <array>

// Constants of the TEXTURE engine, kept together as data.
namespace lm
{
// The twelve smoothed controls, each a parameter / 100.
enum TextureControl : int
{
    texDrop,
    texSwellAmount,
    texCharacterAmount,
    texDarknessAmount,
    texWarpAmount,
    texManual,
    texRate,
    texDepth,
    texResonance,
    texOpen,
    texShimmer,
    texMixAmount,
    kNumTextureControls
};

struct TextureControlSpec
{
    int param;          // index into the block's parameter snapshot
    float startValue;   // where preparation leaves the smoother
};

inline constexpr std::array<TextureControlSpec, kNumTextureControls> kTextureControlSpecs { {
    { P::texWidenRate, 0.2f },
    { P::texSwell, 0.3f },
    { P::texCharacter, 0.25f },
    { P::texDarkness, 0.3f },
    { P::texWarp, 0.15f },
    { P::texFlangManual, 0.42f },
    { P::texFlangRate, 0.24f },
    { P::texFlangDepth, 0.33f },
    { P::texFlangRes, 0.2f },
    { P::texBloomOpen, 0.0f },
    { P::texBloomShimmer, 0.5f },
    { P::texMix, 1.0f },
} };

inline constexpr double kTextureRampSeconds = 0.2;   // every control smoother
inline constexpr float kTextureFadeSeconds = 0.01f;  // stage fade-in

// The stages, in the one order they run. Stages up to FLANGER carry a fade.
enum TextureStageOrder : int
{
    texStagePitch,
    texStageSwell,
    texStageCrunch,
    texStageDarkness,
    texStageWarp,
    texStageFlanger,
    texStageBloom,
    texStageMix,
    kNumFadedTextureStages = texStageBloom
};

// Run tests of the stages that can switch themselves off.
inline constexpr float kPitchRunThreshold = 0.0001f;
inline constexpr float kCrunchRunThreshold = 0.001f;
inline constexpr float kWarpRunThreshold = 0.001f;

// CRUNCH level control: above -18 dB (10^(-0.9) in amplitude) the target
// gain is 10^(-0.45) / sqrt(level).
inline constexpr float kCrunchKneeLevel = 0.125892541f;
inline constexpr float kCrunchKneeGain = 0.354813389f;

// BLOOM voices: base delay and drift rate of each.
inline constexpr int kBloomVoices = 4;
inline constexpr std::array<float, kBloomVoices> blBaseMs { 12.0f, 18.0f, 24.0f, 30.0f };
inline constexpr std::array<float, kBloomVoices> blRateHz { 0.07f, 0.11f, 0.13f, 0.17f };

// Ring lengths: seconds × rate plus a margin; the flanger's is fixed.
inline constexpr double kPitchRingSeconds = 0.2;
inline constexpr int kPitchRingMargin = 16;
inline constexpr double kPitchWindowSeconds = 0.07;
// PITCH splices: a new head starts between 15 and 35 ms (half the window)
// nearer the present than the sounding one, at the distance where the input
// best repeats itself, judged over the last 10 ms. The search steps through
// the distances at about 12 kHz and refines at about 48 kHz.
inline constexpr double kPitchSpliceRangeSeconds = 0.02;
inline constexpr double kPitchMatchSeconds = 0.01;
inline constexpr double kPitchCoarseSearchRate = 12000.0;
inline constexpr double kPitchFineSearchRate = 48000.0;
inline constexpr double kWarpRingSeconds = 0.05;
inline constexpr int kWarpRingMargin = 8;
inline constexpr int kFlangerRingLength = 4096;
inline constexpr double kBloomRingSeconds = 1.5;
inline constexpr int kBloomRingMargin = 8;

// The longest stretch the engine runs stage by stage (scratch arrays on
// the stack are this long).
inline constexpr int kTextureStretch = 256;

// Above this rate the engine declines to run rather than size its rings
// for it; at 0 (or below) it declines as well.
inline constexpr double kTextureMaxSampleRate = 768000.0;
}
