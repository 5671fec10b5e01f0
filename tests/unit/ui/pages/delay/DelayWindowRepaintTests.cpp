#include <gtest/gtest.h>

#include "presets/engine/GestureText.h"
#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/editor/FrameState.h"
#include "ui/pages/delay/DelayTerminalUI.h"

#include <cmath>

// The DELAY page asks to repaint only what moves. A window paints only the
// region asked for: after many frames of the page running with audio its
// picture must equal a fresh paint, or some part changed without asking.

namespace
{
// Every DELAY lane recorded (a slow sine each): the editor's first tick plays them.
void recordEveryDelayLane (LarkmoorAudioProcessor& processor)
{
    const auto& kind = lm::gesturetext::delay;
    lm::gesturetext::Lanes lanes ((size_t) kind.laneCount);
    for (int l = 0; l < kind.laneCount; ++l)
        for (int i = 0; i < 300; ++i)
            lanes[(size_t) l].push_back (0.5f + 0.4f * std::sin (0.05f * (float) (i + 7 * l)));
    processor.apvts.state.setProperty (kind.property, lm::gesturetext::write (lanes), nullptr);
}

struct RunOptions
{
    bool lanesPlaying = false;
    bool hostChanges = false;
    float scale = 1.0f;
    bool onlyMovingAreas = false;   // never fall back to the whole page: the areas alone must do
};

// Runs the DELAY page for 60 frames of 33 ms with a chord playing and returns
// how many pixels of the window's picture differ from a fresh paint.
int stalePixelsAfterRunning (RunOptions options)
{
    lmtest::ScopedUiClock clock;
    LarkmoorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    if (options.lanesPlaying)
        recordEveryDelayLane (processor);
    auto editor = lmtest::openFocusedEditor (processor);
    editor->setBounds (0, 0, 900, 750);
    editor->reopenLastEngine (0);
    auto* page = dynamic_cast<lm::DelayTerminalUI*> (editor->pageComponent (0));
    if (page == nullptr)
    {
        ADD_FAILURE() << "no DELAY page";
        return -1;
    }
    page->wholeWhenMostMoves = ! options.onlyMovingAreas;
    lmtest::WindowCanvas window (*editor, lm::FrameState::pageRect().toNearestInt(), options.scale);

    juce::int64 at = 0;
    lm::DelayPaintMemory lastPaintFrom;
    for (int frame = 0; frame < 60; ++frame)
    {
        if (options.hostChanges)
        {
            // The host moves values the page shows, one after another.
            if (frame == 12) lmtest::setReal (processor, "feedback", 100.0f);
            if (frame == 20) lmtest::setReal (processor, "mix", 20.0f);
            if (frame == 26) lmtest::setReal (processor, "delayMode", 2.0f);
            if (frame == 33) lmtest::setReal (processor, "saturation", 90.0f);
            if (frame == 38) lmtest::setReal (processor, "ducking", 70.0f);
            if (frame == 44) lmtest::setReal (processor, "syncMode", 1.0f);
            if (frame == 47) lmtest::setReal (processor, "driftMode", 0.0f);
            if (frame == 50) lmtest::param (processor, "driftRange").setValueNotifyingHost (0.0f);
        }
        at = lmtest::processChord (processor, 6, 256, at);
        clock.advance (33.0);
        editor->timerCallback();
        page->timerCallback();
        lastPaintFrom = page->paintMemory;
        window.frame();
    }
    // Each paint moves the page's own smoothing on (scope trails, spectrum):
    // the fresh paint starts from where the last frame's paint started, so it
    // shows the same moment.
    page->paintMemory = lastPaintFrom;
    return window.stalePixels();
}
}

TEST (DelayWindowRepaint, RunningWithAudioLeavesNothingStale)
{
    for (bool onlyMoving : { false, true })
        for (float scale : { 1.0f, 1.5f })
            EXPECT_EQ (stalePixelsAfterRunning ({ false, false, scale, onlyMoving }), 0)
                << "scale " << scale << (onlyMoving ? ", moving areas only" : "");
}

TEST (DelayWindowRepaint, PlayingLanesAndHostChangesLeaveNothingStale)
{
    for (bool onlyMoving : { false, true })
        EXPECT_EQ (stalePixelsAfterRunning ({ true, true, 1.0f, onlyMoving }), 0) << (onlyMoving ? "moving areas only" : "");
}
