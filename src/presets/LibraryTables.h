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

    // The DELAY page's lock tiles: the parameters each group keeps while its
    // tile is locked. A whole-plugin preset load keeps every locked group; a
    // DELAY factory preset sets the pitch-bend group's parameters even when
    // that group is locked.
    constexpr int kNumDelayLockGroups = 13;
    constexpr int kDelayPitchBendLockGroup = 9;
    extern const std::array<std::array<const char*, 8>, kNumDelayLockGroups> kDelayLockGroups;

    // The lock group that holds a parameter, or -1 when none does.
    int delayLockGroupOf (const char* id) noexcept;
}
