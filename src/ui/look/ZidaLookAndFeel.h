#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's own look-and-feel: draws the shared knob in the "reticle" style,
// gives every label bold Inter, and makes the value box under each knob. Its
// colours follow the MOOD tint and grey out while the plug-in is bypassed.
class ZidaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZidaLookAndFeel();
    ~ZidaLookAndFeel() override;

    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Colour tint { 0xffaef0ff };            // the MOOD visualiser's current tint (editor tick)
    bool bypassed = false;                       // the whole-plugin bypass state (editor tick)
    float phase = 0.0f;                          // the editor's animation clock (editor tick)
    juce::LookAndFeel* menuLookAndFeel = nullptr;   // the value boxes' menu look; not owned

    // Component properties read from the slider being drawn.
    static inline const juce::Identifier reticleProperty { "zidaReticle" };
    static inline const juce::Identifier moodCrtProperty { "moodCRT" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZidaLookAndFeel)
};
