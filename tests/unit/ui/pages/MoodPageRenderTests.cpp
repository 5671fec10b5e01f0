// Writes the MOOD page's layout with its stand-in widgets into the render
// folder: mood_page_mood_s060.png ... mood_page_chop_s150.png (both modes at
// scales 0.6, 1.0 and 1.5 of the 900 × 750 editor).
// Run: build/tests/larkmoor_tests --gtest_filter='RenderGallery*'
#include <gtest/gtest.h>

#include "support/RenderHarness.h"
#include "unit/ui/pages/MoodPageBench.h"

#include <iostream>

TEST (RenderGalleryMoodPage, BothModesAtThreeScales)
{
    lmtest::ScopedUiClock clock (4'321'000.0);
    const juce::Rectangle<int> page { 140, 65, 620, 620 };

    for (bool chop : { false, true })
    {
        lmtest::MoodPageBench bench;
        bench.moodModeBar.selected = chop ? 1 : 0;   // the editor keeps the bar on moodMode
        bench.presetBar.chopBank = chop;
        bench.layOut (page, chop);
        for (float scale : { 0.6f, 1.0f, 1.5f })
        {
            // Transparent around the page, so ink outside it shows as a layout fault.
            const auto image = lmtest::renderDrawing (900, 750, scale, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
            {
                for (auto* child : bench.getChildren())
                    if (child->isVisible())
                    {
                        juce::Graphics::ScopedSaveState save (g);
                        g.addTransform (juce::AffineTransform::translation ((float) child->getX(), (float) child->getY()));
                        child->paintEntireComponent (g, false);
                    }
            });
            const auto name = juce::String ("mood_page_") + (chop ? "chop" : "mood") + "_s"
                              + juce::String (juce::roundToInt (scale * 100.0f)).paddedLeft ('0', 3);
            const auto file = lmtest::writePng (image, name);
            std::cout << "[ render ] " << file.getFullPathName() << std::endl;
            ASSERT_EQ (image.getWidth(), juce::roundToInt (900 * scale));

            const auto inPixels = [scale] (juce::Rectangle<int> r) { return (r.toFloat() * scale).getSmallestIntegerContainer(); };
            const auto inside = inPixels (page.expanded (2));
            const int outside = lmtest::inkPixels (image, { 0, 0, image.getWidth(), inside.getY() })
                              + lmtest::inkPixels (image, { 0, inside.getBottom(), image.getWidth(), image.getHeight() })
                              + lmtest::inkPixels (image, { 0, 0, inside.getX(), image.getHeight() })
                              + lmtest::inkPixels (image, { inside.getRight(), 0, image.getWidth(), image.getHeight() });
            EXPECT_EQ (outside, 0) << name;

            // The mode's own widgets are drawn where the layout put them: the
            // grain lane in MOOD, the grid bar's selected "1/8" in CHOP.
            const auto probe = chop ? inPixels (bench.chopGridBar.getBounds()) : inPixels (bench.grainLane.getBounds());
            const int bright = lmtest::countPixels (image, probe, [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() > 0.6f; });
            EXPECT_GT (bright, 10) << name;
        }
    }
}
