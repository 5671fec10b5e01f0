#include "ui/editor/home/HomeScreen.h"

namespace lm
{
void drawHomeScreen (juce::Graphics& g, HomeScene& scene)
{
    auto& f = scene.frame;
    if (scene.drawStarfield)
        scene.drawStarfield (g);
    scene.title.draw (g, f, scene.switches);
    for (int i = 0; i < kNumFrameEngines; ++i)
    {
        f.cardSlotRects[(size_t) i] = { 47 + 155 * i + (int) std::floor (f.cardSlotOffsetX[(size_t) i]), 302, 185, 185 };
        drawEngineSquare (g, scene.cards, f.cardOrder[(size_t) i], f.cardSlotRects[(size_t) i], i, false);
    }
}

void buildHomeScreenCache (HomeScene& scene)
{
    auto& f = scene.frame;
    juce::Image image (juce::Image::ARGB, juce::jmax (1, scene.width), juce::jmax (1, scene.height), true);
    {
        juce::Graphics g (image);
        f.renderingHomeCache = true;
        drawHomeScreen (g, scene);
        f.renderingHomeCache = false;
        g.fillAll (juce::Colour (0x99000000));
    }
    f.homeCacheImage = image;
    f.homeCacheValid = true;
}

void paintMainView (juce::Graphics& g, HomeScene& scene)
{
    g.fillAll (juce::Colours::black);
    auto& f = scene.frame;
    if (f.pageReveal > 0.0f && ! f.homeCacheValid)
        buildHomeScreenCache (scene);
    if (f.pageReveal < 0.999f || ! f.homeCacheValid)
        drawHomeScreen (g, scene);
    else
        g.drawImageAt (f.homeCacheImage, 0, 0);
    if (f.flipInProgress && ! f.switchActive)
        drawFlipAnimation (g, scene.flip);
}
}
