#pragma once

#include "ui/draw/DirectBlit.h"
#include "ui/draw/TightFill.h"

// Fills drawn straight into the software renderer's image, with the pixels
// the framework's own fills give, where the framework spends its time on
// more than the pixels: a radial gradient's distances worked out one at a
// time, or a wide path cut by every gap of a clip of many small pieces.
namespace lm
{
class DirectFill : public DirectBlit
{
public:
    using DirectBlit::DirectBlit;

    // Fills a rectangle (user space of the Graphics) with the Graphics'
    // radial gradient, as g.fillRect (area) would: the distances two at a
    // time and the blends four at a time, with the renderer's own arithmetic.
    // Returns false (drawing nothing) for a linear gradient, a colour or a
    // rotated transform.
    bool fillRadialRect (juce::Rectangle<float> area)
    {
        if (! radialApplies() || (state != nullptr && ! state->transform.isOnlyTranslated && state->transform.isRotated))
            return false;
        if (clipEmpty)
            return true;
        fillRectTable (area, [this] (const juce::EdgeTable& table) { fillWithRadial (table); });
        return true;
    }

    // The same for a path (user space of the Graphics, under any transform),
    // as g.fillPath (path) (or g.fillEllipse) would fill it with the
    // Graphics' radial gradient.
    bool fillRadialPath (const juce::Path& path)
    {
        if (! radialApplies())
            return false;
        if (clipEmpty || path.isEmpty())
            return true;
        fillPathTable (path, [this] (const juce::EdgeTable& table) { fillWithRadial (table); });
        return true;
    }

    // The same for a linear gradient, as g.fillPath (path) would fill it: the
    // path's table made over its own rows (as fillPathTight makes it), a
    // gradient straight down the device rows blended a row's colour at a
    // time. Returns false (drawing nothing) for a radial gradient or a colour.
    bool fillLinearPath (const juce::Path& path)
    {
        if (state == nullptr)
            return false;
        if (clipEmpty)
            return true;
        if (! state->fillType.isGradient() || state->fillType.gradient->isRadial)
            return false;
        if (path.isEmpty())
            return true;
        fillPathTable (path, [this] (const juce::EdgeTable& table) { fillTableWithLinearGradient (table); });
        return true;
    }

    // Fills `path` (user space of the Graphics) with the Graphics' colour, as
    // g.fillPath (path) would. Through a clip of many rectangles the renderer
    // cuts the path's whole table by every gap between them (for a wide
    // shape seen through scattered pieces, most of its work); here each
    // rectangle takes its own cut of the table, with the same coverage.
    // Returns false (drawing nothing) for a gradient or image fill.
    bool fillColourPath (const juce::Path& path)
    {
        if (state == nullptr || ! state->fillType.isColour())
            return false;
        if (clipEmpty || path.isEmpty())
            return true;
        const auto transform = state->transform.getTransformWith ({});
        const auto area = tightTableArea (state->clip->getClipBounds(), path, transform);
        if (area.isEmpty())
            return true;
        juce::EdgeTable table (area, path, transform);
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        SolidFiller filler { *destData, state->fillType.colour.getPixelARGB() };
        if (clipTable != nullptr)
        {
            table.clipToEdgeTable (*clipTable);
            if (! table.isEmpty())
                table.iterate (filler);
            return true;
        }
        for (const auto& r : *clipRectangles)
        {
            const auto piece = r.getIntersection (table.getMaximumBounds());
            if (piece.isEmpty())
                continue;
            juce::EdgeTable cut (piece);
            cut.clipToEdgeTable (table);
            if (! cut.isEmpty())
                cut.iterate (filler);
        }
        return true;
    }

protected:
    bool radialApplies() const noexcept
    {
        return state != nullptr && (clipEmpty || (state->fillType.isGradient() && state->fillType.gradient->isRadial));
    }

    // The renderer's gradient fill of a clipped table, for a radial gradient.
    void fillWithRadial (const juce::EdgeTable& table)
    {
        PreparedGradient p (*state);
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        RadialFiller filler (*destData, p.gradient, p.transform, p.identity, p.lookup, p.entries - 1);
        table.iterate (filler);
    }

    // A path (user space of the Graphics) as the renderer's table of it over
    // its own rows (as fillPathTight makes it), clipped as the renderer clips
    // it, handed to `fill`.
    template <typename Fill>
    void fillPathTable (const juce::Path& path, Fill&& fill)
    {
        const auto transform = state->transform.getTransformWith ({});
        const auto area = tightTableArea (state->clip->getClipBounds(), path, transform);
        if (area.isEmpty())
            return;
        juce::EdgeTable table (area, path, transform);
        if (clipToRegion (table))
            fill (table);
    }

    // The renderer's radial gradient fill, plain (the gradient's centre moved
    // into device pixels) or through the inverse of a scaling transform. Each
    // pixel's squared distance, its root and its rounding are the renderer's
    // double arithmetic, two lanes at a time.
    struct RadialFiller
    {
        using Radial = juce::RenderingHelpers::GradientPixelIterators::Radial;
        RadialFiller (const juce::Image::BitmapData& d, const juce::ColourGradient& g, const juce::AffineTransform& t,
                      bool identity, const juce::PixelARGB* colours, int numColours)
            : dest (d), base (g, t, colours, numColours), plain (identity), inverse (t.inverted())
        {
        }

        void setEdgeTableYPos (int y) noexcept
        {
            line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            if (plain)
            {
                dy = (double) y - base.gy1;
                dy *= dy;
                return;
            }
            const auto floatY = (float) y;
            lineM01 = inverse.mat01 * floatY + inverse.mat02 - base.gx1;
            lineM11 = inverse.mat11 * floatY + inverse.mat12 - base.gy1;
        }

        // The lookup entry of each pixel from px on, `count` of them (at most chunk).
        void indices (int px, int count, int* out) const noexcept
        {
            int i = 0;
#if defined(__SSE2__)
            const __m128d maxDist = _mm_set1_pd (base.maxDist), invScale = _mm_set1_pd (base.invScale);
            const __m128i last = _mm_set1_epi32 (base.numEntries);
            const __m128d two = _mm_set1_pd (2.0);
            __m128d x = _mm_setr_pd ((double) px, (double) (px + 1));
            for (; i + 2 <= count; i += 2, x = _mm_add_pd (x, two))
            {
                __m128d d;
                if (plain)
                {
                    const __m128d u = _mm_sub_pd (x, _mm_set1_pd (base.gx1));
                    d = _mm_add_pd (_mm_mul_pd (u, u), _mm_set1_pd (dy));
                }
                else
                {
                    const __m128d v = _mm_add_pd (_mm_mul_pd (_mm_set1_pd ((double) inverse.mat10), x), _mm_set1_pd (lineM11));
                    const __m128d u = _mm_add_pd (_mm_mul_pd (_mm_set1_pd ((double) inverse.mat00), x), _mm_set1_pd (lineM01));
                    d = _mm_add_pd (_mm_mul_pd (u, u), _mm_mul_pd (v, v));
                }
                // Rounded to nearest (ties to even), as roundToInt rounds.
                __m128i index = _mm_cvtpd_epi32 (_mm_mul_pd (_mm_sqrt_pd (d), invScale));
                // Beyond the radius the last entry; through a transform never past it.
                const __m128i beyond = _mm_shuffle_epi32 (_mm_castpd_si128 (_mm_cmpge_pd (d, maxDist)), _MM_SHUFFLE (3, 3, 2, 0));
                if (! plain)
                    index = _mm_or_si128 (_mm_and_si128 (_mm_cmpgt_epi32 (index, last), last), _mm_andnot_si128 (_mm_cmpgt_epi32 (index, last), index));
                index = _mm_or_si128 (_mm_and_si128 (beyond, last), _mm_andnot_si128 (beyond, index));
                _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + i), index);
            }
#endif
            for (; i < count; ++i)
                out[i] = scalarIndex (px + i);
        }

        int scalarIndex (int px) const noexcept
        {
            if (plain)
            {
                auto x = px - base.gx1;
                x *= x;
                x += dy;
                return x >= base.maxDist ? base.numEntries : juce::roundToInt (std::sqrt (x) * base.invScale);
            }
            double x = px;
            const auto y = (double) inverse.mat10 * x + lineM11;
            x = (double) inverse.mat00 * x + lineM01;
            x *= x;
            x += y * y;
            return x >= base.maxDist ? base.numEntries : juce::jmin (base.numEntries, juce::roundToInt (std::sqrt (x) * base.invScale));
        }

        juce::PixelARGB& at (int x) const noexcept { return *reinterpret_cast<juce::PixelARGB*> (line + x); }
        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
        {
            at (x).blend (base.lookupTable[scalarIndex (x)], (juce::uint32) alphaLevel);
        }
        void handleEdgeTablePixelFull (int x) const noexcept { at (x).blend (base.lookupTable[scalarIndex (x)]); }
        void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
        {
            int index[chunk];
            juce::uint32 colours[chunk];
            for (int done = 0; done < width; done += chunk)
            {
                const int n = juce::jmin (chunk, width - done);
                indices (x + done, n, index);
                for (int i = 0; i < n; ++i)
                    colours[i] = base.lookupTable[index[i]].getNativeARGB();
                directblit::blendRowAtLevel (line + x + done, colours, n, alphaLevel);
            }
        }
        void handleEdgeTableLineFull (int x, int width) const noexcept { handleEdgeTableLine (x, width, 0xff); }

        static constexpr int chunk = 64;
        const juce::Image::BitmapData& dest;
        Radial base;
        bool plain;
        juce::AffineTransform inverse;
        double dy = 0.0, lineM01 = 0.0, lineM11 = 0.0;
        juce::uint32* line = nullptr;
    };
};
}
