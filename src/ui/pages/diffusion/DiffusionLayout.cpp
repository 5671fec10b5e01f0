/*
 * Divides a page of W by H units into the rectangles that painting and hit testing share. A header
 * strip lies on top, with two panels in an upper band and two in a lower one; each panel's content
 * is then placed inside its inset frame. Caption widths size the header buttons and indent the
 * rows, so they are measured first or passed in by the caller. The hit zones at the end enlarge a
 * track or row for the pointer without changing what is drawn.
 */
#include "ui/pages/diffusion/DiffusionLayout.h"
#include "ui/pages/diffusion/DiffusionFonts.h"

#include <algorithm>

namespace lm::diffpage
{
namespace
{
    using R = juce::Rectangle<float>;

    // The content of a panel frame less a top strip of `strip`.
    R panelInner (R r, float inset, float strip)
    {
        // Sizes stop at 0 and the strip never exceeds the height left. A frame 100 high with inset
        // 8 and strip 6 leaves 78, starting 14 below its top.
        const float w = std::max (0.0f, r.getWidth() - 2.0f * inset);
        const float h = std::max (0.0f, r.getHeight() - 2.0f * inset);
        const float t = std::min (strip, h);
        return { r.getX() + inset, r.getY() + inset + t, w, h - t };
    }
}

CaptionWidths measureCaptions()
{
    const auto rowFont = uiSemiFont (11.5f);
    const auto buttonFont = uiSemiFont (10.4f);
    CaptionWidths c;
    // The widest of the three labels, so that all rows start at the same x.
    c.rowLabel = std::max ({ textWidth (rowFont, "FIELD"), textWidth (rowFont, "RAIN"), textWidth (rowFont, "LO-FI") });
    c.randomize = textWidth (buttonFont, "RANDOMIZE");
    c.reset = textWidth (buttonFont, "RESET");
    c.gesture = textWidth (buttonFont, "GESTURE");
    return c;
}

DiffPageLayout computeLayout (float W, float H)
{
    // Measures text on each call; callers that already hold the widths can use the other overload.
    return computeLayout (W, H, measureCaptions());
}

DiffPageLayout computeLayout (float W, float H, const CaptionWidths& captions)
{
    DiffPageLayout l;
    // At W = 1000 this gives m = 12, hd = 48 and L = 300; the minimums take over on narrow pages.
    const float m = std::max (8.0f, 0.012f * W);
    const float hd = std::max (22.0f, 0.048f * W);
    const float L = std::max (150.0f, 0.3f * W);
    const float p = 0.8f * m;

    l.header = { m, m, W - 2.0f * m, hd };

    const float yT = 2.0f * m + hd;
    const float A = H - yT - m;
    // Each band gives up half a margin, which makes the gap between them. With W = 1000 and H =
    // 700, A is 616, the bands are 271.2 and 332.8 high, and the lower one ends at 688, which is H
    // - m.
    const float hT = 0.45f * A - 0.5f * m;
    const float hB = 0.55f * A - 0.5f * m;
    const float yB = yT + hT + m;
    const float RW = W - 3.0f * m - L;

    l.fadersPanel = { m, yT, L, hT };
    l.fieldPanel = { 2.0f * m + L, yT, RW, hT };
    l.infinitePanel = { m, yB, L, hB };
    l.modesPanel = { 2.0f * m + L, yB, RW, hB };
    l.fieldView = panelInner (l.fieldPanel, p, 6.0f);

    // Six columns; 18 units above each track for its title and 18 below for its value.
    const auto fi = panelInner (l.fadersPanel, p, 6.0f);
    const float E = fi.getWidth() / 6.0f;
    const float tw = std::max (4.0f, 0.18f * E);
    for (int i = 0; i < 6; ++i)
        l.faderTracks[(size_t) i] = { fi.getX() + E * ((float) i + 0.5f) - tw / 2.0f, fi.getY() + 18.0f,
                                      tw, fi.getHeight() - 36.0f };

    // INFINITE FIELD: overview screen, capture button, three rows.
    const auto ii = panelInner (l.infinitePanel, p, 9.0f);
    const float oh = juce::jlimit (60.0f, 170.0f, 0.4f * ii.getHeight());
    l.overview = { ii.getX(), ii.getY(), ii.getWidth(), oh };
    const float bw = std::min (160.0f, ii.getWidth() - 10.0f);
    l.captureButton = { ii.getX() + (ii.getWidth() - bw) / 2.0f, ii.getY() + oh + 8.0f, bw, 30.0f };
    const float rT = l.captureButton.getY() + 30.0f + 14.0f;
    // Each row is centred in a third of the height left under the capture button. A third of 36
    // gives a row 26 high.
    const float P = ((ii.getY() + ii.getHeight() - 8.0f) - rT) / 3.0f;
    const float rh = juce::jlimit (22.0f, 28.0f, P - 10.0f);
    const float lc = captions.rowLabel + 8.0f;
    for (int k = 0; k < 3; ++k)
        l.infiniteRows[(size_t) k] = { ii.getX() + 4.0f + lc, rT + P * ((float) k + 0.5f) - rh / 2.0f,
                                       ii.getWidth() - 8.0f - lc, rh };

    // Header buttons, right-aligned with 3-unit gaps.
    const float wr = captions.randomize + 18.0f;
    const float ws = captions.reset + 18.0f;
    const float wg = captions.gesture + 18.0f + 14.0f;
    const float bh = hd - 14.0f;
    const float by = m + 4.0f;
    // The 6 is the two gaps between the three buttons, so the last one ends 7 units inside the
    // header's right edge.
    const float rx = W - m - 7.0f - (wr + ws + wg + 6.0f);
    l.randomizeButton = { rx, by, wr, bh };
    l.resetButton = { rx + wr + 3.0f, by, ws, bh };
    l.gestureButton = { l.resetButton.getX() + ws + 3.0f, by, wg, bh };

    // The preset bar keeps 140 units even when that reaches under the buttons.
    const float avail = rx - 28.0f - (m + 7.0f);
    const float pw = avail < 140.0f ? 140.0f : std::min (430.0f, avail);
    l.presetBar = { m + 7.0f, m + 4.0f, pw, bh };

    // REVERB MODES: GRIT bottom-aligned, mode buttons above it.
    const auto mi = panelInner (l.modesPanel, p, 6.0f);
    const float cw = mi.getWidth(), ch = mi.getHeight();
    // Both branches meet at ch = 148, where each gives at most 140, and a lower panel keeps 140.
    // Otherwise the width can be the limit: cw = 305 and ch = 300 give 100 + 70 = 170.
    const float gh = (ch - 78.0f < 70.0f) ? 140.0f : std::min (cw / 3.05f, ch - 78.0f) + 70.0f;
    l.gritArea = { mi.getX(), mi.getY() + ch - gh, cw, gh };
    l.gateMeter = { mi.getX() + 14.0f, l.gritArea.getY() + 13.0f, cw - 28.0f, 50.0f };
    const float mh = std::max (40.0f, l.gritArea.getY() - 10.0f - mi.getY());
    const float mw = (cw - 20.0f) / 3.0f;
    for (int k = 0; k < 3; ++k)
        l.modeButtons[(size_t) k] = { mi.getX() + (float) k * (mw + 10.0f), mi.getY(), mw, mh };
    return l;
}

juce::Rectangle<float> faderHitZone (juce::Rectangle<float> t) noexcept
{
    // Four track widths, centred: a track from x = 100 to 108 answers from 88 to 120. Tracks are
    // at most 0.18 of a column wide here, so zones cover 0.72 of it and neighbours stay apart.
    return { t.getX() - 1.5f * t.getWidth(), t.getY() - 4.0f, 4.0f * t.getWidth(), t.getHeight() + 8.0f };
}

juce::Rectangle<float> rowHitZone (juce::Rectangle<float> r) noexcept
{
    // Grows only up and down, so x still maps to the row's own width.
    return { r.getX(), r.getY() - 2.0f, r.getWidth(), r.getHeight() + 4.0f };
}
}
