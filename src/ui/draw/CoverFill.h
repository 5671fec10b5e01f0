#pragma once

#include "ui/draw/ExactPathFill.h"

#include <juce_graphics/juce_graphics.h>

#include <climits>
#include <cstdlib>
#include <vector>

// fillPathExact's pixels without grouping the edge points by row or putting
// each row's points in order.
//
// A row's coverage is a step function of x: the running sum of the points'
// windings, each step held to 0..255 (its magnitude, 256 and more saturating
// at 255). A pixel gets the integral of that function over it / 256. Without
// the saturation the integral is linear in the points, so each point is
// added into the cell of the pixel it falls in (the area it covers to the
// pixel's right edge, and its winding for the pixels after) and one sweep
// across the row's cells gives every pixel, in any order of the points.
//
// The sweep knows the level entering each cell and the sums of its rising
// and falling windings, so it knows when the steps inside a cell cannot
// saturate; the other common case, one edge climbing to or falling from a
// whole row's 256 (every steep side of a shape), saturates only before the
// cell's first point or after its last, which the cell keeps too. A cell of
// any other kind (both sides of a thin shape crossing it near a whole row,
// overlapping joins) is integrated from the row's points put in order, as
// the walk does it. Even-odd fills, rows the clip covers in part and rows
// whose windings do not cancel are left to the walk; a path reaching over
// more cells than the grid keeps is left to the exact fill.
namespace lm
{
namespace coverfill
{
    struct Cell
    {
        int area = 0;     // sum of winding × (256 - x within the pixel)
        int winding = 0;  // sum of the windings
        int weight = 0;   // sum of their magnitudes (0: no point in the pixel)
        juce::uint8 last = 0;          // largest x within the pixel
        juce::uint8 firstFromEnd = 0;  // 255 - smallest x within the pixel
    };

    // The cells of the rows the path reaches, a bit for each that holds a
    // point (the sweep goes from one to the next), and each row's runs of
    // points (for the rows put in order); cells and bits all clear between fills.
    struct Grid
    {
        std::vector<Cell> cells;
        std::vector<juce::uint64> occupied;
        std::vector<int> rowTotal, firstRun, nextRun;
        std::vector<exactfill::Item> row;
    };

    constexpr int maxCells = 1 << 16;   // 1 MB of cells

    inline Grid& grid()
    {
        static thread_local Grid g;
        return g;
    }

    inline int countTrailingZeros (juce::uint64 bits) noexcept
    {
        return __builtin_ctzll (bits);
    }

    // The integral over the pixel of the held levels, in level × 1/256 pixel,
    // from the sums in its cell and the level entering it; false where the
    // cell's sums cannot tell.
    inline bool integralOf (const Cell& c, int before, int& value) noexcept
    {
        const int after = before + c.winding;
        const int raw = 256 * before + c.area;
        const int rising = (c.weight + c.winding) / 2, falling = (c.winding - c.weight) / 2;
        if (before + falling >= 0 && before + rising <= 255)
        {
            value = raw;
            return true;
        }
        if (before + rising <= 0 && before + falling >= -255)
        {
            value = -raw;
            return true;
        }
        if (before + falling >= 256 || before + rising <= -256)
        {
            value = 255 * 256;
            return true;
        }
        if (c.weight != std::abs (c.winding))
            return false;
        // One way only: 256 is reached at the last point or left at the first.
        const int last = c.last, first = 255 - c.firstFromEnd;
        if (c.winding > 0)
        {
            if (before >= 0 && after == 256)
                value = raw - (256 - last);
            else if (before == -256 && after <= 0)
                value = -raw - first;
            else
                return false;
        }
        else
        {
            if (before == 256 && after >= 0)
                value = raw - first;
            else if (before <= 0 && after == -256)
                value = -raw - (256 - last);
            else
                return false;
        }
        return true;
    }

    // The same integral from the row's points in order, starting at `k` (moved
    // on past the pixel's points), as the walk sums it.
    inline int integralInOrder (const exactfill::Item* items, int n, int& k, int pixel, int before) noexcept
    {
        while (k < n && (items[k].x >> 8) < pixel)
            ++k;
        int level = before, at = 0, value = 0;
        while (k < n && (items[k].x >> 8) == pixel)
        {
            const int x = items[k].x;
            value += ((x & 255) - at) * exactfill::coverageOf (level, true);
            at = x & 255;
            while (k < n && items[k].x == x)
                level += items[k++].level;
        }
        return value + (256 - at) * exactfill::coverageOf (level, true);
    }

    // Fills `path` on the software renderer's state with fillPathExact's
    // pixels; false (drawing nothing) where that does not apply (see there).
    // The edge points are laid as the exact fill lays them, straight into the
    // cells of their rows; rows the clip covers in part, rows whose windings
    // do not cancel and cells the sums cannot tell take the points in order.
    inline bool fillOnRenderer (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::Path& path)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        const State::RectangleListRegionType* rectangles = nullptr;
        if (state.clip != nullptr)
            rectangles = dynamic_cast<const State::RectangleListRegionType*> (state.clip.get());
        if (rectangles == nullptr || ! state.fillType.isColour() || state.image.getFormat() != juce::Image::ARGB)
            return false;
        if (path.isEmpty())
            return true;
        const auto transform = state.transform.getTransformWith ({});
        const auto bounds = tightTableArea (rectangles->clip.getBounds(), path, transform);
        if (bounds.isEmpty())
            return true;
        const int width = bounds.getWidth(), height = bounds.getHeight(), words = width / 64 + 1;
        if (! path.isUsingNonZeroWinding() || (long long) width * height > maxCells)
            return exactfill::fillOnRenderer (state, path);

        auto& s = exactfill::scratch();
        auto& gr = grid();
        if (gr.cells.size() < (size_t) width * (size_t) height)
            gr.cells.resize ((size_t) width * (size_t) height);
        if (gr.occupied.size() < (size_t) words * (size_t) height)
            gr.occupied.resize ((size_t) words * (size_t) height);
        gr.rowTotal.assign ((size_t) height, 0);
        gr.firstRun.assign ((size_t) height, -1);
        gr.nextRun.clear();
        s.runs.clear();

        constexpr int scale = 256;
        const exactfill::EdgeLimits limits (bounds);
        const int leftLimit = limits.left, rightLimit = limits.right;
        int firstRow = INT_MAX, lastRow = -1;
        int count = 0;
        juce::PathFlatteningIterator iter (path, transform);
        while (iter.next())
        {
            exactfill::EdgeSegment segment;
            if (! segment.set (iter, limits))
                continue;
            auto [y1, y2, startY, direction, stepSize, startX, multiplier] = segment;
            firstRow = juce::jmin (firstRow, y1 / scale);
            lastRow = juce::jmax (lastRow, (y2 - 1) / scale);
            while (y1 < y2)
            {
                const int row = y1 / scale, rowEnd = juce::jmin (y2, (row + 1) * scale), runStart = count;
                if ((size_t) count + 257 > s.points.size())
                    s.points.resize (s.points.size() * 2 + 512);
                exactfill::Item* const points = s.points.data();
                Cell* const cells = gr.cells.data() + (size_t) row * (size_t) width;
                juce::uint64* const bits = gr.occupied.data() + (size_t) row * (size_t) words;
                gr.rowTotal[(size_t) row] += direction * (rowEnd - y1);
                auto lay = [&] (int x, int w)
                {
                    x = x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x);
                    points[count++] = { x, w };
                    const int within = x & 255, q = (x >> 8) - bounds.getX();
                    Cell& c = cells[q];
                    c.area += w * (256 - within);
                    c.winding += w;
                    c.weight += std::abs (w);
                    c.last = (juce::uint8) juce::jmax ((int) c.last, within);
                    c.firstFromEnd = (juce::uint8) juce::jmax ((int) c.firstFromEnd, 255 - within);
                    bits[q >> 6] |= juce::uint64 (1) << (q & 63);
                };
                const int level = direction * stepSize, half = stepSize >> 1;
                for (; y1 + stepSize <= rowEnd; y1 += stepSize)
                    lay (juce::roundToInt (startX + multiplier * ((y1 + half) - startY)), level);
                if (y1 < rowEnd)
                {
                    const int step = rowEnd - y1;
                    lay (juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY)), direction * step);
                    y1 = rowEnd;
                }
                s.runs.push_back (runStart);
                s.runs.push_back (count);
                gr.nextRun.push_back (gr.firstRun[(size_t) row]);
                gr.firstRun[(size_t) row] = (int) gr.nextRun.size() - 1;
            }
        }
        if (count == 0)
            return true;

        const int numRows = lastRow - firstRow + 1, top = bounds.getY() + firstRow;
        exactfill::makeBands (rectangles->clip, bounds, top, top + numRows, s);
        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        exactfill::RowFiller f { state.fillType.colour.getPixelARGB() };
        size_t band = 0;
        for (int r = firstRow; r <= lastRow; ++r)
        {
            Cell* const cell = gr.cells.data() + (size_t) r * (size_t) width;
            juce::uint64* const bits = gr.occupied.data() + (size_t) r * (size_t) words;
            const int y = bounds.getY() + r;
            while (s.bands[band].bottom <= y)
                ++band;
            const auto& b = s.bands[band];
            f.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            // The row's points gathered from its runs (in no particular order).
            int n = -1;
            auto gather = [&]
            {
                n = 0;
                for (int k = gr.firstRun[(size_t) r]; k >= 0; k = gr.nextRun[(size_t) k])
                    n += s.runs[(size_t) (2 * k + 1)] - s.runs[(size_t) (2 * k)];
                if ((int) gr.row.size() < n)
                    gr.row.resize ((size_t) n);
                int at = 0;
                for (int k = gr.firstRun[(size_t) r]; k >= 0; k = gr.nextRun[(size_t) k])
                    for (int i = s.runs[(size_t) (2 * k)]; i < s.runs[(size_t) (2 * k + 1)]; ++i)
                        gr.row[(size_t) at++] = s.points[(size_t) i];
                exactfill::sortRow (gr.row.data(), n, s);
            };
            if (! b.whole || gr.rowTotal[(size_t) r] != 0)
            {
                for (int w = 0; w < words; ++w)
                {
                    for (auto word = bits[w]; word != 0; word &= word - 1)
                        cell[64 * w + countTrailingZeros (word)] = {};
                    bits[w] = 0;
                }
                if (gr.firstRun[(size_t) r] < 0 || b.spans.empty())
                    continue;
                gather();
                if (n < 2)
                    continue;
                if (b.whole)
                    exactfill::walkSummed (gr.row.data(), n, true, f);
                else
                {
                    n = exactfill::sumLevels (gr.row.data(), n, true);
                    const int m = exactfill::clipRow (gr.row.data(), n, b.spans, s.clipped);
                    exactfill::walkRow (s.clipped.data(), m, f);
                }
                continue;
            }

            int level = 0, k = 0, next = INT_MIN;
            for (int w = 0; w < words; ++w)
            {
                for (auto word = bits[w]; word != 0; word &= word - 1)
                {
                    const int q = 64 * w + countTrailingZeros (word), p = bounds.getX() + q;
                    if (p > next && next != INT_MIN)
                    {
                        // Pixels with no point: one level across them.
                        const int cover = exactfill::coverageOf (level, true);
                        if (cover >= 255)
                            f.run (next, p - next, f.colour);
                        else if (cover > 0)
                            f.span (next, p - next, cover);
                    }
                    Cell& c = cell[q];
                    int value;
                    if (! integralOf (c, level, value))
                    {
                        if (n < 0)
                            gather();
                        value = integralInOrder (gr.row.data(), n, k, p, level);
                    }
                    const int alpha = value / 256;
                    if (alpha >= 255)
                        f.pixelFull (p);
                    else if (alpha > 0)
                        f.pixel (p, alpha);
                    level += c.winding;
                    c = {};
                    next = p + 1;
                }
                bits[w] = 0;
            }
        }
        return true;
    }
}

// Fills `path` with fillPathExact's pixels (see above).
inline void fillPathCovered (juce::Graphics& g, const juce::Path& path)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr || ! coverfill::fillOnRenderer (*state, path))
        g.fillPath (path);
}

// Graphics::strokePath drawn through fillPathCovered (the outline made in a
// path kept for the thread, so its room is not allocated afresh each time).
inline void strokePathCovered (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    static thread_local juce::Path stroke;
    type.createStrokedPath (stroke, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillPathCovered (g, stroke);
}
}
