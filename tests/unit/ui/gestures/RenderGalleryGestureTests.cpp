// Pictures of every page's GESTURE control idle, recording (half way) and
// playing, and of a lane knob glowing with its played value, each at scales
// 0.6, 1.0 and 1.5 (the page's card, 620 x 620 at scale 1.0):
//   gesture_<page>_idle, gesture_<page>_recording, gesture_<page>_playing,
//   gesture_mood_knob_glow.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/FrameState.h"
#include "ui/gestures/EditorLanes.h"
#include "ui/pages/delay/DelayTerminalUI.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"
#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/texture/TextureTerminalPanel.h"

namespace
{
// One processor with its open editor, driven by a simulated clock so the pictures don't depend on
// real time. Member order matters: the clock is in place before the processor and editor are
// built, and destruction runs backwards, so the editor goes before the processor it was opened on
// and the clock goes last.
struct GestureGallery
{
    lmtest::ScopedUiClock clock { 5000000.0 };
    LarkmoorAudioProcessor processor;
    std::unique_ptr<lmtest::FocusedEditor> editor;

    GestureGallery()
    {
        // A block of 1600 samples at 48 kHz lasts 33.3 ms, close to the 33 ms clock step in
        // ticks(), so audio and page animation advance at nearly the same pace.
        processor.prepareToPlay (48000.0, 1600);
        // The engines' random sources (DELAY's bends among them) seeded, so the
        // pages show the same audio in every run.
        processor.engines.delay.setRandomSeedForTests (7);
        processor.engines.diffusion.setRandomSeedForTests (11);
        // The seed has to be set before the editor opens to cover what is drawn from FrameRandom
        // during construction; the call with 0 afterwards replaces it.
        lm::FrameRandom::useFixedSeed (12345u);
        editor = lmtest::openFocusedEditor (processor);
        lm::FrameRandom::useFixedSeed (0);
        ticks (5);
    }

    // One 33 ms step: the editor's tick, the open page's own timer, a block of audio.
    void ticks (int n, std::function<void (int)> move = {})
    {
        juce::AudioBuffer<float> buffer (2, 1600);
        juce::MidiBuffer midi;
        for (int i = 0; i < n; ++i)
        {
            // The parameter moves first, so the editor's tick, the page's timer and the audio
            // block of step i all run after the new value is set.
            if (move)
                move (i);
            clock.advance (33.0);
            editor->timerCallback();
            if (auto* page = editor->pageComponent (editor->frameState().zoomedEngine))
            {
                // The page's timer is called by hand, chosen by the page's type; a page of none of
                // these four types gets the editor's tick alone.
                if (auto* t = dynamic_cast<lm::TextureTerminalPanel*> (page))
                    t->timerCallback();
                else if (auto* h = dynamic_cast<lm::HarmonicPS2Panel*> (page))
                    h->timerCallback();
                else if (auto* d = dynamic_cast<lm::DiffusionFieldUI*> (page))
                {
                    // Two calls in a 33 ms step make one per 16.5 ms of simulated time, though
                    // both see the same clock value.
                    d->timerCallback();
                    d->timerCallback();
                }
                else if (auto* dl = dynamic_cast<lm::DelayTerminalUI*> (page))
                    dl->timerCallback();
            }
            // processBlock() works in place, so without clearing, one block's output would become
            // the next block's input.
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    void sweep (const char* id, int n)
    {
        auto& p = lmtest::param (processor, id);
        // The normalised value starts at 0.5 and swings between 0.1 and 0.9. A cycle takes 2π /
        // 0.21, about 30 steps or one second, so 150 steps give about five swings.
        ticks (n, [&p] (int i) { p.setValueNotifyingHost (0.5f + 0.4f * std::sin ((float) i * 0.21f)); });
    }

    void write (const juce::String& name)
    {
        const auto card = lm::FrameState::pageRect();
        for (float scale : { 0.6f, 1.0f, 1.5f })
        {
            const auto image = lmtest::renderDrawing ((int) card.getWidth(), (int) card.getHeight(), scale, juce::Colours::black,
                                                      [&] (juce::Graphics& g)
                                                      {
                                                          // Shifts the card's corner to the origin, so the
                                                          // editor's full paint lands with just the card
                                                          // inside the picture.
                                                          g.addTransform (juce::AffineTransform::translation (-card.getX(), -card.getY()));
                                                          editor->paintEntireComponent (g, false);
                                                      });
            // Catches blank pages: at scale 0.6 the card is 372 x 372, or 138384 pixels, so about
            // 7 % of them must carry ink.
            EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 10000) << name;
            lmtest::writePng (image, name + "_s" + juce::String (juce::roundToInt (scale * 100)).paddedLeft ('0', 3));
        }
    }
};

// A row of the gallery: the engine whose page is opened, the parameter swept while recording, and
// the calls made before and after that sweep. "mood" and "chop" share engine 4 and differ in lane
// group and mode.
struct PageTake
{
    const char* name;
    int engine;
    const char* moved;
    std::function<void (GestureGallery&)> start, stop;
};
}

TEST (RenderGalleryGestures, EveryPageIdleRecordingAndPlaying)
{
    // These helpers look the page up when called, because no editor exists yet while the table is
    // built. Index and page type must agree, since the cast result is dereferenced directly.
    auto delayPage = [] (GestureGallery& g) -> lm::DelayTerminalUI& { return *dynamic_cast<lm::DelayTerminalUI*> (g.editor->pageComponent (0)); };
    auto texturePage = [] (GestureGallery& g) -> lm::TextureTerminalPanel& { return *dynamic_cast<lm::TextureTerminalPanel*> (g.editor->pageComponent (2)); };
    auto harmonicPage = [] (GestureGallery& g) -> lm::HarmonicPS2Panel& { return *dynamic_cast<lm::HarmonicPS2Panel*> (g.editor->pageComponent (3)); };
    auto diffusionPage = [] (GestureGallery& g) -> lm::DiffusionFieldUI& { return *dynamic_cast<lm::DiffusionFieldUI*> (g.editor->pageComponent (1)); };

    const PageTake takes[] = {
        { "delay", 0, "feedback", [=] (GestureGallery& g) { delayPage (g).onDelayGestureStop(); },
          [=] (GestureGallery& g) { delayPage (g).onDelayGestureStop(); } },
        { "mood", 4, "moodClock", [] (GestureGallery& g) { g.editor->gestureStartRecording (lm::groupMood); },
          [] (GestureGallery& g) { g.editor->gestureStopRecording(); } },
        { "chop", 4, "chopSize", [] (GestureGallery& g) { g.editor->gestureStartRecording (lm::groupChop); },
          [] (GestureGallery& g) { g.editor->gestureStopRecording(); } },
        { "texture", 2, "texWarp", [=] (GestureGallery& g) { texturePage (g).texGestureStartRecording(); },
          [=] (GestureGallery& g) { texturePage (g).texGestureStopRecording(); } },
        { "harmonic", 3, "harmDecay", [=] (GestureGallery& g) { harmonicPage (g).harmGestureStartRecording(); },
          [=] (GestureGallery& g) { harmonicPage (g).harmGestureStopRecording(); } },
        { "diffusion", 1, "diffDecay", [=] (GestureGallery& g) { diffusionPage (g).diffGestureStartRecording(); },
          [=] (GestureGallery& g) { diffusionPage (g).diffGestureStopRecording(); } },
    };

    for (const auto& take : takes)
    {
        SCOPED_TRACE (take.name);
        // A new processor and editor for each row, so no recording or parameter change carries
        // over into the next row's idle picture.
        GestureGallery g;
        if (juce::String (take.name) == "chop")
            lmtest::setReal (g.processor, "moodMode", 1.0f);
        if (juce::String (take.name) == "harmonic")
        {
            lmtest::setReal (g.processor, "bypassHarmonic", 0.0f);   // it starts switched off
            g.processor.harmKeyConfirmed.store (true);
        }
        g.editor->reopenLastEngine (take.engine);
        g.ticks (30);
        const juce::String base = juce::String ("gesture_") + take.name;
        g.write (base + "_idle");

        take.start (g);
        // 150 steps of 33 ms are 4.95 s of simulated time.
        g.sweep (take.moved, 150);   // half of a take
        g.write (base + "_recording");

        take.stop (g);
        g.ticks (20);
        g.write (base + "_playing");
    }
}

// A MOOD take on DAMP: while it plays, the knob shows the played value with its glow.
TEST (RenderGalleryGestures, LaneKnobGlowsWithItsPlayedValue)
{
    GestureGallery g;
    g.editor->reopenLastEngine (4);
    g.ticks (30);
    g.editor->gestureStartRecording (lm::groupMood);
    g.sweep ("moodDamp", 120);
    g.editor->gestureStopRecording();
    // No parameter is moved in these 12 steps (about 0.4 s), so the override and glow checked
    // below have to come from playback.
    g.ticks (12);
    const auto& knob = g.editor->editorLanes().laneKnob (50);
    EXPECT_TRUE (knob.hasGesture);
    EXPECT_GE (knob.displayOverride, 0.0f);
    EXPECT_GT (knob.gestureGlow, 0.0f);
    g.write ("gesture_mood_knob_glow");
}
