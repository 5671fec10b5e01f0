#include "ui/editor/home/CardArt.h"

namespace lm
{
void seedCardArt (CardArtState&, FrameRandom&) {}

void drawDelayTexture (juce::Graphics&, const CardScene&, juce::Rectangle<int>, juce::Colour) {}
void drawDiffusionTexture (juce::Graphics&, const CardScene&, juce::Rectangle<int>, juce::Colour) {}
void drawTextureTexture (juce::Graphics&, const CardScene&, juce::Rectangle<int>, juce::Colour) {}
void drawHarmonicTexture (juce::Graphics&, const CardScene&, juce::Rectangle<int>, juce::Colour) {}
void drawMoodTexture (juce::Graphics&, const CardScene&, juce::Rectangle<int>, juce::Colour) {}

void drawEngineArt (juce::Graphics& g, const CardScene& scene, int engine, juce::Rectangle<int> area, juce::Colour colour)
{
    switch (engine)
    {
        case 0: drawDelayTexture (g, scene, area, colour); break;
        case 1: drawDiffusionTexture (g, scene, area, colour); break;
        case 2: drawTextureTexture (g, scene, area, colour); break;
        case 3: drawHarmonicTexture (g, scene, area, colour); break;
        case 4: drawMoodTexture (g, scene, area, colour); break;
        default: break;
    }
}
}
