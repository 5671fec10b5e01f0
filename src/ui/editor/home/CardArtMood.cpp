// MOOD's pictures: layered rolling waves on the card, and from a width of
// 400 up the full mood display that backs the MOOD page during the flip.
#include "ui/editor/home/CardArt.h"

#include "ui/editor/home/CardPaint.h"
#include "ui/look/Fonts.h"

#include <array>
#include <cmath>

namespace lm
{
namespace
{
using namespace cardpaint;

const juce::Colour kMoodCyan { 0xff00d4ff };

// Six filled waves, each later one lower, taller, faster and fainter: the baseline goes from 22%
// to 72% of the height and the alpha from 0.3 to 0.125. Nothing is stored between calls, so the
// picture follows from P, the area and the colour alone.
void drawMoodWaves (juce::Graphics& g, double P, juce::Rectangle<int> area, juce::Colour C)
{
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    for (int k = 0; k < 6; ++k)
    {
        const double v = (0.025 * k + 0.08) * P;
        const float A = (0.045f * (float) k + 0.16f) * h;
        const double q = 0.008 * k + 0.025;
        const float yb = y + (0.1f * (float) k + 0.22f) * h;

        // The crest every 2 units across; the fill closes it along the bottom.
        juce::Path crest, fill;
        fill.startNewSubPath (x, y + h);
        for (int i = 0; (float) i <= w; i += 2)
        {
            // The second sine has half the frequency and drifts the opposite way, so the crest
            // changes shape instead of just sliding.
            const juce::Point<float> point (x + (float) i, yb + A * fsin (1.5 * k + q * i + v) + 0.5f * A * fsin (0.5 * q * i - 0.7 * v));
            if (i == 0)
                crest.startNewSubPath (point);
            else
                crest.lineTo (point);
            fill.lineTo (point);
        }
        // A width below 2 leaves no line segment, hence nothing to fill or stroke.
        if (crest.isEmpty())
            continue;
        // The last crest point can fall short of the right edge: at width 201 it sits at 200, and
        // this corner closes the remaining unit.
        fill.lineTo (x + w, y + h);
        fill.closeSubPath();

        // The tint runs from pure C on the first wave to 70% cyan on the last.
        const auto colour = C.interpolatedWith (kMoodCyan, juce::jmin (0.7f * (float) k / 5.0f, 1.0f));
        const float alpha = juce::jmax (0.3f - 0.035f * (float) k, 0.05f);
        g.setColour (at (colour, alpha));
        fillSolid (g, fill);

        if (k <= 2)
        {
            g.setColour (at (mixWhite (colour, 2.0f / 3.0f), alpha * 0.5f));
            strokeSolid (g, crest, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
}

// One eased reading: `rise` of the gap per call when below the target, `fall` when above.
void moodEase (float& value, float target, float rise, float fall)
{
    // The step is a share of the gap per call, not per second, so the repaint rate sets the speed.
    // With rise 0.1, a value of 0.5 heading for 1 becomes 0.55; rates below 1 cannot overshoot.
    value += (target - value) * (value < target ? rise : fall);
}

void moodRow (juce::Graphics& g, float x, float y, float w, float h, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (x, y, w, h));
}

// The area between the rectangle's outline and a rounded rectangle inset by `inset`.
void moodShadeCorners (juce::Graphics& g, juce::Rectangle<float> r, float inset, juce::Colour colour)
{
    juce::Path p;
    p.addRectangle (r);
    const auto inner = r.reduced (inset);
    if (! inner.isEmpty())
        p.addRoundedRectangle (inner, inner.getWidth() * 0.25f);
    // Even-odd filling turns the inner shape into a hole. When the inset leaves no inner shape,
    // the whole rectangle is shaded.
    p.setUsingNonZeroWinding (false);
    g.setColour (colour);
    g.fillPath (p);
}

// The display's unchanging ground (steps 5 and 6): near-black with a faint
// inner glow of five nested rounded rectangles.
void paintMoodGround (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (juce::Colour (0xff02060a));
    g.fillRect (r);
    const float m = 0.12f * r.getWidth();
    const float insets[] = { 1.0f, 0.75f, 0.5f, 0.25f, 0.0f };
    const juce::uint32 colours[] = { 0x00081626, 0x0b081626, 0x17081626, 0x22081626, 0x2e081626 };
    // The layers grow outward and overlap, so the middle collects all of them and the rim only the
    // last, which makes the centre the lightest part. The first has zero alpha and adds nothing.
    for (int i = 0; i < 5; ++i)
    {
        g.setColour (juce::Colour (colours[i]));
        g.fillRoundedRectangle (r.reduced (m * insets[i]), 8.0f);
    }
}

// The ground is drawn once per size and pixel scale into an image and
// redrawn from it, since it is the same on every frame.
void drawMoodBackdrop (juce::Graphics& g, CardArtState& art, juce::Rectangle<int> area)
{
    // The clamp bounds the cached image's pixel size when the context reports an extreme scale.
    const float scale = juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    auto& cache = art.moodBackdrop;
    // The key holds size and scale but not position, so a display that only moves reuses its
    // image.
    if (! cache.image.isValid() || cache.size != area.withZeroOrigin().getBottomRight() || cache.scale != scale)
    {
        const int pw = juce::jmax (1, juce::roundToInt ((float) area.getWidth() * scale));
        const int ph = juce::jmax (1, juce::roundToInt ((float) area.getHeight() * scale));
        juce::Image image (juce::Image::ARGB, pw, ph, true);
        {
            juce::Graphics ig (image);
            // Scales by the rounded pixel size rather than by `scale`, so the ground fills the
            // image to its edges: 401 units at 1.25 become 501 pixels and a factor of 501/401.
            ig.addTransform (juce::AffineTransform::scale ((float) pw / (float) area.getWidth(), (float) ph / (float) area.getHeight()));
            paintMoodGround (ig, area.withZeroOrigin().toFloat());
        }
        cache.image = image;
        cache.size = area.withZeroOrigin().getBottomRight();
        cache.scale = scale;
    }
    // Undoes that scaling, so the image covers exactly the area, then moves it into place.
    g.drawImageTransformed (cache.image,
                            juce::AffineTransform::scale ((float) area.getWidth() / (float) cache.image.getWidth(),
                                                          (float) area.getHeight() / (float) cache.image.getHeight())
                                .translated ((float) area.getX(), (float) area.getY()));
}

// Paints the display from back to front in the numbered steps, and advances state as it goes: each
// call eases moodArtSmooth and moodArtFade, so an extra paint also moves them on. Without a
// source, parameters and peak count as 0, the bypass state comes from the scene's switches and the
// parallax keeps only its slow drift.
void drawMoodDisplay (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour C)
{
    auto& art = scene.art;
    const auto* source = scene.mood;
    const double P = scene.frame.animPhase;
    const float x = (float) area.getX(), y = (float) area.getY(), w = (float) area.getWidth(), h = (float) area.getHeight();
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    auto param = [source] (const char* id) { return source != nullptr ? source->rawParameter (id) : 0.0f; };

    // 1. This frame's slow pulses.
    const float b1 = 0.5f + 0.5f * fsin (0.8 * P);
    const float b2 = 0.5f + 0.5f * fsin (0.5 * P + 2.0);
    const float glow = 0.5f + 0.18f * fsin (0.31 * P) + 0.12f * fsin (0.53 * P + 1.7) + 0.08f * fsin (0.79 * P + 3.1);
    const float flicker = 1.0f + 0.08f * fsin (4.1 * P + 0.5) * fsin (2.7 * P);
    // Counts up each time P grows by 1/30 and seeds the noise in step 18. Going through a 64-bit
    // integer lets large values wrap in the unsigned type.
    const auto frame = (juce::uint32) (juce::int64) (30.0 * P);

    // 2. The readings, eased quickly upward and slowly back.
    {
        static const char* const tailTime[] = { "moodTimeRev", "moodTimeDly", "moodTimePit" };
        static const char* const tailAmount[] = { "moodAmtRev", "moodAmtDly", "moodAmtPit" };
        // The clamp keeps the index inside both three-entry tables whatever the parameter holds.
        const int mode = juce::jlimit (0, 2, (int) param ("moodWetMode"));
        auto& s = art.moodArtSmooth;
        // Rises fast and falls slowly, like a level meter: a peak of 1 takes it from 0 to 0.35 in
        // one call and to 0.58 in two.
        moodEase (s[0], source != nullptr ? source->outputPeak() : 0.0f, 0.35f, 0.05f);
        moodEase (s[1], param ("moodClock") / 100.0f, 0.1f, 0.08f);
        moodEase (s[2], param (tailTime[mode]) / 100.0f, 0.1f, 0.08f);
        moodEase (s[3], param (tailAmount[mode]) / 100.0f, 0.08f, 0.05f);
    }
    // Needs the peak eased just above, and feeds the brightness and energy targets below. Capping
    // at 0.7 limits it to 0.98.
    const float energy = juce::jmax (juce::jmin (art.moodArtSmooth[0], 0.7f) * 1.4f, 0.0f);
    {
        auto& s = art.moodArtSmooth;
        moodEase (s[4], param ("moodMix") / 100.0f, 0.1f, 0.07f);
        moodEase (s[5], param ("moodLength") / 100.0f, 0.1f, 0.07f);
        moodEase (s[6], (1.0f + 0.3f * energy) * flicker * glow, 0.15f, 0.06f);
        moodEase (s[7], energy, 0.25f, 0.015f);
    }
    const float brightS = art.moodArtSmooth[6];

    // 3. Fade in while MOOD runs, out while it is bypassed.
    {
        const bool bypassed = source != nullptr ? source->rawParameter ("bypassMood") > 0.5f : scene.switches.bypassed[4];
        // From 0 it takes about 36 calls to reach 0.95, where step 22 stops darkening; fading out
        // runs at half that rate.
        moodEase (art.moodArtFade, bypassed ? 0.0f : 1.0f, 0.08f, 0.04f);
        art.moodArtFade = juce::jlimit (0.0f, 1.0f, art.moodArtFade);
    }
    const float fade = art.moodArtFade;

    // 4. Parallax from the mouse.
    float nx = 0.0f, ny = 0.0f;
    if (source != nullptr)
    {
        const auto mouse = source->mouseInEditor();
        // Distance from the centre in half-widths: 0 in the middle, 1 at the right edge, clamped
        // beyond. This needs `area` to be in the same base units as the mouse.
        nx = juce::jlimit (-1.0f, 1.0f, ((float) juce::roundToInt (mouse.x) - cx) / (w * 0.5f));
        ny = juce::jlimit (-1.0f, 1.0f, ((float) juce::roundToInt (mouse.y) - cy) / (h * 0.5f));
    }
    // The slow sines keep the picture drifting while the mouse rests; nx stays within 0.79 and ny
    // within 0.76 either way.
    nx = 0.7f * nx + 0.09f * fsin (0.12 * P);
    ny = 0.7f * ny + 0.06f * fcos (0.09 * P);

    const juce::Rectangle<float> r (x, y, w, h);
    drawMoodBackdrop (g, art, area);                                                                         // 5, 6

    // A radial glow centred 35% down, with a radius of 0.6 h.
    g.setGradientFill (juce::ColourGradient (at (C, (0.06f + 0.03f * b1) * fade), cx, y + 0.35f * h,        // 7
                                             juce::Colours::transparentBlack, cx, y + 0.95f * h, true));
    g.fillRect (r);

    {   // 8. Two faint horizontal bands
        // Each band is a 2-unit core inside a 9-unit strip at 30% of its alpha. The offset of 2.3
        // keeps the two from pulsing together.
        const float Y1 = y + 0.25f * h + 0.75f * ny, Y2 = y + 0.7f * h + 0.75f * ny;
        const float a1 = 0.02f + 0.015f * fsin (0.2 * P), a2 = 0.02f + 0.015f * fsin (0.2 * P + 2.3);
        for (auto [Y, a] : { std::pair<float, float> { Y1, a1 }, std::pair<float, float> { Y2, a2 } })
        {
            moodRow (g, x, Y - 0.5f, w, 2.0f, at (C, a));
            moodRow (g, x, Y - 4.0f, w, 9.0f, at (C, 0.3f * a));
        }
    }

    const float gridX = x + 0.5f * nx, gridY = y + 0.5f * ny;
    {   // 9. Grid
        // The fade scales only the pulsing part, so the grid keeps an alpha of 0.15 even at fade
        // 0.
        const auto colour = at (juce::Colour (0xff123a5a), 0.15f + 0.04f * (0.5f + 0.5f * fsin (0.4 * P)) * fade);
        // Casting to int snaps each line to a whole unit, since the parallax makes gridX
        // fractional.
        for (float X = gridX; X < x + w; X += 80.0f)
            moodRow (g, (float) (int) X, y, 1.0f, h, colour);
        for (float Y = gridY; Y < y + h; Y += 80.0f)
            moodRow (g, x, (float) (int) Y, w, 1.0f, colour);
    }

    {   // 10. Scanning beam
        const float Yb = y + (float) std::fmod (3.0 * P, (double) h);
        // Rows 4 units apart, with alpha falling off as a parabola: full at the centre, 75% at 20
        // units and none at 40. Near the top or bottom some rows fall outside the area, which
        // relies on the caller's clip.
        for (int d = -40; d < 40; d += 4)
        {
            const float q = (float) std::abs (d) / 40.0f;
            moodRow (g, x, (float) (int) (Yb + (float) d), w, 1.0f, at (kMoodCyan, (1.0f - q * q) * 0.18f * brightS));
        }
        moodRow (g, x, (float) (int) Yb, w, 1.0f, at (juce::Colour (0xffb8f0ff), 0.12f * brightS));
    }

    // 11. Lattice of glowing points
    for (float Y = gridY; Y < y + h; Y += 160.0f)
        for (float X = gridX; X < x + w; X += 160.0f)
        {
            // The phase depends on X and Y, so the twinkle travels across the points instead of
            // pulsing in unison. The points sit on every second grid crossing.
            const float t = 0.5f + 0.5f * fsin (0.02 * Y + 0.5 * P + 0.03 * X);
            g.setColour (at (C, (0.03f + 0.025f * t) * brightS));
            g.fillEllipse (X - 4.0f, Y - 4.0f, 8.0f, 8.0f);
            moodRow (g, X - 1.2f, Y - 1.2f, 2.8f, 2.8f, at (kMoodCyan, (0.12f + 0.12f * t) * brightS));
        }

    {   // 12. Slanted sweep going up and down
        // Folds a 0..2 ramp into a triangle wave: v = 1.5 gives 0.5 on the way back. One round
        // trip takes 2.5 of P.
        const float v = (float) std::fmod (0.8 * P, 2.0);
        const float Ys = y + (v < 1.0f ? v : 2.0f - v) * h;
        g.setColour (C.withAlpha ((juce::uint8) 0x06));
        g.drawLine (x, Ys, x + w, Ys - 0.3f * h, 1.0f);
        g.setColour (C.withAlpha ((juce::uint8) 0x04));
        g.drawLine (x, Ys + 20.0f, x + w, Ys + 20.0f - 0.3f * h, 3.0f);
    }

    // Below this the 15-unit margins would leave a line of no or negative width.
    if (w > 30.0f)                                                                                           // 13
        moodRow (g, x + 15.0f, (float) (int) (y + h - 28.0f), w - 30.0f, 1.0f, juce::Colour (0x33123a5a));

    g.setColour (mixWhite (C, 10.0f / 13.0f).withAlpha ((juce::uint8) 0x66));                               // 14
    // The type scales with the display: 9 at a width of 620, about 5.8 at 400.
    g.setFont (inter (w / 620.0f * 9.0f, true));
    g.drawText ("LARK MOOR // MOOD ENGINE v2.0", juce::Rectangle<int> ((int) x, (int) (y + h - 22.0f), (int) w, 14),
                juce::Justification::centred, true);

    if (energy > 0.25f)                                                                                      // 15
    {
        // Starts from zero at the threshold, so the flash does not pop in, and peaks at an alpha
        // of about 0.019 with energy at 0.98.
        g.setColour (at (kMoodCyan, (energy - 0.25f) * 1.33f * 0.02f));
        g.fillRect (r);
    }

    // Scan lines every 3 units; the alpha ripples down the display between 0.01 and 0.05.
    for (float Y = y; Y < y + h; Y += 3.0f)                                                                  // 16
        moodRow (g, x, (float) (int) Y, w, 1.0f, at (juce::Colours::black, 0.03f + 0.02f * fsin (0.3 * Y + 0.5 * P)));

    {   // 17. A rare glitch line
        const auto n = (juce::int32) (juce::int64) (5.0 * P);
        // n changes every 0.2 of P, so the line shows for 0.2 out of every 5. The height test
        // prevents a remainder by zero.
        if (n % 25 == 0 && (int) h > 0)
        {
            // Multiplied as unsigned, where overflow wraps instead of being undefined. With n = 25
            // and h = 300, 333425 leaves 125, so the line sits 125 units down.
            const auto product = (juce::int32) ((juce::uint32) n * 13337u);
            const float yg = y + (float) (product % (juce::int32) (int) h);
            moodRow (g, x, (float) (int) yg, w, 1.0f, juce::Colour (0x4000d4ff));
            moodRow (g, x, (float) (int) (yg + 1.0f), w, 1.0f, C.withAlpha ((juce::uint8) 0x1a));
        }
    }

    {   // 18. Noise on a 6-unit lattice, new every frame. The unit squares
        // never overlap, so they are gathered by alpha and filled in batches.
        constexpr int levels = 26;   // (1 - 0.55) x 0.22 x 255 rounds to at most 25
        std::array<juce::RectangleList<float>, levels> byAlpha;
        for (int Y = (int) y; (float) Y < y + h; Y += 6)
            for (int X = (int) x; (float) X < x + w; X += 6)
            {
                // A hash of position and frame stands in for a random generator: the same frame
                // number gives the same pattern on every repaint. The arithmetic relies on
                // unsigned wrapping, and the final mask keeps z below 2^31, so that e falls in
                // 0..1.
                const juce::uint32 s = (juce::uint32) X * 137u + frame * 7919u + (juce::uint32) Y;
                const juce::uint32 u = s ^ (s * 8192u);
                const juce::uint32 z = ((u * u * 15731u + 789221u) * u + 1376312589u) & 0x7fffffffu;
                const float e = (float) z / 2147483648.0f;
                if (e > 0.55f)
                {
                    // The alpha in 1/255 steps picks the batch: e = 0.8 gives 14. Values that
                    // round to 0 would be invisible and are skipped.
                    const int level = juce::roundToInt ((e - 0.55f) * 0.22f * 255.0f);
                    if (level > 0)
                        byAlpha[(size_t) juce::jmin (level, levels - 1)].addWithoutMerging ({ (float) X, (float) Y, 1.0f, 1.0f });
                }
            }
        for (int level = 1; level < levels; ++level)
            if (! byAlpha[(size_t) level].isEmpty())
            {
                g.setColour (C.withAlpha ((juce::uint8) level));
                g.fillRectList (byAlpha[(size_t) level]);
            }
    }

    // 19. Drifting motes
    for (int k = 0; k < 26; ++k)
    {
        const double gk = 7.13 * k;
        // Position comes from k and P alone, so no mote state is kept; higher k drifts faster, and
        // fmod brings a mote back at the opposite edge. Parallax is added after the wrap, so a
        // mote may sit up to about 3 units outside.
        const float X = x + (float) std::fmod (97.0 * gk + P * (0.4 * k + 2.5), (double) w) + 3.5f * nx;
        const float Y = y + (float) std::fmod (53.0 * gk + P * (0.25 * k + 1.2), (double) h) + 2.8f * ny;
        const float tw = 0.5f + 0.5f * fsin (0.7 * P + gk);
        g.setColour (at (C, 0.03f * tw));
        g.fillEllipse (X - 3.0f, Y - 3.0f, 6.0f, 6.0f);
        moodRow (g, X - 0.8f, Y - 0.8f, 2.0f, 2.0f, at (kMoodCyan, 0.15f + 0.2f * tw));
    }

    {   // 20. Frame
        const juce::Rectangle<int> outline ((int) x, (int) y, (int) w, (int) h);
        g.setColour (at (C, 0.06f + 0.08f * b2));
        // Covers units 2 to 4 from the edge and the next outline 0 to 3, so they overlap in one
        // brighter unit.
        g.drawRect (outline.reduced (2), 2);
        g.setColour (at (C, 0.03f + 0.04f * b2));
        g.drawRect (outline, 3);
    }

    // Two passes build a stepped vignette: at w = 500 the insets are 15 and 30, and the outer band
    // is darkened by both.
    const float m2 = 0.06f * w;                                                                              // 21
    moodShadeCorners (g, r, 0.5f * m2, juce::Colour (0x07000000));
    moodShadeCorners (g, r, m2, juce::Colour (0x38000000));

    // The veil is 0.55 at fade 0, so a bypassed display is dimmed rather than hidden. Stopping at
    // 0.95 drops a veil of less than 0.03.
    if (fade < 0.95f)                                                                                        // 22
    {
        g.setColour (at (juce::Colour (0xff020408), (1.0f - fade) * 0.55f));
        g.fillRect (r);
    }
}
}

// The wave form receives only the phase, so painting a small card leaves the eased readings and
// the fade untouched.
void drawMoodTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour)
{
    if (area.getWidth() >= 400)
        drawMoodDisplay (g, scene, area, colour);
    else
        drawMoodWaves (g, scene.frame.animPhase, area, colour);
}
}
