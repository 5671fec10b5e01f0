/*
 * Paints the preset bar, the three mode buttons, the gate meter and the frame round the page.
 * Parts that depend on a few inputs go through drawStill under a StillKey of those inputs, and
 * parts driven by v.t are drawn live between them, so the order of the calls is the stacking
 * order. Pictures, meter levels and frame art belong to the caller and carry over from paint to
 * paint. The frame can be made ready in small steps: prepareFrameRim re-hues the rim, then
 * prepareFrameLayersBand renders the overlay band by band. drawFrameLayers uses what they leave
 * and asks for a re-hue itself if needed.
 */
#include "ui/pages/diffusion/DiffusionPaintModes.h"
#include "ui/pages/diffusion/DiffusionFills.h"
#include "ui/pages/diffusion/DiffusionFonts.h"
#include "ui/pages/diffusion/DiffusionPaintFaders.h"
#include "ui/draw/EngineHousing.h"
#include "ui/draw/ExactRectFill.h"
#include "ui/draw/HoloMath.h"
#include "ui/look/Fonts.h"
#include "ui/look/HousingArt.h"
#include "ui/look/ScaledImageCache.h"

#include <algorithm>
#include <cmath>

namespace lm::diffpage
{
namespace
{
    using R = juce::Rectangle<float>;
    // Colour of the preset name while it is hovered or its drawer is open, and of the gate meter's
    // caption and threshold.
    const juce::Colour nearWhite { 0xfff5e0f2 };

    // The light top and right and dark bottom and left edges of a mode button.
    void drawBevel (juce::Graphics& g, R b, bool selected)
    {
        // The edges run 1.4 units inside the button and stop 9 units short of each end, because
        // the button's corners have a radius of 9 and a straight line there would cross the curve.
        const float x1 = b.getX() + 1.4f, y1 = b.getY() + 1.4f;
        const float rr = x1 + std::max (0.0f, b.getWidth() - 2.8f), bb = y1 + std::max (0.0f, b.getHeight() - 2.8f);
        g.setColour (white.withAlpha ((juce::uint8) (selected ? 0x66 : 0x42)));
        drawLineFast (g, x1 + 9.0f, y1, rr - 9.0f, y1, 1.2f);
        drawLineFast (g, rr, y1 + 9.0f, rr, bb - 9.0f, 1.2f);
        g.setColour (black.withAlpha ((juce::uint8) 0xb2));
        drawLineFast (g, x1 + 9.0f, bb, rr - 9.0f, bb, 1.7f);
        drawLineFast (g, x1, y1 + 9.0f, x1, bb - 9.0f, 1.7f);
    }
}

juce::String presetCounterText (int position, int total)
{
    // The position counts from zero and a negative one shows as the first, while the total is at
    // least 1 and is not padded: 4 of 32 gives "05/32", and -1 of 0 gives "01/1".
    const int shown = std::max (0, position) + 1;
    return (shown < 10 ? "0" : "") + juce::String (shown) + "/" + juce::String (std::max (1, total));
}

juce::String fitName (const juce::String& name, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat (name) <= width)
        return name;
    auto s = name;
    // Characters go from the end one at a time, measured together with the dots. The loop stops at
    // a single character, so in a very narrow box the result can still be wider than the width
    // asked for.
    while (s.length() >= 2 && font.getStringWidthFloat (s + "...") > width)
        s = s.dropLastCharacters (1);
    return s + "...";
}

// Draws the bar and returns the three areas the mouse can hit, in the same coordinates it draws
// in. They depend on the measured text widths, so the caller has to take them from here.
PresetBarHits drawPresetBar (juce::Graphics& g, R bar, const PresetBarView& p, const DiffView& v)
{
    const int X = juce::roundToInt (bar.getX()), Y = juce::roundToInt (bar.getY());
    const int W = juce::roundToInt (bar.getWidth()), H = juce::roundToInt (bar.getHeight());
    const auto light = v.accent.interpolatedWith (white, 0.55f);
    PresetBarHits hits;

    const auto labelFont = inter (11.0f, true).withExtraKerningFactor (0.18f);
    // The cast drops the fraction of the text width; the 4 spare units in the text box below make
    // up for it.
    const int wP = (int) labelFont.getStringWidthFloat ("PRESET");
    g.setColour (withA8 (light, 0xf2));
    g.setFont (labelFont);
    g.drawText ("PRESET", juce::Rectangle<int> (X + 8, Y, wP + 4, H), juce::Justification::centredLeft, false);

    const auto counterFont = inter (11.0f, true);
    // The room for the counter is measured on a fixed sample, not on the current numbers, so the
    // next arrow and the name do not shift when the preset changes.
    const float wC = counterFont.getStringWidthFloat ("00/00");
    const int counterX = (int) ((float) (X + W) - 8.0f - wC);
    g.setColour (withA8 (light, 0xc7));
    g.setFont (counterFont);
    g.drawText (presetCounterText (p.position, p.total), juce::Rectangle<int> (counterX, Y, (int) wC + 3, H),
                juce::Justification::centredRight, false);

    // Both arrows are 17 units wide, 8 from their text and 5 from the name. With X = 0, a label
    // width of 50 and counterX = 300, prev covers 66 to 83, the name 88 to 270 and next 275 to
    // 292.
    hits.prev = { X + 16 + wP, Y, 17, H };
    hits.next = { counterX - 25, Y, 17, H };
    const juce::Point<int> mouse ((int) v.mouse.x, (int) v.mouse.y);
    for (int side = 0; side < 2; ++side)
    {
        const auto r = side == 0 ? hits.prev : hits.next;
        const float cx = (float) r.getCentreX(), cy = (float) r.getCentreY();
        juce::Path tri;
        if (side == 0)
            tri.addTriangle (cx + 3.1f, cy - 6.2f, cx + 3.1f, cy + 6.2f, cx - 4.34f, cy);
        else
            tri.addTriangle (cx - 3.1f, cy - 6.2f, cx - 3.1f, cy + 6.2f, cx + 4.34f, cy);
        g.setColour (withA (light, r.contains (mouse) ? 1.0f : 0.8f));
        fillPathFast (g, tri);
    }

    // The width takes 30 units off each side for an arrow and its gaps; the floor of 30 keeps the
    // area from turning empty or negative on a narrow bar.
    hits.name = { X + 8 + wP + 30, Y, std::max (30, counterX - (X + 8 + wP) - 60), H };
    const auto nameFont = inter (13.5f, true);
    const bool lit = p.drawerOpen || hits.name.contains (mouse);
    // The star is added before fitName runs, so it counts towards the width and is the first thing
    // cut from a name that is too long.
    auto name = p.name;
    if (p.modified)
        name << " *";
    g.setColour (lit ? nearWhite : light);
    g.setFont (nameFont);
    g.drawText (fitName (name, nameFont, (float) hits.name.getWidth()), hits.name, juce::Justification::centred, false);
    return hits;
}

// Each button is stacked from the back: cast shadow, glow, body, moving emblem, face with the
// name, then a live border if it has one. The emblem has to come between body and face, which is
// why those are two pictures instead of one.
void drawModeButtons (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v, ModeLayers& layers)
{
    static const char* const names[3] = { "AMBIENT", "STORM", "SHATTER" };
    const float c = v.t;
    // One pulse from 0 to 1 drives the halo, the glow and the border of the selected button, so
    // they swell together, about once every 2.4 units of v.t.
    const float p = std::sin (2.62f * c) * 0.5f + 0.5f;
    // The mode indexes arrays of three below, so a value out of range is pulled to the nearest
    // button.
    const int sel = juce::jlimit (0, 2, v.mode);

    {
        // The wide halo of the selected button is laid before the loop, so it lies under all three
        // buttons instead of over its neighbours.
        const auto b = l.modeButtons[(size_t) sel];
        const auto mc = kModeColours[(size_t) sel];
        const float rr = b.getHeight() * (1.15f + 0.12f * p);
        juce::ColourGradient grad (withA (mc, 0.17f + 0.06f * p), b.getCentreX(), b.getCentreY(), mc.withAlpha ((juce::uint8) 0),
                                   b.getCentreX() + rr, b.getCentreY(), true);
        grad.addColour (0.5, withA8 (mc, 0x0d));
        g.setGradientFill (grad);
        // Beyond rr the gradient is clear: only its square is filled.
        fillRectGradient (g, juce::Rectangle<float> (b.getCentreX() - rr, b.getCentreY() - rr, 2.0f * rr, 2.0f * rr).getIntersection (b.expanded (rr)));
    }

    // Each button with its glows and cast shadow (14 units at most): the
    // button's own clip, so its rounded shapes cover its rows, not the page's
    // (the area a tick asks for the buttons, 16 units round each, holds it).
    for (int i = 0; i < 3; ++i)
        drawWithin (g, l.modeButtons[(size_t) i].expanded (14.0f), [&]
        {
            const auto b = l.modeButtons[(size_t) i];
            const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
            const auto mc = kModeColours[(size_t) i];
            const bool selected = i == sel, hovered = v.hoveredMode == i;
            const float Lk = selected ? 1.35f : 1.0f;
            // The press flash fades from 1 to 0 over 0.35 after the press: 0.07 later it is 0.8. A
            // press time ahead of the clock gives a negative age and no flash.
            const float e = c - v.modePressTime[(size_t) i];
            const float f = (e >= 0.0f && e <= 0.35f) ? 1.0f - e / 0.35f : 0.0f;

            // The shadow falls to the left and down, so the picture's area grows mostly there. For
            // the selected button it reaches 3.8 * 1.35 + 1.6 = 6.73 left and 5 * 1.35 + 1.6 =
            // 8.35 down, within the 10 and 12 units given. A larger offset needs a larger area, or
            // the shadow is cut off.
            drawStill (g, layers.shadow[(size_t) i], b.withTrimmedLeft (-8.0f).withTrimmedBottom (-10.0f).expanded (2.0f),
                       StillKey() << b << selected, [&] (juce::Graphics& lg)
            {
                // The widest and faintest copy comes first and the smaller, darker ones pile up on
                // it, which makes a soft edge out of five plain fills: alpha is 0.21 at t = 1 and
                // about 0.38 at t = 0.2.
                for (float t : { 1.0f, 0.8f, 0.6f, 0.4f, 0.2f })
                {
                    lg.setColour (withA (black, 0.42f * (1.0f - 0.5f * t)));
                    fillRoundedFast (lg, b.translated (-3.8f * Lk * t, 5.0f * Lk * t).expanded (1.6f * t), 9.0f + 0.64f * t);
                }
            });
            if (selected)
                for (int k = 4; k >= 1; --k)
                {
                    // The outermost ring grows by 5 + 9 * p, so 14 units at the peak of the pulse.
                    // That is the full margin of the clip round the button; a stronger pulse needs
                    // a wider clip and a wider repaint area.
                    const float t = (float) k / 4.0f, s = t * (5.0f + 9.0f * p);
                    g.setColour (withA (mc, (0.18f - 0.12f * t) * (0.5f + 0.35f * p) + 0.3f * f));
                    fillRoundedFast (g, b.expanded (s), 9.0f + 0.3f * s);
                }
            else if (hovered || f > 0.001f)
                for (int k = 3; k >= 1; --k)
                {
                    // A hovered or just pressed button gets a smaller glow of fixed size. Its
                    // threshold on f skips the last, invisible part of a fading flash.
                    const float t = (float) k / 3.0f, s = 5.0f * t;
                    g.setColour (withA (mc, (0.18f - 0.12f * t) * 0.35f + 0.3f * f));
                    fillRoundedFast (g, b.expanded (s), 9.0f + 0.3f * s);
                }

            juce::Path clip;
            clip.addRoundedRectangle (b, 9.0f);
            // Hover is left out of this key because nothing in the body depends on it, so moving
            // the mouse over a button does not make a new picture here.
            drawStill (g, layers.body[(size_t) i], b.expanded (1.0f), StillKey() << b << selected, [&] (juce::Graphics& lg)
            {
                juce::Graphics::ScopedSaveState saved (lg);
                lg.reduceClipRegion (clip);
                lg.setColour (juce::Colour (selected ? 0xff080812 : 0xff06060d));
                lg.fillRect (b);
                lg.setColour (withA8 (mc, selected ? 0x0f : 0x06));
                lg.fillRect (b);
                juce::Graphics::ScopedSaveState s2 (lg);
                lg.reduceClipRegion (b.toNearestInt());
                lg.setColour (withA8 (mc, selected ? 0x12 : 0x0a));
                // Four upright lines at the fifths of the width, with offsets cut to whole units:
                // a width of 103 puts them at 20, 41, 61 and 82.
                for (int k = 1; k <= 4; ++k)
                    lg.fillRect (R (x + (float) (int) (w * (float) k / 5.0f), y, 1.0f, h));
                lg.fillRect (R (x, (float) (int) (y + h / 2.0f), w, 1.0f));
            });
            {
                juce::Graphics::ScopedSaveState saved (g);
                // To a rectangle well clear of the button first: its outline's
                // coverage and the emblem's bars are made over its rows alone.
                g.reduceClipRegion (b.getSmallestIntegerContainer().expanded (3));
                reduceClipCached (g, layers.emblemClip[(size_t) i], clip, StillKey() << b);
                // Am scales the height of the emblem and Bm its opacity, so an unselected button
                // shows the same movement at half the height and much fainter.
                const float ym = y + h / 2.0f, Am = selected ? 1.0f : 0.5f, Bm = selected ? 0.82f : 0.32f;
                // The bars and flashes under the button's rounded clip: each
                // row laid by the clip's row (the renderer's pixels, no table a bar).
                auto bar = [&] (float bx, float half) { fillRectExact (g, R (bx, ym - half, 2.0f, 2.0f * half)); };
                if (i == 0)
                {
                    g.setColour (withA (mc, Bm));
                    // Bars 2 units wide at steps of 2 touch each other and form one solid wave.
                    // The exponential makes it die away to the right, to about 4 percent of its
                    // height at the far edge.
                    for (float u = 0.0f; u < w; u += 2.0f)
                        bar (x + u, (std::sin (4.0f * c + 0.7f * u) * 0.45f + 0.55f) * std::exp (-3.2f * u / w) * Am * h * 0.42f);
                    // A white stroke at the left edge flashes once per cycle of 2.2. It is full at
                    // the start and reaches zero after a third of the cycle, about 0.73; for the
                    // rest q is negative and nothing is drawn.
                    const float q = 1.0f - 3.0f * std::fmod (c, 2.2f) / 2.2f;
                    if (q > 0.0f)
                    {
                        g.setColour (withA (white, 0.9f * q * Am));
                        fillRectExact (g, R (x + 4.0f, ym - 0.42f * h, 2.0f, 0.84f * h));
                    }
                }
                else if (i == 1)
                {
                    const float u = holo::fract (c / 3.2f);
                    // The swell rises to 1 at 45 percent of the 3.2 cycle and falls back to 0 at
                    // its end. The max keeps a rounding error from giving pow a negative base,
                    // which with this exponent would yield NaN.
                    const float env = u < 0.45f ? std::pow (u / 0.45f, 1.7f) : std::pow (std::max (0.0f, 1.0f - (u - 0.45f) / 0.55f), 1.3f);
                    const float E = 0.25f + 0.75f * env, s = std::sin (0.9f * c) * 0.5f + 0.5f;
                    for (float up = 0.0f; up < w; up += 2.0f)
                    {
                        // A bump centred at s, which swings across the button, lifts and brightens
                        // the bars near it: 0.8 at a tenth of the width away, about 0.14 at three
                        // tenths.
                        const float gg = std::exp (-22.0f * (up / w - s) * (up / w - s));
                        g.setColour (withA (mc, (0.5f * gg + 0.5f) * Bm));
                        // The two products of sines stay within 0.45 to 1 before the bump is mixed
                        // in, so the sum is at most 1 and no bar reaches more than 0.46 of the
                        // height from the middle.
                        bar (x + up, ((std::abs (std::sin (2.3f * up + 11.0f * c) * std::sin (0.7f * up + 3.0f * c)) * 0.55f + 0.45f) * 0.5f + 0.5f * gg)
                                         * E * h * 0.46f * Am);
                    }
                    // The first 6 percent of each cycle shows a fading white stroke at the centre
                    // of the bump.
                    if (u < 0.06f)
                    {
                        g.setColour (withA (white, (1.0f - u / 0.06f) * (selected ? 0.7f : 0.35f)));
                        fillRectExact (g, R (x + s * w - 1.0f, ym - 0.44f * h, 2.0f, 0.88f * h));
                    }
                }
                else
                {
                    for (int k = 0; k < 16; ++k)
                    {
                        // Each of the 16 bars fades in and out on a half sine, shifted by 0.41
                        // from its neighbour so they do not blink together. Those at 0.03 or less
                        // are skipped.
                        const float v0 = std::sin (juce::MathConstants<float>::pi * holo::fract (1.7f * c + 0.41f * (float) k));
                        if (v0 <= 0.03f)
                            continue;
                        // The bars drift to the right and wrap to the left edge, while their
                        // length factor depends on k alone, so a bar keeps its proportions as it
                        // travels.
                        const float bx = x + holo::fract (0.137f * (float) k + 0.12f * c) * w;
                        const float half = (holo::fract (0.73f * (float) k) * 0.7f + 0.3f) * v0 * h * 0.42f * Am;
                        g.setColour (withA (mc, Bm * v0));
                        bar (bx, half);
                        if (v0 > 0.9f)
                        {
                            // Near its peak a bar is drawn a second time in white. The opacity
                            // starts at zero at 0.9, so there is no jump: v0 = 0.95 gives half of
                            // the full flash.
                            g.setColour (withA (white, (v0 - 0.9f) * 10.0f * (selected ? 0.6f : 0.3f)));
                            bar (bx, half);
                        }
                    }
                }
            }

            // The face over the emblem; the selected border pulses and a pressed
            // button's border flashes, so those borders are drawn live.
            const bool liveBorder = selected || f > 0.0f;
            // liveBorder is part of the key because the picture holds the border when that is
            // still. When a flash starts, a picture without the border is needed, otherwise the
            // still and the live border would lie on top of each other.
            drawStill (g, layers.face[(size_t) i], b.expanded (2.0f), StillKey() << b << selected << hovered << liveBorder,
                       [&] (juce::Graphics& lg)
            {
                if (! selected)
                {
                    // A dark veil over the emblem sets the unselected buttons back; the name is
                    // drawn later and is not dimmed by it.
                    lg.setColour (juce::Colour (0x5706060e));
                    lg.fillRect (b);
                }
                // Light comes from the top right corner and shade from the bottom left. With the
                // longer side as m, each gradient has a radius of m times the root of 2, so it
                // reaches the opposite corner: for 100 by 60 that is 141 against a diagonal of
                // 117.
                const float m = std::max (w, h);
                lg.setGradientFill (juce::ColourGradient (white.withAlpha ((juce::uint8) (selected ? 0x1f : 0x17)), x + w, y,
                                                         white.withAlpha ((juce::uint8) 0), x + w - m, y + m, true));
                lg.fillRect (b);
                lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x5c), x, y + h, black.withAlpha ((juce::uint8) 0),
                                                         x + m, y + h - m, true));
                lg.fillRect (b);
                // The strip behind the name is darkened so the text stays readable over the moving
                // bars. Both stops share one colour and differ in alpha, which keeps the fade free
                // of a tint.
                lg.setGradientFill (juce::ColourGradient (juce::Colour (0xe606060e), 0.0f, y, juce::Colour (0x0006060e), 0.0f, y + 32.0f, false));
                lg.fillRect (R (x, y, w, 32.0f));

                lg.setColour (withA (mc, selected ? 1.0f : 0.75f));
                lg.setFont (uiSemiFont (12.2f));
                lg.drawText (names[i], R (x + 5.0f, y + 1.0f, std::max (0.0f, w - 10.0f), 30.0f), juce::Justification::centred, true);

                if (! liveBorder)
                {
                    lg.setColour (withA (mc, hovered ? 0.7f : 0.32f));
                    drawRoundedFast (lg, b, 9.0f, 1.0f);
                    drawBevel (lg, b, false);
                }
            });
            if (liveBorder)
            {
                const float base = selected ? 0.9f + 0.1f * p : hovered ? 0.7f : 0.32f;
                // Pulse and flash can add up to 1.4, hence the cap. An unselected, unhovered
                // border jumps from 0.32 to 0.72 on a press and fades back.
                g.setColour (withA (mc, std::min (1.0f, base + 0.4f * f)));
                drawRoundedFast (g, b, 9.0f, selected ? 1.5f : 1.0f);
                drawBevel (g, b, selected);
            }
        });
}

juce::String gateThresholdText (float sense)
{
    // A higher sense gives a lower threshold: 0 gives 0.1815, shown as -15dB, 0.5 gives -21dB and
    // 1 gives 0.0015, shown as -56dB. The floor of 0.0001 keeps the logarithm defined if sense
    // goes above 1.
    const float thr = (1.0f - sense) * 0.18f + 0.0015f;
    return juce::String ((int) std::round (20.0f * std::log10 (std::max (thr, 0.0001f)))) + "dB";
}

// The smoothed levels are read and written here, so the caller has to keep one pair per meter.
// They move by one step per paint, which ties the speed of the meter to the paint rate; a box too
// small to draw leaves them as they were.
void drawGateMeter (juce::Graphics& g, R r, const DiffView& v, float rawA, float rawB, std::array<float, 2>& levels,
                    GateLayers& layers)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    if (w < 24.0f || h < 12.0f)
        return;
    // Everything the meter draws lies within its box and the box's edge.
    juce::Graphics::ScopedSaveState reachClip (g);
    g.reduceClipRegion (r.expanded (3.0f).getSmallestIntegerContainer());
    // Sizes are given for a meter 50 units high and scale with it, but stop shrinking at 0.7,
    // reached at a height of 35.
    const float k = std::max (0.7f, h / 50.0f), c = v.t;
    const juce::Colour A = v.accent;
    // Turns a linear level into a height from 0 at -60 dB to 1 at 0 dB: 0.1 is -20 dB and gives
    // 0.67. Silence is floored at -80 dB before the clamp, so the logarithm never sees zero.
    auto toMeter = [] (float level) { return juce::jlimit (0.0f, 1.0f, (20.0f * std::log10 (std::max (level, 0.0001f)) + 60.0f) / 60.0f); };
    const float ma = toMeter (rawA), mb = toMeter (rawB);
    // Rising levels close half of the gap at each paint and falling ones 18 percent, so peaks show
    // at once and sink slowly: from 0 towards 1 it goes 0.5, 0.75, 0.875. The second level is a
    // little quicker both ways.
    levels[0] += (ma - levels[0]) * (ma > levels[0] ? 0.5f : 0.18f);
    levels[1] += (mb - levels[1]) * (mb > levels[1] ? 0.6f : 0.22f);
    // The second level is capped at the first, so the difference a - mn, the part that is held
    // back, cannot be negative.
    const float a = levels[0], b = levels[1], mn = std::min (a, b);
    // Open means the first level is above about -56 dB and the second lies less than 6 dB under
    // it, as one unit is 60 dB. The test uses the smoothed levels, so the word follows the bars.
    const bool open = a > 0.06f && a - mn < 0.1f;

    // The plot leaves 15 scaled units at the top for the captions and 4 at the bottom.
    const R I (x + 5.0f * k, y + 15.0f * k, w - 10.0f * k, h - 19.0f * k);
    const std::uint64_t key = StillKey() << A << r;
    juce::Path clip;
    clip.addRoundedRectangle (r, 6.0f * k);
    // The body, its shading, grid and centre line do not move.
    drawStill (g, layers.body, r.expanded (1.0f), key, [&] (juce::Graphics& lg)
    {
    lg.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c0a16), 0.0f, y, juce::Colour (0xff16121f), 0.0f, y + h, false));
    fillRoundedFast (lg, r, 6.0f * k);
        juce::Graphics::ScopedSaveState saved (lg);
        lg.reduceClipRegion (clip);
        lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0xb8), 0.0f, y, black.withAlpha ((juce::uint8) 0), 0.0f, y + 0.44f * h, false));
        lg.fillRect (r);
        lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x52), x + w, 0.0f, black.withAlpha ((juce::uint8) 0), x + w - 0.12f * w, 0.0f, false));
        lg.fillRect (r);
        lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x2e), x, 0.0f, black.withAlpha ((juce::uint8) 0), x + 0.09f * w, 0.0f, false));
        lg.fillRect (r);

        lg.setColour (withA8 (A, 0x17));
        for (float gx = I.getX() + 20.0f * k; gx < I.getRight(); gx += 26.0f * k)
            lg.fillRect (R (gx, I.getY(), 1.0f, I.getHeight()));
        lg.setColour (withA8 (A, 0x21));
        const float cy = I.getY() + 0.55f * I.getHeight();
        // Dashes of 3 with gaps of 3; the last one is shortened so that it ends at the plot's
        // right edge.
        for (float dx = I.getX(); dx < I.getRight(); dx += 6.0f * k)
            lg.fillRect (R (dx, cy, std::min (3.0f * k, I.getRight() - dx), 1.0f));
    });
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (clip);
        const float B = I.getBottom();
        if (open)
        {
            g.setGradientFill (juce::ColourGradient (withA (A, (0.6f + 0.4f * std::sin (1.6f * c)) * 0.14f), 0.0f, B,
                                                     A.withAlpha ((juce::uint8) 0), 0.0f, I.getY(), false));
            fillRectGradient (g, I);
        }
        g.setColour (withA8 (A, 0x21));
        fillRectExact (g, R (I.getX(), B - a * I.getHeight(), I.getWidth(), a * I.getHeight()));
        g.setColour (withA8 (A, 0xeb));
        const int n = (int) (I.getWidth() / (3.0f * k));
        for (int j = 0; j < n; ++j)
        {
            // The wave factor lies between 0.32 and 1, so the bars move below the second level and
            // do not rise over the line that marks it.
            const float bh = juce::jlimit (0.0f, I.getHeight(), (std::sin (5.0f * c + 0.9f * k * (float) j) * 0.34f + 0.66f) * mn * I.getHeight());
            fillRectExact (g, R (I.getX() + 3.0f * k * (float) j, B - bh, 2.0f * k, bh));
        }
        const float top = B - a * I.getHeight(), bot = B - mn * I.getHeight();
        // The band between the two levels is darkened and hatched to show what is held back. With
        // a = 0.8, mn = 0.5 and a plot 30 high it runs from 24 to 15 above the bottom. Very small
        // differences are left out, as they would flicker.
        if (a - mn > 0.02f && bot - top > 1.5f)
        {
            g.setColour (juce::Colour (0x800a0712));
            fillRectExact (g, R (I.getX(), top, I.getWidth(), bot - top));
            g.setColour (withA8 (A, 0x2e));
            for (float hy = top; hy < bot; hy += 4.0f * k)
                fillRectExact (g, R (I.getX(), hy, I.getWidth(), 1.0f));
        }
        g.setColour (A.interpolatedWith (white, 1.0f / 3.0f).withAlpha ((juce::uint8) 0xe6));
        fillRectExact (g, R (I.getX(), bot - 0.75f * k, I.getWidth(), 1.5f * k));

        // Glow and scan lines are pictures of their own, apart from the body, because they have to
        // lie over the moving bars, with the sheen between them.
        drawStill (g, layers.glow, r.expanded (1.0f), key, [&] (juce::Graphics& lg)
        {
            lg.reduceClipRegion (clip);
            lg.setGradientFill (juce::ColourGradient (withA8 (A.interpolatedWith (white, 0.45f), 0x26), x + w, y + h / 2.0f,
                                                     white.withAlpha ((juce::uint8) 0), x + w / 2.0f, y + h / 2.0f, true));
            lg.fillRect (r);
        });
        // The sheen moves down the meter once every 4.5 units of v.t or so. Near the bottom part
        // of its strip hangs below the box, and the rounded clip cuts it.
        const float sweep = y + holo::fract (0.22f * c) * h;
        juce::ColourGradient sheen (white.withAlpha ((juce::uint8) 0), 0.0f, sweep, white.withAlpha ((juce::uint8) 0), 0.0f, sweep + 0.12f * h, false);
        sheen.addColour (0.5, withA8 (A.interpolatedWith (white, 0.5f), 0x0b));
        g.setGradientFill (sheen);
        fillRectGradient (g, R (x, sweep, w, 0.12f * h));
        drawStill (g, layers.scanLines, r.expanded (1.0f), key, [&] (juce::Graphics& lg)
        {
            lg.reduceClipRegion (clip);
            lg.setColour (black.withAlpha ((juce::uint8) 0x33));
            for (float sy = y; sy < y + h; sy += 2.2f * k)
                lg.fillRect (R (x, sy, w, k));
        });
        // The seed changes 24 times per unit of v.t, so paints within one step repeat the same 40
        // specks and the grain moves at that rate however often the meter is painted. A local
        // generator leaves no state behind.
        juce::Random grain ((juce::int64) ((juce::int64) (int) (24.0f * c) * (juce::int64) 0x9E3779B1));
        g.setColour (white.withAlpha ((juce::uint8) 0x0d));
        for (int i = 0; i < 40; ++i)
        {
            const float fx = grain.nextFloat(), fy = grain.nextFloat();
            fillRectExact (g, R (x + fx * w, y + fy * h, k, k));
        }
        g.setColour (withA (black, 0.03f * (std::sin (13.0f * c) * 0.5f + 0.5f)));
        fillRectExact (g, r);
    }
    const auto threshold = gateThresholdText (v.sense);
    // The rounded text is the key, not sense itself, so a small turn of the control that leaves
    // the figure unchanged, such as 0.5 to 0.501, keeps the picture.
    drawStill (g, layers.edges, r.expanded (2.0f), StillKey() << key << threshold, [&] (juce::Graphics& lg)
    {
    lg.setColour (withA8 (A, 0x4c));
    drawRoundedFast (lg, r, 6.0f * k, 1.0f);
    lg.setColour (withA8 (A.interpolatedWith (white, 0.5f), 0x38));
    drawLineFast (lg, x + 6.0f * k, y + 0.5f, x + w - 6.0f * k, y + 0.5f, 1.2f);
    const float rx = x + 0.5f + std::max (0.0f, w - 1.0f);
    drawLineFast (lg, rx, y + 6.0f * k, rx, y + h - 6.0f * k, 1.2f);
    lg.setColour (black.withAlpha ((juce::uint8) 0x80));
    drawLineFast (lg, x + 6.0f * k, y + 2.5f, x + w - 6.0f * k, y + 2.5f, 1.4f);

    lg.setColour (nearWhite);
    lg.setFont (monoFont (8.0f * k, true));
    lg.drawText ("GATE", R (x + 9.0f * k, y + 3.0f * k, 60.0f * k, 11.0f * k), juce::Justification::centredLeft, true);
    lg.setFont (monoFont (9.5f * k, false));
    lg.drawText (threshold, R (x + w - 52.0f * k, y + 2.0f * k, 46.0f * k, 12.0f * k), juce::Justification::centredRight, true);
    });
    const auto stateFont = monoFont (9.5f * k, false);
    // The box ends 54 scaled units from the right, 2 before the threshold's box begins, so the two
    // texts do not meet.
    const R stateBox (x + w - 130.0f * k, y + 2.0f * k, 76.0f * k, 12.0f * k);
    // Inter has no circle glyphs: a drawn dot or ring, then the word.
    const auto word = juce::String (open ? "OPEN" : "SHUT");
    const float ww = textWidth (stateFont, word);
    // The word is set to the right, so its left end is found from its measured width; the dot, 5
    // wide, goes 4 units before it.
    const float dotX = stateBox.getRight() - ww - 4.0f * k - 5.0f * k;
    const float dotY = stateBox.getCentreY();
    if (open)
    {
        g.setColour (juce::Colour (0xff7ce0b0));
        fillEllipseFast (g, { dotX, dotY - 2.5f * k, 5.0f * k, 5.0f * k });
    }
    else
    {
        g.setColour (withA8 (A, 0x99));
        drawEllipseFast (g, { dotX, dotY - 2.5f * k, 5.0f * k, 5.0f * k }, 0.9f);
    }
    g.setFont (stateFont);
    g.drawText (word, stateBox, juce::Justification::centredRight, true);
}

namespace
{
void loadFrameArt (FrameArt& art)
{
    // The flag is set before the pictures are fetched and whatever comes back, so there is one
    // attempt per FrameArt. Later code has to test isValid, because a picture may be absent.
    if (! art.loaded)
    {
        art.loaded = true;
        art.texture = housingLayer (HousingLayer::haze);
        art.frame = housingLayer (HousingLayer::rim);
    }
}
}

// Each call re-hues a quarter of the rim, to spread the work over several calls; the caller
// repeats it until the tint is ready. Until then tintedFrame keeps the previous result and can
// still be drawn.
void prepareFrameRim (FrameArt& art, juce::Colour accent)
{
    // Only once the pictures are decoded (taking them up earlier would decode them here at once).
    if (! art.loaded && (housingLayerBandsLeft (HousingLayer::haze) > 0 || housingLayerBandsLeft (HousingLayer::rim) > 0))
        return;
    loadFrameArt (art);
    const float hue = accent.getHue();
    // Nothing to do without a rim, or while the finished tint is within 0.01 of the accent's hue.
    if (! art.frame.isValid() || (art.tintedFrame.isValid() && std::abs (hue - art.tintedHue) <= 0.01f))
        return;
    if (! art.aheadTinted.isValid())
    {
        // The work is done on a full copy, so art.frame keeps its own colours and each new accent
        // starts from them instead of from an earlier tint.
        art.aheadTinted = art.frame.createCopy();
        art.aheadRows = 0;
    }
    const int rows = art.aheadTinted.getHeight();
    // The quarter is rounded up, so four calls are enough for any height: 10 rows end at 3, 6, 9
    // and 10.
    const int bottom = std::min (rows, art.aheadRows + (rows + 3) / 4);
    rehueRimRows (art.aheadTinted, accent, art.aheadRows, bottom);
    art.aheadRows = bottom;
    if (bottom < rows)
        return;
    // This has to come before the assignment, while tintedFrame still refers to the outgoing
    // picture.
    lmInvalidateScaled (art.tintedFrame);
    art.tintedFrame = art.aheadTinted;
    art.tintedHue = hue;
    // Assigning a juce::Image shares its pixels, so the working handle is let go here; otherwise
    // the next re-hue would write into the picture on show.
    art.aheadTinted = {};
    art.aheadRows = 0;
}

namespace
{
    // The page frame's rounded window, everything outside it, and the centre
    // and reach of the glows drawn round it.
    struct FrameGeometry
    {
        FrameGeometry (float width, float height)
            : q (0.003f * width),
              F (q, q, width - 2.0f * q, height - 2.0f * q),
              cx (width / 2.0f), cy (height / 2.0f), Rr (0.95f * std::max (width, height))
        {
            frame.addRoundedRectangle (F, 0.045f * height);
            // The rectangle reaches a fifth of the page beyond each side, further than the bloom
            // and the rim picture drawn through this shape, so its own edge does not cut them.
            outside.addRectangle (R (-0.2f * width, -0.2f * height, 1.4f * width, 1.4f * height));
            outside.addPath (frame);
            // With the even-odd rule a point in the window lies in both shapes and counts as out,
            // which leaves a hole. Under the non-zero rule the window could be filled as well.
            outside.setUsingNonZeroWinding (false);
        }
        // Members are initialised in the order declared here, and F is built from q, so q has to
        // stay ahead of it.
        float q;
        R F;
        float cx, cy, Rr;
        juce::Path frame, outside;
    };

    // The frame overlay's cached picture: wash, glow, edge shading and the
    // tinted frame, which depend on the accent and the size only.
    void paintFrameOverlay (juce::Graphics& lg, float Wp, float Hp, R fieldView, float headerBottom, juce::Colour A, const FrameArt& art)
    {
        const FrameGeometry geometry (Wp, Hp);
        const R F = geometry.F;
        const float cx = geometry.cx, cy = geometry.cy, Rr = geometry.Rr;
        const auto& frame = geometry.frame;
        const auto& outside = geometry.outside;
        {
            juce::Graphics::ScopedSaveState saved (lg);
            lg.reduceClipRegion (frame);
            // The field's rectangle is taken out of the clip, so wash, texture, glow and shading
            // leave it clear and what lies below shows through.
            lg.excludeClipRegion (fieldView.toNearestInt());
            lg.setGradientFill (juce::ColourGradient (juce::Colour (0x008c6bd9), 0.0f, 0.0f, juce::Colour (0x179975e6), Wp, 0.0f, false));
            lg.fillRect (R (0.0f, 0.0f, Wp, Hp));
            if (art.texture.isValid())
            {
                lg.setOpacity (0.1f);
                lg.drawImage (art.texture, R (0.0f, 0.0f, Wp, Hp));
                lg.setOpacity (1.0f);
            }
            juce::ColourGradient glow (withA8 (A, 0x24), cx, cy, A.withAlpha ((juce::uint8) 0), cx + Rr, cy, true);
            glow.addColour (0.55, withA8 (A, 0x0d));
            lg.setGradientFill (glow);
            lg.fillRect (F);
            const float dw = 0.11f * F.getWidth(), dh = 0.11f * F.getHeight();
            lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x6b), F.getRight(), 0.0f, black.withAlpha ((juce::uint8) 0), F.getRight() - dw, 0.0f, false));
            // The right shade begins under the header, while the other three run the full length
            // of their side.
            lg.fillRect (R (F.getRight() - dw, headerBottom, dw, F.getBottom() - headerBottom));
            lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x0d), F.getX(), 0.0f, black.withAlpha ((juce::uint8) 0), F.getX() + dw, 0.0f, false));
            lg.fillRect (R (F.getX(), F.getY(), dw, F.getHeight()));
            lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x33), 0.0f, F.getY(), black.withAlpha ((juce::uint8) 0), 0.0f, F.getY() + dh, false));
            lg.fillRect (R (F.getX(), F.getY(), F.getWidth(), dh));
            lg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x2e), 0.0f, F.getBottom(), black.withAlpha ((juce::uint8) 0), 0.0f, F.getBottom() - dh, false));
            lg.fillRect (R (F.getX(), F.getBottom() - dh, F.getWidth(), dh));
        }
        if (art.tintedFrame.isValid())
        {
            juce::Graphics::ScopedSaveState saved (lg);
            lg.reduceClipRegion (outside);
            // drawImage uses the opacity of the current fill, so it is set to full here before the
            // rim is drawn.
            lg.setOpacity (1.0f);
            // The picture overhangs the page by 10 percent at the sides and 9.3 percent above and
            // below, so it is centred on the page.
            lg.drawImage (art.tintedFrame, R (-0.1f * Wp, -0.093f * Hp, 1.2f * Wp, 1.186f * Hp));
        }
    }

    // The whole device pixels of the frame's window that lie at least a
    // pixel inside its straight sides, where the transform only scales and
    // shifts: the outside's table covers none of them.
    juce::RectangleList<int> frameWindowPixels (juce::Graphics& g, const FrameGeometry& geometry, float height)
    {
        juce::RectangleList<int> inside;
        juce::AffineTransform t;
        if (! deviceTransform (g, t))
            return inside;
        // The corner radius, held to half of each side, is taken off once at the top and bottom
        // and once at the sides. The two rectangles form a cross that leaves out the four rounded
        // corners.
        const float corner = std::min ({ 0.045f * height, 0.5f * geometry.F.getWidth(), 0.5f * geometry.F.getHeight() });
        for (const auto& side : { geometry.F.reduced (0.0f, corner), geometry.F.reduced (corner, 0.0f) })
        {
            const auto d = side.transformedBy (t);
            // Rounding inwards and then one more pixel keeps partly covered edge pixels out: a
            // side from 10.3 to 50.7 gives 12 to 49. Counting an edge pixel in would lose its
            // share of the outside's coverage.
            const int x1 = (int) std::ceil (d.getX()) + 1, y1 = (int) std::ceil (d.getY()) + 1;
            const int x2 = (int) std::floor (d.getRight()) - 1, y2 = (int) std::floor (d.getBottom()) - 1;
            if (x2 > x1 && y2 > y1)
                inside.add ({ x1, y1, x2 - x1, y2 - y1 });
        }
        return inside;
    }

    std::uint64_t frameOverlayKey (juce::Colour A, const FrameArt& art)
    {
        // The colour fills the low 32 bits and the next bit tells whether a tinted rim exists, so
        // an overlay painted without the rim does not pass for the finished one: 0xff8040c0 with a
        // rim gives 0x1ff8040c0.
        return (juce::uint64) A.getARGB() | ((juce::uint64) (art.tintedFrame.isValid() ? 1 : 0) << 32);
    }
}

// Renders one band of the overlay ahead of the paint. Area, key, ink setting and painter have to
// match those in drawFrameLayers, or the prepared picture would not fit what the paint asks for.
// While a rim exists but its tint is not ready, the call does nothing.
void prepareFrameLayersBand (const juce::AffineTransform& t, float Wp, float Hp, R fieldView, float headerBottom, juce::Colour accent,
                             FrameArt& art, int band, int bands)
{
    loadFrameArt (art);
    // Only over a frame already re-hued for this accent (the paint would re-hue it first).
    if (art.frame.isValid() && ! (art.tintedFrame.isValid() && std::abs (accent.getHue() - art.tintedHue) <= 0.01f))
        return;
    art.layer.drawInkOnly (true);
    art.layer.prepareBand (t, R (0.0f, 0.0f, Wp, Hp), frameOverlayKey (accent, art), band, bands,
                           [&] (juce::Graphics& lg) { paintFrameOverlay (lg, Wp, Hp, fieldView, headerBottom, accent, art); });
}

void drawFrameLayers (juce::Graphics& g, float Wp, float Hp, R fieldView, float headerBottom, const DiffView& v,
                      float bloom, FrameArt& art)
{
    loadFrameArt (art);
    const juce::Colour A = v.accent;

    // The page-open bloom changes every paint while it runs: drawn live, under the frame.
    if (bloom > 0.0f)
    {
        const FrameGeometry geometry (Wp, Hp);
        juce::Graphics::ScopedSaveState saved (g);
        // The bloom shows outside the window alone. The clip depends on the page size, so its key
        // holds just that, and the pixels known to be inside the window are handed over so they
        // can be passed by.
        reduceClipCached (g, art.outside, geometry.outside, StillKey() << Wp << Hp, frameWindowPixels (g, geometry, Hp));
        const float cx = geometry.cx, cy = geometry.cy, Rr = geometry.Rr;
        // The brightest part, at the centre, lies behind the window and is clipped away; what
        // shows is the outer fade, from 0.16 of the bloom at 55 percent of the radius down to
        // nothing.
        juce::ColourGradient bg (withA (A, 0.55f * bloom), cx, cy, A.withAlpha ((juce::uint8) 0), cx + 0.85f * Rr, cy, true);
        bg.addColour (0.55, withA (A, 0.16f * bloom));
        g.setGradientFill (bg);
        fillRectGradient (g, R (-0.1f * Wp, -0.1f * Hp, 1.2f * Wp, 1.2f * Hp));
    }

    // Everything else depends on the accent and the size only: cached.
    if (art.frame.isValid())
        rehueRimIfNeeded (art.frame, art.tintedFrame, art.tintedHue, A);
    // The field's window through the overlay is clear: only the inked tiles are laid on.
    art.layer.drawInkOnly (true);
    // The key is taken after the re-hue above, because it records whether a tinted rim exists;
    // taken earlier, it could describe a picture without the rim that is about to be painted in.
    drawStill (g, art.layer, R (0.0f, 0.0f, Wp, Hp), frameOverlayKey (A, art),
               [&] (juce::Graphics& lg) { paintFrameOverlay (lg, Wp, Hp, fieldView, headerBottom, A, art); });
}
}
