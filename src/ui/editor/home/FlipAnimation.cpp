#include "ui/editor/home/FlipAnimation.h"

namespace lm
{
void drawFlipAnimation (juce::Graphics& g, FlipScene& scene)
{
    const auto& f = scene.frame;
    const float t = juce::jlimit (0.0f, 1.0f, f.flipProgress);
    g.setColour (engineIdentityColour (f.flipTargetEngine).withAlpha (0.8f));
    g.fillRoundedRectangle (f.flipFromRect.getX() + (f.flipToRect.getX() - f.flipFromRect.getX()) * t,
                            f.flipFromRect.getY() + (f.flipToRect.getY() - f.flipFromRect.getY()) * t,
                            f.flipFromRect.getWidth() + (f.flipToRect.getWidth() - f.flipFromRect.getWidth()) * t,
                            f.flipFromRect.getHeight() + (f.flipToRect.getHeight() - f.flipFromRect.getHeight()) * t, 12.0f);
}
}
