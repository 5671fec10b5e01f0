#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "support/RepaintRecorder.h"
#include "ui/editor/FrameState.h"

// The home screen asks to repaint only what moves between frames. Whatever it
// leaves out must not have changed: after many animated frames, with the mouse
// moving across the cards and the logo, the window's picture equals a fresh
// paint at every interface scale.

namespace
{
struct HomeRun
{
    float scale = 1.0f;
    int frames = 120;        // long enough for a shooting star to cross the sky and the logo to settle
};

int staleAfterHomeRun (const HomeRun& run)
{
    lmtest::ScopedUiClock clock;
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->setBounds (0, 0, 900, 750);
    lmtest::WindowCanvas window (*editor, editor->getLocalBounds(), run.scale);

    // The mouse rests on each card in turn, visits the logo, then leaves.
    const juce::Point<float> stops[] = { { 140, 395 }, { 295, 395 }, { 450, 395 }, { 605, 395 },
                                         { 760, 395 }, { 450, 35 }, { 450, 620 } };
    for (int frame = 0; frame < run.frames; ++frame)
    {
        if (frame % 12 == 0)
        {
            const auto at = stops[(size_t) (frame / 12) % std::size (stops)];
            editor->mouseMove (lmtest::mouseEvent (*editor, at.x, at.y));
        }
        clock.advance (33.0);
        editor->timerCallback();
        lmtest::tickVisibleTimers (*editor);
        window.frame();
    }
    const int stale = window.stalePixels();
    if (stale > 0)
    {
        // Where they are, to tell which layer was left out.
        const auto fresh = window.freshPicture();
        juce::RectangleList<int> where;
        for (int y = 0; y < fresh.getHeight(); ++y)
            for (int x = 0; x < fresh.getWidth(); ++x)
            {
                const auto a = window.picture().getPixelAt (x, y), b = fresh.getPixelAt (x, y);
                if (std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2
                    || std::abs (a.getBlue() - b.getBlue()) > 2)
                    where.add ({ x / 10 * 10, y / 10 * 10, 10, 10 });
            }
        where.consolidate();
        for (const auto& r : where)
            ADD_FAILURE() << "stale around " << r.toString() << " (pixels at scale " << run.scale << ")";
    }
    return stale;
}
}

TEST (WindowRepaint, HomeScreenLeavesNothingStale)
{
    for (const auto& run : { HomeRun { 1.0f }, HomeRun { 1.5f } })
        EXPECT_EQ (staleAfterHomeRun (run), 0) << "scale " << run.scale;
}
