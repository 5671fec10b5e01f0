#pragma once

#include "presets/EnginePresetStores.h"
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

// Where the HARMONIC drawer hangs: below its header's name box (y 43), at
// the box's left edge, kept 8 units inside the page on either side.
juce::Point<int> harmonicDrawerOrigin (int nameBoxX, int pageWidth);

// Lists, saves, renames and deletes through the engine's store (which checks
// every name and keeps every file inside its folder).
void bindStore (EngineDrawerConfig& config, EnginePresetStore& store);
}
