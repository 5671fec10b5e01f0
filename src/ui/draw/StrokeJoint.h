#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// The stroker's arithmetic for a side's two offset edges and the joint from
// one side's edge onto the next's, float operation for float operation, as
// both the open polyline stroke and the closed polygon outline make them.
namespace lm
{
namespace polystroke
{
    // One segment with its two sides, as the stroker keeps them.
    struct Section
    {
        float x1, y1, x2, y2;      // the segment
        float lx1, ly1, lx2, ly2;  // its left side
        float rx1, ry1, rx2, ry2;  // its right side

        // The sides from the segment's direction (dx, dy) scaled by `offset`
        // (half the thickness over the segment's length).
        void setSides (float dx, float dy, float offset) noexcept
        {
            dx *= offset;
            dy *= offset;
            rx2 = x1 - dy;
            ry2 = y1 + dx;
            lx1 = x1 + dy;
            ly1 = y1 - dx;
            lx2 = x2 + dy;
            ly2 = y2 - dx;
            rx1 = x2 - dy;
            ry1 = y2 + dx;
        }
    };

    // Where the lines through (x1, y1)-(x2, y2) and (x3, y3)-(x4, y4) meet,
    // and whether within both; where not, how far beyond the first line's
    // end (squared, negative short of it). The stroker's own arithmetic.
    inline bool lineIntersection (const float x1, const float y1, const float x2, const float y2, const float x3, const float y3,
                                  const float x4, const float y4, float& intersectionX, float& intersectionY,
                                  float& distanceBeyondLine1EndSquared) noexcept
    {
        if (x2 != x3 || y2 != y3)
        {
            auto dx1 = x2 - x1;
            auto dy1 = y2 - y1;
            auto dx2 = x4 - x3;
            auto dy2 = y4 - y3;
            auto divisor = dx1 * dy2 - dx2 * dy1;

            if (divisor == 0.0f)
            {
                if (! ((dx1 == 0.0f && dy1 == 0.0f) || (dx2 == 0.0f && dy2 == 0.0f)))
                {
                    if (dy1 == 0.0f && dy2 != 0.0f)
                    {
                        auto along = (y1 - y3) / dy2;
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
                        auto along = (y3 - y1) / dy1;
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
                        auto along = (x1 - x3) / dx2;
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
                        auto along = (x3 - x1) / dx1;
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

            auto along1 = ((y1 - y3) * dx2 - (x1 - x3) * dy2) / divisor;
            intersectionX = x1 + along1 * dx1;
            intersectionY = y1 + along1 * dy1;

            if (along1 >= 0 && along1 <= 1.0f)
            {
                auto along2 = ((y1 - y3) * dx1 - (x1 - x3) * dy1) / divisor;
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

    // True where the turn from (ax, ay) to (bx, by) (a curved joint's two
    // side points seen from the joint) is surely less than 0.085 radians:
    // the arc between them then has no point (its step is 0.1), whichever
    // way the arctangents wrap. Worked in double, well clear of float error.
    inline bool surelyNoArc (float ax, float ay, float bx, float by) noexcept
    {
        const double dot = (double) ax * bx + (double) ay * by;
        const double cross = (double) ax * by - (double) ay * bx;
        constexpr double tan2 = 0.0073; // tan (0.085)^2 is 0.007264
        return dot > 0.0 && cross * cross < tan2 * dot * dot;
    }

    // A side's edge to (x2, y2) and its joint onto the next side starting at
    // (x3, y3), as the stroker adds them, through sink.lineTo.
    template <typename Sink>
    inline void addEdgeAndJoint (Sink& sink, juce::PathStrokeType::JointStyle style, float maxMiterExtensionSquared, float width,
                                 float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float midX, float midY)
    {
        if (style == juce::PathStrokeType::beveled || (x3 == x4 && y3 == y4) || (x1 == x2 && y1 == y2))
        {
            sink.lineTo (x2, y2);
            sink.lineTo (x3, y3);
            return;
        }
        float jx, jy, distanceBeyondLine1EndSquared;
        if (lineIntersection (x1, y1, x2, y2, x3, y3, x4, y4, jx, jy, distanceBeyondLine1EndSquared))
        {
            sink.lineTo (jx, jy);
            return;
        }
        if (style == juce::PathStrokeType::mitered)
        {
            if (distanceBeyondLine1EndSquared < maxMiterExtensionSquared && distanceBeyondLine1EndSquared > 0.0f)
            {
                sink.lineTo (jx, jy);
            }
            else
            {
                sink.lineTo (x2, y2);
                sink.lineTo (x3, y3);
            }
            return;
        }

        sink.lineTo (x2, y2);
        if (! surelyNoArc (x2 - midX, y2 - midY, x3 - midX, y3 - midY))
        {
            float angle1 = std::atan2 (x2 - midX, y2 - midY);
            float angle2 = std::atan2 (x3 - midX, y3 - midY);
            const float angleIncrement = 0.1f;
            if (std::abs (angle1 - angle2) > angleIncrement)
            {
                if (angle2 > angle1 + juce::MathConstants<float>::pi
                    || (angle2 < angle1 && angle2 >= angle1 - juce::MathConstants<float>::pi))
                {
                    if (angle2 > angle1)
                        angle2 -= juce::MathConstants<float>::twoPi;
                    angle1 -= angleIncrement;
                    while (angle1 > angle2)
                    {
                        sink.lineTo (midX + width * std::sin (angle1), midY + width * std::cos (angle1));
                        angle1 -= angleIncrement;
                    }
                }
                else
                {
                    if (angle1 > angle2)
                        angle1 -= juce::MathConstants<float>::twoPi;
                    angle1 += angleIncrement;
                    while (angle1 < angle2)
                    {
                        sink.lineTo (midX + width * std::sin (angle1), midY + width * std::cos (angle1));
                        angle1 += angleIncrement;
                    }
                }
            }
        }
        sink.lineTo (x3, y3);
    }
}
}
