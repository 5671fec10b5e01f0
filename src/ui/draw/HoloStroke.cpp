#include "ui/draw/HoloStroke.h"
#include "ui/draw/CoverFill.h"
#include "ui/draw/HoloMath.h"
#include "ui/look/Palette.h"

namespace lm
{
juce::Path hologramPassPath (const std::vector<juce::Point<float>>& points, float time, float seed,
                             float offsetX, float keep, float jitter)
{
    juce::Path path;
    makeHologramPassPath (path, points, time, seed, offsetX, keep, jitter);
    return path;
}

void makeHologramPassPath (juce::Path& path, const std::vector<juce::Point<float>>& points, float time, float seed,
                           float offsetX, float keep, float jitter)
{
    using namespace holo;

    path.clear();
    const float dropStep = std::floor (8.0f * time);
    juce::Point<float> pending;     // a kept point that has not been joined yet
    bool havePending = false;
    bool inSubPath = false;

    for (size_t n = 0; n < points.size(); ++n)
    {
        const float i = (float) n;
        if (fract (std::sin (17.3f * i + dropStep) * 43758.547f) > keep)
        {
            havePending = false;
            inSubPath = false;
            continue;
        }

        const float t = 3.1f * i + 2.2f * time + seed;
        const juce::Point<float> moved { points[n].x + offsetX + jitter * (valueNoise (t) - 0.5f),
                                         points[n].y + jitter * (valueNoise (t + 50.0f) - 0.5f) };
        if (inSubPath)
        {
            path.lineTo (moved);
        }
        else if (havePending)
        {
            // A lone point draws nothing: a sub-path starts only once it has a segment.
            path.startNewSubPath (pending);
            path.lineTo (moved);
            inSubPath = true;
        }
        else
        {
            pending = moved;
            havePending = true;
        }
    }
}
}

namespace
{
void strokePass (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float time, float seed,
                 float offsetX, float keep, float jitter, juce::Colour colour, float lineWidth)
{
    static thread_local juce::Path path;
    lm::makeHologramPassPath (path, points, time, seed, offsetX, keep, jitter);
    if (path.isEmpty())
        return;
    g.setColour (colour);
    lm::strokePathCovered (g, path, juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
}

void lmhStroke (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float time,
                juce::Colour colour, float alpha, float width, float seed, float chroma, float keep, float jitter)
{
    if (points.size() < 2)
        return;

    const float a = lm::holo::clamp01 (alpha);
    if (chroma > 0.0f)
        strokePass (g, points, time, seed, chroma, keep, jitter, lm::kHoloDeepBlue.withAlpha (0.42f * a), width + 0.9f);
    strokePass (g, points, time, seed, 0.0f, keep, jitter, colour.withAlpha (a), width);
}

void lmhLine (juce::Graphics& g, float x1, float y1, float x2, float y2, float time, juce::Colour colour,
              float alpha, float width, float seed, float chroma, int segments, float keep, float jitter)
{
    if (segments < 1)
        return;

    std::vector<juce::Point<float>> points;
    points.reserve ((size_t) segments + 1);
    for (int i = 0; i <= segments; ++i)
    {
        const float f = (float) i / (float) segments;
        points.push_back ({ x1 + (x2 - x1) * f, y1 + (y2 - y1) * f });
    }
    lmhStroke (g, points, time, colour, alpha, width, seed, chroma, keep, jitter);
}
