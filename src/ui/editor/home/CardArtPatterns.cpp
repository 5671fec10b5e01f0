// The DIFFUSION, TEXTURE and HARMONIC card pictures: drifting soft motes,
// falling columns of 0s and 1s, and a bouncing sixteen-band spectrum.
#include "ui/editor/home/CardArt.h"

#include "ui/editor/home/CardPaint.h"
#include "ui/look/Fonts.h"

#include <cmath>

namespace lm
{
namespace
{
using namespace cardpaint;

// Paints three moving card pictures from the scene's art state and its clock, animPhase, changing
// neither, so equal scenes give equal pictures. Each painter tints the card colour with mixWhite
// and scales into the area it is given: motes and drops are stored on a 200-unit scale, while the
// spectrum comes from the clock and band number alone. drawArtDigit uses the font and colour its
// caller has set, and cuts its box's corner to whole units, so falling digits move in whole steps.
void drawArtDigit (juce::Graphics& g, bool zero, float cx, float top)
{
    drawTextLaidOut (g, zero ? "0" : "1", juce::Rectangle<float> ((float) (int) (cx - 6.0f), (float) (int) top, 12.0f, 12.0f),
                     juce::Justification::centred, false);
}
}

void drawDiffusionTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour C)
{
    const double P = scene.frame.animPhase;
    const float sx = (float) area.getWidth() / 200.0f, sy = (float) area.getHeight() / 200.0f;
    const auto inner = mixWhite (C, 0.625f), outer = mixWhite (C, 5.0f / 6.0f), core = mixWhite (C, 10.0f / 19.0f);

    for (const auto& mote : scene.art.diffusionArtMotes)
    {
        const float p = fsin (P * mote.pulseRate * 20.0 + mote.phase) * 0.5f + 0.5f;
        const juce::Point<float> c ((float) area.getX() + mote.x * sx, (float) area.getY() + mote.y * sy);
        // The pulse p (0..1) swells the radius from 0.8 to 1.3 of the mote's size; taking only sx
        // keeps motes round in an area that isn't square.
        const float R = mote.size * sx * (0.5f * p + 0.8f);
        if (R <= 0.0f)
            continue;
        // A mote wholly outside the clip draws nothing (under a page standing
        // open only a thin rim of the card is painted).
        if (! g.clipRegionIntersects (juce::Rectangle<float> (c.x - R, c.y - R, 2.0f * R, 2.0f * R).getSmallestIntegerContainer().expanded (1)))
            continue;

        // The alphas carry p, so a mote is invisible at its smallest and brightest at its largest.
        juce::ColourGradient glow (at (inner, 0.6f * p), c, at (outer, 0.0f), c + juce::Point<float> (R, 0.0f), true);
        glow.addColour (0.35, at (inner, 0.35f * p));
        glow.addColour (0.65, at (outer, 0.12f * p));
        fillRadial (g, glow, { c.x - R, c.y - R, 2.0f * R, 2.0f * R }, true);

        g.setColour (at (core, 0.3f * p));
        const float r = R * 0.25f;
        fillEllipseSolid (g, { c.x - r, c.y - r, 2.0f * r, 2.0f * r });
    }
}

void drawTextureTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour C)
{
    const double P = scene.frame.animPhase;
    const int w = area.getWidth(), h = area.getHeight();
    const float x = (float) area.getX(), y = (float) area.getY();
    // At least one column, so an area under 10 wide doesn't divide by zero; a width of 205 gives
    // 20 columns of 10.25.
    const int count = juce::jmax (w / 10, 1);
    const float S = (float) w / (float) count;
    const auto head = mixWhite (C, 2.0f / 3.0f), trail = mixWhite (C, 10.0f / 11.0f);

    g.setFont (inter (10.0f / 1.3f, true));
    // Each column reads its own stored drop, so columns beyond numDrops stay empty.
    for (int i = 0; i < juce::jmin (count, CardArtState::numDrops); ++i)
    {
        const float cx = x + (float) i * S + S * 0.5f;
        const float hy = y + scene.art.textureArtDrops[(size_t) i] * (float) h / 200.0f;

        g.setColour (head.withAlpha ((juce::uint8) 0x26));
        fillEllipseSolid (g, { cx - 6.0f, hy - 3.0f, 12.0f, 12.0f });
        g.setColour (head.withAlpha ((juce::uint8) 0xd9));
        // Adding i puts neighbouring columns on opposite digits: at P = 0.5 column 0 has 3 and
        // shows 1, column 1 has 4 and shows 0.
        drawArtDigit (g, (juce::int64) (6.0 * P + i) % 2 == 0, cx, hy);

        for (int k = 1; k <= 8; ++k)
        {
            const float ty = hy - 12.0f * (float) k;
            // Later steps lie higher still, so the first one at or above the top edge ends the
            // trail.
            if (ty <= y)
                break;
            const float a = juce::jmax (0.4f - 0.045f * (float) k, 0.03f);
            g.setColour (at (trail, 0.3f * a));
            fillEllipseSolid (g, { cx - 3.0f, ty, 6.0f, 6.0f });
            g.setColour (at (trail, a));
            drawArtDigit (g, (juce::int64) (8.0 * P + i + k) % 2 != 0, cx, ty);
        }
    }
}

void drawHarmonicTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour C)
{
    const double P = scene.frame.animPhase;
    const float x = (float) area.getX(), w = (float) area.getWidth(), h = (float) area.getHeight();
    const float B = w / 16.0f, floor = (float) area.getY() + h;
    const auto body = mixWhite (C, 5.0f / 7.0f), cap = mixWhite (C, 10.0f / 17.0f);

    for (int i = 0; i < 16; ++i)
    {
        // The remainders give each band its own speed from 0.18 to 0.34, so the bars drift apart:
        // band 1 gets 0.29, band 2 gets 0.23.
        const double speed = 0.18 + 0.01 * ((11 * i) % 17);
        const float wave = fsin (speed * P + 0.4 * i + 0.05 * ((7 * i) % 13)) * 0.5f + 0.5f;
        // Heights stay between 0.12 and 0.57 of the area, 24 to 114 for h = 200.
        const float bar = (wave * 0.45f + 0.12f) * h;
        const float bx = x + (float) i * B + 2.0f, top = floor - bar;

        juce::ColourGradient fill (body.withAlpha ((juce::uint8) 0x8c), bx, top, C.withAlpha ((juce::uint8) 0x14), bx, floor, false);
        fill.addColour (0.3, body.withAlpha ((juce::uint8) 0x59));
        g.setGradientFill (fill);
        g.fillRect (juce::Rectangle<float> (bx, top, B - 4.0f, bar));

        g.setColour (cap.withAlpha ((juce::uint8) 0xb2));
        g.fillRect (juce::Rectangle<float> (bx, top, B - 4.0f, 2.5f));
        g.setColour (cap.withAlpha ((juce::uint8) 0x33));
        g.fillRect (juce::Rectangle<float> (bx - 1.0f, top - 2.0f, B - 2.0f, 5.0f));
    }
}
}
