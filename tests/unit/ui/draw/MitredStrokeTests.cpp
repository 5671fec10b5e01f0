/*
 * Checks lm::MitredStroker and lm::fillOutlineExact against JUCE, which serves as the reference
 * throughout. Points held in Runs go two ways: into a juce::Path that PathStrokeType strokes, and
 * one at a time into the stroker; the two outlines must then hold identical elements. Line
 * segments are compared in the same way with Path::addLineSegment. The last test takes finished
 * outlines and compares drawn pixels instead, over combinations of scale, clip and colour.
 */
#include <gtest/gtest.h>

#include "ui/draw/MitredStroke.h"

#include "support/FillComparison.h"

#include <random>

namespace
{
using P = juce::Point<float>;

// A source path and the same runs fed to the stroker: each run a moveTo and
// lineTos, as the path is made.
struct Runs
{
    // A run of one point becomes a moveTo with no lineTo after it, and an empty run adds nothing
    // to either side.
    std::vector<std::vector<P>> runs;

    // Sub-paths are left open, so both ends of each run get butt ends rather than a closing joint.
    juce::Path path() const
    {
        juce::Path p;
        for (const auto& run : runs)
            for (size_t i = 0; i < run.size(); ++i)
                i == 0 ? p.startNewSubPath (run[i]) : p.lineTo (run[i]);
        return p;
    }

    // The stroker writes into `out` between start and finish: start comes before the first point,
    // and the outline is read only after finish has ended the last run.
    juce::Path stroked (float thickness) const
    {
        juce::Path out;
        // On an empty path lineTo first starts a sub-path at the origin, so `out` holds a real
        // line. If start left it there the comparison would fail, even at thickness 0, where the
        // expected outline is empty.
        out.lineTo (5.0f, 5.0f);   // something to clear
        lm::MitredStroker stroker;
        stroker.start (out, thickness);
        for (const auto& run : runs)
            for (size_t i = 0; i < run.size(); ++i)
                i == 0 ? stroker.moveTo (run[i]) : stroker.lineTo (run[i]);
        stroker.finish();
        return out;
    }
};

juce::Path juceStroke (const juce::Path& source, float thickness)
{
    juce::Path out;
    juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (out, source);
    return out;
}

// Every element of the outline the same as PathStrokeType's (Path's equality
// compares the element data exactly): the fills of the two are then the same
// pixels by construction.
TEST (MitredStroke, MakesPathStrokeTypesOutlinePointForPoint)
{
    // The short step here, (5, 5) to (5.004, 5.003), is 0.005 long. Lone points appear only in
    // these hand-made cases, as the wandering runs below have at least two.
    std::vector<std::pair<const char*, Runs>> cases {
        { "one segment", { { { { 1.0f, 2.0f }, { 30.5f, 7.25f } } } } },
        { "a lone point, then a run", { { { { 4.0f, 4.0f } }, { { 0.0f, 0.0f }, { 10.0f, 0.0f }, { 10.0f, 10.0f } } } } },
        { "a hairpin (the mitre too long: a blunt joint)", { { { { 0.0f, 0.0f }, { 40.0f, 1.0f }, { 0.0f, 2.0f } } } } },
        { "a point repeated and a step shorter than the stroker's least",
          { { { { 5.0f, 5.0f }, { 5.0f, 5.0f }, { 5.004f, 5.003f }, { 20.0f, 9.0f }, { 20.0f, 9.0f } } } } },
        { "only repeated points", { { { { 3.0f, 3.0f }, { 3.0f, 3.0f }, { 3.0f, 3.0f } } } } },
        { "straight on, then back on itself", { { { { 0.0f, 0.0f }, { 10.0f, 0.0f }, { 20.0f, 0.0f }, { 10.0f, 0.0f } } } } },
        { "axis-parallel turns (the parallel-line branches)",
          { { { { 0.0f, 0.0f }, { 0.0f, 10.0f }, { 0.0f, 20.0f }, { 10.0f, 20.0f }, { 20.0f, 20.0f }, { 20.0f, 5.0f } } } } },
    };

    // Wandering polylines as the hologram draws them: small jittered steps,
    // some runs cut short.
    std::mt19937 random (7);
    // The order in which a constructor's arguments draw numbers is unspecified, so the polylines
    // may differ between compilers. That does no harm: both sides are made from the same stored
    // points.
    std::uniform_real_distribution<float> jitter (-3.0f, 3.0f), step (0.0f, 12.0f);
    for (int k = 0; k < 40; ++k)
    {
        Runs r;
        P at (100.0f + 10.0f * jitter (random), 80.0f + 10.0f * jitter (random));
        const int runs = 1 + k % 3;
        for (int j = 0; j < runs; ++j)
        {
            std::vector<P> run;
            // Between 2 and 10 points: k = 5, j = 1 gives 36 % 9 = 0, so 2; k = 1, j = 1 gives 8 %
            // 9 = 8, so 10.
            const int points = 2 + (k * 7 + j) % 9;
            for (int i = 0; i < points; ++i)
            {
                run.push_back (at);
                // `at` moves on after the last point too and carries into the next run, which
                // leaves a gap one step wide. With k % 4 == 0 the x step lies between -3 and 3.6,
                // so the line often doubles back; otherwise it reaches 15 and mostly goes forward.
                at += P (step (random) * (k % 4 == 0 ? 0.05f : 1.0f) + jitter (random), jitter (random));
            }
            r.runs.push_back (run);
        }
        cases.push_back ({ "wandering", r });
    }

    for (const auto& [name, runs] : cases)
        for (float thickness : { 0.0f, 0.5f, 2.3f, 4.15f, 12.0f })
        {
            const auto expected = juceStroke (runs.path(), thickness);
            const auto made = runs.stroked (thickness);
            EXPECT_TRUE (made == expected) << name << ", thickness " << thickness;
            // Path keeps its bounds apart from its element data and equality ignores them, so they
            // need a check of their own.
            EXPECT_EQ (made.getBounds(), expected.getBounds()) << name << ", thickness " << thickness;
        }
}

// Two segments go into each path, the second reversed and half as wide, so the call must append to
// what is there and keep the corner order for either direction. The lines include one of no
// length, a vertical one and one about 0.0003 long.
TEST (MitredStroke, AddsLineSegmentsAsPathDoes)
{
    const juce::Line<float> lines[] = { { 1.0f, 2.0f, 30.0f, 9.5f }, { 30.0f, 9.5f, 1.0f, 2.0f }, { 4.0f, 4.0f, 4.0f, 4.0f },
                                        { -3.0f, 7.0f, -3.0f, -20.0f }, { 0.1f, 0.2f, 0.1003f, 0.2001f } };
    for (const auto& line : lines)
        for (float thickness : { 0.6f, 1.3f, 3.0f })
        {
            juce::Path expected, made;
            expected.addLineSegment (line, thickness);
            expected.addLineSegment (line.reversed(), 0.5f * thickness);
            lm::MitredStroker::addLineSegment (made, line, thickness);
            lm::MitredStroker::addLineSegment (made, line.reversed(), 0.5f * thickness);
            EXPECT_TRUE (made == expected) << line.getStartX() << ", " << line.getStartY() << " thickness " << thickness;
        }
}

// An outline filled with its rows' windings summed as they are walked gives
// the renderer's pixels: strokes nearly flat and steep, crossing themselves,
// segments drawn apart, an even-odd shape; under one rectangle (and none),
// under rectangles, under a shape (the last two left to the usual fill), at
// whole and fractional scales.
TEST (MitredStroke, OutlineFillGivesTheRenderersPixels)
{
    std::vector<juce::Path> outlines;
    for (int seed = 0; seed < 3; ++seed)
    {
        juce::Path line;
        for (int i = 0; i <= 40; ++i)
        {
            const float u = (float) i / 40.0f;
            // Seed 1 runs down the image, the others across it. The absolute value makes a sharp
            // corner where the sine changes sign: for seed 2 that is at u = (pi - 2) / 3, about
            // 0.38.
            const P p = seed == 1 ? P (40.0f + 30.0f * std::sin (9.0f * u), 2.0f + 110.0f * u)
                                  : P (2.0f + 150.0f * u, 60.0f - 50.0f * std::abs (std::sin (3.0f * u + (float) seed)));
            i == 0 ? line.startNewSubPath (p) : line.lineTo (p);
        }
        juce::Path outline;
        juce::PathStrokeType (1.3f + 2.1f * (float) seed, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createStrokedPath (outline, line);
        outlines.push_back (outline);
    }
    juce::Path segments;
    // Each segment spans 8 across and starts 11 after the one before (10 to 18, then 21 to 29),
    // which leaves 3 between their ends, more than the greatest width of 1.4.
    for (int i = 0; i < 12; ++i)
        lm::MitredStroker::addLineSegment (segments, { 10.0f + 11.0f * (float) i, 20.0f + 3.0f * (float) (i % 4), 18.0f + 11.0f * (float) i, 70.0f - 2.0f * (float) i },
                                           0.6f + 0.2f * (float) (i % 5));
    outlines.push_back (segments);
    juce::Path evenOdd;
    evenOdd.addEllipse (20.0f, 10.0f, 90.0f, 70.0f);
    // The rectangle lies wholly inside the ellipse, so under the even-odd rule it is a hole.
    evenOdd.addRectangle (40.3f, 30.6f, 30.0f, 20.0f);
    evenOdd.setUsingNonZeroWinding (false);
    outlines.push_back (evenOdd);

    enum class Clip { rectangle, none, pieces, shape };
    // The colours' alphas are 0x80, 0xff and 0x0c: half, opaque and nearly clear, so blending is
    // compared as well as coverage.
    for (const float scale : { 1.0f, 0.6f, 1.5f })
        for (const auto clip : { Clip::rectangle, Clip::none, Clip::pieces, Clip::shape })
            for (const auto colour : { juce::Colour (0x80f072d2), juce::Colour (0xffffb9e2), juce::Colour (0x0c8e4480) })
                for (size_t k = 0; k < outlines.size(); ++k)
                {
                    const auto under = lmtest::noisyImage (190, 150, (int) k);
                    // The clip is set before the transform, so it covers the same pixels at each
                    // scale; the other way round it would be scaled and shifted with the outline.
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        if (clip == Clip::rectangle)
                            g.reduceClipRegion (13, 9, 101, 64);
                        else if (clip == Clip::pieces)
                            g.reduceClipRegion (lmtest::randomPieces ((int) k + 3, 20, 190, 150));
                        else if (clip == Clip::shape)
                        {
                            juce::Path rounded;
                            rounded.addRoundedRectangle (6.3f, 4.6f, 171.0f, 133.5f, 17.0f);
                            g.reduceClipRegion (rounded);
                        }
                        // Scaled first, then moved: x = 10 at scale 1.5 lands on 15.37. The offset
                        // keeps whole coordinates off the pixel grid even at scale 1.
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                        g.setColour (colour);
                    };
                    EXPECT_EQ (lmtest::differingFills (under, setUp, [&] (juce::Graphics& g) { g.fillPath (outlines[k]); },
                                                       [&] (juce::Graphics& g) { lm::fillOutlineExact (g, outlines[k]); }),
                               0)
                        << "scale " << scale << ", clip " << (int) clip << ", outline " << k << ", colour " << colour.toString();
                }
}
}
