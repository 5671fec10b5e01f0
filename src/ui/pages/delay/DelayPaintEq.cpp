/*
 * Paints the feedback EQ from the bands and the spectrum held in DelayView. The bands are first
 * folded into one key, which decides whether the stored response table and the curve images are
 * still good; the spectrum, sweep dot, nodes and tag are drawn anew on each call. The response
 * table bends the spectrum, and the same drawnResponse places the curve and the dot, so the three
 * agree. The spectrum's smoothing lives in DelayPaintMemory and advances as frames are painted.
 * Painting runs from the spectrum up through curves and nodes to the editor, while the glass is a
 * separate pass.
 */
#include "ui/pages/delay/DelayPaintUtil.h"
#include "ui/draw/DirectFill.h"
#include "ui/draw/PolylineStroke.h"

// The feedback EQ's live parts: the spectrum with its peak line, the ghost
// curves of disabled bands, the response curve and its sweep dot, the nodes,
// the frequency tag, the EQ RESET button, the glass and the band editor.
// The screen, grid, bezel and title come from the page's cached layers.
namespace lm::delaypaint
{
using namespace util;

namespace
{
    constexpr juce::uint32 kOrange = 0xffff8c3a;

    // Design-unit mapping (the Graphics carries the scale); the half range
    // keeps its 8 pixels.
    struct UnitGraph
    {
        // Eight pixels expressed in units, so it has to be worked out again whenever the scale
        // changes.
        float eightPx;
        float xOf (float f) const noexcept { return delayeq::Graph { 1.0f }.xOf (f); }
        float freqAt (float x) const noexcept { return delayeq::Graph { 1.0f }.freqAt (x); }
        // 0 dB lies on row 519 and 18 dB stops eightPx short of the edge at 444. With eightPx at
        // 8, +18 dB gives 452 and +9 dB gives 485.5. Larger values run on past the edge, so the
        // curves limit the result themselves.
        float yOf (float db) const noexcept { return 519.0f - (db / 18.0f) * (75.0f - eightPx); }
    };

    void strokeCurved (juce::Graphics& g, const juce::Path& p, juce::Colour c, float width)
    {
        g.setColour (c);
        strokePathExactOrTight (g, p, { width, juce::PathStrokeType::curved, juce::PathStrokeType::butt });
    }

    // The same stroke for a fixed array of points, made straight from the points without building
    // a path first.
    template <size_t n>
    void strokeCurved (juce::Graphics& g, const std::array<juce::Point<float>, n>& points, juce::Colour c, float width)
    {
        g.setColour (c);
        strokePolylineExact (g, points.data(), (int) n, { width, juce::PathStrokeType::curved, juce::PathStrokeType::butt });
    }
}

// No scale is applied here, so the caller's context must already be in design units. The light is
// a radial fade around a point near the top right corner, falling to 0x1a about 58 units out and
// to nothing at 138.6.
void drawEqGlass (juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state (g);
    const juce::Rectangle<float> screen (42, 438, 330, 162);
    juce::Path clip;
    clip.addRoundedRectangle (screen, 11);
    g.reduceClipRegion (clip);
    juce::ColourGradient glass (whiteB (0x4c), 325.8f, 454.2f, white (0), 325.8f + 138.6f, 454.2f, true);
    glass.addColour (0.42, whiteB (0x1a));
    g.setGradientFill (glass);
    g.fillRect (screen);
}

// The response in dB at f, or a flat 0 without bands. It reads eqNodeFreqs as well as the bands,
// which is why both go into bandsKey below.
float drawnResponse (const DelayView& v, float f)
{
    return v.eqBands != nullptr ? delayeq::totalResponse (*v.eqBands, v.eqNodeFreqs, f) : 0.0f;
}

// Without bands nothing at all is drawn, the reset button and the editor included. With a spectrum
// present, each call moves the smoothing on by one step, so an extra call changes what the next
// frame shows.
void drawFeedbackEq (juce::Graphics& g, const DelayView& v, DelayPaintMemory& m, float ps)
{
    if (v.eqBands == nullptr)
        return;
    const auto& bands = *v.eqBands;
    const UnitGraph gr { px (v, 8.0f) };
    const juce::Colour orange (kOrange);
    const double T = v.clock;
    const float pxu = px (v, 1.0f);

    const juce::Rectangle<float> screen (42, 438, 330, 162);
    // The screen's box before its rounded outline: the outline's coverage is
    // then built over the screen's rows only.
    auto clipToScreen = [&screen] (juce::Graphics& sg)
    {
        // The clip stays on the context after this returns, so a caller that goes on to draw
        // outside the screen needs a saved state around it.
        clipToReach (sg, screen);
        juce::Path clip;
        clip.addRoundedRectangle (screen, 11);
        sg.reduceClipRegion (clip);
    };

    // The ghost curves and the response curve change only with the bands.
    std::uint64_t bandsKey = 0;
    bool anyDisabled = false;
    for (int i = 0; i < kNumEqBands; ++i)
    {
        const auto& b = bands[(size_t) i];
        anyDisabled = anyDisabled || ! b.enabled;
        // The index and the odd factor 2i + 3 make each band's share depend on its place. Without
        // them two bands with equal settings would cancel out in the XOR, and swapping two bands
        // would leave the key unchanged. Any new setting that shapes a curve has to be added here.
        bandsKey ^= keyOf ({ (double) i, (double) b.freqHz, (double) b.gainDb, (double) b.q, (double) b.type,
                             b.enabled ? 1.0 : 0.0, (double) v.eqNodeFreqs[(size_t) i] }) * (std::uint64_t) (2 * i + 3);
    }

    if (v.hasSpectrum && v.spectrumTarget != nullptr)
    {
        // The separate flag covers the first frame, when the stored key means nothing yet and
        // could match by chance.
        if (! m.eqResponseValid || m.eqResponseKey != bandsKey)
        {
            // One response value is stored per display point, so the loop below can look it up
            // instead of adding up the bands again on every frame.
            for (int i = 0; i < delayeq::kDisplayPoints; ++i)
                m.eqResponse[(size_t) i] = drawnResponse (v, delayeq::displayPointFrequency (i));
            m.eqResponseKey = bandsKey;
            m.eqResponseValid = true;
        }
        inUnits (g, v.s, [&]
        {
            clipToScreen (g);
            // This has to come before the loop, which reads the two arrays it updates.
            delayeq::smoothSpectrum (*v.spectrumTarget, m.eqSpecSmooth, m.eqSpecPeak);
            auto across = [] (const std::array<float, delayeq::kDisplayPoints>& a, int i)
            {
                auto at = [&a] (int k) { return a[(size_t) juce::jlimit (0, delayeq::kDisplayPoints - 1, k)]; };
                // The five weights add up to 1, so a level stretch keeps its height, while a lone
                // spike of 1 becomes 0.34 with 0.22 and 0.11 beside it. Past either end the
                // nearest value is repeated.
                return 0.34f * at (i) + 0.22f * (at (i - 1) + at (i + 1)) + 0.11f * (at (i - 2) + at (i + 2));
            };
            // The line and the peak line as points (stroked straight from
            // them), the area under the line as a path.
            std::array<juce::Point<float>, delayeq::kDisplayPoints> curve, peak;
            juce::Path fill;
            // A path stores three values per point and one for the close: the curve's points, two
            // corners (6) and the close (1) give the 7.
            fill.preallocateSpace (3 * delayeq::kDisplayPoints + 7);
            for (int i = 0; i < delayeq::kDisplayPoints; ++i)
            {
                // The divisor is tied to kDisplayPoints: the last point reaches x = 366, where the
                // fill turns down, only with 288 points.
                const float u = (float) i / 287.0f, x = 48 + 318 * u;
                const float E = m.eqResponse[(size_t) i];
                const float d = across (m.eqSpecSmooth, i), dp = across (m.eqSpecPeak, i);
                // The response shifts the level by E / 72, faded out for levels under 1/8 so that
                // a boost cannot lift silence off the floor. At E = 18 a level of 0.5 becomes
                // 0.75, 0.05 becomes 0.15, and 0 stays 0.
                const float w = juce::jlimit (0.0f, 1.0f, d + juce::jlimit (0.0f, 1.0f, 8 * d) * E / 72);
                const float wp = juce::jlimit (0.0f, 1.0f, dp + juce::jlimit (0.0f, 1.0f, 8 * dp) * E / 72);
                curve[(size_t) i] = { x, spectrumY (w) };
                peak[(size_t) i] = { x, spectrumY (wp) };
                if (i == 0)
                    fill.startNewSubPath (curve[0]);
                else
                    fill.lineTo (curve[(size_t) i]);
            }
            // Both lower corners lie on row 594, which turns the open line into an area standing
            // on the bottom of the plot.
            fill.lineTo (366, 594);
            fill.lineTo (48, 594);
            fill.closeSubPath();
            // The strokes (the widest 7 pixels) reach no further than the
            // rows the spectrum spans: clipped to them, each stroke's coverage
            // is built over those rows only.
            const auto peakBounds = juce::Rectangle<float>::findAreaContainingPoints (peak.data(), (int) peak.size());
            // Half of the widest stroke is 3.5 pixels, so a margin of 4 leaves room for its soft
            // edge.
            clipToReach (g, fill.getBounds().getUnion (peakBounds).expanded (4 * pxu));
            // The gradient is fixed to the plot's rows and not to the curve, so a taller peak
            // reaches into brighter colour.
            juce::ColourGradient grad (bright (orange, 2.2f).withAlpha ((juce::uint8) 0xe6), 0, 444,
                                       bright (orange, 0.5f).withAlpha ((juce::uint8) 0x08), 0, 594, false);
            grad.addColour (0.32, bright (orange, 1.3f).withAlpha ((juce::uint8) 0x99));
            g.setGradientFill (grad);
            // The direct fill reports whether it did the work; when it returns false the general
            // fill takes over, so the area is painted once either way.
            if (! DirectFill (g).fillLinearPath (fill))
                fillPathExactOrTight (g, fill);
            // Wide, faint strokes come first and the thin white one last, which builds a glow
            // around a sharp line.
            strokeCurved (g, curve, bright (orange, 1.6f).withAlpha ((juce::uint8) 0x38), 7 * pxu);
            strokeCurved (g, curve, bright (orange, 1.9f).withAlpha ((juce::uint8) 0x61), 4 * pxu);
            strokeCurved (g, curve, bright (orange, 2.2f).withAlpha ((juce::uint8) 0xa6), 2.3f * pxu);
            strokeCurved (g, curve, whiteB (0xeb), 1.1f * pxu);
            g.setColour (juce::Colour (0x8cffa96d));
            strokePolylineExact (g, peak.data(), (int) peak.size(), juce::PathStrokeType (pxu));
        });
    }

    // The ghost curves and the response curve come from images, the
    // response's outer glow laid on at its pulse.
    const std::uint64_t curvesKey = keyOf ({ (double) v.eqSelected }) ^ bandsKey;

    // The selected band is part of curvesKey because its ghost is drawn heavier. With no band
    // disabled the piece is skipped altogether.
    if (anyDisabled)
    {
        drawPiece (g, v, ps, m.eqGhosts, screen, curvesKey, [&] (juce::Graphics& pg)
        {
            clipToScreen (pg);
            for (int i = 0; i < kNumEqBands; ++i)
            {
                const auto& b = bands[(size_t) i];
                if (b.enabled)
                    continue;
                // The curve is computed from a copy that is switched on, showing what the band
                // would do; the view's own band is not touched.
                auto on = b;
                on.enabled = true;
                juce::Path ghost;
                // Steps of 2 from 48 are exact in a float, so the test for the first point holds
                // and the last one lands on 366.
                for (float x = 48; x <= 366; x += 2)
                {
                    const float y = juce::jlimit (444.0f, 594.0f, gr.yOf (delayeq::eqBandDB (on, gr.freqAt (x), v.eqNodeFreqs[(size_t) i])));
                    if (x == 48) ghost.startNewSubPath (x, y);
                    else ghost.lineTo (x, y);
                }
                const bool sel = i == v.eqSelected;
                juce::Path dashed;
                const float dashes[] = { 5.0f, 4.5f };
                // createDashedStroke returns the outline of the dashes at their full width, so the
                // result is filled and not stroked.
                juce::PathStrokeType (sel ? 1.7f : 1.2f).createDashedStroke (dashed, ghost, dashes, 2);
                pg.setColour (bright (juce::Colour (delayeq::kNodeColours[(size_t) i]), 1.2f).withAlpha ((juce::uint8) (sel ? 0x8c : 0x42)));
                pg.fillPath (dashed);
            }
        });
    }

    juce::Path response;
    auto responsePath = [&]
    {
        // The path is built by whichever piece needs it first and reused by the other. When both
        // images are still good, neither lambda has to run and no path is made.
        if (! response.isEmpty())
            return;
        for (float x = 48; x <= 366; x += 1.5f)
        {
            const float y = juce::jlimit (444.0f, 594.0f, gr.yOf (drawnResponse (v, gr.freqAt (x))));
            if (x == 48) response.startNewSubPath (x, y);
            else response.lineTo (x, y);
        }
    };
    // The pulse moves the glow's opacity between 0.16 and 0.22. It is passed beside the key and
    // not in it, so the image is not redrawn for each beat.
    const float P = 0.5f + 0.5f * (float) std::sin (1.6 * T);
    drawPiece (g, v, ps, m.eqPulse, screen, curvesKey, [&] (juce::Graphics& pg)
    {
        clipToScreen (pg);
        responsePath();
        // Drawn at full strength, since the opacity given to drawPiece does the dimming.
        strokeCurved (pg, response, bright (orange, 1.5f), 6.5f * pxu);
    }, 0.16f + 0.06f * P);
    drawPiece (g, v, ps, m.eqCurves, screen, curvesKey, [&] (juce::Graphics& pg)
    {
        clipToScreen (pg);
        responsePath();
        strokeCurved (pg, response, bright (orange, 1.8f).withAlpha ((juce::uint8) 0x61), 3.2f * pxu);
        strokeCurved (pg, response, bright (orange, 2.1f).withAlpha ((juce::uint8) 0xbf), 1.8f * pxu);
        strokeCurved (pg, response, whiteB (0xb8), 0.9f * pxu);
    });

    inUnits (g, v.s, [&]
    {
        {
            // The screen's clip is confined to this block, so the tag and the button further down
            // are not cut by it.
            juce::Graphics::ScopedSaveState state (g);
            clipToScreen (g);
            // The sweep dot and each node are drawn under a clip of their own reach.
            const float sx = 48 + 318 * (float) fractD (0.16 * T);
            // The dot crosses from 48 to 366 in 6.25 clock units. Its height is computed at its
            // own x, so it moves smoothly between the points of the table.
            const float sy = gr.yOf (drawnResponse (v, gr.freqAt (sx)));
            if (juce::Graphics::ScopedSaveState dot (g); clipToReach (g, { sx - 6, sy - 6, 12, 12 }))
            {
                g.setColour (juce::Colour (0x42ff8c3a));
                disc (g, sx, sy, 11);
                g.setColour (whiteB (0xc7));
                disc (g, sx, sy, 3.2f);
            }

            auto drawNode = [&] (int i)
            {
                const auto& b = bands[(size_t) i];
                const juce::Colour C (delayeq::kNodeColours[(size_t) i]);
                const bool sel = i == v.eqSelected;
                // The height comes from nodeGain, not straight from gainDb. The tag below uses the
                // same two expressions, so the two must change together for the tag to stay by its
                // node.
                const float nx = gr.xOf (b.freqHz), ny = gr.yOf (delayeq::nodeGain (b));
                const float R = sel ? 8.0f : 6.0f;
                // The node's halo, ring and number lie within R + 8 units of its centre.
                juce::Graphics::ScopedSaveState node (g);
                if (! clipToReach (g, { nx - (R + 8), ny - (R + 8), 2 * (R + 8), 2 * (R + 8) }))
                    return;
                // For a disabled band the two factors multiply to about 0.19, so a selected node's
                // halo drops from 0.3 to 0.058.
                g.setColour (alpha (C, (b.enabled ? 1.0f : 0.55f) * (sel ? 0.3f : 0.2f) * (b.enabled ? 1.0f : 0.35f)));
                disc (g, nx, ny, 2 * (R + 8));
                if (b.enabled)
                {
                    g.setColour (bright (C, 1.3f).withAlpha ((juce::uint8) 0x6b));
                    disc (g, nx, ny, 2 * (R + 4));
                    // The opacity breathes between 0.2 and 1, and adding i to the angle keeps the
                    // bands out of step.
                    g.setColour (alpha (bright (C, 1.35f), 0.6f + 0.4f * (float) std::sin (2 * T + i)));
                    disc (g, nx, ny, 2 * R);
                }
                else
                {
                    g.setColour (juce::Colour (0xeb120a03));
                    disc (g, nx, ny, 2 * R);
                    g.setColour (bright (C, 1.25f).withAlpha ((juce::uint8) 0xf2));
                    // The ring is drawn 0.9 units inside R, so its 1.7 wide stroke stays within
                    // the node's disc.
                    drawEllipseExactOrTight (g, { nx - (R - 0.9f), ny - (R - 0.9f), 2 * (R - 0.9f), 2 * (R - 0.9f) }, 1.7f);
                }
                if (sel)
                {
                    g.setColour (whiteB (0xe6));
                    drawEllipseExactOrTight (g, { nx - (R + 2.2f), ny - (R + 2.2f), 2 * (R + 2.2f), 2 * (R + 2.2f) }, 1.5f);
                }
                g.setFont (font (9, true));
                g.setColour (b.enabled ? juce::Colour (0xff1a0e04) : bright (C, 1.3f));
                CachedText::draw (g, juce::String (i + 1), juce::Rectangle<float> (nx - 10, ny - 10.5f, 20, 20), juce::Justification::centred);
            };
            // The selected node is left for last so that it lies on top where nodes overlap. If
            // eqSelected matches no band, this loop draws them all.
            for (int i = 0; i < kNumEqBands; ++i)
                if (i != v.eqSelected)
                    drawNode (i);
            if (v.eqSelected >= 0 && v.eqSelected < kNumEqBands)
                drawNode (v.eqSelected);
        }
        // A dragged node wins over a hovered one, so the tag stays with the drag while the pointer
        // passes other nodes. A negative index means no node, and then no tag is drawn.
        const int tagBand = v.eqDragNode >= 0 ? v.eqDragNode : v.eqHoverNode;
        if (tagBand >= 0 && tagBand < kNumEqBands)
        {
            const auto& b = bands[(size_t) tagBand];
            const float nx = gr.xOf (b.freqHz), ny = gr.yOf (delayeq::nodeGain (b));
            // The tag is 58 wide and centred on the node; the limit of 308 keeps its right edge at
            // 366 or less.
            const float left = juce::jlimit (48.0f, 308.0f, nx - 29);
            // The tag sits above the node unless its top would pass row 446, and then it drops
            // below. A node at 480 puts the top at 457, while one at 460 would give 437 and gets
            // 473 instead.
            const float top = ny - 23 < 446 ? ny + 13 : ny - 23;
            juce::Graphics::ScopedSaveState tag (g);
            clipToReach (g, { left, top, 58, 16 });
            g.setColour (juce::Colour (0xf00a0705));
            fillRoundedRectangleExactOrTight (g, { left, top, 58, 16 }, 4);
            g.setColour (juce::Colour (delayeq::kNodeColours[(size_t) tagBand]).withAlpha ((juce::uint8) 0xe6));
            drawRoundedRectangleExactOrTight (g, { left, top, 58, 16 }, 4, pxu);
            g.setFont (font (10, true));
            g.setColour (juce::Colour (0xfffff3e8));
            text (g, delayeq::tagText (b.freqHz), left, top, 58, 16);
        }

        // EQ RESET.
        if (juce::Graphics::ScopedSaveState button (g); clipToReach (g, { 344, 448, 18, 18 }))
        {
            g.setColour (juce::Colour (v.eqResetHover ? 0xf20a0705 : 0xa80a0705));
            fillRoundedRectangleExactOrTight (g, { 344, 448, 18, 18 }, 4);
            g.setColour (juce::Colour (v.eqResetHover ? 0xf2ff8c3a : 0x73ff8c3a));
            drawRoundedRectangleExactOrTight (g, { 344, 448, 18, 18 }, 4, pxu);
            g.setColour (alpha (orange, v.eqResetHover ? 1.0f : 0.72f));
            const float r = 4.86f;
            juce::Path arc;
            // Angles run clockwise from the top, so the arc leaves a gap of about 1.28 radians for
            // the arrow.
            arc.addCentredArc (353, 457, r, r, 0.0f, -2.7f, 2.3f, true);
            strokePathExactOrTight (g, arc, { 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::butt });
            // A is the arc's end point: the factors are the sine of 2.3 and minus its cosine.
            // Changing the end angle means changing both.
            const juce::Point<float> A (353 + 0.745705f * r, 457 + 0.666276f * r);
            const float d = 2.6f;
            juce::Path head;
            head.addTriangle (A.x, A.y - d, A.x + 1.5f * d, A.y, A.x - 0.3f * d, A.y + d);
            fillPathExactOrTight (g, head);
        }
    });

    // The band editor changes only with the selected band's settings.
    const int sel = juce::jlimit (0, kNumEqBands - 1, v.eqSelected);
    // The index was limited to a real band, so with nothing selected (-1) the editor shows band 1.
    const auto& b = bands[(size_t) sel];
    // (Its chips' texts follow from the band's values: keyed by those, no
    // text is made while nothing changes.)
    const std::uint64_t editorKey = keyOf ({ (double) sel, (double) b.type, b.enabled ? 1.0 : 0.0,
                                             (double) b.freqHz, (double) b.gainDb, (double) b.q });
    // The key leaves out eqNodeFreqs because only the band's own values are shown here. A new
    // readout in the editor needs its value added to the key.
    drawPiece (g, v, ps, m.eqEditor, { 38, 594, 336, 64 }, editorKey, [&] (juce::Graphics& pg)
    {
        const juce::Colour C (delayeq::kNodeColours[(size_t) sel]);
        const juce::String badge = "BAND " + juce::String (sel + 1);
        if (b.enabled)
        {
            pg.setColour (bright (C, 1.3f).withAlpha ((juce::uint8) 0x38));
            pg.fillRoundedRectangle (42, 598, 64, 30, 8);
            pg.setColour (bright (C, 1.4f).withAlpha ((juce::uint8) 0x4c));
            pg.fillRoundedRectangle (44, 600, 60, 26, 6);
            pg.setColour (C);
            pg.fillRoundedRectangle (46, 602, 56, 22, 5);
            pg.setColour (juce::Colour (0xff2a1505));
        }
        else
        {
            pg.setColour (juce::Colour (0xff160c04));
            pg.fillRoundedRectangle (46, 602, 56, 22, 5);
            pg.setColour (C.withAlpha ((juce::uint8) 0xd9));
            pg.drawRoundedRectangle (46.8f, 602.8f, 54.4f, 20.4f, 4.4f, 1.5f);
            pg.setColour (bright (C, 1.25f));
        }
        // The badge's text takes the colour set last in the branch above: dark on the filled
        // badge, the band's own tint on the outlined one.
        pg.setFont (font (9, true));
        text (pg, badge, 46, 602, 56, 22);

        const juce::Colour halo = C.withAlpha ((juce::uint8) 0x3d);
        auto glow = [&] (const juce::String& s, float x, float w, float size, juce::Colour main)
        {
            // The font is set on each call, since labels and values differ in size and share this
            // helper.
            pg.setFont (font (size, true));
            drawGlowText (pg, s, juce::Rectangle<float> (x, 602, w, 22).toNearestInt(), juce::Justification::centredLeft, main, halo);
        };
        glow ("FREQ", 112, 30, 9.5f, juce::Colour (0xffffb264));
        glow ("GAIN", 198, 30, 9.5f, juce::Colour (0xffffb264));
        glow ("Q", 290, 14, 9.5f, juce::Colour (0xffffb264));
        glow (delayeq::freqChipText (b.freqHz), 146, 50, 11, juce::Colour (0xfffff3e8));
        glow (delayeq::gainChipText (b), 232, 50, 11, juce::Colour (0xfffff3e8));
        glow (delayeq::qChipText (b.q), 308, 46, 11, juce::Colour (0xfffff3e8));

        for (int i = 0; i < 6; ++i)
        {
            // A pitch of 54.6 leaves 3.6 units between chips. The sixth starts at 319, and its
            // glow ends at 374, exactly the right edge of the piece, so a wider chip or glow would
            // be cut off.
            const float x = 46 + 54.6f * (float) i;
            const bool on = b.type == i;
            if (on)
            {
                pg.setColour (bright (C, 1.3f).withAlpha ((juce::uint8) 0x38));
                pg.fillRoundedRectangle (x - 4, 624, 59, 32, 7);
                pg.setColour (bright (C, 1.4f).withAlpha ((juce::uint8) 0x4c));
                pg.fillRoundedRectangle (x - 2, 626, 55, 28, 5);
            }
            pg.setColour (on ? C : juce::Colour (0xff1c1310));
            pg.fillRoundedRectangle (x, 628, 51, 24, 4);
            pg.setColour (on ? C : juce::Colour (0xff3a2a20));
            pg.drawRoundedRectangle (x, 628, 51, 24, 4, 1.2f * pxu);
            pg.setFont (font (9, true));
            // The name is picked by the same index that is compared with b.type, so the order of
            // kTypeNames has to follow the type numbers.
            drawGlowText (pg, delayeq::kTypeNames[(size_t) i], juce::Rectangle<float> (x, 628, 51, 24).toNearestInt(),
                          juce::Justification::centred, juce::Colour (on ? 0xff160b02 : 0xffffb264), halo);
        }
    });
}
}
