/*
 * Draws the animated tiles and the rail rows as functions of a value and the view's phase; no
 * animation state is kept between frames. The panel's timer adds 1/30 to the phase every 33 ms
 * while its window is active, so one unit is about a second, and an inactive window freezes the
 * pictures. Flicker comes from feeding floored multiples of the phase to hash, which holds a
 * pattern for a step and then swaps it. A tile draws in the live pass only, while a row splits its
 * label and its value between the still and live passes. Both write their hit records whatever the
 * pass.
 */
#include "ui/pages/texture/TextureFace.h"
#include "ui/draw/DirectFill.h"
#include "ui/draw/ExactPathFill.h"
#include "ui/draw/HoloStroke.h"
#include "ui/look/Fonts.h"

#include <cmath>
#include <vector>

// The four animated CHARACTER tiles and the labelled rail rows; each writes
// its rail slot and value box for the frame.

namespace lm::tex
{
namespace
{
    juce::Colour alpha (juce::Colour c, float a)
    {
        // The clamp comes before the cast to a byte, so a computed opacity outside 0..1 saturates
        // instead of wrapping; 0.25 gives 64.
        return c.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, a) * 255.0f));
    }

    bool isAutomated (const TextureFaceView& v, const char* id)
    {
        // The index is tested before it becomes a size_t, so an id outside the table (-1) counts
        // as not automated.
        const int i = valueIndexOf (id);
        return i >= 0 && v.automated[(size_t) i];
    }

    void swellPicture (juce::Graphics& g, float P, float y, float v, float ph, juce::Colour C)
    {
        // The share of the width over which the bars rise to full height: 0.06 at v = 0, 0.92 at v
        // = 1. The lower bound keeps the division by w0 below defined.
        const float w0 = juce::jmax (0.001f, 0.06f + 0.86f * v);
        RectFill fill (g);
        for (int i = 0; i < 63; ++i)
        {
            const float u = (float) i / 63.0f, fi = (float) i;
            const float ramp = std::pow (juce::jmin (u / w0, 1.0f), 1.6f);
            // h1 takes the stepped phase and changes 14 times per unit of it, so the bright cores
            // flicker; h2 takes the bar's index alone, so a bar keeps its own place in the uneven
            // outline.
            const float h1 = hash (3.1f * fi + std::floor (14.0f * ph)), h2 = hash (7.7f * fi);
            const float wave = 0.5f + 0.5f * std::sin (47.0f * u + 9.0f * ph);
            const float A = juce::jmax (0.5f, (0.55f + 0.45f * wave) * (0.25f + 0.75f * std::pow (h2, 0.6f)) * ramp * 24.0f);
            const float B = A * (0.35f + 0.3f * h1);
            const float xi = P + 95.0f * u;
            g.setColour (alpha (C, 0.3f));
            fill (xi, y + 49.0f - A, 1.0f, 2.0f * A);
            g.setColour (alpha (C, 0.95f));
            fill (xi, y + 49.0f - B, 1.0f, 2.0f * B);
        }
    }

    void crunchPicture (const FacePainter& p, std::vector<juce::Point<float>>& pts, float x, float y, float v, juce::Colour C)
    {
        auto& g = p.g;
        const float ph = p.view.phase, P = x + 10.0f, r = 311.0f + 7.0f;
        const auto Cc = C.interpolatedWith (juce::Colour (0xffffe6f4), 0.55f * v);
        juce::Graphics::ScopedSaveState state (g);
        const float k = std::floor (28.0f * ph);
        // The shake grows with the square of v: nothing at 0, at most about 1 unit sideways and
        // 0.6 up or down at 1. The saved state above ends it with this picture, so the value bar
        // and outline drawn later stay put.
        g.addTransform (juce::AffineTransform::translation ((hash (k) - 0.5f) * 2.0f * v * v, (hash (k + 7.0f) - 0.5f) * 1.2f * v * v));
        if (v > 0.65f && hash (std::floor (9.0f * ph)) > 0.8f)
        {
            g.setColour (alpha (juce::Colours::white, 0.05f * v));
            g.fillRect (x + 4.0f, y + 18.0f, 107.0f, 62.0f);
        }
        // The drive runs from 1 (a rounded wave) to 10 (almost square). Dividing by tanh (d) puts
        // the peak at 1 for every drive, so the curve keeps its 21 units of height and only its
        // shape changes.
        const float d = 1.0f + 9.0f * v, norm = std::tanh (d);
        auto S = [&] (float u) { return std::tanh (d * std::sin (2.2f * (6.283f * u + ph))) / norm; };
        pts.clear();
        juce::Path area;
        // The path starts and ends on the centre line, so the fill lies between the curve and that
        // line, both above and below it.
        area.startNewSubPath (P, y + 49.0f);
        for (int i = 0; i <= 48; ++i)
        {
            const float u = (float) i / 48.0f;
            pts.push_back ({ P + 95.0f * u, y + 49.0f - 21.0f * S (u) });
            area.lineTo (pts.back());
        }
        area.lineTo (P + 95.0f, y + 49.0f);
        area.closeSubPath();
        g.setColour (alpha (Cc, 0.1f + 0.3f * v));
        fillPathExact (g, area);
        reachStroke (g, pts, p.view.t, Cc, (float) 0xfa / 255.0f, 1.5f, r, 0.0f, 0.93f, 1.1f);
        // Truncated to a whole count: 22 at v = 1, 8 at v = 0.5, none below about 0.11.
        const int sparks = (int) (22.0f * std::pow (v, 1.4f));
        RectFill fill (g);
        for (int j = 0; j < sparks; ++j)
        {
            const float fj = (float) j, u = hash (7.7f * fj + std::floor (7.0f * ph)), s = S (u);
            // Only points near a flat top or bottom of the wave throw a spark. Those parts widen
            // with the drive, so more of the candidates survive as v rises.
            if (std::abs (s) < 0.9f)
                continue;
            const float L = 1.0f + 6.0f * v * hash (3.3f * fj + ph);
            g.setColour (j % 3 == 0 ? alpha (texcolours::cream, 0.5f + 0.4f * hash (fj)) : alpha (Cc, 0.5f + 0.5f * hash (ph + fj)));
            // Up is the smaller y, so the sign sends a spark away from the centre line on either
            // half of the wave.
            fill (P + 95.0f * u + 5.0f * (hash (13.0f * fj) - 0.5f), y + 49.0f - 21.0f * s + (s > 0.0f ? -L : L), 1.4f, 1.4f);
        }
    }

    void darknessPicture (const FacePainter& p, std::vector<juce::Point<float>>& pts, float x, float y, float v, juce::Colour C)
    {
        auto& g = p.g;
        const float P = x + 10.0f, r = 311.0f + 14.0f;
        // dk is the detail left, 1 down to 0 as v rises; c is the brightness, which falls only to
        // 0.38, so the curve stays visible at full value.
        const float dk = 1.0f - v, c = 1.0f - 0.62f * std::pow (v, 1.6f);
        const float ph = (0.5f + 1.5f * dk) * p.view.phase;
        const float a = 1.6f * ph, b = 2.9f * ph, e = 4.2f * ph, f = std::floor (9.0f * ph);
        auto S = [&] (float u)
        {
            const float w = 6.283f * u;
            // The finer a sine, the higher the power of dk that weighs it, and the stepped noise
            // has the highest. At v = 0.5 the weights are 0.5, 0.14, about 0.04 and about 0.07; at
            // v = 1 only the slow first sine remains.
            return 0.5f * std::sin (1.1f * w + a) + 0.28f * dk * std::sin (3.3f * w + b) + 0.17f * dk * dk * std::sin (7.1f * w + e)
                   + 0.55f * dk * dk * dk * (hash (7.7f * std::floor (54.0f * u) + f) - 0.5f);
        };
        pts.clear();
        juce::Path area;
        area.startNewSubPath (P, y + 74.0f);
        for (int i = 0; i <= 72; ++i)
        {
            const float u = (float) i / 72.0f;
            pts.push_back ({ P + 95.0f * u, y + 41.0f - 15.0f * S (u) });
            area.lineTo (pts.back());
        }
        area.lineTo (P + 95.0f, y + 74.0f);
        area.closeSubPath();
        g.setGradientFill (juce::ColourGradient (alpha (C, 0.08f + 0.34f * c), P, y + 24.0f, alpha (C, 0.05f), P, y + 74.0f, false));
        // The ordinary fill is the fallback when the direct one reports false; it uses the
        // gradient set just above, so that call has to stay first.
        if (! DirectFill (g).fillLinearPath (area))
            g.fillPath (area);
        reachStroke (g, pts, p.view.t, C, juce::jlimit (0.0f, 1.0f, 0.35f + 0.63f * c), 1.3f, r + 2.0f, 0.0f, 0.93f, 1.1f);
        const int motes = (int) (14.0f * dk);
        RectFill fill (g);
        for (int j = 0; j < motes; ++j)
        {
            const float fj = (float) j, m = hash (5.1f * fj + std::floor (8.0f * ph));
            // m is drawn anew at each step of the phase, so a mote drops out for some steps and
            // returns, which makes it twinkle.
            if (m < 0.35f)
                continue;
            const float u = hash (11.3f * fj + std::floor (2.0f * ph));
            g.setColour (alpha (texcolours::cream, (0.25f + 0.6f * m) * dk));
            fill (P + 95.0f * u, y + 41.0f - 15.0f * S (u) - 2.0f - 4.0f * hash (3.7f * fj), 1.4f, 1.4f);
        }
    }

    void warpPicture (const FacePainter& p, std::vector<juce::Point<float>>& pts, float x, float y, float v, juce::Colour C)
    {
        auto& g = p.g;
        const float ph = p.view.phase, P = x + 10.0f, r = 311.0f + 21.0f;
        const float amp = 50.0f * (0.05f + 0.33f * v), gg = juce::jmin (1.0f, 2.2f * v);
        // Both are negative at low values and switch their parts on by sign: the ghost curves
        // above v = 0.12, the rungs above v = 0.3.
        const float gs = 1.7f * (v - 0.12f), rs = 2.2f * (v - 0.3f), y0 = y + 49.0f;
        auto Y = [&] (int k, float u, float extra)
        {
            const float fk = (float) k;
            return y0 + 15.0f * (fk - 1.0f) * gg
                   + amp * std::sin (3.1f * u + 0.6f + fk) * std::sin (6.283f * 1.35f * u + 1.9f * ph + 0.9f * fk + extra);
        };
        if (rs > 0.0f)
        {
            g.setColour (alpha (C, 0.22f * rs));
            for (int j = 0; j <= 12; ++j)
            {
                const float u = (float) j / 12.0f;
                juce::Path line;
                line.addLineSegment ({ P + 95.0f * u, Y (0, u, 0.0f), P + 95.0f * u, Y (2, u, 0.0f) }, 1.0f);
                fillPathExact (g, line);
            }
        }
        for (int k = 0; k < 3; ++k)
        {
            // The outer lines fade in with their spread, so at v = 0 only the middle one is drawn.
            const float ak = k == 1 ? 1.0f : gg;
            if (ak < 0.03f)
                continue;
            if (gs > 0.0f && ak > 0.2f)
            {
                juce::Path ghost;
                const float extra = 2.6f + 1.5f * std::sin (0.5f * ph);
                for (int i = 0; i <= 40; ++i)
                {
                    const float u = (float) i / 40.0f;
                    const juce::Point<float> q (P + 95.0f * u, Y (k, u, extra));
                    i == 0 ? ghost.startNewSubPath (q) : ghost.lineTo (q);
                }
                g.setColour (alpha (C, 0.3f * gs * ak));
                strokePathExact (g, ghost, juce::PathStrokeType (1.0f));
            }
            pts.clear();
            for (int i = 0; i <= 40; ++i)
            {
                const float u = (float) i / 40.0f;
                pts.push_back ({ P + 95.0f * u, Y (k, u, 0.0f) });
            }
            reachStroke (g, pts, p.view.t, C, juce::jlimit (0.0f, 1.0f, 0.95f * ak), 1.3f, r + 4.0f * (float) k, 0.0f, 0.93f, 1.1f);
        }
        const int sparkles = (int) (10.0f * v);
        RectFill fill (g);
        for (int j = 0; j < sparkles; ++j)
        {
            const float fj = (float) j, q = std::floor (3.0f * ph);
            const float u = hash (11.0f * fj + q);
            g.setColour (alpha (texcolours::cream, 0.25f + 0.45f * hash (q + fj)));
            fill (P + 95.0f * u, y0 + 40.0f * (hash (5.0f * fj) - 0.5f), 1.3f, 1.3f);
        }
    }
}

// The stage, 0 to 3, picks the colour, the picture and the record slot, and is used as an index
// unchecked. The value is in 0..100.
void drawStageTile (const FacePainter& p, TextureHitRecords& rec, int stage, int xi, int yi, const juce::String& label,
                    const char* paramId, float value, const juce::String& valueText)
{
    auto& g = p.g;
    const float x = (float) xi, y = (float) yi;
    const auto C = texcolours::stages[(size_t) stage];
    const float v = juce::jlimit (0.0f, 1.0f, value / 100.0f);
    const float q = 311.0f + 20.0f * (float) stage, t = p.view.t;
    // The tile is live as a whole: its label's size follows its value.
    rec.rails[(size_t) stage] = { tileRail (xi, yi), paramId };
    // Written before the early return, so a tile outside the repainted area, or a pass that isn't
    // live, still leaves its geometry for the pointer handling.
    rec.valueBoxes[(size_t) stage] = { tileBox (xi, yi), paramId, texKindPercent };
    const juce::Rectangle<int> tile { xi - 2, yi - 2, 119, 92 };
    if (! p.live() || ! p.visible (tile))
        return;
    // All of the tile's ink (its pictures' fills and lines too) lies within it.
    const ReachClip clip (g, tile.expanded (kGlowReach));

    reachLine (g, x, y, x + 115.0f, y, t, C, 0.55f, 1.0f, q, 0.0f, 7, 1.0f, 1.2f);
    reachLine (g, x, y + 88.0f, x + 115.0f, y + 88.0f, t, C, 0.55f, 1.0f, q + 1.0f, 0.0f, 7, 1.0f, 1.2f);
    reachLine (g, x, y, x, y + 88.0f, t, C, 0.55f, 1.0f, q + 2.0f, 0.0f, 4, 1.0f, 1.2f);
    reachLine (g, x + 115.0f, y, x + 115.0f, y + 88.0f, t, C, 0.55f, 1.0f, q + 3.0f, 0.0f, 4, 1.0f, 1.2f);

    // The largest nominal size at which label and value fit side by side.
    float n = 8.5f;
    // Tried from the largest down, and the first that fits wins; if even 9 is too wide, the 8.5
    // set above is used unmeasured. The 93 units leave a gap of 10 in the 103 between the text
    // insets.
    for (float candidate : { 11.0f, 10.5f, 10.0f, 9.5f, 9.0f })
    {
        const auto f = texFont (candidate * 1.17f / 1.107f, true);
        if (f.getStringWidthFloat (label) + f.getStringWidthFloat (valueText) <= 93.0f)
        {
            n = candidate;
            break;
        }
    }
    const auto font = texFont (n * 1.17f / 1.107f, true);
    // The box's height follows the size but its bottom stays at y + 14, so label and value keep
    // their line when the size changes.
    p.text (label, font, C.withAlpha ((juce::uint8) 0xf2), { x + 6.0f, y + 14.0f - 1.5f * n, 460.0f, 1.5f * n },
            juce::Justification::bottomLeft);
    p.text (valueText, font, C.withAlpha ((juce::uint8) 0xf2), { x + 109.0f - 460.0f, y + 14.0f - 1.5f * n, 460.0f, 1.5f * n },
            juce::Justification::bottomRight);

    std::vector<juce::Point<float>> pts;
    // The longest curve has 73 points, so the buffer doesn't grow while a picture is drawn.
    pts.reserve (80);
    switch (stage)
    {
        case 0: swellPicture (g, x + 10.0f, y, v, p.view.phase, C); break;
        case 1: crunchPicture (p, pts, x, y, v, C); break;
        case 2: darknessPicture (p, pts, x, y, v, C); break;
        default: warpPicture (p, pts, x, y, v, C); break;
    }

    g.setColour (alpha (C, 0.25f));
    g.fillRect (x + 6.0f, y + 82.0f, 103.0f, 2.0f);
    g.setColour (alpha (C, 0.95f));
    g.fillRect (x + 6.0f, y + 82.0f, 103.0f * v, 2.0f);

    if (isAutomated (p.view, paramId))
    {
        const float pulse = 0.5f + 0.5f * std::sin (2.2f * p.view.phase);
        g.setColour (alpha (juce::Colours::white, 0.7f + 0.28f * pulse));
        g.drawRoundedRectangle (x - 2.0f, y - 2.0f, 119.0f, 92.0f, 4.0f, 1.0f);
    }
}

void drawRailRow (const FacePainter& p, TextureHitRecords& rec, float x, float y, float w, const juce::String& label,
                  const juce::String& valueText, float value, int index, const char* paramId, bool hasBox,
                  juce::Colour textColour, juce::Colour barColour)
{
    const auto font = texFont (13.0f / 1.23f, true);
    // The still pass is kept as an image and made again only when the size or grid phase changes,
    // so a label or text colour that varied with the value would show stale here.
    if (p.still())
        p.text (label, font, textColour.withAlpha ((juce::uint8) 0xf2), { x, y - 6.0f, 460.0f, 15.0f }, juce::Justification::bottomLeft);
    const bool shown = p.live() && p.visible (juce::Rectangle<float> (x - 3.0f, y - 6.0f, w + 6.0f, 40.0f).getSmallestIntegerContainer());
    if (shown)
    {
        p.text (valueText, font, textColour, { x + w - 460.0f, y - 6.0f, 460.0f, 15.0f }, juce::Justification::bottomRight);
        p.segmentMeter (x, y + 14.0f, w, value, barColour);
    }

    const int xi = (int) x, yi = (int) y, wi = (int) w;
    rec.rails[(size_t) index] = { rowRail (xi, yi, wi), paramId };
    // A row without a box records an empty rectangle, which contains no point, so it can't be hit
    // even though the slot carries an id.
    rec.valueBoxes[(size_t) index] = { hasBox ? rowBox (xi, yi, wi) : juce::Rectangle<int>(), paramId,
                                       index == kPitchSlot ? texKindSemitones : texKindPercent };

    // Tied to the live pass through shown: drawn into the still image, the outline would stop
    // pulsing and stay after the automation ended.
    if (shown && isAutomated (p.view, paramId))
    {
        const ReachClip clip (p.g, juce::Rectangle<float> (x - 3.0f, y - 2.0f, w + 6.0f, 36.0f)
                                       .getSmallestIntegerContainer().expanded (kGlowReach));
        const float pulse = 0.5f + 0.5f * std::sin (2.2f * p.view.phase);
        p.g.setColour (alpha (juce::Colours::white, 0.7f + 0.28f * pulse));
        p.g.drawRoundedRectangle (x - 3.0f, y - 2.0f, w + 6.0f, 36.0f, 4.0f, 1.0f);
    }
}
}
