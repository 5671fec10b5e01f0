#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define LM_DIRECT_BLIT_AVX2 1
#else
 #define LM_DIRECT_BLIT_AVX2 0
#endif

// Lays a cached ARGB image on a Graphics that draws with the software
// renderer, at a whole device pixel, straight into the renderer's image: the
// same pixels as Graphics::drawImageTransformed gives, four at a time. The
// renderer blends such an image one pixel at a time, and builds an edge table
// for each call; a page that lays its cached layers over most of itself on
// every tick spends much of its paint there.
//
// It applies where the renderer would copy the image untransformed; anywhere
// else (another renderer, an image clip, an offset off the pixel grid) it
// declines and the caller draws the image itself.
namespace lm
{
namespace directblit
{
#if LM_DIRECT_BLIT_AVX2
    // blendRow's pixels eight at a time, where the processor has AVX2; returns
    // how many it did (whole groups of eight).
    __attribute__ ((target ("avx2"))) inline int blendRowWide (juce::uint32* dest, const juce::uint32* src, int count,
                                                               int extraAlpha) noexcept
    {
        const bool scaled = extraAlpha < 0xfe;
        const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16 (256);
        const __m256i opaque = _mm256_set1_epi32 ((int) 0xff000000u), extra = _mm256_set1_epi16 ((short) extraAlpha);
        int x = 0;
        for (; x + 8 <= count; x += 8)
        {
            const __m256i over = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (src + x));
            if (_mm256_testz_si256 (over, over))
                continue;
            if (! scaled && _mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_and_si256 (over, opaque), opaque)) == -1)
            {
                _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + x), over);
                continue;
            }
            const __m256i under = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (dest + x));
            // The unpacks and the pack below work within each 128-bit half alike.
            __m256i overLo = _mm256_unpacklo_epi8 (over, zero), overHi = _mm256_unpackhi_epi8 (over, zero);
            if (scaled)
            {
                overLo = _mm256_srli_epi16 (_mm256_mullo_epi16 (overLo, extra), 8);
                overHi = _mm256_srli_epi16 (_mm256_mullo_epi16 (overHi, extra), 8);
            }
            const __m256i weightLo = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (overLo, 0xff), 0xff));
            const __m256i weightHi = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (overHi, 0xff), 0xff));
            const __m256i lo = _mm256_add_epi16 (overLo, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (under, zero), weightLo), 8));
            const __m256i hi = _mm256_add_epi16 (overHi, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (under, zero), weightHi), 8));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + x), _mm256_packus_epi16 (lo, hi));
        }
        return x;
    }

    inline bool hasWideBlend() noexcept
    {
        static const bool avx2 = __builtin_cpu_supports ("avx2");
        return avx2;
    }

    // blendColourRow's pixels eight at a time (`over`: the colour's channels
    // as 16-bit lanes, `weight`: 256 − its alpha); returns how many it did.
    __attribute__ ((target ("avx2"))) inline int blendColourRowWide (juce::uint32* dest, juce::uint32 argb, int alpha,
                                                                     int count) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i over = _mm256_unpacklo_epi8 (_mm256_set1_epi32 ((int) argb), zero);
        const __m256i weight = _mm256_set1_epi16 ((short) (256 - alpha));
        int x = 0;
        for (; x + 8 <= count; x += 8)
        {
            const __m256i under = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (dest + x));
            // The unpacks and the pack work within each 128-bit half alike.
            const __m256i lo = _mm256_add_epi16 (over, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (under, zero), weight), 8));
            const __m256i hi = _mm256_add_epi16 (over, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (under, zero), weight), 8));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + x), _mm256_packus_epi16 (lo, hi));
        }
        return x;
    }

    // Eight pixels of blendColourRowWeighted (`colour`: its channels as
    // 16-bit lanes, twice in each 128-bit half; `weights`: the pixels' extra
    // alphas, each in both 16-bit halves of its word).
    __attribute__ ((target ("avx2"))) inline __m256i blendColourWeighted8 (__m256i under, __m256i colour, __m256i weights) noexcept
    {
        const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16 (256);
        // Doubling the words gives each pixel's four channels its weight (the
        // unpacks work within each 128-bit half, as the pixels' do).
        const __m256i overLo = _mm256_srli_epi16 (_mm256_mullo_epi16 (colour, _mm256_unpacklo_epi32 (weights, weights)), 8);
        const __m256i overHi = _mm256_srli_epi16 (_mm256_mullo_epi16 (colour, _mm256_unpackhi_epi32 (weights, weights)), 8);
        const __m256i keepLo = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (overLo, 0xff), 0xff));
        const __m256i keepHi = _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (overHi, 0xff), 0xff));
        const __m256i lo = _mm256_add_epi16 (overLo, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (under, zero), keepLo), 8));
        const __m256i hi = _mm256_add_epi16 (overHi, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (under, zero), keepHi), 8));
        return _mm256_packus_epi16 (lo, hi);
    }

    // blendColourRowWeighted's pixels eight at a time; the last few (fewer
    // than eight) through masked loads and stores, touching nothing past
    // `count`. Does all `count` pixels.
    __attribute__ ((target ("avx2"))) inline void blendColourRowWeightedWide (juce::uint32* dest, juce::uint32 argb,
                                                                              const juce::uint32* extra, int count) noexcept
    {
        const __m256i colour = _mm256_unpacklo_epi8 (_mm256_set1_epi32 ((int) argb), _mm256_setzero_si256());
        int x = 0;
        for (; x + 8 <= count; x += 8)
        {
            auto* d = reinterpret_cast<__m256i*> (dest + x);
            _mm256_storeu_si256 (d, blendColourWeighted8 (_mm256_loadu_si256 (d), colour,
                                                          _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (extra + x))));
        }
        if (x < count)
        {
            const __m256i mask = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count - x), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
            auto* d = reinterpret_cast<int*> (dest + x);
            const __m256i weights = _mm256_maskload_epi32 (reinterpret_cast<const int*> (extra + x), mask);
            _mm256_maskstore_epi32 (d, mask, blendColourWeighted8 (_mm256_maskload_epi32 (d, mask), colour, weights));
        }
    }
#endif

    // One premultiplied pixel over another, as PixelARGB::blend does it: per
    // channel over + under · (256 − over alpha) / 256, held at 255. With an
    // extra alpha (1 to 256; below 254 as the renderer applies one) the over
    // pixel is first scaled by it, alpha and all: over · extra / 256.
    inline void blendRow (juce::uint32* dest, const juce::uint32* src, int count, int extraAlpha = 256) noexcept
    {
        const bool scaled = extraAlpha < 0xfe;
        static_assert (juce::PixelARGB::indexA == 3, "the alpha sits in each pixel's top byte");
        int x = 0;
#if LM_DIRECT_BLIT_AVX2
        if (count >= 8 && hasWideBlend())
            x = blendRowWide (dest, src, count, extraAlpha);
#endif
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

    // A run of pixels laid at a coverage level of the renderer's table (0 to
    // 255) as its fillers lay them: plainly when full, scaled below 254, and
    // at 254 scaled too (where blendRow would lay it plainly).
    inline void blendRowAtLevel (juce::uint32* dest, const juce::uint32* src, int count, int alphaLevel) noexcept
    {
        if (alphaLevel >= 0xff)
            blendRow (dest, src, count);
        else if (alphaLevel < 0xfe)
            blendRow (dest, src, count, alphaLevel);
        else
            for (int i = 0; i < count; ++i)
                reinterpret_cast<juce::PixelARGB*> (dest + i)->blend (*reinterpret_cast<const juce::PixelARGB*> (src + i),
                                                                       (juce::uint32) alphaLevel);
    }

    // A whole run of the renderer's coverage table laid at an extra alpha
    // (1 to 256, the Graphics' opacity alpha + 1): its first pixel takes the
    // extra alpha itself, the pixels after it the run's full level 255 times
    // it / 256 (blended plainly from 254 up), as the renderer weighs them.
    inline void blendRun (juce::uint32* dest, const juce::uint32* src, int count, int extraAlpha) noexcept
    {
        if (count <= 0)
            return;
        reinterpret_cast<juce::PixelARGB*> (dest)->blend (*reinterpret_cast<const juce::PixelARGB*> (src), (juce::uint32) extraAlpha);
        const int rest = (255 * extraAlpha) >> 8;
        blendRow (dest + 1, src + 1, count - 1, rest < 0xfe ? rest : 256);
    }

#if LM_DIRECT_BLIT_AVX2
    // copyRgbRow's pixels four at a time by one byte shuffle each, where the
    // processor has SSSE3; returns how many it did (whole groups of four,
    // reading no further than the row's last pixel).
    __attribute__ ((target ("ssse3"))) inline int copyRgbRowShuffled (juce::uint32* dest, const juce::uint8* src, int count) noexcept
    {
        const __m128i spread = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        const __m128i alpha = _mm_set1_epi32 ((int) 0xff000000u);
        int x = 0;
        // Each load takes 16 bytes for 12: the last group of a row is left to the plain loop.
        for (; x + 6 <= count; x += 4, src += 12)
        {
            const __m128i rgb = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + x), _mm_or_si128 (_mm_shuffle_epi8 (rgb, spread), alpha));
        }
        return x;
    }

    inline bool hasByteShuffle() noexcept
    {
        static const bool ssse3 = __builtin_cpu_supports ("ssse3");
        return ssse3;
    }
#endif

    // An RGB row laid on ARGB pixels, as blending an opaque pixel lays it: its
    // colour at alpha 255. RGB pixels lie in memory as blue, green, red and
    // ARGB ones as one word 0xAARRGGBB, so four pixels come from three words.
    inline void copyRgbRow (juce::uint32* dest, const juce::uint8* src, int count) noexcept
    {
        static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2);
        constexpr juce::uint32 alpha = 0xff000000u;
        int x = 0;
#if LM_DIRECT_BLIT_AVX2
        if (hasByteShuffle())
        {
            x = copyRgbRowShuffled (dest, src, count);
            src += 3 * x;
        }
#endif
        for (; x + 4 <= count; x += 4, src += 12)
        {
            juce::uint32 w[3];
            std::memcpy (w, src, sizeof (w));
            dest[x] = (w[0] & 0x00ffffffu) | alpha;
            dest[x + 1] = (w[0] >> 24) | ((w[1] & 0xffffu) << 8) | alpha;
            dest[x + 2] = (w[1] >> 16) | ((w[2] & 0xffu) << 16) | alpha;
            dest[x + 3] = (w[2] >> 8) | alpha;
        }
        for (; x < count; ++x, src += 3)
            dest[x] = (juce::uint32) src[0] | ((juce::uint32) src[1] << 8) | ((juce::uint32) src[2] << 16) | alpha;
    }

    // A premultiplied colour over a row of pixels, as PixelARGB::blend does it.
    inline void blendColourRow (juce::uint32* dest, juce::PixelARGB colour, int count) noexcept
    {
        const auto argb = colour.getNativeARGB();
        if (argb == 0)
            return;   // clear: nothing changes
        int x = 0;
#if LM_DIRECT_BLIT_AVX2
        if (count >= 8 && hasWideBlend())
            x = blendColourRowWide (dest, argb, colour.getAlpha(), count);
#endif
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i over = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) argb), zero);
        const __m128i weight = _mm_set1_epi16 ((short) (256 - colour.getAlpha()));
        for (; x + 4 <= count; x += 4)
        {
            const __m128i under = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest + x));
            const __m128i lo = _mm_add_epi16 (over, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (under, zero), weight), 8));
            const __m128i hi = _mm_add_epi16 (over, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (under, zero), weight), 8));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + x), _mm_packus_epi16 (lo, hi));
        }
#endif
        for (; x < count; ++x)
            reinterpret_cast<juce::PixelARGB*> (dest + x)->blend (colour);
    }

    // A premultiplied colour over a row of pixels, each pixel at its own extra
    // alpha as PixelARGB::blend (colour, extra) does it: per channel
    // colour · extra / 256, then blended plainly. An extra alpha of 256 is the
    // plain blend, 0 leaves the pixel as it is. Each extra alpha is given in
    // both 16-bit halves of its word (extra · 0x10001).
    inline void blendColourRowWeighted (juce::uint32* dest, juce::PixelARGB colour, const juce::uint32* extra, int count) noexcept
    {
        int x = 0;
#if LM_DIRECT_BLIT_AVX2
        if (hasWideBlend())
        {
            blendColourRowWeightedWide (dest, colour.getNativeARGB(), extra, count);
            return;
        }
#endif
        for (; x < count; ++x)
            reinterpret_cast<juce::PixelARGB*> (dest + x)->blend (colour, extra[x] & 0xffffu);
    }

    // A colour scaled by an extra alpha as PixelARGB::blend (colour, extraAlpha)
    // scales it: blending the result plainly gives that blend's pixels.
    inline juce::PixelARGB scaledBy (juce::PixelARGB colour, int extraAlpha) noexcept
    {
        juce::PixelARGB clear (0, 0, 0, 0);
        clear.blend (colour, (juce::uint32) extraAlpha);
        return clear;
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
    // the opacity is full. An RGB image (opaque throughout) is laid at full
    // opacity through a clip of rectangles. Returns false (drawing nothing)
    // where the renderer would resample, and for an RGB image anywhere else.
    bool lay (const juce::Image& image, juce::Rectangle<int> area, const juce::AffineTransform& transform, bool opaque = false)
    {
        const bool rgb = image.getFormat() == juce::Image::RGB;
        if (state == nullptr || (image.getFormat() != juce::Image::ARGB && ! rgb))
            return false;
        const int extraAlpha = state->fillType.colour.getAlpha() + 1;
        if (clipEmpty || extraAlpha == 1)
            return true;
        if (rgb && (clipRectangles == nullptr || extraAlpha != 256))
            return false;
        int tx = 0, ty = 0;
        if (! wholePixelOffset (transform, tx, ty))
            return false;

        area = area.getIntersection (image.getBounds());
        const auto placed = area.withPosition (tx, ty).getIntersection (state->image.getBounds());
        if (placed.isEmpty())
            return true;
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData srcData (image, juce::Image::BitmapData::readOnly);
        if (rgb && srcData.pixelStride != 3)
            return false;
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
                    const auto* from = srcData.getPixelPointer (r.getX() + dx, y + dy);
                    const auto* s = reinterpret_cast<const juce::uint32*> (from);
                    if (rgb)
                        directblit::copyRgbRow (d, from, r.getWidth());
                    else if (opaque)
                        std::memcpy (d, s, (size_t) r.getWidth() * sizeof (juce::uint32));
                    else
                        directblit::blendRow (d, s, r.getWidth());
                }
            }
            return true;
        }
        if (clipRectangles != nullptr && clipRectangles->getNumRectangles() == 1)
        {
            // Fainter through one rectangle: each row is one run of the
            // renderer's coverage table, weighed as blendRun weighs it.
            const auto r = clipRectangles->getRectangle (0).getIntersection (placed);
            for (int y = r.getY(); y < r.getBottom(); ++y)
                directblit::blendRun (reinterpret_cast<juce::uint32*> (destData->getPixelPointer (r.getX(), y)),
                                      reinterpret_cast<const juce::uint32*> (srcData.getPixelPointer (r.getX() + dx, y + dy)),
                                      r.getWidth(), extraAlpha);
            return true;
        }
        // Fainter through several rectangles (touching ones join into one
        // run), or through a shaped clip: the renderer's own edge table of
        // the area clipped as it clips it, so each pixel takes the coverage
        // and the extra alpha the renderer gives it.
        juce::EdgeTable table (placed);
        if (! clipToRegion (table))
            return true;
        Filler filler { *destData, srcData, extraAlpha, dx, dy };
        table.iterate (filler);
        return true;
    }

    // Lays an ARGB picture of `size` pixels whose rows are made as they are
    // needed, as lay() lays an image of them: `rowOf (y, x, count)` returns
    // the picture's pixels x to x + count − 1 of row y, valid until its next
    // call. A picture made anew for each paint (a mix of two images, say) is
    // then laid in one pass, never stored whole. Returns false (drawing
    // nothing, asking no row) where the renderer would resample.
    template <typename RowOf>
    bool layRows (juce::Point<int> size, const juce::AffineTransform& transform, RowOf&& rowOf)
    {
        if (state == nullptr)
            return false;
        const int extraAlpha = state->fillType.colour.getAlpha() + 1;
        if (clipEmpty || extraAlpha == 1)
            return true;
        int tx = 0, ty = 0;
        if (! wholePixelOffset (transform, tx, ty))
            return false;
        const auto placed = juce::Rectangle<int> (tx, ty, size.x, size.y).getIntersection (state->image.getBounds());
        if (placed.isEmpty())
            return true;
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        auto destAt = [this] (int x, int y) { return reinterpret_cast<juce::uint32*> (destData->getPixelPointer (x, y)); };
        if (clipRectangles != nullptr && (extraAlpha == 256 || clipRectangles->getNumRectangles() == 1))
        {
            // As lay(): at full opacity the plain blend over each rectangle,
            // fainter through one rectangle each row one run of coverage.
            for (const auto& c : *clipRectangles)
            {
                const auto r = c.getIntersection (placed);
                if (r.isEmpty())
                    continue;
                for (int y = r.getY(); y < r.getBottom(); ++y)
                {
                    const juce::uint32* s = rowOf (y - ty, r.getX() - tx, r.getWidth());
                    if (extraAlpha == 256)
                        directblit::blendRow (destAt (r.getX(), y), s, r.getWidth());
                    else
                        directblit::blendRun (destAt (r.getX(), y), s, r.getWidth(), extraAlpha);
                }
            }
            return true;
        }
        juce::EdgeTable table (placed);
        if (! clipToRegion (table))
            return true;
        RowFiller<RowOf> filler { *destData, rowOf, extraAlpha, tx, ty, placed.getX(), placed.getWidth() };
        table.iterate (filler);
        return true;
    }

    // Fills a rectangle (user space of the Graphics) with the Graphics' linear
    // gradient, as g.fillRect (area) would. Where the gradient runs straight
    // down the device rows, each row is one colour, blended four pixels at a
    // time. Returns false (drawing nothing) for a radial gradient, a colour or
    // a rotated transform.
    bool fillGradientRect (juce::Rectangle<float> area)
    {
        if (state == nullptr)
            return false;
        if (clipEmpty)
            return true;
        if (! state->fillType.isGradient() || state->fillType.gradient->isRadial
            || (! state->transform.isOnlyTranslated && state->transform.isRotated))
            return false;
        fillRectTable (area, [this] (const juce::EdgeTable& table) { fillTableWithLinearGradient (table); });
        return true;
    }

    // Fills a rectangle (user space of the Graphics) with the Graphics'
    // colour, as g.fillRect (area) would: its wholly covered pixels four at a
    // time, its partly covered edges as the renderer weighs them. Returns
    // false (drawing nothing) for a gradient or image fill or a rotated transform.
    bool fillColourRect (juce::Rectangle<float> area)
    {
        if (state == nullptr || ! state->fillType.isColour())
            return false;
        return fillColourRect (area, state->fillType.colour);
    }

    // A rectangle of whole units filled with the Graphics' colour, as
    // g.fillRect (Rectangle<int>) would, where the transform only translates
    // (its pixels then take the plain blend over the clip's pieces). A scaled
    // transform rounds the rectangle the renderer's own way: false, drawing
    // nothing.
    bool fillColourRect (juce::Rectangle<int> area)
    {
        if (state == nullptr || ! state->fillType.isColour() || ! state->transform.isOnlyTranslated)
            return false;
        return fillColourRect (area.toFloat(), state->fillType.colour);
    }

    // The same with the colour given, as g.setColour (colour) and
    // g.fillRect (area) would draw (the Graphics' own fill is left as it is).
    bool fillColourRect (juce::Rectangle<float> area, juce::Colour colour)
    {
        if (state == nullptr)
            return false;
        if (clipEmpty)
            return true;
        if (! state->transform.isOnlyTranslated && state->transform.isRotated)
            return false;
        const auto device = state->transform.isOnlyTranslated ? state->transform.translated (area) : state->transform.transformed (area);
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        SolidFiller filler { *destData, colour.getPixelARGB() };
        if (clipTable != nullptr)
        {
            const auto clipped = clipTable->getMaximumBounds().toFloat().getIntersection (device);
            if (! clipped.isEmpty())
            {
                juce::EdgeTable table (clipped);
                table.clipToEdgeTable (*clipTable);
                table.iterate (filler);
            }
            return true;
        }
        // The renderer's walk of a rectangle with fractional edges over a
        // clip of rectangles: the edges weighed by how much of each pixel
        // they cover, the corners by both.
        const juce::RenderingHelpers::FloatRectangleRasterisingInfo f (device);
        for (const auto& c : *clipRectangles)
        {
            const int clipLeft = c.getX(), clipRight = c.getRight(), clipTop = c.getY(), clipBottom = c.getBottom();
            if (! (f.totalBottom > clipTop && f.totalTop < clipBottom && f.totalRight > clipLeft && f.totalLeft < clipRight))
                continue;
            const int y1 = juce::jmax (clipTop, f.top), h = juce::jmin (f.bottom, clipBottom) - y1;
            if (f.isOnePixelWide())
            {
                if (f.topAlpha != 0 && f.totalTop >= clipTop)
                {
                    filler.setEdgeTableYPos (f.totalTop);
                    filler.handleEdgeTablePixel (f.left, f.topAlpha);
                }
                if (h > 0)
                    filler.handleEdgeTableRectangle (f.left, y1, 1, h, 255);
                if (f.bottomAlpha != 0 && f.bottom < clipBottom)
                {
                    filler.setEdgeTableYPos (f.bottom);
                    filler.handleEdgeTablePixel (f.left, f.bottomAlpha);
                }
                continue;
            }
            const int clippedLeft = juce::jmax (f.left, clipLeft), clippedWidth = juce::jmin (f.right, clipRight) - clippedLeft;
            const bool doLeftAlpha = f.leftAlpha != 0 && f.totalLeft >= clipLeft;
            const bool doRightAlpha = f.rightAlpha != 0 && f.right < clipRight;
            if (f.topAlpha != 0 && f.totalTop >= clipTop)
            {
                filler.setEdgeTableYPos (f.totalTop);
                if (doLeftAlpha) filler.handleEdgeTablePixel (f.totalLeft, f.getTopLeftCornerAlpha());
                if (clippedWidth > 0) filler.handleEdgeTableLine (clippedLeft, clippedWidth, f.topAlpha);
                if (doRightAlpha) filler.handleEdgeTablePixel (f.right, f.getTopRightCornerAlpha());
            }
            if (h == 1)
            {
                // A single row weighs its side pixels as single pixels.
                filler.setEdgeTableYPos (y1);
                if (doLeftAlpha) filler.handleEdgeTablePixel (f.totalLeft, f.leftAlpha);
                if (clippedWidth > 0) filler.handleEdgeTableLineFull (clippedLeft, clippedWidth);
                if (doRightAlpha) filler.handleEdgeTablePixel (f.right, f.rightAlpha);
            }
            else if (h > 1)
            {
                if (doLeftAlpha) filler.handleEdgeTableRectangle (f.totalLeft, y1, 1, h, f.leftAlpha);
                if (clippedWidth > 0) filler.handleEdgeTableRectangle (clippedLeft, y1, clippedWidth, h, 255);
                if (doRightAlpha) filler.handleEdgeTableRectangle (f.right, y1, 1, h, f.rightAlpha);
            }
            if (f.bottomAlpha != 0 && f.bottom < clipBottom)
            {
                filler.setEdgeTableYPos (f.bottom);
                if (doLeftAlpha) filler.handleEdgeTablePixel (f.totalLeft, f.getBottomLeftCornerAlpha());
                if (clippedWidth > 0) filler.handleEdgeTableLine (clippedLeft, clippedWidth, f.bottomAlpha);
                if (doRightAlpha) filler.handleEdgeTablePixel (f.right, f.getBottomRightCornerAlpha());
            }
        }
        return true;
    }

    // Fills a table of device pixels, already clipped as the renderer clips a
    // shape, with a colour as the renderer's solid fill (blending) does: its
    // runs four pixels at a time. Returns false (drawing nothing) where the
    // renderer's image cannot be reached.
    bool fillTableWithColour (const juce::EdgeTable& table, juce::PixelARGB colour)
    {
        if (state == nullptr)
            return false;
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        SolidFiller filler { *destData, colour };
        table.iterate (filler);
        return true;
    }

    // Whether fillColourTable draws here: a colour fill on an ARGB image.
    bool fillsColour() const noexcept { return state != nullptr && state->fillType.isColour(); }

    // A coverage table in device pixels (as the renderer makes a path's)
    // clipped to the current region and filled with the Graphics' colour, as
    // the renderer's fillPath clips and fills its own table: the same pixels,
    // whole runs several at a time. Returns false (drawing nothing) where
    // fillsColour() is false.
    bool fillColourTable (juce::EdgeTable& table)
    {
        if (! fillsColour())
            return false;
        if (clipEmpty || ! clipToRegion (table))
            return true;
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        SolidFiller filler { *destData, state->fillType.colour.getPixelARGB() };
        table.iterate (filler);
        return true;
    }

    // The same for a table that is kept (left as it is): filled as it stands
    // where the clip holds all of it, else a copy of it clipped.
    bool fillColourTableKept (const juce::EdgeTable& table)
    {
        if (! fillsColour())
            return false;
        if (clipEmpty)
            return true;
        if (clipRectangles == nullptr || ! clipRectangles->containsRectangle (table.getMaximumBounds()))
        {
            juce::EdgeTable clipped (table);
            return fillColourTable (clipped);
        }
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        SolidFiller filler { *destData, state->fillType.colour.getPixelARGB() };
        table.iterate (filler);
        return true;
    }

protected:
    // A table in device pixels, already clipped, filled with the Graphics'
    // linear gradient as the renderer's gradient fill does.
    void fillTableWithLinearGradient (const juce::EdgeTable& table)
    {
        PreparedGradient p (*state);
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        GradientFiller filler (*destData, p.gradient, p.transform, p.lookup, p.entries - 1);
        table.iterate (filler);
    }

    // The Graphics' gradient as the renderer's gradient fill prepares it: its
    // opacity taken in, a transform that only moves it applied to its points,
    // and its colour table.
    struct PreparedGradient
    {
        explicit PreparedGradient (const juce::RenderingHelpers::SoftwareRendererSavedState& st)
            : gradient (*st.fillType.gradient),
              transform (st.transform.getTransformWith (st.fillType.transform).translated (-0.5f, -0.5f))
        {
            gradient.multiplyOpacity (st.fillType.getOpacity());
            identity = transform.isOnlyTranslation();
            if (identity)
            {
                gradient.point1.applyTransform (transform);
                gradient.point2.applyTransform (transform);
                transform = {};
            }
            entries = gradient.createLookupTable (transform, lookup);
        }

        juce::ColourGradient gradient;
        juce::AffineTransform transform;
        bool identity = false;
        juce::HeapBlock<juce::PixelARGB> lookup;
        int entries = 0;
    };

    // A rectangle (user space of the Graphics) as the renderer's table of it
    // in device pixels, clipped as the renderer clips it, handed to `fill`.
    // The transform must not rotate.
    template <typename Fill>
    void fillRectTable (juce::Rectangle<float> area, Fill&& fill)
    {
        const auto device = state->transform.isOnlyTranslated ? state->transform.translated (area) : state->transform.transformed (area);
        const auto clipped = state->clip->getClipBounds().toFloat().getIntersection (device);
        if (clipped.isEmpty())
            return;
        juce::EdgeTable table (clipped);
        if (clipToRegion (table))
            fill (table);
    }

    // The renderer's test and rounding of an offset it draws an image at
    // untransformed: false where it would resample.
    bool wholePixelOffset (const juce::AffineTransform& transform, int& tx, int& ty) const
    {
        const auto t = state->transform.getTransformWith (transform);
        constexpr float tolerance = 0.002f;
        if (std::abs (t.mat01) >= tolerance || std::abs (t.mat10) >= tolerance || std::abs (t.mat00 - 1.0f) >= tolerance
            || std::abs (t.mat11 - 1.0f) >= tolerance)
            return false;
        tx = (int) (t.getTranslationX() * 256.0f);
        ty = (int) (t.getTranslationY() * 256.0f);
        if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
            return false;
        tx = (tx + 128) >> 8;
        ty = (ty + 128) >> 8;
        return true;
    }

    // The renderer's solid colour fill (blending, not replacing).
    struct SolidFiller
    {
        const juce::Image::BitmapData& dest;
        juce::PixelARGB colour;
        juce::uint32* line = nullptr;

        static juce::PixelARGB& at (juce::uint32* p) noexcept { return *reinterpret_cast<juce::PixelARGB*> (p); }
        void setEdgeTableYPos (int y) noexcept { line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y)); }
        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept { at (line + x).blend (colour, (juce::uint32) alphaLevel); }
        void handleEdgeTablePixelFull (int x) const noexcept { at (line + x).blend (colour); }
        static void run (juce::uint32* d, juce::PixelARGB c, int width) noexcept
        {
            if (c.getAlpha() >= 0xff)
                std::fill (d, d + width, c.getNativeARGB());
            else
                directblit::blendColourRow (d, c, width);
        }
        void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
        {
            auto c = colour;
            c.multiplyAlpha (alphaLevel);
            run (line + x, c, width);
        }
        void handleEdgeTableLineFull (int x, int width) const noexcept { run (line + x, colour, width); }
        void handleEdgeTableRectangle (int x, int y, int width, int height, int alphaLevel) noexcept
        {
            auto c = colour;
            c.multiplyAlpha (alphaLevel);
            for (int row = y; row < y + height; ++row)
                run (reinterpret_cast<juce::uint32*> (dest.getLinePointer (row)) + x, c, width);
        }
    };

    // Clips a table of device pixels as the renderer clips a shape to the
    // current region; false when nothing of it is left.
    bool clipToRegion (juce::EdgeTable& table) const
    {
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
        return ! table.isEmpty();
    }

    // The renderer's linear gradient fill: a row of a gradient straight down
    // the rows is one colour.
    struct GradientFiller : juce::RenderingHelpers::GradientPixelIterators::Linear
    {
        using Linear = juce::RenderingHelpers::GradientPixelIterators::Linear;
        GradientFiller (const juce::Image::BitmapData& d, const juce::ColourGradient& g, const juce::AffineTransform& t,
                        const juce::PixelARGB* colours, int numColours)
            : Linear (g, t, colours, numColours), dest (d)
        {
        }

        void setEdgeTableYPos (int y) noexcept
        {
            line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            Linear::setY (y);
        }
        juce::PixelARGB& at (int x) const noexcept { return *reinterpret_cast<juce::PixelARGB*> (line + x); }
        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept { at (x).blend (Linear::getPixel (x), (juce::uint32) alphaLevel); }
        void handleEdgeTablePixelFull (int x) const noexcept { at (x).blend (Linear::getPixel (x)); }
        void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
        {
            if (alphaLevel >= 0xff)
                handleEdgeTableLineFull (x, width);
            else if (vertical)
                directblit::blendColourRow (line + x, directblit::scaledBy (linePix, alphaLevel), width);
            else
                for (int i = x; i < x + width; ++i)
                    at (i).blend (Linear::getPixel (i), (juce::uint32) alphaLevel);
        }
        void handleEdgeTableLineFull (int x, int width) const noexcept
        {
            if (vertical)
                directblit::blendColourRow (line + x, linePix, width);
            else
                for (int i = x; i < x + width; ++i)
                    at (i).blend (Linear::getPixel (i));
        }

        const juce::Image::BitmapData& dest;
        juce::uint32* line = nullptr;
    };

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

    // Filler's blend for layRows: each row of the table made once, over the
    // placed columns, when the table reaches it.
    template <typename RowOf>
    struct RowFiller
    {
        const juce::Image::BitmapData& dest;
        RowOf& rowOf;
        int extraAlpha, tx, ty, left, width;
        juce::uint32* line = nullptr;
        const juce::uint32* srcRow = nullptr;   // the pixel under device column `left`

        void setEdgeTableYPos (int y)
        {
            line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            srcRow = rowOf (y - ty, left - tx, width);
        }
        const juce::uint32* src (int x) const noexcept { return srcRow + (x - left); }
        void pixel (int x, int alphaLevel) const noexcept
        {
            reinterpret_cast<juce::PixelARGB*> (line + x)->blend (*reinterpret_cast<const juce::PixelARGB*> (src (x)),
                                                                   (juce::uint32) alphaLevel);
        }
        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept { pixel (x, (alphaLevel * extraAlpha) >> 8); }
        void handleEdgeTablePixelFull (int x) const noexcept { pixel (x, extraAlpha); }
        void handleEdgeTableLine (int x, int w, int alphaLevel) const noexcept
        {
            alphaLevel = (alphaLevel * extraAlpha) >> 8;
            directblit::blendRow (line + x, src (x), w, alphaLevel < 0xfe ? alphaLevel : 256);
        }
        void handleEdgeTableLineFull (int x, int w) const noexcept
        {
            directblit::blendRow (line + x, src (x), w, extraAlpha < 0xfe ? extraAlpha : 256);
        }
    };

    juce::RenderingHelpers::SoftwareRendererSavedState* state = nullptr;
    const juce::RectangleList<int>* clipRectangles = nullptr;
    const juce::EdgeTable* clipTable = nullptr;
    bool clipEmpty = false;
    std::optional<juce::Image::BitmapData> destData;
};

// Draws the part `area` (pixels of `image`) as
// g.drawImageTransformed (image.getClippedImage (area), placement) does, with
// the same pixels: straight into the software renderer's image where it
// allows (see DirectBlit::lay), else by the Graphics itself.
inline void drawImageExact (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                            const juce::AffineTransform& placement)
{
    if (! DirectBlit (g).lay (image, area, placement))
        g.drawImageTransformed (area == image.getBounds() ? image : image.getClippedImage (area), placement);
}

// The whole of `image`, as g.drawImageTransformed (image, placement) draws it.
inline void drawImageExact (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    drawImageExact (g, image, image.getBounds(), placement);
}
}
