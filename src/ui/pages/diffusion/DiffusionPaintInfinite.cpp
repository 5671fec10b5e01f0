/*
 * Paints the INFINITE FIELD panel: box and captions, capture button, three value rows and the
 * capture screen. drawInfinitePanel calls the parts in that order and passes on the state its
 * caller keeps between paints: the cached layers, the row mask and the eased gain of the trace. A
 * row is drawn into an off-screen image, faded at its edges by the mask and then laid on the page.
 * The screen puts its live plot between two cached layers. The capture state decides the texts and
 * what moves, and captureTexts serves button and screen alike.
 */
#include "ui/pages/diffusion/DiffusionPaintInfinite.h"
#include "ui/pages/diffusion/DiffusionFills.h"
#include "ui/pages/diffusion/DiffusionFonts.h"
#include "ui/pages/diffusion/DiffusionPaintFaders.h"
#include "ui/draw/SymbolGlyphs.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace lm::diffpage
{
namespace
{
    using R = juce::Rectangle<float>;

    // Smoothstep feathers of 16 units at the sides and 9 at the top and bottom, in pixels of `scale`.
    void buildMask (RowMask& m, int iw, int ih, float scale)
    {
        // Both images get the row's size in physical pixels, which lets applyMask walk them
        // together. The width, height and scale noted at the end tell drawInfiniteRowNow when a
        // rebuild is due.
        m.image = juce::Image (juce::Image::SingleChannel, iw, ih, true);
        m.work = juce::Image (juce::Image::ARGB, iw, ih, true);
        // The limits keep the two feathers of an axis from meeting: at scale 2 the side feather
        // would be 32 pixels, but a row 100 pixels wide gets 25.
        const float fx = std::min (0.25f * (float) iw, 16.0f * scale), fy = std::min (0.45f * (float) ih, 9.0f * scale);
        juce::Image::BitmapData px (m.image, juce::Image::BitmapData::writeOnly);
        // Rises from 0 on the outermost pixel to 1 at f pixels in. With n = 100 and f = 25, p = 10
        // gives 0.4, p = 50 gives 1 and p = 99 gives 0.
        auto edge = [] (int p, int n, float f) {
            float e = 1.0f;
            if ((float) p < f)
                e = (float) p / f;
            else if ((float) p > (float) (n - 1) - f)
                e = ((float) (n - 1) - (float) p) / f;
            return juce::jlimit (0.0f, 1.0f, e);
        };
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x)
            {
                // The two ramps are multiplied before the smoothstep, so corners fade more than
                // sides: 0.5 by 0.5 is 0.25, which becomes 0.156 and a level of 40.
                const float a = edge (x, iw, fx) * edge (y, ih, fy);
                *px.getPixelPointer (x, y) = (juce::uint8) juce::roundToInt (255.0f * a * a * (3.0f - 2.0f * a));
            }
        m.width = iw;
        m.height = ih;
        m.scale = scale;
    }

    // Fades the drawn row by the mask (premultiplied: every channel scales).
    void applyMask (RowMask& m)
    {
        // The work image must hold the finished row by now, since what is drawn later is not
        // faded. A channel of 200 under a level of 128 becomes (25600 + 127) / 255 = 100.
        const juce::Image::BitmapData mask (m.image, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData px (m.work, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < px.height; ++y)
        {
            auto* row = px.getLinePointer (y);
            const auto* mrow = mask.getLinePointer (y);
            for (int x = 0; x < px.width; ++x)
            {
                // A full level leaves a pixel as it is ((p * 255 + 127) / 255 is p).
                const unsigned a = mrow[x * mask.pixelStride];
                if (a == 255u)
                    continue;
                auto* p = row + x * px.pixelStride;
                for (int c = 0; c < 4; ++c)
                    p[c] = (juce::uint8) ((p[c] * a + 127u) / 255u);
            }
        }
    }
}

namespace
{
    // The widest of the three captions sets one width for all, so captions beside rows with the
    // same left edge start at the same x.
    float rowCaptionWidth()
    {
        const auto font = uiSemiFont (11.5f);
        return std::max ({ textWidth (font, "FIELD"), textWidth (font, "RAIN"), textWidth (font, "LO-FI") }) + 8.0f;
    }
}

namespace
{
    void drawInfiniteRowNow (juce::Graphics& g, R r, float value, int index, bool lanePlaying, const DiffView& view, RowMask& mask);
}

// Kept apart from the row so that drawInfinitePanel can put it in the panel's cached layer, while
// the row itself is painted live.
void drawInfiniteRowLabel (juce::Graphics& g, R r, const juce::String& label, juce::Colour accent)
{
    const float lc = rowCaptionWidth();
    g.setColour (withA8 (accent.interpolatedWith (white, 0.7f), 235));
    g.setFont (uiSemiFont (11.5f));
    g.drawText (label, R (r.getX() - lc + 2.0f, r.getY(), lc - 5.0f, r.getHeight()), juce::Justification::centredLeft, true);
}

void drawInfiniteRow (juce::Graphics& g, R r, float value, int index, bool lanePlaying, const DiffView& view, RowMask& mask)
{
    // The row's picture (whole pixels past its edge at most), its lane's dot
    // left of the caption and its hover label above it.
    const float lc = rowCaptionWidth();
    // The 8 units left of the caption hold the lane's dot, whose edge is 5.7 out, and the 21 above
    // hold the hover box, which starts 19 above the row.
    drawWithin (g, R (r.getX() - lc - 8.0f, r.getY() - 21.0f, r.getWidth() + lc + 10.0f, r.getHeight() + 23.0f),
                [&] { drawInfiniteRowNow (g, r, value, index, lanePlaying, view, mask); });
}

namespace
{
// `index` picks the picture: 0 the drifting specks, 1 the rain, anything else the stepped wave.
// The dot and the hover box come after the masked image, so they are not faded.
void drawInfiniteRowNow (juce::Graphics& g, R r, float value, int index, bool lanePlaying, const DiffView& view, RowMask& mask)
{
    const float v = juce::jlimit (0.0f, 1.0f, value);
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    const float f = std::max (0.0f, v * w), t = view.t;
    const juce::Colour acc = view.accent, light = acc.interpolatedWith (white, 0.7f);

    const float scale = physicalScale (g);
    const int iw = (int) std::ceil (w * scale), ih = (int) std::ceil (h * scale);
    if (iw >= 1 && ih >= 1)
    {
        // drawInfinitePanel passes one mask for all three rows, so rows of equal size share it,
        // while a row of another size rebuilds it within the same paint.
        if (! mask.image.isValid() || mask.width != iw || mask.height != ih || mask.scale != scale)
            buildMask (mask, iw, ih, scale);
        // The image still holds the row drawn before this one.
        mask.work.clear (mask.work.getBounds());
        juce::Graphics rg (mask.work);
        // Moves the row's corner to the image's origin before scaling, so the code below can go on
        // using page coordinates.
        rg.addTransform (juce::AffineTransform::translation (-x, -y).scaled (scale));

        if (index == 0)
        {
            // At a value of 0 the fill has no width; the 1 keeps the gradient's two points apart.
            rg.setGradientFill (juce::ColourGradient (withA8 (acc, 128), x, y, withA8 (acc, 31), x + std::max (f, 1.0f), y, false));
            fillRectGradient (rg, R (x, y, f, h));
            for (int i = 0; i < 40; ++i)
            {
                // Sines of large steps serve as fixed scattered numbers from 0 to 1, so a speck
                // keeps its home from paint to paint without being stored.
                const float u = 0.5f + 0.5f * std::sin (99.7f * (float) i), q = 0.5f + 0.5f * std::cos (54.3f * (float) i);
                // A speck lights up once the fill passes its home: with w = 200 and u = 0.5 that
                // is at f over 100. Lit specks glow at 0.4 to 0.8 and sway by 1.2 units, the
                // others at 0.09 to 0.18 and by 4.
                const bool lit = f > u * w;
                const float a = (0.75f + 0.25f * std::sin (2.0f * t + 1.7f * (float) i)) * (lit ? 0.8f : 0.18f);
                const float k = lit ? 1.2f : 4.0f;
                const float mx = x + u * w + k * std::sin (1.1f * t + (float) i);
                const float my = y + 3.0f + q * (h - 6.0f) + 0.5f * k * std::cos (0.9f * t + (float) i);
                rg.setColour (withA (light, a));
                fillEllipseFast (rg, { mx - 1.1f, my - 1.1f, 2.2f, 2.2f });
            }
        }
        else if (index == 1)
        {
            rg.setGradientFill (juce::ColourGradient (withA8 (acc, 56), x, y, withA8 (acc, 10), x + std::max (f, 1.0f), y, false));
            fillRectGradient (rg, R (x, y, f, h));
            rg.setColour (withA8 (acc, 10));
            rg.fillRect (R (x + f, y, w - f, h));
            const int n = std::max (3, (int) (h / 6.0f));
            for (int i = 0; i < n; ++i)
            {
                const float fi = (float) i;
                // Drop i stays inside the i-th of n equal columns, which spreads the drops over
                // the row.
                const float X = x + w * (fi + 0.5f + 0.5f * std::sin (127.1f * fi)) / (float) n;
                // The fall wraps over h + 7 and starts 7 above the row, so a streak 7 long is out
                // of sight when it jumps back to the top.
                const float Y = y - 7.0f + std::fmod ((0.5f + 0.5f * std::sin (51.3f * fi)) * (h + 7.0f) + 50.0f * t, h + 7.0f);
                const float b = 0.7f + 0.3f * std::sin (2.0f * t + fi);
                if (X < x + f)
                {
                    rg.setColour (withA (light, 0.28f * b));
                    drawLineFast (rg, X, Y, X - 0.8f, Y + 7.0f, 3.0f);
                    rg.setColour (withA (white, 0.92f * b));
                    drawLineFast (rg, X, Y, X - 0.8f, Y + 7.0f, 1.3f);
                }
                else
                {
                    rg.setColour (withA (acc, 0.14f * b));
                    drawLineFast (rg, X, Y, X - 0.8f, Y + 7.0f, 1.0f);
                }
            }
        }
        else
        {
            juce::Path lit, dim;
            bool litStarted = false, dimStarted = false;
            const float mid = y + 0.5f * h;
            // A higher value makes narrower holds and more levels: 8 units and 1 level at v = 0,
            // 5.5 units and 5 levels at 0.5, 3 units and 10 levels at 1.
            const float s = std::max (2.0f, 8.0f - 5.0f * v);
            const int levels = (int) (9.0f * v) + 1;
            for (float px = 1.0f; px <= w - 1.0f; px += 2.0f)
            {
                if (px < f)
                {
                    // Sample and hold: px is pulled back to the start of its hold, so the wave
                    // stays flat across s units before it steps.
                    const float qx = std::floor (px / s) * s;
                    const float a = std::sin (0.22f * qx + 2.5f * t);
                    const float aq = std::round (a * (float) levels) / (float) levels;
                    // Above half the value the held steps also jitter; the floor of 7 t makes them
                    // change in jumps instead of gliding.
                    const float j = v > 0.5f ? 1.4f * v * std::sin (9.1f * qx + std::floor (7.0f * t)) : 0.0f;
                    const juce::Point<float> p (x + px, mid - 0.32f * h * aq + j);
                    litStarted ? lit.lineTo (p) : lit.startNewSubPath (p);
                    litStarted = true;
                }
                else
                {
                    const juce::Point<float> p (x + px, mid - 0.32f * h * std::sin (0.22f * px + 2.5f * t));
                    dimStarted ? dim.lineTo (p) : dim.startNewSubPath (p);
                    dimStarted = true;
                }
            }
            const juce::PathStrokeType thin (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
            rg.setColour (withA8 (light, 128));
            strokePathFast (rg, dim, thin);
            rg.setColour (withA8 (light, 76));
            strokePathFast (rg, lit, juce::PathStrokeType (3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            rg.setColour (withA8 (white, 242));
            strokePathFast (rg, lit, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
        // The value marker goes in before the mask, so it fades too near the ends of the row.
        rg.setColour (withA8 (light, 230));
        rg.fillRect (R (x + f - 1.5f, y + 1.0f, 3.0f, h - 2.0f));
        applyMask (mask);
        // JUCE draws images with the opacity of the current colour, so one set earlier could dim
        // the row.
        g.setOpacity (1.0f);
        drawImageDirect (g, mask.work, juce::AffineTransform::scale (1.0f / scale).translated (x, y));
    }

    if (lanePlaying)
    {
        const float lc = rowCaptionWidth();
        g.setColour (withA (white, 0.9f + 0.1f * (0.5f + 0.5f * std::sin (2.2f * t))));
        fillEllipseFast (g, { x - lc + 2.0f - 5.0f - 2.7f, y + 0.25f * h - 2.7f, 5.4f, 5.4f });
    }

    if (view.hoveredRow == index)
    {
        const auto text = percentText (v);
        const auto bf = uiSemiFont (10.0f);
        const float bw = textWidth (bf, text) + 12.0f;
        const float c = x + f - bw / 2.0f;
        // Centred over the value but held inside the row: with x 100, w 200 and a box 40 wide, f =
        // 10 would start at 90 and moves to 100, and f = 200 would start at 280 and moves to 260.
        const float bx = c < x ? x : std::min (x + w - bw, c);
        const R box (bx, y - 19.0f, bw, 15.0f);
        g.setColour (::kBg.withAlpha ((juce::uint8) 242));
        fillRoundedFast (g, box, 3.0f);
        g.setColour (withA8 (acc, 178));
        drawRoundedFast (g, box, 3.0f, 1.0f);
        g.setColour (withA8 (light, 242));
        g.setFont (bf);
        g.drawText (text, box, juce::Justification::centred, true);
    }
}

}

CaptureTexts captureTexts (int state, float p)
{
    // States 1, 2 and 3 are waiting, recording and looping; any other number reads as idle. Texts
    // with signs beyond ASCII go through fromUTF8, since JUCE takes a plain literal as ASCII.
    switch (state)
    {
        case 1: return { "LISTENING", "PLAY TO CAPTURE", juce::String::fromUTF8 ("ARMED \xe2\x80\xa2 PLAY") };
        case 2: return { "CAPTURING", juce::String ((int) std::round (100.0f * p)) + "%",
                         "CAPTURING " + juce::String ((int) (100.0f * p)) + "%" };
        case 3: return { juce::String::fromUTF8 ("\xe2\x97\x89 LOOPING"), "INFINITE HOLD", juce::String::fromUTF8 ("\xe2\x97\x89 FROZEN") };
        default: return { "FREEZE", "TAP TO HOLD", "READY" };
    }
}

namespace
{
    void drawFreezeButtonNow (juce::Graphics& g, R B, const DiffView& v);

    void drawFreezeButton (juce::Graphics& g, R B, const DiffView& v, ScreenState& screen)
    {
        // Idle, the button changes only with the pointer and the accent.
        if (v.capture.state == 0)
        {
            // The key holds the three things the idle picture reads. Its area takes in the widest
            // glow, 11 units, and the caption, which ends 15 below the button.
            const bool hovered = holds (B, v.mouse);
            drawStill (g, screen.freeze, B.expanded (14.0f).withBottom (B.getBottom() + 16.0f),
                       StillKey() << v.accent << B << hovered, [&] (juce::Graphics& sg) { drawFreezeButtonNow (sg, B, v); });
            return;
        }
        // Its glows reach 16 units round it, its caption 15 below it (the
        // clip is then the area a tick asks for it, 2 units wider).
        drawWithin (g, B.expanded (16.0f), [&] { drawFreezeButtonNow (g, B, v); });
    }

    // In state 0 nothing here may depend on the time, as drawFreezeButton keeps that picture until
    // its key changes.
    void drawFreezeButtonNow (juce::Graphics& g, R B, const DiffView& v)
    {
        const auto& cap = v.capture;
        const int state = cap.state;
        const float t = v.t, s4 = std::sin (4.0f * t) * 0.5f + 0.5f;
        const bool hovered = holds (B, v.mouse);
        const juce::Colour A = v.accent;

        const float k = hovered ? 0.16f : 0.1f;
        const float grow[3] = { 11.0f, 7.333f, 3.667f }, al[3] = { 0.08f, 0.11333f, 0.14667f };
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (withA (A, al[i] * k));
            fillRoundedFast (g, B.expanded (grow[i]), 9.0f + 0.3f * grow[i]);
        }
        const float q = std::sin (2.4f * t) * 0.5f + 0.5f;
        if (state == 3)
        {
            // `a` swings from 0.7 to 1 and scales both reach and alpha, so the glow breathes; its
            // largest reach, 16, is what the clip in drawFreezeButton allows for.
            const float a = 0.3f * q + 0.7f;
            const float e[4] = { 16.0f * a, 12.0f * a, 8.0f * a, 4.0f * a }, aa[4] = { 0.0306f, 0.04165f, 0.0527f, 0.06375f };
            for (int i = 0; i < 4; ++i)
            {
                g.setColour (withA (A, a * aa[i]));
                fillRoundedFast (g, B.expanded (e[i]), 9.0f + 0.3f * e[i]);
            }
        }
        const float body = state == 0 ? (hovered ? 0.1f : 0.045f) : state == 1 ? 0.06f * s4 + 0.08f : state == 2 ? 0.1f : 0.16f * q + 0.2f;
        g.setColour (withA (A, body));
        fillRoundedFast (g, B, 9.0f);

        if (state == 2)
        {
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (B, 9.0f);
            g.reduceClipRegion (clip);
            const float w = juce::jlimit (0.0f, 1.0f, cap.progress) * B.getWidth();
            g.setColour (withA8 (A, 0x52));
            g.fillRect (R (B.getX(), B.getY(), w, B.getHeight()));
            // No front edge until the bar has some width, or a bright line would stand at the left
            // as recording begins.
            if (w > 1.0f)
            {
                g.setColour (withA8 (white, 0x8c));
                g.fillRect (R (B.getX() + w - 1.2f, B.getY(), 1.6f, B.getHeight()));
            }
        }

        if (state == 3)
            g.setColour (withA8 (A, 0xf2));
        else if (state == 1 || state == 2)
            g.setColour (withA8 (A, 0xcc));
        else
            g.setColour (withA8 (A, hovered ? 0xb2 : 0x6b));
        drawRoundedFast (g, B, 9.0f, state == 3 ? 1.6f : 1.0f);

        const float l = B.getX() + 1.0f, t0 = B.getY() + 1.0f;
        const float r = l + std::max (0.0f, B.getWidth() - 2.0f), b = t0 + std::max (0.0f, B.getHeight() - 2.0f);
        g.setColour (withA8 (white, 0x4c));
        drawLineFast (g, l + 9.0f, t0, r - 9.0f, t0, 1.1f);
        drawLineFast (g, r, t0 + 9.0f, r, b - 9.0f, 1.1f);
        g.setColour (withA8 (black, 0x6b));
        drawLineFast (g, l + 9.0f, b, r - 9.0f, b, 1.3f);
        drawLineFast (g, l, t0 + 9.0f, l, b - 9.0f, 1.3f);

        const auto texts = captureTexts (state, cap.progress);
        const float labelAlpha = state == 0 ? (hovered ? 0.95f : 0.78f) : state == 3 ? 1.0f : 0.95f;
        g.setColour (withA (state == 3 ? A.interpolatedWith (white, 0.3f) : A, labelAlpha));
        lm::drawSymbolText (g, texts.label, B, juce::Justification::centred, uiSemiFont (16.0f));
        g.setColour (withA (A, state == 1 ? 0.32f * s4 + 0.62f : 0.78f));
        g.setFont (monoFont (8.4f, true));
        g.drawText (texts.caption, R (B.getX(), B.getBottom() + 3.0f, B.getWidth(), 12.0f), juce::Justification::centred, true);
    }

    void shadeEdge (juce::Graphics& g, R area, juce::Point<float> from, juce::Point<float> to, int alpha)
    {
        g.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) alpha), from, black.withAlpha ((juce::uint8) 0), to, false));
        g.fillRect (area);
    }

    // cap.overview must point to 220 levels; drawInfinitePanel checks it for null before calling.
    // A call also moves screen.overviewGain and rewrites the length buttons' rectangles.
    void drawScreen (juce::Graphics& g, R D, const DiffView& v, const Drops& drops, ScreenState& screen, juce::Random& random)
    {
        const auto& cap = v.capture;
        const int state = cap.state;
        const float t = v.t, L = cap.lofiRaw;
        const juce::Colour A = v.accent;

        // Body, shading, grid and centre cross change only with the accent and the size.
        const float pxs = D.getX() + 7.0f, pws = std::max (0.0f, D.getWidth() - 14.0f);
        // Up to 15 units go to the title and, from what remains, up to 15 to the BARS row: a
        // height of 100 leaves 70 for the plot, while a height of 20 is used up as 15 and 5 and
        // leaves 0.
        const float H0s = std::max (0.0f, D.getHeight());
        const float tops = D.getY() + std::min (H0s, 15.0f);
        const float phs = (H0s - std::min (H0s, 15.0f)) - std::min (H0s - std::min (H0s, 15.0f), 15.0f);
        const auto texts = captureTexts (state, cap.progress);
        const R title (D.getX() + 7.0f, D.getY() + 2.0f, std::max (0.0f, D.getWidth() - 14.0f), 13.5f);
        drawStill (g, screen.screenTop, D.expanded (1.0f), StillKey() << A << D << state << texts.status, [&] (juce::Graphics& bg)
        {
            bg.setGradientFill (juce::ColourGradient (juce::Colour (0xff0e0e16), 0.0f, D.getY(), juce::Colour (0xff1c1c28), 0.0f, D.getBottom(), false));
            fillRoundedFast (bg, D, 5.0f);
            {
                juce::Graphics::ScopedSaveState saved (bg);
                juce::Path clip;
                clip.addRoundedRectangle (D, 5.0f);
                bg.reduceClipRegion (clip);
                shadeEdge (bg, R (D.getX(), D.getY(), D.getWidth(), 0.34f * D.getHeight()), D.getTopLeft(), { D.getX(), D.getY() + 0.34f * D.getHeight() }, 0xb8);
                const float rr = 0.6f * std::max (D.getWidth(), D.getHeight());
                bg.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x66), D.getRight(), D.getY(),
                                                          black.withAlpha ((juce::uint8) 0), D.getRight() - rr, D.getY() + rr, true));
                bg.fillRect (D);
                shadeEdge (bg, D.withLeft (D.getRight() - 0.13f * D.getWidth()), { D.getRight(), D.getY() }, { D.getRight() - 0.13f * D.getWidth(), D.getY() }, 0x57);
                shadeEdge (bg, D.withWidth (0.11f * D.getWidth()), D.getTopLeft(), { D.getX() + 0.11f * D.getWidth(), D.getY() }, 0x4c);
                shadeEdge (bg, D.withTop (D.getBottom() - 0.16f * D.getHeight()), { D.getX(), D.getBottom() }, { D.getX(), D.getBottom() - 0.16f * D.getHeight() }, 0x47);
            }
            // Seven upright and three level lines make 8 by 4 cells; the cast puts them on whole
            // units. The middle ones are painted a second time below, which makes the centre cross
            // stand out.
            bg.setColour (withA8 (A, 0x12));
            if (phs > 0.0f)
                for (int k = 1; k <= 7; ++k)
                    bg.fillRect (R ((float) (int) (pxs + pws * (float) k / 8.0f), tops, 1.0f, phs));
            if (pws > 0.0f)
                for (int k = 1; k <= 3; ++k)
                    bg.fillRect (R (pxs, (float) (int) (tops + phs * (float) k / 4.0f), pws, 1.0f));
            bg.setColour (withA8 (A, 0x21));
            if (phs > 0.0f)
                bg.fillRect (R ((float) (int) (pxs + pws / 2.0f), tops, 1.0f, phs));
            if (pws > 0.0f)
                bg.fillRect (R (pxs, (float) (int) (tops + phs / 2.0f), pws, 1.0f));

            const auto titleFont = monoFont (8.8f, true);
            bg.setColour (withA8 (A, 0xf2));
            bg.setFont (titleFont);
            bg.drawText ("CAPTURE", title, juce::Justification::centredLeft, true);
            bg.setColour (withA8 (A, state == 0 ? 0xc7 : 0xe6));
            lm::drawSymbolText (bg, texts.status, title, juce::Justification::centredRight, titleFont);
        });

        // The same sums as for the cached grid above; the two must stay equal, or the live plot
        // slides off its grid.
        const float px = D.getX() + 7.0f, pw = std::max (0.0f, D.getWidth() - 14.0f);
        const float H0 = std::max (0.0f, D.getHeight());
        const float top = D.getY() + std::min (H0, 15.0f);
        const float ph = (H0 - std::min (H0, 15.0f)) - std::min (H0 - std::min (H0, 15.0f), 15.0f);
        const float cx = px + pw / 2.0f, cy = top + ph / 2.0f, amp = 0.42f * ph;
        const R plot (px, top, pw, ph);

        if (state >= 2)
        {
            g.setGradientFill (juce::ColourGradient (withA (A, (std::sin (1.6f * t) * 0.4f + 0.6f) * 0.16f), cx, cy,
                                                     A.withAlpha ((juce::uint8) 0), px, top, true));
            fillRectGradient (g, plot);
        }

        {
            juce::Graphics::ScopedSaveState saved (g);
            g.reduceClipRegion (plot.toNearestInt());
            // The plot's rectangles laid straight into the image (the renderer's pixels).
            DirectBlit direct (g);
            // Tries the direct route first and falls back to the renderer, which uses the colour
            // set on g, so set the colour before the call.
            const auto fill = [&] (R r)
            {
                if (! direct.fillColourRect (r))
                    g.fillRect (r);
            };
            // Starts above 0 so that a silent overview cannot cause a division by zero.
            float m = 0.0001f;
            for (int i = 0; i < 220; ++i)
                m = std::max (m, cap.overview[i]);
            // Aims the loudest level at 0.92 of the height with a gain of 1 to 6: a peak of 0.23
            // gives 4, a peak of 0.05 would need 18.4 and gets 6. Before recording the target is
            // 1.
            const float target = state >= 2 ? juce::jlimit (1.0f, 6.0f, 0.92f / m) : 1.0f;
            // Covers a fifth of the gap per paint, so the trace grows smoothly: from 1 towards 4
            // it goes 1.6, 2.08.
            screen.overviewGain += (target - screen.overviewGain) * 0.2f;
            g.setColour (withA8 (A, 0x1a));
            fill (R (px, (float) (int) cy, pw, 1.0f));

            if (state <= 1)
            {
                const float Aw = 0.07f * amp * (state == 1 ? std::sin (3.0f * t) * 0.4f + 0.6f : 0.5f);
                juce::Path wave;
                for (int i = 0; i <= 96; ++i)
                {
                    const float u = (float) i / 96.0f;
                    const juce::Point<float> p (px + u * pw, cy + std::sin (9.0f * u + 1.1f * t) * Aw * (std::sin (3.0f * u - 0.6f * t) * 0.6f + 0.4f));
                    i == 0 ? wave.startNewSubPath (p) : wave.lineTo (p);
                }
                g.setColour (withA8 (A, state == 1 ? 0x52 : 0x33));
                strokePathFast (g, wave, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            }

            const float step = pw / 220.0f;
            // A closed outline from the centre line, along the top to the right and back along the
            // bottom, so the trace is mirrored. Clamping after the gain keeps it within `scale`.
            auto shape = [&] (float scale, float shift) {
                juce::Path s;
                s.startNewSubPath (px + shift, cy);
                for (int i = 0; i < 220; ++i)
                    s.lineTo (px + (float) i * step + shift, cy - juce::jlimit (0.0f, 1.0f, cap.overview[i] * screen.overviewGain) * scale);
                for (int i = 219; i >= 0; --i)
                    s.lineTo (px + (float) i * step + shift, cy + juce::jlimit (0.0f, 1.0f, cap.overview[i] * screen.overviewGain) * scale);
                s.closeSubPath();
                return s;
            };
            const float r = random.nextFloat();
            // Half a sine, half noise, scaled by L: with L = 0.5 the trace shakes by at most 1.2
            // units, with L = 0 it stands still.
            const float j = (std::sin (7.3f * t) * 0.5f + (2.0f * r - 1.0f) * 0.5f) * L * 2.4f;
            const bool lofiOn = L > 0.02f && state >= 2;
            if (lofiOn)
            {
                // Two tinted copies, shifted 3 L units to the left and to the right, go under the
                // main trace, so their colours show at its edges.
                g.setColour (withA (juce::Colour (0xff50e6ff), 0.5f * L));
                fillPathFast (g, shape (amp, j - 3.0f * L));
                g.setColour (withA (juce::Colour (0xffff4678), 0.5f * L));
                fillPathFast (g, shape (amp, j + 3.0f * L));
            }
            const float fa = state == 3 ? 0.92f : state == 2 ? 0.72f : 0.28f;
            g.setColour (withA (A, fa));
            fillPathFast (g, shape (amp, j));
            g.setColour (withA (white, 0.5f * fa));
            fillPathFast (g, shape (0.32f * amp, j));
            // ph is checked because fmod by 0 gives no number.
            if (lofiOn && ph > 0.0f)
            {
                g.setColour (withA (white, 0.12f * L));
                fill (R (px, top + std::fmod (34.0f * t, ph), pw, 4.0f));
            }

            // A drop's light weakens with its life, while its disc grows from a radius of 2.5 at
            // life 1 towards 6.5 at life 0.
            for (const auto& drop : drops)
            {
                const float e = drop.life;
                if (e <= 0.0f)
                    continue;
                const float x = px + drop.x * pw;
                juce::ColourGradient grad (withA (white, 0.65f * e), 0.0f, top, A.withAlpha ((juce::uint8) 0), 0.0f, top + ph, false);
                grad.addColour (0.5, withA (A, 0.5f * e));
                g.setGradientFill (grad);
                fillRectGradient (g, R (x - 1.2f, top, 2.4f, ph));
                const float rad = (1.0f - e) * 4.0f + 2.5f;
                g.setColour (withA (white, 0.85f * e));
                fillEllipseFast (g, { x - rad, cy - rad, 2.0f * rad, 2.0f * rad });
            }

            if (state == 3)
            {
                const float xp = px + cap.playPosition * pw + j;
                // The trail fades out over 28 units behind the head and stops at the plot's left
                // edge; it does not wrap round to the right end when the loop starts again.
                for (int i = 0; i < 28; ++i)
                {
                    if (xp - (float) i < px)
                        break;
                    g.setColour (withA (A, (1.0f - (float) i / 28.0f) * 0.14f));
                    fill (R (xp - (float) i, top, 1.0f, ph));
                }
                g.setColour (withA8 (A, 0x38));
                fill (R (xp - 4.0f, top, 8.0f, ph));
                g.setColour (withA8 (white, 0xeb));
                fill (R (xp - 0.7f, top, 1.5f, ph));
            }
            else if (state == 2)
            {
                g.setColour (withA8 (A, 0xf2));
                fill (R (px + cap.progress * pw - 0.7f, top, 1.5f, ph));
            }
            if (lofiOn)
            {
                // Clear in the middle and darkest in the corners: the gradient's radius is half
                // the plot's diagonal. It lies over the trace and the heads.
                g.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0), cx, cy, withA (black, 0.5f * L), px, top, true));
                fillRectGradient (g, plot);
            }
            // The scan lines come last inside the plot, so they run across all that is drawn in
            // it.
            g.setColour (withA (juce::Colour (0xff05050d), 0.22f + 0.3f * L));
            for (float y = top; y < top + ph; y += 3.0f)
                fill (R (px, y, pw, 1.0f));
        }
        g.setColour (withA8 (A, 0x42));
        g.drawRect (plot, 1.0f);

        const float rh = std::min (H0, 13.0f), ry = D.getY() + H0 - rh - 1.0f;
        const auto barsFont = monoFont (7.6f, true);
        const float lw = std::min (pw, textWidth (barsFont, "BARS") + 5.0f);
        const int n = juce::jlimit (0, 3, cap.lengthIndex);
        int hovered = -1;
        for (int i = 0; i < 4; ++i)
        {
            // The hit areas are 17 wide for boxes of 15, so neighbours touch and leave no dead
            // gap. They are set outside the cached layer, whose painter does not run when its key
            // is unchanged.
            const float bx = px + lw + 17.0f * (float) i;
            screen.lengthButtons[(size_t) i] = R (bx - 1.0f, ry - 3.0f, 17.0f, std::max (0.0f, rh + 6.0f));
            if (holds (screen.lengthButtons[(size_t) i], v.mouse))
                hovered = i;
        }
        screen.lengthGroup = R (px + lw - 2.0f, ry - 3.0f, 70.0f, std::max (0.0f, rh + 6.0f));
        const auto seconds = juce::String (cap.seconds, 2) + "s";

        // The BARS row, the length and the screen's edges change only with their values.
        drawStill (g, screen.screenBottom, D.expanded (2.0f), StillKey() << A << D << n << hovered << seconds, [&] (juce::Graphics& lg)
        {
        lg.setColour (withA8 (A, 0x9e));
        lg.setFont (barsFont);
        lg.drawText ("BARS", R (px, ry, lw, rh), juce::Justification::centredLeft, true);
        static const char* const labels[4] = { "1", "2", "4", "8" };
        for (int i = 0; i < 4; ++i)
        {
            const float bx = px + lw + 17.0f * (float) i;
            const R box (bx, ry, 15.0f, rh);
            const bool hov = i == hovered;
            lg.setColour (withA8 (A, i == n ? 0x6b : hov ? 0x38 : 0x1a));
            fillRoundedFast (lg, box, 2.5f);
            lg.setColour (withA8 (A, i == n ? 0xf2 : hov ? 0xc7 : 0x61));
            drawRoundedFast (lg, box, 2.5f, i == n ? 1.3f : 0.9f);
            lg.setColour (i == n ? withA8 (white, 0xf2) : withA8 (A, hov ? 0xf2 : 0xb2));
            lg.setFont (monoFont (8.2f, true));
            lg.drawText (labels[i], box, juce::Justification::centred, true);
        }
        lg.setColour (withA8 (A, 0xcc));
        lg.setFont (monoFont (8.0f, true));
        lg.drawText (seconds, R (px + lw, ry, pw - lw, rh), juce::Justification::centredRight, true);

        lg.setColour (withA8 (A, 0x2e));
        drawRoundedFast (lg, D, 5.0f, 1.0f);
        {
            juce::Graphics::ScopedSaveState saved (lg);
            juce::Path clip;
            clip.addRoundedRectangle (D.expanded (1.6f), 6.0f);
            lg.reduceClipRegion (clip);
            lg.setColour (withA8 (A.interpolatedWith (white, 0.55f), 0x4c));
            lg.fillRect (R (D.getX() + 4.0f, D.getY() - 1.4f, D.getWidth() - 8.0f, 1.4f));
            lg.fillRect (R (D.getRight(), D.getY() + 4.0f, 1.4f, D.getHeight() - 8.0f));
            lg.setColour (withA8 (black, 0x99));
            lg.fillRect (R (D.getX() + 2.0f, D.getY() + 1.2f, D.getWidth() - 4.0f, 1.6f));
            lg.fillRect (R (D.getRight() - 2.6f, D.getY() + 2.0f, 1.6f, D.getHeight() - 4.0f));
        }
        });
    }
}

void drawInfinitePanel (juce::Graphics& g, const DiffPageLayout& l, const DiffView& v, const Drops& drops,
                        std::array<bool, 3> rowLanes, RowMask& mask, ScreenState& screen, juce::Random& random)
{
    const auto P = l.infinitePanel;
    static const char* const labels[3] = { "FIELD", "RAIN", "LO-FI" };
    const bool bound[3] = { v.hasField, v.hasRain, v.hasLofi };

    // The panel, its two soft glows and the row captions do not move.
    const float cx = P.getCentreX(), cy = P.getY() + 0.66f * P.getHeight(), r = 0.86f * P.getWidth();
    const float hy = P.getY() + 0.16f * P.getHeight(), hr = 0.7f * P.getWidth();
    // The layer must hold the glows, which reach past the panel: their radii are 0.86 and 0.7 of
    // its width, so the larger spans 1.72 widths. The captions left of the rows are joined on as
    // well.
    auto area = P.expanded (2.0f, 14.0f).getUnion (R (cx - r, cy - r, 2.0f * r, 2.0f * r)).getUnion (R (cx - hr, hy - hr, 2.0f * hr, 2.0f * hr));
    for (int k = 0; k < 3; ++k)
        area = area.getUnion (l.infiniteRows[(size_t) k].withX (l.infiniteRows[(size_t) k].getX() - rowCaptionWidth()));
    // The captions are placed from the rows, so the flags and the rows' rectangles belong in the
    // key; a moved row would otherwise leave its caption behind.
    StillKey key;
    key << v.accent << P << bound[0] << bound[1] << bound[2];
    for (const auto& row : l.infiniteRows)
        key << row;
    drawStill (g, screen.panel, area, key, [&] (juce::Graphics& lg)
    {
        drawPanelBox (lg, P, "INFINITE FIELD", "08", v.accent);
        juce::ColourGradient grad (withA8 (v.accent, 0x16), cx, cy, v.accent.withAlpha ((juce::uint8) 0), cx + r, cy, true);
        grad.addColour (0.5, withA8 (v.accent, 0x07));
        lg.setGradientFill (grad);
        fillEllipseFast (lg, { cx - r, cy - r, 2.0f * r, 2.0f * r });
        lg.setGradientFill (juce::ColourGradient (juce::Colour (0x0d785096), cx, hy, juce::Colour (0x00785096), cx + hr, hy, true));
        fillEllipseFast (lg, { cx - hr, hy - hr, 2.0f * hr, 2.0f * hr });
        for (int k = 0; k < 3; ++k)
            if (bound[k])
                drawInfiniteRowLabel (lg, l.infiniteRows[(size_t) k], labels[k], v.accent);
    });

    drawFreezeButton (g, l.captureButton, v, screen);

    const float values[3] = { v.fieldMix, v.rain, v.lofi };
    for (int k = 0; k < 3; ++k)
        if (bound[k])
            drawInfiniteRow (g, l.infiniteRows[(size_t) k], values[k], k, rowLanes[(size_t) k], v, mask);

    // drawScreen reads the overview without a check of its own. The limit of 42 leaves the plot
    // over 12 units high after its two rows of 15.
    if (v.hasProcessor && v.capture.overview != nullptr && l.overview.getHeight() > 42.0f)
        drawWithin (g, l.overview.expanded (3.0f), [&] { drawScreen (g, l.overview, v, drops, screen, random); });
}
}
