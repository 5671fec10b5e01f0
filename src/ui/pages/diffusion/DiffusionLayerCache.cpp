#include "ui/pages/diffusion/DiffusionLayerCache.h"

#include <cmath>

namespace lm::diffpage
{
namespace
{
    // Reads the software renderer's transform, which it keeps in its protected
    // state stack. The member is reached through a pointer to it, formed in a
    // derived class, so the renderer object itself is never cast to a type it
    // is not; nothing is changed.
    struct RendererTransform : juce::LowLevelGraphicsSoftwareRenderer
    {
        static juce::AffineTransform of (juce::LowLevelGraphicsSoftwareRenderer& r)
        {
            auto stackOf = &RendererTransform::stack;
            return (r.*stackOf)->transform.getTransform();
        }
    };
}

bool deviceTransform (juce::Graphics& g, juce::AffineTransform& out)
{
    if (auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()))
        out = RendererTransform::of (*software);
    else
        out = juce::AffineTransform::scale (physicalScale (g));
    return out.mat01 == 0.0f && out.mat10 == 0.0f && out.mat00 > 0.0f && out.mat11 > 0.0f;
}

float physicalScale (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return s > 0.0f ? s : 1.0f;
}

}
