#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
// The grey cover with "<ENGINE> OFF" over a switched-off engine's page: a
// greyscale picture of the page, the label, and a click that turns it on.
class EngineOffOverlay : public juce::Component
{
public:
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    juce::Image snapshot;
    juce::String label;
    int engine = -1;
    float opacity = 0.0f;
    double phase = 0.0;
};
}
