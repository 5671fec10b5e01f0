#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// A warm, scan-lined hologram menu with a moving sweep and an accent colour;
// each page that needs it holds its own instance.
class ZidaPopupLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZidaPopupLookAndFeel();
    ~ZidaPopupLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    juce::Colour accentColour;

    // Where the sweep band's centre is in a menu of height h at a millisecond count.
    static float sweepCentre (float height, double milliseconds) noexcept;

    // The 30 speck positions in a menu of the given size (the same on every paint).
    static std::array<juce::Point<int>, 30> speckPositions (int width, int height) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZidaPopupLookAndFeel)
};
