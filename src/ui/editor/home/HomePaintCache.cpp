/*
 * Draws a vignette and a floor glow from images that are rendered once at the context's pixel
 * density and laid again on later paints. Each draw first goes through ensure, which renders the
 * layer again only when its size or density has changed, and then hands the image to
 * fillWithImage. The floor glow tries blendByRows before that: it writes straight into the
 * software renderer's pixels, guided by the row spans ensure recorded, and draws nothing when it
 * declines. A separate step sets aside the image of a flip snapshot at the home cache's density.
 */
#include "ui/editor/home/HomePaintCache.h"

#include "ui/draw/OneToOneBlit.h"
#include "ui/draw/TouchedImage.h"

#include <cmath>

namespace lm
{
namespace
{
// Must enclose everything fillFloorGlow paints (y 360 to 640), because the layer image is only
// this big and cuts off the rest.
const juce::Rectangle<int> kFloorGlowArea { 0, 360, 900, 280 };

// Falls back to 1 for a zero, negative, infinite or NaN scale, so callers can multiply and compare
// with it freely.
float layerPixelScale (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return s > 0.0f && std::isfinite (s) ? s : 1.0f;
}
}

// Stretches the image over the area. When its pixels match the screen's one to one it goes in
// bands of 24 rows, so a small repaint only pays for the bands its clip touches; otherwise it is
// laid whole.
void fillWithImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, bool onWholePixels)
{
    if (! image.isValid() || area.isEmpty())
        return;
    g.setOpacity (1.0f);   // an image is drawn at the current colour's alpha
    const float density = layerPixelScale (g);
    // These are the image's real pixels per unit, which rounding can move off the density: 901
    // units at 1.25 give 1126 pixels, not 1126.25. That is a quarter pixel over the width, above
    // the 0.01 allowed, so such an image is not banded.
    const float perUnitX = (float) image.getWidth() / (float) area.getWidth();
    const float perUnitY = (float) image.getHeight() / (float) area.getHeight();
    // Bands land where the whole image would only if its pixels meet the
    // screen's exactly (the framework blits an image that is off by a little
    // as if it were not, and bands would drift a row from it).
    const bool oneToOne = std::abs (perUnitX - density) * (float) area.getWidth() < 0.01f
                          && std::abs (perUnitY - density) * (float) area.getHeight() < 0.01f;
    if (! onWholePixels || ! oneToOne)
    {
        // Shifted by part of a pixel at the low quality (the sky drifting
        // under a flip), the renderer still lays the image one to one at the
        // rounded offset: copied straight in where the clip is rectangles.
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                   .getTransformToFit (image.getBounds().toFloat(), area.toFloat());
        if (! blitOneToOne (g, image, placement))
            g.drawImageTransformed (image, placement);
        return;
    }
    constexpr int rows = 24;
    const float x = (float) area.getX(), w = (float) area.getWidth();
    for (int y0 = 0; y0 < image.getHeight(); y0 += rows)
    {
        // The last band may be short: 350 rows make 14 bands of 24 and one of 14.
        const int n = juce::jmin (rows, image.getHeight() - y0);
        const float top = (float) area.getY() + (float) y0 / perUnitY, height = (float) n / perUnitY;
        if (! g.clipRegionIntersects (juce::Rectangle<float> (x, top, w, height).getSmallestIntegerContainer()))
            continue;
        // The strip refers to the image's own pixels, so cutting it copies nothing.
        const auto strip = image.getClippedImage ({ 0, y0, image.getWidth(), n });
        const auto placement = juce::AffineTransform::scale (1.0f / perUnitX, 1.0f / perUnitY).translated (x, top);
        if (blitOneToOne (g, strip, placement))
            continue;
        g.drawImageTransformed (strip, placement);
    }
}

// Drops the old snapshot first, then records the size and density the new front image is made for.
// The image has at least one pixel each way, even for a zero size or density.
void HomePaintCache::readyFlipSnapshot (int width, int height)
{
    const float density = homeCacheDensity;
    flipSnapshot = {};
    flipSnapshot.density = density;
    flipSnapshot.width = width;
    flipSnapshot.height = height;
    flipSnapshot.front = makeTouchedClearImage (juce::jmax (1, juce::roundToInt ((float) width * density)),
                                                juce::jmax (1, juce::roundToInt ((float) height * density)));
}

// The centre is fixed at (450, 337.5) whatever the size passed, which only bounds the fill. The
// gradient's radius runs to the corner (0, 0), 562.5 units away, and anything further out keeps
// the full edge colour.
void HomePaintCache::fillVignette (juce::Graphics& g, int width, int height)
{
    juce::ColourGradient gradient (juce::Colours::transparentBlack, 450.0f, 337.5f,
                                   juce::Colour (0x66000005), 0.0f, 0.0f, true);
    g.setGradientFill (gradient);
    g.fillRect (0, 0, width, height);
}

// Paints in window units. Two vertical fades meet at y 540, their strongest line, and a radial
// glow lies over them in an ellipse whose ends, 250 units either side of x 450, are where that
// glow reaches clear.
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

// The fill is not part of the comparison, so what it paints may depend only on the size and scale
// given here; anything else that changed would leave the old picture in use.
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
    // Scales by the rounded image size rather than by pixelScale, so the drawing fills the image
    // exactly to its last row and column.
    ig.addTransform (juce::AffineTransform::scale ((float) layer.image.getWidth() / (float) juce::jmax (1, width),
                                                   (float) layer.image.getHeight() / (float) juce::jmax (1, height)));
    fill (ig);
    ++buildCount;

    // Records for each row the colour of its first pixel and the span [first, end) outside which
    // every pixel has that colour. A row A A B C A gives first 2 and end 4; a row of one colour
    // gives both equal to the width.
    layer.rows.clear();
    const juce::Image::BitmapData data (layer.image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
    {
        const auto* p = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        int first = 0, end = data.width;
        while (first < end && p[first] == p[0])
            ++first;
        while (end > first && p[end - 1] == p[0])
            --end;
        layer.rows.push_back ({ p[0], first, juce::jmax (first, end) });
    }
}

// Blends the layer as fillWithImage would, but takes the plain ends of each row as runs of one
// colour. The floor glow suits this, as its rows vary only where the ellipse crosses them. Every
// refusal comes before the first pixel is written, so on false the caller can draw the whole layer
// another way.
bool HomePaintCache::blendByRows (juce::Graphics& g, const Layer& layer, juce::Rectangle<int> area)
{
    const auto& image = layer.image;
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB || (int) layer.rows.size() != image.getHeight()
        || area.isEmpty())
        return false;
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = renderer != nullptr ? directblit::RendererAccess::stateOf (*renderer) : nullptr;
    if (state == nullptr || state->image.getFormat() != juce::Image::ARGB || state->clip == nullptr)
        return false;
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    // Only a clip made of rectangles can be walked as whole pixel spans; other clip shapes are
    // left to the renderer.
    const auto* rectangles = dynamic_cast<const State::RectangleListRegionType*> (state->clip.get());
    if (rectangles == nullptr)
        return false;
    g.setOpacity (1.0f);   // as fillWithImage draws it
    // The row blends below take no opacity, so the state must be fully opaque.
    if (state->fillType.colour.getAlpha() != 255)
        return false;
    const float density = layerPixelScale (g);
    const float perUnitX = (float) image.getWidth() / (float) area.getWidth();
    const float perUnitY = (float) image.getHeight() / (float) area.getHeight();
    if (std::abs (perUnitX - density) * (float) area.getWidth() >= 0.01f
        || std::abs (perUnitY - density) * (float) area.getHeight() >= 0.01f)
        return false;

    // Where each band of fillWithImage's lands, placed as DirectBlit::lay places it.
    constexpr int bandRows = 24;
    const int bands = (image.getHeight() + bandRows - 1) / bandRows;
    std::vector<juce::Point<int>> offsets ((size_t) bands);
    for (int b = 0; b < bands; ++b)
    {
        const float top = (float) area.getY() + (float) (b * bandRows) / perUnitY;
        const auto placement = juce::AffineTransform::scale (1.0f / perUnitX, 1.0f / perUnitY).translated ((float) area.getX(), top);
        const auto t = state->transform.getTransformWith (placement);
        constexpr float tolerance = 0.002f;
        if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
            || std::abs (t.mat11 - 1.0f) >= tolerance)
            return false;
        // Offsets in 1/256 pixel. Unless the quality is low, a fraction of an eighth or more on
        // either axis is refused: 10.1 becomes 2585, fraction 25, and lands on 10, while 10.25 has
        // fraction 64 and is declined.
        int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
        if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
            return false;
        offsets[(size_t) b] = { (tx + 128) >> 8, (ty + 128) >> 8 };
    }

    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    const auto target = state->image.getBounds();
    for (int b = 0; b < bands; ++b)
    {
        const int y0 = b * bandRows, n = juce::jmin (bandRows, image.getHeight() - y0);
        const auto at = offsets[(size_t) b];
        // Keeps the band inside the target image, since the rows are written through raw pointers.
        const auto placed = juce::Rectangle<int> (at.x, at.y, image.getWidth(), n).getIntersection (target);
        for (const auto& c : rectangles->clip)
        {
            const auto r = c.getIntersection (placed);
            for (int y = r.getY(); y < r.getBottom(); ++y)
            {
                // Back from the target row to the image row: with the band of y0 48 placed at 408,
                // target row 410 is image row 50.
                const int iy = y - at.y + y0;
                const auto& row = layer.rows[(size_t) iy];
                const int x0 = r.getX() - at.x, x1 = r.getRight() - at.x;   // image columns
                // Shifted by the band's offset so that target and image share the same column
                // index.
                auto* d = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y)) + at.x;
                const auto* s = reinterpret_cast<const juce::uint32*> (src.getLinePointer (iy));
                const auto colour = *reinterpret_cast<const juce::PixelARGB*> (&row.colour);
                // Clamps the varying span to the visible columns. For columns 50 to 400 and a span
                // of 100 to 700, this gives 50 pixels of plain colour, 300 from the image and none
                // after. As first never exceeds end, the three runs cover the columns exactly
                // once.
                const int a = juce::jlimit (x0, x1, row.first), e = juce::jlimit (x0, x1, row.end);
                directblit::blendColourRow (d + x0, colour, a - x0);
                directblit::blendRow (d + a, s + a, e - a);
                directblit::blendColourRow (d + e, colour, x1 - e);
            }
        }
    }
    return true;
}

void HomePaintCache::drawVignette (juce::Graphics& g, int width, int height)
{
    // An empty size stops here, before ensure would replace the kept layer with a one-pixel image.
    if (width < 1 || height < 1)
        return;
    ensure (vignette, width, height, layerPixelScale (g), [width, height] (juce::Graphics& ig) { fillVignette (ig, width, height); });
    fillWithImage (g, vignette.image, { 0, 0, width, height });
}

void HomePaintCache::drawFloorGlow (juce::Graphics& g)
{
    ensure (floorGlow, kFloorGlowArea.getWidth(), kFloorGlowArea.getHeight(), layerPixelScale (g), [] (juce::Graphics& ig)
    {
        // Moves window units to the layer's own origin, beneath the density scale ensure has set:
        // y 540 becomes 180, which is row 270 at a density of 1.5.
        ig.addTransform (juce::AffineTransform::translation (0.0f, (float) -kFloorGlowArea.getY()));
        fillFloorGlow (ig);
    });
    if (! blendByRows (g, floorGlow, kFloorGlowArea))
        fillWithImage (g, floorGlow.image, kFloorGlowArea);
}
}
