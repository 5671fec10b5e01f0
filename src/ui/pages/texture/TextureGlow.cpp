#include "ui/pages/texture/TextureGlow.h"

#include <cmath>
#include <cstring>

namespace lm::tex
{
namespace
{
    constexpr std::array<float, 3> kRingDistance { 6.0f, 3.0f, 1.0f };
    constexpr std::array<float, 3> kRingOpacity { 0.028f, 0.06f, 0.10f };
    constexpr int kMaxNeighbourAlpha = 8 * 255;
    constexpr int kOffsets[8][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
}

std::array<int, 3> glowRingPixels (float pixelsPerUnit) noexcept
{
    std::array<int, 3> d {};
    for (size_t r = 0; r < 3; ++r)
        d[r] = juce::jmax (1, juce::roundToInt (kRingDistance[r] * pixelsPerUnit));
    return d;
}

void drawAtUnitScale (juce::Graphics& g, const juce::Image& content, float pixelsPerUnit, float opacity, float dx, float dy)
{
    g.setOpacity (opacity);
    if (pixelsPerUnit == 1.0f && dx == std::floor (dx) && dy == std::floor (dy))
        g.drawImageAt (content, (int) dx, (int) dy);
    else
        g.drawImageTransformed (content, juce::AffineTransform::scale (1.0f / pixelsPerUnit).translated (dx, dy));
    g.setOpacity (1.0f);
}

void drawGlowReference (juce::Graphics& g, const juce::Image& content, float pixelsPerUnit)
{
    for (size_t ring = 0; ring < 3; ++ring)
        for (const auto& o : kOffsets)
            drawAtUnitScale (g, content, pixelsPerUnit, kRingOpacity[ring], (float) o[0] * kRingDistance[ring],
                             (float) o[1] * kRingDistance[ring]);
    drawAtUnitScale (g, content, pixelsPerUnit, 1.0f);
}

juce::Image literalGlowComposite (const juce::Image& under, const juce::Image& content, float pixelsPerUnit)
{
    const int w = content.getWidth(), h = content.getHeight();
    const auto ring = glowRingPixels (pixelsPerUnit);
    std::vector<float> dst ((size_t) w * (size_t) h * 4), src (dst.size());
    const juce::Image::BitmapData u (under, juce::Image::BitmapData::readOnly), c (content, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
            {
                dst[((size_t) y * (size_t) w + (size_t) x) * 4 + (size_t) k] = u.getPixelPointer (x, y)[k] / 255.0f;
                src[((size_t) y * (size_t) w + (size_t) x) * 4 + (size_t) k] = c.getPixelPointer (x, y)[k] / 255.0f;
            }
    constexpr int ia = juce::PixelARGB::indexA;
    auto over = [&] (int dx, int dy, float opacity)
    {
        for (int y = juce::jmax (0, dy); y < juce::jmin (h, h + dy); ++y)
            for (int x = juce::jmax (0, dx); x < juce::jmin (w, w + dx); ++x)
            {
                const float* s = &src[((size_t) (y - dy) * (size_t) w + (size_t) (x - dx)) * 4];
                float* d = &dst[((size_t) y * (size_t) w + (size_t) x) * 4];
                const float keep = 1.0f - opacity * s[ia];
                for (int k = 0; k < 4; ++k)
                    d[k] = opacity * s[k] + d[k] * keep;
            }
    };
    for (size_t r = 0; r < 3; ++r)
        for (const auto& o : kOffsets)
            over (o[0] * ring[r], o[1] * ring[r], kRingOpacity[r]);
    over (0, 0, 1.0f);

    juce::Image result (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                out.getPixelPointer (x, y)[k] = (juce::uint8) juce::jlimit (0, 255, (int) (dst[((size_t) y * (size_t) w + (size_t) x) * 4 + (size_t) k] * 255.0f + 0.5f));
    return result;
}

size_t FastGlow::bytes() const noexcept
{
    size_t total = glow.isValid() ? (size_t) glow.getWidth() * (size_t) glow.getHeight() * 4 : 0;
    for (size_t r = 0; r < 3; ++r)
        total += transparency[r].size() * sizeof (float) + (vertical[r].size() + box[r].size()) * sizeof (juce::uint16);
    return total + weighted.size() * sizeof (float);
}

void FastGlow::build (const juce::Image& content, float pixelsPerUnit)
{
    const int w = content.getWidth(), h = content.getHeight();
    if (! glow.isValid() || glow.getWidth() != w || glow.getHeight() != h)
        glow = juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), false);

    const auto dist = glowRingPixels (pixelsPerUnit);
    const int n = w * 4;
    for (size_t r = 0; r < 3; ++r)
    {
        if (transparency[r].empty())
        {
            transparency[r].resize (kMaxNeighbourAlpha + 1);
            for (int k = 0; k <= kMaxNeighbourAlpha; ++k)
                transparency[r][(size_t) k] = std::pow (1.0f - kRingOpacity[r], (float) k / 255.0f);
        }
        padding[r] = 4 * dist[r];
        vertical[r].assign ((size_t) (n + 2 * padding[r]), 0);   // zero margins stand for the outside
        box[r].assign ((size_t) n, 0);
    }
    weighted.assign ((size_t) n, 0.0f);

    const juce::Image::BitmapData src (content, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (glow, juce::Image::BitmapData::writeOnly);
    constexpr int ia = juce::PixelARGB::indexA;
    const float a0 = kRingOpacity[0], a1 = kRingOpacity[1], a2 = kRingOpacity[2];

    for (int y = 0; y < h; ++y)
    {
        const juce::uint8* centre = src.getLinePointer (y);
        for (size_t r = 0; r < 3; ++r)
        {
            const int d = dist[r], s = padding[r];
            juce::uint16* vr = vertical[r].data() + s;
            const juce::uint8* up = y - d >= 0 ? src.getLinePointer (y - d) : nullptr;
            const juce::uint8* down = y + d < h ? src.getLinePointer (y + d) : nullptr;
            if (up != nullptr && down != nullptr)
                for (int i = 0; i < n; ++i)
                    vr[i] = (juce::uint16) (centre[i] + up[i] + down[i]);
            else
                for (int i = 0; i < n; ++i)
                    vr[i] = (juce::uint16) (centre[i] + (up != nullptr ? up[i] : 0) + (down != nullptr ? down[i] : 0));

            // The 3 × 3 box at spacing d, less the centre pixel: the eight neighbours.
            juce::uint16* br = box[r].data();
            for (int i = 0; i < n; ++i)
                br[i] = (juce::uint16) (vr[i - s] + vr[i] + vr[i + s] - centre[i]);
        }

        // The weighted sum of the three rings per channel, in one vector pass.
        const juce::uint16* b0 = box[0].data();
        const juce::uint16* b1 = box[1].data();
        const juce::uint16* b2 = box[2].data();
        float* sum = weighted.data();
        for (int i = 0; i < n; ++i)
            sum[i] = a0 * (float) b0[i] + a1 * (float) b1[i] + a2 * (float) b2[i];

        juce::uint8* out = dst.getLinePointer (y);
        for (int x = 0; x < w; ++x)
        {
            const int o = 4 * x;
            const int ca = centre[o + ia];
            const float sa = sum[o + ia];
            if (ca == 255 || sa <= 0.0f)
            {
                // Opaque face, or nothing around: the face as it is.
                std::memcpy (out + o, centre + o, 4);
                continue;
            }
            const float cover = 1.0f - transparency[0][b0[o + ia]] * transparency[1][b1[o + ia]] * transparency[2][b2[o + ia]];
            const float keep = 1.0f - (float) ca * (1.0f / 255.0f);   // the face over the glow
            const float k = cover * 255.0f / sa * keep;
            const int alpha = juce::jmin (255, (int) ((float) ca + cover * 255.0f * keep + 0.5f));
            for (int c = 0; c < 4; ++c)
                out[o + c] = c == ia ? (juce::uint8) alpha
                                     : (juce::uint8) juce::jmin (alpha, (int) ((float) centre[o + c] + sum[o + c] * k + 0.5f));
        }
    }
}

void FastGlow::draw (juce::Graphics& g, float pixelsPerUnit) const
{
    drawAtUnitScale (g, glow, pixelsPerUnit, 1.0f);
}
}
