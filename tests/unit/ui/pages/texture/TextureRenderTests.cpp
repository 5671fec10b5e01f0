// The TEXTURE face in pictures: the one-pass glow against the literal 25
// composites, the offscreen image at the physical scale, nothing painted
// outside the page, the value menu's look, and the render gallery.

#include "TexturePageFixture.h"

#include <cmath>
#include <tuple>

using namespace lm;

namespace
{
struct Difference
{
    int maxChannel = 0;
    double mean = 0.0;
    juce::Point<int> worst;   // where the largest difference is
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    double sum = 0.0;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            // Premultiplied, as the pixels are stored: a faint pixel's colour
            // counts as little as it shows.
            const auto* pa = da.getPixelPointer (x, y);
            const auto* pb = db.getPixelPointer (x, y);
            const int diffs[] = { std::abs (pa[0] - pb[0]), std::abs (pa[1] - pb[1]), std::abs (pa[2] - pb[2]),
                                  std::abs (pa[3] - pb[3]) };
            for (int c : diffs)
            {
                if (c > d.maxChannel)
                    d.worst = { x, y };
                d.maxChannel = juce::jmax (d.maxChannel, c);
                sum += c;
            }
        }
    d.mean = sum / (4.0 * a.getWidth() * a.getHeight());
    return d;
}

void setBusyValues (textest::TexturePage& f)
{
    const std::vector<std::pair<const char*, float>> values {
        { "texSwell", 62.0f }, { "texCharacter", 81.0f }, { "texDarkness", 35.0f }, { "texWarp", 74.0f },
        { "texWidenRate", 300.0f / 7.0f }, { "texFlangManual", 48.0f }, { "texFlangRate", 61.0f }, { "texFlangDepth", 72.0f },
        { "texFlangRes", 38.0f }, { "texBloomOpen", 55.0f }, { "texBloomShimmer", 66.0f }, { "texMix", 80.0f },
    };
    for (const auto& [id, v] : values)
        f.set (id, v);
}
}

TEST (TextureRender, TheLayeredGlowMatchesTheLiteralComposites)
{
    lmtest::ScopedUiClock clock;
    textest::TexturePage f;
    setBusyValues (f);
    f.page.gestures.lane (10).hasData = true;   // an automation outline as well
    f.page.animPhase = 3.7f;
    for (float scale : { 0.6f, 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // The literal form as the renderer draws it, which also leaves the
        // whole face in the page's offscreen image.
        f.page.referenceGlow = true;
        const auto drawn = f.render (scale);
        const auto content = f.page.getContentImage().createCopy();
        const auto housing = f.page.getHousingImage();
        f.page.referenceGlow = false;
        const auto layered = f.render (scale);
        const int w = content.getWidth(), h = content.getHeight();
        ASSERT_EQ (layered.getWidth(), w);

        // The literal form computed exactly (no 8-bit rounding between the 25
        // composites) over the page's ground, the housing over it.
        juce::Image ground (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (ground);
            g.addTransform (juce::AffineTransform::scale ((float) w / 620.0f));
            g.setColour (texcolours::background);
            g.fillRoundedRectangle (0.0f, 0.0f, 620.0f, 620.0f, tex::cornerRadius (620.0f));
        }
        auto literal = tex::literalGlowComposite (ground, content, (float) w / 620.0f);
        {
            juce::Graphics g (literal);
            g.drawImageAt (housing, 0, 0);
        }

        const auto d = compare (literal, layered);
        const auto rounding = compare (literal, drawn);
        // Well inside what the renderer's own 8-bit composites drift by.
        EXPECT_LE (d.maxChannel, 16);
        EXPECT_LT (d.mean, 1.0);
        EXPECT_LT (d.mean, rounding.mean);
        std::printf ("glow at %.1f: layered vs exact literal: largest %d (at %d, %d), mean %.4f; renderer's literal vs exact: "
                     "largest %d (at %d, %d), mean %.4f\n",
                     scale, d.maxChannel, d.worst.x, d.worst.y, d.mean, rounding.maxChannel, rounding.worst.x,
                     rounding.worst.y, rounding.mean);
        if (scale == 1.0f)
        {
            lmtest::writePng (drawn, "texture-glow-drawn");
            lmtest::writePng (literal, "texture-glow-literal");
            lmtest::writePng (layered, "texture-glow-layered");
        }
    }

    // Costs of the two (reported, not asserted): the quickest of ten paints,
    // which a busy machine disturbs least.
    for (bool literal : { true, false })
    {
        f.page.referenceGlow = literal;
        juce::Image canvas (juce::Image::ARGB, 620, 620, true);
        double quickest = 1.0e9;
        for (int i = 0; i < 10; ++i)
        {
            f.page.animPhase += 1.0f / 30.0f;
            const double start = juce::Time::getMillisecondCounterHiRes();
            juce::Graphics g (canvas);
            f.page.paintEntireComponent (g, false);
            quickest = juce::jmin (quickest, juce::Time::getMillisecondCounterHiRes() - start);
        }
        std::printf ("page paint with the %s glow: %.2f ms\n", literal ? "literal" : "layered", quickest);
    }
    f.page.referenceGlow = false;
}

// Every instruction set the glow is made with (as far as this processor has
// them) gives the same bytes: still layer, full frames and masked frames, on
// images whose widths leave tails after the wide groups, with ink of every
// alpha, sparse and dense.
TEST (TextureRender, TheGlowIsTheSameWithEveryInstructionSet)
{
    juce::Random random (20261218);
    auto makeImage = [&random] (int w, int h, float density, bool opaque)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Image::BitmapData d (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                if (! opaque && random.nextFloat() >= density)
                    continue;
                const int pick = random.nextInt (4);
                const auto a = (juce::uint8) (opaque || pick == 0 ? 255 : (pick == 1 ? 1 + random.nextInt (3) : random.nextInt (256)));
                auto c = [&] { return (juce::uint8) random.nextInt (a + 1); };
                d.setPixelColour (x, y, juce::Colour (juce::PixelARGB (a, c(), c(), c())));
            }
        return image;
    };
    const int levels = [] { tex::limitGlowInstructions (2); return tex::glowInstructionLevel(); }();
    std::printf ("glow instruction levels compared: 0 to %d\n", levels);
    for (const auto& [w, h, ppu] : { std::tuple { 203, 61, 0.6f }, std::tuple { 150, 47, 1.0f }, std::tuple { 97, 80, 1.5f },
                                    std::tuple { 64, 40, 2.0f } })
    {
        SCOPED_TRACE (ppu);
        const auto ground = makeImage (w, h, 1.0f, true), still = makeImage (w, h, 0.05f, false);
        const auto housing = makeImage (w, h, 0.02f, false);
        const std::vector<juce::Image> lives { makeImage (w, h, 0.01f, false), makeImage (w, h, 0.3f, false),
                                               makeImage (w, h, 0.0f, false) };
        const int columns = (w + 15) / 16, rows = (h + 15) / 16;
        std::vector<juce::uint8> mask ((size_t) (columns * rows));
        for (auto& m : mask)
            m = (juce::uint8) random.nextInt (2);

        std::vector<std::vector<juce::Image>> frames;
        for (int level = 0; level <= levels; ++level)
        {
            tex::limitGlowInstructions (level);
            tex::LayeredGlow glow;
            glow.setStill (ground, still, housing, ppu);
            auto& made = frames.emplace_back();
            for (const auto& live : lives)
            {
                glow.compose (live);
                made.push_back (glow.frame().createCopy());
            }
            glow.compose (lives[1], mask, columns, 16);
            made.push_back (glow.frame().createCopy());
        }
        tex::limitGlowInstructions (2);
        for (int level = 1; level <= levels; ++level)
            for (size_t i = 0; i < frames[0].size(); ++i)
            {
                SCOPED_TRACE (testing::Message() << "level " << level << ", frame " << i);
                const auto d = compare (frames[0][i], frames[(size_t) level][i]);
                EXPECT_EQ (d.maxChannel, 0) << "at " << d.worst.x << ", " << d.worst.y;
            }
    }
}

TEST (TextureRender, TheStillLayerFollowsSizeAndScaleOnly)
{
    lmtest::ScopedUiClock clock;
    textest::TexturePage f;
    f.render (1.0f);
    const int first = f.page.stillBuildCount();
    f.page.animPhase += 1.0f;
    f.set ("texMix", 37.0f);
    f.render (1.0f);
    EXPECT_EQ (f.page.stillBuildCount(), first) << "values and the clock leave the still layer alone";

    // A new scale makes it again, and the picture is the one made from scratch.
    const auto atScale = f.render (1.5f);
    EXPECT_EQ (f.page.stillBuildCount(), first + 1);
    EXPECT_EQ (f.page.layers().width(), 930);
    textest::TexturePage fresh;
    fresh.set ("texMix", 37.0f);
    fresh.page.animPhase = f.page.animPhase;
    const auto fromScratch = fresh.render (1.5f);
    const auto d = compare (atScale, fromScratch);
    EXPECT_EQ (d.maxChannel, 0);

    // Pixels far from anything live are not worked on.
    EXPECT_GT (f.page.layers().activePixels(), 0);
    EXPECT_LT (f.page.layers().activePixels(), 930 * 930 * 3 / 4);

    // So does a new size (the outline follows the width).
    lmtest::renderComponent (f.page, 600, 620, 1.5f);
    EXPECT_EQ (f.page.stillBuildCount(), first + 2);
}

TEST (TextureRender, AFaceOffTheDeviceGridIsCopiedNotResampled)
{
    // In a window at 1.5 the page's corner at y = 65 lies on device row 97.5:
    // the face's images are painted half a pixel down (one row taller) and the
    // finished frame lands in the window as the very same pixels.
    lmtest::ScopedUiClock clock;
    textest::TexturePage f;
    setBusyValues (f);
    juce::Component window;
    window.setBounds (0, 0, 700, 700);
    window.addAndMakeVisible (f.page);
    for (const int top : { 65, 66 })
    {
        SCOPED_TRACE (top);
        f.page.setBounds (40, top, 620, 620);
        const auto picture = lmtest::renderComponent (window, 700, 700, 1.5f);
        const int rowOff = top == 65 ? 1 : 0;
        const auto& frame = f.page.layers().frame();
        ASSERT_EQ (frame.getWidth(), 930);
        ASSERT_EQ (frame.getHeight(), 930 + rowOff);
        EXPECT_EQ (f.page.getContentImage().getHeight(), 930 + rowOff);

        // Inside the rounded outline (its corners aside) every pixel is the frame's own.
        const int x0 = 60, y0 = (top * 3) / 2;
        int differing = 0;
        for (int y = 60; y < 870; y += 3)
            for (int x = 60; x < 870; x += 3)
                differing += picture.getPixelAt (x0 + x, y0 + y) != frame.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
    // Each move off and back on the grid made the still layer again.
    EXPECT_GE (f.page.stillBuildCount(), 2);
    window.removeChildComponent (&f.page);
}

TEST (TextureRender, TheFrameLandsAsIfBlendedWhole)
{
    // The frame's opaque part is copied from its colours and only its edges
    // are blended: over a patterned backdrop the page must give what blending
    // the whole frame gives, corners included, on and off the device grid.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            for (int y = 0; y < getHeight(); y += 7)
                for (int x = 0; x < getWidth(); x += 7)
                {
                    g.setColour (juce::Colour::fromHSV ((float) ((x * 13 + y * 7) % 97) / 97.0f, 0.7f, 0.9f, 1.0f));
                    g.fillRect (x, y, 7, 7);
                }
        }
    };
    lmtest::ScopedUiClock clock;
    textest::TexturePage f;
    setBusyValues (f);
    Backdrop window;
    window.setBounds (0, 0, 700, 700);
    window.addAndMakeVisible (f.page);
    for (const auto& [scale, top] : { std::pair { 1.0f, 40 }, std::pair { 1.5f, 65 }, std::pair { 1.5f, 66 } })
    {
        SCOPED_TRACE (juce::String (scale) + " " + juce::String (top));
        f.page.setBounds (40, top, 620, 620);
        const auto picture = lmtest::renderComponent (window, 700, 700, scale);
        f.page.setVisible (false);
        auto expected = lmtest::renderComponent (window, 700, 700, scale);
        f.page.setVisible (true);
        const auto& frame = f.page.layers().frame();
        const int x0 = juce::roundToInt (40.0f * scale), y0 = (int) std::floor ((float) top * scale);
        {
            juce::Graphics g (expected);
            g.drawImageAt (frame, x0, y0);
        }
        // The rows the page's own clip cuts through (off the grid) aside.
        const int firstRow = (float) top * scale == (float) y0 ? 0 : 1;
        int differing = 0;
        for (int y = firstRow; y < frame.getHeight() - firstRow; ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
                differing += picture.getPixelAt (x0 + x, y0 + y) != expected.getPixelAt (x0 + x, y0 + y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
        EXPECT_GT (f.page.layers().frameOpaque().getBounds().getWidth(), frame.getWidth() * 9 / 10);
    }
    window.removeChildComponent (&f.page);
}

TEST (TextureRender, TheFaceIsDrawnAtThePhysicalScaleAndStaysInside)
{
    lmtest::ScopedUiClock clock;
    textest::TexturePage f;
    f.render (1.5f);
    EXPECT_EQ (f.page.getContentImage().getWidth(), 930);
    f.render (1.5f);
    EXPECT_EQ (f.page.getContentImage().getWidth(), 930) << "the same size reuses the image";
    f.render (1.0f);
    EXPECT_EQ (f.page.getContentImage().getWidth(), 620);
    EXPECT_LE (f.page.imageBytes(), (size_t) 16 << 20);

    // Painted inside a larger canvas, nothing lands outside the page.
    const auto image = lmtest::renderDrawing (700, 700, 1.0f, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
    {
        g.setOrigin (40, 40);
        f.page.paintEntireComponent (g, false);
    });
    EXPECT_EQ (lmtest::inkPixels (image, { 0, 0, 700, 40 }), 0);
    EXPECT_EQ (lmtest::inkPixels (image, { 0, 0, 40, 700 }), 0);
    EXPECT_EQ (lmtest::inkPixels (image, { 660, 0, 40, 700 }), 0);
    EXPECT_EQ (lmtest::inkPixels (image, { 0, 660, 700, 40 }), 0);
}

TEST (TextureRender, ValueMenuLook)
{
    TextureValueMenuLnF look;
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff04080c));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xffffe6f2));
    EXPECT_EQ (look.getPopupMenuBorderSize(), 4);

    // Scanlines every 3 rows over the fill, corner marks over the outline.
    juce::Image menu (juce::Image::ARGB, 40, 10, true);
    {
        juce::Graphics g (menu);
        look.drawPopupMenuBackground (g, 40, 10);
    }
    EXPECT_NE (menu.getPixelAt (10, 3), menu.getPixelAt (10, 4)) << "row 3 has a scanline";
    EXPECT_EQ (menu.getPixelAt (10, 4), menu.getPixelAt (10, 5));
    EXPECT_EQ (menu.getPixelAt (3, 0), juce::Colour (0xffff7fc8));
    EXPECT_EQ (menu.getPixelAt (39, 9), juce::Colour (0xffff7fc8));

    // A separator 9 wide has one dot at x + 4; 8 wide has none.
    for (int width : { 8, 9 })
    {
        juce::Image item (juce::Image::ARGB, width, 8, true);
        juce::Graphics g (item);
        look.drawPopupMenuItem (g, { 0, 0, width, 8 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        EXPECT_EQ (lmtest::inkPixels (item, item.getBounds()), width == 9 ? 1 : 0) << width;
        if (width == 9)
        {
            EXPECT_GT (item.getPixelAt (4, 4).getAlpha(), 0);
        }
    }

    // Disabled: no highlight fill even under the pointer.
    juce::Image disabled (juce::Image::ARGB, 120, 20, true), highlighted (juce::Image::ARGB, 120, 20, true);
    {
        juce::Graphics g (disabled);
        look.drawPopupMenuItem (g, { 0, 0, 120, 20 }, false, false, true, false, false, "Paste", {}, nullptr, nullptr);
    }
    {
        juce::Graphics g (highlighted);
        look.drawPopupMenuItem (g, { 0, 0, 120, 20 }, false, true, true, false, false, "Paste", "Ctrl+V", nullptr, nullptr);
    }
    EXPECT_EQ (disabled.getPixelAt (110, 1).getAlpha(), 0);
    EXPECT_GT (highlighted.getPixelAt (110, 1).getAlpha(), 0);
}

TEST (RenderGalleryTexture, PageStates)
{
    lmtest::ScopedUiClock clock;
    struct State { const char* name; std::function<void (textest::TexturePage&)> setUp; };
    const std::vector<State> states {
        { "default", [] (textest::TexturePage&) {} },
        { "random", [] (textest::TexturePage& f)
          {
              juce::Random r (7);
              for (const char* id : tex::kRandomisedIds)
                  f.binding.param (id).setNorm (r.nextFloat());
              f.page.randomFlash = 0.6f;
          } },
        { "busy", [] (textest::TexturePage& f)
          {
              setBusyValues (f);
              for (int i = 0; i < TexturePublished::scopeSize; i += 4)
                  f.scope.textureScope[0][(size_t) i].store (0.25f * std::sin ((float) i * 0.01f));
              f.page.gestures.lane (10).hasData = true;   // MIX carries a gesture
              f.page.gestures.lane (13).hasData = true;   // so does RATE
              f.page.gestureLooping = true;
          } },
        { "transport-grabbed", [] (textest::TexturePage& f)
          {
              setBusyValues (f);
              f.press (99, 300);
              f.drag (99, 280);
          } },
        { "value-box-open", [] (textest::TexturePage& f) { f.page.openValueEditor (10); } },
        { "recording", [] (textest::TexturePage& f)
          {
              f.page.gestureRecording = true;
              f.page.gestureProgress = 0.4f;
              f.page.hoverTransport = transportHeads;
          } },
    };

    for (const auto& state : states)
    {
        textest::TexturePage f;
        f.page.animPhase = 2.5f;
        f.render();   // the records exist before the state's clicks
        state.setUp (f);
        for (float scale : { 0.6f, 1.0f, 1.5f })
        {
            const auto image = f.render (scale);
            EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 0);
            lmtest::writePng (image, juce::String ("texture-") + state.name + "-" + juce::String (scale, 1));
        }
        f.page.cancelValueEditor();
        f.release (0, 0);
    }
}

TEST (RenderGalleryTexture, ValueMenu)
{
    // The menu a value box shows on a right-click, drawn item by item as the
    // framework lays it out (the live menu needs a display).
    TextureValueMenuLnF look;
    struct Item { const char* text; const char* shortcut; bool separator, active, highlighted; };
    const std::vector<Item> items {
        { "Cut", "Ctrl+X", false, true, false }, { "Copy", "Ctrl+C", false, true, false },
        { "Paste", "Ctrl+V", false, true, true }, { "Delete", "", false, false, false },
        { "", "", true, true, false }, { "Select All", "Ctrl+A", false, true, false },
        { "", "", true, true, false }, { "Undo", "Ctrl+Z", false, false, false }, { "Redo", "", false, false, false },
    };
    const int width = 150, border = look.getPopupMenuBorderSize();
    int height = 2 * border;
    for (const auto& item : items)
        height += item.separator ? 8 : 20;
    for (float scale : { 0.6f, 1.0f, 1.5f })
    {
        const auto image = lmtest::renderDrawing (width, height, scale, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
        {
            look.drawPopupMenuBackground (g, width, height);
            int y = border;
            for (const auto& item : items)
            {
                const int h = item.separator ? 8 : 20;
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (border, y);
                look.drawPopupMenuItem (g, { 0, 0, width - 2 * border, h }, item.separator, item.active, item.highlighted,
                                        false, false, item.text, item.shortcut, nullptr, nullptr);
                y += h;
            }
        });
        EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 0);
        lmtest::writePng (image, "texture-value-menu-" + juce::String (scale, 1));
    }
}

// A flip makes the still layer and the housing ahead of the page's first
// paint (the housing a band of rows at a time): that paint then finds them
// made and draws the very pixels of a page that made them itself.
// Made for another scale, or only half made, it is left to the paint. The
// still face's images may be readied a step before (the ground painted, the
// face's image clear): for another scale than the face's they are not used,
// and readied alone they are no still face. The images each frame is
// composed in may be readied first, for the paint's scale or another, and so
// may those the still layer is put together in (a band of rows at a time:
// only part of them readied, they are not used).
TEST (TextureRender, TheStillLayerMadeAheadPaintsTheSamePixels)
{
    lmtest::ScopedUiClock clock;
    struct Case { const char* name; float aheadScale; bool whole; float paintScale; int paintBuilds; int housingBands = 3;
                  float readyScale = 0.0f; bool faceAhead = true; float frameScale = 0.0f; float glowScale = 0.0f;
                  int glowBands = 3; };
    const Case cases[] = { { "at 1.0", 1.0f, true, 1.0f, 0 },
                           { "at 1.5", 1.5f, true, 1.5f, 0 },
                           { "made for 1.0, painted at 1.5", 1.0f, true, 1.5f, 1 },
                           { "face only", 1.0f, false, 1.0f, 1 },
                           { "housing drawn whole", 1.0f, true, 1.0f, 0, 0 },
                           { "housing one band of three", 1.5f, true, 1.5f, 0, 1 },
                           { "housing bands made for 1.0, painted at 1.5", 1.0f, true, 1.5f, 1, 3 },
                           { "images readied at 1.0", 1.0f, true, 1.0f, 0, 3, 1.0f },
                           { "images readied at 1.5", 1.5f, true, 1.5f, 0, 3, 1.5f },
                           { "images readied for 1.0, face made at 1.5", 1.5f, true, 1.5f, 0, 3, 1.0f },
                           { "images readied, face left to the paint", 1.0f, true, 1.0f, 1, 3, 1.0f, false },
                           { "frame images readied at 1.0", 1.0f, true, 1.0f, 0, 3, 1.0f, true, 1.0f },
                           { "frame images readied at 1.5, nothing else ahead", 1.5f, false, 1.5f, 1, 0, 0.0f, false, 1.5f },
                           { "frame images readied for 1.0, painted at 1.5", 1.5f, true, 1.5f, 0, 3, 1.5f, true, 1.0f },
                           { "still layer's images readied at 1.0", 1.0f, true, 1.0f, 0, 3, 1.0f, true, 1.0f, 1.0f },
                           { "still layer's images a third readied", 1.5f, true, 1.5f, 0, 3, 1.5f, true, 1.5f, 1.5f, 1 },
                           { "still layer's images readied for 1.0, made at 1.5", 1.5f, true, 1.5f, 0, 3, 1.5f, true, 1.5f, 1.0f },
                           { "still layer's images readied, the layer left to the paint", 1.0f, false, 1.0f, 1, 3, 1.0f, true, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        textest::TexturePage ahead, plain;
        setBusyValues (ahead);
        setBusyValues (plain);
        ahead.page.setSize (620, 620);
        if (c.frameScale > 0.0f)
            ahead.page.prepareFirstPaint (c.frameScale, 6);
        for (int band = 0; c.glowScale > 0.0f && band < c.glowBands; ++band)
            ahead.page.prepareFirstPaint (c.glowScale, 7 + band);
        if (c.readyScale > 0.0f)
            ahead.page.prepareFirstPaint (c.readyScale, 5);
        if (c.faceAhead)
            ahead.page.prepareFirstPaint (c.aheadScale, 0);
        if (c.whole)
            ahead.page.prepareFirstPaint (c.aheadScale, 1);
        ahead.page.prepareFirstPaint (c.aheadScale, 2);
        for (int band = 0; band < c.housingBands; ++band)
            ahead.page.prepareFirstPaint (c.aheadScale, 4);
        ahead.page.prepareFirstPaint (c.aheadScale, 3);
        const int before = ahead.page.stillBuildCount();
        EXPECT_EQ (before, c.whole && c.faceAhead ? 1 : 0);
        const auto fromAhead = ahead.render (c.paintScale);
        EXPECT_EQ (ahead.page.stillBuildCount(), before + c.paintBuilds);
        const auto fromPlain = plain.render (c.paintScale);
        const auto d = compare (fromAhead, fromPlain);
        EXPECT_EQ (d.maxChannel, 0);
        const auto dh = compare (ahead.page.getHousingImage(), plain.page.getHousingImage());
        EXPECT_EQ (dh.maxChannel, 0) << "at " << dh.worst.x << ", " << dh.worst.y;
    }
}

// The dotted grid, filled a row of dots at a time, lands on the pixels of the
// whole grid filled at once (the crossings included), on a clear and an opaque
// ground, at the scales a page paints at, on and off the device grid.
TEST (TextureRender, TheGridByRowsMatchesTheGridFilledWhole)
{
    juce::RectangleList<float> whole;
    for (int k = 0; k <= 12; ++k)
        for (int y = 40; y <= 592; y += 8)
            whole.addWithoutMerging ({ 22.0f + 48.0f * (float) k, (float) y, 1.0f, 2.0f });
    for (int k = 0; k <= 10; ++k)
        for (int x = 22; x <= 590; x += 8)
            whole.addWithoutMerging ({ (float) x, 88.0f + 48.0f * (float) k, 2.0f, 1.0f });
    for (const float scale : { 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f })
        for (const float phase : { 0.0f, 0.3f, 0.5f })
            for (const bool opaque : { false, true })
            {
                SCOPED_TRACE (juce::String (scale) + " scale, phase " + juce::String (phase) + (opaque ? ", opaque" : ", clear"));
                const int size = (int) std::ceil (620.0f * scale) + 1;
                juce::Image rows (juce::Image::ARGB, size, size, true), once (juce::Image::ARGB, size, size, true);
                for (auto* image : { &rows, &once })
                {
                    juce::Graphics g (*image);
                    if (opaque)
                        g.fillAll (juce::Colour (0xff101820));
                    g.addTransform (juce::AffineTransform::scale (scale).translated (phase, phase));
                    if (image == &rows)
                        tex::drawGrid (g);
                    else
                    {
                        g.setColour (juce::Colour (0x478e4480));
                        g.fillRectList (whole);
                    }
                }
                const auto d = compare (rows, once);
                EXPECT_EQ (d.maxChannel, 0) << "at " << d.worst.x << ", " << d.worst.y;
                EXPECT_GT (lmtest::inkPixels (rows, rows.getBounds()), 0);
            }
}

// While the bloom ramps, the housing layer is redrawn only in its outer glow's
// band along the edges: it holds the pixels of a housing drawn whole at each step.
TEST (TextureRender, TheHousingRedrawnInItsBloomBandMatchesAWholeRedraw)
{
    lmtest::ScopedUiClock clock;
    for (float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        textest::TexturePage band, whole;
        whole.page.forceWholeHousing = true;
        for (float bloom : { 0.0f, 0.05f, 0.0505f, 0.4f, 0.9f, 1.0f, 0.2f })
        {
            SCOPED_TRACE (bloom);
            band.page.bloomFade = whole.page.bloomFade = bloom;
            const auto a = band.render (scale);
            const auto b = whole.render (scale);
            const auto dh = compare (band.page.getHousingImage(), whole.page.getHousingImage());
            EXPECT_EQ (dh.maxChannel, 0) << "at " << dh.worst.x << ", " << dh.worst.y;
            EXPECT_EQ (compare (a, b).maxChannel, 0);
        }
    }
}
