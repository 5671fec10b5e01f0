#pragma once

#include "dsp/common/Frame.h"

#include <algorithm>
#include <vector>

namespace lm
{
// The engine's input history: a stereo ring that every running sample
// writes one frame into. Grains and CHOP captures read it back.
class MoodHistory
{
public:
    // Message thread: sizes and clears the ring.
    void allocate (int frames)
    {
        frames = std::max (frames, 2);
        ring.assign ((size_t) frames, Frame {});
        length = frames;
        writeIndex = 0;
        quiet = frames;
    }

    void clear() noexcept
    {
        std::fill (ring.begin(), ring.end(), Frame {});
        writeIndex = 0;
        quiet = length;
    }

    void write (Frame x) noexcept
    {
        ring[(size_t) writeIndex] = x;
        if (++writeIndex >= length)
            writeIndex = 0;
        quiet = x.l == 0.0f && x.r == 0.0f ? std::min (quiet + 1, length) : 0;
    }

    // How many of the newest frames are all zero (of either sign), up to the
    // whole ring.
    int quietFrames() const noexcept { return quiet; }

    int size() const noexcept { return length; }
    // One past the newest frame.
    int head() const noexcept { return writeIndex; }

    const Frame& at (int i) const noexcept { return ring[(size_t) i]; }
    float l (int i) const noexcept { return ring[(size_t) i].l; }
    float r (int i) const noexcept { return ring[(size_t) i].r; }

    // Index i wrapped into the ring (any integer, negative included).
    int wrap (int i) const noexcept
    {
        i %= length;
        return i < 0 ? i + length : i;
    }

private:
    std::vector<Frame> ring;   // interleaved, so a read touches one place
    int length = 0;
    int writeIndex = 0;
    int quiet = 0;
};
}
