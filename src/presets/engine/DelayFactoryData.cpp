#include "presets/engine/EngineFactoryPresets.h"

// DELAY factory presets: parameter values, feedback-EQ bands and chain orders.
// Each band: frequency (Hz), gain (dB), Q, EqBandType (0 BELL, 1 LO-SH,
// 2 HI-SH, 3 LO-CUT, 4 HI-CUT, 5 NOTCH), two further values, enabled.
// Chain entries are DelayStageKinds (0 saturation, 1 and 4 unlabelled,
// 2 feedback EQ, 3 ducking, 5 pitch bend).
namespace lm
{
// clang-format off
const EqBandArray kFlatEq {{
    70.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    200.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    550.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
}};

namespace
{
using EqTable = EqBandArray;

const EqTable EQ_RADIO {{
    420.0f, 0.0f, 8.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    900.0f, -14.0f, 6.0f, 5.0f, 0.0f, 0.0f, 1.0f,   // NOTCH
    1800.0f, 7.0f, 2.2f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    2600.0f, -12.0f, 7.0f, 5.0f, 0.0f, 0.0f, 1.0f,   // NOTCH
    4200.0f, 0.0f, 8.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_TAPE {{
    150.0f, 0.0f, 4.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    450.0f, 2.0f, 0.9f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    6200.0f, 0.0f, 6.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    3000.0f, -3.0f, 1.2f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_WARM {{
    90.0f, 0.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    5200.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    260.0f, 2.0f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_SUB {{
    1250.0f, 0.0f, 12.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    110.0f, 5.0f, 0.9f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    700.0f, -6.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_WASH {{
    130.0f, 0.0f, 4.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    6800.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    2400.0f, -4.0f, 1.1f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_RESONANT {{
    220.0f, 9.0f, 7.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    440.0f, 8.0f, 8.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    660.0f, 7.0f, 8.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    5000.0f, 0.0f, 3.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    80.0f, 0.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_THROW {{
    180.0f, 0.0f, 6.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    5200.0f, 0.0f, 5.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    900.0f, -5.0f, 1.1f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    320.0f, 3.0f, 0.9f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_HALO {{
    900.0f, 0.0f, 12.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    3400.0f, 7.0f, 1.8f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    7200.0f, 5.0f, 1.4f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    12000.0f, 3.0f, 0.9f, 2.0f, 0.0f, 0.0f, 1.0f,   // HI-SH
    1600.0f, -4.0f, 1.2f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_GLASS16 {{
    135.7502f, -4.4978f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    9000.0f, 4.0f, 0.9f, 2.0f, 0.0f, 0.0f, 1.0f,   // HI-SH
    800.0f, -3.0f, 1.2f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_GLIDEFALL {{
    138.9745f, -12.999f, 4.0f, 1.0f, 0.0f, 0.0f, 1.0f,   // LO-SH
    450.0f, 2.0f, 0.9f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    6200.0f, 0.0f, 6.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    3000.0f, -3.0f, 1.2f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_INFWASH {{
    130.0f, 0.0f, 4.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    20000.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    2400.0f, -4.0f, 1.1f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_RISE {{
    70.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    9000.0f, 4.0f, 0.9f, 2.0f, 0.0f, 0.0f, 1.0f,   // HI-SH
    409.1612f, -7.1361f, 1.2f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    3383.945f, 4.5897f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_TELEPHONE {{
    581.8563f, 0.0f, 12.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    1150.0f, 6.0f, 1.1f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    2100.0f, 4.0f, 1.6f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    2900.0f, 0.0f, 12.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_WARBLE {{
    90.0f, 0.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    5200.0f, 0.0f, 4.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    260.0f, 2.0f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};
const EqTable EQ_BLOOM {{
    8500.0f, 0.0f, 3.0f, 4.0f, 0.0f, 0.0f, 1.0f,   // HI-CUT
    180.0f, 0.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f,   // LO-CUT
    600.0f, 3.0f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f,   // BELL
    1500.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    4000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
    11000.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,   // BELL
}};

// EQ_WARBLE holds the same values as EQ_WARM; both tables exist.

const std::array<int32_t, kNumDelayStages> CH_RISE { 5, 2, 3, 0, 1, 4 };
const std::array<int32_t, kNumDelayStages> CH_TELEPHONE { 5, 0, 2, 3, 1, 4 };
}

const FactoryNames kDelayFactoryNames {
    "Default", "Slapback", "Glass Sixteenth", "Gate Throw", "Reverse Slice", "Sixteenth Rise", "Analog Warmth",
    "Tape Head", "Telephone", "Broken Radio", "Reverse Bloom", "Total Reverse", "Halo", "Glide Fall", "Bend Dive",
    "Warble", "Whole Note Dive", "Infinite Wash", "Sub Chamber", "Resonant Chamber"
};

const FactoryNames kDelayFactoryCategories {
    "Clean", "Clean", "Clean",
    "Rhythmic", "Rhythmic", "Rhythmic",
    "Vintage", "Vintage", "Vintage", "Vintage",
    "Ambient", "Ambient", "Ambient",
    "Vintage", "Vintage", "Vintage", "Vintage",
    "Rhythmic", "Rhythmic", "Rhythmic"
};

const DrawerTabs kDelayDrawerTabs { "All", "Clean", "Ambient", "Rhythmic", "Vintage", "User", "Favorite" };

const std::array<DelayFactoryPreset, kNumFactoryPresets> kDelayFactoryPresets {{
//  mode sync div time     fb     mix    sat    duck   ping drift range  rate   grav   step1  pilot  eq, chain
    { 0, 1, 5, 350.0f, 40.0f, 50.0f, 0.0f, 0.0f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, nullptr, nullptr },   // 0 Default
    { 1, 0, 5, 68.0f, 10.0f, 32.0f, 24.0f, 0.0f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_WARM.data(), nullptr },   // 1 Slapback
    { 3, 1, 11, 125.0f, 58.0f, 80.0f, 30.0f, 0.0f, 0, 1, 50.0f, 25.0f, 16.0f, 40.8f, 50.0f, EQ_GLASS16.data(), nullptr },   // 2 Glass Sixteenth
    { 0, 1, 7, 375.0f, 58.0f, 76.0f, 0.0f, 82.0f, 1, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_THROW.data(), nullptr },   // 3 Gate Throw
    { 3, 1, 8, 250.0f, 81.5f, 74.7f, 0.0f, 0.0f, 0, 1, 50.0f, 25.0f, 11.8f, 50.5f, 50.0f, kFlatEq.data(), nullptr },   // 4 Reverse Slice
    { 1, 1, 12, 83.0f, 70.5f, 67.3f, 15.0f, 0.0f, 0, 1, 100.0f, 25.0f, 0.0f, 38.9f, 85.0f, EQ_RISE.data(), CH_RISE.data() },   // 5 Sixteenth Rise
    { 1, 1, 5, 500.0f, 54.0f, 48.0f, 38.0f, 0.0f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_WARM.data(), nullptr },   // 6 Analog Warmth
    { 2, 1, 4, 750.0f, 58.0f, 52.0f, 30.0f, 0.0f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_TAPE.data(), nullptr },   // 7 Tape Head
    { 0, 1, 10, 188.0f, 70.0f, 80.7f, 32.0f, 0.0f, 0, 1, 50.0f, 25.0f, 58.0f, 58.2f, 50.0f, EQ_TELEPHONE.data(), CH_TELEPHONE.data() },   // 8 Telephone
    { 1, 1, 7, 375.0f, 64.0f, 68.0f, 26.0f, 0.0f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_RADIO.data(), nullptr },   // 9 Broken Radio
    { 3, 1, 2, 1000.0f, 60.0f, 72.0f, 0.0f, 0.0f, 0, 1, 50.0f, 25.0f, 76.0f, 61.4f, 50.0f, EQ_BLOOM.data(), nullptr },   // 10 Reverse Bloom
    { 3, 1, 3, 667.0f, 66.0f, 100.0f, 0.0f, 0.0f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_BLOOM.data(), nullptr },   // 11 Total Reverse
    { 0, 1, 9, 167.0f, 80.0f, 68.0f, 0.0f, 0.0f, 0, 1, 18.0f, 10.0f, 40.0f, 45.0f, 50.0f, EQ_HALO.data(), nullptr },   // 12 Halo
    { 2, 1, 4, 750.0f, 60.0f, 62.0f, 12.0f, 0.0f, 0, 1, 70.0f, 22.0f, 30.0f, 72.0f, 48.0f, EQ_GLIDEFALL.data(), nullptr },   // 13 Glide Fall
    { 2, 1, 5, 1000.0f, 56.0f, 66.0f, 0.0f, 48.5f, 1, 1, 78.0f, 18.0f, 60.0f, 70.0f, 50.0f, EQ_TAPE.data(), nullptr },   // 14 Bend Dive
    { 1, 1, 8, 250.0f, 52.0f, 50.0f, 44.0f, 54.0f, 0, 1, 32.0f, 68.0f, 38.0f, 58.0f, 45.0f, EQ_WARBLE.data(), nullptr },   // 15 Warble
    { 2, 1, 0, 2000.0f, 64.0f, 85.0f, 10.0f, 0.0f, 0, 1, 92.0f, 10.0f, 55.0f, 85.0f, 50.0f, EQ_WASH.data(), nullptr },   // 16 Whole Note Dive
    { 0, 1, 2, 1000.0f, 88.0f, 71.5f, 0.0f, 45.5f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_INFWASH.data(), nullptr },   // 17 Infinite Wash
    { 1, 1, 4, 750.0f, 64.0f, 58.0f, 18.0f, 0.0f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_SUB.data(), nullptr },   // 18 Sub Chamber
    { 1, 1, 1, 1500.0f, 74.0f, 68.0f, 10.0f, 0.0f, 0, 0, 50.0f, 25.0f, 76.0f, 100.0f, 50.0f, EQ_RESONANT.data(), nullptr },   // 19 Resonant Chamber
}};
// clang-format on
}
