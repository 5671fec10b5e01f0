/*
 * Implements a value label and the text editor it opens, which share one Copy and Paste menu. Each
 * class catches menu clicks before its JUCE base sees them, builds the menu from its current state
 * and acts on the chosen id in handleMenuResult(). The label creates the editor and passes on its
 * colours, font and menu look. With glowStyle set, the label draws its own text except while it is
 * being edited.
 */
#include "ui/widgets/NumericValueLabel.h"
#include "ui/platform/Platform.h"
#include "ui/look/Fonts.h"
#include "ui/look/MenuPresenter.h"

namespace
{
// The menu click: the right button, or any click with Control held.
bool isMenuClick (const juce::MouseEvent& e)
{
    return e.mods.isPopupMenu() || e.mods.isCtrlDown();
}

juce::PopupMenu copyPasteMenu (bool canCopy, bool canPaste, juce::LookAndFeel* look)
{
    juce::PopupMenu menu;
    // Without a look of its own, the menu keeps the JUCE default.
    if (look != nullptr)
        menu.setLookAndFeel (look);
    menu.addItem (NumericValueLabel::copyItem, "Copy", canCopy);
    menu.addItem (NumericValueLabel::pasteItem, "Paste", canPaste);
    return menu;
}
}

//==============================================================================
NumericValueLabel::NumericValueLabel() : juce::Label ({}, {}) {}
NumericValueLabel::~NumericValueLabel() = default;

juce::PopupMenu NumericValueLabel::createMenu() const
{
    // Either kind of click editing is enough for Paste, since choosing it opens the editor.
    return copyPasteMenu (getText().isNotEmpty(), isEditableOnSingleClick() || isEditableOnDoubleClick(), menuLookAndFeel);
}

void NumericValueLabel::mouseDown (const juce::MouseEvent& e)
{
    if (! isMenuClick (e))
    {
        juce::Label::mouseDown (e);
        return;
    }

    auto menu = createMenu();
    // The label may be deleted before the menu's result arrives; the callback then does nothing.
    juce::Component::SafePointer<NumericValueLabel> safeThis (this);
    lm::showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this),
                  [safeThis] (int result)
                  {
                      if (safeThis != nullptr)
                          safeThis->handleMenuResult (result);
                  });
}

// Paste changes no text here: it opens the editor, where the insertion itself takes place. Other
// ids, such as the 0 JUCE gives for a dismissed menu, are ignored.
void NumericValueLabel::handleMenuResult (int result)
{
    if (result == copyItem)
        lm::platform().copyToClipboard (getText());
    else if (result == pasteItem)
        showEditor();
}

juce::Colour NumericValueLabel::currentGlowColour() const
{
    if (! colourSource)
        return glowColour;
    // Only the hue comes from the source; saturation and brightness stay those of glowColour, and
    // the result is opaque. A grey source has hue 0 and so gives a red tint.
    return juce::Colour::fromHSV (colourSource().getHue(), glowColour.getSaturation(), glowColour.getBrightness(), 1.0f);
}

void NumericValueLabel::paint (juce::Graphics& g)
{
    // During editing the base paint takes over, because the glow style's editor has a transparent
    // background and the old value would show through behind the typed text.
    if (! glowStyle || isBeingEdited())
    {
        juce::Label::paint (g);
        return;
    }

    const auto text = getText();
    if (text.isEmpty())
        return;

    const auto colour = currentGlowColour();
    const float w = (float) getWidth(), h = (float) getHeight();
    g.setFont (inter (11.0f, true));
    g.setColour (colour.withAlpha ((juce::uint8) 0x2e));
    g.drawText (text, juce::Rectangle<float> (-2.0f, -2.0f, w + 4.0f, h + 4.0f), juce::Justification::centred, false);
    g.drawText (text, juce::Rectangle<float> (-1.0f, -1.0f, w + 2.0f, h + 2.0f), juce::Justification::centred, false);
    g.setColour (colour);
    g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, false);
}

// Called by juce::Label when editing starts; the label takes ownership of the returned editor.
juce::TextEditor* NumericValueLabel::createEditorComponent()
{
    auto* valueEditor = new NumericValueEditor();
    valueEditor->setMultiLine (false);
    // The label's colours are copied first so that the settings below can override them.
    copyAllExplicitColoursTo (*valueEditor);
    valueEditor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);

    if (glowStyle)
    {
        valueEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        valueEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        valueEditor->setColour (juce::TextEditor::textColourId, glowColour);
        valueEditor->setColour (juce::CaretComponent::caretColourId, glowColour);
        valueEditor->setJustification (juce::Justification::centred);
        // The font size follows the label's height: 20 pixels give 20 * 0.92 / 1.3, about 14.2.
        valueEditor->applyFontToAllText (inter ((float) getHeight() * 0.92f / 1.3f, false));
    }
    else
    {
        valueEditor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    }

    // Turns off the built-in JUCE menu, as mouseDown() of this editor opens the Copy and Paste
    // menu instead.
    valueEditor->setPopupMenuEnabled (false);
    valueEditor->menuLookAndFeel = menuLookAndFeel;
    return valueEditor;
}

//==============================================================================
NumericValueEditor::NumericValueEditor() = default;
NumericValueEditor::~NumericValueEditor() = default;

juce::PopupMenu NumericValueEditor::createMenu() const
{
    return copyPasteMenu (! getHighlightedRegion().isEmpty(), ! isReadOnly() && isEnabled(), menuLookAndFeel);
}

// A menu click must not reach the base class, which would move the caret and so drop the selection
// that Copy depends on.
void NumericValueEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! isMenuClick (e))
    {
        juce::TextEditor::mouseDown (e);
        return;
    }

    auto menu = createMenu();
    juce::Component::SafePointer<NumericValueEditor> safeThis (this);
    lm::showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this),
                  [safeThis] (int result)
                  {
                      if (safeThis != nullptr)
                          safeThis->handleMenuResult (result);
                  });
}

void NumericValueEditor::handleMenuResult (int result)
{
    if (result == NumericValueLabel::copyItem)
    {
        // Closes the current undo step, so edits made before and after the copy are undone
        // separately.
        newTransaction();
        copy();
    }
    else if (result == NumericValueLabel::pasteItem)
    {
        // Replaces the selection if there is one, otherwise inserts at the caret.
        paste();
    }
}
