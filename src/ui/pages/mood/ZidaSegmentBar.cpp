/*
 * Draws a row of equal segments and turns clicks and wheel notches into a selected index. Both
 * inputs end in select, which stores the index, repaints and then reports it, and does nothing
 * when the index is unchanged. Painting and hit testing divide the width differently: the drawn
 * segments leave gaps, the clickable slices do not.
 */
#include "ui/pages/mood/ZidaSegmentBar.h"

#include "ui/pages/mood/MoodDraw.h"

#include <cmath>

namespace lm
{
int ZidaSegmentBar::segmentAt (float x) const noexcept
{
    const int count = items.size();
    if (count <= 0)
        return 0;
    // Equal contiguous slices: the gaps drawn between segments belong to their neighbours.
    const float slice = juce::jmax ((float) getWidth() / (float) count, 1.0f);
    // At width 300 with three items a slice is 100, so x = 100 gives segment 1, while x = 299.6
    // rounds to 300, gives 3 and is clamped to 2. The minimum slice of 1 keeps the division valid
    // at zero width.
    return juce::jlimit (0, count - 1, (int) ((float) juce::roundToInt (x) / slice));
}

juce::String ZidaSegmentBar::tooltipAt (float x)
{
    if (! segmentTips.isEmpty() && items.size() > 0)
    {
        const int index = segmentAt (x);
        if (index < segmentTips.size())
            return segmentTips[index];
    }
    return SettableTooltipClient::getTooltip();
}

juce::String ZidaSegmentBar::getTooltip()
{
    return tooltipAt ((float) getMouseXYRelative().x);
}

void ZidaSegmentBar::paint (juce::Graphics& g)
{
    const int count = items.size();
    if (count <= 0)
        return;
    const float w = ((float) getWidth() - 3.0f * (float) (count - 1)) / (float) count;
    const float h = (float) getHeight();
    for (int i = 0; i < count; ++i)
    {
        const float x = (float) i * (w + 3.0f);
        const bool isSelected = i == selected;
        if (isSelected)
        {
            g.setColour (moodAlphaByte (accent, 0x29));
            g.fillRoundedRectangle (x, 0.0f, w, h, 4.0f);
        }
        g.setColour (moodAlphaByte (accent, isSelected ? 0xd9 : 0x47));
        g.drawRoundedRectangle (x + 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.0f, 1.0f);

        auto font = moodFont (9.2f);
        const float labelWidth = font.getStringWidthFloat (items[i]);
        // A label too wide for its segment shrinks in proportion: at w = 60, a label 72 wide gets
        // 9.2 * 54 / 72 = 6.9. The size stops at 6.5.
        if (labelWidth > w - 6.0f && labelWidth > 0.1f)
            font = moodFont (juce::jmax (9.2f * (w - 6.0f) / labelWidth, 6.5f));
        g.setFont (font);
        g.setColour (isSelected ? juce::Colour (0xffeaf6ff) : moodAlphaByte (accent, 0xcc));
        g.drawText (items[i], juce::Rectangle<int> (juce::roundToInt (x), 0, juce::roundToInt (w), juce::roundToInt (h)),
                    juce::Justification::centred, false);
    }
}

void ZidaSegmentBar::select (int index)
{
    if (index == selected)
        return;
    // Stored before the callback, so a listener that reads selected sees the new index.
    selected = index;
    repaint();
    if (onChange != nullptr)
        onChange (index);
}

void ZidaSegmentBar::mouseDown (const juce::MouseEvent& e)
{
    if (items.isEmpty())
        return;
    select (segmentAt (e.position.x));
}

int ZidaSegmentBar::wheelTarget (int current, int count, float deltaY, bool reversed) noexcept
{
    if (count <= 0 || deltaY == 0.0f)
        return current;
    // A reversed wheel flips the direction. At either end the clamp returns the current index,
    // which select ignores.
    const int step = ((deltaY < 0.0f) != reversed) ? 1 : -1;
    return juce::jlimit (0, count - 1, current + step);
}

void ZidaSegmentBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (items.isEmpty() || wheel.deltaY == 0.0f)
        return;
    select (wheelTarget (selected, items.size(), wheel.deltaY, wheel.isReversed));
}
}
