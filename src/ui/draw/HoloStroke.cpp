#include "ui/draw/HoloStroke.h"
#include "ui/draw/SmallPathFill.h"
#include "ui/draw/HoloMath.h"
#include "ui/look/Palette.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace lm
{
juce::Path hologramPassPath (const std::vector<juce::Point<float>>& points, float time, float seed,
                             float offsetX, float keep, float jitter)
{
    juce::Path path;
    makeHologramPassPath (path, points, time, seed, offsetX, keep, jitter);
    return path;
}

namespace holopass
{
    // A pass's points after the drop and the jitter: whether each is kept and
    // its jitter (the same for every pass of a stroke; only the offset differs).
    struct PassPoint
    {
        bool kept = false;
        float dx = 0.0f, dy = 0.0f;
    };

    // The drop hashes of the first `count` point indices at one drop step (the
    // same for every stroke drawn at that time), made once per step.
    const float* dropHashes (float dropStep, size_t count)
    {
        static thread_local float step = std::numeric_limits<float>::quiet_NaN();
        static thread_local std::vector<float> values;
        if (! (step == dropStep))
        {
            step = dropStep;
            values.clear();
        }
        while (values.size() < count)
        {
            const float i = (float) values.size();
            values.push_back (holo::fract (std::sin (17.3f * i + dropStep) * 43758.547f));
        }
        return values.data();
    }

    // holo::hash of a whole number, kept in a small table by that number: the
    // jitter of every stroke reads the hashes of the same few hundred whole
    // numbers, frame after frame (the same values, computed once).
    float wholeHash (float i)
    {
        struct Entry
        {
            float key = std::numeric_limits<float>::quiet_NaN(), value = 0.0f;
        };
        constexpr int size = 2048;
        static thread_local std::array<Entry, size> table;
        if (! (std::abs (i) < 1.0e6f))
            return holo::hash (i);
        auto& e = table[(size_t) ((int) i & (size - 1))];
        if (! (e.key == i))
            e = { i, holo::hash (i) };
        return e.value;
    }

    // holo::valueNoise through the kept hashes.
    float keptValueNoise (float z)
    {
        const float i = std::floor (z);
        const float f = z - i;
        const float m = f * f * (3.0f - 2.0f * f);
        return (1.0f - m) * wholeHash (i) + m * wholeHash (i + 1.0f);
    }

    std::vector<PassPoint>& passPoints (const std::vector<juce::Point<float>>& points, float time, float seed, float keep,
                                        float jitter)
    {
        static thread_local std::vector<PassPoint> pass;
        pass.resize (points.size());
        const float* drop = dropHashes (std::floor (8.0f * time), points.size());
        for (size_t n = 0; n < points.size(); ++n)
        {
            auto& p = pass[n];
            p.kept = ! (drop[n] > keep);
            if (! p.kept)
                continue;
            const float t = 3.1f * (float) n + 2.2f * time + seed;
            p.dx = jitter * (keptValueNoise (t) - 0.5f);
            p.dy = jitter * (keptValueNoise (t + 50.0f) - 0.5f);
        }
        return pass;
    }

    void buildPassPath (juce::Path& path, const std::vector<juce::Point<float>>& points, const std::vector<PassPoint>& pass,
                        float offsetX)
    {
        path.clear();
        juce::Point<float> pending;     // a kept point that has not been joined yet
        bool havePending = false;
        bool inSubPath = false;

        for (size_t n = 0; n < points.size(); ++n)
        {
            if (! pass[n].kept)
            {
                havePending = false;
                inSubPath = false;
                continue;
            }

            const juce::Point<float> moved { points[n].x + offsetX + pass[n].dx, points[n].y + pass[n].dy };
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

void makeHologramPassPath (juce::Path& path, const std::vector<juce::Point<float>>& points, float time, float seed,
                           float offsetX, float keep, float jitter)
{
    holopass::buildPassPath (path, points, holopass::passPoints (points, time, seed, keep, jitter), offsetX);
}
}

namespace
{
void strokePass (juce::Graphics& g, const std::vector<juce::Point<float>>& points,
                 const std::vector<lm::holopass::PassPoint>& pass, float offsetX, juce::Colour colour, float lineWidth)
{
    static thread_local juce::Path path;
    lm::holopass::buildPassPath (path, points, pass, offsetX);
    if (path.isEmpty())
        return;
    g.setColour (colour);
    // The outline is filled through SmallPathFill (JUCE's pixels; for these
    // short strokes its row walk is quicker than the cover sweep).
    static thread_local juce::Path stroke;
    juce::PathStrokeType (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (stroke, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    lm::fillPathSmall (g, stroke);
}
}

void lmhStroke (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float time,
                juce::Colour colour, float alpha, float width, float seed, float chroma, float keep, float jitter)
{
    if (points.size() < 2)
        return;

    const float a = lm::holo::clamp01 (alpha);
    // Both passes drop and jitter the same points.
    const auto& pass = lm::holopass::passPoints (points, time, seed, keep, jitter);
    if (chroma > 0.0f)
        strokePass (g, points, pass, chroma, lm::kHoloDeepBlue.withAlpha (0.42f * a), width + 0.9f);
    strokePass (g, points, pass, 0.0f, colour.withAlpha (a), width);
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
