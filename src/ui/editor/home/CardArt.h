#pragma once

#include "ui/editor/FrameState.h"

namespace lm
{
// One drifting mote of the DIFFUSION card: a position inside a 260-unit box
// (-30 .. 230, drawn scaled from a 200-unit face), its size, velocity and pulse.
struct ArtMote
{
    float x = 0.0f, y = 0.0f;
    float size = 20.0f;
    float velocityX = 0.0f, velocityY = 0.0f;
    float phase = 0.0f;        // radians
    float pulseRate = 0.03f;
};

// The moving state of the five cards' artwork: seeded by the editor at
// construction (from its FrameRandom), advanced by the home screen's
// animation. Plain data owned by the editor.
struct CardArtState
{
    static constexpr int numDrops = 12;
    static constexpr int numMotes = 18;

    float delayArtCycle = 0.0f;                          // 0..1, the DELAY echo sweep
    std::array<float, numDrops> textureArtDrops {};      // TEXTURE streak heads, -10 .. 210 of a 200-unit face
    std::array<float, numDrops> textureArtDropSpeed {};
    std::array<ArtMote, numMotes> diffusionArtMotes {};

    // The large MOOD picture's smoothed readings: output peak, clock, tail
    // time, tail amount, mix, length, brightness, energy. Eased on every paint.
    std::array<float, 8> moodArtSmooth { 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.7f, 0.0f };

    // How far the large MOOD picture has faded in (0 dark .. 1 full). Eased on
    // every paint toward 1 while MOOD runs and toward 0 while it is bypassed;
    // navigation sets it to 0 when the MOOD page opens from its card (so the
    // backdrop rises from dark) and to 1 when the page is reached by a slide.
    float moodArtFade = 0.0f;

    // The large MOOD picture's unchanging ground, kept as an image for the
    // size and pixel scale it was drawn at.
    struct MoodBackdrop
    {
        juce::Image image;
        juce::Point<int> size;
        float scale = 0.0f;
    } moodBackdrop;

    // The still layers of each card's front face (its body gradients, bevel
    // and rim lines), drawn once into an image in the face's own coordinates
    // and then mapped onto the face wherever the card turns. One entry per
    // engine for the resting cards (the flip's card is drawn live). Rebuilt
    // when the colour, the fade, the size or the pixel density the card is
    // drawn at changes; the moving lights are drawn live on top.
    struct FaceImage
    {
        juce::Image image;
        juce::Colour colour;
        float alpha = -1.0f, halfSize = 0.0f, density = 0.0f;
        int facePixels = 0, padding = 0;
    };
    std::array<FaceImage, kNumFrameEngines> faceImages {};
    int faceImageBuilds = 0;
    bool cacheFaces = true;   // false paints every layer live (for comparisons)

    // Bytes held by the images above (for the editor's image budget).
    size_t faceImageBytes() const noexcept;
};

// Seeds the artwork's random state: the DELAY cycle at 0, each TEXTURE drop at
// 0..199 with a speed of 1.5..4.4, each mote at 0..199 with size 20..59,
// velocity -0.7..0.686 per axis, phase 0..6.27 and pulse rate 0.03..0.068.
void seedCardArt (CardArtState& art, FrameRandom& random);

// One tick of the artwork's motion: the DELAY cycle by 0.005 (wrapping past 1),
// each drop by 1.2 x its speed (past 210 it restarts at -10 with a new speed of
// 2.0..5.9), each mote by 1.5 x its velocity (leaving -30..230 it reappears on
// the other side).
void advanceCardArt (CardArtState& art, FrameRandom& random);

// What the large MOOD artwork reads live (output peaks, MOOD parameters, the
// mouse); the editor implements it. The card form reads nothing of it.
class MoodArtSource
{
public:
    virtual ~MoodArtSource() = default;
    virtual float outputPeak() const = 0;                          // the larger of the two channels
    virtual float rawParameter (const char* id) const = 0;         // unnormalised value, 0 when unknown
    virtual juce::Point<float> mouseInEditor() const = 0;          // the mouse in editor base units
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
// clipped by the caller; the pictures may draw past `area`) in colour `colour`.
void drawDelayTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);
void drawDiffusionTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);
void drawTextureTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);
void drawHarmonicTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);

// MOOD's rolling waves on a card (width up to 399); from a width of 400 up the
// full mood display that backs the MOOD page during the flip. The large form
// eases scene.art.moodArtSmooth and scene.art.moodArtFade on every call and
// reads scene.mood (peaks, parameters, mouse) when it is set.
void drawMoodTexture (juce::Graphics& g, const CardScene& scene, juce::Rectangle<int> area, juce::Colour colour);

// The artwork of `engine` (0..4; anything else draws nothing).
void drawEngineArt (juce::Graphics& g, const CardScene& scene, int engine, juce::Rectangle<int> area, juce::Colour colour);
}
