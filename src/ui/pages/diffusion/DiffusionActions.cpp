/*
 * Stateless arithmetic for the page's pointer gestures: positions, drag distances and wheel deltas
 * go in, values come out, so a caller must keep a drag's start value and anchor itself.
 */
#include "ui/pages/diffusion/DiffusionActions.h"

#include <algorithm>
#include <cmath>

namespace lm::diffpage
{
int faderColumnAt (const DiffPageLayout& l, juce::Point<float> p) noexcept
{
    for (int i = 0; i < 6; ++i)
        if (holds (faderHitZone (l.faderTracks[(size_t) i]), p))
            return i;
    return -1;
}

float faderResetValue (int column) noexcept
{
    // Column 2 is the one exception to the centre default.
    return column == 2 ? 0.2f : 0.5f;
}

float faderAbsoluteValue (juce::Rectangle<float> track, float y) noexcept
{
    // y grows downwards: on a track from 100 to 300, y = 150 gives t = 0.25 and a value of 0.75.
    const float t = (y - track.getY()) / track.getHeight();
    return t < 0.0f ? 1.0f : 1.0f - std::min (t, 1.0f);
}

float fineFaderValue (float start, float anchorY, float y, float trackHeight) noexcept
{
    // Half a track upwards adds 0.05, so 0.5 becomes 0.55.
    return juce::jlimit (0.0f, 1.0f, start + (anchorY - y) / trackHeight * 0.1f);
}

float rowAbsoluteValue (juce::Rectangle<float> row, float x) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (x - row.getX()) / row.getWidth());
}

float fineRowValue (float start, float anchorX, float x, float rowWidth) noexcept
{
    return juce::jlimit (0.0f, 1.0f, start + (x - anchorX) / rowWidth * 0.1f);
}

float gritDragValue (float start, float startY, float y, bool shift) noexcept
{
    return juce::jlimit (0.0f, 1.0f, start + (startY - y) / (shift ? 600.0f : 150.0f));
}

float wheelStep (float deltaY, bool shift) noexcept
{
    const float step = deltaY * (shift ? 0.005f : 0.05f);
    return std::abs (step) < 1.0e-7f ? 0.0f : step;
}
}
