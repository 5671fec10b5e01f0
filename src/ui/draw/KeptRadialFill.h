#pragma once

#include "ui/draw/DirectFill.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

// A path filled with a radial gradient whose shape and geometry stay put from
// one paint to the next while its colours change (a body that glows as a pulse
// passes it). The renderer works out, for every pixel, its place in the
// gradient's colour table (a distance, a root and a rounding) and the path's
// coverage; both depend only on the shape, the gradient's centre and radius,
// the transform and the table's length, so they are kept, and each paint
// fills the same pixels from that paint's colour table.
namespace lm
{
class KeptRadialFill : public DirectFill
{
public:
    using DirectFill::DirectFill;

    // What a fill keeps between paints (one per shape).
    struct Memory
    {
        juce::Path path;
        juce::AffineTransform transform, gradientTransform;
        juce::Point<float> point1, point2;
        juce::Rectangle<int> area;
        int entries = 0;
        bool identity = false;
        std::optional<juce::EdgeTable> table;   // the path's coverage over `area`, unclipped
        std::vector<juce::uint16> index;        // each covered pixel's colour table entry, rows of the table's bounds
    };

    // Fills `path` with the Graphics' radial gradient, as fillRadialPath (path)
    // (and g.fillPath) would, from what `memory` keeps of it where the path,
    // the transform, the gradient's geometry and the clip's bounds are those it
    // was kept for. Returns false (drawing nothing) where fillRadialPath would.
    bool fillRadialPathKept (const juce::Path& path, Memory& memory)
    {
        if (state == nullptr || (! clipEmpty && ! (state->fillType.isGradient() && state->fillType.gradient->isRadial)))
            return false;
        if (clipEmpty || path.isEmpty())
            return true;
        const auto transform = state->transform.getTransformWith ({});
        const auto area = tightTableArea (state->clip->getClipBounds(), path, transform);
        if (area.isEmpty())
            return true;
        PreparedGradient p (*state);
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        if (! memory.table || memory.area != area || memory.transform != transform || memory.gradientTransform != p.transform
            || memory.point1 != p.gradient.point1 || memory.point2 != p.gradient.point2 || memory.entries != p.entries
            || memory.identity != p.identity || memory.path != path)
            keep (memory, path, transform, area, p);

        KeptFiller filler { *destData, p.lookup, memory.index.data(), memory.table->getMaximumBounds() };
        if (clipRectangles != nullptr && clipRectangles->containsRectangle (memory.table->getMaximumBounds()))
        {
            memory.table->iterate (filler);
            return true;
        }
        juce::EdgeTable clipped (*memory.table);
        if (clipToRegion (clipped))
            clipped.iterate (filler);
        return true;
    }

private:
    void keep (Memory& m, const juce::Path& path, const juce::AffineTransform& transform, juce::Rectangle<int> area,
               const PreparedGradient& p)
    {
        m.path = path;
        m.transform = transform;
        m.gradientTransform = p.transform;
        m.point1 = p.gradient.point1;
        m.point2 = p.gradient.point2;
        m.entries = p.entries;
        m.identity = p.identity;
        m.area = area;
        m.table.emplace (area, path, transform);
        const auto bounds = m.table->getMaximumBounds();
        m.index.assign ((size_t) bounds.getWidth() * (size_t) bounds.getHeight(), 0);
        // The renderer's entries, worked out as the radial fill works them out
        // for the pixels the table covers.
        IndexRecorder recorder { RadialFiller (*destData, p.gradient, p.transform, p.identity, p.lookup, p.entries - 1),
                                 m.index.data(), bounds };
        m.table->iterate (recorder);
    }

    struct IndexRecorder
    {
        RadialFiller radial;
        juce::uint16* index;
        juce::Rectangle<int> bounds;
        juce::uint16* row = nullptr;

        void setEdgeTableYPos (int y) noexcept
        {
            radial.setEdgeTableYPos (y);
            row = index + (size_t) (y - bounds.getY()) * (size_t) bounds.getWidth() - bounds.getX();
        }
        void handleEdgeTablePixel (int x, int) noexcept { row[x] = (juce::uint16) radial.scalarIndex (x); }
        void handleEdgeTablePixelFull (int x) noexcept { row[x] = (juce::uint16) radial.scalarIndex (x); }
        void handleEdgeTableLine (int x, int width, int) noexcept
        {
            int entries[RadialFiller::chunk];
            for (int done = 0; done < width; done += RadialFiller::chunk)
            {
                const int n = juce::jmin ((int) RadialFiller::chunk, width - done);
                radial.indices (x + done, n, entries);
                for (int i = 0; i < n; ++i)
                    row[x + done + i] = (juce::uint16) entries[i];
            }
        }
        void handleEdgeTableLineFull (int x, int width) noexcept { handleEdgeTableLine (x, width, 0xff); }
    };

    // RadialFiller's blends, each pixel's colour looked up from its kept entry.
    struct KeptFiller
    {
        const juce::Image::BitmapData& dest;
        const juce::PixelARGB* lookup;
        const juce::uint16* index;
        juce::Rectangle<int> bounds;
        juce::uint32* line = nullptr;
        const juce::uint16* row = nullptr;

        void setEdgeTableYPos (int y) noexcept
        {
            line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            row = index + (size_t) (y - bounds.getY()) * (size_t) bounds.getWidth() - bounds.getX();
        }
        juce::PixelARGB& at (int x) const noexcept { return *reinterpret_cast<juce::PixelARGB*> (line + x); }
        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept { at (x).blend (lookup[row[x]], (juce::uint32) alphaLevel); }
        void handleEdgeTablePixelFull (int x) const noexcept { at (x).blend (lookup[row[x]]); }
        void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
        {
            constexpr int chunk = 64;
            juce::uint32 colours[chunk];
            for (int done = 0; done < width; done += chunk)
            {
                const int n = juce::jmin (chunk, width - done);
                for (int i = 0; i < n; ++i)
                    colours[i] = lookup[row[x + done + i]].getNativeARGB();
                directblit::blendRowAtLevel (line + x + done, colours, n, alphaLevel);
            }
        }
        void handleEdgeTableLineFull (int x, int width) const noexcept { handleEdgeTableLine (x, width, 0xff); }
    };
};
}
