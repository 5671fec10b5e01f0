#pragma once

#include "dsp/common/Frame.h"
#include "dsp/texture/TextureControls.h"
#include "dsp/texture/TextureRing.h"

#include <array>

namespace lm
{
// Stepped pitch drop of 0 to 7 semitones: four read heads travel a 70 ms
// window at the head increment and crossfade with raised-cosine gains; a
// gate, a three-point median and a slew limiter clean the result.
class TexturePitch
{
public:
    // Sizes and clears the rings for a rate (the only allocation).
    void prepare (double sampleRate);
    void clear() noexcept;

    Frame process (Frame x, const TextureControls& c) noexcept;

    int ringLength() const noexcept { return left.length(); }
    int window() const noexcept { return windowLength; }
    float envelope() const noexcept { return env; }

private:
    void resetHeads() noexcept;

    TextureRing left, right;
    int writeIndex = 0;
    int windowLength = 1;
    std::array<double, 4> heads {};
    float env = 0.0f;
    std::array<float, 2> historyL {}, historyR {};   // older, newer
    float lastL = 0.0f, lastR = 0.0f;
};
}
