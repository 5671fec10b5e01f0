#pragma once

#include "ui/draw/ExactTableFill.h"

// Graphics::fillRect (Rectangle<float>) with a solid colour under a shaped
// clip (a coverage table), with the software renderer's pixels but without
// the table it makes for each rectangle: the renderer lays the rectangle as
// a table of one span a row (a partial level on its first and last rows),
// copies it and cuts it by the clip's table row by row. Here each row's span
// is laid directly: where the clip's row is one fully covered span it is
// merely trimmed to it (as the table trims it), elsewhere (a shaped clip's
// rounded ends) it is cut by the clip's row with the table's own arithmetic.
namespace lm
{
namespace exactfill
{
    // Fills `area` (user space) on the software renderer's state, under a
    // shaped clip, as its fillRect does; false (drawing nothing) where this
    // does not apply: a clip that is not a coverage table, not a colour, not
    // an ARGB image, a rotated transform.
    inline bool fillRectUnderTable (juce::RenderingHelpers::SoftwareRendererSavedState& state, juce::Rectangle<float> area)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        const auto* region = colourFillClip<State::EdgeTableRegionType> (state);
        if (region == nullptr)
            return false;
        if (state.transform.isOnlyTranslated)
            area = state.transform.translated (area);
        else if (! state.transform.isRotated)
            area = state.transform.transformed (area);
        else
            return false;

        const auto& clip = region->edgeTable;
        const auto clipBounds = clip.getMaximumBounds();
        const auto clipped = clipBounds.toFloat().getIntersection (area);
        if (clipped.isEmpty())
            return true;

        // The rectangle's table as juce::EdgeTable (Rectangle<float>) lays it.
        constexpr int scale = 256;
        const int tableY = juce::roundToInt (clipped.getY() * 256.0f) / scale;
        const juce::Rectangle<int> tableBounds ((int) std::floor (clipped.getX()), tableY, 2 + (int) clipped.getWidth(),
                                                2 + (int) clipped.getHeight());
        const int x1 = juce::roundToInt ((float) scale * clipped.getX());
        const int x2 = juce::roundToInt ((float) scale * clipped.getRight());
        const int y1 = juce::roundToInt ((float) scale * clipped.getY()) - tableY * scale;
        const int y2 = juce::roundToInt ((float) scale * clipped.getBottom()) - tableY * scale;
        if (x2 <= x1 || y2 <= y1)
            return true;

        // The rows and columns the clip's table leaves of it.
        const auto kept = clipBounds.getIntersection (tableBounds);
        if (kept.isEmpty())
            return true;
        const int right = scale * kept.getRight();
        const int firstRow = y1 / scale, lastRow = y2 / scale; // of the rectangle's table

        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        RowFiller filler { state.fillType.colour.getPixelARGB() };
        auto& out = scratch().clipped;
        for (int y = kept.getY(); y < kept.getBottom(); ++y)
        {
            const int row = y - tableY;
            if (row < firstRow || row > lastRow)
                continue;
            const int level = firstRow == lastRow ? y2 - y1
                            : row == firstRow     ? 255 - (y1 & 255)
                            : row == lastRow      ? (y2 & 255)
                                                  : 255;
            Item items[2] = { { x1, level }, { x2, 0 } };
            const int* other = tableLine (clip, y - clipBounds.getY());
            if (other[0] == 0)
                continue;
            filler.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (y));
            if (other[0] == 2 && other[2] >= 255)
                walkRow (items, trimRow (items, 2, other[1], juce::jmin (right, other[3])), filler);
            else
                walkRow (out.data(), intersectRow (items, 2, other, right, out), filler);
        }
        return true;
    }
}

// g.fillRect (area) with the same pixels: as above under a shaped clip, by
// the Graphics anywhere else.
inline void fillRectExact (juce::Graphics& g, juce::Rectangle<float> area)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr || ! exactfill::fillRectUnderTable (*state, area))
        g.fillRect (area);
}
}
