#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/editor/FrameState.h"

// A window paints only what was asked to be repainted. Each page, running
// with audio, must ask for every pixel it changes: the window's picture after
// many frames equals a fresh paint.

TEST (WindowRepaint, MoodAndChopPagesLeaveNothingStale)
{
    for (float mode : { 0.0f, 1.0f })
    {
        lmtest::ScopedUiClock clock;   // the picture of one moment: frames move it on, the fresh paint does not
        LarkmoorAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        lmtest::setReal (processor, "moodMode", mode);
        auto editor = lmtest::openFocusedEditor (processor);
        editor->setBounds (0, 0, 900, 750);
        editor->reopenLastEngine (4);
        lmtest::WindowCanvas window (*editor, lm::FrameState::pageRect().toNearestInt());

        juce::int64 at = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            at = lmtest::processChord (processor, 6, 256, at);
            clock.advance (33.0);
            editor->timerCallback();
            lmtest::tickVisibleTimers (*editor);
            window.frame();
        }
        EXPECT_EQ (window.stalePixels(), 0) << "mode " << mode;
    }
}
