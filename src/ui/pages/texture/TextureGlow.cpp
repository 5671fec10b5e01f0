#include "ui/pages/texture/TextureGlow.h"
#include "ui/draw/InkTiles.h"
#include "ui/draw/TouchedImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 // What the AVX-512 paths are built for (picked at run time, as the AVX2 ones are).
 #define LM_WIDEST_TARGET "avx512f,avx512bw,avx512dq,avx512vl"
#endif

namespace lm::tex
{
namespace
{
    std::atomic<int> glowInstructionLimit { 2 };

    int processorGlowLevel() noexcept
    {
#if defined(__GNUC__) && defined(__x86_64__)
        static const int level = __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw")
                                         && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl")
                                     ? 2
                                     : (__builtin_cpu_supports ("avx2") ? 1 : 0);
        return level;
#else
        return 0;
#endif
    }

    inline int instructionLevel() noexcept
    {
        return juce::jmin (processorGlowLevel(), glowInstructionLimit.load (std::memory_order_relaxed));
    }
}

int glowInstructionLevel() noexcept
{
    return instructionLevel();
}

void limitGlowInstructions (int level) noexcept
{
    glowInstructionLimit.store (juce::jlimit (0, 2, level), std::memory_order_relaxed);
}

namespace
{
    constexpr std::array<float, 3> kRingDistance { 6.0f, 3.0f, 1.0f };
    constexpr std::array<float, 3> kRingOpacity { 0.028f, 0.06f, 0.10f };
    constexpr int kOffsets[8][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
}

std::array<int, 3> glowRingPixels (float pixelsPerUnit) noexcept
{
    std::array<int, 3> d {};
    for (size_t r = 0; r < 3; ++r)
        d[r] = juce::jmax (1, juce::roundToInt (kRingDistance[r] * pixelsPerUnit));
    return d;
}

void drawAtUnitScale (juce::Graphics& g, const juce::Image& content, float pixelsPerUnit, float opacity, float dx, float dy)
{
    g.setOpacity (opacity);
    if (pixelsPerUnit == 1.0f && dx == std::floor (dx) && dy == std::floor (dy))
        g.drawImageAt (content, (int) dx, (int) dy);
    else
        g.drawImageTransformed (content, juce::AffineTransform::scale (1.0f / pixelsPerUnit).translated (dx, dy));
    g.setOpacity (1.0f);
}

void drawGlowReference (juce::Graphics& g, const juce::Image& content, float pixelsPerUnit)
{
    for (size_t ring = 0; ring < 3; ++ring)
        for (const auto& o : kOffsets)
            drawAtUnitScale (g, content, pixelsPerUnit, kRingOpacity[ring], (float) o[0] * kRingDistance[ring],
                             (float) o[1] * kRingDistance[ring]);
    drawAtUnitScale (g, content, pixelsPerUnit, 1.0f);
}

juce::Image literalGlowComposite (const juce::Image& under, const juce::Image& content, float pixelsPerUnit)
{
    const int w = content.getWidth(), h = content.getHeight();
    const auto ring = glowRingPixels (pixelsPerUnit);
    std::vector<float> dst ((size_t) w * (size_t) h * 4), src (dst.size());
    const juce::Image::BitmapData u (under, juce::Image::BitmapData::readOnly), c (content, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
            {
                dst[((size_t) y * (size_t) w + (size_t) x) * 4 + (size_t) k] = u.getPixelPointer (x, y)[k] / 255.0f;
                src[((size_t) y * (size_t) w + (size_t) x) * 4 + (size_t) k] = c.getPixelPointer (x, y)[k] / 255.0f;
            }
    constexpr int ia = juce::PixelARGB::indexA;
    auto over = [&] (int dx, int dy, float opacity)
    {
        for (int y = juce::jmax (0, dy); y < juce::jmin (h, h + dy); ++y)
            for (int x = juce::jmax (0, dx); x < juce::jmin (w, w + dx); ++x)
            {
                const float* s = &src[((size_t) (y - dy) * (size_t) w + (size_t) (x - dx)) * 4];
                float* d = &dst[((size_t) y * (size_t) w + (size_t) x) * 4];
                const float keep = 1.0f - opacity * s[ia];
                for (int k = 0; k < 4; ++k)
                    d[k] = opacity * s[k] + d[k] * keep;
            }
    };
    for (size_t r = 0; r < 3; ++r)
        for (const auto& o : kOffsets)
            over (o[0] * ring[r], o[1] * ring[r], kRingOpacity[r]);
    over (0, 0, 1.0f);

    juce::Image result (juce::Image::ARGB, w, h, false);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 4; ++k)
                out.getPixelPointer (x, y)[k] = (juce::uint8) juce::jlimit (0, 255, (int) (dst[((size_t) y * (size_t) w + (size_t) x) * 4 + (size_t) k] * 255.0f + 0.5f));
    return result;
}

namespace
{
    // `s` over `d`, both premultiplied ARGB, rounding as the renderer does.
    inline juce::uint32 over (juce::uint32 s, juce::uint32 d) noexcept
    {
        const juce::uint32 a = s >> 24;
        if (a == 255u)
            return s;
        if (a == 0u)
            return s + d;   // what the blend below gives for a transparent source
        const juce::uint32 inv = 255u - a;
        juce::uint32 rb = (d & 0x00ff00ffu) * inv + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        juce::uint32 ag = ((d >> 8) & 0x00ff00ffu) * inv + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
        return s + (rb | ag);
    }

    // A premultiplied pixel times f / 255.
    inline juce::uint32 scaled (juce::uint32 p, juce::uint32 f) noexcept
    {
        juce::uint32 rb = (p & 0x00ff00ffu) * f + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        juce::uint32 ag = ((p >> 8) & 0x00ff00ffu) * f + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
        return rb | ag;
    }

    inline juce::uint32 pixelAt (const juce::uint8* line, int x) noexcept
    {
        juce::uint32 p;
        std::memcpy (&p, line + 4 * x, 4);
        return p;
    }

    inline void putPixel (juce::uint8* line, int x, juce::uint32 p) noexcept { std::memcpy (line + 4 * x, &p, 4); }

    // The index of the lowest set bit of a non-zero word.
    inline int lowestBit (juce::uint64 m) noexcept
    {
#if defined(__GNUC__)
        return __builtin_ctzll (m);
#else
        int i = 0;
        for (; (m & 1) == 0; m >>= 1)
            ++i;
        return i;
#endif
    }

#if defined(__SSE2__)
    // The two functions above on four pixels at once (the same bytes: the
    // blend's rounding is exact at every alpha, so the shortcuts above are
    // only shortcuts).
    struct Four
    {
        // Each pixel's alpha in all four of its 16-bit channel lanes.
        static __m128i alphas (__m128i wide) noexcept
        {
            constexpr int ia = juce::PixelARGB::indexA;
            wide = _mm_shufflelo_epi16 (wide, _MM_SHUFFLE (ia, ia, ia, ia));
            return _mm_shufflehi_epi16 (wide, _MM_SHUFFLE (ia, ia, ia, ia));
        }

        // d × f / 255 per 16-bit lane, rounded as the renderer does.
        static __m128i times (__m128i d, __m128i f) noexcept
        {
            __m128i v = _mm_add_epi16 (_mm_mullo_epi16 (d, f), _mm_set1_epi16 (0x80));
            v = _mm_add_epi16 (v, _mm_srli_epi16 (v, 8));
            return _mm_srli_epi16 (v, 8);
        }

        // s over d for four premultiplied pixels.
        static __m128i over (__m128i s, __m128i d) noexcept
        {
            const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16 (255);
            const __m128i sLo = _mm_unpacklo_epi8 (s, zero), sHi = _mm_unpackhi_epi8 (s, zero);
            const __m128i lo = times (_mm_unpacklo_epi8 (d, zero), _mm_sub_epi16 (full, alphas (sLo)));
            const __m128i hi = times (_mm_unpackhi_epi8 (d, zero), _mm_sub_epi16 (full, alphas (sHi)));
            return _mm_add_epi8 (s, _mm_packus_epi16 (lo, hi));
        }

        // Four pixels each scaled by its own factor / 255 (`f`: four bytes).
        static __m128i scaled (__m128i p, const juce::uint8* f) noexcept
        {
            const __m128i zero = _mm_setzero_si128();
            juce::uint32 four;
            std::memcpy (&four, f, 4);
            __m128i k = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) four), zero);   // f0 f1 f2 f3 as 16 bits
            k = _mm_unpacklo_epi16 (k, k);                                           // f0 f0 f1 f1 f2 f2 f3 f3
            const __m128i kLo = _mm_unpacklo_epi32 (k, k), kHi = _mm_unpackhi_epi32 (k, k);
            return _mm_packus_epi16 (times (_mm_unpacklo_epi8 (p, zero), kLo), times (_mm_unpackhi_epi8 (p, zero), kHi));
        }

        // True when all four pixels are transparent black (over them, a pixel stays).
        static bool none (__m128i p) noexcept
        {
            return _mm_movemask_epi8 (_mm_cmpeq_epi8 (p, _mm_setzero_si128())) == 0xffff;
        }

        static __m128i load (const juce::uint32* p) noexcept { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); }
        static void store (juce::uint32* p, __m128i v) noexcept { _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), v); }
    };
#endif
}

namespace
{
    // A ring's rows (null beyond the image) and the buffers of its sums.
    struct Ring
    {
        const juce::uint8* up;
        const juce::uint8* down;
        juce::uint16* vr;
        juce::uint16* br;
        int s;
    };

#if defined(__GNUC__) && defined(__x86_64__)
    // The joint pass sixteen bytes at a time for processors with AVX2; returns where it stopped.
    __attribute__ ((target ("avx2"))) int jointSumsWide (const juce::uint8* centre, const Ring* rings, int lo, int hi)
    {
        #define LM_WIDEN(p) _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)))
        int i = lo;
        for (; i + 16 <= hi; i += 16)
        {
            const __m256i c = LM_WIDEN (centre + i);
            for (int r = 0; r < 3; ++r)
                _mm256_storeu_si256 (reinterpret_cast<__m256i*> (rings[r].vr + i),
                                     _mm256_add_epi16 (_mm256_add_epi16 (c, LM_WIDEN (rings[r].up + i)), LM_WIDEN (rings[r].down + i)));
        }
        #undef LM_WIDEN
        return i;
    }

    // The same 32 bytes at a time for processors with AVX-512.
    __attribute__ ((target (LM_WIDEST_TARGET))) int jointSumsWidest (const juce::uint8* centre, const Ring* rings, int lo, int hi)
    {
        #define LM_WIDEN(p) _mm512_cvtepu8_epi16 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p)))
        int i = lo;
        for (; i + 32 <= hi; i += 32)
        {
            const __m512i c = LM_WIDEN (centre + i);
            for (int r = 0; r < 3; ++r)
                _mm512_storeu_si512 (rings[r].vr + i,
                                     _mm512_add_epi16 (_mm512_add_epi16 (c, LM_WIDEN (rings[r].up + i)), LM_WIDEN (rings[r].down + i)));
        }
        #undef LM_WIDEN
        return i;
    }
#endif

    // The three rings' sums over the channel bytes [i0, i1) of a row: the
    // three rows' sum at each byte (`vr`, from i0 - s to i1 + s, nothing
    // beyond the row's n bytes), and the eight neighbours at spacing s / 4
    // pixels (`br`, from iBox on: the bytes before it the caller sums from
    // `vr` itself). Where every ring has both its rows, the three rows' sums
    // are made in one pass (the centre row read once). Built twice, plain and
    // for AVX2 (its joint pass also for AVX-512), and picked for the processor
    // at hand: the sums are integers, the same on each.
    template <bool wide>
#if defined(__GNUC__)
    __attribute__ ((always_inline))
#endif
    inline void ringSumsBody (const juce::uint8* centre, const Ring* rings, int i0, int i1, int n, int iBox,
                              [[maybe_unused]] int level)
    {
        // The joint pass covers the widest ring's reach (the narrower rings'
        // sums beyond theirs are made as well, within the row, and not read).
        bool together = true;
        int lo = n, hi = 0;
        for (int r = 0; r < 3; ++r)
        {
            together = together && rings[r].up != nullptr && rings[r].down != nullptr;
            lo = juce::jmin (lo, juce::jmax (0, i0 - rings[r].s));
            hi = juce::jmax (hi, juce::jmin (n, i1 + rings[r].s));
        }
        if (together)
        {
            const juce::uint8 *u0 = rings[0].up, *u1 = rings[1].up, *u2 = rings[2].up;
            const juce::uint8 *d0 = rings[0].down, *d1 = rings[1].down, *d2 = rings[2].down;
            juce::uint16 *v0 = rings[0].vr, *v1 = rings[1].vr, *v2 = rings[2].vr;
            int i = lo;
#if defined(__GNUC__) && defined(__x86_64__)
            if constexpr (wide)
            {
                if (level >= 2)
                    i = jointSumsWidest (centre, rings, i, hi);
                i = jointSumsWide (centre, rings, i, hi);
            }
#endif
            for (; i < hi; ++i)
            {
                const int c = centre[i];
                v0[i] = (juce::uint16) (c + u0[i] + d0[i]);
                v1[i] = (juce::uint16) (c + u1[i] + d1[i]);
                v2[i] = (juce::uint16) (c + u2[i] + d2[i]);
            }
        }
        else
        {
            lo = hi = i0;
        }
        for (int r = 0; r < 3; ++r)
        {
            const auto& ring = rings[r];
            const int s = ring.s;
            juce::uint16* vr = ring.vr;
            const int v0 = juce::jmax (0, i0 - s), v1 = juce::jmin (n, i1 + s);
            for (int i = i0 - s; i < v0; ++i)
                vr[i] = 0;
            for (int i = v1; i < i1 + s; ++i)
                vr[i] = 0;
            // The bytes the joint pass left (all, where some ring lacks a row).
            auto sum = [&] (int from, int to)
            {
                if (ring.up != nullptr && ring.down != nullptr)
                    for (int i = from; i < to; ++i)
                        vr[i] = (juce::uint16) (centre[i] + ring.up[i] + ring.down[i]);
                else
                    for (int i = from; i < to; ++i)
                        vr[i] = (juce::uint16) (centre[i] + (ring.up != nullptr ? ring.up[i] : 0)
                                                + (ring.down != nullptr ? ring.down[i] : 0));
            };
            sum (v0, lo);
            sum (hi, v1);

            // The 3 × 3 box at spacing d, less the centre pixel: the eight neighbours.
            juce::uint16* br = ring.br;
            for (int i = iBox; i < i1; ++i)
                br[i] = (juce::uint16) (vr[i - s] + vr[i] + vr[i + s] - centre[i]);
        }
    }

#if defined(__GNUC__) && defined(__x86_64__)
    __attribute__ ((target ("avx2"))) void ringSumsWide (const juce::uint8* centre, const Ring* rings, int i0, int i1, int n,
                                                          int iBox, int level)
    {
        ringSumsBody<true> (centre, rings, i0, i1, n, iBox, level);
    }
#endif

    void ringSums (const juce::uint8* centre, const Ring* rings, int i0, int i1, int n, int iBox, [[maybe_unused]] int level)
    {
#if defined(__GNUC__) && defined(__x86_64__)
        if (level >= 1)
        {
            ringSumsWide (centre, rings, i0, i1, n, iBox, level);
            return;
        }
#endif
        ringSumsBody<false> (centre, rings, i0, i1, n, iBox, level);
    }
}

namespace
{
    // The glow pixel from its rings' neighbour sums. The copies' colour is the
    // rings' opacity-weighted mean: the sums weighted by integers in the ratio
    // of the opacities (the scale cancels out). Their coverage is one less the
    // product of the copies' transparencies, (1 - opacity)^(alpha / 255) each:
    // 2 to the minus the rings' alpha sums weighted by -log2 (1 - opacity) / 255,
    // here in 24-bit fixed point (kLogClear[r] = round (that × 2^24)), and the
    // power taken as 2^-whole × 2^-fraction, the latter a polynomial.
    // Integer sums and the same float operations in the same order for each
    // pixel, two at a time and eight at a time: the same bytes on either.
    constexpr int kWeight[3] = { 28, 60, 100 };
    constexpr int kLogClear[3] = { 2696, 5873, 10001 };
    constexpr float kFraction = 1.0f / 16777216.0f;
    // 2^-f on [0, 1] to within 6e-8.
    constexpr float kExp2[6] = { 0.99999994f, -0.693143129f, 0.240178958f, -0.0552981198f, 0.00920918025f, -0.000946877f };

    // One pixel: `b` its three rings' sums (four channels each).
    [[maybe_unused]] juce::uint32 glowPixelPlain (const juce::uint16* b0, const juce::uint16* b1, const juce::uint16* b2)
    {
        constexpr int ia = juce::PixelARGB::indexA;
        const int logs = kLogClear[0] * b0[ia] + kLogClear[1] * b1[ia] + kLogClear[2] * b2[ia];
        const float f = (float) (logs & 0xffffff) * kFraction;
        float p = kExp2[5];
        for (int j = 4; j >= 0; --j)
            p = p * f + kExp2[j];
        const float kept = std::ldexp (p, -(logs >> 24));
        const float cover255 = (1.0f - kept) * 255.0f;
        const float alphaF = juce::jmin ((float) (int) (cover255 + 0.5f), 255.0f);
        const float sa = (float) (kWeight[0] * b0[ia] + kWeight[1] * b1[ia] + kWeight[2] * b2[ia]);
        const float k = sa > 0.0f ? cover255 / sa : 0.0f;
        juce::uint8 px[4];
        for (int c = 0; c < 4; ++c)
        {
            const float sum = (float) (kWeight[0] * b0[c] + kWeight[1] * b1[c] + kWeight[2] * b2[c]);
            px[c] = (juce::uint8) (int) (c == ia ? alphaF : juce::jmin (sum * k + 0.5f, alphaF));
        }
        juce::uint32 out;
        std::memcpy (&out, px, 4);
        return out;
    }

#if defined(__SSE2__)
    // Two pixels (eight 16-bit sums a ring) to their glow, in the low half.
    inline __m128i glowPixelsTwo (__m128i b0, __m128i b1, __m128i b2) noexcept
    {
        constexpr int ia = juce::PixelARGB::indexA;
        const __m128i zero = _mm_setzero_si128();
        const __m128i w01 = _mm_set1_epi32 ((kWeight[1] << 16) | kWeight[0]), w2 = _mm_set1_epi32 (kWeight[2]);
        const __m128i q01 = _mm_set1_epi32 ((kLogClear[1] << 16) | kLogClear[0]), q2 = _mm_set1_epi32 (kLogClear[2]);
        const __m128 half = _mm_set1_ps (0.5f), full = _mm_set1_ps (255.0f), one = _mm_set1_ps (1.0f);
        const __m128i alphaLane = _mm_setr_epi32 (ia == 0 ? -1 : 0, ia == 1 ? -1 : 0, ia == 2 ? -1 : 0, ia == 3 ? -1 : 0);
        __m128i v[2];
        for (int j = 0; j < 2; ++j)
        {
            const __m128i p01 = j == 0 ? _mm_unpacklo_epi16 (b0, b1) : _mm_unpackhi_epi16 (b0, b1);
            const __m128i p2 = j == 0 ? _mm_unpacklo_epi16 (b2, zero) : _mm_unpackhi_epi16 (b2, zero);
            const __m128 sum = _mm_cvtepi32_ps (_mm_add_epi32 (_mm_madd_epi16 (p01, w01), _mm_madd_epi16 (p2, w2)));
            __m128i logs = _mm_add_epi32 (_mm_madd_epi16 (p01, q01), _mm_madd_epi16 (p2, q2));
            logs = _mm_shuffle_epi32 (logs, _MM_SHUFFLE (ia, ia, ia, ia));
            const __m128 f = _mm_mul_ps (_mm_cvtepi32_ps (_mm_and_si128 (logs, _mm_set1_epi32 (0xffffff))), _mm_set1_ps (kFraction));
            __m128 p = _mm_set1_ps (kExp2[5]);
            for (int k = 4; k >= 0; --k)
                p = _mm_add_ps (_mm_mul_ps (p, f), _mm_set1_ps (kExp2[k]));
            const __m128 kept = _mm_castsi128_ps (_mm_sub_epi32 (_mm_castps_si128 (p), _mm_slli_epi32 (_mm_srli_epi32 (logs, 24), 23)));
            const __m128 cover255 = _mm_mul_ps (_mm_sub_ps (one, kept), full);
            const __m128 alphaF = _mm_min_ps (_mm_cvtepi32_ps (_mm_cvttps_epi32 (_mm_add_ps (cover255, half))), full);
            const __m128 sa = _mm_shuffle_ps (sum, sum, _MM_SHUFFLE (ia, ia, ia, ia));
            // A pixel with no neighbour alpha has no glow (its k is 0 / 0; its alpha is 0).
            const __m128 k = _mm_and_ps (_mm_cmpgt_ps (sa, _mm_setzero_ps()), _mm_div_ps (cover255, sa));
            const __m128i c = _mm_cvttps_epi32 (_mm_min_ps (_mm_add_ps (_mm_mul_ps (sum, k), half), alphaF));
            v[j] = _mm_or_si128 (_mm_andnot_si128 (alphaLane, c), _mm_and_si128 (alphaLane, _mm_cvttps_epi32 (alphaF)));
        }
        const __m128i words = _mm_packs_epi32 (v[0], v[1]);
        return _mm_packus_epi16 (words, words);
    }
#endif

#if defined(__GNUC__) && defined(__x86_64__)
    // A ring's neighbour sums at 16 channel bytes from o: the three rows' sums
    // at o - s, o and o + s, less the centre.
    __attribute__ ((target ("avx2"), always_inline)) inline __m256i boxSums (const juce::uint16* vr, int s,
                                                                             const juce::uint8* centre, int o)
    {
        const __m256i left = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (vr + o - s));
        const __m256i mid = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (vr + o));
        const __m256i right = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (vr + o + s));
        const __m256i c = _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (centre + o)));
        return _mm256_sub_epi16 (_mm256_add_epi16 (_mm256_add_epi16 (left, mid), right), c);
    }

    // Each pixel's alpha lane of four registers, in the order 0, 1, 4, 5, 2, 3, 6, 7.
    __attribute__ ((target ("avx2"), always_inline)) inline __m256 gatherAlphas (const __m256* r)
    {
        constexpr int ia = juce::PixelARGB::indexA;
        const __m256 ab = _mm256_shuffle_ps (r[0], r[1], _MM_SHUFFLE (ia, ia, ia, ia));
        const __m256 cd = _mm256_shuffle_ps (r[2], r[3], _MM_SHUFFLE (ia, ia, ia, ia));
        return _mm256_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0));
    }

    // The glow pixels of the row, eight at a time for processors with AVX2,
    // from the rings' three-row sums (`vr`, at spacings `s` bytes): the sums two pixels a register (in-lane, pixels {0, 2}, {1, 3}, {4, 6},
    // {5, 7}), each pixel's alpha sums gathered into one register for the
    // coverage and the division, and the results spread back. Returns where
    // it stopped (fewer than eight pixels before x1 are left to the caller).
    __attribute__ ((target ("avx2"))) int glowPixelsWide (const juce::uint16* const* vr, const int* s,
                                                           const juce::uint8* centre, juce::uint32* glow, int x0, int x1)
    {
        constexpr int ia = juce::PixelARGB::indexA;
        const __m256i zero = _mm256_setzero_si256();
        const __m256i w01 = _mm256_set1_epi32 ((kWeight[1] << 16) | kWeight[0]), w2 = _mm256_set1_epi32 (kWeight[2]);
        const __m256i q01 = _mm256_set1_epi32 ((kLogClear[1] << 16) | kLogClear[0]), q2 = _mm256_set1_epi32 (kLogClear[2]);
        const __m256 half = _mm256_set1_ps (0.5f), full = _mm256_set1_ps (255.0f), one = _mm256_set1_ps (1.0f);
        // Where each register's two pixels sit in the gathered order 0, 1, 4, 5, 2, 3, 6, 7.
        const __m256i spread[4] = { _mm256_setr_epi32 (0, 0, 0, 0, 4, 4, 4, 4), _mm256_setr_epi32 (1, 1, 1, 1, 5, 5, 5, 5),
                                    _mm256_setr_epi32 (2, 2, 2, 2, 6, 6, 6, 6), _mm256_setr_epi32 (3, 3, 3, 3, 7, 7, 7, 7) };
        constexpr int alphaLanes = (1 << ia) | (1 << (ia + 4));
        int x = x0;
        for (; x + 8 <= x1; x += 8)
        {
            const int o = 4 * x;
            const __m256i r0a = boxSums (vr[0], s[0], centre, o), r0b = boxSums (vr[0], s[0], centre, o + 16),
                          r1a = boxSums (vr[1], s[1], centre, o), r1b = boxSums (vr[1], s[1], centre, o + 16),
                          r2a = boxSums (vr[2], s[2], centre, o), r2b = boxSums (vr[2], s[2], centre, o + 16);
            const __m256i any = _mm256_or_si256 (_mm256_or_si256 (_mm256_or_si256 (r0a, r0b), _mm256_or_si256 (r1a, r1b)),
                                                 _mm256_or_si256 (r2a, r2b));
            if (_mm256_testz_si256 (any, any))
            {
                _mm256_storeu_si256 (reinterpret_cast<__m256i*> (glow + x), zero);
                continue;
            }
            const __m256i p01[4] = { _mm256_unpacklo_epi16 (r0a, r1a), _mm256_unpackhi_epi16 (r0a, r1a),
                                     _mm256_unpacklo_epi16 (r0b, r1b), _mm256_unpackhi_epi16 (r0b, r1b) };
            const __m256i p2[4] = { _mm256_unpacklo_epi16 (r2a, zero), _mm256_unpackhi_epi16 (r2a, zero),
                                    _mm256_unpacklo_epi16 (r2b, zero), _mm256_unpackhi_epi16 (r2b, zero) };
            __m256 sum[4], pairs01[4], pairs2[4];
            for (int j = 0; j < 4; ++j)
            {
                sum[j] = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_madd_epi16 (p01[j], w01), _mm256_madd_epi16 (p2[j], w2)));
                pairs01[j] = _mm256_castsi256_ps (p01[j]);
                pairs2[j] = _mm256_castsi256_ps (p2[j]);
            }
            // The log transparencies from the alpha sums alone.
            const __m256i l = _mm256_add_epi32 (_mm256_madd_epi16 (_mm256_castps_si256 (gatherAlphas (pairs01)), q01),
                                                _mm256_madd_epi16 (_mm256_castps_si256 (gatherAlphas (pairs2)), q2));
            const __m256 sa = gatherAlphas (sum);
            const __m256 f = _mm256_mul_ps (_mm256_cvtepi32_ps (_mm256_and_si256 (l, _mm256_set1_epi32 (0xffffff))),
                                            _mm256_set1_ps (kFraction));
            __m256 p = _mm256_set1_ps (kExp2[5]);
            for (int k = 4; k >= 0; --k)
                p = _mm256_add_ps (_mm256_mul_ps (p, f), _mm256_set1_ps (kExp2[k]));
            const __m256 kept = _mm256_castsi256_ps (_mm256_sub_epi32 (_mm256_castps_si256 (p),
                                                                       _mm256_slli_epi32 (_mm256_srli_epi32 (l, 24), 23)));
            const __m256 cover255 = _mm256_mul_ps (_mm256_sub_ps (one, kept), full);
            const __m256 alphaF = _mm256_min_ps (_mm256_cvtepi32_ps (_mm256_cvttps_epi32 (_mm256_add_ps (cover255, half))), full);
            const __m256 k = _mm256_and_ps (_mm256_cmp_ps (sa, _mm256_setzero_ps(), _CMP_GT_OQ), _mm256_div_ps (cover255, sa));
            __m256i v[4];
            for (int j = 0; j < 4; ++j)
            {
                const __m256 kj = _mm256_permutevar8x32_ps (k, spread[j]), aj = _mm256_permutevar8x32_ps (alphaF, spread[j]);
                const __m256 c = _mm256_min_ps (_mm256_add_ps (_mm256_mul_ps (sum[j], kj), half), aj);
                v[j] = _mm256_cvttps_epi32 (_mm256_blend_ps (c, aj, alphaLanes));
            }
            // {0, 2} {1, 3} to 0 1 | 2 3, then 0 1 4 5 | 2 3 6 7, then in order.
            const __m256i bytes = _mm256_packus_epi16 (_mm256_packs_epi32 (v[0], v[1]), _mm256_packs_epi32 (v[2], v[3]));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (glow + x), _mm256_permute4x64_epi64 (bytes, _MM_SHUFFLE (3, 1, 2, 0)));
        }
        return x;
    }
#endif

#if defined(__GNUC__) && defined(__x86_64__)
    // The same for processors with AVX-512, sixteen pixels at a time: each
    // register of sums holds four pixels, one a 128-bit lane ({0, 2, 4, 6},
    // {1, 3, 5, 7}, {8, 10, 12, 14}, {9, 11, 13, 15}), the alpha sums gathered
    // in the order 0, 1, 8, 9 | 2, 3, 10, 11 | 4, 5, 12, 13 | 6, 7, 14, 15. The
    // float operations are those above, lane for lane, and none is fused (a
    // fused multiply-add would round differently), so the bytes are the same.
    __attribute__ ((target (LM_WIDEST_TARGET), always_inline)) inline __m512i boxSums16 (const juce::uint16* vr, int s,
                                                                                         const juce::uint8* centre, int o)
    {
        const __m512i left = _mm512_loadu_si512 (vr + o - s);
        const __m512i mid = _mm512_loadu_si512 (vr + o);
        const __m512i right = _mm512_loadu_si512 (vr + o + s);
        const __m512i c = _mm512_cvtepu8_epi16 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (centre + o)));
        return _mm512_sub_epi16 (_mm512_add_epi16 (_mm512_add_epi16 (left, mid), right), c);
    }

    __attribute__ ((target (LM_WIDEST_TARGET), always_inline)) inline __m512 gatherAlphas16 (const __m512* r)
    {
        constexpr int ia = juce::PixelARGB::indexA;
        const __m512 ab = _mm512_shuffle_ps (r[0], r[1], _MM_SHUFFLE (ia, ia, ia, ia));
        const __m512 cd = _mm512_shuffle_ps (r[2], r[3], _MM_SHUFFLE (ia, ia, ia, ia));
        return _mm512_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0));
    }

   #if ! defined(__clang__)
    __attribute__ ((optimize ("fp-contract=off")))
   #endif
    __attribute__ ((target (LM_WIDEST_TARGET))) int glowPixelsWidest (const juce::uint16* const* vr, const int* s,
                                                                     const juce::uint8* centre, juce::uint32* glow, int x0, int x1)
    {
        constexpr int ia = juce::PixelARGB::indexA;
        const __m512i zero = _mm512_setzero_si512();
        const __m512i w01 = _mm512_set1_epi32 ((kWeight[1] << 16) | kWeight[0]), w2 = _mm512_set1_epi32 (kWeight[2]);
        const __m512i q01 = _mm512_set1_epi32 ((kLogClear[1] << 16) | kLogClear[0]), q2 = _mm512_set1_epi32 (kLogClear[2]);
        const __m512 half = _mm512_set1_ps (0.5f), full = _mm512_set1_ps (255.0f), one = _mm512_set1_ps (1.0f);
        // Register j's pixel in lane L sits at 4 L + j of the gathered order.
        const __m512i spread[4] = { _mm512_setr_epi32 (0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12),
                                    _mm512_setr_epi32 (1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 9, 13, 13, 13, 13),
                                    _mm512_setr_epi32 (2, 2, 2, 2, 6, 6, 6, 6, 10, 10, 10, 10, 14, 14, 14, 14),
                                    _mm512_setr_epi32 (3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15) };
        const __m512i order = _mm512_setr_epi64 (0, 2, 4, 6, 1, 3, 5, 7);
        constexpr __mmask16 alphaLanes = (__mmask16) (0x1111 << ia);
        int x = x0;
        for (; x + 16 <= x1; x += 16)
        {
            const int o = 4 * x;
            const __m512i r0a = boxSums16 (vr[0], s[0], centre, o), r0b = boxSums16 (vr[0], s[0], centre, o + 32),
                          r1a = boxSums16 (vr[1], s[1], centre, o), r1b = boxSums16 (vr[1], s[1], centre, o + 32),
                          r2a = boxSums16 (vr[2], s[2], centre, o), r2b = boxSums16 (vr[2], s[2], centre, o + 32);
            const __m512i any = _mm512_or_si512 (_mm512_or_si512 (_mm512_or_si512 (r0a, r0b), _mm512_or_si512 (r1a, r1b)),
                                                 _mm512_or_si512 (r2a, r2b));
            if (_mm512_test_epi64_mask (any, any) == 0)
            {
                _mm512_storeu_si512 (glow + x, zero);
                continue;
            }
            const __m512i p01[4] = { _mm512_unpacklo_epi16 (r0a, r1a), _mm512_unpackhi_epi16 (r0a, r1a),
                                     _mm512_unpacklo_epi16 (r0b, r1b), _mm512_unpackhi_epi16 (r0b, r1b) };
            const __m512i p2[4] = { _mm512_unpacklo_epi16 (r2a, zero), _mm512_unpackhi_epi16 (r2a, zero),
                                    _mm512_unpacklo_epi16 (r2b, zero), _mm512_unpackhi_epi16 (r2b, zero) };
            __m512 sum[4], pairs01[4], pairs2[4];
            for (int j = 0; j < 4; ++j)
            {
                sum[j] = _mm512_cvtepi32_ps (_mm512_add_epi32 (_mm512_madd_epi16 (p01[j], w01), _mm512_madd_epi16 (p2[j], w2)));
                pairs01[j] = _mm512_castsi512_ps (p01[j]);
                pairs2[j] = _mm512_castsi512_ps (p2[j]);
            }
            const __m512i l = _mm512_add_epi32 (_mm512_madd_epi16 (_mm512_castps_si512 (gatherAlphas16 (pairs01)), q01),
                                                _mm512_madd_epi16 (_mm512_castps_si512 (gatherAlphas16 (pairs2)), q2));
            const __m512 sa = gatherAlphas16 (sum);
            const __m512 f = _mm512_mul_ps (_mm512_cvtepi32_ps (_mm512_and_si512 (l, _mm512_set1_epi32 (0xffffff))),
                                            _mm512_set1_ps (kFraction));
            __m512 p = _mm512_set1_ps (kExp2[5]);
            for (int k = 4; k >= 0; --k)
                p = _mm512_add_ps (_mm512_mul_ps (p, f), _mm512_set1_ps (kExp2[k]));
            const __m512 kept = _mm512_castsi512_ps (_mm512_sub_epi32 (_mm512_castps_si512 (p),
                                                                       _mm512_slli_epi32 (_mm512_srli_epi32 (l, 24), 23)));
            const __m512 cover255 = _mm512_mul_ps (_mm512_sub_ps (one, kept), full);
            const __m512 alphaF = _mm512_min_ps (_mm512_cvtepi32_ps (_mm512_cvttps_epi32 (_mm512_add_ps (cover255, half))), full);
            // Zero where no neighbour alpha lies (the division skipped there).
            const __m512 k = _mm512_maskz_div_ps (_mm512_cmp_ps_mask (sa, _mm512_setzero_ps(), _CMP_GT_OQ), cover255, sa);
            __m512i v[4];
            for (int j = 0; j < 4; ++j)
            {
                const __m512 kj = _mm512_permutexvar_ps (spread[j], k), aj = _mm512_permutexvar_ps (spread[j], alphaF);
                const __m512 c = _mm512_min_ps (_mm512_add_ps (_mm512_mul_ps (sum[j], kj), half), aj);
                v[j] = _mm512_cvttps_epi32 (_mm512_mask_blend_ps (alphaLanes, c, aj));
            }
            // Each lane L now holds pixels 2L, 2L + 1, 8 + 2L, 9 + 2L: the pairs put in order.
            const __m512i bytes = _mm512_packus_epi16 (_mm512_packs_epi32 (v[0], v[1]), _mm512_packs_epi32 (v[2], v[3]));
            _mm512_storeu_si512 (glow + x, _mm512_permutexvar_epi64 (order, bytes));
        }
        return x;
    }
#endif
}

#if defined(__GNUC__) && defined(__x86_64__)
namespace
{
    // The blends of Four on eight pixels at once, for processors with AVX2
    // (each half of a register holds four pixels, as Four does).
    #define LM_WIDE __attribute__ ((target ("avx2"), always_inline)) inline
    LM_WIDE __m256i eightAlphas (__m256i wide) noexcept
    {
        constexpr int ia = juce::PixelARGB::indexA;
        wide = _mm256_shufflelo_epi16 (wide, _MM_SHUFFLE (ia, ia, ia, ia));
        return _mm256_shufflehi_epi16 (wide, _MM_SHUFFLE (ia, ia, ia, ia));
    }

    LM_WIDE __m256i eightTimes (__m256i d, __m256i f) noexcept
    {
        __m256i v = _mm256_add_epi16 (_mm256_mullo_epi16 (d, f), _mm256_set1_epi16 (0x80));
        v = _mm256_add_epi16 (v, _mm256_srli_epi16 (v, 8));
        return _mm256_srli_epi16 (v, 8);
    }

    LM_WIDE __m256i eightOver (__m256i s, __m256i d) noexcept
    {
        const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16 (255);
        const __m256i sLo = _mm256_unpacklo_epi8 (s, zero), sHi = _mm256_unpackhi_epi8 (s, zero);
        const __m256i lo = eightTimes (_mm256_unpacklo_epi8 (d, zero), _mm256_sub_epi16 (full, eightAlphas (sLo)));
        const __m256i hi = eightTimes (_mm256_unpackhi_epi8 (d, zero), _mm256_sub_epi16 (full, eightAlphas (sHi)));
        return _mm256_add_epi8 (s, _mm256_packus_epi16 (lo, hi));
    }

    LM_WIDE __m256i eightScaled (__m256i p, const juce::uint8* f) noexcept
    {
        const __m256i zero = _mm256_setzero_si256();
        // f0..f7 as 32 bits, each made two 16-bit copies (f0..f3 in the low half, f4..f7 in the
        // high), then spread over its pixel's four lanes.
        const __m128i f16 = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (f)), _mm_setzero_si128());
        const __m256i k = _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_unpacklo_epi16 (f16, f16)),
                                                   _mm_unpackhi_epi16 (f16, f16), 1);
        const __m256i kLo = _mm256_unpacklo_epi32 (k, k), kHi = _mm256_unpackhi_epi32 (k, k);
        return _mm256_packus_epi16 (eightTimes (_mm256_unpacklo_epi8 (p, zero), kLo),
                                    eightTimes (_mm256_unpackhi_epi8 (p, zero), kHi));
    }

    LM_WIDE bool eightNone (__m256i p) noexcept { return _mm256_testz_si256 (p, p) != 0; }
    LM_WIDE __m256i eightLoad (const juce::uint32* p) noexcept { return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p)); }
    LM_WIDE void eightStore (juce::uint32* p, __m256i v) noexcept { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (p), v); }
    #undef LM_WIDE

    // composeSpan's blends eight pixels at a time; returns where it stopped.
    __attribute__ ((target ("avx2"))) int composeWide (const juce::uint32* ul, const juce::uint32* tl, const juce::uint32* ll,
                                                        const juce::uint32* glow, const juce::uint8* clear, juce::uint32* ol,
                                                        int x0, int x1)
    {
        int x = x0;
        if (ll == nullptr)
        {
            for (; x + 8 <= x1; x += 8)
            {
                const __m256i t = eightLoad (tl + x), u = eightLoad (ul + x);
                eightStore (ol + x, eightNone (t) ? u : eightOver (t, u));
            }
            return x;
        }
        for (; x + 8 <= x1; x += 8)
        {
            const __m256i g = eightLoad (glow + x), l = eightLoad (ll + x), t = eightLoad (tl + x);
            __m256i p = eightLoad (ul + x);
            if (! eightNone (g))
            {
                // Where no still ink lies (every clear 255) the scaling leaves the glow as it is.
                juce::uint64 clears;
                std::memcpy (&clears, clear + x, 8);
                p = eightOver (clears == ~(juce::uint64) 0 ? g : eightScaled (g, clear + x), p);
            }
            if (! eightNone (l))
                p = eightOver (l, p);
            eightStore (ol + x, eightNone (t) ? p : eightOver (t, p));
        }
        return x;
    }

    // The same blends sixteen pixels at a time for processors with AVX-512
    // (each 128-bit lane holds four pixels, as Four does).
    #define LM_WIDEST __attribute__ ((target (LM_WIDEST_TARGET), always_inline)) inline
    LM_WIDEST __m512i sixteenTimes (__m512i d, __m512i f) noexcept
    {
        __m512i v = _mm512_add_epi16 (_mm512_mullo_epi16 (d, f), _mm512_set1_epi16 (0x80));
        v = _mm512_add_epi16 (v, _mm512_srli_epi16 (v, 8));
        return _mm512_srli_epi16 (v, 8);
    }

    LM_WIDEST __m512i sixteenAlphas (__m512i wide) noexcept
    {
        constexpr int ia = juce::PixelARGB::indexA;
        wide = _mm512_shufflelo_epi16 (wide, _MM_SHUFFLE (ia, ia, ia, ia));
        return _mm512_shufflehi_epi16 (wide, _MM_SHUFFLE (ia, ia, ia, ia));
    }

    LM_WIDEST __m512i sixteenOver (__m512i s, __m512i d) noexcept
    {
        const __m512i zero = _mm512_setzero_si512(), full = _mm512_set1_epi16 (255);
        const __m512i sLo = _mm512_unpacklo_epi8 (s, zero), sHi = _mm512_unpackhi_epi8 (s, zero);
        const __m512i lo = sixteenTimes (_mm512_unpacklo_epi8 (d, zero), _mm512_sub_epi16 (full, sixteenAlphas (sLo)));
        const __m512i hi = sixteenTimes (_mm512_unpackhi_epi8 (d, zero), _mm512_sub_epi16 (full, sixteenAlphas (sHi)));
        return _mm512_add_epi8 (s, _mm512_packus_epi16 (lo, hi));
    }

    LM_WIDEST __m512i sixteenScaled (__m512i p, const juce::uint8* f) noexcept
    {
        const __m512i zero = _mm512_setzero_si512();
        // f0..f15 as 32 bits (pixel i in dword i, its low word 2 i), each
        // spread over its pixel's four word lanes as unpacked below: lane L's
        // low half pixels 4 L, 4 L + 1, its high half 4 L + 2, 4 L + 3.
        const __m512i k = _mm512_cvtepu8_epi32 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (f)));
        const __m512i lowWords = _mm512_set_epi16 (26, 26, 26, 26, 24, 24, 24, 24, 18, 18, 18, 18, 16, 16, 16, 16,
                                                   10, 10, 10, 10, 8, 8, 8, 8, 2, 2, 2, 2, 0, 0, 0, 0);
        const __m512i highWords = _mm512_add_epi16 (lowWords, _mm512_set1_epi16 (4));
        const __m512i kLo = _mm512_permutexvar_epi16 (lowWords, k), kHi = _mm512_permutexvar_epi16 (highWords, k);
        return _mm512_packus_epi16 (sixteenTimes (_mm512_unpacklo_epi8 (p, zero), kLo),
                                    sixteenTimes (_mm512_unpackhi_epi8 (p, zero), kHi));
    }

    LM_WIDEST bool sixteenNone (__m512i p) noexcept { return _mm512_test_epi64_mask (p, p) == 0; }
    LM_WIDEST __m512i sixteenLoad (const juce::uint32* p) noexcept { return _mm512_loadu_si512 (p); }
    LM_WIDEST void sixteenStore (juce::uint32* p, __m512i v) noexcept { _mm512_storeu_si512 (p, v); }
    #undef LM_WIDEST

    __attribute__ ((target (LM_WIDEST_TARGET))) int composeWidest (const juce::uint32* ul, const juce::uint32* tl,
                                                                   const juce::uint32* ll, const juce::uint32* glow,
                                                                   const juce::uint8* clear, juce::uint32* ol, int x0, int x1)
    {
        int x = x0;
        if (ll == nullptr)
        {
            for (; x + 16 <= x1; x += 16)
            {
                const __m512i t = sixteenLoad (tl + x), u = sixteenLoad (ul + x);
                sixteenStore (ol + x, sixteenNone (t) ? u : sixteenOver (t, u));
            }
            return x;
        }
        for (; x + 16 <= x1; x += 16)
        {
            const __m512i g = sixteenLoad (glow + x), l = sixteenLoad (ll + x), t = sixteenLoad (tl + x);
            __m512i p = sixteenLoad (ul + x);
            if (! sixteenNone (g))
            {
                const __m128i clears = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (clear + x));
                const bool noStill = _mm_movemask_epi8 (_mm_cmpeq_epi8 (clears, _mm_set1_epi8 (-1))) == 0xffff;
                p = sixteenOver (noStill ? g : sixteenScaled (g, clear + x), p);
            }
            if (! sixteenNone (l))
                p = sixteenOver (l, p);
            sixteenStore (ol + x, sixteenNone (t) ? p : sixteenOver (t, p));
        }
        return x;
    }
}
#endif

size_t LayeredGlow::bytes() const noexcept
{
    auto bytesOf = [] (const juce::Image& image)
    { return image.isValid() ? (size_t) image.getWidth() * (size_t) image.getHeight() * 4 : (size_t) 0; };
    size_t total = bytesOf (under) + bytesOf (top) + bytesOf (out) + bytesOf (readyUnder);
    for (size_t r = 0; r < 3; ++r)
        total += (vertical[r].size() + box[r].size()) * sizeof (juce::uint16);
    return total + glowPixels.size() * sizeof (juce::uint32)
           + stillClear.size() + (rowInk.size() + active.size() + wasActive.size()) * sizeof (juce::uint64);
}

void LayeredGlow::release()
{
    under = top = out = outColours = readyUnder = {};
    opaque.clear();
    edges.clear();
    stillClear = {};
    wholeDirty = true;
}

void LayeredGlow::glowRow (const juce::Image::BitmapData& src, int y, int x0, int x1)
{
    const int w = src.width, h = src.height, n = 4 * w;
    const juce::uint8* centre = src.getLinePointer (y);
    const int i0 = 4 * x0, i1 = 4 * x1;
    // With AVX2 the neighbour sums of whole groups of eight pixels are made
    // as the glow pixels are (the rest, the last few, kept in `box`).
    const int level = instructionLevel();
    const int xWide = level >= 1 ? x0 + ((x1 - x0) & ~7) : x0;
    const juce::uint16* rows[3];
    int spacing[3];
    Ring rings[3];
    for (size_t r = 0; r < 3; ++r)
    {
        const int d = dist[r], s = 4 * d;
        juce::uint16* vr = vertical[r].data() + s;   // the buffer has s zeros of room on both sides
        rings[r] = { y - d >= 0 ? src.getLinePointer (y - d) : nullptr, y + d < h ? src.getLinePointer (y + d) : nullptr, vr,
                     box[r].data(), s };
        rows[r] = vr;
        spacing[r] = s;
    }
    ringSums (centre, rings, i0, i1, n, 4 * xWide, level);

    const juce::uint16* b0 = box[0].data();
    const juce::uint16* b1 = box[1].data();
    const juce::uint16* b2 = box[2].data();
    juce::uint32* glow = glowPixels.data();
    // A pixel with no neighbour alpha in any ring gets no glow (its colour
    // sums are zero too, the pixels being premultiplied).
    int x = x0;
#if defined(__GNUC__) && defined(__x86_64__)
    if (level >= 2)
        x = glowPixelsWidest (rows, spacing, centre, glow, x, xWide);
    if (level >= 1)
        x = glowPixelsWide (rows, spacing, centre, glow, x, xWide);
#endif
    jassert (x == xWide);
#if defined(__SSE2__)
    auto load = [] (const juce::uint16* p) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)); };
    for (; x + 2 <= x1; x += 2)
    {
        const int o = 4 * x;
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (glow + x), glowPixelsTwo (load (b0 + o), load (b1 + o), load (b2 + o)));
    }
    if (x < x1)
    {
        auto half = [] (const juce::uint16* p) { return _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)); };
        const int o = 4 * x;
        glow[x] = (juce::uint32) _mm_cvtsi128_si32 (glowPixelsTwo (half (b0 + o), half (b1 + o), half (b2 + o)));
    }
#else
    for (; x < x1; ++x)
        glow[x] = glowPixelPlain (b0 + 4 * x, b1 + 4 * x, b2 + 4 * x);
#endif
}

void LayeredGlow::setStill (const juce::Image& ground, const juce::Image& still, const juce::Image& housing, float pixelsPerUnit)
{
    const int w = ground.getWidth(), h = ground.getHeight();
    jassert (still.getWidth() == w && still.getHeight() == h && housing.getWidth() == w && housing.getHeight() == h);
    dist = glowRingPixels (pixelsPerUnit);
    margin = juce::jmax (dist[0], dist[1], dist[2]);
    for (size_t r = 0; r < 3; ++r)
    {
        vertical[r].assign ((size_t) (4 * w + 8 * dist[r]), 0);
        box[r].assign ((size_t) (4 * w), 0);
    }
    glowPixels.assign ((size_t) w, 0u);
    const size_t words = ((size_t) (w + 3) / 4 + 63) / 64;
    rowWork.assign (5 * words, 0);
    rowInk.assign (words * (size_t) (2 * margin + 2), 0);
    active.assign (words * (size_t) h, 0);
    wasActive = active;

    if (readyUnder.isValid() && readyUnder.getWidth() == w && readyUnder.getHeight() == h && readyRows >= h
        && ground.getFormat() == juce::Image::ARGB)
    {
        // The ground copied into the image made ahead (as createCopy would).
        const juce::Image::BitmapData src (ground, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (readyUnder, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            std::memcpy (dst.getLinePointer (y), src.getLinePointer (y), (size_t) w * sizeof (juce::PixelARGB));
        under = std::move (readyUnder);
        readyUnder = {};
    }
    else
        under = ground.createCopy();
    stillClear.resize ((size_t) w * (size_t) h);
    {
        const juce::Image::BitmapData src (still, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst (under, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < h; ++y)
        {
            glowRow (src, y, 0, w);
            const juce::uint8* s = src.getLinePointer (y);
            juce::uint8* d = dst.getLinePointer (y);
            juce::uint8* clear = stillClear.data() + (size_t) y * (size_t) w;
            for (int x = 0; x < w; ++x)
            {
                const auto ink = pixelAt (s, x);
                putPixel (d, x, over (ink, over (glowPixels[(size_t) x], pixelAt (d, x))));
                clear[x] = (juce::uint8) (255u - (ink >> 24));
            }
        }
    }
    top = housing;
    if (! out.isValid() || out.getWidth() != w || out.getHeight() != h)
    {
        out = juce::Image (juce::Image::ARGB, w, h, false);
        outColours = rgbView (out);
    }
    // Over an opaque pixel of the still picture every frame is opaque.
    opaque = opaqueCore (under);
    edges = juce::RectangleList<int> (under.getBounds());
    edges.subtract (opaque);
    wholeDirty = true;
}

void LayeredGlow::readyFrame (int w, int h)
{
    if (w <= 0 || h <= 0 || (out.isValid() && out.getWidth() == w && out.getHeight() == h))
        return;
    out = makeTouchedClearImage (w, h);
    outColours = rgbView (out);
}

void LayeredGlow::readyStill (int w, int h, int band, int bands)
{
    if (w <= 0 || h <= 0 || bands < 1 || band < 0 || band >= bands)
        return;
    const int y0 = h * band / bands, y1 = h * (band + 1) / bands;
    if (band == 0 || ! (readyUnder.isValid() && readyUnder.getWidth() == w && readyUnder.getHeight() == h && readyRows == y0))
    {
        if (band != 0)
            return;
        // Every row is written by setStill; its pages are touched below.
        readyUnder = juce::Image (juce::Image::ARGB, w, h, false);
        readyRows = 0;
    }
    touchImageRows (readyUnder, y0, y1);
    readyRows = y1;
    if (y1 >= h && stillClear.size() != (size_t) w * (size_t) h)
        stillClear.assign ((size_t) w * (size_t) h, 0);
}

void LayeredGlow::setHousing (const juce::Image& housing)
{
    jassert (housing.getWidth() == width() && housing.getHeight() == height());
    top = housing;
    wholeDirty = true;
}

void LayeredGlow::composeSpan (const juce::Image::BitmapData& live, int y, int x0, int x1, bool withLive,
                               juce::Image::BitmapData& dst)
{
    const auto* ul = reinterpret_cast<const juce::uint32*> (underData->getLinePointer (y));
    const auto* tl = reinterpret_cast<const juce::uint32*> (topData->getLinePointer (y));
    auto* ol = reinterpret_cast<juce::uint32*> (dst.getLinePointer (y));
#if defined(__GNUC__) && defined(__x86_64__)
    const int level = instructionLevel();
    const bool wide = level >= 1;
#endif
    if (! withLive)
    {
        int x = x0;
#if defined(__GNUC__) && defined(__x86_64__)
        if (wide)
        {
            if (level >= 2)
                x = composeWidest (ul, tl, nullptr, nullptr, nullptr, ol, x, x1);
            x = composeWide (ul, tl, nullptr, nullptr, nullptr, ol, x, x1);
        }
#endif
#if defined(__SSE2__)
        for (; x + 4 <= x1; x += 4)
        {
            const __m128i t = Four::load (tl + x), u = Four::load (ul + x);
            Four::store (ol + x, Four::none (t) ? u : Four::over (t, u));
        }
#endif
        for (; x < x1; ++x)
            ol[x] = over (tl[x], ul[x]);
        return;
    }
    glowRow (live, y, x0, x1);
    const auto* ll = reinterpret_cast<const juce::uint32*> (live.getLinePointer (y));
    const juce::uint8* clear = stillClear.data() + (size_t) y * (size_t) width();
    const juce::uint32* glow = glowPixels.data();
    int x = x0;
#if defined(__GNUC__) && defined(__x86_64__)
    if (wide)
    {
        if (level >= 2)
            x = composeWidest (ul, tl, ll, glow, clear, ol, x, x1);
        x = composeWide (ul, tl, ll, glow, clear, ol, x, x1);
    }
#endif
#if defined(__SSE2__)
    // The same blends four pixels at a time: a clear of 255 or 0 goes through
    // the scaling (exact at both ends), and four glow, live or housing pixels
    // that are all zero are skipped (over them the pixel stays as it was).
    for (; x + 4 <= x1; x += 4)
    {
        const __m128i g = Four::load (glow + x), l = Four::load (ll + x), t = Four::load (tl + x);
        __m128i p = Four::load (ul + x);
        if (! Four::none (g))
            p = Four::over (Four::scaled (g, clear + x), p);
        if (! Four::none (l))
            p = Four::over (l, p);
        Four::store (ol + x, Four::none (t) ? p : Four::over (t, p));
    }
#endif
    for (; x < x1; ++x)
    {
        juce::uint32 p = ul[x];
        // The live glow lies under the still ink (an opaque still part hides
        // it): it is weakened by the still layer's coverage before it goes on.
        if (glow[x] != 0 && clear[x] != 0)
            p = over (clear[x] == 255 ? glow[x] : scaled (glow[x], clear[x]), p);
        if (ll[x] != 0)
            p = over (ll[x], p);
        ol[x] = over (tl[x], p);
    }
}

void LayeredGlow::compose (const juce::Image& live)
{
    composeCells (live, nullptr, 0, 0);
}

void LayeredGlow::compose (const juce::Image& live, const std::vector<juce::uint8>& mask, int columns, int cellSize)
{
    jassert (cellSize > 0 && (int) mask.size() >= columns * ((height() + cellSize - 1) / cellSize));
    composeCells (live, mask.data(), columns, cellSize);
}

void LayeredGlow::composeCells (const juce::Image& live, const juce::uint8* mask, int columns, int cellSize)
{
    const int w = width(), h = height();
    jassert (live.getWidth() == w && live.getHeight() == h);
    const juce::Image::BitmapData src (live, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData u (under, juce::Image::BitmapData::readOnly), t (top, juce::Image::BitmapData::readOnly);
    underData = &u;
    topData = &t;

    // A pixel is worked on when live ink lies within the glow's reach of it
    // (a square of `margin` pixels around it), taken in blocks of four columns
    // kept as bit sets (a bit a block, 64 a word): each row's blocks with ink,
    // found once as the window of rows around y takes the row in, joined over
    // the window, then spread along the row by the reach in blocks.
    // Ink in a block lies within `margin` pixels of some pixel of another
    // block only when the two are at most (margin + 3) / 4 blocks apart.
    const int blocks = (w + 3) / 4, words = (blocks + 63) / 64, reach = (margin + 3) / 4;
    const int window = 2 * margin + 2, full = w / 4;
    const juce::uint64 lastWord = blocks % 64 == 0 ? ~(juce::uint64) 0 : ((juce::uint64) 1 << (blocks % 64)) - 1;
    auto takeRow = [&] (int y)
    {
        juce::uint64* ink = rowInk.data() + (size_t) (y % window) * (size_t) words;
        std::fill (ink, ink + words, (juce::uint64) 0);
        const auto* line = reinterpret_cast<const juce::uint32*> (src.getLinePointer (y));
        int b = 0;
#if defined(__SSE2__)
        // Four blocks at a time: a bit per transparent pixel, then one per block with ink.
        const __m128i zero = _mm_setzero_si128();
        for (; b + 4 <= full; b += 4)
        {
            auto clear = [&] (int k) { return _mm_cmpeq_epi32 (Four::load (line + 4 * (b + k)), zero); };
            const auto bytes = _mm_packs_epi16 (_mm_packs_epi32 (clear (0), clear (1)), _mm_packs_epi32 (clear (2), clear (3)));
            juce::uint32 inked = ~(juce::uint32) _mm_movemask_epi8 (bytes) & 0xffffu;
            inked |= inked >> 1;
            inked |= inked >> 2;
            // Bits 0, 4, 8 and 12 to 9, 10, 11 and 12 (no two products meet, so no carries).
            ink[b >> 6] |= (juce::uint64) ((((inked & 0x1111u) * 0x249u) >> 9) & 0xfu) << (b & 63);
        }
#endif
        for (; b < blocks; ++b)
        {
            juce::uint32 any = 0;
            for (int x = 4 * b; x < juce::jmin (w, 4 * b + 4); ++x)
                any |= line[x];
            if (any != 0)
                ink[b >> 6] |= (juce::uint64) 1 << (b & 63);
        }
    };
    // The first set bit of `bits` at or after b (blocks if none), and the first clear one.
    auto next = [&] (const juce::uint64* bits, int b, juce::uint64 flip)
    {
        if (b >= blocks)
            return blocks;
        int word = b >> 6;
        juce::uint64 m = (bits[word] ^ flip) & (~(juce::uint64) 0 << (b & 63));
        while (m == 0)
        {
            if (++word == words)
                return blocks;
            m = bits[word] ^ flip;
        }
        return juce::jmin (blocks, 64 * word + lowestBit (m));
    };
    if (mask != nullptr)
    {
        blockCell.resize ((size_t) blocks);
        for (int b = 0; b < blocks; ++b)
            blockCell[(size_t) b] = (juce::uint16) ((4 * b) / cellSize);
    }
    for (int y = 0; y < juce::jmin (h, margin); ++y)
        takeRow (y);

    lastActive = 0;
    int wantedRow = -1;   // the row of cells `wanted` holds
    jassert ((int) rowWork.size() >= 5 * words);
    juce::uint64* const nearInk = rowWork.data();
    juce::uint64* const spread = nearInk + words;
    juce::uint64* const wanted = spread + words;
    juce::uint64* const withLive = wanted + words;
    juce::uint64* const stillOnly = withLive + words;
    for (int y = 0; y < h; ++y)
    {
        if (y + margin < h)
            takeRow (y + margin);
        // A row no wanted cell touches is left alone.
        const juce::uint8* wantedCells = mask != nullptr ? mask + (size_t) (y / cellSize) * (size_t) columns : nullptr;
        if (wantedCells != nullptr && std::all_of (wantedCells, wantedCells + columns, [] (juce::uint8 m) { return m == 0; }))
            continue;

        // A block is worked on when a block within `reach` of it holds ink
        // in the window's rows: the window's ink, spread a block either way
        // `reach` times.
        std::fill (nearInk, nearInk + words, (juce::uint64) 0);
        for (int r = juce::jmax (0, y - margin); r <= juce::jmin (h - 1, y + margin); ++r)
        {
            const juce::uint64* ink = rowInk.data() + (size_t) (r % window) * (size_t) words;
            for (int i = 0; i < words; ++i)
                nearInk[i] |= ink[i];
        }
        for (int k = 0; k < reach; ++k)
        {
            for (int i = 0; i < words; ++i)
                spread[i] = nearInk[i] | (nearInk[i] << 1) | (nearInk[i] >> 1) | (i > 0 ? nearInk[i - 1] >> 63 : 0)
                            | (i + 1 < words ? nearInk[i + 1] << 63 : 0);
            spread[words - 1] &= lastWord;
            std::copy (spread, spread + words, nearInk);
        }
        juce::uint64* on = active.data() + (size_t) y * (size_t) words;
        const juce::uint64* was = wasActive.data() + (size_t) y * (size_t) words;
        std::copy (nearInk, nearInk + words, on);

        // Runs of worked-on blocks get glow, live ink and housing over the
        // still picture; blocks that have just gone quiet (or all, after a
        // change of the still layers) the still picture under the housing;
        // the rest already hold that.
        // With a mask, only the wanted cells are made, each whole (what the
        // frame held there may be from any earlier frame).
        if (wantedCells != nullptr)
        {
            if (y / cellSize != wantedRow)
            {
                wantedRow = y / cellSize;
                std::fill (wanted, wanted + words, (juce::uint64) 0);
                for (int b = 0; b < blocks; ++b)
                    if (wantedCells[blockCell[(size_t) b]] != 0)
                        wanted[b >> 6] |= (juce::uint64) 1 << (b & 63);
            }
            for (int i = 0; i < words; ++i)
            {
                withLive[i] = wanted[i] & on[i];
                stillOnly[i] = wanted[i] & ~on[i];
            }
        }
        else
        {
            for (int i = 0; i < words; ++i)
            {
                withLive[i] = on[i];
                stillOnly[i] = ~on[i] & (wholeDirty ? ~(juce::uint64) 0 : was[i]);
            }
            stillOnly[words - 1] &= lastWord;
        }
        for (int b = next (withLive, 0, 0); b < blocks;)
        {
            const int end = next (withLive, b, ~(juce::uint64) 0);
            const int x0 = 4 * b, x1 = juce::jmin (w, 4 * end);
            composeSpan (src, y, x0, x1, true, dst);
            lastActive += x1 - x0;
            b = next (withLive, end, 0);
        }
        for (int b = next (stillOnly, 0, 0); b < blocks;)
        {
            const int end = next (stillOnly, b, ~(juce::uint64) 0);
            composeSpan (src, y, 4 * b, juce::jmin (w, 4 * end), false, dst);
            b = next (stillOnly, end, 0);
        }
    }
    std::swap (active, wasActive);
    // After a masked frame the record of what was worked on is incomplete.
    wholeDirty = mask != nullptr;
    underData = topData = nullptr;
}
}
