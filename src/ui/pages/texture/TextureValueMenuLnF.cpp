/*
 * Gives the menu its colours, font and hand-painted look. The constructor fills in the colour ids,
 * but the two drawing methods use literal colours of their own, so a change of shade has to be
 * made in both places.
 */
#include "ui/pages/texture/TextureValueMenuLnF.h"
#include "ui/look/Fonts.h"

namespace lm
{
TextureValueMenuLnF::TextureValueMenuLnF()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff04080c));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffff7fc8));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x2eff7fc8));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffe6f2));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffff7fc8));
}

// drawPopupMenuItem draws with this font and the base class measures items with it, so text and
// item size stay matched.
juce::Font TextureValueMenuLnF::getPopupMenuFont()
{
    return inter (12.5f / 1.3f, true);
}

void TextureValueMenuLnF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (0xff04080c));
    g.setColour (juce::Colour (0x59000000));
    // Darkens one row in three, before the border is drawn, so that the frame keeps its own
    // colour.
    for (int y = 0; y < height; y += 3)
        g.fillRect (0, y, width, 1);
    g.setColour (juce::Colour (0x8cff7fc8));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (juce::Colour (0xffff7fc8));
    g.fillRect (0, 0, 6, 1);
    g.fillRect (0, 0, 1, 6);
    g.fillRect (width - 6, 0, 6, 1);
    g.fillRect (width - 1, 0, 1, 6);
    g.fillRect (0, height - 1, 6, 1);
    g.fillRect (0, height - 6, 1, 6);
    g.fillRect (width - 6, height - 1, 6, 1);
    g.fillRect (width - 1, height - 6, 1, 6);
}

// Ticks, submenu arrows, icons and custom text colours are ignored: those parameters have no name
// here and nothing is drawn for them.
void TextureValueMenuLnF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                             bool isActive, bool isHighlighted, bool, bool, const juce::String& text,
                                             const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (juce::Colour (0x40ff7fc8));
        const int y = area.getY() + area.getHeight() / 2;
        for (int x = area.getX() + 4; x < area.getRight() - 4; x += 3)
            g.fillRect (x, y, 1, 1);
        return;
    }

    const auto font = getPopupMenuFont();
    g.setFont (font);
    // A disabled item gets neither bar nor marker, even under the mouse.
    if (isHighlighted && isActive)
    {
        g.setColour (juce::Colour (0x2eff7fc8));
        g.fillRect (area);
        g.setColour (juce::Colour (0xffff7fc8));
        g.drawText (">", juce::Rectangle<int> (area.getX() + 3, area.getY(), 10, area.getHeight()),
                    juce::Justification::centredLeft, false);
    }

    g.setColour (juce::Colour (isActive ? 0xffff7fc8 : 0x99ff7fc8));
    // Text starts after the marker's cell, which covers x 3 to 13, and stops 4 px short: a 200 px
    // item has it from 14 to 196.
    g.drawText (text, juce::Rectangle<int> (area.getX() + 14, area.getY(), area.getWidth() - 18, area.getHeight()),
                juce::Justification::centredLeft, true);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (juce::Colour (0x73ff7fc8));
        g.drawText (shortcutKeyText, juce::Rectangle<int> (area.getX(), area.getY(), area.getWidth() - 8, area.getHeight()),
                    juce::Justification::centredRight, true);
    }
}
}
