#include <gtest/gtest.h>

#include "ui/draw/DirectBlit.h"
#include "ui/draw/TightFill.h"
#include "ui/draw/DirectFill.h"
#include "ui/draw/NearestBlit.h"
#include "ui/draw/ScaledBlit.h"

#include <cstring>
#include <vector>

namespace
{
// Premultiplied pixels of every kind: clear, opaque, faint, and any alpha,
// in runs so that whole groups of four are clear or opaque too.
juce::Image randomImage (int w, int h, int seed)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Random rng (seed);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int kind = ((x / 5) + (y / 3) + seed) % 4;
            const int a = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? rng.nextInt (8) : rng.nextInt (256);
            auto channel = [&] { return (juce::uint8) (a == 0 ? 0 : rng.nextInt (a + 1)); };
            const auto r = channel(), gr = channel(), b = channel();
            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            p->setARGB ((juce::uint8) a, r, gr, b);
        }
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}

// A clip of many small pieces and a band across, as a window repaints.
juce::RectangleList<int> manyPieces (int seed)
{
    juce::RectangleList<int> pieces;
    juce::Random random (seed);
    for (int i = 0; i < 40; ++i)
        pieces.add ({ random.nextInt (64), random.nextInt (70), 1 + random.nextInt (12), 1 + random.nextInt (8) });
    pieces.add ({ 0, 30, 64, 7 });
    return pieces;
}

// Draws over a copy of `under` once through the renderer (`byRenderer`) and
// once directly (`direct`, which must say it drew), each after `setUp`, and
// compares the two.
template <typename SetUp, typename ByRenderer, typename Direct>
void expectAsTheRenderer (const juce::Image& under, SetUp setUp, ByRenderer byRenderer, Direct direct)
{
    juce::Image expected = under.createCopy(), actual = under.createCopy();
    {
        juce::Graphics g (expected);
        setUp (g);
        byRenderer (g);
    }
    {
        juce::Graphics g (actual);
        setUp (g);
        ASSERT_TRUE (direct (g));
    }
    EXPECT_TRUE (samePixels (expected, actual));
}

// Fills `area` through the renderer and through `fillDirect`, as above.
template <typename SetUp, typename FillDirect>
void expectFillAsTheRenderer (const juce::Image& under, SetUp setUp, juce::Rectangle<float> area, FillDirect fillDirect)
{
    expectAsTheRenderer (
        under, setUp, [&] (juce::Graphics& g) { g.fillRect (area); }, [&] (juce::Graphics& g) { return fillDirect (g, area); });
}
}

// The direct blend gives the renderer's own bits wherever it draws: over
// every kind of pixel, through no clip, one rectangle (one a pixel wide), a
// list of several (apart, or side by side so that the renderer's runs join),
// many small pieces, an ellipse or a rounded rectangle, at the pixel scales and offsets a page
// draws its layers with, for whole images and parts, reaching past the
// target's edges, at full opacity and fainter (near full the renderer blends
// as if full). An opaque RGB image is laid at full opacity through
// rectangles. At a fractional or scaled placement it declines (and for an RGB
// image fainter or through a path), and drawImageExact leaves the image to the
// renderer.
TEST (DirectBlit, LaysThePixelsTheRendererDraws)
{
    enum class Clip { none, one, thin, list, listAndEllipse, sideBySide, roundedRect, many };
    struct Case
    {
        float scale;
        juce::Point<float> at;            // device pixels
        juce::Rectangle<int> part;        // of the 53 x 31 image
        float opacity = 1.0f;
        Clip clip = Clip::list;
        float imageScale = 1.0f;          // the part drawn scaled by this much
        bool exact = true;                // laid directly (else left to the renderer)
        bool rgb = false;                 // the image opaque, in RGB pixels
    };
    const juce::Rectangle<int> whole { 0, 0, 53, 31 };
    const Case cases[] = {
        { 1.0f, { 3.0f, 4.0f }, { 0, 0, 37, 29 } },
        { 1.0f, { -5.0f, 60.0f }, { 0, 0, 37, 29 } },
        { 1.5f, { 11.0f + 1.0f / 1024.0f, 7.0f + 1.0f / 1024.0f }, { 3, 2, 30, 20 } },
        { 0.6f, { 20.0f + 1.0f / 1024.0f, 9.0f + 1.0f / 1024.0f }, { 16, 0, 21, 16 } },
        { 2.0f, { 1.0f, 1.0f }, { 1, 1, 7, 27 } },
        { 1.0f, { 3.0f, 4.0f }, { 0, 0, 37, 29 }, 0.5f },
        { 1.5f, { 2.0f, 3.0f }, { 2, 5, 33, 21 }, 0.03f },
        { 1.0f, { 3.0f, 4.0f }, { 0, 0, 37, 29 }, 0.99f },
        { 1.0f, { 3.0f, 4.0f }, { 0, 0, 37, 29 }, 0.995f },
        { 1.0f, { 3.0f, 4.0f }, { 0, 0, 37, 29 }, 0.001f },
        { 1.0f, { 3.0f, 4.0f }, { 0, 0, 37, 29 }, 1.0f, Clip::listAndEllipse },
        { 1.5f, { 11.0f + 1.0f / 1024.0f, 7.0f + 1.0f / 1024.0f }, { 3, 2, 30, 20 }, 0.4f, Clip::listAndEllipse },
        { 1.0f, { 7.0f, 5.0f }, whole, 1.0f, Clip::none },
        { 1.0f, { -9.0f, 50.0f }, whole, 1.0f, Clip::one },
        { 1.0f, { -9.0f, 50.0f }, whole, 0.4f, Clip::one },
        { 1.0f, { 3.0f, 4.0f }, whole, 1.0f, Clip::sideBySide },
        { 1.0f, { 7.0f, 5.0f }, whole, 0.5731f, Clip::none },
        { 1.0f, { 12.0f, 9.0f }, whole, 0.999f, Clip::one },
        { 1.5f, { 2.0f, 3.0f }, { 2, 5, 33, 21 }, 0.7f, Clip::one },
        { 1.0f, { 3.0f, 4.0f }, whole, 0.6f, Clip::thin },
        { 1.0f, { 3.0f, 4.0f }, whole, 0.3f, Clip::sideBySide },
        { 1.0f, { 3.0f, 4.0f }, whole, 1.0f, Clip::roundedRect },
        { 1.0f, { -2.0f, 9.0f }, whole, 0.6f, Clip::roundedRect },
        { 1.0f, { 3.4f, 4.0f }, whole, 1.0f, Clip::one, 1.0f, false },
        { 1.0f, { 2.0f, 1.0f }, whole, 0.7f, Clip::one, 1.5f, false },
        { 1.0f, { 3.0f, 4.0f }, whole, 1.0f, Clip::many },
        { 1.5f, { 11.0f + 1.0f / 1024.0f, 7.0f + 1.0f / 1024.0f }, { 3, 2, 30, 20 }, 1.0f, Clip::many },
        { 1.0f, { 20.0f, 45.0f }, whole, 1.0f, Clip::many },
        { 1.0f, { 3.0f, 4.0f }, whole, 0.45f, Clip::many },
        { 1.0f, { 3.0f, 7.0f }, whole, 1.0f, Clip::many, 1.0f, true, true },
        { 1.5f, { 2.0f, 3.0f }, { 2, 5, 33, 21 }, 1.0f, Clip::list, 1.0f, true, true },
        { 1.0f, { -5.0f, 60.0f }, { 0, 0, 37, 29 }, 1.0f, Clip::none, 1.0f, true, true },
        { 1.0f, { 3.0f, 4.0f }, whole, 0.5f, Clip::list, 1.0f, false, true },
        { 1.0f, { 3.0f, 4.0f }, whole, 1.0f, Clip::listAndEllipse, 1.0f, false, true },
    };
    const auto under = randomImage (64, 70, 3);
    const auto over = randomImage (53, 31, 8);
    const auto overRgb = over.convertedToFormat (juce::Image::RGB);
    juce::RectangleList<int> list ({ 0, 0, 30, 40 });
    list.add ({ 36, 10, 20, 50 });
    list.add ({ 2, 50, 13, 3 });
    juce::RectangleList<int> sideBySide ({ 0, 0, 20, 40 });
    sideBySide.addWithoutMerging ({ 20, 10, 15, 40 });
    sideBySide.addWithoutMerging ({ 40, 0, 20, 30 });
    juce::Path ellipse, roundedRect;
    ellipse.addEllipse (4.3f, 2.1f, 40.0f, 33.7f);
    roundedRect.addRoundedRectangle (4.0f, 4.0f, 40.0f, 30.0f, 6.0f);
    const auto many = manyPieces (11);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " at " + c.at.toString() + ", opacity " + juce::String (c.opacity) + ", clip "
                      + juce::String ((int) c.clip) + (c.rgb ? ", RGB" : ""));
        const auto& image = c.rgb ? overRgb : over;
        const auto at = juce::AffineTransform::scale (c.imageScale)
                            .translated (c.at.x + (float) c.part.getX(), c.at.y + (float) c.part.getY())
                            .scaled (1.0f / c.scale);
        auto prepare = [&] (juce::Graphics& g)
        {
            switch (c.clip)
            {
                case Clip::none: break;
                case Clip::one: g.reduceClipRegion (2, 3, 50, 60); break;
                case Clip::thin: g.reduceClipRegion (10, 0, 1, 70); break;
                case Clip::list: g.reduceClipRegion (list); break;
                case Clip::listAndEllipse: g.reduceClipRegion (list); g.reduceClipRegion (ellipse); break;
                case Clip::sideBySide: g.reduceClipRegion (sideBySide); break;
                case Clip::roundedRect: g.reduceClipRegion (roundedRect); break;
                case Clip::many: g.reduceClipRegion (many); break;
            }
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setOpacity (c.opacity);
        };
        juce::Image expected = under.createCopy(), actual = under.createCopy(), direct = under.createCopy();
        {
            juce::Graphics g (expected);
            prepare (g);
            g.drawImageTransformed (image.getClippedImage (c.part), at);
        }
        {
            juce::Graphics g (actual);
            prepare (g);
            lm::drawImageExact (g, image, c.part, at);
        }
        EXPECT_TRUE (samePixels (expected, actual));
        {
            juce::Graphics g (direct);
            prepare (g);
            lm::DirectBlit blit (g);
            ASSERT_TRUE (blit.available());
            EXPECT_EQ (blit.lay (image, c.part, at), c.exact);
        }
        EXPECT_TRUE (samePixels (c.exact ? expected : under, direct));
        if (c.rgb || c.imageScale != 1.0f)
            continue;

        // The part's rows made on demand (through a scratch row, as a mix is
        // made) and laid: the same pixels, and no row asked where it declines.
        juce::Image rows = under.createCopy();
        {
            juce::Graphics g (rows);
            prepare (g);
            const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
            std::vector<juce::uint32> scratch;
            int asked = 0;
            auto rowOf = [&] (int y, int x, int count)
            {
                ++asked;
                EXPECT_TRUE (y >= 0 && y < c.part.getHeight() && x >= 0 && count > 0 && x + count <= c.part.getWidth());
                scratch.assign ((size_t) count, 0xdeadbeefu);
                std::memcpy (scratch.data(), source.getPixelPointer (c.part.getX() + x, c.part.getY() + y), (size_t) count * 4);
                return scratch.data();
            };
            EXPECT_EQ (lm::DirectBlit (g).layRows ({ c.part.getWidth(), c.part.getHeight() }, at, rowOf), c.exact);
            EXPECT_TRUE (c.exact || asked == 0);
        }
        EXPECT_TRUE (samePixels (c.exact ? expected : under, rows));
    }
}

// An opaque part is copied, with the pixels a blend of it gives.
TEST (DirectBlit, CopiesAnOpaquePartAsItsBlendWouldLay)
{
    const auto under = randomImage (40, 40, 5);
    juce::Image over (juce::Image::ARGB, 20, 20, true);
    juce::Graphics (over).fillAll (juce::Colour (0xff336699));
    juce::Image expected = under.createCopy(), actual = under.createCopy();
    const auto at = juce::AffineTransform::translation (7.0f, 9.0f);
    juce::Graphics (expected).drawImageTransformed (over, at);
    {
        juce::Graphics g (actual);
        lm::DirectBlit direct (g);
        ASSERT_TRUE (direct.lay (over, over.getBounds(), at, true));
    }
    EXPECT_TRUE (samePixels (expected, actual));
}

// Where the renderer would resample, the direct blend declines and draws
// nothing; an empty clip draws nothing either.
TEST (DirectBlit, DeclinesWhatItCannotLayExactly)
{
    const auto under = randomImage (40, 40, 1);
    const auto over = randomImage (10, 10, 2);
    juce::Image canvas = under.createCopy();
    {
        juce::Graphics g (canvas);
        lm::DirectBlit direct (g);
        EXPECT_FALSE (direct.lay (over, over.getBounds(), juce::AffineTransform::translation (3.5f, 2.0f)));
        EXPECT_FALSE (direct.lay (over, over.getBounds(), juce::AffineTransform::translation (0.4f, 0.0f)));
        EXPECT_FALSE (direct.lay (over, over.getBounds(), juce::AffineTransform::scale (1.25f)));
        EXPECT_FALSE (direct.lay (over, over.getBounds(), juce::AffineTransform::scale (1.3f)));
        EXPECT_FALSE (direct.lay (over.convertedToFormat (juce::Image::SingleChannel), over.getBounds(), {}));
    }
    {
        juce::Graphics g (canvas);
        g.reduceClipRegion (juce::Rectangle<int> (100, 100, 5, 5));
        lm::DirectBlit direct (g);
        EXPECT_TRUE (direct.lay (over, over.getBounds(), {}));
    }
    EXPECT_TRUE (samePixels (canvas, under));
}

// A linear gradient filling a rectangle gives the renderer's bits: straight
// down the rows (one colour a row, with the rectangle's partly covered edges)
// and slanted or across, through clips of rectangles (a few, or many small
// pieces) and of a path, at the scales and fractional edges a page or the
// sky's haze fills its bands at, fainter too.
TEST (DirectBlit, FillsAGradientRectangleAsTheRendererDoes)
{
    struct Case
    {
        float scale;
        juce::Rectangle<float> area;
        juce::Point<float> from, to;      // the gradient's ends
        float opacity = 1.0f;
        bool roundClip = false;
        bool manyPieces = false;
    };
    const Case cases[] = {
        { 1.0f, { 0.0f, 10.0f, 64.0f, 30.0f }, { 0.0f, 10.0f }, { 0.0f, 40.0f } },
        { 1.5f, { 1.3f, 7.6f, 37.2f, 19.9f }, { 0.0f, 7.6f }, { 0.0f, 27.5f } },
        { 0.6f, { 0.0f, -20.0f, 120.0f, 100.0f }, { 0.0f, 30.0f }, { 0.0f, -20.0f } },
        { 1.0f, { 2.5f, 3.25f, 50.0f, 40.0f }, { 0.0f, 3.0f }, { 0.0f, 43.0f }, 0.4f },
        { 1.0f, { 0.0f, 0.0f, 64.0f, 70.0f }, { 10.0f, 0.0f }, { 50.0f, 60.0f } },   // slanted
        { 1.5f, { 0.0f, 5.0f, 60.0f, 30.0f }, { 0.0f, 5.0f }, { 0.0f, 35.0f }, 1.0f, true },
        { 1.0f, { 0.0f, 0.0f, 64.0f, 70.0f }, { 0.0f, 0.0f }, { 64.0f, 0.0f } },   // across
        { 1.0f, { 0.0f, 26.23f, 64.0f, 16.0f }, { 0.0f, 26.23f }, { 0.0f, 42.23f }, 1.0f, false, true },
        { 1.5f, { 0.0f, 27.71f, 43.0f, 16.0f }, { 0.0f, 27.71f }, { 0.0f, 43.71f }, 1.0f, false, true },
        { 1.5f, { 1.25f, 20.5f, 40.4f, 17.3f }, { 0.0f, 20.5f }, { 0.0f, 37.8f }, 0.6f, false, true },
        { 0.6f, { 0.0f, 30.0f, 107.0f, 60.0f }, { 0.0f, 30.0f }, { 0.0f, 90.0f }, 1.0f, false, true },
    };
    const auto under = randomImage (64, 70, 4);
    juce::RectangleList<int> clip ({ 0, 0, 30, 45 });
    clip.add ({ 36, 5, 20, 60 });
    juce::Path round;
    round.addEllipse (3.1f, 1.7f, 50.0f, 44.3f);
    const auto many = manyPieces (9);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " at scale " + juce::String (c.scale));
        juce::ColourGradient gradient (juce::Colour (0x00ffffff), c.from, juce::Colour (0x0affc878), c.to, false);
        gradient.addColour (0.3, juce::Colour (0x05ff8c3a));
        gradient.addColour (0.6, juce::Colour (0xc0203040));
        auto setUp = [&] (juce::Graphics& g)
        {
            g.reduceClipRegion (c.manyPieces ? many : clip);
            if (c.roundClip)
                g.reduceClipRegion (round);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setGradientFill (gradient);
            g.setOpacity (c.opacity);
        };
        expectFillAsTheRenderer (under, setUp, c.area,
                                 [] (juce::Graphics& g, juce::Rectangle<float> a) { return lm::DirectBlit (g).fillGradientRect (a); });
    }

    // A radial gradient or a colour is left to the renderer.
    juce::Image canvas = under.createCopy();
    juce::Graphics g (canvas);
    g.setGradientFill ({ juce::Colours::white, 10.0f, 10.0f, juce::Colours::black, 30.0f, 10.0f, true });
    EXPECT_FALSE (lm::DirectBlit (g).fillGradientRect ({ 0.0f, 0.0f, 40.0f, 40.0f }));
    g.setColour (juce::Colours::red);
    EXPECT_FALSE (lm::DirectBlit (g).fillGradientRect ({ 0.0f, 0.0f, 40.0f, 40.0f }));
    EXPECT_TRUE (samePixels (canvas, under));
}

// A colour filling a rectangle gives the renderer's bits: whole-pixel and
// fractional edges (a single row, a single column, a sliver inside one pixel),
// faint and opaque colours, through clips of rectangles and of a path.
TEST (DirectBlit, FillsAColourRectangleAsTheRendererDoes)
{
    struct Case
    {
        float scale;
        juce::Rectangle<float> area;
        juce::Colour colour;
        bool roundClip = false;
    };
    const Case cases[] = {
        { 1.0f, { 2.0f, 3.0f, 50.0f, 40.0f }, juce::Colour (0x06ff8c3a) },
        { 1.5f, { 1.3f, 7.6f, 37.2f, 19.9f }, juce::Colour (0x0fffc878) },
        { 0.6f, { 10.7f, -5.0f, 61.1f, 90.3f }, juce::Colour (0x80204060) },
        { 1.0f, { 0.4f, 10.25f, 63.0f, 0.6f }, juce::Colour (0x90ffffff) },   // within one row
        { 1.0f, { 5.5f, 10.5f, 0.5f, 30.0f }, juce::Colour (0x90ffffff) },    // within one column
        { 1.0f, { 5.5f, 10.5f, 20.0f, 1.2f }, juce::Colour (0xc0ffeedd) },    // one whole row between two partial ones
        { 1.0f, { 5.0f, 10.0f, 1.0f, 30.0f }, juce::Colour (0x40102030) },    // one pixel wide
        { 1.5f, { 3.3f, 4.4f, 40.0f, 30.0f }, juce::Colour (0xff336699) },    // opaque
        { 1.0f, { 2.2f, 3.7f, 50.0f, 40.0f }, juce::Colour (0x70ffffff), true },
    };
    const auto under = randomImage (64, 70, 6);
    juce::RectangleList<int> clip ({ 0, 0, 30, 45 });
    clip.add ({ 36, 5, 20, 60 });
    clip.add ({ 0, 45, 12, 12 });
    juce::Path round;
    round.addEllipse (3.1f, 1.7f, 50.0f, 44.3f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.area.toString() + " at scale " + juce::String (c.scale));
        auto setUp = [&] (juce::Graphics& g)
        {
            g.reduceClipRegion (clip);
            if (c.roundClip)
                g.reduceClipRegion (round);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setColour (c.colour);
        };
        expectFillAsTheRenderer (under, setUp, c.area,
                                 [] (juce::Graphics& g, juce::Rectangle<float> a) { return lm::DirectBlit (g).fillColourRect (a); });
    }
}

// A colour blended over a run of pixels (eight, four and one at a time) lays
// what PixelARGB::blend lays on each, for every length of run up to five
// groups of eight, at every offset, faint, half and opaque, over pixels of
// every kind (clear ones among them); and so does it with an extra alpha of
// its own for each pixel (0, which leaves it, to 256, the plain blend),
// touching nothing past the run.
TEST (DirectBlit, BlendsAColourRowAsPixelBlendDoes)
{
    juce::Random random (11);
    std::vector<juce::uint32> under (64);
    for (auto& p : under)
    {
        const int a = random.nextInt (4) == 0 ? 0 : random.nextInt (256);
        juce::PixelARGB px;
        px.setARGB ((juce::uint8) a, (juce::uint8) random.nextInt (a + 1), (juce::uint8) random.nextInt (a + 1), (juce::uint8) random.nextInt (a + 1));
        p = px.getNativeARGB();
    }
    for (const auto colour : { juce::Colour (0x06ff8c3a), juce::Colour (0x80204060), juce::Colour (0xfe102030), juce::Colour (0xff336699) })
        for (int offset = 0; offset < 3; ++offset)
            for (int count = 0; count <= 41; ++count)
            {
                auto actual = under, expected = under;
                const auto c = colour.getPixelARGB();
                lm::directblit::blendColourRow (actual.data() + offset, c, count);
                for (int x = 0; x < count; ++x)
                    reinterpret_cast<juce::PixelARGB*> (expected.data() + offset + x)->blend (c);
                EXPECT_EQ (actual, expected) << colour.toString() << ", offset " << offset << ", count " << count;

                std::vector<juce::uint32> extra ((size_t) count);
                for (auto& e : extra)
                {
                    const int pick = random.nextInt (6);
                    e = 0x10001u * (juce::uint32) (pick == 0 ? 0 : pick == 1 ? 256 : pick == 2 ? 255 : 1 + random.nextInt (255));
                }
                actual = under;
                expected = under;
                lm::directblit::blendColourRowWeighted (actual.data() + offset, c, extra.data(), count);
                for (int x = 0; x < count; ++x)
                    reinterpret_cast<juce::PixelARGB*> (expected.data() + offset + x)->blend (c, extra[(size_t) x] & 0xffffu);
                EXPECT_EQ (actual, expected) << colour.toString() << " weighted, offset " << offset << ", count " << count;
            }
}

// A path filled through the row-tight table with a plain colour blends its
// runs directly: the renderer's fillPath pixels over every kind of pixel,
// through one rectangle, many pieces or a shaped clip, faint and opaque, and
// a gradient (left to the renderer) alike.
TEST (DirectBlit, TightColourFillsPaintAsFillPath)
{
    const auto under = randomImage (64, 70, 9);
    juce::Path round;
    round.addRoundedRectangle (4.3f, 2.6f, 52.0f, 61.0f, 11.0f);
    juce::Path wave;
    wave.startNewSubPath (-3.0f, 30.0f);
    for (int i = 1; i <= 40; ++i)
        wave.lineTo (-3.0f + 1.8f * (float) i, 30.0f + 22.0f * std::sin (0.7f * (float) i) * std::cos (0.13f * (float) i));
    juce::Path ring;
    ring.addRoundedRectangle (-2.5f, -2.5f, 69.0f, 75.0f, 9.0f);
    for (int clipKind = 0; clipKind < 3; ++clipKind)
        for (float scale : { 1.0f, 1.5f, 0.6f })
            for (auto colour : { juce::Colour (0x38ff8c3a), juce::Colour (0xebffffff), juce::Colour (0xff0b0f14), juce::Colour() })
                for (int shape = 0; shape < 3; ++shape)
                {
                    SCOPED_TRACE (juce::String (clipKind) + " " + juce::String (scale) + " " + colour.toDisplayString (true) + " "
                                  + juce::String (shape));
                    const bool gradient = colour.isTransparent();
                    auto paint = [&] (bool tight)
                    {
                        auto image = under.createCopy();
                        juce::Graphics g (image);
                        if (clipKind == 1)
                            g.reduceClipRegion (manyPieces (3));
                        else if (clipKind == 2)
                            g.reduceClipRegion (round);
                        else
                            g.reduceClipRegion (juce::Rectangle<int> (3, 5, 50, 58));
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.3f, 0.6f));
                        if (gradient)
                            g.setGradientFill ({ juce::Colour (0xc0ff8020), 0.0f, 0.0f, juce::Colour (0x10204080), 40.0f, 60.0f, false });
                        else
                            g.setColour (colour);
                        juce::Path filled;
                        if (shape == 0)
                            filled.addRoundedRectangle (6.2f, 8.1f, 41.0f, 37.5f, 6.0f);
                        else if (shape == 1)
                            juce::PathStrokeType (4.0f, juce::PathStrokeType::curved).createStrokedPath (filled, wave);
                        else
                            juce::PathStrokeType (13.0f).createStrokedPath (filled, ring);
                        tight ? lm::fillPathTight (g, filled) : g.fillPath (filled);
                        return image;
                    };
                    EXPECT_TRUE (samePixels (paint (true), paint (false)));
                }
}

// A colour filling a path gives the renderer's bits: a wide wavy shape (the
// sky's ridge) and an ellipse, through no clip, one rectangle, rectangles
// side by side, many small pieces and a path, at the pixel scales a window
// paints at, faint and opaque; a gradient fill is declined.
TEST (DirectFill, FillsAColourPathAsTheRendererDoes)
{
    enum class Clip { none, one, sideBySide, many, round };
    struct Case
    {
        float scale;
        Clip clip;
        juce::Colour colour;
        bool wave = true;
    };
    const Case cases[] = {
        { 1.0f, Clip::none, juce::Colour (0x061a4488) },
        { 1.0f, Clip::many, juce::Colour (0x061a4488) },
        { 1.5f, Clip::many, juce::Colour (0x061a4488) },
        { 0.6f, Clip::many, juce::Colour (0x80204060) },
        { 1.25f, Clip::sideBySide, juce::Colour (0xc0ffeedd) },
        { 1.0f, Clip::one, juce::Colour (0xff336699) },
        { 1.5f, Clip::round, juce::Colour (0x70ffffff) },
        { 1.5f, Clip::many, juce::Colour (0x90ffffff), false },
        { 1.0f, Clip::round, juce::Colour (0x40102030), false },
    };
    juce::Path wave;
    wave.startNewSubPath (0.0f, 70.0f);
    for (int x = 0; x <= 64; x += 3)
        wave.lineTo ((float) x, 40.0f + 9.0f * std::sin (0.2f * (float) x) + 4.0f * std::sin (0.07f * (float) x + 1.0f));
    wave.lineTo (64.0f, 70.0f);
    wave.closeSubPath();
    juce::Path ellipse, round;
    ellipse.addEllipse (6.3f, 4.1f, 40.5f, 31.2f);
    round.addEllipse (3.1f, 1.7f, 50.0f, 44.3f);
    juce::RectangleList<int> sideBySide ({ 0, 30, 20, 40 });
    sideBySide.addWithoutMerging ({ 20, 35, 15, 30 });
    sideBySide.addWithoutMerging ({ 40, 0, 24, 60 });
    const auto many = manyPieces (17);
    const auto under = randomImage (64, 70, 7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.clip) + " at scale " + juce::String (c.scale) + (c.wave ? ", wave" : ", ellipse"));
        const auto& shape = c.wave ? wave : ellipse;
        auto setUp = [&] (juce::Graphics& g)
        {
            switch (c.clip)
            {
                case Clip::none: break;
                case Clip::one: g.reduceClipRegion (3, 20, 50, 45); break;
                case Clip::sideBySide: g.reduceClipRegion (sideBySide); break;
                case Clip::many: g.reduceClipRegion (many); break;
                case Clip::round: g.reduceClipRegion (round); break;
            }
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setColour (c.colour);
        };
        expectAsTheRenderer (
            under, setUp, [&] (juce::Graphics& g) { g.fillPath (shape); },
            [&] (juce::Graphics& g) { return lm::DirectFill (g).fillColourPath (shape); });
    }

    juce::Image canvas = under.createCopy();
    {
        juce::Graphics g (canvas);
        g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 60.0f, 0.0f, false));
        EXPECT_FALSE (lm::DirectFill (g).fillColourPath (wave));
    }
    EXPECT_TRUE (samePixels (canvas, under));
}

// A radial gradient filling a rectangle, an ellipse or a path gives the
// renderer's bits: centred on the shape or off it, reaching past it or
// ending inside, plain (the context only shifts) or through a scale or a
// shear, faint or at the Graphics' opacity, through no clip, rectangles,
// many small pieces and a path. A linear gradient or a colour is declined,
// and a rectangle under a turned context too.
TEST (DirectFill, FillsARadialGradientAsTheRendererDoes)
{
    enum class Clip { none, list, many, round };
    enum class Shape { rect, ellipse };
    struct Case
    {
        juce::AffineTransform context;
        Shape shape;
        Clip clip;
        juce::Point<float> centre;
        float radius;
        float opacity = 1.0f;
    };
    const auto shear = juce::AffineTransform (0.8f, 0.25f, 6.0f, -0.2f, 0.9f, 14.0f);
    const Case cases[] = {
        { {}, Shape::rect, Clip::none, { 30.0f, 30.0f }, 22.0f },
        { {}, Shape::rect, Clip::many, { 31.3f, 28.6f }, 40.0f },
        { juce::AffineTransform::translation (2.5f, -1.25f), Shape::rect, Clip::list, { 12.0f, 50.0f }, 15.0f, 0.7f },
        { juce::AffineTransform::scale (1.5f), Shape::rect, Clip::none, { 20.0f, 20.0f }, 18.0f },
        { juce::AffineTransform::scale (1.5f), Shape::rect, Clip::many, { 20.3f, 19.1f }, 30.0f },
        { juce::AffineTransform::scale (0.6f), Shape::rect, Clip::round, { 50.0f, 60.0f }, 45.0f, 0.5f },
        { {}, Shape::ellipse, Clip::none, { 30.0f, 30.0f }, 22.0f },
        { juce::AffineTransform::scale (1.5f), Shape::ellipse, Clip::many, { 20.0f, 25.0f }, 16.0f },
        { shear, Shape::ellipse, Clip::none, { 25.0f, 20.0f }, 20.0f },
        { shear, Shape::ellipse, Clip::list, { 25.0f, 20.0f }, 28.0f, 0.8f },
        { shear.scaled (1.5f), Shape::ellipse, Clip::round, { 20.0f, 18.0f }, 12.0f },
    };
    const juce::Colour inner (0x8fffeecc), outer (0x00336699);
    const auto under = randomImage (64, 70, 12);
    juce::RectangleList<int> list ({ 0, 0, 30, 45 });
    list.add ({ 36, 5, 20, 60 });
    const auto many = manyPieces (23);
    juce::Path round;
    round.addEllipse (3.1f, 1.7f, 55.0f, 60.3f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.shape) + ", clip " + juce::String ((int) c.clip) + ", centre " + c.centre.toString());
        const juce::Rectangle<float> area (c.centre.x - c.radius, c.centre.y - 0.6f * c.radius, 2.0f * c.radius, 1.2f * c.radius);
        auto setUp = [&] (juce::Graphics& g)
        {
            switch (c.clip)
            {
                case Clip::none: break;
                case Clip::list: g.reduceClipRegion (list); break;
                case Clip::many: g.reduceClipRegion (many); break;
                case Clip::round: g.reduceClipRegion (round); break;
            }
            g.addTransform (c.context);
            juce::ColourGradient gradient (inner, c.centre.x, c.centre.y, outer, c.centre.x + c.radius, c.centre.y, true);
            gradient.addColour (0.4, juce::Colour (0x40ff8040));
            g.setGradientFill (gradient);
            g.setOpacity (c.opacity);
        };
        if (c.shape == Shape::rect)
        {
            expectFillAsTheRenderer (under, setUp, area,
                                     [] (juce::Graphics& g, juce::Rectangle<float> a) { return lm::DirectFill (g).fillRadialRect (a); });
        }
        else
        {
            juce::Path ellipse;
            ellipse.addEllipse (area);
            expectAsTheRenderer (
                under, setUp, [&] (juce::Graphics& g) { g.fillEllipse (area); },
                [&] (juce::Graphics& g) { return lm::DirectFill (g).fillRadialPath (ellipse); });
        }
    }

    juce::Image canvas = under.createCopy();
    {
        juce::Graphics g (canvas);
        juce::Path ellipse;
        ellipse.addEllipse (4.0f, 4.0f, 30.0f, 20.0f);
        g.setGradientFill (juce::ColourGradient (inner, 0.0f, 0.0f, outer, 60.0f, 0.0f, false));
        EXPECT_FALSE (lm::DirectFill (g).fillRadialRect ({ 2.0f, 2.0f, 40.0f, 30.0f }));
        EXPECT_FALSE (lm::DirectFill (g).fillRadialPath (ellipse));
        g.setColour (inner);
        EXPECT_FALSE (lm::DirectFill (g).fillRadialPath (ellipse));
        g.setGradientFill (juce::ColourGradient (inner, 20.0f, 20.0f, outer, 40.0f, 20.0f, true));
        g.addTransform (juce::AffineTransform::rotation (0.3f));
        EXPECT_FALSE (lm::DirectFill (g).fillRadialRect ({ 2.0f, 2.0f, 40.0f, 30.0f }));
    }
    EXPECT_TRUE (samePixels (canvas, under));
}

// A linear gradient filling a path (a closed curve under a spectrum-like
// top, and a ring with an even-odd hole) gives the renderer's bits: straight
// down the rows or slanted, several stops, plain, shifted, scaled or
// sheared, faint or at the Graphics' opacity, through no clip, rectangles,
// many small pieces and a path. A radial gradient or a colour is declined.
TEST (DirectFill, FillsALinearGradientPathAsTheRendererDoes)
{
    enum class Clip { none, list, many, round };
    struct Case
    {
        juce::AffineTransform context;
        Clip clip;
        juce::Point<float> from, to;
        bool ring = false;
        float opacity = 1.0f;
    };
    const auto shear = juce::AffineTransform (0.8f, 0.25f, 6.0f, -0.2f, 0.9f, 14.0f);
    const Case cases[] = {
        { {}, Clip::none, { 0.0f, 8.0f }, { 0.0f, 60.0f } },
        { {}, Clip::many, { 0.0f, 8.0f }, { 0.0f, 60.0f }, true },
        { juce::AffineTransform::translation (2.5f, -1.25f), Clip::list, { 3.0f, 10.0f }, { 3.0f, 50.0f }, false, 0.7f },
        { juce::AffineTransform::scale (1.5f), Clip::none, { 0.0f, 5.0f }, { 0.0f, 40.0f } },
        { juce::AffineTransform::scale (0.6f), Clip::round, { 0.0f, 0.0f }, { 0.0f, 90.0f }, true, 0.5f },
        { {}, Clip::list, { 5.0f, 5.0f }, { 50.0f, 40.0f } },
        { shear, Clip::none, { 0.0f, 8.0f }, { 0.0f, 60.0f } },
        { shear.scaled (1.5f), Clip::many, { 10.0f, 0.0f }, { 40.0f, 30.0f }, true },
    };
    const juce::Colour top (0xe6ffb070), bottom (0x08803010);
    const auto under = randomImage (64, 70, 13);
    juce::RectangleList<int> list ({ 0, 0, 30, 45 });
    list.add ({ 36, 5, 20, 60 });
    const auto many = manyPieces (29);
    juce::Path round;
    round.addEllipse (3.1f, 1.7f, 55.0f, 60.3f);
    juce::Path spectrum;
    spectrum.startNewSubPath (2.0f, 62.0f);
    for (int i = 0; i <= 30; ++i)
        spectrum.lineTo (2.0f + 1.9f * (float) i, 30.0f - 18.0f * std::sin (0.37f * (float) i) * std::cos (0.11f * (float) i));
    spectrum.lineTo (59.0f, 62.0f);
    spectrum.closeSubPath();
    juce::Path ring;
    ring.addEllipse (6.0f, 8.0f, 48.0f, 52.0f);
    ring.addEllipse (18.3f, 21.6f, 22.0f, 20.0f);
    ring.setUsingNonZeroWinding (false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("clip " + juce::String ((int) c.clip) + ", ring " + juce::String ((int) c.ring) + ", from " + c.from.toString());
        const auto& path = c.ring ? ring : spectrum;
        auto setUp = [&] (juce::Graphics& g)
        {
            switch (c.clip)
            {
                case Clip::none: break;
                case Clip::list: g.reduceClipRegion (list); break;
                case Clip::many: g.reduceClipRegion (many); break;
                case Clip::round: g.reduceClipRegion (round); break;
            }
            g.addTransform (c.context);
            juce::ColourGradient gradient (top, c.from.x, c.from.y, bottom, c.to.x, c.to.y, false);
            gradient.addColour (0.32, juce::Colour (0x99ff9050));
            g.setGradientFill (gradient);
            g.setOpacity (c.opacity);
        };
        expectAsTheRenderer (
            under, setUp, [&] (juce::Graphics& g) { g.fillPath (path); },
            [&] (juce::Graphics& g) { return lm::DirectFill (g).fillLinearPath (path); });
    }

    juce::Image canvas = under.createCopy();
    {
        juce::Graphics g (canvas);
        g.setGradientFill (juce::ColourGradient (top, 20.0f, 20.0f, bottom, 40.0f, 20.0f, true));
        EXPECT_FALSE (lm::DirectFill (g).fillLinearPath (spectrum));
        g.setColour (top);
        EXPECT_FALSE (lm::DirectFill (g).fillLinearPath (spectrum));
    }
    EXPECT_TRUE (samePixels (canvas, under));
}

// An image turned, sheared or scaled and drawn at the low resampling quality
// (as a card lays its face picture) gives the renderer's bits: through no
// clip, rectangles, many small pieces and a rounded quadrilateral (the face's
// outline), reaching past the image's edges and the target's, at full
// opacity and fainter, spans longer than one working chunk included. A
// placement the renderer would lay as a shifted copy, another quality or a
// format it does not handle is declined, drawing nothing.
TEST (NearestBlit, DrawsTheRendererResampledPixels)
{
    enum class Clip { none, list, many, quad };
    struct Case
    {
        juce::AffineTransform placement;
        Clip clip = Clip::none;
        float opacity = 1.0f;
        float scale = 1.0f;   // the context's own scale
    };
    // The card face's mapping: a parallelogram leaning back, image pixels
    // spread over it with a little padding outside the face.
    const auto face = juce::AffineTransform::translation (-3.0f, -3.0f)
                          .scaled (1.0f / 40.0f)
                          .followedBy (juce::AffineTransform (36.7f, -9.1f, 14.3f, 8.6f, 38.2f, 11.9f));
    const Case cases[] = {
        { face },
        { face, Clip::list },
        { face, Clip::many },
        { face, Clip::quad },
        { face, Clip::quad, 0.6f },
        { face, Clip::many, 0.999f },
        { face, Clip::none, 1.0f, 1.5f },
        { face, Clip::quad, 0.35f, 1.5f },
        { juce::AffineTransform::rotation (0.3f, 20.0f, 20.0f).translated (4.0f, -6.0f), Clip::list },
        { juce::AffineTransform::rotation (-2.2f, 30.0f, 10.0f), Clip::none, 0.8f },
        { juce::AffineTransform::shear (0.4f, -0.2f).translated (-7.0f, 10.0f), Clip::many },
        { juce::AffineTransform::scale (2.7f, 1.9f).translated (-20.0f, -3.0f), Clip::none },
        { juce::AffineTransform::scale (0.55f).translated (33.0f, 40.5f), Clip::quad },
        { juce::AffineTransform::scale (7.0f, 0.8f).translated (-60.0f, 2.0f), Clip::list, 0.5f },
        { juce::AffineTransform::scale (-1.0f, 1.0f).translated (50.0f, 3.0f), Clip::none },
    };
    const auto under = randomImage (64, 70, 4);
    const auto over = randomImage (46, 46, 9);
    juce::RectangleList<int> list ({ 0, 0, 30, 40 });
    list.add ({ 36, 10, 20, 50 });
    list.add ({ 2, 50, 13, 3 });
    const auto many = manyPieces (5);
    juce::Path quad;
    quad.startNewSubPath (12.0f, 14.0f);
    quad.lineTo (50.0f, 5.0f);
    quad.quadraticTo (53.0f, 4.0f, 53.5f, 8.0f);
    quad.lineTo (58.0f, 52.0f);
    quad.lineTo (19.0f, 60.0f);
    quad.closeSubPath();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.clip) + ", opacity " + juce::String (c.opacity) + ", scale " + juce::String (c.scale));
        auto prepare = [&] (juce::Graphics& g)
        {
            switch (c.clip)
            {
                case Clip::none: break;
                case Clip::list: g.reduceClipRegion (list); break;
                case Clip::many: g.reduceClipRegion (many); break;
                case Clip::quad: g.reduceClipRegion (quad); break;
            }
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setOpacity (c.opacity);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        };
        expectAsTheRenderer (
            under, prepare, [&] (juce::Graphics& g) { g.drawImageTransformed (over, c.placement); },
            [&] (juce::Graphics& g) { return lm::drawImageNearest (g, over, c.placement); });
    }

    // A long span, many times the working chunk, across a wide target.
    {
        juce::Image wideUnder (juce::Image::ARGB, 1400, 6, true), expected, actual;
        juce::Graphics (wideUnder).fillAll (juce::Colour (0x80203040));
        expected = wideUnder.createCopy();
        actual = wideUnder.createCopy();
        const auto stretch = juce::AffineTransform::scale (30.3f, 0.13f).rotated (0.001f).translated (-3.0f, 0.5f);
        {
            juce::Graphics g (expected);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (over, stretch);
        }
        {
            juce::Graphics g (actual);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            ASSERT_TRUE (lm::drawImageNearest (g, over, stretch));
        }
        EXPECT_TRUE (samePixels (expected, actual));
    }

    juce::Image canvas = under.createCopy();
    {
        juce::Graphics g (canvas);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        EXPECT_FALSE (lm::drawImageNearest (g, over, juce::AffineTransform::translation (3.3f, 2.0f)));
        EXPECT_FALSE (lm::drawImageNearest (g, over.convertedToFormat (juce::Image::RGB), face));
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        EXPECT_FALSE (lm::drawImageNearest (g, over, face));
    }
    EXPECT_TRUE (samePixels (canvas, under));
}

// The scaled draw gives the renderer's own bits wherever it draws: shrunk,
// grown and flipped, by fractions of a pixel, reaching past the target's
// edges (the image's own edge and corner samples), through no clip, a list
// of rectangles, an ellipse or many small pieces, under a transform of the
// Graphics, at full opacity, fainter and near full, and at each resampling
// quality. Where the image would be copied unscaled, or turned, it declines.
TEST (ScaledBlit, DrawsThePixelsTheRendererResamples)
{
    enum class Clip { none, list, ellipse, many };
    struct Case
    {
        juce::AffineTransform placement;
        float opacity = 1.0f;
        Clip clip = Clip::none;
        juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
        float contextScale = 1.0f;
        bool drawn = true;
    };
    using T = juce::AffineTransform;
    const auto low = juce::Graphics::lowResamplingQuality, high = juce::Graphics::highResamplingQuality;
    const Case cases[] = {
        { T::scale (0.37f, 0.52f).translated (3.3f, 4.7f) },
        { T::scale (0.81f, 0.9f).translated (-7.25f, 20.6f), 0.6f, Clip::list },
        { T::scale (2.3f, 1.7f).translated (-20.4f, -6.1f), 1.0f, Clip::ellipse },
        { T::scale (-0.8f, 1.1f).translated (50.2f, 2.9f), 1.0f, Clip::many },
        { T::scale (-1.9f, 0.6f).translated (70.0f, 33.3f), 0.03f },
        { T::scale (5.3f).translated (-100.0f, -40.0f), 0.056f, Clip::ellipse, low },
        { T::scale (0.7f, 1.3f).translated (4.5f, 1.5f), 0.995f, Clip::list, low },
        { T::scale (1.3f, 0.75f).translated (2.1f, 8.8f), 1.0f, Clip::many, high },
        { T::translation (3.3f, 4.6f), 0.7f, Clip::list },
        { T::scale (1.001f).translated (5.5f, 6.0f) },
        { T::scale (0.6f).translated (3.1f, 2.2f), 1.0f, Clip::ellipse, juce::Graphics::mediumResamplingQuality, 1.5f },
        { T::scale (1.0f).translated (-0.4f, 61.7f), 0.4f, Clip::none },
        { T::translation (3.0f, 4.0f), 1.0f, Clip::none, juce::Graphics::mediumResamplingQuality, 1.0f, false },
        { T::translation (3.4f, 4.0f), 1.0f, Clip::none, low, 1.0f, false },
        { T::rotation (0.2f).translated (10.0f, 5.0f), 1.0f, Clip::none, juce::Graphics::mediumResamplingQuality, 1.0f, false },
    };
    const auto under = randomImage (64, 70, 4);
    const auto over = randomImage (53, 31, 9);
    juce::RectangleList<int> list ({ 0, 0, 30, 40 });
    list.add ({ 36, 10, 20, 50 });
    juce::Path ellipse;
    ellipse.addEllipse (4.3f, 2.1f, 50.0f, 43.7f);
    const auto many = manyPieces (12);
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("case " + juce::String (index++));
        auto prepare = [&] (juce::Graphics& g)
        {
            switch (c.clip)
            {
                case Clip::none: break;
                case Clip::list: g.reduceClipRegion (list); break;
                case Clip::ellipse: g.reduceClipRegion (ellipse); break;
                case Clip::many: g.reduceClipRegion (many); break;
            }
            g.addTransform (juce::AffineTransform::scale (c.contextScale));
            g.setOpacity (c.opacity);
            g.setImageResamplingQuality (c.quality);
        };
        juce::Image expected = under.createCopy(), actual = under.createCopy();
        {
            juce::Graphics g (expected);
            prepare (g);
            g.drawImageTransformed (over, c.placement);
        }
        {
            juce::Graphics g (actual);
            prepare (g);
            EXPECT_EQ (lm::drawImageScaled (g, over, c.placement), c.drawn);
        }
        EXPECT_TRUE (samePixels (c.drawn ? expected : under, actual));
    }
}
