/*
 * Pins down the HARMONIC page's geometry and value rules by calling free functions with plain
 * numbers; no component is created and no state passes between tests. Page size is handed in,
 * usually 620 by 620, with narrower or shorter pages where limits matter. Many checks come in
 * pairs on either side of an edge, so they fix whether a boundary belongs to an area as well as
 * where it lies. Hit tests answer with an index, or -1 for a miss.
 */
#include "ui/pages/harmonic/HarmonicLayout.h"
#include "ui/pages/harmonic/HarmonicPageTables.h"

#include <gtest/gtest.h>

using namespace lm::harm;

TEST (HarmonicLayout, RowHeightFollowsThePageHeight)
{
    // The cases fit (H - 300) / 7 rounded down and held within 26..36. 510 gives 30, 551 gives 35
    // and 552 gives 36, while 481 would give 25 and is raised to 26.
    const std::pair<int, int> cases[] = { { 450, 26 }, { 481, 26 }, { 482, 26 }, { 510, 30 }, { 551, 35 }, { 552, 36 }, { 620, 36 }, { 900, 36 } };
    for (auto [H, rh] : cases)
        EXPECT_EQ (rowHeight (H), rh) << H;
}

TEST (HarmonicLayout, SliderBandsOverlapAndTheUpperRowWins)
{
    // Open card: rh 36, row 0 is 70..110 for presses (strict) and 70..109 for the wheel.
    EXPECT_EQ (sliderPressRow (620, 100, 70.0f), -1);
    // Rows are 36 apart but their bands are 40 high, so row 0 and row 1 share the stretch from 106
    // to 110.
    EXPECT_EQ (sliderPressRow (620, 100, 70.5f), 0);
    EXPECT_EQ (sliderPressRow (620, 100, 109.9f), 0);
    EXPECT_EQ (sliderPressRow (620, 100, 108.0f), 0);     // in both bands: the upper one
    EXPECT_EQ (sliderPressRow (620, 186, 90.0f), -1);      // right of the rows
    EXPECT_EQ (sliderHitTest (620, 13, 90), -1);
    // The wheel reaches further right than a press: x 189 still counts here, while a press at 186
    // misses.
    EXPECT_EQ (sliderHitTest (620, 189, 90), 0);
    EXPECT_EQ (sliderHitTest (620, 100, 106), 0);
    EXPECT_EQ (sliderHitTest (620, 100, 110), 1);
    // This is y 362, just past the band of row 7, the last one.
    EXPECT_EQ (sliderHitTest (620, 100, 70 + 8 * 36 + 4), -1);
    // Bands shrink with the row height. At y 262 a 40-high band of row 6 would still win over row
    // 7.
    EXPECT_EQ (sliderHitTest (450, 100, 70 + 7 * 26 + 10), 7);
}

TEST (HarmonicLayout, SliderLaws)
{
    // The track runs from x 12 to 177, 165 units, and positions beyond either end are clamped. The
    // middle is 12 + 82.5 = 94.5.
    EXPECT_FLOAT_EQ (sliderValueAt (12.0f), 0.0f);
    EXPECT_FLOAT_EQ (sliderValueAt (177.0f), 1.0f);
    EXPECT_FLOAT_EQ (sliderValueAt (300.0f), 1.0f);
    EXPECT_FLOAT_EQ (sliderValueAt (0.0f), 0.0f);
    EXPECT_NEAR (sliderValueAt (94.5f), 0.5f, 1.0e-6f);
    // A fine drag of 165 units moves a quarter of the range.
    EXPECT_NEAR (sliderFineValue (0.5f, 50.0f, 215.0f), 0.75f, 1.0e-6f);
    // 250 units to the left would take off about 0.38, so 0.1 stops at zero.
    EXPECT_NEAR (sliderFineValue (0.1f, 50.0f, -200.0f), 0.0f, 1.0e-6f);
}

TEST (HarmonicLayout, ButtonRowEndsTwentyFourUnitsFromTheRight)
{
    // Widths are listed from left to right, but the row is laid out from the right edge: GESTURE
    // covers 531..596, RESET 481..526 and RANDOM 416..476.
    const std::array<int, 3> w { 60, 45, 65 };
    const auto random = menuBtnRect (620, 620, 0, w), reset = menuBtnRect (620, 620, 1, w), gesture = menuBtnRect (620, 620, 2, w);
    EXPECT_EQ (gesture.getRight(), 620 - 24);
    EXPECT_EQ (reset.getRight() + 5, gesture.getX());
    EXPECT_EQ (random.getRight() + 5, reset.getX());
    EXPECT_EQ (random.getY(), 620 - 292);
    EXPECT_EQ (menuBtnHitTest (620, 620, gesture.getX(), gesture.getY(), w), 2);
    // The right edge is outside the button, as in a JUCE rectangle.
    EXPECT_EQ (menuBtnHitTest (620, 620, gesture.getRight(), gesture.getY(), w), -1);
    EXPECT_LT (menuBtnRect (100, 620, 0, w).getX(), 0);   // nothing clamps a narrow page
}

TEST (HarmonicLayout, PadMappingAndItsInverse)
{
    const int W = 620, H = 620;
    // The second coordinate points up: 1 is the top of the pad at y 368 and 0 the bottom at 484.
    // Out-of-range input is clamped in both directions.
    EXPECT_EQ (padToScreen (W, H, 0.0f, 1.0f), juce::Point<float> (16.0f, 368.0f));
    EXPECT_EQ (padToScreen (W, H, 1.0f, 0.0f), juce::Point<float> (604.0f, 484.0f));
    EXPECT_EQ (padToScreen (W, H, -0.5f, 1.7f), padToScreen (W, H, 0.0f, 1.0f));
    for (float p : { 0.0f, 0.25f, 0.6f, 1.0f })
        for (float d : { 0.0f, 0.4f, 1.0f })
        {
            const auto s = padToScreen (W, H, p, d);
            const auto back = screenToPad (W, H, s.x, s.y);
            EXPECT_NEAR (back.x, p, 1.0e-5f);
            EXPECT_NEAR (back.y, d, 1.0e-5f);
        }
    EXPECT_EQ (screenToPad (W, H, -40.0f, 900.0f), juce::Point<float> (0.0f, 0.0f));
    // The area that takes the mouse is two units larger on each side than the mapped one, so the
    // extreme values can be grabbed. Its left and top edges are inside, its right and bottom edges
    // outside.
    EXPECT_TRUE (inPad (W, H, 14, H - 254));
    EXPECT_FALSE (inPad (W, H, W - 14, H - 200));
    EXPECT_FALSE (inPad (W, H, 100, H - 134));
}

TEST (HarmonicLayout, HandlesAtZeroSizeKeepTheirMinimumDistance)
{
    const int W = 620, H = 620;
    const auto h = motionHandles (W, H, 1, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f);
    const auto c = padToScreen (W, H, 0.5f, 0.5f);
    EXPECT_NEAR (h.width.x - c.x, 16.0f, 1.0e-3f);
    // The vertical distance is scaled by the pad's proportions, 116 high to 588 wide, so the
    // minimum of 16 becomes about 3.2 units. The angle handle's 22 is not scaled.
    EXPECT_NEAR (c.y - h.height.y, 16.0f * 116.0f / (float) (W - 32), 1.0e-3f);
    EXPECT_NEAR (c.y - h.angle.y, 22.0f, 1.0e-3f);

    // SWEEP places the height handle at the minimum too, whatever the height.
    const auto sweep = motionHandles (W, H, 2, 40.0f, 100.0f, 0.0f, 0.5f, 0.5f);
    EXPECT_NEAR (c.y - sweep.height.y, 16.0f * 116.0f / (float) (W - 32), 1.0e-3f);
}

TEST (HarmonicLayout, HandlePickPrefersTheNearerAndTiesGoAngleHeightWidth)
{
    MotionHandles h;
    h.angle = { 100, 100 };
    h.height = { 100, 100 };
    h.width = { 100, 100 };
    // All three handles lie 5 units away, so only the tie order decides.
    EXPECT_EQ (pickHandle (h, 1, { 105, 100 }), dragAngleHandle);
    h.height = { 104, 100 };
    // Height is now 1 unit away against 5 for the angle handle, so distance goes before the tie
    // order.
    EXPECT_EQ (pickHandle (h, 1, { 105, 100 }), dragHeightHandle);
    EXPECT_EQ (pickHandle (h, 2, { 105, 100 }), dragAngleHandle);     // SWEEP has no height handle
    h.width = { 105, 100 };
    EXPECT_EQ (pickHandle (h, 1, { 105, 100 }), dragWidthHandle);
    EXPECT_EQ (pickHandle (h, 1, { 200, 200 }), 0);
    // The other two are slightly further, at about 15.5 and 15.8 units, and so out of reach.
    EXPECT_EQ (pickHandle (h, 1, { 100, 115 }), dragAngleHandle);     // exactly 15 units reaches
}

TEST (HarmonicLayout, PickerKeysBlackOverWhiteAndMarginsMiss)
{
    const juce::Rectangle<float> area (209.0f, 92.0f, 298.0f, 330.0f);
    // Seven white keys share the width left after a margin of 8 on both sides, about 40.3 units
    // each.
    const float kw = (298.0f - 16.0f) / 7.0f, x0 = 209.0f + 8.0f;
    const int dCentre = (int) (x0 + 1.5f * kw);
    EXPECT_EQ (pickerKeyAt (area, { dCentre, 92 + 40 }), 1);     // top middle of D: the C# black key
    EXPECT_EQ (pickerKeyAt (area, { dCentre, 92 + 64 }), 1);
    EXPECT_EQ (pickerKeyAt (area, { dCentre, 92 + 65 }), 2);     // below the black key: D
    EXPECT_EQ (pickerKeyAt (area, { dCentre, 92 + 96 }), 2);
    EXPECT_EQ (pickerKeyAt (area, { dCentre, 92 + 97 }), -1);
    EXPECT_EQ (pickerKeyAt (area, { (int) (x0 + 0.5f * kw), 92 + 30 }), 0);   // C has no black key over it
    EXPECT_EQ (pickerKeyAt (area, { (int) (x0 + kw - 0.5f), 92 + 80 }), -1);   // the gap between C and D
    // Scale rows start at 125 and repeat every 39 units, of which the first 36 respond. So 161
    // falls in the gap, 164 begins row 1, and the last row, 4, still answers at 316.
    EXPECT_EQ (pickerScaleRowAt (area, { 300, 92 + 125 }), 0);
    EXPECT_EQ (pickerScaleRowAt (area, { 300, 92 + 161 }), -1);
    EXPECT_EQ (pickerScaleRowAt (area, { 300, 92 + 164 }), 1);
    EXPECT_EQ (pickerScaleRowAt (area, { 300, 92 + 125 + 4 * 39 + 35 }), 4);
    EXPECT_EQ (pickerScaleRowAt (area, { 209 + 9, 92 + 130 }), -1);
}

TEST (HarmonicLayout, KeyboardBlackKeysEndFiftyUnitsAboveTheBottom)
{
    const int W = 620, H = 620;
    const float kw = (float) (W - 28) / 7.0f;
    const int dCentre = (int) (14.0f + 1.5f * kw);
    // Black keys take y from H - 99 to H - 51. Below them the same x belongs to the white key D.
    EXPECT_EQ (keyboardKeyAt (W, H, dCentre, H - 51), 1);
    EXPECT_EQ (keyboardKeyAt (W, H, dCentre, H - 50), 2);
    EXPECT_EQ (keyboardKeyAt (W, H, dCentre, H - 99), 1);
    EXPECT_EQ (keyboardKeyAt (W, H, dCentre, H - 100), -1);
    EXPECT_EQ (keyboardKeyAt (W, H, dCentre, H - 14), -1);
    EXPECT_EQ (keyboardKeyAt (W, H, (int) (14.0f + kw - 0.5f), H - 30), -1);   // margin between C and D
    EXPECT_EQ (keyboardKeyAt (W, H, W - 20, H - 30), 11);
}

TEST (HarmonicLayout, KnobAndWheelLaws)
{
    // A full turn takes 160 units of upward travel, so 80 adds 0.5 and 16 adds 0.1. The result is
    // clamped to 0..1.
    EXPECT_FLOAT_EQ (knobDragValue (0.5f, 300, 220), 1.0f);     // 80 up from 50 reaches 100
    EXPECT_FLOAT_EQ (knobDragValue (0.0f, 300, 140), 1.0f);
    EXPECT_FLOAT_EQ (knobDragValue (0.0f, 300, 400), 0.0f);
    EXPECT_NEAR (knobDragValue (0.25f, 300, 284), 0.35f, 1.0e-6f);
    // Texture: wheel up at OFF gives ARTIFACT, down at ARTIFACT gives OFF.
    EXPECT_EQ (wheelStep (0, +1, 9), 8);
    // Wheel up goes to the previous entry and down to the next, wrapping at both ends of the list.
    EXPECT_EQ (wheelStep (8, -1, 9), 0);
    EXPECT_EQ (wheelStep (3, -1, 9), 4);
    // Motion shapes: OFF follows RANDOM and precedes CIRCLE.
    EXPECT_EQ (wheelStep (4, -1, 5), 0);
    EXPECT_EQ (wheelStep (0, +1, 5), 4);
}

TEST (HarmonicLayout, ThickenShowsCubesInSteps)
{
    // Collects the indices and not just a count, because the order has a gap: at 0.25 cube 8 is
    // shown while 6 and 7 are still hidden.
    auto shown = [] (float density)
    {
        std::vector<int> v;
        for (int j = 0; j < 11; ++j)
            if (cubeVisible (j, density))
                v.push_back (j);
        return v;
    };
    EXPECT_EQ (shown (0.0f), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (shown (0.25f), (std::vector<int> { 0, 1, 2, 3, 4, 5, 8 }));
    EXPECT_EQ (shown (0.5f).size(), 11u);
    EXPECT_EQ (shown (1.0f).size(), 11u);
}

TEST (HarmonicLayout, TextureListStaysInsideThePage)
{
    // The list starts 163 units left of the given x, then is held between 16 and the page width
    // less 350. At 600 that gives 270 instead of 437. On a page 300 wide the upper limit would be
    // negative, and the left margin of 16 wins.
    EXPECT_EQ (textureListX (400.0f, 620), 237);
    EXPECT_EQ (textureListX (600.0f, 620), 270);
    EXPECT_EQ (textureListX (100.0f, 620), 16);
    EXPECT_EQ (textureListX (250.0f, 300), 16);
}

TEST (HarmonicLayout, DetectTexts)
{
    using S = DetectState;
    EXPECT_EQ (detectMainText (S::Idle, 0, 0, 0, -1, -1), "DETECT FROM MY AUDIO");
    EXPECT_EQ (detectMainText (S::Heard, 0, 0, 0, 9, 1), "HEARD  A MINOR");
    EXPECT_EQ (detectMainText (S::Heard, 0, 0, 0, 14, 7), "HEARD  B CHROMATIC");   // clamped
    // The relative key lies three semitones up from a minor root, A to C, and three down from a
    // major one, C to A.
    EXPECT_EQ (detectSubText (S::Heard, 0.87f, 9, 1), "87% match - or its relative, C MAJOR");
    EXPECT_EQ (detectSubText (S::Heard, 0.5f, 0, 0), "50% match - or its relative, A MINOR");
    EXPECT_EQ (detectMainText (S::Listening, 0.0f, 1.0f, 0.0f, -1, -1), "LISTENING.");
    EXPECT_EQ (detectMainText (S::Listening, 0.0f, 1.0f, 0.5f, -1, -1), "LISTENING..");
    EXPECT_EQ (detectMainText (S::Listening, 0.0f, 1.0f, 0.7f, -1, -1), "LISTENING...");
    // The waiting text needs both a low first number and a second one large enough: 0.0 with 1.0
    // still says LISTENING, and so does 0.05 with 1.6.
    EXPECT_EQ (detectMainText (S::Listening, 0.01f, 1.6f, 0.0f, -1, -1), "WAITING FOR AUDIO - HIT PLAY");
    EXPECT_EQ (detectMainText (S::Listening, 0.05f, 1.6f, 0.0f, -1, -1), "LISTENING.");
    EXPECT_EQ (detectMainText (S::NoClearKey, 0, 0, 0, -1, -1), "NO CLEAR KEY - PICK ONE BELOW");
}

TEST (HarmonicLayout, HostValuesAreClampedBeforeTheyIndexATable)
{
    EXPECT_EQ (clampIndex (-3.0f, 12), 0);
    // The fraction is cut off, not rounded; rounding 11.9 would give 12, one past the end of a
    // table of 12.
    EXPECT_EQ (clampIndex (11.9f, 12), 11);
    EXPECT_EQ (clampIndex (40.0f, 9), 8);
    // Converting NaN to an int is undefined in C++, and ordinary comparisons with it are false, so
    // a plain range check could let it through.
    EXPECT_EQ (clampIndex (std::numeric_limits<float>::quiet_NaN(), 5), 0);
}
