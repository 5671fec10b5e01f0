/*
 * Seeds, advances and paints a night sky laid out in 900 by 750 units. Stars and shooting stars
 * hold state that seeding fills and stepping moves, while nebula lights, haze, ridge and
 * satellites are worked out afresh from the phase passed in. Drawing copies a cached backdrop
 * first, then paints the moving pieces over it from back to front, mostly under clips cut to their
 * boxes. The same position and box helpers serve the painting and the report of moving areas, so a
 * changed shape or range has to be changed in its box too.
 */
#include "ui/editor/home/Starfield.h"
#include "ui/editor/home/ClipPieces.h"
#include "ui/editor/home/HomePaintCache.h"
#include "ui/draw/DirectFill.h"
#include "ui/draw/OneToOneBlit.h"

#include <cmath>

namespace lm
{
namespace
{
    // Seeding draws the blob's index with nextInt (5), so the length of this table and that bound
    // must change together. The alpha here is replaced when the backdrop is built.
    constexpr juce::uint32 kGlowBlobColours[] = { 0xff331122, 0xff1a0833, 0xff0a1533, 0xff0d2233, 0xff201030 };

    // Takes a colour without alpha; the clamp lets callers pass computed opacities that stray
    // outside 0 to 1.
    juce::Colour at (juce::uint32 rgb, float alpha)
    {
        return juce::Colour (rgb | 0xff000000u).withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
    }

    // One counter for every open editor: the stars drift on its odd ticks.
    int starDriftSkip = 0;

    // bx and by are the point the light sways about, fx and fy its rates along the two axes, and
    // fp and offset the rate and starting angle of its pulse. Unequal rates keep the three lights
    // from moving in step.
    struct NebulaLight { float bx, by, fx, fy, fp, offset; juce::uint32 halo, core; };
    const NebulaLight kNebulaLights[] = { { 135, 90, 0.05f, 0.04f, 0.08f, 0.0f, 0x4466aa, 0x6f89bd },
                                          { 450, 202.5f, 0.07f, 0.055f, 0.11f, 2.0f, 0x664488, 0x896fa3 },
                                          { 765, 315, 0.09f, 0.07f, 0.14f, 4.0f, 0x446688, 0x6f89a3 } };

    // A nebula light's centre and radius at phase P.
    juce::Point<float> nebulaCentre (const NebulaLight& l, float P)
    {
        return { l.bx + 40 * std::sin (l.fx * P), l.by + 30 * std::cos (l.fy * P) };
    }
    // Maps the sine to 0 to 1, which gives a radius of 30 to 50 units wherever it is used.
    float nebulaPulse (const NebulaLight& l, float P) { return std::sin (l.fp * P + l.offset) * 0.5f + 0.5f; }

    // The horizon haze's centre line and the ridge's height at x.
    float hazeCentre (float P) { return 337.5f + 15 * std::sin (0.03f * P); }
    float ridgeHeight (float fx, float P)
    {
        // The two waves add up to at most 42 either way, so the height stays between 573 and 657.
        return 615 + 30 * std::sin (0.008f * fx + 0.07f * P) + 12 * std::sin (0.0032f * fx - 0.042f * P);
    }

    // Satellite i's orbit angle and radii at phase P.
    struct Orbit { float theta, rx, ry; };
    Orbit satelliteOrbit (int i, float P)
    {
        const float fi = (float) i;
        // 2.094 is about a third of a turn, so the three start evenly spread. Higher indices turn
        // faster on wider paths: index 0 has radii 315 and 150, index 2 has 405 and 240.
        return { P * (0.035f + 0.015f * fi) + 2.094f * fi, (0.35f + 0.05f * fi) * 900, (0.2f + 0.06f * fi) * 750 };
    }

    juce::Rectangle<int> box (float l, float t, float r, float b)
    {
        // Rounds outwards and then adds one unit, leaving room for the soft edges of antialiased
        // shapes.
        return juce::Rectangle<float>::leftTopRightBottom (l, t, r, b).getSmallestIntegerContainer().expanded (1);
    }
    void addBox (juce::RectangleList<int>& area, float l, float t, float r, float b) { area.add (box (l, t, r, b)); }

    // What each moving piece of the sky may paint.
    juce::Rectangle<int> starBox (const Starfield::Star& s)
    {
        // Stars under 0.6 are painted as a unit square starting at their position, not centred on
        // it, hence no reach to the left or above and at least 1 to the right and below.
        const float r = s.size < 0.6f ? 0.0f : s.size;
        return box (s.x - r, s.y - r, s.x + juce::jmax (r, 1.0f), s.y + juce::jmax (r, 1.0f));
    }
    juce::Rectangle<int> shootingStarBox (const Starfield::ShootingStar& s)
    {
        // The tail reaches three ticks of travel behind the head. Spawned speeds are positive, so
        // it extends the left and top sides alone; the 15 covers the faint halo round the head.
        return box (juce::jmin (s.x - 3 * s.vx - s.size, s.x - 15), juce::jmin (s.y - 3 * s.vy - s.size, s.y - 15),
                    juce::jmax (s.x + s.size, s.x + 15), juce::jmax (s.y + s.size, s.y + 15));
    }
    juce::Rectangle<int> satelliteBox (const Orbit& o)
    {
        // Repeats the position sums of draw(): the 5 is the radius of the glow, and the eight
        // trailing dots are joined on because they lie behind it on the curve.
        const float x = 450 + std::cos (o.theta) * o.rx, y = 337.5f + std::sin (o.theta) * o.ry;
        auto area = box (x - 5, y - 5, x + 5, y + 5);
        for (int k = 1; k <= 8; ++k)
        {
            const float tk = o.theta - 0.04f * (float) k;
            const float px = 450 + std::cos (tk) * o.rx - 0.5f, py = 337.5f + std::sin (tk) * o.ry - 0.5f;
            area = area.getUnion (box (px, py, px + 1.0f, py + 1.0f));
        }
        return area;
    }

    // Paints a small piece of the sky under a clip cut down to its box: a
    // frame that repaints scattered bits of the window has a clip of many
    // rectangles, and every fill under it would otherwise work through all
    // of them.
    template <typename Paint>
    void within (juce::Graphics& g, juce::Rectangle<int> area, Paint&& paint)
    {
        // The saved state puts the full clip back afterwards, so one piece's cut does not carry
        // over to the next.
        juce::Graphics::ScopedSaveState state (g);
        if (reduceClipToPieces (g, area))
            paint();
    }
}

// The order of the draws matters: under a fixed seed, adding or moving one changes the values that
// follow it.
void Starfield::seed (FrameRandom& random)
{
    for (auto& s : stars)
    {
        s.x = (float) random.nextInt (900);
        s.y = (float) random.nextInt (750);
        // A draw of 0 gives size 0.3 and 14 gives 1.7; sizes below 0.6 are painted as squares, the
        // others as discs.
        s.size = (float) random.nextInt (15) * 0.1f + 0.3f;
        s.brightness = (float) random.nextInt (100) / 100.0f;
        s.twinkle = (float) random.nextInt (628) * 0.01f;
        s.driftX = (float) (random.nextInt (100) - 50) * 0.002f;
        s.driftY = (float) (random.nextInt (100) - 50) * 0.001f;
    }
    for (auto& s : shootingStars)
        s = {};
    shootingStarCountdown = 0;
    for (auto& b : glowBlobs)
    {
        b.x = (float) random.nextInt (900);
        b.y = (float) random.nextInt (750);
        b.radius = (float) (random.nextInt (120) + 60);
        b.colourIndex = random.nextInt (5);
    }
    // The blobs are painted into the cached images, so new blobs make both images stale.
    for (auto& b : backdrops)
        b = {};
}

void Starfield::restartDriftCount() noexcept { starDriftSkip = 0; }

void Starfield::step (FrameRandom& random)
{
    // The count is tested before it goes up: after a restart the first tick leaves the stars still
    // and the second moves them.
    if ((starDriftSkip++ & 1) != 0)
        for (auto& s : stars)
        {
            s.x += s.driftX;
            s.y += s.driftY;
            // The wrap happens 5 units outside the sky, so the jump is out of sight. A star placed
            // at 905 stays there until it drifts, since the test is strictly greater.
            if (s.x < -5.0f) s.x = 905.0f;
            else if (s.x > 905.0f) s.x = -5.0f;
            if (s.y < -5.0f) s.y = 755.0f;
            else if (s.y > 755.0f) s.y = -5.0f;
        }

    const int c = shootingStarCountdown++;
    // The counter runs upwards against a limit drawn anew on each tick, so one random number is
    // used even when nothing spawns. At a count of 40 just a draw of 0 passes; the chance grows
    // from there.
    if (c >= random.nextInt (80) + 40)
    {
        // Takes the first free slot. With all four busy nothing spawns, yet the count still
        // restarts.
        for (auto& s : shootingStars)
            if (! s.active)
            {
                s.active = true;
                s.age = 0.0f;
                s.lifetime = (float) (random.nextInt (40) + 30);
                s.size = (float) random.nextInt (30) * 0.1f + 1.5f;
                s.brightness = (float) random.nextInt (50) * 0.01f + 0.5f;
                // Starts just outside the left edge in the upper half, or just above the top; the
                // positive speeds then carry it into view, right and down.
                if (random.nextInt (2) == 1)
                {
                    s.x = -10.0f;
                    s.y = (float) random.nextInt (375);
                }
                else
                {
                    s.x = (float) random.nextInt (900);
                    s.y = -10.0f;
                }
                s.vx = (float) random.nextInt (80) * 0.1f + 6.0f;
                s.vy = (float) random.nextInt (50) * 0.1f + 3.0f;
                break;
            }
        shootingStarCountdown = 0;
    }

    // A star spawned above also moves on this same tick. With a lifetime of 30 it retires on its
    // 31st move, after its fade has reached zero.
    for (auto& s : shootingStars)
        if (s.active)
        {
            s.x += s.vx;
            s.y += s.vy;
            s.age += 1.0f;
            if (s.age > s.lifetime)
                s.active = false;
        }
}

// The reference points into a cache slot, so a later call at another density, or a reseed, can
// replace the image behind it.
const juce::Image& Starfield::backdrop (float pixelScale)
{
    // The finite test comes first because NaN equals nothing, itself included, and would miss the
    // cache on every call. The upper limit holds the image to 3600 by 3000 pixels.
    pixelScale = juce::jlimit (0.25f, 4.0f, std::isfinite (pixelScale) ? pixelScale : 1.0f);
    ++backdropUses;
    for (auto& b : backdrops)
        if (b.image.isValid() && b.scale == pixelScale)
        {
            b.lastUse = backdropUses;
            return b.image;
        }

    // Replaces the slot used longest ago; an unfilled slot has a last use of 0 and so goes first.
    auto& slot = backdrops[0].lastUse <= backdrops[1].lastUse ? backdrops[0] : backdrops[1];
    slot.scale = pixelScale;
    slot.lastUse = backdropUses;
    ++backdropBuildCount;
    auto& backdropImage = slot.image;
    // Opaque: drawn as a plain copy rather than a blend.
    backdropImage = juce::Image (juce::Image::RGB, juce::roundToInt (900 * pixelScale), juce::roundToInt (750 * pixelScale), true);
    juce::Graphics g (backdropImage);
    // Scales by the rounded size rather than by pixelScale, so the units fill the image exactly:
    // at 1.333 it is 1200 by 1000 pixels and both factors are 4/3.
    g.addTransform (juce::AffineTransform::scale ((float) backdropImage.getWidth() / 900.0f, (float) backdropImage.getHeight() / 750.0f));

    juce::ColourGradient sky (juce::Colour (0xff020208), 270, 0, juce::Colour (0xff080412), 630, 750, false);
    sky.addColour (0.5, juce::Colour (0xff040210));
    g.setGradientFill (sky);
    g.fillRect (0, 0, 900, 750);

    for (const auto& b : glowBlobs)
    {
        // Before seeding the blobs have radius 0, which leaves nothing to paint.
        if (b.radius <= 0.0f)
            continue;
        const juce::Colour colour (kGlowBlobColours[b.colourIndex]);
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x12), b.x, b.y,
                                                 colour.withAlpha ((juce::uint8) 0), b.x + b.radius, b.y, true));
        g.fillEllipse (b.x - b.radius, b.y - b.radius, 2 * b.radius, 2 * b.radius);
    }

    g.setColour (juce::Colour (0x08bbccee));
    // The fixed start puts the dust in the same places in every build and at both densities,
    // without using up the shared random numbers.
    std::uint32_t s = 42;
    for (int i = 0; i < 75; ++i)
    {
        // Relies on unsigned wraparound at 32 bits. The first step turns 42 into 3397979675, so
        // the first x is 875.
        s = s * 1103515245u + 12345u;
        const int x = (int) (s % 900u);
        s = (s * 1103515245u + 12345u) & 0x7fffffffu;
        const int y = (int) (s % 750u);
        g.fillRect (x, y, 1, 1);
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x040a0818), 450, 300, juce::Colours::transparentBlack, 990, 300, true));
    g.fillRect (0, 0, 900, 750);
    return backdropImage;
}

void Starfield::draw (juce::Graphics& g, double phase, bool onWholePixels)
{
    const float P = (float) phase;
    // Built at the screen's density, so it lands on the pixels one to one
    // (drawn fully opaque whatever colour the context was left with).
    {
        juce::Graphics::ScopedSaveState state (g);
        // Shifted by part of a pixel, the backdrop (gradients, soft glows and
        // faint dust) takes its nearest pixel: within a level or two of a
        // blend of four, for a third of the work over the whole window.
        if (! onWholePixels)
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        fillWithImage (g, backdrop (g.getInternalContext().getPhysicalPixelScaleFactor()), { 0, 0, 900, 750 }, onWholePixels);
    }

    for (int i = 0; i < (int) stars.size(); ++i)
    {
        const auto& s = stars[(size_t) i];
        // The tests run from rarest to commonest and the first match wins: star 77 divides by both
        // 11 and 7 and takes the colour for 11.
        const juce::uint32 rgb = i % 23 == 0 ? 0xffccaa : i % 11 == 0 ? 0xaaddff : i % 7 == 0 ? 0xffddee : 0xccddff;
        within (g, starBox (s), [&]
        {
            g.setColour (at (rgb, (std::sin (2.0f * P + s.twinkle) * 0.5f + 0.5f) * s.brightness * 0.6f));
            if (s.size < 0.6f)
                g.fillRect (s.x, s.y, 1.0f, 1.0f);
            else
                g.fillEllipse (s.x - s.size, s.y - s.size, 2 * s.size, 2 * s.size);
        });
    }

    for (const auto& s : shootingStars)
    {
        if (! s.active)
            continue;
        juce::Graphics::ScopedSaveState state (g);
        if (! reduceClipToPieces (g, shootingStarBox (s)))
            continue;
        const float f = s.lifetime > 0.0f ? s.age / s.lifetime : 1.0f;
        // Fades in over the first tenth of the life and out over the last three tenths. With a
        // lifetime of 40, ages 2 and 34 both give 0.5.
        const float fade = f < 0.1f ? f / 0.1f : f > 0.7f ? (1.0f - f) / 0.3f : 1.0f;
        const float A = fade * s.brightness;
        // Runs from the tail's end towards the head, so brighter puffs land on top. Halfway, at j
        // = 6, a puff is 0.65 of the size wide and has opacity 0.075 A; at j = 12 the opacity is
        // zero.
        for (int j = 12; j >= 1; --j)
        {
            const float t = (float) j / 12.0f;
            const float cx = s.x - 3 * t * s.vx, cy = s.y - 3 * t * s.vy;
            const float d = (1.0f - 0.7f * t) * s.size;
            g.setColour (at (0x8899cc, A * (1 - t) * (1 - t) * 0.3f));
            g.fillEllipse (cx - d / 2, cy - d / 2, d, d);
        }
        g.setColour (at (0xddeeff, 0.9f * A));
        g.fillEllipse (s.x - s.size, s.y - s.size, 2 * s.size, 2 * s.size);
        g.setColour (at (0xffffff, 0.6f * A));
        g.fillEllipse (s.x - s.size / 2, s.y - s.size / 2, s.size, s.size);
        g.setColour (at (0x6688bb, 0.06f * A));
        g.fillEllipse (s.x - 15, s.y - 15, 30, 30);
    }

    for (const auto& l : kNebulaLights)
    {
        const auto centre = nebulaCentre (l, P);
        const float cx = centre.x, cy = centre.y;
        const float p = nebulaPulse (l, P);
        const float a = 0.015f + 0.01f * p, R = 30 + 20 * p;
        within (g, box (cx - R, cy - R, cx + R, cy + R), [&]
        {
            // Fades to the same colour at zero alpha, so the rim does not shift towards another
            // hue.
            g.setGradientFill (juce::ColourGradient (at (l.halo, a), cx, cy, at (l.halo, 0.0f), cx + R, cy, true));
            juce::Path halo;
            halo.addEllipse (cx - R, cy - R, 2 * R, 2 * R);
            // A false result means the direct route did not paint, so the ordinary path fill takes
            // over with the same gradient.
            if (! DirectFill (g).fillRadialPath (halo))
                g.fillPath (halo);
            g.setColour (at (l.core, 2 * a));
            g.fillEllipse (cx - 2, cy - 2, 4, 4);
        });
    }

    const float yc = hazeCentre (P);
    within (g, box (0.0f, yc - 60, 900.0f, yc + 60), [&]
    {
        // Gradients straight down: each row one colour, blended a run at a time.
        auto fill = [&g] (juce::Rectangle<float> band)
        {
            if (! fillRectWithVerticalGradient (g, band))
                g.fillRect (band);
        };
        // Two gradients meet at yc, where both have the peak colour, so the haze swells and fades
        // without a seam.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0, yc - 60, juce::Colour (0x0a1a1830), 0, yc, false));
        fill ({ 0.0f, yc - 60, 900.0f, 60.0f });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x0a1a1830), 0, yc, juce::Colours::transparentBlack, 0, yc + 60, false));
        fill ({ 0.0f, yc, 900.0f, 60.0f });
    });

    juce::Path ridge;
    ridge.startNewSubPath (0, 750);
    // 900 is a multiple of 3, so the last point lands exactly on the right edge before the outline
    // drops to the corner.
    for (int x = 0; x <= 900; x += 3)
    {
        const float fx = (float) x;
        ridge.lineTo (fx, ridgeHeight (fx, P));
    }
    ridge.lineTo (900, 750);
    ridge.closeSubPath();
    within (g, ridge.getBounds().getSmallestIntegerContainer().expanded (1), [&]
    {
        g.setColour (juce::Colour (0x061a4488));
        if (! DirectFill (g).fillColourPath (ridge))
            g.fillPath (ridge);
    });

    for (int i = 0; i < 3; ++i)
    {
        const auto orbit = satelliteOrbit (i, P);
        juce::Graphics::ScopedSaveState state (g);
        if (! reduceClipToPieces (g, satelliteBox (orbit)))
            continue;
        const auto [theta, rx, ry] = orbit;
        const float x = 450 + std::cos (theta) * rx, y = 337.5f + std::sin (theta) * ry;
        // y grows downwards, so a positive sine is the lower half of the orbit: opacity rises from
        // 0.05 to 0.2 at the bottom and stays at 0.05 across the upper half.
        const float a = 0.05f + 0.15f * juce::jmax (std::sin (theta), 0.0f);
        g.setColour (at (0xffffff, a));
        g.fillEllipse (x - 1.5f, y - 1.5f, 3, 3);
        g.setColour (at (0x6688cc, 0.3f * a));
        g.fillEllipse (x - 5, y - 5, 10, 10);
        for (int k = 1; k <= 8; ++k)
        {
            const float tk = theta - 0.04f * (float) k;
            // The trail thins out with distance: the first dot has 8/9 of 0.4 a, the eighth 1/9.
            g.setColour (at (0x6688cc, a * (float) (9 - k) / 9.0f * 0.4f));
            g.fillRect (450 + std::cos (tk) * rx - 0.5f, 337.5f + std::sin (tk) * ry - 0.5f, 1.0f, 1.0f);
        }
    }
}
}

namespace lm
{
// Adds to the list without clearing it and covers one phase. A piece that moved needs its old box
// as well as its new one to be repainted.
void Starfield::addMovingArea (juce::RectangleList<int>& area, double phase) const
{
    const float P = (float) phase;

    // Every star twinkles.
    for (const auto& s : stars)
        area.add (starBox (s));

    // These boxes come from stored positions, not the phase, so they change when step() runs.
    for (const auto& s : shootingStars)
        if (s.active)
            area.add (shootingStarBox (s));

    for (const auto& l : kNebulaLights)
    {
        const auto c = nebulaCentre (l, P);
        const float R = 30 + 20 * nebulaPulse (l, P);
        addBox (area, c.x - R, c.y - R, c.x + R, c.y + R);
    }

    // The haze's two bands, the whole width.
    const float yc = hazeCentre (P);
    addBox (area, 0.0f, yc - 60, 900.0f, yc + 60);

    // The ridge changes only along its edge: its outline is drawn through
    // points 3 units apart, so each stretch of columns needs the rows its
    // points span there.
    constexpr int stretch = 30;
    for (int x0 = 0; x0 < 900; x0 += stretch)
    {
        // Both starting values lie outside the ridge's range of 573 to 657, so the first sample
        // replaces them.
        float top = 750.0f, bottom = 0.0f;
        // Samples one point beyond either side, so lines crossing into the stretch count too: for
        // x0 = 30 it reads 27 to 63. The limits keep to the points draw() uses.
        for (int x = juce::jmax (0, x0 - 3); x <= juce::jmin (900, x0 + stretch + 3); x += 3)
        {
            const float y = ridgeHeight ((float) x, P);
            top = juce::jmin (top, y);
            bottom = juce::jmax (bottom, y);
        }
        addBox (area, (float) x0, top, (float) (x0 + stretch), bottom);
    }

    for (int i = 0; i < 3; ++i)
        area.add (satelliteBox (satelliteOrbit (i, P)));
}
}
