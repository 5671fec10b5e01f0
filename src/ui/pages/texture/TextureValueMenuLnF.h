#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm
{
// The TEXTURE page's text-field look: the field over a value box, the preset
// dialogs' name fields, and the pop-up menu those fields show on a right-click:
// pink on blue-black, faint scanlines, corner marks and a ">" on the
// highlighted item, in Inter.
class TextureValueMenuLnF : public juce::LookAndFeel_V4
{
public:
    TextureValueMenuLnF();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override { return 4; }
};
}
