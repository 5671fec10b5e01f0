#include "presets/engine/EngineFactoryPresets.h"

// TEXTURE factory presets: real parameter values. Non-integer entries are the
// single-precision values nearest to the decimals written.
namespace lm
{
// clang-format off
const FactoryNames kTextureFactoryNames {
    "Default",
    "424 Clean",
    "Deep Jet",
    "Crushed Velvet",
    "Baritone",
    "Jet Lead",
    "Cathedral Bow",
    "Lo-Fi Dust",
    "Deep Sub",
    "Quicksilver",
    "Bowed Pad",
    "Radio Ghost",
    "Fifth Below",
    "Soft Flange",
    "Four Track",
    "Metal Jet",
    "Shimmer 12",
    "Hollow Body",
    "Dream Police",
    "Sub Drop"
};

// The drawer tab of each row; "" lists it only under All and Favorite.
const FactoryNames kTextureFactoryCategories {
    "",
    "",
    "",
    "Lo-Fi",
    "Pitched",
    "Character",
    "Ambient",
    "Lo-Fi",
    "Pitched",
    "",
    "Ambient",
    "Lo-Fi",
    "Pitched",
    "Character",
    "",
    "Character",
    "",
    "Character",
    "Character",
    "Pitched"
};

const DrawerTabs kTextureDrawerTabs { "All", "Ambient", "Pitched", "Lo-Fi", "Character", "User", "Favorite" };

const std::array<const char*, kTextureFactoryColumns> kTextureFactoryColumnIds {
    "texSwell", "texWarp", "texDarkness", "texCharacter", "texWidenRate", "texBloomOpen", "texBloomShimmer",
    "texMix", "texFlangManual", "texFlangRate", "texFlangDepth", "texFlangRes"
};

const std::array<std::array<float, kTextureFactoryColumns>, kNumFactoryPresets> kTextureFactoryValues {{
//    swell  warp   dark   char   widen  bOpen  bShim  mix     fManual fRate  fDepth fRes
    {{ 0.0f, 15.0f, 0.0f, 40.0f, 0.0f, 0.0f, 0.0f, 100.0f, 10.4f, 24.0f, 50.0f, 20.0f }},   // 0 Default
    {{ 20.0f, 12.0f, 38.0f, 35.0f, 0.0f, 18.0f, 40.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 1 424 Clean
    {{ 15.0f, 8.0f, 26.0f, 28.0f, 0.0f, 12.0f, 30.0f, 100.0f, 88.0f, 14.0f, 92.0f, 62.0f }},   // 2 Deep Jet
    {{ 26.0f, 20.0f, 72.0f, 82.0f, 0.0f, 30.0f, 35.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 3 Crushed Velvet
    {{ 25.0f, 12.0f, 45.0f, 38.0f, 28.6f, 20.0f, 40.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 4 Baritone
    {{ 22.0f, 15.0f, 32.0f, 42.0f, 0.0f, 25.0f, 45.0f, 100.0f, 45.0f, 20.0f, 55.0f, 35.0f }},   // 5 Jet Lead
    {{ 70.0f, 24.0f, 46.0f, 28.0f, 0.0f, 88.0f, 72.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 6 Cathedral Bow
    {{ 22.0f, 26.0f, 62.0f, 70.0f, 0.0f, 25.0f, 38.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 7 Lo-Fi Dust
    {{ 30.0f, 15.0f, 58.0f, 32.0f, 71.4f, 35.0f, 45.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 8 Deep Sub
    {{ 12.0f, 6.0f, 22.0f, 24.0f, 0.0f, 10.0f, 26.0f, 100.0f, 38.0f, 90.0f, 20.0f, 14.0f }},   // 9 Quicksilver
    {{ 60.0f, 22.0f, 42.0f, 30.0f, 0.0f, 75.0f, 70.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 10 Bowed Pad
    {{ 30.0f, 44.0f, 66.0f, 64.0f, 28.6f, 35.0f, 50.0f, 100.0f, 38.0f, 30.0f, 40.0f, 28.0f }},   // 11 Radio Ghost
    {{ 26.0f, 16.0f, 44.0f, 36.0f, 42.9f, 35.0f, 45.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 12 Fifth Below
    {{ 24.0f, 14.0f, 38.0f, 32.0f, 0.0f, 25.0f, 45.0f, 100.0f, 40.0f, 15.0f, 22.0f, 12.0f }},   // 13 Soft Flange
    {{ 18.0f, 26.0f, 60.0f, 80.0f, 0.0f, 20.0f, 40.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 14 Four Track
    {{ 20.0f, 14.0f, 30.0f, 48.0f, 0.0f, 22.0f, 40.0f, 100.0f, 55.0f, 42.0f, 78.0f, 72.0f }},   // 15 Metal Jet
    {{ 30.0f, 38.0f, 40.0f, 32.0f, 57.1f, 48.0f, 62.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 16 Shimmer 12
    {{ 26.0f, 18.0f, 34.0f, 40.0f, 0.0f, 32.0f, 44.0f, 100.0f, 62.0f, 12.0f, 35.0f, 55.0f }},   // 17 Hollow Body
    {{ 34.0f, 46.0f, 62.0f, 74.0f, 28.6f, 66.0f, 70.0f, 100.0f, 44.0f, 16.0f, 52.0f, 42.0f }},   // 18 Dream Police
    {{ 32.0f, 12.0f, 62.0f, 30.0f, 100.0f, 28.0f, 40.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f }},   // 19 Sub Drop
}};
// clang-format on
}
