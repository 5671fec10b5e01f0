#include "ui/drawers/TextValueEditor.h"

namespace lm
{
TextValueEditor::~TextValueEditor()
{
    // The look may belong to a page that goes first; the field never draws with a stale one.
    setLookAndFeel (nullptr);
}

void TextValueEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*)
{
    const bool selected = ! getHighlightedRegion().isEmpty();
    const bool editable = ! isReadOnly();
    menu.addItem (juce::StandardApplicationCommandIDs::cut, "Cut", selected && editable);
    menu.addItem (juce::StandardApplicationCommandIDs::copy, "Copy", selected);
    menu.addItem (juce::StandardApplicationCommandIDs::paste, "Paste", editable);
    menu.addSeparator();
    menu.addItem (juce::StandardApplicationCommandIDs::selectAll, "Select All", ! isEmpty());
}
}
