/*
 * Paints the motion row, the vowel pad and the scale-notes keyboard, and offers the motion shapes'
 * paths and glyphs as free functions. Each paint method reads the panel's size, parameters and
 * animation phase afresh, and paints back to front, so the order of its blocks decides what covers
 * what. paintMotionRow also stores the rectangles of its segments and knobs, because their places
 * depend on measured text. The pad takes its points and handles from padToScreen and
 * motionHandles, so the picture follows the same geometry as the hit tests. Positions count from
 * the bottom edge, which keeps this half in place as the page grows.
 */
#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/harmonic/HarmonicDrawMath.h"

#include "ui/draw/CachedText.h"

#include <cmath>
#include <cstdint>

// The lower half of the page: the motion row with its shape glyphs and mini
// knobs, the vowel pad with its motion path, handles and trail, and the
// scale-notes keyboard.

namespace lm
{
using namespace harm;

namespace
{


// Spreads five colours evenly over 0 to 1 and blends between the two nearest. For x 0.3, 4x is
// 1.2, so the result lies a fifth of the way from colour 1 to colour 2.
juce::Colour harmVowelColourAt (float x)
{
    x = clamp01 (x);
    const int i = juce::jmin ((int) std::floor (4.0f * x), 4);
    // At x 1 the index is 4 and the partner is also 4, so the last colour blends with itself and
    // the table isn't read past its end.
    return juce::Colour (vowelCols[(size_t) i]).interpolatedWith (juce::Colour (vowelCols[(size_t) (juce::jmin (i, 3) + 1)]), 4.0f * x - (float) i);
}
}

// The unit path of a motion shape, centred on 0 with half extent 1.
juce::Path lmMotionPath (int shape)
{
    juce::Path p;
    // Shape 0 and below give a small filled dot of radius 0.22 instead of a path of full extent.
    if (shape <= 0)
    {
        p.addEllipse (-0.22f, -0.22f, 0.44f, 0.44f);
        return p;
    }
    shape = juce::jmin (shape, 4);
    // Shape 4 runs for six turns, with 70 points to each; the others need one turn of 128. Its
    // frequencies aren't whole numbers, so the curve doesn't meet its own start, while the others
    // return to it because k runs up to N itself.
    const int N = shape == 4 ? 420 : 128;
    const float turns = shape == 4 ? 6.0f : 1.0f;
    for (int k = 0; k <= N; ++k)
    {
        const float u = juce::MathConstants<float>::twoPi * turns * (float) k / (float) N;
        juce::Point<float> pt;
        // Shape 1 is a circle, 2 a flat line run there and back, and 3 a figure of eight, as its
        // vertical part swings twice a turn. In the last one the weights 0.6 and 0.4 add up to 1,
        // which keeps the wandering curve inside the unit square.
        switch (shape)
        {
            case 1: pt = { std::cos (u), std::sin (u) }; break;
            case 2: pt = { std::sin (u), 0.0f }; break;
            case 3: pt = { std::sin (u), std::sin (2.0f * u) }; break;
            default: pt = { 0.6f * std::sin (u) + 0.4f * std::sin (1.66f * u + 1.3f),
                            0.6f * std::sin (0.82f * u + 0.7f) + 0.4f * std::sin (1.34f * u + 2.1f) }; break;
        }
        if (k == 0)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
    }
    return p;
}

// A shape's glyph at (cx, cy), in the context's current colour.
void lmDrawMotionGlyph (juce::Graphics& g, int shape, float cx, float cy, float sx, float sy)
{
    // Shape 4 doesn't use its path here: it is drawn as a rounded square with five dots, like the
    // face of a die.
    if (shape >= 4)
    {
        // The smaller scale sets the side, so the square stays square. With the motion row's 6.3
        // and 5.4 it is 10.26 units, and the dots have a radius of about 0.97.
        const float s = 1.9f * juce::jmin (sx, sy);
        const juce::Rectangle<float> sq (cx - s / 2, cy - s / 2, s, s);
        g.drawRoundedRectangle (sq, 0.2f * s, 1.1f);
        const float r = juce::jmax (0.095f * s, 0.75f);
        for (auto [fx, fy] : { std::pair { 0.28f, 0.28f }, { 0.72f, 0.72f }, { 0.5f, 0.5f }, { 0.28f, 0.72f }, { 0.72f, 0.28f } })
            g.fillEllipse (sq.getX() + fx * s - r, sq.getY() + fy * s - r, 2 * r, 2 * r);
        return;
    }
    auto path = lmMotionPath (shape);
    // Scaled about 0 first and moved to the centre after; the other order would scale the position
    // as well.
    path.applyTransform (juce::AffineTransform::scale (sx, sy).translated (cx, cy));
    if (shape <= 0)
        g.fillPath (path);
    else
        g.strokePath (path, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

// Draws one knob of the motion row, centred on cx, with value from 0 to 1. The lane only decides
// whether the two pulsing rings of a recorded lane are added; it doesn't affect the pointer.
void HarmonicPS2Panel::harmDrawVowelKnob (juce::Graphics& g, float cx, float value, int lane)
{
    // The middle of the 30 unit row that runs from H - 134 to H - 104.
    const float cy = (float) getHeight() - 119.0f;
    // A clip of the knob's size: the renderer builds each shape's coverage
    // over the whole height of the clip.
    juce::Graphics::ScopedSaveState knobClip (g);
    g.reduceClipRegion (juce::Rectangle<float> (cx - 20.0f, cy - 20.0f, 40.0f, 40.0f).getSmallestIntegerContainer());
    g.setColour (col (0xe6141030u));
    stillOutlines.drawDisc (g, { cx - 10.5f, cy - 10.5f, 21.0f, 21.0f });
    g.setColour (col (0x669682ffu));
    stillOutlines.drawRing (g, { cx - 10.5f, cy - 10.5f, 21.0f, 21.0f }, 1.0f);
    // The angle is counted clockwise from straight up, hence sine for x and minus cosine for y. 0
    // points to -135 degrees, 0.5 straight up and 1 to +135.
    const float a = juce::degreesToRadians (clamp01 (value) * 270.0f - 135.0f);
    g.setColour (col (0xf28c78ffu));
    g.drawLine (cx, cy, cx + 7.56f * std::sin (a), cy - 7.56f * std::cos (a), 1.7f);
    if (laneHasData (lane))
    {
        // The pulse p swings between 0 and 1. The outer ring has a radius of 12.5, so it fits the
        // 20 unit reach of the clip; a larger ring would need a larger clip.
        const float p = 0.5f + 0.5f * std::sin (2.2f * harmAnimPhase);
        g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.14f + 0.14f * p))));
        stillOutlines.drawRing (g, { cx - 12.5f, cy - 12.5f, 25.0f, 25.0f }, 1.4f);
        g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.55f + 0.35f * p))));
        stillOutlines.drawRing (g, { cx - 11.0f, cy - 11.0f, 22.0f, 22.0f }, 1.0f);
    }
}

// Lays the row out from left to right while painting it: first the five shape segments, then the
// three captioned knobs. Text widths decide each position, and the resulting rectangles are stored
// in the panel as the record of where things were drawn.
void HarmonicPS2Panel::paintMotionRow (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    g.setColour (col (0x8c120e2eu));
    g.fillRoundedRectangle (14.0f, H - 254.0f, W - 28.0f, 150.0f, 5.0f);
    {
        juce::Graphics::ScopedSaveState s (g);
        // The rounded fill starts 6 units above this clip, more than its corner radius of 5. Its
        // upper corners are cut away, so the row has a straight top and rounded lower corners.
        g.reduceClipRegion (juce::Rectangle<float> (14.0f, H - 134.0f, W - 28.0f, 30.0f).toNearestInt());
        g.setColour (col (0x8c261e58u));
        g.fillRoundedRectangle (14.0f, H - 140.0f, W - 28.0f, 36.0f, 5.0f);
    }
    g.setColour (col (0x389682ffu));
    g.drawLine (20.0f, H - 134.0f, W - 20.0f, H - 134.0f, 0.8f);

    const auto capFont = harmFont (14.5f, true);
    const float wR = capFont.getStringWidthFloat ("RATE"), wS = capFont.getStringWidthFloat ("SPIN"),
                wM = capFont.getStringWidthFloat ("MIX");
    // The room the knob group takes: captions, gaps of 4, discs of 21 and the spacing between
    // them. What is left of the panel goes to the shape names. When the names fill A exactly, the
    // MIX disc ends at W - 24, 10 units inside the panel. A change to the L and K offsets below
    // has to be made here too.
    const float G = 23 + wR + 4 + 21 + 10 + wS + 4 + 21 + 13 + wM + 4 + 21 + 10;
    const float A = (W - 28.0f) - G;
    float z = 13.5f, T = 0.0f;
    // Tries smaller fonts, from 13.5 down in steps of 0.6 and not below 9, until the names fit the
    // room A. Each name counts as its text plus 39 units: a 35 unit allowance in the segment and a
    // gap of 4.
    for (int tries = 0; tries < 8; ++tries)
    {
        const auto f = harmFont (z, true);
        T = 0.0f;
        for (auto* n : motNames)
            T += f.getStringWidthFloat (n) + 39.0f;
        if (T <= A || z <= 9.0f)
            break;
        z = juce::jmax (z - 0.6f, 9.0f);
    }
    const auto font = harmFont (z, true);
    g.setFont (font);
    const int sel = currentMotion();
    float x = 24.0f;
    for (int i = 0; i < 5; ++i)
    {
        const float tw = font.getStringWidthFloat (motNames[(size_t) i]);
        const juce::Rectangle<float> seg (x, H - 131.0f, tw + 35.0f, 24.0f);
        // Stored for the selected and the unselected alike, at the place just measured, so the
        // rectangle follows the font size the loop settled on.
        harmMotionSegmentRects[(size_t) i] = seg.toNearestInt();
        // The selected segment never takes the hover look, so the two highlights don't stack.
        const bool isSel = i == sel, isHov = ! isSel && i == harmHoverMotion;
        if (isSel)
        {
            g.setColour (col (0xff90aau, 0x33 / 255.0f));
            g.fillRoundedRectangle (seg, 4.0f);
            g.setColour (col (0xff90aau, 0xbf / 255.0f));
            g.drawRoundedRectangle (seg, 4.0f, 1.0f);
        }
        else if (isHov)
        {
            g.setColour (col (0x299682ffu));
            g.fillRoundedRectangle (seg, 4.0f);
        }
        g.setColour (isSel ? col (0xff90aau, 0xf2 / 255.0f) : col (0xc8bef0u, (isHov ? 0xd9 : 0x80) / 255.0f));
        lmDrawMotionGlyph (g, i, x + 15.5f, H - 119.0f, 6.3f, 5.4f);
        g.setColour (isSel ? col (0xff90aau, 0xfa / 255.0f) : col (0xe1dafau, (isHov ? 0xeb : 0x8c) / 255.0f));
        g.drawText (motNames[(size_t) i], juce::Rectangle<float> (x + 19.0f, H - 134.0f, tw + 3.0f, 30.0f),
                    juce::Justification::centredLeft, false);
        x += tw + 39.0f;
    }
    // Starts at the panel's left edge and ends at T + 30.5, which is where the divider before RATE
    // is drawn.
    harmMotionSelectorRect = { 14, (int) (H - 134.0f), (int) (T + 16.5f), 30 };

    const float X0 = 24.0f + T;
    g.setColour (col (0x479682ffu));
    g.drawLine (X0 + 6.5f, H - 128.0f, X0 + 6.5f, H - 110.0f, 0.8f);

    auto caption = [&] (const char* text, float L, float tw)
    {
        g.setColour (col (juce::Colours::white.withAlpha ((juce::uint8) 0xf2)));
        g.drawText (text, juce::Rectangle<float> (L, H - 134.0f, tw + 2.0f, 30.0f), juce::Justification::centredLeft, false);
    };
    // L is a caption's left edge and K its knob's centre: the caption's width, a gap of 4 and the
    // disc's radius of 10.5 lie between them. The step to MIX is 3 units wider than the one to
    // SPIN, to make room for the divider at K2 + 17.
    const float L1 = X0 + 13.0f, K1 = L1 + wR + 4.0f + 10.5f;
    const float L2 = K1 + 20.5f, K2 = L2 + wS + 4.0f + 10.5f;
    const float L3 = K2 + 23.5f, K3 = L3 + wM + 4.0f + 10.5f;
    caption ("RATE", L1, wR);
    // The parameters run from 0 to 100 and the knob wants 0 to 1. The last argument is the lane
    // checked for recorded data, and the lanes aren't in drawing order: 11, 12, then 10.
    harmDrawVowelKnob (g, K1, shown (pMotionRate) / 100.0f, 11);
    caption ("SPIN", L2, wS);
    harmDrawVowelKnob (g, K2, shown (pMotionSpin) / 100.0f, 12);
    g.setColour (col (0x479682ffu));
    g.drawLine (K2 + 17.0f, H - 128.0f, K2 + 17.0f, H - 110.0f, 0.8f);
    caption ("MIX", L3, wM);
    harmDrawVowelKnob (g, K3, shown (pVowelMix) / 100.0f, 10);

    const float Ls[] = { L1, L2, L3 }, Ks[] = { K1, K2, K3 };
    for (int k = 0; k < 3; ++k)
    {
        // Index 0 is RATE, 1 SPIN and 2 MIX. The knob's rectangle reaches a few units past the 21
        // unit disc.
        harmKnobRects[(size_t) k] = { (int) (Ks[k] - 14.5f), (int) (H - 132.0f), 29, 26 };
        // Runs from 4 units left of the caption to 12.5 right of the knob's centre, so it takes in
        // the caption and the knob together.
        harmKnobCaptionRects[(size_t) k] = { (int) (Ls[k] - 4.0f), (int) (H - 134.0f), (int) (Ks[k] + 16.5f - Ls[k]), 30 };
    }
}

// Paints the pad in layers: cached ground, stars, hover preview, frame and names, motion path,
// centre and handles, then the trail and the vowel point on top. P and D are the place the motion
// is centred on, while V is where the vowel point stands now, so the path and handles follow P and
// D, and the lit names and the halo follow V.
void HarmonicPS2Panel::paintPad (juce::Graphics& g)
{
    const int Wi = getWidth(), Hi = getHeight();
    const float W = (float) Wi, H = (float) Hi, t = harmAnimPhase;
    const juce::Rectangle<float> pad (14.0f, H - 254.0f, W - 28.0f, 120.0f);
    const float P = shown (pVowelPos) / 100.0f, D = shown (pVowelDepth) / 100.0f;
    const int shape = currentMotion();
    const auto V = currentVowelPoint();
    const float g8 = 0.5f + 0.5f * std::sin (2.2f * t);
    // The pad is driven by two lanes, and data in either one is enough for the pulsing outlines
    // and crosshair.
    const bool padRecorded = laneHasData (8) || laneHasData (9);

    {
        // The ground: dark fill, a wide still glow and the five vowel glows,
        // whose strengths drift so slowly that their 8-bit alphas change only
        // every few seconds. Cached, and rebuilt when one of those changes.
        std::array<juce::uint8, 5> glowAlpha {};
        // Bit 0 holds the bypassed look and bytes 1 to 5 the glow strengths, so five alphas end at
        // bit 47 of 64. If the drawing below comes to depend on something else that changes, that
        // has to join the key, or the cached picture goes stale.
        std::uint64_t key = bypassedLook ? 1u : 0u;
        for (int i = 0; i < 5; ++i)
        {
            // The strength swings between about 0.115 and 0.18, and the index shifts each vowel's
            // phase. It is rounded to the 8 bits the gradient will use, so a change too small to
            // show leaves the key alone.
            const float a = (0.82f + 0.18f * std::sin (1.2f * (float) i + 0.03f * t)) * 0.18f;
            glowAlpha[(size_t) i] = juce::Colours::white.withAlpha (clamp01 (a)).getAlpha();
            key |= (std::uint64_t) glowAlpha[(size_t) i] << (8 * i + 8);
        }
        const auto padArea = pad.getSmallestIntegerContainer();
        padGroundLayer.drawOnGrid (g, padArea, key, pagePhase, [&] (juce::Graphics& s)
        {
            // Moves the pad area's corner to the layer's origin, so the drawing below can keep
            // using page coordinates.
            s.addTransform (juce::AffineTransform::translation (-(float) padArea.getX(), -(float) padArea.getY()));
            juce::Path outline;
            outline.addRoundedRectangle (pad, 5.0f);
            s.reduceClipRegion (outline);
            s.setColour (col (0xeb060410u));
            s.fillRect (pad);
            {
                const float r = 0.55f * (W - 28.0f);
                const float gx = 14.0f + (W - 28.0f) / 2.0f, gy = H - 254.0f + 50.4f;
                s.setGradientFill (juce::ColourGradient (col (0x801e1642u), gx, gy, col (0x0005030fu), gx + r, gy, true));
                s.fillRect (pad);
            }
            for (int i = 0; i < 5; ++i)
            {
                const auto c = col (juce::Colour (vowelCols[(size_t) i]));
                // The glows sit on the pad's bottom edge at 0.1, 0.3, 0.5, 0.7 and 0.9 of its
                // width. Each fades to nothing at 114 units, so filling the square of 228 around
                // it misses nothing.
                const float gx = 14.0f + (0.2f * (float) i + 0.1f) * (W - 28.0f), gy = H - 134.0f;
                s.setGradientFill (juce::ColourGradient (c.withAlpha (glowAlpha[(size_t) i]), gx, gy, c.withAlpha (0.0f), gx + 114.0f, gy, true));
                s.fillRect (pad.getIntersection ({ gx - 114.0f, gy - 114.0f, 228.0f, 228.0f }));
            }
        });
    }
    {
        // Each star under a clip around itself (the renderer builds a shape's
        // coverage over the whole height of the clip, here the pad's). The
        // clip reaches two screen pixels past the star, so no pixel it covers
        // changes; only near the pad's rounded corners and edges is it also
        // clipped to the pad's outline (further in, the outline covers whole
        // pixels and leaves the star's coverage as it is).
        juce::Path outline;
        outline.addRoundedRectangle (pad, 5.0f);
        const float margin = 2.0f / screenScale (g) + 1.0f;
        const auto plain = pad.reduced (5.0f);
        for (int i = 0; i < 72; ++i)
        {
            const float fi = (float) i;
            // The stars keep no state. Sines of the index, each with its own factors, stand in for
            // random numbers, so star i has the same speed, size, hue and starting place in each
            // frame, and only t moves it. Changing a factor rearranges the whole field.
            const float speed = fractf (std::sin (2.1f * fi) * 555.5f) * 0.0012f + 0.0008f;
            const float bx = fractf (std::sin (12.9898f * fi) * 43758.547f), by = fractf (std::sin (78.233f * fi) * 43758.547f);
            const float r = fractf (std::sin (3.17f * fi) * 1234.5f) * 1.3f + 0.4f;
            const float k = std::sin (fractf (std::sin (5.71f * fi) * 9876.5f) * juce::MathConstants<float>::twoPi + 0.06f * t) * 0.45f + 0.5f;
            const auto c = fractf (std::sin (9.13f * fi) * 4567.8f) < 0.22f ? juce::Colour (vowelCols[(size_t) (i % 5)]) : juce::Colour (0xffdce1ff);
            // The drift runs upwards, with 0.35 of that rate to the right, both as fractions of
            // the pad. fractf brings a star that leaves at one edge back in at the opposite one.
            const float u = fractf (bx + 0.35f * t * speed), v = fractf (by - t * speed);
            const juce::Rectangle<float> star (14.0f + u * (W - 28.0f) - r, H - 254.0f + v * 120.0f - r, 2 * r, 2 * r);
            const auto reach = star.expanded (margin);
            juce::Graphics::ScopedSaveState s (g);
            // An empty clip means the star lies outside the area being repainted, so it is
            // skipped. The saved state is still restored at the end of the turn.
            if (! g.reduceClipRegion (reach.getSmallestIntegerContainer()))
                continue;
            if (! plain.contains (reach))
                g.reduceClipRegion (outline);
            g.setColour (col (c.withAlpha (clamp01 (0.5f * k))));
            g.fillEllipse (star);
        }
    }

    // Hover preview of a motion shape.
    if (harmHoverMotion > 0)
    {
        const int h = harmHoverMotion;
        juce::Graphics::ScopedSaveState s (g);
        g.reduceClipRegion (pad.toNearestInt());
        // The preview has a fixed size and ignores the width and height parameters: a half extent
        // of 0.2 of the pad's width and 40.6 units, which is 0.35 of its height.
        const float hx = 0.2f * (W - 32.0f), hy = h == 2 ? 0.0f : 40.6f;
        const float pcx = 16.0f + clamp01 (P) * (W - 32.0f);
        // With the depth under 0.05 the preview moves to half height, 58 of 116 units, as it would
        // otherwise lie half below the pad.
        const float pcy = D < 0.05f ? H - 252.0f + 58.0f : H - 252.0f + (1.0f - clamp01 (D)) * 116.0f;
        const float p = 0.45f * std::sin (3.0f * t) + 0.55f;
        const auto tf = juce::AffineTransform::scale (hx, hy).translated (pcx, pcy);
        if (h <= 3)
        {
            auto path = lmMotionPath (h);
            path.applyTransform (tf);
            g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.07f * p + 0.1f))));
            g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            g.setColour (col (0xff90aau, 0.3f * p + 0.55f));
            g.strokePath (path, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        else
        {
            // Shape 4 wanders without a closed path, so a dashed ellipse and six dots stand for
            // the area it covers. The dots are given in the unit circle and go through the same
            // transform, which keeps them inside the ellipse.
            juce::Path circle;
            circle.addEllipse (-1.0f, -1.0f, 2.0f, 2.0f);
            circle.applyTransform (tf);
            g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.06f * p + 0.09f))));
            g.strokePath (circle, juce::PathStrokeType (4.0f));
            juce::Path dashed;
            const float dashes[] = { 6.0f, 5.0f };
            juce::PathStrokeType (1.4f).createDashedStroke (dashed, circle, dashes, 2);
            g.setColour (col (0xff90aau, 0.28f * p + 0.5f));
            g.fillPath (dashed);
            g.setColour (col (0xff90aau, 0.35f * p + 0.3f));
            for (auto [dx, dy] : { std::pair { -0.45f, 0.32f }, { 0.22f, -0.56f }, { 0.58f, 0.36f }, { -0.18f, -0.14f },
                                   { 0.04f, 0.64f }, { -0.62f, -0.4f } })
            {
                const auto q = juce::Point<float> (dx, dy).transformedBy (tf);
                g.fillEllipse (q.x - 2.1f, q.y - 2.1f, 4.2f, 4.2f);
            }
        }
    }

    // The pad's frame, names and grid under a clip of their band (the
    // renderer builds each shape's coverage over the whole clip's height).
    g.saveState();
    // This clip lasts until the restoreState after the grid lines, so nothing between the two may
    // return early.
    g.reduceClipRegion (juce::Rectangle<float> (0.0f, H - 264.0f, W, 174.0f).getSmallestIntegerContainer());
    g.setColour (col (0x267864e6u));
    // The frame is 150 units high, not 120: it encloses the pad and the motion row beneath it as
    // one panel.
    stillOutlines.draw (g, { 14.0f, H - 254.0f, W - 28.0f, 150.0f }, 5.0f, 0.6f);
    g.setColour (col (0x739682ffu));
    stillOutlines.draw (g, { 14.0f, H - 254.0f, W - 28.0f, 150.0f }, 5.0f, 1.4f);
    if (padRecorded)
    {
        // The two outlines of a recorded pad reach from H - 257 to H - 131.
        juce::Graphics::ScopedSaveState outlineClip (g);
        g.reduceClipRegion (juce::Rectangle<float> (9.0f, H - 260.0f, W - 18.0f, 132.0f).getSmallestIntegerContainer());
        g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.12f + 0.12f * g8))));
        stillOutlines.draw (g, { 12.0f, H - 256.0f, W - 24.0f, 124.0f }, 6.0f, 1.6f);
        g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.55f + 0.35f * g8))));
        stillOutlines.draw (g, { 13.5f, H - 254.5f, W - 27.0f, 121.0f }, 5.0f, 1.0f);
    }
    g.setFont (harmFont (13.0f, true));
    g.setColour (col (0xf2ffffffu));
    g.drawText ("VOWEL", juce::Rectangle<float> (22.0f, H - 250.0f, 70.0f, 16.0f), juce::Justification::centredLeft, false);

    // The names, their shadows and the glows round the name the vowel point
    // nears keep their glyphs (CachedText): their places and hues stay, only
    // the glows' strengths change as the point moves. A name lit part-way
    // changes its hue with the point, so it is drawn plainly.
    g.setFont (harmFont (17.0f, true));
    for (int i = 0; i < 5; ++i)
    {
        const float cx = 44.0f + 0.25f * (float) i * (W - 88.0f);
        // A name is fully lit when the point is at its quarter step and dark from 0.8 of a step
        // away. With V.x 0.3 the point is at 1.2 steps, so name 1 gets 0.75 and name 2 gets 0.
        const float f = clamp01 (1.0f - std::abs (4.0f * V.x - (float) i) / 0.8f);
        const auto vc = col (juce::Colour (vowelCols[(size_t) i]));
        const juce::String name (vowelNames[(size_t) i]);
        g.setColour (juce::Colour (0x9907061a));
        // The shadow is the same name set 1 unit lower, and must come before the glow and the name
        // itself.
        CachedText::draw (g, name, juce::Rectangle<float> (cx - 24.0f, H - 155.0f, 48.0f, 21.0f), juce::Justification::centred);
        if (f > 0.01f)
        {
            g.setColour (vc.withAlpha (clamp01 (0.3f * f)));
            // Four faint copies, each moved 1 unit left, right, up or down from the name's own
            // box, add up to a soft rim.
            for (auto [dx, dy] : { std::pair { -25.0f, -156.0f }, { -23.0f, -156.0f }, { -24.0f, -157.0f }, { -24.0f, -155.0f } })
                CachedText::draw (g, name, juce::Rectangle<float> (cx + dx, H + dy, 48.0f, 21.0f), juce::Justification::centred);
        }
        g.setColour (col (juce::Colours::white.interpolatedWith (whitened (vc, 0.8f), f).withAlpha (clamp01 (0.9f + 0.1f * f))));
        const juce::Rectangle<float> box (cx - 24.0f, H - 156.0f, 48.0f, 21.0f);
        if (f > 0.0f)
            g.drawText (name, box, juce::Justification::centred, false);
        else
            CachedText::draw (g, name, box, juce::Justification::centred);
    }

    g.setColour (col (0x0d504696u));
    for (float fx : { 0.25f, 0.5f, 0.75f })
        g.drawLine (14.0f + (W - 28.0f) * fx, H - 240.0f, 14.0f + (W - 28.0f) * fx, H - 148.0f, 0.3f);
    // The horizontal lines stand at 0.33 and 0.66 of the 116 unit depth range, the upright ones at
    // quarters of the width.
    g.drawLine (18.0f, H - 252.0f + 38.28f, W - 18.0f, H - 252.0f + 38.28f, 0.3f);
    g.drawLine (18.0f, H - 252.0f + 76.56f, W - 18.0f, H - 252.0f + 76.56f, 0.3f);
    g.restoreState();

    // Without an engine the path is drawn unturned and at phase 0. The relaxed loads give each
    // value whole but set no order between them, so rotation and phase may stem from slightly
    // different moments; that is enough for a picture.
    const float theta = pub().engine != nullptr ? pub().engine->vowelMotionRotation.load (std::memory_order_relaxed) : 0.0f;
    const float phi = pub().engine != nullptr ? pub().engine->vowelMotionPhase.load (std::memory_order_relaxed) : 0.0f;
    // These are half extents as fractions of the pad: a parameter of 100 gives 0.5. Unlike
    // motionHandles there is no least size, so the path can shrink to a point while its handles
    // stay out where they can be taken.
    const float rw = raw (pMotionWidth) / 200.0f, rhh = raw (pMotionHeight) / 200.0f;

    if (shape >= 1 && shape <= 3)
    {
        // 96 segments need 97 points; the last one repeats the first and closes the path.
        std::array<juce::Point<float>, 97> pts;
        juce::Path path;
        for (int k = 0; k <= 96; ++k)
        {
            const float a = juce::MathConstants<float>::twoPi * (float) k / 96.0f;
            const float ux = shape == 1 ? std::cos (a) : std::sin (a);
            const float uy = shape == 1 ? std::sin (a) : shape == 2 ? 0.0f : std::sin (2.0f * a);
            const float ox = rw * ux, oy = rhh * uy;
            // Turned in pad fractions before the change to page units, just as motionHandles does,
            // so the handles stay on the path's axes. Parts beyond the pad are flattened against
            // its edge by the clamp.
            pts[(size_t) k] = padToScreen (Wi, Hi, P + ox * std::cos (theta) - oy * std::sin (theta), D + ox * std::sin (theta) + oy * std::cos (theta));
            if (k == 0)
                path.startNewSubPath (pts[0]);
            else
                path.lineTo (pts[(size_t) k]);
        }
        g.setColour (col (0x0dbec8ffu));
        g.strokePath (path, juce::PathStrokeType (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (col (0x12dce4ffu));
        g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        for (int k = 1; k <= 96; ++k)
        {
            // Counts how far the segment's middle lies behind the current phase, as a share of a
            // turn. With phase 0.5 and k 24 it is 0.5 - 23.5 / 96, about 0.255. A segment just
            // ahead of the phase comes out negative and wraps to nearly 1, so it is the faintest.
            float u = phi - ((float) k - 0.5f) / 96.0f;
            if (u < 0.0f)
                u += 1.0f;
            // The power makes the tail die away quickly. The 0.255 above gives w of about 0.49 and
            // a line about 2.5 units wide, against 4 at the head and 1 at the far end.
            const float w = std::pow (1.0f - u, 2.4f);
            // Goes back from page x to the pad's 0 to 1, so a segment takes the hue of the place
            // it crosses and not of its position along the path.
            const float xk = (pts[(size_t) k].x - 16.0f) / juce::jmax (1.0f, W - 32.0f);
            g.setColour (col (harmVowelColourAt (xk).interpolatedWith (juce::Colours::white, clamp01 (1.15f * w)).withAlpha (clamp01 (0.9f * w + 0.05f))));
            g.drawLine ({ pts[(size_t) k - 1], pts[(size_t) k] }, 3.0f * w + 1.0f);
        }
    }

    if (shape != 0)
    {
        const auto c = padToScreen (Wi, Hi, P, D);
        if (padRecorded)
        {
            g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.25f * g8 + 0.3f))));
            g.drawLine (18.0f, c.y, W - 18.0f, c.y, 1.0f);
            g.drawLine (c.x, H - 250.0f, c.x, H - 138.0f, 1.0f);
            g.setColour (col (juce::Colours::white.withAlpha (clamp01 (0.35f * g8 + 0.55f))));
            g.drawEllipse (c.x - 5.0f, c.y - 5.0f, 10.0f, 10.0f, 1.0f);
        }
        g.setColour (col (0x809682ffu));
        g.fillEllipse (c.x - 2.0f, c.y - 2.0f, 4.0f, 4.0f);
        const auto hd = motionHandles (Wi, Hi, shape, raw (pMotionWidth), raw (pMotionHeight), theta, P, D);
        auto dirOf = [&] (juce::Point<float> q)
        {
            const auto d = q - c;
            const float len = d.getDistanceFromOrigin();
            // A handle on the centre itself has no direction, so it gets a plain horizontal one
            // instead of a division by zero.
            return len < 0.001f ? juce::Point<float> (1.0f, 0.0f) : d / len;
        };
        // Draws a handle at q: a dashed tether from the centre, a halo, a disc and a symbol. Kinds
        // 0 and 1 are the width and height handles with a straight double arrow along d; kind 2 is
        // the angle handle, which ignores d.
        auto handle = [&] (juce::Point<float> q, int kind, juce::Point<float> d)
        {
            // On the centre there is no line to dash, so the tether is left out.
            if (q.getDistanceFrom (c) >= 0.1f)
            {
                juce::Path tether, dashed;
                tether.startNewSubPath (c);
                tether.lineTo (q);
                const float dash[] = { 2.0f, 3.0f };
                juce::PathStrokeType (1.0f).createDashedStroke (dashed, tether, dash, 2);
                g.setColour (col (0x479682ffu));
                g.fillPath (dashed);
            }
            juce::ColourGradient halo (col (0x99d7caffu), q.x, q.y, col (0x009682ffu), q.x + 17.1f, q.y, true);
            halo.addColour (0.4, col (0x42a08cffu));
            g.setGradientFill (halo);
            g.fillEllipse (q.x - 17.1f, q.y - 17.1f, 34.2f, 34.2f);
            g.setColour (col (0xe6141030u));
            g.fillEllipse (q.x - 6.48f, q.y - 6.48f, 12.96f, 12.96f);
            g.setColour (col (0xf2cdbeffu));
            g.drawEllipse (q.x - 6.48f, q.y - 6.48f, 12.96f, 12.96f, 1.5f);
            g.setColour (col (0xf2f0ebffu));
            if (kind < 2)
            {
                // A and B are the arrow's two tips. pp and qq are square to d and as long as the
                // 2.8 step back along it, so the barbs stand at 45 degrees to the shaft.
                const auto A = q - d * 4.68f, B = q + d * 4.68f;
                const juce::Point<float> pp (-d.y * 2.8f, d.x * 2.8f), qq (d.y * 2.8f, -d.x * 2.8f);
                g.drawLine ({ A, B }, 1.5f);
                g.drawLine ({ B, B - d * 2.8f + pp }, 1.5f);
                g.drawLine ({ B, B - d * 2.8f + qq }, 1.5f);
                g.drawLine ({ A, A + d * 2.8f + pp }, 1.5f);
                g.drawLine ({ A, A + d * 2.8f + qq }, 1.5f);
            }
            else
            {
                juce::Path arc;
                arc.addCentredArc (q.x, q.y, 3.78f, 3.78f, 0.0f, -2.2f, 1.5f, true);
                g.strokePath (arc, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
                const juce::Point<float> T (q.x + 0.26738662f, q.y + 3.770531f);
                g.drawLine ({ T, T + juce::Point<float> (-3.0f, -2.4f) }, 1.5f);
                g.drawLine ({ T, T + juce::Point<float> (2.4f, -3.0f) }, 1.5f);
            }
        };
        // Later handles cover earlier ones where they overlap, so width ends on top. Shape 2 is
        // flat and gets no height handle, in line with pickHandle, which doesn't offer one.
        handle (hd.angle, 2, {});
        if (shape != 2)
            handle (hd.height, 1, dirOf (hd.height));
        handle (hd.width, 0, dirOf (hd.width));
    }

    // The vowel point with its trail, under a clip of the band its halo can
    // reach (the point stays on the pad, the halo is at most 38 across).
    {
        juce::Graphics::ScopedSaveState pointClip (g);
        g.reduceClipRegion (juce::Rectangle<float> (-50.0f, H - 300.0f, W + 100.0f, 214.0f).getSmallestIntegerContainer());
        const auto& tr = harmVowelTrail;
        // Nothing is drawn until the trail is marked filled. The walk starts at the write position
        // and wraps round the 12 entries. The marks grow on the way, from radius 1.6 and alpha
        // 0.04 to 3.8 and 0.2, so the last one stands out most.
        for (int n = 0; n < 12 && tr.filled; ++n)
        {
            const int e = (tr.write + n) % 12;
            // The trail is kept in pad fractions, so it moves with the pad when the page changes
            // size.
            const juce::Point<float> q (16.0f + tr.x[(size_t) e] * (W - 32.0f), H - 252.0f + (1.0f - tr.y[(size_t) e]) * 116.0f);
            const float r = 1.6f + 2.2f * (float) n / 11.0f;
            g.setColour (col (harmVowelColourAt (tr.x[(size_t) e]).withAlpha (clamp01 (0.04f + 0.16f * (float) n / 11.0f))));
            g.fillEllipse (q.x - r, q.y - r, 2 * r, 2 * r);
        }
        const auto v = padToScreen (Wi, Hi, V.x, V.y);
        const auto c = col (harmVowelColourAt (V.x));
        // The halo widens with depth, from a radius of 24 at the bottom to 38 at the top. A larger
        // one would have to be checked against the clip above.
        const float R = 24.0f + 14.0f * V.y;
        juce::ColourGradient halo (whitened (c, 0.5882353f).withAlpha (clamp01 (0.7f + 0.2f * V.y)), v.x, v.y,
                                   c.withAlpha (0.0f), v.x + R, v.y, true);
        halo.addColour (0.16, c.withAlpha (clamp01 (0.44f + 0.14f * V.y)));
        halo.addColour (0.4, c.withAlpha ((juce::uint8) 0x2e));
        halo.addColour (0.7, c.withAlpha ((juce::uint8) 0x0d));
        g.setGradientFill (halo);
        g.fillEllipse (v.x - R, v.y - R, 2 * R, 2 * R);
        g.setColour (c.withAlpha ((juce::uint8) 0xeb));
        g.fillEllipse (v.x - 4.0f, v.y - 4.0f, 8.0f, 8.0f);
        g.setColour (whitened (c, 0.6896551f).withAlpha ((juce::uint8) 0x99));
        g.drawEllipse (v.x - 5.0f, v.y - 5.0f, 10.0f, 10.0f, 0.8f);
    }

    g.setFont (harmFont (13.0f, true));
    g.setColour (col (0xf2ffffffu));
    // The text cuts off decimals, and the small addition keeps a product such as 57.99999 from
    // showing as 57.
    g.drawText ("DEPTH " + juce::String ((int) (D * 100.0f + 1.0e-4f)) + "%", juce::Rectangle<float> (W - 144.0f, H - 250.0f, 122.0f, 17.0f),
                juce::Justification::centredRight, false);
}

// Draws the white keys and then the black ones over them. Two things light a key: drifting light
// that passes over the whole keyboard, and the glow of its own pitch class. Keys in the note mask
// react to both in their pitch colour; the others keep a dim plate that only the drifting light
// touches.
void HarmonicPS2Panel::paintKeyboard (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight(), t = harmAnimPhase;
    const float kw = (W - 28.0f) / 7.0f;
    const auto mask = noteMask();
    // The span is wider than the page and starts 66 units left of it, so a light leaves on one
    // side and returns on the other with its centre out of sight. xb runs the other way, and the
    // differing rates keep the three from moving together.
    const float xa = (W + 132.0f) * fractf (0.04f * t) - 66.0f;
    const float xb = (W + 132.0f) * (1.0f - fractf (0.025f * t + 0.5f)) - 66.0f;
    const float xd = (W + 92.0f) * fractf (0.06f * t + 0.3f) - 46.0f;
    auto light = [&] (float c)
    {
        // Each light falls off as a bell curve round its centre. The stronger of the first two
        // counts and the third is added, so a key gets at most 0.3 + 0.06.
        const float a = 0.25f * std::exp (-(c - xa) * (c - xa) / 9800.0f);
        const float b = 0.3f * std::exp (-(c - xb) * (c - xb) / 12800.0f);
        const float d = 0.06f * std::exp (-(c - xd) * (c - xd) / 6050.0f);
        return juce::jmin (1.0f, juce::jmax (a, b) + d);
    };
    // Blends a resting and a sounding value by the glow: 0 gives idle, 1 gives active. The active
    // formulas contain gl too, so they rise faster than a straight line.
    auto mixv = [] (float idle, float active, float gl) { return idle * (1.0f - gl) + active * gl; };
    const auto white = juce::Colours::white;

    for (int i = 0; i < 7; ++i)
    {
        const int pc = kHarmWhiteKeys[(size_t) i];
        const float kx = 14.0f + (float) i * kw, c = kx + kw / 2.0f;
        // The same rectangle keyboardKeyAt tests: 1 unit in from each side of the key's slot, and
        // 85 high.
        const juce::Rectangle<float> r (kx + 1.0f, H - 99.0f, kw - 2.0f, 85.0f);
        const float L = light (c), gl = harmPitchClassGlow[(size_t) pc];
        // A slow and a fast oscillation, offset by the pitch class so that the keys don't breathe
        // in step.
        const float p = std::sin (0.7f * (float) pc + 0.4f * t) * 0.5f + 0.5f, s = std::sin (0.4f * (float) pc + 2.0f * t);
        const auto C = col (juce::Colour (kHarmPitchColours[(size_t) pc]));
        const juce::Rectangle<int> nameBox ((int) (kx + 1.0f), (int) (H - 42.0f), (int) (kw - 2.0f), 24);
        if (mask[(size_t) pc])
        {
            g.setColour (C.withAlpha (clamp01 (mixv (0.12f * L + 0.02f * p + 0.04f, 0.35f * gl + 0.25f, gl))));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (C.brighter (0.3f * gl + 0.1f * L).withAlpha (clamp01 (mixv (0.15f * L + 0.06f, 0.4f * gl + 0.5f, gl))));
            g.drawRoundedRectangle (r, 4.0f, mixv (0.4f * L + 0.3f, 0.8f * gl + 1.2f, gl));
            g.setColour (C.brighter (0.1f * L + 0.2f * gl + 0.3f).withAlpha (clamp01 (mixv (0.06f * L + 0.01f, 0.3f * gl + 0.2f, gl))));
            g.fillRoundedRectangle (kx + 3.0f, H - 98.0f, kw - 6.0f, 2.0f * gl + 3.0f + L, 2.0f);
            if (gl > 0.005f)
            {
                // The column of light rises from H - 18 and fades upwards. At full glow it is 0.8
                // of the key's 85 units, or 68.
                const float h = (0.65f * gl + 0.15f) * 85.0f;
                juce::ColourGradient grad (C.withAlpha (clamp01 (0.5f * gl)), c, H - 18.0f, C.withAlpha (0.0f), c, H - 18.0f - h, false);
                grad.addColour (0.3, C.withAlpha (clamp01 (0.3f * gl)));
                g.setGradientFill (grad);
                g.fillRect (kx + 2.0f, H - 18.0f - h, kw - 4.0f, h);
            }
            g.setColour (C.brighter (0.5f * gl + 0.1f * L).withAlpha (clamp01 (0.15f * L * (1.0f - gl) + (0.4f * gl + 0.4f) * gl)));
            g.fillRect (kx + 3.0f, H - 18.0f, kw - 6.0f, gl + 2.0f);
            const float rr = mixv (L + 3.0f, (s * 0.5f + 0.5f) * 1.5f + 3.0f * gl + 4.0f, gl);
            g.setColour (C.withAlpha (clamp01 (mixv (0.18f * L + 0.04f * p + 0.15f, 0.3f * gl + 0.7f, gl))));
            // The top of the dot is fixed at H - 49, so a growing radius pushes it downwards and
            // moves its centre, which the white spot below follows.
            g.fillEllipse (c - rr, H - 49.0f, 2 * rr, 2 * rr);
            if (L > 0.4f || gl > 0.02f)
            {
                g.setColour (col (white.withAlpha (clamp01 (juce::jmax (0.5f * gl, 0.2f * L)))));
                g.fillEllipse (c - 1.5f, H - 49.0f + rr - 1.5f, 3.0f, 3.0f);
            }
            g.setFont (harmFont (20.0f, false));
            g.setColour (col (white.withAlpha (clamp01 (0.3f * gl + 0.7f))));
        }
        else
        {
            g.setColour (col (0x161437u, 0.06f * L + 0.55f));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (col (0x5a4bafu, 0.05f * L + 0.04f));
            g.drawRoundedRectangle (r, 4.0f, 0.2f * L + 0.3f);
            g.setFont (harmFont (16.0f, false));
            g.setColour (col (white.withAlpha (clamp01 (0.1f * L + 0.35f))));
        }
        // Uses the font and colour set at the end of whichever branch ran, so a new branch has to
        // set both.
        g.drawText (kHarmNoteNames[(size_t) pc], nameBox, juce::Justification::centred, false);
    }

    for (int j = 0; j < 5; ++j)
    {
        const int pc = kHarmBlackKeys[(size_t) j];
        const float bw = 0.6f * kw;
        // The same placing as in keyboardKeyAt: 0.6 of a white key wide and centred half a key
        // past its offset. The two have to change together, or presses miss the drawn key.
        const float bx = 14.0f + (float) lmBlackOff[(size_t) j] * kw - 0.3f * kw + 0.5f * kw, c = bx + bw / 2.0f;
        const juce::Rectangle<float> r (bx, H - 99.0f, bw, 49.3f);
        const float L = light (c), gl = harmPitchClassGlow[(size_t) pc];
        const float p = std::sin (0.7f * (float) pc + 0.4f * t) * 0.5f + 0.5f, s = std::sin (0.4f * (float) pc + 2.0f * t);
        const auto C = col (juce::Colour (kHarmPitchColours[(size_t) pc]));
        const juce::Rectangle<int> nameBox ((int) bx, (int) (H - 70.0f), (int) bw, 18);
        if (mask[(size_t) pc])
        {
            g.setColour (C.withAlpha (clamp01 (mixv (0.1f * L + 0.02f * p + 0.03f, 0.3f * gl + 0.2f, gl))));
            g.fillRoundedRectangle (r, 3.0f);
            g.setColour (C.brighter (0.3f * gl + 0.1f * L).withAlpha (clamp01 (mixv (0.12f * L + 0.05f, 0.4f * gl + 0.45f, gl))));
            g.drawRoundedRectangle (r, 3.0f, mixv (0.3f * L + 0.3f, 0.6f * gl + 1.0f, gl));
            if (gl > 0.005f)
            {
                // Shorter than on the white keys: at full glow it is 0.6 of the 49.3 unit key,
                // about 29.6, and it starts above the bright line at the key's foot.
                const float h = (0.5f * gl + 0.1f) * 49.3f;
                g.setGradientFill (juce::ColourGradient (C.withAlpha (clamp01 (0.4f * gl)), c, H - 52.7f, C.withAlpha (0.0f), c, H - 52.7f - h, false));
                g.fillRect (bx + 2.0f, H - 52.7f - h, bw - 4.0f, h);
            }
            g.setColour (C.brighter (0.4f * gl + 0.1f * L).withAlpha (clamp01 (0.12f * L * (1.0f - gl) + (0.4f * gl + 0.35f) * gl)));
            g.fillRect (bx + 2.0f, H - 52.7f, bw - 4.0f, 1.5f);
            const float rr = mixv (0.8f * L + 2.5f, (s * 0.5f + 0.5f) + 2.5f * gl + 3.0f, gl);
            g.setColour (C.withAlpha (clamp01 (mixv (0.15f * L + 0.03f * p + 0.1f, 0.3f * gl + 0.65f, gl))));
            g.fillEllipse (c - rr, H - 77.7f, 2 * rr, 2 * rr);
            if (L > 0.4f || gl > 0.02f)
            {
                g.setColour (col (white.withAlpha (clamp01 (juce::jmax (0.4f * gl, 0.15f * L)))));
                g.fillEllipse (c - 1.5f, H - 77.7f + rr - 1.5f, 3.0f, 3.0f);
            }
            g.setFont (harmFont (14.0f, false));
            g.setColour (col (white.withAlpha (clamp01 (0.3f * gl + 0.7f))));
        }
        else
        {
            // Nearly opaque, unlike the 0.55 of a white key outside the mask, so that the white
            // keys painted beneath hardly show through.
            g.setColour (col (0x0a081cu, 0.04f * L + 0.85f));
            g.fillRoundedRectangle (r, 3.0f);
            g.setColour (col (0x5041a5u, 0.04f * L + 0.04f));
            g.drawRoundedRectangle (r, 3.0f, 0.15f * L + 0.3f);
            g.setFont (harmFont (12.0f, false));
            g.setColour (col (white.withAlpha (0.8f)));
        }
        g.drawText (kHarmNoteNames[(size_t) pc], nameBox, juce::Justification::centred, false);
    }
}
}
