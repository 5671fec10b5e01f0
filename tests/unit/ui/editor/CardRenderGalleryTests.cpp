// Pictures of the engine cards, written into the render folder:
//   cards_row_0.6.png, cards_row_1.0.png, cards_row_1.5.png  (five cards at rest, order 3 2 4 0 1)
//   cards_states.png   (hovered, bypassed, solo, plug-in off 0 / 0.5, ghost, flat, back face, glitch)
//   cards_mood_large.png, cards_mood_large_bypassed.png  (the 620 x 620 MOOD display)
// with a few pixel checks of what the states must look like.
// Run: build/tests/larkmoor_tests --gtest_filter='RenderGallery*'
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/editor/home/EngineCard.h"
#include "ui/look/Palette.h"

#include <iostream>

namespace
{
const juce::Colour kSky { 0xff05040c };

struct CardBench
{
    lm::FrameState frame;
    lm::EngineSwitches switches;
    lm::CardArtState art;
    lm::CardScene scene { frame, switches, art, nullptr };

    CardBench()
    {
        std::uint32_t s = 12345;
        lm::FrameRandom random ([s]() mutable { return s = s * 1664525u + 1013904223u; });
        lm::seedCardArt (art, random);
        for (int i = 0; i < 90; ++i)
            lm::advanceCardArt (art, random);
        frame.cardOrder = { 3, 2, 4, 0, 1 };
        frame.animPhase = 3.0;
    }

    static juce::Rectangle<int> slotRect (int slot) { return { 47 + 155 * slot, 302, 185, 185 }; }

    // The home screen's row of cards: base units (0, 250) .. (900, 540).
    juce::Image row (float scale)
    {
        return lmtest::renderDrawing (900, 290, scale, kSky, [this] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::translation (0.0f, -250.0f));
            for (int slot = 0; slot < 5; ++slot)
                lm::drawEngineSquare (g, scene, frame.cardOrder[(size_t) slot], slotRect (slot), slot, false);
        });
    }

    // One card alone in a 260 x 260 frame, over `background`.
    juce::Image single (int engine, int slot, bool ghost, juce::Colour background = kSky, juce::Rectangle<int> card = { 37, 37, 185, 185 })
    {
        return lmtest::renderDrawing (260, 260, 1.0f, background, [&] (juce::Graphics& g)
        {
            lm::drawEngineSquare (g, scene, engine, card, slot, ghost);
        });
    }
};

void expectWritten (const juce::Image& image, const juce::String& name)
{
    ASSERT_TRUE (image.isValid());
    const auto file = lmtest::writePng (image, name);
    EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    std::cout << "[ render ] " << file.getFullPathName() << std::endl;
}

// Pixels whose colour is clearly not grey (a channel spread above `spread`).
int colourfulPixels (const juce::Image& image, juce::Rectangle<int> area, int spread = 40)
{
    return lmtest::countPixels (image, area, [spread] (juce::Colour c)
    {
        const int hi = juce::jmax (c.getRed(), c.getGreen(), c.getBlue()), lo = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
        return hi - lo > spread;
    });
}

double meanAlpha (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();
    return sum / (image.getWidth() * image.getHeight());
}

double meanBrightness (const juce::Image& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    return sum / (image.getWidth() * image.getHeight());
}
}

TEST (RenderGalleryCards, RowAtRestAtThreeScales)
{
    lmtest::ScopedUiClock clock;
    CardBench bench;
    for (float scale : { 0.6f, 1.0f, 1.5f })
    {
        const auto image = bench.row (scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (900 * scale));
        // Every slot shows a coloured card.
        for (int slot = 0; slot < 5; ++slot)
        {
            const auto r = CardBench::slotRect (slot).translated (0, -250).toFloat() * scale;
            EXPECT_GT (colourfulPixels (image, r.reduced (r.getWidth() * 0.2f).toNearestInt()), 100) << "slot " << slot;
        }
        expectWritten (image, "cards_row_" + juce::String (scale, 1));
    }
}

TEST (RenderGalleryCards, StatesSheet)
{
    lmtest::ScopedUiClock clock;
    std::vector<juce::Image> sheet;
    const juce::Rectangle<int> centreArea { 90, 90, 80, 80 };

    CardBench bench;
    const auto running = bench.single (0, 0, false);
    sheet.push_back (running);

    {   // hovered: hover 1 and the home screen's grown rectangle
        CardBench b;
        b.frame.cardHover[1] = 1.0f;
        const int grow = (int) std::floor (185 * 0.08f);
        sheet.push_back (b.single (1, 1, false, kSky, juce::Rectangle<int> (37, 37, 185, 185).expanded (grow)));
    }
    {   // bypassed: grey even while hovered
        CardBench b;
        b.switches.bypassed[2] = true;
        b.frame.cardHover[2] = 1.0f;
        const auto image = b.single (2, 2, false);
        EXPECT_LT (colourfulPixels (image, centreArea), 10) << "a bypassed card is grey";
        EXPECT_GT (colourfulPixels (bench.single (2, 2, false), centreArea), 1000);
        sheet.push_back (image);
    }
    {   // solo: HARMONIC soloed, the others muted
        CardBench b;
        b.frame.soloEngine = 3;
        const auto soloed = b.single (3, 0, false), other = b.single (1, 1, false);
        EXPECT_GT (colourfulPixels (soloed, centreArea), 1000);
        EXPECT_LT (colourfulPixels (other, centreArea), 10);
        sheet.push_back (soloed);
        sheet.push_back (other);
    }
    for (float power : { 0.5f, 0.0f })
    {   // whole plug-in bypassed, part way and fully
        CardBench b;
        b.frame.powerOnAmount = power;
        sheet.push_back (b.single (4, 4, false));
    }
    {   // ghost: a quarter of the alpha, over nothing
        CardBench b;
        const double normal = meanAlpha (b.single (0, 0, false, juce::Colours::transparentBlack));
        const auto ghost = b.single (0, 0, true, juce::Colours::transparentBlack);
        const double faint = meanAlpha (ghost);
        EXPECT_LT (faint, 0.4 * normal);
        EXPECT_GT (faint, 0.1 * normal);
        sheet.push_back (b.single (0, 0, true));
    }
    {   // flat: nothing outside the card's rounded square
        CardBench b;
        b.frame.cardTilt = 0.0f;
        const auto flat = b.single (1, 3, false, juce::Colours::transparentBlack);
        EXPECT_EQ (lmtest::inkPixels (flat, { 0, 0, 260, 36 }) + lmtest::inkPixels (flat, { 223, 0, 37, 260 })
                   + lmtest::inkPixels (flat, { 0, 223, 260, 37 }) + lmtest::inkPixels (flat, { 0, 0, 36, 260 }), 0);
        CardBench t;
        const auto tilted = t.single (1, 3, false, juce::Colours::transparentBlack);
        const auto quad = lm::projectCardQuad ({ 37, 37, 185, 185 }, 0.0f, t.frame.animPhase, 1.0f);
        const auto side = (quad[1] + quad[2]) * 0.5f + juce::Point<float> (3.0f, 0.0f);
        EXPECT_GT (lmtest::pixel (tilted, (int) side.x, (int) side.y).getFloatAlpha(), 0.3f) << "the tilted slab's side shows";
        sheet.push_back (b.single (1, 3, false));

        // The back face as the flip shows it: the card turned over, seen mirrored.
        b.frame.cardBackFace = true;
        sheet.push_back (lmtest::renderDrawing (260, 260, 1.0f, kSky, [&b] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::scale (-1.0f, 1.0f, 130.0f, 130.0f));
            lm::drawEngineSquare (g, b.scene, 1, { 37, 37, 185, 185 }, 3, false);
        }));
    }
    {   // the title glitch of DELAY (its window opens at phase 45.33) with the rim light passing
        CardBench b;
        b.frame.animPhase = 46.0;
        sheet.push_back (b.single (0, 0, false));
    }
    expectWritten (lmtest::contactSheet (sheet, 4, 8, juce::Colour (0xff101018)), "cards_states");
}

TEST (RenderGalleryCards, LargeMoodDisplay)
{
    lmtest::ScopedUiClock clock;

    struct Source : lm::MoodArtSource
    {
        float peak = 0.6f, bypass = 0.0f;
        float outputPeak() const override { return peak; }
        float rawParameter (const char* id) const override
        {
            const juce::String name (id);
            if (name == "bypassMood") return bypass;
            if (name == "moodWetMode") return 1.0f;
            return 60.0f;
        }
        juce::Point<float> mouseInEditor() const override { return { 600.0f, 200.0f }; }
    } source;

    CardBench b;
    b.scene.mood = &source;
    b.frame.animPhase = 20.0;
    auto paint = [&b] (float scale)
    {
        return lmtest::renderDrawing (620, 620, scale, juce::Colours::black, [&b] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::translation (-140.0f, -65.0f));
            lm::drawMoodTexture (g, b.scene, { 140, 65, 620, 620 }, Zida::engMood);
        });
    };
    juce::Image image;
    for (int i = 0; i < 40; ++i)
        image = paint (1.0f);
    EXPECT_GT (b.art.moodArtFade, 0.95f);
    EXPECT_GT (b.art.moodArtSmooth[0], 0.5f) << "the peak reading follows the output";
    expectWritten (image, "cards_mood_large");

    // The unchanging ground is kept as an image at the pixel scale it is shown at.
    EXPECT_EQ (b.art.moodBackdrop.image.getWidth(), 620);
    const auto sharp = paint (1.5f);
    EXPECT_EQ (b.art.moodBackdrop.image.getWidth(), 930);
    EXPECT_EQ (lmtest::pixel (sharp, 465, 465).getAlpha(), 255);

    // Bypassed: darkens step by step (0.04 of the gap per paint).
    source.bypass = 1.0f;
    const float before = b.art.moodArtFade;
    paint (1.0f);
    EXPECT_NEAR (b.art.moodArtFade, before - 0.04f * before, 1e-4f);
    juce::Image dark;
    for (int i = 0; i < 40; ++i)
        dark = paint (1.0f);
    EXPECT_LT (meanBrightness (dark), meanBrightness (image));
    expectWritten (dark, "cards_mood_large_bypassed");

    // Just below 400 wide the card's waves are drawn (translucent, the white
    // behind shows through above them); from 400 the opaque display.
    auto whiteLeft = [&b] (int width)
    {
        const auto picture = lmtest::renderDrawing (width, 300, 1.0f, juce::Colours::white, [&b, width] (juce::Graphics& g)
        {
            lm::drawMoodTexture (g, b.scene, { 0, 0, width, 300 }, Zida::engMood);
        });
        return lmtest::countPixels (picture, picture.getBounds(), [] (juce::Colour c) { return c == juce::Colours::white; });
    };
    EXPECT_GT (whiteLeft (399), 1000);
    EXPECT_EQ (whiteLeft (400), 0);
}
