#pragma once

#include "ui/editor/home/HomeScreen.h"
#include "ui/look/Palette.h"

#include <cmath>

// One editor's worth of main-view state, wired the way the editor wires it,
// for painting the home screen, the flip and the zoom chrome without a window.
namespace lmtest
{
struct HomeSceneRig
{
    lm::FrameState frame;
    lm::EngineSwitches switches;
    lm::CardArtState art;
    lm::CardScene cards { frame, switches, art, nullptr };
    lm::FlipScene flip { cards, frame };
    lm::TitleBar title;
    lm::HomePaintCache paintCache;
    lm::HomeScene scene { frame, switches, cards, flip, title };
    int starfieldCalls = 0;

    HomeSceneRig()
    {
        frame.flipToRect = lm::FrameState::pageRect();
        scene.paintCache = &paintCache;
        scene.drawStarfield = [this] (juce::Graphics& g)
        {
            ++starfieldCalls;
            g.fillAll (Zida::bgDeep);
        };
        scene.paintPresetBar = [] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (0xff101826));
            g.fillRoundedRectangle (0.0f, 0.0f, 340.0f, 48.0f, 8.0f);
            g.setColour (juce::Colours::white.withAlpha (0.5f));
            g.drawText ("PRESET BAR", juce::Rectangle<int> (0, 0, 340, 48), juce::Justification::centred);
        };
    }

    // The hover animation as the tick runs it, `ticks` times toward slot h.
    void hoverTicks (int h, int ticks)
    {
        frame.hoveredCardSlot = h;
        auto ease = [] (float& v, float target, float rate, float snap)
        {
            v += (target - v) * rate;
            if (std::abs (target - v) < snap)
                v = target;
        };
        for (int t = 0; t < ticks; ++t)
            for (int i = 0; i < lm::kNumFrameEngines; ++i)
            {
                const auto k = (size_t) i;
                const int dist = std::abs (i - h);
                const float recede = h >= 0 && i != h ? std::min (1.0f, 0.3f + 0.18f * (float) dist) : 0.0f;
                const float shift = h >= 0 && i != h ? (i < h ? -1.0f : 1.0f) * 35.0f * recede / (float) dist : 0.0f;
                ease (frame.cardHover[k], i == h ? 1.0f : 0.0f, 0.09f, 0.003f);
                ease (frame.cardRecede[k], recede, 0.09f, 0.003f);
                ease (frame.cardHoverShift[k], shift, 0.18f, 0.3f);
            }
    }

    // Starts the flip of `engine` out of its slot (the page rectangle is the target).
    void startFlip (int engine, float progress, bool opening)
    {
        int slot = 0;
        for (int i = 0; i < lm::kNumFrameEngines; ++i)
            if (frame.cardOrder[(size_t) i] == engine)
                slot = i;
        frame.flipTargetEngine = engine;
        frame.flipInProgress = true;
        frame.flipOpening = opening;
        frame.flipClosing = ! opening;
        frame.flipProgress = progress;
        frame.flipFromRect = juce::Rectangle<int> (lm::kCardLeft + lm::kCardPitch * slot, lm::kCardTop, lm::kCardSize, lm::kCardSize).toFloat();
        const float p = juce::jlimit (0.0f, 1.0f, progress);
        frame.pageReveal = opening ? std::sqrt (p) : std::sqrt (p) * juce::jlimit (0.0f, 1.0f, p / 0.18f);
    }

    // A fully open page of `engine`.
    void openPage (int engine)
    {
        startFlip (engine, 1.0f, true);
        frame.pageOpen = true;
        frame.zoomedEngine = engine;
        frame.pageReveal = 1.0f;
        frame.homeCacheSkipEngine = engine;
        lm::buildHomeScreenCache (scene);
        frame.homeCacheSkipEngine = -1;
    }

    // Paints the main view at `scale` into an image of 900 x 750 × scale.
    juce::Image paint (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (900.0f * scale), juce::roundToInt (750.0f * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        lm::paintMainView (g, scene);
        return image;
    }
};
}
