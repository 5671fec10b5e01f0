/*
 * Fixes which parameters each engine preset stores and in what attribute order. EnginePresetStore
 * picks one table by kind and uses it both to write and to read a file, so the two directions
 * share one list. Each string is also the attribute name on disk: after a rename, the value in
 * older files is no longer found. A table given fewer strings than its declared size still
 * compiles and ends in null pointers.
 */
#include "presets/engine/EnginePresetIds.h"

namespace lm
{
// clang-format off
const std::array<const char*, 12> kTexturePresetIds {
    "texSwell", "texWarp", "texDarkness", "texCharacter", "texWidenRate", "texBloomOpen", "texBloomShimmer",
    "texFlangManual", "texFlangRate", "texFlangDepth", "texFlangRes", "texMix"
};

const std::array<const char*, 15> kDelayPresetIds {
    "delayMode", "syncMode", "noteDivision", "delayTime", "pingPong", "feedback", "mix", "saturation", "ducking",
    "driftMode", "driftRange", "driftRate", "driftGravity", "driftStep1", "driftPilot"
};

// The key and scale are not part of a HARMONIC preset.
const std::array<const char*, 19> kHarmonicPresetIds {
    "harmDensity", "harmMovement", "harmAmount", "harmDecay", "harmShimmer", "harmMix", "harmTone", "harmTexTone",
    "harmVowelPos", "harmVowelDepth", "harmVowelMix", "harmVowelMotion", "harmVowelMotionRate",
    "harmVowelMotionWidth", "harmVowelMotionHeight", "harmVowelMotionAngle", "harmVowelMotionSpin",
    "harmTexture", "harmTexVolume"
};

// MOOD and CHOP files both store the mode first.
const std::array<const char*, 20> kMoodPresetIds {
    "moodMode", "moodClock", "moodLength", "moodModify", "moodMix", "moodTone", "moodWetMode", "moodShape",
    "moodSpread", "moodDirection", "moodDamp", "moodWidth", "moodClockSync", "moodDelaySync", "moodTimeRev",
    "moodTimeDly", "moodTimePit", "moodAmtRev", "moodAmtDly", "moodAmtPit"
};

// The user seed is not listed, since addExtraKeys writes it after these as `chopUserSeed`.
const std::array<const char*, 23> kChopPresetIds {
    "moodMode", "chopMix", "chopWetMode", "chopDamp", "chopWidth", "chopTimeRev", "chopTimeDly", "chopTimePit",
    "chopAmtRev", "chopAmtDly", "chopAmtPit", "chopGrid", "chopSize", "chopDensity", "chopShuffle", "chopRepeat",
    "chopFlip", "chopGate", "chopGrain", "chopDepth", "chopTexture", "chopSpray", "chopBlend"
};
// clang-format on
}
