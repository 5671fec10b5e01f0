#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/harmonic/HarmonicDrawMath.h"
#include "ui/draw/LineFill.h"
#include "ui/draw/PolygonStroke.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

// The page's backdrop and the resonator view: cubes on orbits, orbs, stars
// and the colour-cycling outline. The view's still layers (the box with its
// shadow, the scan lines and vignette) are drawn once per size and scale
// into pictures.

namespace lm
{
using namespace harm;

namespace
{
constexpr int kHarmGlowReduction = 4;   // screen pixels per small-picture pixel of the view's glows

// The framework's 48-bit generator, so the stars come out the same on every
// paint without keeping them (and without allocating).
struct HarmStarRandom
{
    juce::int64 seed;
    float next() noexcept
    {
        seed = (juce::int64) (((juce::uint64) seed * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        const auto bits = (juce::uint32) (seed >> 16);
        return juce::jmin ((float) ((double) bits / 4294967296.0), 0.99999988f);
    }
};


void addCubeFace (juce::Path& p, const std::array<juce::Point<float>, 8>& pts, const int* f)
{
    p.startNewSubPath (pts[(size_t) f[0]]);
    p.lineTo (pts[(size_t) f[1]]);
    p.lineTo (pts[(size_t) f[2]]);
    p.lineTo (pts[(size_t) f[3]]);
    p.closeSubPath();
}

constexpr int kHarmCubeFaces[6][4] = { { 0, 1, 2, 3 }, { 4, 5, 6, 7 }, { 0, 1, 5, 4 }, { 2, 3, 7, 6 }, { 0, 3, 7, 4 }, { 1, 2, 6, 5 } };
constexpr float kHarmCornerSigns[8][3] = { { 1, -1, -1 }, { 1, -1, 1 }, { 1, 1, 1 }, { 1, 1, -1 },
                                       { -1, -1, -1 }, { -1, -1, 1 }, { -1, 1, 1 }, { -1, 1, -1 } };
}

void HarmonicPS2Panel::easeVisualiser()
{
    const auto* published = pub().engine;
    const float engineLevel = pub().engineLevel != nullptr ? pub().engineLevel->load (std::memory_order_relaxed) : 0.0f;
    harmVisEngineLevel += (engineLevel - harmVisEngineLevel) * 0.08f;
    for (int p = 0; p < 12; ++p)
    {
        float target = 0.0f;
        if (published != nullptr)
            for (int o = 0; o < 3; ++o)
                target = juce::jmax (target, published->harmNoteLevels[(size_t) (p + 12 * o)].load (std::memory_order_relaxed));
        harmPitchClassLevel[(size_t) p] += (target - harmPitchClassLevel[(size_t) p]) * 0.06f;
    }
    easedMovement += (shown (pMovement) / 100.0f - easedMovement) * 0.03f;
    easedDensity += (shown (pDensity) / 100.0f - easedDensity) * 0.05f;
    easedAmount += (shown (pAmount) / 100.0f - easedAmount) * 0.05f;
    easedDecay += (shown (pDecay) / 100.0f - easedDecay) * 0.05f;
    easedShimmer += (shown (pShimmer) / 100.0f - easedShimmer) * 0.05f;
    easedMix += (shown (pMix) / 100.0f - easedMix) * 0.05f;
    easedDistance += (shown (pTexTone) / 100.0f - easedDistance) * 0.05f;
    for (auto& c : harmCubes)
        if (c.pitchClass >= 0)
            c.level += (harmPitchClassLevel[(size_t) (c.pitchClass % 12)] - c.level) * (0.2f - 0.197f * easedDecay);

    // The keyboard's activity glow follows the same levels.
    for (int pc = 0; pc < 12; ++pc)
    {
        float v = harmPitchClassLevel[(size_t) pc] * 3.0f * easedMix;
        if (v < 0.05f)
            v = v * v / 0.05f;
        v = clamp01 (v);
        auto& glow = harmPitchClassGlow[(size_t) pc];
        glow += (v - glow) * 0.4f;
        if (glow < 0.002f)
            glow = 0.0f;
    }
}

void HarmonicPS2Panel::drawSceneBoxLayer (juce::Graphics& g)
{
    const float W = (float) getWidth() - 212.0f, Hb = (float) getHeight() - 316.0f;
    const juce::Rectangle<int> shadowArea (186, 54, (int) W + 21, (int) Hb + 28);
    sceneBoxLayer.drawOnGrid (g, shadowArea, bypassedLook ? 1u : 0u, pagePhase, [&] (juce::Graphics& s)
    {
        s.addTransform (juce::AffineTransform::translation (-(float) shadowArea.getX(), -(float) shadowArea.getY()));
        for (int i = 0; i <= 6; ++i)
        {
            s.setColour (juce::Colour (0x21000000));
            s.fillRoundedRectangle (186.2f + 1.4f * (float) i, 61.0f - (float) i, W + 19.6f - 2.8f * (float) i,
                                    Hb + 19.6f - 2.8f * (float) i, 21.0f - (float) i);
        }
        juce::Path boxPath;
        boxPath.addRoundedRectangle (juce::Rectangle<float> (196.0f, 54.0f, W, Hb), 14.0f);
        s.setColour (col (0xff06040eu));
        s.fillPath (boxPath);
    });
}

void HarmonicPS2Panel::drawSceneOverlayLayer (juce::Graphics& g)
{
    const float W = (float) getWidth() - 212.0f, Hb = (float) getHeight() - 316.0f;
    const float X = 196.0f, Y = 54.0f, cx = X + W / 2.0f, cy = Y + Hb / 2.0f;
    const juce::Rectangle<float> box (X, Y, W, Hb);
    const auto boxArea = box.getSmallestIntegerContainer();
    sceneOverlayLayer.drawOnGrid (g, boxArea, bypassedLook ? 1u : 0u, pagePhase, [&] (juce::Graphics& s)
    {
        s.addTransform (juce::AffineTransform::translation (-(float) boxArea.getX(), -(float) boxArea.getY()));
        juce::Path boxPath;
        boxPath.addRoundedRectangle (box, 14.0f);
        s.reduceClipRegion (boxPath);
        s.setColour (col (0x0d9682ffu));
        for (float y = 55.0f; y < Y + Hb; y += 3.0f)
            s.fillRect (X, y, W, 1.0f);
        juce::ColourGradient vignette (juce::Colour (0x0004020c), cx, cy, juce::Colour (0xe604020c), X, Y, true);
        vignette.addColour (0.5, juce::Colour (0x0004020c));
        vignette.addColour (0.82, juce::Colour (0x6b04020c));
        s.setGradientFill (vignette);
        s.fillRect (box);
    });
}

void HarmonicPS2Panel::paintVisualiser (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight(), t = harmAnimPhase;
    const float W = w - 212.0f, Hb = h - 316.0f;
    if (W <= 1.0f || Hb <= 1.0f)
        return;
    const float X = 196.0f, Y = 54.0f;
    const float cx = X + W / 2.0f, cy = Y + Hb / 2.0f;
    const float G = 0.1f * harmSceneAngle;
    const float Hs = 14.0f * easedMovement + 2.5f;
    const juce::Rectangle<float> box (X, Y, W, Hb);
    // The view with its shadow and outline: nothing to do where the asked region misses it.
    if (! g.clipRegionIntersects (juce::Rectangle<float> (X - 12.0f, Y - 4.0f, W + 24.0f, Hb + 34.0f).getSmallestIntegerContainer()))
        return;
    juce::Path boxPath;
    boxPath.addRoundedRectangle (box, 14.0f);

    // Still layers: the box with its shadow, and the scan lines with the
    // vignette, each cached over its own area only.
    {
        // Inside, the box's ground (below) covers it.
        juce::Graphics::ScopedSaveState outside (g);
        excludeSceneBox (g);
        drawSceneBoxLayer (g);
    }
    const auto boxArea = box.getSmallestIntegerContainer();
    const float screen = screenScale (g);   // before the zoom below
    auto drawOverlay = [&] { drawSceneOverlayLayer (g); };

    // Everything in the box is clipped to its rectangle, which is cheap to
    // clip against; only shapes that reach its rounded corners or come near
    // its edges are clipped to the rounded outline itself.
    g.saveState();
    g.reduceClipRegion (boxArea);
    const auto inner = box.reduced (2.0f);
    const std::array<juce::Rectangle<float>, 4> corners { juce::Rectangle<float> (X, Y, 16.0f, 16.0f), { X + W - 16.0f, Y, 16.0f, 16.0f },
                                                          { X, Y + Hb - 16.0f, 16.0f, 16.0f }, { X + W - 16.0f, Y + Hb - 16.0f, 16.0f, 16.0f } };
    // What the renderer fills itself (a shape under the rounded outline's
    // clip, the halos' picture, the overlay) is drawn through a clip not much
    // larger than itself: the renderer builds a shape's coverage over the
    // whole height of the clip, so under the box-sized clip a small face,
    // line or disc costs as much as a large one. The clip reaches two screen
    // pixels past the shape's bounds, so no pixel the shape covers changes.
    auto reachesOutline = [&] (juce::Rectangle<float> bounds, const juce::AffineTransform& toPage)
    {
        const auto r = bounds.transformedBy (toPage);
        bool rounded = ! inner.contains (r);
        for (const auto& c : corners)
            rounded = rounded || c.intersects (r);
        return rounded;
    };
    auto clipped = [&] (juce::Rectangle<float> bounds, const juce::AffineTransform& toPage, auto&& draw)
    {
        const bool rounded = reachesOutline (bounds, toPage);
        juce::Graphics::ScopedSaveState state (g);
        const float margin = 2.0f / juce::jmax (0.05f, screen * std::sqrt (std::abs (toPage.getDeterminant()))) + 1.0f;
        if (! g.reduceClipRegion (bounds.expanded (margin).getSmallestIntegerContainer()))
            return;
        if (rounded)
            g.reduceClipRegion (boxPath, toPage.inverted());
        draw();
    };
    const juce::AffineTransform pageUnits;   // drawing in page units already
    // The faces, lines and discs are filled by the small-shape fills, which
    // build a shape's coverage over its own rows only (and leave every pixel
    // as a fill under the clip above would): they need no clip of their own
    // but where they reach the rounded outline.
    auto shape = [&] (juce::Rectangle<float> bounds, const juce::AffineTransform& toPage, auto&& draw)
    {
        if (reachesOutline (bounds, toPage))
            clipped (bounds, toPage, draw);
        else
            draw();
    };

    // The ground: the box's dark fill with the inner glow, a smooth radial
    // gradient, painted small and stretched (it changes with the levels).
    {
        const auto toSmall = sceneGround.begin (boxArea, screen, kHarmGlowReduction, true, false, pagePhase);
        juce::Graphics s (sceneGround.small());
        s.fillAll (col (0xff06040eu));
        s.addTransform (toSmall);
        const float R = 0.44f * W + 30.0f * harmVisEngineLevel + 50.0f * easedAmount;
        juce::ColourGradient glow (col (0x8c78ffu, 0.3f + 0.12f * easedMix), cx, cy, col (0x0028206eu), cx + R, cy, true);
        glow.addColour (0.3, col (0x1c6e5ce6u));
        glow.addColour (0.6, col (0x063c309bu));
        s.setGradientFill (glow);
        s.fillRect (box.getIntersection ({ cx - R, cy - R, 2 * R, 2 * R }));
    }
    // (Under the box's clip already; through its rounded outline.)
    sceneGround.drawRounded (g, box.toNearestInt(), 14.0f, box, stretchScratch);

    // Stars, from a fixed seed.
    {
        HarmStarRandom r { 20240607LL };
        for (int i = 0; i < 64; ++i)
        {
            const float u1 = r.next(), u2 = r.next(), u3 = r.next(), u4 = r.next(), u5 = r.next(), u6 = r.next();
            const float s = 0.12f + 0.3f * u4, phi = 6.2832f * u5, b = 0.45f + 0.4f * u6;
            float sx = u1 * W - 6.0f * t * s;
            sx -= std::floor (sx / W) * W;
            const float x = X + sx, y = Y + u2 * Hb, rad = 0.4f + 1.1f * u3;
            g.setColour (col (0xd2dcffu, b * (0.35f + 0.65f * (0.5f + 0.5f * std::sin (1.4f * t * s + phi)))));
            shape ({ x - rad, y - rad, 2 * rad, 2 * rad }, pageUnits, [&] { fillEllipseDirect (g, { x - rad, y - rad, 2 * rad, 2 * rad }); });
        }
    }

    // The scene, zoomed by DISTANCE about the box centre.
    {
        const float z = 0.55f + 0.45f * clamp01 (easedDistance);
        g.saveState();
        const auto zoom = juce::AffineTransform::scale (z, z, cx, cy);
        g.addTransform (zoom);
        const float ox = cx - 34.0f;
        const auto mask = noteMask();

        auto project = [&] (const HarmResonatorCube& c, float Rc, float A, float B, float theta, float u, float v, float wl,
                            float& zOut) -> juce::Point<float>
        {
            const float x1 = u * std::cos (A) - v * std::sin (A);
            const float y1 = u * std::sin (A) + v * std::cos (A);
            const float phi = B + G;
            const float xp = wl * std::cos (phi) - x1 * std::sin (phi);
            const float zp = -(x1 * std::cos (phi) + wl * std::sin (phi));
            const float f = 600.0f / juce::jmax (1.0f, 600.0f + c.depth + zp);
            zOut = c.depth + zp;
            juce::ignoreUnused (Rc);
            return { ox + f * (30.0f + c.orbitA * std::cos (theta) + xp), cy + f * (c.orbitB * std::sin (theta) + y1) };
        };
        auto cubeCorners = [&] (const HarmResonatorCube& c, float Rc, float A, float B, float theta,
                            std::array<juce::Point<float>, 8>& pts, std::array<float, 8>& zs)
        {
            for (int i = 0; i < 8; ++i)
                pts[(size_t) i] = project (c, Rc, A, B, theta, kHarmCornerSigns[i][0] * Rc, kHarmCornerSigns[i][1] * Rc,
                                           kHarmCornerSigns[i][2] * Rc, zs[(size_t) i]);
        };

        std::array<juce::Point<float>, 8> pts;
        std::array<float, 8> zs;
        // Paths refilled for each shape (a fresh path per shape would allocate every time).
        juce::Path ghost, face, wide, thin, edge;
        for (int j = 0; j < 11; ++j)
        {
            const auto& c = harmCubes[(size_t) j];
            if (! cubeVisible (j, easedDensity))
                continue;
            const float df = juce::jlimit (0.1f, 1.0f, (300.0f - c.depth) / 450.0f);
            const float dfA = c.dark ? 0.4f * df : df;
            const float R = (0.88f + 0.15f * df) * c.size * (1.0f + 0.25f * easedAmount);
            const float lum = juce::jmax (0.25f * easedDecay, c.level);

            if (j < 8 && easedMovement > 0.15f)
            {
                const float m = (easedMovement - 0.15f) / 0.85f;
                const int n = (int) std::floor (2.0f * m) + 1;
                for (int k = n; k >= 1; --k)
                {
                    const float thetaK = c.orbitAngle - 3.0f * (float) k * c.orbitSpeed * Hs * 0.033f;
                    const float Ak = c.tiltA - 2.0f * (float) k * c.spinA;
                    cubeCorners (c, (0.95f - 0.05f * (float) k) * R, Ak, c.tiltB, thetaK, pts, zs);
                    ghost.clear();
                    addCubeFace (ghost, pts, kHarmCubeFaces[0]);
                    addCubeFace (ghost, pts, kHarmCubeFaces[1]);
                    addCubeFace (ghost, pts, kHarmCubeFaces[2]);
                    const auto ghostColour = col (0x786ef0u, 0.06f / (float) k * m * df);
                    if (ghostColour.isTransparent())
                        continue;   // a fill of alpha 0 leaves every pixel as it was (so for the shapes below)
                    g.setColour (ghostColour);
                    shape (ghost.getBounds(), zoom, [&] { fillLinesSmall (g, ghost); });
                }
            }

            cubeCorners (c, R, c.tiltA, c.tiltB, c.orbitAngle, pts, zs);
            const float X0 = 30.0f + c.orbitA * std::cos (c.orbitAngle);
            const float xc = X0 * std::cos (G) + c.depth * std::sin (G);
            const float zc = c.depth * std::cos (G) - X0 * std::sin (G);
            const float fc = 600.0f / juce::jmax (1.0f, 600.0f + zc);
            const juce::Point<float> centre (ox + fc * xc, cy + fc * c.orbitB * std::sin (c.orbitAngle));
            if (j < 8 && centre.x < 140.0f)
                continue;

            std::array<std::pair<float, int>, 6> order;
            for (int f = 0; f < 6; ++f)
                order[(size_t) f] = { 0.25f * (zs[(size_t) kHarmCubeFaces[f][0]] + zs[(size_t) kHarmCubeFaces[f][1]] + zs[(size_t) kHarmCubeFaces[f][2]]
                                               + zs[(size_t) kHarmCubeFaces[f][3]]), f };
            std::sort (order.begin(), order.end());

            juce::Colour cc (0xff554ec8);
            if (c.dark)
                cc = juce::Colour (0xff1e1946);
            else if (c.pitchClass >= 0 && mask[(size_t) (c.pitchClass % 12)])
                cc = juce::Colour::fromRGB ((juce::uint8) (120 + 60 * easedAmount), (juce::uint8) (110 + 80 * easedAmount), 240);
            cc = col (cc);
            const float base = juce::jmin (0.65f, c.brightness * dfA * (0.3f + 0.25f * lum) * (1.0f + 0.6f * easedAmount)
                                                      * (1.0f + 1.5f * easedMix));
            // Each face with its two outlines under a clip around the three of
            // them (the strokes are built here, as a stroke would build them,
            // so their reach is known): the coverage of each is built over the
            // face's rows only, not over the whole cube's.
            const auto fillColour = cc.withAlpha (clamp01 (juce::jmin (0.6f, 0.65f * base)));
            const auto wideColour = whitened (cc, 2.0f / 3.0f).withAlpha (clamp01 (juce::jmin (0.1f, 0.25f * base * df)));
            const auto thinColour = whitened (cc, 10.0f / 17.0f).withAlpha (clamp01 (juce::jmin (0.5f, base * df)));
            const float strokeScale = g.getInternalContext().getPhysicalPixelScaleFactor();
            for (const auto& [depth, f] : order)
            {
                juce::ignoreUnused (depth);
                face.clear();
                addCubeFace (face, pts, kHarmCubeFaces[f]);
                auto reach = face.getBounds();
                // The outlines a stroke makes of the face, made straight from its corners.
                const auto* k = kHarmCubeFaces[f];
                const std::array<juce::Point<float>, 4> faceCorners { pts[(size_t) k[0]], pts[(size_t) k[1]], pts[(size_t) k[2]], pts[(size_t) k[3]] };
                auto outline = [&] (juce::Path& into, float thickness)
                {
                    if (! strokePolygonMitred (into, faceCorners.data(), 4, thickness))
                        juce::PathStrokeType (thickness).createStrokedPath (into, face, {}, strokeScale);
                    reach = reach.getUnion (into.getBounds());
                };
                if (df > 0.15f)
                    outline (wide, 1.2f + 0.8f * df);
                outline (thin, 0.35f + 0.25f * df);
                shape (reach, zoom, [&]
                {
                    g.setColour (fillColour);
                    fillLinesSmall (g, face);
                    if (df > 0.15f)
                    {
                        g.setColour (wideColour);
                        fillLinesSmall (g, wide);
                    }
                    g.setColour (thinColour);
                    fillLinesSmall (g, thin);
                });
            }
            if (j >= 8)
                continue;

            if (easedShimmer > 0.05f)
            {
                static constexpr int edges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 },
                                                      { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
                const auto shimmerColour = col (0xb4a0ffu, easedShimmer * df * (0.3f + 0.5f * lum)
                                                               * (0.5f + 0.5f * std::sin (0.8f * (float) j + t * (3.0f + 6.0f * easedShimmer))));
                const float width = 0.5f + 1.5f * easedShimmer;
                const auto cubeBounds = juce::Rectangle<float>::findAreaContainingPoints (pts.data(), (int) pts.size());
                if (! shimmerColour.isTransparent())
                {
                    g.setColour (shimmerColour);
                    shape (cubeBounds.expanded (width), zoom, [&]
                    {
                        for (const auto& e : edges)
                        {
                            // As Graphics::drawLine builds it.
                            edge.clear();
                            edge.addLineSegment ({ pts[(size_t) e[0]], pts[(size_t) e[1]] }, width);
                            fillLinesSmall (g, edge);
                        }
                    });
                }
            }
            {
                const float L = lum + 0.1f * easedDecay;
                const float r0 = 1.5f * R * fc / 600.0f + 12.0f * easedDecay + L * (10.0f + 20.0f * easedAmount);
                const float radii[] = { 1.8f * r0, 1.4f * r0, r0 };
                const float alphas[] = { 0.03f * L * df + 0.008f * easedDecay, 0.06f * L * df + 0.016f * easedDecay,
                                         0.09f * L * df + 0.024f * easedDecay };
                for (int k = 0; k < 3; ++k)
                {
                    const auto haloColour = col (0x8773ffu, juce::jmin (0.3f, alphas[k]));
                    if (haloColour.isTransparent())
                        continue;
                    g.setColour (haloColour);
                    const juce::Rectangle<float> disc (centre.x - radii[k], centre.y - radii[k], 2 * radii[k], 2 * radii[k]);
                    shape (disc, zoom, [&] { fillEllipseDirect (g, disc); });
                }
            }
            if (easedMix > 0.3f && lum > 0.02f)
                for (int i = 0; i < 8; ++i)
                {
                    const auto dotColour = col (juce::Colours::white.withAlpha (clamp01 (0.15f * (0.5f + 0.5f * std::sin (2.0f * (float) j + 5.0f * t + 0.8f * (float) i))
                                                                                        * lum * df * (easedMix - 0.3f) * 1.4f)));
                    if (dotColour.isTransparent())
                        continue;
                    g.setColour (dotColour);
                    const juce::Rectangle<float> dot (pts[(size_t) i].x - 1.5f, pts[(size_t) i].y - 1.5f, 3.0f, 3.0f);
                    shape (dot, zoom, [&] { fillEllipseDirect (g, dot); });
                }
        }

        // Orbs: their wide halos are painted small (the same zoom) and
        // stretched, their trails and cores are drawn sharp over them.
        struct OrbView { juce::Point<float> pos; float dfo, bright, rho, L1; juce::Colour colour; };
        std::array<OrbView, 7> orbs;
        auto orbAt = [&] (const HarmOrb& o, float p, float& zr)
        {
            const float x = o.homeX + 16.0f * std::sin (p) + 5.0f * std::sin (2.2f * p);
            const float y = o.homeY + 12.0f * std::cos (0.75f * p + 1.3f) + 4.0f * std::cos (1.6f * p);
            const float xr = x * std::cos (G) + o.depth * std::sin (G);
            zr = o.depth * std::cos (G) - x * std::sin (G);
            const float f = 600.0f / juce::jmax (1.0f, 600.0f + zr);
            return juce::Point<float> (ox + f * xr, cy + f * y);
        };
        juce::Rectangle<float> glowBounds;   // where the glows land, in the zoomed frame
        const auto toSmall = orbHalos.begin (boxArea, screen, kHarmGlowReduction, false, true, pagePhase);
        {
            juce::Graphics s (orbHalos.small());
            s.addTransform (juce::AffineTransform::scale (z, z, cx, cy).followedBy (toSmall));
            for (int k = 0; k < 7; ++k)
            {
                const auto& o = harmOrbs[(size_t) k];
                float zr = 0.0f;
                auto& v = orbs[(size_t) k];
                v.pos = orbAt (o, o.phase, zr);
                v.dfo = juce::jlimit (0.25f, 1.0f, (300.0f - zr) / 380.0f);
                const float lev = o.pitchClass >= 0 ? harmPitchClassLevel[(size_t) o.pitchClass] : 0.2f;
                const float sh = 0.5f + 0.5f * std::sin (2.0f * o.phase + t * (3.0f + 5.0f * easedShimmer));
                v.bright = (0.55f + 0.45f * lev + 0.12f * sh) * (1.0f + 1.2f * easedMix);
                v.rho = o.size * v.dfo * (1.0f + 0.3f * lev + 0.08f * sh);
                v.L1 = (1.0f + 1.5f * easedShimmer) * v.bright * v.dfo;
                v.colour = col (juce::Colour (o.colour));
                const float reach = v.rho * 14.8f;
                glowBounds = glowBounds.getUnion ({ v.pos.x - reach, v.pos.y - reach, 2 * reach, 2 * reach });
                for (int gi = 0; gi <= 9; ++gi)
                {
                    const float u = (float) gi / 9.0f;
                    const float r = v.rho * (0.8f + 14.0f * u * u);
                    s.setColour (v.colour.withAlpha (clamp01 (0.07f * v.L1 * std::exp (-3.0f * u * u))));
                    s.fillEllipse (v.pos.x - r, v.pos.y - r, 2 * r, 2 * r);
                }
            }
        }
        {
            // The halos are already zoomed: they are drawn with the zoom taken
            // off, then it is put back. (Undoing it by its inverse instead
            // leaves, through rounding, a transform a hair from the identity,
            // which sends the picture and its clip down the renderer's
            // resampling paths whenever DISTANCE is not at its top.)
            g.restoreState();
            // Only where the glows are: the rest of the picture is empty.
            const auto zoomed = glowBounds.transformedBy (zoom).expanded (2.0f);
            const auto region = zoomed.getIntersection (box);
            clipped (region, pageUnits, [&] { orbHalos.draw (g, region, stretchScratch); });
            g.saveState();
            g.addTransform (zoom);
        }
        for (int k = 0; k < 7; ++k)
        {
            const auto& o = harmOrbs[(size_t) k];
            const auto& v = orbs[(size_t) k];
            auto disc = [&] (juce::Point<float> p, float r, juce::Colour c, float a)
            {
                const auto colour = c.withAlpha (clamp01 (a));
                if (colour.isTransparent())
                    return;
                g.setColour (colour);
                const juce::Rectangle<float> bounds (p.x - r, p.y - r, 2 * r, 2 * r);
                shape (bounds, zoom, [&] { fillEllipseDirect (g, bounds); });
            };
            const int n = (int) std::floor (3.0f * easedMovement) + 3;
            for (int i = n - 1; i >= 1; --i)
            {
                float zt = 0.0f;
                disc (orbAt (o, o.phase - 0.08f * (float) i, zt), 1.2f * v.rho, v.colour, 0.05f * v.dfo * v.bright / (float) i);
            }
            disc (v.pos, 1.6f * v.rho, v.colour, 0.14f * v.L1);
            disc (v.pos, 1.2f * v.rho, whitened (v.colour, 0.7792f), 0.24f * v.L1);
            disc (v.pos, 0.8f * v.rho, whitened (v.colour, 0.6383f), 0.34f * v.L1);
            disc (v.pos, 0.4f * v.rho, whitened (v.colour, 0.5405f), 0.44f * v.L1);
            disc (v.pos, 0.3f * v.rho, col (juce::Colours::white),
                  v.dfo * (0.5f * v.bright + 0.6f * easedShimmer * (0.8f + 0.5f * std::sin (7.0f * t + 2.1f * (float) k))));
        }
        g.restoreState();
    }

    clipped (box, pageUnits, drawOverlay);
    g.restoreState();

    // The outline: 400 segments walking the rounded box clockwise.
    {
        const float r = 14.0f;
        const float sw = W - 2 * r, sh = Hb - 2 * r, arc = 0.5f * juce::MathConstants<float>::pi * r;
        const float P = 2 * sw + 2 * sh + 4 * arc;
        auto pointAt = [&] (float d) -> juce::Point<float>
        {
            d = std::fmod (d, P);
            if (d < sw) return { X + r + d, Y };
            d -= sw;
            if (d < arc) { const float a = d / r; return { X + W - r + r * std::sin (a), Y + r - r * std::cos (a) }; }
            d -= arc;
            if (d < sh) return { X + W, Y + r + d };
            d -= sh;
            if (d < arc) { const float a = d / r; return { X + W - r + r * std::cos (a), Y + Hb - r + r * std::sin (a) }; }
            d -= arc;
            if (d < sw) return { X + W - r - d, Y + Hb };
            d -= sw;
            if (d < arc) { const float a = d / r; return { X + r - r * std::sin (a), Y + Hb - r + r * std::cos (a) }; }
            d -= arc;
            if (d < sh) return { X, Y + Hb - r - d };
            d -= sh;
            const float a = d / r;
            return { X + r - r * std::cos (a), Y + r - r * std::sin (a) };
        };
        juce::Point<float> prev = pointAt (0.0f);
        for (int i = 1; i <= 400; ++i)
        {
            const float u = (float) (i - 1) / 400.0f;
            const auto next = pointAt ((float) i / 400.0f * P);
            const float c7 = 7.0f * fractf (3.0f * u - 0.15f * t);
            const int ci = (int) std::floor (c7) % 7;
            const auto c = col (juce::Colour (rpal[(size_t) ci]).interpolatedWith (juce::Colour (rpal[(size_t) ((ci + 1) % 7)]), c7 - std::floor (c7)));
            const float s = 0.5f + 0.5f * std::sin (4.0f * juce::MathConstants<float>::pi * u - 0.35f * t);
            g.setColour (c.withAlpha (clamp01 (0.34f + 0.46f * s)));
            drawSegment (g, prev, next, 1.8f);
            if (s > 0.72f)
            {
                g.setColour (whitened (c, 10.0f / 13.0f).withAlpha (clamp01 ((s - 0.72f) * 0.5f)));
                drawSegment (g, prev, next, 3.2f);
            }
            prev = next;
        }
    }

    // Axis gizmo.
    {
        const juce::Point<float> o (222.0f, Y + Hb - 26.0f);
        static constexpr juce::uint32 colours[] = { 0xffff5a6eu, 0xff5aff8cu, 0xff6e96ffu };
        static constexpr const char* names[] = { "X", "Y", "Z" };
        g.setFont (harmFont (12.0f, true));
        for (int i = 0; i < 3; ++i)
        {
            const float a = 0.5f * t + 2.094f * (float) i;
            const juce::Point<float> end (o.x + 20.0f * std::cos (a), o.y + 14.0f * std::sin (a));
            g.setColour (col (juce::Colour (colours[i]).withAlpha ((juce::uint8) 0xe6)));
            g.drawLine ({ o, end }, 1.7f);
            g.drawText (names[i], juce::Rectangle<float> (std::floor (end.x) + 1.0f, std::floor (end.y) - 7.0f, 12.0f, 13.0f),
                        juce::Justification::centredLeft, false);
        }
    }
}
}
