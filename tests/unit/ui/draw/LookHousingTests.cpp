/*
 * Tests the drawing behind the engine housings: flickering hologram strokes, the cache of scaled
 * image copies, the decoding of the stored haze, grain and rim layers, and the housing painter
 * that puts them together. Most tests render into a small image and read pixels back, while the
 * path, colour and cache tests call the helpers directly. The scaled cache and the decoded layers
 * are shared by the whole process, so tests that count entries or decodes first clear or release
 * them. Several tests keep an extra image handle on purpose, because pixel data that is still held
 * cannot have its address reused.
 */
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "ui/draw/EngineHousing.h"
#include "ui/draw/HoloMath.h"
#include "ui/draw/HoloStroke.h"
#include "ui/look/HousingArt.h"
#include "ui/look/Palette.h"
#include "ui/look/ScaledImageCache.h"
#include "ui/look/SharedUiResources.h"

namespace
{
const juce::Colour kDark { 0xff000000 };

juce::Image solidImage (int w, int h, juce::Colour colour)
{
    // The image may start uncleared because the next line fills every pixel.
    juce::Image image (juce::Image::ARGB, w, h, false);
    image.clear (image.getBounds(), colour);
    return image;
}

//==============================================================================
TEST (LookHoloStroke, TooFewPointsDrawNothing)
{
    const auto image = lmtest::renderDrawing (40, 40, 1.0f, {}, [] (juce::Graphics& g)
    {
        // One point, then none: neither makes a segment, so the stroke has nothing to draw.
        lmhStroke (g, { { 20.0f, 20.0f } }, 1.0f, juce::Colours::white, 1.0f, 3.0f, 0.0f, 1.6f, 1.0f, 0.0f);
        lmhStroke (g, {}, 1.0f, juce::Colours::white, 1.0f, 3.0f, 0.0f, 1.6f, 1.0f, 0.0f);
        // The whole number near the end is 0 here; the vertical line further down passes 4 in the
        // same place and does draw.
        lmhLine (g, 5.0f, 5.0f, 35.0f, 35.0f, 1.0f, juce::Colours::white, 1.0f, 3.0f, 0.0f, 1.6f, 0, 1.0f, 0.0f);
    });
    EXPECT_EQ (lmtest::inkPixels (image, image.getBounds()), 0);
}

TEST (LookHoloStroke, KeepOfOneRetainsEveryPointAndDropsFollowTheHash)
{
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < 40; ++i)
        points.push_back ({ (float) i * 3.0f, 10.0f });

    // Each unbroken run of a pass path begins with one startNewSubPath, so counting those elements
    // counts the runs.
    const auto countSubPaths = [] (const juce::Path& path)
    {
        int count = 0;
        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath)
                ++count;
        return count;
    };

    for (float time : { 0.0f, 0.37f, 12.5f, 1000.0f })
    {
        // keep >= 1: one unbroken line.
        EXPECT_EQ (countSubPaths (lm::hologramPassPath (points, time, 0.0f, 0.0f, 1.0f, 1.8f)), 1);

        // keep 0.5: the line breaks where the hash says, and the pattern is fixed within an eighth of a second.
        const auto broken = lm::hologramPassPath (points, time, 0.0f, 0.0f, 0.5f, 0.0f);
        // Counts the runs the path should have. A run needs at least two kept points, because a
        // lone one has no neighbour to be joined to: kept, kept, dropped, kept, dropped gives one
        // run, not two.
        int expectedRuns = 0, run = 0;
        for (int i = 0; i < 40; ++i)
        {
            // Time enters only as floor (8 × time), so the pattern holds for an eighth of a
            // second: 0.37 gives floor (2.96) = 2, as does any time from 0.25 up to 0.375.
            const float h = std::sin (17.3f * (float) i + std::floor (8.0f * time)) * 43758.547f;
            if (h - std::floor (h) <= 0.5f)
                ++run;
            else
            {
                expectedRuns += run >= 2 ? 1 : 0;
                run = 0;
            }
        }
        // The loop closes a run only at a dropped point, so a run that reaches the last point is
        // still open and is counted here.
        expectedRuns += run >= 2 ? 1 : 0;
        EXPECT_EQ (countSubPaths (broken), expectedRuns) << time;
    }
}

TEST (LookHoloStroke, PassPathsMatchTheNoiseFormulaCallAfterCall)
{
    // The pass path as the hash and noise formulas give it, point by point.
    const auto literal = [] (const std::vector<juce::Point<float>>& points, float time, float seed, float offsetX,
                             float keep, float jitter)
    {
        juce::Path path;
        juce::Point<float> pending;
        // Three states: nothing kept yet, one point waiting for a partner, or a sub-path already
        // open. Both flags are false in the first, and inSubPath outranks havePending once a line
        // has begun.
        bool havePending = false, inSubPath = false;
        for (size_t n = 0; n < points.size(); ++n)
        {
            const float i = (float) n;
            if (lm::holo::fract (std::sin (17.3f * i + std::floor (8.0f * time)) * 43758.547f) > keep)
            {
                // Clearing both flags forgets a waiting lone point and ends the open line, so the
                // next kept point starts afresh instead of being joined across the gap.
                havePending = inSubPath = false;
                continue;
            }
            // The noise argument advances by 3.1 a point and 2.2 a second, and the seed sets
            // passes apart from one another.
            const float t = 3.1f * i + 2.2f * time + seed;
            // Taking 0.5 off the noise centres the jitter on the point. The y noise is read 50
            // further on so that x and y do not move together, and offsetX shifts x alone.
            const juce::Point<float> moved { points[n].x + offsetX + jitter * (lm::holo::valueNoise (t) - 0.5f),
                                             points[n].y + jitter * (lm::holo::valueNoise (t + 50.0f) - 0.5f) };
            if (inSubPath)
                path.lineTo (moved);
            else if (havePending)
            {
                // The sub-path is opened only when its second point arrives, so a lone kept point
                // leaves no element in the path. The exact comparison below would notice an empty
                // sub-path.
                path.startNewSubPath (pending);
                path.lineTo (moved);
                inSubPath = true;
            }
            else
            {
                pending = moved;
                havePending = true;
            }
        }
        return path;
    };

    juce::Random random (7);
    std::vector<juce::Point<float>> points;
    for (int i = 0; i < 300; ++i)
        points.push_back ({ random.nextFloat() * 500.0f, random.nextFloat() * 500.0f });
    // Times that come back to an earlier drop step, seeds far apart and below
    // zero, point counts that grow and shrink, whole-number noise arguments
    // that share table places.
    const struct { float time, seed, offsetX, keep, jitter; size_t count; } cases[] {
        { 0.37f, 0.0f, 0.0f, 0.8f, 1.3f, 40 },       { 0.37f, 11.0f, 1.6f, 0.8f, 1.3f, 300 },
        { 5.9f, -37.5f, 0.0f, 0.93f, 2.0f, 120 },     { 0.37f, 2048.0f, 0.0f, 0.5f, 4.0f, 300 },
        { 0.4f, 0.0f, 0.0f, 0.8f, 1.3f, 40 },        { 1000.3f, 3.0f, 0.9f, 1.0f, 1.8f, 200 },
        { 0.0f, 0.0f, 0.0f, 0.8f, 1.3f, 17 },        { 250000.0f, 5.0f, 0.0f, 0.9f, 1.1f, 60 },
        { 600000.0f, 5.0f, 0.0f, 0.9f, 1.1f, 60 },
    };
    // The second round runs every case again after all the others, so anything remembered between
    // calls has to give the same path whatever came before. Times 0.37 and 5.9, for instance, are
    // drop steps 2 and 47, and the table goes back to step 2 after 47.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            const std::vector<juce::Point<float>> some (points.begin(), points.begin() + (long) c.count);
            // Path equality is exact, so the result has to match the formulas to the last bit of
            // each coordinate, not just closely.
            EXPECT_TRUE (lm::hologramPassPath (some, c.time, c.seed, c.offsetX, c.keep, c.jitter)
                         == literal (some, c.time, c.seed, c.offsetX, c.keep, c.jitter))
                << c.time << " " << c.seed << " round " << round;
        }
}

TEST (LookHoloStroke, JitterStaysWithinItsAmplitudeAndChromaSitsRightInDeepBlue)
{
    const std::vector<juce::Point<float>> points { { 10.0f, 30.0f }, { 90.0f, 30.0f } };
    // With keep at 1 both points stay. A jitter of 4 moves a point by at most 4 × 0.5 = 2 either
    // way, which gives the limits 10 - 2 = 8, 90 + 2 = 92 and 30 ± 2 below.
    const auto path = lm::hologramPassPath (points, 3.3f, 2.0f, 0.0f, 1.0f, 4.0f);
    const auto bounds = path.getBounds();
    EXPECT_GE (bounds.getX(), 8.0f);
    EXPECT_LE (bounds.getRight(), 92.0f);
    EXPECT_GE (bounds.getY(), 28.0f);
    EXPECT_LE (bounds.getBottom(), 32.0f);

    // A vertical line with a 6-unit chroma offset: the blue pass shows to the right of the core.
    const auto image = lmtest::renderDrawing (60, 60, 1.0f, kDark, [] (juce::Graphics& g)
    {
        lmhLine (g, 20.0f, 5.0f, 20.0f, 55.0f, 0.0f, juce::Colours::white, 1.0f, 2.0f, 0.0f, 6.0f, 4, 1.0f, 0.0f);
    });
    // The core is read on the line itself at x = 20, the chroma pass 6 units to its right at x =
    // 26.
    const auto core = lmtest::pixel (image, 20, 30);
    const auto chroma = lmtest::pixel (image, 26, 30);
    EXPECT_GT (core.getBrightness(), 0.9f);
    EXPECT_LT (core.getSaturation(), 0.1f);
    EXPECT_GT (chroma.getBlue(), chroma.getRed() + 40);
    // 0xdc is 220, and 220 × 0.42 rounds to 92, so the blue channel may lie between 86 and 98.
    EXPECT_NEAR (chroma.getBlue(), juce::roundToInt (0xdc * 0.42f), 6);   // 0.42 × alpha over black
    // Twenty pixels from the core the background has to be exactly as it was, so no pass spreads
    // that far.
    EXPECT_EQ (lmtest::pixel (image, 40, 30).getARGB(), kDark.getARGB());
}

//==============================================================================
class LookScaledCache : public ::testing::Test
{
protected:
    // The cache is static and outlives each test, so a copy left by an earlier one would upset the
    // counts. It is cleared before the test and again after it.
    void SetUp() override { lmClearScaledCache(); }
    void TearDown() override { lmClearScaledCache(); }
    static size_t entries() { return lmScaledCache::entries().size(); }
};

TEST_F (LookScaledCache, SizeThresholdsAndWholeUnitPlacement)
{
    const auto source = solidImage (20, 10, juce::Colours::red);
    auto image = lmtest::renderDrawing (30, 30, 1.0f, kDark, [&] (juce::Graphics& g)
    {
        // A side of 0.5 or less draws nothing and must not leave an entry in the cache either.
        lmDrawScaled (g, source, 3.0f, 3.0f, 0.5f, 10.0f);   // nothing at w = 0.5
        lmDrawScaled (g, source, 3.0f, 3.0f, 10.0f, 0.5f);   // nor at h = 0.5
    });
    EXPECT_EQ (entries(), 0u);
    EXPECT_EQ (lmtest::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getRed() > 0; }), 0);

    image = lmtest::renderDrawing (30, 30, 1.0f, kDark, [&] (juce::Graphics& g)
    {
        // Position and size are each rounded: 4.4 to 4, 5.6 to 6 and 0.6 to 1. The copy covers
        // column 4 and rows 6 to 12, so row 13 and columns 3 and 5 stay dark.
        lmDrawScaled (g, source, 4.4f, 5.6f, 0.6f, 7.0f);    // a 1 × 7 copy at (4, 6)
    });
    ASSERT_EQ (entries(), 1u);
    // A reference into the cache, valid only while the entry stays there, so nothing may be drawn
    // scaled or cleared before its last use.
    const auto& copy = lmScaledCache::entries().begin()->second;
    EXPECT_EQ (copy.getWidth(), 1);
    EXPECT_EQ (copy.getHeight(), 7);
    EXPECT_GT (lmtest::pixel (image, 4, 6).getRed(), 240);
    EXPECT_GT (lmtest::pixel (image, 4, 12).getRed(), 240);
    EXPECT_EQ (lmtest::pixel (image, 4, 13), kDark);
    EXPECT_EQ (lmtest::pixel (image, 5, 6), kDark);
    EXPECT_EQ (lmtest::pixel (image, 3, 6), kDark);
}

TEST_F (LookScaledCache, ReusesCopiesAndEmptiesWholeOnTheTwentySixth)
{
    const auto source = solidImage (8, 8, juce::Colours::green);
    juce::Image canvas (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (canvas);

    lmDrawScaled (g, source, 0, 0, 10, 10);
    lmDrawScaled (g, source, 5, 5, 10.2f, 9.8f);    // rounds to the same 10 × 10
    EXPECT_EQ (entries(), 1u);

    // Widths 11 to 34 add 24 sizes to the 10 × 10 one, which fills the cache to 25.
    for (int i = 1; i < 25; ++i)
        lmDrawScaled (g, source, 0, 0, 10.0f + (float) i, 10);
    EXPECT_EQ (entries(), 25u);

    // The 26th size does not push out a single old copy: the cache is emptied first and then holds
    // this one alone.
    lmDrawScaled (g, source, 0, 0, 50, 50);
    EXPECT_EQ (entries(), 1u);
    EXPECT_EQ (lmScaledCache::entries().begin()->first.width, 50);
}

TEST_F (LookScaledCache, InvalidationDropsEverySizeOfOneImageOnly)
{
    // Two images of the same size, so their entries can differ only by the pixel data they were
    // made from.
    const auto a = solidImage (8, 8, juce::Colours::green);
    const auto b = solidImage (8, 8, juce::Colours::blue);
    juce::Image canvas (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (canvas);
    for (int size : { 10, 20, 30 })
    {
        lmDrawScaled (g, a, 0, 0, (float) size, (float) size);
        lmDrawScaled (g, b, 0, 0, (float) size, (float) size);
    }
    // Three sizes of each of the two images.
    EXPECT_EQ (entries(), 6u);

    lmInvalidateScaled (a);
    EXPECT_EQ (entries(), 3u);
    // A null image matches no entry, so the call has to leave the cache alone.
    lmInvalidateScaled (juce::Image());
    EXPECT_EQ (entries(), 3u);
    for (const auto& entry : lmScaledCache::entries())
        EXPECT_EQ (entry.first.pixelData, b.getPixelData());
}

TEST_F (LookScaledCache, ADeletedSourceLeavesNoCopyBehind)
{
    // New pixel data may reuse a freed address: its copies must not outlive it.
    juce::Image canvas (juce::Image::ARGB, 16, 16, true);
    {
        // The inner scope ends the source's life: it holds the only handle to its pixels, and the
        // copy has to go with them without a call to lmInvalidateScaled.
        juce::Graphics g (canvas);
        auto source = solidImage (8, 8, juce::Colours::red);
        lmDrawScaled (g, source, 0, 0, 12, 12);
        EXPECT_EQ (entries(), 1u);
    }
    EXPECT_EQ (entries(), 0u);

    auto other = solidImage (8, 8, juce::Colours::blue);
    // Same drawn size as the deleted red source. If this one got its address and the old copy were
    // still cached, red would come out here.
    const auto image = lmtest::renderDrawing (16, 16, 1.0f, {}, [&] (juce::Graphics& g) { lmDrawScaled (g, other, 0, 0, 12, 12); });
    EXPECT_EQ (lmtest::pixel (image, 6, 6), juce::Colours::blue);
}

// A copy made ahead a band of rows at a time holds the pixels of the one
// lmDrawScaled makes whole (shrunk, grown, one row a band or all at once), and
// joins the cache only once whole; asking for another size starts afresh,
// and a source deleted mid-way leaves nothing behind.
TEST_F (LookScaledCache, CopiesMadeAheadInRowsMatchTheWholeOnes)
{
    juce::Image source (juce::Image::ARGB, 37, 29, true);
    {
        juce::Random rng (5);
        for (int y = 0; y < source.getHeight(); ++y)
            for (int x = 0; x < source.getWidth(); ++x)
                source.setPixelAt (x, y, juce::Colour ((juce::uint32) rng.nextInt()).withAlpha ((juce::uint8) rng.nextInt (256)));
    }
    // The sizes round to 44 × 35, 23 × 17 and 90 × 70. Twelve rows do not divide 35, so the last
    // band of the first case is a short one, and 500 rows cover the last case in one call.
    struct Case { float w, h; int rows; };
    for (const auto& c : { Case { 44.4f, 34.6f, 12 }, Case { 23.0f, 17.0f, 1 }, Case { 90.0f, 70.0f, 500 } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + " by " + juce::String (c.rows));
        lmClearScaledCache();
        juce::Image canvas (juce::Image::ARGB, 4, 4, true);
        {
            juce::Graphics g (canvas);
            lmDrawScaled (g, source, 0, 0, c.w, c.h);
        }
        ASSERT_EQ (entries(), 1u);
        // A copied handle, not a reference, so the pixels survive the clearing on the next line.
        const auto whole = lmScaledCache::entries().begin()->second;
        lmClearScaledCache();

        // Makes one row of a copy ten wider and abandons it. The call count below shows that the
        // size wanted next starts from its first row.
        EXPECT_FALSE (lmPrepareScaledRows (source, c.w + 10.0f, c.h, 1));   // another size, dropped next
        const int height = whole.getHeight();
        int calls = 0;
        // False means that rows are still to be made, and until then no entry may appear that a
        // paint could take for a finished copy.
        while (! lmPrepareScaledRows (source, c.w, c.h, c.rows))
        {
            EXPECT_EQ (entries(), 0u);
            ++calls;
        }
        // The bands are counted rounding up, less the last call, which returns true and ends the
        // loop uncounted. For 35 rows by 12 that is 46 / 12 = 3, less 1, so 2; for 17 by 1 it is
        // 16; for 70 by 500 it is 0.
        EXPECT_EQ (calls, (height + c.rows - 1) / c.rows - 1);
        ASSERT_EQ (entries(), 1u);
        const auto& ahead = lmScaledCache::entries().begin()->second;
        // An assertion, since the loops below read both images with the bounds of the whole one.
        ASSERT_EQ (ahead.getBounds(), whole.getBounds());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                ASSERT_EQ (ahead.getPixelAt (x, y).getARGB(), whole.getPixelAt (x, y).getARGB()) << x << ", " << y;
        EXPECT_TRUE (lmPrepareScaledRows (source, c.w, c.h, c.rows));   // already made
    }

    lmClearScaledCache();
    {
        // A copy with pixel data of its own, so that it really is deleted when the scope ends
        // while source lives on.
        auto doomed = source.createCopy();
        EXPECT_FALSE (lmPrepareScaledRows (doomed, 40.0f, 40.0f, 5));
    }
    auto other = source.createCopy();   // may take the freed address
    // A call makes 5 of the 40 rows, so the copy is still unfinished and the cache stays empty.
    EXPECT_FALSE (lmPrepareScaledRows (other, 40.0f, 40.0f, 5));
    EXPECT_EQ (entries(), 0u);
}

//==============================================================================
TEST (LookHousingArt, StoredImagesDecodeAtTheirSizes)
{
    // The layers are square, so one size serves for both sides.
    struct Expected { lm::HousingLayer layer; int size; };
    for (const auto& e : { Expected { lm::HousingLayer::haze, 820 }, Expected { lm::HousingLayer::grain, 1000 },
                           Expected { lm::HousingLayer::rim, 966 } })
    {
        const auto image = lm::decodeHousingLayer (e.layer);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), e.size);
        EXPECT_EQ (image.getHeight(), e.size);
        EXPECT_TRUE (image.hasAlphaChannel());
    }
}

// A stack of bands that is cut short, lies about its size or holds no PNG
// decodes to nothing rather than to a partly filled image.
TEST (LookHousingArt, BrokenBandStacksDecodeToNothing)
{
    // Writes a stack as the decoder reads it: a header of image width, image height, rows a band
    // and number of bands, then each band's byte count and its PNG. Only one band is written
    // whatever the header claims, which is how the stacks that lie are made.
    const auto bands = [] (std::initializer_list<int> header, const juce::MemoryBlock& band)
    {
        juce::MemoryOutputStream out;
        for (int v : header)
            out.writeInt (v);
        if (band.getSize() > 0)
        {
            out.writeInt ((int) band.getSize());
            out << band;
        }
        return out.getMemoryBlock();
    };
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::ARGB, 4, 2, true), png);
    const auto goodBand = png.getMemoryBlock();

    // Two rows at two rows a band need exactly one band, so this stack is sound. It shows that the
    // failures below come from the altered values and not from the way the stack is built.
    const auto whole = bands ({ 4, 2, 2, 1 }, goodBand);
    EXPECT_TRUE (lm::decodeHousingBands (whole.getData(), whole.getSize()).isValid());

    const juce::MemoryBlock notPng ("not a png", 9);
    // Each entry breaks one thing. In the first, 4 rows at 2 a band need two bands but the data
    // ends after one; the last is a single byte, too short even for the first header number.
    for (const auto& data : { bands ({ 4, 4, 2, 2 }, goodBand),       // the second band is missing
                              bands ({ 4, 2, 2, 2 }, goodBand),       // more bands than the rows need
                              bands ({ 5, 2, 2, 1 }, goodBand),       // a band narrower than the image
                              bands ({ 4, 2, 2, 1 }, notPng),
                              bands ({ 0, 2, 2, 1 }, goodBand),
                              juce::MemoryBlock ("\x04", 1) })
        EXPECT_FALSE (lm::decodeHousingBands (data.getData(), data.getSize()).isValid());
    EXPECT_FALSE (lm::decodeHousingBands (nullptr, 0).isValid());
}

// Decoding ahead, a band at a time, gives the same image the first use
// would decode whole, and a layer decoded ahead is not decoded again.
TEST (LookHousingArt, LayersDecodedAheadMatchTheWholeDecode)
{
    // The decoded layers are shared by the process, so an earlier test may have left them finished
    // with no bands to count.
    lmReleaseSharedUiResources();
    const int bands = lm::housingLayerBandsLeft (lm::HousingLayer::rim);
    // More than four bands, so that decoding two of them leaves the layer unfinished.
    EXPECT_GT (bands, 4);
    // False means that the layer still has bands to decode.
    EXPECT_FALSE (lm::decodeHousingLayerAhead (lm::HousingLayer::rim, 2));
    EXPECT_EQ (lm::housingLayerBandsLeft (lm::HousingLayer::rim), bands - 2);

    // Counted after the rim has lost two bands, so the total is what the ticks really have to do.
    int left = 0;
    for (auto layer : { lm::HousingLayer::haze, lm::HousingLayer::grain, lm::HousingLayer::rim })
        left += lm::housingLayerBandsLeft (layer);
    int ticks = 0;
    // Unlike the call for one layer, this returns true for each tick that had work, the last one
    // included, and false once nothing is left. With 7 bands left, three ticks count and the
    // fourth call ends the loop.
    while (lm::decodeHousingLayersAhead (3))
        ++ticks;
    EXPECT_EQ (ticks, (left + 2) / 3);   // three bands a tick, across the layers' ends
    for (auto layer : { lm::HousingLayer::haze, lm::HousingLayer::grain, lm::HousingLayer::rim })
    {
        EXPECT_EQ (lm::housingLayerBandsLeft (layer), 0);
        // Hands out the shared copy built by the ticks, while decodeHousingLayer makes a separate
        // image to compare it with.
        const auto ahead = lm::housingLayer (layer);
        const auto whole = lm::decodeHousingLayer (layer);
        ASSERT_TRUE (ahead.isValid());
        ASSERT_EQ (ahead.getBounds(), whole.getBounds());
        const juce::Image::BitmapData a (ahead, juce::Image::BitmapData::readOnly), w (whole, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < ahead.getHeight(); ++y)
            ASSERT_EQ (std::memcmp (a.getLinePointer (y), w.getLinePointer (y), (size_t) ahead.getWidth() * 4), 0) << y;
    }
    // Lets go of the shared layers so that they do not stay decoded for later tests.
    lmReleaseSharedUiResources();
}

// Every housing in the process draws from one decoded copy of each layer; the
// last editor closing releases it and the next use decodes it again.
TEST (LookHousingArt, LayersAreDecodedOnceAndReleasedWithTheSharedResources)
{
    lmReleaseSharedUiResources();
    const auto first = lm::housingLayer (lm::HousingLayer::rim);
    ASSERT_TRUE (first.isValid());
    const auto again = lm::housingLayer (lm::HousingLayer::rim);
    // Equal data addresses mean the same pixels, not merely an equal image.
    EXPECT_EQ (juce::Image::BitmapData (first, juce::Image::BitmapData::readOnly).data,
               juce::Image::BitmapData (again, juce::Image::BitmapData::readOnly).data);
    EXPECT_EQ (first.getReferenceCount(), 3);   // the cache and the two copies

    lmReleaseSharedUiResources();
    EXPECT_EQ (first.getReferenceCount(), 2);   // only the two copies hold it now
    const auto fresh = lm::housingLayer (lm::HousingLayer::rim);
    // The old pixels are still held by first and again, so a new decode cannot land on their
    // address and the difference is a sure sign of one.
    EXPECT_NE (juce::Image::BitmapData (fresh, juce::Image::BitmapData::readOnly).data,
               juce::Image::BitmapData (first, juce::Image::BitmapData::readOnly).data);
    EXPECT_EQ (fresh.getWidth(), 966);
}

TEST (LookHousingArt, HazeLeansRightAndTheRimIsABandOnTheHousingEdge)
{
    const auto haze = lm::decodeHousingLayer (lm::HousingLayer::haze);
    // Samples every fourth pixel both ways, which is plenty for a sum over an 820 pixel square.
    const auto alphaSum = [&] (int x0, int x1)
    {
        double sum = 0;
        for (int y = 0; y < haze.getHeight(); y += 4)
            for (int x = x0; x < x1; x += 4)
                sum += haze.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };
    // Compares the right quarter with the left one. Both strips are 820 / 4 = 205 wide and give
    // the same number of samples, so the sums can be set against each other directly.
    EXPECT_GT (alphaSum (615, 820), 3.0 * alphaSum (0, 205));

    const auto rim = lm::decodeHousingLayer (lm::HousingLayer::rim);
    // The housing's left edge lands at 966 × 0.1 / 1.2 ≈ 80 pixels.
    EXPECT_GT (rim.getPixelAt (80, 483).getAlpha(), 150);
    // 483 is half of 966, the middle of the picture. Column 5 lies well left of the housing edge
    // at 80.
    EXPECT_EQ (rim.getPixelAt (483, 483).getAlpha(), 0);    // inside
    EXPECT_EQ (rim.getPixelAt (5, 483).getAlpha(), 0);      // outside
    EXPECT_GT (rim.getPixelAt (83, 483).getSaturation(), 0.06f);     // the band is coloured
    EXPECT_LT (rim.getPixelAt (80, 483).getSaturation(), 0.30f);     // its core nearly white
}

//==============================================================================
struct HousingCall
{
    // The defaults paint the frame and both glows with no chase, haze, cut-out or LED, so a test
    // sets only what it is about.
    juce::Colour colour = Zida::engDelay;
    bool drawRim = true, tintRim = false;
    // A negative phase means no chase. Zero is already a running one, so it cannot stand for off.
    float chasePhase = -1.0f;
    juce::Rectangle<int> cutout;
    float innerGlow = 1.0f, outerGlow = 1.0f, hazeOpacity = 0.0f;
    bool statusLed = false;
    double time = 0.0;
};

// With the default size and margin the image is 280 square and the housing runs from 40 to 240,
// which is where the 40s in the tests below come from. The layers are passed by reference, so what
// one call decodes or tints is there for the next.
juce::Image paintHousing (lm::HousingLayers& layers, const HousingCall& call, int size = 200, int margin = 40)
{
    return lmtest::renderDrawing (size + 2 * margin, size + 2 * margin, 1.0f, kDark, [&] (juce::Graphics& g)
    {
        lm::drawEngineHousing (g, { (float) margin, (float) margin, (float) size, (float) size }, call.colour, call.time,
                               layers, call.drawRim, call.tintRim, call.chasePhase, call.cutout, call.innerGlow,
                               call.outerGlow, call.hazeOpacity, call.statusLed);
    });
}

// Gives each test its own HousingLayers, not yet loaded, and an empty scaled cache. Painting fills
// both, so neither may carry over to another test.
class LookHousing : public ::testing::Test
{
protected:
    void SetUp() override { lmClearScaledCache(); }
    void TearDown() override { lmClearScaledCache(); }
    lm::HousingLayers layers;
};

TEST_F (LookHousing, FirstCallDecodesTheLayersOnce)
{
    paintHousing (layers, {});
    EXPECT_TRUE (layers.layersLoaded);
    EXPECT_EQ (layers.hazeImage.getWidth(), 820);
    EXPECT_EQ (layers.grainImage.getWidth(), 1000);
    EXPECT_EQ (layers.rimImage.getWidth(), 966);

    // Decoding is tried once only: a layer lost afterwards stays lost.
    layers.rimImage = {};
    // The layersLoaded flag, not the state of the images, decides whether to decode, so the empty
    // rim is not filled again.
    paintHousing (layers, {});
    EXPECT_FALSE (layers.rimImage.isValid());
}

TEST_F (LookHousing, RehueKeepsWithinOneHundredthAndRebuildsBeyond)
{
    // The paint is here to load the stored rim. It also leaves scaled copies behind, which are
    // cleared so that the counts below start from nothing.
    paintHousing (layers, {});
    lmClearScaledCache();
    const auto cyan = juce::Colour (0xff00ffff);    // hue exactly 0.5
    ASSERT_FLOAT_EQ (cyan.getHue(), 0.5f);

    // Returns true when the tinted frame was rebuilt, and then stores the hue it was built for.
    EXPECT_TRUE (lm::rehueRimIfNeeded (layers.rimImage, layers.tintedRimImage, layers.cachedRimHue, cyan));
    EXPECT_FLOAT_EQ (layers.cachedRimHue, 0.5f);
    // Keeps the first tinted frame alive, so a rebuilt one cannot get the same address and the
    // pointer comparisons below mean something.
    const auto first = layers.tintedRimImage;

    // Give the tinted frame a cached scaled copy, as a paint would.
    {
        juce::Image canvas (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (canvas);
        lmDrawScaled (g, layers.tintedRimImage, 0, 0, 100, 100);
    }
    ASSERT_EQ (lmScaledCache::entries().size(), 1u);

    // Moves the remembered hue instead of the colour, which sets the distance directly: 0.5 - 0.49
    // is still within the limit, 0.5 - 0.4899 is past it.
    layers.cachedRimHue = 0.49f;     // 0.01 away
    EXPECT_FALSE (lm::rehueRimIfNeeded (layers.rimImage, layers.tintedRimImage, layers.cachedRimHue, cyan));
    EXPECT_EQ (layers.tintedRimImage.getPixelData(), first.getPixelData());
    EXPECT_EQ (lmScaledCache::entries().size(), 1u);

    layers.cachedRimHue = 0.4899f;   // 0.0101 away
    EXPECT_TRUE (lm::rehueRimIfNeeded (layers.rimImage, layers.tintedRimImage, layers.cachedRimHue, cyan));
    EXPECT_NE (layers.tintedRimImage.getPixelData(), first.getPixelData());
    // first still holds the old pixels, so the scaled copy did not go because its source was
    // deleted: the rebuild itself has to drop it.
    EXPECT_EQ (lmScaledCache::entries().size(), 0u);
}

TEST_F (LookHousing, RehueTurnsColouredPixelsAndKeepsGreyOnes)
{
    juce::Image rim (juce::Image::ARGB, 3, 1, true);
    rim.setPixelAt (0, 0, juce::Colour (0xc09a6bff));   // violet, translucent
    rim.setPixelAt (1, 0, juce::Colour (0xfff8f6ff));   // near white: saturation 0.035
    rim.setPixelAt (2, 0, juce::Colour (0x00000000));
    // Read back instead of using the literal, because ARGB images store colours multiplied by
    // alpha and a translucent one can come back slightly changed.
    const auto stored = rim.getPixelAt (0, 0);

    juce::Image tinted;
    float hue = 0.0f;
    lm::rehueRimIfNeeded (rim, tinted, hue, Zida::engDelay);

    const auto turned = tinted.getPixelAt (0, 0);
    EXPECT_NEAR (turned.getHue(), Zida::engDelay.getHue(), 0.01f);
    // Alpha may be one off, and hue and brightness have small tolerances, for the rounding of
    // stored translucent pixels.
    EXPECT_NEAR (turned.getAlpha(), 0xc0, 1);
    EXPECT_NEAR (turned.getBrightness(), stored.getBrightness(), 0.02f);
    // Turning the hue of a nearly white pixel would tint the bright core, so pixels of so little
    // saturation come through exactly as they were.
    EXPECT_EQ (tinted.getPixelAt (1, 0), rim.getPixelAt (1, 0));
    EXPECT_EQ (tinted.getPixelAt (2, 0).getAlpha(), 0);
    EXPECT_EQ (rim.getPixelAt (0, 0), stored);   // the stored frame is untouched
}

TEST_F (LookHousing, ChaseDimsTheFrameAndRunsAlongTheEdge)
{
    HousingCall call;
    // Without the glows only the frame and the chase are left to tell the two pictures apart.
    call.innerGlow = call.outerGlow = 0.0f;
    const auto plain = paintHousing (layers, call);
    call.chasePhase = 0.0f;
    const auto chased = paintHousing (layers, call);

    // On the edge the chase draws over the frame; at a quarter of the way along the top edge it is red-ish to green.
    EXPECT_GT (lmtest::differingPixels (plain, chased), 500);
    // Column 140, row 40 is the middle of the housing's top edge.
    const auto onEdge = lmtest::pixel (chased, 40 + 100, 40);
    EXPECT_GT (onEdge.getSaturation(), 0.3f);

    // Away from the edge only the dimming of the frame's glow shows: darker or equal.
    const auto glowPlain = lmtest::pixel (plain, 40 + 100, 40 - 14);
    // Fourteen pixels above the edge, outside the housing, where the chase line itself does not
    // reach.
    const auto glowChased = lmtest::pixel (chased, 40 + 100, 40 - 14);
    EXPECT_LE (glowChased.getBrightness(), glowPlain.getBrightness());
}

TEST_F (LookHousing, CutoutStaysClearButTheLedStillPaintsOverIt)
{
    HousingCall call;
    call.drawRim = false;
    call.outerGlow = 0.0f;
    // Far above the usual strength, so that any glow leaking into the cut-out would show.
    call.innerGlow = 4.0f;
    call.cutout = { 40, 40, 60, 60 };      // the top-left corner of the housing, where the LED sits
    call.statusLed = true;
    // The pulse follows the sine of twice the time, which is 1 at π / 4.
    call.time = juce::MathConstants<double>::pi / 4.0;   // full LED glow
    const auto image = paintHousing (layers, call);

    // Inside the cut-out, away from the LED, nothing painted.
    EXPECT_EQ (lmtest::pixel (image, 95, 95), kDark);
    EXPECT_EQ (lmtest::pixel (image, 90, 45), kDark);
    // The LED at (ix + 14, iy + 25): its bright core shows.
    const int ledX = 40 + 14, ledY = 40 + 25;
    EXPECT_GT (lmtest::pixel (image, ledX, ledY).getGreen(), 200);
    // Outside the cut-out the glow tints the housing.
    EXPECT_NE (lmtest::pixel (image, 140, 140), kDark);
}

TEST_F (LookHousing, LedPulsesWithTime)
{
    HousingCall call;
    call.drawRim = false;
    call.innerGlow = call.outerGlow = 0.0f;
    call.statusLed = true;
    // Eight pixels right of the LED's centre, in its glow, because only the glow's strength is
    // compared here.
    const int x = 40 + 14 + 8, y = 40 + 25;
    call.time = juce::MathConstants<double>::pi / 4.0;        // sin = 1: alpha 0.55
    const auto bright = lmtest::pixel (paintHousing (layers, call), x, y);
    call.time = 3.0 * juce::MathConstants<double>::pi / 4.0;  // sin = -1: alpha 0.11
    const auto dim = lmtest::pixel (paintHousing (layers, call), x, y);
    EXPECT_GT (bright.getGreen(), dim.getGreen() + 20);
}

TEST_F (LookHousing, ZeroSizedHousingPaintsNothing)
{
    // Switches the optional parts on, so each has to cope with an empty area and none may draw on
    // its own.
    HousingCall call;
    call.statusLed = true;
    call.chasePhase = 1.0f;
    call.hazeOpacity = 1.0f;
    // One area without width and one without height, since either alone leaves nothing to paint.
    for (auto area : { juce::Rectangle<float> (50, 50, 0, 100), juce::Rectangle<float> (50, 50, 100, 0) })
    {
        const auto image = lmtest::renderDrawing (200, 200, 1.0f, kDark, [&] (juce::Graphics& g)
        {
            lm::drawEngineHousing (g, area, call.colour, 1.0, layers, true, true, 1.0f, {}, 1.0f, 1.0f, 1.0f, true);
        });
        EXPECT_EQ (lmtest::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c != kDark; }), 0);
    }
}

TEST (LookHousingStyle, StyleFormPaintsAsTheFullArgumentList)
{
    lm::HousingStyle style;
    style.colour = juce::Colour (0xff35c8ff);
    style.time = 0.7;
    style.tintRim = true;
    style.chasePhase = 0.3f;
    style.cutout = { 40, 40, 30, 20 };
    style.innerGlow = 0.8f;
    style.outerGlow = 0.6f;
    style.hazeOpacity = 0.5f;
    style.statusLed = true;

    // Separate layers, so a tinted rim made by the first drawing cannot stand in for one the
    // second should make.
    lm::HousingLayers first, second;
    const juce::Rectangle<float> area (10, 10, 180, 150);
    const auto viaStyle = lmtest::renderDrawing (200, 180, 1.0f, kDark, [&] (juce::Graphics& g)
    {
        // The two forms take the layers in different places: before the style here, after the time
        // in the long list.
        lm::drawEngineHousing (g, area, first, style);
    });
    const auto viaArguments = lmtest::renderDrawing (200, 180, 1.0f, kDark, [&] (juce::Graphics& g)
    {
        lm::drawEngineHousing (g, area, style.colour, style.time, second, style.drawRim, style.tintRim,
                               style.chasePhase, style.cutout, style.innerGlow, style.outerGlow,
                               style.hazeOpacity, style.statusLed);
    });
    int differing = 0;
    for (int y = 0; y < viaStyle.getHeight(); ++y)
        for (int x = 0; x < viaStyle.getWidth(); ++x)
            differing += viaStyle.getPixelAt (x, y) != viaArguments.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    // Two blank pictures would be equal as well, so this makes sure that something was painted.
    EXPECT_GT (lmtest::countPixels (viaStyle, viaStyle.getBounds(), [] (juce::Colour c) { return c != kDark; }), 1000);
}

TEST (LookHousingChase, PathRunsClockwiseAndCloses)
{
    const lm::ChasePath path ({ 0.0f, 0.0f, 500.0f, 300.0f });
    // The path runs 1 unit inside the edge and its corner radius is 0.034 × 300 = 10.2, so it
    // starts at (11.2, 1), where the top-left corner ends.
    const float d = 1.0f, rc = 0.034f * 300.0f;
    EXPECT_NEAR (path.pointAt (0.0f).x, d + rc, 1e-3f);
    EXPECT_NEAR (path.pointAt (0.0f).y, d, 1e-3f);

    // Steps along the path move by at most the step; the end meets the start.
    const int steps = 2000;
    auto previous = path.pointAt (0.0f);
    for (int i = 1; i <= steps; ++i)
    {
        const float s = path.length * (float) i / (float) steps;
        // The last sample stops 0.001 short of the full length, so it is taken just before the
        // path closes.
        const auto p = path.pointAt (i == steps ? path.length - 1e-3f : s);
        // A straight line between two points is never longer than the path between them, so a
        // larger distance would mean a jump. The 0.05 leaves room for rounding.
        EXPECT_LE (p.getDistanceFrom (previous), path.length / (float) steps + 0.05f) << i;
        previous = p;
    }
    EXPECT_LT (previous.getDistanceFrom (path.pointAt (0.0f)), 0.1f);

    // A quarter of the perimeter in: on the right edge going down.
    const auto right = path.pointAt (path.straightW + path.quarterArc + 10.0f);
    EXPECT_NEAR (right.x, 499.0f, 1e-3f);
    EXPECT_NEAR (right.y, d + rc + 10.0f, 1e-3f);
}

TEST (LookHousingChase, ColoursTurnThreeTimesAndDriftBackwards)
{
    // Two steps a channel allow for rounding in the blend, but alpha has to match exactly.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2 && a.getAlpha() == b.getAlpha();
    };
    const juce::Colour red (0xffff465a), green (0xff46ff82), violet (0xffc878ff);
    EXPECT_TRUE (near (lm::chaseColour (0.0f, 0.0f), red));
    // A third of the frame is one whole turn of the palette, so the colour is the one at 0 again.
    EXPECT_TRUE (near (lm::chaseColour (1.0f / 3.0f, 0.0f), red));        // three turns along the frame
    // With three turns to the frame, 1/21 along it is a seventh of a turn, which reaches the next
    // colour.
    EXPECT_TRUE (near (lm::chaseColour (1.0f / 21.0f, 0.0f), green));
    // A phase of 20/21 shifts the palette one colour back: u = 0 then shows violet.
    EXPECT_TRUE (near (lm::chaseColour (0.0f, 20.0f / 21.0f), violet));
    // Arguments whose fract rounds up to 1 stay on the table.
    for (float u : { -1.0e-9f, -1.0e-8f })
        EXPECT_TRUE (near (lm::chaseColour (u, 0.0f), violet) || near (lm::chaseColour (u, 0.0f), red));
}
}
