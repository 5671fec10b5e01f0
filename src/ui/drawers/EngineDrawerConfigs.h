#pragma once

#include "presets/EnginePresetStores.h"
#include "presets/engine/DiffusionPresetBank.h"
#include "ui/drawers/EnginePresetDrawer.h"

// The members of the drawer family, each its configuration: identity, look
// and behaviour. The host adds the store (bindStore) and its apply functions.
namespace lm
{
EngineDrawerConfig textureDrawerConfig();
EngineDrawerConfig delayDrawerConfig();
EngineDrawerConfig harmonicDrawerConfig();
// MOOD or CHOP, by the bank the page shows.
EngineDrawerConfig moodChopDrawerConfig (bool chop);

// DIFFUSION: the page's 64-slot bank. Its colours follow the page's mode
// (diffusionDrawerColours with the page's eased accent).
EngineDrawerConfig diffusionDrawerConfig();
void diffusionDrawerColours (EngineDrawerConfig& config, juce::Colour accent);

// Where the DIFFUSION drawer hangs: below the preset bar, at its left edge,
// moved left to keep 30 units inside the page, never left of 8.
juce::Point<int> diffusionDrawerOrigin (juce::Rectangle<float> presetBar, int pageWidth);

// Lists, loads, saves, renames and deletes through the DIFFUSION bank. The
// drawer's entries are 0..19 factory and 20 + k for the k-th filled slot; the
// bank's own combined index is 20 + slot number.
void bindDiffusionBank (EngineDrawerConfig& config, DiffusionPresetBank& bank);
int diffusionEntryOf (const DiffusionPresetBank& bank, int combined);   // -1 when not listed
int diffusionCombinedOf (const DiffusionPresetBank& bank, int entry);   // -1 outside the list

// Where the HARMONIC drawer hangs: below its header's name box (y 43), at
// the box's left edge, kept 8 units inside the page on either side.
juce::Point<int> harmonicDrawerOrigin (int nameBoxX, int pageWidth);

// Lists, saves, renames and deletes through the engine's store (which checks
// every name and keeps every file inside its folder).
void bindStore (EngineDrawerConfig& config, EnginePresetStore& store);
}
