#include "ui/pages/diffusion/DiffusionArt.h"
#include "ui/draw/HoloMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lm::diffpage
{
juce::File overrideFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Lark Moor");
}

juce::Image makeFieldBackground()
{
    constexpr int W = 1600, H = 904;
    juce::Image image (juce::Image::RGB, W, H, false);
    juce::Image::BitmapData px (image, juce::Image::BitmapData::writeOnly);
    const float horizon = 0.62f * (float) H;
    for (int y = 0; y < H; ++y)
    {
        auto* line = px.getLinePointer (y);
        const float fy = (float) y / (float) H;
        for (int x = 0; x < W; ++x)
        {
            const float fx = (float) x / (float) W;
            // Nebula: layered value noise, brighter near the upper middle.
            const float n = 0.55f * holo::valueNoise (fx * 7.0f + 3.0f * holo::valueNoise (fy * 5.0f))
                            + 0.3f * holo::valueNoise (fx * 19.0f + fy * 13.0f + 40.0f)
                            + 0.15f * holo::valueNoise (fx * 41.0f - fy * 37.0f + 90.0f);
            const float dx = fx - 0.5f, dy = fy - 0.35f;
            const float glow = std::exp (-(dx * dx * 3.0f + dy * dy * 9.0f));
            float v = 0.08f + 0.32f * glow * n + 0.06f * n;
            // Light shafts falling from above.
            v += 0.05f * std::pow (holo::valueNoise (fx * 23.0f) , 4.0f) * (1.0f - fy);
            // Dark ground below the horizon with a thin lit rim.
            if ((float) y > horizon)
                v *= 0.35f + 0.25f * std::exp (-((float) y - horizon) / 30.0f);
            v += 0.25f * std::exp (-std::abs ((float) y - horizon) / 2.5f) * (0.4f + 0.6f * glow);
            // Sparse stars.
            if (holo::hash ((float) x * 12.9898f + (float) y * 78.233f) > 0.9993f && (float) y < horizon)
                v = std::max (v, 0.85f);
            v = juce::jlimit (0.0f, 1.0f, v);
            const auto c = juce::Colour::fromHSV (0.76f, 0.62f - 0.3f * v, v, 1.0f);
            line[x * px.pixelStride + 0] = c.getBlue();
            line[x * px.pixelStride + 1] = c.getGreen();
            line[x * px.pixelStride + 2] = c.getRed();
        }
    }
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

juce::Image recolour (const juce::Image& source, float sourceHue, float targetHue)
{
    if (! source.isValid())
        return {};
    const float shift = targetHue - sourceHue;
    juce::Image out (juce::Image::ARGB, source.getWidth(), source.getHeight(), false);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData o (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
        {
            const auto c = in.getPixelColour (x, y);
            float h, s, v;
            c.getHSB (h, s, v);
            if (s <= 0.0f)
            {
                o.setPixelColour (x, y, c);
                continue;
            }
            o.setPixelColour (x, y, juce::Colour::fromHSV (holo::fract (h + shift), s, v, c.getFloatAlpha()));
        }
    return out;
}
}
