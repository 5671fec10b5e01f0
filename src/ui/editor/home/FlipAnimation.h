#pragma once

#include "ui/editor/home/EngineCard.h"

namespace lm
{
// What the flip reads besides the frame state: the open MOOD page's tint, the
// engine-off dimming and the page bloom.
struct FlipScene
{
    CardScene& cards;                      // its frame is written around the flying card (cardTilt, cardBackFace)
    FrameState& frame;
    juce::Colour moodTint { 0xffaef0ff };  // MoodXYVisualizer::currentTint()
    float engineOffFade = 0.0f;
    float bloomFade = 1.0f;                // uiBloomFade()
};

// The card-to-page flip (and back), drawn by the main paint while a page is
// shown through the flip and no slide runs.
void drawFlipAnimation (juce::Graphics& g, FlipScene& scene);
}
