// The TEXTURE page on a real parameter tree: drags and clicks as host
// gestures, double-click defaults, wheel steps, typed entry, the tick,
// RANDOM and RESET, the preset arrows and the tips it sends.

#include "TexturePageFixture.h"

using namespace lm;

// Drives the TEXTURE page by calling its mouse handlers and timer callback directly, then reads
// the results back from the real parameters. A page has to be rendered once before it is pressed,
// since the paint writes the areas that a press is checked against. Time passes just when a test
// calls the timer, so animation and focus behaviour can be counted in ticks. A listener on a
// parameter checks that dragged values reach the host between one gesture begin and one gesture
// end. Preset, focus and preset-name answers come from the fixture's fields, which the tests
// change mid-run.
TEST (TexturePage, ARailDragIsOneHostGestureFromPressToRelease)
{
    textest::TexturePage f;
    f.render();
    // Declared after the page, so it is destroyed first and removes itself while the parameter
    // still exists.
    textest::HostEar ear (f.param ("texFlangManual"));

    f.press (30, 480);                  // MANUAL rail, left end: jumps to 0
    EXPECT_NEAR (f.value ("texFlangManual"), 0.0f, 0.05f);
    f.drag (165, 480);
    EXPECT_NEAR (f.value ("texFlangManual"), 50.0f, 0.05f);
    f.drag (600, 480);                  // beyond the right end
    EXPECT_NEAR (f.value ("texFlangManual"), 100.0f, 0.05f);
    f.release (600, 480);

    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);
    // A stray value is one that arrives outside a begin and end pair; zero shows that even the
    // jump made by the press came after the gesture had begun.
    EXPECT_EQ (ear.strayValues, 0);
    // The parameter starts at its default of 10.4, so the moves to 0, 50 and 100 are three real
    // changes. More notifications than that are allowed.
    EXPECT_GE (ear.values, 3);
    EXPECT_EQ (f.page.activeRail, -1);
}

TEST (TexturePage, FineDragsAndShiftInTheMiddle)
{
    textest::TexturePage f;
    f.render();
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    f.set ("texFlangDepth", 40.0f);

    // A Shift-click changes nothing; a Shift-drag of a whole rail width adds 25.
    f.press (100, 520, shift);
    // Without Shift the same press would have jumped to (100 - 30) / 270, about 26.
    EXPECT_NEAR (f.value ("texFlangDepth"), 40.0f, 0.05f);
    f.drag (370, 520, shift);
    EXPECT_NEAR (f.value ("texFlangDepth"), 65.0f, 0.05f);

    // Letting go of Shift snaps to the pointer; pressing it again goes on from there.
    f.drag (165, 520);
    EXPECT_NEAR (f.value ("texFlangDepth"), 50.0f, 0.05f);
    // The first event after Shift returns sets a new starting point and moves nothing. Had the 108
    // pixels counted, fine drag would have added 10 and given 60.
    f.drag (165 + 108, 520, shift);
    EXPECT_NEAR (f.value ("texFlangDepth"), 50.0f, 0.05f) << "the re-based drag starts where it was";
    // 54 pixels are a fifth of the 270 wide rail, so fine drag adds a fifth of 25.
    f.drag (165 + 108 + 54, 520, shift);
    EXPECT_NEAR (f.value ("texFlangDepth"), 55.0f, 0.05f);
    // The release is far from the rail; a drag ends wherever the button comes up.
    f.release (0, 0);
}

TEST (TexturePage, TransportDragsAreOneGestureAndMoveWithHeight)
{
    textest::TexturePage f;
    f.render();
    f.set ("texFlangRate", 24.0f);
    // The listener is attached after the starting value is set, so that change is not counted as a
    // stray one.
    textest::HostEar ear (f.param ("texFlangRate"));

    // Unlike a rail press, a press on a reel does not jump to a value: the drag below starts from
    // the 24 set above.
    f.press (99, 300);
    EXPECT_EQ (f.page.activeTransport, transportLeftReel);
    f.drag (99, 286);                   // 14 up: +10
    EXPECT_NEAR (f.value ("texFlangRate"), 34.0f, 0.06f);
    f.drag (99, 300 - 14 * 10);         // far up: clamped
    EXPECT_NEAR (f.value ("texFlangRate"), 100.0f, 0.06f);
    f.release (99, 300);
    EXPECT_EQ (f.page.activeTransport, transportNone);
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);
    EXPECT_EQ (ear.strayValues, 0);

    f.set ("texFlangManual", 50.0f);
    f.press (180, 200);                 // head stack, fine drag
    // Shift comes first with the drag and not with the press, yet all 56 pixels count at the fine
    // rate of 5.6 per unit, giving 10. A transport drag does not start afresh when Shift changes,
    // as a rail drag does.
    f.drag (180, 200 - 56, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (f.value ("texFlangManual"), 60.0f, 0.06f);
    f.release (180, 144);
}

TEST (TexturePage, DoubleClickResetsAndWheelSteps)
{
    textest::TexturePage f;
    f.render();

    f.set ("texSwell", 70.0f);
    f.page.mouseDoubleClick (lmtest::mouseEvent (f.page, 400, 220, {}, 2));
    EXPECT_NEAR (f.value ("texSwell"), 0.0f, 0.05f);
    f.set ("texFlangManual", 80.0f);
    // This point is above the rail's top edge at 469, so the reset comes from the box itself.
    f.page.mouseDoubleClick (lmtest::mouseEvent (f.page, 260, 464, {}, 2));   // the MANUAL box
    EXPECT_NEAR (f.value ("texFlangManual"), 10.4f, 0.05f);

    // Deltas of 0.2 and 1.0 both expect a single unit, because the size of the delta is ignored.
    // For PITCH a step is one notch of 100 / 7, and Shift does not make it smaller.
    struct Wheel { const char* id; int x, y; float start, delta; bool shift; float expected; };
    const std::vector<Wheel> wheels {
        { "texMix", 400, 110, 50.0f, 0.2f, false, 51.0f },
        { "texMix", 345, 110, 50.0f, -0.2f, false, 49.0f },      // widened MIX takes the wheel too
        { "texMix", 400, 110, 50.0f, 0.2f, true, 50.25f },
        { "texMix", 400, 110, 50.0f, 0.0f, false, 50.0f },
        { "texWidenRate", 400, 390, 300.0f / 7.0f, 0.2f, false, 200.0f / 7.0f },   // wheel up lessens the drop
        { "texWidenRate", 400, 390, 300.0f / 7.0f, -0.2f, true, 400.0f / 7.0f },
        { "texFlangRate", 530, 470, 20.0f, 1.0f, false, 21.0f },
        { "texSwell", 415, 180, 20.0f, 1.0f, false, 20.0f },    // a value box takes no wheel
    };
    for (const auto& w : wheels)
    {
        SCOPED_TRACE (juce::String (w.id) + " " + juce::String (w.delta));
        // Rows share parameters, so the start value is set again for each row and no row depends
        // on the one before.
        f.set (w.id, w.start);
        // The empty braces zero the horizontal delta and the flags, leaving the vertical delta as
        // the one input that differs between rows.
        juce::MouseWheelDetails details {};
        details.deltaY = w.delta;
        f.page.mouseWheelMove (lmtest::mouseEvent (f.page, (float) w.x, (float) w.y,
                                                   w.shift ? juce::ModifierKeys::shiftModifier : 0), details);
        EXPECT_NEAR (f.value (w.id), w.expected, 0.06f);
    }
}

TEST (TexturePage, TypedEntryCommitsCancelsAndKeepsTheOldValueWithoutANumber)
{
    textest::TexturePage f;
    f.render();
    f.set ("texFlangRes", 20.0f);

    f.press (540, 506);   // RES box
    ASSERT_NE (f.page.getValueEditor(), nullptr);
    EXPECT_EQ (f.page.valueEditorIndex, 12);
    // The field holds the number without its percent sign, ready to be typed over.
    EXPECT_EQ (f.page.getValueEditor()->getText(), "20");
    EXPECT_EQ (f.page.getValueEditor()->getBounds(), juce::Rectangle<int> (520, 501, 74, 18));
    // A rail press at this x would have set about 81, so an unchanged 20 shows that the press went
    // to the box.
    EXPECT_NEAR (f.value ("texFlangRes"), 20.0f, 0.05f) << "the box wins over the rail below it";

    struct Case { const char* typed; bool escape; float expected; };
    // The rows form a chain and their order matters: 150 clamps to 100, the texts that are no
    // number and the cancelled 33 leave that 100 in place, and 7.5 moves it again.
    const std::vector<Case> cases {
        { "12%", false, 12.0f }, { "150", false, 100.0f }, { "", false, 100.0f }, { "abc", false, 100.0f },
        { "nan", false, 100.0f }, { "1e999", false, 100.0f }, { "33", true, 100.0f }, { "7.5", false, 7.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // The first row uses the field opened by the press above. Commit and cancel both close it,
        // so later rows open a new one.
        if (f.page.getValueEditor() == nullptr)
            f.page.openValueEditor (12);
        // Passing false sets the text without a change message, so nothing happens until the
        // explicit commit or cancel.
        f.page.getValueEditor()->setText (c.typed, false);
        if (c.escape)
            f.page.cancelValueEditor();
        else
            f.page.commitValueEditor();
        // The field closes whatever was typed; an unreadable text does not keep it open.
        EXPECT_EQ (f.page.getValueEditor(), nullptr);
        EXPECT_EQ (f.page.valueEditorIndex, -1);
        EXPECT_NEAR (f.value ("texFlangRes"), c.expected, 0.05f);
    }

    // PITCH opens with the drop and reads semitones; a click elsewhere commits first.
    f.set ("texWidenRate", 300.0f / 7.0f);
    f.page.openValueEditor (4);
    EXPECT_EQ (f.page.getValueEditor()->getText(), "3");
    f.page.getValueEditor()->setText ("-5 ST", false);
    // Nothing lies under this point, so the press has no effect besides committing the open field:
    // 5 semitones are stored as 500 / 7.
    f.press (5, 600);
    EXPECT_EQ (f.page.getValueEditor(), nullptr);
    EXPECT_NEAR (f.value ("texWidenRate"), 500.0f / 7.0f, 0.05f);

    // BLOOM AMOUNT's editor is the large one, centred on the box.
    f.page.openValueEditor (10);
    EXPECT_EQ (f.page.getValueEditor()->getBounds(), juce::Rectangle<int> (223, 543, 84, 26));
    // Another box commits the first and opens itself.
    f.page.getValueEditor()->setText ("61", false);
    // The order inside this press matters: 61 has to be written to BLOOM AMOUNT before the index
    // moves from 10 to 5, or it would go to the wrong parameter.
    f.press (250, 460);   // MANUAL box
    EXPECT_NEAR (f.value ("texBloomOpen"), 61.0f, 0.05f);
    EXPECT_EQ (f.page.valueEditorIndex, 5);
    f.page.cancelValueEditor();
}

TEST (TexturePage, TickClocksTheFocusGuardAndTheDrawer)
{
    textest::TexturePage f;
    f.render();

    // Unfocused: nothing moves; focus back: the guard clears on the ninth tick.
    f.inactive = true;
    // The guard is armed by a tick that sees the window inactive, not by the loss of focus itself,
    // so a test has to tick once before giving focus back.
    f.page.timerCallback();
    EXPECT_TRUE (f.page.ignoreNextClick);
    EXPECT_EQ (f.page.animPhase, 0.0f);
    f.inactive = false;
    for (int tick = 1; tick <= 9; ++tick)
    {
        f.page.timerCallback();
        EXPECT_EQ (f.page.ignoreNextClick, tick < 9) << "tick " << tick;
    }
    // The phase advances by 1/30 per focused tick, including the ticks during which the guard
    // still blocks clicks.
    EXPECT_NEAR (f.page.animPhase, 9.0f / 30.0f, 1.0e-5f);

    // The first click after focus returns is swallowed.
    f.inactive = true;
    f.page.timerCallback();
    f.inactive = false;
    // One focused tick is far short of the nine that clear the guard, so the next press still
    // meets it.
    f.page.timerCallback();
    f.set ("texMix", 50.0f);
    // x 590 is the rail's right end, where a working press sets 100. The swallowed press also uses
    // up the guard, which is why the second press works without further ticks.
    f.press (590, 110);
    EXPECT_NEAR (f.value ("texMix"), 50.0f, 0.05f);
    f.release (590, 110);
    f.press (590, 110);
    EXPECT_GT (f.value ("texMix"), 99.0f);
    f.release (590, 110);

    // The flash decays by 0.08 a tick; the drawer slides in six ticks each way.
    f.page.randomFlash = 1.0f;
    f.page.timerCallback();
    EXPECT_NEAR (f.page.randomFlash, 0.92f, 1.0e-5f);
    f.press (200, 58);   // the name box opens the drawer
    ASSERT_TRUE (f.page.drawerOpen);
    for (int tick = 1; tick <= 6; ++tick)
    {
        // Checked before each tick, so the slide may not finish early: it is still short of 1
        // after five ticks and reaches exactly 1 on the sixth.
        EXPECT_LT (f.page.drawerAnim, 1.0f) << tick;
        f.page.timerCallback();
    }
    EXPECT_EQ (f.page.drawerAnim, 1.0f);
    EXPECT_EQ (f.page.drawerArea, juce::Rectangle<int> (22, 72, 320, 232));
    f.press (500, 500);   // outside closes
    // The open flag drops at once, while the slide needs its six ticks to get back to 0 and leave
    // an empty area.
    EXPECT_FALSE (f.page.drawerOpen);
    for (int tick = 0; tick < 6; ++tick)
        f.page.timerCallback();
    EXPECT_EQ (f.page.drawerAnim, 0.0f);
    EXPECT_TRUE (f.page.drawerArea.isEmpty());
}

TEST (TexturePage, RandomTouchesTheSevenAndResetTheTwelveAfterClearingGestures)
{
    textest::TexturePage f;
    f.render();
    // The clears are seen through a lane holding data before every press.
    int clears = 0;
    // Lane 0 is filled again before the press, so finding it empty afterwards proves that this
    // very press did the clearing and not an earlier one.
    auto pressCountingClears = [&] (int x, int y)
    {
        f.page.gestures.lane (0).hasData = true;
        f.press (x, y);
        clears += f.page.gestures.lane (0).hasData ? 0 : 1;
    };
    // The editor's own actions, as it wires them (a page context cannot reach the editor).
    f.page.onTextureRandom = [&]
    {
        auto& random = juce::Random::getSystemRandom();
        for (const char* id : tex::kRandomisedIds)
            if (auto ref = f.binding.param (id))
                ref.setNorm (random.nextFloat());
    };
    f.page.onTextureReset = [&]
    {
        for (const char* id : tex::kResetOrder)
            if (auto ref = f.binding.param (id))
                ref.resetToDefault();
    };

    // These five are the parameters outside the randomised seven. Their values differ from the
    // defaults listed further down, so a RANDOM that reset them by mistake would show.
    const std::vector<std::pair<const char*, float>> kept {
        { "texMix", 64.0f }, { "texFlangManual", 33.0f }, { "texFlangRate", 44.0f }, { "texFlangDepth", 55.0f }, { "texFlangRes", 66.0f }
    };
    for (const auto& [id, v] : kept)
        f.set (id, v);
    // Starting from zero lets a non-zero value stand for a parameter that has moved.
    for (const char* id : tex::kRandomisedIds)
        f.set (id, 0.0f);
    int moved = 0;
    for (int click = 0; click < 3; ++click)
    {
        pressCountingClears (320, 58);
        for (const char* id : tex::kRandomisedIds)
            moved += f.value (id) != 0.0f ? 1 : 0;
    }
    // Three clicks check seven parameters each, 21 in all. More than 14 leaves room for draws that
    // land on zero, yet fails if the first click moves nothing.
    EXPECT_GT (moved, 14) << "the seven move";
    for (const auto& [id, v] : kept)
        EXPECT_NEAR (f.value (id), v, 0.05f) << id;
    EXPECT_EQ (clears, 3);
    EXPECT_FALSE (f.page.gestures.lane (0).hasData);
    // The press sets the flash to full, and as no tick has run since, it has not begun to fade.
    EXPECT_EQ (f.page.randomFlash, 1.0f);

    pressCountingClears (420, 58);
    EXPECT_EQ (clears, 4);
    // All twelve are checked, the five that RANDOM leaves alone as well as its seven.
    const std::vector<std::pair<const char*, float>> defaults {
        { "texSwell", 0.0f }, { "texWarp", 15.0f }, { "texDarkness", 0.0f }, { "texCharacter", 40.0f }, { "texWidenRate", 0.0f },
        { "texFlangManual", 10.4f }, { "texFlangRate", 24.0f }, { "texFlangDepth", 50.0f }, { "texFlangRes", 20.0f },
        { "texBloomOpen", 0.0f }, { "texBloomShimmer", 0.0f }, { "texMix", 100.0f },
    };
    for (const auto& [id, v] : defaults)
        EXPECT_NEAR (f.value (id), v, 0.05f) << id;

    // Without callbacks the gestures are still cleared.
    f.page.onTextureRandom = nullptr;
    // Clearing the lanes belongs to the page's own press handling and does not depend on a
    // connected callback.
    pressCountingClears (320, 58);
    EXPECT_EQ (clears, 5);
}

TEST (TexturePage, PresetArrowsWrapAndAnUnreadableEntryChangesNothing)
{
    textest::TexturePage f;
    f.userNames = { "Pad 1", "Pad 2", "Broken" };
    f.currentName = "Pad 2";
    f.page.syncPresetSelectionFromProcessor();
    // User presets follow the built-in ones: 23 entries less the three names leaves 20, so Pad 1
    // is 20, Pad 2 is 21 and Broken is 22.
    EXPECT_EQ (f.page.presetIndex, 21);
    EXPECT_EQ (f.page.texPresetTotalCount(), 23);
    EXPECT_EQ (f.page.texPresetNameAt (22), "Broken");
    // An index past the end gives the default name.
    EXPECT_EQ (f.page.texPresetNameAt (99), "Default");
    f.render();

    f.unreadable = { "Broken" };
    juce::String said;
    // The failure message travels through the hover tip callback, so its body is captured here.
    f.page.onHoverTip = [&] (const juce::String&, const juce::String& body) { said = body; };
    f.press (290, 58);   // next: "Broken" cannot be read
    // The selection moves just after a successful load: the callback returned false, so index 21
    // stays and nothing was applied.
    EXPECT_EQ (f.page.presetIndex, 21);
    EXPECT_TRUE (f.applied.empty());
    EXPECT_EQ (said, "\"Broken\" could not be read. The current preset stays.");

    f.page.presetIndex = 0;
    f.press (90, 58);    // previous on the first wraps to the last
    EXPECT_EQ (f.page.presetIndex, 0) << "the last is unreadable";
    f.unreadable.clear();
    f.press (90, 58);
    EXPECT_EQ (f.page.presetIndex, 22);
    f.press (290, 58);
    EXPECT_EQ (f.page.presetIndex, 0);
    // The two failed tries left no entry; the list holds the two wraps, back to 22 and forward to
    // 0.
    EXPECT_EQ (f.applied, (std::vector<int> { 22, 0 }));

    // The header's hooks take the arrows when the lead connects them.
    int prev = 0;
    f.page.onPresetPrev = [&] { ++prev; };
    f.press (90, 58);
    EXPECT_EQ (prev, 1);
    // With the hook connected the page does not step by itself, or the index would have wrapped to
    // 22 again.
    EXPECT_EQ (f.page.presetIndex, 0);
}

TEST (TexturePage, HoverSendsATipOnEveryMoveAndTracksTheTransport)
{
    textest::TexturePage f;
    f.render();
    std::vector<juce::String> titles;
    f.page.onHoverTip = [&] (const juce::String& t, const juce::String&) { titles.push_back (t); };

    f.page.mouseMove (lmtest::mouseEvent (f.page, 99, 250));
    f.page.mouseMove (lmtest::mouseEvent (f.page, 99, 251));
    // The second move is one pixel away on the same reel and still sends its tip, so repeats are
    // not filtered out.
    EXPECT_EQ (titles, (std::vector<juce::String> { "RATE (LEFT REEL)", "RATE (LEFT REEL)" }));
    EXPECT_EQ (f.page.hoverTransport, transportLeftReel);
    f.page.mouseExit (lmtest::mouseEvent (f.page, 700, 700));
    EXPECT_EQ (f.page.hoverTransport, transportNone);
    // Leaving the page clears the hovered transport but sends no tip.
    EXPECT_EQ (titles.size(), 2u);

    f.inactive = true;
    // The point is on the head stack, so with focus it would give both a tip and a hover; the
    // inactive window suppresses the two.
    f.page.mouseMove (lmtest::mouseEvent (f.page, 180, 200));
    EXPECT_EQ (titles.size(), 2u);
    EXPECT_EQ (f.page.hoverTransport, transportNone);
}

TEST (TexturePage, WithoutParametersNothingChangesAndNothingFails)
{
    // No context is set, so the page has neither parameters, a scope nor preset callbacks.
    TextureTerminalPanel page;
    page.setBounds (0, 0, 620, 620);
    lmtest::renderComponent (page, 620, 620);
    // The points cover the SWELL rail, the left reel, the RES box, RANDOM and the previous arrow,
    // each taken through press, drag, release and double-click.
    for (auto [x, y] : { std::pair { 400, 200 }, { 99, 290 }, { 540, 506 }, { 320, 58 }, { 90, 58 } })
    {
        page.mouseDown (lmtest::mouseEvent (page, (float) x, (float) y));
        page.mouseDrag (lmtest::mouseEvent (page, (float) x + 20, (float) y - 20));
        page.mouseUp (lmtest::mouseEvent (page, (float) x + 20, (float) y - 20));
        page.mouseDoubleClick (lmtest::mouseEvent (page, (float) x, (float) y, {}, 2));
    }
    // With a context, the RES box would open a field and the arrow would wrap to the last preset;
    // here both leave the page as it was.
    EXPECT_EQ (page.getValueEditor(), nullptr);
    EXPECT_EQ (page.presetIndex, 0);
}
