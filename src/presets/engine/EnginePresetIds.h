#pragma once

#include <array>

// The parameter identifiers each engine preset file stores after `presetName`,
// in file order.
namespace lm
{
extern const std::array<const char*, 12> kTexturePresetIds;
extern const std::array<const char*, 15> kDelayPresetIds;
extern const std::array<const char*, 19> kHarmonicPresetIds;
extern const std::array<const char*, 20> kMoodPresetIds;
extern const std::array<const char*, 23> kChopPresetIds;
}
