/*
 * Reads the scale and placement a graphics context draws with, so that cached layers can match the
 * screen's pixels; a non-software renderer yields only its scale.
 */
#include "ui/pages/diffusion/DiffusionLayerCache.h"

#include <cmath>

namespace lm::diffpage
{
bool deviceTransform (juce::Graphics& g, juce::AffineTransform& out)
{
    if (auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()))
        out = directblit::RendererAccess::stateOf (*software)->transform.getTransform();
    else
        out = juce::AffineTransform::scale (physicalScale (g));
    // Mirrored axes are refused too: a mat00 of -1 returns false.
    return out.mat01 == 0.0f && out.mat10 == 0.0f && out.mat00 > 0.0f && out.mat11 > 0.0f;
}

float physicalScale (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return s > 0.0f ? s : 1.0f;
}

}
