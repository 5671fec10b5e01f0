#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/harmonic/HarmonicDrawMath.h"

#include "ui/draw/ScaledBlit.h"
#include "ui/look/ScaledImageCache.h"

#include <cmath>

// The engine housing over the page. Its glass, haze, shading and frame do not
// move, so they are drawn once per size, scale and look into a picture; the
// outer glow is kept at full strength in a second, low-resolution picture
// (it is a smooth gradient) and drawn at the bloom's strength; only the
// colour chase along the frame and the status light are drawn every frame.

namespace lm
{
namespace
{
constexpr float kHarmGlowResolution = 0.25f;

void drawHarmHousingChase (juce::Graphics& g, juce::Rectangle<float> area, float chasePhase, bool grey)
{
    const ChasePath path (area);
    const float L = path.length;
    constexpr int kSegments = 500;
    auto from = path.pointAt (0.0f);
    for (int i = 1; i <= kSegments; ++i)
    {
        const float u = (float) (i - 1) / (float) kSegments;
        const float v = (float) i / (float) kSegments;
        const auto to = path.pointAt ((v - std::floor (v)) * L);
        // Segments the asked region misses are left out.
        if (g.clipRegionIntersects (juce::Rectangle<float> (from, to).expanded (3.5f).getSmallestIntegerContainer()))
        {
            auto colour = chaseColour (u, chasePhase);
            if (grey)
                colour = colour.withSaturation (0.0f);
            const float b = 0.5f + 0.5f * std::sin (2.0f * 6.2832f * u - 0.35f * chasePhase);
            g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, 0.5f * b + 0.14f)));
            harm::drawSegment (g, from, to, 3.0f);
            if (b > 0.72f)
            {
                g.setColour (colour.brighter (0.3f).withAlpha (juce::jlimit (0.0f, 1.0f, (b - 0.72f) * 0.5f)));
                harm::drawSegment (g, from, to, 5.0f);
            }
        }
        from = to;
    }
}
}

void HarmonicPS2Panel::drawHousingStill (juce::Graphics& s, juce::Colour colour, bool withFrame)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    lm::drawEngineHousing (s, { 0.0f, 0.0f, w, h }, colour, 0.0, housing, false, false, -1.0f, {}, 1.0f, 0.0f, 0.1f, false);
    if (withFrame && housing.rimImage.isValid())
    {
        s.setOpacity (0.88f);
        lmDrawScaled (s, housing.rimImage, -0.1f * w, -0.093f * h, 1.2f * w, 1.186f * h);
        s.setOpacity (1.0f);
    }
}

juce::Rectangle<float> HarmonicPS2Panel::housingStillArea() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The frame reaches a tenth of the size past the page. Whole units, so
    // the pictures are copied without resampling at scale 1.
    return juce::Rectangle<float> (0.0f, 0.0f, w, h).expanded (std::ceil (0.1f * w + 2.0f), std::ceil (0.093f * h + 2.0f));
}

juce::Rectangle<float> HarmonicPS2Panel::housingGlowArea() const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // The glow reaches further than the frame.
    const float R2 = 0.85f * 0.95f * juce::jmax (w, h);
    return juce::Rectangle<float> (0.0f, 0.0f, w, h).expanded (std::ceil (R2 / 2.0f + 2.0f));
}

void HarmonicPS2Panel::ensureHousingGlow (float scale)
{
    // The glow picture, rebuilt with the size, the scale and the look.
    if (housingFor == getLocalBounds() && std::abs (housingScale - scale) <= 0.001f && housingBypassed == bypassedLook
        && housingGlow.isValid())
        return;
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto colour = col (Zida::engHarmonic);
    const float R2 = 0.85f * 0.95f * juce::jmax (w, h);
    const auto glowArea = housingGlowArea();
    housingFor = getLocalBounds();
    housingScale = scale;
    housingBypassed = bypassedLook;

    const float gs = scale * kHarmGlowResolution;
    housingGlow = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (glowArea.getWidth() * gs)),
                               juce::jmax (1, juce::roundToInt (glowArea.getHeight() * gs)), true);
    {
        // The glow alone: a housing with no glass, haze or inner glow, and full outer glow.
        juce::Graphics s (housingGlow);
        s.addTransform (juce::AffineTransform::translation (-glowArea.getX(), -glowArea.getY()).scaled (gs));
        const float e = 0.003f * w;
        const juce::Rectangle<float> inner (e, e, juce::jmax (w - 2.0f * e, 0.0f), juce::jmax (h - 2.0f * e, 0.0f));
        juce::Path outline, band;
        outline.addRoundedRectangle (inner, 0.045f * h);
        const juce::Rectangle<float> expanded (-R2 / 2.0f, -R2 / 2.0f, w + R2, h + R2);
        band.addRectangle (expanded);
        band.addPath (outline);
        band.setUsingNonZeroWinding (false);
        s.reduceClipRegion (band);
        juce::ColourGradient glow (colour.withAlpha (0.55f), w / 2.0f, h / 2.0f, colour.withAlpha (0.0f), w / 2.0f + R2, h / 2.0f, true);
        glow.addColour (0.55, colour.withAlpha (0.16f));
        s.setGradientFill (glow);
        s.fillRect (expanded);
    }
    if (bypassedLook)
        housingGlow.desaturate();
}

void HarmonicPS2Panel::prepareHousingStillBand (float scale, int band, int bands)
{
    const auto stillArea = housingStillArea();
    const auto colour = col (Zida::engHarmonic);
    housingStillLayer.prepareBand (scale, stillArea.toNearestInt(), bypassedLook ? 1u : 0u, band, bands, [&] (juce::Graphics& s)
    {
        s.addTransform (juce::AffineTransform::translation (-stillArea.getX(), -stillArea.getY()));
        drawHousingStill (s, colour);
    }, [&] (juce::Image& picture)
    {
        if (bypassedLook)
            picture.desaturate();
    }, pagePhase);
}

void HarmonicPS2Panel::paintHousing (juce::Graphics& g)
{
    const int Wi = getWidth(), Hi = getHeight();
    if (Wi <= 0 || Hi <= 0)
        return;
    const float w = (float) Wi, h = (float) Hi;
    const juce::Rectangle<float> area (0.0f, 0.0f, w, h);
    const auto colour = col (Zida::engHarmonic);
    const float bloom = juce::jlimit (0.0f, 1.0f, (ctx.callbacks.bloomAmount != nullptr ? ctx.callbacks.bloomAmount() : bloomFade)
                                                      * (1.0f - juce::jlimit (0.0f, 1.0f, engineOffFade)));
    const float scale = juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());

    const auto stillArea = housingStillArea();
    const auto glowArea = housingGlowArea();
    ensureHousingGlow (scale);

    // The glass, haze, shading and frame: one picture on the screen's pixels.
    const auto stillRect = stillArea.toNearestInt();
    housingStillLayer.drawOnGrid (g, stillRect, bypassedLook ? 1u : 0u, pagePhase, [&] (juce::Graphics& s)
    {
        s.addTransform (juce::AffineTransform::translation (-stillArea.getX(), -stillArea.getY()));
        drawHousingStill (s, colour);
    }, [&] (juce::Image& picture)
    {
        if (bypassedLook)
            picture.desaturate();
    });
    if (bloom > 0.001f)
    {
        // The glow lies outside the housing's rounded edge: inside the page
        // only along the edges and in the corners. Away from them its picture
        // is empty (past one low-resolution pixel of blur), so the page's
        // middle is left out of the stretched draw.
        juce::Graphics::ScopedSaveState state (g);
        const int m = (int) std::ceil (0.003f * w + 2.0f / (scale * kHarmGlowResolution)) + 1;
        const int rc = m + (int) std::ceil (0.045f * h);
        g.excludeClipRegion (getLocalBounds().reduced (m, rc));
        g.excludeClipRegion (getLocalBounds().reduced (rc, m));
        g.setOpacity (bloom);
        // Stretched as g.drawImage (housingGlow, glowArea) stretches it, each
        // span's source row found once.
        const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                   .getTransformToFit (housingGlow.getBounds().toFloat(), glowArea);
        if (! drawImageScaled (g, housingGlow, placement))
            g.drawImageTransformed (housingGlow, placement);
        g.setOpacity (1.0f);
    }
    drawHarmHousingChase (g, area, harmAnimPhase, bypassedLook);

    // The status light at the top-left, pulsing with the editor's clock.
    const float e = 0.003f * w;
    const double time = paintSeconds();
    const float a = juce::jlimit (0.0f, 1.0f, (float) (0.55 * (0.6 + 0.4 * std::sin (2.0 * time))));
    const auto led = col (juce::Colour (0xff66eb8c));
    const float px = e + 14.0f, py = e + 25.0f;
    g.setGradientFill (juce::ColourGradient (led.withAlpha (a), px, py, led.withAlpha (0.0f), px, py - 15.0f, true));
    g.fillEllipse (px - 15.0f, py - 15.0f, 30.0f, 30.0f);
    g.setColour (col (juce::Colour (0xf289efa6)));
    g.fillEllipse (px - 3.0f, py - 3.0f, 6.0f, 6.0f);
}
}
