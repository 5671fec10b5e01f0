/*
 * Draws an animated wireframe room as a flickering hologram over a background picture recoloured
 * for the current mode. Each draw moves the clock and the room's turn on, then renderFrame fades
 * the previous frame into a second image and adds the new lines to it, and composite lays the
 * background, that frame in thin strips, the front picture and the labels. Backgrounds are made
 * either on demand while painting or in bands beforehand; both ways share the same pending images
 * and row counters, so a paint finishes whatever the bands have begun. Several tables and scratch
 * lists are static and unlocked, so all drawing must stay on one thread.
 */
#include "ui/pages/diffusion/DiffusionField.h"
#include "ui/pages/diffusion/DiffusionArt.h"
#include "ui/pages/diffusion/DiffusionFills.h"
#include "ui/pages/diffusion/DiffusionFonts.h"
#include "ui/pages/diffusion/DiffusionLayerCache.h"
#include "ui/draw/HoloMath.h"
#include "ui/draw/ExactTableFill.h"
#include "ui/draw/PolylineStroke.h"
#include "ui/draw/ScaledBlit.h"
#include "ui/look/Palette.h"
#include "ui/look/ScaledImageCache.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace lm::diffpage
{
namespace
{
    using holo::fract;
    using holo::hash;
    using holo::valueNoise;
    using P = juce::Point<float>;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    // Room to frame pixels.
    struct Projector
    {
        // S is the scale, taken from the frame's shorter side; k stretches X alone by the aspect
        // ratio, held to 1 to 1.7. A 600 by 400 frame has S = 94 and k = 1.5.
        float sinA, cosA, fw, fh, S, k;
        Projector (float angle, int w, int h)
            : sinA (std::sin (angle)), cosA (std::cos (angle)), fw ((float) w), fh ((float) h),
              S (0.235f * (float) std::min (w, h)), k (juce::jlimit (1.0f, 1.7f, (float) w / (float) std::max (h, 1)))
        {
        }
        P operator() (float X, float Y, float Z) const noexcept
        {
            // First the turn about the vertical axis, then a fixed tilt of 0.3 radians, whose
            // cosine and sine are the two constants below. Y grows downwards: the floor lies at 1
            // and the ceiling at -H.
            const float x1 = X * sinA + Z * cosA, z1 = X * cosA - Z * sinA;
            const float y1 = Y * 0.9553365f - z1 * 0.29552022f;
            // The eye stands 3.6 from the room's centre, so the origin lands at half the width and
            // 0.455 of the height. The lower limit keeps a point near or behind the eye from
            // dividing by zero or flipping across the frame.
            const float d = std::max (Y * 0.29552022f + z1 * 0.9553365f + 3.6f, 0.35f);
            return { fw / 2.0f + 3.2f * S * k * x1 / d, 0.455f * fh + 3.2f * S * y1 / d };
        }
    };

    // lmDrawScaled, with the cached copy (once made) laid by drawImageExact.
    void drawScaledExact (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h)
    {
        if (w > 0.5f && h > 0.5f && image.isValid())
        {
            // opaqueCover builds its key in the same way. The two must stay alike, or the ground
            // would be left out under a different copy from the one laid here. A miss falls
            // through to lmDrawScaled below.
            const lmScaledCache::Key key { image.getPixelData(), std::max (juce::roundToInt (w), 1), std::max (juce::roundToInt (h), 1) };
            const auto& cache = lmScaledCache::entries();
            if (const auto found = cache.find (key); found != cache.end() && found->second.isValid())
            {
                if (! g.getClipBounds().isEmpty())
                    drawImageExact (g, found->second,
                                    juce::AffineTransform::translation ((float) juce::roundToInt (x), (float) juce::roundToInt (y)));
                return;
            }
        }
        lmDrawScaled (g, image, x, y, w, h);
    }

    juce::Colour hsbLike (juce::Colour c, juce::Colour like)
    {
        // Only the hue of c survives. The result is opaque, as gritLine sets each layer's opacity
        // afterwards.
        return juce::Colour::fromHSV (c.getHue(), like.getSaturation(), like.getBrightness(), 1.0f);
    }

    // holo::hash of a whole number, kept in a small table by that number: the
    // grit lines' wander reads the hashes of the same few hundred whole
    // numbers frame after frame (the same values, worked out once).
    float keptWholeHash (float i) noexcept
    {
        struct Entry
        {
            // NaN equals nothing, itself included, so an unused slot misses on its first lookup
            // whatever number is asked for.
            float key = std::numeric_limits<float>::quiet_NaN(), value = 0.0f;
        };
        constexpr int size = 1024;
        static std::array<Entry, size> table;
        // Written as a negated test so that NaN also takes the plain hash; the limit keeps the
        // cast to int below within range.
        if (! (std::abs (i) < 1.0e6f))
            return hash (i);
        // The low ten bits pick the slot, for negative numbers too: -1 goes to 1023. 5 and 1029
        // share a slot and push each other out, which costs a new hash but never gives a wrong
        // value, since the key is compared in full.
        auto& e = table[(size_t) ((int) i & (size - 1))];
        if (! (e.key == i))
            e = { i, hash (i) };
        return e.value;
    }

    // holo::valueNoise through the kept hashes.
    float keptNoise (float z) noexcept
    {
        const float i = std::floor (z);
        const float f = z - i;
        // The blend's slope is zero at both ends, so the noise passes through whole numbers
        // without a kink; halfway between them it is the mean of the two hashes.
        const float m = f * f * (3.0f - 2.0f * f);
        return (1.0f - m) * keptWholeHash (i) + m * keptWholeHash (i + 1.0f);
    }

    // sin and cos of the 31 angles a wavefront circle is drawn through.
    struct CircleAngles
    {
        std::array<float, 31> sin {}, cos {};
        CircleAngles()
        {
            // 30 steps need 31 points: the last angle is a full turn and meets the first again,
            // which closes the circle.
            for (int i = 0; i <= 30; ++i)
            {
                const float th = twoPi * (float) i / 30.0f;
                sin[(size_t) i] = std::sin (th);
                cos[(size_t) i] = std::cos (th);
            }
        }
    };

    // The wavefronts' circles, clipped to the room, projected and drawn as grit lines.
    struct RoomSink final : WavefrontSink
    {
        // The context and the projector are borrowed, so a sink must not outlive the block in
        // renderFrame that makes it.
        juce::Graphics& g;
        const Projector& project;
        float t, W, D, H;
        juce::Colour C;
        juce::Array<P> run;   // a circle's points inside the room, kept between circles

        RoomSink (juce::Graphics& gg, const Projector& p, float tt, float w, float d, float h, juce::Colour c)
            : g (gg), project (p), t (tt), W (w), D (d), H (h), C (c)
        {
        }

        void waiting (const FieldRay& r, float alpha) override
        {
            const auto c = project (r.x, r.y, r.z);
            drawWithin (g, { c.x - 1.6f, c.y - 1.6f, 3.2f, 3.2f }, [&] {
                g.setColour (withA (brightenedBy (C, 0.4f), alpha));
                fillEllipseFast (g, { c.x - 1.6f, c.y - 1.6f, 3.2f, 3.2f });
            });
        }

        void circle (const FieldRay& r, float rho, bool horizontal, float alpha, float seed, float wobble) override
        {
            static const CircleAngles angles;
            run.clearQuick();
            for (int i = 0; i <= 30; ++i)
            {
                // Each point's radius swings about rho by its own slowly moving noise: with wobble
                // 0.2, noise from 0 to 1 gives 0.9 to 1.1 times rho. A wobble of 0 leaves a true
                // circle.
                const float ri = rho * (1.0f + wobble * (keptNoise (1.3f * t + 0.7f * (float) i + seed) - 0.5f));
                const float sinTh = angles.sin[(size_t) i];
                // A horizontal circle lies in the X-Z plane at the ray's height, an upright one in
                // the Y-Z plane at the ray's X. Z is worked out alike for both.
                const float X = horizontal ? r.x + ri * sinTh : r.x;
                const float Y = horizontal ? r.y : r.y + ri * sinTh;
                const float Z = r.z + ri * angles.cos[(size_t) i];
                // The 0.03 of slack keeps a circle that lies right on the floor, the ceiling or a
                // wall from being cut into pieces by rounding.
                const bool inside = Y <= 1.03f && Y >= -H - 0.03f && std::abs (Z) <= D + 0.03f && std::abs (X) <= W + 0.03f;
                if (inside)
                    run.add (project (X, Y, Z));
                else
                {
                    // Leaving the room ends a stretch, and the circle may come back in later: each
                    // stretch is drawn as a line of its own, so no stroke cuts across the outside.
                    // A single point makes no line.
                    if (run.size() >= 2)
                        FieldHologram::gritLine (g, run, t, seed, alpha, 0.9f, C);
                    run.clearQuick();
                }
            }
            // The stretch still open at the last angle has met no outside point to end it, so it
            // is drawn here.
            if (run.size() >= 2)
                FieldHologram::gritLine (g, run, t, seed, alpha, 0.9f, C);
        }

        void flash (const FieldRay& r, float alpha) override
        {
            const auto c = project (r.x, r.y, r.z);
            drawWithin (g, { c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f }, [&] {
                g.setColour (withA (juce::Colours::white, alpha));
                fillEllipseFast (g, { c.x - 2.5f, c.y - 2.5f, 5.0f, 5.0f });
            });
        }
    };
}

namespace
{
    // Pixels blended at an extra alpha `e` (1 to 256) onto cleared ones, as
    // the renderer blends them: nothing of the cleared pixel is left, so each
    // channel is c · e / 256, rounded down.
    void scaleRow (juce::uint32* dest, const juce::uint32* src, int count, int e) noexcept
    {
        // 256 stands for full strength: the pixels are copied as they are, and the arithmetic
        // below sees only smaller factors.
        if (e >= 256)
        {
            std::copy (src, src + count, dest);
            return;
        }
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at a time, each channel widened to 16 bits. The largest product, 255 · 255 =
        // 65025, still fits, and the logical shift treats it as unsigned. A channel of 200 at e =
        // 128 becomes 100.
        const __m128i zero = _mm_setzero_si128(), extra = _mm_set1_epi16 ((short) e);
        for (; x + 4 <= count; x += 4)
        {
            const __m128i p = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + x));
            const __m128i lo = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (p, zero), extra), 8);
            const __m128i hi = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (p, zero), extra), 8);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + x), _mm_packus_epi16 (lo, hi));
        }
#endif
        // Finishes the last one to three pixels, or does the whole row where SSE2 is not built in;
        // both ways must round alike, or a seam would show.
        for (; x < count; ++x)
        {
            const juce::uint32 p = src[x], ue = (juce::uint32) e;
            // Two channels share each multiplication, with eight empty bits above each to hold the
            // product. The upper pair is moved down first, so its product already stands in the
            // right place and needs only the mask.
            dest[x] = (((p & 0x00ff00ffu) * ue >> 8) & 0x00ff00ffu) | (((p >> 8) & 0x00ff00ffu) * ue & 0xff00ff00u);
        }
    }
}

// Overwrites all of `dest`, whatever it held. Both images must be ARGB and `src` at least as large
// as `dest`, because rows are read as 32-bit pixels by the size of `dest` alone.
void FieldHologram::fadeInto (juce::Image& dest, const juce::Image& src, float opacity)
{
    // The pixels of clearing `dest` and drawing `src` on it at `opacity`, the
    // renderer's own blend per pixel, without its clear and clip passes: each
    // row is a full run of its coverage table (its first pixel at the extra
    // alpha, the rest at 255 times it / 256, laid plainly from 254 up).
    const juce::Image::BitmapData to (dest, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (src, juce::Image::BitmapData::readOnly);
    const int extraAlpha = juce::Colours::black.withAlpha (opacity).getAlpha() + 1;
    // At opacity 0.6 the alpha is 153, so the first pixel is scaled by 154 and the others by 153:
    // a channel of 200 becomes 120 in the first column and 119 elsewhere.
    const int rest = (255 * extraAlpha) >> 8;
    for (int y = 0; y < to.height; ++y)
    {
        auto* d = reinterpret_cast<juce::uint32*> (to.getLinePointer (y));
        const auto* s = reinterpret_cast<const juce::uint32*> (from.getLinePointer (y));
        if (to.width <= 0)
            continue;
        scaleRow (d, s, 1, extraAlpha);
        // For a width of 1 the count is 0, and nothing past the row is touched.
        scaleRow (d + 1, s + 1, to.width - 1, rest < 0xfe ? rest : 256);
    }
}

// Draws a polyline as three shaky strokes over one another, then as sparks along its segments.
// `seed` sets the line's own pattern and t moves it, so the same points, seed and time give the
// same ink. Callers give each line a different seed, or neighbouring lines would tremble alike.
void FieldHologram::gritLine (juce::Graphics& g, const juce::Array<P>& pts, float t, float seed, float a, float w,
                              juce::Colour c)
{
    const int n = pts.size();
    if (n < 2)
        return;

    // Every point moves at most 3.4 units off its place, and the widest
    // stroke (w + 3.4) reaches out with its mitred corners at most 3.5 times
    // its width: all the ink lies within this margin of the points.
    auto lo = pts.getReference (0), hi = lo;
    for (int i = 1; i < n; ++i)
    {
        const auto q = pts.getReference (i);
        lo = { std::min (lo.x, q.x), std::min (lo.y, q.y) };
        hi = { std::max (hi.x, q.x), std::max (hi.y, q.y) };
    }
    juce::Graphics::ScopedSaveState saved (g);
    // For w = 0.9 the margin is 4 + 3.5 · 4.3 = 19.05, then rounded outwards with 2 more. If a
    // stroke is made wider or moved further off, this margin must grow with it, or the ink is cut
    // off.
    g.reduceClipRegion (juce::Rectangle<float> (lo, hi).expanded (4.0f + 3.5f * (w + 3.4f)).getSmallestIntegerContainer().expanded (2));

    // The layers' colours, made again only when the line's colour changes
    // (a frame draws all its lines in one).
    static std::array<juce::Colour, 3> layerColour;
    // The flag is needed for the first call: without it, a line whose colour equals a default
    // Colour would match the unfilled array and be drawn in three empty layers.
    static bool layerColourMade = false;
    if (! layerColourMade || layerColour[2] != c)
    {
        layerColour = { hsbLike (c, ::dfDEEP), hsbLike (c, ::dfICE), c };
        layerColourMade = true;
    }
    const float thick[3] = { w + 3.4f, w + 1.8f, w + 1.4f };
    const float alpha[3] = { 0.32f * a, 0.16f * a, 0.45f * a };
    const float off[3] = { 3.4f, -1.7f, 0.0f };

    // Scratch points, cleared and refilled on every call (message thread
    // only), so the many short lines of a frame allocate nothing once warm.
    struct Spark
    {
        juce::Line<float> line;
        float width;
    };
    static std::array<std::vector<Spark>, 12> sparks;
    static std::vector<P> wander, kept;
    static std::vector<int> runEnds;
    static std::vector<char> dropped;

    // Each point's wander and whether the strokes drop it, worked out once
    // for the three strokes and the sparks.
    const float ft5 = std::floor (5.0f * t);
    wander.resize ((size_t) n);
    dropped.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const float fi = (float) i;
        const float u = 3.7f * fi + seed;
        // Two noises are added for each axis, a slow wide one and a faster narrow one. The offsets
        // 50 and 80 take Y from other places in the noise than X, so points do not just slide
        // along a diagonal.
        wander[(size_t) i] = { 3.6f * (keptNoise (0.9f * fi + seed + 1.6f * t) - 0.5f) + 1.8f * (keptNoise (u + 3.1f * t) - 0.5f),
                               3.6f * (keptNoise (0.9f * fi + seed + 50.0f + 1.5f * t) - 0.5f)
                                   + 1.8f * (keptNoise (3.7f * fi + seed + 80.0f + 2.9f * t) - 0.5f) };
        // The floored time changes five times a second, so a gap holds still for 0.2 s and then
        // jumps, while the wander above moves smoothly.
        dropped[(size_t) i] = hash (ft5 + u) > 0.93f;
    }
    // Where each run of kept points ends, counted in kept points.
    runEnds.clear();
    // For kept, kept, dropped, dropped, kept the ends are 2 and 3: the second dropped point adds
    // nothing, as the count has not changed since the last end. Dropped points at the start add
    // nothing either. The run that reaches the last point is closed after the loop.
    int keptCount = 0;
    for (int i = 0; i < n; ++i)
    {
        if (! dropped[(size_t) i])
            ++keptCount;
        else if (keptCount > 0 && (runEnds.empty() || runEnds.back() != keptCount))
            runEnds.push_back (keptCount);
    }
    if (keptCount > 0 && (runEnds.empty() || runEnds.back() != keptCount))
        runEnds.push_back (keptCount);
    // The offset o shifts a layer to the right and 0.6 times as far down. With noise in 0 to 1 the
    // wander is at most 2.7, so the widest offset gives 0.55 · (2.7 + 3.4), about 3.36: the 3.4
    // units the clip above allows for.
    auto displaced = [&] (int i, float o) {
        const auto d = wander[(size_t) i];
        const float dx = d.x + o;
        const float dy = d.y + 0.6f * o;
        return pts.getReference (i) + P (0.55f * dx, 0.55f * dy);
    };

    // The order matters: the widest, most shifted layer goes down first and the line's own colour,
    // unshifted, comes last on top.
    for (int layer = 0; layer < 3; ++layer)
    {
        // A colour of no opacity leaves every pixel as it is.
        const auto colour = withA (layerColour[(size_t) layer], alpha[layer]);
        if (colour.getAlpha() == 0)
            continue;
        // What strokePath does with the path through the runs of kept points
        // (mitred, butt ended): each run's outline, laid straight into the rows.
        kept.clear();
        for (int i = 0; i < n; ++i)
            if (! dropped[(size_t) i])
                kept.push_back (displaced (i, off[layer]));
        if (kept.empty())
            continue;
        const juce::PathStrokeType type (thick[layer], juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        g.setColour (colour);
        fillOutlineExact (g, polystroke::reach (kept.data(), (int) kept.size(), type), [&] (auto& sink)
        {
            int start = 0;
            for (const int end : runEnds)
            {
                // Runs are outlined apart from each other so that no stroke bridges a dropped
                // point. `end` counts kept points, so it indexes `kept` directly, provided both
                // loops leave out the same points.
                polystroke::outline (kept.data() + start, end - start, type, sink);
                start = end;
            }
        });
    }

    // The sparks along the line: each segment has its own brightness and
    // width. Segments of nearly the same brightness (steps of 1/16 of a's
    // range, a few levels at most) are filled together: one fill per
    // brightness step instead of one per segment.
    constexpr float g2Low = 0.55f, g2Step = 0.0625f;   // 8 steps below the hot threshold (1.05), 4 above
    // Clearing keeps each list's memory for the next line.
    for (auto& bucket : sparks)
        bucket.clear();
    const float f45 = std::floor (4.5f * t);
    for (int j = 0; j + 1 < n; ++j)
    {
        const float v = 7.3f * (float) j + seed + f45;
        const float gg = hash (v);
        // One hash sorts the segments: above 0.94 nothing is drawn, below 0.12 a small dot at the
        // middle, otherwise a short quad. Dropped points are not looked at here, so sparks can
        // cross the gaps in the strokes.
        if (gg > 0.94f)
            continue;
        const auto A = displaced (j, 0.0f), B = displaced (j + 1, 0.0f);
        const float g2 = hash (1.7f * v) * 0.75f + 0.55f;
        if (gg < 0.12f)
        {
            g.setColour (withA (::dfPK, 0.9f * g2 * a));
            g.fillRect ((A.x + B.x) / 2.0f, (A.y + B.y) / 2.0f, 1.3f, 1.3f);
        }
        else
        {
            const bool hot = g2 > 1.05f;
            // g2 = 0.9 gives 0.35 / 0.0625 = 5.6, so bucket 5, which is drawn at its middle
            // brightness of about 0.894. The clamp keeps rounding at either end of the range
            // inside the array.
            const int bucket = juce::jlimit (0, 11, (int) ((g2 - g2Low) / g2Step));
            const float width = (hash (2.3f * v) * 1.1f + 0.55f) * w * (hot ? 1.5f : 1.0f);
            sparks[(size_t) bucket].push_back ({ juce::Line<float> (A, B), width });
        }
    }
    for (int b = 0; b < 12; ++b)
    {
        const auto& bucket = sparks[(size_t) b];
        if (bucket.empty())
            continue;
        // Bucket 8 begins at 0.55 + 8 · 0.0625 = 1.05, the same threshold that widened the hot
        // sparks above. Changing the step or the lowest value means moving this number too.
        const bool hot = b >= 8;
        const float g2 = g2Low + ((float) b + 0.5f) * g2Step;
        const auto colour = withA (hot ? ::dfPK : c.interpolatedWith (::dfPK, 0.4f), g2 * a);
        if (colour.getAlpha() == 0)
            continue;
        // Each quad lies within half its width of its line's ends.
        auto low = bucket.front().line.getStart(), high = low;
        float widest = 0.0f;
        for (const auto& spark : bucket)
        {
            for (const auto q : { spark.line.getStart(), spark.line.getEnd() })
            {
                low = { std::min (low.x, q.x), std::min (low.y, q.y) };
                high = { std::max (high.x, q.x), std::max (high.y, q.y) };
            }
            widest = std::max (widest, spark.width);
        }
        const auto area = juce::Rectangle<float> (low, high);
        g.setColour (colour);
        fillOutlineExact (g, area.expanded (0.5f * widest + 1.0f), [&] (auto& sink)
        {
            for (const auto& spark : bucket)
                polystroke::lineSegment (sink, spark.line, spark.width);
        });
    }
}

void FieldHologram::draw (juce::Graphics& g, juce::Rectangle<float> area, const DiffView& view, double seconds)
{
    const float t = (float) seconds;
    const double now = 1000.0 * seconds;
    // The first frame has no predecessor and is taken as 33 ms long. The limit further down stops
    // a long pause from flinging the room round, and a clock that runs backwards from turning it
    // back.
    double dt = lastFrameMs > 0.0 ? (now - lastFrameMs) / 1000.0 : 0.033;
    lastFrameMs = now;
    dt = juce::jlimit (0.0, 0.1, dt);
    const float F = 0.86f + 0.14f * valueNoise (7.0f * t);
    // At 0.16 radians a second a full turn takes about 39 s. A step is at most 0.016, so one
    // subtraction is enough to keep the angle in range.
    angle += 0.16f * (float) dt;
    if (angle > twoPi)
        angle -= twoPi;

    // The least size of 8 keeps the images and the projection usable when the area has shrunk to
    // nothing.
    const int fw = std::max (8, (int) area.getWidth()), fh = std::max (8, (int) area.getHeight());
    // The frame must be rendered first: composite reads frames[0] in rows of exactly this width
    // and height.
    renderFrame (view, t, (float) dt, F, fw, fh);
    composite (g, area, view, t, F, fw, fh);
}

void FieldHologram::renderFrame (const DiffView& view, float t, float dt, float F, int fw, int fh)
{
    const int mode = juce::jlimit (0, 2, view.mode);
    const juce::Colour C = kModeColours[(size_t) mode];
    const float mix = juce::jlimit (0.0f, 1.0f, view.mix);
    const float L = juce::jlimit (0.0f, 1.0f, view.levelFast);
    // Half width, half depth and ceiling height. `size` only widens the room; `shape` from 0 to 1
    // takes it from deep and low (1.3, 0.55) to shallow and tall (0.7, 1.3).
    const float W = 0.65f + 0.85f * view.size, D = 1.3f - 0.6f * view.shape, H = 0.55f + 0.75f * view.shape;
    const float density = 0.72f;

    // A new size starts with two cleared images, so the old trails are lost. Both are made
    // together because fadeInto and the swap below rely on equal sizes.
    if (! frames[0].isValid() || frames[0].getWidth() != fw || frames[0].getHeight() != fh)
    {
        frames[0] = juce::Image (juce::Image::ARGB, fw, fh, true);
        frames[1] = juce::Image (juce::Image::ARGB, fw, fh, true);
    }
    // What is left of the last frame forms the trails. Damp 0 keeps 0.7 of it and damp 1 keeps
    // 0.52, so more damping means shorter trails. This happens once per frame, so a trail lasts a
    // number of frames, not a fixed time.
    fadeInto (frames[1], frames[0], juce::jlimit (0.42f, 0.76f, 0.7f - 0.18f * view.damp));
    {
        juce::Graphics g (frames[1]);
        const Projector project (angle, fw, fh);

        // Room edges.
        const float cx[8] = { -W, -W, -W, -W, W, W, W, W }, cy[8] = { -H, -H, 1, 1, -H, -H, 1, 1 },
                    cz[8] = { -D, D, D, -D, -D, D, D, -D };
        // Indices into the corner arrays: four edges around the wall at -W, four around the wall
        // at W, and four joining corner i to corner i + 4, which differ only in X.
        static const int edges[12][2] = { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 0 }, { 4, 5 }, { 5, 6 },
                                          { 6, 7 }, { 7, 4 }, { 0, 4 }, { 1, 5 }, { 2, 6 }, { 3, 7 } };
        juce::Array<P> pts;
        for (int e = 0; e < 12; ++e)
        {
            const auto a = project (cx[edges[e][0]], cy[edges[e][0]], cz[edges[e][0]]);
            const auto b = project (cx[edges[e][1]], cy[edges[e][1]], cz[edges[e][1]]);
            pts.clearQuick();
            // A straight edge stays straight in perspective, so dividing it after projection is
            // enough. The points between the ends are there for gritLine, which can only bend or
            // break a line at its points.
            for (int k = 0; k <= 6; ++k)
                pts.add (a + (b - a) * ((float) k / 6.0f));
            gritLine (g, pts, t, 17.0f * (float) e, (0.3f * mix + 0.12f) * F, 0.75f, C);
        }

        // Floor grid.
        const int n = (int) std::round (4.0f * density);
        // With n = 3, i runs from 1 to 4 and u takes -0.6, -0.2, 0.2 and 0.6: evenly spaced lines
        // inside the floor, without repeating its edges, which are drawn above. Each pass draws
        // one line across and one along.
        for (int i = 1; i <= std::max (1, n + 1); ++i)
        {
            const float u = 2.0f * (float) i / (float) (n + 2) - 1.0f;
            pts.clearQuick();
            for (int k = 0; k <= 5; ++k)
                pts.add (project ((2.0f * (float) k / 5.0f - 1.0f) * W, 1.0f, u * D));
            gritLine (g, pts, t, 3.0f * (float) i + 300.0f, (0.14f * mix + 0.06f) * F, 0.5f, C);
            pts.clearQuick();
            for (int k = 0; k <= 5; ++k)
                pts.add (project (u * W, 1.0f, (2.0f * (float) k / 5.0f - 1.0f) * D));
            gritLine (g, pts, t, 3.0f * (float) i + 400.0f, (0.14f * mix + 0.06f) * F, 0.5f, C);
        }

        // Pedestal.
        auto ring = [&] (float Y, float r, float a, float w, float phase) {
            // 25 points close the ring, as in CircleAngles. The seed comes from Y, so rings at
            // different heights tremble differently, while `phase` turns the points and with them
            // the breaks in the line.
            pts.clearQuick();
            for (int i = 0; i <= 24; ++i)
            {
                const float th = twoPi * (float) i / 24.0f + phase;
                pts.add (project (r * std::sin (th), Y, r * std::cos (th)));
            }
            gritLine (g, pts, t, 37.0f * Y + 600.0f, a, w, C);
        };
        ring (1.03f, 0.58f, (0.1f * mix + 0.3f) * F, 0.9f, 0.1f * t);
        ring (1.1f, 0.4f, 0.15f * F, 0.6f, -0.06f * t);
        ring (1.34f, 0.46f, 0.22f * F, 0.8f, 0.0f);
        // Pairs of radius and Y for the struts' points. The first and last match the rings drawn
        // at 1.03 and 1.34, so those rings and this table must be changed together.
        static const float upper[4][2] = { { 0.58f, 1.03f }, { 0.54f, 1.1333333f }, { 0.5f, 1.2366667f }, { 0.46f, 1.34f } };
        for (int k = 0; k < 4; ++k)
        {
            const float th = (float) k * juce::MathConstants<float>::halfPi + 0.6f + 0.1f * t;
            pts.clearQuick();
            for (const auto& rp : upper)
                pts.add (project (rp[0] * std::sin (th), rp[1], rp[0] * std::cos (th)));
            gritLine (g, pts, t, 13.0f * (float) k + 700.0f, 0.2f * F, 0.7f, C);
        }
        // Short ticks stand out from the top ring, from radius 0.58 to 0.66, and turn with it by
        // the same 0.1 · t. Their brightness jumps three times a second.
        for (int i = 0; i < 24; ++i)
        {
            const float th = twoPi * (float) i / 24.0f + 0.1f * t;
            const auto a = project (0.58f * std::sin (th), 1.03f, 0.58f * std::cos (th));
            const auto b = project (0.66f * std::sin (th), 1.03f, 0.66f * std::cos (th));
            drawWithin (g, juce::Rectangle<float> (a, b).expanded (1.0f), [&] {
                g.setColour (withA (C, (hash (3.3f * (float) i + std::floor (3.0f * t)) * 0.12f + 0.1f) * F));
                drawLineFast (g, a.x, a.y, b.x, b.y, 1.0f);
            });
        }
        ring (1.62f, 0.4f, 0.16f * F, 0.7f, 0.07f * t);
        ring (2.0f, 0.35f, 0.13f * F, 0.7f, -0.05f * t);
        ring (2.45f, 0.3f, 0.1f * F, 0.7f, 0.07f * t);
        ring (2.95f, 0.26f, 0.07f * F, 0.7f, -0.05f * t);
        // Here each pair matches one of the rings, from the one at 1.34 down to the one at 2.95:
        // move a ring and its pair must follow, or the struts miss it.
        static const float lower[5][2] = { { 0.46f, 1.34f }, { 0.4f, 1.62f }, { 0.35f, 2.0f }, { 0.3f, 2.45f }, { 0.26f, 2.95f } };
        for (int k = 0; k < 4; ++k)
        {
            const float th = (float) k * juce::MathConstants<float>::halfPi + 0.35f + 0.1f * t;
            pts.clearQuick();
            for (const auto& rp : lower)
                pts.add (project (rp[0] * std::sin (th), rp[1], rp[0] * std::cos (th)));
            gritLine (g, pts, t, 17.0f * (float) k + 830.0f, 0.13f * F, 0.6f, C);
        }

        // Beam, pulses, emitter.
        const auto Pb = project (0.0f, 1.2f, 0.0f), Q = project (0.0f, 2.95f, 0.0f);
        g.setGradientFill (juce::ColourGradient (withA (C, 0.3f * F), Pb.x, Pb.y, C.withAlpha ((juce::uint8) 5), Q.x, Q.y, false));
        // Both ends lie on the room's vertical axis and project to the middle of the frame
        // whatever the angle, so the beam is 3.2 wide. The height is held to at least 1 for very
        // small frames.
        fillRectGradient (g, juce::Rectangle<float> (std::min (Pb.x, Q.x) - 1.6f, Pb.y, std::abs (Q.x - Pb.x) + 3.2f,
                                                     std::max (Q.y - Pb.y, 1.0f)));
        const float rates[3][2] = { { 0.45f, 0.0f }, { 0.62f, 0.33f }, { 0.79f, 0.66f } };
        for (const auto& r : rates)
        {
            // Each pulse climbs from Y = 2.95 to 1.2, brightens on the way and starts again at the
            // bottom; the first takes about 2.2 s. The different rates and starts keep the three
            // from moving in step.
            const float p = fract (r[0] * t + r[1]);
            const auto c = project (0.0f, 2.95f - 1.75f * p, 0.0f);
            drawWithin (g, { c.x - 1.6f, c.y - 1.6f, 3.2f, 3.2f }, [&] {
                g.setColour (withA (::dfPK, (0.28f * p + 0.1f) * F));
                fillEllipseFast (g, { c.x - 1.6f, c.y - 1.6f, 3.2f, 3.2f });
            });
        }
        const auto E = project (0.0f, 1.17f, 0.0f);
        const auto E1 = project (0.0f, 1.0f, 0.0f);
        drawWithin (g, juce::Rectangle<float> (E.x - 16.0f, E.y - 16.0f, 32.0f, 32.0f).getUnion (juce::Rectangle<float> (E, E1).expanded (2.0f)), [&] {
            g.setGradientFill (juce::ColourGradient (withA (C, 0.22f * F), E.x, E.y, C.withAlpha ((juce::uint8) 0), E.x + 16.0f, E.y, true));
            fillEllipseFast (g, { E.x - 16.0f, E.y - 16.0f, 32.0f, 32.0f });
            g.setColour (withA (C, 0.18f * F));
            drawLineFast (g, E.x, E.y, E1.x, E1.y, 2.2f);
            g.setColour (withA (juce::Colours::white, 0.75f * F));
            fillEllipseFast (g, { E.x - 2.0f, E.y - 2.0f, 4.0f, 4.0f });
        });

        // Wavefronts.
        WavefrontInputs in;
        in.t = t;
        in.dt = dt;
        in.level = L;
        in.flicker = F;
        in.halfWidth = W;
        in.halfDepth = D;
        in.ceiling = H;
        in.size = view.size;
        in.decay = view.decay;
        in.damp = view.damp;
        in.mix = mix;
        in.preDelay = view.preDelay;
        in.hold = view.hold;
        in.release = view.release;
        // The sink gets the same room measures as the inputs, because circle clips against them:
        // with different ones, the circles would end short of the drawn walls or run past them.
        RoomSink sink (g, project, t, W, D, H, C);
        wavefronts.step (in, &sink);

        // Core.
        const auto O = project (0.0f, 0.0f, 0.0f);
        // The breath runs from 5.4 to 7.6, and a full level adds 7, so R stays between 5.4 and
        // 14.6. Lp keeps the core at 0.45 of its brightness in silence.
        const float breath = (0.5f * std::sin (1.7f * t) + 0.5f) * 2.2f + 5.4f;
        const float R = breath + 7.0f * L, Lp = 0.55f * L + 0.45f;
        for (int i = 0; i < 4; ++i)
        {
            // Each of the four glows has its own speed and start, and its vertical motion runs 1.3
            // times as fast as the horizontal one, so the paths do not close into plain ellipses.
            const float th = (0.23f * (float) i + 0.7f) * t + 1.9f * (float) i;
            const P c (O.x + 0.55f * R * std::cos (th), O.y + 0.45f * R * std::sin (1.3f * th));
            const float rad = (0.7f * valueNoise (1.5f * t + 4.0f * (float) i) + 2.0f) * R * (0.6f * Lp + 0.8f);
            drawWithin (g, { c.x - rad, c.y - rad, 2.0f * rad, 2.0f * rad }, [&] {
                g.setGradientFill (juce::ColourGradient (withA (C, 0.2f * Lp * F), c.x, c.y, C.withAlpha ((juce::uint8) 0),
                                                         c.x + rad, c.y, true));
                fillEllipseFast (g, { c.x - rad, c.y - rad, 2.0f * rad, 2.0f * rad });
            });
        }
        for (int i = 0; i < 5; ++i)
        {
            const float th = 2.1f * t + 1.26f * (float) i;
            // A ray's length jumps six times a second between 1.6 and 3.1 times R, while its
            // brightness below jumps eight times a second; the two therefore seldom change
            // together.
            const float len = (hash (std::floor (6.0f * t) + 3.7f * (float) i) * 1.5f + 1.6f) * R;
            const P end (O.x + len * std::cos (th), O.y + 0.8f * len * std::sin (th));
            pts.clearQuick();
            for (int k = 0; k < 4; ++k)
                pts.add (O + (end - O) * ((float) k / 3.0f));
            gritLine (g, pts, t, 13.0f * (float) i + 900.0f, (hash (std::floor (8.0f * t) + 5.1f * (float) i) * 0.3f + 0.18f) * Lp,
                      0.8f, C);
        }
        drawWithin (g, { O.x - 0.42f * R, O.y - 0.42f * R, 0.84f * R, 0.84f * R }, [&] {
            g.setColour (withA (juce::Colours::white, (0.35f * L + 0.55f) * F));
            fillEllipseFast (g, { O.x - 0.42f * R, O.y - 0.42f * R, 0.84f * R, 0.84f * R });
        });
    }
    // The drawing context above is gone by now. After the swap frames[0] is the newest frame,
    // which composite shows and the next call fades; frames[1] is free to be overwritten.
    std::swap (frames[0], frames[1]);
}

void FieldHologram::fillGroundAround (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<int> covered)
{
    // The renderer lays a rectangle's pixels by where each falls in it (an
    // edge, a corner, the inside), the same under any clip of one rectangle,
    // but for its inside rows, laid by a different rounding where the clip
    // keeps just one of them. So the ground is laid under up to four clips
    // around the cover (whole rows above and below it, then its sides), each
    // keeping none or at least two of the inside rows (a band reaching into
    // the covered rows where needed); else it is laid whole.
    const auto clip = g.getClipBounds();
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    const auto* rectangles = state != nullptr ? dynamic_cast<const State::RectangleListRegionType*> (state->clip.get()) : nullptr;
    covered = covered.getIntersection (clip);
    // Without a cover, a software renderer, a clip of one plain rectangle and a transform that
    // only shifts, the reasoning above does not hold, and the whole area is filled.
    if (covered.isEmpty() || rectangles == nullptr || rectangles->clip.getNumRectangles() != 1 || ! state->transform.isOnlyTranslated)
    {
        g.fillRect (area);
        return;
    }
    if (covered == clip)
        return;   // all of it covered

    // The inside rows of the area, as the renderer rasterises it (user rows).
    const juce::RenderingHelpers::FloatRectangleRasterisingInfo f (state->transform.translated (area));
    // The rasteriser works in device rows; taking the offset away makes them comparable with the
    // clip and the cover.
    const int insideTop = f.top - state->transform.offset.y, insideBottom = f.bottom - state->transform.offset.y;
    auto insideRows = [&] (int top, int bottom) { return juce::jmax (0, juce::jmin (bottom, insideBottom) - juce::jmax (top, insideTop)); };

    int middleTop = covered.getY(), middleBottom = covered.getBottom();
    // If the inside rows begin at 10 and the cover at 11, the upper band would hold just one of
    // them, so it is stretched to row 12 and holds two. The extra row is covered by the opaque
    // picture afterwards, so nothing shows.
    if (middleTop > clip.getY() && insideRows (clip.getY(), middleTop) == 1)
        ++middleTop;
    if (middleBottom < clip.getBottom() && insideRows (middleBottom, clip.getBottom()) == 1)
        --middleBottom;
    const bool sides = covered.getX() > clip.getX() || covered.getRight() < clip.getRight();
    // The stretched bands may have crossed, or the side bands may be left with a single inside
    // row. No split keeps the rounding then, so the ground is laid whole.
    if (middleTop > middleBottom || (sides && insideRows (middleTop, middleBottom) == 1))
    {
        g.fillRect (area);
        return;
    }
    // Above, below, left and right of the cover. The side bands take only the rows between the
    // other two, so no pixel is filled twice.
    const juce::Rectangle<int> bands[] = {
        clip.withBottom (middleTop), clip.withTop (middleBottom),
        clip.withTop (middleTop).withBottom (middleBottom).withRight (covered.getX()),
        clip.withTop (middleTop).withBottom (middleBottom).withLeft (covered.getRight()) };
    for (const auto& band : bands)
        if (! band.isEmpty())
        {
            juce::Graphics::ScopedSaveState keep (g);
            g.reduceClipRegion (band);
            g.fillRect (area);
        }
}

// Finds the rectangle, in the coordinates of g, that the picture's cached copy will fill with
// opaque pixels. An empty result just means the ground must be laid everywhere, so it is the
// answer whenever something is in doubt, such as when no copy has been made yet.
juce::Rectangle<int> FieldHologram::opaqueCover (juce::Graphics& g, const juce::Image& image, float x, float y, float w, float h)
{
    if (! (w > 0.5f && h > 0.5f && image.isValid()))
        return {};
    const lmScaledCache::Key key { image.getPixelData(), std::max (juce::roundToInt (w), 1), std::max (juce::roundToInt (h), 1) };
    const auto& cache = lmScaledCache::entries();
    const auto found = cache.find (key);
    if (found == cache.end() || ! found->second.isValid())
        return {};
    const auto& copy = found->second;

    // Blitted one to one only under a translation by whole pixels.
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    auto* state = software != nullptr ? directblit::RendererAccess::stateOf (*software) : nullptr;
    if (state == nullptr || ! state->transform.isOnlyTranslated)
        return {};

    // The scan reads many pixels, so its result is kept until another copy turns up. Holding the
    // image itself, not just its address, keeps the pixel data alive, so a new copy cannot appear
    // at the same address and be taken for the old one.
    if (opacityChecked.getPixelData() != copy.getPixelData())
    {
        // A resampled copy is opaque but for a row or column at its edges,
        // at most: those are trimmed off; anything else opens no cover.
        opacityChecked = copy;
        juce::Rectangle<int> opaque = copy.getBounds();
        if (copy.getFormat() == juce::Image::ARGB)
        {
            const juce::Image::BitmapData pixels (copy, juce::Image::BitmapData::readOnly);
            // Reads the alpha from the top byte of a 32-bit pixel, which holds only for the ARGB
            // format tested above.
            auto opaqueAt = [&pixels] (int px, int py)
            { return (reinterpret_cast<const juce::uint32*> (pixels.getLinePointer (py))[px] >> 24) == 0xffu; };
            auto columnOpaque = [&] (int px, int top, int bottom)
            {
                for (int py = top; py < bottom; ++py)
                    if (! opaqueAt (px, py))
                        return false;
                return true;
            };
            auto rowOpaque = [&] (int py, int left, int right)
            {
                for (int px = left; px < right; ++px)
                    if (! opaqueAt (px, py))
                        return false;
                return true;
            };
            // Columns trimmed off the sides, then rows off the top and bottom
            // of what is left; what remains must be opaque throughout.
            int left = 0, right = pixels.width, top = 0, bottom = pixels.height;
            while (left < right && ! columnOpaque (left, 0, pixels.height))
                ++left;
            while (right > left && ! columnOpaque (right - 1, 0, pixels.height))
                --right;
            while (top < bottom && ! rowOpaque (top, left, right))
                ++top;
            while (bottom > top && ! rowOpaque (bottom - 1, left, right))
                --bottom;
            opaque = { left, top, right - left, bottom - top };
            for (int row = top; row < bottom && ! opaque.isEmpty(); ++row)
                if (! rowOpaque (row, left, right))
                    opaque = {};
        }
        else if (copy.getFormat() != juce::Image::RGB)
            opaque = {};
        opacityCheckedOpaque = opaque;
    }
    // Rounded just as drawScaledExact rounds its position; a difference of one pixel would leave a
    // line without ground.
    return opacityCheckedOpaque.translated (juce::roundToInt (x), juce::roundToInt (y));
}

void FieldHologram::ensureBackground()
{
    // Set after the first attempt even if it gave no picture, so a missing file is not looked for
    // on every paint.
    if (bgTried)
        return;
    // A picture begun by prepareAhead is completed here in one go, since this paint needs all of
    // it. prepareAhead has already found that there is no override to load.
    if (bgPending.isValid())
    {
        finishPendingBackground();
        return;
    }
    bgTried = true;
    // A loader's answer is final: if its image is invalid, the built-in picture does not step in
    // and the painted horizon scene is shown instead.
    if (loadBackground)
        bgImage = loadBackground();
    else
    {
        bgImage = loadOverridePicture (overrideFolder().getChildFile ("DiffFieldBG.png"));
        if (! bgImage.isValid())
            bgImage = makeFieldBackground();
    }
}

void FieldHologram::finishPendingBackground()
{
    // Draws only the rows still to come. When all are done the range is empty and the call returns
    // at once, so prepareAhead can use this method for the hand-over too.
    drawFieldBackgroundRows (bgPending, bgPendingRows, kFieldBackgroundHeight);
    bgImage = bgPending;
    bgPending = {};
    bgPendingRows = 0;
    bgTried = true;
}

void FieldHologram::startModeCopy (int m)
{
    // The working picture is made once for all modes and at most 1600 wide, which bounds the cost
    // of each copy: a 3200 by 1808 picture becomes 1600 by 904.
    if (! bgWork.isValid())
    {
        bgWork = bgImage;
        if (bgWork.getWidth() > 1600)
            bgWork = bgImage.rescaled (1600, juce::roundToInt ((float) bgImage.getHeight() * 1600.0f / (float) bgImage.getWidth()),
                                       juce::Graphics::highResamplingQuality);
    }
    // A negative hue means it has not been measured yet. Measured hues lie in 0 to 1, so the scan
    // runs once.
    if (bgHue < 0.0f)
        bgHue = dominantHue (bgWork);
    // The new image is not cleared, so every row must be recoloured before it is shown. Starting
    // another mode throws away the rows already done for the one before.
    modePending = juce::Image (juce::Image::ARGB, bgWork.getWidth(), bgWork.getHeight(), false);
    modePendingMode = m;
    modePendingRows = 0;
}

// Returns the finished copy for a mode, completing it on the spot if it is not ready. The result
// is an invalid image when there is no background at all, so a caller must have checked bgImage
// before dividing by its size.
const juce::Image& FieldHologram::backgroundForMode (int m)
{
    m = juce::jlimit (0, 2, m);
    if (bgByMode[(size_t) m].isValid())
        return bgByMode[(size_t) m];
    if (! bgImage.isValid())
        return bgImage;
    if (modePendingMode != m)
        startModeCopy (m);
    // Carries on from the first row the bands have not reached; after a fresh start that is row 0.
    recolourRows (bgWork, modePending, bgHue, kModeColours[(size_t) m].getHue(), modePendingRows, modePending.getHeight());
    bgByMode[(size_t) m] = modePending;
    modePending = {};
    modePendingMode = -1;
    modePendingRows = 0;
    return bgByMode[(size_t) m];
}

void FieldHologram::prepareNextBackground()
{
    if (! bgImage.isValid())
        return;
    for (int m = 0; m < 3; ++m)
        if (! bgByMode[(size_t) m].isValid())
        {
            // A band of the copy a tick: a whole one costs several frames' time.
            if (modePendingMode != m)
                startModeCopy (m);
            const int end = juce::jmin (modePending.getHeight(), modePendingRows + kModeBandRows);
            // The last band goes through backgroundForMode, which recolours the remaining rows,
            // files the copy under its mode and resets the pending state.
            if (end >= modePending.getHeight())
                backgroundForMode (m);
            else
            {
                recolourRows (bgWork, modePending, bgHue, kModeColours[(size_t) m].getHue(), modePendingRows, end);
                modePendingRows = end;
            }
            // One band per call, and a mode is finished before the next is begun. Once all three
            // copies exist the loop falls through and the call costs next to nothing.
            return;
        }
}

// Estimates what prepareAhead still has to do for this mode, in the same units as its `work`. It
// changes nothing and loads nothing, so before the first attempt it has to assume the built-in
// picture.
int FieldHologram::aheadWorkLeft (int mode) const
{
    mode = juce::jlimit (0, 2, mode);
    int left = 0;
    if (! bgTried)
        left += kRowWork * (kFieldBackgroundHeight - bgPendingRows);
    if (! bgByMode[(size_t) mode].isValid())
    {
        // Before a picture exists the built-in height stands in for it; a failed load leaves no
        // rows to copy. The division below rounds up, so a few remaining rows still count as a
        // unit.
        const int rows = bgTried ? (bgImage.isValid() ? juce::jmin (bgImage.getHeight(), kFieldBackgroundHeight) : 0) : kFieldBackgroundHeight;
        left += (rows - (modePendingMode == mode ? modePendingRows : 0) + kCopyRowsPerUnit - 1) / kCopyRowsPerUnit;
        if (modePendingMode != mode && bgHue < 0.0f)
            left += kCopyStartWork;
    }
    // For a picture taller than the built-in one, the rows already copied can exceed the capped
    // count, and the sum would drop below zero.
    return juce::jmax (0, left);
}

// Does about `work` units towards the mode's background and can be called again until nothing is
// left. The budget is checked between steps, so a single step can overrun it, above all loading a
// picture.
void FieldHologram::prepareAhead (int mode, int work)
{
    mode = juce::jlimit (0, 2, mode);
    while (work > 0)
    {
        if (! bgTried)
        {
            if (! bgPending.isValid())
            {
                // A loader's or an override picture is read whole; else the
                // built-in picture is started.
                auto picture = loadBackground ? loadBackground()
                                              : loadOverridePicture (overrideFolder().getChildFile ("DiffFieldBG.png"));
                // Ends the call whatever budget is left, since reading a whole picture cannot be
                // split. A loader's result is accepted even when invalid, as in ensureBackground;
                // a missing override goes on to the built-in picture.
                if (picture.isValid() || loadBackground)
                {
                    bgImage = picture;
                    bgTried = true;
                    return;
                }
                bgPending = juce::Image (juce::Image::RGB, kFieldBackgroundWidth, kFieldBackgroundHeight, false);
                bgPendingRows = 0;
            }
            // At least one row is drawn even if less than a row's work is left. The budget may
            // then fall below zero, which ends the loop, but each call still makes progress.
            const int rows = juce::jmax (1, work / kRowWork);
            const int end = juce::jmin (kFieldBackgroundHeight, bgPendingRows + rows);
            drawFieldBackgroundRows (bgPending, bgPendingRows, end);
            work -= kRowWork * (end - bgPendingRows);
            bgPendingRows = end;
            if (bgPendingRows >= kFieldBackgroundHeight)
                finishPendingBackground();
            continue;
        }
        if (! bgImage.isValid() || bgByMode[(size_t) mode].isValid())
            return;
        if (modePendingMode != mode)
        {
            // Must be read before startModeCopy, which measures the hue and so clears this
            // condition. The scan is charged to the budget, and the next pass finds the copy
            // started and goes on to its rows.
            const bool scansHue = bgHue < 0.0f;
            startModeCopy (mode);
            if (scansHue)
            {
                work -= kCopyStartWork;
                continue;
            }
        }
        const int end = juce::jmin (modePending.getHeight(), modePendingRows + work * kCopyRowsPerUnit);
        if (end >= modePending.getHeight())
        {
            backgroundForMode (mode);
            return;
        }
        recolourRows (bgWork, modePending, bgHue, kModeColours[(size_t) mode].getHue(), modePendingRows, end);
        // Rounded up, so the last few rows of a band are paid for as a full unit and the budget
        // shrinks on each pass.
        work -= (end - modePendingRows + kCopyRowsPerUnit - 1) / kCopyRowsPerUnit;
        modePendingRows = end;
    }
}

void FieldHologram::composite (juce::Graphics& g, juce::Rectangle<float> area, const DiffView& view, float t, float F,
                               int fw, int fh)
{
    const int mode = juce::jlimit (0, 2, view.mode);
    const juce::Colour C = kModeColours[(size_t) mode];
    const auto clip = area.toNearestInt();
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (clip);

    ensureBackground();
    if (bgImage.isValid() && ! clip.isEmpty())
    {
        // Everything below is at the frame's resolution anyway: put it
        // together off screen and draw it once.
        // The opaque ground laid first covers every pixel of the canvas but
        // its outermost ones (the area's edges may fall inside those), and an
        // opaque colour over a pixel leaves nothing of it: only that rim of
        // what the last paint left is cleared.
        if (! canvas.isValid() || canvas.getWidth() != clip.getWidth() || canvas.getHeight() != clip.getHeight())
            canvas = juce::Image (juce::Image::ARGB, clip.getWidth(), clip.getHeight(), true);
        else if (area != clip.toFloat())
        {
            const int cw = canvas.getWidth(), ch = canvas.getHeight();
            for (const auto& rim : { juce::Rectangle<int> (0, 0, cw, 1), juce::Rectangle<int> (0, ch - 1, cw, 1),
                                     juce::Rectangle<int> (0, 0, 1, ch), juce::Rectangle<int> (cw - 1, 0, 1, ch) })
                canvas.clear (rim);
        }
        {
            // The shift lets the painting code use the same coordinates on the canvas as on g. The
            // context is closed with this block, before the canvas is drawn.
            juce::Graphics cg (canvas);
            cg.addTransform (juce::AffineTransform::translation ((float) -clip.getX(), (float) -clip.getY()));
            paintBackgroundAndStrips (cg, area, view, t, F, fw, fh);
        }
        g.setOpacity (1.0f);
        // At a fractional scale the canvas is resampled: a span's source row
        // found once (ScaledBlit.h), the renderer's pixels.
        const auto placement = juce::AffineTransform::translation ((float) clip.getX(), (float) clip.getY());
        // False means this way of drawing does not apply to g, and the plain exact blit takes
        // over.
        if (! drawImageScaled (g, canvas, placement))
            drawImageExact (g, canvas, placement);
    }
    else
    {
        // Without a background the scene is painted straight to g, so the canvas gives its memory
        // back.
        canvas = {};
        paintBackgroundAndStrips (g, area, view, t, F, fw, fh);
    }

    const int ax = (int) area.getX(), ay = (int) area.getY();
    if (! frontTried)
    {
        // Marked before loading, so a missing front picture is looked for once and not on every
        // paint.
        frontTried = true;
        front = loadFront ? loadFront() : loadOverridePicture (overrideFolder().getChildFile ("DiffFieldFront.png"));
    }
    if (front.isValid())
    {
        // The front picture fills the width, keeps its proportions and stands on the bottom edge:
        // 900 by 300 pixels in a frame 600 wide become 200 tall. A taller one is cut off at the
        // top by the clip.
        const float hp = (float) fw * (float) front.getHeight() / (float) std::max (front.getWidth(), 1);
        g.drawImage (front, juce::Rectangle<float> (area.getX(), area.getBottom() - hp, (float) fw, hp));
    }

    g.setFont (monoFont (9.0f, false));
    g.setColour (withA (C, 0.5f * F));
    g.drawText (juce::String (wavefronts.activeCount()) + " WAVES", juce::Rectangle<int> (ax + 8, ay + 4, 90, 12),
                juce::Justification::centredLeft, false);
    g.setColour (withA (C, 0.36f * F));
    g.drawFittedText ("DIFFUSION\nACTIVE", juce::Rectangle<int> ((int) (area.getRight() - 108.0f), (int) (area.getBottom() - 32.0f), 100, 28),
                      juce::Justification::bottomRight, 2, 0.0f);
}

void FieldHologram::paintBackgroundAndStrips (juce::Graphics& g, juce::Rectangle<float> area, const DiffView& view, float t,
                                              float F, int fw, int fh)
{
    const int mode = juce::jlimit (0, 2, view.mode);
    const juce::Colour C = kModeColours[(size_t) mode];
    const auto ground = juce::Colour::fromHSV (C.getHue(), 0.45f, 0.035f, 1.0f);

    if (bgImage.isValid())
    {
        // Negative until the first paint, which takes the mode as it is, without a cross-fade.
        if (bgToMode < 0)
        {
            bgFromMode = bgToMode = mode;
            bgBlend = 1.0f;
        }
        else if (mode != bgToMode)
        {
            // A change in the middle of a fade starts over from the mode that was being faded in,
            // not from the mixture on screen.
            bgFromMode = bgToMode;
            bgToMode = mode;
            bgBlend = 0.0f;
        }
        // Each paint covers 12 % of what is left, fast at first and then slower. It would never
        // quite arrive, so above 0.995, after 42 paints, it is set to 1 and the old picture is no
        // longer drawn.
        bgBlend += (1.0f - bgBlend) * 0.12f;
        if (bgBlend > 0.995f)
        {
            bgBlend = 1.0f;
            bgFromMode = mode;
        }

        const auto& img = backgroundForMode (mode);
        const float iw = (float) img.getWidth(), ih = (float) img.getHeight();
        // The larger ratio makes the picture fill the frame and lose what sticks out. 1600 by 904
        // in a frame of 800 by 600 is scaled by about 0.664 to 1062 by 600, and some 131 pixels
        // fall away on each side.
        const float s = std::max ((float) fw / iw, (float) fh / ih);
        const float dw = iw * s, dh = ih * s;
        const float dx = (float) (int) (area.getX() + ((float) fw - dw) / 2.0f);
        const float dy = (float) (int) (area.getY() + ((float) fh - dh) / 2.0f);
        const bool blending = bgBlend < 1.0f && bgFromMode != bgToMode;
        // The ground, but where the first picture laid over it lays opaque
        // pixels.
        g.setColour (ground);
        // While fading, the old mode's picture is laid first at full opacity, so it decides the
        // cover. Position and size must be those passed to drawScaledExact below.
        fillGroundAround (g, area, opaqueCover (g, blending ? backgroundForMode (bgFromMode) : img, dx, dy, (float) (int) dw, (float) (int) dh));
        g.setOpacity (1.0f);
        if (blending)
        {
            drawScaledExact (g, backgroundForMode (bgFromMode), dx, dy, (float) (int) dw, (float) (int) dh);
            // Only the new picture is translucent; the old one beneath stays opaque, so the ground
            // does not shine through during the fade.
            g.setOpacity (bgBlend);
        }
        drawScaledExact (g, img, dx, dy, (float) (int) dw, (float) (int) dh);
        g.setOpacity (1.0f);
    }
    else
    {
        g.setColour (ground);
        g.fillRect (area);

        // Horizon scene, when no picture can be had at all.
        const float hy = area.getY() + 0.285f * (float) fh, cx = area.getX() + (float) fw / 2.0f, yb = area.getBottom();
        for (int k = -7; k <= 7; ++k)
        {
            const float u = (float) k / 7.0f;
            g.setColour (withA (C, ((1.0f - std::abs (u)) * 0.035f + 0.04f) * F));
            drawLineFast (g, cx, hy, cx + 1.1f * u * (float) fw, yb + 10.0f, 1.0f);
        }
        for (int i = 0; i < 10; ++i)
        {
            const float p = fract ((0.35f * t + (float) i) / 10.0f);
            // Squaring p crowds the lines near the horizon and spreads them towards the viewer:
            // halfway through its run a line is only a quarter of the way down. A run takes about
            // 29 s.
            const float y = hy + (yb - hy) * p * p;
            g.setColour (withA (C, (0.075f * p + 0.03f) * F));
            drawLineFast (g, area.getX(), y, area.getRight(), y, p > 0.82f ? 1.0f : 0.6f);
        }
        g.setColour (withA (C, 0.2f * F));
        drawLineFast (g, area.getX(), hy, area.getRight(), hy, 1.0f);
        g.setColour (withA (C, 0.07f * F));
        drawLineFast (g, area.getX(), hy - 2.0f, area.getRight(), hy - 2.0f, 1.0f);
        for (int i = 0; i < 6; ++i)
        {
            const float x = area.getX() + (hash (9.1f * (float) i) * 0.86f + 0.07f) * (float) fw;
            const float m = hash (3.7f * (float) i) * 13.0f + 5.0f;
            g.setColour (withA (C, 0.16f * F));
            drawLineFast (g, x, hy, x, hy - m, 1.0f);
            // Each light has its own pace, one to three changes a second, from a hash of its
            // index, so the six do not blink together.
            g.setColour (withA (::dfPK, (hash (4.3f * (float) i + std::floor ((hash (6.7f * (float) i) * 2.0f + 1.0f) * t)) * 0.45f + 0.1f) * F));
            g.fillRect (x - 1.0f, hy - m - 2.0f, 2.0f, 2.0f);
        }
    }

    // The frame in three-pixel strips with flicker, tearing and jitter.
    const int ax = (int) area.getX(), ay = (int) area.getY();
    // Drawn anew 1.9 times a second. Above 0.92 the whole frame jumps sideways by at most 3 pixels
    // until the next change; otherwise J is 0.
    const float gj = hash (3.3f * std::floor (1.9f * t));
    const int J = gj > 0.92f ? (int) ((hash (91.0f * gj) - 0.5f) * 7.0f) : 0;
    for (int r = 0; r < fh; r += 3)
    {
        // The last strip is cut to the rows left: with fh = 100 it starts at row 99 and is one
        // pixel high.
        const int h = std::min (3, fh - r);
        // Eight times a second each strip gets a new brightness from 0.66 to 1 times the flicker;
        // the few above 0.965 are dimmed to about a third.
        const float a = hash (1.31f * (float) r + std::floor (8.0f * t));
        float op = (0.34f * a + 0.66f) * F;
        if (a > 0.965f)
            op *= 0.35f;
        // A torn strip is shifted by at most 8 pixels for up to a fifth of a second, on top of the
        // jump shared by all strips.
        const int S = hash (2.71f * (float) r + std::floor (5.0f * t)) > 0.985f ? (int) ((a - 0.5f) * 16.0f) : 0;
        g.setOpacity (juce::jlimit (0.0f, 1.0f, op));
        // Strips outside the clip are skipped before the blit, which matters when only a small
        // part is repainted.
        if (g.clipRegionIntersects ({ ax + J + S, ay + r, fw, h }))
            drawImageExact (g, frames[0], { 0, r, fw, h },
                            juce::AffineTransform::translation ((float) (ax + J + S), (float) (ay + r)));
    }
    g.setOpacity (1.0f);
}
}
