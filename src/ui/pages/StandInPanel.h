#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace lm
{
// A page that is not built yet: a dark panel with the page's name, so the
// frame around it can be laid out, opened and tested.
class StandInPanel : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit StandInPanel (juce::String label, juce::Colour accent);
    void paint (juce::Graphics& g) override;

    // Reports (title, body) while the mouse is over the page; empty title withdraws it.
    std::function<void (const juce::String&, const juce::String&)> onHoverTip;

    // Display values the editor writes before the page paints: how far the
    // page is dimmed because its engine is switched off (0..1), and the bloom
    // of a page that has just opened (0..1).
    float engineOffFade = 0.0f;
    float bloomFade = 0.0f;

    // True when the page's ground is opaque right up to its rounded corners
    // (the editor then leaves out more of what lies under them).
    virtual bool opaqueNearCorners() const noexcept { return false; }
    // True when the ground fills the page's whole rectangle opaquely, with
    // corners of radius 6 at most (the editor then leaves out all but the rim).
    virtual bool opaqueToEdges() const noexcept { return false; }

    const juce::String& getLabel() const noexcept { return label; }
    juce::Colour getAccent() const noexcept { return accent; }

private:
    juce::String label;
    juce::Colour accent;
};

// One gesture lane of a page that records its own gestures (TEXTURE, HARMONIC,
// DIFFUSION): up to 300 normalised points and the values it was armed with.
struct PageGestureLane
{
    static constexpr int maxPoints = 300;
    std::array<float, maxPoints> frames {};
    int count = 0;
    bool hasData = false;
    float position = 0.0f;
    float armValue = 0.0f;
    float referenceValue = 0.0f;
};

// A page's gesture lanes with the flags the editor's first tick restores.
template <std::size_t NumLanes>
struct PageGestures
{
    static constexpr int numLanes = (int) NumLanes;
    std::array<PageGestureLane, NumLanes> lanes {};
    bool restored = false;     // filled from the processor's slots once per page
    bool hasGesture = false;
    bool playing = false;
};
}
