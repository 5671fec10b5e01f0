// The pictures the home screen keeps between frames: each card's still face
// and the title's glow. They are built once, reused from frame to
// frame, rebuilt when what they show changes, and look like the live drawing.
#include <gtest/gtest.h>

#include "HomeSceneRig.h"
#include "ui/draw/OneToOneBlit.h"
#include "ui/editor/home/FlatCardPicture.h"
#include "support/RenderHarness.h"
#include "ui/look/Fonts.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using lmtest::HomeSceneRig;

struct Difference
{
    int largest = 0;        // largest difference of one channel, 0..255
    double mean = 0.0;      // mean over all channels of all pixels
    double over16 = 0.0;    // share of pixels with a channel more than 16 apart
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    if (a.getBounds() != b.getBounds())
        return { 255, 255.0, 1.0 };
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    int over = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Premultiplied, so the colour of a nearly clear pixel counts for little.
            const auto p = da.getPixelColour (x, y).getPixelARGB(), q = db.getPixelColour (x, y).getPixelARGB();
            const int diffs[] = { std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                  std::abs ((int) p.getBlue() - (int) q.getBlue()), std::abs ((int) p.getAlpha() - (int) q.getAlpha()) };
            int worst = 0;
            for (int v : diffs)
            {
                sum += v;
                worst = std::max (worst, v);
            }
            d.largest = std::max (d.largest, worst);
            over += worst > 16 ? 1 : 0;
        }
    const double pixels = (double) a.getWidth() * a.getHeight();
    d.mean = sum / (4.0 * pixels);
    d.over16 = over / pixels;
    return d;
}

void settle (HomeSceneRig& rig, double phase)
{
    rig.frame.animPhase = phase;
    rig.frame.powerOnAmount = 1.0f;
    rig.frame.powerOnGlow = 1.0f;
}

//==============================================================================
TEST (CardFaceCache, BuiltOnceAndReusedWhileTheCardsMove)
{
    HomeSceneRig rig;
    settle (rig, 12.0);
    rig.paint (1.0f);
    EXPECT_EQ (rig.art.faceImageBuilds, 5);

    // The clock turns the cards and the hover lifts one: the same pictures serve.
    for (int frame = 0; frame < 20; ++frame)
    {
        rig.frame.animPhase += 0.05;
        rig.hoverTicks (2, 1);
        rig.paint (1.0f);
    }
    EXPECT_EQ (rig.art.faceImageBuilds, 5);
    EXPECT_GT (rig.art.faceImageBytes(), 0u);
    EXPECT_LT (rig.art.faceImageBytes(), (size_t) 4 << 20);
}

TEST (CardFaceCache, RebuiltWhenAnInputChanges)
{
    struct Case
    {
        const char* name;
        std::function<void (HomeSceneRig&)> change;
        float scale;
        int faces;   // builds expected from the change
    };
    const Case cases[] = {
        { "one engine bypassed", [] (HomeSceneRig& r) { r.switches.bypassed[2] = true; }, 1.0f, 1 },
        { "solo greys the other four", [] (HomeSceneRig& r) { r.frame.soloEngine = 0; }, 1.0f, 4 },
        { "two cards swap places", [] (HomeSceneRig& r) { std::swap (r.frame.cardOrder[0], r.frame.cardOrder[1]); }, 1.0f, 0 },
        { "plug-in dimming", [] (HomeSceneRig& r) { r.frame.powerOnAmount = 0.5f; }, 1.0f, 5 },
        { "a new scale", [] (HomeSceneRig&) {}, 1.5f, 5 },
        { "nothing", [] (HomeSceneRig&) {}, 1.0f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HomeSceneRig rig;
        settle (rig, 3.0);
        rig.paint (1.0f);
        const int faces = rig.art.faceImageBuilds;
        c.change (rig);
        rig.paint (c.scale);
        EXPECT_EQ (rig.art.faceImageBuilds - faces, c.faces);
        rig.paint (c.scale);   // and kept from then on
        EXPECT_EQ (rig.art.faceImageBuilds - faces, c.faces);
    }
}

TEST (CardFaceCache, DraggedGhostsAndTheBlurredPictureKeepTheCache)
{
    HomeSceneRig rig;
    settle (rig, 5.0);
    rig.paint (1.0f);
    const int faces = rig.art.faceImageBuilds;

    // The blurred home picture is drawn live at its own small size and
    // leaves the cards' pictures for the screen alone.
    lm::buildHomeScreenCache (rig.scene);
    rig.paint (1.0f);
    EXPECT_EQ (rig.art.faceImageBuilds, faces);

    // A drag fades the other cards: one build each for the ghosts, then none.
    rig.frame.dragSlot = 1;
    rig.frame.dragActive = true;
    rig.frame.dragPos = { 300.0f, 380.0f };
    rig.paint (1.0f);
    EXPECT_EQ (rig.art.faceImageBuilds, faces + 4);
    rig.frame.dragPos = { 320.0f, 390.0f };
    rig.paint (1.0f);
    EXPECT_EQ (rig.art.faceImageBuilds, faces + 4);
}

TEST (CardFaceCache, FlipDrawsItsCardFromOnePicturePerFaceAndKeepsTheRest)
{
    HomeSceneRig rig;
    settle (rig, 7.0);
    rig.paint (1.0f);
    const int faces = rig.art.faceImageBuilds;
    lm::buildHomeScreenCache (rig.scene);
    auto flyOnce = [&rig] (bool opening)
    {
        const int before = lm::flatCardPictureBuilds();
        for (int frame = 0; frame <= 24; ++frame)
        {
            const float t = (float) frame / 24.0f;
            rig.startFlip (1, opening ? t : 1.0f - t, opening);
            rig.frame.animPhase += 0.05;
            rig.paint (1.0f);
        }
        return lm::flatCardPictureBuilds() - before;
    };
    // Tilted, the card is drawn live; once flat, its front and then its back
    // are each pictured once and mapped onto the growing card.
    EXPECT_EQ (flyOnce (true), 2);
    // The cards left on the home screen keep their face pictures.
    EXPECT_EQ (rig.art.faceImageBuilds, faces);

    // A flip that has stopped flying lets its pictures go, and the card
    // under the open page is drawn live: the way back pictures the card as
    // it is then.
    rig.frame.flipOpening = false;
    rig.frame.flipClosing = false;
    rig.frame.pageOpen = true;
    const int landed = lm::flatCardPictureBuilds();
    rig.paint (1.0f);
    EXPECT_EQ (lm::flatCardPictureBuilds(), landed);
    rig.frame.pageOpen = false;
    EXPECT_EQ (flyOnce (false), 2);
}

TEST (CardFaceCache, FlipDrawsItsFacePicturesAheadInBandsAsItWouldWhole)
{
    // The clock holds still, so the card drawn ahead is the card as it is
    // later: each face drawn a band a frame ahead must match it drawn whole
    // on the frame that first shows it.
    auto fly = [] (bool whole)
    {
        HomeSceneRig rig;
        settle (rig, 7.0);
        lm::buildHomeScreenCache (rig.scene);
        std::vector<juce::Image> flat;
        int builtBeforeTurn = 0;
        for (int frame = 0; frame <= 24; ++frame)
        {
            const float t = (float) frame / 24.0f;
            rig.startFlip (1, t, true);
            const auto curves = lm::flipCurves (t, false);
            const bool turned = lm::flipGeometry (curves, rig.frame.flipFromRect, rig.frame.flipToRect, true).backFace;
            if (whole && ! turned)
                lm::releaseFlatCardPictures (rig.art);
            const int before = lm::flatCardPictureBuilds();
            auto image = rig.paint (1.0f);
            if (! turned)
                builtBeforeTurn += lm::flatCardPictureBuilds() - before;
            if (curves.tilt <= 0.0f)
                flat.push_back (image);
        }
        return std::pair { flat, builtBeforeTurn };
    };
    const auto [banded, bandedBuilds] = fly (false);
    const auto [whole, wholeBuilds] = fly (true);
    // Drawn ahead, both faces are started before the card turns.
    EXPECT_EQ (bandedBuilds, 2);
    EXPECT_GT (wholeBuilds, bandedBuilds);
    ASSERT_EQ (banded.size(), whole.size());
    ASSERT_GT (banded.size(), 10u);
    for (size_t i = 0; i < banded.size(); ++i)
    {
        SCOPED_TRACE ("flat frame " + std::to_string (i));
        EXPECT_EQ (compare (banded[i], whole[i]).largest, 0);
    }
}

TEST (CardFaceCache, FlipReadiedWhenArmedDrawsIntoItsBlankPicturesAsIntoNewOnes)
{
    // Readied as the flip is armed, the home picture under the flip and the
    // card's two face pictures are blank images its frames draw into: the
    // frames match those of a flip that makes its pictures as it goes, at the
    // density readied for or (made anew then) at another one.
    struct Flight
    {
        std::vector<juce::Image> frames;
        bool snapshotTakenUp = false;
    };
    auto fly = [] (float lastScale, float flipScale, bool readied)
    {
        HomeSceneRig rig;
        settle (rig, 7.0);
        rig.paint (lastScale);
        lm::buildHomeScreenCache (rig.scene);
        rig.startFlip (1, 0.0f, true);
        juce::Image blank;   // held, so that a new picture cannot take its place in memory
        if (readied)
        {
            rig.paintCache.readyFlipSnapshot (900, 750);
            lm::readyFlatCardPictures (rig.art, rig.frame, rig.paintCache.paintDensity);
            blank = rig.paintCache.flipSnapshot.front;
            EXPECT_EQ (rig.paintCache.flipSnapshot.front.getWidth(), juce::roundToInt (900.0f * lastScale));
        }
        Flight flight;
        for (int frame = 0; frame <= 24; ++frame)
        {
            rig.startFlip (1, (float) frame / 24.0f, true);
            flight.frames.push_back (rig.paint (flipScale));
            if (frame == 0)
                flight.snapshotTakenUp = blank.isValid() && rig.paintCache.flipSnapshot.front.getPixelData() == blank.getPixelData();
        }
        lm::releaseFlatCardPictures (rig.art);
        return flight;
    };
    for (const auto& [lastScale, flipScale] : { std::pair { 1.0f, 1.0f }, { 1.5f, 1.5f }, { 1.0f, 1.5f } })
    {
        SCOPED_TRACE (juce::String (lastScale) + " then " + juce::String (flipScale));
        const auto readied = fly (lastScale, flipScale, true);
        const auto plain = fly (lastScale, flipScale, false);
        EXPECT_EQ (readied.snapshotTakenUp, lastScale == flipScale);
        ASSERT_EQ (readied.frames.size(), plain.frames.size());
        for (size_t i = 0; i < plain.frames.size(); ++i)
            EXPECT_EQ (compare (readied.frames[i], plain.frames[i]).largest, 0) << "frame " << i;
    }
}

TEST (CardFaceCache, CachedCardsMatchTheLiveOnes)
{
    for (const float scale : { 0.6f, 1.0f, 1.5f })
        for (const int hover : { -1, 3 })
        {
            SCOPED_TRACE (juce::String (scale) + " hover " + juce::String (hover));
            auto paintWith = [&] (bool cached)
            {
                HomeSceneRig rig;
                settle (rig, 9.0);
                rig.switches.bypassed[3] = true;
                rig.hoverTicks (hover, 30);
                rig.art.cacheFaces = cached;
                return rig.paint (scale);
            };
            const auto live = paintWith (false), cached = paintWith (true);
            const auto d = compare (live, cached);
            RecordProperty ("difference", (juce::String (d.mean, 3) + " mean, " + juce::String (d.over16 * 100.0, 3)
                                           + " % over 16, largest " + juce::String (d.largest)).toStdString());
            // Resampling softens edges and text by a little; nothing moves.
            EXPECT_LT (d.mean, 0.4);
            EXPECT_LT (d.over16, 0.004);
            EXPECT_LE (d.largest, 96);
        }
}

//==============================================================================
TEST (TitleGlow, SoftMaskMatchesTheDropShadowItReplaces)
{
    // A letter in the title's font, in a box with the glow's margin.
    const int margin = lm::TitleBar::kGlowMargin;
    juce::Image glyph (juce::Image::ARGB, 40 + 2 * margin, lm::TitleBar::kLetterHeight + 2 * margin, true);
    {
        juce::Graphics g (glyph);
        g.setFont (lm::TitleBar::font());
        g.setColour (juce::Colours::white);
        g.drawText ("K", juce::Rectangle<int> (margin, margin, 40, lm::TitleBar::kLetterHeight), juce::Justification::centred, false);
    }
    for (const int radius : { 3, 6, 12, 22, 26 })
    {
        SCOPED_TRACE (radius);
        juce::Image shadow (juce::Image::ARGB, glyph.getWidth(), glyph.getHeight(), true);
        {
            juce::Graphics g (shadow);
            juce::DropShadow (juce::Colours::white, radius, {}).drawForImage (g, glyph);
        }
        juce::Image fast (juce::Image::ARGB, glyph.getWidth(), glyph.getHeight(), true);
        {
            juce::Graphics g (fast);
            g.setColour (juce::Colours::white);
            g.drawImageAt (lm::TitleBar::glowMask (glyph, radius), 0, 0, true);
        }
        const auto d = compare (shadow, fast);
        EXPECT_LE (d.largest, 12) << d.mean;
        EXPECT_LT (d.mean, 0.5);
    }
}

TEST (TitleGlow, BuiltOnceForTheSameRadii)
{
    HomeSceneRig rig;
    settle (rig, 1.0);
    juce::Image image (juce::Image::ARGB, 900, 90, true);
    for (int i = 0; i < 3; ++i)
    {
        juce::Graphics g (image);
        rig.title.draw (g, rig.frame, rig.switches);
    }
    EXPECT_EQ (rig.title.glowBuilds(), 1);
    rig.frame.logoHoverGlow = 1.0f;   // a stronger glow: wider radii
    juce::Graphics g (image);
    rig.title.draw (g, rig.frame, rig.switches);
    EXPECT_EQ (rig.title.glowBuilds(), 2);
}
}

namespace
{
// A layer with colour and alpha that change from pixel to pixel, so any row
// blended twice, left out or shifted shows.
juce::Image patternedLayer (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Random random (7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((x * 7 + y) & 255), (juce::uint8) (y & 255),
                                                  (juce::uint8) random.nextInt (256), (juce::uint8) (40 + random.nextInt (200))));
    return image;
}
}

TEST (HomeLayerImages, BandsUnderAClipOfManyPiecesMatchOneDrawnImage)
{
    // The window's clip on the home screen: many small pieces (stars, card
    // boxes) and a wide band, in the canvas's pixels.
    juce::RectangleList<int> pieces;
    juce::Random random (3);
    for (int i = 0; i < 150; ++i)
        pieces.add ({ random.nextInt (1300), random.nextInt (1100), 2 + random.nextInt (60), 2 + random.nextInt (40) });
    pieces.add ({ 0, 500, 1350, 90 });

    struct Case { float scale; juce::Rectangle<int> area; };
    for (const auto& c : { Case { 1.0f, { 0, 0, 900, 750 } }, Case { 1.5f, { 0, 0, 900, 750 } }, Case { 0.6f, { 0, 0, 900, 750 } },
                           Case { 1.0f, { 0, 360, 900, 280 } }, Case { 1.5f, { 0, 360, 900, 280 } } })
    {
        const auto layer = patternedLayer (juce::roundToInt ((float) c.area.getWidth() * c.scale),
                                           juce::roundToInt ((float) c.area.getHeight() * c.scale));
        auto paint = [&] (bool bands)
        {
            juce::Image canvas (juce::Image::ARGB, (int) std::ceil (900 * c.scale), (int) std::ceil (750 * c.scale), true);
            juce::Graphics g (canvas);
            g.fillAll (juce::Colours::darkslateblue);
            g.reduceClipRegion (pieces);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            g.setColour (juce::Colours::red.withAlpha (0.3f));   // the layer is drawn opaque whatever the colour
            if (bands)
                lm::fillWithImage (g, layer, c.area);
            else
            {
                g.setOpacity (1.0f);
                g.drawImage (layer, c.area.toFloat());
            }
            return canvas;
        };
        const auto d = compare (paint (false), paint (true));
        EXPECT_EQ (d.largest, 0) << "scale " << c.scale << " area " << c.area.toString();
    }
}

TEST (HomeLayerImages, OpacityLayerMatchesTheFrameworksLayer)
{
    juce::RectangleList<int> pieces;
    juce::Random random (5);
    for (int i = 0; i < 80; ++i)
        pieces.add ({ random.nextInt (500), random.nextInt (400), 1 + random.nextInt (60), 1 + random.nextInt (40) });
    pieces.add ({ 0, 150, 600, 50 });

    // Paths, gradients, text and a nested clip: what a card draws into its layer.
    auto drawInto = [] (juce::Graphics& g)
    {
        juce::Path p;
        p.addStar ({ 150.0f, 120.0f }, 7, 30.0f, 95.0f, 0.3f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange.withAlpha (0.8f), 60, 40, juce::Colours::cyan.withAlpha (0.3f), 240, 220, true));
        g.fillPath (p);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.strokePath (p, juce::PathStrokeType (2.5f));
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (juce::Rectangle<int> (80, 60, 150, 90));
        g.setFont (juce::Font (22.0f, juce::Font::bold));
        g.drawText ("LAYER", juce::Rectangle<float> (70.5f, 80.25f, 160, 40), juce::Justification::centred, true);
    };
    for (const float scale : { 1.0f, 1.5f })
        for (const float opacity : { 0.75f, 0.9f, 0.997f, 1.0f })
        {
            auto paint = [&] (bool own)
            {
                juce::Image canvas (juce::Image::ARGB, (int) std::ceil (400 * scale), (int) std::ceil (300 * scale), true);
                for (int y = 0; y < canvas.getHeight(); ++y)
                    for (int x = 0; x < canvas.getWidth(); ++x)
                        canvas.setPixelAt (x, y, juce::Colour ((juce::uint8) (x & 255), (juce::uint8) (y & 255), (juce::uint8) ((x ^ y) & 255),
                                                               (juce::uint8) (100 + ((x + 3 * y) % 156))));
                juce::Graphics g (canvas);
                g.reduceClipRegion (pieces);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.reduceClipRegion (juce::Rectangle<int> (20, 10, 300, 250));
                if (own)
                {
                    lm::OpacityLayer layer (g, opacity);
                    drawInto (layer.graphics());
                }
                else
                {
                    g.beginTransparencyLayer (opacity);
                    drawInto (g);
                    g.endTransparencyLayer();
                }
                return canvas;
            };
            EXPECT_EQ (compare (paint (false), paint (true)).largest, 0) << "scale " << scale << " opacity " << opacity;
        }
}
