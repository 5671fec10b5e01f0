#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
// The three diagonal lines in the lower right corner. Draws only: the
// editor's own corner handling does the scaling, so it takes no clicks.
class ResizeGrip : public juce::Component
{
public:
    ResizeGrip();
    void paint (juce::Graphics& g) override;
    double phase = 0.0;   // copied from the editor's animation clock every tick
};

// The engine-coloured veil over the page rectangle while a page opens or closes.
class VeilOverlay : public juce::Component
{
public:
    VeilOverlay();
    void paint (juce::Graphics& g) override;
    // Where it paints every pixel opaquely (its parent's pixels): inside its
    // rounded outline, away from the arcs, while its first wash is opaque;
    // else nothing.
    juce::RectangleList<int> opaqueInterior() const;
    float alpha = 0.0f;
    juce::Colour colour { 0xffff6633 };
};


}
