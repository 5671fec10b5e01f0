#pragma once

#include "ui/draw/DirectBlit.h"

#include <vector>

// Draws an ARGB image through a transform that only scales and moves it (no
// rotation or shear) on a Graphics that draws with the software renderer:
// the same pixels as Graphics::drawImageTransformed gives. The renderer
// resamples such an image one pixel at a time through its general affine
// stepping (both axes stepped for every pixel, each sample's rows found
// afresh); here a span's source row is found once, since it stays the same
// along a device row, and the resampled span is blended four or eight pixels
// at a time. The clip, the coverage of the image's edges, the source
// positions (the renderer's 1/256-pixel stepping of each span), the 4-, 2- or
// 1-pixel averages at the image's inside, edges and corners and the blend
// are all the renderer's own, in its integer arithmetic.
namespace lm
{
namespace scaledblit
{
    // The renderer's stepping of the source position along a span (in 1/256
    // of a pixel), from its two ends: a Bresenham line, exactly as it steps.
    struct Stepper
    {
        int n = 0, numSteps = 1, step = 0, modulo = 0, remainder = 0;

        void set (int n1, int n2, int steps, int offsetInt) noexcept
        {
            numSteps = steps;
            step = (n2 - n1) / numSteps;
            remainder = modulo = (n2 - n1) % numSteps;
            n = n1 + offsetInt;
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
            n += step;
            if (modulo > 0)
            {
                modulo -= numSteps;
                ++n;
            }
            return value;
        }
    };

    // A pixel's four channels, one per 16-bit lane (enough for a 2-pixel
    // average's sums) or two per 64-bit word, 32 bits apart (enough for a
    // 4-pixel average's).
    inline juce::uint64 lanes16 (juce::uint32 p) noexcept
    {
        const juce::uint64 v = p;
        return (v & 0xffu) | ((v & 0xff00u) << 8) | ((v & 0xff0000u) << 16) | ((v & 0xff000000u) << 24);
    }
    inline juce::uint32 fromLanes16 (juce::uint64 v) noexcept
    {
        return (juce::uint32) ((v & 0xffu) | ((v >> 8) & 0xff00u) | ((v >> 16) & 0xff0000u) | ((v >> 24) & 0xff000000u));
    }

    // Two neighbours weighed (256 − sub) : sub, rounded, as the renderer's
    // 2-pixel average does it.
    inline juce::uint32 average2 (juce::uint32 a, juce::uint32 b, juce::uint32 sub) noexcept
    {
        const juce::uint64 sum = 0x0080008000800080ull + lanes16 (a) * (256u - sub) + lanes16 (b) * sub;
        return fromLanes16 (sum >> 8);
    }

    // Four neighbours (a, b on the upper row, c, d below them) weighed by
    // their distances, rounded, as the renderer's 4-pixel average does it.
    inline juce::uint32 average4 (juce::uint32 a, juce::uint32 b, juce::uint32 c, juce::uint32 d, juce::uint32 subX,
                                  juce::uint32 subY) noexcept
    {
        const juce::uint64 wa = (256u - subX) * (256u - subY), wb = subX * (256u - subY), wd = subX * subY,
                           wc = (256u - subX) * subY;
        constexpr juce::uint64 mask = 0x00ff00ffu, round = 0x0000800000008000ull;
        auto spread = [] (juce::uint32 p) { return (juce::uint64) (p & 0xffu) | ((juce::uint64) (p & 0xff0000u) << 16); };
        const juce::uint64 even = round + spread (a) * wa + spread (b) * wb + spread (c) * wc + spread (d) * wd;
        const juce::uint64 odd = round + spread (a >> 8) * wa + spread (b >> 8) * wb + spread (c >> 8) * wc + spread (d >> 8) * wd;
        const auto channels = [] (juce::uint64 v) { return (juce::uint32) (((v >> 16) & 0xffu) | ((v >> 32) & 0xff0000u)); };
        return (channels (even) | (channels (odd) << 8)) & ((mask << 8) | mask);
    }

#if defined(__SSE2__)
    // average4 for one pixel with SSE2: the two rows blended first (each
    // channel's sum below 2^16), then the two columns in 32 bits; the same
    // integer sums, so the same result.
    inline juce::uint32 average4Sse (const juce::uint32* upper, const juce::uint32* lower, __m128i upperWeight,
                                     __m128i lowerWeight, juce::uint32 subX) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i top = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (upper)), zero);
        const __m128i bottom = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (lower)), zero);
        const __m128i columns = _mm_add_epi16 (_mm_mullo_epi16 (top, upperWeight), _mm_mullo_epi16 (bottom, lowerWeight));
        const __m128i weights = _mm_unpacklo_epi64 (_mm_set1_epi16 ((short) (256u - subX)), _mm_set1_epi16 ((short) subX));
        const __m128i lo = _mm_mullo_epi16 (columns, weights), hi = _mm_mulhi_epu16 (columns, weights);
        const __m128i sum = _mm_add_epi32 (_mm_add_epi32 (_mm_unpacklo_epi16 (lo, hi), _mm_unpackhi_epi16 (lo, hi)),
                                           _mm_set1_epi32 (256 * 128));
        const __m128i channels = _mm_srli_epi32 (sum, 16);
        const __m128i packed = _mm_packs_epi32 (channels, zero);
        return (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (packed, zero));
    }
#endif

    // The renderer's resampling fill of an ARGB image onto ARGB pixels (not
    // tiled), for an edge table.
    struct Fill
    {
        Fill (const juce::Image::BitmapData& d, const juce::Image::BitmapData& s, const juce::AffineTransform& transform,
              int alpha, juce::Graphics::ResamplingQuality q)
            : dest (d), src (s), inverse (transform.inverted()), better (q != juce::Graphics::lowResamplingQuality),
              extraAlpha (alpha + 1), maxX (s.width - 1), maxY (s.height - 1)
        {
        }

        void setEdgeTableYPos (int y) noexcept
        {
            currentY = y;
            line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
        }
        void handleEdgeTablePixel (int x, int alphaLevel) noexcept
        {
            juce::uint32 p;
            generate (&p, x, 1);
            blendPixel (x, p, (juce::uint32) (alphaLevel * extraAlpha) >> 8);
        }
        void handleEdgeTablePixelFull (int x) noexcept
        {
            juce::uint32 p;
            generate (&p, x, 1);
            blendPixel (x, p, (juce::uint32) extraAlpha);
        }
        void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
        {
            if (scratch.size() < (size_t) width)
                scratch.resize ((size_t) width);
            generate (scratch.data(), x, width);
            alphaLevel = (alphaLevel * extraAlpha) >> 8;
            directblit::blendRow (line + x, scratch.data(), width, alphaLevel);   // plainly from 254 up, as the renderer
        }
        void handleEdgeTableLineFull (int x, int width) noexcept { handleEdgeTableLine (x, width, 255); }

    private:
        void blendPixel (int x, juce::uint32 p, juce::uint32 alpha) const noexcept
        {
            reinterpret_cast<juce::PixelARGB*> (line + x)->blend (*reinterpret_cast<const juce::PixelARGB*> (&p), alpha);
        }
        const juce::uint32* row (int y) const noexcept { return reinterpret_cast<const juce::uint32*> (src.getLinePointer (y)); }

        // One sample at (hiX, hiY) (1/256 pixel), as the renderer takes it.
        juce::uint32 sample (int hiX, int hiY) const noexcept
        {
            int x = hiX >> 8, y = hiY >> 8;
            if (better)
            {
                const bool insideX = x >= 0 && x < maxX, insideY = y >= 0 && y < maxY;
                if (insideX && insideY)
                    return average4 (row (y)[x], row (y)[x + 1], row (y + 1)[x], row (y + 1)[x + 1], (juce::uint32) (hiX & 255),
                                     (juce::uint32) (hiY & 255));
                if (insideX)
                {
                    const auto* r = row (y < 0 ? 0 : maxY);
                    return average2 (r[x], r[x + 1], (juce::uint32) (hiX & 255));
                }
                if (insideY)
                {
                    const int column = x < 0 ? 0 : maxX;
                    return average2 (row (y)[column], row (y + 1)[column], (juce::uint32) (hiY & 255));
                }
            }
            x = juce::jlimit (0, maxX, x);
            y = juce::jlimit (0, maxY, y);
            return row (y)[x];
        }

        void generate (juce::uint32* out, int x, int numPixels) noexcept
        {
            // The renderer's span ends, mapped back onto the image.
            const float offset = better ? 0.5f : 0.0f;
            const int offsetInt = better ? -128 : 0;
            float sx = (float) x + offset, sy = (float) currentY + offset;
            float x1 = sx, y1 = sy;
            sx += (float) numPixels;
            inverse.transformPoints (x1, y1, sx, sy);
            Stepper xs, ys;
            xs.set ((int) (x1 * 256.0f), (int) (sx * 256.0f), numPixels, offsetInt);
            const int y1Hi = (int) (y1 * 256.0f), y2Hi = (int) (sy * 256.0f);
            if (y1Hi != y2Hi)
            {
                ys.set (y1Hi, y2Hi, numPixels, offsetInt);
                for (int i = 0; i < numPixels; ++i)
                {
                    const int hiX = xs.next();
                    out[i] = sample (hiX, ys.next());
                }
                return;
            }
            // The span's source row holds still (the stepper of equal ends steps by 0).
            const int hiY = y1Hi + offsetInt, y = hiY >> 8;
            if (better && y >= 0 && y < maxY)
            {
                const auto* upper = row (y);
                const auto* lower = row (y + 1);
                const auto subY = (juce::uint32) (hiY & 255);
#if defined(__SSE2__)
                const __m128i upperWeight = _mm_set1_epi16 ((short) (256u - subY)), lowerWeight = _mm_set1_epi16 ((short) subY);
#endif
                for (int i = 0; i < numPixels; ++i)
                {
                    const int hiX = xs.next(), sx0 = hiX >> 8;
                    if (sx0 >= 0 && sx0 < maxX)
#if defined(__SSE2__)
                        out[i] = average4Sse (upper + sx0, lower + sx0, upperWeight, lowerWeight, (juce::uint32) (hiX & 255));
#else
                        out[i] = average4 (upper[sx0], upper[sx0 + 1], lower[sx0], lower[sx0 + 1], (juce::uint32) (hiX & 255), subY);
#endif
                    else
                        out[i] = sample (hiX, hiY);
                }
                return;
            }
            if (! better)
            {
                const auto* r = row (juce::jlimit (0, maxY, y));
                for (int i = 0; i < numPixels; ++i)
                    out[i] = r[juce::jlimit (0, maxX, xs.next() >> 8)];
                return;
            }
            for (int i = 0; i < numPixels; ++i)
                out[i] = sample (xs.next(), hiY);
        }

        const juce::Image::BitmapData& dest;
        const juce::Image::BitmapData& src;
        const juce::AffineTransform inverse;
        const bool better;
        const int extraAlpha, maxX, maxY;
        int currentY = 0;
        juce::uint32* line = nullptr;
        std::vector<juce::uint32> scratch;
    };
}

// Draws `image` through `placement` as g.drawImageTransformed (image,
// placement) does, where the Graphics draws with the software renderer onto
// ARGB pixels and the two transforms together only scale and move the image
// (flipping it allowed). Returns false (drawing nothing) anywhere else, and
// where the renderer would copy the image unscaled (see DirectBlit::lay).
inline bool drawImageScaled (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || ! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return false;
    auto* state = directblit::RendererAccess::stateOf (*renderer);
    if (state == nullptr || state->image.getFormat() != juce::Image::ARGB)
        return false;
    if (state->clip == nullptr || state->fillType.colour.isTransparent())
        return true;   // the renderer draws nothing either
    const auto t = state->transform.getTransformWith (placement);
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.isSingularity())
        return false;
    constexpr float tolerance = 0.002f;
    if (std::abs (t.mat00 - 1.0f) < tolerance && std::abs (t.mat11 - 1.0f) < tolerance)
    {
        const int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
        if (state->interpolationQuality == juce::Graphics::lowResamplingQuality || ((tx | ty) & 224) == 0)
            return false;   // the renderer copies it unscaled
    }
    // The clip the renderer draws through: its own, narrowed to the image's outline.
    juce::Path outline;
    outline.addRectangle (image.getBounds());
    auto clipped = state->clip->clone()->clipToPath (outline, t);
    if (clipped == nullptr)
        return true;
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    auto* region = dynamic_cast<State::EdgeTableRegionType*> (clipped.get());
    if (region == nullptr)
        return false;
    const juce::Image::BitmapData destData (state->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData srcData (image, juce::Image::BitmapData::readOnly);
    if (destData.pixelStride != 4 || srcData.pixelStride != 4)
        return false;
    scaledblit::Fill fill (destData, srcData, t, state->fillType.colour.getAlpha(), state->interpolationQuality);
    region->edgeTable.iterate (fill);
    return true;
}
}
