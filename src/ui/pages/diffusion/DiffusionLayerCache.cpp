#include "ui/pages/diffusion/DiffusionLayerCache.h"

#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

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

        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        static State& state (juce::LowLevelGraphicsSoftwareRenderer& r)
        {
            auto stackOf = &RendererTransform::stack;
            return *(r.*stackOf);
        }
    };

}

void blendRow (juce::uint32* dest, const juce::uint32* src, int count, int extraAlpha) noexcept
{
    int i = 0;
    const bool scaled = extraAlpha < 256;
   #if defined(__SSE2__)
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (256);
    const auto extra = _mm_set1_epi16 ((short) extraAlpha);
    for (; i + 4 <= count; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + i));
        auto sLo = _mm_unpacklo_epi8 (s, zero), sHi = _mm_unpackhi_epi8 (s, zero);
        if (scaled)
        {
            sLo = _mm_srli_epi16 (_mm_mullo_epi16 (sLo, extra), 8);
            sHi = _mm_srli_epi16 (_mm_mullo_epi16 (sHi, extra), 8);
        }
        const auto dLo = _mm_unpacklo_epi8 (d, zero), dHi = _mm_unpackhi_epi8 (d, zero);
        // Each pixel's 256 - alpha in all four of its channels.
        const auto aLo = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sLo, 0xff), 0xff));
        const auto aHi = _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sHi, 0xff), 0xff));
        const auto rLo = _mm_add_epi16 (sLo, _mm_srli_epi16 (_mm_mullo_epi16 (dLo, aLo), 8));
        const auto rHi = _mm_add_epi16 (sHi, _mm_srli_epi16 (_mm_mullo_epi16 (dHi, aHi), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_packus_epi16 (rLo, rHi));
    }
   #endif
    for (; i < count; ++i)
    {
        auto* d = reinterpret_cast<juce::PixelARGB*> (dest + i);
        const auto& p = *reinterpret_cast<const juce::PixelARGB*> (src + i);
        if (scaled)
            d->blend (p, (juce::uint32) extraAlpha);
        else
            d->blend (p);
    }
}

namespace
{
    // The renderer's image filler (premultiplied ARGB onto ARGB, not tiled)
    // for a coverage table, with its runs blended by blendRow.
    struct ExactImageFill
    {
        const juce::Image::BitmapData& to;
        const juce::Image::BitmapData& from;
        int extraAlpha, xOffset, yOffset;
        juce::uint32* line = nullptr;
        const juce::uint32* sourceLine = nullptr;

        void setEdgeTableYPos (int y) noexcept
        {
            line = reinterpret_cast<juce::uint32*> (to.getLinePointer (y));
            sourceLine = reinterpret_cast<const juce::uint32*> (from.getLinePointer (y - yOffset));
        }
        void handleEdgeTablePixel (int x, int level) const noexcept
        {
            blendRow (line + x, sourceLine + (x - xOffset), 1, (level * extraAlpha) >> 8);
        }
        void handleEdgeTablePixelFull (int x) const noexcept { blendRow (line + x, sourceLine + (x - xOffset), 1, extraAlpha); }
        void handleEdgeTableLine (int x, int width, int level) const noexcept
        {
            const int a = (level * extraAlpha) >> 8;
            blendRow (line + x, sourceLine + (x - xOffset), width, a < 0xfe ? a : 256);
        }
        void handleEdgeTableLineFull (int x, int width) const noexcept
        {
            blendRow (line + x, sourceLine + (x - xOffset), width, extraAlpha < 0xfe ? extraAlpha : 256);
        }
    };
}

void drawImageExact (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    // The renderer lays an unscaled image on a rectangle clip as a blend of
    // whole rows: each run's first pixel at the opacity's alpha + 1, the rest
    // at 255/256 of that (or plainly, at full opacity); on a shaped clip, by
    // the clip's coverage table. Done here the same way, without its
    // per-pixel stepping. Anything else is left to the renderer.
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (software == nullptr || ! image.isValid() || image.getFormat() != juce::Image::ARGB)
    {
        g.drawImageTransformed (image, placement);
        return;
    }
    auto& st = RendererTransform::state (*software);
    using ListRegion = juce::RenderingHelpers::ClipRegions<RendererTransform::State>::RectangleListRegion;
    using TableRegion = juce::RenderingHelpers::ClipRegions<RendererTransform::State>::EdgeTableRegion;
    const auto* list = st.clip != nullptr ? dynamic_cast<const ListRegion*> (st.clip.get()) : nullptr;
    const auto* table = st.clip != nullptr && list == nullptr ? dynamic_cast<const TableRegion*> (st.clip.get()) : nullptr;
    const auto t = st.transform.getTransformWith (placement);
    const bool plain = std::abs (t.mat01) < 0.002f && std::abs (t.mat10) < 0.002f && std::abs (t.mat00 - 1.0f) < 0.002f
                       && std::abs (t.mat11 - 1.0f) < 0.002f;
    int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    const int alpha = st.fillType.colour.getAlpha();
    // Below full opacity a run's first pixel differs, and runs of touching clip rectangles join: one rectangle only.
    if ((list == nullptr && table == nullptr) || ! plain || (list != nullptr && alpha < 255 && list->clip.getNumRectangles() != 1)
        || ! st.image.isValid()
        || st.image.getFormat() != juce::Image::ARGB
        || ! (st.interpolationQuality == juce::Graphics::lowResamplingQuality || ((tx | ty) & 224) == 0))
    {
        g.drawImageTransformed (image, placement);
        return;
    }
    if (alpha == 0)
        return;
    const int first = alpha < 255 ? alpha + 1 : 256;
    const int rest = (255 * first) >> 8 < 0xfe ? (255 * first) >> 8 : 256;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;
    const auto area = juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight()).getIntersection (st.image.getBounds());
    if (area.isEmpty())
        return;
    const juce::Image::BitmapData to (st.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    if (to.pixelStride != 4 || from.pixelStride != 4)
    {
        g.drawImageTransformed (image, placement);
        return;
    }
    if (table != nullptr)
    {
        // A shaped clip: its coverage table over the image's area, as the renderer makes it.
        juce::EdgeTable coverage (area);
        coverage.clipToEdgeTable (table->edgeTable);
        if (! coverage.isEmpty())
        {
            ExactImageFill fill { to, from, alpha + 1, tx, ty };
            coverage.iterate (fill);
        }
        return;
    }
    for (const auto& c : list->clip)
    {
        const auto r = c.getIntersection (area);
        if (r.isEmpty())
            continue;
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* d = reinterpret_cast<juce::uint32*> (to.getPixelPointer (r.getX(), y));
            const auto* s = reinterpret_cast<const juce::uint32*> (from.getPixelPointer (r.getX() - tx, y - ty));
            blendRow (d, s, 1, first);
            blendRow (d + 1, s + 1, r.getWidth() - 1, rest);
        }
    }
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
