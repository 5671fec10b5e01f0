#include "unit/ui/pages/delay/DelayPageRig.h"
#include "ui/draw/DeviceGrid.h"
#include "ui/pages/delay/DelayKeptShapes.h"

#include "support/FillComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// Fills the engine's published values as a playing delay would.
void feedPlayingEngine (LarkmoorAudioProcessor& p)
{
    auto& d = p.engines.delay.published;
    for (int n = 0; n < 1024; ++n)
        d.delaySpectrumRing[(size_t) n].store (0.3f * std::sin (0.13f * (float) n) + 0.2f * std::sin (0.031f * (float) n)
                                               + 0.05f * std::sin (0.9f * (float) n));
    d.duckGain.store (0.55f);
    d.bendDisplay.store (42.0f);
    auto& o = p.engines.output.published;
    for (int n = 0; n < 512; ++n)
        o.waveformRing[(size_t) n].store (0.4f * std::sin (0.2f * (float) n));
}

void renderAtScales (lmtest::DelayPageRig& rig, const juce::String& name)
{
    for (float scale : { 0.6f, 1.0f, 1.5f })
    {
        const auto image = lmtest::renderComponent (rig.page, 620, 620, scale, juce::Colours::black);
        EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), image.getWidth() * image.getHeight() / 2) << name;
        lmtest::writePng (image, "delay_page_" + name + "_" + juce::String (scale, 1));
    }
}
}

TEST (RenderGalleryDelayPage, DefaultPlayingTilesAndEq)
{
    lmtest::ScopedUiClock clock;
    {
        lmtest::DelayPageRig rig;
        for (int i = 0; i < 40; ++i)
            rig.page.timerCallback();
        renderAtScales (rig, "default");
        EXPECT_LE (rig.page.paintMemory.cacheBytes(), (size_t) 16 * 1024 * 1024);
    }
    {
        lmtest::DelayPageRig rig;
        feedPlayingEngine (rig.processor);
        rig.setNorm ("driftMode", 0.5f);
        rig.setNorm ("feedback", 1.0f);
        rig.setNorm ("saturation", 0.8f);
        rig.setNorm ("syncMode", 1.0f);
        rig.page.gestureRecording = true;
        rig.page.gestureRecordProgress = 0.3f;
        rig.page.gestureLaneHasData[1] = true;
        for (int i = 0; i < 90; ++i)
        {
            rig.processor.engines.delay.published.bendDisplay.store (40.0f * std::sin (0.2f * (float) i));
            rig.page.timerCallback();
            if (i > 80)
                lmtest::renderComponent (rig.page, 620, 620, 0.3f);   // let the spectrum and the veil settle
        }
        renderAtScales (rig, "playing");
    }
    {
        // Soloed, bypassed and locked tiles with one held mid-drag.
        lmtest::DelayPageRig rig;
        rig.page.timerCallback();
        rig.click (lm::delaypage::tileCentre (1).x, 261, juce::ModifierKeys::rightButtonModifier);
        rig.click (lm::delaypage::tileCentre (3).x, 261,
                   juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
        rig.click (lm::delaypage::tileCentre (2).x, 261,
                   juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier));
        rig.press (lm::delaypage::tileCentre (0).x, 261);
        rig.dragTo (200, 230);
        for (int i = 0; i < 6; ++i)
            rig.page.timerCallback();
        renderAtScales (rig, "tiles_mid_drag");
        rig.release (200, 230);
    }
    {
        // EQ: a selected band, a disabled band and a LO-CUT.
        lmtest::DelayPageRig rig;
        auto table = rig.processor.feedbackEqBands.load();
        table[0 * 7 + 3] = 3.0f;  table[0 * 7 + 0] = 120.0f; table[0 * 7 + 2] = 4.2f;   // LO-CUT
        table[2 * 7 + 1] = 9.0f;  table[2 * 7 + 6] = 0.0f;                              // disabled boost
        table[4 * 7 + 1] = -8.0f; table[4 * 7 + 2] = 2.0f;                              // a dip
        rig.processor.feedbackEqBands.store (table);
        rig.processor.feedbackEqSerial.fetch_add (1);
        rig.page.eqSelected = 4;
        rig.page.eqHoverNode = 0;
        rig.page.timerCallback();
        renderAtScales (rig, "eq_bands");
    }
}

TEST (DelayRender, PaintingIsRepeatableUnderAFixedClock)
{
    lmtest::ScopedUiClock clock;
    lmtest::DelayPageRig a (false), b (false);
    for (int i = 0; i < 5; ++i)
    {
        a.page.timerCallback();
        b.page.timerCallback();
    }
    const auto ia = lmtest::renderComponent (a.page, 620, 620, 0.5f);
    const auto ib = lmtest::renderComponent (b.page, 620, 620, 0.5f);
    EXPECT_EQ (lmtest::differingPixels (ia, ib), 0);
}

// The page keeps still pieces (tile bodies, the EQ's curves and band editor,
// the mode window, the bend captions) and whole layers as images. After each
// change below, a paint from those images must match a paint that makes every
// image afresh.
TEST (DelayRender, CachedPiecesFollowEveryChange)
{
    lmtest::ScopedUiClock clock;
    struct Change
    {
        const char* name;
        float scaleBefore, scaleAfter;
        std::function<void (lmtest::DelayPageRig&)> apply;
    };
    const Change changes[] = {
        { "pixel scale 1.5 to 1.0", 1.5f, 1.0f, [] (lmtest::DelayPageRig&) {} },
        { "pixel scale 1.0 to 0.6", 1.0f, 0.6f, [] (lmtest::DelayPageRig&) {} },
        { "saturation value", 1.0f, 1.0f, [] (lmtest::DelayPageRig& r) { r.setNorm ("saturation", 0.73f); } },
        { "delay mode", 1.0f, 1.0f, [] (lmtest::DelayPageRig& r) { r.setNorm ("delayMode", 1.0f); } },
        { "bend range, rate and snap", 1.0f, 1.0f, [] (lmtest::DelayPageRig& r)
          {
              r.setNorm ("driftRange", 0.9f);
              r.setNorm ("driftRate", 0.1f);
              r.setNorm ("driftGravity", 0.8f);
          } },
        { "bend off and timing", 1.0f, 1.0f, [] (lmtest::DelayPageRig& r)
          {
              r.setNorm ("driftMode", 0.0f);
              r.setNorm ("driftPilot", 0.9f);
          } },
        { "tile bypassed and locked", 1.0f, 1.0f, [] (lmtest::DelayPageRig& r)
          {
              r.page.stageDisabled[0] = true;
              r.page.stageLock[3] = true;
          } },
        { "EQ band edited and selected", 1.0f, 1.0f, [] (lmtest::DelayPageRig& r)
          {
              r.page.eqBands[1].gainDb = 7.5f;
              r.page.eqBands[3].enabled = false;
              r.page.eqBands[1].type = 1;
              r.page.eqSelected = 1;
          } },
        { "mode tab pointed at", 1.0f, 1.0f, [] (lmtest::DelayPageRig& r) { r.page.hoverTab = 2; } },
    };
    for (const auto& change : changes)
    {
        lmtest::DelayPageRig rig (false);
        rig.setNorm ("driftMode", 0.5f);
        for (int i = 0; i < 3; ++i)
            rig.page.timerCallback();
        lmtest::renderComponent (rig.page, 620, 620, change.scaleBefore);
        change.apply (rig);
        rig.page.eqSynced = true;   // keep the edited bands (no pull from the shared table)
        rig.page.timerCallback();

        const auto memory = rig.page.paintMemory;
        const auto fromImages = lmtest::renderComponent (rig.page, 620, 620, change.scaleAfter);
        rig.page.paintMemory = memory;
        rig.page.paintMemory.dropCaches();
        const auto afresh = lmtest::renderComponent (rig.page, 620, 620, change.scaleAfter);
        EXPECT_EQ (lmtest::differingPixels (fromImages, afresh), 0) << change.name;
    }
}

// A flip makes the still layers (the back layer a quarter of its rows at a
// time), the housing's pictures and the housing ahead of the page's first
// paint: that paint draws the pixels of one that made them itself; made for
// another scale they are made again, and a back layer made only in part is
// finished by the paint. The housing's frame is re-hued a third of its rows
// at a time, and its rows before its outer glow drawn a third at a time: only
// whole ones are taken up. The back layer's opaque copy may be made on its
// own once its rows are all drawn, and the haze's picture in halves ahead
// of the others; a part left out is made by the paint.
TEST (DelayRender, LayersMadeAheadPaintTheSamePixels)
{
    lmtest::ScopedUiClock clock;
    struct Case { const char* name; float aheadScale, paintScale; bool housing; int backBands = 4; bool finished = true;
                  int housingBands = 0; int rimBands = 3; std::vector<int> pictureSteps { 1 }; bool opaqueCopy = false; };
    const Case cases[] = { { "at 1.0", 1.0f, 1.0f, true }, { "at 1.5", 1.5f, 1.5f, true },
                           { "still layers only", 1.0f, 1.0f, false }, { "made for 1.0, painted at 0.6", 1.0f, 0.6f, true },
                           { "back layer made whole", 1.0f, 1.0f, true, 0 },
                           { "two quarters of the back layer, left to the paint", 1.5f, 1.5f, false, 2, false },
                           { "housing in three bands at 1.0", 1.0f, 1.0f, true, 4, true, 3 },
                           { "housing in three bands at 1.5", 1.5f, 1.5f, true, 4, true, 3 },
                           { "housing in three bands, left to the paint", 1.5f, 1.5f, false, 4, true, 3 },
                           { "one band of the housing, then made whole", 1.0f, 1.0f, true, 4, true, 1 },
                           { "housing bands for 1.0, painted at 0.6", 1.0f, 0.6f, true, 4, true, 3 },
                           { "a third of the frame re-hued, the rest left to the paint", 1.0f, 1.0f, true, 4, true, 3, 1 },
                           { "the back layer whole, the other still layers left to the paint", 1.0f, 1.0f, false, 4, false },
                           { "the back layer whole with its opaque copy, the other still layers left to the paint", 1.0f, 1.0f, false, 4, false, 0, 3, { 1 }, true },
                           { "two quarters of the back layer, its opaque copy asked too soon", 1.5f, 1.5f, false, 2, false, 0, 3, { 1 }, true },
                           { "pictures in parts at 1.0", 1.0f, 1.0f, true, 4, true, 3, 3, { 6, 6, 1 }, true },
                           { "pictures in parts at 1.5", 1.5f, 1.5f, true, 4, true, 3, 3, { 6, 6, 1 }, true },
                           { "pictures in parts for 1.0, painted at 0.6", 1.0f, 0.6f, true, 4, true, 3, 3, { 6, 6, 1 } },
                           { "half the haze's picture, the rest left to the paint", 1.0f, 1.0f, false, 4, true, 0, 3, { 6 } },
                           { "half the haze's picture, then the pictures whole", 1.0f, 1.0f, true, 4, true, 3, 1, { 6, 1 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lmtest::DelayPageRig ahead (false), plain (false);
        for (int band = 0; band < c.backBands; ++band)
            ahead.page.prepareFirstPaint (c.aheadScale, 3);
        if (c.opaqueCopy)
            ahead.page.prepareFirstPaint (c.aheadScale, 8);
        if (c.finished)
            ahead.page.prepareFirstPaint (c.aheadScale, 0);
        for (int band = 0; band < c.rimBands; ++band)
            ahead.page.prepareFirstPaint (c.aheadScale, 5);   // the frame re-hued, a third of its rows at a time
        for (const int step : c.pictureSteps)
            ahead.page.prepareFirstPaint (c.aheadScale, step);   // the pictures the housing is drawn from
        for (int band = 0; band < c.housingBands; ++band)
            ahead.page.prepareFirstPaint (c.aheadScale, 4);
        EXPECT_EQ (ahead.page.paintMemory.aheadHousingBase.isValid(), c.housingBands > 0);
        if (c.housing)
            ahead.page.prepareFirstPaint (c.aheadScale, 2);
        EXPECT_TRUE (ahead.page.paintMemory.backLayer.isValid());
        EXPECT_EQ (ahead.page.paintMemory.layersWhole, c.finished);
        EXPECT_EQ (ahead.page.paintMemory.housingLayer.isValid(), c.housing);
        const auto fromAhead = lmtest::renderComponent (ahead.page, 620, 620, c.paintScale);
        const auto afresh = lmtest::renderComponent (plain.page, 620, 620, c.paintScale);
        EXPECT_EQ (lmtest::differingPixels (fromAhead, afresh), 0);
    }
}

// A flip also makes the pieces the page keeps in images (the left column's,
// the tiles', the mode panel's, the bend panel's and the EQ's) ahead of its
// first paint, a part at a time in any order, without moving what the paint
// moves along: that paint draws the pixels of one that made them itself, and
// makes again only those made for another scale or whose inputs changed since.
TEST (DelayRender, PiecesMadeAheadPaintTheSamePixels)
{
    lmtest::ScopedUiClock clock;
    struct Case { const char* name; float aheadScale, paintScale; std::vector<int> steps; const char* changed = nullptr; };
    const Case cases[] = { { "at 1.0", 1.0f, 1.0f, { 9, 10, 11, 12, 13 } },
                           { "at 1.5, in another order", 1.5f, 1.5f, { 13, 12, 11, 10, 9 } },
                           { "some left to the paint", 1.0f, 1.0f, { 10, 13 } },
                           { "made for 1.0, painted at 0.6", 1.0f, 0.6f, { 9, 10, 11, 12, 13 } },
                           { "the mode changed after", 1.0f, 1.0f, { 9, 10, 11, 12, 13 }, "delayMode" },
                           { "the bend switched on after", 1.0f, 1.0f, { 9, 10, 11, 12, 13 }, "driftMode" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lmtest::DelayPageRig ahead (false), plain (false);
        for (const int step : c.steps)
            ahead.page.prepareFirstPaint (c.aheadScale, step);
        const auto& m = ahead.page.paintMemory;
        EXPECT_EQ (m.modeShown, -1);
        EXPECT_FALSE (m.satTrailsFilled);
        EXPECT_EQ (m.bendPanelLight, plain.page.paintMemory.bendPanelLight);
        if (c.changed != nullptr)
            for (auto* rig : { &ahead, &plain })
            {
                rig->setNorm (c.changed, 1.0f);
                rig->page.timerCallback();
            }
        std::vector<int> builtAhead;
        ahead.page.paintMemory.forEachPiece ([&builtAhead] (lm::DelayPieceLayer& piece) { builtAhead.push_back (piece.builds); });
        for (int paint = 0; paint < 2; ++paint)
        {
            const auto fromAhead = lmtest::renderComponent (ahead.page, 620, 620, c.paintScale);
            const auto afresh = lmtest::renderComponent (plain.page, 620, 620, c.paintScale);
            EXPECT_EQ (lmtest::differingPixels (fromAhead, afresh), 0) << "paint " << paint;
        }
        if (c.aheadScale == c.paintScale && c.changed == nullptr && c.steps.size() == 5)
        {
            // Every piece the paint shows was made ahead: none is made again.
            size_t i = 0;
            ahead.page.paintMemory.forEachPiece ([&] (lm::DelayPieceLayer& piece)
            {
                if (builtAhead[i] > 0)
                {
                    EXPECT_EQ (piece.builds, builtAhead[i]) << "piece " << i;
                }
                ++i;
            });
            EXPECT_GT (std::count_if (builtAhead.begin(), builtAhead.end(), [] (int b) { return b > 0; }), 8);
        }
    }
}

// How far a corner lies past the device grid: whole positions, and those a
// float error off them, count as on it.
TEST (DelayRender, GridPhaseIsTheCornersShareOfADevicePixel)
{
    const std::pair<juce::Point<float>, juce::Point<float>> cases[] = {
        { { 210.0f, 97.5f }, { 0.0f, 0.5f } },              // the card's corner at 1.5
        { { 84.000003f, 38.999998f }, { 0.0f, 0.0f } },     // just past and just short of a pixel
        { { 12.25f, -0.75f }, { 0.25f, 0.25f } },
    };
    for (const auto& [corner, phase] : cases)
        EXPECT_EQ (lm::gridPhase (corner), phase) << corner.toString();
}

// A window at 1.5 puts the page's corner half a device pixel off the grid:
// the cached images are painted with that phase (so they are copied, not
// resampled) and made again when it changes, matching a paint that makes
// every image afresh.
TEST (DelayRender, CachedImagesFollowTheGridPhase)
{
    lmtest::ScopedUiClock clock;
    lmtest::DelayPageRig rig (false);
    rig.setNorm ("driftMode", 0.5f);
    for (int i = 0; i < 3; ++i)
        rig.page.timerCallback();
    lmtest::renderComponent (rig.page, 620, 620, 1.5f);   // on the grid
    EXPECT_EQ (rig.page.paintMemory.layerPhase, juce::Point<float>());

    juce::Component window;
    window.setSize (700, 700);
    window.addAndMakeVisible (rig.page);
    rig.page.setTopLeftPosition (40, 65);   // 60 and 97.5 device pixels
    auto paintWindow = [&window]
    {
        return lmtest::renderDrawing (700, 700, 1.5f, juce::Colours::black, [&window] (juce::Graphics& g)
                                      { window.paintEntireComponent (g, false); });
    };
    rig.page.timerCallback();
    const auto memory = rig.page.paintMemory;
    const auto fromImages = paintWindow();
    EXPECT_EQ (rig.page.paintMemory.layerPhase, juce::Point<float> (0.0f, 0.5f));
    rig.page.paintMemory = memory;
    rig.page.paintMemory.dropCaches();
    const auto afresh = paintWindow();
    EXPECT_EQ (lmtest::differingPixels (fromImages, afresh), 0);
    window.removeChildComponent (&rig.page);
}

// A bloom change puts together only the housing layer's band along the edges
// (the rest without glow and frame, the glow, then the frame): the layer and
// the page match ones that draw the whole housing again, at each scale, as
// the bloom rises, holds and falls.
TEST (DelayRender, TheHousingRedrawnInItsBloomBandMatchesAWholeRedraw)
{
    lmtest::ScopedUiClock clock;
    for (float scale : { 0.6f, 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        lmtest::DelayPageRig band (false), whole (false);
        whole.page.paintMemory.wholeHousing = true;
        for (float bloom : { 0.0f, 0.05f, 0.06f, 0.4f, 0.9f, 1.0f, 0.2f })
        {
            SCOPED_TRACE (bloom);
            band.page.bloomFade = whole.page.bloomFade = bloom;
            const auto a = lmtest::renderComponent (band.page, 620, 620, scale);
            const auto b = lmtest::renderComponent (whole.page, 620, 620, scale);
            EXPECT_EQ (lmtest::differingPixels (band.page.paintMemory.housingLayer, whole.page.paintMemory.housingLayer), 0);
            EXPECT_EQ (lmtest::differingPixels (a, b), 0);
        }
    }
}

// The bloom is left out of the still key: a step of it (1/32) asks for the
// housing's glow band along the edges, a move within a step for nothing more.
TEST (DelayRender, ABloomStepRepaintsTheHousingsGlowBand)
{
    lm::DelayView before;
    before.width = 620;
    before.height = 700;
    before.s = lm::delaypage::scaleFor (before.width);
    auto stepped = before, within = before;
    stepped.bloom = 0.5f;
    within.bloom = 0.01f;
    EXPECT_EQ (lm::delaypaint::stillKey (before), lm::delaypaint::stillKey (stepped));

    lm::DelayPaintMemory memory;
    juce::RectangleList<int> still, steppedAreas, withinAreas;
    lm::delaypaint::movingAreas (before, before, memory, 1.0f, still);
    lm::delaypaint::movingAreas (before, stepped, memory, 1.0f, steppedAreas);
    lm::delaypaint::movingAreas (before, within, memory, 1.0f, withinAreas);
    for (const auto& r : lm::outerGlowBand (620.0f, 700.0f))
        EXPECT_TRUE (steppedAreas.containsRectangle (r.getSmallestIntegerContainer())) << r.toString();
    EXPECT_EQ (withinAreas.getBounds(), still.getBounds());
    EXPECT_EQ (withinAreas.getNumRectangles(), still.getNumRectangles());
}

// Shapes filled from what KeptShapes keeps have the pixels of the page's own
// fills: a disc, a rounded field, its outline, a stroked arc, a ring and
// rectangles' frames (Graphics::drawRect), at
// the page's scales and fractional offsets, under one rectangle and many
// pieces (cut), the first time and again from what was kept, and after the
// clip moved (kept again).
TEST (DelayKeptShapes, FillsThePixelsOfTheExactFills)
{
    using lm::delaypaint::KeptShapes;
    juce::Path arc;
    arc.addCentredArc (60.0f, 40.0f, 5.5f, 5.5f, 0.0f, 0.9f, 5.58319f, true);
    const juce::PathStrokeType arcStroke { 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    struct Shape
    {
        const char* name;
        std::function<void (juce::Graphics&)> exact, kept;
    };
    const Shape shapes[] = {
        { "disc", [] (juce::Graphics& g) { lm::fillEllipseExactOrTight (g, { 20.3f, 30.1f, 4.0f, 4.0f }); },
          [] (juce::Graphics& g) { KeptShapes::fillEllipse (g, { 20.3f, 30.1f, 4.0f, 4.0f }); } },
        { "field", [] (juce::Graphics& g) { lm::fillRoundedRectangleExactOrTight (g, { 11.0f, 6.0f, 150.0f, 30.0f }, 5.0f); },
          [] (juce::Graphics& g) { KeptShapes::fillRoundedRectangle (g, { 11.0f, 6.0f, 150.0f, 30.0f }, 5.0f); } },
        { "outline", [] (juce::Graphics& g) { lm::drawRoundedRectangleExactOrTight (g, { 11.0f, 6.0f, 150.0f, 30.0f }, 5.0f, 0.67f); },
          [] (juce::Graphics& g) { KeptShapes::drawRoundedRectangle (g, { 11.0f, 6.0f, 150.0f, 30.0f }, 5.0f, 0.67f); } },
        { "arc", [&] (juce::Graphics& g) { lm::strokePathExactOrTight (g, arc, arcStroke); },
          [&] (juce::Graphics& g) { KeptShapes::stroke (g, arc, arcStroke); } },
        { "ring", [] (juce::Graphics& g) { lm::drawEllipseExactOrTight (g, { 90.4f, 20.4f, 5.2f, 5.2f }, 0.8f); },
          [] (juce::Graphics& g) { KeptShapes::drawRing (g, { 90.4f, 20.4f, 5.2f, 5.2f }, 0.8f); } },
        { "frame", [] (juce::Graphics& g) { g.drawRect (29.0f, 53.3f, 114.0f, 22.0f, 0.67f); },
          [] (juce::Graphics& g) { KeptShapes::drawRect (g, { 29.0f, 53.3f, 114.0f, 22.0f }, 0.67f); } },
        { "thin bar", [] (juce::Graphics& g) { g.drawRect (12.0f, 84.0f, 234.0f, 6.0f, 0.5f); },
          [] (juce::Graphics& g) { KeptShapes::drawRect (g, { 12.0f, 84.0f, 234.0f, 6.0f }, 0.5f); } },
    };
    for (const float scale : { 0.6f, 1.0f, 1.5f })
        for (int clip = 0; clip < 3; ++clip)
            for (const auto& shape : shapes)
                for (int round = 0; round < 2; ++round)
                {
                    auto setUp = [&] (juce::Graphics& g)
                    {
                        if (clip == 1)
                            g.reduceClipRegion (round == 0 ? juce::Rectangle<int> (0, 0, 250, 100) : juce::Rectangle<int> (3, 2, 200, 60));
                        else if (clip == 2)
                            g.reduceClipRegion (lmtest::randomPieces (round + 5, 60, 250, 100));
                        g.addTransform (juce::AffineTransform::scale (scale).translated (0.37f, 0.61f));
                        g.setColour (juce::Colour (0xb3ffc878));
                    };
                    EXPECT_EQ (lmtest::differingFills (lmtest::noisyImage (250, 100, round), setUp, shape.exact, shape.kept), 0)
                        << shape.name << ", scale " << scale << ", clip " << clip << ", round " << round;
                }
}
