/*
 * Seeds and steps the motion of the card artwork, adds up the memory of the cached face images and
 * picks the painter for an engine. Seeding has to come before the first step, because default drop
 * speeds and mote velocities are zero and nothing but the DELAY cycle would move.
 */
#include "ui/editor/home/CardArt.h"

namespace lm
{
void seedCardArt (CardArtState& art, FrameRandom& random)
{
    art.delayArtCycle = 0.0f;
    for (int k = 0; k < CardArtState::numDrops; ++k)
    {
        art.textureArtDrops[(size_t) k] = (float) random.nextInt (200);
        art.textureArtDropSpeed[(size_t) k] = (float) random.nextInt (30) * 0.1f + 1.5f;
    }
    for (auto& mote : art.diffusionArtMotes)
    {
        mote.x = (float) random.nextInt (200);
        mote.y = (float) random.nextInt (200);
        mote.size = (float) (random.nextInt (40) + 20);
        mote.velocityX = (float) (random.nextInt (100) - 50) * 0.014f;
        mote.velocityY = (float) (random.nextInt (100) - 50) * 0.014f;
        mote.phase = (float) random.nextInt (628) * 0.01f;
        mote.pulseRate = (float) random.nextInt (20) * 0.002f + 0.03f;
    }
}

void advanceCardArt (CardArtState& art, FrameRandom& random)
{
    art.delayArtCycle += 0.005f;
    if (art.delayArtCycle > 1.0f)
        art.delayArtCycle -= 1.0f;

    for (int k = 0; k < CardArtState::numDrops; ++k)
    {
        auto& drop = art.textureArtDrops[(size_t) k];
        // At speed 2.0 a drop moves 2.4 units a tick and covers -10 to 210 in 92 ticks.
        drop += 1.2f * art.textureArtDropSpeed[(size_t) k];
        if (drop > 210.0f)
        {
            drop = -10.0f;
            art.textureArtDropSpeed[(size_t) k] = (float) random.nextInt (40) * 0.1f + 2.0f;
        }
    }

    // A mote leaving its box on one side comes back on the other.
    auto wrap = [] (float& v)
    {
        // The comparisons are strict, so a mote placed exactly on the far edge is not wrapped
        // back, and its unchanged velocity carries it inward.
        if (v < -30.0f)
            v = 230.0f;
        else if (v > 230.0f)
            v = -30.0f;
    };
    for (auto& mote : art.diffusionArtMotes)
    {
        mote.x += 1.5f * mote.velocityX;
        mote.y += 1.5f * mote.velocityY;
        wrap (mote.x);
        wrap (mote.y);
    }
}

size_t CardArtState::faceImageBytes() const noexcept
{
    size_t total = 0;
    auto add = [&total] (const juce::Image& image)
    {
        // Counts four bytes a pixel: a 300 x 400 image adds 480000.
        if (image.isValid())
            total += (size_t) image.getWidth() * (size_t) image.getHeight() * 4;
    };
    for (const auto& entry : faceImages)
        add (entry.image);
    return total;
}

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
