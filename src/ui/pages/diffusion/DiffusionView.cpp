/*
 * Maps a fader column and the current mode to a value, title and lane, and formats values and
 * colours for painting. The three column methods clamp the mode alike and must agree on columns 2
 * and 4, or a fader would show one parameter under another's title.
 */
#include "ui/pages/diffusion/DiffusionView.h"

#include <algorithm>
#include <cmath>

namespace lm::diffpage
{
float DiffView::columnValue (int column) const noexcept
{
    const bool ambient = juce::jlimit (0, 2, mode) == 0;
    switch (column)
    {
        case 0: return shape;
        case 1: return size;
        case 2: return ambient ? preDelay : release;
        case 3: return decay;
        case 4: return ambient ? damp : hold;
        default: return mix;
    }
}

juce::String DiffView::columnTitle (int column) const
{
    static const char* const pre[3] = { "PRE", "RATE", "REGEN" };
    static const char* const damp4[3] = { "DAMP", "DRAMA", "CHAOS" };
    const int m = juce::jlimit (0, 2, mode);
    switch (column)
    {
        case 0: return "SHAPE";
        case 1: return "SIZE";
        case 2: return pre[m];
        case 3: return "DECAY";
        case 4: return damp4[m];
        default: return "MIX";
    }
}

int DiffView::columnLane (int column) const noexcept
{
    const bool ambient = juce::jlimit (0, 2, mode) == 0;
    if (column == 2)
        return ambient ? 2 : 9;
    // Lanes 9 and 8 stand for the release and hold values that columnValue returns here outside
    // mode 0.
    if (column == 4)
        return ambient ? 4 : 8;
    return column;
}

juce::Colour brightenedBy (juce::Colour c, float b) noexcept
{
    // With b = 1 the distance to 255 halves: 55 becomes 155. White stays white.
    const auto ch = [b] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) / (1.0f + b)); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::String faderValueText (const juce::String& label, float v, bool hoverLabel)
{
    // The square gives finer control over short times: 0.5 reads 50ms, 1 reads 200ms.
    if (label == "PRE")
        return juce::String ((int) std::round (v * v * 200.0f)) + "ms";
    if (label == "DECAY")
        return juce::String (v * 6.1f + 0.4f, 1) + "s";
    if (hoverLabel)
        return juce::String ((int) std::round (100.0f * v)) + "%";
    // For v = 0.125 this gives 12, where the hover branch gives 13%.
    return juce::String ((int) std::nearbyint (100.0f * v));   // halves to even
}

juce::String percentText (float v)
{
    return juce::String ((int) std::round (100.0f * juce::jlimit (0.0f, 1.0f, v))) + "%";
}
}
