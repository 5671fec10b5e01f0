/*
 * Runs one text field through its life: openValueEditor builds it over a slot's box,
 * commitValueEditor or cancelValueEditor ends it, and both finish in retireValueEditor.
 * `valueEditor` is non-null while a field is open, and `valueEditorIndex` tells which slot it
 * belongs to.
 */
#include "ui/pages/texture/TextureTerminalPanel.h"
#include "ui/look/Fonts.h"

// Typed entry over a value box: percent, or the PITCH drop in semitones. A
// box left without a number keeps the parameter's value.

namespace lm
{
void TextureTerminalPanel::openValueEditor (int slot)
{
    if (slot < 0 || slot >= TextureHitRecords::numSlots)
        return;
    const auto box = records.valueBoxes[(size_t) slot];
    if (box.paramId == nullptr)
        return;
    // Stores what was typed in the previous field first; this also empties `valueEditor`, so two
    // fields are never open together.
    if (valueEditor != nullptr)
        commitValueEditor();

    valueEditorIndex = slot;
    valueEditor = std::make_unique<juce::TextEditor> (juce::String(), (juce::juce_wchar) 0);
    auto& ed = *valueEditor;
    ed.setLookAndFeel (&valueMenuLnF);

    const auto place = tex::entryPlacement (slot, box.box);
    ed.setBounds (place.bounds);
    ed.setMultiLine (false);
    ed.setReturnKeyStartsNewLine (false);
    ed.setEscapeAndReturnKeysConsumed (true);
    ed.setJustification (juce::Justification::centred);
    // Font and text colour have to be set before setText, since a TextEditor applies them to text
    // added later.
    ed.setFont (texFont (place.fontSize, true));
    const auto ink = texcolours::accent;
    ed.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff02080a));
    ed.setColour (juce::TextEditor::textColourId, ink);
    ed.setColour (juce::TextEditor::highlightColourId, ink.withAlpha ((juce::uint8) 0x59));
    ed.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    ed.setColour (juce::CaretComponent::caretColourId, ink);
    ed.setColour (juce::TextEditor::outlineColourId, ink.withAlpha ((juce::uint8) 0x99));
    ed.setColour (juce::TextEditor::focusedOutlineColourId, ink);

    // A norm of 0.25 is passed on as 25, and `false` keeps setText from sending a change message.
    // An unknown parameter leaves the field empty.
    if (auto ref = ctx.params.find (box.paramId))
        ed.setText (tex::entryText (ref.norm() * 100.0f, box.kind), false);
    ed.selectAll();

    addAndMakeVisible (ed);
    ed.grabKeyboardFocus();

    ed.onReturnKey = [this] { commitValueEditor(); };
    ed.onEscapeKey = [this] { cancelValueEditor(); };
    ed.onFocusLost = [this] { commitValueEditor(); };
}

void TextureTerminalPanel::commitValueEditor()
{
    // Once Return has retired the field, a late call finds no editor and does nothing.
    if (valueEditor == nullptr)
        return;
    const int slot = valueEditorIndex;
    if (slot >= 0 && slot < TextureHitRecords::numSlots)
    {
        const auto box = records.valueBoxes[(size_t) slot];
        const auto typed = tex::readTypedValue (valueEditor->getText(), box.kind);
        if (typed.has_value())
            setParam (box.paramId, *typed);
    }
    retireValueEditor();
}

void TextureTerminalPanel::cancelValueEditor()
{
    retireValueEditor();
}

void TextureTerminalPanel::retireValueEditor()
{
    if (valueEditor == nullptr)
        return;
    valueEditorIndex = -1;
    // The editor may be inside its own Return, Escape or focus callback: it is
    // detached and hidden now, and deleted on the next tick or open.
    auto& ed = *valueEditor;
    // Cleared before the field is hidden: hiding it drops the keyboard focus, and onFocusLost
    // would then commit the text Escape had just cancelled.
    ed.onReturnKey = nullptr;
    ed.onEscapeKey = nullptr;
    ed.onFocusLost = nullptr;
    ed.setLookAndFeel (nullptr);
    ed.setVisible (false);
    removeChildComponent (&ed);
    retiredEditor = std::move (valueEditor);
}
}
