#pragma once

#include "dsp/common/EngineSizes.h"

#include <array>
#include <cstddef>

// Constant tables of the HARMONIC engine and the key detector. The Harmonic
// page reads the scale tables too, so it builds masks exactly as the engine.
namespace lm
{
constexpr int kNumHarmScales = 5;   // HarmScale: MAJOR, MINOR, HARMONIC, PENTATONIC, CHROMATIC
constexpr int kNumHarmKeys = 12;    // HarmKey: C .. B

inline constexpr std::array<int, kNumHarmScales> scaleNoteCounts { 7, 7, 7, 5, 12 };

// Semitones above the key; the cells after a scale's last note hold -1.
inline constexpr std::array<std::array<int, 12>, kNumHarmScales> scaleIntervals { {
    { 0, 2, 4, 5, 7, 9, 11, -1, -1, -1, -1, -1 },   // MAJOR
    { 0, 2, 3, 5, 7, 8, 10, -1, -1, -1, -1, -1 },   // MINOR
    { 0, 2, 3, 5, 7, 8, 11, -1, -1, -1, -1, -1 },   // HARMONIC
    { 0, 2, 4, 7, 9, -1, -1, -1, -1, -1, -1, -1 },  // PENTATONIC
    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },       // CHROMATIC
} };

// The pitch classes of a key and scale: (interval + key) mod 12 for each of the
// scale's notes. A scale outside 0..4 counts as row 0; the key is taken mod 12.
inline std::array<bool, kNumPitchClasses> buildHarmNoteMask (int key, int scale) noexcept
{
    std::array<bool, kNumPitchClasses> mask {};
    const int s = scale >= 0 && scale < kNumHarmScales ? scale : 0;
    const int k = ((key % 12) + 12) % 12;
    for (int i = 0; i < scaleNoteCounts[(size_t) s]; ++i)
        if (const int iv = scaleIntervals[(size_t) s][(size_t) i]; iv >= 0)
            mask[(size_t) ((iv + k) % 12)] = true;
    return mask;
}

// Formant tables, one column per vowel: AH, EE, OH, OO, UH. The first formant's
// gain is 1 and the third formant's Q is 8 for every vowel.
struct HarmFormantTables
{
    std::array<float, 5> fmtF1, fmtF2, fmtF3, fmtQ1, fmtQ2, fmtG2, fmtG3;
};

inline constexpr HarmFormantTables kHarmFormants {
    { 800.0f, 270.0f, 500.0f, 300.0f, 640.0f },       // fmtF1 (Hz)
    { 1150.0f, 2300.0f, 850.0f, 870.0f, 1200.0f },    // fmtF2 (Hz)
    { 2800.0f, 3000.0f, 2800.0f, 2250.0f, 2400.0f },  // fmtF3 (Hz)
    { 10.0f, 12.0f, 10.0f, 12.0f, 10.0f },            // fmtQ1
    { 12.0f, 14.0f, 12.0f, 14.0f, 12.0f },            // fmtQ2
    { 0.6f, 0.4f, 0.5f, 0.4f, 0.5f },                 // fmtG2
    { 0.2f, 0.15f, 0.15f, 0.1f, 0.18f },              // fmtG3
};

// Key profiles for the key detector (index 0 = the tonic), with their means and
// the population standard deviations of the centred profiles.
inline constexpr std::array<double, 12> kKeyProfileMajor { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09,
                                                           2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
inline constexpr std::array<double, 12> kKeyProfileMinor { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53,
                                                           2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };
inline constexpr double kKeyProfileMajorMean = 3.4825;
inline constexpr double kKeyProfileMinorMean = 3.7091667;
inline constexpr double kKeyProfileMajorDeviation = 1.263138452427128;
inline constexpr double kKeyProfileMinorDeviation = 1.1549564085088042;
}
