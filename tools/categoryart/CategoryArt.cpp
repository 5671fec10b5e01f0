/*
 * Paints one picture per named category, entirely from code. drawPicture finds the name in
 * kScenes, lays down a background, runs the scene's motif twice, first small and blurred as a
 * bloom and then sharp on top, and ends with a vignette. The motifs share one signature and keep
 * no state: what varies in them comes from the random generator they are handed, so adding,
 * removing or reordering a draw changes everything scattered after it. Most of their lines and
 * dots go through glowStroke and glowDot, which give the pictures their common look.
 */
#include "CategoryArt.h"
#include "ui/look/Palette.h"

#include <cmath>
#include <tuple>
#include <vector>

namespace lmart
{
namespace
{
    using namespace Zida;
    using juce::Colour;
    using juce::Path;
    using juce::Point;

    // The motifs mix these with literal coordinates, so a change to kWidth or kHeight would move
    // only part of each drawing.
    constexpr float W = (float) kWidth;
    constexpr float H = (float) kHeight;
    constexpr float pi = juce::MathConstants<float>::pi;

    // A stroke with a soft halo around a bright core.
    void glowStroke (juce::Graphics& g, const Path& path, Colour colour, float width, float alpha = 1.0f)
    {
        // Three passes over the same path, widest first so that the narrower ones stay visible on
        // top: a width of 5 gives a halo of 16, a body of 5 and a white core of 1.75. The alpha
        // argument scales all three together.
        const juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::curved;
        g.setColour (colour.withMultipliedAlpha (0.18f * alpha));
        g.strokePath (path, juce::PathStrokeType (width * 3.2f, joint, juce::PathStrokeType::rounded));
        g.setColour (colour.withMultipliedAlpha (0.85f * alpha));
        g.strokePath (path, juce::PathStrokeType (width, joint, juce::PathStrokeType::rounded));
        g.setColour (coreWhite.withMultipliedAlpha (0.35f * alpha));
        g.strokePath (path, juce::PathStrokeType (width * 0.35f, joint, juce::PathStrokeType::rounded));
    }

    // The disc version of glowStroke, centred on c: a radius of 10 gives a halo of radius 26, a
    // body of 10 and a white core of 4, drawn from the outside in.
    void glowDot (juce::Graphics& g, Point<float> c, float radius, Colour colour, float alpha = 1.0f)
    {
        g.setColour (colour.withMultipliedAlpha (0.16f * alpha));
        g.fillEllipse (c.x - radius * 2.6f, c.y - radius * 2.6f, radius * 5.2f, radius * 5.2f);
        g.setColour (colour.withMultipliedAlpha (0.9f * alpha));
        g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
        g.setColour (coreWhite.withMultipliedAlpha (0.5f * alpha));
        g.fillEllipse (c.x - radius * 0.4f, c.y - radius * 0.4f, radius * 0.8f, radius * 0.8f);
    }

    // A curve through y = f(x) across [x0, x1].
    template <typename Fn>
    Path curve (float x0, float x1, Fn&& f, float step = 3.0f)
    {
        // The loop stops short of x1 and the end point is added by itself, so the curve ends
        // exactly there whatever the step: 0 to 10 in steps of 3 visits 0, 3, 6, 9 and 10. The
        // step must be above zero or the loop would not end.
        Path p;
        p.startNewSubPath (x0, f (x0));
        for (float x = x0 + step; x < x1; x += step)
            p.lineTo (x, f (x));
        p.lineTo (x1, f (x1));
        return p;
    }

    //==========================================================================
    // Motifs, each drawn in a 1200 x 678 space.

    void echo (juce::Graphics& g, juce::Random&)
    {
        const float base = H * 0.64f;
        Path line;
        line.startNewSubPath (90.0f, base);
        line.lineTo (W - 90.0f, base);
        glowStroke (g, line, blueDeep, 1.5f, 0.6f);

        for (int i = 0; i < 9; ++i)
        {
            const float x = 150.0f + (float) i * 118.0f;
            // Each repeat has 0.74 of the level before it, and height, width, alpha and rings all
            // follow from that: the first bar is 330 high, the second about 244 and the ninth
            // about 30.
            const float level = std::pow (0.74f, (float) i);
            const float top = base - 330.0f * level;
            const auto colour = engDelay.interpolatedWith (accent, (float) i / 12.0f);

            Path bar;
            bar.startNewSubPath (x, base);
            bar.lineTo (x, top);
            glowStroke (g, bar, colour, 7.0f * std::sqrt (level) + 1.5f, 0.35f + 0.65f * level);
            glowDot (g, { x, top }, 6.0f + 5.0f * level, colour, 0.4f + 0.6f * level);

            for (int ring = 1; ring <= 3; ++ring)
            {
                // The rings shrink and fade with the level too. Around the first bar they have
                // radii of 48, 96 and 144.
                const float r = (float) ring * 30.0f * (0.6f + level);
                g.setColour (colour.withAlpha (0.22f * level / (float) ring));
                g.drawEllipse (x - r, top - r, r * 2.0f, r * 2.0f, 2.0f);
            }
        }
    }

    void tapeEcho (juce::Graphics& g, juce::Random&)
    {
        const Point<float> reels[] = { { 360.0f, 270.0f }, { 840.0f, 270.0f } };
        for (int k = 0; k < 2; ++k)
        {
            const auto c = reels[k];
            for (float r : { 170.0f, 150.0f, 62.0f })
            {
                Path circle;
                circle.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);
                // The tests on r tell the three circles apart: 170 is the bright outer rim, 150 a
                // thinner line in the same colour, and 62 the hub in the accent colour.
                glowStroke (g, circle, r > 100.0f ? warn : accent, r > 160.0f ? 3.0f : 2.0f, r > 160.0f ? 0.9f : 0.6f);
            }
            g.setColour (warn.withAlpha (0.12f));
            g.fillEllipse (c.x - 148.0f, c.y - 148.0f, 296.0f, 296.0f);
            for (int s = 0; s < 3; ++s)
            {
                // Spokes lie a third of a turn apart. The two reels start from different angles,
                // so they don't look like copies of each other.
                const float a = (float) s * 2.0f * pi / 3.0f + (k == 0 ? 0.3f : 1.1f);
                Path spoke;
                spoke.startNewSubPath (c.x + 28.0f * std::cos (a), c.y + 28.0f * std::sin (a));
                spoke.lineTo (c.x + 140.0f * std::cos (a), c.y + 140.0f * std::sin (a));
                glowStroke (g, spoke, accent, 5.0f, 0.7f);
            }
            glowDot (g, c, 12.0f, accent);
        }

        Path tape;
        // The tape leaves the underside of one reel and reaches the underside of the other in two
        // curves that meet at the dot at (600, 585). Both control points lie 15 lower than that,
        // so the tape is lifted slightly where it passes the dot.
        tape.startNewSubPath (reels[0].x - 10.0f, reels[0].y + 170.0f);
        tape.quadraticTo (450.0f, 600.0f, 600.0f, 585.0f);
        tape.quadraticTo (750.0f, 600.0f, reels[1].x + 10.0f, reels[1].y + 170.0f);
        glowStroke (g, tape, engDelay, 4.0f);
        glowDot (g, { 600.0f, 585.0f }, 9.0f, engDelay);

        // The wobbling trail of repeats along the bottom.
        for (int i = 0; i < 5; ++i)
        {
            const float y = 630.0f - (float) i * 9.0f;
            const float a = 1.0f - (float) i * 0.18f;
            // The slow second sine scales the fast one, so the wobble swells and shrinks along the
            // line; it vanishes near x = 785, where 0.004 x reaches pi.
            auto p = curve (80.0f, W - 80.0f, [&] (float x) {
                return y + 6.0f * std::sin (x * 0.035f + (float) i) * std::sin (x * 0.004f);
            });
            glowStroke (g, p, warn, 1.5f, 0.45f * a);
        }
    }

    void reverb (juce::Graphics& g, juce::Random& rng)
    {
        const Point<float> c { W * 0.5f, H * 0.5f };
        for (int ring = 1; ring <= 6; ++ring)
        {
            const float r = 55.0f * (float) ring;
            g.setColour (engDiffusion.withAlpha (0.26f / (float) ring + 0.03f));
            // Ellipses 1.4 times as wide as they are high, echoing the wider horizontal spread of
            // the dots below.
            g.drawEllipse (c.x - r * 1.4f, c.y - r, r * 2.8f, r * 2.0f, 1.6f);
        }
        for (int i = 0; i < 1600; ++i)
        {
            // Gaussian scatter from the centre: the tail spreading out.
            const float gx = (rng.nextFloat() + rng.nextFloat() + rng.nextFloat() - 1.5f) * 2.0f;
            // Three uniform draws less 1.5, doubled, give a bell-shaped value between -3 and 3
            // with a standard deviation of 1. The factors 260 and 150 in the next line are
            // therefore the spread in pixels.
            const float gy = (rng.nextFloat() + rng.nextFloat() + rng.nextFloat() - 1.5f) * 2.0f;
            const Point<float> p { c.x + gx * 260.0f, c.y + gy * 150.0f };
            // Runs from 0 at the centre to 1 at 420 pixels, and is held there beyond that. Size,
            // colour and alpha all depend on it, so the farthest dots have radius 1 and an alpha
            // of 0.08.
            const float d = std::min (1.0f, p.getDistanceFrom (c) / 420.0f);
            const float size = 1.0f + 3.2f * rng.nextFloat() * (1.0f - d);
            g.setColour (blueHot.interpolatedWith (engDiffusion, d).withAlpha (0.85f * (1.0f - d) + 0.08f));
            g.fillEllipse (p.x - size, p.y - size, size * 2.0f, size * 2.0f);
        }
        glowDot (g, c, 14.0f, coreWhite);
    }

    void ambient (juce::Graphics& g, juce::Random& rng)
    {
        for (int band = 0; band < 6; ++band)
        {
            const float y0 = 170.0f + (float) band * 62.0f;
            const float ph = (float) band * 1.3f;
            auto top = [&] (float x) { return y0 + 55.0f * std::sin (x * 0.0042f + ph) + 22.0f * std::sin (x * 0.011f - ph); };
            // Measured from the top edge, and y grows downwards: the gap of 70 varies by at most
            // 40, so a band is between 30 and 110 thick and its edges don't cross.
            auto bottom = [&] (float x) { return top (x) + 70.0f + 40.0f * std::sin (x * 0.006f + ph * 2.0f); };

            Path shape = curve (0.0f, W, top, 6.0f);
            // Goes back from right to left, because the top edge ended at x = W; in the other
            // direction the outline would cross itself.
            for (float x = W; x >= 0.0f; x -= 6.0f)
                shape.lineTo (x, bottom (x));
            shape.closeSubPath();

            const auto colour = freezeBlue.interpolatedWith (engDiffusion, (float) band / 5.0f);
            // Both end points have the same y, so the fill varies only from left to right: nearly
            // clear at the sides, strongest in the middle.
            juce::ColourGradient fill (colour.withAlpha (0.02f), 0.0f, y0, colour.withAlpha (0.02f), W, y0, false);
            fill.addColour (0.5, colour.withAlpha (0.2f));
            g.setGradientFill (fill);
            g.fillPath (shape);
            glowStroke (g, curve (0.0f, W, top, 6.0f), colour, 1.4f, 0.45f);
        }
        for (int i = 0; i < 90; ++i)
            glowDot (g, { rng.nextFloat() * W, rng.nextFloat() * H * 0.45f }, 0.8f + rng.nextFloat() * 1.6f, coreWhite,
                     0.3f + 0.5f * rng.nextFloat());
    }

    void modulation (juce::Graphics& g, juce::Random&)
    {
        for (int i = 0; i < 8; ++i)
        {
            const float ph = (float) i * 0.55f;
            const auto colour = engMood.interpolatedWith (engDiffusion, (float) i / 7.0f);
            auto wave = curve (60.0f, W - 60.0f, [&] (float x) {
                // Swings between 0.1 and 1, so a wave's height goes from 19 to 190 pixels and
                // never quite flattens. The phase steps of 0.55 fan the eight waves out.
                const float env = 0.55f + 0.45f * std::sin (x * 0.0035f + ph * 0.5f);
                return H * 0.5f + 190.0f * env * std::sin (x * 0.0105f + ph);
            });
            glowStroke (g, wave, colour, 2.6f, 0.45f + 0.07f * (float) i);
        }
        for (int k = 0; k < 5; ++k)
            glowDot (g, { 180.0f + (float) k * 210.0f, H * 0.5f }, 4.0f, blueHot, 0.7f);
    }

    void pitch (juce::Graphics& g, juce::Random&)
    {
        // Counts down so that the main voice, layer 0, is painted last and lies over the two faint
        // ones.
        for (int layer = 2; layer >= 0; --layer)
        {
            const float offset = layer == 0 ? 0.0f : (layer == 1 ? -62.0f : 62.0f);   // a voice above, one below
            const float alpha = layer == 0 ? 1.0f : 0.3f;
            const auto colour = layer == 0 ? engHarmonic.interpolatedWith (blueHot, 0.25f) : engHarmonic;
            Path steps;
            float x = 120.0f, y = 575.0f + offset;
            steps.startNewSubPath (x, y);
            for (int s = 0; s < 8; ++s)
            {
                // The rise goes 46, 54, 62 and round again, while each step moves 105 to the
                // right. After eight steps the main voice has gone from (120, 575) to (960, 151).
                const float nx = x + 95.0f, ny = y - 46.0f - (float) (s % 3) * 8.0f;
                steps.lineTo (nx - 20.0f, y);
                steps.cubicTo (nx - 4.0f, y, nx - 16.0f, ny, nx + 10.0f, ny);   // the glide
                x = nx + 10.0f;
                y = ny;
            }
            steps.lineTo (W - 90.0f, y);
            glowStroke (g, steps, colour, layer == 0 ? 4.0f : 2.5f, alpha);
        }
    }

    void harmonizer (juce::Graphics& g, juce::Random& rng)
    {
        // Partials of a harmonic series, closer together as they rise.
        for (int n = 1; n <= 14; ++n)
        {
            // Height follows the logarithm of the partial's number: the first lies at 600, the
            // second at about 487 and the fourteenth at 170, so equal frequency ratios take equal
            // distances.
            const float y = 600.0f - 430.0f * std::log ((float) n) / std::log (14.0f);
            const float len = 240.0f + 700.0f * rng.nextFloat() / std::sqrt ((float) n);
            Path partial;
            partial.startNewSubPath (90.0f, y);
            partial.lineTo (90.0f + len, y);
            glowStroke (g, partial, engHarmonic.interpolatedWith (blueHot, (float) n / 14.0f), 3.0f,
                        1.0f / std::sqrt ((float) n));
        }
        // Three stacked chords.
        const int chords[3][4] = { { 0, 4, 7, 12 }, { 0, 3, 7, 10 }, { 0, 5, 9, 14 } };
        // The table holds distances above each chord's lowest note, at 24 pixels a step: 12 lands
        // at 560 - 288 = 272. The stem is 14 steps tall to reach the highest entry, so a larger
        // one would float above it.
        for (int c = 0; c < 3; ++c)
        {
            const float x = 700.0f + (float) c * 150.0f;
            Path stem;
            stem.startNewSubPath (x, 560.0f);
            stem.lineTo (x, 560.0f - 24.0f * 14.0f);
            glowStroke (g, stem, engHarmonic, 1.5f, 0.35f);
            for (int note : chords[c])
                glowDot (g, { x, 560.0f - 24.0f * (float) note }, 9.0f, note == 0 ? accent : blueBright);
        }
    }

    void drive (juce::Graphics& g, juce::Random& rng)
    {
        for (int layer = 0; layer < 5; ++layer)
        {
            const float k = 1.0f + (float) layer * 2.4f;
            const auto colour = engTexture.interpolatedWith (warn, (float) layer / 4.0f);
            auto wave = curve (60.0f, W - 60.0f, [&] (float x) {
                // Dividing by tanh (k) brings every layer to the same peak of 170, however hard it
                // is driven; k runs from 1 to 10.6, so later layers only get flatter tops and
                // steeper sides.
                return H * 0.5f - 170.0f * std::tanh (k * std::sin (x * 0.0125f)) / std::tanh (k);
            }, 2.0f);
            glowStroke (g, wave, colour, 2.0f + (float) layer * 0.6f, 0.3f + 0.17f * (float) layer);
        }
        // Sparks where the wave slams into its ceiling.
        for (int i = 0; i < 140; ++i)
        {
            const float cycle = (float) (rng.nextInt (6));
            // The crests of sin (0.0125 x) lie about 503 pixels apart, at 126, 628 and 1131. Later
            // cycles fall beyond the right edge, where the test below drops them, so far fewer
            // than 140 sparks appear. Each is strewn up to 75 pixels to either side of its crest.
            const float x = (pi * 0.5f + cycle * 2.0f * pi) / 0.0125f + (rng.nextFloat() - 0.5f) * 150.0f;
            const bool up = rng.nextBool();
            // Starts 175 from the middle line, just outside the wave's peak of 170. A lower spark
            // is also moved right by half a period, about 251 pixels, to sit under the next
            // trough.
            const float y = H * 0.5f + (up ? -1.0f : 1.0f) * (175.0f + rng.nextFloat() * 70.0f);
            if (x > 60.0f && x < W - 60.0f)
                glowDot (g, { up ? x : x + pi / 0.0125f, y }, 1.0f + rng.nextFloat() * 2.5f, accent,
                         0.3f + 0.6f * rng.nextFloat());
        }
    }

    void rhythmic (juce::Graphics& g, juce::Random& rng)
    {
        const int rows = 4, cols = 16;
        const float cell = 60.0f, gap = 8.0f;
        // Centres the grid. There is one gap fewer than there are cells, hence the added gap: 16
        // columns take 16 * 68 - 8 = 1080, which leaves 60 on either side.
        const float x0 = (W - (float) cols * (cell + gap) + gap) * 0.5f;
        const float y0 = (H - (float) rows * (cell + gap) + gap) * 0.5f;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
            {
                const juce::Rectangle<float> box (x0 + (float) c * (cell + gap), y0 + (float) r * (cell + gap), cell, cell);
                const bool downbeat = c % 4 == 0 && r == 3;
                // A downbeat is lit without drawing a random number, because the test stops at its
                // first half. Changing which cells are downbeats therefore also shifts the pattern
                // of the cells after them.
                const bool lit = downbeat || rng.nextFloat() < (r == 1 ? 0.45f : 0.28f);
                const auto colour = r < 2 ? accent : engDelay;
                if (lit)
                {
                    g.setColour (colour.withAlpha (0.16f));
                    g.fillRoundedRectangle (box.expanded (7.0f), 12.0f);
                    g.setColour (colour.withAlpha (0.75f));
                    g.fillRoundedRectangle (box, 8.0f);
                    g.setColour (coreWhite.withAlpha (0.35f));
                    g.fillRoundedRectangle (box.reduced (18.0f), 4.0f);
                }
                else
                {
                    g.setColour (gridLine.withAlpha (0.35f));
                    g.drawRoundedRectangle (box, 8.0f, 1.5f);
                }
            }
        Path head;
        // Falls inside the seventh column, just right of its middle.
        const float px = x0 + 6.5f * (cell + gap);
        head.startNewSubPath (px, y0 - 40.0f);
        head.lineTo (px, y0 + (float) rows * (cell + gap) + 32.0f);
        glowStroke (g, head, blueHot, 3.0f, 0.8f);
    }

    void guitar (juce::Graphics& g, juce::Random&)
    {
        for (int s = 0; s < 6; ++s)
        {
            const float yl = 170.0f + (float) s * 66.0f;   // at the nut side
            const float yr = 250.0f + (float) s * 36.0f;   // converging towards the bridge
            // Only the second and fifth strings vibrate, by 23 and 14 pixels; for the rest the
            // amplitude is zero, and the tests below use that to pick their colour and skip the
            // ghost.
            const float amp = (s == 1 || s == 4) ? 26.0f - (float) s * 3.0f : 0.0f;
            const float width = 1.4f + (float) s * 0.6f;
            auto str = curve (60.0f, W - 60.0f, [&] (float x) {
                const float t = (x - 60.0f) / (W - 120.0f);
                // The factor sin (pi t) is zero at both ends, so the string stays pinned there and
                // swings widest halfway. The ghost lines below use the same factor and so touch
                // the string's extremes.
                return yl + (yr - yl) * t + amp * std::sin (pi * t) * std::sin (x * 0.06f);
            }, 2.0f);
            glowStroke (g, str, amp > 0.0f ? engDelay : accent.interpolatedWith (warn, 0.4f), width, amp > 0.0f ? 1.0f : 0.6f);
            if (amp > 0.0f)
            {
                // The vibration's envelope, a faint ghost around the string.
                for (float sign : { -1.0f, 1.0f })
                {
                    auto env = curve (60.0f, W - 60.0f, [&] (float x) {
                        const float t = (x - 60.0f) / (W - 120.0f);
                        return yl + (yr - yl) * t + sign * amp * std::sin (pi * t);
                    });
                    glowStroke (g, env, engDelay, 1.0f, 0.25f);
                }
            }
        }
        for (int f = 1; f <= 6; ++f)
        {
            // The remaining length shrinks by the same ratio, about 0.77, from fret to fret, so
            // they crowd together to the right: the first three lie near 307, 498 and 645.
            const float x = 60.0f + (W - 120.0f) * (1.0f - std::pow (0.85f, (float) f * 1.6f));
            Path fret;
            fret.startNewSubPath (x, 150.0f);
            fret.lineTo (x, 560.0f);
            g.setColour (gridLine.withAlpha (0.35f));
            g.strokePath (fret, juce::PathStrokeType (2.0f));
        }
    }

    void vocals (juce::Graphics& g, juce::Random&)
    {
        // Each row is a peak's centre in x, its width and its height. The envelope adds the three
        // bell curves to a floor of 0.05 and turns the sum upside down, as y grows downwards: at x
        // = 300 it reaches about y = 212.
        const float formants[3][3] = { { 300.0f, 70.0f, 1.0f }, { 640.0f, 95.0f, 0.72f }, { 930.0f, 80.0f, 0.45f } };
        auto envelope = [&] (float x) {
            float v = 0.05f;
            for (auto& f : formants)
                v += f[2] * std::exp (-0.5f * (x - f[0]) * (x - f[0]) / (f[1] * f[1]));
            return 590.0f - 360.0f * v;
        };

        for (float x = 80.0f; x < W - 80.0f; x += 22.0f)
        {
            Path line;
            line.startNewSubPath (x, 590.0f);
            line.lineTo (x, envelope (x) + 10.0f);
            g.setColour (engDiffusion.withAlpha (0.45f));
            g.strokePath (line, juce::PathStrokeType (3.0f));
        }

        auto top = curve (60.0f, W - 60.0f, envelope);
        // Works on a copy, because the outline drawn at the end must remain an open curve without
        // the fill's sides and base.
        Path fill (top);
        fill.lineTo (W - 60.0f, 590.0f);
        fill.lineTo (60.0f, 590.0f);
        fill.closeSubPath();
        g.setGradientFill (juce::ColourGradient (engTexture.withAlpha (0.32f), 0.0f, 200.0f, engDiffusion.withAlpha (0.0f),
                                                 0.0f, 590.0f, false));
        g.fillPath (fill);
        glowStroke (g, top, engTexture, 4.0f);
        for (auto& f : formants)
            glowDot (g, { f[0], envelope (f[0]) }, 8.0f, coreWhite, 0.8f);
    }

    void drums (juce::Graphics& g, juce::Random& rng)
    {
        const Point<float> c { W * 0.5f, H * 0.5f };
        for (int i = 0; i < 64; ++i)
        {
            const float a = (float) i / 64.0f * 2.0f * pi + rng.nextFloat() * 0.05f;
            // Squaring the draw favours short spikes: half of them are under about 178 long,
            // though the range goes up to 350.
            const float len = 120.0f + 230.0f * std::pow (rng.nextFloat(), 2.0f);
            Path spike;
            // The factor 0.8 flattens the burst vertically by as much as the rings below, so that
            // both seem to lie on the same tilted surface.
            spike.startNewSubPath (c.x + 80.0f * std::cos (a), c.y + 80.0f * std::sin (a) * 0.8f);
            spike.lineTo (c.x + (80.0f + len) * std::cos (a), c.y + (80.0f + len) * std::sin (a) * 0.8f);
            glowStroke (g, spike, i % 3 == 0 ? accent : engTexture, 1.6f, 0.25f + 0.5f * rng.nextFloat());
        }
        for (int ring = 0; ring < 5; ++ring)
        {
            const float r = 70.0f + (float) ring * 42.0f;
            Path circle;
            circle.addEllipse (c.x - r, c.y - r * 0.8f, r * 2.0f, r * 1.6f);
            glowStroke (g, circle, ring == 0 ? accent : engTexture, 3.0f - (float) ring * 0.4f, 1.0f - (float) ring * 0.17f);
        }
        glowDot (g, c, 22.0f, engTexture);
    }

    void synths (juce::Graphics& g, juce::Random&)
    {
        const float period = 180.0f;
        // Within each period the value climbs from y = 260 to 120 and then drops back. The same
        // remainder, x modulo the period, drives all three shapes, so their cycles line up above
        // one another.
        auto saw = [&] (float x) { const float t = std::fmod (x, period) / period; return 190.0f - 70.0f * (t * 2.0f - 1.0f); };
        auto square = [&] (float x) { return std::fmod (x, period) < period * 0.5f ? 290.0f : 400.0f; };
        auto triangle = [&] (float x) {
            const float t = std::fmod (x, period) / period;
            return 520.0f + 70.0f * (t < 0.5f ? 4.0f * t - 1.0f : 3.0f - 4.0f * t);
        };
        // Sampled at every pixel rather than every third: curve() joins its points with straight
        // lines, so a jump is drawn as a slope one step wide and a coarser step would make it
        // visibly lean.
        glowStroke (g, curve (60.0f, W - 60.0f, saw, 1.0f), engMood, 3.5f);
        glowStroke (g, curve (60.0f, W - 60.0f, square, 1.0f), engDiffusion, 3.5f);
        glowStroke (g, curve (60.0f, W - 60.0f, triangle, 1.0f), freezeBlue, 3.5f);
    }

    void keys (juce::Graphics& g, juce::Random& rng)
    {
        // Three octaves of seven white keys, each about 51 wide.
        const int whites = 21;
        const float kw = (W - 120.0f) / (float) whites;
        const float top = 380.0f, bottom = 620.0f;
        for (int k = 0; k < whites; ++k)
        {
            const juce::Rectangle<float> key (60.0f + (float) k * kw + 2.0f, top, kw - 4.0f, bottom - top);
            const bool lit = rng.nextFloat() < 0.22f;
            if (lit)
            {
                // A column of light rising from a played key.
                const float h = 140.0f + rng.nextFloat() * 200.0f;
                // The light is strongest at the key's top edge and fades to nothing at its full
                // height h, so the column has no visible upper end.
                g.setGradientFill (juce::ColourGradient (blueBright.withAlpha (0.45f), 0.0f, top, blueBright.withAlpha (0.0f),
                                                         0.0f, top - h, false));
                g.fillRect (key.withY (top - h).withHeight (h));
                g.setColour (blueBright.withAlpha (0.55f));
                g.fillRoundedRectangle (key, 4.0f);
            }
            else
            {
                g.setColour (coreWhite.withAlpha (0.07f));
                g.fillRoundedRectangle (key, 4.0f);
            }
            g.setColour (blueBright.withAlpha (0.45f));
            g.drawRoundedRectangle (key, 4.0f, 1.5f);
        }
        // The black keys wait until all the white ones are done, since each overlaps two
        // neighbours. Key k stands for the gap to its right, which the last white key doesn't
        // have.
        for (int k = 0; k < whites - 1; ++k)
        {
            const int inOctave = k % 7;
            // Counting from C, there is no black key after the third and seventh white keys, E and
            // B, which leaves five to an octave.
            if (inOctave == 2 || inOctave == 6)
                continue;
            const juce::Rectangle<float> key (60.0f + (float) (k + 1) * kw - kw * 0.3f, top, kw * 0.6f, (bottom - top) * 0.6f);
            g.setColour (bgDeep);
            g.fillRoundedRectangle (key, 3.0f);
            g.setColour (engMood.withAlpha (0.7f));
            g.drawRoundedRectangle (key, 3.0f, 1.5f);
        }
    }

    void bass (juce::Graphics& g, juce::Random&)
    {
        // From the widest ghost inwards, with amplitudes of 192, 178 and 164, to the thick main
        // wave of 150, painted last so that it covers them.
        for (int layer = 3; layer >= 0; --layer)
        {
            const float spread = (float) layer * 14.0f;
            auto wave = curve (0.0f, W, [&] (float x) { return 400.0f + (150.0f + spread) * std::sin (x * 0.0082f - 0.6f); }, 3.0f);
            glowStroke (g, wave, layer == 0 ? engHarmonic.interpolatedWith (blueBright, 0.2f) : blueDeep,
                        layer == 0 ? 9.0f : 4.0f, layer == 0 ? 1.0f : 0.3f);
        }
        for (int h = 2; h <= 4; ++h)
        {
            auto overtone = curve (0.0f, W, [&] (float x) {
                // Each overtone rides on the main wave as a ripple of 4, 6 or 8 times its
                // frequency, with a height of 9, 6 or 4.5 pixels.
                return 400.0f + 150.0f * std::sin (x * 0.0082f - 0.6f) + 18.0f / (float) h * std::sin (x * 0.0082f * (float) h * 2.0f);
            }, 3.0f);
            glowStroke (g, overtone, engMood, 1.2f, 0.25f);
        }
        g.setGradientFill (juce::ColourGradient (engHarmonic.withAlpha (0.0f), 0.0f, 520.0f, engHarmonic.withAlpha (0.35f),
                                                 0.0f, H, false));
        g.fillRect (0.0f, 520.0f, W, H - 520.0f);
    }

    void user (juce::Graphics& g, juce::Random& rng)
    {
        std::vector<Point<float>> nodes;
        for (int i = 0; i < 28; ++i)
            nodes.push_back ({ 110.0f + rng.nextFloat() * (W - 220.0f), 100.0f + rng.nextFloat() * (H - 200.0f) });
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            // Link each node to its two nearest neighbours.
            size_t a = i, b = i;
            // Here a and b are the nearest and second nearest so far, with da no larger than db. A
            // closer node pushes the old nearest down to second place. While an index still equals
            // i no neighbour has been found, and the loop below skips it. Two nodes that pick each
            // other get their link drawn twice, which makes it brighter.
            float da = 1.0e9f, db = 1.0e9f;
            for (size_t j = 0; j < nodes.size(); ++j)
            {
                if (j == i)
                    continue;
                const float d = nodes[i].getDistanceFrom (nodes[j]);
                if (d < da) { db = da; b = a; da = d; a = j; }
                else if (d < db) { db = d; b = j; }
            }
            for (auto j : { a, b })
            {
                if (j == i)
                    continue;
                Path link;
                link.startNewSubPath (nodes[i]);
                link.lineTo (nodes[j]);
                glowStroke (g, link, blue, 1.3f, 0.45f);
            }
        }
        for (size_t i = 0; i < nodes.size(); ++i)
            glowDot (g, nodes[i], 3.0f + 4.0f * rng.nextFloat(), i % 4 == 0 ? accent : blueBright);
    }

    //==========================================================================
    struct Scene
    {
        const char* name;
        // A plain function pointer, so a motif can't capture anything and gets all it needs
        // through its two arguments.
        void (*motif) (juce::Graphics&, juce::Random&);
        Colour glowA, glowB;
        float ax, ay, bx, by;      // glow centres as fractions of the picture
        juce::int64 seed;
    };

    // The order here is the order pictureNames() returns. Names must be unique: the search in
    // drawPicture doesn't stop at the first match, so of two equal names the later would win.
    const Scene kScenes[] = {
        { "Echo", echo, engDelay, accent, 0.25f, 0.45f, 0.8f, 0.7f, 101 },
        { "Tape Echo", tapeEcho, warn, engDelay, 0.5f, 0.45f, 0.5f, 0.95f, 102 },
        { "Reverb", reverb, engDiffusion, blueDeep, 0.5f, 0.5f, 0.2f, 0.2f, 103 },
        { "Ambient", ambient, freezeBlue, engDiffusion, 0.3f, 0.55f, 0.75f, 0.4f, 104 },
        { "Modulation", modulation, engMood, engDiffusion, 0.3f, 0.5f, 0.75f, 0.5f, 105 },
        { "Pitch", pitch, engHarmonic, blueHot, 0.7f, 0.3f, 0.2f, 0.8f, 106 },
        { "Harmonizer", harmonizer, engHarmonic, accent, 0.35f, 0.6f, 0.8f, 0.45f, 107 },
        { "Drive", drive, engTexture, warn, 0.5f, 0.5f, 0.85f, 0.2f, 108 },
        { "Rhythmic", rhythmic, accent, engDelay, 0.55f, 0.5f, 0.2f, 0.3f, 109 },
        { "Guitar", guitar, engDelay, accent, 0.2f, 0.4f, 0.85f, 0.6f, 110 },
        { "Vocals", vocals, engTexture, engDiffusion, 0.3f, 0.55f, 0.75f, 0.6f, 111 },
        { "Drums", drums, engTexture, accent, 0.5f, 0.5f, 0.15f, 0.85f, 112 },
        { "Synths", synths, engMood, engDiffusion, 0.35f, 0.35f, 0.7f, 0.75f, 113 },
        { "Keys", keys, blueBright, engMood, 0.5f, 0.45f, 0.15f, 0.25f, 114 },
        { "Bass", bass, engHarmonic, blueDeep, 0.5f, 0.7f, 0.85f, 0.3f, 115 },
        { "User", user, blue, accent, 0.4f, 0.45f, 0.8f, 0.7f, 116 },
    };

    void drawBackground (juce::Graphics& g, const Scene& s)
    {
        g.setGradientFill (juce::ColourGradient (bgDeep, 0.0f, 0.0f, bgPanel.interpolatedWith (bgDark, 0.5f), 0.0f, H, false));
        g.fillAll();

        for (auto [colour, x, y, alpha, radius] : { std::tuple { s.glowA, s.ax, s.ay, 0.34f, 0.62f },
                                                    std::tuple { s.glowB, s.bx, s.by, 0.2f, 0.45f } })
        {
            // A radial gradient whose second point sets its reach, as a fraction of the width:
            // 0.62 is 744 pixels. The extra stop drops the glow to 30 % before halfway, for a
            // tight centre with a long faint skirt.
            juce::ColourGradient glow (colour.withAlpha (alpha), x * W, y * H, colour.withAlpha (0.0f), x * W + radius * W,
                                       y * H, true);
            glow.addColour (0.45, colour.withAlpha (alpha * 0.3f));
            g.setGradientFill (glow);
            g.fillAll();
        }

        g.setColour (gridDim.withAlpha (0.35f));
        // Starting at 30 across and 39 down leaves the same margin on the opposite sides: the last
        // lines fall at 1170 and 639.
        for (float x = 30.0f; x < W; x += 60.0f)
            g.fillRect (x, 0.0f, 1.0f, H);
        for (float y = 39.0f; y < H; y += 60.0f)
            g.fillRect (0.0f, y, W, 1.0f);
    }

    void drawVignette (juce::Graphics& g)
    {
        // The second point is a corner, so the gradient reaches its full strength exactly at the
        // corners, about 689 pixels out. It stays clear for the first 60 %, about 413, which
        // spares the middle of the top and bottom edges.
        juce::ColourGradient v (bgDeep.withAlpha (0.0f), W * 0.5f, H * 0.5f, bgDeep.withAlpha (0.75f), 0.0f, 0.0f, true);
        v.addColour (0.6, bgDeep.withAlpha (0.0f));
        g.setGradientFill (v);
        g.fillAll();
    }
}

juce::StringArray pictureNames()
{
    juce::StringArray names;
    for (auto& s : kScenes)
        names.add (s.name);
    return names;
}

// Returns a null image for a name that isn't in the table; the match is exact, including case.
juce::Image drawPicture (const juce::String& name)
{
    const Scene* scene = nullptr;
    for (auto& s : kScenes)
        if (name == s.name)
            scene = &s;
    if (scene == nullptr)
        return {};

    juce::Image picture (juce::Image::ARGB, kWidth, kHeight, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    drawBackground (g, *scene);

    // A soft bloom: the motif drawn at a quarter of the size, blurred and laid
    // under the sharp motif.
    {
        constexpr int scale = 4;
        juce::Image bloom (juce::Image::ARGB, kWidth / scale, kHeight / scale, true, juce::SoftwareImageType());
        {
            // The braces end this Graphics before the blur reads the image, so that the drawing is
            // complete by then. The transform lets the motif keep its full-size coordinates.
            juce::Graphics bg (bloom);
            bg.addTransform (juce::AffineTransform::scale (1.0f / (float) scale));
            juce::Random rng (scene->seed);
            scene->motif (bg, rng);
        }
        // The blur works on the small image, so its reach of 4 pixels to each side becomes 16 when
        // the bloom is enlarged, at a fraction of the cost of blurring at full size.
        juce::ImageConvolutionKernel blur (9);
        blur.createGaussianBlur (3.2f);
        blur.applyToImage (bloom, bloom, bloom.getBounds());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (0.9f);
        g.drawImage (bloom, picture.getBounds().toFloat());
        g.setOpacity (1.0f);
    }

    // A new generator with the bloom's seed, not the used one, replays the same draws; otherwise
    // the sharp dots would land away from their own glow.
    juce::Random rng (scene->seed);
    scene->motif (g, rng);
    // Comes last so that it darkens the motif's corners along with the background.
    drawVignette (g);
    return picture;
}
}
