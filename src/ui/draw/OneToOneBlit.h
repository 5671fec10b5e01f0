#pragma once

#include "DirectBlit.h"

#include <memory>

// The home screen's draws straight into the software renderer's image, on
// DirectBlit's access to the renderer and its blends.
namespace lm
{
// Draws `image` with `placement` as g.drawImageTransformed does, where the
// image lands on the target's pixels one to one (see DirectBlit::lay; an RGB
// image at full opacity through a clip of rectangles). Returns false, having
// drawn nothing, wherever that does not hold; the caller then draws the image
// through the framework.
inline bool blitOneToOne (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    return DirectBlit (g).lay (image, image.getBounds(), placement);
}

// Fills `area` with the current fill, a linear gradient, as g.fillRect (area)
// does (see DirectBlit::fillGradientRect: a gradient straight down the rows
// fills each row's run in one colour). Returns false, having drawn nothing,
// for any other fill or a rotated transform.
inline bool fillRectWithVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area)
{
    return DirectBlit (g).fillGradientRect (area);
}

// A see-through layer as g.beginTransparencyLayer() and endTransparencyLayer()
// make one (an image the size of the clip's bounds, drawn into under the same
// clip and transform, then blended onto the target at `opacity`), whose blend
// back runs four pixels at a time. Where the context is not the software
// renderer it falls back to the framework's own layer. Draw into graphics()
// while it lives; the layer is blended back when it goes.
class OpacityLayer
{
public:
    OpacityLayer (juce::Graphics& g, float opacity) : parent (g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        state = renderer != nullptr ? directblit::RendererAccess::stateOf (*renderer) : nullptr;
        alpha = (int) juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, opacity)).getAlpha();
        if (state == nullptr || state->clip == nullptr || ! state->image.isValid() || state->image.getFormat() != juce::Image::ARGB)
        {
            state = nullptr;
            parent.beginTransparencyLayer (opacity);
            return;
        }
        bounds = state->clip->getClipBounds();
        layer = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        context = std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (layer);
        auto* inner = directblit::RendererAccess::stateOf (*context);
        inner->clip = state->clip->clone();
        inner->clip->translate (-bounds.getPosition());
        inner->transform = state->transform;
        inner->transform.moveOriginInDeviceSpace (-bounds.getPosition());
        inner->fillType = state->fillType;
        inner->interpolationQuality = state->interpolationQuality;
        inner->transparencyLayerAlpha = opacity;
        inner->font = state->font;
        layerGraphics = std::make_unique<juce::Graphics> (*context);
    }

    ~OpacityLayer()
    {
        if (state == nullptr)
        {
            parent.endTransparencyLayer();
            return;
        }
        layerGraphics.reset();
        context.reset();
        if (alpha == 0)
            return;
        // As the framework blends a layer back: over the whole layer (not cut
        // by the clip, outside which the layer is clear), each row's first
        // pixel at extra alpha alpha + 1 and the rest of the row at
        // 255 x (alpha + 1) / 256, plainly from 254 up.
        const auto area = bounds.getIntersection (state->image.getBounds());
        const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData src (layer, juce::Image::BitmapData::readOnly);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            directblit::blendRun (reinterpret_cast<juce::uint32*> (dest.getPixelPointer (area.getX(), y)),
                                  reinterpret_cast<const juce::uint32*> (src.getPixelPointer (area.getX() - bounds.getX(), y - bounds.getY())),
                                  area.getWidth(), alpha + 1);
    }

    juce::Graphics& graphics() noexcept { return layerGraphics != nullptr ? *layerGraphics : parent; }

private:
    juce::Graphics& parent;
    juce::RenderingHelpers::SoftwareRendererSavedState* state = nullptr;
    int alpha = 255;
    juce::Rectangle<int> bounds;
    juce::Image layer;
    std::unique_ptr<juce::LowLevelGraphicsSoftwareRenderer> context;
    std::unique_ptr<juce::Graphics> layerGraphics;

    JUCE_DECLARE_NON_COPYABLE (OpacityLayer)
};
}
