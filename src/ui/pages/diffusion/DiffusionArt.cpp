#include "ui/pages/diffusion/DiffusionArt.h"
#include "ui/draw/HoloMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace lm::diffpage
{
juce::File overrideFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Lark Moor");
}

namespace
{
    // holo::valueNoise along a row, where the whole number below the argument
    // changes only every few dozen pixels: its two hashes are kept until it does
    // (the same values, far fewer sines).
    struct RowNoise
    {
        float whole = std::numeric_limits<float>::quiet_NaN();
        float below = 0.0f, above = 0.0f;

        float operator() (float z) noexcept
        {
            const float i = std::floor (z);
            if (i != whole)
            {
                whole = i;
                below = holo::hash (i);
                above = holo::hash (i + 1.0f);
            }
            const float f = z - i;
            const float m = f * f * (3.0f - 2.0f * f);
            return (1.0f - m) * below + m * above;
        }
    };
}

void drawFieldBackgroundRows (juce::Image& image, int y0, int y1)
{
    constexpr int W = kFieldBackgroundWidth, H = kFieldBackgroundHeight;
    if (image.getWidth() != W || image.getHeight() != H)
        return;
    y0 = juce::jmax (0, y0);
    y1 = juce::jmin (H, y1);
    if (y1 <= y0)
        return;
    juce::Image::BitmapData px (image, 0, y0, W, y1 - y0, juce::Image::BitmapData::writeOnly);
    const float horizon = 0.62f * (float) H;
    // What depends on the column alone is worked out once for the band.
    std::array<float, W> shafts;
    for (int x = 0; x < W; ++x)
        shafts[(size_t) x] = std::pow (holo::valueNoise (((float) x / (float) W) * 23.0f), 4.0f);
    for (int y = y0; y < y1; ++y)
    {
        auto* line = px.getLinePointer (y - y0);
        const float fy = (float) y / (float) H;
        const float rowNoise = 3.0f * holo::valueNoise (fy * 5.0f);
        const bool belowHorizon = (float) y > horizon;
        const float groundShade = belowHorizon ? 0.35f + 0.25f * std::exp (-((float) y - horizon) / 30.0f) : 1.0f;
        const float rim = std::exp (-std::abs ((float) y - horizon) / 2.5f);
        RowNoise broad, middle, fine;
        for (int x = 0; x < W; ++x)
        {
            const float fx = (float) x / (float) W;
            // Nebula: layered value noise, brighter near the upper middle.
            const float n = 0.55f * broad (fx * 7.0f + rowNoise)
                            + 0.3f * middle (fx * 19.0f + fy * 13.0f + 40.0f)
                            + 0.15f * fine (fx * 41.0f - fy * 37.0f + 90.0f);
            const float dx = fx - 0.5f, dy = fy - 0.35f;
            const float glow = std::exp (-(dx * dx * 3.0f + dy * dy * 9.0f));
            float v = 0.08f + 0.32f * glow * n + 0.06f * n;
            // Light shafts falling from above.
            v += 0.05f * shafts[(size_t) x] * (1.0f - fy);
            // Dark ground below the horizon with a thin lit rim.
            if (belowHorizon)
                v *= groundShade;
            v += 0.25f * rim * (0.4f + 0.6f * glow);
            // Sparse stars.
            if (! belowHorizon && holo::hash ((float) x * 12.9898f + (float) y * 78.233f) > 0.9993f)
                v = std::max (v, 0.85f);
            v = juce::jlimit (0.0f, 1.0f, v);
            const auto c = juce::Colour::fromHSV (0.76f, 0.62f - 0.3f * v, v, 1.0f);
            line[x * px.pixelStride + 0] = c.getBlue();
            line[x * px.pixelStride + 1] = c.getGreen();
            line[x * px.pixelStride + 2] = c.getRed();
        }
    }
}

juce::Image makeFieldBackground()
{
    juce::Image image (juce::Image::RGB, kFieldBackgroundWidth, kFieldBackgroundHeight, false);
    drawFieldBackgroundRows (image, 0, kFieldBackgroundHeight);
    return image;
}

namespace
{
    // Width and height from a PNG's IHDR chunk; false when the bytes are no PNG.
    bool pngSize (const juce::MemoryBlock& head, juce::uint32& w, juce::uint32& h)
    {
        static const unsigned char sig[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        if (head.getSize() < 24 || std::memcmp (head.getData(), sig, 8) != 0)
            return false;
        const auto* b = static_cast<const unsigned char*> (head.getData());
        w = ((juce::uint32) b[16] << 24) | ((juce::uint32) b[17] << 16) | ((juce::uint32) b[18] << 8) | b[19];
        h = ((juce::uint32) b[20] << 24) | ((juce::uint32) b[21] << 16) | ((juce::uint32) b[22] << 8) | b[23];
        return true;
    }
}

juce::Image loadOverridePicture (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > kMaxOverrideBytes)
        return {};

    juce::MemoryBlock head;
    if (juce::FileInputStream in (file); in.openedOk())
        in.readIntoMemoryBlock (head, 24);
    juce::uint32 w = 0, h = 0;
    if (pngSize (head, w, h) && (w > (juce::uint32) kMaxOverrideSide || h > (juce::uint32) kMaxOverrideSide))
        return {};

    return juce::ImageFileFormat::loadFrom (file);
}

float dominantHue (const juce::Image& image)
{
    if (! image.isValid())
        return 0.0f;
    const juce::Image::BitmapData px (image, juce::Image::BitmapData::readOnly);
    double sx = 0.0, cx = 0.0;
    for (int y = 0; y < px.height; y += 7)
        for (int x = 0; x < px.width; x += 7)
        {
            const auto c = px.getPixelColour (x, y);
            const int mx = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
            const int mn = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
            const float s = mx == 0 ? 0.0f : (float) (mx - mn) / (float) mx;
            const float weight = ((float) mx / 255.0f) * s;
            if (weight < 0.02f)
                continue;
            const double a = juce::MathConstants<double>::twoPi * c.getHue();
            sx += weight * std::sin (a);
            cx += weight * std::cos (a);
        }
    if (sx == 0.0 && cx == 0.0)
        return 0.0f;
    double hue = std::atan2 (sx, cx) / juce::MathConstants<double>::twoPi;
    if (hue < 0.0)
        hue += 1.0;
    return (float) hue;
}

void recolourRows (const juce::Image& source, juce::Image& out, float sourceHue, float targetHue, int y0, int y1)
{
    if (! source.isValid() || out.getWidth() != source.getWidth() || out.getHeight() != source.getHeight())
        return;
    y0 = juce::jmax (0, y0);
    y1 = juce::jmin (source.getHeight(), y1);
    if (y1 <= y0)
        return;
    const float shift = targetHue - sourceHue;
    const juce::Image::BitmapData in (source, 0, y0, source.getWidth(), y1 - y0);
    juce::Image::BitmapData o (out, 0, y0, source.getWidth(), y1 - y0, juce::Image::BitmapData::writeOnly);
    // Neighbouring pixels often hold the same colour: the last one's copy is kept.
    juce::Colour lastIn, lastOut;
    bool haveLast = false;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
        {
            const auto c = in.getPixelColour (x, y);
            if (! haveLast || c != lastIn)
            {
                float h, s, v;
                c.getHSB (h, s, v);
                lastIn = c;
                lastOut = s <= 0.0f ? c : juce::Colour::fromHSV (holo::fract (h + shift), s, v, c.getFloatAlpha());
                haveLast = true;
            }
            o.setPixelColour (x, y, lastOut);
        }
}

juce::Image recolour (const juce::Image& source, float sourceHue, float targetHue)
{
    if (! source.isValid())
        return {};
    juce::Image out (juce::Image::ARGB, source.getWidth(), source.getHeight(), false);
    recolourRows (source, out, sourceHue, targetHue, 0, source.getHeight());
    return out;
}
}
