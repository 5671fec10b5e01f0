// Plain functions of the DIFFUSION page: layout, help texts, value texts,
// the tick's followers and drops, the modified check and the wavefronts.
#include <gtest/gtest.h>

#include "support/RenderHarness.h"

#include "ui/pages/diffusion/DiffusionActions.h"
#include "ui/pages/diffusion/DiffusionArt.h"
#include "ui/pages/diffusion/DiffusionField.h"
#include "ui/pages/diffusion/DiffusionFonts.h"
#include "ui/pages/diffusion/DiffusionHelp.h"
#include "ui/pages/diffusion/DiffusionLayout.h"
#include "ui/pages/diffusion/DiffusionMenuLook.h"
#include "ui/pages/diffusion/DiffusionPaintInfinite.h"
#include "ui/pages/diffusion/DiffusionPaintModes.h"
#include "ui/pages/diffusion/DiffusionShapeCache.h"
#include "ui/pages/diffusion/DiffusionTick.h"
#include "ui/pages/diffusion/DiffusionView.h"
#include "ui/pages/diffusion/DiffusionWavefronts.h"

#include <cmath>
#include <cstring>
#include <utility>

using namespace lm::diffpage;
using R = juce::Rectangle<float>;

namespace
{
// The expected numbers are rounded to two decimals, so they can be 0.005 off by themselves; the
// extra 0.001 leaves room for float error.
void expectRect (R r, float x, float y, float w, float h, const char* what)
{
    EXPECT_NEAR (r.getX(), x, 0.006f) << what;
    EXPECT_NEAR (r.getY(), y, 0.006f) << what;
    EXPECT_NEAR (r.getWidth(), w, 0.006f) << what;
    EXPECT_NEAR (r.getHeight(), h, 0.006f) << what;
}
}

TEST (DiffusionLayout, At792By637WithTheExampleCaptionWidths)
{
    CaptionWidths c;   // 30, 62, 34, 48: the example's widths
    const auto l = computeLayout (792.0f, 637.0f, c);
    expectRect (l.header, 9.50f, 9.50f, 772.99f, 38.02f, "header");
    expectRect (l.fadersPanel, 9.50f, 57.02f, 237.60f, 251.96f, "faders");
    expectRect (l.fieldPanel, 256.61f, 57.02f, 525.89f, 251.96f, "field panel");
    expectRect (l.fieldView, 264.21f, 70.63f, 510.68f, 230.75f, "field view");
    for (int i = 0; i < 6; ++i)
    {
        // The exact pitch 37.065 is used here because an error in it grows with the track number.
        expectRect (l.faderTracks[(size_t) i], l.faderTracks[0].getX() + 37.065f * (float) i, 88.63f, 6.67f, 194.75f, "track");
        // The rounded pitch 37.07 needs a tolerance that widens per track: at i = 5 it gives
        // 185.35 where 5 x 37.065 is 185.325, and 0.026 is allowed.
        EXPECT_NEAR (l.faderTracks[(size_t) i].getX() - l.faderTracks[0].getX(), 37.07f * (float) i, 0.005f * (float) i + 0.001f);
    }
    expectRect (l.faderTracks[0], 32.30f, 88.63f, 6.67f, 194.75f, "track 0");
    expectRect (l.infinitePanel, 9.50f, 318.49f, 237.60f, 309.01f, "infinite");
    expectRect (l.modesPanel, 256.61f, 318.49f, 525.89f, 309.01f, "modes");
    expectRect (l.overview, 17.11f, 335.09f, 222.39f, 113.92f, "overview");
    expectRect (l.captureButton, 48.30f, 457.01f, 160.00f, 30.00f, "capture");
    expectRect (l.gritArea, 264.21f, 382.46f, 510.68f, 237.44f, "grit");
    expectRect (l.gateMeter, 278.21f, 395.46f, 482.68f, 50.00f, "gate");
    // Three buttons share the panel's inner width with gaps of 10: 264.21 + 163.56 + 10 = 437.77.
    const float modeX[3] = { 264.21f, 437.77f, 611.33f };
    for (int k = 0; k < 3; ++k)
        expectRect (l.modeButtons[(size_t) k], modeX[k], 332.09f, 163.56f, 40.36f, "mode");
    // A row starts after its label: 17.11 + 4 + 30 + 8 = 59.11, with 30 the example's label width.
    // The label and the margins come off the width as well: 222.39 - 8 - 30 - 8 = 176.39.
    const float rowY[3] = { 506.01f, 542.97f, 579.93f };
    for (int k = 0; k < 3; ++k)
        expectRect (l.infiniteRows[(size_t) k], 59.11f, rowY[k], 176.39f, 26.96f, "row");
    // The buttons are placed from the right edge with gaps of 3, so a wider caption pushes those
    // to its left further left. Gesture is its caption plus 32, here 48 + 32 = 80.
    expectRect (l.randomizeButton, 557.50f, 13.50f, 80.0f, 24.02f, "randomize");
    expectRect (l.resetButton, 640.50f, 13.50f, 52.0f, 24.02f, "reset");
    expectRect (l.gestureButton, 695.50f, 13.50f, 80.0f, 24.02f, "gesture");
    expectRect (l.presetBar, 16.50f, 13.50f, 430.00f, 24.02f, "preset bar");
}

TEST (DiffusionLayout, MeasuredCaptionsPlaceRowsAndButtonsByTheirWidths)
{
    // The font's real widths differ from the example's; the rules stay.
    const auto c = measureCaptions();
    EXPECT_GT (c.rowLabel, 10.0f);
    // Without a third argument the layout must use the measured widths, so the expected places are
    // built from the same c and hold for whatever font is loaded.
    const auto l = computeLayout (792.0f, 637.0f);
    EXPECT_NEAR (l.infiniteRows[0].getX(), 17.11f + 4.0f + c.rowLabel + 8.0f, 0.01f);
    EXPECT_NEAR (l.infiniteRows[0].getWidth(), 222.39f - 8.0f - c.rowLabel - 8.0f, 0.01f);
    EXPECT_NEAR (l.gestureButton.getRight(), 792.0f - 9.504f - 7.0f, 0.01f);
    EXPECT_NEAR (l.gestureButton.getWidth(), c.gesture + 32.0f, 0.01f);
    EXPECT_NEAR (l.resetButton.getX(), l.randomizeButton.getRight() + 3.0f, 0.01f);
    EXPECT_NEAR (l.gestureButton.getX(), l.resetButton.getRight() + 3.0f, 0.01f);
}

TEST (DiffusionLayout, SmallPagesKeepTheirMinimums)
{
    // The margin shows how a minimum takes over: 0.012 of the width is 9.504 at 792, but only 3.6
    // at 300, so 8 wins. The left column likewise would be 0.3 x 300 = 90 and stays 150.
    const auto l = computeLayout (300.0f, 150.0f, {});
    EXPECT_FLOAT_EQ (l.header.getX(), 8.0f);                    // margin stays 8
    EXPECT_FLOAT_EQ (l.header.getHeight(), 22.0f);              // header stays 22
    EXPECT_FLOAT_EQ (l.fadersPanel.getWidth(), 150.0f);         // left column stays 150
    EXPECT_FLOAT_EQ (l.presetBar.getWidth(), 140.0f);           // the bar keeps 140 under the buttons
    EXPECT_FLOAT_EQ (l.gritArea.getHeight(), 140.0f);           // short modes panel: GRIT 140 anyway
    // At this height the fixed parts use up the panel; the field view must stop at zero height,
    // while a fader track may turn negative.
    EXPECT_GE (l.fieldView.getHeight(), 0.0f);
    // A negative track holds no point.
    const auto t = l.faderTracks[0];
    EXPECT_FALSE (holds (t, t.getCentre()));
}

TEST (DiffusionHelp, FaderTipsFollowTheModeAndKeysStayPut)
{
    struct Case { int mode; const char* key; const char* title; };
    // Only some titles depend on the mode: "pre" and "damp" change, "shape" does not. Mode 3 reads
    // like 2, and -1 like 0. Keys are case sensitive, so "SHAPE" falls back to the general tip, as
    // the empty key does.
    const Case cases[] = {
        { 0, "pre", "PRE" }, { 1, "pre", "RATE" }, { 2, "pre", "REGEN" }, { 3, "pre", "REGEN" }, { -1, "pre", "PRE" },
        { 0, "damp", "DAMP" }, { 1, "damp", "DRAMA" }, { 2, "damp", "CHAOS" },
        { 1, "shape", "SHAPE" }, { 2, "mode0", "AMBIENT" }, { 0, "fieldlen", "CAPTURE LENGTH" }, { 0, "gate", "GATE" },
        { 0, "", "DIFFUSION ENGINE" }, { 0, "SHAPE", "DIFFUSION ENGINE" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tipFor (c.key, c.mode).title, c.title) << c.key << " mode " << c.mode;
    EXPECT_EQ (tipFor ("", 0).body, "Hover any control for info.");
    EXPECT_TRUE (tipFor ("rain", 0).body.startsWith ("Scatters the frozen audio"));
}

TEST (DiffusionHelp, HitTestOrderAndZones)
{
    const auto l = computeLayout (792.0f, 637.0f, {});
    // Empty knob rectangles stand for the state before a paint has placed them; they must not
    // catch the pointer.
    const std::array<juce::Rectangle<int>, 4> noKnobs {};
    const auto t2 = l.faderTracks[2];
    struct Case { juce::Point<float> p; const char* key; };
    // A fader's hover zone is its track plus 1.5 widths on both sides, about 26.7 of the 37.07
    // pitch, so neighbours leave a gap that yields no key. For nested areas the inner control must
    // be tried before its panel: 2 units above a row is still the row, 3 units above is the panel
    // around it.
    const Case cases[] = {
        { { t2.getX() - 1.5f * t2.getWidth(), t2.getCentreY() }, "pre" },       // 1.5 widths left still hovers
        { { t2.getCentreX(), t2.getY() - 4.0f }, "pre" },                       // 4 units above
        { { t2.getX() + 2.5f * t2.getWidth() + 0.01f, t2.getCentreY() }, "" },  // past 2.5 widths: not
        { l.fieldView.getCentre(), "viz" },
        { { l.infiniteRows[1].getCentreX(), l.infiniteRows[1].getY() - 2.0f }, "rain" },
        { { l.infiniteRows[1].getCentreX(), l.infiniteRows[1].getY() - 3.0f }, "infinite" },
        { l.captureButton.getCentre(), "infinite" },                            // no key of its own
        { l.overview.getCentre(), "capture" },
        { l.randomizeButton.getCentre(), "rand" },
        { l.gestureButton.getCentre(), "gesture" },
        { l.modeButtons[1].getCentre(), "mode1" },
        { l.gateMeter.getCentre(), "gate" },
        { { l.gritArea.getX() + 3.0f, l.gritArea.getBottom() - 3.0f }, "grit" },   // no knobs before the first paint
    };
    for (const auto& c : cases)
        EXPECT_EQ (hoverHitTest (l, c.p, {}, noKnobs).key, c.key) << c.p.toString();

    // The result also carries the index of the row or mode hit, so callers need not work it out
    // from the key.
    const auto row = hoverHitTest (l, { l.infiniteRows[2].getCentreX(), l.infiniteRows[2].getCentreY() }, {}, noKnobs);
    EXPECT_EQ (row.row, 2);
    const auto mode = hoverHitTest (l, l.modeButtons[0].getCentre(), {}, noKnobs);
    EXPECT_EQ (mode.mode, 0);
    std::array<juce::Rectangle<int>, 4> knobs {};
    // The knob lies inside the GRIT area, 60 below its centre, so the point matches both; the knob
    // has to win or it could not be hovered.
    knobs[3] = l.gritArea.withSizeKeepingCentre (20, 20).toNearestInt().translated (0, 60);
    EXPECT_EQ (hoverHitTest (l, knobs[3].getCentre().toFloat(), {}, knobs).key, "dark");
}

TEST (DiffusionTexts, FaderValueTexts)
{
    struct Case { const char* label; float v; const char* text; };
    // PRE follows a square law, 200 x 0.5 x 0.5 = 50ms, which gives fine steps at the low end.
    // DECAY is linear from 0.4 to 6.5: 0.4 + 6.1 x 0.4 = 2.84, shown as 2.8s. SIZE at 0.125 is
    // 12.5 and must show 12, not 13.
    const Case cases[] = {
        { "PRE", 0.0f, "0ms" }, { "PRE", 1.0f, "200ms" }, { "PRE", 0.5f, "50ms" },
        { "DECAY", 0.0f, "0.4s" }, { "DECAY", 1.0f, "6.5s" }, { "DECAY", 0.4f, "2.8s" },
        { "MIX", 0.0f, "0" }, { "MIX", 1.0f, "100" }, { "SIZE", 0.125f, "12" }, { "RATE", 0.5f, "50" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (faderValueText (c.label, c.v), c.text) << c.label << " " << c.v;
    // The third argument adds the percent sign that the plain fader text leaves out.
    EXPECT_EQ (faderValueText ("REGEN", 0.5f, true), "50%");
    EXPECT_EQ (percentText (1.0f), "100%");
}

TEST (DiffusionTexts, CaptureStatesPresetCounterAndGate)
{
    // One progress value gives two numbers: 42.6 is rounded to 43 in the caption but cut to 42 in
    // the status.
    const auto capturing = captureTexts (2, 0.426f);
    EXPECT_EQ (capturing.caption, "43%");
    EXPECT_EQ (capturing.status, "CAPTURING 42%");
    EXPECT_EQ (captureTexts (0, 0).label, "FREEZE");
    EXPECT_EQ (captureTexts (1, 0).caption, "PLAY TO CAPTURE");
    EXPECT_EQ (captureTexts (3, 0).caption, "INFINITE HOLD");
    EXPECT_EQ (captureTexts (3, 0).label, juce::String::fromUTF8 ("\xe2\x97\x89 LOOPING"));

    // The counter is one-based and padded to two digits; -1, no selection, shows as the first
    // entry instead of 00.
    EXPECT_EQ (presetCounterText (-1, 20), "01/20");
    EXPECT_EQ (presetCounterText (23, 25), "24/25");
    EXPECT_EQ (presetCounterText (2, 24), "03/24");

    // The scale runs downwards: a higher value means a lower threshold.
    EXPECT_EQ (gateThresholdText (0.0f), "-15dB");
    EXPECT_EQ (gateThresholdText (1.0f), "-56dB");

    const auto font = uiSemiFont (13.5f);
    // Forty wide letters cannot fit in 120, so the name has to be cut; the dots count towards the
    // width limit.
    const auto longName = juce::String::repeatedString ("W", 40);
    const auto fitted = fitName (longName, font, 120.0f);
    EXPECT_TRUE (fitted.endsWith ("..."));
    EXPECT_LE (font.getStringWidthFloat (fitted), 120.0f);
}

TEST (DiffusionTick, DropsSpawnAtMostThreeAndNeverReplace)
{
    Drops drops {};
    juce::Random random (1);
    int last = 0;
    // The counter rose by 10, but one step adds three drops at most. A new drop starts at 1 and
    // ages by 0.05 in the same step, hence 0.95. The last counter still jumps to 10, so the seven
    // left out are not made up later.
    stepDrops (drops, last, 10, 3, random);
    int live = 0;
    for (const auto& d : drops)
        live += d.life > 0.0f ? 1 : 0;
    EXPECT_EQ (live, 3);
    EXPECT_FLOAT_EQ (drops[0].life, 0.95f);
    EXPECT_EQ (last, 10);

    // With each slot alive there is no room for the four new drops; the old ones just fade by 0.05
    // instead of being restarted.
    for (auto& d : drops)
        d.life = 0.5f;
    stepDrops (drops, last, 14, 3, random);
    for (const auto& d : drops)
        EXPECT_FLOAT_EQ (d.life, 0.45f);

    Drops idle {};
    stepDrops (idle, last, 20, 0, random);   // not looping
    // The difference is negative here and must count as no new drops, even though the state is
    // looping again.
    stepDrops (idle, last, 5, 3, random);    // counter went backwards
    for (const auto& d : idle)
        EXPECT_LE (d.life, 0.0f);
}

TEST (DiffusionTick, CountdownSlideAndFlash)
{
    juce::String key = "size";
    float countdown = 0.8f;
    int ticks = 0;
    // The limit of 100 ends the loop if the key is never cleared. Using up 0.8 in 51 ticks means a
    // step of roughly 0.016.
    while (key.isNotEmpty() && ticks < 100)
    {
        stepHoverCountdown (countdown, key);
        ++ticks;
    }
    EXPECT_EQ (ticks, 51);

    float slide = 0.0f;
    int slideTicks = 0;
    // The exact comparison is meant: the slide has to land on 1.0 itself. Easing that only came
    // close would run to the limit of 100 and fail the count below.
    while (slide != 1.0f && slideTicks < 100)
    {
        stepDrawerSlide (slide, true);
        ++slideTicks;
    }
    EXPECT_EQ (slideTicks, 22);

    LevelFollowers f;
    // A level far above the slow follower sets the flash to 1, and the same call decays it by
    // 0.93.
    followLevel (f, 1.0f);
    EXPECT_FLOAT_EQ (f.flash, 0.93f);
    f.flash = 0.7f;
    // Putting the slow follower back to zero repeats the same jump, so only the flash value
    // differs from the first call. At 0.7 it is not set to 1 again: 0.7 x 0.93 = 0.651.
    f.slow = 0.0f;
    followLevel (f, 1.0f);
    EXPECT_NEAR (f.flash, 0.651f, 1e-5f);   // above 0.6: it keeps decaying
}

TEST (DiffusionTick, RingReadIsMaskedAndFollowsThePeak)
{
    std::array<std::atomic<float>, 512> ring {};
    // Place 508 is what a write position of 510 reads as newest; the level is scaled by four, 0.1
    // to 0.4. The positions below all mask to 510: a thousand whole turns add nothing, and -2 &
    // 511 is 510.
    ring[508].store (0.1f);
    EXPECT_NEAR (ringLevelTarget (ring.data(), 512, 510), 0.4f, 1e-6f);   // newest: two before the write position
    EXPECT_NEAR (ringLevelTarget (ring.data(), 512, 510 + 512 * 1000), 0.4f, 1e-6f);
    EXPECT_NEAR (ringLevelTarget (ring.data(), 512, -2), 0.4f, 1e-6f);
    // This sample is far louder, so reading it would lift the result above 0.4.
    ring[509].store (-0.9f);   // odd places are skipped
    EXPECT_NEAR (ringLevelTarget (ring.data(), 512, 510), 0.4f, 1e-6f);
}

TEST (DiffusionTick, SnapshotTextAndModifiedCheck)
{
    // Each value is stored as tenths, rounded: 0.42 gives 4 and 2.0 gives 20. Halves go away from
    // zero, so -0.25 becomes -3 and 0.05 becomes 1.
    EXPECT_EQ (paramSnapshot ({ 0.5f, 0.42f, 0.3f, 0.6f, 0.0f, 2.0f, 0.14f }), "5,4,3,6,0,20,1,");
    EXPECT_EQ (paramSnapshot ({ -0.25f, 0.05f, 0, 0, 0, 0, 0 }), "-3,1,0,0,0,0,0,");

    ModifiedState m;
    // The first snapshot for a key becomes the baseline, and later ones are compared with it as
    // text. So 0.54 still reads 5 and counts as unmodified, 0.56 reads 6 and is modified, and
    // going back to 0.5 clears the mark.
    stepModified (m, 3, paramSnapshot ({ 0.5f, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ (m.baselineKey, 3);
    EXPECT_FALSE (m.modified);
    stepModified (m, 3, paramSnapshot ({ 0.54f, 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE (m.modified);
    stepModified (m, 3, paramSnapshot ({ 0.56f, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE (m.modified);
    stepModified (m, 3, paramSnapshot ({ 0.5f, 0, 0, 0, 0, 0, 0 }));
    EXPECT_FALSE (m.modified);
    stepModified (m, 4, paramSnapshot ({ 0.9f, 0, 0, 0, 0, 0, 0 }));   // a new selection takes a fresh baseline
    EXPECT_FALSE (m.modified);
    // With the flag set the key is 20 plus the first index, otherwise it is the second index
    // unchanged, so -1 stays "none".
    EXPECT_EQ (selectionKey (true, 3, 7), 23);
    EXPECT_EQ (selectionKey (false, 3, 7), 7);
    EXPECT_EQ (selectionKey (false, -1, -1), -1);
}

TEST (DiffusionActions, ValueLaws)
{
    // The track spans y 100 to 300 with 1 at the top: y 200 gives 0.5, and points past either end
    // are clamped.
    const R track (10.0f, 100.0f, 6.0f, 200.0f);
    EXPECT_FLOAT_EQ (faderAbsoluteValue (track, 90.0f), 1.0f);
    EXPECT_FLOAT_EQ (faderAbsoluteValue (track, 200.0f), 0.5f);
    EXPECT_FLOAT_EQ (faderAbsoluteValue (track, 320.0f), 0.0f);
    // A fine drag moves a tenth as far: 200 up on a track of 200 adds 0.1. On a track of 20 the
    // same drag would add 1.0, so the next check must stop at 1. Rows use the same tenth, but
    // sideways.
    EXPECT_NEAR (fineFaderValue (0.5f, 200.0f, 0.0f, 200.0f), 0.6f, 1e-6f);
    EXPECT_FLOAT_EQ (fineFaderValue (0.98f, 200.0f, 0.0f, 20.0f), 1.0f);
    EXPECT_NEAR (fineRowValue (0.3f, 50.0f, 150.0f, 100.0f), 0.4f, 1e-6f);
    // Moving 150 upwards covers the full range; with the fine flag it gives 0.25, so the full
    // range then takes 600.
    EXPECT_FLOAT_EQ (gritDragValue (0.0f, 300.0f, 150.0f, false), 1.0f);
    EXPECT_FLOAT_EQ (gritDragValue (0.0f, 300.0f, 150.0f, true), 0.25f);
    EXPECT_FLOAT_EQ (wheelStep (1.0f, false), 0.05f);
    EXPECT_FLOAT_EQ (wheelStep (1.0f, true), 0.005f);
    // A wheel movement this small counts as none, not as a whole fine step.
    EXPECT_FLOAT_EQ (wheelStep (1.0e-6f, true), 0.0f);
    EXPECT_FLOAT_EQ (faderResetValue (2), 0.2f);
    EXPECT_FLOAT_EQ (faderResetValue (4), 0.5f);
}

TEST (DiffusionMenuLook, IdealSizes)
{
    DiffMenuLook look;
    int w = 0, h = 0;
    // The height of 40 passed in does not decide the row height: a separator gets 8 and a text row
    // 16.
    look.getIdealPopupMenuItemSize ({}, true, 40, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 8);
    look.getIdealPopupMenuItemSize ("Select All", false, 40, w, h);
    EXPECT_EQ (h, 16);
    EXPECT_EQ (w, (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("Select All")) + 36);
}

TEST (DiffusionArt, OverridePicturesAreCheckedBeforeDecoding)
{
    // This only picks an unused name; the directory itself is made by the next call.
    const auto dir = juce::File::createTempFile ("diffart");
    dir.createDirectory();
    // A PNG header that claims 9000 × 10 pixels: refused unread.
    const unsigned char header[24] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                       0, 0, 0x23, 0x28, 0, 0, 0, 10 };
    const auto huge = dir.getChildFile ("huge.png");
    huge.replaceWithData (header, sizeof (header));
    EXPECT_FALSE (loadOverridePicture (huge).isValid());
    EXPECT_FALSE (loadOverridePicture (dir).isValid());                       // a directory
    EXPECT_FALSE (loadOverridePicture (dir.getChildFile ("none.png")).isValid());

    juce::Image small (juce::Image::RGB, 40, 20, true);
    const auto ok = dir.getChildFile ("ok.png");
    {
        // The inner scope closes the stream, so the file is complete on disk before it is loaded.
        juce::FileOutputStream out (ok);
        juce::PNGImageFormat().writeImageToStream (small, out);
    }
    EXPECT_TRUE (loadOverridePicture (ok).isValid());
    dir.deleteRecursively();
}

TEST (DiffusionArt, BuiltInBackgroundHasOneDominantHue)
{
    const auto bg = makeFieldBackground();
    ASSERT_EQ (bg.getWidth(), 1600);
    ASSERT_EQ (bg.getHeight(), 904);
    // The hue is measured, not assumed, because recolouring shifts from the source hue to the
    // target; measuring the result again shows that the main hue really moved.
    const float hue = dominantHue (bg);
    EXPECT_NEAR (hue, 0.76f, 0.03f);
    const auto shifted = recolour (bg, hue, 0.2f);
    EXPECT_NEAR (dominantHue (shifted), 0.2f, 0.03f);
}

// The RGB picture's straight row path (with its per-colour table) writes what
// the per-pixel path writes for the same picture held as ARGB: on the
// built-in background for each mode's hue, and on noise with far more colours
// than the table has slots (every slot overwritten many times, grey pixels
// that keep their colour), copied in uneven bands.
TEST (DiffusionArt, RecolourRowsMatchThePerPixelPath)
{
    // The pixels start uncleared, and the loop below fills each of them. The fixed seed keeps a
    // failure repeatable.
    juce::Image noise (juce::Image::RGB, 301, 97, false);
    juce::Random rng (7);
    for (int y = 0; y < noise.getHeight(); ++y)
        for (int x = 0; x < noise.getWidth(); ++x)
        {
            const auto v = (juce::uint8) rng.nextInt (256);
            // Greys lie on every eleventh diagonal. The random colours are forced opaque because
            // an RGB picture keeps no alpha.
            noise.setPixelAt (x, y, (x + y) % 11 == 0 ? juce::Colour (v, v, v)
                                                      : juce::Colour ((juce::uint32) rng.nextInt() | 0xff000000u));
        }
    const auto bg = makeFieldBackground();
    const float bgHue = dominantHue (bg);
    // 0 and 0.999 sit on either side of the point where the hue wraps round.
    for (const auto& [source, sourceHue] : { std::pair { bg, bgHue }, std::pair { noise, 0.3f } })
        for (const float target : { 0.0f, 0.2f, 0.55f, 0.999f })
        {
            // The pixel format chooses the path inside recolourRows, so converting the source is
            // enough to reach the slow one.
            const auto argb = source.convertedToFormat (juce::Image::ARGB);
            juce::Image fast (juce::Image::ARGB, source.getWidth(), source.getHeight(), false);
            juce::Image slow (juce::Image::ARGB, source.getWidth(), source.getHeight(), false);
            // The last band runs past the picture, for the noise 74 to 111 with 97 rows, so
            // recolourRows has to stop at the bottom itself.
            for (int y = 0; y < source.getHeight(); y += 37)
                recolourRows (source, fast, sourceHue, target, y, y + 37);
            recolourRows (argb, slow, sourceHue, target, 0, source.getHeight());
            const juce::Image::BitmapData a (fast, juce::Image::BitmapData::readOnly), b (slow, juce::Image::BitmapData::readOnly);
            int differing = 0;
            // Rows are compared over width x 4 bytes, not the full line stride, since padding
            // after the pixels may hold anything.
            for (int y = 0; y < source.getHeight(); ++y)
                differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) source.getWidth() * 4) != 0 ? 1 : 0;
            EXPECT_EQ (differing, 0) << source.getWidth() << " wide, target hue " << target;
        }
}

// The background drawn ahead in bands (a flip's frames, home-screen ticks) is
// the one drawn whole, and so is its copy for the page's mode; the other
// modes' copies come a band per page tick, and a mode asked for halfway
// through its copy is finished at once, the same.
TEST (DiffusionArt, TheBackgroundDrawnAheadInBandsIsTheWholeOne)
{
    FieldHologram whole, ahead;
    // The reference gets its picture directly and is marked as tried, so it does not go through
    // the banded drawing under test.
    whole.bgImage = makeFieldBackground();
    whole.bgTried = true;

    // Two units a picture row, the copy's start (its hue scan), one unit per sixteen copy rows.
    EXPECT_EQ (ahead.aheadWorkLeft (1), 2 * 904 + 120 + 57);
    // The total is 1985 units, so 23 a call comes to about 87 calls; the check asks for more than
    // 40 to leave slack. The cap of 10000 ends the loop if the work never runs out.
    int steps = 0;
    for (; ahead.aheadWorkLeft (1) > 0 && steps < 10000; ++steps)
        ahead.prepareAhead (1, 23);   // bands that end mid-row and straddle the two stages
    EXPECT_GT (steps, 40);   // spread over the calls, not drawn on the first
    ASSERT_TRUE (ahead.bgTried);
    EXPECT_EQ (lmtest::differingPixels (ahead.bgImage, whole.bgImage), 0);
    ASSERT_TRUE (ahead.bgByMode[1].isValid());
    EXPECT_EQ (lmtest::differingPixels (ahead.bgByMode[1], whole.backgroundForMode (1)), 0);
    // Work ahead is done for the mode asked for, so mode 0 must not have a copy yet.
    EXPECT_FALSE (ahead.bgByMode[0].isValid());

    ahead.prepareNextBackground();   // a band of mode 0's copy
    EXPECT_FALSE (ahead.bgByMode[0].isValid());
    // Asking for mode 0 now finishes its started copy within the call. Before that it stayed
    // invalid, so a half-made picture cannot be shown.
    EXPECT_EQ (lmtest::differingPixels (ahead.backgroundForMode (0), whole.backgroundForMode (0)), 0);
    int ticks = 0;
    // Modes 0 and 1 have their copies, so these ticks go to mode 2. Eight ticks for 904 rows is
    // 113 a tick on average.
    for (; ! ahead.bgByMode[2].isValid() && ticks < 100; ++ticks)
        ahead.prepareNextBackground();
    EXPECT_EQ (ticks, 8);
    EXPECT_EQ (lmtest::differingPixels (ahead.bgByMode[2], whole.backgroundForMode (2)), 0);
}

// The kept outline paints what the Graphics' outline (and the page's table-free
// fill of it) paints, while its clip,
// transform and colour change between paints (one cache across all of them).
TEST (DiffusionShapeCache, KeptOutlineMatchesTheGraphicsUnderChangingClipsAndTransforms)
{
    struct Case
    {
        juce::RectangleList<int> clip;
        float scale, dx;
        juce::uint8 alpha;
    };
    // At scale 1.5 the outline's right edge lands at 53.5 x 1.5 = 80.25, past the first rectangle,
    // so that side shows only where the two added rectangles reach.
    juce::RectangleList<int> several (juce::Rectangle<int> (0, 0, 60, 200));
    several.add ({ 70, 30, 60, 40 });
    several.add ({ 10, 150, 120, 20 });
    // The order matters, as each case finds the cache left by the one before. The first two differ
    // only in alpha, so the kept table must serve both; the later ones change the clip, the scale
    // or the shift and must not reuse stale coverage.
    const Case cases[] = { { juce::RectangleList<int> ({ 0, 0, 160, 220 }), 1.0f, 0.0f, 90 },
                           { juce::RectangleList<int> ({ 0, 0, 160, 220 }), 1.0f, 0.0f, 200 },   // kept table
                           { juce::RectangleList<int> ({ 15, 20, 50, 90 }), 1.0f, 0.0f, 200 },
                           { several, 1.0f, 0.3f, 140 },
                           { several, 1.5f, 0.0f, 255 },
                           { juce::RectangleList<int> ({ 0, 0, 160, 220 }), 0.6f, 2.0f, 60 } };
    lm::diffpage::CachedOutline cache;
    // The stroke is centred on the edge, so at scale 1 the left side covers x 19 to 22 exactly,
    // while the top covers y 10.5 to 13.5 and needs half-covered pixels.
    const juce::Rectangle<float> area (20.5f, 12.0f, 33.0f, 140.0f);
    for (const auto& c : cases)
    {
        juce::Image kept (juce::Image::ARGB, 160, 220, true), graphics (juce::Image::ARGB, 160, 220, true),
            fast (juce::Image::ARGB, 160, 220, true);
        for (auto* image : { &kept, &graphics, &fast })
        {
            juce::Graphics g (*image);
            g.fillAll (juce::Colour (0xff203040));
            // The clip is set before the transform, so its rectangles stay in image pixels
            // whatever the scale. The outline is scaled first and then shifted: in the last case
            // its left edge is 20.5 x 0.6 + 2 = 14.3.
            g.reduceClipRegion (c.clip);
            g.addTransform (juce::AffineTransform::scale (c.scale).translated (c.dx, 0.0f));
            g.setColour (juce::Colours::white.withAlpha (c.alpha));
            if (image == &kept)
                lm::diffpage::drawRoundedCached (g, cache, area, 8.0f, 3.0f);
            else if (image == &fast)
                lm::diffpage::drawRoundedFast (g, area, 8.0f, 3.0f);
            else
                g.drawRoundedRectangle (area, 8.0f, 3.0f);
        }
        int differing = 0;
        for (int y = 0; y < 220; ++y)
            for (int x = 0; x < 160; ++x)
                differing += kept.getPixelAt (x, y) != graphics.getPixelAt (x, y)
                             || kept.getPixelAt (x, y) != fast.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "scale " << c.scale << ", alpha " << (int) c.alpha;
    }
}
