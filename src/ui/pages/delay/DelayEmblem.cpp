/*
 * Draws one of four animated emblems on a small unit grid round a centre point, with Emblem
 * turning units into pixels and laying the overall opacity over each colour. drawModeEmblem clamps
 * the mode, clips to the emblem's reach, builds the Emblem and hands it on with the time. The four
 * drawing functions work out each moving position from that time alone and keep nothing between
 * calls. Their blocks run in paint order, with still and live parts interleaved, so moving a block
 * can change what covers what.
 */
#include "ui/pages/delay/DelayLayout.h"
#include "ui/pages/delay/DelayPaintUtil.h"
#include "ui/draw/PolylineStroke.h"

// The animated line drawings of the four delay circuits: a rack unit, a
// cassette, a reel-to-reel deck and a swelling reversed waveform.
namespace lm::delaypaint
{
namespace
{
    // Positions, sizes and line widths are given in units and multiplied by k; A multiplies the
    // opacity of each shape. drawModeEmblem fills the fields by position, so their order must
    // match the list there.
    struct Emblem
    {
        juce::Graphics& g;
        float cx, cy, k, A;
        juce::Colour c;
        EmblemPass pass;

        // Still shapes never move; the live pass draws the moving ones and the
        // still ones that lie over a moving one.
        bool still() const { return pass != EmblemPass::live; }
        // A pass value other than still and live answers true to both questions, so the whole
        // emblem is then drawn in one go.
        bool live() const { return pass != EmblemPass::still; }

        juce::Point<float> pt (float x, float y) const { return { cx + x * k, cy + y * k }; }
        // The colour stays set on the Graphics until the next call, so each shape has to call this
        // before it draws. The clamp comes after the multiplication by A.
        void use (float a, juce::Colour col) const { g.setColour (col.withAlpha (util::clamp01 (a * A))); }
        void use (float a) const { use (a, c); }
        juce::Rectangle<float> rect (float x, float y, float w, float h) const { return { cx + x * k, cy + y * k, w * k, h * k }; }
        void fillRR (float x, float y, float w, float h, float r, float a) const { use (a); fillRoundedRectangleExactOrTight (g, rect (x, y, w, h), r * k); }
        void strokeRR (float x, float y, float w, float h, float r, float width, float a) const { use (a); drawRoundedRectangleExactOrTight (g, rect (x, y, w, h), r * k, width * k); }
        void fillRect (float x, float y, float w, float h, float a) const { use (a); g.fillRect (rect (x, y, w, h)); }
        void circle (float x, float y, float r, float width, float a) const { use (a); drawEllipseExactOrTight (g, rect (x - r, y - r, 2 * r, 2 * r), width * k); }
        void disc (float x, float y, float r, float a, juce::Colour col) const { use (a, col); fillEllipseExactOrTight (g, rect (x - r, y - r, 2 * r, 2 * r)); }
        void disc (float x, float y, float r, float a) const { disc (x, y, r, a, c); }
        void seg (float x1, float y1, float x2, float y2, float width, float a, juce::Colour col) const
        {
            use (a, col);
            const auto p1 = pt (x1, y1), p2 = pt (x2, y2);
            util::strokeLine (g, p1.x, p1.y, p2.x, p2.y, width * k);
        }
        void seg (float x1, float y1, float x2, float y2, float width, float a) const { seg (x1, y1, x2, y2, width, a, c); }
        void stroke (const juce::Path& p, float width, float a) const
        {
            use (a);
            strokePathExactOrTight (g, p, { width * k, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
        }
        void label (const juce::String& s, float n, float x, float y, float w, float h, juce::Justification j, float a) const
        {
            use (a);
            g.setFont (inter (n * k, false));
            // The box is cut to whole pixels, so the text does not sit at fractional positions
            // when the centre or the scale is fractional.
            CachedText::draw (g, s, juce::Rectangle<float> ((float) (int) (cx + x * k), (float) (int) (cy + y * k), (float) (int) (w * k), (float) (int) (h * k)), j, true);
        }
    };

    void digital (const Emblem& e, float t)
    {
        if (e.still())
        {
            e.fillRR (-64, -27, 128, 54, 3, 0.06f);
            e.strokeRR (-64, -27, 128, 54, 3, 1.8f, 0.9f);
            for (float x : { -71.0f, 65.0f })
            {
                e.strokeRR (x, -24, 6, 48, 1.5f, 1.2f, 0.7f);
                e.strokeRR (x + 1.5f, -19, 3, 4, 1.5f, 0.9f, 0.5f);
                e.strokeRR (x + 1.5f, 15, 3, 4, 1.5f, 0.9f, 0.5f);
            }
            // The dark plate has to come before the tint at 0.11 and the grid lines, which would
            // vanish beneath it.
            e.use (1.0f, juce::Colour (0xff05070c));
            fillRoundedRectangleExactOrTight (e.g, e.rect (-59.5f, -22.5f, 55, 33), 2 * e.k);
            e.fillRR (-58, -21, 52, 30, 1.5f, 0.11f);
            for (float x : { -45.0f, -32.0f, -19.0f })
                e.seg (x, -19, x, 0, 0.5f, 0.1f);
        }
        if (e.live())
        {
            std::array<juce::Point<float>, 25> wave;
            // 25 points close 24 steps, so x runs from -55 to -9 with both ends included. y swings
            // 8 units round -9, from -17 to -1, and stays inside the screen.
            for (int i = 0; i <= 24; ++i)
            {
                const float x = -55 + 46 * (float) i / 24, y = -9 - 8 * std::sin (9 * (float) i / 24 + 1.6f * t);
                wave[(size_t) i] = e.pt (x, y);
            }
            e.use (0.95f);
            strokePolylineExact (e.g, wave.data(), (int) wave.size(), { 1.3f * e.k, juce::PathStrokeType::mitered, juce::PathStrokeType::butt });
        }
        if (e.still())
        {
            // The texts start at y -1, where the wave has its lowest point, so the two hardly
            // touch although they belong to different passes.
            e.label ("350ms", 6.5f, -55, -1, 32, 9, juce::Justification::topLeft, 0.85f);
            e.label ("SYNC", 6.5f, -36, -1, 27, 9, juce::Justification::topRight, 0.55f);
        }
        if (e.live())
        {
            // The level swings between 0.35 and 0.9. At 0.35 bars 0 to 3 are lit; at 0.85 bars 0
            // to 8 are, with bar 8 in orange.
            const float L = 0.35f + 0.55f * std::abs (std::sin (3 * t));
            for (int k = 0; k < 10; ++k)
            {
                const bool lit = L > (float) k / 10.0f;
                const juce::Colour col = lit && k >= 8 ? juce::Colour (0xffff7a3c) : e.c;
                e.use (lit ? 0.9f : 0.15f, col);
                e.g.fillRect (e.rect (-2, 18 - 3.1f * (float) k, 8, 2.2f));
            }
        }
        const char* names[3] = { "TIME", "FBK", "MIX" };
        for (int j = 0; j < 3; ++j)
        {
            const float kx = 18 + 15 * (float) j, ky = -11;
            if (e.still())
                e.circle (kx, ky, 6, 1.5f, 0.85f);
            if (e.live())
            {
                // Angles are in radians with y pointing down, so negative ones point up: the first
                // needle rests at -2, up and to the left, and each next one is turned 0.7 further
                // clockwise. The sway is 0.12 either way.
                const float th = -2 + 0.7f * (float) j + 0.12f * std::sin (0.6f * t + (float) j);
                e.seg (kx, ky, kx + 5 * std::cos (th), ky + 5 * std::sin (th), 1.6f, 0.95f);
            }
            if (e.still())
                e.label (names[j], 5.5f, kx - 9, -4, 18, 7, juce::Justification::centred, 0.6f);
        }
        for (int j = 0; j < 3; ++j)
        {
            if (e.still())
                e.strokeRR (16 + 15 * (float) j, 17, 13, 6.5f, 1.2f, 1, 0.6f);
            // Only the first lamp blinks, so it alone belongs to the live pass; the other two keep
            // a steady 0.3 in the still one.
            if (j == 0 ? e.live() : e.still())
            {
                const float a = j == 0 ? (std::sin (4 * t) > 0 ? 1.0f : 0.3f) : 0.3f;
                e.use (a);
                fillEllipseExactOrTight (e.g, e.rect (21.5f + 15 * (float) j, 13.8f, 2.4f, 2.4f));
            }
        }
    }

    void analog (const Emblem& e, float t)
    {
        if (e.still())
        {
            e.strokeRR (-52, -33, 104, 66, 6, 2.4f, 0.9f);
            for (auto p : { juce::Point<float> (-44, -25), { -44, 25 }, { 44, -25 }, { 44, 25 } })
                e.circle (p.x, p.y, 2.2f, 1, 0.5f);
            e.fillRect (-38, -26, 76, 9, 0.3f);
            e.seg (-34, -23, 34, -23, 0.8f, 0.6f);
            e.seg (-34, -20, 22, -20, 0.8f, 0.6f);
            e.strokeRR (-36, -11, 72, 33, 3, 1, 0.5f);
        }
        for (int side = 0; side < 2; ++side)
        {
            // The opposite signs of phi turn the two hubs against each other, the left one
            // clockwise on screen.
            const float rx = side == 0 ? -16.56f : 16.56f, ry = 5.5f, phi = (side == 0 ? 1.6f : -1.6f) * t;
            if (e.still())
            {
                e.disc (rx, ry, 10.5f, 0.22f);
                e.circle (rx, ry, 10.5f, 1, 0.45f);
            }
            if (e.live())
            {
                for (int k = 0; k < 6; ++k)
                {
                    // 1.047 is about a sixth of a full turn in radians, which spreads the six
                    // spokes evenly.
                    const float a = phi + 1.047f * (float) k;
                    e.seg (rx + 5 * std::cos (a), ry + 5 * std::sin (a), rx + 9 * std::cos (a), ry + 9 * std::sin (a), 1.7f, 0.8f);
                }
                e.circle (rx, ry, 5, 1.6f, 0.95f);
                e.disc (rx, ry, 1.6f, 0.95f);
            }
        }
        if (e.live())
        {
            juce::Path tape;
            tape.startNewSubPath (e.pt (-16.56f, 7.5f));
            // A quadratic curve gets only halfway to its control point: the tape's lowest point is
            // at y 14.5, not 21.5.
            tape.quadraticTo (e.pt (0, 21.5f), e.pt (16.56f, 7.5f));
            // The same path is stroked twice: a wide faint band as a glow, then the thin line on
            // top.
            e.stroke (tape, 6, 0.18f);
            e.stroke (tape, 1.6f, 0.7f);
            const float u = util::fract (0.35f * t);
            // Works out the point at v on the same curve as the path above, so the dots ride on
            // the tape; a change to the path's points must be made here too. The control point's x
            // is 0, so x has no middle term.
            auto B = [] (float v)
            {
                // The trailing dots lag behind u and wrap at the start: with u at 0.05 the second
                // one asks for -0.07 and lands at 0.93, near the right end.
                if (v < 0) v += 1;
                return juce::Point<float> ((1 - v) * (1 - v) * -16.56f + v * v * 16.56f,
                                           (1 - v) * (1 - v) * 7.5f + 2 * v * (1 - v) * 21.5f + v * v * 7.5f);
            };
            const auto b0 = B (u), b1 = B (u - 0.12f), b2 = B (u - 0.24f);
            e.disc (b0.x, b0.y, 4.5f, 0.5f);
            e.disc (b1.x, b1.y, 3.5f, 1.0f / 3.0f);
            e.disc (b2.x, b2.y, 2.5f, 1.0f / 6.0f);
            e.disc (b0.x, b0.y, 6.5f, 0.45f);
            // The white core goes last, or the halo and the trail would tint it.
            e.disc (b0.x, b0.y, 3.2f, 0.95f, juce::Colours::white);
        }
        if (e.still())
        {
            e.circle (-15, 25.5f, 2.5f, 1, 0.5f);
            e.circle (15, 25.5f, 2.5f, 1, 0.5f);
            e.fillRect (-45, 22, 5, 4, 0.4f);
            e.fillRect (40, 22, 5, 4, 0.4f);
        }
    }

    void tape (const Emblem& e, float t)
    {
        for (float rx : { -30.0f, 30.0f })
        {
            // Both reels share one angle, so they turn the same way and in step.
            const float ry = -24, psi = 0.5f + 2.2f * t;
            if (e.still())
            {
                e.circle (rx, ry, 26, 3, 0.95f);
                e.circle (rx, ry, 22, 1.2f, 0.5f);
            }
            if (e.live())
            {
                for (int k = 0; k < 3; ++k)
                {
                    // 2.09 is about a third of a full turn. With psi growing by 2.2 per unit of
                    // time, the picture repeats after roughly 0.95 units.
                    const float a = psi + 2.09f * (float) k;
                    e.circle (rx + 18 * std::cos (a), ry + 18 * std::sin (a), 7, 1.4f, 0.6f);
                }
            }
            if (e.still())
            {
                e.circle (rx, ry, 6, 2, 0.9f);
                e.disc (rx, ry, 1.6f, 0.9f);
            }
        }
        if (e.live())
        {
            // Band and deck outline touch the turning windows: drawn over them.
            juce::Path band;
            band.startNewSubPath (e.pt (-30, -48));
            // The arc peaks at y -52, halfway to its control point, which is just above the reels'
            // top edge at -50.
            band.quadraticTo (e.pt (0, -56), e.pt (30, -48));
            e.stroke (band, 1.6f, 0.8f);
            e.strokeRR (-52, -6, 104, 44, 4, 2.5f, 0.95f);
        }
        if (e.still())
        {
            for (float lx : { -44.0f, -24.0f })
            {
                e.strokeRR (lx, 7, 16, 11, 1.5f, 1.2f, 0.7f);
                e.seg (lx + 8, 17, lx + 13, 9, 1.2f, 0.7f);
            }
            for (float kx : { -2.0f, 3.0f, 8.0f, 13.0f })
                e.fillRect (kx, 8, 3.5f, 5, 0.7f);
            for (float kx : { 30.0f, 44.0f })
            {
                e.circle (kx, 24, 5.5f, 1.6f, 0.9f);
                e.seg (kx, 24, kx, 19.5f, 1.4f, 0.9f);
            }
        }
    }

    void reverse (const Emblem& e, float t)
    {
        // Every shape here depends on the time, or shares the picture with those that do, so the
        // still pass draws nothing.
        if (! e.live())
            return;
        const float p = util::fract (0.45f * t);
        for (int i = 0; i <= 33; ++i)
        {
            const float u = (float) i / 33.0f, x = -56 + 112 * u;
            // Half the bar's height: the power makes the bars swell to the right, and the sine
            // factor, between 0.55 and 1, makes them flicker. It runs from 1.5 at the left end to
            // at most 39.5 at the right.
            const float h = 1.5f + 38 * std::pow (u, 1.7f) * (0.55f + 0.45f * std::abs (std::sin (1.7f * (float) i + 0.6f * t)));
            // Bars brighten as the sweep at p passes them: 0.97 right on it, about 0.77 at a
            // distance of 0.1, and close to 0.42 far away.
            e.seg (x, -h, x, h, 2.4f, 0.42f + 0.55f * std::exp (-45 * (u - p) * (u - p)));
        }
        e.seg (56, -40, 56, 40, 1.8f, 0.9f);
        e.seg (-56 + 112 * p, -42, -56 + 112 * p, 42, 1.5f, 0.85f, juce::Colours::white);
    }
}

void drawModeEmblem (juce::Graphics& g, int mode, float cx, float cy, float size, float alphaValue, double clock, EmblemPass pass)
{
    // The mode indexes the colour table below, so it has to be in range first; -1 draws mode 0 and
    // 9 draws mode 3.
    mode = juce::jlimit (0, 3, mode);
    // Every emblem's ink lies within 76 of its units of the centre: drawn
    // under a clip of that reach, each of its shapes costs its own rows.
    juce::Graphics::ScopedSaveState reach (g);
    // False ends the call with nothing drawn. The saved state puts the old clip back on either way
    // out.
    if (! util::clipToReach (g, { cx - 76 * size, cy - 76 * size, 152 * size, 152 * size }))
        return;
    const Emblem e { g, cx, cy, size, alphaValue, juce::Colour (delaypage::kModeColours[(size_t) mode]), pass };
    // The remainder is taken in double, before the cast: a float holding a very large clock would
    // move in visible steps. Below 10000 its steps are under 0.001, at the price of one jump in
    // the motion at each wrap.
    const float t = (float) std::fmod (clock, 10000.0);
    switch (mode)
    {
        case 0: digital (e, t); break;
        case 1: analog (e, t); break;
        case 2: tape (e, t); break;
        default: reverse (e, t); break;
    }
}
}
