#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// A page that is not built yet: a dark panel with the page's name, so the
// frame around it can be laid out, opened and tested.
class StandInPanel : public juce::Component
{
public:
    explicit StandInPanel (juce::String label, juce::Colour accent);
    void paint (juce::Graphics& g) override;

    // Reports (title, body) while the mouse is over the page; empty title withdraws it.
    std::function<void (const juce::String&, const juce::String&)> onHoverTip;

private:
    juce::String label;
    juce::Colour accent;
};
}
