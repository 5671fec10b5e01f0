/*
 * Turns mouse positions into knob values and hit decisions, using nothing but the arguments passed
 * in.
 */
#include "ui/widgets/KnobLogic.h"

#include <algorithm>

namespace lm::knob
{
double dragValue (double startValue, int startX, int startY, int x, int y, bool shift,
                  double minimum, double maximum) noexcept
{
    // Screen y grows downwards, hence the swapped order for the vertical part. With a range of 0
    // to 1 and a start of 0.25, 50 right and 75 up give 125 units: 0.75 normally, 0.375 with
    // Shift.
    const double travel = (double) (x - startX) + (double) (startY - y);
    const double units = shift ? kFineDragUnits : kDragUnits;
    // std::clamp needs its low bound not above its high one; with a reversed range the result is
    // simply the minimum.
    const double top = std::max (maximum, minimum);
    const double value = startValue + travel / units * (maximum - minimum);
    return std::clamp (value, minimum, top);
}

bool inTextStrip (float x, float y, int width, int height, int textBoxHeight) noexcept
{
    const float top = (float) knobAreaHeight (height, textBoxHeight);
    return x >= 0.0f && x < (float) width && y >= top && y < (float) height;
}

bool inKnobCircle (float x, float y, int width, int height, int textBoxHeight) noexcept
{
    const float kh = (float) knobAreaHeight (height, textBoxHeight);
    const float dx = x - (float) width / 2.0f;
    const float dy = y - kh / 2.0f;
    // A 60 by 80 component with a 20 pixel text box has a 60 by 60 knob area, so the radius is 32.
    const float radius = std::min ((float) width, kh) / 2.0f + 2.0f;
    return dx * dx + dy * dy <= radius * radius;
}
}
