#pragma once

#include "ui/editor/FrameState.h"

namespace lm
{
// The moving state of the five cards' artwork: seeded by the editor at
// construction (from its FrameRandom), advanced later by the home screen's
// animation. Plain data owned by the editor.
struct CardArtState
{
    // Filled in with the artwork: the DELAY cycle, the TEXTURE streaks
    // (drops), the DIFFUSION motes and the smoothed MOOD readings.
    std::array<float, 8> moodArtSmooth { 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.7f, 0.0f };
};

// Seeds the artwork's random state.
void seedCardArt (CardArtState& art, FrameRandom& random);

// What the large MOOD artwork reads live (output peaks, MOOD parameters, the
// mouse); the editor implements it. The card form reads nothing of it.
class MoodArtSource
{
public:
    virtual ~MoodArtSource() = default;
    virtual float outputPeak() const = 0;                          // the larger of the two channels
    virtual float rawParameter (const char* id) const = 0;         // unnormalised value, 0 when unknown
    virtual juce::Point<float> mouseInEditor() const = 0;
};

// Everything a card painting reads.
struct CardScene
{
    const FrameState& frame;
    const EngineSwitches& switches;
    CardArtState& art;
    const MoodArtSource* mood = nullptr;
};

// The five engines' artwork, drawn into `area` (the card's front face, already
// clipped by the caller) in colour `colour`.
void drawDelayTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);
void drawDiffusionTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);
void drawTextureTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);
void drawHarmonicTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);
void drawMoodTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);

// The artwork of `engine` (0..4; anything else draws nothing).
void drawEngineArt (juce::Graphics& g, const CardScene& scene, int engine, juce::Rectangle<int> area, juce::Colour colour);
}
