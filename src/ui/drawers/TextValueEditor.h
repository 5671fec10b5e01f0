#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// The name field of a drawer's save dialog: the framework's single-line text
// editor with a shorter right-click menu (Cut, Copy, Paste, Select All; the
// framework performs them). Message thread only.
class TextValueEditor : public juce::TextEditor
{
public:
    TextValueEditor() = default;
    ~TextValueEditor() override;

    // The menu's items as offered for the field's current state.
    void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* mouseClickEvent) override;

    JUCE_DECLARE_NON_COPYABLE (TextValueEditor)
};
}
