#pragma once

#include "ui/draw/DirectBlit.h"
#include "ui/draw/TightFill.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

// Graphics::fillPath with a solid colour on the software renderer, made
// without the renderer's edge table but to its pixels: the path's edge points
// are laid per row with the table's own arithmetic, each row's points put in
// order, their windings summed to levels, the clip applied and the row's
// coverage walked and blended as the table's iteration and the renderer's
// solid fill do it.
//
// The table sorts each row with a general sort; a stroke's outline gives rows
// of hundreds of points (a nearly flat edge lays one per pixel it crosses),
// which come in runs already in order (each edge crosses a row in one
// direction), so here they are merged run by run.
//
// It applies to an ARGB image under a clip of rectangles; anywhere else (a
// gradient, another renderer, a shaped clip) the Graphics fills the path itself.
namespace lm
{
namespace exactfill
{
    struct Item
    {
        int x, level;
    };

    struct Scratch
    {
        std::vector<Item> points;      // edge points in the order the path lays them
        std::vector<int> runs;         // row, first and end point of each run of points in one row
        std::vector<int> rowStart;     // where each row's points start once grouped
        std::vector<int> next;         // the next free place in each row while grouping
        std::vector<Item> rows, spare; // the points grouped by row, and room to merge them
        std::vector<int> sortRuns;
        std::vector<Item> clipped;     // a row with the clip applied
        std::vector<int> bandEdges;
        struct Band
        {
            int top, bottom;
            bool whole;                            // the clip covers the row from side to side
            std::vector<juce::Range<int>> spans;   // else the parts it covers, in order (pixels)
        };
        std::vector<Band> bands;
    };

    // 256 / k for the slopes k = 1 .. 256 a step of the table's edge walk is
    // cut by (made at compile time: reading it costs no check that it is made).
    inline constexpr std::array<juce::uint16, 257> stepSizeTable = []
    {
        std::array<juce::uint16, 257> t {};
        for (int k = 1; k <= 256; ++k)
            t[(size_t) k] = (juce::uint16) (256 / k);   // 1 .. 256
        return t;
    }();

    inline const std::array<juce::uint16, 257>& stepSizes() { return stepSizeTable; }

    // The area a table is made over, in 1/256 pixels: points are clamped to
    // its columns and segments cut to its rows.
    struct EdgeLimits
    {
        explicit EdgeLimits (juce::Rectangle<int> area) noexcept
            : left (256 * area.getX()), top (256 * area.getY()), right (256 * area.getRight()), height (256 * area.getHeight())
        {
        }

        int left, top, right, height;
    };

    // A flattened segment of the path as the table's constructor takes it:
    // its ends rounded to 1/256 rows (counted from the table's top) and cut to
    // the table's rows, its direction, its x and the step its points are laid
    // at. Each fill lays the points row by row in its own way.
    struct EdgeSegment
    {
        int y1, y2;          // the rows it covers, cut to the table's: y1 < y2
        int startY;          // its first end's row, before the cut
        int direction;       // -1 going down, 1 going up
        int stepSize;        // 256 / slope, at least 1
        double startX;       // x at startY (1/256 pixels)
        double multiplier;   // x per 1/256 row

        // Takes the segment `iter` is at (a PathFlatteningIterator, or
        // anything with its x1, y1, x2, y2); false where it covers none of the
        // table's rows (it lays no points).
        template <typename Segment>
        bool set (const Segment& iter, const EdgeLimits& limits) noexcept
        {
            y1 = juce::roundToInt (iter.y1 * 256.0f);
            y2 = juce::roundToInt (iter.y2 * 256.0f);
            if (y1 == y2)
                return false;
            y1 -= limits.top;
            y2 -= limits.top;
            startY = y1;
            direction = -1;
            if (y1 > y2)
            {
                std::swap (y1, y2);
                direction = 1;
            }
            if (y1 < 0)
                y1 = 0;
            if (y2 > limits.height)
                y2 = limits.height;
            if (y1 >= y2)
                return false;
            startX = 256.0f * iter.x1;
            multiplier = (iter.x2 - iter.x1) / (iter.y2 - iter.y1);
            const int slope = 1 + (int) std::abs (multiplier);
            stepSize = slope >= 1 && slope <= 256 ? (int) stepSizeTable[(size_t) slope] : 1;
            return true;
        }
    };

    inline Scratch& scratch()
    {
        static thread_local Scratch s;
        return s;
    }

    // Sorts a row's points by x. They come as runs each in order one way or
    // the other; ties keep no particular order (their windings are summed).
    inline void sortLongerRow (Item* items, int n, Scratch& s);

    // A short row's points put in order by x (ties in any order: their
    // windings are summed), in the caller's own loop rather than a call for
    // each of the many short rows.
#if defined(__GNUC__)
    __attribute__ ((always_inline))
#endif
    inline void insertionSort (Item* items, int n) noexcept
    {
        for (int i = 1; i < n; ++i)
        {
            const Item v = items[i];
            int j = i - 1;
            while (j >= 0 && items[j].x > v.x)
            {
                items[j + 1] = items[j];
                --j;
            }
            items[j + 1] = v;
        }
    }

    // Most rows of a thin shape hold two to four points: those are put in
    // order where the row is walked, without a call.
#if defined(__GNUC__)
    __attribute__ ((always_inline))
#endif
    inline void sortRow (Item* items, int n, Scratch& s)
    {
        if (n > 4)
            sortLongerRow (items, n, s);
        else
            insertionSort (items, n);
    }

    inline void sortLongerRow (Item* items, int n, Scratch& s)
    {
        if (n <= 20)
        {
            insertionSort (items, n);
            return;
        }
        auto& runs = s.sortRuns;
        runs.clear();
        runs.push_back (0);
        for (int i = 0; i < n;)
        {
            int j = i + 1;
            if (j < n && items[j].x < items[i].x)
            {
                while (j < n && items[j].x < items[j - 1].x)
                    ++j;
                std::reverse (items + i, items + j);
            }
            else
            {
                while (j < n && items[j].x >= items[j - 1].x)
                    ++j;
            }
            runs.push_back (j);
            i = j;
        }
        if (runs.size() == 2)
            return;
        if ((int) s.spare.size() < n)
            s.spare.resize ((size_t) n);
        Item* from = items;
        Item* to = s.spare.data();
        while (runs.size() > 2)
        {
            size_t out = 1;
            size_t r = 0;
            for (; r + 2 < runs.size(); r += 2)
            {
                const int a0 = runs[r], a1 = runs[r + 1], b1 = runs[r + 2];
                std::merge (from + a0, from + a1, from + a1, from + b1, to + a0,
                            [] (const Item& p, const Item& q) { return p.x < q.x; });
                runs[out++] = b1;
            }
            if (r + 1 < runs.size())
            {
                std::copy (from + runs[r], from + runs[r + 1], to + runs[r]);
                runs[out++] = runs[r + 1];
            }
            runs.resize (out);
            std::swap (from, to);
        }
        if (from != items)
            std::copy (from, from + n, items);
    }

    // A summed winding level as the table's coverage: non-zero winding
    // saturates at 255, even-odd folds back every 256.
    inline int coverageOf (int level, bool nonZero) noexcept
    {
        int corrected = std::abs (level);
        if (corrected / 256)
        {
            if (nonZero)
                corrected = 255;
            else
            {
                corrected &= 511;
                if (corrected / 256)
                    corrected = 511 - corrected;
            }
        }
        return corrected;
    }

    // Sums a sorted row's windings to levels as the table does (points at one
    // x joined, levels held to 255, the last level 0); returns the new count.
    inline int sumLevels (Item* items, int n, bool nonZero) noexcept
    {
        if (n <= 0)
            return 0;
        int level = 0, out = 0;
        for (int i = 0; i < n;)
        {
            const int x = items[i].x;
            level += items[i].level;
            ++i;
            while (i < n && items[i].x == x)
                level += items[i++].level;
            const int corrected = coverageOf (level, nonZero);
            items[out++] = { x, corrected };
        }
        items[out - 1].level = 0;
        return out;
    }

    // The renderer's solid colour fill of a row, blending.
    struct RowFiller
    {
        juce::PixelARGB colour;
        juce::uint32* line = nullptr;

        juce::PixelARGB& at (int x) const noexcept { return *reinterpret_cast<juce::PixelARGB*> (line + x); }
        void pixel (int x, int alphaLevel) const noexcept { at (x).blend (colour, (juce::uint32) alphaLevel); }
        void pixelFull (int x) const noexcept { at (x).blend (colour); }
        void run (int x, int width, juce::PixelARGB c) const noexcept
        {
            if (c.getAlpha() >= 0xff)
                std::fill (line + x, line + x + width, c.getNativeARGB());
            else
                directblit::blendColourRow (line + x, c, width);
        }
        void span (int x, int width, int alphaLevel) const noexcept
        {
            auto c = colour;
            c.multiplyAlpha (alphaLevel);
            run (x, width, c);
        }

        // The calls EdgeTable::iterate makes of a filler (see LevelWalk).
        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept { pixel (x, alphaLevel); }
        void handleEdgeTablePixelFull (int x) const noexcept { pixelFull (x); }
        void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
        {
            if (alphaLevel >= 255)
                run (x, width, colour);
            else
                span (x, width, alphaLevel);
        }
    };

    // A row of levels walked as EdgeTable::iterate walks it: from the first
    // point, each level up to the next point, then the last pixel, handing
    // `Filler` (any of the renderer's edge table fillers: handleEdgeTablePixel,
    // handleEdgeTablePixelFull, handleEdgeTableLine) what the table hands it.
    // The table divides by 256; here x (1/256 pixels, at least the table's
    // left, which is in the image) and the levels (0 .. 255) are never
    // negative, so shifting gives the same.
    template <typename Filler>
    struct LevelWalk
    {
        const Filler& f;
        int x = 0, levelAccumulator = 0;

#if defined(__GNUC__)
        __attribute__ ((always_inline))
#endif
        inline void step (int level, int endX) noexcept
        {
            const int endOfRun = endX >> 8;
            if (endOfRun == (x >> 8))
            {
                levelAccumulator += (endX - x) * level;
            }
            else
            {
                levelAccumulator += (0x100 - (x & 0xff)) * level;
                levelAccumulator >>= 8;
                x >>= 8;
                if (levelAccumulator > 0)
                {
                    if (levelAccumulator >= 255)
                        f.handleEdgeTablePixelFull (x);
                    else
                        f.handleEdgeTablePixel (x, levelAccumulator);
                }
                if (level > 0)
                {
                    const int numPix = endOfRun - ++x;
                    if (numPix > 0)
                        f.handleEdgeTableLine (x, numPix, level);
                }
                levelAccumulator = (endX & 0xff) * level;
            }
            x = endX;
        }

        void finish() noexcept
        {
            levelAccumulator >>= 8;
            if (levelAccumulator > 0)
            {
                x >>= 8;
                if (levelAccumulator >= 255)
                    f.handleEdgeTablePixelFull (x);
                else
                    f.handleEdgeTablePixel (x, levelAccumulator);
            }
        }
    };

    // A row of levels (each point's x and the level from there on) walked.
    template <typename Filler>
    inline void walkRow (const Item* items, int numPoints, const Filler& f) noexcept
    {
        if (numPoints < 2)
            return;
        LevelWalk<Filler> walk { f, items[0].x };
        for (int i = 1; i < numPoints; ++i)
            walk.step (items[i - 1].level, items[i].x);
        walk.finish();
    }

    // A sorted row's windings summed to levels (as sumLevels sums them) and
    // walked as they come.
    template <typename Filler>
    inline void walkSummed (const Item* items, int n, bool nonZero, const Filler& f) noexcept
    {
        int level = 0, i = 0;
        auto next = [&] (int& x) -> int
        {
            x = items[i].x;
            level += items[i].level;
            ++i;
            while (i < n && items[i].x == x)
                level += items[i++].level;
            const int corrected = coverageOf (level, nonZero);
            return corrected;
        };
        int x = 0;
        int current = next (x);
        if (i >= n)
            return;   // one point: nothing to walk
        LevelWalk<Filler> walk { f, x };
        while (i < n)
        {
            const int following = next (x);
            walk.step (current, x);
            current = following;
        }
        walk.finish();
    }

    // RowFiller's pixels along a row gathered as the extra alpha each one's
    // blend takes (a partly covered pixel its level, a run below full its
    // level + 1 as multiplyAlpha scales the colour, anything full 256, a
    // pixel skipped 0: left as it is), then blended several at a time
    // (blendColourRowWeighted): a thin shape's rows are a few such pixels
    // each, blended one by one otherwise. A long run is blended straight, as
    // RowFiller blends it, and a long gap ends what is gathered.
    struct GatheringFiller
    {
        const RowFiller& row;
        juce::uint32* extra;                    // by pixel, each in both 16-bit halves
        mutable int start = 0, end = 0;         // the pixels gathered, not blended yet
        static constexpr int longRun = 16, longGap = 8;

        static constexpr juce::uint32 both (juce::uint32 e) noexcept { return e * 0x10001u; }

        // Pixel x is next (the walk goes left to right).
        void reach (int x) const noexcept
        {
            if (x == end)
                return;
            if (start == end || x - end > longGap)
            {
                flush();
                start = end = x;
            }
            else
            {
                std::fill (extra + end, extra + x, 0u);
                end = x;
            }
        }
        void flush() const noexcept
        {
            if (end > start)
                directblit::blendColourRowWeighted (row.line + start, row.colour, extra + start, end - start);
            start = end;
        }

        void handleEdgeTablePixel (int x, int alphaLevel) const noexcept
        {
            reach (x);
            extra[x] = both ((juce::uint32) alphaLevel);
            end = x + 1;
        }
        void handleEdgeTablePixelFull (int x) const noexcept
        {
            reach (x);
            extra[x] = both (256);
            end = x + 1;
        }
        void handleEdgeTableLine (int x, int width, int alphaLevel) const noexcept
        {
            if (width >= longRun)
            {
                flush();
                row.handleEdgeTableLine (x, width, alphaLevel);
                start = end = x + width;
                return;
            }
            reach (x);
            std::fill (extra + x, extra + x + width, both (alphaLevel >= 255 ? 256u : (juce::uint32) alphaLevel + 1));
            end = x + width;
        }
    };

    // Room for a row's gathered pixels, 0 to `last` (a fill of many rows
    // asks once, for its rightmost pixel).
    inline juce::uint32* gatheredExtras (int last)
    {
        static thread_local std::vector<juce::uint32> extras;
        if ((int) extras.size() <= last)
            extras.resize ((size_t) last + 1);
        return extras.data();
    }

    // walkSummed with RowFiller: the same pixels, gathered (into `extras`,
    // from gatheredExtras, reaching the row's last pixel) and blended as above.
    inline void walkSummed (const Item* items, int n, bool nonZero, const RowFiller& f, juce::uint32* extras)
    {
        if (n < 2)
            return;
        const GatheringFiller gathering { f, extras };
        walkSummed<GatheringFiller> (items, n, nonZero, gathering);
        gathering.flush();
    }

    inline void walkSummed (const Item* items, int n, bool nonZero, const RowFiller& f)
    {
        if (n >= 2)
            walkSummed (items, n, nonZero, f, gatheredExtras (items[n - 1].x >> 8));
    }

    // A row's levels times the clip's cover (spans of whole pixels), kept
    // only where the level changes, as the table's intersection leaves them.
    inline int clipRow (const Item* items, int n, const std::vector<juce::Range<int>>& spans, std::vector<Item>& out)
    {
        out.clear();
        int lastLevel = 0, level = 0;
        size_t s = 0;
        bool inside = false;
        int i = 0;
        // The clip's edges in order, as points where `inside` flips.
        auto nextEdge = [&] () -> long long
        {
            if (s >= 2 * spans.size())
                return LLONG_MAX;
            const auto& r = spans[s / 2];
            return 256LL * (s % 2 == 0 ? r.getStart() : r.getEnd());
        };
        while (i < n)
        {
            const long long e = nextEdge();
            const long long px = items[i].x;
            long long at;
            if (px <= e)
            {
                at = px;
                level = items[i].level;
                ++i;
                if (px == e)
                {
                    inside = ! inside;
                    ++s;
                }
            }
            else
            {
                at = e;
                inside = ! inside;
                ++s;
            }
            const int next = inside ? level : 0;
            if (next != lastLevel)
            {
                out.push_back ({ (int) at, next });
                lastLevel = next;
            }
        }
        return (int) out.size();
    }

    // The clip's rows in bands that it covers alike, and what it covers there.
    inline void makeBands (const juce::RectangleList<int>& clip, juce::Rectangle<int> bounds, int top, int bottom, Scratch& s)
    {
        s.bands.clear();
        auto& edges = s.bandEdges;
        edges.clear();
        edges.push_back (top);
        edges.push_back (bottom);
        for (const auto& r : clip)
        {
            if (r.getY() > top && r.getY() < bottom)
                edges.push_back (r.getY());
            if (r.getBottom() > top && r.getBottom() < bottom)
                edges.push_back (r.getBottom());
        }
        std::sort (edges.begin(), edges.end());
        edges.erase (std::unique (edges.begin(), edges.end()), edges.end());
        s.bands.resize (edges.size() - 1);
        for (size_t b = 0; b + 1 < edges.size(); ++b)
        {
            auto& band = s.bands[b];
            band.top = edges[b];
            band.bottom = edges[b + 1];
            band.spans.clear();
            for (const auto& r : clip)
                if (r.getY() <= band.top && r.getBottom() >= band.bottom)
                {
                    const auto x = r.getHorizontalRange().getIntersectionWith (bounds.getHorizontalRange());
                    if (! x.isEmpty())
                        band.spans.push_back (x);
                }
            std::sort (band.spans.begin(), band.spans.end(),
                       [] (juce::Range<int> a, juce::Range<int> c) { return a.getStart() < c.getStart(); });
            // Touching or overlapping spans join.
            size_t out = 0;
            for (size_t k = 0; k < band.spans.size(); ++k)
            {
                if (out > 0 && band.spans[k].getStart() <= band.spans[out - 1].getEnd())
                    band.spans[out - 1] = band.spans[out - 1].getUnionWith (band.spans[k]);
                else
                    band.spans[out++] = band.spans[k];
            }
            band.spans.resize (out);
            band.whole = out == 1 && band.spans[0] == bounds.getHorizontalRange();
        }
    }

    // The state's clip as a region of kind `Region` when a solid colour fill
    // onto an ARGB image can be laid straight into it; null otherwise (no
    // clip, another kind of clip, not a colour, not ARGB).
    template <typename Region>
    inline const Region* colourFillClip (const juce::RenderingHelpers::SoftwareRendererSavedState& state)
    {
        if (state.clip == nullptr || ! state.fillType.isColour() || state.image.getFormat() != juce::Image::ARGB)
            return nullptr;
        return dynamic_cast<const Region*> (state.clip.get());
    }

    inline void walkLaidOnRectangles (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::RectangleList<int>& clip,
                                      juce::Rectangle<int> bounds, Scratch& s, int firstRow, int lastRow, bool nonZero);

    // Fills `path` on the software renderer's state as its fillPath does;
    // false (drawing nothing) where this does not apply: no clip of
    // rectangles, not a colour, not an ARGB image.
    inline bool fillOnRenderer (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::Path& path)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        const auto* rectangles = colourFillClip<State::RectangleListRegionType> (state);
        if (rectangles == nullptr)
            return false;
        if (path.isEmpty())
            return true;
        const auto transform = state.transform.getTransformWith ({});
        // The table is made over the clip's bounds, but rows the path does not
        // reach stay empty there: the rows from a pixel above the path to a pixel
        // below it hold all it fills. The columns stay the clip's (an edge that
        // overshoots them is clamped to them).
        const auto bounds = tightTableArea (rectangles->clip.getBounds(), path, transform);
        if (bounds.isEmpty())
            return true;

        auto& s = scratch();
        // The edge points, as EdgeTable's constructor lays them, and the runs of
        // them that fall in one row (a segment's steps go row by row).
        constexpr int scale = 256;
        const EdgeLimits limits (bounds);
        const int leftLimit = limits.left, rightLimit = limits.right;
        int firstRow = INT_MAX, lastRow = -1;
        int count = 0;
        s.runs.clear();
        s.rowStart.assign ((size_t) bounds.getHeight() + 1, 0);
        int* const rowCount = s.rowStart.data() + 1;
        juce::PathFlatteningIterator iter (path, transform);
        while (iter.next())
        {
            EdgeSegment segment;
            if (! segment.set (iter, limits))
                continue;
            auto [y1, y2, startY, direction, stepSize, startX, multiplier] = segment;
            firstRow = juce::jmin (firstRow, y1 / scale);
            lastRow = juce::jmax (lastRow, (y2 - 1) / scale);
            // Row by row: within a row every step is a whole step long but the last.
            while (y1 < y2)
            {
                const int row = y1 / scale, rowEnd = juce::jmin (y2, (row + 1) * scale), runStart = count;
                if ((size_t) count + 257 > s.points.size())
                    s.points.resize (s.points.size() * 2 + 512);
                Item* const points = s.points.data();
                const int level = direction * stepSize, half = stepSize >> 1;
                for (; y1 + stepSize <= rowEnd; y1 += stepSize)
                {
                    auto x = juce::roundToInt (startX + multiplier * ((y1 + half) - startY));
                    x = x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x);
                    points[count++] = { x, level };
                }
                if (y1 < rowEnd)
                {
                    const int step = rowEnd - y1;
                    auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
                    x = x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x);
                    points[count++] = { x, direction * step };
                    y1 = rowEnd;
                }
                s.runs.push_back (row);
                s.runs.push_back (runStart);
                s.runs.push_back (count);
                rowCount[row] += count - runStart;
            }
        }
        if (count == 0)
            return true;

        // Grouped by row, each row's points in the order they were laid.
        for (int r = 0; r < bounds.getHeight(); ++r)
            s.rowStart[(size_t) r + 1] += s.rowStart[(size_t) r];
        if ((int) s.rows.size() < count)
            s.rows.resize ((size_t) count);
        s.next.assign (s.rowStart.begin(), s.rowStart.end() - 1);
        for (size_t k = 0; k < s.runs.size(); k += 3)
        {
            const int r = s.runs[k], from = s.runs[k + 1], to = s.runs[k + 2];
            std::copy (s.points.data() + from, s.points.data() + to, s.rows.data() + s.next[(size_t) r]);
            s.next[(size_t) r] += to - from;
        }

        walkLaidOnRectangles (state, rectangles->clip, bounds, s, firstRow, lastRow, path.isUsingNonZeroWinding());
        return true;
    }

    // The rows laid over `bounds` (the clip's columns; row r's points from
    // s.rowStart[r] to s.rowStart[r + 1], firstRow to lastRow reached) cut by
    // the clip of rectangles `clip` and blended with the state's colour.
    inline void walkLaidOnRectangles (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::RectangleList<int>& clip,
                                      juce::Rectangle<int> bounds, Scratch& s, int firstRow, int lastRow, bool nonZero)
    {
        const int numRows = lastRow - firstRow + 1;
        const int top = bounds.getY() + firstRow;
        makeBands (clip, bounds, top, top + numRows, s);
        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        RowFiller filler { state.fillType.colour.getPixelARGB() };
        size_t band = 0;
        for (int r = 0; r < numRows; ++r)
        {
            Item* items = s.rows.data() + s.rowStart[(size_t) (firstRow + r)];
            int n = s.rowStart[(size_t) (firstRow + r) + 1] - s.rowStart[(size_t) (firstRow + r)];
            if (n < 2)
                continue;
            sortRow (items, n, s);
            const int y = top + r;
            while (s.bands[band].bottom <= y)
                ++band;
            const auto& b = s.bands[band];
            filler.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            if (b.whole)
                walkSummed (items, n, nonZero, filler);
            else if (! b.spans.empty())
            {
                n = sumLevels (items, n, nonZero);
                const int m = clipRow (items, n, b.spans, s.clipped);
                walkRow (s.clipped.data(), m, filler);
            }
        }
    }
}

// Fills `path` as g.fillPath (path) does, with the same pixels (see above).
inline void fillPathExact (juce::Graphics& g, const juce::Path& path)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr || ! exactfill::fillOnRenderer (*state, path))
        g.fillPath (path);
}

// Graphics::strokePath drawn through fillPathExact.
inline void strokePathExact (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    juce::Path stroke;
    type.createStrokedPath (stroke, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillPathExact (g, stroke);
}
}
