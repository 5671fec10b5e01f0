/*
 * Paints three square ARGB images in memory from one violet palette and returns them. The haze and
 * the grain scatter soft radial blobs with seeded random numbers, and the grain then blends single
 * pixels on top. The rim is built from strokes of shrinking width laid over each other, then
 * copied through a ring-shaped clip so that only the band remains.
 */
#include "HousingArt.h"

namespace housingart
{
namespace
{
const juce::Colour kViolet { 0xff9a6bff };
const juce::Colour kLavender { 0xffc9a8ff };
const juce::Colour kDeepViolet { 0xff6a3cff };

// `alpha` is the strength at the centre; it falls to 55% of that at 0.45 of the radius and to zero
// at the radius. The ellipse ends where the gradient does, so no edge shows.
void softBlob (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour, float alpha)
{
    juce::ColourGradient blob (colour.withAlpha (alpha), cx, cy, colour.withAlpha (0.0f), cx + radius, cy, true);
    blob.addColour (0.45, colour.withAlpha (alpha * 0.55f));
    g.setGradientFill (blob);
    g.fillEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
}
}

juce::Image drawHaze()
{
    constexpr int size = 820;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const float s = (float) size;

    // A broad wash that thickens to the right.
    juce::ColourGradient wash (kViolet.withAlpha (0.0f), 0.0f, s / 2.0f, kViolet.withAlpha (0.20f), s, s / 2.0f, false);
    // These stops bend the ramp: 0.02 at 45% of the width and 0.09 at 75%, against 0.20 at the
    // right edge. A straight ramp would already be at 0.09 by 45%.
    wash.addColour (0.45, kViolet.withAlpha (0.02f));
    wash.addColour (0.75, kViolet.withAlpha (0.09f));
    g.setGradientFill (wash);
    g.fillAll();

    // Soft clouds, most of them on the right-hand side.
    juce::Random random (0x4a7e11);
    for (int i = 0; i < 46; ++i)
    {
        // The root of a uniform number averages 2/3, and the same value also strengthens the
        // cloud. A draw of 0.25 gives 0.5, so cx is 820 * 0.625 = 512.5 and the alpha is scaled by
        // 0.7. A bias near 1 puts the centre beyond the right edge, where the image cuts it off.
        const float bias = std::sqrt (random.nextFloat());            // leans towards 1
        const float cx = s * (0.15f + 0.95f * bias);
        const float cy = s * random.nextFloat();
        const float radius = s * (0.10f + 0.28f * random.nextFloat());
        const auto colour = kViolet.interpolatedWith (random.nextBool() ? kLavender : kDeepViolet, random.nextFloat() * 0.6f);
        softBlob (g, cx, cy, radius, colour, (0.025f + 0.07f * random.nextFloat()) * (0.4f + 0.6f * bias));
    }
    return image;
}

juce::Image drawGrain()
{
    constexpr int size = 1000;
    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        // The inner scope ends this Graphics before BitmapData opens the same pixels for direct
        // access.
        juce::Graphics g (image);
        const float s = (float) size;
        juce::Random random (0x9a1c3);
        for (int i = 0; i < 14; ++i)
            softBlob (g, s * random.nextFloat(), s * random.nextFloat(), s * (0.15f + 0.3f * random.nextFloat()),
                      kViolet.interpolatedWith (kLavender, random.nextFloat()), 0.02f + 0.05f * random.nextFloat());
    }

    // Grain: sparse single specks of varying strength, a few brighter motes.
    juce::Random random (0x6e2a);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // At most 42000 of the 1000000 pixels are touched, about 4%, fewer when a position is drawn
    // twice.
    for (int i = 0; i < 42000; ++i)
    {
        const int x = random.nextInt (size), y = random.nextInt (size);
        const float strength = random.nextFloat();
        // Squaring keeps most specks faint: strength 0.5 gives alpha 0.125, and only values near 1
        // approach 0.35.
        const auto colour = kViolet.interpolatedWith (kLavender, random.nextFloat())
                                   .withAlpha (0.05f + 0.30f * strength * strength);
        // Blends over what is there; writing the colour directly would punch holes in the haze and
        // lose earlier specks.
        pixels.setPixelColour (x, y, pixels.getPixelColour (x, y).overlaidWith (colour));
    }
    return image;
}

juce::Image drawRim()
{
    constexpr int size = 966;
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const float s = (float) size;

    // Where the housing's edge lands inside the image, and its corner.
    const juce::Rectangle<float> edge { s * 0.1f / 1.2f, s * 0.093f / 1.186f,
                                        s * 1.0f / 1.2f, s * 1.0f / 1.186f };
    // With a size of 966 the edge starts at about (80.5, 75.7) and measures 805 by 814.5, leaving
    // equal margins on opposite sides; the corner radius is then about 36.7.
    const float corner = 0.045f * edge.getHeight();

    const auto stroke = [&] (juce::Rectangle<float> r, float radius, float width, juce::Colour colour)
    {
        juce::Path path;
        path.addRoundedRectangle (r, radius);
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // The glow: wide faint strokes narrowing into the band.
    for (int i = 0; i < 14; ++i)
    {
        // Widths run from 56 down to 6.6 while alpha rises from 0.018 to 0.096. The strokes share
        // one centre line, so they add up towards it. The widest reaches 28 pixels to each side,
        // just inside the 30 pixels kept by the clip below.
        const float width = 56.0f - 3.8f * (float) i;
        stroke (edge, corner, width, kViolet.withAlpha (0.018f + 0.006f * (float) i));
    }

    // The band, its bright rim and a faint inner echo.
    stroke (edge, corner, 7.0f, kViolet.withAlpha (0.55f));
    // Order matters from here: each narrower, brighter stroke must lie on top of the wider one
    // before it.
    stroke (edge, corner, 3.2f, kLavender.withAlpha (0.85f));
    stroke (edge, corner, 1.3f, juce::Colour (0xfff8f6ff).withAlpha (0.95f));
    // The radius shrinks by the same 7 pixels as the rectangle, so the echo runs parallel to the
    // rim round the corners.
    stroke (edge.reduced (7.0f), juce::jmax (corner - 7.0f, 1.0f), 1.0f, kLavender.withAlpha (0.22f));
    stroke (edge.expanded (6.0f), corner + 6.0f, 1.0f, kViolet.withAlpha (0.18f));

    // Glints where the light catches the corners and the middle of the top edge.
    const auto glint = [&] (float x, float y, float radius, float alpha)
    {
        juce::ColourGradient light (juce::Colour (0xfff3eeff).withAlpha (alpha), x, y,
                                    kLavender.withAlpha (0.0f), x + radius, y, true);
        g.setGradientFill (light);
        g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
    };
    // The middle of a rounded corner's arc lies about 0.29 of the radius in from both sides, so
    // 0.3 sets the glints on the curve instead of at the empty outer corner.
    const float inset = corner * 0.3f;
    glint (edge.getX() + inset, edge.getY() + inset, 30.0f, 0.35f);
    glint (edge.getRight() - inset, edge.getY() + inset, 24.0f, 0.25f);
    glint (edge.getX() + inset, edge.getBottom() - inset, 20.0f, 0.18f);
    glint (edge.getRight() - inset, edge.getBottom() - inset, 28.0f, 0.3f);
    glint (edge.getCentreX(), edge.getY(), 60.0f, 0.12f);

    // Keep the inside and the outside clear of the glints.
    juce::Path band;
    band.addRoundedRectangle (edge.expanded (30.0f), corner + 30.0f);
    band.addRoundedRectangle (edge.reduced (30.0f), juce::jmax (corner - 30.0f, 1.0f));
    // With the even-odd rule the area inside both rectangles counts as outside, leaving a ring 30
    // pixels to each side of the edge. Non-zero winding could fill the middle as well.
    band.setUsingNonZeroWinding (false);
    // A clip limits new drawing but erases nothing, so the picture is redrawn through it onto an
    // empty image.
    juce::Image clipped (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics cg (clipped);
        cg.reduceClipRegion (band);
        cg.drawImageAt (image, 0, 0);
    }
    return clipped;
}
}
