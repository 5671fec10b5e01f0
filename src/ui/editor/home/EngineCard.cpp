#include "ui/editor/home/EngineCard.h"

namespace lm
{
juce::Colour engineIdentityColour (int engine)
{
    static const juce::uint32 colours[] = { 0xffff6633, 0xffcc44ff, 0xffff2288, 0xff6666ff, 0xff4488ff };
    return engine >= 0 && engine < kNumFrameEngines ? juce::Colour (colours[engine]) : juce::Colour (0xff9fd0ff);
}

juce::Colour engineCardStateColour (const CardScene&, int, juce::Colour base)
{
    return base;
}

void drawEngineSquare (juce::Graphics& g, const CardScene& scene, int engine, juce::Rectangle<int> card, int, bool ghost)
{
    g.setColour (engineIdentityColour (engine).withAlpha (ghost ? 0.25f : 1.0f));
    g.fillRect (card);
    juce::ignoreUnused (scene);
}
}
