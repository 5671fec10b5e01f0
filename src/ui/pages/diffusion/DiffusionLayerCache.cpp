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

juce::RectangleList<int> inkedTiles (const juce::Image& image, int tile)
{
    juce::RectangleList<int> out;
    if (! image.isValid())
        return out;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int w = image.getWidth(), h = image.getHeight();
    auto inked = [&] (int tx, int ty)
    {
        for (int y = ty; y < juce::jmin (ty + tile, h); ++y)
            for (int x = tx; x < juce::jmin (tx + tile, w); ++x)
                if (data.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0)
                    return true;
        return false;
    };
    for (int ty = 0; ty < h; ty += tile)
        for (int tx = 0, run = -1; tx < w + tile; tx += tile)
        {
            const bool in = tx < w && inked (tx, ty);
            if (in && run < 0)
                run = tx;
            else if (! in && run >= 0)
            {
                out.addWithoutMerging ({ run, ty, juce::jmin (tx, w) - run, juce::jmin (tile, h - ty) });
                run = -1;
            }
        }
    out.consolidate();
    return out;
}

float physicalScale (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return s > 0.0f ? s : 1.0f;
}

}
