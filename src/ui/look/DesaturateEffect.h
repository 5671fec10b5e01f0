#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// Draws a component (with its children) with every colour at saturation 0 and
// its alpha kept: each pixel takes the grey of its brightest channel, which is
// what juce::Colour::withSaturation (0) gives for a single colour. Set as a
// component effect while the whole plug-in is bypassed.
class DesaturateEffect final : public juce::ImageEffectFilter
{
public:
    void applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;

    // The pixel rule on its own, for an image painted elsewhere.
    static void desaturate (juce::Image& image);
};
}
