#include "ui/pages/mood/ZidaSegmentBar.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace lm
{
int ZidaSegmentBar::segmentAt (float x) const noexcept
{
    const int count = items.size();
    if (count <= 0 || getWidth() <= 0)
        return 0;
    const float segmentWidth = (float) getWidth() / (float) count;
    return juce::jlimit (0, count - 1, (int) std::floor (x / segmentWidth));
}

juce::String ZidaSegmentBar::tooltipAt (float x)
{
    const int index = segmentAt (x);
    if (items.size() > 0 && index < segmentTips.size())
        return segmentTips[index];
    return SettableTooltipClient::getTooltip();
}

juce::String ZidaSegmentBar::getTooltip()
{
    return tooltipAt ((float) getMouseXYRelative().x);
}

void ZidaSegmentBar::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const float radius = juce::jmin (6.0f, area.getHeight() * 0.3f);
    g.setColour (Zida::bgDeep.withAlpha (0.85f));
    g.fillRoundedRectangle (area, radius);

    const int count = items.size();
    if (count > 0)
    {
        const float segmentWidth = area.getWidth() / (float) count;
        g.setFont (inter (juce::jmin (10.5f, area.getHeight() * 0.48f) / 1.3f, true));
        for (int i = 0; i < count; ++i)
        {
            const auto cell = juce::Rectangle<float> (area.getX() + segmentWidth * (float) i, area.getY(),
                                                      segmentWidth, area.getHeight());
            const bool isSelected = (i == selected);
            if (isSelected)
            {
                g.setColour (accent.withAlpha (0.28f));
                g.fillRoundedRectangle (cell.reduced (1.5f), juce::jmax (0.0f, radius - 1.5f));
                g.setColour (accent.withAlpha (0.9f));
                g.drawRoundedRectangle (cell.reduced (1.5f), juce::jmax (0.0f, radius - 1.5f), 1.0f);
            }
            else if (i > 0 && i - 1 != selected)
            {
                g.setColour (accent.withAlpha (0.2f));
                g.drawVerticalLine ((int) cell.getX(), cell.getY() + 4.0f, cell.getBottom() - 4.0f);
            }
            g.setColour (isSelected ? Zida::textBright : accent.withAlpha (0.6f));
            g.drawText (items[i], cell.toNearestInt(), juce::Justification::centred, false);
        }
    }

    g.setColour (accent.withAlpha (0.45f));
    g.drawRoundedRectangle (area, radius, 1.0f);
}

void ZidaSegmentBar::mouseDown (const juce::MouseEvent& e)
{
    if (items.isEmpty())
        return;
    const int index = segmentAt (e.position.x);
    if (index == selected)
        return;
    selected = index;
    repaint();
    if (onChange != nullptr)
        onChange (index);
}
}
