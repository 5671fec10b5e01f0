/*
 * Paints one box of the face afresh on each call: positions, angles and brightness come from the
 * painter's phase and control values, and nothing is carried from one frame to the next. A still
 * part draws fixed text and leaders, then a live part draws what moves, back to front, so later
 * shapes cover earlier ones. One point vector serves the traces, reels and tapes in turn and has
 * to be cleared before each new shape.
 */
#include "ui/pages/texture/TextureFace.h"
#include "ui/draw/HoloStroke.h"
#include "ui/draw/SmallPathFill.h"
#include "ui/look/Fonts.h"

#include <cmath>
#include <vector>

// The TRANSPORT box of the face: reels, tape and ghost tape, head stack,
// faint tape traces with particles, dust, value labels and the grab highlight.

namespace lm::tex
{
namespace
{
    constexpr float kReelY = 290.0f;

    // The 50 points step by 0.13 rad, so the last one lies at 6.37 rad, a little past the full
    // turn of 6.283: the ends overlap and the open stroke leaves no gap. `pts` is the caller's
    // scratch vector and loses its old content.
    void reelCircle (const FacePainter& p, std::vector<juce::Point<float>>& pts, float cx, float r, float alpha,
                     juce::Colour c, float thickness, float seed)
    {
        pts.clear();
        for (int k = 0; k < 50; ++k)
        {
            const float a = 0.13f * (float) k;
            pts.push_back ({ cx + r * std::cos (a), kReelY + r * std::sin (a) });
        }
        reachStroke (p.g, pts, p.view.t, c, juce::jlimit (0.0f, 1.0f, alpha), thickness, seed, 0.0f, 0.93f, 1.3f);
    }

    // Appends without clearing, so calls in a row make one polyline. The spacing stays below 8 px:
    // a 60 px segment gives n = 7 and nine points 7.5 px apart. With n + 1 as divisor a
    // zero-length segment cannot divide by zero.
    void addSegmentPoints (std::vector<juce::Point<float>>& pts, float x1, float y1, float x2, float y2, float offset)
    {
        const int n = (int) (std::hypot (x2 - x1, y2 - y1) / 8.0f);
        for (int m = 0; m <= n + 1; ++m)
        {
            const float f = (float) m / (float) (n + 1);
            pts.push_back ({ x1 + f * (x2 - x1), y1 + f * (y2 - y1) + offset });
        }
    }

    void automationDot (const FacePainter& p, Value which, float x, float y)
    {
        if (! p.view.automated[(size_t) which])
            return;
        const ReachClip clip (p.g, juce::Rectangle<float> (x - 4.0f, y - 4.0f, 8.0f, 8.0f)
                                       .getSmallestIntegerContainer().expanded (kGlowReach));
        // The pulse runs from 0 to 1, which takes the 8 px halo from 0 to 0.3 alpha and the 4 px
        // core from 0.75 to 1, so the dot never vanishes.
        const float pulse = 0.5f + 0.5f * std::sin (2.2f * p.view.phase);
        p.g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.3f * pulse)));
        p.g.fillEllipse (x - 4.0f, y - 4.0f, 8.0f, 8.0f);
        p.g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.75f + 0.25f * pulse)));
        p.g.fillEllipse (x - 2.0f, y - 2.0f, 4.0f, 4.0f);
    }

    void dashedLeader (juce::Graphics& g, float x1, float y1, float x2, float y2, juce::Colour c)
    {
        juce::Path line, dashed;
        line.startNewSubPath (x1, y1);
        line.lineTo (x2, y2);
        const float dashes[] = { 3.0f, 4.0f };
        juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, line, dashes, 2);
        g.setColour (c.withAlpha ((juce::uint8) 0x99));
        fillPathSmall (g, dashed);
    }
}

void paintTransport (const FacePainter& p)
{
    auto& g = p.g;
    const auto& v = p.view;
    const float P = v.phase, t = v.t;
    const auto pink = texcolours::accent;
    const auto magenta = texcolours::magenta;
    const auto violet = texcolours::violet;

    const float rateN = juce::jlimit (0.0f, 1.0f, v.values[rate] / 100.0f);
    const float driftN = juce::jlimit (0.0f, 1.0f, v.values[drift] / 100.0f);
    // The floor of 0.02 Hz keeps the head lamp swinging at the lowest rates, one cycle in 50 units
    // of phase.
    const float lfo = std::sin (juce::MathConstants<float>::twoPi * juce::jmax (rateHz (v.values[rate]), 0.02f) * P);
    // Rate 50 gives rateN = 0.5 and 1.25 rad per unit of phase, against about 1.81 for the right
    // reel. The 0.25 keeps both reels turning at rate zero.
    const float angleL = (0.25f + 2.0f * rateN) * P;
    const float angleR = 1.45f * angleL;
    const float tapeY = 218.0f + 0.7f * std::sin (11.0f * P);
    // The swing of 1.5 is smaller than the base of 2.5, so the ghost stays below the tape: 1 to 4
    // px at no drift, 7 to 10 px at full drift.
    const float ghostOffset = 2.5f + 6.0f * driftN + 1.5f * std::sin (juce::MathConstants<float>::twoPi * 0.18f * P);
    const float amp0 = 2.5f + 6.0f * driftN;
    const float wavePhase = (0.25f + 1.35f * rateN) * P;
    // Splits the range in thirds: 33% gives 0, 34% gives 1, 67% gives 2, and 100% gives 3, which
    // the head loop folds into the last head.
    const int headIndex = (int) std::floor (juce::jlimit (0.0f, 1.0f, v.values[manual] / 100.0f) * 3.0f);

    const bool still = p.still(), live = p.live();
    const auto bottomLeft = juce::Justification::bottomLeft;
    if (still)
    {
        p.text ("TRANSPORT", texFont (13.0f / 1.23f, true), juce::Colour (0xe6ffb9e2), { 30.0f, 143.0f, 460.0f, 15.0f }, bottomLeft);
        p.text ("GRAB // REELS - HEAD", texFont (11.7f / 1.23f, false), juce::Colour (0xd98e4480), { -136.0f, 392.5f, 460.0f, 13.5f },
                juce::Justification::bottomRight);
        const juce::Colour leaderColour = magenta;
        // The leaders stand at the reel centres (99, 255) and the middle head's left edge (177).
        // Their far ends meet the value labels drawn in the live part, so moving a label means
        // moving its leader here.
        dashedLeader (g, 99.0f, 344.0f, 99.0f, 380.0f, leaderColour);
        dashedLeader (g, 255.0f, 344.0f, 255.0f, 364.0f, leaderColour);
        dashedLeader (g, 177.0f, 194.0f, 177.0f, 158.0f, leaderColour);
    }
    if (! live || ! p.visible (kMovingBoxes[2]))
        return;
    // Everything live of the box lies within it.
    const ReachClip clip (g, kMovingBoxes[2].expanded (kGlowReach));

    // Frame and titles.
    reachLine (g, 22.0f, 142.0f, 332.0f, 142.0f, t, violet, 0.5f, 1.0f, 61.0f, 0.0f, 7, 1.0f, 1.2f);
    reachLine (g, 22.0f, 412.0f, 332.0f, 412.0f, t, violet, 0.5f, 1.0f, 62.0f, 0.0f, 7, 1.0f, 1.2f);
    reachLine (g, 22.0f, 142.0f, 22.0f, 412.0f, t, violet, 0.5f, 1.0f, 63.0f, 0.0f, 4, 1.0f, 1.2f);
    reachLine (g, 332.0f, 142.0f, 332.0f, 412.0f, t, violet, 0.5f, 1.0f, 64.0f, 0.0f, 4, 1.0f, 1.2f);

    p.text ("// LIVE", texFont (13.0f / 1.23f, false), magenta.withAlpha ((juce::uint8) (std::sin (3.0f * P) > 0.0f ? 0xd9 : 0x80)),
            { 104.0f, 143.0f, 460.0f, 15.0f }, bottomLeft);

    std::vector<juce::Point<float>> pts;
    pts.reserve (64);

    // Tape traces and particles, clipped to the box's inside.
    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip ends at x 330 and y 408, inside the frame lines at 332 and 412, so waves and
        // particles cannot paint over the frame. `state` restores the old clip before the reels
        // are drawn.
        g.reduceClipRegion (24, 146, 306, 262);
        for (int i = 0; i < 7; ++i)
        {
            pts.clear();
            const float yb = 162.0f + 36.0f * (float) i, A = amp0 + 1.2f * (float) (i % 3), phi = 1.7f * (float) i;
            for (int j = 0; j <= 44; ++j)
            {
                const float u = (float) j / 44.0f, a = 6.283f * u;
                // Two sines run against each other: wavePhase enters the longer wave with a minus
                // sign and at 0.6 of the rate, so the trace changes shape instead of just sliding.
                pts.push_back ({ 22.0f + 310.0f * u,
                                 yb + A * std::sin (1.25f * a + wavePhase + phi) + 0.45f * A * std::sin (0.45f * a - 0.6f * wavePhase + phi) });
            }
            reachStroke (g, pts, t, magenta, juce::jlimit (0.0f, 1.0f, 0.075f + 0.035f * hash (3.3f * (float) i)), 1.0f,
                         200.0f + 5.0f * (float) i, 0.0f, 0.93f, 1.0f);
        }
        static constexpr float offsets[] = { 0.0f, 0.623046875f, 0.1953125f, 0.7109375f, 0.51171875f };
        RectFill fill (g);
        for (int k = 0; k < 5; ++k)
        {
            // Only the fraction of q is used, so a particle passing the right edge starts again at
            // the left: q = 2.25 gives u = 0.25 and x = 99.5. Its height follows just the first
            // sine of trace k, near the trace but not exactly on it.
            const float q = 0.1f * wavePhase + offsets[k];
            const float u = q - std::floor (q);
            g.setColour (magenta.withAlpha (juce::jlimit (0.0f, 1.0f, 0.16f + 0.14f * hash (std::floor (2.0f * P) + (float) k))));
            fill (22.0f + 310.0f * u, 162.0f + 36.0f * (float) k + amp0 * std::sin (6.283f * 1.25f * u + wavePhase + 1.7f * (float) k),
                        2.0f, 1.4f);
        }
    }

    // Reels.
    static constexpr float spokes[] = { 0.0f, 1.047f, 2.094f, 3.141f, 4.188f, 5.235f };
    for (int i = 0; i < 2; ++i)
    {
        const float cx = i == 0 ? 99.0f : 255.0f, angle = i == 0 ? angleL : angleR, fi = (float) i;
        reelCircle (p, pts, cx, 50.0f, 0.9f, pink, 1.2f, 31.0f + 7.0f * fi);
        reelCircle (p, pts, cx, 31.0f, 0.55f, magenta, 1.0f, 33.0f + 7.0f * fi);
        reelCircle (p, pts, cx, 15.0f, 0.65f, magenta, 1.0f, 35.0f + 7.0f * fi);
        for (int s = 0; s < 6; ++s)
        {
            const float th = angle + spokes[s];
            reachLine (g, cx + 15.0f * std::cos (th), kReelY + 15.0f * std::sin (th), cx + 31.0f * std::cos (th),
                       kReelY + 31.0f * std::sin (th), t, magenta, 0.6f, 1.0f, 41.0f + 11.0f * fi + (float) s, 0.0f, 4, 0.93f, 1.3f);
        }
        g.setColour (texcolours::cream.withAlpha (juce::jlimit (0.0f, 1.0f, 0.75f + 0.2f * std::sin (1.4f * P + cx))));
        g.fillRect (cx - 1.5f, 288.5f, 3.0f, 3.0f);
    }

    // Tape and its ghost.
    for (int pass = 0; pass < 2; ++pass)
    {
        const float offset = pass == 0 ? 0.0f : ghostOffset;
        pts.clear();
        // The path leaves the left reel's top (290 - 50 = 240), runs level under the heads at
        // tapeY and ends on the right reel's top, so a new reel radius needs new ends here. The
        // second pass draws the same path lower.
        addSegmentPoints (pts, 99.0f, 240.0f, 147.0f, tapeY, offset);
        addSegmentPoints (pts, 147.0f, tapeY, 207.0f, tapeY, offset);
        addSegmentPoints (pts, 207.0f, tapeY, 255.0f, 240.0f, offset);
        if (pass == 0)
            reachStroke (g, pts, t, pink, 0.95f, 1.3f, 71.0f, 0.0f, 0.93f, 1.2f);
        else
            reachStroke (g, pts, t, magenta, 0.5f, 1.0f, 73.0f, 0.0f, 0.93f, 1.2f);
    }

    // Head stack.
    for (int k = 0; k < 3; ++k)
    {
        const float x0 = 159.0f + 18.0f * (float) k, fk = (float) k;
        reachLine (g, x0, 196.0f, x0 + 10.0f, 196.0f, t, pink, 0.8f, 1.0f, 81.0f + fk, 0.0f, 7, 1.0f, 1.2f);
        reachLine (g, x0, 210.0f, x0 + 10.0f, 210.0f, t, pink, 0.8f, 1.0f, 82.0f + fk, 0.0f, 7, 1.0f, 1.2f);
        reachLine (g, x0, 196.0f, x0, 210.0f, t, pink, 0.8f, 1.0f, 83.0f + fk, 0.0f, 4, 1.0f, 1.2f);
        reachLine (g, x0 + 10.0f, 196.0f, x0 + 10.0f, 210.0f, t, pink, 0.8f, 1.0f, 84.0f + fk, 0.0f, 4, 1.0f, 1.2f);
        // The last head also takes index 3, which manual at 100% gives; a plain equality would
        // leave all three dark there. The lit lamp swings between 0.45 and 0.95 alpha with the
        // lfo.
        const bool lit = k == 2 ? headIndex >= 2 : headIndex == k;
        g.setColour (lit ? texcolours::cream.withAlpha (0.45f + 0.25f * (lfo + 1.0f)) : magenta.withAlpha (0.4f));
        g.fillRect (x0 + 3.0f, 199.0f, 4.0f, 8.0f);
    }

    automationDot (p, rate, 37.0f, 290.0f);
    automationDot (p, drift, 317.0f, 290.0f);
    automationDot (p, manual, 149.0f, 203.0f);

    // Dust.
    RectFill fill (g);
    for (int k = 0; k < 16; ++k)
    {
        const float fk = (float) k;
        // Each speck gets its speed and start from hash, and the fraction of q wraps it: q = 1.5
        // puts it at y 284, and passing 398 sends it back to 170.
        const float q = 0.03f * P * (0.5f + hash (fk)) + hash (7.3f * fk);
        g.setColour (magenta.withAlpha (juce::jlimit (0.0f, 1.0f, 0.12f + 0.30f * hash (3.1f * fk + std::floor (2.0f * P)))));
        fill (34.0f + 286.0f * hash (13.7f * fk), 170.0f + 228.0f * (q - std::floor (q)), 1.6f, 1.6f);
    }

    // Value labels with their leaders.
    const auto labelFont = texFont (16.9f / 1.23f, true);
    const juce::Colour labelColour (0xf2f072d2);
    p.text ("RATE  " + rateText (v.values[rate]), labelFont, labelColour, { 65.0f, 374.5f, 460.0f, 19.5f }, bottomLeft);
    p.text ("DRIFT  " + pctText (v.values[drift]) + "%", labelFont, labelColour, { 223.0f, 358.5f, 460.0f, 19.5f }, bottomLeft);
    p.text ("MANUAL  " + pctText (v.values[manual]) + "%", labelFont, labelColour, { 183.0f, 142.5f, 460.0f, 19.5f }, bottomLeft);

    // Grab highlight: the grabbed element, else the hovered one.
    const int shown = v.activeTransport >= 0 ? v.activeTransport : v.hoverTransport;
    // A negative index means that nothing is grabbed or hovered. Any index other than the heads or
    // the left reel is drawn as the right reel.
    if (shown >= 0)
    {
        juce::Path outline, dashed;
        if (shown == transportHeads)
            outline.addRectangle (153.0f, 190.0f, 56.0f, 26.0f);
        else
        {
            const float rr = 58.0f + 1.2f * std::sin (4.0f * P), cx = shown == transportLeftReel ? 99.0f : 255.0f;
            outline.addEllipse (cx - rr, kReelY - rr, 2.0f * rr, 2.0f * rr);
        }
        const ReachClip highlightClip (g, outline.getBounds().getSmallestIntegerContainer().expanded (kGlowReach));
        const float dashes[] = { 3.0f, 3.0f };
        juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
            .createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (v.activeTransport >= 0 ? 0xe6 : 0x8c)));
        fillPathSmall (g, dashed);
    }
}
}
