// Writes the DIFFUSION page in its states into the render folder, at 0.6, 1.0
// and 1.5 of the 900 × 750 editor, the page in the open-page rectangle:
// diffusion_<state>_s060.png ... Run: larkmoor_tests --gtest_filter='RenderGalleryDiffusion*'
#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/pages/diffusion/DiffusionArt.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"

#include <cmath>
#include <iostream>

namespace
{
// The page is built and pictured without an editor or a window. Member order matters: binding is
// constructed from processor, and destruction runs in reverse, so the page goes before the
// processor its context points into.
struct GalleryRig
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::DiffusionFieldUI page;

    GalleryRig()
    {
        lm::DiffusionContext c;
        auto& p = c.params;
        // Each entry points at a slot inside the local c.params, so the loop below fills the
        // context in place. This has to be finished before setContext() hands c over.
        const std::pair<lm::ParamRef*, const char*> ids[] = {
            { &p.shape, "diffShape" }, { &p.size, "diffSize" }, { &p.decay, "diffDecay" }, { &p.damp, "diffDamp" },
            { &p.mix, "diffMix" }, { &p.preDelay, "diffPreDelay" }, { &p.mode, "diffMode" }, { &p.hold, "diffHold" },
            { &p.release, "diffRelease" }, { &p.drive, "diffDrive" }, { &p.surge, "diffSurge" }, { &p.sense, "diffSense" },
            { &p.dark, "diffDark" }, { &p.freeze, "diffFreeze" }, { &p.freezeLen, "diffFreezeLen" },
            { &p.fieldMix, "diffFieldMix" }, { &p.rain, "diffRain" }, { &p.lofi, "diffLofi" },
        };
        for (auto& [ref, id] : ids)
            *ref = binding.param (id);
        // These are the processor's own published values. Whatever feedAudio() or a test stores
        // there is what the page reads, with no audio block processed.
        c.published = &processor.engines.diffusion.published;
        c.tables.output = &processor.engines.output.published;
        c.tables.captureAbort = &processor.engines.diffusion.diffCaptureAbort;
        c.presets = &processor;
        // No window holds this page, so the focus question gets a fixed answer.
        page.isWindowFocused = [] { return true; };
        page.setContext (c);
        page.setSize (620, 620);
    }

    // norm is the host's 0..1 value, not the parameter's own range. The mode number goes through
    // lmtest::setReal instead, because 2 would lie outside that range.
    void set (const char* id, float norm) { lmtest::param (processor, id).setValueNotifyingHost (norm); }

    // A running sound: an output ring with some level, meters and an overview.
    void feedAudio (float level)
    {
        auto& out = processor.engines.output.published;
        // A sine of 0.07 radians a sample has a period of about 90 samples, so 512 samples show a
        // little under six cycles.
        for (int i = 0; i < 512; ++i)
            out.waveformRing[(size_t) i].store (level * std::sin (0.07f * (float) i));
        auto& pub = processor.engines.diffusion.published;
        // Even and odd meters differ so that they can be told apart in the picture: a level of 0.2
        // gives 0.16, 0.10, 0.16, 0.10.
        for (int i = 0; i < 4; ++i)
            pub.diffMeterLevels[(size_t) i].store (level * (i % 2 == 0 ? 0.8f : 0.5f));
        pub.gritEnvelope.store (level * 0.6f);
        std::array<float, 220> overview {};
        // The product of the sines stays within -1..1, so each point lies between 0.1 and 0.7 of
        // level and never drops below zero.
        for (int i = 0; i < 220; ++i)
            overview[(size_t) i] = level * (0.4f + 0.3f * std::sin (0.11f * (float) i) * std::sin (0.023f * (float) i));
        pub.diffCaptureOverview.store (overview);
    }

    // Runs the page for a while so the hologram, trails and followers settle.
    void run (lmtest::ScopedUiClock& clock, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            // The clock moves before the timer call, so each tick sees 16 ms of new time. Without
            // it the page would run at a standstill.
            clock.advance (16.0);
            page.timerCallback();
            // Painting is part of settling, since the page also moves some of its state on in
            // paint. 40 ticks make 640 ms and 10 paints; 6 ticks make one paint.
            if (i % 4 == 3)
                lmtest::renderComponent (page, 620, 620, 1.0f);
        }
    }

    // Paints the page's present state three times with the clock standing still, so call it after
    // run() or after the last change that should be visible.
    void writeAll (const juce::String& state)
    {
        for (float scale : { 0.6f, 1.0f, 1.5f })
        {
            // The opaque black ground is what the margin check below looks for.
            const auto image = lmtest::renderDrawing (900, 750, scale, juce::Colour (0xff000000), [&] (juce::Graphics& g)
            {
                juce::Graphics::ScopedSaveState save (g);
                // As the editor paints a child: clipped to the page's rectangle.
                g.reduceClipRegion (140, 65, 620, 620);
                // The clip above is given in editor units, so it must come before this shift. Set
                // afterwards, the same numbers would be offset a second time.
                g.addTransform (juce::AffineTransform::translation (140.0f, 65.0f));
                page.paintEntireComponent (g, false);
            });
            // Rounding guards against 0.6f * 100 not being exactly 60, and padding turns it into
            // "060" so that the names sort by scale.
            const auto name = "diffusion_" + state + "_s" + juce::String (juce::roundToInt (scale * 100.0f)).paddedLeft ('0', 3);
            std::cout << "[ render ] " << lmtest::writePng (image, name).getFullPathName() << std::endl;
            ASSERT_EQ (image.getWidth(), juce::roundToInt (900 * scale));
            // The page paints inside its rectangle only.
            EXPECT_EQ (lmtest::inkPixels (image, { 0, 0, juce::roundToInt (130 * scale), juce::roundToInt (750 * scale) }),
                       lmtest::countPixels (image, { 0, 0, juce::roundToInt (130 * scale), juce::roundToInt (750 * scale) },
                                            [] (juce::Colour c) { return c.getARGB() == 0xff000000; }));
        }
    }
};
}

TEST (RenderGalleryDiffusion, ModesAndCaptureStates)
{
    // One clock serves all the states, so time keeps rising from rig to rig instead of jumping
    // back.
    lmtest::ScopedUiClock clock (5'000'000.0);

    // capture is the number stored in diffCaptureState: 0 idle, 1 armed, 2 capturing, 3 looping,
    // as the names show.
    struct State { const char* name; int mode; int capture; float progress; };
    const State states[] = {
        { "ambient_idle", 0, 0, 0.0f }, { "storm_armed", 1, 1, 0.0f }, { "shatter_capturing", 2, 2, 0.426f },
        { "shatter_looping", 2, 3, 0.0f },
    };
    for (const auto& s : states)
    {
        // A new rig for each state keeps trails and smoothed values of one picture out of the
        // next.
        GalleryRig rig;
        lmtest::setReal (rig.processor, "diffMode", (float) s.mode);
        rig.set ("diffFieldMix", 0.7f);
        rig.set ("diffRain", 0.45f);
        rig.set ("diffLofi", 0.6f);
        rig.set ("diffSurge", 0.5f);
        rig.set ("diffDrive", 0.7f);
        rig.set ("diffDark", 0.35f);
        // The idle state gets a quarter of the level, which gives a picture of a nearly quiet
        // page.
        rig.feedAudio (s.capture == 0 ? 0.05f : 0.2f);
        auto& pub = rig.processor.engines.diffusion.published;
        // The capture values are stored before run(), so the page has 640 ms to settle on them
        // before it is written out.
        pub.diffCaptureState.store (s.capture);
        pub.diffCaptureProgress.store (s.progress);
        pub.diffPlayPosition.store (0.62f);
        pub.diffCaptureSeconds.store (4.36f);
        rig.run (clock, 40);
        // The counter rises twice, by 3 and then by 2, with 16 + 6 × 16 = 112 ms between. The
        // timer call after each rise lets the page notice it as a step of its own, and the last
        // one comes right before the picture.
        if (s.capture == 3)
        {
            pub.diffDropCounter.store (pub.diffDropCounter.load() + 3);
            rig.page.timerCallback();
            clock.advance (16.0);
            rig.run (clock, 6);
            pub.diffDropCounter.store (pub.diffDropCounter.load() + 2);
            rig.page.timerCallback();
        }
        rig.writeAll (s.name);
    }
}

TEST (RenderGalleryDiffusion, HoveredFaderAndRowHorizonAndFixtureBackground)
{
    lmtest::ScopedUiClock clock (6'000'000.0);
    {
        GalleryRig rig;
        rig.set ("diffDecay", 0.8f);
        rig.feedAudio (0.15f);
        rig.run (clock, 30);
        const auto l = rig.page.computeLayout();
        const auto t = l.faderTracks[3];
        // The event goes straight to the page and no tick follows, so the picture shows the hover
        // as mouseMove() leaves it.
        rig.page.mouseMove (lmtest::mouseEvent (rig.page, t.getCentreX(), t.getCentreY()));
        rig.writeAll ("hover_fader");
        const auto r = l.infiniteRows[0];
        rig.set ("diffFieldMix", 0.55f);
        rig.page.mouseMove (lmtest::mouseEvent (rig.page, r.getCentreX(), r.getCentreY()));
        rig.writeAll ("hover_row");
    }
    {
        GalleryRig rig;
        // The hook is replaced before run(), because the first paint happens in there.
        rig.page.field.loadBackground = [] { return juce::Image(); };   // no picture at all: the horizon scene
        rig.run (clock, 30);
        rig.writeAll ("horizon");
    }
    {
        // A fixture DiffFieldBG.png: a green-blue gradient the page recolours to the mode's hue.
        const auto fixture = lmtest::renderFolder().getChildFile ("DiffFieldBG.png");
        {
            juce::Image bg (juce::Image::RGB, 800, 400, true);
            juce::Graphics g (bg);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff10a060), 0, 0, juce::Colour (0xff0a2040), 800, 400, false));
            g.fillAll();
            g.setColour (juce::Colour (0xff60ffb0));
            for (int i = 0; i < 12; ++i)
                g.fillEllipse (60.0f * (float) i, 150.0f + 40.0f * std::sin ((float) i), 30.0f, 30.0f);
            // A JUCE file stream appends to a file that exists, so a fixture left by an earlier
            // run has to go first.
            fixture.deleteFile();
            // The enclosing block closes this stream, so the PNG is complete on disk before the
            // page below loads it.
            juce::FileOutputStream out (fixture);
            juce::PNGImageFormat().writeImageToStream (bg, out);
        }
        GalleryRig rig;
        rig.page.field.loadBackground = [fixture] { return lm::diffpage::loadOverridePicture (fixture); };
        rig.run (clock, 30);
        rig.writeAll ("fixture_bg");
        EXPECT_TRUE (rig.page.field.bgImage.isValid());
        EXPECT_EQ (rig.page.field.bgByMode[2].getWidth(), 800);   // recoloured at its own size
    }
}
