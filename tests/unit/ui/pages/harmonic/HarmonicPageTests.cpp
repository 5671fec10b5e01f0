/*
 * Plays a user's mouse, wheel and waiting time on the HARMONIC page and checks what reaches the
 * parameters, the note mask, the engine's shared state and the page's own flags. Each test builds
 * its own PageBench, so no state passes from one to the next. Fixed coordinates fit the bench's
 * default 620 by 620 page; other points come from rectangles the page holds, which is why tests
 * paint again after opening a pop-up and before aiming at its parts.
 */
#include "HarmonicPageBench.h"
#include "dsp/harmonic/HarmonicTables.h"

using harmtest::HostEar;
using harmtest::maskOf;
using harmtest::PageBench;

namespace
{
const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys kRight { juce::ModifierKeys::rightButtonModifier };
// A shifted drag still needs the left button in its modifiers, as the mouse event carries both.
const juce::ModifierKeys kShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
}

// A row's travel runs from x 12 (value 0) to x 177 (value 100), 165 units in all. The press
// already sets the value, and the later drags belong to the same gesture, so the host must hear
// one begin, one end and no value outside them.
TEST (HarmonicPage, SliderDragIsOneHostGestureAndFollowsTheLaws)
{
    PageBench b;
    auto& amount = lmtest::param (b.processor, "harmAmount");
    {
        // The inner scope takes the ear off the parameter before the shift part starts.
        HostEar ear (amount);
        b.press (12.0f, 90.0f);           // row 0 on the open card
        EXPECT_NEAR (b.value ("harmAmount"), 0.0f, 0.05f);
        b.drag (50.0f, 90.0f);
        b.drag (177.0f, 95.0f);
        EXPECT_NEAR (b.value ("harmAmount"), 100.0f, 0.05f);
        b.release (177.0f, 95.0f);
        EXPECT_EQ (ear.begins, 1);
        EXPECT_EQ (ear.ends, 1);
        EXPECT_EQ (ear.strays, 0);
    }
    // Shift: the press changes nothing, 165 units move a quarter.
    b.set ("harmDecay", 40.0f);
    // Fine law: 225 - 60 = 165 units, one full travel, adds a quarter of the range, so 40 becomes
    // 65.
    b.press (60.0f, 130.0f, kShift);
    EXPECT_NEAR (b.value ("harmDecay"), 40.0f, 0.05f);
    b.drag (225.0f, 130.0f, kShift);
    EXPECT_NEAR (b.value ("harmDecay"), 65.0f, 0.1f);
    // Letting go of shift re-anchors where the value is: no jump until it moves.
    b.drag (225.0f, 130.0f, kLeft);
    EXPECT_NEAR (b.value ("harmDecay"), 100.0f, 0.1f);   // coarse law from here on: x 225 is past the end
    b.release (225.0f, 130.0f);
    // The drag target is the row number, and it keeps that number after the release.
    EXPECT_EQ (b.page.harmDragTarget, 1);
}

// Rows are 36 units apart: row 2 starts at 142 and row 7 at 322, so y 160 and y 335 fall inside
// them. A right click brings the value to 0 and stamps the row's flash with the current animation
// phase.
TEST (HarmonicPage, RightClickDoubleClickAndWheelOnARow)
{
    PageBench b;
    b.set ("harmShimmer", 70.0f);   // row 2: 142..
    b.click (100.0f, 160.0f, kRight);
    EXPECT_NEAR (b.value ("harmShimmer"), 0.0f, 0.05f);
    EXPECT_EQ (b.page.harmDragTarget, 2);
    EXPECT_FLOAT_EQ (b.page.harmRowFlash[2], b.page.harmAnimPhase);

    b.set ("harmMix", 30.0f);       // row 7: 322..
    b.wheel (100.0f, 335.0f, 0.0f);   // a delta of 0 steps down
    // 30 - 6.25 = 23.75, which is no multiple of 0.1, so the stored value is a little off; the
    // step back up lands near 30.05 and is snapped again. The 0.15 tolerance covers both
    // roundings.
    EXPECT_NEAR (b.value ("harmMix"), 30.0f - 6.25f, 0.15f);   // values snap to steps of 0.1
    b.wheel (100.0f, 335.0f, 0.5f);
    EXPECT_NEAR (b.value ("harmMix"), 30.0f, 0.15f);

    b.press (100.0f, 335.0f);       // a double-click's first press jumps...
    b.release (100.0f, 335.0f);
    // The bench sends only the double-click call here, so the press and release that come before
    // it in real use are played separately above.
    b.doubleClick (100.0f, 335.0f); // ...and the double-click sets the default
    EXPECT_NEAR (b.value ("harmMix"), 100.0f, 0.05f);
}

// Randomizing is repeated 20 times because a single round could stay below the top of the range by
// chance. getValue is the host's 0 to 1 value, so the limit holds for every id whatever its own
// units are.
TEST (HarmonicPage, RandomStaysInsideTheRangeAndResetRestoresDefaults)
{
    PageBench b;
    for (int round = 0; round < 20; ++round)
    {
        b.page.harmRandomizeAll();
        for (auto* id : lm::harm::kHarmGestureIds)
            EXPECT_LT (lmtest::param (b.processor, id).getValue(), 1.0f) << id;
    }
    b.set ("harmKey", 2.0f);
    b.set ("harmTexVolume", 12.0f);
    // Marked by hand as recorded, so that the check below shows the reset clears gesture lanes as
    // well as parameters.
    b.page.gestures.lane (3).hasData = true;
    b.page.harmResetAll();
    for (auto* id : lm::harm::kHarmGestureIds)
    {
        auto& p = lmtest::param (b.processor, id);
        EXPECT_NEAR (p.getValue(), p.getDefaultValue(), 1.0e-4f) << id;
    }
    EXPECT_FALSE (b.page.gestures.lane (3).hasData);
    EXPECT_NEAR (b.value ("harmKey"), 2.0f, 1.0e-4f);          // key, scale and texture volume are not the engine's sound controls
    EXPECT_NEAR (b.value ("harmTexVolume"), 12.0f, 0.05f);
}

// Picking a scale must change the scale parameter, the mask and the pair the engine remembers
// together, while the key stays 0 and the picker stays open for the next pick.
TEST (HarmonicPage, EveryScaleRowBuildsItsMaskAndKeepsTheKey)
{
    PageBench b;
    b.page.harmKeyPickerOpen = true;
    b.paint();
    const auto area = b.mainPicker();
    b.set ("harmKey", 0.0f);
    for (int row = 0; row < 5; ++row)
    {
        // Scale rows are 39 units apart with the first aimed at 130 below the picker's top, so row
        // 4 is hit at 130 + 156 = 286, still inside its height of 330.
        const auto at = juce::Point<int> ((int) area.getCentreX(), (int) (area.getY() + 130.0f + 39.0f * (float) row));
        b.press ((float) at.x, (float) at.y);
        b.release ((float) at.x, (float) at.y);
        EXPECT_EQ ((int) b.value ("harmScale"), row);
        EXPECT_EQ ((int) b.value ("harmKey"), 0);
        EXPECT_EQ (b.mask(), lm::buildHarmNoteMask (0, row)) << row;
        EXPECT_EQ (b.processor.engines.harmonic.harmMaskKey.load(), 0);
        EXPECT_EQ (b.processor.engines.harmonic.harmMaskScale.load(), row);
        EXPECT_TRUE (b.page.harmKeyPickerOpen);
    }
    // The loop ends on row 4, whose mask holds all twelve notes.
    EXPECT_EQ (b.mask(), maskOf ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    b.set ("harmScale", 3.0f);
    // Seven white keys share the picker's width less a margin of 8 on each side: 282 / 7, about
    // 40.3 each. The centre of D is therefore 8 + 60.4 = 68.4 from the left edge. Both clicks
    // below use that x, so only the height decides between C# and D.
    const float kw = (298.0f - 16.0f) / 7.0f;
    b.click (area.getX() + 8.0f + 1.5f * kw, area.getY() + 40.0f);    // top middle of D: C#
    EXPECT_EQ ((int) b.value ("harmKey"), 1);
    b.click (area.getX() + 8.0f + 1.5f * kw, area.getY() + 80.0f);    // lower D
    EXPECT_EQ ((int) b.value ("harmKey"), 2);
    EXPECT_EQ ((int) b.value ("harmScale"), 3);
    b.set ("harmKey", 0.0f);
    // The mask is rebuilt explicitly for key 0 and scale 3, so the comparison does not depend on
    // what the parameter write alone does.
    b.page.rebuildMask (0, 3);
    EXPECT_EQ (b.mask(), maskOf ({ 0, 2, 4, 7, 9 }));                 // PENTATONIC on C

    // A click outside the popup only closes it.
    b.click (400.0f, 560.0f);
    EXPECT_FALSE (b.page.harmKeyPickerOpen);
    // At this height the page has its SCALE NOTES strip, so an unchanged mask also shows that the
    // closing click did not reach the notes underneath.
    EXPECT_EQ (b.mask(), maskOf ({ 0, 2, 4, 7, 9 }));
}

// The retune callback looks at the mask at the moment it is called. If the page asked first and
// stored afterwards, the callback would still see the old mask and the flag would stay false.
TEST (HarmonicPage, KeyboardToggleStoresTheMaskBeforeAskingForARetune)
{
    PageBench b;
    const int W = 620, H = 620;
    // Keys are (620 - 28) / 7, about 84.6 wide, which puts the centre of D at x 140.9. One unit of
    // height separates the notes: y 569 toggles C# (index 1) and y 570 toggles D (index 2).
    const float kw = (float) (W - 28) / 7.0f;
    const float dCentre = 14.0f + 1.5f * kw;
    b.page.rebuildMask (9, 1);
    const auto before = b.mask();
    bool maskSeenAtRetune = false;
    auto ctx = b.page.getContext();
    // This replaces the bench's own callback, so a retune is only counted here and no longer
    // passed on to the processor.
    ctx.callbacks.requestRetune = [&] { maskSeenAtRetune = b.mask()[1] != before[1]; ++b.retunes; };
    b.page.setContext (ctx);

    b.click (dCentre, (float) H - 51.0f);
    EXPECT_NE (b.mask()[1], before[1]);
    EXPECT_TRUE (maskSeenAtRetune);
    EXPECT_EQ (b.retunes, 1);
    b.click (dCentre, (float) H - 50.0f);
    EXPECT_NE (b.mask()[2], before[2]);
    b.click (dCentre, (float) H - 51.0f);
    b.click (dCentre, (float) H - 50.0f);
    // Toggling each note twice restores the starting mask, yet each of the four clicks asked for a
    // retune.
    EXPECT_EQ (b.mask(), before);
    EXPECT_EQ (b.retunes, 4);
    // The pair stays: the engine keeps the edited mask.
    EXPECT_EQ (b.processor.engines.harmonic.harmMaskKey.load(), 9);
    // x is about 98.1, half a unit left of the border between C and D at 98.6, and the height is
    // below the black keys.
    b.click (14.0f + kw - 0.5f, (float) H - 30.0f);    // margin: nothing
    EXPECT_EQ (b.retunes, 4);
}

// Clicking a shape loads that shape's width and height and asks the engine to restart the motion,
// while OFF and the wheel change the shape alone. The width is put back to 10 after the first
// click so that a second reset would show.
TEST (HarmonicPage, MotionShapesPadAndHandles)
{
    PageBench b;
    auto& restart = b.processor.engines.harmonic.vowelMotionRestart;
    b.set ("harmVowelDepth", 4.9f);
    b.set ("harmVowelMotionWidth", 10.0f);
    b.click ((float) b.page.harmMotionSegmentRects[1].getCentreX(), (float) b.page.harmMotionSegmentRects[1].getCentreY());
    EXPECT_EQ ((int) b.value ("harmVowelMotion"), 1);
    EXPECT_NEAR (b.value ("harmVowelMotionWidth"), 40.0f, 0.05f);
    EXPECT_NEAR (b.value ("harmVowelMotionHeight"), 70.0f, 0.05f);
    EXPECT_NEAR (b.value ("harmVowelDepth"), 50.0f, 0.05f);
    // exchange reads the flag and clears it, so the later checks cannot be satisfied or spoiled by
    // this first request.
    EXPECT_TRUE (restart.exchange (false));

    b.set ("harmVowelMotionWidth", 10.0f);
    b.click ((float) b.page.harmMotionSegmentRects[0].getCentreX(), (float) b.page.harmMotionSegmentRects[0].getCentreY());
    EXPECT_EQ ((int) b.value ("harmVowelMotion"), 0);
    EXPECT_NEAR (b.value ("harmVowelMotionWidth"), 10.0f, 0.05f);   // OFF changes nothing else
    EXPECT_FALSE (restart.load());

    // The wheel steps shapes without resetting or restarting.
    b.paint();
    // The wheel steps from the current shape, not to the one under the mouse: over segment 2 it
    // goes from 0 to 1.
    b.wheel ((float) b.page.harmMotionSegmentRects[2].getCentreX(), (float) b.page.harmMotionSegmentRects[2].getCentreY(), -1.0f);
    EXPECT_EQ ((int) b.value ("harmVowelMotion"), 1);
    EXPECT_NEAR (b.value ("harmVowelMotionWidth"), 10.0f, 0.05f);
    EXPECT_FALSE (restart.load());

    // OFF: a press anywhere in the pad moves the point, as one gesture for both values.
    b.set ("harmVowelMotion", 0.0f);
    b.paint();
    auto& pos = lmtest::param (b.processor, "harmVowelPos");
    HostEar ear (pos);
    const auto at = lm::harm::padToScreen (620, 620, 0.25f, 0.75f);
    b.press (at.x, at.y);
    b.drag (at.x + 10.0f, at.y);
    b.release (at.x + 10.0f, at.y);
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);
    // The point was pressed at 0.75 of the pad's depth, and the drag is purely horizontal, so the
    // depth stays at 75 while the position moves.
    EXPECT_NEAR (b.value ("harmVowelDepth"), 75.0f, 0.2f);
    b.doubleClick (at.x, at.y);
    EXPECT_NEAR (b.value ("harmVowelPos"), 50.0f, 0.05f);
    EXPECT_NEAR (b.value ("harmVowelDepth"), 0.0f, 0.05f);

    // CIRCLE: the width handle drags the width, never below 0 nor above 100.
    b.set ("harmVowelMotion", 1.0f);
    b.set ("harmVowelPos", 50.0f);
    b.set ("harmVowelDepth", 50.0f);
    b.set ("harmVowelMotionWidth", 40.0f);
    b.paint();
    // The shape, width, height and centre given here must match the parameters set above, or the
    // press would miss the handle that the page has.
    const auto h = lm::harm::motionHandles (620, 620, 1, 40.0f, 70.0f, 0.0f, 0.5f, 0.5f);
    b.press (h.width.x, h.width.y);
    EXPECT_EQ (b.page.harmDragTarget, lm::harm::dragWidthHandle);
    b.drag (10.0f, h.width.y);
    EXPECT_NEAR (b.value ("harmVowelMotionWidth"), 0.0f, 0.05f);
    // x 700 lies beyond the 620 wide page, as in a drag that leaves it; the width stops at 100.
    b.drag (700.0f, h.width.y);
    EXPECT_NEAR (b.value ("harmVowelMotionWidth"), 100.0f, 0.05f);
    b.release (700.0f, h.width.y);
}

TEST (HarmonicPage, TexturePickerKnobAndWheel)
{
    PageBench b;
    const auto box = b.page.harmTextureBoxRect;
    b.wheel ((float) box.getCentreX(), (float) box.getCentreY(), 1.0f);
    // Up steps backwards and wraps from 0 to the last texture, 8; down then wraps from 8 to 0.
    EXPECT_EQ ((int) b.value ("harmTexture"), 8);
    b.wheel ((float) box.getCentreX(), (float) box.getCentreY(), -1.0f);
    EXPECT_EQ ((int) b.value ("harmTexture"), 0);

    b.set ("harmTexVolume", 50.0f);
    const auto knob = b.page.harmTextureVolumeRect;
    EXPECT_NEAR ((float) knob.getCentreX(), 620.0f - 37.5f, 1.0f);
    b.press ((float) knob.getCentreX(), (float) knob.getCentreY());
    // 80 units upwards are enough to take the knob from 50 to its top, and one wheel step down
    // then takes off 5.
    b.drag ((float) knob.getCentreX(), (float) knob.getCentreY() - 80.0f);
    EXPECT_NEAR (b.value ("harmTexVolume"), 100.0f, 0.05f);
    b.release ((float) knob.getCentreX(), (float) knob.getCentreY() - 80.0f);
    b.wheel ((float) knob.getCentreX(), (float) knob.getCentreY(), -1.0f);
    EXPECT_NEAR (b.value ("harmTexVolume"), 95.0f, 0.05f);
    b.doubleClick ((float) knob.getCentreX(), (float) knob.getCentreY());
    EXPECT_NEAR (b.value ("harmTexVolume"), 50.0f, 0.05f);

    // The list: a cell picks and stays open, a click outside only closes it.
    b.click ((float) box.getCentreX(), (float) box.getCentreY());
    EXPECT_TRUE (b.page.harmTextureMenuOpen);
    b.paint();
    const auto cell = b.page.harmTextureCellRects[4];
    b.click ((float) cell.getCentreX(), (float) cell.getCentreY());
    // Cell index 4 sets texture 5: the values run one ahead of the cell indexes.
    EXPECT_EQ ((int) b.value ("harmTexture"), 5);
    EXPECT_TRUE (b.page.harmTextureMenuOpen);
    b.set ("harmAmount", 30.0f);
    b.click (100.0f, 90.0f);          // on the AMOUNT row, outside the list
    EXPECT_FALSE (b.page.harmTextureMenuOpen);
    // x 100 lies between the slider's ends, so a click that also reached the row would have set a
    // new amount from its position.
    EXPECT_NEAR (b.value ("harmAmount"), 30.0f, 0.05f);
}

// Checks who gets a click first: an open drawer or the focus guard uses it up before the AMOUNT
// row can see it, and 30 has to survive both.
TEST (HarmonicPage, DispatchOrderDrawerAndFocusGuard)
{
    PageBench b;
    // An open drawer: a click outside only closes it.
    b.page.harmDrawerOpen = true;
    b.set ("harmAmount", 30.0f);
    b.click (100.0f, 90.0f);
    EXPECT_FALSE (b.page.harmDrawerOpen);
    EXPECT_NEAR (b.value ("harmAmount"), 30.0f, 0.05f);

    // The name box toggles the drawer and closes the other pop-ups.
    const auto name = b.page.harmPresetBarRects[2];
    b.page.harmKeyPickerOpen = true;
    b.click ((float) name.getCentreX(), (float) name.getCentreY());
    EXPECT_TRUE (b.page.harmDrawerOpen);
    EXPECT_FALSE (b.page.harmKeyPickerOpen);
    b.click ((float) name.getCentreX(), (float) name.getCentreY());
    EXPECT_FALSE (b.page.harmDrawerOpen);

    // The arrows step through 20 factory + user entries with wrap-around.
    std::vector<int> applied;
    auto ctx = b.page.getContext();
    ctx.callbacks.applyPresetAt = [&] (int i) { applied.push_back (i); };
    ctx.callbacks.userPresetNames = [] { return juce::StringArray ({ "A", "B", "C" }); };
    b.page.setContext (ctx);
    // The names callback has just been replaced, so the page has to fetch the list again before
    // the arrows can count the three user entries.
    b.page.refreshHarmUserPresets();
    b.paint();
    const auto prev = b.page.harmPresetBarRects[0], next = b.page.harmPresetBarRects[1];
    b.click ((float) prev.getCentreX(), (float) prev.getCentreY());
    // 20 + 3 entries give indexes 0 to 22, so stepping back from the start lands on 22 and
    // stepping on returns to 0.
    EXPECT_EQ (b.page.harmPresetIndex, 22);
    b.click ((float) next.getCentreX(), (float) next.getCentreY());
    EXPECT_EQ (b.page.harmPresetIndex, 0);
    EXPECT_EQ (applied, (std::vector<int> { 22, 0 }));

    // Focus guard: after the window comes back, the first click within 8
    // focused ticks only clears the guard.
    b.focused = false;
    b.tick();
    EXPECT_TRUE (b.page.harmSwallowClick);
    b.focused = true;
    b.tick (3);
    b.click (100.0f, 90.0f);
    EXPECT_NEAR (b.value ("harmAmount"), 30.0f, 0.05f);
    EXPECT_FALSE (b.page.harmSwallowClick);
    b.focused = false;
    b.tick();
    b.focused = true;
    // Eight focused ticks leave the guard set and the ninth clears it without a click.
    b.tick (8);
    EXPECT_TRUE (b.page.harmSwallowClick);
    b.tick();
    EXPECT_FALSE (b.page.harmSwallowClick);
}

// Moves the mouse over one point for each case and compares the title the page reports; the points
// come from the fixed layout or from rectangles filled by the bench's first paint.
TEST (HarmonicPage, HoverTextsAtChosenPoints)
{
    PageBench b;
    juce::String title, body;
    b.page.onHoverTip = [&] (const juce::String& t, const juce::String& bd) { title = t; body = bd; };
    struct Case { float x, y; const char* title; };
    const auto key = b.page.harmKeyBoxRect;
    const auto rnd = b.page.menuBtnRect (0);
    const Case cases[] = {
        { 100.0f, 90.0f, "AMOUNT" },
        { 100.0f, 340.0f, "MIX" },
        { 5.0f, 500.0f, "HARMONIC ENGINE" },
        { 400.0f, 200.0f, "VISUALIZER" },
        { 300.0f, 400.0f, "VOWEL PAD" },
        { 300.0f, 560.0f, "SCALE NOTES" },
        { (float) key.getCentreX(), (float) key.getCentreY(), "KEY" },
        { (float) rnd.getCentreX(), (float) rnd.getCentreY(), "RANDOMIZE" },
        { (float) b.page.harmPresetBarRects[1].getCentreX(), 28.0f, "NEXT PRESET" },
        { (float) b.page.harmTextureVolumeRect.getCentreX(), 73.0f, "TEXTURE VOLUME" },
        { (float) b.page.harmKnobRects[2].getCentreX(), (float) b.page.harmKnobRects[2].getCentreY(), "VOWEL MIX" },
    };
    for (const auto& c : cases)
    {
        b.move (c.x, c.y);
        EXPECT_EQ (title, c.title) << c.x << "," << c.y;
    }
    b.set ("harmVowelMotion", 2.0f);
    b.move (300.0f, 400.0f);
    EXPECT_TRUE (body.startsWith ("Drag to move"));

    // While the first-run card is up: only its tip, and no wheel.
    b.processor.harmKeyConfirmed.store (false);
    // The card needs both conditions: the key not yet confirmed and HARMONIC not bypassed.
    b.set ("bypassHarmonic", 0.0f);
    b.tick (30);
    EXPECT_GT (b.page.harmPromptAlpha, 0.5f);
    b.move (100.0f, 90.0f);
    EXPECT_EQ (title, "KEY SETUP");
    const float mix = b.value ("harmAmount");
    b.wheel (100.0f, 90.0f, 1.0f);
    // Compared exactly, because the wheel must not write the parameter at all; mix holds the
    // AMOUNT value.
    EXPECT_EQ (b.value ("harmAmount"), mix);
}

// The card fades with the ticks, so each stage waits long enough for the alpha to reach exactly 0
// or 1. Confirmation is stored by the click on the use button itself, before the fade out has run.
TEST (HarmonicPage, FirstRunCardUseConfirmsAndHidesForGood)
{
    PageBench b;
    b.processor.harmKeyConfirmed.store (false);
    b.tick (40);
    EXPECT_EQ (b.page.harmPromptAlpha, 0.0f);          // HARMONIC bypassed: no card
    b.set ("bypassHarmonic", 0.0f);
    b.tick (40);
    EXPECT_EQ (b.page.harmPromptAlpha, 1.0f);
    b.paint();
    // Picking a key on the card does not confirm it.
    const auto picker = b.page.harmPromptPickerRect.toFloat();
    // White key 5 counted from C is A, pitch class 9, and 5.5 key widths reach its centre.
    b.click (picker.getX() + 8.0f + 5.5f * (282.0f / 7.0f), picker.getY() + 80.0f);   // A
    EXPECT_EQ ((int) b.value ("harmKey"), 9);
    EXPECT_FALSE (b.processor.harmKeyConfirmed.load());
    const auto use = b.page.harmPromptUseRect;
    b.click ((float) use.getCentreX(), (float) use.getCentreY());
    EXPECT_TRUE (b.processor.harmKeyConfirmed.load());
    b.tick (60);
    EXPECT_EQ (b.page.harmPromptAlpha, 0.0f);
}

// The test plays the detector's part by writing to the state that the page reads through its
// published view. A listen that hears nothing is still going after 599 ticks and has given up by
// 601.
TEST (HarmonicPage, DetectTimesOutAndHandsOverTheKey)
{
    PageBench b;
    auto& d = b.processor.engines.keyDetector.keyDetectState;
    b.page.harmToggleDetect();
    EXPECT_TRUE (d.keyDetectRunning.load());
    b.tick (599);
    EXPECT_EQ (b.page.harmDetectState, lm::harm::DetectState::Listening);
    b.tick (2);
    EXPECT_EQ (b.page.harmDetectState, lm::harm::DetectState::NoClearKey);
    EXPECT_FALSE (d.keyDetectRunning.load());

    // A key without a scale keeps the current scale; the page only takes the
    // scale after it saw the key.
    b.set ("harmScale", 2.0f);
    b.page.harmToggleDetect();
    // 14 lies past the last key and is held at 11; wrapping round the octave would have given 2.
    d.detectedKey.store (14);
    b.tick();
    EXPECT_EQ (b.page.harmDetectState, lm::harm::DetectState::Heard);
    EXPECT_EQ ((int) b.value ("harmKey"), 11);
    EXPECT_EQ ((int) b.value ("harmScale"), 2);
    EXPECT_EQ (b.mask(), lm::buildHarmNoteMask (11, 2));
    // A second press starts a new listen.
    b.page.harmToggleDetect();
    EXPECT_EQ (b.page.harmDetectState, lm::harm::DetectState::Listening);
    // Detection was left in Heard, so this press clears the old key to -1; otherwise the next tick
    // could take the stale result again. A press while Listening cancels instead.
    EXPECT_EQ (d.detectedKey.load(), -1);
    b.page.harmToggleDetect();
    EXPECT_EQ (b.page.harmDetectState, lm::harm::DetectState::Idle);
    EXPECT_FALSE (d.keyDetectRunning.load());
}
