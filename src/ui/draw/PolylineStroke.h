#pragma once

#include "ui/draw/ExactPathFill.h"
#include "ui/draw/ExactTableFill.h"
#include "ui/draw/StrokeJoint.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <type_traits>
#include <vector>

// A stroke of an open polyline (a live trace: a spectrum, a scope line) with
// mitered, curved or bevelled joints and butt ends, made with the outline
// PathStrokeType::createStrokedPath makes for it, point for point and with
// its arithmetic, and each of its lines laid into the exact row fillers as
// it is made: no Path is built for the outline nor walked again, and the
// buffers are kept by the thread from one stroke to the next.
//
// The outline is the stroker's: each segment's two sides (segments shorter
// than 0.01 joined to the next), the left side forward with a joint at each
// point, a butt end, the right side back, a butt end. A curved joint's outer
// side is an arc of points every 0.1 radians; where the turn is clearly less
// than one step the arc has none, and the angles (two arctangents) are not
// worked out.
//
// fillOutlineExact fills any outline handed on this way (several strokes,
// line segments' quads) as one path, its lines laid straight into the rows.
namespace lm
{
namespace polystroke
{
    inline std::vector<Section>& sections()
    {
        static thread_local std::vector<Section> s = [] { std::vector<Section> v; v.reserve (1024); return v; }();
        return s;
    }

    // Tells whether outline() makes the outline of a stroke of this type:
    // butt ends (the other ends are curves or extra corners, left to the
    // stroker) and a thickness above zero.
    inline bool applies (const juce::PathStrokeType& type) noexcept
    {
        return type.getEndStyle() == juce::PathStrokeType::butt && type.getStrokeThickness() > 0.0f;
    }

    // The outline of the open polyline points[0 .. n) stroked as `type`
    // (see applies()) strokes the path through them (a sub-path started at
    // the first, a line to each other), handed to `sink` as that path's
    // moveTo, lineTo and close: the same points in the same order.
    template <typename Sink>
    inline void outline (const juce::Point<float>* points, int n, const juce::PathStrokeType& type, Sink& sink)
    {
        const float thickness = type.getStrokeThickness();
        const auto jointStyle = type.getJointStyle();
        const float maxMiterExtensionSquared = 9.0f * thickness * thickness;
        const float width = 0.5f * thickness;
        auto& subPath = sections();
        subPath.clear();
        // The stroker makes nothing of a thickness of 0 or less.
        if (n < 2 || thickness <= 0.0f)
            return;

        // Each segment's sides; a segment of length 0.01 or less (but the
        // last) is joined to the next, which starts where it started.
        constexpr float minSegmentLength = 0.0001f;
        Section l;
        l.x1 = points[0].x;
        l.y1 = points[0].y;
        for (int i = 1; i < n; ++i)
        {
            l.x2 = points[i].x;
            l.y2 = points[i].y;
            float dx = l.x2 - l.x1;
            float dy = l.y2 - l.y1;
            const auto hypotSquared = dx * dx + dy * dy;
            if (hypotSquared > minSegmentLength || i == n - 1)
            {
                const auto len = std::sqrt (hypotSquared);
                if (len == 0.0f)
                {
                    l.rx1 = l.rx2 = l.lx1 = l.lx2 = l.x1;
                    l.ry1 = l.ry2 = l.ly1 = l.ly2 = l.y1;
                }
                else
                {
                    l.setSides (dx, dy, width / len);
                }
                subPath.push_back (l);
                l.x1 = points[i].x;
                l.y1 = points[i].y;
            }
        }

        const int count = (int) subPath.size();
        const Section& first = subPath.front();
        float lastX1 = first.lx1, lastY1 = first.ly1, lastX2 = first.lx2, lastY2 = first.ly2;
        sink.moveTo (first.rx2, first.ry2);
        sink.lineTo (lastX1, lastY1);
        for (int i = 1; i < count; ++i)
        {
            const Section& s = subPath[(size_t) i];
            addEdgeAndJoint (sink, jointStyle, maxMiterExtensionSquared, width, lastX1, lastY1, lastX2, lastY2, s.lx1, s.ly1, s.lx2, s.ly2,
                             s.x1, s.y1);
            lastX1 = s.lx1;
            lastY1 = s.ly1;
            lastX2 = s.lx2;
            lastY2 = s.ly2;
        }
        const Section& last = subPath.back();
        sink.lineTo (lastX2, lastY2);
        sink.lineTo (last.rx1, last.ry1);
        lastX1 = last.rx1;
        lastY1 = last.ry1;
        lastX2 = last.rx2;
        lastY2 = last.ry2;
        for (int i = count - 1; --i >= 0;)
        {
            const Section& s = subPath[(size_t) i];
            addEdgeAndJoint (sink, jointStyle, maxMiterExtensionSquared, width, lastX1, lastY1, lastX2, lastY2, s.rx1, s.ry1, s.rx2, s.ry2,
                             s.x2, s.y2);
            lastX1 = s.rx1;
            lastY1 = s.ry1;
            lastX2 = s.rx2;
            lastY2 = s.ry2;
        }
        sink.lineTo (lastX2, lastY2);
        sink.close();
    }

    // Hands each line of an outline, in device pixels, to `lay` as the
    // fill's path walk hands it on: its points transformed as that walk
    // transforms them, point to point, then back to the start where the
    // outline ends elsewhere.
    template <typename Lay>
    struct LineSink
    {
        Lay& lay;
        const juce::AffineTransform& transform;
        const bool identity;
        float startX = 0, startY = 0, lastX = 0, lastY = 0;

        void toDevice (float& x, float& y) const noexcept
        {
            if (! identity)
                transform.transformPoint (x, y);
        }
        void moveTo (float x, float y) noexcept
        {
            toDevice (x, y);
            startX = lastX = x;
            startY = lastY = y;
        }
        void lineTo (float x, float y)
        {
            toDevice (x, y);
            lay (exactfill::PathLine { lastX, lastY, x, y });
            lastX = x;
            lastY = y;
        }
        void close()
        {
            if (lastX != startX || lastY != startY)
                lay (exactfill::PathLine { lastX, lastY, startX, startY });
        }
    };

    // Where an outline of the polyline can reach in user space: its points'
    // bounds grown by the half width, or by a mitre's reach (three
    // thicknesses beyond a side's end), and a unit for rounding.
    inline juce::Rectangle<float> reach (const juce::Point<float>* points, int n, const juce::PathStrokeType& type) noexcept
    {
        const float t = type.getStrokeThickness();
        const float grow = (type.getJointStyle() == juce::PathStrokeType::mitered ? 3.5f * t : 0.5f * t) + 1.0f;
        return juce::Rectangle<float>::findAreaContainingPoints (points, n).expanded (grow);
    }

    // The four corners Path::addLineSegment (line, thickness) adds, handed
    // to `sink` as that path's sub-path (the line's length worked out once;
    // the reversed line's is the same).
    template <typename Sink>
    inline void lineSegment (Sink& sink, juce::Line<float> line, float thickness)
    {
        thickness *= 0.5f;
        const auto s = line.getStart(), e = line.getEnd();
        const auto delta = e - s, back = s - e;
        const double length = std::hypot ((double) delta.x, (double) delta.y);
        auto along = [length, &sink] (bool start, juce::Point<float> from, juce::Point<float> d, float perpendicular)
        {
            float x = from.x, y = from.y;
            if (length > 0)
            {
                x = from.x + static_cast<float> ((d.x * 0.0f - d.y * perpendicular) / length);
                y = from.y + static_cast<float> ((d.y * 0.0f + d.x * perpendicular) / length);
            }
            if (start)
                sink.moveTo (x, y);
            else
                sink.lineTo (x, y);
        };
        along (true, s, delta, thickness);
        along (false, s, delta, -thickness);
        along (false, e, back, thickness);
        along (false, e, back, -thickness);
        sink.close();
    }

    // An outline made into a Path, as the stroker's own path holds it.
    struct PathSink
    {
        juce::Path path;
        void moveTo (float x, float y) { path.startNewSubPath (x, y); }
        void lineTo (float x, float y) { path.lineTo (x, y); }
        void close() { path.closeSubPath(); }
    };

    // The rows layLines laid over `bounds` (inside the clip's one rectangle)
    // blended with the state's colour, each row's windings (non-zero) summed
    // as it is walked: one pass over its points instead of two, for rows of
    // many points (a nearly flat edge lays one a pixel).
    inline void walkLaidSummedInRectangle (juce::RenderingHelpers::SoftwareRendererSavedState& state, juce::Rectangle<int> bounds,
                                           exactfill::Scratch& s, int firstRow, int lastRow)
    {
        const juce::Image::BitmapData dest (state.image, juce::Image::BitmapData::readWrite);
        exactfill::RowFiller filler { state.fillType.colour.getPixelARGB() };
        auto* const extras = exactfill::gatheredExtras (bounds.getRight());
        for (int r = firstRow; r <= lastRow; ++r)
        {
            exactfill::Item* items = s.rows.data() + s.rowStart[(size_t) r];
            const int n = s.rowStart[(size_t) r + 1] - s.rowStart[(size_t) r];
            if (n < 2)
                continue;
            exactfill::sortRow (items, n, s);
            filler.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (bounds.getY() + r));
            exactfill::walkSummed (items, n, true, filler, extras);
        }
    }

    // Fills on the software renderer's state, as filling the path made from
    // it does (non-zero winding), the outline `outlineTo (sink)` hands to a
    // sink (moveTo, lineTo and close, in user space), lying within `area`
    // (user space); under any clip the exact fillers take (under one
    // rectangle each row's windings summed as it is walked); false (drawing
    // nothing) where they do not apply. The coverage is laid over the rows
    // the outline can reach (within the clip's): rows beyond the outline's
    // hold no points, so the pixels are those of a table made over its own.
    template <typename Outline>
    inline bool fillOnRenderer (juce::RenderingHelpers::SoftwareRendererSavedState& state, juce::Rectangle<float> area,
                                Outline&& outlineTo)
    {
        using State = juce::RenderingHelpers::SoftwareRendererSavedState;
        const auto* rectangles = exactfill::colourFillClip<State::RectangleListRegionType> (state);
        const auto* table = rectangles == nullptr ? exactfill::colourFillClip<State::EdgeTableRegionType> (state) : nullptr;
        if (rectangles == nullptr && table == nullptr)
            return false;

        const auto transform = state.transform.getTransformWith ({});
        const auto clipBounds = rectangles != nullptr ? rectangles->clip.getBounds() : table->edgeTable.getMaximumBounds();
        const auto box = area.transformedBy (transform).getSmallestIntegerContainer();
        if (! box.intersects (clipBounds))
            return true;
        const auto bounds = clipBounds.withTop (juce::jmax (clipBounds.getY(), box.getY() - 1))
                                .withBottom (juce::jmin (clipBounds.getBottom(), box.getBottom() + 1));
        if (bounds.isEmpty())
            return true;

        auto& s = exactfill::scratch();
        int firstRow = 0, lastRow = 0;
        const bool identity = transform.isIdentity();
        auto lines = [&] (auto& lay)
        {
            LineSink<std::remove_reference_t<decltype (lay)>> sink { lay, transform, identity };
            outlineTo (sink);
        };
        if (! exactfill::layLines (lines, bounds, s, firstRow, lastRow))
            return true;
        // A stroke's outline fills with non-zero winding.
        if (table != nullptr)
            exactfill::walkLaidUnderTable (state, table->edgeTable, bounds, s, firstRow, lastRow, true);
        else if (rectangles->clip.getNumRectangles() == 1)
            walkLaidSummedInRectangle (state, bounds, s, firstRow, lastRow);
        else
            exactfill::walkLaidOnRectangles (state, rectangles->clip, bounds, s, firstRow, lastRow, true);
        return true;
    }

    // Strokes on the software renderer's state as a fill of the stroke's
    // outline does (see fillOnRenderer); false (drawing nothing) where the
    // exact fillers do not apply.
    inline bool strokeOnRenderer (juce::RenderingHelpers::SoftwareRendererSavedState& state, const juce::Point<float>* points, int n,
                                  const juce::PathStrokeType& type)
    {
        // Fewer than two points have no outline (and no area to reach).
        const auto area = n >= 2 ? reach (points, n, type) : juce::Rectangle<float>();
        return fillOnRenderer (state, area, [&] (auto& sink) { outline (points, n, type, sink); });
    }
}

// Fills with the Graphics' colour, as filling the path made from it does,
// the outline `outlineTo (sink)` hands to a sink (moveTo, lineTo and close:
// polystroke::outline's strokes, lineSegment's quads, one after another),
// lying within `area` (user space): its lines laid straight into the rows.
// Where the clip is not one the exact fillers take, through that path.
template <typename Outline>
inline void fillOutlineExact (juce::Graphics& g, juce::Rectangle<float> area, Outline&& outlineTo)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state != nullptr && polystroke::fillOnRenderer (*state, area, outlineTo))
        return;
    polystroke::PathSink sink;
    outlineTo (sink);
    fillPathExactOrTight (g, sink.path);
}

// Strokes the polyline points[0 .. n) with the Graphics' colour as
// strokePathExactOrTight strokes the path through them (a sub-path started
// at the first point, a line to each other), to the same pixels; where the
// outline or the clip is not one this takes, through that path.
inline void strokePolylineExact (juce::Graphics& g, const juce::Point<float>* points, int n, const juce::PathStrokeType& type)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state != nullptr && polystroke::applies (type) && polystroke::strokeOnRenderer (*state, points, n, type))
        return;
    juce::Path path;
    for (int i = 0; i < n; ++i)
    {
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
    }
    strokePathExactOrTight (g, path, type);
}
}
