#pragma once

#include <juce_graphics/juce_graphics.h>

// The preset browser's category pictures: one abstract picture per factory
// category and one for user and pack presets, drawn in the product's palette.
namespace lmart
{
    constexpr int kWidth = 1200;
    constexpr int kHeight = 678;

    // Resource names: the picture of "Tape Echo" is Tape_Echo_png.
    juce::StringArray pictureNames();   // "Echo", "Tape Echo", ..., "Bass", "User"

    // Draws the picture of one name; an unknown name gives a null image.
    juce::Image drawPicture (const juce::String& name);
}
