// The editor's own paint under the open MOOD page: the visualiser covers its
// inside, so the editor leaves that part to it and still paints the rest.
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "ui/pages/mood/MoodXYVisualizer.h"

TEST (EditorMoodPaint, EditorLeavesTheVisualiserInsideToIt)
{
    lmtest::ScopedUiClock clock { 5000000.0 };
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->reopenLastEngine (4);
    editor->timerCallback();

    lm::MoodXYVisualizer* vis = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* v = dynamic_cast<lm::MoodXYVisualizer*> (child))
            vis = v;
    ASSERT_NE (vis, nullptr);
    ASSERT_TRUE (vis->isVisible());

    const juce::Colour marker (0xff123456);
    for (float scale : { 1.0f, 1.5f })
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (900.0f * scale), juce::roundToInt (750.0f * scale), true);
        image.clear (image.getBounds(), marker);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            editor->paint (g);
        }
        auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };
        const auto r = vis->getBounds().toFloat();
        EXPECT_EQ (at (r.getCentreX(), r.getCentreY()), marker) << scale;
        EXPECT_EQ (at (r.getX() + 10.0f, r.getCentreY()), marker) << scale;
        // The card's rounded corner, the page's surroundings and the chrome are the editor's.
        EXPECT_NE (at (r.getX() + 1.0f, r.getY() + 1.0f), marker) << scale;
        EXPECT_NE (at (r.getX() - 20.0f, r.getCentreY()), marker) << scale;
        EXPECT_NE (at (60.0f, 34.0f), marker) << scale;
    }

    // Hidden (home again), it no longer keeps the editor from painting there.
    editor->exitZoom();
    for (int i = 0; i < 40; ++i)
        editor->timerCallback();
    ASSERT_FALSE (vis->isVisible());
    juce::Image image (juce::Image::ARGB, 900, 750, true);
    image.clear (image.getBounds(), marker);
    {
        juce::Graphics g (image);
        editor->paint (g);
    }
    EXPECT_NE (image.getPixelAt (450, 375), marker);
}

// A resized visualiser on the open MOOD page is primed on the next tick: ten
// frames rendered off-screen, so its trail is full when it shows. On the home
// screen, or while it is hidden, nothing is rendered.
TEST (EditorMoodPaint, OpenPagePrimesAResizedVisualiserWithTenFrames)
{
    lmtest::ScopedUiClock clock { 5000000.0 };
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    lm::MoodXYVisualizer* vis = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* v = dynamic_cast<lm::MoodXYVisualizer*> (child))
            vis = v;
    ASSERT_NE (vis, nullptr);

    auto resize = [vis]
    {
        const auto b = vis->getBounds();
        vis->setBounds (b.withWidth (b.getWidth() - 1));
        vis->setBounds (b);
    };

    // Home screen: the hidden visualiser is left alone.
    editor->timerCallback();
    const int homeFrames = vis->frameCounter;
    EXPECT_FALSE (vis->hasPainted);
    editor->timerCallback();
    EXPECT_EQ (vis->frameCounter, homeFrames);

    editor->reopenLastEngine (4);
    editor->timerCallback();
    ASSERT_TRUE (vis->isVisible());
    EXPECT_TRUE (vis->hasPainted);

    resize();
    EXPECT_FALSE (vis->hasPainted);
    const int before = vis->frameCounter;
    editor->timerCallback();
    EXPECT_TRUE (vis->hasPainted);
    EXPECT_EQ (vis->frameCounter, before + 10);

    // Once primed, a tick renders nothing more of its own.
    const int primed = vis->frameCounter;
    editor->timerCallback();
    EXPECT_EQ (vis->frameCounter, primed);
}
