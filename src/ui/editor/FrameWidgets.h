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
    float alpha = 0.0f;
    juce::Colour colour { 0xffff6633 };
};

// MIX and OUTPUT at the top right. Its drawing and dragging come with the strip itself.
class MasterStrip : public juce::Component
{
public:
    double phase = 0.0;
    std::function<void (const juce::String&, const juce::String&)> onHoverTip;
};

// The grey cover with "<ENGINE> OFF" over a switched-off engine's page.
class EngineOffOverlay : public juce::Component
{
public:
    int engine = -1;
    float opacity = 0.0f;
    std::function<void()> onClick;
};

}
