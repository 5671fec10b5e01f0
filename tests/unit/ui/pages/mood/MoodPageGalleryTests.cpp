// Renders the MOOD and CHOP page in the states worth looking at into the
// render folder (mood_gallery_<state>_s060.png ... _s150.png).
// Run: build/tests/larkmoor_tests --gtest_filter='RenderGallery*'
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/look/Palette.h"
#include "unit/ui/pages/MoodPageBench.h"

#include <cmath>
#include <iostream>

namespace
{
// Builds one complete page around a processor of its own and turns it into images. A test first
// changes parameters or engine state, then calls compose(), which reads that state once into the
// widgets, and finally render(), which only paints. A value set after compose() therefore does not
// reach the bars and labels filled there. The members depend on one another in declaration order:
// the binding refers to the processor and the bench's widgets are given the context, so
// destruction in reverse removes the widgets before the things they were given.
struct GalleryRig
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::MoodPageContext context;
    lmtest::MoodPageBench bench;
    lm::MoodHistory history;

    GalleryRig()
    {
        // The context has to be filled from the binding before the widgets are handed it on the
        // last line.
        binding.fillMoodContext (context);
        auto w = bench.widgets();
        lm::setMoodWidgetsContext (w, context);
    }

    void set (const char* id, float v) { lmtest::setReal (processor, id, v); }

    void compose()
    {
        const bool chop = lmtest::realValue (processor, "moodMode") > 0.5f;
        // The bars are set by hand from the parameters here, so they match the page even though no
        // editor is running. The wet mode bar reads a different parameter for each mode.
        bench.moodModeBar.selected = chop ? 1 : 0;
        bench.wetModeBar.selected = (int) lmtest::realValue (processor, chop ? "chopWetMode" : "moodWetMode");
        bench.chopGridBar.selected = (int) lmtest::realValue (processor, "chopGrid");
        // The pattern label sits between a left and a right arrow glyph, which is why ChopStates
        // reads it back as items[1].
        bench.chopPatternBar.items = { juce::String::charToString (0x25c4), lm::moodtext::patternLabel (processor.chopUserSeed.load()),
                                       juce::String::charToString (0x25ba) };
        bench.presetBar.chopBank = chop;
        bench.presetBar.presetName = chop ? "Broken Tape" : "Glass Cathedral";
        bench.layOut ({ 140, 65, 620, 620 }, chop);
        // The editor's tint step, as it runs on every focused tick.
        const auto tint = bench.visualizer.currentTint();
        // An initializer list in a range-for needs a single element type, so these different
        // control classes are cast to their shared base. The faders in the next loop need no cast.
        for (lm::MoodMiniCtl* c : { (lm::MoodMiniCtl*) &bench.pitchCtl, (lm::MoodMiniCtl*) &bench.shapeCtl, (lm::MoodMiniCtl*) &bench.spreadCtl,
                                    (lm::MoodMiniCtl*) &bench.dirCtl, (lm::MoodMiniCtl*) &bench.tailTimeCtl, (lm::MoodMiniCtl*) &bench.tailAmtCtl })
            c->accent = tint;
        for (auto* f : { &bench.moodMixFader, &bench.chopMixFader, &bench.moodToneFader, &bench.chopSizeFader, &bench.chopDensityFader,
                         &bench.chopShuffleFader, &bench.chopRepeatFader, &bench.chopFlipFader, &bench.chopGateFader })
            f->accent = tint;
        bench.grainLane.accent = tint;
        bench.actionButtons.accent = tint;
        bench.presetBar.accent = tint;
        auto& pad = bench.visualizer;
        for (int i = 0; i < 40; ++i)   // the pad settles on the parameters and fills its trail
        {
            pad.tick (true);
            pad.prerender (1);
        }
    }

    // A bar of drum-like hits in the captured loop.
    void captureLoop (int frames)
    {
        auto& published = processor.engines.mood.published;
        history.allocate (frames + 16);
        published.moodLoopBuffer.allocate (frames);
        for (int i = 0; i < frames; ++i)
        {
            const float beat = std::fmod ((float) i / (float) frames * 8.0f, 1.0f);
            const float v = std::exp (-beat * 9.0f) * std::sin ((float) i * 0.05f) * 0.6f;
            history.write ({ v, v });
        }
        // capture() only starts the copy, and advanceCopy() has to be repeated until copying()
        // turns false. The length is stored last, so it describes a loop that is already complete.
        published.moodLoopBuffer.capture (history, frames);
        while (published.moodLoopBuffer.copying())
            published.moodLoopBuffer.advanceCopy (history);
        published.moodLoopLength.store (frames);
    }

    // Writes one PNG for each scale. The scale becomes a three-digit suffix, so 0.6 gives _s060
    // and 1.5 gives _s150, and the files sort by size.
    void render (const juce::String& state)
    {
        for (float scale : { 0.6f, 1.0f, 1.5f })
        {
            const auto image = lmtest::renderDrawing (900, 750, scale, juce::Colour (0xff050b18), [&] (juce::Graphics& g)
            {
                for (auto* child : bench.getChildren())
                    if (child->isVisible())
                    {
                        // Each child paints from its own origin, so it is moved to its place on
                        // the page first. The saved state undoes that move before the next child,
                        // otherwise the offsets would add up.
                        juce::Graphics::ScopedSaveState save (g);
                        g.addTransform (juce::AffineTransform::translation ((float) child->getX(), (float) child->getY()));
                        child->paintEntireComponent (g, false);
                    }
            });
            const auto name = "mood_gallery_" + state + "_s" + juce::String (juce::roundToInt (scale * 100.0f)).paddedLeft ('0', 3);
            std::cout << "[ render ] " << lmtest::writePng (image, name).getFullPathName() << std::endl;
            // A rough check that the pad was drawn at all: more than 50 bright pixels inside its
            // bounds. The margin of 20 is in image pixels, so at scale 0.6 it trims about 33
            // layout units from each side.
            const auto grain = (bench.visualizer.getBounds().toFloat() * scale).toNearestInt().reduced (20);
            EXPECT_GT (lmtest::countPixels (image, grain, [] (juce::Colour c) { return c.getBrightness() > 0.5f; }), 50) << name;
        }
    }
};
}

TEST (RenderGalleryMoodPage, MoodStates)
{
    // Declared outside the inner scopes so that it outlives each rig. Every state gets a fresh
    // rig, and no parameter carries over from the previous picture.
    lmtest::ScopedUiClock clock (4'321'000.0);
    {
        GalleryRig rig;
        rig.compose();
        rig.render ("mood_defaults");
        EXPECT_EQ (rig.bench.pitchCtl.valueText(), "UNISON");
    }
    {
        GalleryRig rig;
        rig.set ("moodModify", 0.0f);
        rig.compose();
        // Puts the smoothed position exactly on its target instead of relying on the 40 ticks in
        // compose(), then prerenders again so the picture shows the new position.
        rig.bench.visualizer.padSmoothed = rig.bench.visualizer.padTarget;
        rig.bench.visualizer.prerender (3);
        rig.render ("mood_pad_left");
        EXPECT_EQ (rig.bench.pitchCtl.valueText(), "-12 st");
        EXPECT_EQ (rig.bench.visualizer.currentTint(), mvVI);
    }
    {
        GalleryRig rig;
        rig.set ("moodWetMode", 1.0f);
        rig.compose();
        rig.render ("mood_delay_wet");
        EXPECT_EQ (rig.bench.tailAmtCtl.capText(), "FEEDBACK");
    }
}

TEST (RenderGalleryMoodPage, ChopStates)
{
    lmtest::ScopedUiClock clock (4'321'000.0);
    {
        GalleryRig rig;
        rig.set ("moodMode", 1.0f);
        rig.compose();
        rig.render ("chop_defaults");
        // This "1/16" is the first of sixteen patterns, not a note length. The number of steps in
        // the bar is checked separately on the next line.
        EXPECT_EQ (rig.bench.chopPatternBar.items[1], "1/16");
        EXPECT_EQ (lm::readChopLanePlan (&rig.context).steps, 8);
    }
    {
        GalleryRig rig;
        rig.set ("moodMode", 1.0f);
        // Grid 3 is the 16-step bar, which is why chopLaneGeometry is given 16 steps below. A
        // different grid here would move the click to another step.
        rig.set ("chopGrid", 3.0f);
        rig.set ("chopGate", 40.0f);
        rig.processor.chopSweeps.set (5, 2);
        rig.processor.chopSweeps.set (9, 7);
        rig.processor.chopGrains.set (3, 1);
        rig.captureLoop (96000);
        rig.processor.engines.mood.published.chopStep.store (5);
        rig.processor.engines.mood.published.chopStepPhase.store (0.4f);
        rig.compose();
        auto& pad = rig.bench.visualizer;
        const auto geometry = lm::chopLaneGeometry (620.0f, 620.0f, 16);
        // The middle of step 5: five whole cells plus half a cell from the lane's left edge, and
        // half the lane's height down. Clicking there opens the strip, and the test stops if it
        // stays hidden, since the picture would then miss its subject.
        const auto block = juce::Point<float> (geometry.x0 + 5.5f * geometry.cw, geometry.y0 + geometry.lh / 2.0f);
        pad.mouseDown (lmtest::mouseEvent (pad, block.x, block.y, juce::ModifierKeys::leftButtonModifier));
        ASSERT_TRUE (pad.strip.isVisible());
        pad.prerender (2);
        rig.render ("chop_1_16_loop_strip");
    }
}
