#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace lm
{
namespace detail
{
// The software renderer's current state (its target image, clip, transform
// and fill). The framework keeps it to itself; a member pointer formed in a
// derived class reads it without copying anything.
struct SoftwareRendererAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static juce::RenderingHelpers::SoftwareRendererSavedState* state (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        auto stack = &SoftwareRendererAccess::stack;
        return (renderer.*stack).operator->();
    }
};

// dest = src + dest x (256 - src alpha) / 256 on each channel, with the
// framework's rounding and clamping (PixelARGB::blend), over one run of
// pixels. Each channel's product fits 16 bits, so four pixels go at once.
inline void blendRun (juce::uint32* __restrict dest, const juce::uint32* __restrict src, int count) noexcept
{
    static_assert (juce::PixelARGB::indexA == 3 && juce::PixelARGB::indexR == 2 && juce::PixelARGB::indexB == 0);
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16 (256);
    auto keepOf = [&] (__m128i s16)   // 256 - alpha, spread over each pixel's four channels
    {
        const __m128i alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (s16, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3));
        return _mm_sub_epi16 (full, alpha);
    };
    for (; i + 4 <= count; i += 4)
    {
        const __m128i s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        const __m128i d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + i));
        const __m128i sLo = _mm_unpacklo_epi8 (s, zero), sHi = _mm_unpackhi_epi8 (s, zero);
        const __m128i dLo = _mm_unpacklo_epi8 (d, zero), dHi = _mm_unpackhi_epi8 (d, zero);
        const __m128i lo = _mm_add_epi16 (sLo, _mm_srli_epi16 (_mm_mullo_epi16 (dLo, keepOf (sLo)), 8));
        const __m128i hi = _mm_add_epi16 (sHi, _mm_srli_epi16 (_mm_mullo_epi16 (dHi, keepOf (sHi)), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_packus_epi16 (lo, hi));   // sums over 255 clamp to 255
    }
#endif
    auto clamp = [] (juce::uint32 x) { return (x | (0x01000100u - ((x >> 8) & 0x00ff00ffu))) & 0x00ff00ffu; };
    for (; i < count; ++i)
    {
        const juce::uint32 s = src[i], d = dest[i];
        juce::uint32 rb = s & 0x00ff00ffu, ag = (s >> 8) & 0x00ff00ffu;
        const juce::uint32 keep = 0x100u - (ag >> 16);
        rb += (((d & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
        ag += ((((d >> 8) & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
        dest[i] = clamp (rb) | (clamp (ag) << 8);
    }
}

// The same blend with the source first scaled by extraAlpha / 256 on each
// channel (PixelARGB::blend with an extra alpha, up to 256).
inline void blendRunWithAlpha (juce::uint32* __restrict dest, const juce::uint32* __restrict src, int count,
                               juce::uint32 extraAlpha) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16 (256), extra = _mm_set1_epi16 ((short) extraAlpha);
    auto keepOf = [&] (__m128i s16)
    {
        const __m128i alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (s16, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3));
        return _mm_sub_epi16 (full, alpha);
    };
    for (; i + 4 <= count; i += 4)
    {
        const __m128i s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + i));
        const __m128i d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + i));
        const __m128i sLo = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (s, zero), extra), 8);
        const __m128i sHi = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (s, zero), extra), 8);
        const __m128i dLo = _mm_unpacklo_epi8 (d, zero), dHi = _mm_unpackhi_epi8 (d, zero);
        const __m128i lo = _mm_add_epi16 (sLo, _mm_srli_epi16 (_mm_mullo_epi16 (dLo, keepOf (sLo)), 8));
        const __m128i hi = _mm_add_epi16 (sHi, _mm_srli_epi16 (_mm_mullo_epi16 (dHi, keepOf (sHi)), 8));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_packus_epi16 (lo, hi));
    }
#endif
    auto clamp = [] (juce::uint32 x) { return (x | (0x01000100u - ((x >> 8) & 0x00ff00ffu))) & 0x00ff00ffu; };
    for (; i < count; ++i)
    {
        const juce::uint32 s = src[i], d = dest[i];
        juce::uint32 rb = ((extraAlpha * (s & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        juce::uint32 ag = ((extraAlpha * ((s >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        const juce::uint32 keep = 0x100u - (ag >> 16);
        rb += (((d & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
        ag += ((((d >> 8) & 0x00ff00ffu) * keep) >> 8) & 0x00ff00ffu;
        dest[i] = clamp (rb) | (clamp (ag) << 8);
    }
}

// An opaque RGB run copied onto ARGB pixels (what blending an opaque pixel
// gives: its colour, alpha 255). RGB pixels lie in memory as blue, green, red
// and ARGB ones as one word 0xAARRGGBB, so four pixels come from three words.
inline void copyRgbRun (juce::uint32* __restrict dest, const juce::uint8* __restrict src, int count) noexcept
{
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2);
    constexpr juce::uint32 alpha = 0xff000000u;
    int i = 0;
    for (; i + 4 <= count; i += 4, src += 12)
    {
        juce::uint32 w[3];
        std::memcpy (w, src, sizeof (w));
        dest[i] = (w[0] & 0x00ffffffu) | alpha;
        dest[i + 1] = (w[0] >> 24) | ((w[1] & 0xffffu) << 8) | alpha;
        dest[i + 2] = (w[1] >> 16) | ((w[2] & 0xffu) << 16) | alpha;
        dest[i + 3] = (w[2] >> 8) | alpha;
    }
    for (; i < count; ++i, src += 3)
        dest[i] = (juce::uint32) src[0] | ((juce::uint32) src[1] << 8) | ((juce::uint32) src[2] << 16) | alpha;
}
}

// Draws `image` with `placement` as g.drawImageTransformed does at full
// opacity, where the image lands on the target's pixels one to one and the
// clip is a list of rectangles (a window's repaint region): the same pixels
// blended the same way, but walked rectangle by rectangle instead of through
// an edge table cut against every gap of the clip. Returns false, having drawn
// nothing, wherever that does not hold (another renderer, a clip of another
// shape, a placement off the pixel grid, a see-through colour, other pixel
// formats); the caller then draws the image through the framework.
inline bool blitOneToOne (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || ! image.isValid())
        return false;
    auto* state = detail::SoftwareRendererAccess::state (*renderer);
    if (state == nullptr)
        return false;
    if (state->clip == nullptr)
        return true;   // nothing shows
    using RectangleListRegion = juce::RenderingHelpers::ClipRegions<juce::RenderingHelpers::SoftwareRendererSavedState>::RectangleListRegion;
    const auto* region = dynamic_cast<const RectangleListRegion*> (state->clip.get());
    if (region == nullptr || state->fillType.colour.getAlpha() != 255 || ! state->image.isValid()
        || state->image.getFormat() != juce::Image::ARGB
        || (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB))
        return false;

    // Where the framework would put it: a translation within its tolerance,
    // rounded to whole pixels the way it rounds (else it resamples).
    const auto t = state->transform.getTransformWith (placement);
    constexpr float tolerance = 0.002f;
    if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
        || std::abs (t.mat11 - 1.0f) >= tolerance)
        return false;
    int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    const auto area = juce::Rectangle<int> (tx, ty, image.getWidth(), image.getHeight()).getIntersection (state->image.getBounds());
    if (area.isEmpty())
        return true;
    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    const bool opaque = image.getFormat() == juce::Image::RGB;
    if (dest.pixelStride != 4 || src.pixelStride != (opaque ? 3 : 4))
        return false;
    for (const auto& piece : region->clip)
    {
        const auto r = piece.getIntersection (area);
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* to = reinterpret_cast<juce::uint32*> (dest.getPixelPointer (r.getX(), y));
            const auto* from = src.getPixelPointer (r.getX() - tx, y - ty);
            if (opaque)
                detail::copyRgbRun (to, from, r.getWidth());
            else
                detail::blendRun (to, reinterpret_cast<const juce::uint32*> (from), r.getWidth());
        }
    }
    return true;
}

namespace detail
{
// Blends one colour over a run (plainly, or at extra alpha below 256).
inline void blendColourRun (juce::uint32* dest, juce::uint32 colour, int count, juce::uint32 extraAlpha)
{
    juce::uint32 source[64];
    std::fill (std::begin (source), std::end (source), colour);
    for (int done = 0; done < count; done += 64)
    {
        const int n = juce::jmin (64, count - done);
        if (extraAlpha >= 256)
            blendRun (dest + done, source, n);
        else
            blendRunWithAlpha (dest + done, source, n, extraAlpha);
    }
}
}

// Fills `area` with the current fill, a linear gradient that runs straight
// down the target's pixels, as g.fillRect (area) does: the same coverage (the
// framework's edge table of the area), the same colour per row (its own
// gradient iterator) and the same blends, walked over the pieces of a clip of
// rectangles instead of cutting the edge table against every gap between
// them, and a row's run blended four pixels at a time. Returns false, having
// drawn nothing, for any other fill, clip, transform or pixel format.
inline bool fillRectWithVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = renderer != nullptr ? detail::SoftwareRendererAccess::state (*renderer) : nullptr;
    if (state == nullptr)
        return false;
    if (state->clip == nullptr)
        return true;
    using RectangleListRegion = juce::RenderingHelpers::ClipRegions<juce::RenderingHelpers::SoftwareRendererSavedState>::RectangleListRegion;
    const auto* region = dynamic_cast<const RectangleListRegion*> (state->clip.get());
    if (region == nullptr || ! state->fillType.isGradient() || state->fillType.gradient->isRadial || state->transform.isRotated
        || ! state->image.isValid() || state->image.getFormat() != juce::Image::ARGB)
        return false;

    const auto target = state->transform.isOnlyTranslated ? state->transform.translated (area) : state->transform.transformed (area);
    const auto clipped = region->getClipBounds().toFloat().getIntersection (target);
    if (clipped.isEmpty())
        return true;

    auto gradient = *state->fillType.gradient;
    gradient.multiplyOpacity (state->fillType.getOpacity());
    auto t = state->transform.getTransformWith (state->fillType.transform).translated (-0.5f, -0.5f);
    if (t.isOnlyTranslation())
    {
        gradient.point1.applyTransform (t);
        gradient.point2.applyTransform (t);
        t = {};
    }
    juce::HeapBlock<juce::PixelARGB> lookup;
    const int entries = gradient.createLookupTable (t, lookup);
    juce::RenderingHelpers::GradientPixelIterators::Linear rows (gradient, t, lookup, entries - 1);
    if (! rows.vertical)
        return false;

    struct Filler
    {
        const juce::Image::BitmapData& dest;
        juce::RenderingHelpers::GradientPixelIterators::Linear& rows;
        const juce::RectangleList<int>& pieces;
        juce::uint32* line = nullptr;
        juce::uint32 colour = 0;
        int y = 0;

        void setEdgeTableYPos (int row) noexcept
        {
            y = row;
            line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (row));
            rows.setY (row);
            colour = rows.getPixel (0).getNativeARGB();
        }
        // The run [x, x + width) where the pieces of this row lie.
        void run (int x, int width, juce::uint32 extraAlpha) const noexcept
        {
            for (const auto& p : pieces)
                if (y >= p.getY() && y < p.getBottom())
                {
                    const int from = juce::jmax (x, p.getX()), to = juce::jmin (x + width, p.getRight());
                    if (from < to)
                        detail::blendColourRun (line + from, colour, to - from, extraAlpha);
                }
        }
        void handleEdgeTablePixel (int x, int level) const noexcept { run (x, 1, (juce::uint32) level); }
        void handleEdgeTablePixelFull (int x) const noexcept { run (x, 1, 256); }
        void handleEdgeTableLine (int x, int width, int level) const noexcept { run (x, width, level < 0xff ? (juce::uint32) level : 256); }
        void handleEdgeTableLineFull (int x, int width) const noexcept { run (x, width, 256); }
    };
    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    if (dest.pixelStride != 4)
        return false;
    Filler filler { dest, rows, region->clip };
    juce::EdgeTable (clipped).iterate (filler);
    return true;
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
        state = renderer != nullptr ? detail::SoftwareRendererAccess::state (*renderer) : nullptr;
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
        auto* inner = detail::SoftwareRendererAccess::state (*context);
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
        const auto first = (juce::uint32) alpha + 1, rest = (255u * first) >> 8;
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            auto* to = reinterpret_cast<juce::uint32*> (dest.getPixelPointer (area.getX(), y));
            const auto* from = reinterpret_cast<const juce::uint32*> (src.getPixelPointer (area.getX() - bounds.getX(), y - bounds.getY()));
            detail::blendRunWithAlpha (to, from, 1, first);
            if (rest < 0xfe)
                detail::blendRunWithAlpha (to + 1, from + 1, area.getWidth() - 1, rest);
            else
                detail::blendRun (to + 1, from + 1, area.getWidth() - 1);
        }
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
