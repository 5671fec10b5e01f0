#include <gtest/gtest.h>

#include "presets/engine/GestureText.h"
#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/editor/FrameState.h"
#include "ui/pages/harmonic/HarmonicPS2Panel.h"

#include <cmath>
#include <functional>

// The HARMONIC page in a window that paints only what was asked: after many
// frames with the chord ringing, its picture must equal a fresh paint. A part
// that changes without asking to be repainted leaves stale pixels.

namespace
{
constexpr int kHarmonicEngine = 3;

// Every HARMONIC gesture lane full of a slow sine: the editor's first tick plays them.
void fillHarmonicLanes (LarkmoorAudioProcessor& processor)
{
    const auto& kind = lm::gesturetext::harmonic;
    lm::gesturetext::Lanes lanes ((size_t) kind.laneCount);
    for (int l = 0; l < kind.laneCount; ++l)
        for (int i = 0; i < 300; ++i)
            lanes[(size_t) l].push_back (0.5f + 0.4f * std::sin (0.05f * (float) (i + 7 * l)));
    processor.apvts.state.setProperty (kind.property, lm::gesturetext::write (lanes), nullptr);
}

struct PageRun
{
    const char* name;
    std::function<void (LarkmoorAudioProcessor&)> setUp;
    std::function<void (LarkmoorAudioProcessor&, int frame)> duringFrame;
};

// Runs the page 60 frames of 33 ms with audio and returns the stale pixels.
int staleAfterRun (const PageRun& run, bool keyConfirmed = true)
{
    lmtest::ScopedUiClock clock;
    LarkmoorAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.harmKeyConfirmed.store (keyConfirmed);
    run.setUp (processor);
    auto editor = lmtest::openFocusedEditor (processor);
    editor->setBounds (0, 0, 900, 750);
    editor->reopenLastEngine (kHarmonicEngine);
    lmtest::WindowCanvas window (*editor, lm::FrameState::pageRect().toNearestInt());
    // The page's timer is a private base: the widget ticker does not find it.
    auto* page = dynamic_cast<lm::HarmonicPS2Panel*> (editor->pageComponent (kHarmonicEngine));
    if (page == nullptr)
    {
        ADD_FAILURE() << "no HARMONIC page";
        return -1;
    }

    juce::int64 at = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        if (run.duringFrame != nullptr)
            run.duringFrame (processor, frame);
        at = lmtest::processChord (processor, 6, 256, at);
        clock.advance (33.0);
        editor->timerCallback();
        lmtest::tickVisibleTimers (*editor);
        page->timerCallback();
        window.frame();
    }
    return window.stalePixels();
}
}

TEST (HarmonicWindowRepaint, RingingChordLeavesNothingStale)
{
    const PageRun runs[] = {
        { "engine off under its cover", [] (LarkmoorAudioProcessor&) {}, nullptr },
        { "engine on", [] (LarkmoorAudioProcessor& p) { lmtest::setReal (p, "bypassHarmonic", 0.0f); }, nullptr },
        { "engine switched on, then off again", [] (LarkmoorAudioProcessor&) {},
          [] (LarkmoorAudioProcessor& p, int frame)
          {
              if (frame == 15)
                  lmtest::setReal (p, "bypassHarmonic", 0.0f);
              if (frame == 40)
                  lmtest::setReal (p, "bypassHarmonic", 1.0f);
          } },
        { "circle motion, shimmer, moving scene",
          [] (LarkmoorAudioProcessor& p)
          {
              lmtest::setReal (p, "bypassHarmonic", 0.0f);
              lmtest::setReal (p, "harmVowelMotion", 1.0f);
              lmtest::setReal (p, "harmShimmer", 80.0f);
              lmtest::setReal (p, "harmMovement", 90.0f);
              lmtest::setReal (p, "harmMix", 90.0f);
              lmtest::setReal (p, "harmDecay", 70.0f);
          },
          nullptr },
        { "random motion, texture on",
          [] (LarkmoorAudioProcessor& p)
          {
              lmtest::setReal (p, "bypassHarmonic", 0.0f);
              lmtest::setReal (p, "harmVowelMotion", 4.0f);
              lmtest::setReal (p, "harmTexture", 3.0f);
          },
          nullptr },
    };
    for (const auto& run : runs)
        EXPECT_EQ (staleAfterRun (run), 0) << run.name;
}

TEST (HarmonicWindowRepaint, FirstRunKeyCardLeavesNothingStale)
{
    const PageRun run { "key card", [] (LarkmoorAudioProcessor& p) { lmtest::setReal (p, "bypassHarmonic", 0.0f); }, nullptr };
    EXPECT_EQ (staleAfterRun (run, false), 0);
}

TEST (HarmonicWindowRepaint, PlayingLanesAndHostChangesLeaveNothingStale)
{
    const PageRun run {
        "lanes playing, host automation",
        [] (LarkmoorAudioProcessor& p)
        {
            lmtest::setReal (p, "bypassHarmonic", 0.0f);
            lmtest::setReal (p, "harmVowelMotion", 1.0f);
            fillHarmonicLanes (p);
        },
        [] (LarkmoorAudioProcessor& p, int frame)
        {
            // The host moves values no lane holds: the motion's shape and size,
            // the key and scale, the texture and its volume.
            if (frame == 12)
                lmtest::setReal (p, "harmVowelMotion", 3.0f);
            if (frame == 20)
                lmtest::setReal (p, "harmVowelMotionWidth", 85.0f);
            if (frame == 27)
                lmtest::setReal (p, "harmKey", 7.0f);
            if (frame == 33)
                lmtest::setReal (p, "harmScale", 1.0f);
            if (frame == 40)
                lmtest::setReal (p, "harmTexture", 5.0f);
            if (frame == 47)
                lmtest::setReal (p, "harmTexVolume", 20.0f);
            if (frame == 55)
                lmtest::setReal (p, "harmVowelMotionAngle", 90.0f);
        }
    };
    EXPECT_EQ (staleAfterRun (run), 0) << run.name;
}
