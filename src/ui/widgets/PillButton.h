#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
    enum class PillIcon { die, ring, gear };

    // Outline colour A, icon colour B and icon, picked by the caption (ignoring case).
    struct PillStyle
    {
        juce::Colour outline, icon;
        PillIcon glyph = PillIcon::die;
    };
    PillStyle pillStyleFor (const juce::String& text);

    // One paint's easing of the active level: 16 % of the way towards 0 while
    // bypassed, towards 1 otherwise.
    float easeActiveLevel (float activeLevel, bool bypassed) noexcept;

    // The editor tick's decay of a press flash: × 0.92, and 0 once below 0.01.
    float decayFlash (float flash) noexcept;

    // Paints a pill of the component's size with an already eased active level.
    void paintPill (juce::Graphics& g, int width, int height, const juce::String& text, float flash,
                    float activeLevel, bool hover);
}

// The pill-shaped "RESET", "RANDOM" and "SETTINGS" buttons: a dark glassy pill
// with a coloured outline and glow, an icon chosen by its text, and its
// caption; it flashes when pressed and fades to grey while the plug-in is bypassed.
class RandomizeButton : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    explicit RandomizeButton (const juce::String& caption);
    ~RandomizeButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;
    juce::String text;
    float flash = 0.0f;          // 1 on press; the editor's tick decays it
    float activeLevel = 1.0f;    // eased towards 1, or 0 while bypassed, on every paint

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomizeButton)
};
