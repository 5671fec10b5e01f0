#pragma once

#include "dsp/texture/TextureMath.h"
#include "dsp/texture/TextureStereo.h"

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

#if LM_TEXTURE_SSE2
    // Four taps placed at once, lane by lane the same bits as place().
    struct Taps4
    {
        alignas (16) int first[4];
        alignas (16) int second[4];
        __m128 frac;
    };

    // False when a lane lands outside the ring after one fold (only at
    // degenerate rates); the caller then places those taps one by one.
    static bool place4 (int writeIndex, __m128 delay, int length, Taps4& t) noexcept
    {
        return place4 (_mm_set1_ps ((float) writeIndex), delay, length, t);
    }

    // The same with a write index of its own in each lane (four consecutive
    // samples), given as floats.
    static bool place4 (__m128 writeIndex, __m128 delay, int length, Taps4& t) noexcept
    {
        const __m128 fn = _mm_set1_ps ((float) length);
        __m128 pos = _mm_sub_ps (writeIndex, delay);
        pos = _mm_add_ps (pos, _mm_and_ps (_mm_cmplt_ps (pos, _mm_setzero_ps()), fn));
        pos = _mm_sub_ps (pos, _mm_and_ps (_mm_cmpge_ps (pos, fn), fn));
        const __m128 inside = _mm_and_ps (_mm_cmpge_ps (pos, _mm_setzero_ps()), _mm_cmplt_ps (pos, fn));
        if (_mm_movemask_ps (inside) != 0xF)
            return false;

        const __m128i i = _mm_cvttps_epi32 (pos);
        const __m128i next = _mm_add_epi32 (i, _mm_set1_epi32 (1));
        _mm_store_si128 ((__m128i*) t.first, i);
        _mm_store_si128 ((__m128i*) t.second, _mm_and_si128 (_mm_cmplt_epi32 (next, _mm_set1_epi32 (length)), next));
        t.frac = _mm_sub_ps (pos, _mm_cvtepi32_ps (i));
        return true;
    }

    __m128 read4 (const Taps4& t) const noexcept
    {
        const float* d = data.data();
        const __m128 a = _mm_setr_ps (d[t.first[0]], d[t.first[1]], d[t.first[2]], d[t.first[3]]);
        const __m128 b = _mm_setr_ps (d[t.second[0]], d[t.second[1]], d[t.second[2]], d[t.second[3]]);
        return _mm_add_ps (_mm_mul_ps (_mm_sub_ps (_mm_set1_ps (1.0f), t.frac), a), _mm_mul_ps (t.frac, b));
    }
#endif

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
// Two rings of the same length as one, left and right of a slot side by side:
// a stereo tap reads and interpolates both channels at once, lane by lane
// the same arithmetic as TextureRing::read on each.
class TextureStereoRing
{
public:
    void resize (int length)
    {
        frames = length > 0 ? length : 1;
        data.assign ((size_t) frames * 2, 0.0f);
    }

    void clear() noexcept { std::fill (data.begin(), data.end(), 0.0f); }
    int length() const noexcept { return frames; }

    void write (int index, TexPair v) noexcept
    {
        float* slot = data.data() + 2 * index;
#if LM_TEXTURE_SSE2
        _mm_storel_pi ((__m64*) slot, v.v);
#else
        slot[0] = v.left();
        slot[1] = v.right();
#endif
    }

    TexPair read (const TextureRing::Tap& t) const noexcept
    {
        const float* a = data.data() + 2 * t.first;
        const float* b = data.data() + 2 * t.second;
#if LM_TEXTURE_SSE2
        const __m128 va = _mm_castpd_ps (_mm_load_sd ((const double*) a));
        const __m128 vb = _mm_castpd_ps (_mm_load_sd ((const double*) b));
        return TexPair::all (1.0f - t.frac) * TexPair { va } + TexPair::all (t.frac) * TexPair { vb };
#else
        return TexPair::all (1.0f - t.frac) * TexPair::of (a[0], a[1]) + TexPair::all (t.frac) * TexPair::of (b[0], b[1]);
#endif
    }

private:
    int frames = 1;
    std::vector<float> data = std::vector<float> (2, 0.0f);
};
}
