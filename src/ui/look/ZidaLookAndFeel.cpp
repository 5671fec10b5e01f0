/*
 * Draws the editor's knobs and builds their value boxes, choosing the style of each from
 * properties set on the slider. For a reticle knob, the position, gesture state, hologram time,
 * tint and bypass state are gathered into one parameter block and handed to the knob drawing. A
 * value box takes its text colours from the slider once, when it is made.
 */
#include "ui/look/ZidaLookAndFeel.h"
#include "ui/look/Fonts.h"
#include "ui/widgets/NumericValueLabel.h"
#include "ui/look/Palette.h"
#include "ui/draw/ReticleKnob.h"
#include "ui/look/UiClock.h"
#include "ui/widgets/ZidaSlider.h"

ZidaLookAndFeel::ZidaLookAndFeel() = default;
ZidaLookAndFeel::~ZidaLookAndFeel() = default;

juce::Font ZidaLookAndFeel::getLabelFont (juce::Label&)
{
    return inter (11.0f, true);
}

void ZidaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // A property that was never set reads as a void var, which converts to false, so plain sliders
    // get the stock drawing.
    if (! (bool) slider.getProperties()[reticleProperty])
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
        return;
    }

    lm::ReticleParams params;
    params.position = sliderPos;
    if (auto* knob = dynamic_cast<ZidaSlider*> (&slider))
    {
        // Zero or more replaces the position, capped at 1: an override of 1.2 draws at 1, while -1
        // leaves the slider's own position in place.
        if (knob->displayOverride >= 0.0f)
            params.position = juce::jmin (knob->displayOverride, 1.0f);
        params.hasGesture = knob->hasGesture;
        params.gestureGlow = knob->gestureGlow;
    }
    params.rotaryStartAngle = rotaryStartAngle;
    params.rotaryEndAngle = rotaryEndAngle;
    params.time = lm::hologramTime (slider);
    params.tint = tint;
    params.bypassed = bypassed;

    lm::drawReticleKnob (g, (float) x, (float) y, (float) width, (float) height, params);
}

juce::Label* ZidaLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new NumericValueLabel();
    label->setJustificationType (juce::Justification::centred);
    label->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    if ((bool) slider.getProperties()[moodCrtProperty])
    {
        if (menuLookAndFeel != nullptr)
            label->menuLookAndFeel = menuLookAndFeel;
        label->glowStyle = true;
        label->glowColour = lm::kValueGlow;
        // Captures this look and not a copy of the tint, so each call gives the current tint; the
        // look must outlive any use of the callback.
        label->colourSource = [this] { return tint; };
    }

    const auto style = slider.getSliderStyle();
    const bool bar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // In the bar styles the box lies over the bar, so the label's ground is clear and the open
    // text editor's is held at 0.7 alpha.
    label->setColour (juce::Label::backgroundColourId,
                      bar ? juce::Colours::transparentBlack : slider.findColour (juce::Slider::textBoxBackgroundColourId));
    label->setColour (juce::Label::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setColour (juce::TextEditor::backgroundColourId,
                      slider.findColour (juce::Slider::textBoxBackgroundColourId).withAlpha (bar ? 0.7f : 1.0f));
    label->setColour (juce::TextEditor::outlineColourId, slider.findColour (juce::Slider::textBoxOutlineColourId));
    label->setColour (juce::TextEditor::highlightColourId, slider.findColour (juce::Slider::textBoxHighlightColourId));
    return label;
}
