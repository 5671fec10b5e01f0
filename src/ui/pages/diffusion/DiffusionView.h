#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// What the DIFFUSION painters read: one plain record the page fills before
// each paint, so tests can paint any state without a processor.
namespace lm::diffpage
{
    // The mode colours (AMBIENT, STORM, SHATTER).
    inline const std::array<juce::Colour, 3> kModeColours { juce::Colour (0xff7c6efa), juce::Colour (0xffb860ec),
                                                            juce::Colour (0xffe660bc) };

    struct CaptureView
    {
        int state = 0;                 // 0 idle, 1 armed, 2 capturing, 3 looping
        float progress = 0.0f;         // capturing, 0..1
        float playPosition = 0.0f;     // looping, 0..1
        float seconds = 0.0f;          // captured length
        const float* overview = nullptr;   // 220 values 0..1, or null (no screen)
        int lengthIndex = 0;           // BARS 1, 2, 4, 8
        float lofiRaw = 0.0f;          // LO-FI, not gesture-aware
    };

    struct DiffView
    {
        juce::Colour accent { 0xffe660bc };   // eased page accent, opaque
        float t = 0.0f;                        // page clock (seconds)

        // Display copies, normalised.
        float shape = 0.5f, size = 0.5f, decay = 0.5f, damp = 0.5f, mix = 0.5f, preDelay = 0.0f, hold = 0.5f,
              release = 0.3f, drive = 0.0f, surge = 0.0f, sense = 0.5f, dark = 0.0f;
        float fieldMix = 0.0f, rain = 0.0f, lofi = 0.0f;
        bool hasField = true, hasRain = true, hasLofi = true;
        int mode = 2;

        float levelFast = 0.0f, transientFlash = 0.0f;
        std::array<float, 2> gritMeters {};
        float gritEnvelope = 0.0f;
        bool hasProcessor = true;

        juce::String hoverKey;
        int hoveredRow = -1, hoveredAction = -1, hoveredMode = -1, gritHovered = -1, gritDragging = -1;
        juce::Point<float> mouse { -1.0f, -1.0f };
        std::array<float, 2> actionPressTime {};
        std::array<float, 3> modePressTime { -10.0f, -10.0f, -10.0f };

        // GESTURE button (look only: the recorder comes later).
        bool gestureRecording = false, gesturePlaying = false;
        float recordProgress = 0.0f;
        std::array<bool, 18> laneHasGesture {};

        CaptureView capture;

        // The fader column values and titles for the shown mode.
        float columnValue (int column) const noexcept;
        juce::String columnTitle (int column) const;
        int columnLane (int column) const noexcept;
    };

    // Colour helpers shared by the painters.
    inline const juce::Colour white { 0xffffffff };
    inline const juce::Colour black { 0xff000000 };
    inline juce::Colour withA (juce::Colour c, float a) noexcept
    {
        return c.withAlpha ((juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, a)));
    }
    inline juce::Colour withA8 (juce::Colour c, int a) noexcept { return c.withAlpha ((juce::uint8) a); }

    // Each channel c becomes 255 − (255 − c)/(1 + b), truncated; alpha kept.
    juce::Colour brightenedBy (juce::Colour c, float b) noexcept;

    // The value text of a fader: "PRE" in ms, "DECAY" in seconds, else 0..100
    // (halves to even; the hover label adds "%" and rounds halves up).
    juce::String faderValueText (const juce::String& label, float v, bool hoverLabel = false);

    // The percentage of a row value, rounded half away from zero.
    juce::String percentText (float v);
}
