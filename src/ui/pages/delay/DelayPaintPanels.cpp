/*
 * Paints one frame of each right-column panel, the preset bar and the action buttons from a
 * DelayView snapshot, in fixed layout units. What moves is computed afresh from v.t or v.clock, so
 * most painters hold no state. The mode and saturation painters also take DelayPaintMemory: it
 * carries the emblem fade, the kept pieces and the scope trails from one call to the next, so
 * calling them advances that state. Within a panel the order of calls is the stacking order, later
 * ink covering earlier. Clips are set just around the ink they bound and dropped by
 * ScopedSaveState before the next group is drawn.
 */
#include "ui/pages/delay/DelayLayout.h"
#include "ui/pages/delay/DelayKeptShapes.h"
#include "ui/pages/delay/DelayPaintUtil.h"
#include "ui/draw/DirectFill.h"
#include "ui/draw/PolylineStroke.h"

// The DELAY page's right-column panels (DELAY TIME / FEEDBACK, MODE SELECT,
// SATURATION, DUCKING, WET/DRY) and the preset bar with the action buttons.
namespace lm::delaypaint
{
using namespace util;

namespace
{
    // Draws one on/off box with its label. p is the caller's pulse from 0 to 1 and matters only
    // when the switch is on: it raises the glow from 0.15 to 0.33 alpha and the top sheen from
    // 0.05 to 0.11.
    void drawSwitch (juce::Graphics& g, const DelayView& v, float x, float y, bool on, float p, const juce::String& label)
    {
        const float w = 119, h = 18;
        const juce::Colour orange = accent();
        g.setColour (on ? orange.withAlpha ((juce::uint8) 0x26) : whiteB (0x08));
        fillColourRect (g, { x, y, w, h });
        if (on)
        {
            // The clip ends with this block, so the frame drawn afterwards is not cut by it.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (juce::Rectangle<float> (x, y, w, h).toNearestInt());
            // Radial glow whose edge point is the box's corner, so it fades to nothing exactly
            // there and still tints the middle of each side.
            g.setGradientFill ({ alpha (orange, 0.15f + 0.18f * p), x + w / 2, y + h / 2, alpha (orange, 0), x + w, y + h, true });
            // DirectFill may decline the job; the gradient is already set on g, so the plain
            // fillRect then paints the same glow.
            if (! DirectFill (g).fillRadialRect ({ x, y, w, h }))
                g.fillRect (x, y, w, h);
            g.setColour (alpha (orange, 0.03f + 0.06f * p));
            fillColourRect (g, { x, y, w, h });
            g.setColour (white (0.05f + 0.06f * p));
            fillColourRect (g, { x, y, w, 0.35f * h });
        }
        g.setColour (on ? orange.withAlpha ((juce::uint8) 0x66) : whiteB (0x1a));
        KeptShapes::drawRect (g, { x, y, w, h }, px (v, 0.8f));
        g.setFont (font (10, false));
        g.setColour (white (on ? 1.0f : 0.78f));
        text (g, label + (on ? " ON" : " OFF"), x, y, w, h);
    }

    // Bold 9-point text in colour c over a halo of the same colour at a fixed alpha of 0x47. The
    // halo does not follow c's own alpha, so a dimmer c dims only the letters.
    void paintGlowText (juce::Graphics& g, const juce::String& s, float x, float y, float w, float h,
                        juce::Justification j, juce::Colour c)
    {
        g.setFont (font (9, true));
        drawGlowText (g, s, juce::Rectangle<float> (x, y, w, h).toNearestInt(), j, c, c.withAlpha ((juce::uint8) 0x47));
    }
}

// Draws the delay value on the left of the divider, the feedback figure and its pulse row on the
// right, and the two switches below.
void drawTimePanel (juce::Graphics& g, const DelayView& v)
{
    const float t = v.t;
    // The lane index ties each dot to its control: 0 is the delay value, 1 the feedback, 2 the
    // mix, 3 saturation and 4 ducking across the panels here. Reordering the lanes would put the
    // dots on the wrong panels.
    if (v.laneHasData[0]) gestureDot (g, 520, 117);
    if (v.laneHasData[1]) gestureDot (g, 645, 117);
    g.setColour (whiteB (0x40));
    line (g, 529, 122, 529, 158, px (v, 0.8f));

    g.setFont (font (20, true));
    g.setColour (juce::Colours::white);
    text (g, delaypage::delayValueText (v.syncOn, v.divIndex, v.delayMs), 404, 126, 125, 28);

    g.setFont (font (10, true));
    g.setColour (whiteB (0xe6));
    text (g, "FEEDBACK", 534, 110, 70, 14, juce::Justification::centredLeft);
    text (g, juce::String ((int) v.fbReal) + "%", 599, 110, 40, 14, juce::Justification::centredLeft);

    // Stays pure accent up to 90 % feedback, then runs to white at 100 %: 95 gives (95 - 90) / 10
    // = 0.5, halfway between the two.
    const juce::Colour F = accent().interpolatedWith (juce::Colours::white, juce::jlimit (0.0f, 1.0f, (v.fbReal - 90.0f) / 10.0f));
    g.setColour (whiteB (0x0f));
    for (int i = 0; i < 24; ++i)
        fillColourRect (g, { 545.0f + 4.0f * (float) i, 141.5f, 2.0f, 1.0f });

    // The pulses (at most 15 units across) stay in their row, the LOOP rings
    // and their caption in the box around them: each group drawn under a clip
    // of its own reach.
    {
        juce::Graphics::ScopedSaveState reach (g);
        if (clipToReach (g, { 536, 133, 116, 18 }))
        {
            // The bright spot crosses the row once for every 2 units of t.
            const float phase = std::fmod (0.5f * t, 1.0f);
            for (int i = 0; i < 8; ++i)
            {
                // Each pulse stands for a later, weaker repeat: fb to the power 0.4 i. With fb =
                // 0.1 the levels are 1, 0.40, 0.16, 0.06 and then 0.025, which is under the limit,
                // so four pulses show.
                const float a = i == 0 ? 1.0f : std::pow (v.fb, 0.4f * (float) i);
                // The levels fall from left to right while fb is below 1, so the first one too
                // faint to see ends the row.
                if (a < 0.04f)
                    break;
                const float u = (float) i / 7.0f;
                // Distance behind the sweep, wrapped into 0 to 1, so a pulse at the left end
                // brightens again as the sweep leaves the right end.
                float d = u - phase;
                if (d < 0) d += 1.0f;
                const float pulse = 0.7f + 0.3f * juce::square (0.5f + 0.5f * std::cos (juce::MathConstants<float>::twoPi * d));
                // Size follows both level and sweep. At full level r is 3.7, which makes the outer
                // disc 4 * 3.7 = 14.8 units across; larger factors would need a larger clip box
                // above.
                const float r = (1.2f + 2.5f * a) * pulse, q = 0.8f * a * pulse;
                const float cx = 545.0f + 97.0f * u;
                g.setColour (alpha (F, 0.22f * q));
                disc (g, cx, 142, 4 * r);
                g.setColour (alpha (F, q));
                disc (g, cx, 142, 2 * r);
                if (a > 0.3f)
                {
                    g.setColour (white (0.4f * a * pulse));
                    disc (g, cx, 142, 0.6f * r);
                }
            }
        }
    }
    if (delaypage::feedbackLoops (v.fbReal))
    {
        juce::Graphics::ScopedSaveState reach (g);
        if (clipToReach (g, { 548, 114, 92, 56 }))
        {
            // One slow sine drives the ring size, the ring brightness and the caption, so they
            // swell together.
            const float w2 = std::sin (2.5f * t), qq = 0.5f + 0.5f * w2, gl = 0.006f + 0.005f * qq;
            for (int k = 1; k <= 5; ++k)
            {
                // Rings shrink by 3 units a step while their alpha grows, and they overlap, so the
                // glow builds up towards the middle. The largest radius is 12 + 29.1 + 4 = 45.1,
                // which just fits the 92-unit box around x = 593.5.
                const float R = (15.0f - 3.0f * (float) k) + 29.1f + 4.0f * qq;
                g.setColour (white ((float) k * gl / 5.0f));
                fillEllipseExactOrTight (g, { 593.5f - R, 142.0f - 0.6f * R, 2 * R, 1.2f * R });
            }
            g.setFont (font (6, false));
            // Runs from 0 to 0.8, so the caption vanishes completely at the bottom of each swing.
            g.setColour (white (0.4f + 0.4f * w2));
            text (g, "LOOP", 579.5f, 152, 28, 8);
        }
    }

    drawSwitch (g, v, 408, 162, v.syncOn, 0.5f + 0.5f * std::sin (3.5f * t), "SYNC");
    // The extra 1.0 in the sine shifts this switch's pulse, so the two do not throb in step.
    drawSwitch (g, v, 531, 162, v.ppOn, 0.5f + 0.5f * std::sin (3.5f * t + 1.0f), "PPONG");
}

// Draws the mode window in layers: kept backdrop, moving emblem, kept titles, moving tab emblems,
// name pill, then screen texture and grain over everything. It enters layout units itself through
// inUnits for direct drawing, whereas drawPiece and blitAt get g outside it. It also records mode
// changes in m, which the fade depends on.
void drawModePanel (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps)
{
    // Clamped because mode indexes the colour and name tables below.
    const int mode = juce::jlimit (0, 3, v.mode);
    const double nowMs = v.clock * 1000.0;
    // Notes when the mode changes so the fade can be timed from it. A change in the middle of a
    // fade starts the timer again, with the mode that was just fading in as the outgoing one.
    if (mode != m.modeShown)
    {
        m.modePrevious = m.modeShown;
        m.modeShown = mode;
        m.modeSwitchMs = nowMs;
    }

    const juce::Colour M (delaypage::kModeColours[(size_t) mode]);
    // Mode 2's emblem sits 5.58 units lower than the others. The glow and both emblems of a fade
    // take the same offset, each for its own mode, so they stay aligned.
    auto dOf = [] (int md) { return md == 2 ? 5.58f : 0.0f; };

    // The emblem window's body and glow and the tabs' bodies change only with
    // the mode and the pointed tab. The tabs lie clear of the big emblem, so
    // they are laid down with the window before it.
    // While the emblems cross-fade the big one is drawn whole, live.
    const bool fading = m.modePrevious >= 0 && delaypage::emblemCrossFade (nowMs - m.modeSwitchMs).in < 1.0f;
    // Emblem strength by tab: selected, pointed at, or neither. The still and the live pass both
    // use it, so the two halves of an emblem match.
    auto tabAlpha = [&] (int i) { return i == mode ? 0.95f : (i == v.hoverTab ? 0.7f : 0.45f); };
    // The key must name whatever changes the look of this piece. The fade flag is part of it
    // because the big emblem's still part is left out during a fade and has to return once the
    // fade ends.
    drawPiece (g, v, ps, m.modeBack, { 404, 198, 250, 154 }, keyOf ({ (double) mode, (double) v.hoverTab, fading ? 1.0 : 0.0 }),
               [&] (juce::Graphics& pg)
    {
        const juce::Rectangle<float> E (412, 206, 234, 82);
        pg.setColour (blackB (0x4c));
        pg.fillRoundedRectangle (410, 214, 238, 82, 6);
        pg.setColour (blackB (0x6b));
        pg.fillRoundedRectangle (412, 211, 234, 82, 4);
        pg.setColour (juce::Colour (0xff0e0b12));
        pg.fillRoundedRectangle (E, 4);
        pg.setColour (M.withAlpha ((juce::uint8) 0x47));
        pg.drawRoundedRectangle (E, 4, px (v, 1.2f));
        pg.setColour (blackB (0x4c));
        pg.fillRect (412 + px (v, 1), 206 + px (v, 1), 234 - px (v, 2), 12.0f);
        {
            // The edge point lies 121.68 units to the right of the centre, which is the glow's
            // radius; the stop at 0.55 makes most of the light fall off in the inner half.
            juce::ColourGradient glow (bright (M, 1.3f).withAlpha ((juce::uint8) 0x4c), 529, 247 + dOf (mode),
                                       M.withAlpha (0.0f), 529 + 121.68f, 247 + dOf (mode), true);
            glow.addColour (0.55, M.withAlpha ((juce::uint8) 0x14));
            pg.setGradientFill (glow);
            pg.fillRect (E);
        }
        if (! fading)
            drawModeEmblem (pg, mode, 529, 247 + dOf (mode), 0.62f / v.s, 1.0f, v.clock, EmblemPass::still);
        for (int i = 0; i < 4; ++i)
        {
            const float tx = 416.0f + 58.5f * (float) i;
            const juce::Colour K (delaypage::kModeColours[(size_t) i]);
            pg.setColour (blackB (0x42));
            pg.fillRoundedRectangle (tx - 1, 302, 52.5f, 48, 4);
            pg.setColour (blackB (0x57));
            pg.fillRoundedRectangle (tx, 300, 50.5f, 48, 3);
            pg.setColour (juce::Colour (0xff0e0b12));
            pg.fillRoundedRectangle (tx, 296, 50.5f, 48, 3);
            pg.setColour (blackB (0x4c));
            pg.fillRect (tx + px (v, 1), 296 + px (v, 1), 50.5f - px (v, 2), 8.0f);
            juce::Colour border;
            if (i == mode)
            {
                pg.setColour (K.withAlpha ((juce::uint8) 0x29));
                pg.drawRoundedRectangle (tx - 2, 294, 54.5f, 52, 4, px (v, 2.2f));
                border = K.withAlpha ((juce::uint8) 0x99);
            }
            else
                border = K.withAlpha ((juce::uint8) (i == v.hoverTab ? 0x59 : 0x33));
            pg.setColour (border);
            pg.drawRoundedRectangle (tx, 296, 50.5f, 48, 3, px (v, 1));
            // 441.25 is the centre of the first tab, 416 + 50.5 / 2, and tabs repeat every 58.5
            // units. The live pass and the pill use the same figures and must move with them.
            drawModeEmblem (pg, i, 441.25f + 58.5f * (float) i, 320, 0.33f / v.s, tabAlpha (i), v.clock, EmblemPass::still);
        }
    });

    // The emblem cross-fade: out during the first 140 ms, in during the last.
    inUnits (g, v.s, [&]
    {
        if (! fading)
            drawModeEmblem (g, mode, 529, 247 + dOf (mode), 0.62f / v.s, 1.0f, v.clock, EmblemPass::live);
        else
        {
            const auto fade = delaypage::emblemCrossFade (nowMs - m.modeSwitchMs);
            // An alpha of 0.004 is about one step of 255, so anything below it would not be
            // visible.
            if (fade.out > 0.004f)
                drawModeEmblem (g, m.modePrevious, 529, 247 + dOf (m.modePrevious), 0.62f / v.s, fade.out, v.clock);
            if (fade.in > 0.0f)
                drawModeEmblem (g, mode, 529, 247 + dOf (mode), 0.62f / v.s, fade.in, v.clock);
        }
    });

    // The key is mode + 1, giving 1 to 4, so mode 0 does not produce a zero key. Colour and name
    // both depend on the mode alone.
    drawPiece (g, v, ps, m.modeTexts, { 410, 206, 240, 18 }, (std::uint64_t) mode + 1, [&] (juce::Graphics& pg)
    {
        paintGlowText (pg, "MODE SELECT", 419, 210, 128.7f, 12, juce::Justification::centredLeft, M.withAlpha ((juce::uint8) 0xd9));
        paintGlowText (pg, delaypage::kModeNames[(size_t) mode], 418, 210, 221, 12, juce::Justification::centredRight, M);
    });

    inUnits (g, v.s, [&]
    {
        for (int i = 0; i < 4; ++i)
            drawModeEmblem (g, i, 441.25f + 58.5f * (float) i, 320, 0.33f / v.s, tabAlpha (i), v.clock, EmblemPass::live);

        // hoverTab is not clamped as mode is, so this test also keeps the table lookups below in
        // range when no tab is pointed at.
        if (v.hoverTab >= 0 && v.hoverTab <= 3)
        {
            const juce::Colour K (delaypage::kModeColours[(size_t) v.hoverTab]);
            const auto f = font (9, true);
            const float tw = f.getStringWidthFloat (delaypage::kModeNames[(size_t) v.hoverTab]);
            const float cx = 441.25f + 58.5f * (float) v.hoverTab;
            // The pill is as wide as the name plus 6 units on either side, centred on its tab, and
            // overlaps the foot of the emblem window.
            const juce::Rectangle<float> pill (cx - (tw + 12) / 2, 283, tw + 12, 13);
            juce::Graphics::ScopedSaveState pillReach (g);
            clipToReach (g, pill);
            g.setColour (juce::Colour (0xff0e0b12));
            fillRoundedRectangleExactOrTight (g, pill, 2.5f);
            g.setColour (K.withAlpha ((juce::uint8) 0x99));
            drawRoundedRectangleExactOrTight (g, pill, 2.5f, px (v, 0.9f));
            g.setFont (f);
            g.setColour (K);
            CachedText::draw (g, delaypage::kModeNames[(size_t) v.hoverTab], pill, juce::Justification::centred, true);
        }
    });

    // Screen texture: scan lines and vignette from the cache, then the grain.
    blitAt (g, m.modeOverlay, m.modeOverlayOrigin, ps, v.phase);
    inUnits (g, v.s, [&]
    {
        // The seed is the time cut to whole steps of about 16.7 ms, so repaints within one step
        // show identical grain and the next step gives a new pattern.
        juce::Random grain ((juce::int64) (v.grainMs * 0.06));
        // The count follows the panel's area in scaled pixels, which keeps the density even: about
        // 105 specks at a scale of 1 and about 420 at 2.
        const int n = (int) (250 * v.s * 150 * v.s * 0.0028f);
        for (int i = 0; i < n; ++i)
        {
            const float x = grain.nextFloat(), y = grain.nextFloat();
            const bool light = grain.nextBool();
            const float a = grain.nextFloat();
            // At most 4.5 % strong, in black or white at random, so the grain roughens the picture
            // without shifting its brightness much.
            g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (juce::jmin (1.0f, a) * 0.045f));
            g.fillRect (404 + juce::jmin (1.0f, x) * 249, 198 + juce::jmin (1.0f, y) * 149, px (v, 1), px (v, 1));
        }
    });
}

// Draws the scan lines and the vignette that lie over the mode window. Nothing in it reads the
// time or the mode, which is why the result can be kept and merely blitted for each frame.
void drawModeScreenTexture (juce::Graphics& g, const DelayView& v)
{
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (404.0f, 198.0f, 250.0f, 150.0f, 5.0f);
    // Lines and vignette are plain rectangles; this clip gives them the window's rounded corners.
    g.reduceClipRegion (clip);
    g.setColour (blackB (0x24));
    for (float y = 198 + px (v, 1); y < 348; y += 3)
        g.fillRect (404.0f, y, 250.0f, px (v, 1));
    // The radius reaches the corner, about 146 units out, and the first 60 % stays clear. The
    // middles of the top and bottom edges, only 75 units away, are therefore not darkened, while
    // the sides and corners are.
    juce::ColourGradient vig (black (0), 529, 273, blackB (0x6b), 404, 348, true);
    vig.addColour (0.6, black (0));
    g.setGradientFill (vig);
    g.fillRect (404.0f, 198.0f, 250.0f, 150.0f);
}

// Builds one 128-point curve from the scope input, eases three trails towards it and draws them as
// a glowing trace. The easing is done per call and not by elapsed time, so the trails move faster
// when the panel is painted more often.
void drawSaturation (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m)
{
    const float t = v.t, sv = v.sat, V = v.satReal;
    const juce::Colour tint = accent().interpolatedWith (juce::Colours::white, juce::jlimit (0.0f, 1.0f, (sv - 0.4f) / 0.6f));
    if (v.laneHasData[3]) gestureDot (g, 404 + 122 - 9, 355 + 9);

    float peak = 0.0f;
    for (float b : v.scopeInput)
        peak = juce::jmax (peak, std::abs (b));
    // How far to replace the signal with the made-up wave: 1 in silence, 0 from a peak of 0.03
    // upwards, and 0.5 at a peak of 0.015, so the scope blends over without a jump.
    const float idle = juce::jlimit (0.0f, 1.0f, (0.03f - peak) / 0.03f);
    std::array<float, 128> curve {};
    for (int i = 0; i < 128; ++i)
    {
        const float u = (float) i / 127.0f;
        const float z = std::sin (22 * u + 2.4f * t) + 0.3f * std::sin (44 * u + 3.6f * t);
        // The idle wave shows what the setting does: tanh bends it harder as sv rises, with a
        // drive from 1 to 10. From 99 up it becomes almost a square wave, with only values under
        // 0.1 still sloping.
        const float shaped = V >= 99.0f ? (z > 0 ? 1.0f : (z < 0 ? -1.0f : 0.0f)) * juce::jmin (1.0f, 10 * std::abs (z))
                                        : std::tanh (z * (1 + 9 * sv));
        // The input is magnified four times and held within -1 to 1. The idle wave peaks at 0.55,
        // so the mix cannot leave that range either, which keeps the trace within 20 units of its
        // centre line.
        curve[(size_t) i] = juce::jlimit (-1.0f, 1.0f, 4 * v.scopeInput[(size_t) i]) * (1 - idle) + 0.55f * shaped * idle;
    }
    // On the first call the trails start on the curve itself; otherwise they would be seen growing
    // from their initial values.
    if (! m.satTrailsFilled)
    {
        for (auto& trail : m.satTrails)
            trail = curve;
        m.satTrailsFilled = true;
    }
    // Share of the remaining gap closed per call. For a jump from 0 to 1 the first trail reads
    // 0.38 and then 0.62, the last one 0.14 and then 0.26, so the later trails lag visibly behind.
    const float factors[3] = { 0.38f, 0.24f, 0.14f };
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 128; ++i)
            m.satTrails[(size_t) k][(size_t) i] += (curve[(size_t) i] - m.satTrails[(size_t) k][(size_t) i]) * factors[k];

    using Trace = std::array<juce::Point<float>, 128>;
    auto pointsOf = [] (const std::array<float, 128>& tr)
    {
        Trace p;
        for (int i = 0; i < 128; ++i)
            p[(size_t) i] = { 410 + (float) i / 127.0f * 110, 395 - 20 * tr[(size_t) i] };
        return p;
    };
    const auto A = pointsOf (m.satTrails[0]), B = pointsOf (m.satTrails[1]), C = pointsOf (m.satTrails[2]);
    auto stroke = [&g] (const Trace& trace, float width)
    {
        strokePolylineExact (g, trace.data(), (int) trace.size(), juce::PathStrokeType (width));
    };

    // The scope, its strokes (at most 6.5 units wide) and the value stay in
    // the panel: drawn under a clip of its reach.
    juce::Graphics::ScopedSaveState reach (g);
    // The trails have already been moved on above, so leaving here skips the drawing but does not
    // make them fall behind.
    if (! clipToReach (g, { 404, 355, 122, 70 }))
        return;

    g.setColour (whiteB (0x0d));
    line (g, 410, 395, 520, 395, px (v, 0.6f));
    juce::Path fill;
    fill.startNewSubPath (A[0]);
    for (size_t i = 1; i < A.size(); ++i)
        fill.lineTo (A[i]);
    // Closing along the centre line makes the fill cover the area between the trace and zero,
    // above and below alike.
    fill.lineTo (520, 395);
    fill.lineTo (410, 395);
    fill.closeSubPath();
    g.setColour (alpha (tint, 0.1f + 0.14f * sv));
    fillPathExactOrTight (g, fill);

    g.setColour (white (0.1f + 0.2f * sv));
    // Dashed limits that close in as saturation rises: 20 units from the centre at sv = 0 and 9
    // units at sv = 1. Dashes are 4 long with gaps of 3.
    for (float yy : { 395 - 20 * (1 - 0.55f * sv), 395 + 20 * (1 - 0.55f * sv) })
        for (float x = 410; x < 520; x += 7)
            line (g, x, yy, juce::jmin (x + 4, 520.0f), yy, px (v, 0.8f));

    const bool hard = V >= 99.5f;
    const float pulse = 0.5f + 0.5f * std::sin (3 * t);
    g.setColour (alpha (tint, hard ? 0.12f + 0.1f * pulse : 0.08f + 0.1f * sv));
    // Stacking order matters here: the wide halo of the quickest trail first, then the two slower
    // ones from slowest up, and last the quickest again as a bright core.
    stroke (A, 3 + 3.5f * sv);
    g.setColour (alpha (tint, 0.14f + 0.06f * sv));
    stroke (C, 2);
    g.setColour (alpha (tint, 0.28f + 0.1f * sv));
    stroke (B, 2);
    g.setColour (alpha (tint, hard ? 0.7f + 0.28f * pulse : 0.6f + 0.35f * sv));
    stroke (A, 1.6f + 1.2f * sv);

    g.setFont (font (14, true));
    g.setColour (tint.withAlpha ((juce::uint8) 0xf7));
    text (g, juce::String ((int) V) + "%", 408, 404, 114, 16, juce::Justification::topRight);
}

// Plots the recent gain history as a curve hanging from the top line, where 370 is no reduction
// and 416 is full reduction. Colour, glow and the figures take their strength from the reduction.
void drawDucking (juce::Graphics& g, const DelayView& v)
{
    const float r = juce::jlimit (0.0f, 1.0f, 1.0f - v.duckGain);
    // Accent up to a reduction of 0.1, then towards white, reached at 0.55.
    auto tone = [] (float a) { return accent().interpolatedWith (juce::Colours::white, juce::jlimit (0.0f, 1.0f, (a - 0.1f) / 0.45f)); };
    if (v.laneHasData[4]) gestureDot (g, 532 + 122 - 9, 355 + 9);

    g.setColour (whiteB (0x0a));
    line (g, 536, 370, 650, 370, px (v, 0.6f));
    line (g, 536, 393, 650, 393, px (v, 0.4f));
    line (g, 536, 416, 650, 416, px (v, 0.6f));

    // Three points are required before drawing; this also keeps n - 1, the divisor for the x
    // positions, above zero.
    if (v.duckHistory != nullptr && v.duckHistoryCount >= 3)
    {
        // The graph's lines (up to 8 units wide) and its end discs (10 units across)
        // stay within this box: clipped to it, each of its 240 strokes builds
        // its coverage over the graph's rows only (the same pixels).
        juce::Graphics::ScopedSaveState graphClip (g);
        g.reduceClipRegion (juce::Rectangle<int> (520, 352, 152, 82));
        const int n = juce::jmin (v.duckHistoryCount, 120);
        std::array<float, 120> gs {};
        // Reads the ring of 120 slots from oldest to newest, with duckHistoryCount as the running
        // total of writes. At 200 the first index is 80 and the last 199 % 120 = 79. This holds
        // only while the writer stores each value at count % 120.
        for (int i = 0; i < n; ++i)
            gs[(size_t) i] = (*v.duckHistory)[(size_t) ((v.duckHistoryCount - n + i) % 120)];
        // The n points are spread over the full 114 units, so a short history is stretched and
        // tightens up as it fills.
        auto pt = [&] (int i) { return juce::Point<float> (536 + (float) i / (float) (n - 1) * 114, 370 + 46 * (1 - gs[(size_t) i])); };
        juce::Path area;
        area.startNewSubPath (536, 370);
        for (int i = 0; i < n; ++i)
            area.lineTo (pt (i));
        area.lineTo (650, 370);
        area.closeSubPath();
        g.setColour (alpha (tone (r), 0.05f + 0.14f * r));
        fillPathExactOrTight (g, area);
        for (int i = 1; i < n; ++i)
        {
            // Mean reduction over the two ends of the segment, clamped because it sets alpha and
            // width. A dip therefore thickens and whitens just its own stretch of the line.
            const float a = 0.5f * (juce::jlimit (0.0f, 1.0f, 1 - gs[(size_t) i - 1]) + juce::jlimit (0.0f, 1.0f, 1 - gs[(size_t) i]));
            const auto p0 = pt (i - 1), p1 = pt (i);
            if (a > 0.03f)
            {
                g.setColour (alpha (tone (a), 0.1f + 0.25f * a));
                drawLineExactOrTight (g, { p0, p1 }, 2 + 6 * a);
            }
            g.setColour (alpha (tone (a), 0.5f + 0.45f * a));
            drawLineExactOrTight (g, { p0, p1 }, 1.4f + 2 * a);
        }
        if (r > 0.4f)
        {
            // A shimmer over the graph once reduction passes 0.4. At r = 0.7 it swings between
            // 0.02 and 0.07 alpha.
            g.setColour (white (0.02f + (r - 0.4f) / 0.3f * 0.05f * (0.5f + 0.5f * std::sin (6 * v.t))));
            fillColourRect (g, { 536.0f, 370.0f, 114.0f, 46.0f });
        }
        g.setColour (alpha (tone (r), 0.15f + 0.2f * r));
        // The end discs use the current gain, not the newest history entry, so they can sit
        // slightly off the end of the line.
        disc (g, 650, 370 + 46 * r, 10);
        g.setColour (alpha (tone (r), 0.5f + 0.4f * r));
        disc (g, 650, 370 + 46 * r, 4);
    }

    g.setFont (font (14, true));
    g.setColour (tone (r).withAlpha ((juce::uint8) 0xf7));
    text (g, juce::String ((int) v.duckReal) + "%", 536, 404, 114, 16, juce::Justification::topRight);
    // Hidden when there is practically no reduction or the control is near zero. The figure is
    // cut, not rounded: r = 0.035 reads -3%.
    if (r > 0.02f && v.duckReal > 0.5f)
    {
        g.setFont (font (8, true));
        g.setColour (alpha (tone (r), 0.5f + 0.4f * r));
        text (g, "-" + juce::String ((int) (100 * r)) + "% GR", 537, 406, 61, 12, juce::Justification::topLeft);
    }
}

// Draws the mix as a bar of 20 segments with a light running along the lit ones.
void drawWetDry (juce::Graphics& g, const DelayView& v)
{
    const float m = v.mix;
    if (v.laneHasData[2]) gestureDot (g, 404 + 250 - 9, 48 + 9);
    g.setFont (font (16, true));
    g.setColour (whiteB (0xf2));
    text (g, juce::String ((int) v.mixReal) + "%", 404, 60, 250, 18);

    g.setColour (whiteB (0x06));
    fillColourRect (g, { 412.0f, 84.0f, 234.0f, 6.0f });
    g.setColour (whiteB (0x0f));
    KeptShapes::drawRect (g, { 412.0f, 84.0f, 234.0f, 6.0f }, px (v, 0.5f));

    const float w = 234.0f / 20.0f;
    const int lit = delaypage::litSegments (m);
    const float phase = fract (0.6f * v.t);
    const float h = px (v, 0.5f);
    for (int i = 0; i < 20; ++i)
    {
        const float x = 412 + (float) i * w;
        if (i < lit)
        {
            // Distance to the light measured around a loop, so it passes from the last segment to
            // the first without a break: segment 19 at 0.95 and a phase of 0.05 differ by 0.9,
            // which becomes 0.1.
            float d = std::abs ((float) i / 20.0f - phase);
            if (d > 0.5f) d = 1 - d;
            // Falls from 1 at the light to 0.61 at a distance of 0.1 and 0.08 at the farthest
            // point, 0.5. The extra white below needs more than 0.3, so it reaches about four
            // segments to either side.
            const float e = std::exp (-5 * d);
            g.setColour (alpha (accent(), 0.3f + 0.3f * m + 0.35f * e));
            // Each segment is inset by h on all sides, which leaves the dark gaps between
            // neighbours.
            fillColourRect (g, { x + h, 84 + h, w - 2 * h, 6 - 2 * h });
            g.setColour (white (0.06f + 0.15f * e));
            fillColourRect (g, { x + h, 84 + h, w - 2 * h, 2.4f });
            if (e > 0.3f)
            {
                g.setColour (white ((e - 0.3f) * 0.5f));
                fillColourRect (g, { x + h, 84 + h, w - 2 * h, 6 - 2 * h });
            }
        }
        else
        {
            g.setColour (whiteB (0x04));
            fillColourRect (g, { x + h, 84 + h, w - 2 * h, 6 - 2 * h });
        }
    }
    g.setColour (whiteB (0x1f));
    // This thin line follows the exact mix, whereas the segments can only move in twentieths.
    line (g, 412 + px (v, 1), 84 + px (v, 1), 412 + 234 * m - px (v, 1), 84 + px (v, 1), px (v, 0.5f));
    g.setFont (font (6, false));
    g.setColour (whiteB (0x26));
    text (g, "DRY", 412, 76, 30, 8, juce::Justification::topLeft);
    g.setColour (accentB (0x33));
    text (g, "WET", 616, 76, 30, 8, juce::Justification::topRight);
}

void drawPresetBar (juce::Graphics& g, const DelayView& v)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (juce::Rectangle<float> (24, 52, 364, 108).toNearestInt());
    const float t = v.t;
    // A faint flicker of at most 2.5 %, from two sines whose rates do not line up, so no short
    // repeat shows. drawActionButtons uses the same formula, so its labels flicker together with
    // the heading and preset name.
    const float f = 1 + 0.015f * std::sin (7.3f * t) + 0.01f * std::sin (13.1f * t);
    g.setFont (font (10.5f, true));
    g.setColour (alpha (accent(), 0.9f * f));
    text (g, "PRESETS", 32, 57, 348, 12, juce::Justification::topLeft);
    g.setColour (accentB (0x2e));
    line (g, 32, 71, 380, 71, px (v, 1));
    {
        juce::Graphics::ScopedSaveState field (g);
        clipToReach (g, { 31, 76, 350, 30 });
        g.setColour (accentB (0x0d));
        KeptShapes::fillRoundedRectangle (g, { 31, 76, 350, 30 }, 5);
        g.setColour (accentB (0x47));
        KeptShapes::drawRoundedRectangle (g, { 31, 76, 350, 30 }, 5, px (v, 1));
    }
    g.setFont (font (18, false));
    g.setColour (whiteB (0xcc));
    text (g, "<", 35, 76, 22, 30);
    text (g, ">", 355, 76, 22, 30);
    // The name's box runs from 59 to 353, between the two arrows, and stays blank when no name is
    // set.
    if (v.presetName.isNotEmpty())
    {
        g.setFont (font (17, true));
        g.setColour (white (0.95f * f));
        text (g, v.presetName, 59, 76, 294, 30);
    }
}

// The buttons' icons stand still: their shapes are kept (KeptShapes).
void drawActionButtons (juce::Graphics& g, const DelayView& v)
{
    auto keptDisc = [] (juce::Graphics& dg, float cx, float cy, float diameter)
    {
        KeptShapes::fillEllipse (dg, { cx - diameter * 0.5f, cy - diameter * 0.5f, diameter, diameter });
    };
    const float t = v.t;
    const float f = 1 + 0.015f * std::sin (7.3f * t) + 0.01f * std::sin (13.1f * t);
    // Three buttons and two gaps of 4 fill 354 units, about 115.3 per button.
    const float bw = (354.0f - 8.0f) / 3.0f;
    const char* labels[3] = { "RANDOM", "RESET", "GESTURE" };
    for (int k = 0; k < 3; ++k)
    {
        const float x = 29.0f + (float) k * (bw + 4), y = 113, h = 22;
        // Each button's ink stays in its box: drawn under a clip of its reach.
        juce::Graphics::ScopedSaveState reach (g);
        if (! clipToReach (g, { x, y, bw, h }))
            continue;
        const float flash = v.buttonFlash[(size_t) k];
        enum { idle, recording, playing, loaded } state = idle;
        if (k == 2)
        {
            // The order sets the priority: recording wins over playing, and stored data that is
            // not playing counts as loaded.
            if (v.gestureRecording) state = recording;
            else if (v.gestureHasData && v.gesturePlaying) state = playing;
            else if (v.gestureHasData) state = loaded;
        }
        const float q = 0.5f + 0.5f * std::sin (3.2f * t);
        switch (state)
        {
            case recording:
            {
                g.setColour (juce::Colour (0x1fff2233));
                fillColourRect (g, { x, y, bw, h });
                // The bar shows the recording time left and shrinks towards the left: at a
                // progress of 0.25 it still covers three quarters of the button.
                const float rest = 1 - v.gestureRecordProgress;
                g.setColour (juce::Colour (0x73ff2233));
                fillColourRect (g, { x, y, bw * rest, h });
                // At 0.02 the bar is about 2.3 units wide, just enough for the 2-unit edge; below
                // that the edge would start left of the button.
                if (rest > 0.02f)
                {
                    g.setColour (juce::Colour (0xb2ff4444));
                    fillColourRect (g, { x + bw * rest - 2, y, 2.0f, h });
                }
                break;
            }
            case playing: g.setColour (white (0.1f + 0.06f * q)); fillColourRect (g, { x, y, bw, h }); break;
            case loaded: g.setColour (juce::Colour (0x0affffff)); fillColourRect (g, { x, y, bw, h }); break;
            case idle: g.setColour (whiteB (0x08)); fillColourRect (g, { x, y, bw, h }); break;
        }
        // Drawn between background and frame, so a press lights the face while the outline keeps
        // its state colour. That is why the state is switched on twice.
        if (flash > 0.01f)
        {
            g.setColour (white (0.4f * flash));
            fillColourRect (g, { x, y, bw, h });
        }
        switch (state)
        {
            case recording: g.setColour (juce::Colour (0x99ff2233)); KeptShapes::drawRect (g, { x, y, bw, h }, px (v, 1)); break;
            case playing: g.setColour (white (0.55f + 0.25f * q)); KeptShapes::drawRect (g, { x, y, bw, h }, px (v, 1)); break;
            case loaded: g.setColour (juce::Colour (0x4cffffff)); KeptShapes::drawRect (g, { x, y, bw, h }, px (v, 0.6f)); break;
            case idle: g.setColour (whiteB (0x47)); KeptShapes::drawRect (g, { x, y, bw, h }, px (v, 0.8f)); break;
        }

        const float cx = x + 14, cy = 124;
        g.setColour (whiteB (0xcc));
        if (k == 0)
        {
            KeptShapes::drawRect (g, { cx - 5.5f, cy - 5.5f, 11.0f, 11.0f }, 1.2f);
            for (auto pip : { juce::Point<float> (0.3f, 0.3f), { 0.7f, 0.3f }, { 0.5f, 0.5f }, { 0.3f, 0.7f }, { 0.7f, 0.7f } })
                keptDisc (g, cx - 5.5f + 11 * pip.x, cy - 5.5f + 11 * pip.y, 2);
        }
        else if (k == 1)
        {
            juce::Path arc;
            // JUCE measures these angles clockwise from the top, so the arc runs from 0.9 to
            // 5.58319 radians and leaves its gap around the top.
            arc.addCentredArc (cx, cy, 5.5f, 5.5f, 0.0f, 0.9f, 5.58319f, true);
            KeptShapes::stroke (g, arc, { 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
            const juce::Point<float> P (cx + 5.5f * std::sin (5.58319f), cy - 5.5f * std::cos (5.58319f));
            // a is the arc's direction at its end, the cosine and sine of 5.58319, and b is at
            // right angles to it. They are written out as numbers, so a new end angle needs new
            // values here or the arrowhead will point off the arc.
            const juce::Point<float> a (0.764842f, -0.644217f), b (0.644217f, 0.764842f);
            juce::Path head;
            head.addTriangle (P + a * 4.5f, P + b * 2.6f, P - b * 2.6f);
            KeptShapes::fill (g, head);
        }
        else
        {
            g.setColour (whiteB (0xd9));
            juce::Path stroke;
            stroke.startNewSubPath (cx - 7, cy);
            stroke.lineTo (cx - 3, cy - 4);
            stroke.lineTo (cx + 1, cy + 4);
            stroke.lineTo (cx + 5, cy);
            KeptShapes::stroke (g, stroke, juce::PathStrokeType (1.4f));
            keptDisc (g, cx + 7, cy, 4);
        }

        auto labelFont = font (10, false);
        labelFont.setExtraKerningFactor (0.04f);
        g.setFont (labelFont);
        g.setColour (white ((flash > 0.01f ? 1.0f : 0.85f) * f));
        // The third label ends 13 units short of the right edge to make room for the state mark
        // centred 9 units from it.
        text (g, labels[k], x + 24, y, k == 2 ? bw - 37 : bw - 24, h);

        // Recording has no mark of its own here, as the shrinking bar already shows that state.
        if (k == 2)
        {
            const float mx = x + bw - 9, my = 124;
            if (state == playing)
            {
                g.setColour (whiteB (0xd9));
                keptDisc (g, mx, my, 5.2f);
                // One full turn for every 2 units of t. The quarter ring changes its angle with
                // each frame, so it is stroked directly and not through KeptShapes like the still
                // icons.
                const float a = std::fmod (juce::MathConstants<float>::pi * t, juce::MathConstants<float>::twoPi);
                juce::Path ring;
                ring.addCentredArc (mx, my, 5.4f, 5.4f, 0.0f, a, a + juce::MathConstants<float>::halfPi, true);
                strokePathExactOrTight (g, ring, { 1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
            }
            else if (state == loaded)
            {
                g.setColour (juce::Colour (0x8cffffff));
                KeptShapes::drawRing (g, { mx - 2.6f, my - 2.6f, 5.2f, 5.2f }, 0.8f);
                g.setColour (whiteB (0xbf));
                fillColourRect (g, { mx - 1.4f, my - 1.3f, 0.9f, 2.6f });
                fillColourRect (g, { mx + 0.5f, my - 1.3f, 0.9f, 2.6f });
            }
            else if (state == idle)
            {
                g.setColour (whiteB (0x66));
                KeptShapes::drawRing (g, { mx - 2.6f, my - 2.6f, 5.2f, 5.2f }, 0.8f);
            }
        }
    }
}
}
