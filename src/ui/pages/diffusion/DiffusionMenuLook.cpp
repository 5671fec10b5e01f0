/*
 * Paints pop-up menus in shades of one violet over an opaque near-black ground. The constructor
 * stores the palette in the look's colour table, while the draw methods use literal colours of
 * their own, so a changed shade has to be edited in both places. Item measuring and item drawing
 * share getPopupMenuFont(), which keeps the measured width true to the drawn text.
 */
#include "ui/pages/diffusion/DiffusionMenuLook.h"
#include "ui/look/Fonts.h"

#include <cmath>

namespace lm::diffpage
{
DiffMenuLook::DiffMenuLook()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff0f0414));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffcc44ff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x4ccc44ff));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0x8ccc44ff));
}

void DiffMenuLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (0xff0f0414));
    g.setColour (juce::Colour (0x8ccc44ff));
    g.drawRect (0, 0, width, height, 1);
}

void DiffMenuLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                      bool isHighlighted, bool, bool, const juce::String& text, const juce::String&,
                                      const juce::Drawable*, const juce::Colour*)
{
    // A separator is a one-pixel line at mid-height, inset 8 each side; its text and state are
    // ignored.
    if (isSeparator)
    {
        g.setColour (juce::Colour (0x4ccc44ff));
        g.fillRect (area.getX() + 8, area.getY() + area.getHeight() / 2, juce::jmax (0, area.getWidth() - 16), 1);
        return;
    }
    // An inactive item gets no highlight under the pointer, and its text stays dim below.
    if (isHighlighted && isActive)
    {
        g.setColour (juce::Colour (0x4ccc44ff));
        g.fillRect (area);
    }
    g.setColour (! isActive ? juce::Colour (0x4ccc44ff) : isHighlighted ? juce::Colours::white : juce::Colour (0xffcc44ff));
    g.setFont (getPopupMenuFont());
    // The text is inset 12 each side; jmax stops an area narrower than 24 from giving a negative
    // width.
    g.drawText (text, juce::Rectangle<int> (area.getX() + 12, area.getY(), juce::jmax (0, area.getWidth() - 24), juce::jmax (0, area.getHeight())),
                juce::Justification::centredLeft, true);
}

void DiffMenuLook::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& name)
{
    g.setColour (juce::Colour (0xa6cc44ff));
    g.setFont (inter (10.5f / 1.3f, true));
    g.drawText (name, juce::Rectangle<int> (area.getX() + 12, area.getY(), juce::jmax (0, area.getWidth() - 24), juce::jmax (0, area.getHeight())),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0x40cc44ff));
    g.fillRect (area.getX() + 8, area.getY() + area.getHeight() - 1, area.getWidth() - 16, 1);
}

juce::Font DiffMenuLook::getPopupMenuFont()
{
    return inter (12.5f / 1.3f, true);
}

void DiffMenuLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 8;
        return;
    }
    const auto font = getPopupMenuFont();
    idealHeight = juce::roundToInt (font.getHeight() * 1.55f);
    // Of the 36 added, 24 cover the insets of drawPopupMenuItem and 12 are spare, so the text is
    // not cut with an ellipsis.
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + 36;
}
}
