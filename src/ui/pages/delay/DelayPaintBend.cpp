/*
 * Paints one frame of the bend panel in design units, back to front. Parts that change rarely go
 * through drawPiece, which keeps an image and a key, so a live value read inside such a lambda has
 * to be part of that key. Parts that follow the clock are drawn directly inside inUnits, behind
 * clips of their own reach. Live values come from DelayView, while images and the veil's light
 * survive between frames in DelayPaintMemory. The order of the steps is the stacking order:
 * captions go over the dials and the veil comes last.
 */
#include "ui/pages/delay/DelayLayout.h"
#include "ui/pages/delay/DelayKeptShapes.h"
#include "ui/pages/delay/DelayPaintUtil.h"
#include "ui/draw/PolylineStroke.h"

// The PITCH BEND panel: heading with its ON/OFF pill, the bend screen, the
// RANGE, RATE and SNAP dials, the MIX bar, the TIMING row and the veil.
namespace lm::delaypaint
{
using namespace util;

namespace
{
    // The two lines share a box 76 units wide centred on cx. With centres at 450 and 608 the boxes
    // span 412 to 646, which fits the caption piece's 410 to 648; a wider box would be cut at the
    // piece's edge.
    void dialCaption (juce::Graphics& g, float cx, const juce::String& label, const juce::String& value)
    {
        g.setFont (font (10.5f, false));
        g.setColour (whiteB (0xd9));
        text (g, label, cx - 38, 580, 76, 13);
        g.setFont (font (14, true));
        g.setColour (accentB (0xf2));
        text (g, value, cx - 38, 593, 76, 16);
    }

    // The last argument of disc is a diameter, so the halo reaches 7 units from the centre.
    // Callers size their clips by that figure.
    void ball (juce::Graphics& g, float x, float y)
    {
        g.setColour (accentB (0x33));
        disc (g, x, y, 14);
        g.setColour (accent());
        disc (g, x, y, 8);
        g.setColour (whiteB (0xe6));
        disc (g, x, y, 3);
    }
}

// Each call also moves m.bendPanelLight one step, so the speed of the veil's fade depends on how
// often this runs.
void drawPitchBend (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps)
{
    const float t = v.t;
    const double T = v.clock;
    const bool on = v.pitchBendState != 0;
    const juce::Colour acc = accent();

    if (on)
        blitAt (g, m.bendGlow, m.bendGlowOrigin, ps, v.phase);
    // Two flags decide how the heading looks, and both are in the key. Anything else made to
    // change the heading must join them, or the old image stays up.
    drawPiece (g, v, ps, m.bendHead, { 404, 432, 250, 26 }, keyOf ({ on ? 1.0 : 0.0, v.laneGroupHasData ? 1.0 : 0.0 }),
               [&] (juce::Graphics& pg)
    {
        pg.setFont (font (13, true));
        pg.setColour (juce::Colour (on ? 0xffffa96d : 0xff7c8794));
        text (pg, "PITCH BEND", 412, 437, 150, 18, juce::Justification::centredLeft);
        if (v.laneGroupHasData)
            gestureDot (pg, 516, 445);

        if (on) pillOn (pg, v, 600, 438, 48, 18, 3);
        else pillOff (pg, v, 600, 438, 48, 18);
        pg.setFont (font (10, true));
        pg.setColour (whiteB (on ? 0xf5 : 0x73));
        text (pg, on ? "ON" : "OFF", 600, 438, 48, 18);
    });

    // The bend screen's moving parts.
    const juce::Rectangle<float> screen (408, 458, 242, 52);
    // p swings between 0 and 1 and only drives opacity: the trace's halo moves between 0.2 and
    // 0.25, the head's halo between 0.22 and 0.32.
    const float p = 0.5f + 0.5f * std::sin (2.5f * t);
    const float yScaleRaw = 0.8f * v.rangeDisp * v.delayMs;
    // A scale under 1 is replaced by 100, so a range or delay near zero gives a nearly flat trace
    // instead of a division by almost nothing.
    const float yScale = yScaleRaw < 1.0f ? 100.0f : yScaleRaw;
    // A bend equal to yScale rises 19.2 units from the centre row 484. With rangeDisp 0.5 and
    // delayMs 300 the scale is 120, so a bend of 60 lands at 474.4. The limits hold the line two
    // pixels inside the rows 460 to 508.
    auto yOf = [&] (float gv) { return juce::jlimit (460 + px (v, 2), 508 - px (v, 2), 484 - gv / yScale * 48 * 0.4f); };
    {
        // Three drifting glows in the screen. The screen's box first: the
        // rounded outline's coverage is then built over its rows only.
        juce::Graphics::ScopedSaveState state (g);
        // This block runs outside inUnits, so the box and the outline are taken through the unit
        // frame by hand.
        if (clipToReach (g, screen.transformedBy (unitFrame (v.s))))
        {
            juce::Path clip;
            clip.addRoundedRectangle (screen, 6);
            clip.applyTransform (unitFrame (v.s));
            g.reduceClipRegion (clip);
            const float cs[3] = { 0.3f, 0.5f, 0.7f };
            const juce::Colour cols[3] = { acc.withAlpha ((juce::uint8) 0x21), juce::Colour (0x21ff6e28), acc.withAlpha ((juce::uint8) 0x21) };
            for (int k = 0; k < 3; ++k)
            {
                // The centres rest at 481.4, 529 and 576.6 and drift about 33 units sideways and
                // 14 up or down. Adding k to the angle keeps the three out of step.
                const float cx = 410 + cs[k] * 238 + 0.14f * 238 * (float) std::sin (0.5 * T + k);
                const float cy = 484 + 0.3f * 48 * (float) std::cos (0.4 * T + k);
                // The outer two glows have the same colour and radius and so share entry 0; the
                // middle one has its own colour and uses entry 1.
                drawGlow (g, v, ps, m.bendGlows[k == 1 ? 1u : 0u], cx, cy, 0.3f * 238, cols[k]);
            }
        }
    }

    // The screen's grid and centre line lie over the glows and under the trace.
    drawPiece (g, v, ps, m.bendGrid, screen, 1, [&] (juce::Graphics& pg)
    {
        // The piece's key is the constant 1, because no live value is drawn here; only the line
        // widths depend on the scale.
        juce::Path clip;
        clip.addRoundedRectangle (screen, 6);
        pg.reduceClipRegion (clip);
        pg.setColour (whiteB (0x09));
        for (float x = 414; x < 650; x += 16)
            line (pg, x, 458, x, 510, px (v, 1));
        for (float y : { 464.0f, 480.0f, 496.0f })
            line (pg, 408, y, 650, y, px (v, 1));
        pg.setColour (whiteB (0x21));
        // The dashes are centred on row 484, the zero of yOf, so a trace at rest lies exactly on
        // them.
        for (float x = 410; x < 648; x += 8)
            pg.fillRect (x, 484 - px (v, 0.5f), 4.0f, px (v, 1));
    });

    inUnits (g, v.s, [&] {
    // The screen, the readout and each dial are drawn under a clip of their
    // own reach (the screen's box before its rounded outline).
    if (juce::Graphics::ScopedSaveState state (g); clipToReach (g, screen))
    {
        juce::Path clip;
        clip.addRoundedRectangle (screen, 6);
        g.reduceClipRegion (clip);

        std::array<juce::Point<float>, 80> trace;
        for (int i = 0; i < 80; ++i)
        {
            // The history is read as a ring of 80 starting at bendHistoryCount. With a count of
            // 85, i = 0 reads slot 5 at the left edge and i = 79 reads slot 4 at the right, next
            // to the ball. Without a history the trace is a flat centre line.
            const float gv = v.bendHistory != nullptr ? (*v.bendHistory)[(size_t) ((i + v.bendHistoryCount + 80) % 80)] : 0.0f;
            trace[(size_t) i] = { 410 + (float) i / 79.0f * 238, yOf (gv) };
        }
        auto stroke = [&g, &trace] (float width)
        {
            strokePolylineExact (g, trace.data(), (int) trace.size(), { width, juce::PathStrokeType::curved, juce::PathStrokeType::butt });
        };
        // The strokes go from wide and faint to thin and white, so that the bright core ends up on
        // top.
        g.setColour (alpha (bright (acc, 1.4f), 0.2f + 0.05f * p));
        stroke (7);
        g.setColour (bright (acc, 2.0f).withAlpha ((juce::uint8) 0xeb));
        stroke (2.4f);
        g.setColour (whiteB (0xd9));
        stroke (1);

        // The head uses the same yOf as the trace and so obeys the same limits. Its halo reaches
        // 655, past the screen's right edge at 650, and the rounded clip cuts it there.
        const float hy = yOf (v.bendNow);
        g.setColour (alpha (bright (acc, 1.5f), 0.22f + 0.1f * p));
        disc (g, 646, hy, 18);
        g.setColour (bright (acc, 1.8f).withAlpha ((juce::uint8) 0xb8));
        disc (g, 646, hy, 9);
        g.setColour (whiteB (0xf2));
        disc (g, 646, hy, 4);

        // The seed is a truncated twentieth of grainMs, so the five sparks hold still while
        // grainMs goes from 100 to 119 (seed 5) and jump at 120 (seed 6).
        juce::Random sparkle ((juce::int64) (v.grainMs * 0.05));
        for (int i = 0; i < 5; ++i)
        {
            // The three numbers are drawn in a fixed order for angle, distance and brightness;
            // changing the order gives a different pattern for the same seed.
            const float u1 = sparkle.nextFloat(), u2 = sparkle.nextFloat(), u3 = sparkle.nextFloat();
            const float a = 6.283f * u1, r = 2.5f + 7 * u2;
            g.setColour (white (0.3f + 0.5f * u3));
            disc (g, 646 + std::cos (a) * r, hy + std::sin (a) * r, 1.8f);
        }
    }


    const juce::String readout = delaypage::bendReadout (v.bendNow);
    g.setFont (font (11, true));
    // The font must be set before this, as the width is measured with the current one. The box
    // grows to the left from a fixed right edge at 645, with 6 units to spare on either side of
    // the text.
    const float W = g.getCurrentFont().getStringWidthFloat (readout) + 12;
    if (juce::Graphics::ScopedSaveState state (g); clipToReach (g, { 645 - W, 463, W, 18 }))
    {
        g.setColour (juce::Colour (0xd90a0704));
        fillRoundedRectangleExactOrTight (g, { 645 - W, 463, W, 18 }, 3);
        g.setColour (acc.withAlpha ((juce::uint8) 0x4c));
        drawRoundedRectangleExactOrTight (g, { 645 - W, 463, W, 18 }, 3, px (v, 0.8f));
        g.setColour (acc.withAlpha ((juce::uint8) 0xfa));
        text (g, readout, 645 - W, 463, W, 18);
    }

    // RANGE: bars at most 20 units from the middle, the ball 7 units across them.
    if (juce::Graphics::ScopedSaveState state (g); clipToReach (g, { 418, 526, 64, 56 }))
    {
        // The floor of 0.04 keeps the bars 0.8 units from the middle at zero range, so they never
        // merge into one line.
        const float L = juce::jmax (v.rangeDisp, 0.04f) * 20;
        g.setColour (whiteB (0x26));
        for (float x = 424; x < 476; x += 6)
            fillColourRect (g, { x, 554 - px (v, 0.5f), 3.0f, px (v, 1) });
        g.setColour (acc.withAlpha ((juce::uint8) 0x2e));
        line (g, 450, 554 - L, 450, 554 + L, px (v, 1));
        g.setColour (acc.withAlpha ((juce::uint8) 0xd9));
        line (g, 424, 554 - L, 476, 554 - L, px (v, 2.6f));
        line (g, 424, 554 + L, 476, 554 + L, px (v, 2.6f));
        for (float x : { 424.0f, 476.0f })
        {
            line (g, x, 554 - L, x, 554 - L + 5, px (v, 2));
            line (g, x, 554 + L, x, 554 + L - 5, px (v, 2));
        }
        // The bend is measured against the same product as the trace, here with a floor of 1, and
        // limited so that the ball stops at the bars. With a range of 0.5, a delay of 300 and a
        // bend of 60, c is half of L = 10, and the ball sits at 549.
        const float c = juce::jlimit (-1.0f, 1.0f, v.bendNow / juce::jmax (1.0f, 0.8f * v.rangeDisp * v.delayMs)) * L;
        g.setColour (acc.withAlpha ((juce::uint8) 0x73));
        line (g, 450, 554, 450, 554 - c, px (v, 2.4f));
        ball (g, 450, 554 - c);
    }

    // RATE: rings out to 30 units from the middle.
    if (juce::Graphics::ScopedSaveState state (g); clipToReach (g, { 497, 522, 64, 64 }))
    {
        // One beat lasts 1.06 clock units at rate 0 and 0.16 at rate 1. The added 0.16 keeps the
        // divisor above zero at full rate.
        const double f = T / ((1 - v.rateDisp) * 0.9 + 0.16);
        for (int k = 0; k < 3; ++k)
        {
            // The rings are about a third of a beat apart. Each grows from radius 5 to 29 while
            // its opacity falls from 0.5 to 0, so its restart is not seen as a jump outside.
            const float ph = (float) fractD (f + 0.34 * k);
            g.setColour (alpha (acc, (1 - ph) * 0.5f));
            const float r = 5 + 24 * ph;
            drawEllipseExactOrTight (g, { 529 - r, 554 - r, 2 * r, 2 * r }, px (v, 1.4f));
        }
        // The centre swells to 11 at the start of a beat, just as the ring with k = 0 sets out,
        // then settles to 7.
        const float rd = 7 + 4 * juce::square (1 - (float) fractD (f));
        g.setColour (acc.withAlpha ((juce::uint8) 0x33));
        disc (g, 529, 554, 2 * (rd + 4));
        g.setColour (acc);
        disc (g, 529, 554, 2 * rd);
        g.setColour (whiteB (0xcc));
        disc (g, 529, 554, 0.7f * rd);
    }

    // SNAP: the curve between 534 and 574, the tick 14 units past it, the ring 19.
    if (juce::Graphics::ScopedSaveState state (g); clipToReach (g, { 562, 514, 92, 80 }))
    {
        const float gs = v.snapDisp;
        auto F = [gs] (float u)
        {
            // The curve blends a smooth S at snap 0 with a ramp starting at u = 0.5 that narrows
            // to 0.05 at snap 1. For snap 0.5 and u = 0.75 the S gives 0.422 and the ramp 0.455,
            // together 0.876. The 0.05 prevents a division by zero, and for snap from 0 to 1 the
            // curve ends at 1.
            const float e = u < 0.5f ? 0.0f : juce::jmin ((u - 0.5f) / (0.05f + 0.45f * (1 - gs)), 1.0f) * gs;
            return (3 - 2 * u) * u * u * (1 - gs) + e;
        };
        auto pt = [&] (float u) { return juce::Point<float> (582 + 52 * u, 574 - 40 * F (u)); };
        juce::Path curve;
        for (int i = 0; i <= 48; ++i)
        {
            const float u = (float) i / 48.0f;
            if (i == 0) curve.startNewSubPath (pt (u));
            else curve.lineTo (pt (u));
        }
        g.setColour (acc.withAlpha ((juce::uint8) 0x66));
        strokePathExactOrTight (g, curve, { px (v, 2.4f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
        g.setColour (acc.withAlpha ((juce::uint8) 0x80));
        disc (g, 582, 574, 5);
        // q looks slightly ahead of the ball and is held at 1, so the curve is not evaluated past
        // its end.
        const float pp = (float) fractD (T / 1.6), q = juce::jmin (pp + 0.03f, 1.0f);
        const auto b = pt (pp), bq = pt (q);
        // The tick is twice the height the curve gains in that look-ahead, capped at 14. Halfway
        // along, it is about 3.6 units at snap 0, while at snap 1 the 48 units are cut to 14.
        const float d = juce::jmin (2 * std::abs (bq.y - b.y), 14.0f);
        g.setColour (acc.withAlpha ((juce::uint8) 0x80));
        line (g, b.x, b.y, b.x, bq.y > b.y ? b.y + d : b.y - d, px (v, 3));
        // The ring shows only for a snap above 0.45 and while pp is between 0.43 and 0.67, around
        // the ramp. It tightens towards pp = 0.55 and then widens again, faintest when widest.
        if (gs > 0.45f && std::abs (pp - 0.55f) < 0.12f)
        {
            const float r = (1 - std::abs (pp - 0.55f) / 0.12f) * gs;
            if (r > 0.02f)
            {
                g.setColour (alpha (acc, 0.7f * r));
                const float rr = 4 + 14 * (1 - r);
                drawEllipseExactOrTight (g, { b.x - rr, b.y - rr, 2 * rr, 2 * rr }, px (v, 1.4f));
            }
        }
        ball (g, b.x, b.y);
    }
    });

    // The dials' captions lie over the dials' edges: laid on after them.
    const juce::String rangeText = delaypage::rangeName (v.rangeDisp), rateText ((int) (v.rateDisp * 100)),
                       snapText ((int) (v.snapDisp * 100));
    // The key is made from the texts, not the dial values, so a rate moving from 0.501 to 0.509
    // still reads 50 and leaves the image alone.
    drawPiece (g, v, ps, m.bendCaptions, { 410, 578, 238, 33 },
               keyOf ({ (double) rangeText.hashCode64(), (double) rateText.hashCode64(), (double) snapText.hashCode64() }),
               [&] (juce::Graphics& pg)
    {
        dialCaption (pg, 450, "RANGE", rangeText);
        dialCaption (pg, 529, "RATE", rateText);
        dialCaption (pg, 608, "SNAP", snapText);
    });

    // MIX row.
    inUnits (g, v.s, [&]
    {
        const float mv = v.mixDisp;
        g.setColour (whiteB (0x1a));
        line (g, 410, 609, 648, 609, px (v, 0.5f));
        g.setFont (font (11.5f, false));
        g.setColour (acc.withAlpha ((juce::uint8) 0xe6));
        text (g, "MIX", 412, 620, 34, 13, juce::Justification::centredLeft);
        const int lit = delaypage::litSegments (mv);
        const float phase = fract (0.6f * t);
        for (int i = 0; i < 20; ++i)
        {
            const float x = 448 + 8.4f * (float) i;
            if (i < lit)
            {
                float d = std::abs ((float) i / 20.0f - phase);
                // Distance is taken around the ends of the bar, so the light wraps without a jump.
                // Segment 19 is at 0.95; with phase 0.05 the raw 0.9 becomes 0.1, and e is about
                // 0.61.
                if (d > 0.5f) d = 1 - d;
                const float e = std::exp (-5 * d);
                g.setColour (alpha (acc, 0.35f + 0.25f * mv + 0.3f * e));
                fillColourRect (g, { x + px (v, 0.5f), 623.0f, 8.4f - px (v, 1), 6.0f });
                g.setColour (white (0.08f + 0.14f * e));
                fillColourRect (g, { x + px (v, 0.5f), 623.0f, 8.4f - px (v, 1), 2.4f });
                if (e > 0.3f)
                {
                    // The extra white starts from zero at e = 0.3, so no edge shows where it sets
                    // in.
                    g.setColour (white ((e - 0.3f) * 0.5f));
                    fillColourRect (g, { x + px (v, 0.5f), 623.0f, 8.4f - px (v, 1), 6.0f });
                }
            }
            else
            {
                g.setColour (whiteB (0x05));
                fillColourRect (g, { x + px (v, 0.5f), 623.0f, 8.4f - px (v, 1), 6.0f });
            }
        }
        g.setColour (whiteB (0x0f));
        KeptShapes::drawRect (g, { 448.0f, 623.0f, 168.0f, 6.0f }, px (v, 0.5f));
        g.setFont (font (9, false));
        g.setColour (whiteB (0xa6));
        text (g, juce::String ((int) (mv * 100)) + "%", 618, 620, 32, 13, juce::Justification::centredRight);
    });

    // TIMING row.
    drawPiece (g, v, ps, m.bendTiming, { 404, 640, 250, 44 }, (std::uint64_t) delaypage::timingIndex (v.pilotDisp) + 1,
               [&] (juce::Graphics& tg)
    {
        tg.setFont (font (10.5f, false));
        tg.setColour (whiteB (0xd9));
        text (tg, "TIMING", 410, 642, 238, 13);
        // Two gaps of 4 leave 76.67 units a button, and the third ends exactly at 648.
        const float bw = (238.0f - 8.0f) / 3.0f;
        const int sel = delaypage::timingIndex (v.pilotDisp);
        const char* names[3] = { "SYNC", "LOOSE", "FREE" };
        tg.setFont (font (10, true));
        for (int k = 0; k < 3; ++k)
        {
            const float x = 410 + (float) k * (bw + 4);
            if (k == sel) pillOn (tg, v, x, 658, bw, 22, 2);
            else pillOff (tg, v, x, 658, bw, 22);
            const auto r = juce::Rectangle<float> (x, 658, bw, 22);
            tg.setColour (acc.withAlpha ((juce::uint8) 0x42));
            const float one = px (v, 1);
            // Four copies shifted by one pixel form a halo, and the plain text then covers their
            // middle.
            for (auto d : { juce::Point<float> (-one, 0), { one, 0 }, { 0, -one }, { 0, one } })
                tg.drawText (names[k], r + d, juce::Justification::centred, true);
            tg.setColour (whiteB (k == sel ? 0xf5 : 0x9e));
            tg.drawText (names[k], r, juce::Justification::centred, true);
        }
    });

    // The veil over a switched-off bend.
    m.bendPanelLight += ((on ? 1.0f : 0.0f) - m.bendPanelLight) * 0.08f;
    // The light closes 8 per cent of its gap per call, so from 0 the veil is gone after 51 calls.
    // At the threshold its opacity is only about 0.011, so leaving it out is not noticeable.
    if (m.bendPanelLight < 0.985f)
    inUnits (g, v.s, [&]
    {
        const float vl = m.bendPanelLight;
        g.setColour (alpha (juce::Colour (0xff090c11), (1 - vl) * 0.72f));
        fillColourRect (g, { 404 + px (v, 1), 460.0f, 250 - px (v, 2), 225.0f });
        g.setColour (alpha (juce::Colour (0xff090c11), (1 - vl) * 0.34f));
        // The lighter veil over the heading ends near 592, short of the pill at 600, which keeps
        // its full brightness while the bend is off.
        fillColourRect (g, { 404 + px (v, 1), 432 + px (v, 1), 188.0f, 27.0f });
    });
}
}
