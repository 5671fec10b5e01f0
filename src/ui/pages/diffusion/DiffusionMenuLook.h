#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lm::diffpage
{
    // The pop-up menus of the DIFFUSION page (the save dialog's name field
    // shows the framework's edit menu through it): violet on near-black, Inter.
    class DiffMenuLook : public juce::LookAndFeel_V4
    {
    public:
        DiffMenuLook();
        ~DiffMenuLook() override = default;

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& name) override;
        juce::Font getPopupMenuFont() override;
        void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardHeight, int& idealWidth,
                                        int& idealHeight) override;
    };
}
