#include <gtest/gtest.h>

#include "presets/engine/GestureText.h"
#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/editor/FrameState.h"
#include "ui/pages/texture/TextureTerminalPanel.h"

#include <cmath>

// The TEXTURE page in a window that paints only what was asked: whatever the
// page moves (reels, tiles, meters, status lines, the glow around them), a
// value the host or a lane changes, a click's flash and a hover must all be
// asked for, so the window's picture after many frames equals a fresh paint.

namespace
{
constexpr int kTexturePage = 2;

// Every TEXTURE lane but MIX's holds a slow sine; MIX is left to the host.
juce::String lanesButMix()
{
    const auto& kind = lm::gesturetext::texture;
    lm::gesturetext::Lanes lanes ((size_t) kind.laneCount);
    for (int l = 0; l < kind.laneCount; ++l)
        if (l != 10)
            for (int i = 0; i < 120; ++i)
                lanes[(size_t) l].push_back (0.5f + 0.4f * std::sin (0.09f * (float) (i + 7 * l)));
    return lm::gesturetext::write (lanes);
}

struct TextureWindow
{
    lmtest::ScopedUiClock clock;   // the picture of one moment: frames move it on, the fresh paint does not
    LarkmoorAudioProcessor processor;
    std::unique_ptr<lmtest::FocusedEditor> editor;
    std::unique_ptr<lmtest::WindowCanvas> window;
    juce::int64 at = 0;

    explicit TextureWindow (float scale, bool lanes = false)
    {
        processor.prepareToPlay (48000.0, 256);
        if (lanes)
            processor.apvts.state.setProperty (lm::gesturetext::texture.property, lanesButMix(), nullptr);
        editor = lmtest::openFocusedEditor (processor);
        editor->setBounds (0, 0, 900, 750);
        editor->reopenLastEngine (kTexturePage);
        window = std::make_unique<lmtest::WindowCanvas> (*editor, lm::FrameState::pageRect().toNearestInt(), scale);
    }

    lm::TextureTerminalPanel& page() { return *dynamic_cast<lm::TextureTerminalPanel*> (editor->pageComponent (kTexturePage)); }

    void frame()
    {
        at = lmtest::processChord (processor, 6, 256, at);
        clock.advance (33.0);
        editor->timerCallback();
        lmtest::tickVisibleTimers (*editor);
        page().timerCallback();   // its timer is private: the sweep above does not find it
        window->frame();
    }
};
}

TEST (TextureWindowRepaint, ThePageWithAudioLeavesNothingStale)
{
    TextureWindow w (1.0f);
    for (int i = 0; i < 60; ++i)
        w.frame();
    EXPECT_EQ (w.window->stalePixels(), 0);
}

TEST (TextureWindowRepaint, LanesHostChangesClicksAndHoverLeaveNothingStale)
{
    TextureWindow w (1.0f, true);
    auto& page = w.page();
    for (int i = 0; i < 60; ++i)
    {
        if (i % 7 == 3)
            lmtest::setReal (w.processor, "texMix", (float) ((i * 37) % 100));   // the host moves MIX
        if (i == 10)
            page.mouseMove (lmtest::mouseEvent (page, 99.0f, 290.0f));   // over the left reel
        if (i == 25)
            page.mouseExit (lmtest::mouseEvent (page, 700.0f, 700.0f));
        if (i == 45)
        {
            EXPECT_TRUE (page.gestureLooping) << "the lanes play until RANDOM clears them";
            page.mouseDown (lmtest::mouseEvent (page, 340.0f, 56.0f));   // RANDOM: a flash and new values
            page.mouseUp (lmtest::mouseEvent (page, 340.0f, 56.0f));
        }
        w.frame();
    }
    EXPECT_EQ (w.window->stalePixels(), 0);

    // With the window unfocused nothing moves, but the host still does.
    w.editor->focused = false;
    for (int i = 0; i < 10; ++i)
    {
        if (i == 4)
            lmtest::setReal (w.processor, "texMix", 12.0f);
        w.frame();
    }
    EXPECT_EQ (w.window->stalePixels(), 0) << "unfocused";
}
