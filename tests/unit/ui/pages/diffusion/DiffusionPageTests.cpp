// The DIFFUSION page on a processor's parameters: presses, drags, wheel,
// resets, the tick and the preset header. HOME is the test's scratch folder.
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"
#include "ui/pages/diffusion/DiffusionLayout.h"
#include "ui/pages/diffusion/DiffusionPaintModes.h"
#include "ui/draw/EngineHousing.h"
#include "ui/look/HousingArt.h"
#include "ui/look/ScaledImageCache.h"
#include "ui/pages/diffusion/DiffusionField.h"

#include <cmath>
#include <iostream>

namespace
{
// Counts what the host hears of one parameter.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    // Registers on construction and unregisters on destruction, so an ear must not outlive the
    // processor that owns the parameter. The tests declare it after their PageRig, which destroys
    // it first.
    explicit HostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostEar() override { parameter.removeListener (this); }
    // A value change counts as a stray when no gesture is open at that moment, so a control that
    // sets its parameter before beginning the gesture, or after ending it, is caught.
    void parameterValueChanged (int, float) override { ++values; strays += open ? 0 : 1; }
    void parameterGestureChanged (int, bool starting) override
    {
        (starting ? begins : ends) += 1;
        open = starting;
    }
    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, values = 0, strays = 0;
    bool open = false;
};

// A page wired to a real processor, with helpers that call the mouse handlers directly. The member
// order matters: the binding is built on the processor, and destruction in reverse order removes
// the page before the binding and the processor.
struct PageRig
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::DiffusionFieldUI page;

    // Passing false makes a page without the engine's published fields, which the FREEZE test uses
    // to check the fallback.
    explicit PageRig (bool withProcessorFeeds = true)
    {
        lm::DiffusionContext c;
        binding.fillDiffusionContext (c, withProcessorFeeds);
        // Reports a focused window, because a tick without focus arms the guard that swallows the
        // next press. The focus test replaces this function.
        page.isWindowFocused = [] { return true; };
        page.setContext (c);
        page.setSize (620, 620);
    }

    lm::diffpage::DiffPageLayout layout() const { return page.computeLayout(); }

    // Works in the normalised 0 to 1 range. Where a test needs the parameter's own units, such as
    // a mode number, it uses lmtest::realValue and lmtest::setReal instead.
    float norm (const char* id) { return lmtest::param (processor, id).getValue(); }
    // Sets the value and tells listeners, but opens no gesture, so a HostEar on the same parameter
    // would count it as a stray.
    void setNorm (const char* id, float v) { lmtest::param (processor, id).setValueNotifyingHost (v); }

    void press (juce::Point<float> at, juce::ModifierKeys mods = {})
    {
        page.mouseDown (lmtest::mouseEvent (page, at.x, at.y, mods));
    }
    // The current pointer position comes first and the point of the original press second.
    // Controls that measure travel from the press depend on the second one being right.
    void drag (juce::Point<float> at, juce::Point<float> from, juce::ModifierKeys mods = {})
    {
        page.mouseDrag (lmtest::mouseEvent (page, at.x, at.y, mods, 1, from));
    }
    void release (juce::Point<float> at) { page.mouseUp (lmtest::mouseEvent (page, at.x, at.y)); }

    // Paints once so the stored hit rectangles (grit knobs, preset arrows, BARS) exist.
    void paintOnce()
    {
        // The clock is held for this one paint only and is let go when the function returns.
        lmtest::ScopedUiClock clock (1'000'000.0);
        lmtest::renderComponent (page, 620, 620, 1.0f);
    }
};

// Includes the left button as well as Shift, since a real drag event carries the button that is
// being held.
const juce::ModifierKeys shiftKey { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
}

TEST (DiffusionPage, AFaderDragIsOneHostGestureAndFollowsTheTrack)
{
    PageRig rig;
    const auto track = rig.layout().faderTracks[1];
    HostEar ear (lmtest::param (rig.processor, "diffSize"));

    // The pointer lies 3 pixels above the track, so this also checks that a position past the end
    // is clamped to 1.
    rig.press ({ track.getCentreX(), track.getY() - 3.0f }, leftButton);   // just above: 1
    EXPECT_NEAR (rig.norm ("diffSize"), 1.0f, 1e-3f);
    // Halfway down the track gives 0.5: the value comes from where the pointer is, not from how
    // far it has moved.
    rig.drag ({ track.getCentreX(), track.getCentreY() }, { track.getCentreX(), track.getY() - 3.0f }, leftButton);
    EXPECT_NEAR (rig.norm ("diffSize"), 0.5f, 0.01f);
    rig.drag ({ track.getCentreX(), track.getBottom() + 3.0f }, { track.getCentreX(), track.getY() }, leftButton);
    EXPECT_NEAR (rig.norm ("diffSize"), 0.0f, 1e-3f);
    rig.release ({ track.getCentreX(), track.getBottom() + 3.0f });

    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);
    EXPECT_EQ (ear.strays, 0);
    // One change for the press and one for each of the two drags make three. More are allowed,
    // because a control may report the same position twice.
    EXPECT_GE (ear.values, 3);
}

TEST (DiffusionPage, ShiftReanchorsWithoutAJump)
{
    PageRig rig;
    const auto track = rig.layout().faderTracks[3];
    const juce::Point<float> mid (track.getCentreX(), track.getCentreY());
    rig.press (mid, leftButton);
    // Read back rather than assumed to be 0.5, so the following checks measure only what the Shift
    // drag adds.
    const float atPress = rig.norm ("diffDecay");
    // Shift pressed in mid-drag: continues from here at a tenth of the speed.
    rig.drag (mid.translated (0, -20.0f), mid, shiftKey);
    // The first event with Shift held moves the pointer 20 pixels but only sets the new anchor, so
    // the value stays put.
    EXPECT_NEAR (rig.norm ("diffDecay"), atPress, 1e-3f);
    // One full track height above the new anchor, at a tenth of the speed, adds 1.0 * 0.1. From
    // about 0.5 the value goes to about 0.6.
    rig.drag (mid.translated (0, -20.0f - track.getHeight()), mid, shiftKey);
    EXPECT_NEAR (rig.norm ("diffDecay"), atPress + 0.1f, 0.01f);
    // Shift released: back to absolute, the value jumps to the pointer.
    rig.drag ({ mid.x, track.getBottom() - 0.25f * track.getHeight() }, mid, leftButton);
    // The pointer is a quarter of the height above the bottom, so the value drops from about 0.6
    // straight to 0.25.
    EXPECT_NEAR (rig.norm ("diffDecay"), 0.25f, 0.01f);
    rig.release (mid);
}

TEST (DiffusionPage, RowsPressAndFineDrag)
{
    PageRig rig;
    const auto row = rig.layout().infiniteRows[1];
    // Rows run horizontally: a quarter of the width from the left edge gives 0.25 on the press
    // itself, before any drag.
    rig.press ({ row.getX() + 0.25f * row.getWidth(), row.getCentreY() }, leftButton);
    EXPECT_NEAR (rig.norm ("diffRain"), 0.25f, 0.01f);
    rig.release (row.getCentre());

    // Chosen away from 0.5, so a Shift press at the row's centre that wrongly jumped to the
    // pointer would show up.
    rig.setNorm ("diffRain", 0.3f);
    rig.press (row.getCentre(), shiftKey);   // Shift: nothing until the drag
    EXPECT_NEAR (rig.norm ("diffRain"), 0.3f, 1e-3f);
    // The pointer travels a whole row width, ending beyond the row's right edge, and is still
    // followed. At a tenth of the speed that is 0.3 + 0.1 = 0.4.
    rig.drag (row.getCentre().translated (row.getWidth(), 0), row.getCentre(), shiftKey);
    EXPECT_NEAR (rig.norm ("diffRain"), 0.4f, 0.01f);
    rig.release (row.getCentre());
}

TEST (DiffusionPage, FreezePressAbortsACaptureElseToggles)
{
    PageRig rig;
    const auto button = rig.layout().captureButton.getCentre();
    // The test writes the published state itself, standing in for the running engine, and reads
    // the abort flag the page raises for it.
    auto& pub = rig.processor.engines.diffusion.published;
    auto& abort = rig.processor.engines.diffusion.diffCaptureAbort;

    struct Case { int state; float before; float after; bool aborts; };
    // Only state 2 expects the abort flag. States 1 and 3 also start with FREEZE on and end with
    // it off, so the flag is what tells an aborted capture from a plain toggle.
    const Case cases[] = { { 0, 0.0f, 1.0f, false }, { 1, 1.0f, 0.0f, false }, { 3, 1.0f, 0.0f, false }, { 2, 1.0f, 0.0f, true } };
    for (const auto& c : cases)
    {
        // Cleared before every case, so a flag raised by an earlier press cannot be mistaken for
        // this one's.
        abort.store (false);
        pub.diffCaptureState.store (c.state);
        rig.setNorm ("diffFreeze", c.before);
        rig.press (button, leftButton);
        rig.release (button);
        EXPECT_NEAR (rig.norm ("diffFreeze"), c.after, 1e-3f) << c.state;
        EXPECT_EQ (abort.load(), c.aborts) << c.state;
    }

    // Without the engine's fields FREEZE only toggles.
    PageRig bare (false);
    bare.setNorm ("diffFreeze", 0.0f);
    bare.press (button, leftButton);
    EXPECT_NEAR (bare.norm ("diffFreeze"), 1.0f, 1e-3f);
}

TEST (DiffusionPage, ResetsFollowTheShownMode)
{
    // The parameter named reset is the one the column shows in that mode. The one named untouched
    // must keep its value, which catches a reset that ignores the mode or hits the wrong column.
    struct Case { int mode; int column; const char* reset; const char* untouched; float value; };
    const Case cases[] = {
        { 1, 2, "diffRelease", "diffPreDelay", 0.2f }, { 0, 2, "diffPreDelay", "diffRelease", 0.2f },
        { 2, 4, "diffHold", "diffDamp", 0.5f }, { 0, 4, "diffDamp", "diffHold", 0.5f }, { 1, 0, "diffShape", "diffSize", 0.5f },
    };
    for (const auto& c : cases)
    {
        // A fresh rig for each case, so no mode or value carries over from the one before.
        PageRig rig;
        lmtest::setReal (rig.processor, "diffMode", (float) c.mode);
        // The page holds its own copy of the mode, and this brings it up to date before the column
        // is pressed.
        rig.page.syncFromParams();
        // 0.9 differs from every expected default in the table (0.2 and 0.5), so both a missing
        // reset and an unwanted one are visible.
        rig.setNorm (c.reset, 0.9f);
        rig.setNorm (c.untouched, 0.9f);
        const auto t = rig.layout().faderTracks[(size_t) c.column];
        rig.press (t.getCentre(), rightButton);
        EXPECT_NEAR (rig.norm (c.reset), c.value, 1e-3f) << c.reset;
        EXPECT_NEAR (rig.norm (c.untouched), 0.9f, 1e-3f) << c.untouched;
        // A point 1.5 track widths to the left still resets the column.
        rig.setNorm (c.reset, 0.9f);
        rig.page.resetControlAt ({ t.getX() - 1.5f * t.getWidth(), t.getCentreY() });
        EXPECT_NEAR (rig.norm (c.reset), c.value, 1e-3f) << "edge " << c.reset;
        rig.setNorm (c.reset, 0.9f);
        rig.page.mouseDoubleClick (lmtest::mouseEvent (rig.page, t.getCentreX(), t.getCentreY()));
        EXPECT_NEAR (rig.norm (c.reset), c.value, 1e-3f) << "double-click " << c.reset;
    }

    PageRig rig;
    rig.setNorm ("diffSize", 0.9f);
    rig.page.resetControlAt ({ 2.0f, 2.0f });   // outside every fader: nothing
    EXPECT_NEAR (rig.norm ("diffSize"), 0.9f, 1e-3f);
}

TEST (DiffusionPage, GritKnobsDragAtTwoRatesAndResetOnDoubleClick)
{
    PageRig rig;
    // The knob rectangles are stored by painting. Without this paint there would be nothing to
    // press, which the assertion below guards against.
    rig.paintOnce();
    const auto knob = rig.page.gritKnobRects[0].toFloat();   // DRIVE
    ASSERT_FALSE (knob.isEmpty());
    HostEar ear (lmtest::param (rig.processor, "diffDrive"));
    const auto c = knob.getCentre();
    rig.press (c, leftButton);
    // 75 pixels up from a start at 0 gives 0.5, so the full range takes 150 pixels of travel.
    rig.drag (c.translated (0, -75.0f), c, leftButton);
    EXPECT_NEAR (rig.norm ("diffDrive"), 0.5f, 0.01f);
    rig.drag (c.translated (0, -150.0f), c, shiftKey);   // Shift changes the rate at once
    // With Shift the full range takes 600 pixels, and the whole distance from the press is counted
    // at that rate: 150 / 600 = 0.25. The value therefore falls back from 0.5, unlike a fader,
    // which re-anchors and carries on from where it was.
    EXPECT_NEAR (rig.norm ("diffDrive"), 0.25f, 0.01f);
    rig.release (c);
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);
    EXPECT_EQ (ear.strays, 0);

    // A double click returns the knob to its own default: 0 here, and 0.5 for the third knob
    // below.
    rig.page.mouseDoubleClick (lmtest::mouseEvent (rig.page, c.x, c.y));
    EXPECT_NEAR (rig.norm ("diffDrive"), 0.0f, 1e-3f);
    const auto sense = rig.page.gritKnobRects[2].getCentre().toFloat();
    rig.setNorm ("diffSense", 0.9f);
    rig.page.mouseDoubleClick (lmtest::mouseEvent (rig.page, sense.x, sense.y));
    EXPECT_NEAR (rig.norm ("diffSense"), 0.5f, 1e-3f);

    // With the drawer open, presses on the knobs fall through.
    rig.page.drawerOpen = true;
    rig.press (c, leftButton);
    // -1 means that no knob is held. The release above had already let go of the first drag, so a
    // press that did reach the knob would change it.
    EXPECT_EQ (rig.page.gritDragging, -1);
}

TEST (DiffusionPage, WheelStepsFadersRowsAndKnobs)
{
    PageRig rig;
    // Needed before the table is built, because two of its cases take their position from the
    // stored knob rectangles.
    rig.paintOnce();
    const auto l = rig.layout();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    struct Case { juce::Point<float> at; const char* id; juce::ModifierKeys mods; float step; };
    // Without Shift a full wheel step is 0.05 everywhere. With Shift it is 0.005 on a fader but
    // 0.01 on a knob, so the two kinds of control are listed separately.
    const Case cases[] = {
        { l.faderTracks[5].getCentre(), "diffMix", {}, 0.05f },
        { l.faderTracks[5].getCentre(), "diffMix", juce::ModifierKeys::shiftModifier, 0.005f },
        { l.infiniteRows[0].getCentre(), "diffFieldMix", {}, 0.05f },
        { rig.page.gritKnobRects[3].getCentre().toFloat(), "diffDark", {}, 0.05f },
        { rig.page.gritKnobRects[3].getCentre().toFloat(), "diffDark", juce::ModifierKeys::shiftModifier, 0.01f },
    };
    for (const auto& c : cases)
    {
        // Starting in the middle keeps the step clear of both ends, where clamping could hide its
        // size. A plain step on a fader goes from 0.5 to 0.55.
        rig.setNorm (c.id, 0.5f);
        rig.page.mouseWheelMove (lmtest::mouseEvent (rig.page, c.at.x, c.at.y, c.mods), wheel);
        // The tolerance of 0.002 is tight enough to tell a step of 0.005 from one of 0.01 or from
        // none.
        EXPECT_NEAR (rig.norm (c.id), 0.5f + c.step, 2e-3f) << c.id;
    }
}

TEST (DiffusionPage, ModeButtonsRandomiseAndReset)
{
    PageRig rig;
    const auto l = rig.layout();
    HostEar ear (lmtest::param (rig.processor, "diffMode"));
    rig.press (l.modeButtons[1].getCentre(), leftButton);
    EXPECT_EQ (rig.page.modeIndex, 1);
    EXPECT_NEAR (lmtest::realValue (rig.processor, "diffMode"), 1.0f, 1e-3f);
    // The single press must open and close its own gesture, as no release follows it here.
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);

    // Odd values set by hand, to show below that randomising leaves these two parameters and the
    // mode alone.
    rig.setNorm ("diffHold", 0.77f);
    rig.setNorm ("diffDrive", 0.66f);
    // One press could stay under the limit by luck. If the value were spread evenly over 0 to 1,
    // twenty in a row at or below 0.5 would have a chance of about one in a million.
    for (int i = 0; i < 20; ++i)
    {
        rig.press (l.randomizeButton.getCentre(), leftButton);
        EXPECT_LE (rig.norm ("diffPreDelay"), 0.5f);
    }
    EXPECT_NEAR (rig.norm ("diffHold"), 0.77f, 1e-3f);
    EXPECT_NEAR (rig.norm ("diffDrive"), 0.66f, 1e-3f);
    EXPECT_NEAR (lmtest::realValue (rig.processor, "diffMode"), 1.0f, 1e-3f);

    rig.setNorm ("diffFreeze", 1.0f);
    // Marks the lane as filled directly, without recording a take, so RESET has something to
    // clear.
    rig.page.gestures.lane (1).hasData = true;
    rig.press (l.resetButton.getCentre(), leftButton);
    EXPECT_FALSE (rig.page.gestures.lane (1).hasData) << "RESET clears the lanes first";
    // RESET reaches further than randomising: the mode, diffHold and diffDrive, which the presses
    // above left alone, go back to their defaults too.
    for (const char* id : { "diffMode", "diffHold", "diffDrive", "diffFreeze", "diffFreezeLen", "diffSize" })
        EXPECT_NEAR (rig.norm (id), lmtest::param (rig.processor, id).getDefaultValue(), 1e-3f) << id;

    rig.press (l.gestureButton.getCentre(), leftButton);
    EXPECT_TRUE (rig.page.gestures.recording);
    rig.press (l.gestureButton.getCentre(), leftButton);
    EXPECT_FALSE (rig.page.gestures.recording);
    // Starts another take, so that the right click has both a recording to end and a filled lane
    // to clear.
    rig.press (l.gestureButton.getCentre(), leftButton);
    rig.page.gestures.lane (1).hasData = true;
    rig.press (l.gestureButton.getCentre(), rightButton);
    EXPECT_FALSE (rig.page.gestures.recording) << "a right click clears, ending the take";
    EXPECT_FALSE (rig.page.gestures.lane (1).hasData);
}

TEST (DiffusionPage, TheFirstClickAfterRefocusIsSwallowed)
{
    PageRig rig;
    bool focused = false;
    rig.page.isWindowFocused = [&] { return focused; };
    // A tick without focus arms the guard. The test calls the tick by hand, so the number of ticks
    // is exact.
    rig.page.timerCallback();
    EXPECT_TRUE (rig.page.focusGuard);
    focused = true;
    // One focused tick is too few to lift the guard by itself, so it is still up when the first
    // press arrives.
    rig.page.timerCallback();
    const auto l = rig.layout();
    rig.setNorm ("diffFreeze", 0.0f);
    rig.press (l.captureButton.getCentre(), leftButton);
    EXPECT_NEAR (rig.norm ("diffFreeze"), 0.0f, 1e-3f);
    // The swallowed press has used up the guard, so this second one toggles FREEZE with no tick in
    // between.
    rig.press (l.captureButton.getCentre(), leftButton);
    EXPECT_NEAR (rig.norm ("diffFreeze"), 1.0f, 1e-3f);

    // The guard clears on the ninth focused tick.
    rig.page.isWindowFocused = [] { return false; };
    rig.page.timerCallback();
    rig.page.isWindowFocused = [] { return true; };
    int ticks = 0;
    // The limit of 20 makes a guard that never clears fail the count below instead of hanging the
    // test.
    while (rig.page.focusGuard && ticks < 20)
    {
        rig.page.timerCallback();
        ++ticks;
    }
    EXPECT_EQ (ticks, 9);
}

TEST (DiffusionPage, TickAdvancesTheClockAndSpawnsDrops)
{
    PageRig rig;
    auto& pub = rig.processor.engines.diffusion.published;
    const float t0 = rig.page.animTime;
    rig.page.timerCallback();
    // Each tick moves the page's clock by a fixed 0.016, however much real time has passed between
    // the calls.
    EXPECT_NEAR (rig.page.animTime - t0, 0.016f, 1e-6f);

    pub.diffCaptureState.store (3);
    // Set relative to the count the page last saw, since it is the difference that spawns drops.
    pub.diffDropCounter.store (rig.page.lastDropCounter + 10);
    rig.page.timerCallback();
    int live = 0;
    for (const auto& d : rig.page.loopDrops)
        live += d.life > 0.0f ? 1 : 0;
    // The counter leapt by ten, yet a single tick leaves only three drops alive. A drop counts as
    // live while its life is above zero.
    EXPECT_EQ (live, 3);

    // The modified mark: a fresh baseline first, then rounding-sensitive changes only.
    rig.page.timerCallback();
    EXPECT_FALSE (rig.page.modified.modified);
    // A changed diffShape must not set the mark, whereas diffDecay moved by 0.3 in its own units
    // must.
    rig.setNorm ("diffShape", 0.93f);
    rig.page.timerCallback();
    EXPECT_FALSE (rig.page.modified.modified);
    lmtest::setReal (rig.processor, "diffDecay", lmtest::realValue (rig.processor, "diffDecay") + 0.3f);
    rig.page.timerCallback();
    EXPECT_TRUE (rig.page.modified.modified);
}

TEST (DiffusionPage, CyclePresetWrapsThroughFactoryAndUserSlots)
{
    PageRig rig;
    auto* bank = rig.page.presetBank();
    // Stops the test here, since everything below dereferences the bank.
    ASSERT_NE (bank, nullptr);
    // Cycling skips unused slots, so clearing them all leaves just the factory presets to go
    // round.
    for (auto& s : bank->slots)
        s.used = false;

    // Factory presets take the combined indices 0 to 19. Starting at the last one, a step forward
    // wraps to 0 and a step back returns to 19.
    bank->loadCombinedPreset (19);
    rig.page.cyclePreset (+1);
    EXPECT_EQ (bank->currentCombined(), 0);
    rig.page.cyclePreset (-1);
    EXPECT_EQ (bank->currentCombined(), 19);

    bank->slots[3].used = true;
    bank->slots[7].used = true;
    // Puts the bank by hand on user slot 3, with no factory preset selected. User slots follow the
    // factory ones in the combined index, so this is 20 + 3 = 23.
    bank->userActive = true;
    bank->currentSlot = 3;
    bank->currentFactory = -1;
    rig.page.cyclePreset (+1);
    // From 23 the step passes over the unused 24 to 26 and lands on slot 7, which is 20 + 7 = 27.
    EXPECT_EQ (bank->currentCombined(), 27);
    rig.page.cyclePreset (+1);
    // No used slot is left after slot 7, so the next step wraps to the first factory preset.
    EXPECT_EQ (bank->currentCombined(), 0);
}

TEST (DiffusionPage, ARestoredNameSelectsItsPresetOnTheFirstPaint)
{
    PageRig rig;
    // Must come before the first paint, as that is when the page looks the name up in its bank.
    static_cast<lm::PresetHost&> (rig.processor).setDiffusionPresetName ("Cathedral");
    rig.paintOnce();
    EXPECT_EQ (rig.page.presetBank()->currentCombined(), 8);
    EXPECT_EQ (rig.page.presetName(), "Cathedral");

    PageRig lower;
    static_cast<lm::PresetHost&> (lower.processor).setDiffusionPresetName ("cathedral");
    // Names are matched with their case: "cathedral" finds nothing, and the selection has to stay
    // exactly as it was before the paint.
    const int before = lower.page.presetBank()->currentCombined();
    lower.paintOnce();
    EXPECT_EQ (lower.page.presetBank()->currentCombined(), before);
}

TEST (DiffusionPage, HoverReportsTheModesTextsAndKeepsTheKey)
{
    PageRig rig;
    juce::String title, body;
    int reports = 0;
    rig.page.onHoverTip = [&] (const juce::String& t, const juce::String& b) { title = t; body = b; ++reports; };
    const auto t2 = rig.layout().faderTracks[2];
    // The same column reads differently in each mode, while its hover key stays "pre". Code that
    // compares the key can therefore not tell the modes apart by it.
    const char* titles[3] = { "PRE", "RATE", "REGEN" };
    for (int mode = 0; mode < 3; ++mode)
    {
        lmtest::setReal (rig.processor, "diffMode", (float) mode);
        rig.page.syncFromParams();
        rig.page.mouseMove (lmtest::mouseEvent (rig.page, t2.getCentreX(), t2.getCentreY()));
        EXPECT_EQ (title, titles[mode]);
        EXPECT_EQ (rig.page.hoverKey, "pre");
    }
    const int before = reports;
    rig.page.mouseMove (lmtest::mouseEvent (rig.page, t2.getCentreX(), t2.getCentreY() + 1.0f));
    EXPECT_EQ (reports, before + 1);   // repeats are reported too

    // A spot with no control brings up the page's general text and empties the key at once,
    // without the delay that follows leaving the page.
    rig.page.mouseMove (lmtest::mouseEvent (rig.page, 1.0f, 300.0f));
    EXPECT_EQ (title, "DIFFUSION ENGINE");
    EXPECT_TRUE (rig.page.hoverKey.isEmpty());

    rig.page.mouseMove (lmtest::mouseEvent (rig.page, t2.getCentreX(), t2.getCentreY()));
    rig.page.mouseExit (lmtest::mouseEvent (rig.page, -5.0f, -5.0f));
    // After the pointer leaves, the key lasts through exactly fifty ticks and is emptied on the
    // next one. This checks both sides of that boundary.
    for (int i = 0; i < 50; ++i)
        rig.page.timerCallback();
    EXPECT_EQ (rig.page.hoverKey, "pre");
    rig.page.timerCallback();
    EXPECT_TRUE (rig.page.hoverKey.isEmpty());
}

TEST (DiffusionPage, BarsButtonsSetTheCaptureLength)
{
    PageRig rig;
    rig.paintOnce();
    // The length buttons get their rectangles from the paint above. The button at index 2 sets a
    // length of 2 in the parameter's own units.
    const auto b = rig.page.screen.lengthButtons[2];
    ASSERT_FALSE (b.isEmpty());
    rig.press (b.getCentre(), leftButton);
    EXPECT_NEAR (lmtest::realValue (rig.processor, "diffFreezeLen"), 2.0f, 1e-3f);
}

TEST (DiffusionPage, TheDrawerTakesPressesOnlyWhileItShows)
{
    PageRig rig;
    int asked = 0;
    // Returning true tells the page that the drawer has taken the press. The counter shows how
    // often the page asked.
    rig.page.drawerMouseDown = [&] (const juce::MouseEvent&, bool) { ++asked; return true; };
    const auto area = rig.page.presetDrawerArea();
    const auto at = area.getCentre().toFloat();

    rig.page.drawerOpen = false;   // a closed drawer's scroll bar must not take presses
    rig.press (at, leftButton);
    rig.page.mouseDoubleClick (lmtest::mouseEvent (rig.page, at.x, at.y));
    EXPECT_EQ (asked, 0);

    rig.page.drawerOpen = true;
    rig.press (at, leftButton);
    rig.page.mouseDoubleClick (lmtest::mouseEvent (rig.page, at.x, at.y));
    // The press and the double click each ask the drawer once.
    EXPECT_EQ (asked, 2);
}

TEST (DiffusionPage, PaintsClippedToItsBounds)
{
    // The neon frame reaches past the page: painting stays clipped so nothing is left stale outside.
    PageRig rig;
    // False is JUCE's default for a component, so this fails if someone turns on unclipped
    // painting for the page.
    EXPECT_FALSE (rig.page.isPaintingUnclipped());
}

TEST (DiffusionPage, PaintCostIsReported)
{
    // Not asserted: printed for the report (software renderer, SHATTER, looping, audio running).
    PageRig rig;
    lmtest::ScopedUiClock clock (7'000'000.0);
    auto& pub = rig.processor.engines.diffusion.published;
    pub.diffCaptureState.store (3);
    for (int i = 0; i < 4; ++i)
        pub.diffMeterLevels[(size_t) i].store (0.3f);
    auto& out = rig.processor.engines.output.published;
    // A quiet sine for the waveform display: 512 samples at 0.05 radians each come to 25.6
    // radians, or about four cycles.
    for (int i = 0; i < 512; ++i)
        out.waveformRing[(size_t) i].store (0.2f * std::sin (0.05f * (float) i));
    for (float scale : { 0.6f, 1.0f, 1.5f })
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (620 * scale), juce::roundToInt (620 * scale), true);
        double total = 0.0, worst = 0.0;
        const int frames = 120;
        // The first five frames are painted but left out of the figures, so pictures built on
        // first use do not distort them. That leaves 120 frames for the mean.
        for (int f = 0; f < frames + 5; ++f)
        {
            clock.advance (33.0);
            rig.page.timerCallback();
            // Measured on JUCE's real counter, as the UI clock only moves when the test advances
            // it. The tick has already run and is not part of the time.
            const double start = juce::Time::getMillisecondCounterHiRes();
            {
                // The Graphics object lives in its own block, so it is finished with before the
                // time is read.
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                rig.page.paintEntireComponent (g, false);
            }
            const double ms = juce::Time::getMillisecondCounterHiRes() - start;
            if (f >= 5)
            {
                total += ms;
                worst = std::max (worst, ms);
            }
        }
        std::cout << "[ paint ] scale " << scale << ": mean " << total / frames << " ms, worst " << worst << " ms" << std::endl;
    }
}

TEST (DiffusionPage, StillLayersFollowScaleAndModeAndHoldOtherwise)
{
    PageRig rig;
    lmtest::ScopedUiClock clock (8'000'000.0);
    lmtest::setReal (rig.processor, "diffMode", 2.0f);
    rig.page.syncFromParams();
    auto paint = [&] (float scale) { return lmtest::renderComponent (rig.page, 620, 620, scale); };
    // The mean hue of the bright, coloured pixels of the DIFF FADERS title plate.
    auto titleHue = [&] (const juce::Image& image, float scale) {
        const auto box = rig.layout().fadersPanel;
        // A strip 70 by 10 units across the panel's top edge, half above and half below it, scaled
        // to the pixels of the rendered image.
        const auto area = juce::Rectangle<float> (box.getX() + 14.0f, box.getY() - 5.0f, 70.0f, 10.0f) * scale;
        double sx = 0.0, cx = 0.0;
        for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
            for (int x = (int) area.getX(); x < (int) area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Dark and greyish pixels are passed over because their hue says little about the
                // accent.
                if (c.getBrightness() < 0.5f || c.getSaturation() < 0.15f)
                    continue;
                // Hue goes round in a circle, so it is averaged as a direction. A plain mean of
                // 0.95 and 0.05 would give 0.5, the opposite colour, where this gives 0.
                sx += std::sin (juce::MathConstants<double>::twoPi * c.getHue());
                cx += std::cos (juce::MathConstants<double>::twoPi * c.getHue());
            }
        // atan2 yields between -0.5 and 0.5 of a turn, and negative results are moved up by one:
        // -0.1 becomes 0.9. If no pixel qualified the result is 0, which is far enough from both
        // expected hues to fail the checks.
        double h = std::atan2 (sx, cx) / juce::MathConstants<double>::twoPi;
        return (float) (h < 0.0 ? h + 1.0 : h);
    };
    // Takes the shorter way round the circle: 0.95 and 0.05 are 0.1 apart, not 0.9.
    auto hueDistance = [] (float a, float b) { const float d = std::abs (a - b); return std::min (d, 1.0f - d); };

    const auto first = paint (1.0f);
    auto& box = rig.page.faderLayers.box;
    // Read after the first paint, so the checks below compare against this count and do not depend
    // on how many builds that paint took.
    const int built = box.buildCount();
    paint (1.0f);
    paint (1.0f);
    EXPECT_EQ (box.buildCount(), built);   // nothing changed: blitted, not painted again
    EXPECT_LT (hueDistance (titleHue (first, 1.0f), juce::Colour (0xffe660bc).getHue()), 0.04f);

    const auto large = paint (1.5f);        // another pixel scale: painted afresh at it
    EXPECT_EQ (box.buildCount(), built + 1);
    EXPECT_LT (hueDistance (titleHue (large, 1.5f), juce::Colour (0xffe660bc).getHue()), 0.04f);

    // AMBIENT: the accent eases over and the still parts follow it.
    lmtest::setReal (rig.processor, "diffMode", 0.0f);
    rig.page.syncFromParams();
    // Enough paints for the accent to finish easing. While it moves, the layer is rebuilt to
    // follow it, so the count is read only afterwards.
    for (int i = 0; i < 80; ++i)
        paint (1.0f);
    const auto ambient = paint (1.0f);
    EXPECT_LT (hueDistance (titleHue (ambient, 1.0f), juce::Colour (0xff7c6efa).getHue()), 0.04f);
    const int settled = box.buildCount();
    paint (1.0f);
    EXPECT_EQ (box.buildCount(), settled);
}

// A layer drawn over its inked tiles only (the frame overlay with the field's
// window clear) gives the pixels of the whole image: at a pixel scale and a
// place off the grid, and under a clip that leaves some inked tiles out.
TEST (DiffusionPage, InkOnlyStillLayerMatchesTheWholeImage)
{
    // Ink in one corner, a thin bar at fractional coordinates and an outline, with wide empty
    // areas between them, so there are tiles to leave out as well as tiles to draw.
    auto picture = [] (juce::Graphics& lg)
    {
        lg.setColour (juce::Colour (0xc0ff8040));
        lg.fillEllipse (10.0f, 10.0f, 30.0f, 30.0f);
        lg.setColour (juce::Colour (0x60a0c0ff));
        lg.fillRect (180.5f, 120.25f, 60.0f, 3.0f);
        lg.drawRect (0.0f, 0.0f, 260.0f, 150.0f, 1.5f);
    };
    for (float scale : { 1.0f, 1.5f })
        for (bool clipped : { false, true })
        {
            auto paint = [&] (bool inkOnly)
            {
                // A new layer for every render, so nothing built for one setting is reused for the
                // other.
                lm::diffpage::StillLayer layer;
                layer.drawInkOnly (inkOnly);
                return lmtest::renderDrawing (300, 200, scale, juce::Colours::darkgrey, [&] (juce::Graphics& g)
                {
                    g.addTransform (juce::AffineTransform::translation (0.5f, 0.25f));
                    // The clip spans x from 30 to 200 and y from 20 to 130. It cuts through the
                    // ellipse and the bar, which starts at 180.5, and leaves the outline outside
                    // altogether.
                    if (clipped)
                        g.reduceClipRegion (30, 20, 170, 110);
                    layer.draw (g, { 0.0f, 0.0f, 262.0f, 152.0f }, 1, picture);
                });
            };
            EXPECT_EQ (lmtest::differingPixels (paint (false), paint (true)), 0) << scale << (clipped ? " clipped" : "");
        }
}

// A layer painted ahead in row bands gives the pixels of painting it at its
// first draw, which then builds nothing more (anti-aliased edges and a
// gradient across the band edges, a pixel scale and a place off the grid);
// bands out of turn, or painted for another key, leave the draw to build it.
TEST (DiffusionPage, StillLayerPaintedAheadInBandsMatchesItsFirstDraw)
{
    auto picture = [] (juce::Graphics& lg)
    {
        lg.setGradientFill (juce::ColourGradient (juce::Colour (0x30ff8040), 0.0f, 0.0f, juce::Colour (0xa04080ff), 0.0f, 152.0f, false));
        lg.fillRoundedRectangle (4.5f, 3.25f, 250.0f, 140.0f, 17.0f);
        lg.setColour (juce::Colour (0xc0ffffff));
        lg.drawEllipse (30.0f, 20.0f, 200.0f, 110.0f, 2.5f);
    };
    const juce::Rectangle<float> area { 0.0f, 0.0f, 262.0f, 152.0f };
    for (float scale : { 1.0f, 1.5f })
    {
        // Has to equal the full transform in force when the layer is drawn, the offset included.
        // At scale 1.5 the offset becomes 0.75 and 0.375 pixels.
        const auto t = juce::AffineTransform::translation (0.5f, 0.25f).scaled (scale);
        auto render = [&] (lm::diffpage::StillLayer& layer)
        {
            return lmtest::renderDrawing (300, 200, scale, juce::Colours::darkgrey, [&] (juce::Graphics& g)
            {
                g.addTransform (juce::AffineTransform::translation (0.5f, 0.25f));
                layer.draw (g, area, 1, picture);
            });
        };
        lm::diffpage::StillLayer direct, ahead, outOfTurn, otherKey;
        const auto whole = render (direct);
        for (int band = 0; band < 3; ++band)
            ahead.prepareBand (t, area, 1, band, 3, picture);
        // The three bands together count as one build, and the draw that follows must not add
        // another.
        EXPECT_EQ (ahead.buildCount(), 1);
        EXPECT_EQ (lmtest::differingPixels (whole, render (ahead)), 0) << scale;
        EXPECT_EQ (ahead.buildCount(), 1);

        outOfTurn.prepareBand (t, area, 1, 0, 3, picture);
        // Band 1 is skipped, so the layer is never completed and no build is counted.
        outOfTurn.prepareBand (t, area, 1, 2, 3, picture);
        EXPECT_EQ (outOfTurn.buildCount(), 0);
        for (int band = 0; band < 3; ++band)
            otherKey.prepareBand (t, area, 2, band, 3, picture);
        EXPECT_EQ (lmtest::differingPixels (whole, render (otherKey)), 0) << scale;
        // One build for the bands painted under key 2 and one for the draw, which asks for key 1
        // and cannot use them.
        EXPECT_EQ (otherKey.buildCount(), 2);
    }
}

// The REVERB MODES buttons', the DIFF FADERS', the GRIT section's, the
// gate meter's and the INFINITE FIELD panel's pictures made ahead (as a
// flip makes them, under the transform the paint will find) give the pixels
// of a page that makes them on its first paint, which then makes none of
// them again; made for another scale they are made again.
TEST (DiffusionPage, PanelPicturesMadeAheadMatchTheFirstPaint)
{
    // Both pages are painted at the same held time, so parts that move with the clock cannot cause
    // a difference.
    lmtest::ScopedUiClock clock (9'000'000.0);
    struct Case { float aheadScale, paintScale; bool kept; };
    for (const auto& c : { Case { 1.0f, 1.0f, true }, Case { 1.5f, 1.5f, true }, Case { 1.0f, 1.5f, false } })
    {
        SCOPED_TRACE (juce::String (c.aheadScale) + " ahead, " + juce::String (c.paintScale) + " painted");
        PageRig ahead, plain;
        // Only the transform of the Graphics matters here, so a tiny image is enough. It also
        // shows, further down, that preparing draws nothing.
        juce::Image scratch (juce::Image::ARGB, 4, 4, true);
        {
            juce::Graphics g (scratch);
            g.addTransform (juce::AffineTransform::scale (c.aheadScale));
            // Four panel numbers cover the five pictures counted below.
            for (int panel = 0; panel < 4; ++panel)
                ahead.page.prepareStillLayers (g, 620, 620, panel);
        }
        auto& modes = ahead.page.modeLayers.body[0];
        auto& box = ahead.page.faderLayers.box;
        auto& plate = ahead.page.gritLayers.plate;
        auto& gate = ahead.page.gateLayers.body;
        auto& infinite = ahead.page.screen.panel;
        const std::array<const lm::diffpage::StillLayer*, 5> layers { &modes, &box, &plate, &gate, &infinite };
        for (size_t i = 0; i < layers.size(); ++i)
            EXPECT_EQ (layers[i]->buildCount(), 1) << "panel picture " << i;
        EXPECT_EQ (lmtest::inkPixels (scratch, scratch.getBounds()), 0) << "nothing is drawn where they are made";
        const auto fromAhead = lmtest::renderComponent (ahead.page, 620, 620, c.paintScale);
        const auto fromPlain = lmtest::renderComponent (plain.page, 620, 620, c.paintScale);
        EXPECT_EQ (lmtest::differingPixels (fromAhead, fromPlain), 0);
        // A picture kept from the preparation stays at one build. Made at 1.0 and painted at 1.5,
        // it is built a second time.
        for (size_t i = 0; i < layers.size(); ++i)
            EXPECT_EQ (layers[i]->buildCount(), c.kept ? 1 : 2) << "panel picture " << i;
    }
}

// The field trail's fade gives the pixels of clearing the next frame and
// drawing the last one on it at the fade's opacity: translucent, opaque and
// clear pixels, at the fade's bounds and at full opacity.
TEST (DiffusionPage, TrailFadeMatchesDrawingTheLastFrameAtItsOpacity)
{
    juce::Image last (juce::Image::ARGB, 37, 23, true);
    // A fixed seed gives the same picture on every run, so a failure can be repeated.
    juce::Random random (5);
    {
        juce::Graphics g (last);
        for (int i = 0; i < 40; ++i)
        {
            g.setColour (juce::Colour ((juce::uint32) random.nextInt()).withAlpha (random.nextFloat()));
            g.fillEllipse (random.nextFloat() * 37.0f, random.nextFloat() * 23.0f, 9.0f, 5.0f);
        }
        // A fully opaque block, as the random ellipses are mostly translucent. Where nothing was
        // drawn the pixels stay clear.
        g.setColour (juce::Colours::white);
        g.fillRect (0, 0, 6, 6);
    }
    for (float opacity : { 0.42f, 0.5731f, 0.76f, 0.999f, 1.0f })
    {
        juce::Image expected (juce::Image::ARGB, 37, 23, true);
        {
            // JUCE's own drawing at this opacity sets the reference. No pixel may differ, so the
            // fade has to round exactly as JUCE does.
            juce::Graphics g (expected);
            g.setOpacity (opacity);
            g.drawImageAt (last, 0, 0);
        }
        juce::Image faded (juce::Image::ARGB, 37, 23, false);
        faded.clear (faded.getBounds(), juce::Colours::red);   // every pixel is written
        lm::diffpage::FieldHologram::fadeInto (faded, last, opacity);
        EXPECT_EQ (lmtest::differingPixels (expected, faded), 0) << opacity;
    }
}


// The housing frame re-hued ahead (its pictures decoded) a quarter of its rows
// at a time holds the pixels of one re-hued whole; until the last quarter the
// paint finds none.
TEST (DiffusionPage, FrameReHuedAheadMatchesTheWholeReHue)
{
    for (auto layer : { lm::HousingLayer::haze, lm::HousingLayer::rim })   // as a flip decodes them first
        while (lm::housingLayerBandsLeft (layer) > 0)
            lm::decodeHousingLayerAhead (layer, 64);
    for (auto accent : { juce::Colour (0xff7ce0b0), juce::Colour (0xffd04060) })
    {
        lm::diffpage::FrameArt ahead;
        for (int quarter = 0; quarter < 4; ++quarter)
        {
            // Checked before each call, so the last check sees three quarters done and still no
            // finished frame. A half-made picture must not be offered to the paint.
            EXPECT_FALSE (ahead.tintedFrame.isValid());
            lm::diffpage::prepareFrameRim (ahead, accent);
        }
        ASSERT_TRUE (ahead.tintedFrame.isValid());
        juce::Image whole;
        // No real hue is negative, so this start value makes sure the whole re-hue is carried out.
        float hue = -1.0f;
        lm::rehueRimIfNeeded (ahead.frame, whole, hue, accent);
        EXPECT_EQ (lmtest::differingPixels (ahead.tintedFrame, whole), 0);
        // The hue is kept along with the picture, and has to match the one a whole re-hue records.
        EXPECT_FLOAT_EQ (ahead.tintedHue, hue);
        lm::diffpage::prepareFrameRim (ahead, accent);   // done: nothing more is started
        EXPECT_FALSE (ahead.aheadTinted.isValid());
    }
}

// Under the field's picture the ground is laid only where the picture's
// copy does not lay opaque pixels (here its resampled edge is not opaque):
// each frame is the one a paint laying the ground whole gives (its copy
// dropped before each paint, so none is known to cover), with the area on
// whole pixels and off them.
TEST (DiffusionPage, FieldGroundLeftOutUnderThePictureLeavesTheSamePixels)
{
    // An opaque picture whose colours change from pixel to pixel, so that a small shift or a
    // different resampling shows up in the comparison.
    auto picture = []
    {
        juce::Image image (juce::Image::RGB, 411, 263, false);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (40 + 2 * x), (juce::uint8) (30 + 3 * y), (juce::uint8) ((x * y) % 200)));
        return image;
    };
    // Only the first area lies on whole pixels. All of them fit inside the 190 by 130 canvas, so
    // no edge is cut off and missed.
    for (const auto area : { juce::Rectangle<float> (4.0f, 3.0f, 180.0f, 120.0f), juce::Rectangle<float> (3.5f, 2.25f, 181.3f, 119.6f),
                             juce::Rectangle<float> (2.7f, 1.6f, 183.2f, 121.3f), juce::Rectangle<float> (4.2f, 3.9f, 180.6f, 118.2f),
                             juce::Rectangle<float> (5.0f, 2.5f, 179.5f, 120.5f), juce::Rectangle<float> (1.3f, 4.4f, 184.9f, 117.7f),
                             juce::Rectangle<float> (3.5f, 2.25f, 181.3f, 119.95f), juce::Rectangle<float> (4.3f, 2.0f, 181.0f, 120.3f) })
    {
        lm::diffpage::FieldHologram kept, dropped;
        for (auto* field : { &kept, &dropped })
        {
            field->loadBackground = picture;
            // An empty front image leaves the ground and the background picture to be compared
            // without that layer over them.
            field->loadFront = [] { return juce::Image(); };
        }
        juce::Image keptCanvas (juce::Image::ARGB, 190, 130, true), droppedCanvas (juce::Image::ARGB, 190, 130, true);
        lm::diffpage::DiffView view;
        view.mode = 1;
        // Several frames are needed because only from the second one can the kept field find a
        // copy made earlier. The canvases are not cleared in between, so stale pixels would show
        // too.
        for (int frame = 0; frame < 4; ++frame)
        {
            view.levelFast = 0.2f * (float) frame;
            // Both fields get the same time and level, so anything that moves comes out alike in
            // the two canvases.
            const double seconds = 50.0 + frame / 30.0;
            {
                juce::Graphics g (keptCanvas);
                kept.draw (g, area, view, seconds);
            }
            auto& copies = lmScaledCache::entries();
            // Erases only the copies made from the second field's background, told apart by its
            // pixel data, and leaves the first field's in place. erase returns the next entry, so
            // the loop steps forward itself only when it keeps one.
            for (auto it = copies.begin(); it != copies.end();)
                it = it->first.pixelData == dropped.backgroundForMode (view.mode).getPixelData() ? copies.erase (it) : std::next (it);
            {
                juce::Graphics g (droppedCanvas);
                dropped.draw (g, area, view, seconds);
            }
            EXPECT_EQ (lmtest::differingPixels (keptCanvas, droppedCanvas), 0) << area.toString() << ", frame " << frame;
        }
    }
}
