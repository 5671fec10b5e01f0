#pragma once

#include "ui/editor/FrameState.h"

namespace lm
{
// The home screen's night sky: a cached backdrop (gradient, glow blobs, dust,
// centre glow), 120 drifting, twinkling stars, up to four shooting stars,
// three nebula lights, a horizon haze, a rolling ridge and three satellites.
class Starfield
{
public:
    struct Star { float x, y, size, brightness, twinkle, driftX, driftY; };
    struct ShootingStar { float x = 0, y = 0, vx = 0, vy = 0, age = 0, lifetime = 0, size = 0, brightness = 0; bool active = false; };
    struct GlowBlob { float x, y, radius; int colourIndex; };

    // Scatters the stars and blobs; all shooting stars start inactive.
    void seed (FrameRandom& random);

    // One focused tick: the stars drift (on every second tick of the one
    // process-wide counter), shooting stars spawn and move.
    void step (FrameRandom& random);

    // Puts the shared drift counter back at its start, so an editor opened
    // under a fixed seed drifts its stars alike whatever ran before it.
    static void restartDriftCount() noexcept;

    // Paints the whole sky in base units at the animation phase.
    // `onWholePixels` false where the sky is shifted by part of a pixel (the
    // flip's drift), so its backdrop is resampled in one piece.
    void draw (juce::Graphics& g, double phase, bool onWholePixels = true);

    std::array<Star, 120> stars {};
    std::array<ShootingStar, 4> shootingStars {};
    std::array<GlowBlob, 6> glowBlobs {};
    int shootingStarCountdown = 0;

    // Adds to `area` the boxes of everything draw() paints that moves or
    // changes from one phase to the next (stars, shooting stars, nebula lights,
    // the horizon haze, the ridge's edge, the satellites); the rest of the sky
    // is the same at every phase.
    void addMovingArea (juce::RectangleList<int>& area, double phase) const;

    // The static layers at `pixelScale` pixels per unit, built on first use
    // and again only when the density changes. Two densities are kept (the
    // screen's and the small one of the blurred home picture), so rendering
    // that picture does not cost the screen its backdrop.
    const juce::Image& backdrop (float pixelScale = 1.0f);

    int backdropBuilds() const noexcept { return backdropBuildCount; }

private:
    struct Backdrop
    {
        juce::Image image;
        float scale = 0.0f;
        juce::uint32 lastUse = 0;
    };
    std::array<Backdrop, 2> backdrops {};
    juce::uint32 backdropUses = 0;
    int backdropBuildCount = 0;
};
}
