#pragma once

#include "ui/draw/ExactPathFill.h"
#include "ui/draw/TightFill.h"

#include <juce_graphics/juce_graphics.h>

#include <climits>
#include <vector>

// A solid path fill with the software renderer's own pixels, made without
// its coverage table, under a clip of one rectangle or a shaped clip (the
// ones the pages draw under). The path's edge points are laid with the
// table's arithmetic and laid straight into their rows (counted first); each row is
// put in order by merging the runs its edges lay (the table sorts every row
// from scratch, and a stroke's rows, of many points, spend most of the
// table's time there), its windings summed to levels, cut by the clip's own
// coverage row as the table's intersection cuts it (levels multiplied, kept
// only where they change; a row lying in one fully covered span of the clip
// merely trimmed), and walked and blended as the renderer's solid fill does.
// Under one rectangle the table, made over the clip's columns and the path's
// rows, is not cut at all.
//
// The clip's rows are read straight from its table: the table keeps them
// private and offers no reading of them, so its two members are reached by
// name through an explicit instantiation (which the language exempts from
// access checks).
namespace lm
{
namespace exactfill
{
    namespace tableaccess
    {
        template <typename Tag, typename Tag::type member>
        struct Grant
        {
            friend typename Tag::type memberOf (Tag) noexcept { return member; }
        };
        struct Lines
        {
            using type = juce::HeapBlock<int> juce::EdgeTable::*;
            friend type memberOf (Lines) noexcept;
        };
        struct Stride
        {
            using type = int juce::EdgeTable::*;
            friend type memberOf (Stride) noexcept;
        };
        template struct Grant<Lines, &juce::EdgeTable::table>;
        template struct Grant<Stride, &juce::EdgeTable::lineStrideElements>;
    }

    // Row `row` (counted from the table's top) of a coverage table: its
    // number of points, then each point's x (1/256 pixels) and the level
    // from there on.
    inline const int* tableLine (const juce::EdgeTable& table, int row) noexcept
    {
        const auto& lines = table.*memberOf (tableaccess::Lines {});
        return lines.get() + (size_t) row * (size_t) (table.*memberOf (tableaccess::Stride {}));
    }

    namespace tableaccess
    {
        struct PathData
        {
            using type = juce::Array<float> juce::Path::*;
            friend type memberOf (PathData) noexcept;
        };
        template struct Grant<PathData, &juce::Path::data>;
    }

    // A line of a path as PathFlatteningIterator hands it on.
    struct PathLine
    {
        float x1, y1, x2, y2;
    };

    // For a path of straight lines only (a stroke's outline, say), calls
    // `fn` with each line PathFlatteningIterator would give, in its order,
    // the points transformed as it transforms them, and returns true; for a
    // path with curves returns false, calling nothing. It reads the path's
    // elements straight from its storage (kept private, reached as the
    // table's rows are above), where the iterator also weighs every element
    // as a possible curve. The path's element markers are its own constants.
    template <typename Fn>
    inline bool forEachLine (const juce::Path& path, const juce::AffineTransform& transform, Fn&& fn)
    {
        constexpr float lineMarker = 100001.0f, moveMarker = 100002.0f, closeMarker = 100005.0f;
        const auto& data = path.*memberOf (tableaccess::PathData {});
        const float* const begin = data.begin();
        const float* const end = data.end();
        for (const float* p = begin; p < end;)
        {
            const float type = *p;
            if (type == lineMarker || type == moveMarker)
                p += 3;
            else if (type == closeMarker)
                ++p;
            else
                return false;
        }
        const bool identity = transform.isIdentity();
        float x2 = 0.0f, y2 = 0.0f, closeX = 0.0f, closeY = 0.0f;
        for (const float* p = begin; p < end;)
        {
            const float type = *p++;
            if (type == closeMarker)
            {
                if (x2 != closeX || y2 != closeY)
                {
                    fn (PathLine { x2, y2, closeX, closeY });
                    x2 = closeX;
                    y2 = closeY;
                }
                continue;
            }
            float x = p[0], y = p[1];
            p += 2;
            if (! identity)
                transform.transformPoint (x, y);
            if (type == moveMarker)
            {
                closeX = x2 = x;
                closeY = y2 = y;
            }
            else
            {
                fn (PathLine { x2, y2, x, y });
                x2 = x;
                y2 = y;
            }
        }
        return true;
    }

    // The segments layLines keeps between its two passes.
    inline std::vector<EdgeSegment>& laidSegments()
    {
        static thread_local std::vector<EdgeSegment> segments;
        return segments;
    }

    // The path's edge points over `bounds` (device pixels), laid as the
    // coverage table's constructor lays them and grouped by row into s.rows
    // (row r's points from s.rowStart[r] to s.rowStart[r + 1], in the order
    // laid); firstRow and lastRow are the first and last rows reached. False
    // where no point falls in `bounds`.
    inline bool layRows (const juce::Path& path, const juce::AffineTransform& transform, juce::Rectangle<int> bounds, Scratch& s,
                         int& firstRow, int& lastRow);

    // As layRows, for the lines `lines (lay)` hands to `lay` (each anything
    // with x1, y1, x2, y2, in device pixels, as PathFlatteningIterator hands
    // them on).
    //
    // Two passes: the first keeps each segment and counts its points per row
    // (a row's steps are all whole but the last, and every row after the
    // first starts on the row's top, so a row holds ceil (its height / step)
    // points: one a row for a steep segment), the second lays each point
    // straight into its row's place, in the order the table lays them.
    template <typename Lines>
    inline bool layLines (Lines&& lines, juce::Rectangle<int> bounds, Scratch& s, int& firstRow, int& lastRow)
    {
        constexpr int scale = 256;
        const EdgeLimits limits (bounds);
        const int leftLimit = limits.left, rightLimit = limits.right;
        firstRow = INT_MAX;
        lastRow = -1;
        auto& segments = laidSegments();
        segments.clear();
        s.rowStart.assign ((size_t) bounds.getHeight() + 1, 0);
        int* const rowCount = s.rowStart.data() + 1;
        // The rows between a segment's first and last each hold the same
        // count: added to all of them at once as a change at each end.
        s.next.assign ((size_t) bounds.getHeight() + 1, 0);
        int* const wholeRows = s.next.data();
        auto countSegment = [&] (const auto& iter)
        {
            EdgeSegment segment;
            if (! segment.set (iter, limits))
                return;
            segments.push_back (segment);
            const int y1 = segment.y1, y2 = segment.y2, stepSize = segment.stepSize;
            const int top = y1 / scale, bottom = (y2 - 1) / scale;
            firstRow = juce::jmin (firstRow, top);
            lastRow = juce::jmax (lastRow, bottom);
            if (top == bottom)
            {
                rowCount[top] += (y2 - y1 + stepSize - 1) / stepSize;
                return;
            }
            rowCount[top] += ((top + 1) * scale - y1 + stepSize - 1) / stepSize;
            const int whole = (scale + stepSize - 1) / stepSize;
            wholeRows[top + 1] += whole;
            wholeRows[bottom] -= whole;
            rowCount[bottom] += (y2 - bottom * scale + stepSize - 1) / stepSize;
        };
        lines (countSegment);
        if (segments.empty())
            return false;
        const int height = bounds.getHeight();
        for (int r = 0, whole = 0; r < height; ++r)
        {
            whole += wholeRows[r];
            s.rowStart[(size_t) r + 1] += s.rowStart[(size_t) r] + whole;
        }
        const int count = s.rowStart[(size_t) height];
        if ((int) s.rows.size() < count)
            s.rows.resize ((size_t) count);
        s.next.assign (s.rowStart.begin(), s.rowStart.end() - 1);
        Item* const grouped = s.rows.data();
        int* const next = s.next.data();
        for (const auto& segment : segments)
        {
            auto [y1, y2, startY, direction, stepSize, startX, multiplier] = segment;
            const int top = y1 / scale, bottom = (y2 - 1) / scale;
            if (stepSize == scale)
            {
                // One point a row, at the middle of the part of the row it covers.
                for (int row = top; row <= bottom; ++row)
                {
                    const int rowEnd = juce::jmin (y2, (row + 1) * scale), step = rowEnd - y1;
                    auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
                    x = x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x);
                    grouped[next[row]++] = { x, direction * step };
                    y1 = rowEnd;
                }
                continue;
            }
            const int level = direction * stepSize, half = stepSize >> 1;
            for (int row = top; row <= bottom; ++row)
            {
                const int rowEnd = juce::jmin (y2, (row + 1) * scale);
                Item* out = grouped + next[row];
                Item* const first = out;
                for (; y1 + stepSize <= rowEnd; y1 += stepSize)
                {
                    auto x = juce::roundToInt (startX + multiplier * ((y1 + half) - startY));
                    x = x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x);
                    *out++ = { x, level };
                }
                if (y1 < rowEnd)
                {
                    const int step = rowEnd - y1;
                    auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
                    x = x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x);
                    *out++ = { x, direction * step };
                    y1 = rowEnd;
                }
                next[row] += (int) (out - first);
            }
        }
        return true;
    }

    inline bool layRows (const juce::Path& path, const juce::AffineTransform& transform, juce::Rectangle<int> bounds, Scratch& s,
                         int& firstRow, int& lastRow)
    {
        return layLines ([&] (auto& laySegment)
        {
            if (! forEachLine (path, transform, laySegment))
            {
                juce::PathFlatteningIterator iter (path, transform);
                while (iter.next())
                    laySegment (iter);
            }
        }, bounds, s, firstRow, lastRow);
    }

    // A row of levels kept between x1 and x2 (1/256 pixels), as the table
    // trims a row to a clip row of one fully covered span; returns the new count.
    inline int trimRow (Item* items, int n, int x1, int x2) noexcept
    {
        int last = n - 1;
        if (x2 < items[last].x)
        {
            if (x2 <= items[0].x)
                return 0;
            while (x2 < items[last - 1].x)
            {
                --n;
                --last;
            }
            items[last] = { x2, 0 };
        }
        if (x1 > items[0].x)
        {
            while (items[last].x > x1)
                --last;
            if (last > 0)
            {
                n -= last;
                std::copy (items + last, items + last + n, items);
            }
            items[0].x = x1;
        }
        return n;
    }

    // A row of levels times a clip row (`other`: its count, then x and level
    // pairs) as the table's intersection makes it: the levels multiplied,
    // kept where they change, nothing from `right` on.
    inline int intersectRow (const Item* items, int n, const int* other, int right, std::vector<Item>& out)
    {
        out.clear();
        int srcNum1 = n, srcNum2 = other[0];
        if (srcNum1 == 0 || srcNum2 == 0)
            return 0;
        int k1 = 0;
        const int* src2 = other + 1;
        int x1 = items[0].x, x2 = *src2++;
        int level1 = 0, level2 = 0;
        int lastX = INT_MIN, lastLevel = 0;
        while (srcNum1 > 0 && srcNum2 > 0)
        {
            int nextX;
            if (x1 <= x2)
            {
                if (x1 == x2)
                {
                    level2 = *src2++;
                    x2 = *src2++;
                    --srcNum2;
                }
                nextX = x1;
                level1 = items[k1++].level;
                if (--srcNum1 > 0)
                    x1 = items[k1].x;
            }
            else
            {
                nextX = x2;
                level2 = *src2++;
                x2 = *src2++;
                --srcNum2;
            }
            if (nextX > lastX)
            {
                if (nextX >= right)
                    break;
                lastX = nextX;
                const int nextLevel = (level1 * (level2 + 1)) / 256;
                if (nextLevel != lastLevel)
                {
                    out.push_back ({ nextX, nextLevel });
                    lastLevel = nextLevel;
                }
            }
        }
        if (lastLevel > 0)
            out.push_back ({ right, 0 });
        return (int) out.size();
    }

    inline void walkLaidUnderTable (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::EdgeTable& clip,
                                    juce::Rectangle<int> bounds, Scratch& s, int firstRow, int lastRow, bool nonZero);
    inline void walkLaidInRectangle (juce::RenderingHelpers::SoftwareRendererSavedState& state, juce::Rectangle<int> bounds,
                                     Scratch& s, int firstRow, int lastRow, bool nonZero);

    // Fills `path` on the software renderer's state, under a shaped clip, as
    // its fillPath does; false (drawing nothing) where this does not apply:
    // a clip that is not a coverage table, not a colour, not an ARGB image.
    inline bool fillUnderTable (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::Path& path)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        const auto* region = colourFillClip<State::EdgeTableRegionType> (state);
        if (region == nullptr)
            return false;
        if (path.isEmpty())
            return true;
        const auto& clip = region->edgeTable;
        const auto clipBounds = clip.getMaximumBounds();
        const auto transform = state.transform.getTransformWith ({});
        // The rows from a pixel above the path to a pixel below it, the
        // clip's columns (see fillOnRenderer).
        const auto bounds = tightTableArea (clipBounds, path, transform);
        if (bounds.isEmpty())
            return true;
        auto& s = scratch();
        int firstRow = 0, lastRow = 0;
        if (layRows (path, transform, bounds, s, firstRow, lastRow))
            walkLaidUnderTable (state, clip, bounds, s, firstRow, lastRow, path.isUsingNonZeroWinding());
        return true;
    }

    // The rows layRows (or layLines) laid over `bounds` (the clip's columns)
    // cut by the shaped clip `clip` and blended with the state's colour.
    inline void walkLaidUnderTable (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::EdgeTable& clip,
                                    juce::Rectangle<int> bounds, Scratch& s, int firstRow, int lastRow, bool nonZero)
    {
        const auto clipBounds = clip.getMaximumBounds();
        const int right = 256 * bounds.getRight();
        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        RowFiller filler { state.fillType.colour.getPixelARGB() };
        for (int r = firstRow; r <= lastRow; ++r)
        {
            Item* items = s.rows.data() + s.rowStart[(size_t) r];
            int n = s.rowStart[(size_t) r + 1] - s.rowStart[(size_t) r];
            if (n < 2)
                continue;
            const int y = bounds.getY() + r;
            const int* other = tableLine (clip, y - clipBounds.getY());
            if (other[0] == 0)
                continue;
            sortRow (items, n, s);
            n = sumLevels (items, n, nonZero);
            filler.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            if (other[0] == 2 && other[2] >= 255)
                walkRow (items, trimRow (items, n, other[1], juce::jmin (right, other[3])), filler);
            else
                walkRow (s.clipped.data(), intersectRow (items, n, other, right, s.clipped), filler);
        }
    }

    // Fills `path` on the software renderer's state under a clip of one
    // rectangle, as its fillPath does: the table is made over the clip's
    // columns and the path's rows, so the clip cuts nothing from it (the
    // renderer excludes only what lies outside the rectangle). False
    // (drawing nothing) where this does not apply.
    inline bool fillInRectangle (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::Path& path)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        const auto* region = colourFillClip<State::RectangleListRegionType> (state);
        if (region == nullptr || region->clip.getNumRectangles() != 1)
            return false;
        if (path.isEmpty())
            return true;
        const auto transform = state.transform.getTransformWith ({});
        const auto bounds = tightTableArea (region->clip.getRectangle (0), path, transform);
        if (bounds.isEmpty())
            return true;
        auto& s = scratch();
        int firstRow = 0, lastRow = 0;
        if (layRows (path, transform, bounds, s, firstRow, lastRow))
            walkLaidInRectangle (state, bounds, s, firstRow, lastRow, path.isUsingNonZeroWinding());
        return true;
    }

    // The rows layRows (or layLines) laid over `bounds` (inside the clip's
    // one rectangle) blended with the state's colour, each row's windings
    // summed as it is walked.
    inline void walkLaidInRectangle (juce::RenderingHelpers::SoftwareRendererSavedState& state, juce::Rectangle<int> bounds,
                                     Scratch& s, int firstRow, int lastRow, bool nonZero)
    {
        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        RowFiller filler { state.fillType.colour.getPixelARGB() };
        auto* const extras = gatheredExtras (bounds.getRight());
        for (int r = firstRow; r <= lastRow; ++r)
        {
            Item* items = s.rows.data() + s.rowStart[(size_t) r];
            const int n = s.rowStart[(size_t) r + 1] - s.rowStart[(size_t) r];
            if (n < 2)
                continue;
            sortRow (items, n, s);
            filler.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (bounds.getY() + r));
            walkSummed (items, n, nonZero, filler, extras);
        }
    }
}

// Fills `path` as g.fillPath (path) does, with the same pixels: as above
// under one rectangle or a shaped clip, as ExactPathFill.h fills it under a
// clip of several rectangles, else (a gradient, another renderer) through
// fillPathTight.
inline void fillPathExactOrTight (juce::Graphics& g, const juce::Path& path)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state != nullptr
        && (exactfill::fillInRectangle (*state, path) || exactfill::fillUnderTable (*state, path) || exactfill::fillOnRenderer (*state, path)))
        return;
    fillPathTight (g, path);
}

// The TightFill.h shapes drawn through fillPathExactOrTight.
// The outline is made in a path kept by the thread (the stroker clears it
// first), so its storage is not allocated and grown again for every stroke.
inline void strokePathExactOrTight (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    static thread_local juce::Path stroke;
    type.createStrokedPath (stroke, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillPathExactOrTight (g, stroke);
}

inline void drawLineExactOrTight (juce::Graphics& g, juce::Line<float> line, float thickness)
{
    juce::Path p;
    p.addLineSegment (line, thickness);
    fillPathExactOrTight (g, p);
}

inline void fillRoundedRectangleExactOrTight (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize)
{
    juce::Path p;
    p.addRoundedRectangle (r, cornerSize);
    fillPathExactOrTight (g, p);
}

inline void drawRoundedRectangleExactOrTight (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float lineThickness)
{
    juce::Path p;
    p.addRoundedRectangle (r, cornerSize);
    strokePathExactOrTight (g, p, juce::PathStrokeType (lineThickness));
}

// Graphics::drawEllipse as drawEllipseTight draws it.
inline void drawEllipseExactOrTight (juce::Graphics& g, juce::Rectangle<float> area, float lineThickness)
{
    juce::Path p;
    if (area.getWidth() == area.getHeight())
    {
        p.addEllipse (area.expanded (lineThickness * 0.5f));
        p.addEllipse (area.reduced (lineThickness * 0.5f));
        p.setUsingNonZeroWinding (false);
        fillPathExactOrTight (g, p);
    }
    else
    {
        p.addEllipse (area);
        strokePathExactOrTight (g, p, juce::PathStrokeType (lineThickness));
    }
}

inline void fillEllipseExactOrTight (juce::Graphics& g, juce::Rectangle<float> area)
{
    juce::Path p;
    p.addEllipse (area);
    fillPathExactOrTight (g, p);
}
}
