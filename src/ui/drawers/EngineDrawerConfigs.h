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

// Lists, saves, renames and deletes through the engine's store (which checks
// every name and keeps every file inside its folder).
void bindStore (EngineDrawerConfig& config, EnginePresetStore& store);
}
