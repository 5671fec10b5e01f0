#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/editor/FrameState.h"

#include <cmath>

// The MOOD and CHOP page in a window that paints only what was asked: with
// recorded lanes moving the page's values (and with them the MOOD tint) and
// the host changing others mid-run, the kept picture must equal a fresh paint.

namespace
{
// Recorded lanes for the page's knobs, faders and pad: a wide slow swing each,
// so every value they play moves visibly from frame to frame.
juce::String pageLanes()
{
    juce::String text;
    for (int lane : { 17, 18, 19, 20, 25, 50, 51, 36, 37, 38, 39, 40, 41, 52, 53, 54 })
    {
        text << lane << ":40:";
        for (int i = 0; i < 40; ++i)
            text << (i > 0 ? "," : "") << juce::String (0.5f + 0.45f * std::sin (0.3f * (float) i + (float) lane), 4);
        text << "|";
    }
    return text;
}
}

TEST (MoodWindowRepaint, PlayingLanesAndHostChangesLeaveNothingStale)
{
    // Values no lane plays, changed by the host half-way: each shows on the page.
    const std::pair<const char*, float> moodChanges[] = { { "moodTone", 20.0f }, { "moodSpread", 90.0f }, { "moodWetMode", 1.0f },
                                                          { "moodAmtDly", 80.0f }, { "moodShape", 10.0f } };
    const std::pair<const char*, float> chopChanges[] = { { "chopGrid", 3.0f }, { "chopDepth", 90.0f }, { "chopWetMode", 2.0f },
                                                          { "chopTimePit", 70.0f } };
    for (float mode : { 0.0f, 1.0f })
    {
        lmtest::ScopedUiClock clock;
        LarkmoorAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        lmtest::setReal (processor, "moodMode", mode);
        processor.apvts.state.setProperty ("gestureDelay", pageLanes(), nullptr);
        auto editor = lmtest::openFocusedEditor (processor);
        editor->setBounds (0, 0, 900, 750);
        editor->reopenLastEngine (4);
        lmtest::WindowCanvas window (*editor, lm::FrameState::pageRect().toNearestInt());

        juce::int64 at = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            if (frame == 30)
            {
                if (mode < 0.5f)
                    for (const auto& [id, value] : moodChanges)
                        lmtest::setReal (processor, id, value);
                else
                    for (const auto& [id, value] : chopChanges)
                        lmtest::setReal (processor, id, value);
            }
            at = lmtest::processChord (processor, 6, 256, at);
            clock.advance (33.0);
            editor->timerCallback();
            lmtest::tickVisibleTimers (*editor);
            window.frame();
        }
        ASSERT_TRUE (editor->editorLanes().recorder.lanesPlaying) << "mode " << mode;
        EXPECT_EQ (window.stalePixels(), 0) << "mode " << mode;
    }
}
