/*
 * Draws the texture box, the drop-down list and their moving pictograms, and records where each
 * clickable part landed. The pictograms hold no state: shapes, fades and flashes are worked out
 * afresh from harmAnimPhase on each call, so the same texture shown in box and list moves in step.
 * paintTextureBox fits the name to the free width, then stores the box's rectangle and centre;
 * paintTextureList places itself from those two, so the box has to be painted first for the list
 * to follow it. In the raw texture value 0 means off and 1 to 8 name a texture, while the list's
 * cells count from 0.
 */
#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/harmonic/HarmonicDrawMath.h"

#include <cmath>

// The texture picker: the TEXTURE box with its pictogram, name and volume
// knob, the list of the eight textures, and the animated pictograms.

namespace lm
{
using namespace harm;

namespace
{
float iconSmooth (float u) { return u * u * (3.0f - 2.0f * u); }

// Replaces the colour's alpha rather than multiplying it, so any transparency c came with is lost
// here.
juce::Colour iconAlpha (juce::Colour c, float a) { return c.withAlpha (clamp01 (a)); }

// Fakes a glow without a blur by stroking one path three times, from wide and faint to narrow and
// bright. The order matters: the core goes last so that the halos do not tint it.
void iconStroke3 (juce::Graphics& g, const juce::Path& p, juce::Colour c, float a1, float w1, float a2, float w2,
              juce::Colour core, float w3)
{
    // Butt ends stop each stroke exactly at the path's end; round or square ones would lengthen
    // short dashes by a different amount for each of the three widths.
    const juce::PathStrokeType::JointStyle j = juce::PathStrokeType::mitered;
    g.setColour (iconAlpha (c, a1));
    g.strokePath (p, juce::PathStrokeType (w1, j, juce::PathStrokeType::butt));
    g.setColour (iconAlpha (c, a2));
    g.strokePath (p, juce::PathStrokeType (w2, j, juce::PathStrokeType::butt));
    g.setColour (core);
    g.strokePath (p, juce::PathStrokeType (w3, j, juce::PathStrokeType::butt));
}

juce::Path iconLine (float x1, float y1, float x2, float y2)
{
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    return p;
}

// Angles are radians clockwise from twelve o'clock, as JUCE measures them, not from the x axis.
juce::Path iconArc (float cx, float cy, float r, float from, float to)
{
    juce::Path p;
    p.addCentredArc (cx, cy, r, r, 0.0f, from, to, true);
    return p;
}

// d is the diameter, not the radius.
void iconDisc (juce::Graphics& g, float cx, float cy, float d, juce::Colour c)
{
    g.setColour (c);
    g.fillEllipse (cx - d / 2, cy - d / 2, d, d);
}

// Offsets of the twelve squares from the icon's centre, before scaling; the drawing code widens
// the x values by a further 1.3.
constexpr float kDeadSignalX[12] = { -7.2f, -2.2f, 3.8f, 7.8f, -8.2f, -3.2f, 1.8f, 6.8f, -6.2f, -1.2f, 3.8f, 7.8f };
constexpr float kDeadSignalY[12] = { -6.2f, -7.2f, -5.2f, -6.7f, -0.2f, -1.2f, 0.3f, -0.7f, 4.8f, 5.8f, 4.8f, 6.3f };
}

// Draws pictogram `type` (1 to 8) centred on (cx, cy), with s scaling its layout; any other type
// draws nothing. The angles and offsets below use screen axes, with y growing downwards.
void HarmonicPS2Panel::harmDrawTextureIcon (juce::Graphics& g, int type, float cx, float cy, float s, juce::Colour c) const
{
    const float t = harmAnimPhase;
    // Every colour set below gets an alpha of its own, so the caller's alpha shows only in the
    // parts that use argA; types 1, 2, 4 and 6 ignore it.
    const float argA = c.getFloatAlpha();
    switch (type)
    {
        case 1:   // SOLAR WIND
        {
            const float H = 0.88f * s;
            const float f[] = { 1.0f, 1.62f, 0.7f, 1.18f }, w[] = { 1.5f, 1.85f, 1.5f, 1.15f }, a[] = { 0.85f, 1.0f, 0.85f, 0.6f };
            for (int j = 0; j < 4; ++j)
            {
                const float yj = cy + (4.4f * (float) j - 6.5f) * H;
                // Dashes 4H long repeat every 7H. fmod keeps the shift under one period, so the
                // first dash starts between -18H and -11H, at or beyond the left edge, and when
                // the shift wraps the pattern falls back onto itself without a jump.
                for (float x = std::fmod (t * f[j] * 5.5f * H, 7.0f * H) - 18.0f * H; x < 11.0f * H; x += 7.0f * H)
                {
                    // Cuts the dash to the band from -11H to 11H. One starting at -18H would end
                    // at -14H, leaving e2 left of e1, and is skipped.
                    const float e1 = juce::jmax (x, -11.0f * H), e2 = juce::jmin (x + 4.0f * H, 11.0f * H);
                    if (e2 <= e1)
                        continue;
                    // The wave is a function of the position across the icon, not of time, so it
                    // stands still while the dashes slide along it. Each dash is a straight line
                    // between two points of the wave.
                    const auto p = iconLine (cx + e1, yj + 1.5f * H * std::sin (e1 / (7.0f * H) + 0.9f * (float) j),
                                         cx + e2, yj + 1.5f * H * std::sin (e2 / (7.0f * H) + 0.9f * (float) j));
                    iconStroke3 (g, p, c, 0.16f * a[j], 2.9f * w[j], 0.38f * a[j], 1.9f * w[j], iconAlpha (whitened (c, 0.8333333f), a[j]), w[j]);
                }
            }
            break;
        }
        case 2:   // DEAD SIGNAL
        {
            const float H = 0.85f * s;
            for (int k = 0; k < 12; ++k)
            {
                // Truncating 11t to a whole number holds the pattern for a eleventh of a phase
                // unit, then changes all the squares at once. The 17k term gives each square its
                // own seed.
                const float q = 31.0f * (float) (int) (11.0f * t) + 17.0f * (float) k;
                // A sine hash stands in for a random generator: the same seed gives the same
                // brightness, so extra repaints within one step do not flicker. The 0.12 keeps
                // squares from vanishing.
                const float n = 0.12f + 0.85f * fractf (43758.547f * std::sin (12.9898f * q));
                const float px = cx + 1.3f * H * kDeadSignalX[k], py = cy + H * kDeadSignalY[k];
                g.setColour (iconAlpha (c, 0.22f * n));
                g.fillRect (px - 1.615f * H, py - 1.615f * H, 3.23f * H, 3.23f * H);
                g.setColour (iconAlpha (whitened (c, 0.8f), n));
                g.fillRect (px - 0.85f * H, py - 0.85f * H, 1.7f * H, 1.7f * H);
            }
            break;
        }
        case 3:   // CAVERN
        {
            // The point the arches grow from, which is also the centre of the two discs drawn over
            // them.
            const juce::Point<float> B (cx, cy + 2.2f * s);
            juce::Path archPath;
            archPath.startNewSubPath (cx - 7.5f * s, cy + 6.2f * s);
            archPath.quadraticTo (cx - 7.5f * s, cy - 3.8f * s, cx, cy - 3.8f * s);
            archPath.quadraticTo (cx + 7.5f * s, cy - 3.8f * s, cx + 7.5f * s, cy + 6.2f * s);
            for (int i = 0; i < 3; ++i)
            {
                // The three arches run the same loop a third apart, so that as one fades out
                // another is starting.
                const float O = fractf ((float) i / 3.0f + 0.17f * t);
                const float fade = juce::jmax (0.0f, 0.95f * (1.0f - O));
                if (fade <= 0.01f)
                    continue;
                auto p = archPath;
                // Scaling the path before it is stroked keeps the line width constant as the arch
                // grows from 0.5 to 1.35 times its size. Halfway, at O = 0.5, the scale is 0.925
                // and the fade 0.475. archPath itself stays unscaled for the next arch.
                p.applyTransform (juce::AffineTransform::scale (0.5f + 0.85f * O, 0.5f + 0.85f * O, B.x, B.y));
                iconStroke3 (g, p, c, 0.16f * fade, 3.8f * s, 0.38f * fade, 2.4f * s, iconAlpha (whitened (c, 0.8f), fade), 1.3f * s);
            }
            iconDisc (g, B.x, B.y, 5.6f * s, iconAlpha (c, 0.3f));
            iconDisc (g, B.x, B.y, 3.0f * s, iconAlpha (whitened (c, 0.7407407f), argA));
            break;
        }
        case 4:   // HAILING
        {
            const float h = fractf (0.42f * t);
            // Two full-brightness blinks per loop, the first from 0 to 0.12 and the second from
            // 0.4 to 0.52, with a dimmer level after each.
            const float b = h < 0.12f ? 1.0f : h < 0.4f ? 0.35f : h < 0.52f ? 1.0f : 0.55f;
            iconDisc (g, cx, cy, 6.8f * s, iconAlpha (c, 0.3f * b));
            iconDisc (g, cx, cy, 3.6f * s, iconAlpha (whitened (c, 0.7407407f), b));
            for (float N : { fractf (0.42f * t), fractf (0.42f * t + 0.35f) })
            {
                // A ring fades in until N = 0.18, holds until 0.55 and is gone by 0.8, since 1 - 4
                // * 0.25 = 0. It is therefore invisible when N wraps and the radius drops back to
                // 4s.
                const float e = N < 0.18f ? N / 0.18f : N < 0.55f ? 1.0f : juce::jmax (0.0f, 1.0f - 4.0f * (N - 0.55f));
                if (e <= 0.0f)
                    continue;
                const float r = (4.0f + 8.0f * N) * s;
                // The angles run from 39.6 to 140.4 degrees, an arc centred on three o'clock;
                // negating both mirrors it to the left side.
                for (float sign : { 1.0f, -1.0f })
                    iconStroke3 (g, iconArc (cx, cy, r, sign * 0.6911504f, sign * 2.4504423f), c, 0.16f * e, 3.6f * s, 0.38f * e, 2.2f * s,
                             iconAlpha (whitened (c, 0.8333333f), e), 1.2f * s);
            }
            break;
        }
        case 5:   // FALLOUT
        {
            // The needle's pivot, below the icon's centre; the scale arc spans 52 degrees to
            // either side of straight up from it.
            const juce::Point<float> P (cx, cy + 3.5f * s);
            const auto scaleArc = iconArc (P.x, P.y, 10.45f * s, -0.9075712f, 0.9075712f);
            g.setColour (c.withAlpha ((juce::uint8) 0x33));
            g.strokePath (scaleArc, juce::PathStrokeType (2.86f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            g.setColour (c.withAlpha ((juce::uint8) 0x73));
            g.strokePath (scaleArc, juce::PathStrokeType (1.32f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            // End points relative to (cx, cy), not to the pivot. The outer ends lie on the scale
            // arc: for the middle tick, -6.95 is 10.45 above the pivot at 3.5. Moving the pivot or
            // changing the arc's radius means working these out again.
            const float ticks[3][4] = { { -6.43366f, -4.73471f, -4.67287f, -2.481f }, { 0.0f, -6.95f, 0.0f, -4.09f },
                                        { 6.43366f, -4.73471f, 4.67287f, -2.481f } };
            for (int j = 0; j < 3; ++j)
            {
                g.setColour (iconAlpha (c, 0.9f * (0.3f + 0.55f * (0.5f + 0.5f * std::sin (1.6f * t + 1.3f * (float) j)))));
                g.drawLine (cx + ticks[j][0] * s, cy + ticks[j][1] * s, cx + ticks[j][2] * s, cy + ticks[j][3] * s, 1.54f * s);
            }
            const float l = fractf (0.14f * t);
            // Pairs of loop position and needle angle in degrees. Positions must rise, as the
            // search below divides by their difference, and the first and last angles must match
            // or the needle jumps when the loop restarts.
            const float keys[5][2] = { { 0.0f, -46.0f }, { 0.38f, 30.0f }, { 0.46f, 22.0f }, { 0.62f, 44.0f }, { 1.0f, -46.0f } };
            float deg = -46.0f;
            for (int k = 0; k < 4; ++k)
                if (l >= keys[k][0] && l <= keys[k + 1][0])
                {
                    // Eases between the two keys around l. At l = 0.42, halfway from 0.38 to 0.46,
                    // the needle stands at 30 - 8 * 0.5 = 26 degrees.
                    deg = keys[k][1] + (keys[k + 1][1] - keys[k][1]) * iconSmooth ((l - keys[k][0]) / (keys[k + 1][0] - keys[k][0]));
                    break;
                }
            const float th = juce::degreesToRadians (deg);
            // The angle is measured from straight up, hence sine for x and minus cosine for y. At
            // 9.9s the needle stops just short of the arc's 10.45s.
            const auto needle = iconLine (P.x, P.y, P.x + 9.9f * s * std::sin (th), P.y - 9.9f * s * std::cos (th));
            iconStroke3 (g, needle, c, 0x2e / 255.0f, 4.62f * s, 0x6b / 255.0f, 2.86f * s, whitened (c, 0.7692308f).withAlpha (1.0f), 1.54f * s);
            iconDisc (g, P.x, P.y, 6.6f * s, c.withAlpha ((juce::uint8) 0x47));
            iconDisc (g, P.x, P.y, 3.52f * s, iconAlpha (whitened (c, 0.7407407f), argA));
            break;
        }
        case 6:   // RAIN
        {
            const float phs[] = { 0.0f, 0.4f, 0.67f, 0.22f }, base[] = { -8.0f, -2.8f, 2.8f, 7.5f };
            for (int k = 0; k < 4; ++k)
            {
                const float N = fractf (0.85f * t + phs[k]);
                // Over one loop a drop falls from -9s to 11s and drifts left from 3s to -4s, close
                // to the slant of the streak itself.
                const float dx = (3.0f - 7.0f * N) * s, dy = (20.0f * N - 9.0f) * s;
                const float X = cx + base[k] * s + dx, Y = cy + dy;
                // The first factor hides the drop beyond 8s above or below the centre and shows it
                // fully within 5s, which covers the jump back to the top. The second fades it in
                // until N = 0.2 and then out. At N = 0.5, dy is 1s and O is 0.625.
                const float O = clamp01 (juce::jlimit (0.0f, 1.0f, (8.0f - std::abs (dy) / s) / 3.0f) * (N < 0.2f ? N / 0.2f : 1.0f - (N - 0.2f) / 0.8f));
                iconStroke3 (g, iconLine (X + s, Y - 2.5f * s, X - s, Y + 2.5f * s), c, 0.24f * O, 4.2f * s, 0.55f * O, 2.6f * s,
                         iconAlpha (whitened (c, 0.6666667f), O), 1.4f * s);
            }
            break;
        }
        case 7:   // THUNDER
        {
            const float v = fractf (0.125f * t);
            // Alpha of the light inside the cloud: strong, dim and strong again between 0.58 and
            // 0.69, then a short afterglow. The flicker from 0.88 to 0.91 comes without a bolt,
            // and the rest of the loop keeps a faint 0x1a.
            const juce::uint8 flash = v >= 0.58f && v < 0.61f ? 0xd9 : v >= 0.61f && v < 0.64f ? 0x3d : v >= 0.64f && v < 0.69f ? 0xce
                                      : v >= 0.69f && v < 0.72f ? 0x1e : v >= 0.88f && v < 0.91f ? 0x77 : 0x1a;
            g.setColour (whitened (c, 0.7692308f).withAlpha (flash));
            g.fillEllipse (cx - 8.0f * s, cy - 6.2f * s, 16.0f * s, 8.4f * s);
            juce::Path cloud;
            cloud.startNewSubPath (cx - 8.0f * s, cy + 0.9f * s);
            cloud.quadraticTo (cx - 9.0f * s, cy - 3.5f * s, cx - 5.0f * s, cy - 3.9f * s);
            cloud.quadraticTo (cx - 4.0f * s, cy - 7.3f * s, cx + 0.5f * s, cy - 6.6f * s);
            cloud.quadraticTo (cx + 5.0f * s, cy - 7.2f * s, cx + 6.0f * s, cy - 3.5f * s);
            cloud.quadraticTo (cx + 9.4f * s, cy - 2.9f * s, cx + 8.4f * s, cy + 0.9f * s);
            cloud.closeSubPath();
            iconStroke3 (g, cloud, c, 0x29 / 255.0f, 3.4f * s, 0x61 / 255.0f, 2.2f * s, iconAlpha (whitened (c, 0.8333333f), argA), 1.2f * s);
            // The bolt follows the same windows as the cloud's flash, so change both together; its
            // last window runs slightly longer, to 0.70 against 0.69.
            const float X = v >= 0.58f && v < 0.61f ? 1.0f : v >= 0.61f && v < 0.64f ? 0.15f : v >= 0.64f && v < 0.70f ? 1.0f : 0.0f;
            if (X > 0.01f)
            {
                juce::Path bolt;
                bolt.startNewSubPath (cx + 1.2f * s, cy + 0.9f * s);
                bolt.lineTo (cx - 1.8f * s, cy + 5.2f * s);
                bolt.lineTo (cx + 0.2f * s, cy + 5.2f * s);
                bolt.lineTo (cx - 1.3f * s, cy + 8.8f * s);
                bolt.lineTo (cx + 2.5f * s, cy + 4.2f * s);
                bolt.lineTo (cx + 0.4f * s, cy + 4.2f * s);
                bolt.closeSubPath();
                g.setColour (iconAlpha (c, 0.22f * X));
                g.strokePath (bolt, juce::PathStrokeType (4.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
                g.setColour (iconAlpha (c, 0.45f * X));
                g.strokePath (bolt, juce::PathStrokeType (2.2f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
                g.setColour (iconAlpha (whitened (c, 0.6896551f), X));
                g.fillPath (bolt);
            }
            for (int d = 0; d < 2; ++d)
            {
                // The two drops run half a loop apart, and each has no opacity at both ends of its
                // fall, which hides the jump back up.
                const float u = fractf (0.85f * t + 0.5f * (float) d);
                const float x = cx + (d == 0 ? -5.0f : 5.0f) * s;
                const float e = u < 0.3f ? u / 0.3f : 1.0f - (u - 0.3f) / 0.7f;
                g.setColour (iconAlpha (c, 0.275f * e));
                g.drawLine (x, cy + (2.1f + 6.0f * u) * s, x - 0.6f * s, cy + (4.9f + 6.0f * u) * s, 1.1f * s);
            }
            break;
        }
        case 8:   // ARTIFACT
        {
            auto diamond = [&] (float d, juce::Point<float> off)
            {
                juce::Path p;
                p.startNewSubPath (cx, cy - d);
                p.lineTo (cx + d, cy);
                p.lineTo (cx, cy + d);
                p.lineTo (cx - d, cy);
                p.closeSubPath();
                // Rotation comes first and the offset after it, so the offset stays along the
                // screen's axes however far the diamond has turned.
                p.applyTransform (juce::AffineTransform::rotation (0.1f * t, cx, cy).translated (off));
                return p;
            };
            const float gph = fractf (0.156f * t);
            float G = 0.0f;
            juce::Point<float> off;
            // For about a tenth of the loop the outline splits into ghosts, whose offset jumps
            // between three fixed values instead of gliding. Outside these windows G stays 0 and
            // no ghosts are drawn.
            if (gph >= 0.58f && gph < 0.61f) { G = 1.0f; off = { 2.5f * s, -s }; }
            else if (gph >= 0.61f && gph < 0.65f) { G = 1.0f; off = { -2.0f * s, s }; }
            else if (gph >= 0.65f && gph < 0.69f) { G = 0.6f; off = { s, 0.0f }; }
            // One ghost goes to each side of the centre, before the main diamond so that it stays
            // on top of them.
            if (G > 0.01f)
                for (auto o : { off, -off })
                {
                    const auto p = diamond (8.5f * s, o);
                    g.setColour (iconAlpha (c, 0.3f * G));
                    g.strokePath (p, juce::PathStrokeType (2.4f * s));
                    g.setColour (iconAlpha (c, 0.8f * G));
                    g.strokePath (p, juce::PathStrokeType (1.2f * s));
                }
            iconStroke3 (g, diamond (8.5f * s, {}), c, 0x29 / 255.0f, 3.6f * s, 0x61 / 255.0f, 2.3f * s, iconAlpha (whitened (c, 0.8f), argA), 1.3f * s);
            g.setColour (c.withAlpha ((juce::uint8) 0x99));
            g.strokePath (diamond (4.2f * s, {}), juce::PathStrokeType (s));
            break;
        }
        default:
            break;
    }
}

// Lays the box out from its right end: name, arrow and volume knob end 29 units short of the
// panel's right edge, and the left end moves with the length of the name. Painting also refreshes
// the rectangles that go with what was drawn.
void HarmonicPS2Panel::paintTextureBox (juce::Graphics& g)
{
    const float W = (float) getWidth(), t = harmAnimPhase;
    const int v = (int) raw (pTexture);
    const int i = currentTexture();
    const juce::String name (texNm9[(size_t) i]);
    const float R = W - 29.0f;
    // The furthest left the box may reach: clear of the key box by 16 units, and never left of a
    // limit tied to the panel's width. For W = 900 that second limit is 576.
    const float A = juce::jmax ((float) harmKeyBoxRect.getRight() + 16.0f, 196.0f + (W - 212.0f) / 2.0f + 36.0f);
    static constexpr float sizes[] = { 16.0f, 15.3f, 14.6f, 13.9f, 13.2f, 12.5f, 11.8f, 11.1f };
    float w = 0.0f, C = 0.0f, chosen = 10.5f;
    for (float z : sizes)
    {
        // Tries sizes from large to small and takes the first that fits. The 75 units on top of
        // the name hold the pictogram, the arrow and the knob. When none fits, chosen stays 10.5
        // while w and C keep the measurements made at 11.1.
        w = harmFont (z, true).getStringWidthFloat (name);
        C = w + 75.0f;
        if (R - A >= C)
        {
            chosen = z;
            break;
        }
    }
    const float L = R - C;

    if (v >= 1)
        harmDrawTextureIcon (g, i, L + 11.0f, 73.0f, 1.15f, col (harmTextureColour (i)));
    else
    {
        // With no texture, a soft disc breathes in place of the pictogram. The shift of 1.57,
        // about a quarter turn, starts it at its smallest, and the radius eases between 5.5 and
        // 8.5.
        const float p = 0.5f + 0.5f * std::sin (1.5f * t - 1.57f), m = p * p * (3.0f - 2.0f * p);
        const float r = 5.5f + 3.0f * m;
        g.setColour (col (0xa89ee1u, 0.1f + 0.12f * m));
        g.fillEllipse (L + 11.0f - r, 73.0f - r, 2 * r, 2 * r);
        g.setColour (col (whitened (juce::Colour (0xffa89ee1), 0.7142857f).withAlpha (clamp01 (0.55f + 0.4f * m))));
        g.fillEllipse (L + 9.2f, 71.2f, 3.6f, 3.6f);
    }
    g.setFont (harmFont (chosen, true));
    // A dark copy one unit down and to the right acts as a shadow, so it has to be drawn before
    // the name itself.
    g.setColour (juce::Colour (0x8c04030c));
    g.drawText (name, juce::Rectangle<float> (L + 30.0f, 64.0f, w + 2.0f, 20.0f), juce::Justification::centredLeft, false);
    g.setColour (v <= 0 ? col (0xd9aaa2d2u) : col (whitened (harmTextureColour (i), 0.7407407f).withAlpha ((juce::uint8) 0xf2)));
    g.drawText (name, juce::Rectangle<float> (L + 29.0f, 63.0f, w + 2.0f, 20.0f), juce::Justification::centredLeft, false);

    const float xt = L + 29.0f + w + 10.5f;
    juce::Path tri;
    // The arrow points up while the list is open and down while it is closed.
    if (harmTextureMenuOpen)
        tri.addTriangle (xt - 3.6f, 75.16f, xt + 3.6f, 75.16f, xt, 70.48f);
    else
        tri.addTriangle (xt - 3.6f, 70.84f, xt + 3.6f, 70.84f, xt, 75.52f);
    g.setColour (col (0xd9a08cffu));
    g.fillPath (tri);

    // L + C equals R, so the knob, 8.5 in radius, ends exactly at the box's right limit.
    const float k = L + C - 8.5f;
    g.setColour (col (0xd9141030u));
    g.fillEllipse (k - 8.5f, 64.5f, 17.0f, 17.0f);
    g.setColour (col (0xb2b2a2ffu));
    g.drawEllipse (k - 8.5f, 64.5f, 17.0f, 17.0f, 1.2f);
    // Maps 0 to 100 onto a sweep of 270 degrees with 50 pointing straight up; 75 gives 67.5
    // degrees to the right.
    const float a = juce::degreesToRadians (raw (pTexVolume) / 100.0f * 270.0f - 135.0f);
    g.setColour (col (0xffded4ffu));
    g.drawLine (k, 73.0f, k + 6.12f * std::sin (a), 73.0f - 6.12f * std::cos (a), 1.8f);

    // Wider than the 17-unit knob, which makes it easier to hit. It starts about 9 units right of
    // where the box's rectangle ends, so the two do not overlap; keep that gap when changing
    // either width.
    harmTextureVolumeRect = { (int) (k - 13.5f), 59, 27, 27 };
    harmTextureBoxRect = { (int) L - 4, 60, (int) (w + 48.0f), 26 };
    harmTextureBoxCentreX = L + C / 2.0f;
}

// Draws the open list just below the box and stores the rectangles of the list, the OFF button and
// the cells as it goes.
void HarmonicPS2Panel::paintTextureList (juce::Graphics& g)
{
    const float t = harmAnimPhase;
    const int v = (int) raw (pTexture);
    const int x = textureListX (harmTextureBoxCentreX, getWidth());
    const int y = harmTextureBoxRect.getBottom() + 4;
    // The size follows from the cells: 10 + 150 + 6 + 150 + 10 = 326 across, and 30 for the
    // header, four rows at a pitch of 38 less the last gap of 4, and 10 below make 188.
    harmTextureMenuRect = { x, y, 326, 188 };
    g.setColour (col (0xf5080619u));
    g.fillRoundedRectangle (harmTextureMenuRect.toFloat(), 6.0f);
    g.setColour (col (0x4c826ef0u));
    g.drawRoundedRectangle (harmTextureMenuRect.toFloat(), 6.0f, 0.8f);
    g.setFont (harmFont (11.0f, true));
    g.setColour (col (0x8c42ffffu));
    g.drawText ("SELECT TEXTURE", juce::Rectangle<int> (x + 10, y + 6, 130, 14), juce::Justification::centredLeft, false);

    // Ends at x + 316, flush with the right edge of the second column.
    harmTextureOffRect = { x + 262, y + 7, 54, 18 };
    const auto off = harmTextureOffRect.toFloat();
    if (v == 0)
    {
        g.setColour (col (0xc878ffu, 0.18f + 0.06f * (0.5f + 0.5f * std::sin (1.5f * t))));
        g.fillRoundedRectangle (off, 4.0f);
        g.setColour (col (0x99c878ffu));
        g.drawRoundedRectangle (off, 4.0f, 0.8f);
        g.setColour (col (0xebf0e6ffu));
    }
    else
    {
        g.setColour (col (0xb214122du));
        g.fillRoundedRectangle (off, 4.0f);
        g.setColour (col (0x407864c8u));
        g.drawRoundedRectangle (off, 4.0f, 0.8f);
        g.setColour (col (0xcc9a8acau));
    }
    g.setFont (harmFont (10.0f, true));
    g.drawText ("OFF", off, juce::Justification::centred, false);

    for (int k = 0; k < 8; ++k)
    {
        // Fills two columns row by row: k = 5 lands in the right column of the third row, at x +
        // 166, y + 106.
        const juce::Rectangle<int> cell (x + 10 + 156 * (k % 2), y + 30 + 38 * (k / 2), 150, 34);
        harmTextureCellRects[(size_t) k] = cell;
        const auto cf = cell.toFloat();
        const float p = 0.5f + 0.5f * std::sin (0.5f * (float) k + 1.5f * t);
        // Cells count from 0 and textures from 1, so with the texture off v - 1 is -1 and no cell
        // is selected. Selection wins over hover, so the chosen cell keeps its look under the
        // mouse.
        const bool selected = k == v - 1, hovered = ! selected && k == harmTextureMenuHover;
        if (selected)
        {
            g.setColour (col (0xc878ffu, 0.14f + 0.05f * p));
            g.fillRoundedRectangle (cf, 4.0f);
            g.setColour (col (0xc878ffu, 0.45f + 0.15f * p));
            g.drawRoundedRectangle (cf, 4.0f, 1.0f);
            g.setColour (col (0xc878ffu, 0.5f + 0.3f * p));
            g.fillRoundedRectangle (cf.getX() + 4.0f, cf.getY() + 6.0f, 2.0f, 22.0f, 1.0f);
            g.setColour (col (0xe6c878ffu));
            g.fillEllipse (cf.getX() + 137.5f, cf.getY() + 7.5f, 5.0f, 5.0f);
        }
        else if (hovered)
        {
            g.setColour (col (0x14a082f0u));
            g.fillRoundedRectangle (cf, 4.0f);
            g.setColour (col (0x38a082f0u));
            g.drawRoundedRectangle (cf, 4.0f, 0.8f);
        }
        else
        {
            g.setColour (col (0x8c14122du));
            g.fillRoundedRectangle (cf, 4.0f);
            g.setColour (col (0x1a5a4bb4u));
            g.drawRoundedRectangle (cf, 4.0f, 0.5f);
        }
        harmDrawTextureIcon (g, k + 1, cf.getX() + 24.0f, cf.getY() + 17.0f, 1.4f,
                             col (harmTextureColour (k + 1).withAlpha ((juce::uint8) (selected ? 0xff : hovered ? 0xf2 : 0xcc))));
        g.setFont (harmFont (selected ? 15.0f : 14.0f, true));
        g.setColour (col (selected ? 0xf2f0e6ffu : hovered ? 0xebe1d7fcu : 0xd9d4caf2u));
        // Index k + 1 skips the entry at 0, which is not offered as a cell.
        g.drawText (texNm9[(size_t) (k + 1)], juce::Rectangle<float> (cf.getX() + 42.0f, cf.getY(), 102.0f, 34.0f),
                    juce::Justification::centredLeft, false);
    }
}
}
