/*
 * Holds the factory presets of the MOOD and CHOP banks as constant tables, with no logic of its
 * own. Within a bank the tables are parallel: one row index picks the name, the category and the
 * row of values, and one column index picks a parameter ID and its number in that row. Nothing but
 * position ties them together, so a preset that is moved, added or removed has to change at the
 * same index in all three row tables, and a column in both the ID list and every value row. Both
 * banks share one list of drawer tabs.
 */
#include "presets/engine/EngineFactoryPresets.h"

// MOOD and CHOP factory presets: real parameter values. Row 0 of each bank
// equals that bank's parameter defaults (seed 0). `moodClockSync`,
// `moodDelaySync`, `moodWetMode`, `chopGrid`, `chopWetMode` and the CHOP seed
// are whole numbers.
namespace lm
{
// clang-format off
const FactoryNames kMoodFactoryNames {
    "Default",
    "Seasick Reel",
    "Glacier Field",
    "Undertow",
    "Attic Cassette",
    "Black Cathedral",
    "Vertigo",
    "Chandelier",
    "Hairline Crack",
    "Inverted Sky",
    "Backwards Hour",
    "Magnetic Decay",
    "Held Breath",
    "Smoke Signal",
    "Shallow Water",
    "Shortwave",
    "Eclipse",
    "Chewed Tape",
    "Flashbulb",
    "Dust Devil"
};

// Categories run parallel to the names above, so entry 3, "Glitch", belongs to "Undertow" and
// entry 8, "Rhythmic", to "Hairline Crack". The strings repeat freely because each is a label for
// its row and not a key. Swapping two presets means swapping their entries here too; otherwise
// each keeps the other's category while its name and sound look right.
const FactoryNames kMoodFactoryCategories {
    "",
    "Lo-Fi",
    "Ambient",
    "Glitch",
    "Rhythmic",
    "Ambient",
    "Glitch",
    "Ambient",
    "Rhythmic",
    "Glitch",
    "Glitch",
    "Lo-Fi",
    "Ambient",
    "Rhythmic",
    "Ambient",
    "Lo-Fi",
    "Glitch",
    "Lo-Fi",
    "Ambient",
    "Rhythmic"
};

// The position of a name is its preset's row number in the CHOP tables, matching the number in the
// comment that ends each value row: "Strobe" is entry 13 and its values are row 13. Those row
// comments are not compiled, so a rename or a move here leaves them stale unless they are edited
// by hand.
const FactoryNames kChopFactoryNames {
    "Default",
    "Stitchwork",
    "Clean Break",
    "Skipping Record",
    "Swagger",
    "Deja Vu",
    "Buzzsaw",
    "Carousel",
    "Apparition",
    "Slow Motion",
    "Backspin",
    "Sandblaster",
    "Stammer",
    "Strobe",
    "Shrapnel",
    "Derailed",
    "Silt",
    "Long Shadow",
    "Splinters",
    "Soft Focus"
};

// Parallel to the CHOP names: entry 12, "Lo-Fi", belongs to "Stammer" and entry 17, "Rhythmic", to
// "Long Shadow". The bank uses Rhythmic, Glitch and Lo-Fi but gives no row the category "Ambient",
// although the tab list shared with MOOD has one. A category new to this table needs an entry in
// that shared list as well.
const FactoryNames kChopFactoryCategories {
    "",
    "Rhythmic",
    "Rhythmic",
    "Glitch",
    "Rhythmic",
    "Rhythmic",
    "Rhythmic",
    "Rhythmic",
    "Glitch",
    "Rhythmic",
    "Glitch",
    "Glitch",
    "Lo-Fi",
    "Rhythmic",
    "Glitch",
    "Glitch",
    "Lo-Fi",
    "Rhythmic",
    "Glitch",
    "Lo-Fi"
};

// One list serves both banks, so a change made for MOOD also reaches CHOP. The four middle labels,
// "Ambient" to "Lo-Fi", are the ones the category tables use, and their spelling has to stay
// identical there, down to the hyphen and capitals. "All", "User" and "Favorite" appear in no
// category table, so they don't stand for a factory category. The TEXTURE bank has its own list
// with different categories.
const DrawerTabs kMoodChopDrawerTabs { "All", "Ambient", "Rhythmic", "Glitch", "Lo-Fi", "User", "Favorite" };

// Application order; a MOOD row also sets `moodMode` to MOOD first.
const std::array<const char*, kMoodFactoryColumns> kMoodFactoryColumnIds {
    "moodClock", "moodLength", "moodModify", "moodMix", "moodTone", "moodDirection", "moodShape", "moodSpread",
    "moodDamp", "moodWidth", "moodClockSync", "moodDelaySync", "moodWetMode", "moodTimeRev", "moodTimeDly",
    "moodTimePit", "moodAmtRev", "moodAmtDly", "moodAmtPit"
};

// Each row is read against the ID list by position. In row 3, "Undertow", index 5 holds 12.0, so
// `moodDirection` gets 12; index 12 holds 2.0 for `moodWetMode`, and the last entry sets
// `moodAmtPit` to 32.5. The type fixes the size but not the completeness: a surplus value fails to
// compile, while a value left out shifts the later ones one column left and fills the end with 0.
// If a MOOD parameter's default changes, row 0 has to follow. The wet modes used are 0 to 2, and
// both sync columns hold 0 or 1.
const std::array<std::array<float, kMoodFactoryColumns>, kNumFactoryPresets> kMoodFactoryValues {{
//    clock   length mod    mix    tone    dir    shape  spread damp   width  cSync dSync wet   tRev   tDly   tPit   aRev   aDly   aPit
    {{ 100.0f, 90.9f, 50.0f, 100.0f, 100.0f, 100.0f, 50.0f, 100.0f, 0.0f, 50.0f, 0.0f, 1.0f, 0.0f, 50.0f, 61.7f, 100.0f, 20.0f, 44.5f, 50.0f }},   // 0 Default
    {{ 90.1f, 95.6f, 34.0f, 100.0f, 60.0f, 100.0f, 55.0f, 35.0f, 20.0f, 45.0f, 0.0f, 1.0f, 2.0f, 50.0f, 61.7f, 40.0f, 20.0f, 44.5f, 55.0f }},   // 1 Seasick Reel
    {{ 38.5f, 70.0f, 50.0f, 34.9f, 55.0f, 100.0f, 40.0f, 80.0f, 35.0f, 75.0f, 1.0f, 1.0f, 0.0f, 82.0f, 61.7f, 100.0f, 78.0f, 44.5f, 50.0f }},   // 2 Glacier Field
    {{ 86.8f, 98.6f, 62.0f, 100.0f, 62.0f, 12.0f, 48.0f, 60.0f, 22.0f, 62.0f, 0.0f, 0.0f, 2.0f, 50.0f, 61.7f, 100.0f, 20.0f, 44.5f, 32.5f }},   // 3 Undertow
    {{ 100.0f, 74.5f, 50.0f, 88.1f, 64.0f, 100.0f, 50.0f, 55.0f, 42.0f, 55.0f, 1.0f, 1.0f, 1.0f, 50.0f, 68.0f, 100.0f, 20.0f, 58.0f, 50.0f }},   // 4 Attic Cassette
    {{ 52.9f, 99.3f, 50.0f, 33.9f, 0.0f, 0.0f, 100.0f, 88.0f, 18.0f, 88.0f, 0.0f, 1.0f, 2.0f, 95.0f, 72.2f, 100.0f, 100.0f, 44.5f, 50.0f }},   // 5 Black Cathedral
    {{ 91.0f, 100.0f, 74.0f, 100.0f, 65.0f, 100.0f, 52.0f, 48.0f, 28.0f, 52.0f, 0.0f, 0.0f, 2.0f, 50.0f, 61.7f, 62.0f, 20.0f, 44.5f, 50.0f }},   // 6 Vertigo
    {{ 100.0f, 100.0f, 50.0f, 50.0f, 90.0f, 0.0f, 100.0f, 100.0f, 8.0f, 85.0f, 1.0f, 1.0f, 2.0f, 58.0f, 61.7f, 100.0f, 83.8f, 44.5f, 50.0f }},   // 7 Chandelier
    {{ 100.0f, 100.0f, 41.7f, 100.0f, 100.0f, 100.0f, 30.0f, 25.0f, 55.0f, 30.0f, 1.0f, 1.0f, 1.0f, 50.0f, 38.0f, 100.0f, 20.0f, 52.0f, 50.0f }},   // 8 Hairline Crack
    {{ 100.0f, 100.0f, 100.0f, 70.2f, 0.0f, 0.0f, 100.0f, 100.0f, 0.0f, 100.0f, 0.0f, 1.0f, 1.0f, 50.0f, 66.4f, 78.0f, 20.0f, 62.0f, 42.0f }},   // 9 Inverted Sky
    {{ 91.9f, 100.0f, 41.7f, 100.0f, 58.0f, 0.0f, 72.0f, 100.0f, 32.0f, 48.0f, 1.0f, 0.0f, 2.0f, 50.0f, 61.7f, 80.5f, 20.0f, 44.5f, 88.0f }},   // 10 Backwards Hour
    {{ 95.8f, 92.3f, 72.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 100.0f, 0.0f, 1.0f, 1.0f, 100.0f, 61.7f, 34.0f, 100.0f, 70.2f, 50.0f }},   // 11 Magnetic Decay
    {{ 78.8f, 90.8f, 50.0f, 31.8f, 70.3f, 0.0f, 100.0f, 72.8f, 0.0f, 50.0f, 0.0f, 1.0f, 0.0f, 0.0f, 61.7f, 100.0f, 100.0f, 44.5f, 50.0f }},   // 12 Held Breath
    {{ 88.1f, 66.8f, 50.0f, 50.0f, 100.0f, 57.9f, 50.0f, 68.0f, 100.0f, 12.0f, 0.0f, 1.0f, 1.0f, 50.0f, 61.5f, 100.0f, 20.0f, 30.0f, 50.0f }},   // 13 Smoke Signal
    {{ 100.0f, 100.0f, 46.0f, 100.0f, 58.0f, 100.0f, 44.0f, 72.0f, 26.0f, 72.0f, 0.0f, 1.0f, 2.0f, 72.0f, 61.7f, 100.0f, 68.0f, 44.5f, 50.0f }},   // 14 Shallow Water
    {{ 100.0f, 100.0f, 38.0f, 100.0f, 38.0f, 100.0f, 34.0f, 18.0f, 62.0f, 22.0f, 1.0f, 1.0f, 1.0f, 50.0f, 45.0f, 100.0f, 20.0f, 62.0f, 50.0f }},   // 15 Shortwave
    {{ 100.0f, 62.8f, 70.8f, 100.0f, 24.8f, 0.0f, 100.0f, 0.0f, 100.0f, 50.0f, 0.0f, 1.0f, 2.0f, 90.0f, 61.7f, 100.0f, 80.0f, 44.5f, 5.0f }},   // 16 Eclipse
    {{ 95.8f, 87.2f, 20.8f, 100.0f, 100.0f, 35.0f, 68.0f, 30.0f, 72.0f, 35.0f, 0.0f, 1.0f, 1.0f, 50.0f, 61.7f, 22.0f, 20.0f, 55.0f, 85.0f }},   // 17 Chewed Tape
    {{ 94.5f, 79.5f, 50.0f, 100.0f, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 50.0f, 61.7f, 100.0f, 0.0f, 44.5f, 50.0f }},   // 18 Flashbulb
    {{ 100.0f, 57.7f, 50.0f, 100.0f, 40.0f, 100.0f, 100.0f, 100.0f, 68.0f, 100.0f, 1.0f, 1.0f, 1.0f, 50.0f, 52.0f, 100.0f, 20.0f, 57.3f, 50.0f }},   // 19 Dust Devil
}};

// Storage order; a CHOP row sets `moodMode` to CHOP first and the seed column last.
const std::array<const char*, kChopFactoryColumns> kChopFactoryColumnIds {
    "chopMix", "chopGrid", "chopSize", "chopDensity", "chopShuffle", "chopRepeat", "chopFlip", "chopGate",
    "chopGrain", "chopDepth", "chopTexture", "chopSpray", "chopBlend", "chopUserSeed", "chopWetMode", "chopDamp",
    "chopWidth", "chopTimeRev", "chopTimeDly", "chopTimePit", "chopAmtRev", "chopAmtDly", "chopAmtPit"
};

// Values are stored by column, so the seed sits at index 13 although it is applied last: row 1,
// "Stitchwork", has seed 2 there, followed by wet mode 1. The wet mode also tells which time and
// amount pair a row moves away from row 0: the Rev pair for 0, the Dly pair for 1, the Pit pair
// for 2. Row 1 thus changes only `chopTimeDly` to 38 and `chopAmtDly` to 42. MOOD rows don't keep
// to this pattern. Seeds run from 0 to 15 and repeat (rows 2 and 16 both use 5), so a seed can't
// identify a preset.
const std::array<std::array<float, kChopFactoryColumns>, kNumFactoryPresets> kChopFactoryValues {{
//    mix     grid  size    dens    shuf   rep    flip   gate   grain  depth   tex    spray  blend  seed   wet   damp   width  tRev   tDly   tPit    aRev   aDly   aPit
    {{ 100.0f, 1.0f, 100.0f, 100.0f, 50.2f, 19.5f, 50.3f, 0.0f, 0.0f, 100.0f, 44.5f, 52.8f, 0.0f, 0.0f, 0.0f, 0.0f, 50.0f, 50.0f, 61.7f, 100.0f, 20.0f, 44.5f, 50.0f }},   // 0 Default
    {{ 70.0f, 3.0f, 35.0f, 85.0f, 20.0f, 30.0f, 10.0f, 45.0f, 0.0f, 60.0f, 44.0f, 20.0f, 0.0f, 2.0f, 1.0f, 22.0f, 58.0f, 50.0f, 38.0f, 100.0f, 20.0f, 42.0f, 50.0f }},   // 1 Stitchwork
    {{ 62.0f, 0.0f, 88.0f, 45.0f, 35.0f, 12.0f, 15.0f, 8.0f, 0.0f, 50.0f, 30.0f, 15.0f, 0.0f, 5.0f, 0.0f, 15.0f, 62.0f, 58.0f, 61.7f, 100.0f, 34.0f, 44.5f, 50.0f }},   // 2 Clean Break
    {{ 80.0f, 1.0f, 25.0f, 95.0f, 15.0f, 88.0f, 8.0f, 78.0f, 0.0f, 45.0f, 44.0f, 12.0f, 0.0f, 9.0f, 0.0f, 30.0f, 45.0f, 42.0f, 61.7f, 100.0f, 55.0f, 44.5f, 50.0f }},   // 3 Skipping Record
    {{ 68.0f, 1.0f, 58.0f, 72.0f, 92.0f, 35.0f, 22.0f, 30.0f, 12.0f, 65.0f, 40.0f, 30.0f, 10.0f, 3.0f, 1.0f, 26.0f, 60.0f, 50.0f, 52.0f, 100.0f, 20.0f, 48.0f, 50.0f }},   // 4 Swagger
    {{ 65.0f, 0.0f, 80.0f, 60.0f, 45.0f, 75.0f, 20.0f, 15.0f, 10.0f, 80.0f, 40.0f, 35.0f, 15.0f, 11.0f, 1.0f, 35.0f, 66.0f, 50.0f, 72.0f, 100.0f, 20.0f, 62.0f, 50.0f }},   // 5 Deja Vu
    {{ 76.0f, 3.0f, 18.0f, 98.0f, 12.0f, 45.0f, 6.0f, 38.0f, 0.0f, 72.0f, 35.0f, 10.0f, 0.0f, 7.0f, 0.0f, 18.0f, 52.0f, 40.0f, 61.7f, 100.0f, 28.0f, 44.5f, 50.0f }},   // 6 Buzzsaw
    {{ 62.0f, 2.0f, 55.0f, 70.0f, 62.0f, 40.0f, 35.0f, 20.0f, 55.0f, 70.0f, 62.0f, 58.0f, 45.0f, 4.0f, 0.0f, 40.0f, 70.0f, 66.0f, 61.7f, 100.0f, 58.0f, 44.5f, 50.0f }},   // 7 Carousel
    {{ 58.0f, 1.0f, 62.0f, 22.0f, 48.0f, 10.0f, 18.0f, 85.0f, 0.0f, 35.0f, 38.0f, 25.0f, 0.0f, 13.0f, 0.0f, 45.0f, 55.0f, 72.0f, 61.7f, 100.0f, 68.0f, 44.5f, 50.0f }},   // 8 Apparition
    {{ 100.0f, 0.0f, 92.0f, 100.0f, 55.0f, 15.0f, 45.0f, 10.0f, 25.0f, 55.0f, 30.0f, 40.0f, 25.0f, 6.0f, 1.0f, 28.0f, 64.0f, 50.0f, 66.0f, 100.0f, 20.0f, 55.0f, 50.0f }},   // 9 Slow Motion
    {{ 72.0f, 1.0f, 48.0f, 68.0f, 30.0f, 28.0f, 92.0f, 25.0f, 0.0f, 62.0f, 44.0f, 32.0f, 0.0f, 8.0f, 2.0f, 20.0f, 58.0f, 50.0f, 61.7f, 45.0f, 20.0f, 44.5f, 28.0f }},   // 10 Backspin
    {{ 72.0f, 3.0f, 40.0f, 88.0f, 38.0f, 55.0f, 28.0f, 25.0f, 95.0f, 85.0f, 76.0f, 88.0f, 82.0f, 15.0f, 0.0f, 52.0f, 78.0f, 82.0f, 61.7f, 100.0f, 74.0f, 44.5f, 50.0f }},   // 11 Sandblaster
    {{ 66.0f, 1.0f, 42.0f, 78.0f, 40.0f, 82.0f, 30.0f, 32.0f, 62.0f, 58.0f, 68.0f, 52.0f, 58.0f, 10.0f, 1.0f, 48.0f, 56.0f, 50.0f, 44.0f, 100.0f, 20.0f, 70.0f, 50.0f }},   // 12 Stammer
    {{ 75.0f, 1.0f, 45.0f, 100.0f, 50.0f, 20.0f, 0.0f, 92.0f, 0.0f, 100.0f, 44.0f, 0.0f, 0.0f, 1.0f, 0.0f, 12.0f, 50.0f, 35.0f, 61.7f, 100.0f, 22.0f, 44.5f, 50.0f }},   // 13 Strobe
    {{ 70.0f, 2.0f, 52.0f, 62.0f, 58.0f, 38.0f, 42.0f, 18.0f, 48.0f, 75.0f, 58.0f, 95.0f, 72.0f, 12.0f, 0.0f, 25.0f, 92.0f, 68.0f, 61.7f, 100.0f, 52.0f, 44.5f, 50.0f }},   // 14 Shrapnel
    {{ 70.0f, 2.0f, 62.0f, 55.0f, 92.0f, 62.0f, 78.0f, 35.0f, 40.0f, 72.0f, 55.0f, 68.0f, 30.0f, 14.0f, 2.0f, 34.0f, 62.0f, 50.0f, 61.7f, 68.0f, 20.0f, 44.5f, 72.0f }},   // 15 Derailed
    {{ 100.0f, 1.0f, 68.0f, 50.0f, 42.0f, 32.0f, 25.0f, 22.0f, 72.0f, 48.0f, 22.0f, 62.0f, 55.0f, 5.0f, 1.0f, 62.0f, 48.0f, 50.0f, 56.0f, 100.0f, 20.0f, 52.0f, 50.0f }},   // 16 Silt
    {{ 64.0f, 0.0f, 96.0f, 32.0f, 28.0f, 18.0f, 12.0f, 5.0f, 18.0f, 42.0f, 35.0f, 28.0f, 20.0f, 3.0f, 0.0f, 20.0f, 60.0f, 76.0f, 61.7f, 100.0f, 46.0f, 44.5f, 50.0f }},   // 17 Long Shadow
    {{ 74.0f, 3.0f, 30.0f, 80.0f, 70.0f, 58.0f, 65.0f, 48.0f, 38.0f, 90.0f, 50.0f, 82.0f, 35.0f, 9.0f, 2.0f, 30.0f, 74.0f, 50.0f, 61.7f, 32.0f, 20.0f, 44.5f, 88.0f }},   // 18 Splinters
    {{ 58.0f, 1.0f, 75.0f, 55.0f, 45.0f, 22.0f, 20.0f, 0.0f, 30.0f, 45.0f, 52.0f, 45.0f, 90.0f, 7.0f, 0.0f, 38.0f, 68.0f, 62.0f, 61.7f, 100.0f, 40.0f, 44.5f, 50.0f }},   // 19 Soft Focus
}};
// clang-format on
}
