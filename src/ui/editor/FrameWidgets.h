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

// The hint bar at the bottom left. Its routing and fade come with the tip bar itself.
class TipBar : public juce::Component
{
public:
    TipBar();
    juce::String title { "LARK MOOR" }, body { "Hover any control for info." }, hint;
    float alpha = 1.0f;
    std::function<void()> onFade;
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

// The in-editor modal dialog's state; its drawing and keys come with the dialog.
struct EditorModal
{
    bool isOpen = false;
    juce::String brand, title, body;
    juce::StringArray buttons;
    std::function<void (int)> callback;
    juce::Colour accent { 0xfff072d2 };
};
}
