#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The value box under a knob: can draw its value as glowing text in the MOOD
// tint and offers a right-click menu with "Copy" and "Paste". Typing opens a
// NumericValueEditor with the same menu.
class NumericValueLabel : public juce::Label
{
public:
    NumericValueLabel();
    ~NumericValueLabel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::LookAndFeel* menuLookAndFeel = nullptr;   // look of its menu, handed on to its editor; not owned
    bool glowStyle = false;                         // draw the value as glowing text
    juce::Colour glowColour { 0xff5fd0ff };         // base colour of the glowing text
    std::function<juce::Colour()> colourSource;     // when set, supplies the hue of the glowing text

    // Menu item ids.
    enum MenuItem { copyItem = 1, pasteItem = 2 };

    // Builds the menu: "Copy" enabled when there is text, "Paste" when the label is editable.
    juce::PopupMenu createMenu() const;

    // Acts on a menu result: copy the text to the clipboard, open the editor, or nothing.
    void handleMenuResult (int result);

    // The colour of the glowing text: glowColour, re-hued by colourSource when set.
    juce::Colour currentGlowColour() const;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumericValueLabel)
};

// The text field a value box opens for typing, with the same menu.
class NumericValueEditor : public juce::TextEditor
{
public:
    NumericValueEditor();
    ~NumericValueEditor() override;

    void mouseDown (const juce::MouseEvent&) override;

    juce::LookAndFeel* menuLookAndFeel = nullptr;   // copied from its label; not owned

    // "Copy" enabled with a selection, "Paste" unless read-only or disabled.
    juce::PopupMenu createMenu() const;
    void handleMenuResult (int result);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NumericValueEditor)
};
