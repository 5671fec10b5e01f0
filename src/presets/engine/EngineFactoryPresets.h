#pragma once

#include <juce_core/juce_core.h>

#include "core/EngineTypes.h"

#include <array>
#include <cstdint>

// The factory presets of the six engine banks: names, drawer categories and
// values, each bank's tables in one data file. Factory presets are not files;
// their values are real parameter values (normalised for DIFFUSION).
namespace lm
{
constexpr int kNumFactoryPresets = 20;
constexpr int kNumDrawerTabs = 7;

using FactoryNames = std::array<const char*, kNumFactoryPresets>;
using DrawerTabs = std::array<const char*, kNumDrawerTabs>;

//==============================================================================
// DELAY (DelayFactoryData.cpp)
struct DelayFactoryPreset
{
    int32_t delayMode;        // 0 DIGITAL, 1 ANALOG, 2 TAPE, 3 REVERSE
    uint8_t syncMode;         // 1 tempo sync on
    int32_t noteDivision;     // index into the note divisions
    float delayTime;          // ms
    float feedback, mix, saturation, ducking;
    uint8_t pingPong;
    int32_t driftMode;
    float driftRange, driftRate, driftGravity, driftStep1, driftPilot;
    const float* eqTable;     // 42 floats (six bands of seven); null means kFlatEq
    const int32_t* chainTable; // six stage kinds; null means the default chain order
};

extern const std::array<DelayFactoryPreset, kNumFactoryPresets> kDelayFactoryPresets;
extern const FactoryNames kDelayFactoryNames;
extern const FactoryNames kDelayFactoryCategories;
extern const DrawerTabs kDelayDrawerTabs;
extern const EqBandArray kFlatEq;

//==============================================================================
// TEXTURE (TextureFactoryData.cpp)
constexpr int kTextureFactoryColumns = 12;
extern const std::array<const char*, kTextureFactoryColumns> kTextureFactoryColumnIds;
extern const std::array<std::array<float, kTextureFactoryColumns>, kNumFactoryPresets> kTextureFactoryValues;
extern const FactoryNames kTextureFactoryNames;
extern const FactoryNames kTextureFactoryCategories;   // "" lists a row only under All and Favorite
extern const DrawerTabs kTextureDrawerTabs;

//==============================================================================
// HARMONIC (HarmonicFactoryData.cpp)
constexpr int kHarmonicFactoryColumns = 19;
extern const std::array<const char*, kHarmonicFactoryColumns> kHarmonicFactoryColumnIds;   // storage order
extern const std::array<const char*, kHarmonicFactoryColumns> kHarmonicFactoryApplyOrder;  // setting order
extern const std::array<std::array<float, kHarmonicFactoryColumns>, kNumFactoryPresets> kHarmonicFactoryValues;
extern const FactoryNames kHarmonicFactoryNames;
extern const FactoryNames kHarmonicFactoryCategories;
extern const DrawerTabs kHarmonicDrawerTabs;

//==============================================================================
// MOOD and CHOP (MoodChopFactoryData.cpp)
constexpr int kMoodFactoryColumns = 19;
constexpr int kChopFactoryColumns = 23;
constexpr int kChopSeedColumn = 13;   // `chopUserSeed`: the processor's pattern seed, not a parameter
extern const std::array<const char*, kMoodFactoryColumns> kMoodFactoryColumnIds;
extern const std::array<std::array<float, kMoodFactoryColumns>, kNumFactoryPresets> kMoodFactoryValues;
extern const std::array<const char*, kChopFactoryColumns> kChopFactoryColumnIds;
extern const std::array<std::array<float, kChopFactoryColumns>, kNumFactoryPresets> kChopFactoryValues;
extern const FactoryNames kMoodFactoryNames;
extern const FactoryNames kMoodFactoryCategories;
extern const FactoryNames kChopFactoryNames;
extern const FactoryNames kChopFactoryCategories;
extern const DrawerTabs kMoodChopDrawerTabs;

//==============================================================================
// DIFFUSION (DiffusionFactoryData.cpp): normalised values, `mode` a DiffMode index.
struct DiffFactoryValues
{
    float shape, size, decay, damp, mix, pre;
    int32_t mode;
    float hold, release, drive, surge, sense, dark, field, rain, lofi;
};

extern const std::array<DiffFactoryValues, kNumFactoryPresets> kDiffFactoryValues;
extern const FactoryNames kDiffFactoryNames;
extern const FactoryNames kDiffFactoryCategories;
extern const DrawerTabs kDiffDrawerTabs;

//==============================================================================
// Look-ups shared by the drawers (EngineFactoryLists.cpp).

// The category of a factory name of one bank ("" for any other name).
juce::String factoryCategoryOf (const FactoryNames& names, const FactoryNames& categories, const juce::String& name);

// The MOOD/CHOP drawer's one look-up for both banks.
juce::String moodChopCategoryOf (const juce::String& name);

juce::StringArray toStringArray (const FactoryNames& names);

// The list entries a drawer tab shows: factory entries 0..19 then user entries
// 20.. in order. "All" lists everything; "User" the user entries; "Favorite"
// every named entry starred under `favTag`; any other tab the factory entries
// of that category.
juce::Array<int> filterDrawerEntries (const juce::String& tab, const char* favTag, const FactoryNames& names,
                                      const FactoryNames& categories, const juce::StringArray& userNames);
}
