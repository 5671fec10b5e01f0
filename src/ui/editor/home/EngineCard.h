#pragma once

#include "ui/editor/home/CardArt.h"

namespace lm
{
// An engine's display colour by state: its identity colour `base` while it
// runs, a muted grey when bypassed or soloed out, fading toward a darker grey
// while the whole plug-in is bypassed.
juce::Colour engineCardStateColour (const CardScene& scene, int engine, juce::Colour base);

// The identity colour of an engine (0..4), 0xff9fd0ff for anything else.
juce::Colour engineIdentityColour (int engine);

// One engine card as a tilted glowing slab: faces, shading, rim light,
// artwork, scan lines and face text. `slot` picks the hover amount and the
// card number; `ghost` draws it at a quarter of its alpha. Reads
// scene.frame.cardTilt / cardBackFace (the flip changes them around its card).
void drawEngineSquare (juce::Graphics& g, const CardScene& scene, int engine, juce::Rectangle<int> card, int slot, bool ghost);
}
