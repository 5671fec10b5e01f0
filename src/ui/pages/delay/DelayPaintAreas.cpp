#include "ui/pages/delay/DelayLayout.h"
#include "ui/pages/delay/DelayPaintUtil.h"

// Where the DELAY page's pixels move from one tick to the next while nothing
// but time changes: the painters' moving parts, each as the area it can
// reach, and the slow parts only on the ticks their drawn values step.
// Everything else the paint reads goes into the still key: when it changes,
// the whole page is painted again.
namespace lm::delaypaint
{
using namespace util;

namespace
{
    // A few mixed-in values for the key.
    struct KeyMix
    {
        std::uint64_t h = 1469598103934665603ull;
        void add (double d) noexcept { h = (h ^ keyOf ({ d })) * 1099511628211ull; }
        void add (bool b) noexcept { add (b ? 1.0 : 0.0); }
        void add (int i) noexcept { add ((double) i); }
        void add (float f) noexcept { add ((double) f); }
    };

    // The eight-bit alpha a colour of strength a gets.
    int alphaByte (float a) noexcept { return (int) white (a).getAlpha(); }

    // The light sweep's centre row (design units) and the tint of each zone it crosses.
    constexpr float kZones[13][4] = { { 16, 48, 380, 340 }, { 404, 48, 250, 50 }, { 404, 108, 250, 80 },
                                      { 404, 198, 250, 46 }, { 404, 352, 122, 70 }, { 532, 352, 122, 70 },
                                      { 404, 432, 250, 204 }, { 16, 398, 186, 58 }, { 208, 398, 186, 58 },
                                      { 16, 466, 380, 68 }, { 16, 544, 186, 110 }, { 210, 544, 186, 110 },
                                      { 404, 508, 250, 146 } };
    float sweepCentre (const DelayView& v) noexcept { return fract (0.05f * v.t) * (float) v.height / v.s; }
    int zoneTint (const DelayView& v, int z) noexcept
    {
        const float yc = sweepCentre (v);
        const auto* r = kZones[z];
        if (! (yc > r[1] && yc < r[1] + r[3]))
            return 0;
        return (int) alpha (accent(), juce::jmax (0.0f, 1.0f - std::abs (yc - (r[1] + r[3] / 2)) / (r[3] / 2)) * 0.035f).getAlpha();
    }

    float flicker (const DelayView& v) noexcept { return 1 + 0.015f * std::sin (7.3f * v.t) + 0.01f * std::sin (13.1f * v.t); }

    // The panels with specks (as the border pass lists them).
    constexpr float kSpeckPanels[6][4] = { { 16, 48, 380, 340 }, { 404, 108, 250, 80 }, { 404, 355, 122, 70 },
                                           { 532, 355, 122, 70 }, { 404, 48, 250, 50 }, { 404, 432, 250, 254 } };
    int speckTick (const DelayView& v) noexcept { return (int) (18.0 * v.grainMs / 1000.0); }

    // One soft cloud of the left column: where its sprite lands and how strong.
    struct CloudSpot
    {
        int x = 0, y = 0;
        juce::uint32 argb = 0;
        float cx = 0.0f, cy = 0.0f, r = 0.0f;
        bool operator!= (const CloudSpot& o) const noexcept { return x != o.x || y != o.y || argb != o.argb; }
    };
    std::array<CloudSpot, 3> cloudSpots (const DelayView& v, float ups, juce::Point<float> phase)
    {
        const float t = v.t;
        const float cx[3] = { 206 + 50 * std::sin (0.07f * t), 206 - 40 * std::cos (0.09f * t), 206 + 20 * std::cos (0.04f * t) };
        const float cy[3] = { 200 + 25 * std::cos (0.05f * t), 250 + 20 * std::sin (0.06f * t), 130 + 30 * std::sin (0.08f * t) };
        const float r[3] = { 100, 80, 90 };
        const juce::Colour c[3] = { white (0.06f + 0.02f * std::sin (0.12f * t)), white (0.045f + 0.015f * std::cos (0.1f * t)),
                                    alpha (juce::Colour (0xffff8c28), 0.025f + 0.01f * std::sin (0.15f * t)) };
        std::array<CloudSpot, 3> spots;
        for (size_t i = 0; i < 3; ++i)
        {
            const auto centre = glowCentre (cx[i], cy[i], ups, phase);
            spots[i] = { centre.x, centre.y, c[i].getARGB(), cx[i], cy[i], r[i] };
        }
        return spots;
    }

    // The breathing grid's opacity and its top line's strength, as drawn.
    std::pair<int, int> gridBreath (const DelayView& v) noexcept
    {
        const float p = 0.5f + 0.5f * std::sin (0.3f * v.t);
        return { alphaByte (0.8f + 0.2f * p), alphaByte (0.2f + 0.05f * p) };
    }

    float pulseOf (const DelayView& v, int slot) noexcept
    {
        const int kind = juce::jlimit (0, 5, v.order[(size_t) slot]);
        float d = v.chainSweep - (float) (slot + 4) / 11.0f;
        if (d < -0.5f) d += 1.0f;
        if (d > 0.5f) d -= 1.0f;
        return std::exp (-200.0f * d * d) * (v.disabled[(size_t) kind] ? 0.25f : 1.0f);
    }

    // The areas that move on every tick at the view's moment (design units,
    // except `pixelAreas` in component pixels).
    void addMovingNow (const DelayView& v, std::vector<juce::Rectangle<float>>& units, std::vector<juce::Rectangle<float>>& pixels)
    {
        using namespace delaypage;
        const float W = (float) v.width, H = (float) v.height, s = v.s;

        // The backdrop's drifting band.
        {
            const float y0 = 0.72f * H + 0.05f * H * std::sin (0.15f * v.t), band = 15.0f * s;
            pixels.push_back ({ 0.0f, y0 - band - 1.0f, W, 2.0f * band + 2.0f });
        }
        // The breathing border: strips along the edges and the corners.
        {
            const float edge = 10.0f * s + 2.0f, corner = 20.0f * s + 2.0f;
            pixels.push_back ({ 0.0f, 0.0f, W, edge });
            pixels.push_back ({ 0.0f, H - edge, W, edge });
            pixels.push_back ({ 0.0f, 0.0f, edge, H });
            pixels.push_back ({ W - edge, 0.0f, edge, H });
            for (float x : { 0.0f, W - corner })
                for (float y : { 0.0f, H - corner })
                    pixels.push_back ({ x, y, corner, corner });
        }
        // The light sweep down the page and its centre line.
        {
            const float yc = sweepCentre (v);
            units.push_back ({ 0.0f, yc - 50.0f, W / s, 100.0f });
        }
        // The left column's two bars.
        units.push_back ({ 21.0f, 58.0f + 320.0f * fract (0.15f * v.t), 370.0f, 8.0f });
        units.push_back ({ 16.0f, 48.0f + px (v, std::fmod (4.0f * v.t, 346.0f * s) - 3.0f), 380.0f, 3.0f });

        // The tiles' traces, and a tile whole with its halo while the pulse passes it.
        for (int k = 0; k < kNumTiles; ++k)
        {
            const auto place = tilePlace (v, k);
            const float x = place.x, y = place.y;
            if (x < -1000.0f)
                continue;
            units.push_back ({ x + 7 - 5, y + 22 - 5, kTileWidth - 14 + 10, 0.4f * kTileHeight + 10 });
            if (pulseOf (v, k) >= 0.004f)
                units.push_back ({ x - 30, y - 30, kTileWidth + 60, kTileHeight + 60 });
        }

        // The GESTURE button while it records or plays.
        const float bw = (354.0f - 8.0f) / 3.0f;
        if (v.gestureRecording || (v.gestureHasData && v.gesturePlaying))
            units.push_back ({ 29.0f + 2 * (bw + 4), 113.0f, bw, 22.0f });

        // DELAY TIME: the feedback pulses, the LOOP rings and the lit switches.
        units.push_back ({ 536, 133, 115, 18 });
        if (feedbackLoops (v.fbReal))
            units.push_back ({ 548, 114, 92, 56 });
        if (v.syncOn) units.push_back ({ 408, 162, 119, 18 });
        if (v.ppOn) units.push_back ({ 531, 162, 119, 18 });

        // MIX's running light.
        units.push_back ({ 411, 83, 236, 8 });
        // MODE SELECT: the emblems and the screen's grain.
        units.push_back ({ 404, 198, 250, 154 });
        // SATURATION's scope and DUCKING's history.
        units.push_back ({ 400, 362, 130, 64 });
        units.push_back ({ 530, 364, 126, 58 });
        // PITCH BEND: the screen, the RANGE, RATE and SNAP dials and the MIX bar.
        units.push_back ({ 406, 456, 246, 56 });
        units.push_back ({ 418, 526, 64, 56 });
        units.push_back ({ 497, 522, 64, 64 });
        units.push_back ({ 562, 514, 92, 80 });
        units.push_back ({ 447, 622, 170, 8 });
        // The feedback EQ's screen (spectrum, sweep dot, pulsing nodes and curve).
        units.push_back ({ 42, 438, 330, 162 });
    }

    // The areas of the parts that step now and then: added when their drawn
    // values differ between the two views.
    void addStepped (const DelayView& a, const DelayView& b, const DelayPaintMemory& m, float ps,
                     std::vector<juce::Rectangle<float>>& units)
    {
        for (int z = 0; z < 13; ++z)
            if (zoneTint (a, z) != zoneTint (b, z))
                units.push_back ({ kZones[z][0], kZones[z][1], kZones[z][2], kZones[z][3] });


        const float ups = b.s * ps;
        // The grid phase of the last paint (the views a tick fills carry none).
        const auto ca = cloudSpots (a, ups, m.layerPhase), cb = cloudSpots (b, ups, m.layerPhase);
        const juce::Rectangle<float> column (16, 48, 380, 340);
        for (size_t i = 0; i < 3; ++i)
            if (ca[i] != cb[i])
                for (const auto& c : { ca[i], cb[i] })
                    units.push_back (juce::Rectangle<float> (c.cx - c.r - 4, c.cy - c.r - 4, 2 * c.r + 8, 2 * c.r + 8)
                                         .getIntersection (column));
        if (gridBreath (a) != gridBreath (b))
            units.push_back ({ 20, 130, 372, 254 });

        // The preset bar's and the buttons' flickering texts.
        const float fa = flicker (a), fb = flicker (b);
        if (alphaByte (0.9f * fa) != alphaByte (0.9f * fb))
            units.push_back ({ 30, 55, 352, 16 });
        if (alphaByte (0.95f * fa) != alphaByte (0.95f * fb))
            units.push_back ({ 57, 76, 298, 30 });
        const float bw = (354.0f - 8.0f) / 3.0f;
        for (int k = 0; k < 3; ++k)
        {
            const float lit = b.buttonFlash[(size_t) k] > 0.01f ? 1.0f : 0.85f;
            if (alphaByte (lit * fa) != alphaByte (lit * fb))
                units.push_back ({ 29.0f + (float) k * (bw + 4) + 22, 113.0f, bw - 22, 22.0f });
        }

        // The veil over PITCH BEND while it fades (the next paint moves it on).
        const float light = m.bendPanelLight;
        const float next = light + ((b.pitchBendState != 0 ? 1.0f : 0.0f) - light) * 0.08f;
        auto veil = [] (float l) { return l < 0.985f ? alphaByte ((1 - l) * 0.72f) * 256 + alphaByte ((1 - l) * 0.34f) : -1; };
        if (veil (light) != veil (next))
            units.push_back ({ 404, 432, 250, 254 });
    }
}

std::uint64_t stillKey (const DelayView& v)
{
    KeyMix k;
    k.add (v.width); k.add (v.height);
    for (int i = 0; i < 6; ++i)
    {
        k.add (v.order[(size_t) i]); k.add (v.disabled[(size_t) i]); k.add (v.locked[(size_t) i]);
        k.add (v.tileX[(size_t) i]); k.add (v.tileY[(size_t) i]);
    }
    k.add (v.soloKind); k.add (v.tilesInit);
    for (float f : { v.sat, v.satReal, v.duck, v.duckReal, v.mix, v.mixReal, v.fb, v.fbReal, v.delayMs,
                     v.rangeDisp, v.rateDisp, v.snapDisp, v.pilotDisp, v.mixDisp })
        k.add (f);
    k.add (v.syncOn); k.add (v.ppOn); k.add (v.divIndex); k.add (v.mode); k.add (v.pitchBendState);
    k.add (v.gestureRecording); k.add (v.gestureHasData); k.add (v.gesturePlaying); k.add (v.laneGroupHasData);
    for (bool b : v.laneHasData) k.add (b);
    for (float f : v.buttonFlash) k.add (f);
    k.add (v.hoverTab);
    k.add ((double) v.presetName.hashCode64());
    k.add (v.drawerOpen);
    if (v.eqBands != nullptr)
        for (const auto& b : *v.eqBands)
        {
            k.add (b.freqHz); k.add (b.gainDb); k.add (b.q); k.add (b.type); k.add (b.enabled);
        }
    for (float f : v.eqNodeFreqs) k.add (f);
    k.add (v.eqSelected); k.add (v.eqDragNode); k.add (v.eqHoverNode); k.add (v.eqResetHover); k.add (v.hasSpectrum);
    return k.h;
}

void movingAreas (const DelayView& before, const DelayView& now, const DelayPaintMemory& m, float ps,
                  juce::RectangleList<int>& out)
{
    std::vector<juce::Rectangle<float>> units, pixels;
    addMovingNow (before, units, pixels);
    addMovingNow (now, units, pixels);
    addStepped (before, now, m, ps, units);
    if (speckTick (before) != speckTick (now))
        for (const auto& r : kSpeckPanels)
            units.push_back ({ r[0], r[1], r[2], r[3] });
    // The bloom (in the housing's steps of 1/32) shows in the housing's outer
    // glow only, along the page's edges.
    if (std::round (before.bloom * 32.0f) != std::round (now.bloom * 32.0f))
        for (const auto& r : lm::outerGlowBand ((float) now.width, (float) now.height))
            pixels.push_back (r);

    // Each area grown by two pixels for the soft edges of what it holds.
    const auto frame = unitFrame (now.s);
    const juce::Rectangle<int> page (0, 0, now.width, now.height);
    std::vector<juce::Rectangle<int>> rects;
    for (const auto& r : units)
        rects.push_back (r.transformedBy (frame).expanded (2.0f).getSmallestIntegerContainer().getIntersection (page));
    for (const auto& r : pixels)
        rects.push_back (r.expanded (2.0f).getSmallestIntegerContainer().getIntersection (page));

    // Few large areas paint faster than many small ones (every path the
    // painters fill is cut against each piece of the region): areas that
    // meet or nearly meet are joined while their joint box stays tight.
    auto size = [] (const juce::Rectangle<int>& r) { return (juce::int64) r.getWidth() * r.getHeight(); };
    for (bool joined = true; joined;)
    {
        joined = false;
        for (size_t i = 0; i < rects.size() && ! joined; ++i)
            for (size_t j = i + 1; j < rects.size(); ++j)
            {
                if (! rects[i].expanded (8).intersects (rects[j]))
                    continue;
                const auto both = rects[i].getUnion (rects[j]);
                if (rects[i].contains (rects[j]) || rects[j].contains (rects[i])
                    || 4 * size (both) <= 5 * (size (rects[i]) + size (rects[j]) - size (rects[i].getIntersection (rects[j]))))
                {
                    rects[i] = both;
                    rects.erase (rects.begin() + (std::ptrdiff_t) j);
                    joined = true;
                    break;
                }
            }
    }
    for (const auto& r : rects)
        out.add (r);
}
}
