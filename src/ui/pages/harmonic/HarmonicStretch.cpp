#include "ui/pages/harmonic/HarmonicStretch.h"

#include "ui/draw/DeviceGrid.h"
#include "ui/draw/DirectBlit.h"

#include <array>
#include <cmath>

namespace lm::harm
{
namespace
{
// The source position of a destination pixel centre: the left (or upper)
// source pixel and the weight of the next one, out of 256.
int stretchSource (int i, int srcSize, int dstSize, int& weight) noexcept
{
    const float u = juce::jlimit (0.0f, (float) (srcSize - 1), ((float) i + 0.5f) * (float) srcSize / (float) dstSize - 0.5f);
    const int i0 = (int) u;
    weight = juce::jlimit (0, 256, (int) ((u - (float) i0) * 256.0f + 0.5f));
    return i0;
}

// One destination row from two stretched rows (12-bit values) with a weight
// out of 16. All in 16 bits and the pointers never overlap, so the compiler
// runs the loop on whole vectors.
void mixRows (const std::uint16_t* __restrict r0, const std::uint16_t* __restrict r1, juce::uint8* __restrict out,
              size_t length, std::uint16_t w1) noexcept
{
    const auto w0 = (std::uint16_t) (16u - w1);
    for (size_t i = 0; i < length; ++i)
        out[i] = (juce::uint8) ((std::uint16_t) (r0[i] * w0 + r1[i] * w1 + 128) >> 8);
}
}

void stretchSmooth (const juce::Image& src, juce::Image& dst, juce::Rectangle<int> region, StretchScratch& scratch)
{
    region = region.getIntersection (dst.getBounds());
    if (region.isEmpty() || ! src.isValid() || src.getFormat() != juce::Image::ARGB)
        return;
    const int sw = src.getWidth(), sh = src.getHeight(), dw = dst.getWidth(), dh = dst.getHeight();
    const bool rgb = dst.getFormat() == juce::Image::RGB;
    const int channels = rgb ? 3 : 4;
    // Where each byte of a destination pixel comes from in a source pixel.
    std::array<int, 4> from {};
    if (rgb)
    {
        from[(size_t) juce::PixelRGB::indexR] = juce::PixelARGB::indexR;
        from[(size_t) juce::PixelRGB::indexG] = juce::PixelARGB::indexG;
        from[(size_t) juce::PixelRGB::indexB] = juce::PixelARGB::indexB;
    }
    else
        from = { 0, 1, 2, 3 };

    const int x0 = region.getX(), n = region.getWidth();
    auto& columns = scratch.columns;
    columns.resize ((size_t) n * 2);
    for (int x = 0; x < n; ++x)
    {
        int weight = 0;
        columns[(size_t) (2 * x)] = stretchSource (x0 + x, sw, dw, weight);
        columns[(size_t) (2 * x + 1)] = weight;
    }
    const size_t rowLength = (size_t) n * (size_t) channels;
    scratch.rows.resize (rowLength * 2);

    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (dst, region.getX(), region.getY(), region.getWidth(), region.getHeight(),
                                       juce::Image::BitmapData::readWrite);
    const int next = sw > 1 ? in.pixelStride : 0;
    auto stretchRow = [&] (int j, std::uint16_t* row)
    {
        const auto* line = in.getLinePointer (j);
        for (int x = 0; x < n; ++x)
        {
            const int i0 = columns[(size_t) (2 * x)], w1 = columns[(size_t) (2 * x + 1)], w0 = 256 - w1;
            const auto* a = line + i0 * in.pixelStride;
            const auto* b = i0 + 1 < sw ? a + next : a;
            auto* r = row + x * channels;
            for (int c = 0; c < channels; ++c)
                r[c] = (std::uint16_t) ((a[from[(size_t) c]] * w0 + b[from[(size_t) c]] * w1 + 8) >> 4);
        }
    };

    std::uint16_t* held[2] = { scratch.rows.data(), scratch.rows.data() + rowLength };
    int heldRow[2] = { -1, -1 };
    for (int y = 0; y < region.getHeight(); ++y)
    {
        int w1 = 0;
        const int j0 = stretchSource (region.getY() + y, sh, dh, w1);
        const int j1 = juce::jmin (j0 + 1, sh - 1);
        if (heldRow[0] != j0)
        {
            if (heldRow[1] == j0)
            {
                std::swap (held[0], held[1]);
                std::swap (heldRow[0], heldRow[1]);
            }
            else
            {
                stretchRow (j0, held[0]);
                heldRow[0] = j0;
            }
        }
        if (heldRow[1] != j1)
        {
            stretchRow (j1, held[1]);
            heldRow[1] = j1;
        }
        mixRows (held[0], held[1], out.getLinePointer (y), rowLength, (std::uint16_t) ((w1 + 8) >> 4));
    }
}

juce::AffineTransform SoftPicture::begin (juce::Rectangle<int> area, float newScale, int reduction, bool opaque, bool clear,
                                         juce::Point<float> newPhase)
{
    scale = newScale > 0.0f && std::isfinite (newScale) ? newScale : 1.0f;
    phase = newPhase;
    reduction = juce::jmax (1, reduction);
    // The screen pixels the area reaches, counted from the page corner's own pixel.
    pixelX = (int) std::floor ((float) area.getX() * scale + phase.x);
    pixelY = (int) std::floor ((float) area.getY() * scale + phase.y);
    const int dw = juce::jmax (1, (int) std::ceil ((float) area.getRight() * scale + phase.x) - pixelX);
    const int dh = juce::jmax (1, (int) std::ceil ((float) area.getBottom() * scale + phase.y) - pixelY);
    const int lw = juce::jmax (2, (dw + reduction - 1) / reduction), lh = juce::jmax (2, (dh + reduction - 1) / reduction);
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
    if (! low.isValid() || low.getWidth() != lw || low.getHeight() != lh)
        low = juce::Image (juce::Image::ARGB, lw, lh, true);
    else if (clear)
        low.clear (low.getBounds());
    if (! full.isValid() || full.getWidth() != dw || full.getHeight() != dh || full.getFormat() != format)
        full = juce::Image (format, dw, dh, false);
    return juce::AffineTransform::scale (scale)
        .translated (phase.x - (float) pixelX, phase.y - (float) pixelY)
        .scaled ((float) lw / (float) dw, (float) lh / (float) dh);
}

bool SoftPicture::stretchShown (juce::Graphics& g, juce::Rectangle<int> clip, StretchScratch& scratch)
{
    // The clip is whole page units; every screen pixel it reaches is
    // stretched, tile by tile, leaving out tiles the asked region misses.
    const auto shown = clip.getIntersection (g.getClipBounds());
    if (shown.isEmpty())
        return false;
    constexpr int tile = 64, quarter = tile / 4;   // page units
    auto stretch = [&] (juce::Rectangle<int> part)
    {
        const auto onScreen = (part.toFloat() * scale).translated (phase.x - (float) pixelX, phase.y - (float) pixelY)
                                  .getSmallestIntegerContainer().expanded (1);
        stretchSmooth (low, full, onScreen, scratch);
    };
    for (int ty = shown.getY(); ty < shown.getBottom(); ty += tile)
        for (int tx = shown.getX(); tx < shown.getRight(); tx += tile)
        {
            const auto part = juce::Rectangle<int> (tx, ty, tile, tile).getIntersection (shown);
            if (! g.clipRegionIntersects (part))
                continue;
            // A tile whose middle the clip misses (a rim or corners left
            // showing round a cover) is stretched only in the pieces the clip
            // reaches: each pixel is stretched alike whatever the piece.
            if (part.getWidth() == tile && part.getHeight() == tile && ! g.clipRegionIntersects (part.reduced (quarter)))
            {
                for (int y = part.getY(); y < part.getBottom(); y += quarter)
                    for (int x = part.getX(); x < part.getRight(); x += quarter)
                        if (const juce::Rectangle<int> piece (x, y, quarter, quarter); g.clipRegionIntersects (piece))
                            stretch (piece);
                continue;
            }
            stretch (part);
        }
    return true;
}

void SoftPicture::lay (juce::Graphics& g, juce::Rectangle<int> clip) const
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (clip);
    g.setOpacity (1.0f);
    // The picture's corner on a whole screen pixel (a hair past it: see
    // kGridNudge), so it is copied, straight into the software renderer's
    // image where it allows.
    const auto placement = juce::AffineTransform::translation ((float) pixelX - phase.x + kGridNudge, (float) pixelY - phase.y + kGridNudge)
                               .scaled (1.0f / scale);
    if (! DirectBlit (g).lay (full, full.getBounds(), placement))
        g.drawImageTransformed (full, placement);
}

void SoftPicture::draw (juce::Graphics& g, juce::Rectangle<float> region, StretchScratch& scratch)
{
    if (! full.isValid() || region.isEmpty())
        return;
    const auto clip = region.getSmallestIntegerContainer();
    if (stretchShown (g, clip, scratch))
        lay (g, clip);
}

void SoftPicture::drawRounded (juce::Graphics& g, juce::Rectangle<int> box, float radius, juce::Rectangle<float> region,
                               StretchScratch& scratch)
{
    if (! full.isValid() || region.isEmpty())
        return;
    const auto clip = region.getSmallestIntegerContainer();
    juce::Path outline;
    outline.addRoundedRectangle (box.toFloat(), radius);
    // Two bands inside the outline by more than the screen pixel the
    // renderer's rounding of a scaled rectangle may add: every pixel they
    // reach lies wholly inside it, where the outline's coverage is full.
    const int inset = (int) std::ceil (2.0f / scale) + 1, corner = (int) std::ceil (radius);
    juce::RectangleList<int> inside;
    if (box.getWidth() > 2 * (corner + inset) && box.getHeight() > 2 * (corner + inset))
    {
        inside.add (box.reduced (inset, corner));
        inside.add (box.reduced (corner, inset));
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);
        if (! stretchShown (g, clip, scratch))
            return;
        // The rim: the outline less the very rectangles laid below.
        for (const auto& r : inside)
            g.excludeClipRegion (r);
        if (! g.getClipBounds().isEmpty())
            lay (g, clip);
    }
    if (inside.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state (g);
    if (g.reduceClipRegion (inside))
        lay (g, clip);
}

std::size_t SoftPicture::bytes() const noexcept
{
    auto size = [] (const juce::Image& i)
    { return i.isValid() ? (std::size_t) i.getWidth() * (std::size_t) i.getHeight() * (i.getFormat() == juce::Image::RGB ? 3u : 4u) : 0u; };
    return size (low) + size (full);
}
}
