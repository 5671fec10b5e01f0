/*
 * Tests the delay page at three levels: the layout functions that turn pointer positions into
 * controls and values into text, the page itself driven by simulated mouse events, and the random
 * and reset actions. A page test builds its own DelayPageRig, sets parameters by normalised value,
 * presses, drags or wheels, then reads the result back from the parameters, the page's fields or
 * the processor. Rig positions are in design-frame units, so a distance meant in pixels is divided
 * by rig.s(). Timer ticks are made by hand with timerCallback, which is when the page takes up a
 * chain order stored in the processor. The menu presenter is global, so the test that replaces it
 * also puts it back.
 */
#include "unit/ui/pages/delay/DelayPageRig.h"
#include "ui/look/MenuPresenter.h"
#include "ui/pages/delay/DelayActions.h"
#include "ui/pages/delay/DelayLayout.h"

#include <gtest/gtest.h>

using namespace lm::delaypage;
using lmtest::DelayPageRig;

namespace
{
const auto left = juce::ModifierKeys::leftButtonModifier;
const auto right = juce::ModifierKeys::rightButtonModifier;
// Holds both flags at once, because a fine drag is told from a plain one by the Shift flag that
// comes with each mouse move.
const auto shiftLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
}

//==============================================================================
TEST (DelayLayout, PointerMapsIntoTheDesignFrameShiftedBy32Units)
{
    // About 0.925 pixels per unit: a page 620 pixels wide shows a frame 670 units wide.
    const float s = 620.0f / 670.0f;
    const auto top = toUnits (0.0f, 0.0f, s);
    EXPECT_FLOAT_EQ (top.y, 32.0f);
    // The way back from units to pixels: the 32 units come off y before scaling, so unit (404,
    // 108) lies at pixel (404 * s, 76 * s) and must return unchanged.
    const auto p = toUnits (404.0f * s, (108.0f - 32.0f) * s, s);
    EXPECT_NEAR (p.x, 404.0f, 1.0e-4f);
    EXPECT_NEAR (p.y, 108.0f, 1.0e-4f);
}

TEST (DelayLayout, PressZonesInTheirOrderWithStrictEdges)
{
    // The sync flag is part of the input because the same point means different things: (450, 130)
    // is a time drag with sync off and the division menu with sync on. The index tells apart
    // controls that share one name, such as tiles, mode tabs and pilot buttons; RANDOM, RESET and
    // the gesture button carry 0, 1 and 2.
    struct Case { float x, y; bool sync; Control control; int index; };
    const Case cases[] = {
        { 450, 130, false, Control::delayTime, 0 },
        { 450, 130, true, Control::divisionMenu, 0 },
        { 450, 110, true, Control::delayTime, 0 },      // outside the menu's band: still a drag
        { 450, 155, true, Control::delayTime, 0 },
        { 404, 130, false, Control::none, 0 },           // the left edge itself is outside
        { 404.01f, 130, false, Control::delayTime, 0 },
        { 600, 130, false, Control::feedback, 0 },
        { 450, 170, false, Control::sync, 0 },
        { 600, 170, false, Control::pingPong, 0 },
        { 500, 70, false, Control::mix, 0 },
        { 420, 320, false, Control::modeTab, 0 },
        { 640, 320, false, Control::modeTab, 3 },
        { 450, 390, false, Control::saturation, 0 },
        { 600, 390, false, Control::ducking, 0 },
        { 60, 260, false, Control::tile, 0 },
        { 330, 260, false, Control::tile, 3 },
        { 116, 260, false, Control::none, 0 },           // the gap between tiles 0 and 1
        { 620, 448, false, Control::bendToggle, 0 },
        { 450, 560, false, Control::range, 0 },
        { 520, 560, false, Control::rate, 0 },
        { 600, 560, false, Control::snap, 0 },
        { 450, 670, false, Control::pilot, 0 },
        { 530, 670, false, Control::pilot, 1 },
        { 600, 670, false, Control::pilot, 2 },
        { 488.5f, 670, false, Control::none, 0 },        // between SYNC and LOOSE
        { 500, 627, false, Control::bendMix, 0 },
        { 45, 90, false, Control::presetPrev, 0 },
        { 200, 90, false, Control::presetName, 0 },
        { 365, 90, false, Control::presetNext, 0 },
        { 80, 124, false, Control::random, 0 },
        { 200, 124, false, Control::reset, 1 },
        { 300, 124, false, Control::gesture, 2 },
    };
    for (const auto& c : cases)
    {
        const auto hit = pressHit ({ c.x, c.y }, c.sync);
        EXPECT_EQ ((int) hit.control, (int) c.control) << c.x << ", " << c.y;
        // The index is compared only when the control is right, since the index of some other
        // control would just add a second, misleading failure.
        if (hit.control == c.control)
        {
            EXPECT_EQ (hit.index, c.index) << c.x << ", " << c.y;
        }
    }
    // Double click and wheel reach further down on DELAY TIME and the bend MIX.
    EXPECT_EQ ((int) adjustHit ({ 450, 185 }).control, (int) Control::delayTime);
    EXPECT_EQ ((int) adjustHit ({ 500, 615 }).control, (int) Control::bendMix);
    // The same point that adjustHit gives to the bend MIX is empty for a press, so the two hit
    // tests can't be swapped for each other.
    EXPECT_EQ ((int) pressHit ({ 500, 615 }, false).control, (int) Control::none);
}

TEST (DelayLayout, ChainMovesFollowTheInsertionRule)
{
    // The position in the array is the slot on screen and the value is the stage kind, so slot 3
    // holds stage 5 here.
    const std::array<int, 6> order { 0, 2, 3, 5, 1, 4 };
    // The tile is taken out first and then put in at the target slot of what is left: without
    // stage 0 the row is 2, 3, 5, 1, 4, and slot 2 of that lies between 3 and 5. The tiles passed
    // over move along by one; it is not a swap of two tiles.
    EXPECT_EQ (moveTile (order, 0, 2), (std::array<int, 6> { 2, 3, 0, 5, 1, 4 }));
    // Moving backwards works the same way: stage 5 leaves slot 3 and goes in at the front, pushing
    // 0, 2 and 3 one slot to the right.
    EXPECT_EQ (moveTile (order, 3, 0), (std::array<int, 6> { 5, 0, 2, 3, 1, 4 }));
    EXPECT_EQ (moveTile (order, 1, 1), order);
    EXPECT_EQ (nearestTileSlot (tileCentre (2)), 2);
    // Half-way between two centres the lower slot wins.
    EXPECT_EQ (nearestTileSlot ({ (tileCentre (1).x + tileCentre (2).x) / 2, 261 }), 1);
    EXPECT_EQ (chainCaption (order), "IN  >  SAT  >  EQ  >  DUCK  >  BEND  >  OUT");
    // Stage 5 reads BEND when it is in slot 3 but is not named in the last slot, and stage 1 adds
    // no word in either order. The caption therefore depends on the slot as well as on the stage.
    EXPECT_EQ (chainCaption ({ 0, 1, 2, 3, 4, 5 }), "IN  >  SAT  >  EQ  >  DUCK  >  OUT");
}

TEST (DelayLayout, HelpTextsSplitIntoTitleAndBody)
{
    // Only the start of the body is compared, so the rest of a help text can be reworded without
    // touching these cases.
    struct Case { float x, y; const char* title; const char* bodyStart; };
    const Case cases[] = {
        { 80, 124, "RANDOM randomizes every delay parameter", "time, feedback" },
        { 200, 124, "RESET", "restores every" },
        { 450, 130, "DELAY TIME", "sets the gap" },
        { 600, 448 + 0, "ON/OFF", "enables PITCH BEND" },
        { 430, 320, "DIGITAL", "gives clean" },
        { 640, 320, "REVERSE", "plays each echo" },
        { 100, 250, "SIGNAL CHAIN", "Drag a tile" },
        { 353, 457, "EQ RESET", "returns all six" },
        { 500, 670, "LOOSE", "fires bends" },
        { 5, 5, "DELAY ENGINE", "Hover any control for info." },
    };
    for (const auto& c : cases)
    {
        const auto split = splitHelp (helpTextAt ({ c.x, c.y }));
        EXPECT_EQ (split.title, c.title) << c.x << ", " << c.y;
        EXPECT_TRUE (split.body.startsWith (c.bodyStart)) << split.body;
    }
    // Text without leading capitals has no title of its own: it gets the page's general title, and
    // the whole text is kept as the body.
    const auto plain = splitHelp ("just words here");
    EXPECT_EQ (plain.title, "DELAY ENGINE");
    EXPECT_EQ (plain.body, "just words here");
    // A title stops at three words, even when a fourth word in capitals follows.
    EXPECT_EQ (splitHelp ("A B C D rest").title, "A B C");
}

TEST (DelayLayout, ValueTexts)
{
    EXPECT_EQ (delayValueText (true, 5, 0), "1/4");
    // Division indices outside the list go to its nearest end: 20 reads as the last entry and -3
    // as the first.
    EXPECT_EQ (delayValueText (true, 20, 0), "1/32");
    EXPECT_EQ (delayValueText (true, -3, 0), "1/1");
    // Milliseconds are cut, not rounded: 349.9 reads 349.
    EXPECT_EQ (delayValueText (false, 5, 349.9f), "349");
    EXPECT_FALSE (feedbackLoops (99.4f));
    // The limit sits where the percentage would round to 100, so 99.5 counts as looping and 99.4
    // does not.
    EXPECT_TRUE (feedbackLoops (99.5f));
    // Twenty segments with rounding: 0.975 * 20 is 19.5 and lights all of them, while 0.024 * 20
    // is 0.48 and lights none.
    EXPECT_EQ (litSegments (0.975f), 20);
    EXPECT_EQ (litSegments (0.024f), 0);
    // The readout is cut towards zero, so half a millisecond below zero shows as a plain 0 without
    // a sign.
    EXPECT_EQ (bendReadout (-0.5f), "0ms");
    EXPECT_EQ (bendReadout (12.7f), "+12ms");
    // The thresholds belong to the upper name: 0.33 is already 5TH and 0.66 already OCT, while
    // 0.32 is still 4TH.
    EXPECT_STREQ (rangeName (0.33f), "5TH");
    EXPECT_STREQ (rangeName (0.66f), "OCT");
    EXPECT_STREQ (rangeName (0.32f), "4TH");
    EXPECT_EQ (timingIndex (0.33f), 1);
    EXPECT_EQ (timingIndex (0.66f), 2);
    EXPECT_EQ (pitchBendStateFor (1.0f), 2);
    // Wheel up goes to a lower index, and the ends hold: index 0 can't go lower and 13 can't go
    // higher.
    EXPECT_EQ (wheelDivision (5, 1.0f), 4);
    EXPECT_EQ (wheelDivision (0, 1.0f), 0);
    EXPECT_EQ (wheelDivision (13, -1.0f), 13);
}

TEST (DelayLayout, EmblemCrossFadeIsBlankAtItsMiddle)
{
    // The fade runs from 0 to 280. The old emblem is gone by 140 and the new one only starts
    // there, so the two never overlap; at 210, half-way through the second half, the new one is at
    // 0.5.
    const auto mid = emblemCrossFade (140.0);
    EXPECT_FLOAT_EQ (mid.out, 0.0f);
    EXPECT_FLOAT_EQ (mid.in, 0.0f);
    EXPECT_FLOAT_EQ (emblemCrossFade (0.0).out, 1.0f);
    EXPECT_FLOAT_EQ (emblemCrossFade (280.0).in, 1.0f);
    EXPECT_FLOAT_EQ (emblemCrossFade (280.0).out, 0.0f);
    EXPECT_NEAR (emblemCrossFade (210.0).in, 0.5f, 1.0e-5f);
}

//==============================================================================
TEST (DelayPage, KnobDragsAreOneHostGestureWithTheirLaws)
{
    DelayPageRig rig;
    rig.setNorm ("feedback", 0.2f);
    // Attached after the starting value is set, so that the set-up is not counted with the drag's
    // own changes.
    lmtest::DelayHostEar ear (rig.param ("feedback"));
    rig.press (560, 130);
    rig.dragTo (560 + 50.0f / rig.s(), 130);          // 50 pixels right
    // A full turn takes 200 pixels, so 100 pixels add 0.5 to the starting 0.2. The distance counts
    // from the press, not from the previous move: the earlier 50 pixels are not added on top.
    rig.dragTo (560 + 100.0f / rig.s(), 130);         // 100 pixels right: +0.5
    rig.release (560 + 100.0f / rig.s(), 130);
    EXPECT_NEAR (rig.norm ("feedback"), 0.7f, 1.0e-3f);
    // Two moves but a single begin and end: the gesture stays open from press to release, so a
    // host can record the drag as one edit.
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);
    EXPECT_EQ (ear.strays, 0);
    EXPECT_GE (ear.values, 2);

    // DELAY TIME follows vertical movement (up raises), WET/DRY jumps to x.
    rig.setNorm ("syncMode", 0.0f);
    rig.setNorm ("delayTime", 0.5f);
    rig.press (450, 130);
    rig.dragTo (450, 130 - 40.0f / rig.s());
    rig.release (450, 130 - 40.0f / rig.s());
    EXPECT_NEAR (rig.norm ("delayTime"), 0.7f, 1.0e-3f);
    // The track starts at 412 and is 234 units wide, so 117 units in is its middle. The value
    // comes from the position itself, whatever the mix was before.
    rig.press (412 + 117, 70);
    rig.dragTo (412 + 117, 70);
    rig.release (412 + 117, 70);
    EXPECT_NEAR (rig.norm ("mix"), 0.5f, 1.0e-3f);
}

TEST (DelayPage, ShiftReanchorsWithoutAJump)
{
    DelayPageRig rig;
    rig.setNorm ("saturation", 0.3f);
    rig.press (450, 390);
    rig.dragTo (450, 390 - 20.0f / rig.s());                         // +0.1
    EXPECT_NEAR (rig.norm ("saturation"), 0.4f, 1.0e-3f);
    // The pointer stays where it was and only the modifier changes. Without a new anchor the 20
    // pixels already moved would be counted again at the fine rate, and the value would fall from
    // 0.4 to 0.325.
    rig.dragTo (450, 390 - 20.0f / rig.s(), shiftLeft);              // Shift pressed: no move
    EXPECT_NEAR (rig.norm ("saturation"), 0.4f, 1.0e-3f);
    // Shift makes the drag four times finer: 40 pixels give 0.05 instead of 0.2.
    rig.dragTo (450, 390 - 60.0f / rig.s(), shiftLeft);              // 40 fine pixels: +0.05
    EXPECT_NEAR (rig.norm ("saturation"), 0.45f, 1.0e-3f);
    // The same holds on the way back: counted from the press at the full rate, 60 pixels would
    // make the value jump to 0.6.
    rig.dragTo (450, 390 - 60.0f / rig.s(), left);                   // Shift released: no move
    EXPECT_NEAR (rig.norm ("saturation"), 0.45f, 1.0e-3f);
    rig.release (450, 390);
}

TEST (DelayPage, RangeDragQuantisesAndWheelSteps)
{
    DelayPageRig rig;
    rig.setNorm ("driftRange", 0.0f);
    rig.page.timerCallback();
    rig.press (450, 560);
    rig.dragTo (450, 560 - 28.0f);   // 28 pixels of the design frame up: 0.504 -> 5TH
    rig.release (450, 560);
    // 28 units are 25.9 pixels at this scale; the law works in pixels, so check the step.
    EXPECT_FLOAT_EQ (rig.norm ("driftRange"), 0.5f);

    rig.setNorm ("driftRange", 0.0f);
    rig.page.timerCallback();
    // One wheel notch moves a whole step here, not the small amount the plain knobs use.
    rig.wheel (450, 560, 1.0f);
    EXPECT_FLOAT_EQ (rig.norm ("driftRange"), 0.5f);
    rig.wheel (450, 560, 1.0f);
    EXPECT_FLOAT_EQ (rig.norm ("driftRange"), 1.0f);
    rig.wheel (450, 560, -1.0f);
    EXPECT_FLOAT_EQ (rig.norm ("driftRange"), 0.5f);
}

TEST (DelayPage, WheelAndDoubleClickOnTheKnobs)
{
    DelayPageRig rig;
    auto& division = rig.param ("noteDivision");
    rig.setNorm ("syncMode", 1.0f);
    division.setValueNotifyingHost (division.convertTo0to1 (5.0f));
    rig.wheel (450, 130, 1.0f);
    EXPECT_EQ (juce::roundToInt (division.convertFrom0to1 (division.getValue())), 4);
    // Index 0 is the end of the list: another notch up must leave it there and not wrap round to
    // the last division.
    division.setValueNotifyingHost (0.0f);
    rig.wheel (450, 130, 1.0f);
    EXPECT_EQ (juce::roundToInt (division.convertFrom0to1 (division.getValue())), 0);

    rig.setNorm ("syncMode", 0.0f);
    rig.setNorm ("ducking", 0.5f);
    // One notch adds 0.05 on a plain knob.
    rig.wheel (600, 390, 1.0f);
    EXPECT_NEAR (rig.norm ("ducking"), 0.55f, 1.0e-3f);
    rig.page.mouseDoubleClick (rig.at (600, 390, left, 2));
    EXPECT_NEAR (rig.norm ("ducking"), rig.param ("ducking").getDefaultValue(), 1.0e-4f);

    // With sync on, the time knob stands for the note division, so the double click must reset
    // that parameter and not the delay time.
    rig.setNorm ("syncMode", 1.0f);
    division.setValueNotifyingHost (division.convertTo0to1 (9.0f));
    rig.page.mouseDoubleClick (rig.at (450, 185, left, 2));   // double click reaches down to 188
    EXPECT_NEAR (division.getValue(), division.getDefaultValue(), 1.0e-4f);
}

TEST (DelayPage, DivisionMenuTicksTheCurrentItemAndSetsTheChosenIndex)
{
    DelayPageRig rig;
    auto& division = rig.param ("noteDivision");
    rig.setNorm ("syncMode", 1.0f);
    division.setValueNotifyingHost (division.convertTo0to1 (8.0f));

    int shown = 0, tickedId = -1;
    std::function<void (int)> answer;
    // Stands in for the real popup, which would wait for a user: it notes which item is ticked and
    // keeps the result callback, so the test can answer later.
    lm::setMenuPresenter ([&] (juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> onResult)
    {
        ++shown;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().isTicked)
                tickedId = it.getItem().itemID;
        answer = std::move (onResult);
    });
    rig.click (450, 135);
    // Put back before the first ASSERT, which leaves the test on failure. The lambda refers to
    // locals of this test and must not stay installed after they are gone.
    lm::setMenuPresenter ({});
    ASSERT_EQ (shown, 1);
    // Item ids are the division index plus one, because JUCE keeps id 0 for a dismissed menu.
    // Index 8 is therefore id 9, and the answer 6 below selects index 5.
    EXPECT_EQ (tickedId, 9);            // index 8, "1/8"
    EXPECT_TRUE (rig.page.divisionMenuOpen);
    answer (6);                          // "1/4"
    EXPECT_EQ (juce::roundToInt (division.convertFrom0to1 (division.getValue())), 5);
    EXPECT_FALSE (rig.page.divisionMenuOpen);
    rig.page.divisionMenuCallback (0);   // dismissed: nothing changes
    EXPECT_EQ (juce::roundToInt (division.convertFrom0to1 (division.getValue())), 5);
}

TEST (DelayPage, SwitchesTabsAndPitchBendClicks)
{
    DelayPageRig rig;
    rig.setNorm ("syncMode", 0.0f);
    rig.click (450, 170);
    EXPECT_GT (rig.norm ("syncMode"), 0.5f);
    rig.click (450, 170);
    EXPECT_LT (rig.norm ("syncMode"), 0.5f);
    rig.click (560, 320);   // tab 2: TAPE
    EXPECT_EQ (juce::roundToInt (rig.param ("delayMode").convertFrom0to1 (rig.norm ("delayMode"))), 2);

    // The toggle has three states but does not step through them: from 2 it goes to 0, and from 0
    // to 1, so state 2 is not brought back by switching on again.
    rig.page.pitchBendState = 2;
    rig.click (620, 448);
    EXPECT_EQ (rig.page.pitchBendState, 0);
    EXPECT_FLOAT_EQ (rig.norm ("driftMode"), 0.0f);
    rig.click (620, 448);
    EXPECT_EQ (rig.page.pitchBendState, 1);
    rig.click (530, 670);
    // The middle one of three pilot buttons, index 1, writes 0.5.
    EXPECT_NEAR (rig.norm ("driftPilot"), 0.5f, 1.0e-4f);
    // The bend MIX track starts at 448 and is 168 units wide, so 84 units in is one half.
    rig.click (448 + 84, 627);
    EXPECT_NEAR (rig.norm ("driftStep1"), 0.5f, 1.0e-2f);
}

TEST (DelayPage, TileDropReordersAndWritesTheWholeOrder)
{
    DelayPageRig rig;
    rig.page.timerCallback();
    rig.press (tileCentre (0).x, 261);
    // A few units off the centre and above the row: the drop goes to the nearest slot, so it need
    // not be exact.
    rig.dragTo (tileCentre (2).x + 3, 250);
    rig.page.timerCallback();
    rig.release (tileCentre (2).x + 3, 250);
    // Stage 0 leaves slot 0 of the default order 0, 2, 3, 5, 1, 4 and goes in at slot 2. All six
    // entries are written, not just the tiles that moved.
    EXPECT_EQ (rig.processor.delayChainOrder.load(), (std::array<int, 6> { 2, 3, 0, 5, 1, 4 }));
    EXPECT_EQ (rig.page.chainOrder, (std::array<int, 6> { 2, 3, 0, 5, 1, 4 }));

    // Dropped back on its own slot: the order stays and is still written.
    rig.processor.delayChainOrder.store ({ 1, 0, 2, 3, 4, 5 });
    rig.page.timerCallback();
    EXPECT_EQ (rig.page.chainOrder, (std::array<int, 6> { 1, 0, 2, 3, 4, 5 }));   // re-read each tick
    rig.press (tileCentre (1).x, 261);
    rig.release (tileCentre (1).x, 261);
    EXPECT_EQ (rig.processor.delayChainOrder.load(), (std::array<int, 6> { 1, 0, 2, 3, 4, 5 }));
}

TEST (DelayPage, ADropNeverWritesAnOldOrderBack)
{
    DelayPageRig rig;
    rig.page.timerCallback();
    rig.press (tileCentre (0).x, 261);
    rig.dragTo (tileCentre (3).x, 261);
    // A preset loads another order while the tile is held.
    rig.processor.delayChainOrder.store ({ 5, 3, 2, 0, 1, 4 });
    rig.page.timerCallback();
    // Had the drop used the order seen at the press, it would write 2, 3, 5, 0, 1, 4 over the
    // newly loaded one. The drop is given up instead, and both the processor and the page keep the
    // new order.
    rig.release (tileCentre (3).x, 261);
    EXPECT_EQ (rig.processor.delayChainOrder.load(), (std::array<int, 6> { 5, 3, 2, 0, 1, 4 }));
    EXPECT_EQ (rig.page.chainOrder, (std::array<int, 6> { 5, 3, 2, 0, 1, 4 }));

    // An order that is no permutation shows the default tiles.
    rig.processor.delayChainOrder.store ({ 0, 0, 2, 3, 4, 5 });
    rig.page.timerCallback();
    EXPECT_EQ (rig.page.chainOrder, lm::kDefaultDelayChainOrder);
}

TEST (DelayPage, TileBypassSoloAndLock)
{
    DelayPageRig rig;
    const auto ctrlRight = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto ctrlLeft = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    // Default order: tile 0 SATURATION (0), tile 1 FEEDBACK EQ (2), tile 3 PITCH BEND (5).
    rig.click (tileCentre (1).x, 261, right);
    // The flags go by stage kind, not by slot: the tile in slot 1 is stage 2.
    EXPECT_TRUE (rig.processor.delayStageDisabled.get (2));
    rig.click (tileCentre (0).x, 261, ctrlRight);   // solo SATURATION
    EXPECT_EQ (rig.page.soloKind, 0);
    // A solo has no flag of its own in the processor: it sets the bypass flag of the other five
    // stages, while the page remembers the flags from before.
    EXPECT_EQ (rig.processor.delayStageDisabled.load(), (std::array<bool, 6> { false, true, true, true, true, true }));
    rig.click (tileCentre (0).x, 261, ctrlRight);   // again: the saved flags return
    EXPECT_EQ (rig.page.soloKind, -1);
    EXPECT_EQ (rig.processor.delayStageDisabled.load(), (std::array<bool, 6> { false, false, true, false, false, false }));

    rig.click (tileCentre (0).x, 261, ctrlRight);
    rig.click (tileCentre (3).x, 261, right);       // bypass during a solo: the solo ends, flags stay
    EXPECT_EQ (rig.page.soloKind, -1);
    // Starting from the solo's flags, the click only turns stage 5 back on. The flags saved before
    // the solo are not restored, so stages 1 to 4 stay bypassed.
    EXPECT_EQ (rig.processor.delayStageDisabled.load(), (std::array<bool, 6> { false, true, true, true, true, false }));

    rig.click (tileCentre (3).x, 261, ctrlLeft);    // lock PITCH BEND
    // The stage locks begin at group 4 of the shared lock flags, so stage 5 has group 9.
    EXPECT_TRUE (rig.processor.delayLockGroups.get (4 + 5));

    // A page built again starts from what the processor holds.
    lm::DelayTerminalUI again;
    again.setContext (rig.page.getContext());
    EXPECT_EQ (again.stageDisabled, (std::array<bool, 6> { false, true, true, true, true, false }));
    EXPECT_TRUE (again.stageLock[5]);
}

TEST (DelayPage, RefocusSwallowsTheFirstPress)
{
    DelayPageRig rig;
    rig.page.refocusSwallow = true;
    rig.setNorm ("syncMode", 0.0f);
    // The first press only clears the flag and must not reach the SYNC switch under it; the second
    // click works as usual.
    rig.click (450, 170);
    EXPECT_LT (rig.norm ("syncMode"), 0.5f);
    EXPECT_FALSE (rig.page.refocusSwallow);
    rig.click (450, 170);
    EXPECT_GT (rig.norm ("syncMode"), 0.5f);
}

TEST (DelayPage, MovesReportHelpEveryTimeAndTheDrawerSilencesThem)
{
    DelayPageRig rig;
    int calls = 0;
    juce::String title;
    rig.page.onHoverTip = [&] (const juce::String& t, const juce::String&) { ++calls; title = t; };
    rig.page.mouseMove (rig.at (450, 390));
    rig.page.mouseMove (rig.at (451, 390));
    // Two moves inside the same control still give two reports: the page does not hold back a
    // repeated tip.
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (title, "SATURATION");
    rig.page.mouseMove (rig.at (560, 320));
    EXPECT_EQ (rig.page.hoverTab, 2);

    bool drawer = false;
    rig.page.onPresetDrawerChanged = [&] (bool open) { drawer = open; };
    rig.click (200, 90);
    EXPECT_TRUE (rig.page.drawerOpen);
    EXPECT_TRUE (drawer);
    rig.page.mouseMove (rig.at (450, 390));
    // Two moves over SATURATION and one over the tab make three; the move made while the drawer is
    // open adds none.
    EXPECT_EQ (calls, 3);
    // A press elsewhere closes the drawer and does nothing else.
    rig.setNorm ("syncMode", 0.0f);
    rig.click (450, 170);
    EXPECT_FALSE (rig.page.drawerOpen);
    EXPECT_FALSE (drawer);
    EXPECT_LT (rig.norm ("syncMode"), 0.5f);
}

TEST (DelayPage, ButtonsCallTheirActions)
{
    DelayPageRig rig;
    std::vector<juce::String> calls;
    rig.page.onDelayRandom = [&] { calls.push_back ("random"); };
    rig.page.onDelayReset = [&] { calls.push_back ("reset"); };
    rig.page.onDelayGestureClear = [&] { calls.push_back ("clear"); };
    rig.page.onDelayGestureStop = [&] { calls.push_back ("stop"); };
    rig.page.onDelayGestureOverdub = [&] { calls.push_back ("overdub"); };
    rig.click (80, 124);
    rig.click (200, 124);
    rig.click (300, 124);
    // The state is set on the page by hand, so the same button can be tried empty, with data and
    // while recording without a real gesture.
    rig.page.gestureHasData = true;
    rig.click (300, 124);
    rig.page.gestureRecording = true;
    rig.click (300, 124);
    rig.click (300, 124, right);
    // Six clicks give seven calls, so a single click can set off more than one action. The list is
    // compared in order, and a missing, extra or swapped call fails.
    EXPECT_EQ (calls, (std::vector<juce::String> { "random", "clear", "reset", "stop", "overdub", "stop", "clear" }));
    EXPECT_FLOAT_EQ (rig.page.buttonFlash[2], 1.0f);
    // A click sets the button's flash to full, and the page's timer lets it fade, to 0.88 after
    // the first tick.
    rig.page.timerCallback();
    EXPECT_NEAR (rig.page.buttonFlash[2], 0.88f, 1.0e-5f);
}

//==============================================================================
TEST (DelayActions, RandomStaysInItsRanges)
{
    DelayPageRig rig;
    // A fixed seed repeats the same draws on each run with the same C library, so a failing round
    // can be found again.
    std::srand (1234);
    // The rig is kept for all rounds, so each draw starts from the values and bands the last one
    // left; bands shaped earlier must be made flat again.
    for (int round = 0; round < 300; ++round)
    {
        const int mode = lm::delayactions::randomise (rig.page.getContext(), [] { return std::rand(); });
        EXPECT_GE (rig.norm ("feedback"), 0.15f - 1.0e-4f);
        EXPECT_LT (rig.norm ("feedback"), 0.80f);
        EXPECT_GE (rig.norm ("mix"), 0.25f - 1.0e-4f);
        EXPECT_LT (rig.norm ("mix"), 0.80f);
        EXPECT_LT (rig.norm ("saturation"), 0.6f);
        EXPECT_LT (rig.norm ("ducking"), 0.7f);
        EXPECT_GE (rig.norm ("driftStep1"), 0.35f - 1.0e-4f);
        EXPECT_TRUE (mode >= 0 && mode <= 2);

        const auto bands = lm::delayeq::fromTable (rig.processor.feedbackEqBands.load());
        const float f = rig.norm ("feedback");
        int shaped = 0;
        for (const auto& b : bands)
        {
            EXPECT_NE (b.type, lm::delayeq::notch);
            EXPECT_TRUE (b.enabled);
            // An exact comparison on purpose: an untouched band has to hold these very values, and
            // anything else counts as shaped.
            const bool flat = b.type == lm::delayeq::bell && b.q == 1.0f && b.gainDb == 0.0f;
            if (! flat)
            {
                ++shaped;
                EXPECT_GE (b.gainDb, -9.0f - 1.0e-4f);
                // The largest boost shrinks as feedback grows: at 0.15 a band may rise by 3.4 dB,
                // at 0.8 by only 0.8 dB.
                EXPECT_LE (b.gainDb, (1.0f - f) * 4.0f + 1.0e-3f);
            }
        }
        EXPECT_LE (shaped, 2);
    }
}

TEST (DelayActions, ResetReturnsDefaultsAndFlatBandsButKeepsTheChain)
{
    DelayPageRig rig;
    rig.setNorm ("feedback", 0.9f);
    rig.setNorm ("driftMode", 1.0f);
    // The order and the bypass flag are moved off their defaults first, so a reset that touched
    // them would show up below.
    rig.processor.delayChainOrder.store ({ 5, 3, 2, 0, 1, 4 });
    rig.processor.delayStageDisabled.set (3, true);
    const int serial = rig.processor.feedbackEqSerial.load();
    lm::delayactions::reset (rig.page.getContext());
    EXPECT_NEAR (rig.norm ("feedback"), rig.param ("feedback").getDefaultValue(), 1.0e-4f);
    EXPECT_NEAR (rig.norm ("driftMode"), rig.param ("driftMode").getDefaultValue(), 1.0e-4f);
    // The bands must be announced as one change: the serial rises by exactly one, not once for
    // each band.
    EXPECT_EQ (rig.processor.feedbackEqSerial.load(), serial + 1);
    const auto bands = lm::delayeq::fromTable (rig.processor.feedbackEqBands.load());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ (bands[(size_t) i].freqHz, lm::kDefaultEqFrequencies[(size_t) i]);
        EXPECT_EQ (bands[(size_t) i].gainDb, 0.0f);
    }
    EXPECT_EQ (rig.processor.delayChainOrder.load(), (std::array<int, 6> { 5, 3, 2, 0, 1, 4 }));
    EXPECT_TRUE (rig.processor.delayStageDisabled.get (3));
}
