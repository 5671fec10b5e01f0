#include <gtest/gtest.h>

#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/ProcessorBinding.h"
#include "unit/ui/pages/MoodPageBench.h"

#include <cmath>
#include <cstdlib>

// The visualiser's cached layers while MODIFY (and with it the tint) moves:
// they are mixed from a black-tint and a white-tint drawing, which must look
// like the drawing for the tint itself, and once the tint holds still they are
// drawn for it exactly again.

namespace
{
struct PadRig
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::MoodPageContext context;
    lmtest::MoodPageBench bench;

    PadRig()
    {
        binding.fillMoodContext (context);
        auto w = bench.widgets();
        lm::setMoodWidgetsContext (w, context);
        bench.layOut ({ 140, 65, 620, 620 }, false);
        for (int i = 0; i < 8; ++i)
        {
            bench.visualizer.tick (true);
            bench.visualizer.prerender (1);
        }
    }

    // The visualiser alone, painted as the window paints it at `scale`
    // (the clock stands still, so only the tint changes between paints).
    juce::Image paint (float scale)
    {
        auto& v = bench.visualizer;
        juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) v.getWidth() * scale) + 1,
                           (int) std::ceil ((float) v.getHeight() * scale) + 1, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        v.paintEntireComponent (g, false);
        return image;
    }
};

int maxChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int most = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (auto [u, v] : { std::pair { p.getRed(), q.getRed() }, std::pair { p.getGreen(), q.getGreen() },
                                 std::pair { p.getBlue(), q.getBlue() }, std::pair { p.getAlpha(), q.getAlpha() } })
                most = juce::jmax (most, std::abs ((int) u - (int) v));
        }
    return most;
}
}

TEST (MoodPadTint, MovingTintLooksAsDrawnForItAndHeldTintIsDrawnExactly)
{
    lmtest::ScopedUiClock clock (4'321'000.0);
    for (float scale : { 1.0f, 1.5f })
        for (auto [from, to] : { std::pair { 50.0f, 95.0f }, std::pair { 50.0f, 5.0f } })   // toward neon cyan, toward violet
        {
            SCOPED_TRACE (juce::String (scale) + " " + juce::String (to));
            PadRig rig;
            lmtest::setReal (rig.processor, "moodModify", from);
            for (int i = 0; i < 10; ++i)
                rig.paint (scale);
            const auto atRest = rig.paint (scale);

            // The tint jumps: the next paint mixes the layers for it.
            lmtest::setReal (rig.processor, "moodModify", to);
            const auto moving = rig.paint (scale);
            // Held still, the layers are drawn for the tint again.
            juce::Image held;
            for (int i = 0; i < 12; ++i)
                held = rig.paint (scale);

            EXPECT_GT (maxChannelDifference (atRest, held), 40);   // the tint shows
            // The mix only rounds differently: each of the dozen layers stacked
            // on a pixel rounds its blend, for black, white and the tint alike.
            EXPECT_LE (maxChannelDifference (moving, held), 8);

            // Back at the first tint and held: the same pixels as before it moved.
            lmtest::setReal (rig.processor, "moodModify", from);
            rig.paint (scale);
            juce::Image back;
            for (int i = 0; i < 12; ++i)
                back = rig.paint (scale);
            EXPECT_EQ (maxChannelDifference (atRest, back), 0);
        }
}
