/*
 * Holds the lookup tables that tie the page's controls to parameters, labels, colours and note
 * patterns, plus one helper that turns a raw value into a usable table index. Param is the hub:
 * its values index the context's parameters and kParamIds, and the first thirteen of them double
 * as gesture lane numbers. Slider rows, knobs and drag targets then refer to parameters or rows by
 * number, so tables that describe the same thing have to stay in step with each other. The tables
 * are compile-time constants and hold no state.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The HARMONIC page's constant tables: parameter identifiers, names, colours
// and help texts, in one place.
namespace lm::harm
{
// Every parameter the page reads or writes, by position in the context.
enum Param : int
{
    // The order is shared with kParamIds and, for these first thirteen, with kHarmGestureIds.
    // Moving or inserting an entry means making the same change in the string tables.
    pDensity, pMovement, pAmount, pDecay, pShimmer, pMix, pTexTone, pTone,            // gesture lanes 0..7
    pVowelPos, pVowelDepth, pVowelMix, pMotionRate, pMotionSpin,                       // gesture lanes 8..12
    pVowelMotion, pMotionWidth, pMotionHeight, pMotionAngle, pKey, pScale, pTexture,
    pTexVolume, pBypass,
    kNumParams
};

// Indexed by Param. A string left out here would still compile and leave a null pointer in the
// last place, because the array's size comes from kNumParams and not from the list.
inline constexpr std::array<const char*, kNumParams> kParamIds {
    "harmDensity", "harmMovement", "harmAmount", "harmDecay", "harmShimmer", "harmMix", "harmTexTone", "harmTone",
    "harmVowelPos", "harmVowelDepth", "harmVowelMix", "harmVowelMotionRate", "harmVowelMotionSpin",
    "harmVowelMotion", "harmVowelMotionWidth", "harmVowelMotionHeight", "harmVowelMotionAngle", "harmKey",
    "harmScale", "harmTexture", "harmTexVolume", "bypassHarmonic"
};

// RANDOM, RESET and the gesture recorder touch these, in lane order; the lane
// of a parameter is its position here (equal to its Param value).
constexpr int kNumGestureLanes = 13;
inline constexpr std::array<const char*, kNumGestureLanes> kHarmGestureIds {
    "harmDensity", "harmMovement", "harmAmount", "harmDecay", "harmShimmer", "harmMix", "harmTexTone", "harmTone",
    "harmVowelPos", "harmVowelDepth", "harmVowelMix", "harmVowelMotionRate", "harmVowelMotionSpin"
};

// The slider column, top to bottom.
struct SliderRow
{
    const char* title;
    Param param;
    // Repeats the number of param, and is not the row's own index: the top row, AMOUNT, is lane 2,
    // while THICKEN in the fourth row is lane 0.
    int lane;
    juce::uint32 colour;
    const char* help;
};
// Titles differ from the identifiers in places: THICKEN drives pDensity, DISTANCE drives pTexTone
// and GLIDE drives pTone.
inline constexpr std::array<SliderRow, 8> kSliderRows { {
    { "AMOUNT", pAmount, 2, 0xffffa046, "How much harmonic layer you get. Start here - at zero the engine makes no sound at all." },
    { "DECAY", pDecay, 3, 0xffffd246, "How long each resonated note sustains after the input stops. Turn this up to hear the harmony." },
    { "SHIMMER", pShimmer, 4, 0xff46ff82, "Adds an octave-up sparkle layer on top of the resonators." },
    { "THICKEN", pDensity, 0, 0xff46ffff, "Thickens the layer with a detuned copy spread across the stereo field." },
    { "MOVEMENT", pMovement, 1, 0xff4678ff, "Slow drift across the resonators, so the pitched layer breathes instead of sitting still." },
    { "DISTANCE", pTexTone, 6, 0xff8c64ff, "Places the pitched layer near or far - close is clear and present, far goes dark and wobbly." },
    { "GLIDE", pTone, 7, 0xffff46e6, "How quickly notes slide between pitches when the key or scale changes." },
    { "MIX", pMix, 5, 0xffff465a, "Dry/wet balance for the whole Harmonic engine." },
} };

inline constexpr std::array<const char*, 12> kHarmNoteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
inline constexpr std::array<const char*, 5> lmScaleNames { "MAJOR", "MINOR", "HARMONIC", "PENTATONIC", "CHROMATIC" };
// Each column is a distance in semitones above the key, not a fixed note. With key D (2) and
// MAJOR, F# (6) reads column (6 - 2 + 12) % 12 = 4, which is 1, so it belongs to the scale.
inline constexpr std::array<std::array<int, 12>, 5> lmScalePatterns { {
    { 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1 },
    { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0 },
    { 1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1 },
    { 1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0 },
    { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 },
} };
inline constexpr std::array<int, 7> kHarmWhiteKeys { 0, 2, 4, 5, 7, 9, 11 };
inline constexpr std::array<int, 5> kHarmBlackKeys { 1, 3, 6, 8, 10 };
inline constexpr std::array<int, 5> lmBlackOff { 1, 2, 4, 5, 6 };
// Seven hues that start again at index 7, so C and G share a colour, as do C# and G#.
inline constexpr std::array<juce::uint32, 12> kHarmPitchColours {
    0xffff465a, 0xffc882ff, 0xff46ff82, 0xffffd246, 0xff4678ff, 0xffff46e6, 0xff46ffff,
    0xffff465a, 0xffc882ff, 0xff46ff82, 0xffffd246, 0xff4678ff
};
// One colour for each letter of "Harmonic"; "Engine" uses the first six. A longer title word would
// read past the end.
inline constexpr std::array<juce::uint32, 8> kHarmTitleColours {
    0xffff465a, 0xff46ff82, 0xff4678ff, 0xffff46e6, 0xff46ffff, 0xffffd246, 0xffc878ff, 0xffffb464
};
inline constexpr std::array<const char*, 3> kButtonLabels { "RANDOM", "RESET", "GESTURE" };
inline constexpr std::array<juce::uint32, 3> kHarmButtonColours { 0xffff465a, 0xff46ffff, 0xff46ff82 };

inline constexpr std::array<const char*, 9> texNm9 { "OFF", "SOLAR WIND", "DEAD SIGNAL", "CAVERN", "HAILING",
                                                     "FALLOUT", "RAIN", "THUNDER", "ARTIFACT" };
// Has eight entries against the nine of texNm9, which begins with OFF, so index 8 is valid for the
// names but not here.
inline constexpr std::array<juce::uint32, 8> texCols { 0xff46ffff, 0xffff46e6, 0xffc878ff, 0xffffd246,
                                                       0xff46ff82, 0xff4678ff, 0xffffb464, 0xff78c8ff };
inline constexpr std::array<const char*, 5> motNames { "OFF", "CIRCLE", "SWEEP", "FIGURE 8", "RANDOM" };
inline constexpr std::array<juce::uint32, 5> vowelCols { 0xffff465a, 0xff46ff82, 0xff4678ff, 0xffff46e6, 0xff46ffff };
inline constexpr std::array<const char*, 5> vowelNames { "AH", "EE", "OH", "OO", "UH" };
inline constexpr std::array<juce::uint32, 7> rpal { 0xffff465a, 0xff46ff82, 0xff4678ff, 0xffff46e6,
                                                    0xff46ffff, 0xffffd246, 0xffc878ff };
inline constexpr std::array<int, 7> kHarmOrbPitchClasses { 0, 3, 5, 7, 8, 10, 2 };

// The knobs of the motion row and the texture volume, in hover-code order.
inline constexpr std::array<Param, 4> kKnobParams { pMotionRate, pMotionSpin, pVowelMix, pTexVolume };

// Drag targets.
enum DragTarget : int
{
    // The numbers start at 20 because paintSliders reads drag targets 0 to 7 as slider rows.
    dragVowelPad = 20, dragTexVolume = 21, dragVowelMix = 22, dragMotionRate = 23,
    dragWidthHandle = 26, dragHeightHandle = 27, dragAngleHandle = 28, dragMotionSpin = 29
};

// Clamps a host-state value to a table's index range (values come from the
// host and may lie anywhere).
inline int clampIndex (float raw, int size) noexcept
{
    // NaN is the one value that differs from itself. It is caught first because converting it to
    // int is undefined.
    if (! (raw == raw))
        return 0;
    // The cast drops the fraction before the limit applies: with size 5, 2.9 gives 2, -3 gives 0
    // and 7 gives 4.
    return juce::jlimit (0, size - 1, (int) raw);
}
}
