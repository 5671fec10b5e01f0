#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Smoked-glass look for the engine preset row menus and the whole-plugin
// preset dialogs: popup menus, alert windows and their buttons and text fields.
class GlassPopupLookAndFeel : public juce::LookAndFeel_V4
{
public:
    GlassPopupLookAndFeel();
    ~GlassPopupLookAndFeel() override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    // The alert box's body for a w × h window, with its laid-out text.
    static void paintAlertBox (juce::Graphics&, float w, float h, const juce::Rectangle<int>& textArea, juce::TextLayout&);

    // The text alpha of an item: 1 when active and highlighted, 0.92 when
    // active, 0.55 when inactive.
    static float itemTextAlpha (bool isActive, bool isHighlighted) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassPopupLookAndFeel)
};

// The one shared glass look: null until a caller needs it; deleted by the last editor to close.
extern std::unique_ptr<GlassPopupLookAndFeel> gGlassLnF;

// The shared glass look, made on first use.
GlassPopupLookAndFeel& lmGlassLnF();
