#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

// Lays a cached ARGB image on a Graphics that draws with the software
// renderer, at a whole device pixel, straight into the renderer's image: the
// same pixels as Graphics::drawImageTransformed gives, four at a time. The renderer blends such an image one pixel at a time, and builds an
// edge table for each call; a page that lays its cached layers over most of
// itself on every tick spends much of its paint there.
//
// It applies where the renderer would copy the image untransformed; anywhere
// else (another renderer, an image clip, an offset off the pixel grid) it
// declines and the caller draws the image itself.
namespace lm
{
namespace directblit
{
    // One premultiplied pixel over another, as PixelARGB::blend does it: per
    // channel over + under · (256 − over alpha) / 256, held at 255. With an
    // extra alpha (1 to 256; below 254 as the renderer applies one) the over
    // pixel is first scaled by it, alpha and all: over · extra / 256.
    inline void blendRow (juce::uint32* dest, const juce::uint32* src, int count, int extraAlpha = 256) noexcept
    {
        const bool scaled = extraAlpha < 0xfe;
        static_assert (juce::PixelARGB::indexA == 3, "the alpha sits in each pixel's top byte");
        int x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16 (256);
        const __m128i opaque = _mm_set1_epi32 ((int) 0xff000000u), extra = _mm_set1_epi16 ((short) extraAlpha);
        for (; x + 4 <= count; x += 4)
        {
            const __m128i over = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + x));
            if (_mm_movemask_epi8 (_mm_cmpeq_epi8 (over, zero)) == 0xffff)
                continue;   // clear: the pixels below stay as they are
            if (! scaled && _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (over, opaque), opaque)) == 0xffff)
            {
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + x), over);   // opaque: the pixels above replace them
                continue;
            }
            const __m128i under = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + x));
            __m128i overLo = _mm_unpacklo_epi8 (over, zero), overHi = _mm_unpackhi_epi8 (over, zero);
            if (scaled)
            {
                overLo = _mm_srli_epi16 (_mm_mullo_epi16 (overLo, extra), 8);
                overHi = _mm_srli_epi16 (_mm_mullo_epi16 (overHi, extra), 8);
            }
            // 256 − alpha, in each channel of its pixel.
            const __m128i weightLo = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (overLo, 0xff), 0xff));
            const __m128i weightHi = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (overHi, 0xff), 0xff));
            // under · weight stays below 2^16: the low half of the product is all of it.
            const __m128i lo = _mm_add_epi16 (overLo, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (under, zero), weightLo), 8));
            const __m128i hi = _mm_add_epi16 (overHi, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (under, zero), weightHi), 8));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + x), _mm_packus_epi16 (lo, hi));
        }
#endif
        for (; x < count; ++x)
        {
            auto* d = reinterpret_cast<juce::PixelARGB*> (dest + x);
            const auto& o = *reinterpret_cast<const juce::PixelARGB*> (src + x);
            if (scaled)
                d->blend (o, (juce::uint32) extraAlpha);
            else
                d->blend (o);
        }
    }

    // The renderer's current state, reached through its (protected) stack.
    struct RendererAccess : juce::LowLevelGraphicsSoftwareRenderer
    {
        static juce::RenderingHelpers::SoftwareRendererSavedState* stateOf (juce::LowLevelGraphicsSoftwareRenderer& renderer)
        {
            auto stack = &RendererAccess::stack;
            return (renderer.*stack).operator->();
        }
    };
}

class DirectBlit
{
public:
    explicit DirectBlit (juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (renderer == nullptr)
            return;
        state = directblit::RendererAccess::stateOf (*renderer);
        if (state == nullptr || state->image.getFormat() != juce::Image::ARGB)
        {
            state = nullptr;
            return;
        }
        if (state->clip == nullptr)
        {
            clipEmpty = true;   // nothing of any image shows
            return;
        }
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        if (auto* rectangles = dynamic_cast<const State::RectangleListRegionType*> (state->clip.get()))
            clipRectangles = &rectangles->clip;
        else if (auto* table = dynamic_cast<const State::EdgeTableRegionType*> (state->clip.get()))
            clipTable = &table->edgeTable;
        else
            state = nullptr;
    }

    // Whether lay() can draw on this Graphics at all.
    bool available() const noexcept { return state != nullptr; }

    // Draws the part `area` (pixels of `image`) at the Graphics' opacity, as
    // g.drawImageTransformed (image.getClippedImage (area), transform) would.
    // With `opaque` the part's pixels must all be opaque and are copied where
    // the opacity is full. Returns false (drawing nothing) where the renderer
    // would resample.
    bool lay (const juce::Image& image, juce::Rectangle<int> area, const juce::AffineTransform& transform, bool opaque = false)
    {
        if (state == nullptr || image.getFormat() != juce::Image::ARGB)
            return false;
        const int extraAlpha = state->fillType.colour.getAlpha() + 1;
        if (clipEmpty || extraAlpha == 1)
            return true;
        // The renderer's test and rounding of an offset it draws untransformed.
        const auto t = state->transform.getTransformWith (transform);
        constexpr float tolerance = 0.002f;
        if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
            || std::abs (t.mat11 - 1.0f) >= tolerance)
            return false;
        int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
        if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
            return false;
        tx = (tx + 128) >> 8;
        ty = (ty + 128) >> 8;

        area = area.getIntersection (image.getBounds());
        const auto placed = area.withPosition (tx, ty).getIntersection (state->image.getBounds());
        if (placed.isEmpty())
            return true;
        if (! destData)
            destData = std::make_unique<juce::Image::BitmapData> (state->image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData srcData (image, juce::Image::BitmapData::readOnly);
        const int dx = area.getX() - tx, dy = area.getY() - ty;   // image pixel = device pixel + (dx, dy)
        if (clipRectangles != nullptr && extraAlpha == 256)
        {
            // At full opacity every covered pixel takes the plain blend: the
            // clip's rectangles need no edge table.
            for (const auto& c : *clipRectangles)
            {
                const auto r = c.getIntersection (placed);
                if (r.isEmpty())
                    continue;
                for (int y = r.getY(); y < r.getBottom(); ++y)
                {
                    auto* d = reinterpret_cast<juce::uint32*> (destData->getPixelPointer (r.getX(), y));
                    const auto* s = reinterpret_cast<const juce::uint32*> (srcData.getPixelPointer (r.getX() + dx, y + dy));
                    if (opaque)
                        std::memcpy (d, s, (size_t) r.getWidth() * sizeof (juce::uint32));
                    else
                        directblit::blendRow (d, s, r.getWidth());
                }
            }
            return true;
        }
        // Fainter, or through a shaped clip: the renderer's own edge table of
        // the area clipped as it clips it, so each pixel takes the coverage
        // and the extra alpha the renderer gives it.
        juce::EdgeTable table (placed);
        if (clipRectangles != nullptr)
        {
            juce::RectangleList<int> inverse (table.getMaximumBounds());
            if (inverse.subtract (*clipRectangles))
                for (const auto& r : inverse)
                    table.excludeRectangle (r);
        }
        else
        {
            table.clipToEdgeTable (*clipTable);
        }
        if (table.isEmpty())
            return true;
        Filler filler { *destData, srcData, extraAlpha, dx, dy };
        table.iterate (filler);
        return true;
    }

private:
    // The renderer's image fill (an ARGB image untransformed) for an edge table.
    struct Filler
    {
        const juce::Image::BitmapData& dest;
        const juce::Image::BitmapData& src;
        int extraAlpha, dx, dy;
        juce::uint32* line = nullptr;
        const juce::uint32* srcLine = nullptr;

        void setEdgeTableYPos (int y) noexcept
        {
            line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            srcLine = reinterpret_cast<const juce::uint32*> (src.getLinePointer (y + dy)) + dx;
        }
        void pixel (int x, int alphaLevel) const noexcept
        {
            reinterpret_cast<juce::PixelARGB*> (line + x)->blend (*reinterpret_cast<const juce::PixelARGB*> (srcLine + x),
                                                                   (juce::uint32) alphaLevel);
        }
        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept { pixel (x, (alphaLevel * extraAlpha) >> 8); }
        void handleEdgeTablePixelFull (int x) const noexcept { pixel (x, extraAlpha); }
        void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
        {
            alphaLevel = (alphaLevel * extraAlpha) >> 8;
            directblit::blendRow (line + x, srcLine + x, width, alphaLevel < 0xfe ? alphaLevel : 256);
        }
        void handleEdgeTableLineFull (int x, int width) const noexcept
        {
            directblit::blendRow (line + x, srcLine + x, width, extraAlpha < 0xfe ? extraAlpha : 256);
        }
    };

    juce::RenderingHelpers::SoftwareRendererSavedState* state = nullptr;
    const juce::RectangleList<int>* clipRectangles = nullptr;
    const juce::EdgeTable* clipTable = nullptr;
    bool clipEmpty = false;
    std::unique_ptr<juce::Image::BitmapData> destData;
};
}
