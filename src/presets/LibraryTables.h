#pragma once

#include <array>

// Fixed folder and file tables of the whole-plugin preset library.
namespace lm
{
    constexpr const char* kFactoryFolder = "Lark Moor Presets";
    constexpr const char* kUserFolder = "User Presets";

    constexpr std::array<const char*, 9> kEffectCategories { "Echo", "Tape Echo", "Reverb", "Ambient", "Modulation",
                                                             "Pitch", "Harmonizer", "Drive", "Rhythmic" };
    constexpr std::array<const char*, 6> kInstrumentCategories { "Guitar", "Vocals", "Drums", "Synths", "Keys", "Bass" };

    // Engine preset folders beside the library; never packs.
    constexpr std::array<const char*, 6> kEngineFolders { "Delay", "Diffusion", "Texture", "Harmonic", "Mood", "Chop" };

    // First-generation factory presets, relative to the factory folder.
    extern const std::array<const char*, 114> kLegacyBank;

    // Retired category folders, removed when empty.
    constexpr std::array<const char*, 5> kLegacyFolders { "Doubler", "Phaser", "Pitch Bend", "Saturation", "Harmonic Delay" };

    // Parameters a preset load keeps for each locked DELAY group.
    constexpr int kNumDelayLockGroups = 13;
    extern const std::array<std::array<const char*, 8>, kNumDelayLockGroups> kDelayLockGroups;
}
