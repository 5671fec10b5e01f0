#include "ui/presets/PresetBrowser.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace lm
{
PresetBrowser::PresetBrowser()
{
    searchField.setTextToShowWhenEmpty ("search...", juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    addAndMakeVisible (searchField);
    setVisible (false);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (Zida::bgDeep.withAlpha (0.92f));
    g.setColour (Zida::textMid);
    g.setFont (inter (18.0f / 1.3f, true));
    g.drawText ("PRESET BROWSER", getLocalBounds(), juce::Justification::centred);
}

void PresetBrowser::resized()
{
    searchField.setBounds (getLocalBounds().reduced (60, 0).withHeight (28).withY (40));
}

//==============================================================================
PresetNamePanel::PresetNamePanel()
{
    nameField.onReturnKey = [this] { confirm(); };
    authorField.onReturnKey = [this] { confirm(); };
    descriptionField.setMultiLine (true);
    for (auto* field : { &nameField, &authorField, &descriptionField })
    {
        field->onEscapeKey = [this] { setVisible (false); };
        addAndMakeVisible (*field);
    }
    setVisible (false);
}

void PresetNamePanel::openSave (const juce::String& titleText, const juce::String& name, const juce::String& author,
                                const juce::String& description, const juce::String& confirmLabel, bool showDetails,
                                std::function<void (const juce::String&, const juce::String&, const juce::String&)> done)
{
    title = titleText;
    confirmText = confirmLabel;
    callback = std::move (done);
    nameField.setText (name, false);
    authorField.setText (author, false);
    descriptionField.setText (description, false);
    authorField.setVisible (showDetails);
    descriptionField.setVisible (showDetails);
    setVisible (true);
    toFront (true);
    repaint();
}

void PresetNamePanel::confirm()
{
    const auto name = nameField.getText().trim();
    if (name.isEmpty())
        return;
    auto done = callback;
    setVisible (false);
    if (done != nullptr)
        done (name, authorField.getText(), descriptionField.getText());
}

void PresetNamePanel::visibilityChanged()
{
    // Hiding the panel cancels the question.
    if (! isVisible())
        callback = nullptr;
}

void PresetNamePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.6f));
    g.setColour (Zida::textBright);
    g.setFont (inter (14.0f / 1.3f, true));
    g.drawText (title, getLocalBounds().withSizeKeepingCentre (360, 24).translated (0, -70), juce::Justification::centred);
    g.drawText (confirmText, getLocalBounds().withSizeKeepingCentre (120, 24).translated (0, 90), juce::Justification::centred);
}

void PresetNamePanel::resized()
{
    const auto centre = getLocalBounds().withSizeKeepingCentre (320, 160);
    nameField.setBounds (centre.withHeight (26).translated (0, 10));
    authorField.setBounds (centre.withHeight (26).translated (0, 44));
    descriptionField.setBounds (centre.withHeight (50).translated (0, 78));
}
}
