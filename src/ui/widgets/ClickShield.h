#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An invisible component the size of the editor, put in front of everything
// while the in-editor modal or the settings panel is open: it swallows every
// press and reports where it landed.
class LmClickShield : public juce::Component
{
public:
    LmClickShield();
    ~LmClickShield() override;

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void (juce::Point<float>)> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LmClickShield)
};
