#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/mood/MoodMiniControls.h"

#include <functional>

namespace lm
{
// The MOOD / CHOP preset header: status dot, "PRESET", the two arrows, the
// current name and the position counter. The drawer and the name dialog are
// hosted below the strip (drawerArea) and connected through the hooks.
class MoodPresetBar : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    MoodPresetBar();
    ~MoodPresetBar() override;

    juce::Colour accent { kMoodStartAccent };   // the page tint
    bool chopBank = false;                      // shows the CHOP bank instead of the MOOD one
    juce::String presetName;
    int presetPosition = 0;                     // 0-based, -1 none
    int presetTotal = 20;

    std::function<void()> onPresetPrev, onPresetNext, onPresetDrawerToggle;
    std::function<void (const juce::String&, const juce::String&)> onHoverTip;

    // The drawer and its name dialog; while the dialog is open the MOOD layout
    // leaves the bar's (enlarged) bounds alone.
    bool nameDialogOpen = false;
    juce::String typedName;
    bool drawerOpen = false;
    float drawerSlide = 0.0f;

    // The counter text: position + 1 (1 before any choice) over the total.
    static juce::String counterText (int position, int total);

    juce::Rectangle<int> drawerArea() const { return { 0, 30, 310, 232 }; }
    juce::Rectangle<int> prevRect, nextRect, nameRect;   // from the last paint

    // Reloads the current bank's user names and re-selects the current preset.
    void refresh() { repaint(); }
    // Cancels the name dialog, closes the drawer, resets its slide.
    void closeDrawerFromOutside();

    // Closed, only the name row takes clicks; the drawer's room below lets
    // them through to the visualiser.
    static constexpr int nameRowHeight = 34;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    double prevPressTime = -10.0, nextPressTime = -10.0;
};
}
