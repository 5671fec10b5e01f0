#pragma once

#include "ui/draw/DirectBlit.h"
#include "ui/draw/ExactPathFill.h"
#include "ui/draw/ExactTableFill.h"
#include "ui/draw/SmallPathFill.h"
#include "ui/draw/TightFill.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

// SmallPathFill for the small shapes of straight lines only a scene fills by
// the hundred each tick (a solid's faces, their stroked outlines, thin
// lines): the same coverage table laid point by point with the table's own
// arithmetic, but the lines read straight from the path's storage (where the
// flattening iterator weighs every element as a possible curve), and an edge
// steeper than 45 degrees, which lays one point per row, laid row by row
// without the step loop (its one step per row is a whole row, or the part of
// one it covers, as the table's loop takes it), and each line's points in a
// row put in order as they are laid (the row's sort then only merges them).
//
// It applies where SmallPathFill does (a colour on an ARGB image, a clip of
// rectangles holding the rows and columns the table is made over) to a path
// without curves; anywhere else fillLinesSmall hands the path to fillPathSmall.
namespace lm
{
class LineFill : public SmallPathFill
{
public:
    using SmallPathFill::SmallPathFill;

    // Fills `path` (user space of the Graphics) with the Graphics' colour, as
    // g.fillPath (path) would; false (drawing nothing) where it does not apply.
    bool fillColourLines (const juce::Path& path)
    {
        return fillColourTable (path, scratch(), [] (exactfill::RowTable& rows, const juce::Path& p, const juce::AffineTransform& transform,
                                                     const exactfill::EdgeLimits& limits)
        {
            // false on a curve, before anything is laid
            return exactfill::forEachLine (p, transform, [&] (const exactfill::PathLine& line) { lay (rows, line, limits); });
        });
    }

private:
    static exactfill::RowTable& scratch()
    {
        static thread_local exactfill::RowTable rows;
        return rows;
    }

    // One line's points, as the table's constructor lays them: in each row
    // it crosses, steps of stepSize (1/256 rows) from where it enters, each at
    // the x of its middle, then the part step left to the row's end.
    static void lay (exactfill::RowTable& rows, const exactfill::PathLine& line, const exactfill::EdgeLimits& limits)
    {
        exactfill::EdgeSegment segment;
        if (! segment.set (line, limits))
            return;
        auto [y1, y2, startY, direction, stepSize, startX, multiplier] = segment;
        const int leftLimit = limits.left, rightLimit = limits.right;
        auto pointAt = [&] (int y, int level) -> exactfill::Item
        {
            const auto x = juce::roundToInt (startX + multiplier * (y - startY));
            return { x < leftLimit ? leftLimit : (x >= rightLimit ? rightLimit - 1 : x), level };
        };
        constexpr int scale = 256;
        if (stepSize == scale)
        {
            // One step per row: a whole row (its middle at half a row), or
            // the part of the first or last row the line covers.
            while (y1 < y2)
            {
                const int row = y1 / scale, rowEnd = juce::jmin (y2, (row + 1) * scale), step = rowEnd - y1;
                rows.reserve (row, 1);
                rows.push (row, pointAt (y1 + (step >> 1), direction * step));
                y1 = rowEnd;
            }
            return;
        }
        // At most 256 / stepSize whole steps in a row, and a part one. A
        // line leaning left lays its points in a row right to left: they are
        // turned round, so that each line's points in a row come in order.
        const int most = scale / stepSize + 1;
        const int level = direction * stepSize, half = stepSize >> 1;
        const bool leftward = multiplier < 0.0;
        while (y1 < y2)
        {
            const int row = y1 / scale, rowEnd = juce::jmin (y2, (row + 1) * scale);
            rows.reserve (row, most);
            auto* const first = rows.row (row) + rows.count (row);
            for (; y1 + stepSize <= rowEnd; y1 += stepSize)
                rows.push (row, pointAt (y1 + half, level));
            if (y1 < rowEnd)
            {
                const int step = rowEnd - y1;
                rows.push (row, pointAt (y1 + (step >> 1), direction * step));
                y1 = rowEnd;
            }
            if (leftward)
                std::reverse (first, rows.row (row) + rows.count (row));
        }
    }
};

// Fills `path` as g.fillPath (path) does, with the same pixels: through
// LineFill for a path of straight lines where it applies, else through
// fillPathSmall.
inline void fillLinesSmall (juce::Graphics& g, const juce::Path& path)
{
    LineFill fill (g);
    if (! fill.fillColourLines (path))
        fillPathSmall (g, path);
}
}
