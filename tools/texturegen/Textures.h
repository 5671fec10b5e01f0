#pragma once

#include "LoopDsp.h"

namespace tg
{
// Each recipe fills `out` (already sized to the loop) with one seamless loop.
void renderSolarWind (const Loop&, Stereo& out);
void renderDeadSignal (const Loop&, Stereo& out);
void renderCavern (const Loop&, Stereo& out);
void renderBrokenSignal (const Loop&, Stereo& out);
void renderFallout (const Loop&, Stereo& out);
void renderRain (const Loop&, Stereo& out);
void renderThunder (const Loop&, Stereo& out);
void renderArtifact (const Loop&, Stereo& out);

// Shared by the rain and thunder recipes: a soft stereo rain bed.
void addRainBed (const Loop&, Stereo& out, double level, std::uint64_t seed);

struct TextureRecipe
{
    const char* fileName;
    double seconds;
    void (*render) (const Loop&, Stereo&);
};

// The eight samples in sample-index order, with their loop lengths: short, since
// every plug-in instance holds all eight decoded.
inline constexpr TextureRecipe kTextureRecipes[] = {
    { "Solar_Wind.wav", 8.0, renderSolarWind },
    { "Dead_Signal.wav", 8.0, renderDeadSignal },
    { "Cavern.wav", 8.0, renderCavern },
    { "Broken_Signal.wav", 8.0, renderBrokenSignal },
    { "Fallout.wav", 8.0, renderFallout },
    { "Rain.wav", 8.0, renderRain },
    { "Thunder.wav", 10.0, renderThunder },
    { "Artifact.wav", 8.0, renderArtifact },
};
}
