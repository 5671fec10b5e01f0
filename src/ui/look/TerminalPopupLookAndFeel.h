#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A cyan terminal menu with corner brackets and a shimmer that runs across the
// highlighted item. While a small menu window is open (at most 299 × 299), the
// look repaints it every 16 ms; it stops one tick after the last one closes.
class TerminalPopupLookAndFeel : public juce::LookAndFeel_V4,
                                 private juce::Timer
{
public:
    // With `animated` off the look never starts its timer (still pictures).
    explicit TerminalPopupLookAndFeel (bool animated = true);
    ~TerminalPopupLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    bool isAnimated() const noexcept { return animated; }

    // Whether the repaint timer runs.
    bool isAnimating() const noexcept { return isTimerRunning(); }

    // One timer tick: repaints every visible top-level window of at most
    // 299 × 299 (the open menus) with its direct children; stops the timer when
    // there is none. Returns the number of windows repainted.
    int animationTick();

    // Where the shimmer's centre is across an item of width w at time t (seconds).
    static float shimmerCentre (float x, float width, double seconds) noexcept;

private:
    void timerCallback() override;

    const bool animated;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TerminalPopupLookAndFeel)
};
