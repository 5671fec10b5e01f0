// Pictures of the whole editor in its states, at scales 0.6, 1.0 and 1.5,
// with a fixed clock and a fixed random source:
//   editor_home_rest, editor_home_hover, editor_home_drag, editor_home_solo,
//   editor_home_bypassed, editor_flip_000/042/075, editor_page_<engine>,
//   editor_slide_half, editor_mood_chop, editor_page_mood_bypassed, editor_settings, editor_modal
// (each with _s060, _s100, _s150).
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/FrameLogic.h"
#include "ui/editor/home/Starfield.h"

namespace
{
// Opens a whole editor under a fake clock and a fixed random seed, so that each test can drive it
// to a known state and draw it. A test changes the frame state or sends mouse events, calls ticks
// to let the animation catch up, then calls write, which draws the same moment at three scales.
// Nothing moves unless ticks is called. The clock is declared first and so outlives the processor
// and the editor, and the editor goes before the processor it was opened on.
struct FixedEditor
{
    lmtest::ScopedUiClock clock { 5000000.0 };
    LarkmoorAudioProcessor processor;
    std::unique_ptr<lmtest::FocusedEditor> editor;

    FixedEditor()
    {
        lm::FrameRandom::useFixedSeed (12345u);
        // The count belongs to the process, so without this restart an odd number of ticks in an
        // earlier test would change which ticks move the stars.
        lm::Starfield::restartDriftCount();   // the stars drift on every second tick of the process
        editor = lmtest::openFocusedEditor (processor);
        // The seed is needed only while the editor is opened; setting 0 here keeps 12345 from
        // staying in force for later code in the process.
        lm::FrameRandom::useFixedSeed (0);
    }

    // The clock moves before the callback, so each tick sees a time 33 ms later than the last;
    // ticks (40) covers 1320 ms.
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            clock.advance (33.0);
            editor->timerCallback();
        }
    }

    void write (const juce::String& name)
    {
        for (float scale : { 0.6f, 1.0f, 1.5f })
        {
            const auto image = lmtest::renderDrawing (900, 750, scale, juce::Colours::black,
                                                      [&] (juce::Graphics& g) { editor->paintEntireComponent (g, false); });
            // A blank or nearly blank picture fails here, but the file is still written so that it
            // can be looked at.
            EXPECT_GT (lmtest::inkPixels (image, image.getBounds()), 10000) << name;
            // Rounding matters because 0.6f * 100 need not be exactly 60; the padding then gives
            // _s060, which sorts before _s100.
            lmtest::writePng (image, name + "_s" + juce::String (juce::roundToInt (scale * 100)).paddedLeft ('0', 3));
        }
    }
};

const char* kPageNames[] = { "delay", "diffusion", "texture", "harmonic", "mood" };
}

TEST (RenderGalleryEditor, HomeScreenStates)
{
    FixedEditor fx;
    auto& f = fx.editor->frameState();
    fx.ticks (40);
    fx.write ("editor_home_rest");

    f.hoveredCardSlot = 2;
    fx.ticks (30);
    fx.write ("editor_home_hover");
    f.hoveredCardSlot = -1;
    fx.ticks (40);

    // This is (294, 394), one card step of 155 to the right of the leftmost card, so the press
    // lands on the second slot.
    const float x = (float) (47 + 155 + 92), y = 302 + 92;
    fx.editor->mouseDown (lmtest::mouseEvent (*fx.editor, x, y));
    // The button stays down while the picture is drawn, with the card held 150 to the right, just
    // short of a full step.
    fx.editor->mouseDrag (lmtest::mouseEvent (*fx.editor, x + 150, y + 20));
    fx.ticks (20);
    fx.write ("editor_home_drag");
    // The release is back at x 294, not at the drag's 444, and the right-clicks below use that
    // same point.
    fx.editor->mouseUp (lmtest::mouseEvent (*fx.editor, x, y));
    fx.ticks (20);

    fx.editor->mouseDown (lmtest::mouseEvent (*fx.editor, x, y, juce::ModifierKeys::rightButtonModifier));
    fx.ticks (10);
    fx.write ("editor_home_solo");
    // The same right-click again takes the solo off, so the bypassed picture doesn't show it.
    fx.editor->mouseDown (lmtest::mouseEvent (*fx.editor, x, y, juce::ModifierKeys::rightButtonModifier));
    fx.ticks (10);

    lmtest::setPluginBypassSeen (fx.processor, true);
    fx.ticks (40);
    fx.write ("editor_home_bypassed");
}

TEST (RenderGalleryEditor, FlipPagesAndSlide)
{
    FixedEditor fx;
    auto& f = fx.editor->frameState();
    fx.ticks (40);
    for (const auto& [t, name] : { std::pair<float, const char*> { 0.0f, "editor_flip_000" }, { 0.42f, "editor_flip_042" },
                                   { 0.75f, "editor_flip_075" } })
    {
        fx.editor->openEngineFromSlot (3);   // DELAY in the default order
        // The progress is set by hand and no tick follows before the picture, so it shows exactly
        // t.
        f.flipProgress = t;
        // The reveal is derived from the frame state, so it has to be worked out after
        // flipProgress is set.
        f.pageReveal = lm::frame::pageRevealFor (f);
        fx.write (name);
        f = {};   // back home
        // The reset above also clears the card order. With this one, slot 3 holds engine 0, so the
        // next turn opens DELAY again.
        f.cardOrder = { 3, 2, 4, 0, 1 };
        fx.editor->setEngineControlsVisible (0, false);
        fx.ticks (3);
    }

    for (int e = 0; e < 5; ++e)
    {
        fx.editor->reopenLastEngine (e);
        fx.ticks (30);
        fx.write (juce::String ("editor_page_") + kPageNames[e]);
        fx.editor->exitZoom();
        // About a second for the closing flip, so that the next page opens from the home screen.
        fx.ticks (30);
    }

    fx.editor->reopenLastEngine (0);
    fx.ticks (30);
    fx.editor->switchZoomedEngine (1);
    fx.ticks (7);
    // Forcing the halfway point makes the picture independent of how far the seven ticks carried
    // the slide.
    f.switchProgress = 0.5f;
    fx.write ("editor_slide_half");
    fx.ticks (20);

    lmtest::setReal (fx.processor, "moodMode", 1.0f);
    fx.editor->reopenLastEngine (4);
    fx.ticks (30);
    fx.write ("editor_mood_chop");
}

// While the whole plug-in is bypassed the MOOD page draws its widgets grey.
TEST (RenderGalleryEditor, MoodPageBypassed)
{
    FixedEditor fx;
    fx.ticks (10);
    fx.editor->reopenLastEngine (4);
    fx.ticks (30);
    // Taken at scale 1.0, as are the two later pictures, so that one pad rectangle in pixels fits
    // all three.
    auto before = lmtest::renderDrawing (900, 750, 1.0f, juce::Colours::black,
                                           [&] (juce::Graphics& g) { fx.editor->paintEntireComponent (g, false); });
    lmtest::setPluginBypassSeen (fx.processor, true);
    fx.ticks (30);
    fx.write ("editor_page_mood_bypassed");

    // The hologram pad: coloured before, grey now.
    const auto grey = lmtest::renderDrawing (900, 750, 1.0f, juce::Colours::black,
                                             [&] (juce::Graphics& g) { fx.editor->paintEntireComponent (g, false); });
    const juce::Rectangle<int> pad (200, 120, 500, 200);
    // Looks at every second pixel both ways, 25000 samples for the pad. The brightness limit
    // matters because a nearly black pixel such as (0, 0, 3) has full saturation yet looks black.
    auto saturated = [] (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 2)
            for (int x = area.getX(); x < area.getRight(); x += 2)
                if (image.getPixelAt (x, y).getSaturation() > 0.25f && image.getPixelAt (x, y).getBrightness() > 0.2f)
                    ++count;
        return count;
    };
    EXPECT_GT (saturated (before, pad), 200);
    EXPECT_EQ (saturated (grey, pad), 0);

    lmtest::setPluginBypassSeen (fx.processor, false);
    fx.ticks (5);
    const auto back = lmtest::renderDrawing (900, 750, 1.0f, juce::Colours::black,
                                             [&] (juce::Graphics& g) { fx.editor->paintEntireComponent (g, false); });
    // Colour must return once the bypass is lifted, so the grey can't be a one-way change.
    EXPECT_GT (saturated (back, pad), 200);
}

TEST (RenderGalleryEditor, SettingsAndModal)
{
    FixedEditor fx;
    fx.ticks (40);
    for (auto* child : fx.editor->getChildren())
        if (auto* button = dynamic_cast<RandomizeButton*> (child); button != nullptr && button->text == "SETTINGS")
            button->onClick();
    fx.ticks (2);
    fx.write ("editor_settings");
    fx.editor->mouseDown (lmtest::mouseEvent (*fx.editor, 20, 300));
    fx.editor->showModal ("Replace preset?", "A preset called \"Night Drive\" is already in your library.",
                          { "REPLACE", "KEEP BOTH", "CANCEL" }, nullptr);
    fx.ticks (2);
    fx.write ("editor_modal");
}

// With the fixed seed every page is the same picture in every run: two editors
// opened one after the other paint the open page's card alike, pixel for pixel.
TEST (RenderGalleryEditor, PagesRepeatUnderTheFixedSeed)
{
    // Each call builds and destroys its own editor, so both runs start from the same clock time
    // and seed.
    auto pagePicture = [] (int engine)
    {
        FixedEditor fx;
        fx.ticks (5);
        fx.editor->reopenLastEngine (engine);
        fx.ticks (30);
        return lmtest::renderDrawing (900, 750, 1.0f, juce::Colours::black,
                                      [&] (juce::Graphics& g) { fx.editor->paintEntireComponent (g, false); });
    };
    const juce::Rectangle<int> card (140, 65, 620, 620);   // the open page at scale 1.0
    for (int e = 0; e < 5; ++e)
    {
        const auto first = pagePicture (e), second = pagePicture (e);
        const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly), b (second, juce::Image::BitmapData::readOnly);
        int differing = 0;
        // Only the card is compared, x 140 to 759 and y 65 to 684; the sky around it may differ.
        for (int y = card.getY(); y < card.getBottom(); ++y)
            for (int x = card.getX(); x < card.getRight(); ++x)
                differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << kPageNames[e];
    }
}
