/*
 * Sets up a slider, and its caption when one is given, in an order that lets the look see the
 * knob's properties in time.
 */
#include "ui/binding/KnobFactory.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace lm
{
void addKnob (juce::Component& parent, juce::Slider& knob, const KnobSetup& setup)
{
    auto& properties = knob.getProperties();
    for (const auto& property : setup.properties)
        properties.set (property.name, property.value);

    parent.addAndMakeVisible (knob);
    knob.setSliderStyle (setup.style);
    // JUCE takes a read-only flag here, so textBoxEditable is inverted: true is passed as false.
    knob.setTextBoxStyle (setup.textBox, ! setup.textBoxEditable, setup.textBoxWidth, setup.textBoxHeight);
    knob.setPopupDisplayEnabled (false, false, &parent, 2000);

    // A null caption, the default, leaves the knob without a label.
    if (auto* caption = setup.caption)
    {
        parent.addAndMakeVisible (*caption);
        caption->setText (setup.captionText, juce::dontSendNotification);
        caption->setJustificationType (juce::Justification::centred);
        caption->setFont (inter (setup.captionSize, true));
        caption->setColour (juce::Label::textColourId, Zida::textBright);
    }
}
}
