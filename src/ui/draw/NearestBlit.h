#pragma once

#include "DirectBlit.h"

// Draws an ARGB image turned, sheared or scaled, each pixel taking its
// nearest source pixel, straight into the software renderer's image: the
// same pixels as Graphics::drawImageTransformed gives at the low resampling
// quality. The renderer steps through the source with a branch per pixel
// and blends the span one pixel at a time; here the steps are branch-free
// and the span is blended four or eight pixels at a time.
namespace lm
{
namespace nearestblit
{
    // The renderer's walk along one span of source coordinates (fixed point,
    // 8 fractional bits): from n1 toward n2 in `steps` even steps, spreading
    // the remainder as a line drawing spreads it.
    struct Walk
    {
        int n = 0, step = 0, modulo = 0, remainder = 0, steps = 1;

        void set (int n1, int n2, int numSteps) noexcept
        {
            steps = numSteps;
            step = (n2 - n1) / numSteps;
            remainder = modulo = (n2 - n1) % numSteps;
            n = n1;
            if (modulo <= 0)
            {
                modulo += numSteps;
                remainder += numSteps;
                --step;
            }
            modulo -= numSteps;
        }

        int next() noexcept
        {
            const int value = n;
            modulo += remainder;
            const int carry = modulo > 0 ? 1 : 0;
            n += step + carry;
            modulo -= steps & -carry;
            return value;
        }
    };

    // The renderer's transformed-image fill for an ARGB image over ARGB
    // pixels at the low quality, not tiled: the same calls from the edge
    // table give the same blends.
    struct Filler
    {
        const juce::Image::BitmapData& dest;
        const juce::Image::BitmapData& src;
        juce::AffineTransform inverse;
        int extraAlpha;
        juce::uint32* line = nullptr;
        int y = 0;

        static constexpr int chunk = 256;

        void setEdgeTableYPos (int newY) noexcept
        {
            y = newY;
            line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (newY));
        }

        // The source pixels of the span starting at device pixel x, `count` long.
        template <typename Consume>
        void generate (int x, int count, Consume&& consume) const noexcept
        {
            float x1 = (float) x, y1 = (float) y, x2 = (float) (x + count), y2 = (float) y;
            inverse.transformPoints (x1, y1, x2, y2);
            Walk wx, wy;
            wx.set ((int) (x1 * 256.0f), (int) (x2 * 256.0f), count);
            wy.set ((int) (y1 * 256.0f), (int) (y2 * 256.0f), count);
            const int maxX = src.width - 1, maxY = src.height - 1;
            const auto* base = src.data;
            const auto stride = (size_t) src.lineStride;
            // The source is read along a slanted line, a cache line or two
            // every few pixels, from memory the rest of the frame has pushed
            // out of the caches: asked for all at once, the reads overlap.
            {
                const float stepX = (x2 - x1) / (float) count, stepY = (y2 - y1) / (float) count;
                for (int i = 0; i < count; i += 2)
                {
                    const int sx = juce::jlimit (0, maxX, (int) (x1 + stepX * (float) i));
                    const int sy = juce::jlimit (0, maxY, (int) (y1 + stepY * (float) i));
                    __builtin_prefetch (base + (size_t) sy * stride + (size_t) sx * 4);
                }
            }
            juce::uint32 span[chunk];
            for (int done = 0; done < count;)
            {
                const int n = juce::jmin (chunk, count - done);
                for (int i = 0; i < n; ++i)
                {
                    const int sx = juce::jlimit (0, maxX, wx.next() >> 8);
                    const int sy = juce::jlimit (0, maxY, wy.next() >> 8);
                    std::memcpy (span + i, base + (size_t) sy * stride + (size_t) sx * 4, sizeof (juce::uint32));
                }
                consume (done, span, n);
                done += n;
            }
        }

        juce::PixelARGB pixelAt (int x) const noexcept
        {
            juce::PixelARGB p;
            generate (x, 1, [&p] (int, const juce::uint32* span, int) { p = *reinterpret_cast<const juce::PixelARGB*> (span); });
            return p;
        }
        juce::PixelARGB& destAt (int x) const noexcept { return *reinterpret_cast<juce::PixelARGB*> (line + x); }

        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
        {
            destAt (x).blend (pixelAt (x), (juce::uint32) (alphaLevel * extraAlpha) >> 8);
        }
        void handleEdgeTablePixelFull (int x) const noexcept { destAt (x).blend (pixelAt (x), (juce::uint32) extraAlpha); }
        void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
        {
            const int level = (alphaLevel * extraAlpha) >> 8;
            generate (x, width, [this, x, level] (int offset, const juce::uint32* span, int n)
            {
                directblit::blendRow (line + x + offset, span, n, level < 0xfe ? level : 256);
            });
        }
        void handleEdgeTableLineFull (int x, int width) const noexcept { handleEdgeTableLine (x, width, 255); }
        void handleEdgeTableRectangle (int x, int top, int width, int height, int alphaLevel) noexcept
        {
            for (int row = top; row < top + height; ++row)
            {
                setEdgeTableYPos (row);
                handleEdgeTableLine (x, width, alphaLevel);
            }
        }
        void handleEdgeTableRectangleFull (int x, int top, int width, int height) noexcept
        {
            handleEdgeTableRectangle (x, top, width, height, 255);
        }
    };
}

// Draws `image` with `placement` as g.drawImageTransformed (image, placement)
// does where the Graphics resamples at the low quality and the placement
// does more than shift the image. Returns false, having drawn nothing, for
// anything else (another renderer or format, another quality, a placement
// the renderer lays as a shifted copy); the caller then draws the image
// through the framework.
inline bool drawImageNearest (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || ! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return false;
    auto* state = directblit::RendererAccess::stateOf (*renderer);
    if (state == nullptr || state->image.getFormat() != juce::Image::ARGB
        || state->interpolationQuality != juce::Graphics::lowResamplingQuality)
        return false;
    const auto t = state->transform.getTransformWith (placement);
    // The renderer's own test for a placement it copies shifted.
    constexpr float tolerance = 0.002f;
    if (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance
        && std::abs (t.mat11 - 1.0f) < tolerance)
        return false;
    if (state->clip == nullptr || state->fillType.colour.isTransparent() || t.isSingularity())
        return true;   // the renderer draws nothing

    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    std::optional<juce::EdgeTable> table;
    if (auto* rectangles = dynamic_cast<const State::RectangleListRegionType*> (state->clip.get()))
        table.emplace (rectangles->clip);
    else if (auto* shaped = dynamic_cast<const State::EdgeTableRegionType*> (state->clip.get()))
        table.emplace (shaped->edgeTable);
    else
        return false;

    // The clip cut to the image's outline as the renderer cuts it.
    juce::Path outline;
    outline.addRectangle (image.getBounds());
    table->clipToEdgeTable (juce::EdgeTable (table->getMaximumBounds(), outline, t));
    if (table->isEmpty())
        return true;

    const juce::Image::BitmapData destData (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData srcData (image, juce::Image::BitmapData::readOnly);
    nearestblit::Filler filler { destData, srcData, t.inverted(), state->fillType.colour.getAlpha() + 1 };
    table->iterate (filler);
    return true;
}
}
