#pragma once

#include "dsp/common/Frame.h"
#include "dsp/mood/MoodHistory.h"

#include <atomic>
#include <memory>

namespace lm
{
// The captured bar (`moodLoopBuffer`). A capture takes the newest frames of
// the input history at a bar line. Copying a whole bar inside one sample
// would make that block far heavier than the rest, so the copy runs a few
// frames per sample instead: frames not yet copied are read from the
// history, where they stay untouched until the copy has passed them (the
// copy moves faster than the history overwrites them). Reads therefore see
// exactly the bar as it stood at the bar line.
//
// The elements are relaxed atomics, so the editor may draw the buffer while
// the audio thread writes it.
class ChopLoopBuffer
{
public:
    // Frames copied per running sample while a capture is being filled in.
    static constexpr int kCopyFramesPerSample = 16;

    // Message thread: room for `frames` frames, zeroed.
    void allocate (int frames);
    void clear() noexcept;

    int capacity() const noexcept { return frames; }

    // Editor side: one stored element (0 past the capacity).
    float get (int channel, int index) const noexcept
    {
        if (index < 0 || index >= frames)
            return 0.0f;
        return (channel == 0 ? left : right)[(size_t) index].load (std::memory_order_relaxed);
    }

    // Audio side. Takes the newest `length` frames of `history` (the frame
    // just written is the last one) and starts copying them in.
    void capture (const MoodHistory& history, int length) noexcept;
    // Drops a capture still being copied.
    void abandon() noexcept;
    // Copies the next frames of a pending capture. Call before each history write.
    void advanceCopy (const MoodHistory& history) noexcept
    {
        if (copied < length)
            copySome (history, kCopyFramesPerSample);
    }
    bool copying() const noexcept { return copied < length; }

    int captureLength() const noexcept { return length; }

    // Interpolated read of the capture at position p (clamped to 0..length − 2).
    Frame read (const MoodHistory& history, double p) const noexcept
    {
        const double top = (double) (length - 2);
        if (! (p > 0.0))
            p = 0.0;
        if (p > top)
            p = top;
        const int i = (int) p;
        const float f = (float) (p - (double) i);
        const Frame a = frameAt (history, i), b = frameAt (history, i + 1);
        return { (1.0f - f) * a.l + f * b.l, (1.0f - f) * a.r + f * b.r };
    }

private:
    Frame frameAt (const MoodHistory& history, int i) const noexcept
    {
        if (i < 0)
            i = 0;
        if (i < copied)
            return { left[(size_t) i].load (std::memory_order_relaxed), right[(size_t) i].load (std::memory_order_relaxed) };
        int j = base + i;   // base and i are both inside the ring
        if (j >= history.size())
            j -= history.size();
        return history.at (j);
    }

    void copySome (const MoodHistory& history, int count) noexcept;

    std::unique_ptr<std::atomic<float>[]> left, right;
    int frames = 0;

    int length = 0;   // frames in the capture
    int base = 0;     // history index of the capture's first frame
    int copied = 0;   // frames already in the buffer
};
}
