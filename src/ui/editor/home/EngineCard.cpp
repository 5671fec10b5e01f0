#include "ui/editor/home/EngineCard.h"

#include "ui/editor/home/CardPaint.h"
#include "ui/draw/ClipReplay.h"
#include "ui/draw/NearestBlit.h"
#include "ui/look/Palette.h"

#include <cmath>
#include <optional>
#include <utility>

namespace lm
{
namespace
{
using namespace cardpaint;
using CardPt = juce::Point<float>;

float cardBrightness (juce::Colour c) noexcept
{
    const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

juce::Colour cardGreyOf (float brightness, float redGreen, float blue) noexcept
{
    auto channel = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v * 255.0f)); };
    return juce::Colour (channel (redGreen * brightness), channel (redGreen * brightness), channel (blue * brightness));
}

constexpr double kCardDegrees = 3.14159265358979323846 / 180.0;

//==============================================================================
// The front face's bounding box.
struct CardFrontBox
{
    float l, t, r, b, cx, cy, w, h;

    explicit CardFrontBox (const CardSlab& slab)
    {
        l = r = slab.v[0].x;
        t = b = slab.v[0].y;
        for (int i = 1; i < 4; ++i)
        {
            l = juce::jmin (l, slab.v[(size_t) i].x);
            r = juce::jmax (r, slab.v[(size_t) i].x);
            t = juce::jmin (t, slab.v[(size_t) i].y);
            b = juce::jmax (b, slab.v[(size_t) i].y);
        }
        w = r - l;
        h = b - t;
        cx = l + w * 0.5f;
        cy = t + h * 0.5f;
    }
};

// What every layer of one card paint reads.
struct CardPaintLook
{
    CardSlab slab;
    CardFrontBox box;
    juce::Colour c, h;      // state colour and its warm highlight
    float A;                // alpha factor
    float k, t;             // tilt and hover
    double phi;             // animation clock
    int engine;

    const CardPt& v (int i) const { return slab.v[(size_t) i]; }
    juce::Path quad (int a, int b, int c_, int d, float r) const { return roundedQuadPath (v (a), v (b), v (c_), v (d), r); }
};

bool faceTowardViewer (const CardPaintLook& L, int a, int b, int c)
{
    const auto ab = L.v (b) - L.v (a), ac = L.v (c) - L.v (a);
    return ab.x * ac.y - ab.y * ac.x > 0.0f;
}

// The clip cut to the card's front face, for the layers drawn inside it (the
// face picture, its lights, the artwork): the first cuts the current clip by
// the face's outline, the later ones, under the same clip and transform, take
// that result again instead of cutting the same clip by the same path.
class FaceClip
{
public:
    explicit FaceClip (const juce::Path& outline) : front (outline) {}

    // Clips `g` to the face, as g.reduceClipRegion (front) does, until the
    // caller's saved state ends; false where nothing of the face shows.
    bool apply (juce::Graphics& g)
    {
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (software == nullptr)
            return g.reduceClipRegion (front);
        // A saved state is made on the first change after it is asked for:
        // moving the origin by nothing makes it (and changes nothing), so the
        // clip set below is the new state's, not the caller's.
        g.setOrigin (juce::Point<int>());
        auto* state = directblit::RendererAccess::stateOf (*software);
        const auto transform = state->transform.getTransformWith ({});
        if (made && state->clip == under && transform == madeUnder)
        {
            state->clip = inside;
            return inside != nullptr;
        }
        under = state->clip;
        madeUnder = transform;
        const bool any = g.reduceClipRegion (front);
        inside = state->clip;
        made = true;
        return any;
    }

private:
    using Region = juce::RenderingHelpers::SoftwareRendererSavedState::BaseRegionType::Ptr;
    const juce::Path& front;
    Region under, inside;   // held, so the renderer copies them before any change
    juce::AffineTransform madeUnder;
    bool made = false;
};

// g.fillPath (path) with `gradient`, through the direct gradient fills (the
// path's table over its own rows, the renderer's colours blended several
// pixels at a time).
void fillCardGradient (juce::Graphics& g, const juce::Path& path, juce::ColourGradient gradient)
{
    const bool radial = gradient.isRadial;
    g.setGradientFill (std::move (gradient));
    DirectFill direct (g);
    if (! (radial ? direct.fillRadialPath (path) : direct.fillLinearPath (path)))
        g.fillPath (path);
}

// Paints under the clip cut down to `reach` (current coordinates) and a
// little more. The renderer builds a shape's coverage over every row of the
// clip's bounds: a small or flat shape under the card's tall clip pays for
// all of its rows, cut down only for its own.
template <typename Paint>
void within (juce::Graphics& g, juce::Rectangle<float> reach, Paint&& paint)
{
    juce::Graphics::ScopedSaveState save (g);
    if (g.reduceClipRegion (reach.getSmallestIntegerContainer().expanded (2)))
        paint();
}

void strokeCardLine (juce::Graphics& g, CardPt a, CardPt b, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    within (g, juce::Rectangle<float> (a, b).expanded (thickness), [&] { line (g, a, b, thickness); });
}

//==============================================================================
void drawSideFaces (juce::Graphics& g, const CardPaintLook& L)
{
    const float A = L.A;

    if (faceTowardViewer (L, 1, 5, 6))
    {
        const auto path = L.quad (1, 5, 6, 2, 3.0f);
        fillCardGradient (g, path, juce::ColourGradient (at (L.c.darker (0.6f), 0.55f * A),
                                                     (L.v (1).x + L.v (5).x) * 0.5f, juce::jmin (L.v (1).y, L.v (5).y),
                                                     at (L.h.darker (0.2f), 0.8f * A),
                                                     (L.v (2).x + L.v (6).x) * 0.5f, juce::jmax (L.v (2).y, L.v (6).y), false));
        strokeCardLine (g, L.v (1), L.v (2), at (juce::Colours::black, 0.12f * A), 1.0f);
        g.setColour (at (L.c.darker (0.3f), 0.15f * A));
        strokeSolid (g, path, juce::PathStrokeType (0.5f));
    }

    if (faceTowardViewer (L, 3, 2, 6))
    {
        // The face beneath: a flat band, its lines along its top edge.
        const auto path = L.quad (3, 2, 6, 7, 3.0f);
        juce::Graphics::ScopedSaveState save (g);
        if (! g.reduceClipRegion (path.getBounds().getSmallestIntegerContainer().expanded (6)))
            return;
        const auto top = lerp (L.v (3), L.v (2), 0.5f), back = lerp (L.v (7), L.v (6), 0.5f);
        fillCardGradient (g, path, juce::ColourGradient (at (L.h.brighter (0.25f), 0.85f * A), top,
                                                     at (L.c.brighter (0.1f), 0.6f * A), back, false));
        const auto mean = (L.v (2) + L.v (3) + L.v (6) + L.v (7)) * 0.25f;
        fillCardGradient (g, path, juce::ColourGradient (at (juce::Colours::white, 0.1f * A), mean,
                                                     at (juce::Colours::white, 0.0f), mean + CardPt (40.0f, 0.0f), true));
        g.setColour (at (L.h.brighter (0.3f), 0.3f * A));
        strokeSolid (g, path, juce::PathStrokeType (0.8f));

        const auto u = unit (L.v (2) - L.v (3));
        const auto a = L.v (3) + u * 6.0f, b = L.v (2) - u * 6.0f;
        strokeCardLine (g, a, b, at (juce::Colours::black, 0.35f * A), 1.8f);
        strokeCardLine (g, a + CardPt (0.0f, 1.5f), b + CardPt (0.0f, 1.5f), at (juce::Colours::black, 0.12f * A), 2.5f);
    }
}

void drawCornerPieces (juce::Graphics& g, const CardPaintLook& L)
{
    const float A = L.A;
    {
        const auto q = L.v (2);
        juce::Path p;
        p.startNewSubPath (q.x - 9.0f, q.y);
        p.quadraticTo (q, { q.x, q.y - 9.0f });
        p.lineTo (q.x + 2.0f, q.y - 9.0f);
        p.lineTo (q.x + 2.0f, q.y + 2.0f);
        p.lineTo (q.x - 9.0f, q.y + 2.0f);
        p.closeSubPath();
        g.setColour (at (L.c.darker (0.15f), 0.75f * A));
        within (g, p.getBounds(), [&] { fillSolid (g, p); });
    }
    // The other three: a small curved wedge tucked into the corner.
    struct Wedge { int vertex; float dx, dy, darken, alpha; };
    const Wedge wedges[] = { { 3, 9.0f, -9.0f, 0.15f, 0.7f }, { 1, -9.0f, 9.0f, 0.2f, 0.5f }, { 0, 9.0f, 9.0f, 0.2f, 0.5f } };
    for (const auto& w : wedges)
    {
        const auto q = L.v (w.vertex);
        juce::Path p;
        p.startNewSubPath (q.x + w.dx, q.y);
        p.quadraticTo (q, { q.x, q.y + w.dy });
        p.lineTo (q);
        p.closeSubPath();
        g.setColour (at (L.c.darker (w.darken), w.alpha * A));
        within (g, p.getBounds(), [&] { fillSolid (g, p); });
    }
}

// A rectangle whose corners (radius up to 4) are quadratic curves.
juce::Path shadowStripPath (float x0, float x1, float y0, float y1)
{
    juce::Path p;
    const float w = x1 - x0, h = y1 - y0;
    if (w <= 0.0f || h <= 0.0f)
        return p;
    const float r = juce::jmin (4.0f, w * 0.5f, h * 0.5f);
    p.startNewSubPath (x0 + r, y0);
    p.lineTo (x1 - r, y0);
    p.quadraticTo (x1, y0, x1, y0 + r);
    p.lineTo (x1, y1 - r);
    p.quadraticTo (x1, y1, x1 - r, y1);
    p.lineTo (x0 + r, y1);
    p.quadraticTo (x0, y1, x0, y1 - r);
    p.lineTo (x0, y0 + r);
    p.quadraticTo (x0, y0, x0 + r, y0);
    p.closeSubPath();
    return p;
}

void drawShadowStrips (juce::Graphics& g, const CardPaintLook& L)
{
    const float A = L.A;
    struct Strip { float from, to, alpha; };
    const float xr = L.v (1).x, ry0 = L.v (1).y + 3.0f, ry1 = L.v (2).y - 3.0f;
    for (const auto& s : { Strip { 0.0f, 3.0f, 0.22f }, Strip { 3.0f, 10.0f, 0.10f }, Strip { 6.0f, 17.0f, 0.03f } })
    {
        g.setColour (at (juce::Colours::black, s.alpha * A));
        fillSolid (g, shadowStripPath (xr + s.from, xr + s.to, ry0, ry1));
    }
    if (L.t > 0.05f)
    {
        const float xl = L.v (0).x, ly0 = L.v (0).y + 3.0f, ly1 = L.v (3).y - 3.0f;
        for (const auto& s : { Strip { -3.0f, 0.0f, 0.2f }, Strip { -10.0f, -3.0f, 0.08f }, Strip { -17.0f, -6.0f, 0.03f } })
        {
            g.setColour (at (juce::Colours::black, s.alpha * L.t * A));
            fillSolid (g, shadowStripPath (xl + s.from, xl + s.to, ly0, ly1));
        }
    }
}

// A front-face gradient filled only over `lit` (its visible part), inside
// the face's bounding box grown by a unit.
struct FaceLayers
{
    juce::Graphics& g;
    juce::Rectangle<float> box;

    void fill (juce::ColourGradient gradient, juce::Rectangle<float> lit) const
    {
        const auto area = box.getIntersection (lit);
        if (area.isEmpty())
            return;
        if (gradient.isRadial)
        {
            fillRadial (g, std::move (gradient), area, false);
            return;
        }
        g.setGradientFill (std::move (gradient));
        if (! DirectBlit (g).fillGradientRect (area))
            g.fillRect (area);
    }
    juce::Rectangle<float> rows (float y0, float y1) const
    {
        return { box.getX(), juce::jmin (y0, y1), box.getWidth(), std::abs (y1 - y0) };
    }
    static juce::Rectangle<float> around (CardPt centre, float radius)
    {
        return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
    }
};

FaceLayers faceLayers (juce::Graphics& g, const CardPaintLook& L)
{
    const auto& F = L.box;
    return { g, juce::Rectangle<float> (F.l, F.t, F.w, F.h).expanded (1.0f) };
}

// The layers of the front face that hold still while the card turns: the
// body (F1..F5), the inner bevel (F10) and the rim lines (F11..F15). They read
// only the face's corners, its colours and its fade.

// The body: smooth gradients over the face's bounding box (the caller clips
// them to the face).
void drawFrontFaceBody (juce::Graphics& g, const CardPaintLook& L)
{
    const float A = L.A;
    const auto& F = L.box;
    const auto c = L.c, h = L.h;
    const auto black = juce::Colours::black, white = juce::Colours::white, clear = juce::Colours::transparentBlack;

    const auto layers = faceLayers (g, L);
    {   // F1: the face's body, dark top-left to light bottom-right
        juce::ColourGradient body (at (c.darker (0.05f), 0.75f * A), L.v (0), at (h.brighter (0.2f), 0.95f * A), L.v (2), false);
        body.addColour (0.5, at (c.brighter (0.1f), 0.85f * A));
        layers.fill (body, layers.box);
    }
    layers.fill (juce::ColourGradient (clear, F.cx, F.cy, at (black, 0.12f * A), F.cx + 0.55f * F.w, F.cy, true), layers.box);  // F2
    layers.fill (juce::ColourGradient (at (black, 0.1f * A), F.cx, F.t, clear, F.cx, F.cy, false), layers.rows (F.t - 1.0f, F.cy)); // F3
    layers.fill (juce::ColourGradient (at (h.brighter (0.4f), 0.25f * A), F.cx, F.b, at (h, 0.0f), F.cx, F.cy - 0.15f * F.h, false),
                 layers.rows (F.cy - 0.15f * F.h, F.b + 1.0f));                                                                  // F4
    layers.fill (juce::ColourGradient (at (white, 0.1f * A), F.cx, F.b, at (white, 0.0f), F.cx, F.b - 0.12f * F.h, false),
                 layers.rows (F.b - 0.12f * F.h, F.b + 1.0f));                                                                   // F5
}

// F10: the inner bevel, drawn under the face's clip.
void drawFrontFaceBevel (juce::Graphics& g, const CardPaintLook& L)
{
    const float A = L.A;
    const auto white = juce::Colours::white;
    const auto a = L.v (0) + CardPt (2.0f, 2.0f), b = L.v (1) + CardPt (-2.0f, 2.0f), cc = L.v (2) + CardPt (-2.0f, -2.0f), d = L.v (3) + CardPt (2.0f, -2.0f);
    strokeCardLine (g, a, b, at (L.c.darker (0.3f), 0.1f * A), 0.8f);
    strokeCardLine (g, a, d, at (white, 0.06f * A), 0.8f);
    strokeCardLine (g, d, cc, at (white, 0.16f * A), 0.8f);
    strokeCardLine (g, b, cc, at (white, 0.06f * A), 0.8f);
}

// F11..F15: the rim lines over the face's edge.
void drawFrontFaceRim (juce::Graphics& g, const CardPaintLook& L, const juce::Path& front)
{
    const float A = L.A;
    const auto c = L.c, h = L.h;
    const auto black = juce::Colours::black, white = juce::Colours::white;
    g.setColour (at (c, 0.4f * A));                                                                                                // F11
    strokeSolid (g, front, juce::PathStrokeType (1.0f));
    strokeCardLine (g, L.v (0), L.v (1), at (c.darker (0.2f), 0.12f * A), 0.8f);                                                      // F12
    strokeCardLine (g, L.v (0), L.v (3), at (white, 0.08f * A), 1.0f);                                                                // F13
    const auto u = unit (L.v (2) - L.v (3));
    const auto a = L.v (3) + u * 5.0f, b = L.v (2) - u * 5.0f;
    strokeCardLine (g, a, b, at (black, 0.3f * A), 1.5f);                                                                              // F14
    strokeCardLine (g, a - CardPt (0.0f, 1.0f), b - CardPt (0.0f, 1.0f), at (h.brighter (0.3f), 0.15f * A), 0.8f);                               // F15
}

void drawFrontFaceStill (juce::Graphics& g, const CardPaintLook& L, const juce::Path& front, FaceClip& inside)
{
    {
        // All inside the front face: clip to it once.
        juce::Graphics::ScopedSaveState save (g);
        inside.apply (g);
        drawFrontFaceBody (g, L);
        drawFrontFaceBevel (g, L);
    }
    drawFrontFaceRim (g, L, front);
}

// The lights that move over the front face with the hover and the clock:
// the centre glow (F6), the drifting band (F7), the edge light (F8) and the
// glint (F9).
void drawFrontFaceLights (juce::Graphics& g, const CardPaintLook& L, FaceClip& inside)
{
    const float A = L.A, t = L.t;
    const auto& F = L.box;
    const auto c = L.c, h = L.h;
    const auto white = juce::Colours::white;
    const float sinYaw = fsin (L.slab.yawDegrees * kCardDegrees);

    juce::Graphics::ScopedSaveState save (g);
    inside.apply (g);
    const auto layers = faceLayers (g, L);
    layers.fill (juce::ColourGradient (at (h.brighter (0.5f), (0.04f + 0.1f * t + 0.015f * fsin (0.4 * L.phi)) * A), F.cx, F.cy,
                                       at (c, 0.0f), F.cx + 0.38f * F.w, F.cy, true),
                 FaceLayers::around ({ F.cx, F.cy }, 0.38f * F.w));                                                                  // F6
    {   // F7: a soft band that drifts up and down the lower face
        const float yb = F.t + 0.72f * F.h + 0.05f * F.h * fsin (0.15 * L.phi + 2.0 * sinYaw);
        juce::ColourGradient band (at (white, 0.0f), F.cx, yb - 12.0f, at (white, 0.0f), F.cx, yb + 12.0f, false);
        band.addColour (0.5, at (white, 0.08f * A));
        layers.fill (band, layers.rows (yb - 12.0f, yb + 12.0f));
    }
    if (const float e = 0.2f * juce::jmax (-sinYaw, 0.0f); e > 0.01f)                                                               // F8
        layers.fill (juce::ColourGradient (at (h.brighter (0.3f), e * A), F.r, F.cy, at (c, 0.0f), F.r - 0.25f * F.w, F.cy, false),
                     { F.r - 0.25f * F.w, layers.box.getY(), 0.25f * F.w + 1.0f, layers.box.getHeight() });
    {   // F9: glint
        const CardPt q (F.cx - 0.2f * F.w * sinYaw, F.cy + 0.18f * F.h);
        layers.fill (juce::ColourGradient (at (white, (0.12f + 0.1f * t) * A), q, at (white, 0.0f), q + CardPt (14.0f, 0.0f), true),
                     FaceLayers::around (q, 14.0f));
    }
}

// The pixels per unit a context draws at, or 1 when it cannot tell.
float contextDensity (juce::Graphics& g)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    return std::isfinite (s) && s > 0.0f ? s : 1.0f;
}

// Maps the face image's pixels onto the parallelogram v0, v1, v3 (the
// projection of a card is affine, so the fourth corner follows).
juce::AffineTransform faceFromImage (const CardPaintLook& L, int facePixels, int padding)
{
    const auto a = L.v (1) - L.v (0), b = L.v (3) - L.v (0);
    const float n = (float) facePixels;
    return juce::AffineTransform::translation ((float) -padding, (float) -padding)
        .scaled (1.0f / n)
        .followedBy (juce::AffineTransform (a.x, b.x, L.v (0).x, a.y, b.y, L.v (0).y));
}

bool faceIsDrawable (const CardPaintLook& L)
{
    const auto a = L.v (1) - L.v (0), b = L.v (3) - L.v (0);
    return std::abs (a.x * b.y - a.y * b.x) > 4.0f && L.slab.halfSize > 1.0f;
}

void drawFrontFace (juce::Graphics& g, const CardScene& scene, const CardPaintLook& L, const juce::Path& front, FaceClip& inside,
                    bool flat)
{
    // The flip's card grows to the page's size within a second: a picture of
    // it would be rebuilt at ever larger sizes and mapped over the whole page,
    // dearer than its few gradients, so it is drawn live.
    const bool flying = flat || (scene.frame.flipInProgress && L.engine == scene.frame.flipTargetEngine);
    const bool cached = scene.art.cacheFaces && ! scene.frame.renderingHomeCache && ! flying && L.engine >= 0
                        && L.engine < kNumFrameEngines && faceIsDrawable (L);
    if (! cached)
    {
        drawFrontFaceStill (g, L, front, inside);
        drawFrontFaceLights (g, L, inside);
        return;
    }

    auto& entry = scene.art.faceImages[(size_t) L.engine];
    const float density = juce::jlimit (0.25f, 8.0f, contextDensity (g));
    const float sizeRatio = entry.halfSize > 0.0f ? L.slab.halfSize / entry.halfSize : 0.0f;
    if (! entry.image.isValid() || entry.colour != L.c || entry.alpha != L.A || entry.density != density
        || sizeRatio < 0.8f || sizeRatio > 1.25f)
    {
        // Built at the pose of this frame: the layers land in face coordinates
        // through the inverse of the face's mapping.
        entry.facePixels = juce::jlimit (8, 4096, (int) std::ceil (2.0f * L.slab.halfSize * density));
        entry.padding = (int) std::ceil (3.0f * density);
        const int side = entry.facePixels + 2 * entry.padding;
        entry.image = juce::Image (juce::Image::ARGB, side, side, true);
        {
            // Only the body: the face's outline comes from the clip it is
            // drawn under, its thin lines are drawn live.
            juce::Graphics ig (entry.image);
            ig.addTransform (faceFromImage (L, entry.facePixels, entry.padding).inverted());
            drawFrontFaceBody (ig, L);
        }
        entry.colour = L.c;
        entry.alpha = L.A;
        entry.density = density;
        entry.halfSize = L.slab.halfSize;
        ++scene.art.faceImageBuilds;
    }

    {
        juce::Graphics::ScopedSaveState save (g);
        inside.apply (g);
        g.setOpacity (1.0f);   // an image is drawn at the current colour's alpha
        // The body is smooth gradients: its nearest pixel differs from a
        // blend of four by a level at most, for a third of the work.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        const auto placement = faceFromImage (L, entry.facePixels, entry.padding);
        if (! drawImageNearest (g, entry.image, placement))
            g.drawImageTransformed (entry.image, placement);
        drawFrontFaceBevel (g, L);
    }
    drawFrontFaceRim (g, L, front);
    drawFrontFaceLights (g, L, inside);
}

// What the layers of a flat card that hold still read (its corners, colours
// and fade; the card rectangle sets its rounded clip): its side faces and the
// still layers of its front face.
struct FlatStillKey
{
    std::array<CardPt, 8> v {};
    juce::uint32 c = 0, h = 0;
    float A = 0.0f;
    juce::Rectangle<int> card;

    bool operator== (const FlatStillKey& o) const noexcept
    {
        return v == o.v && c == o.c && h == o.h && A == o.A && card == o.card;
    }
};

// The flat card at rest under a page that stands open is painted on every
// tick of the page, only its rim showing: those layers, which the clock and
// the hover leave alone, are laid from their last result there. One card lies
// flat under a page at a time.
ClipReplay<FlatStillKey>& flatStillReplay()
{
    static ClipReplay<FlatStillKey> replay;
    return replay;
}

// A short comet that runs once around the rim every 27 phase units, each
// engine at its own time.
void drawPerimeterLight (juce::Graphics& g, const CardPaintLook& L)
{
    const double p = std::fmod (1.8 * L.engine + L.phi, 27.0);
    if (p >= 5.0 || p < 0.0)
        return;
    const float s = (float) (p / 5.0);
    const float E = s < 0.08f ? s / 0.08f : (s > 0.88f ? (1.0f - s) / 0.12f : 1.0f);

    auto rim = [&L] (float v) -> CardPt
    {
        if (v < 0.25f) return lerp (L.v (0), L.v (1), 4.0f * v);
        if (v < 0.5f)  return lerp (L.v (1), L.v (2), 4.0f * (v - 0.25f));
        if (v < 0.75f) return lerp (L.v (2), L.v (3), 4.0f * (v - 0.5f));
        return lerp (L.v (3), L.v (0), 4.0f * (v - 0.75f));
    };
    auto frac = [] (float x) { x += 4.0f; return x - std::floor (x); };

    for (int i = 0; i < 48; ++i)
    {
        const float f = (float) i / 48.0f;
        const float pa = frac (s - 0.35f * f), pb = frac (s - 0.35f * (float) (i + 1) / 48.0f);
        const float w = (1.0f - f) * (1.0f - f) * juce::jmin (f / 0.08f, 1.0f) * E;
        if (w <= 0.0f)
            continue;
        const auto a = rim (pa), b = rim (pb);
        // Each piece under a clip of its own reach (half the widest stroke and
        // a unit of smoothing): its strokes' coverage spans those rows only.
        juce::Graphics::ScopedSaveState save (g);
        if (! g.reduceClipRegion (juce::Rectangle<float> (a, b).expanded (9.0f).getSmallestIntegerContainer()))
            continue;
        // Strokes whose alpha rounds to nothing are left out (the faint tail).
        for (auto [alpha, thickness] : { std::pair { 0.75f, 2.0f }, std::pair { 0.2f, 6.0f }, std::pair { 0.06f, 14.0f } })
            if (const auto colour = at (juce::Colours::white, alpha * w * L.A); colour.getAlpha() > 0)
                strokeCardLine (g, a, b, colour, thickness);
    }
}

// Thin dark lines across the face with a bright zone rolling down, and the
// odd shifted line and speck; the same pattern for the same phase and engine.
void drawScanLines (juce::Graphics& g, const CardPaintLook& L)
{
    const auto& F = L.box;
    const float o = (float) std::fmod (0.8 * L.phi, 3.0);
    const float yz = F.t + (float) std::fmod (1.5 * L.phi, (double) F.h + 40.0) - 20.0f;
    auto seed = (juce::uint32) (1337 * L.engine) + 7919u * (juce::uint32) (juce::int64) (60.0 * L.phi);
    juce::uint32 mask = 31337u;
    const int widthInt = juce::jmax (1, (int) F.w);
    const auto tint = L.c.withAlpha ((juce::uint8) 0x0a);
    // Each row through the face's outline, its whole pixels four at a time.
    DirectBlit direct (g);
    auto fill = [&g, &direct] (juce::Rectangle<float> r)
    {
        if (! direct.fillColourRect (r))
            g.fillRect (r);
    };

    for (float y = F.t + o; y < F.b; y += 3.0f)
    {
        const float gap = std::abs (y - yz);
        float alpha = 0.05f;
        if (gap < 25.0f)
            alpha += 0.08f * (1.0f - gap / 25.0f) * (1.0f - gap / 25.0f);
        seed = (seed * 1103515245u + 12345u) & 0x7fffffffu;
        float shift = 0.0f;
        const bool glitch = seed % 20u == 0u;
        if (glitch)
        {
            alpha += 0.06f;
            shift = (float) ((int) ((seed / 256u) % 9u) - 4);
        }
        const juce::Rectangle<float> row (F.l + shift, y, F.w, 1.0f);
        // Rows the clip misses draw nothing (the pattern's numbers still advance).
        if (! g.clipRegionIntersects (juce::Rectangle<float> (F.l - 5.0f, y - 1.0f, F.w + 10.0f, 3.0f).getSmallestIntegerContainer().expanded (1)))
        {
            mask += 31337u;
            continue;
        }
        g.setColour (at (juce::Colours::black, alpha));
        fill (row);
        if (glitch)
        {
            g.setColour (tint);
            fill (row);
        }
        if (seed % 7u == 0u)
        {
            const auto sm = seed ^ mask;
            g.setColour (at (juce::Colours::white, 0.15f + 0.01f * (float) ((sm / 16u) % 20u)));
            fill ({ F.l + (float) (sm % (juce::uint32) widthInt), y - 0.5f, 2.0f, 2.0f });
        }
        mask += 31337u;
    }
}
}

//==============================================================================
juce::Colour engineIdentityColour (int engine)
{
    return engine >= 0 && engine < kNumFrameEngines ? Zida::engineColour (engine) : juce::Colour (0xff9fd0ff);
}

juce::Colour engineCardStateColour (juce::Colour base, bool muted, float powerOnAmount)
{
    auto colour = muted ? cardGreyOf (cardBrightness (base), 0.25f, 0.28f) : base;
    const float f = 1.0f - juce::jlimit (0.0f, 1.0f, powerOnAmount);
    if (f > 0.001f)
        colour = colour.interpolatedWith (cardGreyOf (cardBrightness (colour), 0.22f, 0.26f), f);
    return colour;
}

juce::Colour engineCardStateColour (const CardScene& scene, int engine, juce::Colour base)
{
    const int i = juce::jlimit (0, kNumFrameEngines - 1, engine);
    const int solo = scene.frame.soloEngine;
    const bool muted = scene.switches.bypassed[(size_t) i] || (solo >= 0 && solo != i);
    return engineCardStateColour (base, muted, scene.frame.powerOnAmount);
}

CardSlab projectCardSlab (juce::Rectangle<int> card, float hover, double phase, float tilt)
{
    CardSlab slab;
    const float k = tilt, t = hover;
    const float cx = (float) (card.getX() + card.getWidth() / 2);
    const float cy = (float) (card.getY() + card.getHeight() / 2);
    const float s = (float) juce::jmin (card.getWidth(), card.getHeight()) * 0.5f;
    const float d = 6.5f * k;
    slab.halfSize = s;
    slab.halfDepth = d;
    slab.yawDegrees = -38.0f * k + 26.0f * k * t + 6.0f * k * fsin (0.4 * phase);
    slab.pitchDegrees = 22.0f * k - 10.0f * k * t + 3.0f * k * fcos (0.3 * phase);

    const float sinYaw = fsin (slab.yawDegrees * kCardDegrees), cosYaw = fcos (slab.yawDegrees * kCardDegrees);
    const float sinPitch = fsin (slab.pitchDegrees * kCardDegrees), cosPitch = fcos (slab.pitchDegrees * kCardDegrees);
    static constexpr float corners[4][2] = { { -1.0f, -1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f }, { -1.0f, 1.0f } };
    for (int face = 0; face < 2; ++face)
    {
        const float Z = face == 0 ? d : -d;
        for (int i = 0; i < 4; ++i)
        {
            const float X = corners[i][0] * s, Y = corners[i][1] * s;
            slab.v[(size_t) (face * 4 + i)] = { cx + X * cosYaw + Z * sinYaw,
                                                cy + Y * cosPitch - (-X * sinYaw + Z * cosYaw) * sinPitch };
        }
    }
    return slab;
}

std::array<juce::Point<float>, 4> projectCardQuad (juce::Rectangle<int> card, float hover, double phase, float tilt)
{
    const auto slab = projectCardSlab (card, hover, phase, tilt);
    return { slab.v[0], slab.v[1], slab.v[2], slab.v[3] };
}

juce::Rectangle<int> cardInkBounds (juce::Rectangle<int> card, float hover, double phase, float tilt)
{
    // The shadow strips reach 17 units beside the front, the rim light's
    // widest stroke 7; one more for the anti-aliased edge.
    constexpr float reach = 20.0f;
    const auto slab = projectCardSlab (card, hover, phase, tilt);
    float l = slab.v[0].x, r = l, t = slab.v[0].y, b = t;
    for (const auto& p : slab.v)
    {
        l = juce::jmin (l, p.x);
        r = juce::jmax (r, p.x);
        t = juce::jmin (t, p.y);
        b = juce::jmax (b, p.y);
    }
    return juce::Rectangle<float>::leftTopRightBottom (l - reach, t - reach, r + reach, b + reach).getSmallestIntegerContainer();
}

bool cardQuadContains (juce::Rectangle<int> card, float hover, double phase, float tilt, juce::Point<float> point)
{
    const auto q = projectCardQuad (card, hover, phase, tilt);
    juce::Path path;
    path.addQuadrilateral (q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y);
    return path.contains (point);
}

juce::Path roundedQuadPath (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d, float radius)
{
    const CardPt pts[4] = { a, b, c, d };
    float q[4];
    for (int i = 0; i < 4; ++i)
    {
        const auto& p = pts[i];
        const float toPrev = juce::jmax (0.01f, length (p - pts[(i + 3) % 4]));
        const float toNext = juce::jmax (0.01f, length (pts[(i + 1) % 4] - p));
        q[i] = juce::jmin (radius, 0.4f * toPrev, 0.4f * toNext);
    }
    // The point `dist` along the edge from `from` toward `to` (edges floored at 0.01).
    auto along = [] (CardPt from, CardPt to, float dist)
    {
        const auto e = to - from;
        return from + e * (dist / juce::jmax (0.01f, length (e)));
    };

    juce::Path path;
    const auto start = along (a, b, q[0]);
    path.startNewSubPath (start);
    for (int i = 1; i < 4; ++i)
    {
        const auto& p = pts[i];
        path.lineTo (along (p, pts[i - 1], q[i]));
        path.quadraticTo (p, along (p, pts[(i + 1) % 4], q[i]));
    }
    path.lineTo (along (a, d, q[0]));
    path.quadraticTo (a, start);
    path.closeSubPath();
    return path;
}

int flatCardStillReplays() noexcept
{
    return flatStillReplay().replays;
}

void setFlatCardStillReplay (bool enabled) noexcept
{
    auto& replay = flatStillReplay();
    replay.enabled = enabled;
    if (! enabled)
        replay.reset();
}

void drawEngineSquare (juce::Graphics& g, const CardScene& scene, int engine, juce::Rectangle<int> card, int slot, bool ghost)
{
    const auto& frame = scene.frame;
    const int slotIndex = juce::jlimit (0, kNumFrameEngines - 1, slot);
    const float k = frame.cardTilt, t = frame.cardHover[(size_t) slotIndex];
    const auto slab = projectCardSlab (card, t, frame.animPhase, k);
    const auto c = engineCardStateColour (scene, engine, engineIdentityColour (engine));
    const float power = juce::jlimit (0.0f, 1.0f, frame.powerOnAmount);
    const CardPaintLook L { slab, CardFrontBox (slab), c, c.interpolatedWith (juce::Colour (0xffffddbb), 0.06f),
                       (ghost ? 0.25f : 1.0f) * (1.0f - 0.45f * (1.0f - power)), k, t, frame.animPhase, engine };

    const bool flat = k < 0.05f;
    juce::Path flatOutline;
    if (flat)
        flatOutline.addRoundedRectangle (card.toFloat(), 5.0f);
    const auto front = L.quad (0, 1, 2, 3, 5.0f);

    if (flat)
    {
        // Flat, the face is drawn live (see drawFrontFace): its side faces and
        // still layers read only the key and draw nothing outside the card.
        const FlatStillKey key { slab.v, c.getARGB(), L.h.getARGB(), L.A, card };
        flatStillReplay().draw (g, key, card.toFloat(), [&]
        {
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (flatOutline);
            FaceClip still (front);
            drawSideFaces (g, L);
            drawFrontFaceStill (g, L, front, still);
        });
    }

    std::optional<juce::Graphics::ScopedSaveState> flatClip;
    if (flat)
    {
        flatClip.emplace (g);
        g.reduceClipRegion (flatOutline);
    }

    FaceClip inside (front);
    if (flat)
        drawFrontFaceLights (g, L, inside);
    else
    {
        drawSideFaces (g, L);
        if (k > 0.05f)
        {
            drawCornerPieces (g, L);
            drawShadowStrips (g, L);
        }
        drawFrontFace (g, scene, L, front, inside, flat);
    }
    if (k > 0.5f)
        drawPerimeterLight (g, L);

    {
        juce::Graphics::ScopedSaveState save (g);
        inside.apply (g);
        const auto& F = L.box;
        // The artwork fades with the rest of the card (ghosts while a card is
        // dragged, the dimming of a bypassed plug-in).
        const bool faded = L.A < 0.999f;
        if (faded)
            g.beginTransparencyLayer (juce::jlimit (0.0f, 1.0f, L.A));
        if (! frame.cardArtHidden)
            drawEngineArt (g, scene, engine, { (int) F.l, (int) F.t, (int) F.w, (int) F.h }, c);
        if (faded)
            g.endTransparencyLayer();
        drawScanLines (g, L);
    }

    drawCardFaceText (g, scene, engine, slot, L.v (0), L.v (1), L.v (3), c, L.A);
}
}
