/*
 * Turns straight open runs into the closed outline of a mitred, butt-ended stroke, and fills such
 * outlines into the software renderer's image. start() comes first, then points through moveTo and
 * lineTo, then finish(), which writes the last run. Each line waits in `pending` until the next
 * call shows whether it ends its run, then becomes a Section with both its sides offset;
 * addSubPath joins a run's sections into one closed subpath. fillOutlineExact is separate from the
 * stroker and takes any path, handing it to another fill when the clip or fill does not suit.
 */
#pragma once

#include "ui/draw/ExactTableFill.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

// The outline juce::PathStrokeType (thickness, mitered, butt) makes of a path
// of straight open runs, made straight from the runs' points: the same
// outline, point for point (the stroker's own arithmetic, in its order),
// without building the source path and walking it with a flattening
// iterator. Feed it as the source path would be made (moveTo starts a run,
// lineTo continues it), then finish().
namespace lm
{
class MitredStroker
{
public:
    // Starts an outline of the given thickness in `dest` (cleared first; its
    // room is kept). Nothing is drawn for a thickness of 0 or less.
    void start (juce::Path& dest, float thickness)
    {
        // Only the pointer is kept, so `dest` must stay alive and in place until finish() has
        // returned.
        out = &dest;
        dest.clear();
        // With non-zero winding, parts of an outline that overlap in the same direction stay
        // filled, where even-odd would leave holes.
        dest.setUsingNonZeroWinding (true);
        // The square of three thicknesses, compared with squared distances so that no root is
        // needed. A thickness of 2 gives 36: a mitre tip may lie less than 6 beyond the end of its
        // edge.
        maxMiterExtensionSquared = 9.0f * thickness * thickness;
        width = 0.5f * thickness;
        active = thickness > 0.0f;
        sections.clear();
        hasPoint = hasPending = false;
    }

    void moveTo (juce::Point<float> p)
    {
        // A new run begins, so the line still held was the last of the previous one. A moveTo with
        // no lineTo after it leaves nothing in the outline.
        flushPending (true);
        at = p;
        hasPoint = true;
        firstOfRun = true;
    }

    void lineTo (juce::Point<float> p)
    {
        if (! hasPoint)
        {
            // A path's lineTo with nothing before it starts at the origin.
            at = {};
            hasPoint = true;
            firstOfRun = true;
        }
        // There is room for one held line only, so it has to be flushed before `pending` is
        // overwritten. Passing false says that its run goes on.
        flushPending (false);
        pending = { at, p, firstOfRun };
        hasPending = true;
        firstOfRun = false;
        at = p;
    }

    // Completes the outline.
    void finish()
    {
        flushPending (true);
        // Earlier runs were written when the first line of the following run was flushed; the last
        // run has no follower and is written here.
        if (! sections.empty())
            addSubPath();
        sections.clear();
    }

    // Path::addLineSegment (line, thickness) into `dest`, with the line's
    // length worked out once for its four corners (the reversed line's is
    // the same).
    static void addLineSegment (juce::Path& dest, juce::Line<float> line, float thickness)
    {
        // The corners lie half a thickness to either side of the line. Unlike start(), this
        // function adds to `dest` without clearing it.
        thickness *= 0.5f;
        const auto s = line.getStart(), e = line.getEnd();
        const auto delta = e - s, back = s - e;
        const double length = std::hypot ((double) delta.x, (double) delta.y);
        auto along = [length] (juce::Point<float> from, juce::Point<float> d, float perpendicular) -> juce::Point<float>
        {
            // A line of no length has no direction: its corners fall on its own point, and the
            // division by zero is avoided.
            if (length <= 0)
                return from;
            return { from.x + static_cast<float> ((d.x * 0.0f - d.y * perpendicular) / length),
                     from.y + static_cast<float> ((d.y * 0.0f + d.x * perpendicular) / length) };
        };
        // The reversed delta at the far end swaps the sides, so the corners go round the rectangle
        // without crossing. For (0,0) to (10,0) and a thickness of 2 they are (0,1), (0,-1),
        // (10,-1), (10,1).
        dest.startNewSubPath (along (s, delta, thickness));
        dest.lineTo (along (s, delta, -thickness));
        dest.lineTo (along (e, back, thickness));
        dest.lineTo (along (e, back, -thickness));
        dest.closeSubPath();
    }

private:
    // The sides run in opposite directions, following the way the outline is walked: l1 is beside
    // the line's start and l2 beside its end, while r1 is beside the end and r2 beside the start.
    struct Section
    {
        float x1, y1, x2, y2;      // the line
        float lx1, ly1, lx2, ly2;  // its left-hand side
        float rx1, ry1, rx2, ry2;  // its right-hand side
    };
    struct PendingLine
    {
        juce::Point<float> from, to;
        bool firstOfRun = false;
    };

    juce::Path* out = nullptr;
    float maxMiterExtensionSquared = 0.0f, width = 0.0f;
    bool active = false;
    std::vector<Section> sections;
    // Its x1, y1 carry over from one flush to the next: they hold the point where the last kept
    // section ended, which is not always where the pending line starts.
    Section current {};
    juce::Point<float> at;
    bool hasPoint = false, firstOfRun = false, hasPending = false;
    PendingLine pending;

    // A line of the source as the stroker takes it from its iterator; it is
    // held until the next one shows whether it ends its run.
    void flushPending (bool lastOfRun)
    {
        if (! hasPending)
            return;
        hasPending = false;
        if (! active)
            return;
        auto& l = current;
        if (pending.firstOfRun)
        {
            // The first line of a new run closes off the one before, whose sections are still
            // waiting. They must be written and cleared now, or the two runs would be joined.
            if (! sections.empty())
            {
                addSubPath();
                sections.clear();
            }
            l.x1 = pending.from.x;
            l.y1 = pending.from.y;
        }
        l.x2 = pending.to.x;
        l.y2 = pending.to.y;
        float dx = l.x2 - l.x1;
        float dy = l.y2 - l.y1;
        const auto hypotSquared = dx * dx + dy * dy;
        constexpr float minSegmentLength = 0.0001f;
        // A line no longer than 0.01 (0.0001 squared) is skipped unless it ends the run. Since x1,
        // y1 stay put, the next line is then measured from the older start: after (0,0) to
        // (0.005,0), a line to (10,0) becomes (0,0) to (10,0). The last line is kept whatever its
        // length, so the run still reaches its end point.
        if (hypotSquared > minSegmentLength || lastOfRun)
        {
            const auto len = std::sqrt (hypotSquared);
            // Only a run's last line can get here with no length. All its side points collapse
            // onto its start, and addEdgeAndJoint treats such an edge separately.
            if (len == 0.0f)
            {
                l.rx1 = l.rx2 = l.lx1 = l.lx2 = l.x1;
                l.ry1 = l.ry2 = l.ly1 = l.ly2 = l.y1;
            }
            else
            {
                // Scales dx, dy to half the thickness; turned by 90 degrees they give the offsets.
                // For (0,0) to (10,0) and a thickness of 2, dx is 1 and dy 0: the left side runs
                // (0,-1) to (10,-1), the right side (10,1) back to (0,1).
                const auto offset = width / len;
                dx *= offset;
                dy *= offset;
                l.rx2 = l.x1 - dy;
                l.ry2 = l.y1 + dx;
                l.lx1 = l.x1 + dy;
                l.ly1 = l.y1 - dx;
                l.lx2 = l.x2 + dy;
                l.ly2 = l.y2 - dx;
                l.rx1 = l.x2 - dy;
                l.ry1 = l.y2 + dx;
            }
            sections.push_back (l);
            l.x1 = pending.to.x;
            l.y1 = pending.to.y;
        }
    }

    static bool lineIntersection (const float x1, const float y1, const float x2, const float y2, const float x3,
                                  const float y3, const float x4, const float y4, float& intersectionX,
                                  float& intersectionY, float& distanceBeyondLine1EndSquared) noexcept
    {
        if (x2 != x3 || y2 != y3)
        {
            const auto dx1 = x2 - x1;
            const auto dy1 = y2 - y1;
            const auto dx2 = x4 - x3;
            const auto dy2 = y4 - y3;
            const auto divisor = dx1 * dy2 - dx2 * dy1;

            if (divisor == 0.0f)
            {
                if (! ((dx1 == 0.0f && dy1 == 0.0f) || (dx2 == 0.0f && dy2 == 0.0f)))
                {
                    if (dy1 == 0.0f && dy2 != 0.0f)
                    {
                        const auto along = (y1 - y3) / dy2;
                        intersectionX = x3 + along * dx2;
                        intersectionY = y1;
                        distanceBeyondLine1EndSquared = intersectionX - x2;
                        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                        if ((x2 > x1) == (intersectionX < x2))
                            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                        return along >= 0 && along <= 1.0f;
                    }
                    if (dy2 == 0.0f && dy1 != 0.0f)
                    {
                        const auto along = (y3 - y1) / dy1;
                        intersectionX = x1 + along * dx1;
                        intersectionY = y3;
                        distanceBeyondLine1EndSquared = (along - 1.0f) * dx1;
                        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                        if (along < 1.0f)
                            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                        return along >= 0 && along <= 1.0f;
                    }
                    if (dx1 == 0.0f && dx2 != 0.0f)
                    {
                        const auto along = (x1 - x3) / dx2;
                        intersectionX = x1;
                        intersectionY = y3 + along * dy2;
                        distanceBeyondLine1EndSquared = intersectionY - y2;
                        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                        if ((y2 > y1) == (intersectionY < y2))
                            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                        return along >= 0 && along <= 1.0f;
                    }
                    if (dx2 == 0.0f && dx1 != 0.0f)
                    {
                        const auto along = (x3 - x1) / dx1;
                        intersectionX = x3;
                        intersectionY = y1 + along * dy1;
                        distanceBeyondLine1EndSquared = (along - 1.0f) * dy1;
                        distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                        if (along < 1.0f)
                            distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                        return along >= 0 && along <= 1.0f;
                    }
                }
                // Parallel lines have no single meeting point. The zero distance together with
                // false makes addEdgeAndJoint choose the blunt joint.
                intersectionX = 0.5f * (x2 + x3);
                intersectionY = 0.5f * (y2 + y3);
                distanceBeyondLine1EndSquared = 0.0f;
                return false;
            }

            const auto along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
            intersectionX = x1 + along1 * dx1;
            intersectionY = y1 + along1 * dy1;
            if (along1 >= 0 && along1 <= 1.0f)
            {
                const auto along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
                if (along2 >= 0 && along2 <= 1.0f)
                {
                    distanceBeyondLine1EndSquared = 0.0f;
                    return true;
                }
            }
            distanceBeyondLine1EndSquared = along1 - 1.0f;
            distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
            distanceBeyondLine1EndSquared *= (dx1 * dx1 + dy1 * dy1);
            if (along1 < 1.0f)
                distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
            return false;
        }
        intersectionX = x2;
        intersectionY = y2;
        distanceBeyondLine1EndSquared = 0.0f;
        return true;
    }

    // Writes only the joint between two edges of one side; the caller writes the side's outer
    // ends.
    void addEdgeAndJoint (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
    {
        auto& dest = *out;
        if ((x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
        {
            dest.lineTo (x2, y2);
            dest.lineTo (x3, y3);
            return;
        }
        float jx, jy, distanceBeyondLine1EndSquared;
        // On the inside of a bend the edges usually cross, and the crossing replaces both ends. On
        // the outside the mitre tip is used if it lies past the first edge's end and within the
        // limit; a distance of exactly zero or below is refused.
        if (lineIntersection (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy, distanceBeyondLine1EndSquared)
            || (distanceBeyondLine1EndSquared < maxMiterExtensionSquared && distanceBeyondLine1EndSquared > 0.0f))
        {
            dest.lineTo (jx, jy);
        }
        else
        {
            // The mitre would stick out too far: a blunt joint.
            dest.lineTo (x2, y2);
            dest.lineTo (x3, y3);
        }
    }

    // One run's outline: up its left side, across its end, back down its
    // right side, closed (butt ends, mitred joints).
    void addSubPath()
    {
        // Needs at least one section, since it reads the front and back. For (0,0), (10,0),
        // (10,10) and a thickness of 2 the points are (0,1), (0,-1), (11,-1), (11,10), (9,10),
        // (9,1) and (0,1) again.
        auto& dest = *out;
        const auto& firstLine = sections.front();
        float lastX1 = firstLine.lx1, lastY1 = firstLine.ly1, lastX2 = firstLine.lx2, lastY2 = firstLine.ly2;
        dest.startNewSubPath (firstLine.rx2, firstLine.ry2);
        dest.lineTo (lastX1, lastY1);
        for (size_t i = 1; i < sections.size(); ++i)
        {
            const auto& l = sections[i];
            addEdgeAndJoint (lastX1, lastY1, lastX2, lastY2, l.lx1, l.ly1, l.lx2, l.ly2);
            lastX1 = l.lx1;
            lastY1 = l.ly1;
            lastX2 = l.lx2;
            lastY2 = l.ly2;
        }
        const auto& lastLine = sections.back();
        dest.lineTo (lastX2, lastY2);
        dest.lineTo (lastLine.rx1, lastLine.ry1);
        lastX1 = lastLine.rx1;
        lastY1 = lastLine.ry1;
        lastX2 = lastLine.rx2;
        lastY2 = lastLine.ry2;
        // The test comes before the decrement, so the loop runs from the last section but one down
        // to 0, and not at all for a single section.
        for (size_t i = sections.size() - 1; i-- > 0;)
        {
            const auto& l = sections[i];
            addEdgeAndJoint (lastX1, lastY1, lastX2, lastY2, l.rx1, l.ry1, l.rx2, l.ry2);
            lastX1 = l.rx1;
            lastY1 = l.ry1;
            lastX2 = l.rx2;
            lastY2 = l.ry2;
        }
        dest.lineTo (lastX2, lastY2);
        dest.closeSubPath();
    }
};

// fillPathExactOrTight (g, path) for a path whose rows hold many points (a
// stroke's outline: a nearly flat edge lays one a pixel): under a clip of one
// rectangle each row's windings are summed as they are walked (one pass
// over its points instead of two); elsewhere the same fill as before.
inline void fillOutlineExact (juce::Graphics& g, const juce::Path& path)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    // Null for a renderer, fill or clip this way of filling does not handle; the fallback then
    // draws the path.
    const auto* region = state != nullptr ? exactfill::colourFillClip<State::RectangleListRegionType> (*state) : nullptr;
    if (region == nullptr || region->clip.getNumRectangles() != 1)
    {
        fillPathExactOrTight (g, path);
        return;
    }
    if (path.isEmpty())
        return;
    const auto transform = state->transform.getTransformWith ({});
    const auto bounds = tightTableArea (region->clip.getRectangle (0), path, transform);
    if (bounds.isEmpty())
        return;
    auto& s = exactfill::scratch();
    int firstRow = 0, lastRow = 0;
    // Nothing has been drawn at this point, so returning leaves the image untouched.
    if (! exactfill::layRows (path, transform, bounds, s, firstRow, lastRow))
        return;
    const bool nonZero = path.isUsingNonZeroWinding();
    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    exactfill::RowFiller filler { state->fillType.colour.getPixelARGB() };
    for (int r = firstRow; r <= lastRow; ++r)
    {
        // The rows lie end to end in one array: row r runs from rowStart[r] up to rowStart[r + 1].
        exactfill::Item* items = s.rows.data() + s.rowStart[(size_t) r];
        const int n = s.rowStart[(size_t) r + 1] - s.rowStart[(size_t) r];
        // A span needs an edge to open it and another to close it, so fewer than two points cover
        // nothing.
        if (n < 2)
            continue;
        // The winding is summed from point to point along the row, so the points must be in order
        // before the walk.
        exactfill::sortRow (items, n, s);
        // Rows are counted from the top of `bounds`, image lines from the top of the image, hence
        // the added offset.
        filler.line = reinterpret_cast<juce::uint32*> (dest.getLinePointer (bounds.getY() + r));
        exactfill::walkSummed (items, n, nonZero, filler);
    }
}
}
