#pragma once

// The knob's pure rules: its drag law and its hit areas.
namespace lm::knob
{
    // Diagonal travel that covers the whole range, without and with Shift.
    constexpr double kDragUnits = 250.0;
    constexpr double kFineDragUnits = 1000.0;

    // The value a drag reaches: right and up add, left and down subtract, the two
    // axes summed; clamped to [minimum, max(maximum, minimum)].
    double dragValue (double startValue, int startX, int startY, int x, int y, bool shift,
                      double minimum, double maximum) noexcept;

    // The knob area's height: the component minus its text box strip.
    inline int knobAreaHeight (int height, int textBoxHeight) noexcept
    {
        return height - (textBoxHeight < height ? textBoxHeight : height);
    }

    // The value strip along the bottom: 0 <= x < width, height - min(height, textBoxHeight) <= y < height.
    bool inTextStrip (float x, float y, int width, int height, int textBoxHeight) noexcept;

    // The circle two units larger than the knob area's inscribed circle.
    bool inKnobCircle (float x, float y, int width, int height, int textBoxHeight) noexcept;
}
