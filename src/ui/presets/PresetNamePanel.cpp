/*
 * Shows a card over the editor, collects up to three texts and passes them trimmed to a callback.
 * An openSave call fills the fields, shows the panel and lays it out; confirm() is the way out
 * that delivers a result, while Cancel, Escape and a press beside the card just hide the panel.
 * The two buttons are not components but rectangles that resized() computes, paint() draws and
 * mouseDown() tests, so all three must agree on them. A refusal reason lives in problemText until
 * the name is edited or the panel is opened again.
 */
#include "ui/presets/PresetNamePanel.h"

#include "ui/look/Fonts.h"
#include "ui/presets/BrowserLogic.h"

namespace lm
{
PresetNamePanel::PresetNamePanel()
{
    // The fields are added as hidden children; openSave makes them visible.
    for (auto* field : { &nameField, &authorField, &descriptionField })
    {
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x0dffffff));
        field->setColour (juce::TextEditor::textColourId, juce::Colour (0xf2ffffff));
        field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0x29ffffff));
        field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x999fe0ff));
        field->setColour (juce::TextEditor::highlightColourId, juce::Colour (0x38ffffff));
        field->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xe69fe0ff));
        field->setFont (inter (10.0f, false));
        // The left indent goes to zero while the top indent stays as it was; the notes field sets
        // its own top indent of 8 further down.
        field->setIndents (0, field->getTopIndent());
        field->onEscapeKey = [this] { setVisible (false); };
        addChildComponent (*field);
    }
    nameField.setJustification (juce::Justification::centred);
    authorField.setJustification (juce::Justification::centred);
    descriptionField.setMultiLine (true, true);
    // Return belongs to the text in the notes, so only the name and author fields get a Return
    // handler that confirms.
    descriptionField.setReturnKeyStartsNewLine (true);
    descriptionField.setJustification (juce::Justification::centredTop);
    descriptionField.setIndents (0, 8);
    nameField.onReturnKey = [this] { confirm(); };
    authorField.onReturnKey = [this] { confirm(); };
    nameField.onTextChange = [this]
    {
        // The first edit after a refusal removes the reason; with none showing, typing causes no
        // repaint of the whole panel.
        if (problemText.isNotEmpty())
        {
            problemText.clear();
            repaint();
        }
    };
    setVisible (false);
}

PresetNamePanel::~PresetNamePanel() = default;

// Reuses the same fields on each opening, so everything a previous use may have left behind is
// overwritten here: texts, reason and field visibility.
void PresetNamePanel::openSave (const juce::String& titleText, const juce::String& name, const juce::String& author,
                                const juce::String& description, const juce::String& confirmLabel)
{
    title = titleText;
    confirmText = confirmLabel;
    // Must be cleared by hand: the setText calls below pass false, so they send no change message
    // and onTextChange does not run.
    problemText.clear();
    nameField.setText (name, false);
    authorField.setText (author, false);
    descriptionField.setText (description, false);
    setVisible (true);
    toFront (false);
    // Called directly because JUCE calls resized() on a size change, and opening the panel need
    // not change its size.
    resized();
    repaint();
    // An earlier name-only opening may have hidden the author and notes fields.
    for (auto* field : { &nameField, &authorField, &descriptionField })
        field->setVisible (true);

    // Once the panel is on screen: the name takes the keys, all selected, so
    // typing replaces the proposal.
    juce::Component::SafePointer<juce::TextEditor> field (&nameField);
    // The call runs later from the message loop, when the field may be deleted or the panel closed
    // again. The safe pointer covers the first case and isShowing() the second.
    juce::MessageManager::callAsync ([field]
    {
        if (auto* f = field.getComponent(); f != nullptr && f->isShowing())
        {
            f->grabKeyboardFocus();
            f->selectAll();
        }
    });
}

// The order matters: the shorter overload shows all three fields, so the two detail fields can be
// hidden only after it returns. Hidden fields still hold the given author and description, and
// confirm() hands those on unchanged apart from trimming.
void PresetNamePanel::openSave (const juce::String& titleText, const juce::String& name, const juce::String& author,
                                const juce::String& description, const juce::String& confirmLabel, bool showDetails,
                                std::function<void (const juce::String&, const juce::String&, const juce::String&)> done)
{
    onSave = std::move (done);
    openSave (titleText, name, author, description, confirmLabel);
    authorField.setVisible (showDetails);
    descriptionField.setVisible (showDetails);
}

void PresetNamePanel::confirm()
{
    // Only the open panel answers (a hidden one was cancelled).
    if (! isVisible())
        return;
    // Trimming comes before the checks, so a name of spaces counts as blank and the name that is
    // checked is exactly the one handed on.
    const auto name = nameField.getText().trim();
    if (name.isEmpty())
        return;
    // An empty answer means the name is accepted; other text is the reason shown on the card, and
    // the panel stays open for a correction.
    if (const auto why = presetui::nameProblem (name); why.isNotEmpty())
    {
        problemText = why;
        repaint();
        return;
    }
    // The panel is hidden before the callback runs, so a confirm() made from inside the callback
    // stops at the visibility check instead of saving twice.
    setVisible (false);
    if (onSave != nullptr)
        onSave (name, authorField.getText().trim(), descriptionField.getText().trim());
}

void PresetNamePanel::resized()
{
    // 176 and 125 are half the card's 352 by 250, which centres it. A panel of 800 by 600 puts the
    // corner at 224, 175.
    const int cardX = getWidth() / 2 - 176, cardY = getHeight() / 2 - 125;
    cardRect = { cardX, cardY, 352, 250 };
    // An 18 pixel margin on both sides leaves 352 - 36 = 316 for the fields. The gaps between them
    // hold the captions that paint() draws above each one.
    nameField.setBounds (cardX + 18, cardY + 52, 316, 28);
    authorField.setBounds (cardX + 18, cardY + 100, 316, 28);
    descriptionField.setBounds (cardX + 18, cardY + 148, 316, 46);
    cancelRect = { cardX + 176, cardY + 210, 74, 26 };
    // The right edge falls at 260 + 74 = 334, in line with the right edge of the fields at 18 +
    // 316.
    confirmRect = { cardX + 260, cardY + 210, 74, 26 };
}

// Presses on the fields go to those child components and do not arrive here. A press on a bare
// part of the card does nothing, while one on the backdrop cancels.
void PresetNamePanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (confirmRect.contains (p))
        confirm();
    else if (cancelRect.contains (p) || ! cardRect.contains (p))
        setVisible (false);
}

void PresetNamePanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x7304060c));
    const auto card = cardRect.toFloat();

    g.setColour (juce::Colour (0x085fa0dc));
    // Eight faint layers overlap, so the glow gets stronger towards the card. The growth runs from
    // 24 down to 3 and the radius from 36 down to 15, always growth plus the card's own 12, which
    // keeps the corners concentric.
    for (int i = 0; i < 8; ++i)
    {
        const float grow = 24.0f - 3.0f * (float) i;
        g.fillRoundedRectangle (card.expanded (grow), 36.0f - 3.0f * (float) i);
    }
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRoundedRectangle (card.translated (1.5f, 2.0f), 12.0f);
    g.setColour (juce::Colour (0xf70a0e16));
    g.fillRoundedRectangle (card, 12.0f);

    const auto sheen = card.withHeight (card.getHeight() * 0.32f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x14ffffff), 0.0f, sheen.getY(), juce::Colours::transparentWhite,
                                             0.0f, sheen.getBottom(), false));
    g.fillRoundedRectangle (sheen, 12.0f);
    g.setColour (juce::Colour (0x29ffffff));
    g.drawRoundedRectangle (card.reduced (0.5f), 12.0f, 1.0f);

    // The gradient starts and ends 14 pixels inside the card, exactly where the strip filled below
    // does, so both end colours are reached.
    juce::ColourGradient accent (juce::Colour (0xffff5f6d), card.getX() + 14.0f, 0.0f, juce::Colour (0xff5fbfff),
                                 card.getRight() - 14.0f, 0.0f, false);
    accent.addColour (0.5, juce::Colour (0xffa06bff));
    g.setGradientFill (accent);
    g.fillRect (juce::Rectangle<float> (card.getX() + 14.0f, card.getY() + 1.0f, card.getWidth() - 28.0f, 2.0f));

    const int cx = cardRect.getX(), cy = cardRect.getY();
    g.setColour (juce::Colour (0xff9fe0ff));
    g.setFont (inter (12.5f, true));
    g.drawText ("> " + title.toUpperCase(), cx + 18, cy + 14, 316, 16, juce::Justification::centredLeft, true);

    g.setFont (inter (9.5f, true));
    g.setColour (juce::Colour (0x6bffffff));
    // A caption follows its field's position and is left out when the field is hidden, as in a
    // name-only opening.
    auto label = [&] (const juce::TextEditor& field, const char* text)
    {
        if (field.isVisible())
            g.drawText (text, field.getX(), field.getY() - 14, field.getWidth(), 12, juce::Justification::centredLeft, true);
    };
    label (nameField, "PRESET NAME");
    label (authorField, "AUTHOR");
    label (descriptionField, "DESCRIPTION / NOTES");

    if (problemText.isNotEmpty())
    {
        // The reason a name was refused, where the hint stands otherwise.
        g.setFont (inter (9.0f, true));
        g.setColour (juce::Colour (0xffff8a8a));
        // The box ends at 18 + 150 = 168, clear of the Cancel button that starts at 176. Long
        // reasons wrap to at most three lines.
        g.drawFittedText (problemText, cx + 18, cy + 198, 150, 40, juce::Justification::centredLeft, 3, 0.9f);
    }
    else
    {
        g.setFont (inter (10.0f, true));
        g.setColour (juce::Colour (0x57ffffff));
        g.drawText ("date saved automatically", cx + 18, cy + 216, 220, 14, juce::Justification::centredLeft, true);
    }

    g.setFont (inter (11.0f, true));
    g.setColour (juce::Colour (0x24ffffff));
    g.drawRoundedRectangle (cancelRect.toFloat().reduced (0.5f), 6.0f, 1.0f);
    g.setColour (juce::Colour (0x99ffffff));
    g.drawText ("CANCEL", cancelRect, juce::Justification::centred, false);

    g.setColour (juce::Colour (0x335fa0dc));
    g.fillRoundedRectangle (confirmRect.toFloat(), 6.0f);
    g.setColour (juce::Colour (0xb89fe0ff));
    g.drawRoundedRectangle (confirmRect.toFloat().reduced (0.5f), 6.0f, 1.0f);
    g.setColour (juce::Colour (0xffe6f6ff));
    g.drawText (confirmText, confirmRect, juce::Justification::centred, false);
}
}
