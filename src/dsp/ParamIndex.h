#pragma once

#include <array>
#include <cstddef>

namespace lm
{
// Index of each host parameter in host order (the order of the parameter
// table), followed by the four tail values that the MOOD and CHOP wet modes
// select through their gesture slots.
namespace P
{
    enum Index : int
    {
        delayMode,
        syncMode,
        noteDivision,
        delayTime,
        feedback,
        mix,
        saturation,
        pingPong,
        diffShape,
        diffSize,
        diffDecay,
        diffDamp,
        diffMix,
        diffPreDelay,
        diffMode,
        diffHold,
        diffRelease,
        diffDrive,
        diffSurge,
        diffSense,
        diffDark,
        diffFreeze,
        diffFreezeLen,
        diffFieldMix,
        diffRain,
        diffLofi,
        ducking,
        texSwell,
        texWarp,
        texDarkness,
        texCharacter,
        texWidenRate,
        texFlangManual,
        texFlangRate,
        texFlangDepth,
        texFlangRes,
        texBloomOpen,
        texBloomShimmer,
        texMix,
        harmKey,
        harmScale,
        harmAmount,
        harmMix,
        harmTexture,
        harmTexVolume,
        harmTexTone,
        harmDensity,
        harmMovement,
        harmDecay,
        harmShimmer,
        harmVowelPos,
        harmVowelDepth,
        harmVowelMix,
        harmVowelMotion,
        harmVowelMotionRate,
        harmVowelMotionWidth,
        harmVowelMotionHeight,
        harmVowelMotionAngle,
        harmVowelMotionSpin,
        harmTone,
        outputGain,
        globalMix,
        bypass,
        moodClock,
        moodShape,
        moodSpread,
        moodDamp,
        moodWidth,
        moodClockSync,
        moodDelaySync,
        moodDirection,
        moodMix,
        moodLength,
        moodModify,
        moodTimeRev,
        moodTimeDly,
        moodTimePit,
        moodAmtRev,
        moodAmtDly,
        moodAmtPit,
        moodWetMode,
        moodMode,
        chopSize,
        chopDensity,
        chopShuffle,
        chopRepeat,
        chopFlip,
        chopGate,
        chopGrain,
        chopDepth,
        chopTexture,
        chopSpray,
        chopBlend,
        chopGrid,
        moodTone,
        bypassDelay,
        bypassDiffusion,
        bypassTexture,
        bypassHarmonic,
        bypassMood,
        driftMode,
        driftRange,
        driftRate,
        driftGravity,
        driftPilot,
        driftStep1,
        chopMix,
        chopWetMode,
        chopDamp,
        chopWidth,
        chopTimeRev,
        chopTimeDly,
        chopTimePit,
        chopAmtRev,
        chopAmtDly,
        chopAmtPit,

        moodTailTime,
        moodTailAmount,
        chopTailTime,
        chopTailAmount,

        snapshotSize
    };
}

constexpr int kNumHostParameters = P::moodTailTime;

// Every parameter value a block uses, in real units, taken once per block.
struct ParamSnapshot
{
    std::array<float, P::snapshotSize> values {};

    float operator[] (int index) const noexcept { return values[(std::size_t) index]; }
    float& operator[] (int index) noexcept { return values[(std::size_t) index]; }

    bool on (int index) const noexcept { return values[(std::size_t) index] > 0.5f; }
    int integer (int index) const noexcept { return (int) values[(std::size_t) index]; }
    float fraction (int index) const noexcept { return values[(std::size_t) index] / 100.0f; }
};
}
