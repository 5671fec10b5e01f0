#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace lm::diffpage
{
    // The widths of the captions the layout depends on, measured in the page's
    // label font (so tests can hand in the widths the font really gives).
    struct CaptionWidths
    {
        float rowLabel = 30.0f;    // widest of "FIELD", "RAIN", "LO-FI" at 11.5
        float randomize = 62.0f;   // "RANDOMIZE" at 10.4
        float reset = 34.0f;       // "RESET" at 10.4
        float gesture = 48.0f;     // "GESTURE" at 10.4
    };

    // Measures the captions in uiSemiFont.
    CaptionWidths measureCaptions();

    // Every rectangle of the DIFFUSION page, in the page's own units, from its size.
    struct DiffPageLayout
    {
        using R = juce::Rectangle<float>;
        R header, fadersPanel, fieldPanel, fieldView;
        std::array<R, 6> faderTracks;
        R infinitePanel, modesPanel, captureButton;
        std::array<R, 3> infiniteRows;
        R overview, presetBar, randomizeButton, resetButton, gestureButton;
        std::array<R, 3> modeButtons;
        R gritArea, gateMeter;
    };

    // Pure: the page's geometry for a width × height page.
    DiffPageLayout computeLayout (float width, float height, const CaptionWidths& captions);

    // The same with the captions measured in the page font.
    DiffPageLayout computeLayout (float width, float height);

    // A fader column's hit zone: the track widened by 1.5 track widths each
    // side and 4 units above and below.
    juce::Rectangle<float> faderHitZone (juce::Rectangle<float> track) noexcept;

    // A FIELD / RAIN / LO-FI row's hit zone: the row grown 2 units above and below.
    juce::Rectangle<float> rowHitZone (juce::Rectangle<float> row) noexcept;

    // Half-open containment: x <= px < x + w, y <= py < y + h.
    inline bool holds (juce::Rectangle<float> r, juce::Point<float> p) noexcept
    {
        return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
    }
}
