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

void VeilOverlay::paint (juce::Graphics& g)
{
    if (alpha <= 0.0f)
        return;
    const float a = juce::jmin (alpha, 1.0f);
    juce::Path clip;
    clip.addRoundedRectangle (getLocalBounds().toFloat(), 14.0f);
    g.reduceClipRegion (clip);
    // Three washes over the page, each blended four pixels at a time where
    // the renderer allows (the same pixels as fillAll).
    const auto wash = [&g] (juce::Colour c)
    {
        g.setColour (c);
        if (! DirectBlit (g).fillColourRect (g.getClipBounds()))
            g.fillAll();
    };
    wash (colour.darker (0.78f).withMultipliedAlpha (juce::jmin (1.2f * a, 1.0f)));
    wash (colour.darker (0.45f).withMultipliedAlpha (0.45f * a));
    wash (colour.withMultipliedAlpha (0.12f * a));
}
}
