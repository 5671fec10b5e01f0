/*
 * Checks that a radial gradient fill served from a reusable memory writes exactly the pixels
 * juce::Graphics::fillPath writes. Two copies of one random background get the same clip,
 * transform, gradient and opacity; one is filled by the renderer, the other through
 * fillRadialPathKept, and their rows are compared byte for byte. A single memory lives through the
 * whole test, so the order of the paints decides what each one finds in it.
 */
#include <gtest/gtest.h>

#include "ui/draw/KeptRadialFill.h"

#include <cstring>

namespace
{
// The seed makes the pixels the same on each run, and the random alpha gives a background of mixed
// opacity, so the blending is tested as well as the colours.
juce::Image noise (int w, int h, int seed)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Random random (seed);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data.setPixelColour (x, y, juce::Colour ((juce::uint32) random.nextInt()));
    return image;
}

// Needs two images of equal size with four bytes a pixel, since only a's width and height are
// used. Going row by row keeps padding at a row's end out of the comparison.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) a.getWidth() * 4) != 0)
            return false;
    return true;
}
}

// One kept memory follows a body through many paints: its glow changing
// strength every paint (the colour table changes, nothing else), then moved,
// scaled, sheared, seen through rectangles, many small pieces or a round
// clip, and at the Graphics' opacity. Every paint gives the renderer's bits,
// whether the memory is reused or made again. A linear gradient or a colour
// is declined.
TEST (KeptRadialFill, FillsEachPaintAsTheRendererDoes)
{
    enum class Clip { none, list, many, round };
    struct Case
    {
        juce::AffineTransform context;
        Clip clip;
        juce::Point<float> at;
        float opacity = 1.0f;
    };
    const auto shear = juce::AffineTransform (0.8f, 0.25f, 6.0f, -0.2f, 0.9f, 14.0f);
    const Case cases[] = {
        { {}, Clip::none, { 10.0f, 12.0f } },
        { {}, Clip::list, { 10.0f, 12.0f } },
        { {}, Clip::many, { 10.0f, 12.0f } },
        { juce::AffineTransform::translation (0.5f, -0.25f), Clip::none, { 11.3f, 9.6f }, 0.7f },
        { juce::AffineTransform::scale (1.5f), Clip::none, { 6.0f, 5.0f } },
        { juce::AffineTransform::scale (1.5f), Clip::many, { 6.0f, 5.0f } },
        { juce::AffineTransform::scale (0.6f), Clip::round, { 20.0f, 24.0f }, 0.5f },
        { shear, Clip::list, { 8.0f, 6.0f } },
    };
    const auto under = noise (90, 110, 5);
    juce::RectangleList<int> list ({ 0, 0, 40, 70 });
    list.add ({ 46, 8, 30, 90 });
    juce::RectangleList<int> many;
    juce::Random random (23);
    for (int i = 0; i < 40; ++i)
        many.add ({ random.nextInt (85), random.nextInt (105), 1 + random.nextInt (12), 1 + random.nextInt (9) });
    juce::Path round;
    round.addEllipse (3.1f, 1.7f, 80.0f, 95.3f);

    // Declared outside both loops so that what one paint leaves behind is there for the next light
    // and the next case.
    lm::KeptRadialFill::Memory memory;
    const juce::Colour tint (0xff40c0ff);
    for (const auto& c : cases)
        for (float light : { 0.0f, 0.37f, 1.0f, 0.05f })
        {
            SCOPED_TRACE (juce::String ((int) c.clip) + " at " + c.at.toString() + ", light " + juce::String (light));
            const float w = 45.0f, h = 80.0f;
            juce::Path body;
            body.addRoundedRectangle (juce::Rectangle<float> { c.at.x, c.at.y, w, h }, 6.0f);
            auto setUp = [&] (juce::Graphics& g)
            {
                // The clip is set before the transform, so it stays in image pixels while body and
                // gradient follow the context.
                switch (c.clip)
                {
                    case Clip::none: break;
                    case Clip::list: g.reduceClipRegion (list); break;
                    case Clip::many: g.reduceClipRegion (many); break;
                    case Clip::round: g.reduceClipRegion (round); break;
                }
                g.addTransform (c.context);
                // The second point lies 0.6 × 80 = 48 right of the centre, which makes the radius
                // 48. Light moves only the centre's alpha, from 0.22 at 0 to 0.36 at 1.
                g.setGradientFill ({ tint.withAlpha (0.22f + 0.14f * light), c.at.x + w / 2, c.at.y + 0.6f * h,
                                     tint.withAlpha (0.03f), c.at.x + w / 2 + 0.6f * h, c.at.y + 0.6f * h, true });
                // Has to follow setGradientFill, which replaces the whole fill, opacity included.
                g.setOpacity (c.opacity);
            };
            // Copying a juce::Image shares its pixels, so each side needs its own createCopy.
            juce::Image expected = under.createCopy(), actual = under.createCopy();
            {
                juce::Graphics g (expected);
                setUp (g);
                g.fillPath (body);
            }
            {
                juce::Graphics g (actual);
                setUp (g);
                ASSERT_TRUE (lm::KeptRadialFill (g).fillRadialPathKept (body, memory));
            }
            EXPECT_TRUE (samePixels (expected, actual));
        }

    juce::Image canvas = under.createCopy();
    {
        juce::Graphics g (canvas);
        juce::Path ellipse;
        ellipse.addEllipse (4.0f, 4.0f, 30.0f, 20.0f);
        g.setGradientFill (juce::ColourGradient (tint, 0.0f, 0.0f, tint.withAlpha (0.0f), 60.0f, 0.0f, false));
        EXPECT_FALSE (lm::KeptRadialFill (g).fillRadialPathKept (ellipse, memory));
        g.setColour (tint);
        EXPECT_FALSE (lm::KeptRadialFill (g).fillRadialPathKept (ellipse, memory));
    }
    EXPECT_TRUE (samePixels (canvas, under));
}
