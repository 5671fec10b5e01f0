#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

// The outline PathStrokeType makes of a closed polygon with mitred joints
// (its default), made straight from the corners: the same points, with the
// same arithmetic, in the same path elements, without flattening a path,
// gathering its lines in a list (whose storage the stroker asks afresh each
// time) and building a new path. A scene that strokes the faces of a solid
// every tick makes hundreds of these.
//
// It covers the polygons whose every side is longer than the stroker's
// shortest segment (it then takes each side as one line); others are left to
// PathStrokeType (strokePolygonMitred returns false and makes nothing).
namespace lm
{
namespace polygonstroke
{
    // Where two lines meet, as the stroker finds it: the point, how far past
    // the first line's end it lies (squared, negative when short of it), and
    // whether it lies within both lines.
    inline bool lineIntersection (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                  float& intersectionX, float& intersectionY, float& distanceBeyondLine1EndSquared) noexcept
    {
        if (x2 == x3 && y2 == y3)
        {
            intersectionX = x2;
            intersectionY = y2;
            distanceBeyondLine1EndSquared = 0.0f;
            return true;
        }
        const float dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
        const float divisor = dx1 * dy2 - dx2 * dy1;
        if (divisor == 0.0f)
        {
            if (! ((dx1 == 0.0f && dy1 == 0.0f) || (dx2 == 0.0f && dy2 == 0.0f)))
            {
                if (dy1 == 0.0f && dy2 != 0.0f)
                {
                    const float along = (y1 - y3) / dy2;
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
                    const float along = (y3 - y1) / dy1;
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
                    const float along = (x1 - x3) / dx2;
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
                    const float along = (x3 - x1) / dx1;
                    intersectionX = x3;
                    intersectionY = y1 + along * dy1;
                    distanceBeyondLine1EndSquared = (along - 1.0f) * dy1;
                    distanceBeyondLine1EndSquared *= distanceBeyondLine1EndSquared;
                    if (along < 1.0f)
                        distanceBeyondLine1EndSquared = -distanceBeyondLine1EndSquared;
                    return along >= 0 && along <= 1.0f;
                }
            }
            intersectionX = 0.5f * (x2 + x3);
            intersectionY = 0.5f * (y2 + y3);
            distanceBeyondLine1EndSquared = 0.0f;
            return false;
        }
        const float along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
        intersectionX = x1 + along1 * dx1;
        intersectionY = y1 + along1 * dy1;
        if (along1 >= 0 && along1 <= 1.0f)
        {
            const float along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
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

    // One side's edge (x1, y1)-(x2, y2) carried on to the next's (x3, y3)-(x4,
    // y4) through a mitred joint, or a blunt one where the mitre would reach
    // too far.
    inline void addEdgeAndJoint (juce::Path& dest, float maxMiterExtensionSquared, float x1, float y1, float x2, float y2,
                                 float x3, float y3, float x4, float y4)
    {
        if ((x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
        {
            dest.lineTo (x2, y2);
            dest.lineTo (x3, y3);
            return;
        }
        float jx, jy, distanceBeyondLine1EndSquared;
        if (lineIntersection (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy, distanceBeyondLine1EndSquared)
            || (distanceBeyondLine1EndSquared < maxMiterExtensionSquared && distanceBeyondLine1EndSquared > 0.0f))
        {
            dest.lineTo (jx, jy);
        }
        else
        {
            dest.lineTo (x2, y2);
            dest.lineTo (x3, y3);
        }
    }

    // A side with its two offset edges, left and right of its direction.
    struct Side
    {
        float x1, y1, x2, y2;
        float lx1, ly1, lx2, ly2;
        float rx1, ry1, rx2, ry2;
    };
}

// Makes in `dest` (cleared first) the outline
// PathStrokeType (thickness).createStrokedPath (dest, polygon) makes of the
// closed polygon through `corners` (n of them, 3 to 8, the polygon's path
// being startNewSubPath at the first, lineTo each other, closeSubPath), at
// any extra accuracy (a polygon has no curves to flatten). Returns false,
// leaving `dest` as it was, where a side is too short for it (see above).
inline bool strokePolygonMitred (juce::Path& dest, const juce::Point<float>* corners, int n, float thickness)
{
    if (n < 3 || n > 8 || thickness <= 0.0f)
        return false;
    constexpr float minSegmentLength = 0.0001f;
    const float width = 0.5f * thickness;
    std::array<polygonstroke::Side, 8> sides;
    for (int i = 0; i < n; ++i)
    {
        const auto a = corners[i], b = corners[(i + 1) % n];
        auto& s = sides[(size_t) i];
        s.x1 = a.x;
        s.y1 = a.y;
        s.x2 = b.x;
        s.y2 = b.y;
        float dx = s.x2 - s.x1, dy = s.y2 - s.y1;
        const float hypotSquared = dx * dx + dy * dy;
        // Shorter sides the stroker joins to the next (or, for the closing
        // one, keeps only as the line that closes the path).
        if (! (hypotSquared > minSegmentLength))
            return false;
        const float offset = width / std::sqrt (hypotSquared);
        dx *= offset;
        dy *= offset;
        s.rx2 = s.x1 - dy;
        s.ry2 = s.y1 + dx;
        s.lx1 = s.x1 + dy;
        s.ly1 = s.y1 - dx;
        s.lx2 = s.x2 + dy;
        s.ly2 = s.y2 - dx;
        s.rx1 = s.x2 - dy;
        s.ry1 = s.y2 + dx;
    }

    const float maxMiterExtensionSquared = 9.0f * thickness * thickness;
    dest.clear();
    dest.setUsingNonZeroWinding (true);
    // The left edges in order, joined round to the first.
    const auto& first = sides[0];
    dest.startNewSubPath (first.lx1, first.ly1);
    float lastX1 = first.lx1, lastY1 = first.ly1, lastX2 = first.lx2, lastY2 = first.ly2;
    for (int i = 1; i <= n; ++i)
    {
        const auto& s = sides[(size_t) (i % n)];
        polygonstroke::addEdgeAndJoint (dest, maxMiterExtensionSquared, lastX1, lastY1, lastX2, lastY2, s.lx1, s.ly1, s.lx2, s.ly2);
        lastX1 = s.lx1;
        lastY1 = s.ly1;
        lastX2 = s.lx2;
        lastY2 = s.ly2;
    }
    dest.closeSubPath();
    // Then the right edges backwards, joined round to the last.
    const auto& last = sides[(size_t) (n - 1)];
    dest.startNewSubPath (last.rx1, last.ry1);
    lastX1 = last.rx1;
    lastY1 = last.ry1;
    lastX2 = last.rx2;
    lastY2 = last.ry2;
    for (int i = n - 2; i >= -1; --i)
    {
        const auto& s = sides[(size_t) (i >= 0 ? i : n - 1)];
        polygonstroke::addEdgeAndJoint (dest, maxMiterExtensionSquared, lastX1, lastY1, lastX2, lastY2, s.rx1, s.ry1, s.rx2, s.ry2);
        lastX1 = s.rx1;
        lastY1 = s.ry1;
        lastX2 = s.rx2;
        lastY2 = s.ry2;
    }
    dest.closeSubPath();
    return true;
}
}
