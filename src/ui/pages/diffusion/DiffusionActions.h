#pragma once

#include "ui/pages/diffusion/DiffusionLayout.h"

// The value laws behind the DIFFUSION page's pointer handlers.
namespace lm::diffpage
{
    // The first fader column whose hit zone holds the point, else -1.
    int faderColumnAt (const DiffPageLayout& l, juce::Point<float> p) noexcept;

    // The value a double-click or right-click puts a column back to.
    float faderResetValue (int column) noexcept;

    // Absolute fader law: the track top is 1, the bottom 0, pinned beyond.
    float faderAbsoluteValue (juce::Rectangle<float> track, float y) noexcept;
    // Fine (Shift) law: one track height moves a tenth, up raises.
    float fineFaderValue (float start, float anchorY, float y, float trackHeight) noexcept;

    float rowAbsoluteValue (juce::Rectangle<float> row, float x) noexcept;
    float fineRowValue (float start, float anchorX, float x, float rowWidth) noexcept;

    // GRIT knob drag: 150 units for the whole range, 600 with Shift.
    float gritDragValue (float start, float startY, float y, bool shift) noexcept;

    // Wheel step over a fader or row: 0.05 per unit of delta, 0.005 with Shift; 0 below 1e-7.
    float wheelStep (float deltaY, bool shift) noexcept;
}
