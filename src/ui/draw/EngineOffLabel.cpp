/*
 * Paints a centred two-line label with a thin rule over a dark radial vignette, and separately
 * works on pixels: greying an image in place and measuring how far its luminance varies. The label
 * is painted back to front, so each shadow must precede the text it sits under. Both greying
 * functions end in desaturatePixel, which defines the result; the SSE2 loop repeats its
 * arithmetic, so a change to one has to be made in the other. Nothing is kept between calls.
 */
#include "ui/draw/EngineOffLabel.h"
#include "ui/draw/DirectFill.h"
#include "ui/look/Fonts.h"

#include <emmintrin.h>

namespace lm
{
namespace
{
    juce::Colour c (juce::uint32 rgb, float k)
    {
        // The comparisons clamp before the narrowing cast, so k = 1.2 gives 255 instead of
        // wrapping; k = 0.8 gives 204. The rgb constants carry a zero alpha byte, so without
        // withAlpha they would draw nothing.
        const auto alpha = (juce::uint8) (k <= 0.0f ? 0 : k >= 1.0f ? 255 : juce::roundToInt (255.0f * k));
        return juce::Colour (rgb).withAlpha (alpha);
    }

    float luminance (juce::Colour p)
    {
        // The weights add up to 1, so white gives about 1 and black 0. Alpha plays no part.
        return 0.3f * p.getFloatRed() + 0.59f * p.getFloatGreen() + 0.11f * p.getFloatBlue();
    }
}

void lmDrawEngineOffLabel (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& name, float phase, float alpha)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float cx = x + w / 2.0f, cy = y + h / 2.0f;

    // The outer stop keeps the same rgb at alpha 0, so only the opacity fades. The radius is 0.72
    // w, past the sides at 0.5 w.
    juce::ColourGradient vignette (c (0x020306, 0.8f * alpha), cx, cy, juce::Colour (0x00020306), cx + 0.72f * w, cy, true);
    vignette.addColour (0.3, c (0x020306, 0.62f * alpha));
    vignette.addColour (0.62, c (0x020306, 0.26f * alpha));
    g.setGradientFill (vignette);
    // Height 300 gives 150, height 600 is held to 210. The gradient stays circular; the ellipse
    // only cuts it.
    const float ry = juce::jmin (0.5f * h, 210.0f);
    // As g.fillEllipse fills it, the gradient's distances worked out two at a time.
    juce::Path ellipse;
    ellipse.addEllipse (cx - 0.72f * w, cy - ry, 1.44f * w, 2.0f * ry);
    // The fallback fills with the current fill, so the gradient has to be set before this.
    if (! DirectFill (g).fillRadialPath (ellipse))
        g.fillPath (ellipse);

    // Swings between 0.72 and 1, repeating about every 3.93 units of phase.
    const float pulse = 0.86f + 0.14f * std::sin (1.6f * phase);
    const auto title = name + " OFF";
    g.setFont (interRaw (46.0f, true));
    g.setColour (c (0x04050a, 0.55f * alpha));
    // Offsets -2, 0 and 2 both ways give eight dark copies around the title; the centre one is
    // skipped.
    for (int dx = -2; dx <= 2; dx += 2)
        for (int dy = -2; dy <= 2; dy += 2)
            if (dx != 0 || dy != 0)
                g.drawText (title, juce::Rectangle<float> (x + (float) dx, cy - 46.0f + (float) dy, w, 60.0f), juce::Justification::centred, false);
    // Clamped here because this colour does not go through c, which clamps for itself.
    g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, 0.95f * alpha)));
    g.drawText (title, juce::Rectangle<float> (x, cy - 46.0f, w, 60.0f), juce::Justification::centred, false);

    g.setColour (c (0xced2dc, 0.3f * alpha));
    g.fillRect (cx - 60.0f, cy + 12.0f, 120.0f, 1.0f);

    auto font = inter (13.0f, true);
    font.setExtraKerningFactor (0.22f);
    g.setFont (font);
    g.setColour (c (0x04050a, 0.5f * alpha));
    g.drawText ("CLICK TO TURN ON", juce::Rectangle<float> (x, cy + 23.5f, w, 22.0f), juce::Justification::centred, false);
    // Only this text pulses: at alpha 1 its opacity runs from about 0.68 to 0.95, while its shadow
    // stays steady.
    g.setColour (c (0xced2dc, pulse * 0.95f * alpha));
    g.drawText ("CLICK TO TURN ON", juce::Rectangle<float> (x, cy + 22.0f, w, 22.0f), juce::Justification::centred, false);
}

namespace
{
    // One pixel as the colour maths reads it: unpremultiplied, grey from its
    // luminance, premultiplied again.
    void desaturatePixel (const juce::Image::BitmapData& data, int x, int y)
    {
        const auto p = data.getPixelColour (x, y);
        const float l = luminance (p);
        // White becomes 235 in red and green and 250 in blue, which gives the cool cast.
        const auto rg = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * 0.92f * l));
        const auto b = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0f * 0.98f * l));
        data.setPixelColour (x, y, juce::Colour (rg, rg, b, p.getAlpha()));
    }
}

void lmDesaturate (juce::Image& image)
{
    // A single-channel image has no colour to remove.
    if (! image.isValid() || image.getFormat() == juce::Image::SingleChannel)
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // The fast path reads each pixel as one 32-bit word, which only ARGB guarantees.
    if (image.getFormat() != juce::Image::ARGB)
    {
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                desaturatePixel (data, x, y);
        return;
    }
    // Four opaque pixels at a time with the very float steps of
    // desaturatePixel (each channel over 255, the weighted sum in the same
    // order, rounding to nearest even), so the result is the same to the bit;
    // a group holding any translucent pixel goes pixel by pixel.
    const __m128 over255 = _mm_set1_ps (255.0f);
    const __m128 kr = _mm_set1_ps (0.3f), kg = _mm_set1_ps (0.59f), kb = _mm_set1_ps (0.11f);
    // The constants are multiplied together first, as desaturatePixel's left-to-right product
    // does; another grouping could round differently.
    const __m128 greyScale = _mm_set1_ps (255.0f * 0.92f), blueScale = _mm_set1_ps (255.0f * 0.98f);
    const __m128i byteMask = _mm_set1_epi32 (0xff), alphaMask = _mm_set1_epi32 ((int) 0xff000000u);
    for (int y = 0; y < data.height; ++y)
    {
        auto* row = reinterpret_cast<juce::uint32*> (data.getLinePointer (y));
        int x = 0;
        for (; x + 4 <= data.width; x += 4)
        {
            const __m128i px = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + x));
            // The mask has one bit per byte, so 0xffff means all four alphas are 255. Only then do
            // the stored premultiplied channels equal the plain ones, letting the steps below skip
            // unpremultiplying.
            if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (px, alphaMask), alphaMask)) != 0xffff)
            {
                for (int i = 0; i < 4; ++i)
                    desaturatePixel (data, x + i, y);
                continue;
            }
            const __m128 r = _mm_div_ps (_mm_cvtepi32_ps (_mm_and_si128 (_mm_srli_epi32 (px, 16), byteMask)), over255);
            const __m128 g = _mm_div_ps (_mm_cvtepi32_ps (_mm_and_si128 (_mm_srli_epi32 (px, 8), byteMask)), over255);
            const __m128 b = _mm_div_ps (_mm_cvtepi32_ps (_mm_and_si128 (px, byteMask)), over255);
            const __m128 l = _mm_add_ps (_mm_add_ps (_mm_mul_ps (kr, r), _mm_mul_ps (kg, g)), _mm_mul_ps (kb, b));
            // The packs saturate to 0..255 as the clamp does.
            const __m128i grey = _mm_cvtps_epi32 (_mm_mul_ps (greyScale, l));
            const __m128i blue = _mm_cvtps_epi32 (_mm_mul_ps (blueScale, l));
            const __m128i grey8 = _mm_packus_epi16 (_mm_packs_epi32 (grey, grey), _mm_setzero_si128());
            const __m128i blue8 = _mm_packus_epi16 (_mm_packs_epi32 (blue, blue), _mm_setzero_si128());
            // Widens the four packed bytes back to one value per 32-bit lane, ready for shifting
            // into place.
            const __m128i grey32 = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (grey8, _mm_setzero_si128()), _mm_setzero_si128());
            const __m128i blue32 = _mm_unpacklo_epi16 (_mm_unpacklo_epi8 (blue8, _mm_setzero_si128()), _mm_setzero_si128());
            // Grey goes to green and red, blue to the low byte: opaque white ends as 0xffebebfa.
            const __m128i out = _mm_or_si128 (_mm_or_si128 (alphaMask, blue32),
                                              _mm_or_si128 (_mm_slli_epi32 (grey32, 8), _mm_slli_epi32 (grey32, 16)));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (row + x), out);
        }
        // The zero to three pixels left over; a width of 10 leaves x = 8 and 9.
        for (; x < data.width; ++x)
            desaturatePixel (data, x, y);
    }
}

// The per-pixel colour maths of lmDesaturate, kept as the reference its
// faster path is checked against.
void lmDesaturateReference (juce::Image& image)
{
    if (! image.isValid() || image.getFormat() == juce::Image::SingleChannel)
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            desaturatePixel (data, x, y);
}

float lmLuminanceSpread (const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    // Sampling starts at 2, so a smaller image would yield no sample and the result would be -1.
    if (w <= 2 || h <= 2)
        return 0.0f;
    // About 24 steps each way: width 480 samples every 20th column, and below 48 the step is 1.
    const int sx = juce::jmax (1, w / 24), sy = juce::jmax (1, h / 24);
    // Started the wrong way round so that the first sample sets both ends.
    float lo = 1.0f, hi = 0.0f;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 2; y < h; y += sy)
        for (int x = 2; x < w; x += sx)
        {
            const float l = luminance (data.getPixelColour (x, y));
            lo = juce::jmin (lo, l);
            hi = juce::jmax (hi, l);
        }
    return hi - lo;
}
}
