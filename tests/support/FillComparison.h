#pragma once

#include <juce_graphics/juce_graphics.h>

// What the path fill tests share: an image of random premultiplied pixels to
// fill over (with fully clear patches, where a blend must write the colour
// itself), a count of the pixels two images differ in, a clip of many small
// pieces, and two fills made over the same image under the same set-up.
namespace lmtest
{
// Random premultiplied ARGB pixels; where (x / columnsPer + y / rowsPer) is a
// multiple of clearOneIn the pixel is fully clear.
inline juce::Image noisyImage (int w, int h, int seed, int columnsPer = 7, int rowsPer = 5, int clearOneIn = 3)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Random rng (seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int a = ((x / columnsPer + y / rowsPer) % clearOneIn == 0) ? 0 : rng.nextInt (256);
            auto channel = [&] { return (juce::uint8) (a == 0 ? 0 : rng.nextInt (a + 1)); };
            reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->setARGB ((juce::uint8) a, channel(), channel(), channel());
        }
    return image;
}

inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;
    return n;
}

// `count` small rectangles (up to 40 x 12 pixels) at random places of a
// width x height image, from the random seed `seed`.
inline juce::RectangleList<int> randomPieces (int seed, int count, int width, int height)
{
    juce::RectangleList<int> pieces;
    juce::Random random (seed);
    for (int i = 0; i < count; ++i)
        pieces.add ({ random.nextInt (width - 20), random.nextInt (height - 20), 1 + random.nextInt (40), 1 + random.nextInt (12) });
    return pieces;
}

// The pixels in which `expected (g)` and `actual (g)` differ when each draws
// over a copy of `under` after `setUp (g)`.
template <typename SetUp, typename Expected, typename Actual>
int differingFills (const juce::Image& under, SetUp&& setUp, Expected&& expected, Actual&& actual)
{
    juce::Image a = under.createCopy(), b = under.createCopy();
    {
        juce::Graphics g (a);
        setUp (g);
        expected (g);
    }
    {
        juce::Graphics g (b);
        setUp (g);
        actual (g);
    }
    return differingPixels (a, b);
}
}
