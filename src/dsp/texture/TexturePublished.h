#pragma once

#include <array>
#include <atomic>

namespace lm
{
// What the TEXTURE engine publishes for the Texture page: a ring of its most
// recent output samples, left and right, and the ring's next write index. The
// engine writes on the audio thread (preparation clears the ring); the page
// reads with plain relaxed loads and tolerates a ring being written meanwhile.
struct TexturePublished
{
    static constexpr int scopeSize = 2048;

    std::array<std::array<std::atomic<float>, scopeSize>, 2> textureScope {};
    std::atomic<int> textureScopePos { 0 };
};
}
