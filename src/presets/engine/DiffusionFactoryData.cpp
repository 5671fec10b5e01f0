#include "presets/engine/EngineFactoryPresets.h"

// DIFFUSION factory presets: normalised parameter values (0..1) and the
// reverb mode as a DiffMode index (0 AMBIENT, 1 STORM, 2 SHATTER).
namespace lm
{
// clang-format off
const FactoryNames kDiffFactoryNames {
    "Default",
    "Wide Open",
    "Gated Slam",
    "Broken Glass",
    "Burnt Tail",
    "Stone Nave",
    "The Void",
    "Pump Room",
    "Cathedral",
    "Scorched",
    "Tin Foil",
    "Ghost Room",
    "Tight Room",
    "Snare Room",
    "Rising Tide",
    "Dark Chamber",
    "Canyon",
    "Rust Machine",
    "Bright Plate",
    "Stone Hall"
};

const FactoryNames kDiffFactoryCategories {
    "Rooms",
    "Rooms",
    "Motion",
    "Plate",
    "Motion",
    "Rooms",
    "Motion",
    "Motion",
    "Rooms",
    "Motion",
    "Plate",
    "Plate",
    "Rooms",
    "Rooms",
    "Echo",
    "Rooms",
    "Echo",
    "Echo",
    "Plate",
    "Rooms"
};

const DrawerTabs kDiffDrawerTabs { "All", "Rooms", "Plate", "Echo", "Motion", "User", "Favorite" };

const std::array<DiffFactoryValues, kNumFactoryPresets> kDiffFactoryValues {{
//  shape  size   decay  damp   mix    pre    mode hold    release drive surge  sense  dark   field rain  lofi
    { 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 2, 0.205f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 0 Default
    { 0.74f, 1.0f, 0.92f, 0.14f, 0.8f, 0.24f, 0, 0.2f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 1 Wide Open
    { 0.68f, 0.78f, 0.72f, 0.2f, 0.78f, 0.06f, 1, 0.72f, 0.2f, 0.4f, 0.85f, 0.72f, 0.18f, 1.0f, 0.0f, 0.0f },   // 2 Gated Slam
    { 0.9f, 0.55f, 0.62f, 0.0f, 0.68f, 0.1f, 2, 0.72f, 0.55f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 3 Broken Glass
    { 0.86f, 0.7f, 0.8f, 0.3f, 0.5f, 0.12f, 2, 0.6f, 0.62f, 0.4f, 0.45f, 0.62f, 0.45f, 1.0f, 0.0f, 0.0f },   // 4 Burnt Tail
    { 0.82f, 0.94f, 0.9f, 0.22f, 0.72f, 0.42f, 0, 0.2f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 5 Stone Nave
    { 0.88f, 1.0f, 0.96f, 0.5f, 0.85f, 0.4f, 2, 0.95f, 0.92f, 0.55f, 0.55f, 0.68f, 0.5f, 1.0f, 0.0f, 0.0f },   // 6 The Void
    { 0.6f, 0.66f, 0.74f, 0.3f, 0.72f, 0.2f, 1, 0.65f, 0.28f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 7 Pump Room
    { 0.88f, 1.0f, 0.98f, 0.16f, 0.78f, 0.55f, 0, 0.2f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 8 Cathedral
    { 0.72f, 0.62f, 0.66f, 0.28f, 0.8f, 0.04f, 1, 0.7f, 0.18f, 0.85f, 0.8f, 0.75f, 0.38f, 1.0f, 0.0f, 0.0f },   // 9 Scorched
    { 0.95f, 0.24f, 0.42f, 0.05f, 0.6f, 0.0f, 2, 0.35f, 0.72f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 10 Tin Foil
    { 0.8f, 0.78f, 0.84f, 0.42f, 0.52f, 0.36f, 2, 0.2f, 0.58f, 0.0f, 0.0f, 0.5f, 0.35f, 1.0f, 0.0f, 0.0f },   // 11 Ghost Room
    { 1.0f, 0.0f, 0.28f, 0.3f, 1.0f, 0.02f, 0, 0.2f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 12 Tight Room
    { 0.58f, 0.48f, 0.42f, 0.32f, 0.76f, 0.0f, 0, 0.2f, 0.2f, 0.45f, 0.95f, 0.8f, 0.22f, 1.0f, 0.0f, 0.0f },   // 13 Snare Room
    { 0.72f, 0.95f, 0.92f, 0.28f, 0.72f, 0.32f, 1, 0.68f, 0.8f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 14 Rising Tide
    { 0.78f, 0.92f, 0.88f, 0.52f, 0.74f, 0.18f, 1, 0.55f, 0.35f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 15 Dark Chamber
    { 0.55f, 0.92f, 0.86f, 0.16f, 0.7f, 0.5f, 0, 0.2f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 16 Canyon
    { 0.68f, 0.58f, 0.76f, 0.6f, 0.72f, 0.08f, 2, 0.75f, 0.58f, 0.62f, 0.35f, 0.58f, 0.7f, 1.0f, 0.0f, 0.0f },   // 17 Rust Machine
    { 1.0f, 0.44f, 0.52f, 0.1f, 0.62f, 0.0f, 0, 0.2f, 0.2f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f },   // 18 Bright Plate
    { 0.8f, 0.98f, 0.94f, 0.34f, 0.78f, 0.3f, 0, 0.2f, 0.2f, 0.5f, 0.3f, 0.6f, 0.35f, 1.0f, 0.0f, 0.0f },   // 19 Stone Hall
}};
// clang-format on
}
