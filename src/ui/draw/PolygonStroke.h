#pragma once

#include "ui/draw/StrokeJoint.h"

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
    std::array<polystroke::Section, 8> sides;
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
        s.setSides (dx, dy, width / std::sqrt (hypotSquared));
    }

    const float maxMiterExtensionSquared = 9.0f * thickness * thickness;
    // A mitred joint never reaches the curved joint's arc (whose centre and
    // radius these 0s and `width` would be).
    constexpr auto mitred = juce::PathStrokeType::mitered;
    dest.clear();
    dest.setUsingNonZeroWinding (true);
    // The left edges in order, joined round to the first.
    const auto& first = sides[0];
    dest.startNewSubPath (first.lx1, first.ly1);
    float lastX1 = first.lx1, lastY1 = first.ly1, lastX2 = first.lx2, lastY2 = first.ly2;
    for (int i = 1; i <= n; ++i)
    {
        const auto& s = sides[(size_t) (i % n)];
        polystroke::addEdgeAndJoint (dest, mitred, maxMiterExtensionSquared, width, lastX1, lastY1, lastX2, lastY2, s.lx1, s.ly1, s.lx2,
                                     s.ly2, 0.0f, 0.0f);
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
        polystroke::addEdgeAndJoint (dest, mitred, maxMiterExtensionSquared, width, lastX1, lastY1, lastX2, lastY2, s.rx1, s.ry1, s.rx2,
                                     s.ry2, 0.0f, 0.0f);
        lastX1 = s.rx1;
        lastY1 = s.ry1;
        lastX2 = s.rx2;
        lastY2 = s.ry2;
    }
    dest.closeSubPath();
    return true;
}
}
