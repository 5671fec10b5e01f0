/*
 * Draws a popup menu's panel and items, and keeps open menus moving by repainting them from a
 * timer. Painting the background starts the timer; each tick repaints the small visible desktop
 * windows, and a tick that finds none stops it until a background is painted again. The shimmer
 * keeps no state between frames: its place is worked out from the UI clock at each paint.
 */
#include "ui/look/TerminalPopupLookAndFeel.h"
#include "ui/look/Fonts.h"
#include "ui/look/UiClock.h"

#include <cmath>

namespace
{
constexpr int kMaxAnimatedWindow = 299;
constexpr int kFrameMs = 16;
}

TerminalPopupLookAndFeel::TerminalPopupLookAndFeel (bool shouldAnimate) : animated (shouldAnimate) {}

TerminalPopupLookAndFeel::~TerminalPopupLookAndFeel()
{
    // Ends the callbacks while the object is still whole; the Timer base is destroyed only after
    // this class's own part.
    stopTimer();
}

juce::Font TerminalPopupLookAndFeel::getPopupMenuFont() { return inter (12.5f / 1.3f, true); }
int TerminalPopupLookAndFeel::getPopupMenuBorderSize() { return 4; }

float TerminalPopupLookAndFeel::shimmerCentre (float x, float width, double seconds) noexcept
{
    // The remainder gives a phase that runs from 0 to 1 every 1.2 s: at 3.0 s it is 0.6 / 1.2 =
    // 0.5, so an item at x = 4 with width 200 has its centre at 104.
    const float s = (float) (std::fmod (seconds, 1.2) / 1.2);
    return x + s * width;
}

void TerminalPopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Starting a running timer again would reset its countdown, so frequent paints could keep
    // putting the tick off.
    if (animated && ! isTimerRunning())
        startTimer (kFrameMs);

    const float w = (float) width, h = (float) height;

    // The shadow is as large as the panel but shifted by (2, 3), so its overhang lies outside the
    // menu's bounds; what shows is its darkening through the panel, whose alpha is 0xd9.
    g.setColour (juce::Colour (0x99000000));
    g.fillRoundedRectangle (2.0f, 3.0f, w, h, 3.0f);
    g.setColour (juce::Colour (0xd9020812));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (juce::Colour (0x66040e1a));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 3.0f);
    g.setColour (juce::Colour (0x40081628));
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, 0.15f * h, 3.0f);

    g.setColour (juce::Colour (0x044488ff));
    for (float f : { 0.15f, 0.38f, 0.61f, 0.84f })
        g.fillRect (f * w - 0.5f, 2.0f, 1.5f, h - 4.0f);

    g.setColour (juce::Colour (0x0a000000));
    for (int yy = 0; (float) yy < h; yy += 2)
        g.fillRect (0.0f, (float) yy, w, 1.0f);

    // Corner brackets: a fine inner pair and a wide faint outer pair.
    const float L = 0.25f * juce::jmin (w, h);
    // Each corner gets one horizontal and one vertical stroke running inward. L comes from the
    // shorter side, so in a 200 × 120 menu it is 30 and the inner brackets leave a gap of 58 on
    // the short sides.
    const auto brackets = [&] (float inset, float length, float thickness)
    {
        const float l = inset, r = w - inset, t = inset, b = h - inset;
        g.drawLine (l, t, l + length, t, thickness);
        g.drawLine (l, t, l, t + length, thickness);
        g.drawLine (r, t, r - length, t, thickness);
        g.drawLine (r, t, r, t + length, thickness);
        g.drawLine (l, b, l + length, b, thickness);
        g.drawLine (l, b, l, b - length, thickness);
        g.drawLine (r, b, r - length, b, thickness);
        g.drawLine (r, b, r, b - length, thickness);
    };
    g.setColour (juce::Colour (0xb24488ff));
    brackets (1.0f, L, 1.2f);
    g.setColour (juce::Colour (0x1f4488ff));
    brackets (0.0f, L + 3.0f, 3.0f);

    g.setColour (juce::Colour (0x1fb8f0ff));
    // Fills just the gap between the two inner top brackets: from 31 to 169 when w is 200 and L is
    // 30.
    g.drawLine (L + 1.0f, 1.0f, w - 1.0f - L, 1.0f, 0.5f);
}

void TerminalPopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                  bool isActive, bool isHighlighted, bool isTicked, bool,
                                                  const juce::String& text, const juce::String&,
                                                  const juce::Drawable*, const juce::Colour*)
{
    const auto r = area.toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const juce::Colour cyan (0xff00d4ff);

    if (isSeparator)
    {
        g.setColour (juce::Colour (0x1a4488ff));
        g.fillRect (x + 6.0f, y + h / 2.0f, w - 12.0f, 0.5f);
        return;
    }

    g.setColour (juce::Colour (0x144488ff));
    g.fillRect (x + 4.0f, y + h - 0.5f, w - 8.0f, 0.5f);

    // A disabled item gets no highlight fill under the mouse, though its text still takes the
    // highlight colour below.
    if (isActive && isHighlighted)
    {
        const float midY = y + h / 2.0f;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x2e00d4ff), x, midY, cyan.withAlpha (0.0f), x + w, midY, false));
        g.fillRect (r);
        g.setColour (juce::Colour (0xcc00d4ff));
        g.fillRect (x + 1.0f, y + 2.0f, 2.0f, h - 4.0f);

        // The band reaches a quarter of the item's width to each side of its centre and is
        // transparent at both ends. At the start of a run the centre is on the left edge, so only
        // the right half of the band shows.
        const float cx = shimmerCentre (x, w, lm::uiMillis() / 1000.0);
        juce::ColourGradient shimmer (cyan.withAlpha (0.0f), cx - 0.25f * w, midY, cyan.withAlpha (0.0f), cx + 0.25f * w, midY, false);
        shimmer.addColour (0.3, juce::Colour (0x0f00d4ff));
        shimmer.addColour (0.5, juce::Colour (0x24b8f0ff));
        shimmer.addColour (0.7, juce::Colour (0x0f00d4ff));
        g.setGradientFill (shimmer);
        g.fillRect (r);
    }

    if (isTicked && ! isHighlighted)
    {
        // With its halo the dot ends at x + 11, clear of the text, which starts at x + 14.
        const juce::Point<float> centre { x + 7.0f, y + h / 2.0f };
        g.setColour (juce::Colour (0xb200d4ff));
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre));
        g.setColour (juce::Colour (0x264488ff));
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre));
    }

    // The first match wins: the highlight hides the ticked colour, and a ticked item keeps its
    // colour even when it is disabled.
    const juce::Colour textColour = isHighlighted ? juce::Colour (0xffb8f0ff)
                                  : isTicked      ? juce::Colour (0xf200d4ff)
                                  : isActive      ? juce::Colour (0xc74488ff)
                                                  : juce::Colour (0x574488ff);
    g.setFont (getPopupMenuFont());
    g.setColour (textColour);
    g.drawText (text, juce::Rectangle<float> (x + 14.0f, y, juce::jmax (w - 14.0f, 0.0f), h),
                juce::Justification::centredLeft, true);
}

int TerminalPopupLookAndFeel::animationTick()
{
    auto& desktop = juce::Desktop::getInstance();
    int repainted = 0;
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* window = desktop.getComponent (i);
        // Only visibility and size are tested, so a 299 × 299 window is repainted whatever it
        // holds, while one 300 wide or high is passed over and does not keep the timer running.
        if (window == nullptr || ! window->isVisible()
            || window->getWidth() > kMaxAnimatedWindow || window->getHeight() > kMaxAnimatedWindow)
            continue;

        window->repaint();
        for (auto* child : window->getChildren())
            child->repaint();
        ++repainted;
    }

    if (repainted == 0)
        stopTimer();
    return repainted;
}

void TerminalPopupLookAndFeel::timerCallback()
{
    animationTick();
}
