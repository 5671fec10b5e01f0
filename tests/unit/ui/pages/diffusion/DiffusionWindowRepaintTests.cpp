#include <gtest/gtest.h>

#include "presets/engine/GestureText.h"
#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/editor/FrameState.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"

#include <cmath>

// A window paints only what was asked to be repainted. The DIFFUSION page,
// running with audio, must ask for every pixel it changes: the window's
// picture after many frames equals a fresh paint of the same moment.

namespace
{
struct WindowRig
{
    lmtest::ScopedUiClock clock;   // the picture of one moment: frames move it on, the fresh paint does not
    LarkmoorAudioProcessor processor;
    std::unique_ptr<lmtest::FocusedEditor> editor;
    lm::DiffusionFieldUI* page = nullptr;
    std::unique_ptr<lmtest::WindowCanvas> window;
    juce::int64 at = 0;
    juce::RectangleList<int> lastAsked;   // what the last frame painted (editor coordinates)

    explicit WindowRig (float mode)
    {
        processor.prepareToPlay (48000.0, 256);
        lmtest::setReal (processor, "diffMode", mode);
        editor = lmtest::openFocusedEditor (processor);
        editor->setBounds (0, 0, 900, 750);
        editor->reopenLastEngine (1);
        page = dynamic_cast<lm::DiffusionFieldUI*> (editor->pageComponent (1));
    }

    // Pixels of the window's picture that differ from a fresh paint of the
    // same moment, outside what the last frame painted. The page advances its
    // hologram trail, meter smoothing and screen jitter on every paint, so a
    // second paint of one moment differs by itself where the last frame just
    // painted; everywhere else the picture must equal a fresh one.
    int stalePixelsLeftAlone()
    {
        const auto fresh = window->freshPicture();
        const auto& kept = window->picture();
        const auto origin = lm::FrameState::pageRect().toNearestInt().getPosition();
        int count = 0;
        for (int y = 0; y < kept.getHeight(); ++y)
            for (int x = 0; x < kept.getWidth(); ++x)
            {
                if (lastAsked.containsPoint (juce::Point<int> (x, y) + origin))
                    continue;
                const auto a = kept.getPixelAt (x, y), b = fresh.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2
                    || std::abs (a.getBlue() - b.getBlue()) > 2 || std::abs (a.getAlpha() - b.getAlpha()) > 2)
                    ++count;
            }
        return count;
    }

    // Starts watching the window; earlier frames settle the page.
    void openWindow() { window = std::make_unique<lmtest::WindowCanvas> (*editor, lm::FrameState::pageRect().toNearestInt()); }

    // One 33 ms frame: audio, the editor's tick, the page's 16 ms timer twice, then the window paints.
    void frame()
    {
        at = lmtest::processChord (processor, 6, 256, at);
        clock.advance (33.0);
        editor->timerCallback();
        page->timerCallback();
        page->timerCallback();
        lmtest::tickVisibleTimers (*editor);
        if (window != nullptr)
            lastAsked = window->frame();
    }
};

// Every lane of the page's recorder full of a slow sine, as its stored text.
juce::String fullLanes (int points)
{
    const auto& kind = lm::gesturetext::diffusion;
    lm::gesturetext::Lanes lanes ((size_t) kind.laneCount);
    for (int l = 0; l < kind.laneCount; ++l)
        for (int i = 0; i < points; ++i)
            lanes[(size_t) l].push_back (0.5f + 0.4f * std::sin (0.05f * (float) (i + 7 * l)));
    return lm::gesturetext::write (lanes);
}
}

TEST (DiffusionWindowRepaint, EveryModeAndAFrozenFieldLeaveNothingStale)
{
    struct Case { const char* name; float mode; bool freeze; int frames; };
    const Case cases[] = { { "AMBIENT", 0.0f, false, 60 }, { "STORM", 1.0f, false, 60 }, { "SHATTER", 2.0f, false, 60 },
                           // FREEZE from the start: armed, capturing, then looping within the run.
                           { "SHATTER frozen", 2.0f, true, 150 } };
    for (const auto& c : cases)
    {
        WindowRig rig (c.mode);
        ASSERT_NE (rig.page, nullptr);
        for (int i = 0; i < 10; ++i)
            rig.frame();
        rig.openWindow();
        if (c.freeze)
            lmtest::setReal (rig.processor, "diffFreeze", 1.0f);
        int statesSeen = 0;
        for (int frame = 0; frame < c.frames; ++frame)
        {
            rig.frame();
            statesSeen |= 1 << rig.processor.engines.diffusion.published.diffCaptureState.load();
        }
        if (c.freeze)
        {
            EXPECT_EQ (statesSeen & 0b1100, 0b1100) << "the run should see capturing and looping";
        }
        EXPECT_EQ (rig.stalePixelsLeftAlone(), 0) << c.name;
    }
}

TEST (DiffusionWindowRepaint, PlayingLanesAModeSwitchAndHostChangesLeaveNothingStale)
{
    WindowRig rig (2.0f);
    ASSERT_NE (rig.page, nullptr);
    rig.processor.apvts.state.setProperty (lm::gesturetext::diffusion.property, fullLanes (300), nullptr);
    for (int i = 0; i < 10; ++i)
        rig.frame();
    rig.openWindow();
    for (int frame = 0; frame < 60; ++frame)
    {
        // The host moves a control no lane drives, switches the mode once and
        // puts a FREEZE length in; RESET's press flashes while the GESTURE lamp plays.
        lmtest::setReal (rig.processor, "diffLofi", 0.5f + 0.4f * std::sin (0.3f * (float) frame));
        if (frame == 12)
            rig.page->actionPressTime[1] = rig.page->animTime;
        if (frame == 20)
            lmtest::setReal (rig.processor, "diffMode", 0.0f);
        if (frame == 40)
            lmtest::setReal (rig.processor, "diffFreezeLen", 2.0f);
        rig.frame();
        if (frame == 15)
        {
            EXPECT_EQ (rig.stalePixelsLeftAlone(), 0) << "while RESET flashes";
        }
    }
    EXPECT_TRUE (rig.page->gesturePlaying);
    EXPECT_EQ (rig.stalePixelsLeftAlone(), 0);
}

TEST (DiffusionWindowRepaint, HoverAndPressesLeaveNothingStale)
{
    WindowRig rig (1.0f);
    ASSERT_NE (rig.page, nullptr);
    for (int i = 0; i < 10; ++i)
        rig.frame();
    rig.openWindow();
    const auto l = rig.page->computeLayout();
    const juce::Point<float> spots[] = { l.faderTracks[2].getCentre(), l.modeButtons[0].getCentre(), l.infiniteRows[1].getCentre(),
                                         l.captureButton.getCentre(), l.randomizeButton.getCentre(), { 5.0f, 5.0f } };
    for (int frame = 0; frame < 60; ++frame)
    {
        const auto p = spots[(size_t) (frame / 10)];
        if (frame % 10 == 0)
            rig.page->mouseMove (lmtest::mouseEvent (*rig.page, p.x, p.y));
        rig.frame();
    }
    rig.page->mouseExit (lmtest::mouseEvent (*rig.page, -1.0f, -1.0f));
    for (int frame = 0; frame < 60; ++frame)
        rig.frame();
    EXPECT_EQ (rig.stalePixelsLeftAlone(), 0);
}
