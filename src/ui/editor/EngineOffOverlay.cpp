/*
 * Paints the cover over a switched-off engine's page and turns a click on it into a call of
 * onClick. One opacity value drives both: painting starts above 0.001, but the mouse is claimed
 * only above 0.5, so a fainter cover lets clicks through to what lies beneath.
 */
#include "ui/editor/EngineOffOverlay.h"
#include "ui/draw/DirectBlit.h"
#include "ui/draw/EngineOffLabel.h"

namespace lm
{
bool EngineOffOverlay::hitTest (int x, int y)
{
    if (opacity <= 0.5f)
        return false;
    // Leaves out 2 px along each edge: at a width of 100, x runs from 2 to 97.
    return x >= 2 && y >= 2 && x < juce::jmax (getWidth() - 4, 0) + 2 && y < juce::jmax (getHeight() - 4, 0) + 2;
}

void EngineOffOverlay::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // Tested again on release, because a press that began inside may end outside.
    if (hitTest (p.x, p.y) && onClick)
        onClick();
}

void EngineOffOverlay::paint (juce::Graphics& g)
{
    if (opacity <= 0.001f)
        return;
    const float a = juce::jmin (opacity, 1.0f);
    const auto area = getLocalBounds().toFloat();
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path clip;
    clip.addRoundedRectangle (area, 14.0f);
    g.reduceClipRegion (clip);
    if (snapshot.isValid())
    {
        g.setOpacity (a);
        // Laid straight into the renderer's image where it lands on whole
        // pixels (the same pixels as drawImage gives, several at a time).
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                   .getTransformToFit (snapshot.getBounds().toFloat(), area);
        if (! DirectBlit (g).lay (snapshot, snapshot.getBounds(), placement))
            g.drawImageTransformed (snapshot, placement);
        g.setOpacity (1.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xff0b0c10).withAlpha (a));
        g.fillRect (area);
    }
    lmDrawEngineOffLabel (g, area, label, (float) phase, a);
}
}
