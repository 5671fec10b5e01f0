/*
 * Paints the GRIT plate: nameplate and OVERLOAD lamp at the left, the DRIVE, SENSE and DARK knobs
 * in the middle, the SURGE orb at the right. The sizes are worked out first, from the plate's area
 * and the gate meter's bottom edge. Parts that stand still then go through drawStill, under a key
 * made of the values they show, while parts that move with the time or a meter are painted live.
 * Besides pixels the caller gets back the hit rectangles and the smoothed SENSE level, which it
 * must keep from one paint to the next.
 */
#include "ui/pages/diffusion/DiffusionFonts.h"
#include "ui/pages/diffusion/DiffusionPaintModes.h"
#include "ui/pages/diffusion/DiffusionFills.h"

#include <algorithm>
#include <cmath>

namespace lm::diffpage
{
namespace
{
    using R = juce::Rectangle<float>;
    const juce::Colour plateText { 0xf2ffd9fb };

    // Position and size are rounded apart, so the right edge can differ from the true edge
    // rounded: x 10.4 and w 20.4 give 10 and 20, ending at 30, where 30.8 would round to 31.
    juce::Rectangle<int> roundedRect (float x, float y, float w, float h)
    {
        return { juce::roundToInt (x), juce::roundToInt (y), juce::roundToInt (w), juce::roundToInt (h) };
    }

    // The gradient runs from the centre to a point one radius to its right, so `outer` is reached
    // just at the rim of the disc; a transparent `outer` therefore leaves no visible edge.
    void radial (juce::Graphics& g, float cx, float cy, float radius, juce::Colour inner, juce::Colour outer)
    {
        g.setGradientFill (juce::ColourGradient (inner, cx, cy, outer, cx + radius, cy, true));
        fillEllipseFast (g, { cx - radius, cy - radius, 2.0f * radius, 2.0f * radius });
    }
}

// rects is filled by control number (0 DRIVE, 1 SURGE, 2 SENSE, 3 DARK), the same numbers
// gritHovered and gritDragging are compared with. Call this once per paint, since a call also
// moves senseMeter a step.
void drawGritSection (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v,
                      std::array<juce::Rectangle<int>, 4>& rects, float& senseMeter, bool surgeLanePlaying, GritLayers& layers)
{
    const juce::Colour A = v.accent;
    const float t = v.t;
    const R P = l.gritArea.reduced (2.0f);
    const float px = P.getX(), py = P.getY(), pw = P.getWidth(), ph = P.getHeight();
    const float y1 = l.gateMeter.getBottom() + 8.0f;
    const float H2 = std::max (py + ph - y1, 0.0f);
    const float nW = std::max (0.17f * pw, 84.0f);
    // Orb side: 21% of the width, or less if the row's height minus 30 is smaller, then held in 50
    // to 104. With pw 400 and H2 120 it is min (84, 90) = 84; with H2 60 the result of 30 is
    // raised to 50.
    float kd = std::min (0.21f * pw, H2 - 30.0f);
    kd = kd < 50.0f ? 50.0f : std::min (kd, 104.0f);
    const float xR = px + pw - 14.0f - kd;
    const float kl = px + nW + 12.0f, kR = xR - 16.0f, kw = std::max (kR - kl, 60.0f);
    const float ky = y1 + H2 / 2.0f, kcy = ky - 2.0f, oy = ky + 2.0f - kd / 2.0f;
    // A diameter of at most kw / 3.4 is narrower than a knob's third of the row, until the floor
    // of 14 takes over. R92 is the slightly smaller radius of DARK's moon.
    float Rk = std::min (0.36f * kd, kw / 6.8f);
    Rk = Rk < 14.0f ? 14.0f : std::min (Rk, 22.0f);
    const float R92 = 0.92f * Rk;
    const float E = surgeGlowLevel (v.gritMeters[0], t);
    const float o = juce::jlimit (0.0f, 1.0f, v.gritMeters[1]);
    // The flicker grows with the level: at o = 0.5 it swings between 0.47 and 0.53, while at o = 1
    // the upper half is cut off and just the dips to 0.88 show.
    const float fl = juce::jlimit (0.0f, 1.0f, o * (1.0f + 0.12f * o * std::sin (43.0f * t)));

    // Plate, bevel, screws and nameplate do not move.
    const float ny = y1 + 0.14f * H2;
    // H2, nW and ny are worked out from P and y1, so accent, P and y1 cover what the layer shows.
    // Anything new drawn in here from another value must join the key, or the old picture stays.
    drawStill (g, layers.plate, P.expanded (3.0f), StillKey() << A << P << y1, [&] (juce::Graphics& lg)
    {
    lg.setGradientFill (juce::ColourGradient (juce::Colour (0xff100c20), 0.0f, py, juce::Colour (0xff070510), 0.0f, py + ph, false));
    fillRoundedFast (lg, P, 8.0f);
    lg.setColour (withA8 (A, 0x80));
    drawRoundedFast (lg, P, 8.0f, 1.2f);
    lg.setColour (withA8 (A, 0x1a));
    drawRoundedFast (lg, P.reduced (3.5f), 6.0f, 1.0f);
    {
        // The bevel: a light line along the top and right edges and a dark one 2.4 units further
        // in. They stop about 9 units short of the corners, and the clip, 1.5 wider than the
        // plate, follows its rounded outline.
        juce::Graphics::ScopedSaveState saved (lg);
        juce::Path clip;
        clip.addRoundedRectangle (P.expanded (1.5f), 9.5f);
        lg.reduceClipRegion (clip);
        const float Rr = px + 0.6f + std::max (pw - 1.2f, 0.0f), Bb = py + 0.6f + std::max (ph - 1.2f, 0.0f);
        lg.setColour (withA8 (A.interpolatedWith (white, 0.5f), 0x3d));
        drawLineFast (lg, px + 9.6f, py + 0.6f, Rr - 9.0f, py + 0.6f, 1.3f);
        drawLineFast (lg, Rr, py + 9.6f, Rr, Bb - 9.0f, 1.3f);
        lg.setColour (black.withAlpha ((juce::uint8) 0x80));
        drawLineFast (lg, px + 9.6f, py + 3.0f, Rr - 9.0f, py + 3.0f, 1.6f);
        drawLineFast (lg, Rr - 2.4f, py + 9.6f, Rr - 2.4f, Bb - 9.0f, 1.6f);
    }
    for (const auto c : { juce::Point<float> (px + 9.0f, py + 9.0f), juce::Point<float> (px + pw - 9.0f, py + 9.0f),
                          juce::Point<float> (px + 9.0f, py + ph - 9.0f), juce::Point<float> (px + pw - 9.0f, py + ph - 9.0f) })
    {
        lg.setColour (juce::Colour (0xff1a1226));
        fillEllipseFast (lg, { c.x - 2.6f, c.y - 2.6f, 5.2f, 5.2f });
        lg.setColour (withA8 (A, 0x66));
        drawEllipseFast (lg, { c.x - 2.6f, c.y - 2.6f, 5.2f, 5.2f }, 0.8f);
    }

    // Nameplate.
    lg.setColour (plateText);
    lg.setFont (monoFont (juce::jlimit (15.0f, 22.0f, 0.17f * H2), true));
    lg.drawText ("GRIT", juce::Rectangle<int> ((int) (px + 14.0f), (int) ny, (int) nW, 22), juce::Justification::topLeft, true);
    lg.setColour (withA8 (A, 0x9e));
    lg.setFont (monoFont (8.5f, false));
    lg.drawText ("VEDORE-R", juce::Rectangle<int> ((int) (px + 14.0f), (int) (ny + 27.0f), (int) nW, 10), juce::Justification::topLeft, true);
    lg.drawText ("CHARACTER", juce::Rectangle<int> ((int) (px + 14.0f), (int) (ny + 37.0f), (int) nW, 10), juce::Justification::topLeft, true);
    });

    // OVERLOAD lamp: its glow is at most 37 units round, its caption 90 wide.
    {
        const float lx = px + 17.0f, ly = py + ph - 21.0f;
        juce::Graphics::ScopedSaveState lampClip (g);
        // The 39 is the widest glow, 11 + 26 * fl at fl = 1, with 2 to spare. The caption's box is
        // joined on because it runs past that square to the right.
        g.reduceClipRegion (R (lx - 39.0f, ly - 39.0f, 78.0f, 78.0f).getUnion (R (lx + 13.0f, ly - 6.0f, 90.0f, 12.0f))
                                .getSmallestIntegerContainer().expanded (2));
        const auto Pp = juce::Colour (0xffff63c6).interpolatedWith (white, 0.5f * fl);
        // The strength climbs faster than the level at first: 0 at fl = 0, 0.65 at 0.5 and 1 at 1,
        // so a mild overload already shows.
        const float kk = fl * (1.6f - 0.6f * fl), rg = 11.0f + 26.0f * fl;
        juce::ColourGradient glow (withA (Pp, 0.85f * kk), lx, ly, Pp.withAlpha ((juce::uint8) 0), lx + rg, ly, true);
        glow.addColour (0.3, withA (Pp, 0.45f * kk));
        glow.addColour (0.62, withA (Pp, 0.16f * kk));
        g.setGradientFill (glow);
        fillEllipseFast (g, { lx - rg, ly - rg, 2.0f * rg, 2.0f * rg });
        const float rc = 5.0f + 2.2f * fl;
        g.setGradientFill (juce::ColourGradient (withA (white, 0.35f + 0.65f * fl), lx, ly - 0.35f * rc, withA (Pp, 0.28f + 0.7f * fl),
                                                 lx + 1.35f * rc, ly - 0.35f * rc, true));
        fillEllipseFast (g, { lx - rc, ly - rc, 2.0f * rc, 2.0f * rc });
        g.setColour (withA (white, 0.25f + 0.75f * fl));
        fillEllipseFast (g, { lx - 2.1f, ly - 0.3f - 2.1f, 4.2f, 4.2f });
        g.setColour (withA (withA8 (A, 0x4c).interpolatedWith (juce::Colour (0xffff7090), 0.7f * fl), 0.3f + 0.4f * fl));
        drawEllipseFast (g, { lx - rc, ly - rc, 2.0f * rc, 2.0f * rc }, 0.9f);
        g.setColour (withA8 (A, 0x8c).interpolatedWith (juce::Colour (0xffff6a8a), 0.8f * fl));
        g.setFont (monoFont (8.5f, false));
        g.drawText ("OVERLOAD", juce::Rectangle<int> ((int) (lx + 13.0f), (int) (ly - 6.0f), 90, 12), juce::Justification::topLeft, true);
    }

    g.setColour (withA8 (A, 0x21));
    g.fillRect (R (px + nW + 3.0f, y1 + 12.0f, 1.0f, H2 - 24.0f));

    // DRIVE, SENSE, DARK.
    static const char* const titles[3] = { "DRIVE", "SENSE", "DARK" };
    // Column to control number. Number 1 is left out because SURGE is the orb, drawn further down.
    const int controls[3] = { 0, 2, 3 };
    const float values[3] = { v.drive, v.sense, v.dark };
    // DRIVE's wave and SENSE's meter are drawn live; the captions and DARK
    // still, each from its own layer (no caption reaches into a knob).
    auto knobX = [&] (int s) { return kl + ((float) s + 0.5f) / 3.0f * kw; };
    auto isActive = [&] (int id) { return v.gritHovered == id || v.gritDragging == id; };
    // Serves as the text and as the key of the value's layer, so 0.498 and 0.503 both give 50 and
    // moving between them causes no redraw.
    auto valueText = [&] (int s) { return (int) std::round (100.0f * juce::jlimit (0.0f, 1.0f, values[s])); };
    auto drawTitle = [&] (juce::Graphics& kg, int s)
    {
        const float kcx = knobX (s);
        kg.setColour (white.withAlpha ((juce::uint8) 0xeb));
        kg.setFont (monoFont (8.5f, false));
        kg.drawText (titles[s], juce::Rectangle<int> ((int) (kcx - 36.0f), (int) (kcy + Rk + 4.0f), 72, 11), juce::Justification::centred, true);
    };
    auto drawValue = [&] (juce::Graphics& kg, int s)
    {
        const float kcx = knobX (s);
        kg.setColour (withA8 (A, 0xd9));
        kg.setFont (monoFont (11.0f, true));
        kg.drawText (juce::String (valueText (s)), juce::Rectangle<int> ((int) (kcx - 36.0f), (int) (kcy + Rk + 15.0f), 72, 14),
                    juce::Justification::centred, true);
    };
    // A caption's box (`top` below the knob's rim, `height` high) with room round its glyphs.
    auto captionBox = [&] (int s, float top, float height)
    {
        // `top` and `height` must match the boxes in drawTitle (4, 11) and drawValue (15, 14); a
        // smaller area would cut the glyphs.
        return juce::Rectangle<int> ((int) (knobX (s) - 36.0f), (int) (kcy + Rk + top), 72, (int) height).toFloat().expanded (3.0f);
    };
    auto drawKnobs = [&] (juce::Graphics& kg)
    {
    for (int s = 0; s < 2; ++s)
    {
        const int id = controls[s];
        const float val = juce::jlimit (0.0f, 1.0f, values[s]);
        const bool active = isActive (id);
        const float kcx = knobX (s);
        // The hit area runs from 2 units above the knob to Rk + 19 below its centre, so it takes
        // in the title and the top 4 units of the number.
        rects[(size_t) id] = roundedRect (kcx - Rk - 2.0f, kcy - Rk - 2.0f, 2.0f * Rk + 4.0f, 2.0f * Rk + 21.0f);

        if (s == 0)
        {
            // G drives the sine into tanh and N scales its peak back to 1, so the wave keeps its
            // height as it changes from almost a sine (G = 1) to almost square (G = 8).
            const float G = 1.0f + 7.0f * val, N = std::tanh (G);
            const float half = Rk + 2.0f;
            juce::Path wave;
            bool started = false;
            for (float u = -half; u <= half + 1.0e-4f; u += 1.5f)
            {
                const float phi = 4.0f * juce::MathConstants<float>::pi * (u + half) / (2.0f * half) + 1.3f * t;
                // Above half drive a finer ripple is laid on, starting from 0 at 0.5 so that
                // nothing jumps, and reaching 0.08 of the wave's height at full drive.
                const float d = val <= 0.5f ? 0.0f : 0.16f * (val - 0.5f) * std::sin (7.0f * phi + 5.0f * t);
                const juce::Point<float> p (kcx + u, kcy - (std::tanh (G * std::sin (phi)) / N + d) * (Rk - 1.0f));
                started ? wave.lineTo (p) : wave.startNewSubPath (p);
                started = true;
            }
            const auto Cd = A.interpolatedWith (juce::Colour (0xffffe6c8), val);
            kg.setColour (withA8 (Cd, 0x38));
            strokePathFast (kg, wave, juce::PathStrokeType (active ? 4.2f : 3.4f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
            kg.setColour (withA (Cd, active ? 1.0f : 0.92f));
            strokePathFast (kg, wave, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }
        else
        {
            // Decibels from -60 to 0 are mapped to 0 to 1: an envelope of 0.1 is -20 dB and gives
            // 0.667. The floor of 0.0001 keeps log10 off zero, and at -80 dB it still shows as
            // empty.
            const float lv = v.hasProcessor
                                 ? juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (std::max (v.gritEnvelope, 0.0001f)) + 60.0f) / 60.0f)
                                 : 0.0f;
            // Rises by half of the gap and falls by 15% of it: from 0 towards 1 it goes 0.5, 0.75,
            // and from 1 towards 0 it goes 0.85, 0.72. The step is per paint, so its speed follows
            // the repaint rate.
            senseMeter += (lv - senseMeter) * (lv > senseMeter ? 0.5f : 0.15f);
            const R bar (kcx - Rk / 2.0f, kcy - Rk, Rk, 2.0f * Rk);
            kg.setColour (withA8 (A, 0x1a));
            kg.fillRect (bar);
            // The level grows from the bottom up, but the SENSE line moves from the top down. With
            // Rk 20, kcy 100, a meter of 0.75 and a value of 0.5, lvY is 90 and thY 100: the level
            // passes the line, so 90 to 100 is painted faint and 100 to 120 strong.
            const float lvY = kcy + Rk - 2.0f * Rk * senseMeter, thY = kcy - Rk + 2.0f * Rk * val;
            if (thY > lvY)
            {
                kg.setColour (withA8 (A, 0x29));
                kg.fillRect (R (bar.getX(), lvY, Rk, thY - lvY));
                kg.setColour (withA8 (A, 0xeb));
                kg.fillRect (R (bar.getX(), thY, Rk, bar.getBottom() - thY));
                kg.setColour (brightenedBy (A, 0.85f).withAlpha ((juce::uint8) 0xe6));
                kg.fillRect (R (kcx - Rk / 2.0f, thY, Rk, 1.6f));
            }
            else
            {
                kg.setColour (withA8 (A, 0xeb));
                kg.fillRect (R (bar.getX(), lvY, Rk, bar.getBottom() - lvY));
            }
            const auto mark = brightenedBy (A, 0.5f);
            kg.setColour (withA (mark, active ? 1.0f : 0.9f));
            kg.fillRect (R (kcx - Rk / 2.0f - 4.0f, thY - 0.9f, Rk + 8.0f, 1.8f));
            juce::Path tri;
            tri.addTriangle (kcx + Rk / 2.0f + 4.0f, thY - 3.0f, kcx + Rk / 2.0f + 9.0f, thY, kcx + Rk / 2.0f + 4.0f, thY + 3.0f);
            kg.setColour (withA8 (mark, 0xb2));
            fillPathFast (kg, tri);
            kg.setColour (withA8 (A, active ? 0x99 : 0x66));
            kg.drawRect (bar, 1.0f);
        }
    }
    };
    {
        // DRIVE's wave and SENSE's meter lie within Rk + 10 of the knobs' row.
        juce::Graphics::ScopedSaveState knobsClip (g);
        g.reduceClipRegion (R (kl - 40.0f, kcy - Rk - 10.0f, kw + 80.0f, 2.0f * Rk + 20.0f).getSmallestIntegerContainer().expanded (2));
        drawKnobs (g);
    }
    // The still parts, a layer each: the captions of DRIVE and SENSE (their
    // values only as the number shown), and DARK, whose moon follows its
    // value, with its captions (its halo reaches into its title). No two
    // knobs' ink meets (the captions are a few units wide round their
    // centres, a third of the row apart), so the layers give the pixels of
    // one layer of them all.
    for (int s = 0; s < 2; ++s)
    {
        const float kcx = knobX (s);
        drawStill (g, layers.knobTitles[(size_t) s], captionBox (s, 4.0f, 11.0f), StillKey() << A << kcx << kcy << Rk << s,
                   [&] (juce::Graphics& lg) { drawTitle (lg, s); });
        drawStill (g, layers.knobValues[(size_t) s], captionBox (s, 15.0f, 14.0f), StillKey() << A << kcx << kcy << Rk << valueText (s),
                   [&] (juce::Graphics& lg) { drawValue (lg, s); });
    }
    {
        // DARK: its halo, moon and title do not move; its shadow, rim and
        // value follow the value (none of them meets the title). Both layers
        // start where one layer of the whole row would, so each shape is laid
        // with that layer's arithmetic, to its pixels.
        const float kcx = knobX (2), val = juce::jlimit (0.0f, 1.0f, values[2]);
        const bool active = isActive (controls[2]);
        rects[3] = roundedRect (kcx - Rk - 2.0f, kcy - Rk - 2.0f, 2.0f * Rk + 4.0f, 2.0f * Rk + 21.0f);
        const R darkArea (kl - 40.0f, kcy - 2.0f * R92 - 2.0f, kcx + 40.0f - (kl - 40.0f), 4.0f * R92 + Rk + 36.0f);
        auto still = [&] (juce::Graphics& kg)
        {
            juce::ColourGradient halo (withA8 (A.interpolatedWith (white, 0.55f), 0x80), kcx, kcy, A.withAlpha ((juce::uint8) 0),
                                       kcx + 1.8f * R92, kcy, true);
            halo.addColour (0.45, withA8 (A.interpolatedWith (white, 0.5f), 0x2e));
            kg.setGradientFill (halo);
            fillEllipseFast (kg, { kcx - 1.8f * R92, kcy - 1.8f * R92, 3.6f * R92, 3.6f * R92 });
            juce::ColourGradient moon (white.withAlpha ((juce::uint8) 0xf2), kcx, kcy, withA8 (A, 0xb2), kcx + R92, kcy, true);
            moon.addColour (0.5, withA8 (A.interpolatedWith (white, 0.5f), 0xe6));
            kg.setGradientFill (moon);
            fillEllipseFast (kg, { kcx - R92, kcy - R92, 2.0f * R92, 2.0f * R92 });
            drawTitle (kg, 2);
        };
        auto moving = [&] (juce::Graphics& kg)
        {
            {
                juce::Graphics::ScopedSaveState saved (kg);
                juce::Path clip;
                clip.addEllipse (kcx - R92, kcy - R92, 2.0f * R92, 2.0f * R92);
                // Without this clip the shadow disc would also darken the halo to the left of the
                // moon.
                kg.reduceClipRegion (clip);
                // At 0 the shadow is 1.9 radii to the left and covers just a thin sliver, at 0.5
                // it is 0.95 radii away, and at 1 it lies on the moon and hides it.
                const float sx = kcx - (1.0f - val) * 1.9f * R92;
                kg.setGradientFill (juce::ColourGradient (juce::Colour (0xff0a0712), sx, kcy, juce::Colour (0xff160a22), sx + R92, kcy, true));
                fillEllipseFast (kg, { sx - R92, kcy - R92, 2.0f * R92, 2.0f * R92 });
            }
            kg.setColour (withA (A, 0.3f + 0.4f * val + (active ? 0.12f : 0.0f)));
            drawEllipseFast (kg, { kcx - R92, kcy - R92, 2.0f * R92, 2.0f * R92 }, 1.0f);
            drawValue (kg, 2);
        };
        const auto geometry = StillKey() << A << kl << kcx << kcy << Rk << R92;
        // Two nested layers: a change of value or pointer rebuilds the outer one, which lays down
        // the kept halo, moon and title and paints the moving parts on top. The outer key includes
        // `geometry`, so whatever redraws the inner layer redraws the outer one too.
        drawStill (g, layers.dark, darkArea, StillKey() << (std::uint64_t) geometry << val << active, [&] (juce::Graphics& lg)
        {
            drawStill (lg, layers.darkStill, darkArea, geometry, still);
            moving (lg);
        });
    }

    // SURGE orb: its glow reaches (0.5 E + 0.55) kd round its centre; its captions and a lane's dot sit above and below it.
    {
        const float s = juce::jlimit (0.0f, 1.0f, v.surge);
        const R Q (xR, oy, kd, kd);
        const float ocx = xR + kd / 2.0f, ocy = oy + kd / 2.0f;
        const float orb = 1.05f * kd + 2.0f;
        juce::Graphics::ScopedSaveState orbClip (g);
        g.reduceClipRegion (R (ocx - orb, ocy - orb, 2.0f * orb, 2.0f * orb).getUnion (R (xR - 18.0f, oy - 17.0f, kd + 36.0f, kd + 32.0f))
                                .getSmallestIntegerContainer().expanded (2));
        rects[1] = roundedRect (xR - 2.0f, oy - 2.0f, kd + 4.0f, kd + 4.0f);
        radial (g, ocx, ocy, (0.5f * E + 0.55f) * kd, withA (A, 0.5f * E + 0.04f), A.withAlpha ((juce::uint8) 0));
        g.setGradientFill (juce::ColourGradient (brightenedBy (A, 0.1f + 0.7f * E), ocx, ocy - 0.1f * kd, juce::Colour (0xff240a2c),
                                                 ocx + 0.6f * kd, ocy - 0.1f * kd, true));
        fillRoundedFast (g, Q, 11.0f);
        radial (g, xR + 0.74f * kd, oy + 0.24f * kd, 0.3f * kd, white.withAlpha ((juce::uint8) 0x42), white.withAlpha ((juce::uint8) 0));
        {
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (Q, 11.0f);
            g.reduceClipRegion (clip);
            for (int j = 0; j < 4; ++j)
            {
                // Four rings a quarter cycle apart; at t = 1 their phases are 0.4, 0.65, 0.9 and
                // 0.15. A ring fades to nothing as it reaches 0.72 kd, just past the square's
                // corner at 0.707 kd, so its jump back to the centre is not seen.
                const float phi = std::fmod (0.4f * t + 0.25f * (float) j, 1.0f);
                const float rr = 0.72f * kd * phi;
                g.setColour (withA (A.interpolatedWith (white, 0.5f), (1.0f - phi) * (0.12f + 0.38f * s)));
                drawEllipseFast (g, { ocx - rr, ocy - rr, 2.0f * rr, 2.0f * rr }, 1.4f);
            }
        }
        radial (g, ocx, ocy, 5.0f + 11.0f * E, withA (white, 0.5f + 0.45f * E), white.withAlpha ((juce::uint8) 0));
        const bool active = v.gritHovered == 1 || v.gritDragging == 1;
        g.setColour (withA (juce::Colour (0xffffd9fb), 0.3f + 0.5f * E));
        drawRoundedFast (g, Q, 11.0f, active ? 1.7f : 1.1f);
        const auto titleFont = monoFont (12.0f, true);
        const auto surgeText = "SURGE " + juce::String ((int) std::round (100.0f * s));
        // The captions over the orb's glow: the dot of a playing lane sits between them.
        auto title = [&] (juce::Graphics& lg)
        {
            lg.setColour (plateText);
            lg.setFont (titleFont);
            lg.drawText ("DUZU", juce::Rectangle<int> ((int) (xR - 8.0f), (int) (oy - 15.0f), (int) (kd + 16.0f), 13), juce::Justification::centred, true);
        };
        auto caption = [&] (juce::Graphics& lg)
        {
            lg.setColour (juce::Colour (0xe6f5e0f2));
            lg.setFont (monoFont (8.5f, true));
            lg.drawText (surgeText, juce::Rectangle<int> ((int) (xR - 16.0f), (int) (oy + kd + 2.0f), (int) (kd + 32.0f), 11),
                        juce::Justification::centred, true);
        };
        const R captionsArea (xR - 18.0f, oy - 17.0f, kd + 36.0f, kd + 32.0f);
        // A playing lane's dot pulses with the time, so the captions are then painted live around
        // it; otherwise they share one layer. Its key has no accent because the captions use fixed
        // colours.
        if (surgeLanePlaying)
        {
            title (g);
            const float w = textWidth (titleFont, "DUZU");
            g.setColour (withA (white, 0.95f + 0.05f * std::sin (2.2f * t)));
            fillEllipseFast (g, { ocx + w / 2.0f + 9.0f - 2.7f, oy - 12.0f - 2.7f, 5.4f, 5.4f });
            caption (g);
        }
        else
            drawStill (g, layers.surgeCaptions, captionsArea, StillKey() << xR << oy << kd << surgeText,
                       [&] (juce::Graphics& lg) { title (lg); caption (lg); });
    }

    g.setColour (withA8 (A, 0x21));
    g.fillRect (R (xR - 10.0f, y1 + 12.0f, 1.0f, H2 - 24.0f));

    // Gesture dots on DRIVE, SENSE and DARK (lanes 14, 15, 16) are drawn by the page.
}
}
