#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
    // How a knob is set up. The defaults give the editor's captioned knob:
    // rotary, dragged horizontally or vertically, an editable 55 × 12 value box
    // below, no value pop-up, and a centred bold caption.
    struct KnobSetup
    {
        // Component properties the look reads from the knob (its drawing style,
        // the kind of value box it makes), e.g. ZidaLookAndFeel::reticleProperty.
        juce::NamedValueSet properties;

        juce::Slider::SliderStyle style = juce::Slider::RotaryHorizontalVerticalDrag;
        juce::Slider::TextEntryBoxPosition textBox = juce::Slider::TextBoxBelow;
        bool textBoxEditable = true;
        int textBoxWidth = 55, textBoxHeight = 12;

        // An optional caption label, added to the same parent.
        juce::Label* caption = nullptr;
        juce::String captionText;
        float captionSize = 10.0f;   // the size argument of inter(), bold
    };

    // Makes `knob` a visible child of `parent` and sets it up. The order is
    // the point of having one factory: the look builds the knob's value box
    // whenever the knob joins a parent and again when its text-box style is
    // set, and reads the knob's properties while it does, so the properties
    // are set first, before the knob is added and before setTextBoxStyle.
    // Then the knob is added, styled, and its caption added and styled.
    void addKnob (juce::Component& parent, juce::Slider& knob, const KnobSetup& setup = {});
}
