#pragma once

#include "ui/draw/ExactTableFill.h"

#include <cstring>
#include <vector>

// A solid path fill under a shaped clip (ExactTableFill.h's), for shapes with
// long straight stretches: a ring round a page, say, whose rows between the
// corners are crossed by the same upright lines only and meet the same clip
// row. Such a row lays the points of the row above (one for each upright
// line, at the same x), so its levels, once sorted, summed and cut by the
// clip, are those of that row: it is neither laid nor made, the levels made
// for the row above are walked again. A row is taken as the one above only
// where no slanted line reaches either, no line ends in either and their clip
// rows match exactly, so the pixels are the plain fill's.
namespace lm
{
namespace exactfill
{
    inline void walkLaidUnderTableRepeating (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::EdgeTable& clip,
                                             juce::Rectangle<int> bounds, Scratch& s, int firstRow, int lastRow, bool nonZero,
                                             const std::vector<char>& repeated)
    {
        static thread_local std::vector<Item> lastLevels;
        const auto clipBounds = clip.getMaximumBounds();
        const int right = 256 * bounds.getRight();
        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        RowFiller filler { state.fillType.colour.getPixelARGB() };
        bool lastDrawn = false;   // the row above has levels to walk again
        for (int r = firstRow; r <= lastRow; ++r)
        {
            const int y = bounds.getY() + r;
            if (repeated[(size_t) r])
            {
                if (lastDrawn)
                {
                    filler.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
                    walkRow (lastLevels.data(), (int) lastLevels.size(), filler);
                }
                continue;
            }
            lastDrawn = false;
            Item* items = s.rows.data() + s.rowStart[(size_t) r];
            int n = s.rowStart[(size_t) r + 1] - s.rowStart[(size_t) r];
            if (n < 2)
                continue;
            const int* other = tableLine (clip, y - clipBounds.getY());
            if (other[0] == 0)
                continue;
            sortRow (items, n, s);
            n = sumLevels (items, n, nonZero);
            const Item* levels = items;
            if (other[0] == 2 && other[2] >= 255)
            {
                n = trimRow (items, n, other[1], juce::jmin (right, other[3]));
            }
            else
            {
                n = intersectRow (items, n, other, right, s.clipped);
                levels = s.clipped.data();
            }
            lastLevels.assign (levels, levels + n);
            lastDrawn = true;
            filler.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            walkRow (levels, n, filler);
        }
    }

    // The rows of `bounds` (counted from its top) that lay the same points as
    // the row above and meet the same clip row: rows crossed from top to
    // bottom by upright lines only, as is the row above, and no line ending
    // in either. `lines` are the path's lines in device pixels.
    inline void markRepeatedRows (const std::vector<PathLine>& lines, const juce::EdgeTable& clip, juce::Rectangle<int> bounds,
                                  std::vector<char>& repeated)
    {
        const int h = bounds.getHeight(), top = bounds.getY();
        repeated.assign ((size_t) h, 1);
        auto mark = [&] (float ya, float yb)
        {
            const int r0 = juce::jmax (0, (int) std::floor (juce::jmin (ya, yb)) - top);
            const int r1 = juce::jmin (h - 1, (int) std::floor (juce::jmax (ya, yb)) - top + 1);
            for (int r = r0; r <= r1; ++r)
                repeated[(size_t) r] = 0;
        };
        for (const auto& l : lines)
        {
            if (l.x1 != l.x2)
                mark (l.y1, l.y2);
            else
            {
                mark (l.y1, l.y1);
                mark (l.y2, l.y2);
            }
        }
        if (h > 0)
            repeated[0] = 0;
        const int clipTop = clip.getMaximumBounds().getY();
        for (int r = h - 1; r > 0; --r)
        {
            if (! repeated[(size_t) r])
                continue;
            const int* row = tableLine (clip, top + r - clipTop);
            const int* above = tableLine (clip, top + r - 1 - clipTop);
            if (row[0] == 0 || row[0] != above[0] || std::memcmp (row + 1, above + 1, (size_t) (2 * row[0]) * sizeof (int)) != 0)
                repeated[(size_t) r] = 0;
        }
    }

    // fillUnderTable, rows that repeat the one above (see markRepeatedRows)
    // neither laid nor made but walked with the levels made for that row;
    // false (drawing nothing) where it does not apply.
    inline bool fillUnderTableRepeating (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::Path& path)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        const auto* region = colourFillClip<State::EdgeTableRegionType> (state);
        if (region == nullptr)
            return false;
        if (path.isEmpty())
            return true;
        const auto& clip = region->edgeTable;
        const auto transform = state.transform.getTransformWith ({});
        const auto bounds = tightTableArea (clip.getMaximumBounds(), path, transform);
        if (bounds.isEmpty())
            return true;
        static thread_local std::vector<PathLine> lines;
        static thread_local std::vector<char> repeated;
        lines.clear();
        if (! forEachLine (path, transform, [&] (const PathLine& l) { lines.push_back (l); }))
            return false;
        markRepeatedRows (lines, clip, bounds, repeated);
        const int h = bounds.getHeight(), top = bounds.getY();
        auto& s = scratch();
        int firstRow = 0, lastRow = 0;
        const bool laid = layLines ([&] (auto& laySegment)
        {
            for (const auto& l : lines)
            {
                if (l.x1 != l.x2)
                {
                    laySegment (l);
                    continue;
                }
                // An upright line: laid in pieces over the rows not repeated,
                // cut at whole rows (its points there lie as the whole line's).
                const bool down = l.y2 > l.y1;
                const float ya = juce::jmin (l.y1, l.y2), yb = juce::jmax (l.y1, l.y2);
                const int r0 = juce::jmax (0, (int) std::floor (ya) - top), r1 = juce::jmin (h - 1, (int) std::floor (yb) - top);
                for (int r = r0; r <= r1;)
                {
                    if (repeated[(size_t) r])
                    {
                        ++r;
                        continue;
                    }
                    int e = r;
                    while (e + 1 <= r1 && ! repeated[(size_t) e + 1])
                        ++e;
                    const float pa = juce::jmax (ya, (float) (top + r)), pb = juce::jmin (yb, (float) (top + e + 1));
                    if (pa < pb)
                        laySegment (down ? PathLine { l.x1, pa, l.x2, pb } : PathLine { l.x1, pb, l.x2, pa });
                    r = e + 1;
                }
            }
        }, bounds, s, firstRow, lastRow);
        if (laid)
            walkLaidUnderTableRepeating (state, clip, bounds, s, firstRow, lastRow, path.isUsingNonZeroWinding(), repeated);
        return true;
    }
}

// drawRoundedRectangleExactOrTight, its rows between the corners made once
// under a shaped clip (see above): the same pixels.
inline void drawRoundedRectangleRepeatingRows (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize, float lineThickness)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr)
    {
        drawRoundedRectangleExactOrTight (g, r, cornerSize, lineThickness);
        return;
    }
    juce::Path p;
    p.addRoundedRectangle (r, cornerSize);
    static thread_local juce::Path stroke;
    juce::PathStrokeType (lineThickness).createStrokedPath (stroke, p, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    if (! exactfill::fillUnderTableRepeating (*state, stroke))
        fillPathExactOrTight (g, stroke);
}
}
