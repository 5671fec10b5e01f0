/*
 * Holds the captured bar and fills it from the history a few frames at a time. capture() fixes
 * where the bar lies in the history ring and copies the first frames; copySome() then moves the
 * copied mark on, and reads below that mark come from the buffer instead of the history.
 */
#include "dsp/mood/ChopLoopBuffer.h"

#include <algorithm>

namespace lm
{
void ChopLoopBuffer::allocate (int newFrames)
{
    // An interpolated read takes two neighbouring frames, hence the minimum of 2.
    newFrames = std::max (newFrames, 2);
    if (newFrames != frames || left == nullptr)
    {
        left = std::make_unique<std::atomic<float>[]> ((size_t) newFrames);
        right = std::make_unique<std::atomic<float>[]> ((size_t) newFrames);
        frames = newFrames;
    }
    clear();
}

void ChopLoopBuffer::clear() noexcept
{
    for (int i = 0; i < frames; ++i)
    {
        left[(size_t) i].store (0.0f, std::memory_order_relaxed);
        right[(size_t) i].store (0.0f, std::memory_order_relaxed);
    }
    length = base = copied = 0;
}

void ChopLoopBuffer::capture (const MoodHistory& history, int newLength) noexcept
{
    length = std::clamp (newLength, 0, std::min (frames, history.size()));
    base = history.wrap (history.head() - length);
    copied = 0;
    // The next history write lands on the capture's first frame when the
    // capture spans the whole history; it must be copied before that.
    copySome (history, kCopyFramesPerSample);
}

void ChopLoopBuffer::abandon() noexcept
{
    length = base = copied = 0;
}

void ChopLoopBuffer::copySome (const MoodHistory& history, int count) noexcept
{
    // The last portion may be short: with length 100 and 96 copied, 4 frames remain.
    const int end = std::min (length, copied + count);
    int j = history.wrap (base + copied);
    const int size = history.size();
    for (int i = copied; i < end; ++i)
    {
        left[(size_t) i].store (history.l (j), std::memory_order_relaxed);
        right[(size_t) i].store (history.r (j), std::memory_order_relaxed);
        if (++j >= size)
            j = 0;
    }
    // Moved only after the frames are stored, because frameAt() trusts the buffer below this mark.
    copied = end;
}
}
