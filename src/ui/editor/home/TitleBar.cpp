/*
 * Paints the home screen's title letter by letter, with a coloured glow behind the text and dark
 * scan lines over it. draw() measures the text, publishes the hit rectangle and picks the letter
 * colours, then either reuses a stored picture of the whole logo or has drawLive() paint it. There
 * are two caches: the picture, tied to everything that shows, and below it the white glow images
 * of the letters, tied to the two glow radii. drawLive() tints the glow images as it draws, so a
 * change of colour or strength alone does not blur the letters again.
 */
#include "ui/editor/home/TitleBar.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <cmath>
#include <vector>

namespace lm
{
namespace
{
// The colour of the letters with the power off; drawLive() blends away from it as the logo lights
// up.
const juce::Colour kTitleOffColour { 0xff242834 };

int titleCharWidth (const juce::Font& font, juce::juce_wchar ch)
{
    // Rounded up so that every letter box is a whole number of units wide. The boxes laid side by
    // side can therefore run a little past the measured width of the whole title. rebuildGlow()
    // and drawLive() must both use this width, or glow and letter drift apart.
    return (int) std::ceil (font.getStringWidthFloat (juce::String::charToString (ch)));
}

juce::Image clearedGlowImage (int w, int h)
{
    // The size is held to at least 1 x 1, so a width or height of zero, such as h / 4 for a very
    // low glyph, still gives a valid image. The last argument clears it to transparent.
    return juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
}

// A single-channel copy of `glyph`'s alpha, softened the way a drop shadow of
// radius `radius` softens it (2 x radius passes of a three-tap average, whose
// spread is a Gaussian of variance 4 x radius / 3), but computed as three
// running-sum box blurs per direction: the same look at a small part of the
// cost of the repeated passes.
juce::Image softenedAlpha (const juce::Image& glyph, int radius)
{
    const int w = glyph.getWidth(), h = glyph.getHeight();
    juce::Image mask (juce::Image::SingleChannel, juce::jmax (1, w), juce::jmax (1, h), true);
    if (w < 1 || h < 1)
        return mask;

    // The blur works on floats, so the three passes do not add up rounding errors as they would in
    // 8-bit pixels. Rows lie one after another, w values each.
    std::vector<float> plane ((size_t) w * (size_t) h);
    {
        const juce::Image::BitmapData src (glyph, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
        {
            const auto* row = src.getLinePointer (y);
            for (int x = 0; x < w; ++x)
            {
                const auto* p = row + x * src.pixelStride;
                // An ARGB image gives its alpha and a single-channel image its only byte. A format
                // without alpha counts as fully opaque.
                const auto alpha = src.pixelFormat == juce::Image::ARGB ? reinterpret_cast<const juce::PixelARGB*> (p)->getAlpha()
                                 : src.pixelFormat == juce::Image::SingleChannel ? *p : (juce::uint8) 255;
                plane[(size_t) (y * w + x)] = (float) alpha;
            }
        }
    }

    // Box widths whose three passes add up to the wanted variance.
    const double variance = 4.0 * juce::jmax (radius, 0) / 3.0;
    // A box of odd width n has variance (n x n - 1) / 12. The passes use the two neighbouring odd
    // widths around the ideal one, and lowerPasses says how many take the smaller. For radius 6
    // the variance is 8, the widths are 5 and 7 and two passes take the 5: 2 + 2 + 4 = 8. The
    // widths must stay odd so that each box has a centre and the glow does not shift sideways.
    int lower = (int) std::floor (std::sqrt (4.0 * variance + 1.0));
    if (lower % 2 == 0)
        --lower;
    lower = juce::jmax (lower, 1);
    const int upper = lower + 2;
    const int lowerPasses = juce::jlimit (0, 3, juce::roundToInt ((12.0 * variance - 3.0 * lower * lower - 12.0 * lower - 9.0)
                                                                    / (-4.0 * lower - 4.0)));

    // Long enough for a row or a column, as boxPass serves both directions.
    std::vector<float> line ((size_t) juce::jmax (w, h));
    // One running-sum box pass of width `width` along n values spaced `step` apart
    // (outside the image counts as empty, as for the drop shadow).
    auto boxPass = [&line] (float* data, int n, int step, int width)
    {
        const int r = width / 2;
        // The input is copied first because the results overwrite data in place, while the running
        // sum still needs the old values behind the current position.
        for (int i = 0; i < n; ++i)
            line[(size_t) i] = data[i * step];
        // The sum starts with the first r values. Each step then adds the one entering at i + r
        // and drops the one leaving at i - r - 1, so the cost per value does not grow with the
        // width.
        double sum = 0.0;
        for (int i = 0; i < juce::jmin (r, n); ++i)
            sum += line[(size_t) i];
        // The divisor stays the full width at the borders too, which lets the blur fade out
        // towards the edge instead of brightening there.
        const float scale = 1.0f / (float) width;
        for (int i = 0; i < n; ++i)
        {
            if (i + r < n)
                sum += line[(size_t) (i + r)];
            if (i - r - 1 >= 0)
                sum -= line[(size_t) (i - r - 1)];
            data[i * step] = (float) sum * scale;
        }
    };
    if (radius > 0)
        for (int pass = 0; pass < 3; ++pass)
        {
            const int width = pass < lowerPasses ? lower : upper;
            // A box of width 1 changes nothing. This happens for radius 1, whose widths are 1, 3
            // and 3.
            if (width <= 1)
                continue;
            for (int y = 0; y < h; ++y)
                boxPass (plane.data() + (size_t) y * (size_t) w, w, 1, width);
            // A column starts at x and its values lie w apart, hence the step of w.
            for (int x = 0; x < w; ++x)
                boxPass (plane.data() + x, h, w, width);
        }

    const juce::Image::BitmapData dst (mask, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        auto* row = dst.getLinePointer (y);
        for (int x = 0; x < w; ++x)
            row[x * dst.pixelStride] = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (plane[(size_t) (y * w + x)]));
    }
    return mask;
}

// `mask` filled with `colour` into a fresh image (the drop shadow's look).
juce::Image glowFromMask (const juce::Image& mask, juce::Colour colour)
{
    // The mask serves as a stencil: its alpha decides how much of the colour lands in each pixel.
    // The result is an ARGB image, which drawLive() can in turn use as a stencil for the letter's
    // own colour.
    auto image = clearedGlowImage (mask.getWidth(), mask.getHeight());
    juce::Graphics g (image);
    g.setColour (colour);
    g.drawImageAt (mask, 0, 0, true);
    return image;
}

// The soft halo of one letter: its tight and wide shadows and the glyph,
// shrunk to a quarter, blurred there (so the small kernel spreads about
// twenty units) and scaled back up.
juce::Image softHalo (const juce::Image& glyph, const juce::Image& tightMask, const juce::Image& wideMask)
{
    const int w = glyph.getWidth(), h = glyph.getHeight();
    auto work = clearedGlowImage (w, h);
    {
        juce::Graphics g (work);
        g.setColour (juce::Colours::white);
        g.drawImageAt (tightMask, 0, 0, true);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.drawImageAt (wideMask, 0, 0, true);
        g.drawImageAt (glyph, 0, 0);   // at the half alpha of the colour still set
    }

    // The division drops any remainder: a height of 138 becomes 34, which covers 136 units once
    // scaled back up. The strip left over lies in the margin around the letter.
    auto small = clearedGlowImage (juce::jmax (w / 4, 1), h / 4);
    {
        juce::Graphics g (small);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (work, juce::AffineTransform::scale (0.25f));
    }

    // A separate target of the same size and format as the source, which the kernel needs. Five
    // samples at quarter scale cover 20 units at full size.
    auto blurred = clearedGlowImage (small.getWidth(), small.getHeight());
    juce::ImageConvolutionKernel kernel (5);
    kernel.createGaussianBlur (1.8f);
    kernel.applyToImage (blurred, small, small.getBounds());

    auto halo = clearedGlowImage (w, h);
    {
        juce::Graphics g (halo);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (blurred, juce::AffineTransform::scale (4.0f));
    }
    return halo;
}
}

juce::Image TitleBar::glowMask (const juce::Image& glyph, int radius)
{
    return softenedAlpha (glyph, radius);
}

juce::Font TitleBar::font()
{
    return interRaw (46.0f, true);
}

int TitleBar::measuredWidth()
{
    // draw() repeats this calculation with the font it already holds, so the two must change
    // together.
    return (int) std::ceil (font().getStringWidthFloat (text()));
}

std::vector<juce::Colour> TitleBar::colourList (const EngineSwitches& switches)
{
    // Engine numbering is DELAY 0, DIFFUSION 1, TEXTURE 2, HARMONIC 3, MOOD 4;
    // the word runs DELAY, TEXTURE, DIFFUSION, HARMONIC, MOOD.
    struct Entry { int engine; const juce::Colour* colour; };
    // The first number indexes switches.bypassed, and the position in this array sets the order
    // along the word. With engines 0 and 3 bypassed the list is TEXTURE, DIFFUSION, MOOD.
    const Entry order[] = { { 0, &Zida::engDelay }, { 2, &Zida::engTexture }, { 1, &Zida::engDiffusion },
                            { 3, &Zida::engHarmonic }, { 4, &Zida::engMood } };
    std::vector<juce::Colour> list;
    for (const auto& entry : order)
        if (! switches.bypassed[(size_t) entry.engine])
            list.push_back (*entry.colour);
    // The list is never empty, and the fallback has two entries so that the title still gets a
    // slight gradient.
    if (list.empty())
        list = { juce::Colour (0xfff6f4ff), juce::Colour (0xffffffff) };
    return list;
}

juce::Colour TitleBar::colourAt (const std::vector<juce::Colour>& list, float x, int cw, int w)
{
    if (list.empty())
        return juce::Colours::white;
    if (list.size() == 1)
        return list.front();
    // The letter's centre as a fraction of the title's width. With w = 300 the title starts at
    // 300, so a 30 wide letter at x = 300 gives t = 15 / 300 = 0.05. With five colours pos is 0.2,
    // a fifth of the way from the first colour to the second. A width of zero takes the middle
    // instead of dividing by it.
    const float t = w <= 0 ? 0.5f : (x + (float) cw / 2.0f - ((float) kCentreX - (float) w / 2.0f)) / (float) w;
    const auto n = (int) list.size();
    // The limit of 0.999 keeps pos below n - 1, so i always has a successor to blend with, even
    // for a letter that runs past the measured width.
    const float pos = (float) (n - 1) * juce::jlimit (0.0f, 0.999f, t);
    const int i = (int) pos;
    const int j = juce::jmin (i + 1, n - 1);
    return list[(size_t) i].interpolatedWith (list[(size_t) j], pos - (float) i);
}

int TitleBar::innerRadiusFor (float strength) noexcept
{
    // Cutting to a whole number means that a slowly changing strength passes through few radii,
    // and the glow images are rebuilt only at those steps. A strength of 0.72 gives 4 here and 15
    // for the outer radius.
    return (int) juce::jlimit (3.0f, 7.0f, 6.0f * strength);
}

int TitleBar::outerRadiusFor (float strength) noexcept
{
    return (int) juce::jlimit (12.0f, 26.0f, 22.0f * strength);
}

void TitleBar::rebuildGlow (const juce::Font& titleFont, int r1, int r2)
{
    // The cache key is stored along with the images; drawLive() compares these values to decide
    // whether it must call this again.
    titleGlowInnerRadius = r1;
    titleGlowOuterRadius = r2;
    titleGlowTextHeight = kLetterHeight;
    titleGlowImages.clear();
    ++glowBuildCount;

    const juce::String title (text());
    for (int k = 0; k < title.length(); ++k)
    {
        const auto ch = title[k];
        if (ch == ' ')
        {
            // Three empty images keep the index simple: character k has its tight glow at 3k, its
            // wide glow at 3k + 1 and its halo at 3k + 2. Without them every letter after the
            // space would take the wrong images.
            for (int n = 0; n < 3; ++n)
                titleGlowImages.add (juce::Image());
            continue;
        }
        const int cw = titleCharWidth (titleFont, ch);
        const int w = cw + 2 * kGlowMargin, h = kLetterHeight + 2 * kGlowMargin;

        auto glyph = clearedGlowImage (w, h);
        {
            juce::Graphics g (glyph);
            g.setFont (titleFont);
            g.setColour (juce::Colours::white);
            g.drawText (juce::String::charToString (ch), juce::Rectangle<int> (kGlowMargin, kGlowMargin, cw, kLetterHeight),
                        juce::Justification::centred, false);
        }
        const auto tightMask = softenedAlpha (glyph, r1), wideMask = softenedAlpha (glyph, r2);
        // All the images are white, since drawLive() uses only their alpha and supplies the
        // colour.
        titleGlowImages.add (glowFromMask (tightMask, juce::Colours::white));
        titleGlowImages.add (glowFromMask (wideMask, juce::Colours::white));
        titleGlowImages.add (softHalo (glyph, tightMask, wideMask));
    }
}

void TitleBar::draw (juce::Graphics& g, FrameState& frame, const EngineSwitches& switches)
{
    const auto titleFont = font();
    const int w = (int) std::ceil (titleFont.getStringWidthFloat (text()));
    // Set before any of the returns below, so the hit rectangle is valid whichever way the logo is
    // drawn.
    frame.logoRect = logoRectFor (w);
    const auto colours = colourList (switches);

    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const Look look { colours, frame.powerOnAmount, frame.powerOnGlow, frame.logoHoverGlow, pixelScale };
    if (picture.isValid() && look == pictureLook)
    {
        // Unchanged since the picture was made (a draw at another density in
        // between, such as the blurred home picture's, does not spoil it).
        lastLook = look;
        g.setOpacity (1.0f);
        g.drawImage (picture, pictureArea.toFloat());
        return;
    }
    // Must be worked out before lastLook is overwritten. A changed look is drawn live the first
    // time and becomes a picture only when it comes twice in a row, so an animation does not build
    // a new picture for every frame.
    const bool steady = look == lastLook;
    lastLook = look;
    // Written as a negated comparison so that a NaN scale also ends up here; such a scale gives no
    // usable picture size.
    if (! steady || ! (pixelScale > 0.0f) || ! std::isfinite (pixelScale))
    {
        drawLive (g, frame, colours, w);
        return;
    }

    if (! (picture.isValid() && look == pictureLook))
    {
        // Glow reaches 44 units around each letter box; the scan lines 26 past the text.
        pictureArea = { kCentreX - w / 2 - 60, kLetterTop - kGlowMargin, w + 120, 2 * kGlowMargin + kLetterHeight + 10 };
        // For w = 300 the area is 420 by 148 units starting at (240, -34), and at a density of 2
        // the picture is 840 by 296 pixels.
        picture = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) pictureArea.getWidth() * pixelScale),
                               juce::roundToInt ((float) pictureArea.getHeight() * pixelScale), true);
        juce::Graphics pg (picture);
        // Moves the area's corner to the picture's origin, then scales. The factors come from the
        // rounded picture size and not from pixelScale, so that the area fills the picture
        // exactly.
        pg.addTransform (juce::AffineTransform::translation ((float) -pictureArea.getX(), (float) -pictureArea.getY())
                             .scaled ((float) picture.getWidth() / (float) pictureArea.getWidth(),
                                      (float) picture.getHeight() / (float) pictureArea.getHeight()));
        drawLive (pg, frame, colours, w);
        pictureLook = look;
    }
    g.setOpacity (1.0f);   // an image is drawn at the current colour's alpha
    g.drawImage (picture, pictureArea.toFloat());
}

void TitleBar::drawLive (juce::Graphics& g, const FrameState& frame, const std::vector<juce::Colour>& colours, int w)
{
    const auto titleFont = font();
    const juce::String title (text());
    g.setFont (titleFont);

    const float p = juce::jlimit (0.0f, 1.0f, frame.powerOnAmount);
    // The glow may exceed 1 and then strengthens the halo further, while b1, capped at 1, is what
    // the letter colours use.
    const float b = juce::jmax (frame.powerOnGlow, 0.0f);
    const float b1 = juce::jmin (b, 1.0f);
    const float h = juce::jlimit (0.0f, 1.0f, frame.logoHoverGlow);
    const float startX = (float) kCentreX - (float) w / 2.0f;

    // Walks the letters left to right; spaces advance but are never drawn.
    auto forEachLetter = [&] (auto&& visit)
    {
        float x = startX;
        for (int k = 0; k < title.length(); ++k)
        {
            const auto ch = title[k];
            const int cw = titleCharWidth (titleFont, ch);
            if (ch != ' ')
                visit (k, ch, x, cw);
            x += (float) cw;
        }
    };

    // Fully powered with a glow of 1 this is 1.2 x 0.6 = 0.72, and 1.08 with the pointer over the
    // logo. It is zero while the power amount is zero, and then no glow is drawn or built.
    const float glow = (1.0f + 0.5f * h) * (0.85f + 0.35f * b) * p * 0.6f;
    if (glow > 0.002f)
    {
        const int r1 = innerRadiusFor (glow), r2 = outerRadiusFor (glow);
        if (titleGlowImages.size() != 3 * title.length() || titleGlowInnerRadius != r1
            || titleGlowOuterRadius != r2 || titleGlowTextHeight != kLetterHeight)
            rebuildGlow (titleFont, r1, r2);

        forEachLetter ([&] (int k, juce::juce_wchar, float x, int cw)
        {
            const auto base = colourAt (colours, x, cw, w);
            // x is cut to a whole number just as for the letter itself below, so the glow stays
            // centred on its letter.
            const int ix = (int) x - kGlowMargin, iy = kLetterTop - kGlowMargin;
            auto drawGlow = [&] (const juce::Image& image, juce::Colour colour, float alpha)
            {
                if (! image.isValid())
                    return;
                // Clipped to the image first: an alpha-filled image under a
                // scaled context is masked over the whole clip region otherwise.
                juce::Graphics::ScopedSaveState saved (g);
                g.reduceClipRegion (ix, iy, image.getWidth(), image.getHeight());
                g.setColour (colour.withAlpha (juce::jmin (alpha, 1.0f)));
                g.drawImageAt (image, ix, iy, true);
            };
            // Back to front: the broad, whitened halo first, then the tight glow and the faint
            // wide one. The letters come after all the glows, so no neighbour's glow covers them.
            drawGlow (titleGlowImages[3 * k + 2], base.interpolatedWith (juce::Colours::white, 0.25f), 0.85f * glow);
            drawGlow (titleGlowImages[3 * k], base, glow);
            drawGlow (titleGlowImages[3 * k + 1], base, 0.35f * glow);
        });
    }

    auto drawTitleLetters = [&]
    {
        forEachLetter ([&] (int, juce::juce_wchar ch, float x, int cw)
        {
            const auto base = colourAt (colours, x, cw, w);
            // The two blends multiply: with p and b1 both at 0.5 a letter shows about a quarter of
            // its own colour. Either one at zero leaves the off colour.
            const auto c1 = kTitleOffColour.interpolatedWith (base, p);
            const auto c2 = kTitleOffColour.interpolatedWith (c1, b1);
            g.setColour (c2);
            g.drawText (juce::String::charToString (ch), juce::Rectangle<int> ((int) x, kLetterTop, cw, kLetterHeight),
                        juce::Justification::centred, false);
        });
    };
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setFont (titleFont);
        drawTitleLetters();
        drawTitleLetters();   // a second pass over the first thickens the strokes' edges
    }

    // The lines start 26 units left of the text and end 26 right of it. They come last so that
    // they darken letters and glow alike, and they fade in with the power.
    if (p > 0.02f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.09f * p));
        for (int y = 4; y <= 64; y += 3)
            g.fillRect (424 - w / 2, y, w + 52, 1);
    }
}
}
