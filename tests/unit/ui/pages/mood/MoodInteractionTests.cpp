// The MOOD page's widgets driven by synthesized mouse events, with a context
// built from a processor's parameters: every drag is one host gesture on the
// parameters it took hold of, clicks and wheel steps are gestures of their own.
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/look/UiClock.h"
#include "ui/pages/mood/MoodDraw.h"
#include "ui/pages/mood/MoodWidgets.h"

namespace
{
// Handed to every event that at() builds, so a call that needs another modifier, such as Shift on
// the wheel, goes to lmtest::mouseEvent directly.
const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };

// Counts what a host would hear from one parameter. It listens from construction to destruction
// and holds only a reference, so the rig must be declared before it and outlive it. Values set
// earlier in a test are not in the counts, which is why an Ear is often made just before the
// action it watches.
struct Ear : juce::AudioProcessorParameter::Listener
{
    explicit Ear (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~Ear() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++values; }
    // The conditional yields a reference to one of the two counters, so a missing or doubled end
    // shows up as begins and ends that differ.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends) += 1; }
    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, values = 0;
};

// Member order matters: the processor must exist before the binding is built on it, and the
// constructor body fills the context last. Widgets take a pointer to that context, so they are
// declared after the rig and destroyed before it.
struct MoodRig
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::MoodPageContext context;

    MoodRig() { binding.fillMoodContext (context); }
    float real (const char* id) { return lmtest::realValue (processor, id); }
    void set (const char* id, float v) { lmtest::setReal (processor, id, v); }
    juce::RangedAudioParameter& param (const char* id) { return lmtest::param (processor, id); }
};

// Presses leave `down` at its default. Drags and releases pass the point of the press, because a
// drag is measured from there.
juce::MouseEvent at (juce::Component& c, float x, float y, juce::Point<float> down = { -1.0f, -1.0f }, int clicks = 1)
{
    return lmtest::mouseEvent (c, x, y, kLeft, clicks, down);
}

// A parent that reports its window inactive since a fixed moment.
struct FrozenParent : juce::Component, lm::HologramTimeSource
{
    bool frozen = true;
    // In seconds, unlike the UI clock, which the tests set in milliseconds.
    double since = 12.5;
    bool isHologramFrozen() const override { return frozen; }
    double hologramFrozenAt() const override { return since; }
};
}

TEST (MoodPad, ADragIsOneGestureOnTheTwoParametersTakenAtThePress)
{
    MoodRig rig;
    lm::MoodXYVisualizer pad;
    pad.setContext (&rig.context);
    pad.setSize (620, 620);
    Ear modify (rig.param ("moodModify")), rev (rig.param ("moodAmtRev")), dly (rig.param ("moodAmtDly"));

    // The press writes at once, before any movement: x = 0 puts MODIFY at 0. It also fixes which
    // amount parameter the drag will hold.
    pad.mouseDown (at (pad, 0.0f, 150.0f));
    EXPECT_FLOAT_EQ (rig.real ("moodModify"), 0.0f);   // the left edge
    rig.set ("moodWetMode", 1.0f);                     // the wet mode changes mid-drag
    // x = 310 is half of the 620 width, hence MODIFY 50. The reverb amount still follows the
    // vertical position, although the wet mode now names another parameter.
    pad.mouseDrag (at (pad, 310.0f, 10.0f, { 0.0f, 150.0f }));
    pad.mouseUp (at (pad, 310.0f, 10.0f, { 0.0f, 150.0f }));

    EXPECT_EQ (modify.begins, 1);
    EXPECT_EQ (modify.ends, 1);
    EXPECT_EQ (rev.begins, 1);
    EXPECT_EQ (rev.ends, 1);
    // One value from the press and one from the drag; the release closes the gesture without
    // writing again.
    EXPECT_EQ (rev.values, 2);
    EXPECT_FLOAT_EQ (rig.real ("moodAmtRev"), 100.0f);   // above the band: the top
    // A sum of zero shows that the delay amount got neither a gesture nor a value. Switching
    // parameters mid-drag would leave the reverb gesture open and start writing into a second one.
    EXPECT_EQ (dly.begins + dly.values, 0);              // the other wet mode's amount is untouched
    EXPECT_NEAR (rig.real ("moodModify"), 50.0f, 0.01f);
}

TEST (MoodPad, HidingOrSwitchingModeEndsAnOpenDrag)
{
    for (bool byMode : { false, true })
    {
        MoodRig rig;
        // Declared before the pad, so the pad is destroyed first, while its parent still exists.
        juce::Component parent;
        parent.setSize (900, 750);
        lm::MoodXYVisualizer pad;
        pad.setContext (&rig.context);
        parent.addAndMakeVisible (pad);
        pad.setBounds (140, 65, 620, 620);
        Ear modify (rig.param ("moodModify")), rev (rig.param ("moodAmtRev"));
        pad.mouseDown (at (pad, 100.0f, 150.0f));
        // Without an open drag the checks below would say nothing, so the test stops here if the
        // press did not start one.
        ASSERT_TRUE (pad.dragging);
        if (byMode)
        {
            rig.set ("moodMode", 1.0f);
            // Setting the parameter sends the pad no mouse event; one tick is allowed for it to
            // see the new mode and let go.
            pad.tick (true);
        }
        else
            pad.setVisible (false);
        EXPECT_FALSE (pad.dragging) << byMode;
        // No mouseUp is sent on either path, so this single end can only come from the hiding or
        // the mode change. With none, the host would believe the control was still held.
        EXPECT_EQ (modify.ends, 1) << byMode;
        EXPECT_EQ (rev.ends, 1) << byMode;
    }
}

TEST (MoodPad, TickFollowsTheParametersAndSwallowsTheRefocusClick)
{
    MoodRig rig;
    lm::MoodXYVisualizer pad;
    pad.setContext (&rig.context);
    pad.setSize (620, 620);
    rig.set ("moodWetMode", 2.0f);
    rig.set ("moodAmtPit", 80.0f);
    pad.tick (true);
    // The target is the amount as a fraction of 100: 80 gives 0.8.
    EXPECT_FLOAT_EQ (pad.padTarget.y, 0.8f);   // the current wet mode's amount

    // Compared as a difference, since the tick above may already have moved the counter. Two ticks
    // in a row advance it once, whichever of the pair draws.
    const int before = pad.frameCounter;
    pad.tick (true);
    pad.tick (true);
    EXPECT_EQ (pad.frameCounter - before, 1);   // a frame every second tick

    // A tick without focus arms the guard, so the press that brings the window back neither starts
    // a drag nor writes a value.
    pad.tick (false);
    EXPECT_TRUE (pad.skipClickPending);
    Ear modify (rig.param ("moodModify"));
    pad.mouseDown (at (pad, 10.0f, 150.0f));
    EXPECT_FALSE (pad.dragging);
    EXPECT_EQ (modify.values, 0);
    // Arms the guard again, whatever the press did to it, so that the loop shows it lapsing
    // through focused ticks alone, with no click to use it up.
    pad.tick (false);
    for (int i = 0; i < 9; ++i)
        pad.tick (true);
    EXPECT_FALSE (pad.skipClickPending);   // cleared on the ninth focused tick
}

TEST (MoodPad, HitTestByModeAndStripOpensClosesAndWrites)
{
    MoodRig rig;
    juce::Component parent;
    parent.setSize (900, 750);
    lm::MoodXYVisualizer pad;
    pad.setContext (&rig.context);
    parent.addAndMakeVisible (pad);
    pad.setBounds (140, 65, 620, 620);

    EXPECT_FALSE (pad.hitTest (300, 40));    // above the band: the page behind
    EXPECT_TRUE (pad.hitTest (300, 150));
    EXPECT_FALSE (pad.hitTest (300, 300));

    rig.set ("moodMode", 1.0f);
    pad.tick (true);
    EXPECT_TRUE (pad.hitTest (100, 160));    // a block
    EXPECT_FALSE (pad.hitTest (300, 300));   // below the lane, strip closed

    pad.mouseDown (at (pad, 100.0f, 160.0f));
    ASSERT_TRUE (pad.strip.isVisible());
    // The strip is a sibling of the pad, not its child, so the pad needs a parent before a block
    // is pressed.
    EXPECT_EQ (pad.strip.getParentComponent(), &parent);
    // Copied now, because the arrays below are indexed by the block this first press chose, while
    // the strip is closed and reopened later.
    const int step = pad.strip.step;
    EXPECT_EQ (step, lm::chopStepAt ({ 100, 160 }, 620.0f, 620.0f, 8));
    // The same point was refused while the strip was closed. Taking it now is what lets a press
    // off the blocks reach the pad and close the strip.
    EXPECT_TRUE (pad.hitTest (300, 300));    // while open the whole visualiser takes clicks

    // The sweep buttons start at x = 8 and are 46 apart. Button 0 is NONE and is stored as -1, so
    // a button's stored value is its index less one: x = 146 is button 3, stored as 2.
    pad.strip.mouseDown (at (pad.strip, 8.0f + 46.0f * 3.0f, 30.0f));   // sweep TRI
    pad.strip.mouseDown (at (pad.strip, 8.0f + 104.0f * 1.0f, 70.0f));  // GRN up
    EXPECT_EQ (rig.processor.chopSweeps.get ((size_t) step), 2);
    EXPECT_EQ (rig.processor.chopGrains.get ((size_t) step), 1);
    // x = 10 falls in button 0, so the stored sweep returns to -1.
    pad.strip.mouseDown (at (pad.strip, 10.0f, 30.0f));                  // NONE
    EXPECT_EQ (rig.processor.chopSweeps.get ((size_t) step), -1);

    pad.mouseDown (at (pad, 100.0f, 160.0f));   // the same block again closes it
    EXPECT_FALSE (pad.strip.isVisible());
    // Opens the strip again, so that the next press closes it by landing off the blocks instead of
    // on the same one.
    pad.mouseDown (at (pad, 100.0f, 160.0f));
    pad.mouseDown (at (pad, 300.0f, 300.0f));   // off the blocks closes it
    EXPECT_FALSE (pad.strip.isVisible());

    // Reopened once more, so that the mode change has an open strip to close.
    pad.mouseDown (at (pad, 100.0f, 160.0f));
    rig.set ("moodMode", 0.0f);
    pad.tick (true);
    EXPECT_FALSE (pad.strip.isVisible());       // back to MOOD
}

TEST (MoodPad, FrozenWindowStillsThePicture)
{
    lmtest::ScopedUiClock clock (5'000'000.0);
    MoodRig rig;
    FrozenParent parent;
    // Three seconds away from the clock's 5000 s, so a picture drawn from the frozen moment can be
    // told from one drawn from the running clock.
    parent.since = 5003.0;
    parent.setSize (620, 620);
    lm::MoodXYVisualizer pad;
    pad.setContext (&rig.context);
    parent.addAndMakeVisible (pad);
    pad.setBounds (0, 0, 620, 620);

    const auto a = lmtest::renderComponent (pad, 620, 620, 0.5f);
    // The clock moves to 5001.234 s, yet the second picture must match the first pixel for pixel,
    // since both are drawn for the frozen 5003 s.
    clock.advance (1234.0);
    const auto b = lmtest::renderComponent (pad, 620, 620, 0.5f);
    EXPECT_EQ (lmtest::differingPixels (a, b), 0);
    parent.frozen = false;
    // Once thawed, the picture is drawn for the clock's time. The difference shows that the match
    // above was not just a picture that ignores time.
    const auto c = lmtest::renderComponent (pad, 620, 620, 0.5f);
    EXPECT_GT (lmtest::differingPixels (a, c), 0);
}

TEST (MoodClock, FrozenTimeIsConvertedFromSecondsToMilliseconds)
{
    lmtest::ScopedUiClock clock (99'000.0);
    FrozenParent parent;
    juce::Component child;
    parent.addAndMakeVisible (child);
    // The child is no time source itself; the frozen moment comes from its parent.
    EXPECT_DOUBLE_EQ (lm::moodSeconds (child), 12.5);
    EXPECT_DOUBLE_EQ (lm::moodMillis (child), 12500.0);
    parent.frozen = false;
    // Thawed, the clock's reading is already in milliseconds and must not be multiplied by 1000
    // again.
    EXPECT_DOUBLE_EQ (lm::moodMillis (child), 99'000.0);
}

TEST (MoodMiniControls, DragWheelAndDoubleClick)
{
    MoodRig rig;
    lm::MoodShapeCtl shape ("moodShape", "SHAPE", lm::kMoodStartAccent);
    shape.setContext (&rig.context);
    shape.setSize (70, 103);
    rig.set ("moodShape", 10.0f);
    {
        Ear ear (rig.param ("moodShape"));
        shape.mouseDown (at (shape, 20.0f, 50.0f));
        shape.mouseDrag (at (shape, 45.0f, 50.0f, { 20.0f, 50.0f }));
        // The value is the one at the press plus 140 per control height of travel: 10 + 50 / 103 *
        // 140, about 77.96. Adding each move's distance from the press to the running value would
        // count 75 pixels and give about 112.
        shape.mouseDrag (at (shape, 70.0f, 50.0f, { 20.0f, 50.0f }));
        shape.mouseUp (at (shape, 70.0f, 50.0f, { 20.0f, 50.0f }));
        EXPECT_EQ (ear.begins, 1);
        EXPECT_EQ (ear.ends, 1);
        EXPECT_NEAR (rig.real ("moodShape"), 10.0f + 50.0f / 103.0f * 140.0f, 0.1f);
    }
    // One wheel event adds 2 here, while a delta of 0.00005 below must leave the value alone.
    shape.mouseWheelMove (at (shape, 5, 5), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });
    EXPECT_NEAR (rig.real ("moodShape"), 10.0f + 50.0f / 103.0f * 140.0f + 2.0f, 0.1f);
    shape.mouseWheelMove (at (shape, 5, 5), juce::MouseWheelDetails { 0.0f, 0.00005f, false, false, false });   // too small
    EXPECT_NEAR (rig.real ("moodShape"), 10.0f + 50.0f / 103.0f * 140.0f + 2.0f, 0.1f);
    shape.mouseDoubleClick (at (shape, 5, 5));
    EXPECT_FLOAT_EQ (rig.real ("moodShape"), 50.0f);

    lm::MoodPitchCtl pitch ("moodModify", "MODIFY", lm::kMoodStartAccent);
    pitch.setContext (&rig.context);
    pitch.setSize (70, 103);
    pitch.mouseDown (at (pitch, 20.0f, 50.0f));
    // Three pixels are 3 / 103 * 140 = 4.08, which makes 54.08. A semitone is 50 / 12 = 4.17 wide
    // with 50 as zero, so the value snaps to 54.17.
    pitch.mouseDrag (at (pitch, 23.0f, 50.0f, { 20.0f, 50.0f }));   // 50 + 4.08: lands on +1 st
    pitch.mouseUp (at (pitch, 23.0f, 50.0f, { 20.0f, 50.0f }));
    EXPECT_NEAR (rig.real ("moodModify"), 50.0f + 50.0f / 12.0f, 0.05f);
    rig.set ("moodModify", 100.0f);
    pitch.mouseWheelMove (at (pitch, 5, 5), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false });
    EXPECT_FLOAT_EQ (rig.real ("moodModify"), 100.0f);   // +12 stays
    // One step down from +12 is +11 semitones, or 95.83.
    pitch.mouseWheelMove (at (pitch, 5, 5), juce::MouseWheelDetails { 0.0f, -1.0f, false, false, false });
    EXPECT_NEAR (rig.real ("moodModify"), 100.0f - 50.0f / 12.0f, 0.05f);
}

TEST (MoodTailControls, FollowTheModeAndSnapThePitchSteps)
{
    MoodRig rig;
    lm::MoodTailTimeCtl time ("moodTimeRev", "TIME", lm::kMoodStartAccent);
    lm::MoodTailAmtCtl amount ("moodAmtRev", "AMOUNT", lm::kMoodStartAccent);
    // Both pointers are cast to the base class because a braced list in a range-for needs a single
    // element type.
    for (lm::MoodMiniCtl* c : { (lm::MoodMiniCtl*) &time, (lm::MoodMiniCtl*) &amount })
    {
        c->setContext (&rig.context);
        c->setSize (106, 120);
    }
    EXPECT_EQ (time.livePid(), "moodTimeRev");
    EXPECT_EQ (time.capText(), "SIZE");
    EXPECT_FALSE (time.chipVisible());
    rig.set ("moodMode", 1.0f);
    rig.set ("chopWetMode", 1.0f);
    // The id given at construction is only the starting point: the live parameter follows the mode
    // and that mode's own wet setting, and the caption and tooltip follow with it.
    EXPECT_EQ (time.livePid(), "chopTimeDly");
    EXPECT_EQ (amount.capText(), "FEEDBACK");
    EXPECT_TRUE (time.chipVisible());
    EXPECT_TRUE (time.getTooltip().startsWith ("DELAY TIME - "));

    // The chip toggles the shared delay sync and starts no drag.
    const bool syncBefore = rig.real ("moodDelaySync") > 0.5f;
    Ear timeEar (rig.param ("chopTimeDly"));
    time.mouseDown (at (time, 106.0f - 20.0f, 8.0f));
    // No release is sent. The drag after the chip press must find nothing held, so the delay time
    // gets no value at all.
    time.mouseDrag (at (time, 106.0f, 0.0f, { 86.0f, 8.0f }));
    EXPECT_NE (rig.real ("moodDelaySync") > 0.5f, syncBefore);
    EXPECT_EQ (timeEar.values, 0);

    rig.set ("chopWetMode", 2.0f);
    EXPECT_FALSE (time.chipVisible());
    rig.set ("chopAmtPit", 50.0f);
    // In the pitch wet mode the wheel moves between fixed steps, so one notch down from 50 lands
    // on 32.5 and not on a small offset.
    amount.mouseWheelMove (at (amount, 5, 5), juce::MouseWheelDetails { 0.0f, -1.0f, false, false, false });
    EXPECT_FLOAT_EQ (rig.real ("chopAmtPit"), 32.5f);
    rig.set ("chopAmtPit", 95.0f);
    amount.mouseWheelMove (at (amount, 5, 5), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false });
    EXPECT_FLOAT_EQ (rig.real ("chopAmtPit"), 95.0f);

    // Works back from the wanted end: ten pixels on a control 120 high add 140 * 10 / 120 = 11.67,
    // so starting at 29.33 brings the raw value to 41.
    rig.set ("chopAmtPit", 41.0f - 140.0f * 10.0f / 120.0f);
    Ear amountEar (rig.param ("chopAmtPit"));
    amount.mouseDown (at (amount, 50.0f, 60.0f));
    amount.mouseDrag (at (amount, 60.0f, 60.0f, { 50.0f, 60.0f }));   // ends at 41, which reads UNISON
    amount.mouseUp (at (amount, 60.0f, 60.0f, { 50.0f, 60.0f }));
    // The raw 41 is not kept: the parameter ends on the 32.5 step and the text reads that step.
    // The snap falls inside the drag's own gesture, so there is still one begin and one end.
    EXPECT_FLOAT_EQ (rig.real ("chopAmtPit"), 32.5f);
    EXPECT_EQ (amount.valueText(), "REV");
    EXPECT_EQ (amountEar.begins, 1);
    EXPECT_EQ (amountEar.ends, 1);
}

TEST (MoodGrainLane, DragChipAndWheel)
{
    MoodRig rig;
    lm::MoodGrainLane lane;
    lane.setContext (&rig.context);
    lane.setSize (310, 142);
    rig.set ("moodClock", 80.0f);
    rig.set ("moodLength", 40.0f);
    Ear clock (rig.param ("moodClock")), length (rig.param ("moodLength"));
    lane.mouseDown (at (lane, 100.0f, 70.0f));
    // The whole width is worth 100 of clock, and moving right lowers it: 80 - 100 stops at 0.
    // Upwards, 71 of 142 pixels add 50 to the length.
    lane.mouseDrag (at (lane, 410.0f, 70.0f - 71.0f, { 100.0f, 70.0f }));
    lane.mouseUp (at (lane, 410.0f, -1.0f, { 100.0f, 70.0f }));
    EXPECT_FLOAT_EQ (rig.real ("moodClock"), 0.0f);          // 310 units right: −100, clamped
    EXPECT_NEAR (rig.real ("moodLength"), 90.0f, 0.01f);     // half the height up: +50
    EXPECT_EQ (clock.begins, 1);
    EXPECT_EQ (length.ends, 1);
    EXPECT_TRUE (lane.everDragged);

    const float syncBefore = rig.real ("moodClockSync");
    lane.mouseDown (at (lane, 300.0f, 8.0f));
    // Taken as a lane drag, 200 pixels to the left would raise the clock by about 65, so a clock
    // still at 0 shows that the chip press held neither parameter.
    lane.mouseDrag (at (lane, 100.0f, 100.0f, { 300.0f, 8.0f }));
    EXPECT_NE (rig.real ("moodClockSync"), syncBefore);
    EXPECT_FLOAT_EQ (rig.real ("moodClock"), 0.0f);   // the drag after a chip press changes nothing

    lane.mouseWheelMove (at (lane, 5, 5), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false });
    EXPECT_FLOAT_EQ (rig.real ("moodClock"), 2.0f);
}

TEST (MoodStripFaders, ClickDragWheelAndReset)
{
    MoodRig rig;
    lm::MoodStripFader fader ("chopGate", "GATE", lm::kMoodStartAccent);
    fader.captionWidth = 78;
    fader.setContext (&rig.context);
    fader.setSize (310, 18);
    Ear ear (rig.param ("chopGate"));

    // A press sets the value from its position instead of waiting for movement. x = 5 lies in the
    // 78-wide caption, so it clamps to 0.
    fader.mouseDown (at (fader, 5.0f, 9.0f));     // left of the track: 0
    EXPECT_FLOAT_EQ (rig.real ("chopGate"), 0.0f);
    fader.mouseDrag (at (fader, 305.0f, 9.0f, { 5.0f, 9.0f }));   // into the value column: 100
    fader.mouseUp (at (fader, 305.0f, 9.0f, { 5.0f, 9.0f }));
    EXPECT_FLOAT_EQ (rig.real ("chopGate"), 100.0f);
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);

    // One short of the end, so that a wheel step has to stop at 100; the same is done from 1 down
    // to 0.
    rig.set ("chopGate", 99.0f);
    fader.mouseWheelMove (at (fader, 5, 5), juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false });
    EXPECT_FLOAT_EQ (rig.real ("chopGate"), 100.0f);
    rig.set ("chopGate", 1.0f);
    fader.mouseWheelMove (at (fader, 5, 5), juce::MouseWheelDetails { 0.0f, -1.0f, false, false, false });
    EXPECT_FLOAT_EQ (rig.real ("chopGate"), 0.0f);
    rig.set ("chopGate", 40.0f);
    fader.mouseDoubleClick (at (fader, 150.0f, 9.0f));
    EXPECT_FLOAT_EQ (rig.real ("chopGate"), 0.0f);
}

TEST (ChopVoice, PadDragWheelGuardAndHiding)
{
    MoodRig rig;
    juce::Component parent;
    parent.setSize (400, 200);
    lm::ChopVoiceModule voice;
    voice.setContext (&rig.context);
    parent.addAndMakeVisible (voice);
    voice.setBounds (0, 0, 314, 91);

    Ear texture (rig.param ("chopTexture")), spray (rig.param ("chopSpray"));
    voice.mouseDown (at (voice, 200.0f, 40.0f));
    voice.mouseDrag (at (voice, 110.0f, 0.0f, { 200.0f, 40.0f }));
    EXPECT_FLOAT_EQ (rig.real ("chopTexture"), 15.0f);
    EXPECT_FLOAT_EQ (rig.real ("chopSpray"), 100.0f);
    // No release follows, so hiding the module must itself end both gestures and clear dragMode.
    voice.setVisible (false);                // hidden mid-drag: the gestures end
    EXPECT_EQ (texture.begins, 1);
    EXPECT_EQ (texture.ends, 1);
    EXPECT_EQ (spray.ends, 1);
    EXPECT_EQ (voice.dragMode, 0);
    voice.setVisible (true);

    rig.set ("chopTexture", 79.0f);
    // Built without at(), because Shift has to be the modifier here: over the pad it turns the
    // wheel to the texture.
    voice.mouseWheelMove (lmtest::mouseEvent (voice, 200.0f, 40.0f, juce::ModifierKeys::shiftModifier),
                          juce::MouseWheelDetails { 0.0f, 1.0f, false, false, false });
    EXPECT_FLOAT_EQ (rig.real ("chopTexture"), 80.0f);
    rig.set ("chopGrain", 2.0f);
    voice.mouseWheelMove (lmtest::mouseEvent (voice, 50.0f, 10.0f, juce::ModifierKeys::shiftModifier),
                          juce::MouseWheelDetails { 0.0f, -1.0f, false, false, false });
    EXPECT_FLOAT_EQ (rig.real ("chopGrain"), 0.0f);   // Shift means nothing outside the pad

    voice.tick (false);
    Ear blend (rig.param ("chopBlend"));
    // The unfocused tick before this arms the same kind of guard as on the pad. One press uses it
    // up, so the identical press after it works.
    voice.mouseDown (at (voice, 200.0f, 85.0f));   // swallowed: the click that brings the window back
    EXPECT_EQ (blend.values, 0);
    voice.mouseDown (at (voice, 200.0f, 85.0f));
    voice.mouseUp (at (voice, 200.0f, 85.0f));
    // Exactly one begin for two presses: the swallowed one opened no gesture.
    EXPECT_EQ (blend.begins, 1);
    EXPECT_EQ (blend.ends, 1);
}

TEST (MoodActionButtons, GestureIconState)
{
    lm::MoodActionButtons buttons;
    buttons.setSize (232, 30);
    bool recording = false, playing = true, data = false;
    // Captured by reference, so the flags changed below are seen by the next gestureState() call
    // without setting the callbacks again.
    buttons.isGestureRecording = [&] { return recording; };
    buttons.isGesturePlaying = [&] { return playing; };
    buttons.isGestureHasData = [&] { return data; };
    using S = lm::MoodActionButtons::GestureState;
    EXPECT_EQ (buttons.gestureState(), S::idle);   // playing without data: idle
    data = true;
    EXPECT_EQ (buttons.gestureState(), S::playing);
    recording = true;
    // Playing and data are both still true, so recording takes precedence over playing.
    EXPECT_EQ (buttons.gestureState(), S::recording);
    EXPECT_EQ (buttons.iconRect (2).getRight(), 232);
    EXPECT_EQ (buttons.iconRect (1).getRight() + 3, buttons.iconRect (2).getX());
    // x = 0 lies left of the icons, which are packed against the right edge; -1 means no icon was
    // hit.
    EXPECT_EQ (buttons.iconHitTest (0, 15), -1);
}
