#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace lm
{
// A delay line of floats with linear-interpolated reads `delay` samples
// behind the write index. Sized and cleared by preparation only. A read
// position is brought into [0, length) by adding or subtracting the length;
// a delay longer than the ring (the flanger's above about 431 kHz) wraps
// around it. The second slot of the interpolation wraps from the last slot
// to the first.
class TextureRing
{
public:
    void resize (int length)
    {
        data.assign ((size_t) (length > 0 ? length : 1), 0.0f);
    }

    void clear() noexcept { std::fill (data.begin(), data.end(), 0.0f); }
    int length() const noexcept { return (int) data.size(); }
    void write (int index, float v) noexcept { data[(size_t) index] = v; }
    float at (int index) const noexcept { return data[(size_t) index]; }

    // Where a read `delay` samples behind the write index lands: the two
    // slots to interpolate between and the weight of the second. Rings of
    // the same length share a tap, so a stereo pair places it once.
    struct Tap
    {
        int first = 0, second = 0;
        float frac = 0.0f;
    };

    // Single precision: position and fraction in float.
    static Tap place (int writeIndex, float delay, int length) noexcept
    {
        const float fn = (float) length;
        float pos = (float) writeIndex - delay;
        if (pos < 0.0f)
            pos += fn;
        if (pos >= fn)
            pos -= fn;
        if (! (pos >= 0.0f && pos < fn))
            return slotsClamped ((float) wrapFar ((double) pos, (double) fn), length);

        // pos is in [0, length): its whole part is a valid slot.
        const int i = (int) pos;
        return { i, i + 1 < length ? i + 1 : 0, pos - (float) i };
    }

    // Double-precision position and fraction; the interpolation stays single.
    static Tap placePrecise (int writeIndex, double delay, int length) noexcept
    {
        const double dn = (double) length;
        double pos = (double) writeIndex - delay;
        if (pos < 0.0)
            pos += dn;
        if (pos >= dn)
            pos -= dn;
        if (! (pos >= 0.0 && pos < dn))
            pos = wrapFar (pos, dn);

        const int i = (int) pos;
        return { i, i + 1 < length ? i + 1 : 0, (float) (pos - (double) i) };
    }

    float read (const Tap& t) const noexcept
    {
        return (1.0f - t.frac) * data[(size_t) t.first] + t.frac * data[(size_t) t.second];
    }

private:
    // A position more than one ring length away (only at degenerate rates):
    // folded back in one step; a non-finite one reads the first slot.
    static double wrapFar (double pos, double n) noexcept
    {
        if (! std::isfinite (pos))
            return 0.0;
        double p = std::fmod (pos, n);
        if (p < 0.0)
            p += n;
        return p < n ? p : 0.0;
    }

    // A folded position may round up to the length in single precision: the
    // slot is then kept inside the ring and the second one wraps to the first.
    static Tap slotsClamped (float pos, int length) noexcept
    {
        const int i = (int) pos;
        const int first = i < 0 ? 0 : (i >= length ? length - 1 : i);
        return { first, first + 1 < length ? first + 1 : 0, pos - (float) i };
    }

    std::vector<float> data = std::vector<float> (1, 0.0f);
};
}
