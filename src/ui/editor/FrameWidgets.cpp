#include "ui/editor/FrameWidgets.h"
#include "ui/draw/DirectBlit.h"

#include <cmath>

namespace lm
{
ResizeGrip::ResizeGrip()
{
    setInterceptsMouseClicks (false, false);
}

void ResizeGrip::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float pulse = 0.8f + 0.2f * (float) std::sin (1.3 * phase);
    struct Line { float reach, alpha; };
    for (const auto line : { Line { 4.0f, 0.42f }, Line { 9.6f, 0.55f }, Line { 15.2f, 0.68f } })
    {
        g.setColour (juce::Colours::white.withAlpha (line.alpha * pulse));
        g.drawLine (w - line.reach, h - 2.5f, w - 2.5f, h - line.reach, 1.9f);
    }
}

VeilOverlay::VeilOverlay()
{
    setInterceptsMouseClicks (false, false);
}

namespace
{
    constexpr float kVeilCornerRadius = 14.0f;

    juce::Colour firstWash (juce::Colour colour, float alpha)
    {
        return colour.darker (0.78f).withMultipliedAlpha (juce::jmin (1.2f * juce::jmin (alpha, 1.0f), 1.0f));
    }
}

void VeilOverlay::paint (juce::Graphics& g)
{
    if (alpha <= 0.0f)
        return;
    const float a = juce::jmin (alpha, 1.0f);
    juce::Path clip;
    clip.addRoundedRectangle (getLocalBounds().toFloat(), kVeilCornerRadius);
    g.reduceClipRegion (clip);
    // Three washes over the page, each blended four pixels at a time where
    // the renderer allows (the same pixels as fillAll).
    const auto wash = [&g] (juce::Colour c)
    {
        g.setColour (c);
        if (! DirectBlit (g).fillColourRect (g.getClipBounds()))
            g.fillAll();
    };
    wash (firstWash (colour, a));
    wash (colour.darker (0.45f).withMultipliedAlpha (0.45f * a));
    wash (colour.withMultipliedAlpha (0.12f * a));
}

juce::RectangleList<int> VeilOverlay::opaqueInterior() const
{
    juce::RectangleList<int> inside;
    const int corner = (int) kVeilCornerRadius;
    if (! isVisible() || alpha <= 0.0f || ! firstWash (colour, alpha).isOpaque() || getWidth() <= 2 * corner || getHeight() <= 2 * corner)
        return inside;
    // Between the corners the outline's straight edges cover their rows and
    // columns whole, but for the outermost pixel (an edge falls between
    // device pixels at a fractional scale). Within a corner's square, a pixel
    // 7 px from both edges lies wholly inside the arc (its far corner under
    // 10 px from the arc's centre, the arc 14 px away).
    const auto r = getBounds();
    inside.add (r.reduced (corner, 1));
    inside.add (r.reduced (1, corner));
    inside.add (r.reduced (7, 7));
    return inside;
}
}
