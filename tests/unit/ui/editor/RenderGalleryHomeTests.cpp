// Writes the pictures of the home screen, the flip and the zoom chrome into
// the render folder, each at scales 0.6, 1.0 and 1.5 (suffix _s060, _s100, _s150):
//   home_rest, home_hover, home_drag, home_bypassed,
//   flip_open_000, flip_open_042, flip_open_075, flip_close_030,
//   page_chrome, page_slide
// Run: build/tests/larkmoor_tests --gtest_filter='RenderGallery*'
#include <gtest/gtest.h>

#include "HomeSceneRig.h"
#include "support/RenderHarness.h"
#include "ui/look/Fonts.h"

#include <iostream>

namespace
{
using lmtest::HomeSceneRig;

// Draws the home screen, the card flip and the zoom chrome from a scene rig, without a running
// editor. Each test hands a setup function to renderAtAllScales, which applies it to a new rig,
// paints it and writes the file. States are mostly set straight into the frame fields, so a
// picture shows one chosen moment.
constexpr float kScales[] = { 0.6f, 1.0f, 1.5f };

juce::String scaleSuffix (float scale)
{
    return "_s" + juce::String (juce::roundToInt (scale * 100.0f)).paddedLeft ('0', 3);
}

// ASSERT_TRUE leaves only this function on failure, so an invalid image is not written but the
// caller goes on to the next scale.
void write (const juce::Image& image, const juce::String& name)
{
    ASSERT_TRUE (image.isValid());
    const auto file = lmtest::writePng (image, name);
    EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    std::cout << "[ render ] " << file.getFullPathName() << std::endl;
}

// Where an engine page's component would paint itself over the main view.
void drawPagePlaceholder (juce::Graphics& g, juce::Rectangle<float> page, const juce::String& label)
{
    g.setColour (juce::Colour (0xf0080c12));
    g.fillRoundedRectangle (page, 18.0f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    // The half-pixel inset keeps the one-pixel outline inside the page's edge.
    g.drawRoundedRectangle (page.reduced (0.5f), 18.0f, 1.0f);
    g.setFont (inter (14.0f, true));
    g.drawText (label, page, juce::Justification::centred);
}

juce::Image labelledSnapshot (const juce::String& label, juce::Colour tint)
{
    // The image starts out transparent, so the corners outside the 18-pixel radius let the
    // background show through.
    juce::Image image (juce::Image::ARGB, 620, 620, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff0a0e16));
    g.fillRoundedRectangle (0.0f, 0.0f, 620.0f, 620.0f, 18.0f);
    g.setColour (tint);
    g.drawRoundedRectangle (2.0f, 2.0f, 616.0f, 616.0f, 18.0f, 3.0f);
    g.setFont (inter (40.0f, true));
    g.drawText (label, juce::Rectangle<int> (0, 0, 620, 620), juce::Justification::centred);
    return image;
}

// A new rig for each scale keeps one picture's changes out of the next. The optional over function
// draws on top of the finished scene.
template <typename Setup>
void renderAtAllScales (const juce::String& name, Setup&& setup,
                        const std::function<void (juce::Graphics&, HomeSceneRig&)>& over = {})
{
    for (const float scale : kScales)
    {
        HomeSceneRig rig;
        setup (rig);
        auto image = rig.paint (scale);
        if (over)
        {
            juce::Graphics g (image);
            // The painted image is already in scaled pixels, so over needs this transform to work
            // in window units: a page 620 wide covers 930 pixels at 1.5.
            g.addTransform (juce::AffineTransform::scale (scale));
            over (g, rig);
        }
        write (image, name + scaleSuffix (scale));
    }
}

TEST (RenderGalleryHome, HomeScreen)
{
    lmtest::ScopedUiClock clock;
    renderAtAllScales ("home_rest", [] (HomeSceneRig&) {});
    renderAtAllScales ("home_hover", [] (HomeSceneRig& rig) { rig.hoverTicks (2, 30); });
    renderAtAllScales ("home_drag", [] (HomeSceneRig& rig)
    {
        rig.frame.dragSlot = 1;
        rig.frame.dragActive = true;
        rig.frame.dragPos = { 520.0f, 250.0f };
        rig.frame.cardSlotOffsetX = { 0.0f, 0.0f, -40.0f, 0.0f, 0.0f };   // a neighbour making room
    });
    renderAtAllScales ("home_bypassed", [] (HomeSceneRig& rig)
    {
        rig.switches.pluginBypassed = true;
        // No ticks run here, so the power fade is put at its end by hand.
        rig.frame.powerOnAmount = 0.0f;
    });
}

TEST (RenderGalleryHome, Flip)
{
    lmtest::ScopedUiClock clock;
    for (const float t : { 0.0f, 0.42f, 0.75f })
        renderAtAllScales ("flip_open_" + juce::String (juce::roundToInt (t * 100.0f)).paddedLeft ('0', 3),
                           [t] (HomeSceneRig& rig) { rig.startFlip (2, t, true); });
    renderAtAllScales ("flip_close_030", [] (HomeSceneRig& rig)
    {
        rig.startFlip (3, 1.0f, true);
        rig.frame.homeCacheSkipEngine = 3;
        // The home picture must be built while engine 3 is marked as skipped, so that its card
        // isn't in the picture underneath as well as in the flip. The mark is cleared before the
        // closing flip is set up.
        lm::buildHomeScreenCache (rig.scene);
        rig.frame.homeCacheSkipEngine = -1;
        rig.startFlip (3, 0.3f, false);
    });
}

TEST (RenderGalleryHome, ZoomChrome)
{
    lmtest::ScopedUiClock clock;
    renderAtAllScales ("page_chrome", [] (HomeSceneRig& rig)
    {
        rig.switches.bypassed[2] = true;   // TEXTURE's dot greys
        rig.openPage (1);
        rig.frame.hoverArrow = 1;
        // The hover marks are set after openPage, so that opening the page can't reset them.
        rig.frame.hoverMini = 3;
    }, [] (juce::Graphics& g, HomeSceneRig& rig) { drawPagePlaceholder (g, rig.frame.flipToRect, "DIFFUSION PAGE"); });

    renderAtAllScales ("page_slide", [] (HomeSceneRig& rig)
    {
        rig.openPage (1);
        rig.frame.zoomedEngine = 2;
        rig.frame.switchActive = true;
        rig.frame.switchDirection = 1;
        rig.frame.switchProgress = 0.5f;
        // The page's place, centred in the 900 by 750 window: (900 - 620) / 2 = 140 and (750 -
        // 620) / 2 = 65. The two snapshots have the same size, so they need no stretching at scale
        // 1.0.
        rig.frame.switchSnapRect = { 140, 65, 620, 620 };
        rig.frame.switchOutImage = labelledSnapshot ("OUT: DIFFUSION", Zida::engDiffusion);
        rig.frame.switchInImage = labelledSnapshot ("IN: TEXTURE", Zida::engTexture);
    });
}
}
