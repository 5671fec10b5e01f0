#include "ui/editor/home/HomePaintCache.h"

#include "ui/draw/OneToOneBlit.h"

#include <cmath>

namespace lm
{
namespace
{
const juce::Rectangle<int> kFloorGlowArea { 0, 360, 900, 280 };

float layerPixelScale (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return s > 0.0f && std::isfinite (s) ? s : 1.0f;
}
}

void fillWithImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, bool onWholePixels)
{
    if (! image.isValid() || area.isEmpty())
        return;
    g.setOpacity (1.0f);   // an image is drawn at the current colour's alpha
    const float density = layerPixelScale (g);
    const float perUnitX = (float) image.getWidth() / (float) area.getWidth();
    const float perUnitY = (float) image.getHeight() / (float) area.getHeight();
    // Bands land where the whole image would only if its pixels meet the
    // screen's exactly (the framework blits an image that is off by a little
    // as if it were not, and bands would drift a row from it).
    const bool oneToOne = std::abs (perUnitX - density) * (float) area.getWidth() < 0.01f
                          && std::abs (perUnitY - density) * (float) area.getHeight() < 0.01f;
    if (! onWholePixels || ! oneToOne)
    {
        g.drawImage (image, area.toFloat());
        return;
    }
    constexpr int rows = 24;
    const float x = (float) area.getX(), w = (float) area.getWidth();
    for (int y0 = 0; y0 < image.getHeight(); y0 += rows)
    {
        const int n = juce::jmin (rows, image.getHeight() - y0);
        const float top = (float) area.getY() + (float) y0 / perUnitY, height = (float) n / perUnitY;
        if (! g.clipRegionIntersects (juce::Rectangle<float> (x, top, w, height).getSmallestIntegerContainer()))
            continue;
        const auto strip = image.getClippedImage ({ 0, y0, image.getWidth(), n });
        const auto placement = juce::AffineTransform::scale (1.0f / perUnitX, 1.0f / perUnitY).translated (x, top);
        if (blitOneToOne (g, strip, placement))
            continue;
        g.drawImageTransformed (strip, placement);
    }
}

void HomePaintCache::fillVignette (juce::Graphics& g, int width, int height)
{
    juce::ColourGradient gradient (juce::Colours::transparentBlack, 450.0f, 337.5f,
                                   juce::Colour (0x66000005), 0.0f, 0.0f, true);
    g.setGradientFill (gradient);
    g.fillRect (0, 0, width, height);
}

void HomePaintCache::fillFloorGlow (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x12443322), 450.0f, 540.0f,
                                             juce::Colours::transparentBlack, 450.0f, 360.0f, false));
    g.fillRect (0, 360, 900, 180);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x0d443322), 450.0f, 540.0f,
                                             juce::Colours::transparentBlack, 450.0f, 640.0f, false));
    g.fillRect (0, 540, 900, 100);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x0f665533), 450.0f, 540.0f,
                                             juce::Colours::transparentBlack, 700.0f, 540.0f, true));
    g.fillEllipse (200.0f, 480.0f, 500.0f, 120.0f);
}

void HomePaintCache::ensure (Layer& layer, int width, int height, float pixelScale,
                             const std::function<void (juce::Graphics&)>& fill)
{
    if (layer.image.isValid() && layer.width == width && layer.height == height && layer.pixelScale == pixelScale)
        return;
    layer.width = width;
    layer.height = height;
    layer.pixelScale = pixelScale;
    layer.image = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) width * pixelScale)),
                               juce::jmax (1, juce::roundToInt ((float) height * pixelScale)), true);
    juce::Graphics ig (layer.image);
    ig.addTransform (juce::AffineTransform::scale ((float) layer.image.getWidth() / (float) juce::jmax (1, width),
                                                   (float) layer.image.getHeight() / (float) juce::jmax (1, height)));
    fill (ig);
    ++buildCount;
}

void HomePaintCache::drawVignette (juce::Graphics& g, int width, int height)
{
    if (width < 1 || height < 1)
        return;
    ensure (vignette, width, height, layerPixelScale (g), [width, height] (juce::Graphics& ig) { fillVignette (ig, width, height); });
    fillWithImage (g, vignette.image, { 0, 0, width, height });
}

void HomePaintCache::drawFloorGlow (juce::Graphics& g)
{
    ensure (floorGlow, kFloorGlowArea.getWidth(), kFloorGlowArea.getHeight(), layerPixelScale (g), [] (juce::Graphics& ig)
    {
        ig.addTransform (juce::AffineTransform::translation (0.0f, (float) -kFloorGlowArea.getY()));
        fillFloorGlow (ig);
    });
    fillWithImage (g, floorGlow.image, kFloorGlowArea);
}
}
