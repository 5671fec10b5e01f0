#pragma once

#include "ui/draw/DirectBlit.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <vector>

// A kept coverage table walked once and its result kept: the pixels and runs
// (with their levels) that EdgeTable::iterate hands its filler, in the order
// it hands them. Replaying them on a filler makes exactly the calls iterate
// would make, so the pixels are the same; what is saved is the walk through
// the table's points (many where a shape's curves or near-flat edges cross a
// row), left with only the blending. For shapes that stay put from one paint
// to the next while their colour changes (outlines pulsing, rings round
// controls).
namespace lm
{
class KeptCoverageFill;

class KeptCoverage
{
public:
    // Walks `table` and keeps what it hands a filler.
    void record (const juce::EdgeTable& table)
    {
        rows.clear();
        ops.clear();
        pixelLevels.clear();
        Recorder recorder { *this };
        table.iterate (recorder);
        if (! rows.empty() && rows.back().firstOp == (int) ops.size())
            rows.pop_back();
        bounds = table.getMaximumBounds();
    }

    void clear() noexcept
    {
        rows.clear();
        ops.clear();
        pixelLevels.clear();
        bounds = {};
    }

    // The table's bounds (those iterate walked), empty before a record.
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }

    // Makes on `filler` the calls iterate made on the recorder.
    template <typename Filler>
    void replay (Filler& filler) const noexcept
    {
        const int numRows = (int) rows.size();
        for (int r = 0; r < numRows; ++r)
        {
            const int end = r + 1 < numRows ? rows[(size_t) r + 1].firstOp : (int) ops.size();
            filler.setEdgeTableYPos (rows[(size_t) r].y);
            for (int i = rows[(size_t) r].firstOp; i < end; ++i)
            {
                const auto& op = ops[(size_t) i];
                if (op.width == 0)
                    filler.handleEdgeTablePixel (op.x, op.level);
                else if (op.width < 0)
                    filler.handleEdgeTablePixelFull (op.x);
                else if (op.level > 255)
                    filler.handleEdgeTableLineFull (op.x, op.width);
                else
                    filler.handleEdgeTableLine (op.x, op.width, op.level);
            }
        }
    }

private:
    friend class KeptCoverageFill;

    // width 0: one pixel at `level` (the `slot`th of pixelLevels); below 0:
    // one pixel in full; above 0: a run of `width` pixels at `level` (above
    // 255: in full).
    struct Op
    {
        int x, width, level, slot;
    };
    struct Row
    {
        int y, firstOp;
    };
    std::vector<Row> rows;
    std::vector<Op> ops;
    std::vector<int> pixelLevels;   // the levels single pixels are laid at, each once
    juce::Rectangle<int> bounds;

    struct Recorder
    {
        KeptCoverage& k;
        void setEdgeTableYPos (int y)
        {
            if (! k.rows.empty() && k.rows.back().firstOp == (int) k.ops.size())
                k.rows.back().y = y;   // the row before handed nothing
            else
                k.rows.push_back ({ y, (int) k.ops.size() });
        }
        void handleEdgeTablePixel (int x, int level)
        {
            auto& levels = k.pixelLevels;
            const auto found = std::find (levels.begin(), levels.end(), level);
            const int slot = (int) (found - levels.begin());
            if (found == levels.end())
                levels.push_back (level);
            k.ops.push_back ({ x, 0, level, slot });
        }
        void handleEdgeTablePixelFull (int x) { k.ops.push_back ({ x, -1, 255, 0 }); }
        void handleEdgeTableLine (int x, int width, int level) { k.ops.push_back ({ x, width, level, 0 }); }
        void handleEdgeTableLineFull (int x, int width) { k.ops.push_back ({ x, width, 256, 0 }); }
    };
};

// DirectBlit's kept-table fill through a KeptCoverage recorded from that table.
class KeptCoverageFill : public DirectBlit
{
public:
    using DirectBlit::DirectBlit;

    // Fills as fillColourTableKept (table) would, with the same pixels:
    // `coverage` must have been recorded from `table`. False (drawing
    // nothing) where the Graphics' fill is not a plain colour.
    bool fillColourKept (const juce::EdgeTable& table, const KeptCoverage& coverage)
    {
        if (! fillsColour())
            return false;
        if (clipEmpty)
            return true;
        if (clipRectangles == nullptr || ! clipRectangles->containsRectangle (table.getMaximumBounds())
            || coverage.getBounds() != table.getMaximumBounds())
            return fillColourTableKept (table);
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        replayColour (coverage, *destData, state->fillType.colour.getPixelARGB());
        return true;
    }

private:
    // Blends `colour` as replaying `k` onto the renderer's solid-colour
    // filler would (SolidFiller, writing into `dest`): the same pixels. The colour
    // is scaled once for each level the single pixels are laid at, rather
    // than for each pixel (a scaled colour blended plainly gives the pixel
    // the scaling blend gives).
    static void replayColour (const KeptCoverage& k, const juce::Image::BitmapData& dest, juce::PixelARGB colour) noexcept
    {
        std::array<juce::PixelARGB, 256> scaled;
        for (size_t i = 0; i < k.pixelLevels.size(); ++i)
            scaled[i] = directblit::scaledBy (colour, k.pixelLevels[i]);
        using Filler = SolidFiller;
        const int numRows = (int) k.rows.size();
        for (int r = 0; r < numRows; ++r)
        {
            const int end = r + 1 < numRows ? k.rows[(size_t) r + 1].firstOp : (int) k.ops.size();
            auto* line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (k.rows[(size_t) r].y));
            for (int i = k.rows[(size_t) r].firstOp; i < end; ++i)
            {
                const auto& op = k.ops[(size_t) i];
                if (op.width == 0)
                    Filler::at (line + op.x).blend (scaled[(size_t) op.slot]);
                else if (op.width < 0)
                    Filler::at (line + op.x).blend (colour);
                else if (op.level > 255)
                    Filler::run (line + op.x, colour, op.width);
                else
                {
                    auto c = colour;
                    c.multiplyAlpha (op.level);
                    Filler::run (line + op.x, c, op.width);
                }
            }
        }
    }
};
}
