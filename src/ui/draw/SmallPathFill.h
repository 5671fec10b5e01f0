#pragma once

#include "ui/draw/DirectBlit.h"
#include "ui/draw/ExactPathFill.h"
#include "ui/draw/TightFill.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

// fillPathTight for the many small shapes a page fills each tick (faces,
// outlines, thin lines, discs): the same coverage table, laid point by point
// with the table's own arithmetic over the path's rows, but into a buffer
// kept from one fill to the next rather than one allocated (and often grown)
// per shape, each row's points put in order run by run (a segment's points
// in a row come in order) and the row walked and blended as it is summed.
//
// It applies to a colour on an ARGB image where the clip is rectangles that
// hold the rows and columns the table is made over (the renderer's clip then
// leaves the table as it is); anywhere else fillPathTight fills the path.
namespace lm
{
namespace exactfill
{
    // A coverage table's rows for the small-shape fills, kept from one fill to
    // the next: each row has room for `capacity` points (all rows made wider,
    // and laid out again, when one needs more).
    struct RowTable
    {
        std::vector<Item> items;
        std::vector<int> counts;
        int capacity = 16, numRows = 0;

        void reset (int rows)
        {
            numRows = rows;
            counts.assign ((size_t) rows, 0);
            if (items.size() < (size_t) rows * (size_t) capacity)
                items.resize ((size_t) rows * (size_t) capacity);
        }
        Item* row (int r) noexcept { return items.data() + (size_t) r * (size_t) capacity; }
        int count (int r) const noexcept { return counts[(size_t) r]; }
        // Where row r's next `extra` points go (the rows made wider first if
        // they need to be), and then where they ended.
        Item* room (int r, int extra)
        {
            reserve (r, extra);
            return row (r) + counts[(size_t) r];
        }
        void used (int r, const Item* end) noexcept { counts[(size_t) r] = (int) (end - row (r)); }
        // Room for `extra` more points in row r, then each added with push.
        void reserve (int r, int extra)
        {
            if (counts[(size_t) r] + extra > capacity)
                grow (counts[(size_t) r] + extra);
        }
        void push (int r, Item item) noexcept { row (r)[counts[(size_t) r]++] = item; }
        void grow (int needed)
        {
            int wider = capacity * 2;
            while (wider < needed)
                wider *= 2;
            std::vector<Item> moved ((size_t) numRows * (size_t) wider);
            for (int r = 0; r < numRows; ++r)
                std::copy (row (r), row (r) + counts[(size_t) r], moved.data() + (size_t) r * (size_t) wider);
            items.swap (moved);
            capacity = wider;
        }
    };

    // The table's first `height` rows (row 0 at image row `top`) each put in
    // order by x and walked, their windings summed as they come.
    template <typename Filler>
    inline void walkRows (RowTable& rows, int height, int top, bool nonZero, Filler& filler)
    {
        auto& sortScratch = scratch();
        for (int r = 0; r < height; ++r)
        {
            const int n = rows.count (r);
            if (n < 2)
                continue;   // one point (or none) leaves nothing to walk
            auto* items = rows.row (r);
            if (n <= 12)
                insertionSort (items, n);
            else
                sortRow (items, n, sortScratch);
            filler.setEdgeTableYPos (top + r);
            walkSummed (items, n, nonZero, filler);
        }
    }
}

class SmallPathFill : public DirectBlit
{
public:
    using DirectBlit::DirectBlit;

    // Fills `path` (user space of the Graphics) with the Graphics' colour, as
    // g.fillPath (path) would; false (drawing nothing) where it does not apply.
    bool fillColourPath (const juce::Path& path)
    {
        return fillColourTable (path, scratch(), [] (exactfill::RowTable& s, const juce::Path& p, const juce::AffineTransform& transform,
                                                     const exactfill::EdgeLimits& limits)
        {
            constexpr int scale = 256;
            const int leftLimit = limits.left, rightLimit = limits.right;
            juce::PathFlatteningIterator iter (p, transform);
            while (iter.next())
            {
                exactfill::EdgeSegment segment;
                if (! segment.set (iter, limits))
                    continue;
                auto [y1, y2, startY, direction, stepSize, startX, multiplier] = segment;
                // Row by row: within a row every step is a whole step long but the last.
                const int level = direction * stepSize, half = stepSize >> 1;
                while (y1 < y2)
                {
                    const int row = y1 / scale, rowEnd = juce::jmin (y2, (row + 1) * scale);
                    auto* out = s.room (row, (rowEnd - y1 + stepSize - 1) / stepSize);
                    for (; y1 + stepSize <= rowEnd; y1 += stepSize)
                    {
                        auto x = juce::roundToInt (startX + multiplier * ((y1 + half) - startY));
                        *out++ = { x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x), level };
                    }
                    if (y1 < rowEnd)
                    {
                        const int step = rowEnd - y1;
                        auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
                        *out++ = { x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x), direction * step };
                        y1 = rowEnd;
                    }
                    s.used (row, out);
                }
            }
            return true;
        });
    }

protected:
    // Fills `path` with the Graphics' colour through a table in `rows`:
    // where the fill applies, `lay (rows, path, transform, limits)` lays the
    // path's points into the rows (reset to the table's height), which are
    // then put in order and walked. False (drawing nothing) where the fill
    // does not apply, or where `lay` returns false (having laid nothing).
    template <typename Lay>
    bool fillColourTable (const juce::Path& path, exactfill::RowTable& rows, Lay&& lay)
    {
        if (state == nullptr || clipRectangles == nullptr || ! state->fillType.isColour())
            return false;
        if (path.isEmpty())
            return true;
        const auto transform = state->transform.getTransformWith ({});
        const auto area = tightTableArea (clipRectangles->getBounds(), path, transform);
        if (area.isEmpty())
            return true;
        if (! clipRectangles->containsRectangle (area))
            return false;

        rows.reset (area.getHeight());
        const exactfill::EdgeLimits limits (area);
        if (! lay (rows, path, transform, limits))
            return false;

        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        SolidFiller filler { *destData, state->fillType.colour.getPixelARGB() };
        exactfill::walkRows (rows, area.getHeight(), area.getY(), path.isUsingNonZeroWinding(), filler);
        return true;
    }

private:
    static exactfill::RowTable& scratch()
    {
        static thread_local exactfill::RowTable rows;
        return rows;
    }
};

// Fills `path` as g.fillPath (path) does, with the same pixels: through
// SmallPathFill where it applies, else through fillPathTight.
inline void fillPathSmall (juce::Graphics& g, const juce::Path& path)
{
    SmallPathFill fill (g);
    if (! fill.fillColourPath (path))
        fillPathTight (g, path);
}
}
