#include "ui/pages/diffusion/DiffusionArt.h"
#include "ui/draw/HoloMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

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

    // What depends on the column alone, worked out once: the same products
    // the pixel's arithmetic starts from, so every sum below rounds as before.
    struct FieldColumns
    {
        std::array<float, kFieldBackgroundWidth> fx7, fx19, fx41, dxSquared3, shafts, starX;

        FieldColumns()
        {
            constexpr int W = kFieldBackgroundWidth;
            for (int x = 0; x < W; ++x)
            {
                const float fx = (float) x / (float) W;
                fx7[(size_t) x] = fx * 7.0f;
                fx19[(size_t) x] = fx * 19.0f;
                fx41[(size_t) x] = fx * 41.0f;
                const float dx = fx - 0.5f;
                dxSquared3[(size_t) x] = dx * dx * 3.0f;
                // Light shafts falling from above, their strength.
                shafts[(size_t) x] = 0.05f * std::pow (holo::valueNoise (fx * 23.0f), 4.0f);
                starX[(size_t) x] = (float) x * 12.9898f;
            }
        }
    };

    const FieldColumns& fieldColumns()
    {
        static const FieldColumns columns;
        return columns;
    }

    // Colour::fromHSV (hue, s, v, 1) for the background's one hue, as the
    // framework works it out (the hue's sector and fraction found once).
    struct FieldHue
    {
        float f = 0.0f;
        int sector = 0;

        explicit FieldHue (float hue)
        {
            const float h = ((hue - std::floor (hue)) * 360.0f) / 60.0f;
            f = h - std::floor (h);
            sector = h < 1.0f ? 0 : h < 2.0f ? 1 : h < 3.0f ? 2 : h < 4.0f ? 3 : h < 5.0f ? 4 : 5;
        }

        // Red, green and blue of the colour with saturation s and brightness v.
        void rgb (float s, float v, juce::uint8& r, juce::uint8& g, juce::uint8& b) const noexcept
        {
            v = juce::jlimit (0.0f, 255.0f, v * 255.0f);
            const auto intV = (juce::uint8) juce::roundToInt (v);
            if (s <= 0)
            {
                r = g = b = intV;
                return;
            }
            s = juce::jmin (1.0f, s);
            const auto x = (juce::uint8) juce::roundToInt (v * (1.0f - s));
            const auto rising = (juce::uint8) juce::roundToInt (v * (1.0f - (s * (1.0f - f))));
            const auto falling = (juce::uint8) juce::roundToInt (v * (1.0f - s * f));
            switch (sector)
            {
                case 0:  r = intV;    g = rising;  b = x;       break;
                case 1:  r = falling; g = intV;    b = x;       break;
                case 2:  r = x;       g = intV;    b = rising;  break;
                case 3:  r = x;       g = falling; b = intV;    break;
                case 4:  r = rising;  g = x;       b = intV;    break;
                default: r = intV;    g = x;       b = falling; break;
            }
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
    const auto& columns = fieldColumns();
    static const FieldHue hue (0.76f);
    for (int y = y0; y < y1; ++y)
    {
        auto* line = px.getLinePointer (y - y0);
        const float fy = (float) y / (float) H;
        const float rowNoise = 3.0f * holo::valueNoise (fy * 5.0f);
        const bool belowHorizon = (float) y > horizon;
        const float groundShade = belowHorizon ? 0.35f + 0.25f * std::exp (-((float) y - horizon) / 30.0f) : 1.0f;
        // Far from the horizon the rim's glow is below the smallest step of
        // any value it is added to (and soon a denormal, which makes every
        // pixel's arithmetic of the row several times slower): there it is 0.
        const float rimExact = std::exp (-std::abs ((float) y - horizon) / 2.5f);
        const float rim = rimExact > 1.0e-20f ? rimExact : 0.0f;
        const float fy13 = fy * 13.0f, fy37 = fy * 37.0f;
        const float dy = fy - 0.35f, dySquared9 = dy * dy * 9.0f;
        const float above = 1.0f - fy, starY = (float) y * 78.233f;
        RowNoise broad, middle, fine;
        for (int x = 0; x < W; ++x)
        {
            const auto c = (size_t) x;
            // Nebula: layered value noise, brighter near the upper middle.
            const float n = 0.55f * broad (columns.fx7[c] + rowNoise)
                            + 0.3f * middle (columns.fx19[c] + fy13 + 40.0f)
                            + 0.15f * fine (columns.fx41[c] - fy37 + 90.0f);
            const float glow = std::exp (-(columns.dxSquared3[c] + dySquared9));
            float v = 0.08f + 0.32f * glow * n + 0.06f * n;
            // Light shafts falling from above.
            v += columns.shafts[c] * above;
            // Dark ground below the horizon with a thin lit rim.
            if (belowHorizon)
                v *= groundShade;
            v += 0.25f * rim * (0.4f + 0.6f * glow);
            // Sparse stars.
            if (! belowHorizon && holo::hash (columns.starX[c] + starY) > 0.9993f)
                v = std::max (v, 0.85f);
            v = juce::jlimit (0.0f, 1.0f, v);
            juce::uint8 r, g, b;
            hue.rgb (0.62f - 0.3f * v, v, r, g, b);
            line[x * px.pixelStride + 0] = b;
            line[x * px.pixelStride + 1] = g;
            line[x * px.pixelStride + 2] = r;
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
    auto recoloured = [&] (juce::Colour c)
    {
        if (! haveLast || c != lastIn)
        {
            float h, s, v;
            c.getHSB (h, s, v);
            lastIn = c;
            lastOut = s <= 0.0f ? c : juce::Colour::fromHSV (holo::fract (h + shift), s, v, c.getFloatAlpha());
            haveLast = true;
        }
        return lastOut;
    };
    if (in.pixelFormat == juce::Image::RGB && o.pixelFormat == juce::Image::ARGB)
    {
        // The built-in picture: its rows read and written straight, as
        // getPixelColour and setPixelColour would read and write them.
        // The picture holds far fewer colours than pixels: each colour's
        // written pixel is kept in a small table indexed by a hash of its
        // RGB, so the HSB round trip runs once per colour (per slot it
        // lands in) rather than once per change along a row. A slot holds
        // the RGB it was computed for, so a miss only recomputes: the
        // pixels written are the same as without the table.
        constexpr int kMemoBits = 12;
        constexpr juce::uint32 kFilled = 0xff000000u;   // no RGB key has these bits: 0 is an empty slot
        std::vector<juce::uint32> memoKey ((size_t) 1 << kMemoBits, 0u);
        std::vector<juce::PixelARGB> memoPixel ((size_t) 1 << kMemoBits);
        for (int y = 0; y < in.height; ++y)
        {
            const auto* src = in.getLinePointer (y);
            auto* dst = o.getLinePointer (y);
            for (int x = 0; x < in.width; ++x)
            {
                const auto& p = *reinterpret_cast<const juce::PixelRGB*> (src + x * in.pixelStride);
                const auto rgb = ((juce::uint32) p.getRed() << 16) | ((juce::uint32) p.getGreen() << 8) | (juce::uint32) p.getBlue();
                const auto slot = (size_t) ((rgb * 2654435761u) >> (32 - kMemoBits));
                if (memoKey[slot] != (rgb | kFilled))
                {
                    memoKey[slot] = rgb | kFilled;
                    memoPixel[slot] = recoloured (juce::Colour (p)).getPixelARGB();
                }
                reinterpret_cast<juce::PixelARGB*> (dst + x * o.pixelStride)->set (memoPixel[slot]);
            }
        }
        return;
    }
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            o.setPixelColour (x, y, recoloured (in.getPixelColour (x, y)));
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
