/*
 * Draws a popup menu's panel, items and section headers, with most of the decoration in tints of
 * one accent colour. The panel is built from the back forward: ground, vignette, scan lines,
 * sweep, borders and specks. The sweep's place comes from the UI clock and the specks from a fixed
 * seed, so nothing is remembered between paints. There is no timer here, so the sweep moves only
 * when something else repaints the menu.
 */
#include "ui/look/ZidaPopupLookAndFeel.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/UiClock.h"

#include <cmath>
#include <cstdint>

namespace
{
juce::Colour white (juce::uint8 alpha) { return juce::Colours::white.withAlpha (alpha); }
juce::Colour black (juce::uint8 alpha) { return juce::Colours::black.withAlpha (alpha); }

// An item whose text opens with this character gets a drawn star in its place.
const juce::String kStar = juce::String::charToString ((juce::juce_wchar) 0x2605);
}

ZidaPopupLookAndFeel::ZidaPopupLookAndFeel() : accentColour (Zida::engDelay) {}
ZidaPopupLookAndFeel::~ZidaPopupLookAndFeel() = default;

juce::Font ZidaPopupLookAndFeel::getPopupMenuFont() { return interRaw (14.5f, true); }
int ZidaPopupLookAndFeel::getPopupMenuBorderSize() { return 5; }

float ZidaPopupLookAndFeel::sweepCentre (float height, double milliseconds) noexcept
{
    // The remainder is taken in double, before narrowing, because a large millisecond count would
    // lose its fine steps as a float.
    const float m = (float) std::fmod (milliseconds, 4000.0);
    // The centre travels from 20 above the menu to 20 below it, which is half the band's height,
    // so the jump back happens out of sight. For a height of 160 at 5000 ms, m is 1000 and the
    // centre is 200 × 0.25 - 20 = 30.
    return (height + 40.0f) * m / 4000.0f - 20.0f;
}

std::array<juce::Point<int>, 30> ZidaPopupLookAndFeel::speckPositions (int width, int height) noexcept
{
    std::array<juce::Point<int>, 30> specks {};
    // An empty size would make the remainders below divide by zero; the specks then all stay at
    // (0, 0).
    if (width <= 0 || height <= 0)
        return specks;

    uint32_t r = 7919;
    for (auto& speck : specks)
    {
        // Two generator steps make one speck: the first gives x, and the second, masked to 31
        // bits, gives y and carries on to the next speck. The arithmetic is unsigned so that
        // overflow wraps in a defined way.
        const uint32_t t = r * 1103515245u + 12345u;
        const int x = (int32_t) t % width;
        r = (t * 1103515245u + 12345u) & 0x7fffffffu;
        const int y = (int) (r % (uint32_t) height);
        speck = { x, y };
    }
    return specks;
}

void ZidaPopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const float w = (float) width, h = (float) height;
    const auto accent = accentColour;

    // A square opaque fill goes down first, so that the corners outside the rounded shapes are not
    // left see-through.
    g.setColour (juce::Colour (0xff080604));
    g.fillRect (0.0f, 0.0f, w, h);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c0a08), 0.0f, 0.0f, juce::Colour (0xff080604), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x08));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    // A radial darkening, clear at the centre. Its radius follows the width alone: in a menu 200
    // wide it reaches full strength 110 from the centre, just past the side edges.
    g.setGradientFill (juce::ColourGradient (black (0x00), w / 2.0f, h / 2.0f, black (0x1f), w / 2.0f + 0.55f * w, h / 2.0f, true));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (black (0x0a));
    for (int yy = 0; (float) yy < h; yy += 3)
        g.fillRect (0.0f, (float) yy, w, 1.0f);

    // The sweep band, top to bottom once every 4 s.
    const float c = sweepCentre (h, lm::uiMillis());
    // The band is 40 high, so the stops at 0.3 and 0.7 lie 8 above and below its centre. Beyond
    // its ends the gradient stays transparent, which is why the whole panel can be filled with it.
    juce::ColourGradient sweep (black (0x00), 0.0f, c - 20.0f, black (0x00), 0.0f, c + 20.0f, false);
    sweep.addColour (0.3, accent.withAlpha ((juce::uint8) 0x0a));
    sweep.addColour (0.5, accent.brighter (0.3f).withAlpha ((juce::uint8) 0x12));
    sweep.addColour (0.7, accent.withAlpha ((juce::uint8) 0x0a));
    g.setGradientFill (sweep);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (white (0x0a));
    g.fillRect (4.0f, c - 0.5f, w - 8.0f, 1.0f);

    g.setColour (accent.withAlpha ((juce::uint8) 0x40));
    // Half a unit in, so that the stroke of width 1 covers 0 to 1 and is not cut by the menu's
    // edge.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 5.0f, 1.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x0a));
    g.drawRoundedRectangle (-1.0f, -1.0f, juce::jmax (w + 2.0f, 0.0f), juce::jmax (h + 2.0f, 0.0f), 6.0f, 1.5f);
    g.setColour (white (0x0d));
    g.drawLine (6.0f, 1.0f, w - 6.0f, 1.0f, 0.5f);

    g.setColour (white (0x02));
    for (const auto& speck : speckPositions (width, height))
        g.fillRect ((float) speck.x, (float) speck.y, 1.0f, 1.0f);
}

void ZidaPopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool,
                                              const juce::String& text, const juce::String&,
                                              const juce::Drawable*, const juce::Colour*)
{
    const auto accent = accentColour;
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();

    if (isSeparator)
    {
        juce::ColourGradient line (accent.withAlpha (0.0f), x + 8.0f, y + h / 2.0f, accent.withAlpha (0.0f), x + w - 8.0f, y + h / 2.0f, false);
        line.addColour (0.2, accent.withAlpha ((juce::uint8) 0x1f));
        line.addColour (0.5, accent.withAlpha ((juce::uint8) 0x2e));
        line.addColour (0.8, accent.withAlpha ((juce::uint8) 0x1f));
        g.setGradientFill (line);
        g.fillRect (x + 8.0f, y + h / 2.0f - 0.5f, w - 16.0f, 1.0f);
        return;
    }

    if (isActive && isHighlighted)
    {
        const juce::Rectangle<float> r { x + 4.0f, y + 1.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) };
        g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0x1f), 0.0f, r.getY(),
                                                 accent.withAlpha ((juce::uint8) 0x0f), 0.0f, r.getBottom(), false));
        g.fillRoundedRectangle (r, 3.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 0x40));
        g.drawRoundedRectangle (r, 3.0f, 0.8f);
        g.setColour (white (0x0a));
        g.drawLine (x + 7.0f, y + 1.5f, x + w - 7.0f, y + 1.5f, 0.5f);
        g.setColour (accent.withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (x + 4.0f, y + 4.0f, 2.5f, h - 8.0f, 1.0f);
    }

    if (isTicked)
    {
        // The integer division keeps the centre on a whole unit: 12 down in an item 25 high, where
        // the star below is centred at 12.5.
        const juce::Point<float> centre { x + 10.0f, y + (float) (area.getHeight() / 2) };
        g.setColour (accent.withAlpha ((juce::uint8) 0x26));
        g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre (centre));
        g.setColour (accent.withAlpha ((juce::uint8) 0xe6));
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (centre));
        g.setColour (white (0x99));
        g.fillEllipse (juce::Rectangle<float> (2.0f, 2.0f).withCentre (centre));
    }

    // The highlight is tested first, so a disabled item under the mouse also gets white text.
    const auto textColour = isHighlighted ? juce::Colours::white
                          : isActive      ? Zida::coreWhite.withAlpha ((juce::uint8) 0xf2)
                                          : Zida::textDim.withAlpha ((juce::uint8) 0xb2);
    g.setFont (interRaw (14.5f, true));

    // The star is drawn as a path, so its look does not depend on the font; its halo ends at x +
    // 33, before the text at x + 38.
    if (text.startsWith (kStar))
    {
        const juce::Point<float> centre { x + 26.0f, y + h / 2.0f };
        g.setColour (Zida::accent.withAlpha ((juce::uint8) 0x1a));
        g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (centre));
        juce::Path star;
        star.addStar (centre, 5, 2.2f, 5.0f, 0.0f);
        g.setColour (Zida::accent.withAlpha ((juce::uint8) 0xe6));
        g.fillPath (star);

        g.setColour (textColour);
        // Drops the star and the character after it, so a separator has to follow the star: a
        // star, a space and "Lead" leave "Lead". A star alone leaves an empty string.
        g.drawText (text.substring (2), juce::Rectangle<float> (x + 38.0f, y, juce::jmax (w - 38.0f, 0.0f), h),
                    juce::Justification::centredLeft, true);
        return;
    }

    g.setColour (textColour);
    g.drawText (text, juce::Rectangle<float> (x + 20.0f, y, juce::jmax (w - 20.0f, 0.0f), h),
                juce::Justification::centredLeft, true);
}

void ZidaPopupLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       const juce::String& sectionName)
{
    // Taken from the look's colour table and not from accentColour, so a new accent leaves the
    // headers as they are.
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.setFont (interRaw (13.0f, false).boldened());
    // The name sits at the bottom of the top four fifths of the area, on one line: a header 24
    // high gives 19, leaving 5 free beneath.
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) std::floor (0.8f * (float) area.getHeight()), juce::Justification::bottomLeft, 1);
}
