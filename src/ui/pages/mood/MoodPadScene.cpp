/*
 * Draws the mood pad's hologram: a wireframe sphere with ghost copies beside it, a background
 * texture, and pixel passes that add glitches, a fading trail and a mirrored floor. drawMoodScene
 * paints ghosts and streaks first and the main sphere last, with renderSphere doing both kinds of
 * sphere. No random state is kept here: variation comes from hash and valueNoise fed with indices
 * and time. The pixel passes work on premultiplied pixels; applyGlitch changes its image in place,
 * while blendTrail and buildDisplay read their sources and write to another image.
 */
#include "ui/pages/mood/MoodPadScene.h"

#include "ui/draw/HoloMath.h"
#include "ui/draw/TightFill.h"
#include "ui/look/Palette.h"
#include "ui/pages/mood/MoodDraw.h"

#include <array>
#include <cmath>

namespace lm::pad
{
namespace
{
using holo::hash;
using holo::valueNoise;
constexpr float pi = juce::MathConstants<float>::pi;

juce::Colour withHueOf (juce::Colour c, juce::Colour hueSource)
{
    const float hue = hueSource.getSaturation() > 0.0f ? hueSource.getHue() : 0.0f;
    return juce::Colour::fromHSV (hue, c.getSaturation(), c.getBrightness(), c.getFloatAlpha());
}

struct Projected
{
    float x, y, z;
};

// Rotates about the vertical axis by `angle`, tilts by 0.45 rad, projects.
Projected project (float px, float py, float pz, float angle, float cx, float cy, float scale)
{
    const float c = std::cos (angle), s = std::sin (angle);
    const float x = px * c - pz * s;
    const float z = px * s + pz * c;
    // 0.9004471 and 0.4349655 are the cosine and sine of the 0.45 rad tilt.
    const float y2 = 0.9004471f * py - 0.4349655f * z;
    const float z2 = 0.9004471f * z + 0.4349655f * py;
    // Perspective, with larger z farther away: z2 = 0 keeps the scale, z2 = 1 gives 3.2 / 4.2 =
    // 0.76 and z2 = -1 gives 3.2 / 2.2 = 1.45. Points must stay well short of z2 = -3.2, where the
    // divisor reaches zero.
    const float q = 3.2f / (z2 + 3.2f);
    return { cx + scale * q * x, cy + scale * q * y2, z2 };
}

struct Pass
{
    juce::Colour colour;
    float width, alpha, offset;
};
}

// Draws latitude rings in one or more overlaid layers, then loose dust. Raising a adds layers,
// ripple and dust; twist turns each ring in proportion to its latitude; seed shifts the noise so
// that spheres do not tremble alike. A ghost is drawn at half scale (U) with fewer rings, a single
// layer, no glints and no dust. path is working storage, cleared before each pass, so its earlier
// content is lost.
void renderSphere (juce::Graphics& g, juce::Path& path, float x, float cy, float R, float alpha, float t, float spin, float twist,
                   float a, juce::Colour colour, float seed, bool ghost)
{
    const int K = ghost ? 5 : 8;
    const int points = ghost ? 37 : 49;
    const int layers = ghost ? 1 : juce::roundToInt (3.0f * a) + 1;
    const float U = ghost ? 0.5f : 1.0f, D = ghost ? 0.9f : 1.1f, threshold = ghost ? 0.92f : 0.86f;

    std::array<Pass, 3> passes {};
    int passCount = 0;
    if (ghost)
    {
        passes[0] = { colour, D + 1.2f, 0.5f, 0.0f };
        passes[1] = { withHueOf (mvPK, colour), 0.8f * D, 0.7f, 0.0f };
        passCount = 2;
    }
    else
    {
        passes[0] = { withHueOf (mvDEEP, colour), D + 3.4f, 0.32f, 3.4f };
        passes[1] = { withHueOf (mvICE, colour), D + 1.8f, 0.16f, -1.7f };
        passes[2] = { colour, D + 1.4f, 0.45f, 0.0f };
        passCount = 3;
    }
    const auto glintBlend = colour.interpolatedWith (mvPK, 0.4f);
    // Floored time holds the dropouts and glints for a moment and then switches them, instead of
    // changing them on each frame.
    const float step5 = std::floor (5.0f * t), step45 = std::floor (4.5f * t);
    std::array<juce::Point<float>, 49> base {};
    std::array<bool, 49> kept {};

    for (int u = 0; u < layers; ++u)
    {
        const float fu = (float) u;
        const float layerAlpha = alpha * (u == 0 ? 0.85f : 0.3f * (1.0f - fu / ((float) layers + 0.001f)));
        const float psi = spin + 0.05f * fu * a;
        for (int e = 1; e < K; ++e)
        {
            const float fe = (float) e;
            // The poles themselves are left out: for K = 8, e = 1..7 gives latitudes from -67.5 to
            // 67.5 degrees, with e = 4 on the equator.
            const float phi = fe * pi / (float) K - pi / 2.0f;
            const float ringAlpha = layerAlpha * ((e & 1) != 0 ? 1.0f : 0.55f);
            const float s = 11.0f * fe + 97.0f * fu + seed;
            const float angle = phi * twist + 0.15f * fu * a + psi;
            for (int i = 0; i < points; ++i)
            {
                const float fi = (float) i;
                const float th = 2.0f * pi * fi / (float) (points - 1);
                const auto p = project (std::cos (th) * std::cos (phi),
                                        std::sin (phi) + 0.035f * (1.0f + 1.6f * a) * std::sin (3.0f * th + 0.35f * t + fe),
                                        std::sin (th) * std::cos (phi), angle, x, cy, R * U);
                const float jx = 3.6f * (valueNoise (1.6f * t + 0.9f * fi + s) - 0.5f) + 1.8f * (valueNoise (3.1f * t + 3.7f * fi + s) - 0.5f);
                const float jy = 3.6f * (valueNoise (1.5f * t + 0.9f * fi + s + 50.0f) - 0.5f)
                                 + 1.8f * (valueNoise (2.9f * t + 3.7f * fi + s + 80.0f) - 0.5f);
                base[(size_t) i] = { p.x + U * jx, p.y + U * jy };
                // Decided once per point and used by each pass, so a gap falls at the same place
                // in all the ring's strokes.
                kept[(size_t) i] = hash (step5 + 3.7f * fi + s) <= threshold;
            }
            // The ring's passes (shifted by their offsets, stroked with mitred
            // joints) and its glints all lie near its points: drawn under a clip
            // of that reach, each shape's coverage is built over the ring's rows
            // rather than the whole picture's.
            juce::Graphics::ScopedSaveState ringClip (g);
            // Counts just the points filled for this ring, since a ghost uses 37 of the 49 slots.
            // The margin is the largest pass offset, four times the widest stroke and 2 px more; a
            // larger offset or width in passes needs the same change here, or strokes get cut off.
            g.reduceClipRegion (juce::Rectangle<float>::findAreaContainingPoints (base.data(), points)
                                    .expanded (3.4f * U + 4.0f * (D + 3.4f) + 2.0f)
                                    .getSmallestIntegerContainer());
            for (int k = 0; k < passCount; ++k)
            {
                const auto& pass = passes[(size_t) k];
                path.clear();
                bool inRun = false;
                for (int i = 0; i < points; ++i)
                {
                    if (! kept[(size_t) i])
                    {
                        inRun = false;
                        continue;
                    }
                    const juce::Point<float> q (base[(size_t) i].x + U * pass.offset, base[(size_t) i].y + U * 0.6f * pass.offset);
                    if (inRun)
                        path.lineTo (q);
                    else
                        path.startNewSubPath (q);
                    inRun = true;
                }
                g.setColour (moodAlpha (pass.colour, pass.alpha * ringAlpha));
                strokePathTight (g, path, juce::PathStrokeType (pass.width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }
            if (ghost)
                continue;
            // Glints follow base without looking at kept, so they can light pieces of the ring
            // inside a gap. The hash sorts the segments: above 0.88 nothing, below 0.22 a small
            // square at the midpoint, otherwise a line.
            for (int j = 0; j + 1 < points; ++j)
            {
                const float arg = 7.3f * (float) j + s + step45;
                const float h = hash (arg);
                if (h > 0.88f)
                    continue;
                const float m = hash (1.7f * arg) * 1.1f + 0.25f;
                const float strength = m * ringAlpha;
                const auto a0 = base[(size_t) j], a1 = base[(size_t) j + 1];
                if (h < 0.22f)
                {
                    g.setColour (moodAlpha (mvPK, 0.9f * strength));
                    g.fillRect ((a0.x + a1.x) * 0.5f - 0.65f, (a0.y + a1.y) * 0.5f - 0.65f, 1.3f, 1.3f);
                }
                else
                {
                    g.setColour (moodAlpha (m > 1.05f ? mvPK : glintBlend, strength));
                    drawLineTight (g, { a0, a1 }, (hash (2.3f * arg) * 1.1f + 0.55f) * D * (m > 1.05f ? 1.5f : 1.0f));
                }
            }
        }
    }
    if (ghost)
        return;
    const int dust = juce::roundToInt (100.0f * a) + 70;
    const float step3 = std::floor (3.0f * t);
    for (int i = 0; i < dust; ++i)
    {
        const float fi = (float) i;
        const float th = 2.0f * pi * hash (3.3f * fi);
        // Taking acos of an even spread over -1..1 covers the sphere evenly instead of crowding
        // the poles. The clamp keeps the argument inside the domain of acos, which would otherwise
        // return NaN.
        const float ph = std::acos (juce::jlimit (-1.0f, 1.0f, 2.0f * hash (7.7f * fi) - 1.0f)) - pi / 2.0f;
        const float dist = 1.0f + 0.45f * a * hash (5.1f * fi);
        const auto p = project (dist * std::cos (th) * std::cos (ph), dist * std::sin (ph), dist * std::sin (th) * std::cos (ph),
                                ph * twist + spin, x, cy, R);
        // Larger z is farther away, so this drops dust on the far side.
        if (p.z >= 0.3f)
            continue;
        const float hb = hash (fi + step3);
        const float side = hb > 0.85f ? 2.0f : 1.3f;
        g.setColour (moodAlpha (i % 5 == 0 ? mvPK : colour, (hb * 0.55f + 0.1f) * (0.7f * a + 0.5f) * alpha));
        g.fillRect (p.x, p.y, side, side);
    }
}

void drawMoodScene (juce::Graphics& g, const SceneParams& p, juce::Path& path)
{
    const float padH = 0.373f * p.H, cy = 0.2615f * p.H, R = 0.34f * padH, cx = p.W / 2.0f;
    // The number of ghost steps grows with sy: 0.5 gives 2, 1 gives 4, and below 0.125 there are
    // none.
    const int n = juce::roundToInt (4.0f * p.sy);
    const float sigma = p.sx > 0.0f ? 1.0f : -1.0f;
    const float twist = 1.9f * p.sx;
    for (int k = n; k >= 1; --k)
    {
        const float fk = (float) k;
        // Dividing by n + 1 keeps the farthest ghost from fading to nothing: with sy = 0.5 and n =
        // 2, k = 1 gives 0.33 and k = 2 gives 0.17.
        const float e = (1.0f - fk / (float) (n + 1)) * p.sy;
        const float radius = std::pow (0.82f, fk) * R, spin = p.spin - 0.35f * fk;
        // Near the centre the ghosts stand on both sides at 0.55 strength, with different seeds
        // for each twin. Farther out the train follows the sign of sx, and the nearest step adds
        // one faint echo on the opposite side.
        if (std::abs (p.sx) < 0.08f)
        {
            renderSphere (g, path, cx - 1.35f * R * fk, cy, radius, 0.55f * e * p.flicker, p.t, spin, twist, 0.5f * p.sy, p.tint, 131.0f * fk, true);
            renderSphere (g, path, cx + 1.35f * R * fk, cy, radius, 0.55f * e * p.flicker, p.t, spin, twist, 0.5f * p.sy, p.tint, 151.0f * fk, true);
        }
        else
        {
            renderSphere (g, path, cx + sigma * 1.35f * R * fk, cy, radius, e * p.flicker, p.t, spin, twist, 0.5f * p.sy, p.tint, 131.0f * fk, true);
            if (k == 1)
                renderSphere (g, path, cx - 0.9f * 1.35f * R * sigma, cy, 0.7f * R, 0.25f * e * p.flicker, p.t, spin, twist, 0.4f * p.sy,
                              p.tint, 977.0f, true);
        }
    }
    if (n > 0)
    {
        const float step5 = std::floor (5.0f * p.t);
        for (int l = 0; l < 26; ++l)
        {
            const float fl = (float) l;
            g.setColour (moodAlpha (p.tint, (hash (step5 + fl) * 0.7f + 0.3f) * 0.2f * p.sy * p.flicker));
            const float y = cy + 1.5f * R * (hash (11.3f * fl) - 0.5f);
            const float x1 = cx + sigma * 1.35f * R * (float) n * hash (3.7f * fl) + 1.4f * R * (hash (7.1f * fl) - 0.5f);
            const float x2 = x1 + sigma * (26.0f * hash (5.3f * fl) + 8.0f);
            g.fillRect (juce::jmin (x1, x2), y, std::abs (x2 - x1), 1.0f);
        }
    }
    renderSphere (g, path, cx, cy, R, p.flicker, p.t, p.spin, twist, p.sy, p.tint, 0.0f, false);
}

// Takes no time input: positions, sizes and colours come from the loop index and the given size.
// The 90 soft blobs go under the 12 short curved scratches.
void drawBackgroundTexture (juce::Graphics& g, float W, float H)
{
    for (int i = 0; i < 90; ++i)
    {
        const float fi = (float) i;
        const float cx = hash (3.1f * fi) * W, cy = hash (7.7f * fi) * H, r = hash (11.3f * fi) * 60.0f + 8.0f;
        const auto c = hash (5.9f * fi) > 0.45f ? moodAlpha (juce::Colours::black, 0.05f + 0.1f * hash (fi))
                                                 : moodAlpha (juce::Colour (0xff78bef0), 0.02f + 0.04f * hash (fi));
        g.setGradientFill (juce::ColourGradient (c, cx, cy, c.withAlpha (0.0f), cx + r, cy, true));
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    }
    for (int j = 0; j < 12; ++j)
    {
        const float fj = (float) j;
        const float x0 = hash (13.7f * fj) * W, y0 = hash (17.3f * fj) * H;
        const float L = hash (7.1f * fj) * 70.0f + 16.0f, th = 2.0f * pi * hash (3.3f * fj);
        const auto base = hash (fj) > 0.5f ? juce::Colour (0xffc8e6ff) : juce::Colours::black;
        juce::Path p;
        p.startNewSubPath (x0, y0);
        p.quadraticTo (x0 + 0.5f * L * std::cos (th) + 12.0f * hash (9.0f * fj) - 6.0f, y0 + 0.5f * L * std::sin (th),
                       x0 + L * std::cos (th), y0 + L * std::sin (th));
        g.setColour (moodAlpha (base, hash (2.0f * fj) * 0.05f + 0.04f));
        g.strokePath (p, juce::PathStrokeType (0.7f));
    }
}

namespace
{
// The cast holds only for 4-byte ARGB pixels. applyGlitch tests the format; blendTrail and
// buildDisplay compare sizes alone, so their images must already be ARGB.
juce::PixelARGB* row (juce::Image::BitmapData& bd, int y) noexcept
{
    return reinterpret_cast<juce::PixelARGB*> (bd.getLinePointer (y));
}
const juce::PixelARGB* row (const juce::Image::BitmapData& bd, int y) noexcept
{
    return reinterpret_cast<const juce::PixelARGB*> (bd.getLinePointer (y));
}

// Premultiplied src over dst.
void over (juce::PixelARGB& dst, const juce::PixelARGB& src) noexcept
{
    // Premultiplied channels do not exceed their alpha, so the sums stay within 255: alpha 128
    // over an opaque pixel gives 128 + 127 = 255.
    const juce::uint32 inv = 255u - src.getAlpha();
    dst.setARGB ((juce::uint8) (src.getAlpha() + (dst.getAlpha() * inv) / 255u), (juce::uint8) (src.getRed() + (dst.getRed() * inv) / 255u),
                 (juce::uint8) (src.getGreen() + (dst.getGreen() * inv) / 255u), (juce::uint8) (src.getBlue() + (dst.getBlue() * inv) / 255u));
}
}

void applyGlitch (juce::Image& image, float t, std::vector<juce::PixelARGB>& scratch)
{
    const int W = image.getWidth(), H = image.getHeight();
    if (W < 4 || H < 4 || image.getFormat() != juce::Image::ARGB)
        return;
    juce::Image::BitmapData bd (image, juce::Image::BitmapData::readWrite);
    jassert (bd.pixelStride == 4);
    const float g9 = std::floor (9.0f * t), g20 = std::floor (20.0f * t);

    // g9 turns the slices on and off in bursts. scratch must already hold a row of W pixels,
    // otherwise they are skipped while the specks below still run. H >= 20 keeps the range of
    // start rows from going negative.
    if (H >= 20 && (int) scratch.size() >= W && hash (3.3f * g9) > 0.62f)
    {
        const int slices = (int) (2.0f * hash (1.7f * g9)) + 1;
        for (int k = 0; k < slices; ++k)
        {
            const float fk = (float) k;
            const int y = (int) (hash (7.7f * g9 + 13.0f * fk) * (float) (H - 20));
            const int height = (int) (12.0f * hash (5.1f * g9 + 7.0f * fk)) + 3;
            const int dx = (int) (10.0f * (hash (11.3f * g9 + 3.0f * fk) - 0.5f));
            for (int yy = juce::jmax (0, y); yy < juce::jmin (H, y + height); ++yy)
            {
                auto* line = row (bd, yy);
                // The shifted copy would read pixels the loop has already changed, hence the saved
                // row. Blending it over the original leaves a doubled picture, not a moved one.
                std::copy (line, line + W, scratch.begin());
                for (int x = juce::jmax (0, dx); x < juce::jmin (W, W + dx); ++x)
                    over (line[x], scratch[(size_t) (x - dx)]);
            }
        }
    }

    for (int l = 0; l < 170; ++l)
    {
        const float fl = (float) l;
        const int x = (int) (hash (9.1f * fl + g20) * (float) (W - 3));
        const int y = (int) (hash (4.7f * fl + g20 + 31.0f) * (float) (H - 3));
        const int size = hash (2.9f * fl) >= 0.625f ? 2 : 1;
        // A fixed-point factor out of 256: a hash of 0 keeps 166 and a hash of 1 keeps 38. All
        // four channels are scaled by it, so the pixel stays premultiplied.
        const auto keep = (juce::uint32) juce::roundToInt (256.0f * (1.0f - (0.35f + 0.5f * hash (g20 + fl))));
        for (int yy = y; yy < y + size; ++yy)
        {
            auto* line = row (bd, yy);
            for (int xx = x; xx < x + size; ++xx)
            {
                auto& p = line[xx];
                p.setARGB ((juce::uint8) ((p.getAlpha() * keep) >> 8), (juce::uint8) ((p.getRed() * keep) >> 8),
                           (juce::uint8) ((p.getGreen() * keep) >> 8), (juce::uint8) ((p.getBlue() * keep) >> 8));
            }
        }
    }
}

// Puts render over a faded trail and stores the result in scratch, whose size is the reference; on
// a mismatch scratch is left untouched. trail itself does not change, so the fade builds up only
// if the result is passed in as the next trail.
void blendTrail (const juce::Image& trail, const juce::Image& render, juce::Image& scratch)
{
    const int W = scratch.getWidth(), H = scratch.getHeight();
    if (trail.getWidth() != W || trail.getHeight() != H || render.getWidth() != W || render.getHeight() != H)
        return;
    const juce::Image::BitmapData t (trail, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData r (render, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData s (scratch, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < H; ++y)
    {
        const auto* tl = row (t, y);
        const auto* rl = row (r, y);
        auto* sl = row (s, y);
        for (int x = 0; x < W; ++x)
        {
            const auto& src = rl[x];
            const auto& old = tl[x];
            // An opaque new pixel gives k = 0 and hides the trail. An empty one gives 179, so an
            // old 255 falls to 179 and, passed through again, to 125; truncation brings it down to
            // 0 in the end.
            const juce::uint32 k = (179u * (255u - src.getAlpha())) / 255u;   // 70 % of what the new frame leaves uncovered
            sl[x].setARGB ((juce::uint8) (src.getAlpha() + (old.getAlpha() * k) / 255u), (juce::uint8) (src.getRed() + (old.getRed() * k) / 255u),
                           (juce::uint8) (src.getGreen() + (old.getGreen() * k) / 255u), (juce::uint8) (src.getBlue() + (old.getBlue() * k) / 255u));
        }
    }
}

void buildDisplay (const juce::Image& trail, juce::Image& display, float t, float yf)
{
    const int W = display.getWidth(), H = display.getHeight();
    if (trail.getWidth() != W || trail.getHeight() != H)
        return;
    const juce::Image::BitmapData src (trail, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (display, juce::Image::BitmapData::writeOnly);
    const float g30 = std::floor (30.0f * t);
    for (int y = 0; y < H; ++y)
    {
        const int y6 = y - y % 6;
        // Six neighbouring rows share one shift, so the picture slips in bands.
        const int s = juce::roundToInt (1.8f * (hash (0.37f * (float) y6 + 7.7f * g30) - 0.5f));
        const auto* from = row (src, y);
        auto* to = row (dst, y);
        for (int x = 0; x < W; ++x)
        {
            const int sx = x - s;
            // Columns with no source pixel are cleared explicitly, because a writeOnly mapping
            // gives no promise about what the image held before.
            if (sx >= 0 && sx < W)
                to[x] = from[sx];
            else
                to[x].setARGB (0, 0, 0, 0);
        }
    }
    const int floorRow = (int) yf;
    // At most 64 rows are mirrored. With yf at or past the bottom m is not positive, so the loop
    // does not run and the division by m is not reached.
    const int m = juce::jmin (H - floorRow, 64);
    for (int l = 0; l < m; ++l)
    {
        const int r = floorRow + l;
        // Mirrors about yf and squeezes to 55 %: with yf = 200, row 211 reads row (310 - 211) /
        // 0.55 = 180, so 11 rows down show 20 rows up.
        const int q = (int) ((1.55f * yf - (float) r) / 0.55f);
        if (r < 0 || r >= H || q < 0 || q >= H)
            continue;
        // Starts at 41/256, about 16 %, and with 64 rows falls to 1/256 on the last one.
        const auto factor = (juce::uint32) (41 - (41 * l) / m);
        const auto* from = row (src, q);
        auto* to = row (dst, r);
        for (int x = 0; x < W; ++x)
        {
            // Adds light instead of covering, and stops at 255 so that bright pixels do not wrap
            // round to dark ones.
            auto add = [factor] (juce::uint8 a, juce::uint8 b) { return (juce::uint8) juce::jmin (255u, (juce::uint32) a + ((juce::uint32) b * factor) / 256u); };
            to[x].setARGB (add (to[x].getAlpha(), from[x].getAlpha()), add (to[x].getRed(), from[x].getRed()),
                           add (to[x].getGreen(), from[x].getGreen()), add (to[x].getBlue(), from[x].getBlue()));
        }
    }
}
}
