#pragma once

#include "ui/editor/home/CardArt.h"

namespace lm
{
// An engine's display colour by state: its identity colour `base` while it
// runs, a muted grey when bypassed or soloed out, fading toward a darker grey
// while the whole plug-in is bypassed (scene.frame.powerOnAmount below 1).
juce::Colour engineCardStateColour (const CardScene& scene, int engine, juce::Colour base);

// The same rule on plain values: `muted` when the engine's own bypass is on or
// another engine is soloed; `powerOnAmount` 1 when the plug-in runs.
juce::Colour engineCardStateColour (juce::Colour base, bool muted, float powerOnAmount);

// The identity colour of an engine (0..4), 0xff9fd0ff for anything else.
juce::Colour engineIdentityColour (int engine);

// The card seen as a slab turned toward the viewer: its eight projected
// corners (0..3 front: top-left, top-right, bottom-right, bottom-left; 4..7
// the back in the same order) and its angles. `hover` is the slot's hover
// amount (0..1), `phase` the animation clock, `tilt` the card tilt (1 on the
// home screen, 0 flat).
struct CardSlab
{
    std::array<juce::Point<float>, 8> v {};
    float yawDegrees = 0.0f, pitchDegrees = 0.0f;
    float halfSize = 0.0f, halfDepth = 0.0f;
};

CardSlab projectCardSlab (juce::Rectangle<int> card, float hover, double phase, float tilt);

// The four front corners of the card (top-left, top-right, bottom-right,
// bottom-left): the shape the painter draws and the hit test picks.
std::array<juce::Point<float>, 4> projectCardQuad (juce::Rectangle<int> card, float hover, double phase, float tilt);

// Every pixel drawEngineSquare may touch for this card and pose (the slab
// with its shadow strips, rim light and corner pieces), in whole units.
juce::Rectangle<int> cardInkBounds (juce::Rectangle<int> card, float hover, double phase, float tilt);

// True when `point` lies inside the card's projected front (the hit test of a slot).
bool cardQuadContains (juce::Rectangle<int> card, float hover, double phase, float tilt, juce::Point<float> point);

// A closed quadrilateral a -> b -> c -> d with each corner rounded by a
// quadratic curve of size min(radius, 0.4 x either edge); edges shorter than
// 0.01 count as 0.01, so a degenerate quad still gives a path.
juce::Path roundedQuadPath (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, juce::Point<float> d, float radius);

// One engine card as a tilted glowing slab: faces, shading, rim light,
// artwork, scan lines and face text. `slot` picks the hover amount and the
// card number; `ghost` draws it at a quarter of its alpha. Reads
// scene.frame.cardTilt / cardBackFace (the flip changes them around its card).
// Every clip and transform it sets is undone before it returns; the current
// colour and font are left changed.
void drawEngineSquare (juce::Graphics& g, const CardScene& scene, int engine, juce::Rectangle<int> card, int slot, bool ghost);

// A flat card's side faces and still front layers are laid from their last
// result where only a thin clip of rectangles shows them and nothing they
// read (nor the pixels under them) changed: how often that happened, and a
// switch to always draw them (a reference for tests).
int flatCardStillReplays() noexcept;
void setFlatCardStillReplay (bool enabled) noexcept;

// The face text of a card (glow, number, title, subtitle, glitch and sweep,
// or the "OPENING" back face), drawn in the face's own coordinates spanned by
// the projected corners v0 (top-left), v1 (top-right) and v3 (bottom-left).
// `colour` is the state colour, `alpha` the card's alpha factor.
void drawCardFaceText (juce::Graphics& g, const CardScene& scene, int engine, int slot,
                       juce::Point<float> v0, juce::Point<float> v1, juce::Point<float> v3,
                       juce::Colour colour, float alpha);

// The title and subtitle of a card as shown at this phase: the engine's own
// texts, or scrambled copies (same number of characters) while it glitches.
struct CardFaceTexts
{
    juce::String title, subtitle;
    bool glitching = false;
};
CardFaceTexts cardFaceTexts (int engine, double phase);
}
