/*
 * Holds the HARMONIC factory presets as parallel tables tied together by position alone. Index i
 * of the names, the categories and the value rows is the same preset, so adding, removing or
 * moving one means editing all three alike. Columns get their meaning from
 * kHarmonicFactoryColumnIds, while kHarmonicFactoryApplyOrder lists the same identifiers in
 * another order, so a value has to be found by identifier and not by apply position.
 */
#include "presets/engine/EngineFactoryPresets.h"

// HARMONIC factory presets: real parameter values; `harmTexture` and
// `harmVowelMotion` are whole-number indices. The key and scale are not part
// of a preset.
namespace lm
{
// clang-format off
const FactoryNames kHarmonicFactoryNames {
    "Default",
    "Soft Choir",
    "Struck Glass",
    "Deep Drone",
    "Vocal Air",
    "Broken Organ",
    "Falling Rain",
    "Hymn",
    "Metal Sheen",
    "Storm Wall",
    "Ghost Vowel",
    "Bell Tower",
    "Worn Tape Choir",
    "Low Weight",
    "Cloud Bank",
    "Formant Sweep",
    "Grey Wash",
    "Pluck Halo",
    "Dust Choir",
    "Clean Halo"
};

// One category per name, by index: entry 5, "Lo-Fi", belongs to "Broken Organ". "Default" has an
// empty category, which equals no tab label. Each of the others is spelled exactly like a label in
// kHarmonicDrawerTabs, and a new category needs the same care.
const FactoryNames kHarmonicFactoryCategories {
    "",
    "Ambient",
    "Character",
    "Dark",
    "Ambient",
    "Lo-Fi",
    "Character",
    "Ambient",
    "Character",
    "Dark",
    "Ambient",
    "Character",
    "Lo-Fi",
    "Dark",
    "Ambient",
    "Character",
    "Dark",
    "Character",
    "Lo-Fi",
    "Character"
};

// "All", "User" and "Favorite" have no counterpart among the factory categories; the four labels
// between "All" and "User" do.
const DrawerTabs kHarmonicDrawerTabs { "All", "Ambient", "Dark", "Lo-Fi", "Character", "User", "Favorite" };

// Names the columns of kHarmonicFactoryValues from left to right. `harmTexTone` comes before
// `harmTone` here, the reverse of the apply order and of kHarmonicPresetIds. Swapping the two
// would still compile, but "Struck Glass" would then get tone 58 and texture tone 80 instead of 80
// and 58.
const std::array<const char*, kHarmonicFactoryColumns> kHarmonicFactoryColumnIds {
    "harmDensity", "harmMovement", "harmAmount", "harmDecay", "harmShimmer", "harmMix", "harmTexTone", "harmTone",
    "harmVowelPos", "harmVowelDepth", "harmVowelMix", "harmTexture", "harmTexVolume", "harmVowelMotion",
    "harmVowelMotionRate", "harmVowelMotionWidth", "harmVowelMotionHeight", "harmVowelMotionAngle",
    "harmVowelMotionSpin"
};

// The same 19 identifiers as the columns, each once. Only the first six positions agree: position
// 6 is `harmTone` here but `harmTexTone` in the table, so the tone value has to come from column
// 7.
const std::array<const char*, kHarmonicFactoryColumns> kHarmonicFactoryApplyOrder {
    "harmDensity", "harmMovement", "harmAmount", "harmDecay", "harmShimmer", "harmMix", "harmTone", "harmVowelPos",
    "harmVowelDepth", "harmVowelMix", "harmVowelMotion", "harmVowelMotionRate", "harmVowelMotionWidth",
    "harmVowelMotionHeight", "harmVowelMotionAngle", "harmVowelMotionSpin", "harmTexTone", "harmTexture",
    "harmTexVolume"
};

// One row per preset, one column per identifier. Row 9, "Storm Wall", has texture index 7 at
// volume 58 and motion index 3 with rate 26, width 70, height 66, angle 20 and spin 18. Rows with
// motion index 0 all carry the same rate, width, height, angle and spin as "Default" (45, 40, 70,
// 0, 0), and rows with texture index 0 all carry volume 50. A row with too few numbers still
// compiles and fills its last columns with 0, so count them when adding a column.
const std::array<std::array<float, kHarmonicFactoryColumns>, kNumFactoryPresets> kHarmonicFactoryValues {{
//    dens   move   amt    decay  shim   mix    texTn  tone   vPos   vDep   vMix   tex   texVol mot   rate   width  height angle  spin
    {{ 50.0f, 50.0f, 50.0f, 50.0f, 30.0f, 100.0f, 40.0f, 0.0f, 30.0f, 40.0f, 40.0f, 0.0f, 50.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 0 Default
    {{ 45.0f, 32.0f, 71.0f, 100.0f, 22.0f, 88.0f, 35.0f, 45.0f, 22.0f, 58.0f, 62.0f, 0.0f, 50.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 1 Soft Choir
    {{ 32.0f, 50.0f, 100.0f, 100.0f, 90.0f, 100.0f, 58.0f, 80.0f, 48.0f, 38.0f, 30.0f, 4.0f, 20.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 2 Struck Glass
    {{ 82.0f, 18.0f, 70.0f, 84.0f, 12.0f, 84.0f, 26.0f, 24.0f, 24.0f, 62.0f, 70.0f, 3.0f, 55.0f, 2.0f, 18.0f, 62.0f, 30.0f, 0.0f, 0.0f }},   // 3 Deep Drone
    {{ 44.0f, 58.0f, 100.0f, 100.0f, 100.0f, 72.0f, 48.0f, 55.0f, 68.0f, 78.0f, 85.0f, 1.0f, 45.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 4 Vocal Air
    {{ 88.0f, 14.0f, 100.0f, 100.0f, 8.0f, 100.0f, 13.0f, 12.0f, 18.0f, 46.0f, 40.0f, 2.0f, 38.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 5 Broken Organ
    {{ 26.0f, 68.0f, 50.0f, 42.0f, 66.0f, 64.0f, 62.0f, 68.0f, 50.0f, 42.0f, 34.0f, 6.0f, 62.0f, 4.0f, 38.0f, 55.0f, 45.0f, 0.0f, 12.0f }},   // 6 Falling Rain
    {{ 58.0f, 26.0f, 62.0f, 90.0f, 26.0f, 92.0f, 40.0f, 46.0f, 26.0f, 60.0f, 66.0f, 0.0f, 50.0f, 1.0f, 12.0f, 34.0f, 58.0f, 0.0f, 0.0f }},   // 7 Hymn
    {{ 40.0f, 72.0f, 64.0f, 71.0f, 76.0f, 90.0f, 70.0f, 66.0f, 56.0f, 48.0f, 40.0f, 0.0f, 50.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 8 Metal Sheen
    {{ 78.0f, 54.0f, 72.0f, 80.0f, 28.0f, 66.0f, 68.0f, 34.0f, 44.0f, 70.0f, 76.0f, 7.0f, 58.0f, 3.0f, 26.0f, 70.0f, 66.0f, 20.0f, 18.0f }},   // 9 Storm Wall
    {{ 22.0f, 56.0f, 67.0f, 64.0f, 53.0f, 75.0f, 52.0f, 44.0f, 86.0f, 88.0f, 92.0f, 5.0f, 12.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 10 Ghost Vowel
    {{ 28.0f, 30.0f, 68.0f, 94.0f, 70.0f, 88.0f, 44.0f, 74.0f, 40.0f, 36.0f, 28.0f, 6.0f, 26.0f, 3.0f, 16.0f, 42.0f, 52.0f, 35.0f, 6.0f }},   // 11 Bell Tower
    {{ 50.0f, 40.0f, 58.0f, 68.0f, 16.0f, 76.0f, 40.0f, 22.0f, 48.0f, 66.0f, 72.0f, 8.0f, 34.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 12 Worn Tape Choir
    {{ 70.0f, 22.0f, 82.0f, 58.0f, 10.0f, 98.0f, 28.0f, 36.0f, 30.0f, 40.0f, 36.0f, 0.0f, 50.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 13 Low Weight
    {{ 70.0f, 60.0f, 60.0f, 92.0f, 40.0f, 84.0f, 66.0f, 54.0f, 54.0f, 68.0f, 74.0f, 6.0f, 30.0f, 1.0f, 22.0f, 58.0f, 72.0f, 0.0f, 8.0f }},   // 14 Cloud Bank
    {{ 46.0f, 88.0f, 41.0f, 89.0f, 36.0f, 88.0f, 74.0f, 58.0f, 78.0f, 74.0f, 80.0f, 0.0f, 50.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 15 Formant Sweep
    {{ 0.0f, 46.0f, 100.0f, 100.0f, 34.0f, 82.0f, 0.0f, 100.0f, 38.0f, 64.0f, 60.0f, 6.0f, 44.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 16 Grey Wash
    {{ 24.0f, 36.0f, 46.0f, 86.0f, 48.0f, 78.0f, 42.0f, 50.0f, 34.0f, 40.0f, 44.0f, 6.0f, 18.0f, 2.0f, 52.0f, 46.0f, 40.0f, 0.0f, 0.0f }},   // 17 Pluck Halo
    {{ 60.0f, 28.0f, 62.0f, 64.0f, 14.0f, 68.0f, 32.0f, 18.0f, 32.0f, 58.0f, 54.0f, 2.0f, 24.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 18 Dust Choir
    {{ 52.0f, 38.0f, 60.0f, 60.0f, 52.0f, 80.0f, 50.0f, 62.0f, 44.0f, 50.0f, 46.0f, 0.0f, 50.0f, 0.0f, 45.0f, 40.0f, 70.0f, 0.0f, 0.0f }},   // 19 Clean Halo
}};
// clang-format on
}
