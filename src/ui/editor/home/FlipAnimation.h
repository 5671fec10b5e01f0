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

// The flip's timing at progress t (0 = on the home screen, 1 = page open).
struct FlipCurves
{
    float eased = 0.0f;    // ease-in-out of t
    float tilt = 1.0f;     // the card's resting tilt, flattened before it turns
    float angle = 0.0f;    // turn about the vertical axis, 0 .. pi
    float colourMix = 0.0f;// how far the edge colours have moved to the card's own
};
FlipCurves flipCurves (float t, bool closing) noexcept;

// Where the flying card is: its centre and size on the way from its slot to
// the page rectangle, and the horizontal squeeze of the turn.
struct FlipGeometry
{
    float cx = 0.0f, cy = 0.0f, width = 0.0f, height = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;   // of the card face drawn at slot size
    float squeeze = 1.0f;                 // |cos angle|, never below 0.02
    float halfWidth = 0.0f;               // visible half width
    bool backFace = false;
    float top() const noexcept { return cy - height / 2.0f; }
    float bottom() const noexcept { return cy + height / 2.0f; }
};
FlipGeometry flipGeometry (const FlipCurves& curves, juce::Rectangle<float> from, juce::Rectangle<float> to, bool opening) noexcept;

// The dark veil over the home screen at eased progress e.
float flipVeilOpacity (float eased) noexcept;
// The weight of the card's side band (the MOOD card's fades out at the end).
float flipBandWeight (float eased, float angle, int engine) noexcept;
}
