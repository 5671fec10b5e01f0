/*
 * Colours a stereo signal with three resonant band-passes per side, tuned by a point on a pad: x
 * picks the place in the formant tables, y sets the depth. VowelMotion::advance moves such a point
 * once per block along a shape around a centre. VowelFilter takes x, y and mix as block targets in
 * setBlockTargets, which has to come before the audio calls, and glides towards them sample by
 * sample. For a sample, designFront glides and finds the centres and Qs, design turns them into
 * coefficients, and runBands filters and blends. processRun does the same for a stretch, with SSE2
 * or AVX2 versions that share the filter states in1, in2, out1 and out2.
 */
#include "dsp/harmonic/VowelColour.h"
#include "dsp/common/DspMath.h"
#include "dsp/harmonic/HarmonicTables.h"
#include "dsp/harmonic/VowelSine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace lm
{
namespace
{
    // Share of the remaining distance covered per sample, whatever the sample rate. After 125
    // samples about 37 % of a jump is left (0.992 to the power of 125), near 3 ms at 44.1 kHz.
    constexpr float kPadSmoothing = 0.008f;

    // The three formants of each side (band outputs F1, F2, F3 left, then
    // right) weighted, blended in by the depth, then by the vowel mix.
    inline Frame blendFormants (const float* bands, float g2, float g3, float depth, float mix, float sl, float sr) noexcept
    {
        // F1 has a fixed weight of 1, so g2 and g3 are levels relative to it.
        const float formantL = bands[0] + g2 * bands[1] + g3 * bands[2];
        const float formantR = bands[3] + g2 * bands[4] + g3 * bands[5];
        // At depth 1 the dry signal is gone and 0.85 of the formant sum remains. The mix then
        // fades between the input and this result, so mix 0 gives the input back whatever the
        // depth.
        const float vL = (1.0f - depth) * sl + 0.85f * depth * formantL;
        const float vR = (1.0f - depth) * sr + 0.85f * depth * formantR;
        return { (1.0f - mix) * sl + mix * vL, (1.0f - mix) * sr + mix * vR };
    }
}

//==============================================================================
VowelMotion::Point VowelMotion::advance (const Settings& s, int numSamples, double sampleRate, bool restart) noexcept
{
    // The square gives finer control at the slow end: rate 0 is 0.03 Hz, 0.5 is 0.2225 Hz and 1 is
    // 0.8 Hz.
    const double r = (double) s.rate;
    const double frequency = 0.03 + 0.77 * r * r;
    // The shapes run from -1 to 1, so half the width is the reach to either side: width 1 swings
    // 0.5 left and right of padX.
    const double w = (double) s.width / 2.0;
    const double h = (double) s.height / 2.0;

    // The phases are cleared before the advance below, so the first point after a restart already
    // lies one block along the path.
    if (restart)
        harmMotionPhase = harmMotionSpin = 0.0;

    // Without a valid rate or any samples the phases hold still, and the point is still worked out
    // from where they stand.
    if (sampleRate > 0.0 && numSamples > 0)
    {
        // The phase is left unwrapped because shape 4 uses multiples such as 1.66 and 0.82 of it:
        // taking off a full turn would make that path jump.
        harmMotionPhase += kTwoPi * frequency * numSamples / sampleRate;
        // At spin 1 the whole shape turns 0.22 times a second, a full turn in about 4.5 seconds.
        harmMotionSpin += kTwoPi * (0.22 * (double) s.spin) * numSamples / sampleRate;
    }

    const double phi = harmMotionPhase;
    double px = 0.0, py = 0.0;
    switch (s.shape)
    {
        // Shape 1 is a circle, 2 a straight line, and 3 a figure of eight, since y runs at twice
        // the speed of x.
        case 1: px = std::cos (phi); py = std::sin (phi); break;
        case 2: px = std::sin (phi); py = 0.0; break;
        case 3: px = std::sin (phi); py = std::sin (2.0 * phi); break;
        // Shape 4 wanders: two sines per axis at unrelated-looking speeds, which come back
        // together after 50 turns of phi. The weights 0.6 and 0.4 add up to 1, so the point stays
        // within -1 to 1 like the other shapes.
        case 4:
            px = 0.6 * std::sin (phi) + 0.4 * std::sin (1.66 * phi + 1.3);
            py = 0.6 * std::sin (0.82 * phi + 0.7) + 0.4 * std::sin (1.34 * phi + 2.1);
            break;
        // Any other shape number leaves the offset at zero, so the point rests at padX and padY
        // while the phase and rotation still move on.
        default: break;
    }

    // Width and height are applied before the rotation, so a flattened shape turns as a whole
    // instead of being squeezed along fixed axes.
    const float sx = (float) (px * w);
    const float sy = (float) (py * h);
    const float rotation = (float) ((double) s.angleDegrees * kPi / 180.0 + harmMotionSpin);
    const float c = std::cos (rotation), sn = std::sin (rotation);
    const float dx = sx * c - sy * sn;
    const float dy = sx * sn + sy * c;

    Point out;
    // A path that leaves the pad slides along its edge: padX 0.9 with an offset of 0.3 gives 1.0.
    out.x = std::clamp (s.padX + dx, 0.0f, 1.0f);
    out.y = std::clamp (s.padY + dy, 0.0f, 1.0f);
    out.rotation = rotation;
    // The unwrapped phase as a fraction of the current turn: a phase of 3 pi gives 0.5.
    out.phase = (float) (std::fmod (harmMotionPhase, kTwoPi) / kTwoPi);
    return out;
}

//==============================================================================
float VowelFilter::interpolate (const std::array<float, 5>& table, float x) noexcept
{
    // Five table entries sit at x = 0, 0.25, 0.5, 0.75 and 1. For x = 0.3, t is 1.2, so entry 1
    // blends with entry 2 at f = 0.2, which the smooth curve turns into s = 0.104. The curve is
    // flat at the entries, so there is no kink when x crosses one. The index stops at 3 so that x
    // = 1 reads entry 4 with s = 1 and not past the end.
    const float t = 4.0f * x;
    const int i = std::clamp ((int) t, 0, 3);
    const float f = t - (float) i;
    const float s = f * f * (3.0f - 2.0f * f);
    return table[(size_t) i] * (1.0f - s) + table[(size_t) i + 1] * s;
}

// Sets where the glides are heading; the running padX, padY and mixNow are left alone, so a new
// block causes no step in the sound.
void VowelFilter::setBlockTargets (float x, float y, float mix, double sampleRate) noexcept
{
    targetX = x;
    targetY = y;
    targetMix = mix;
    sr = (float) sampleRate;
    // Turns per sample of a 0.3 Hz wobble; the phase is counted in turns, from 0 to 1.
    wobbleStep = sampleRate > 0.0 ? (float) (0.3 / sampleRate) : 0.0f;
    // Centres also stay below the Nyquist frequency, where a band-pass would turn unstable.
    maxCentre = sampleRate > 0.0 ? std::min (18000.0f, 0.49f * sr) : 18000.0f;
#if defined(__SSE2__)
    // The wide path is built for AVX2 whatever the rest of the program targets, so it may run only
    // where the processor reports it.
    wide = __builtin_cpu_supports ("avx2") != 0;
#endif
}

// The part of a design that comes before the sines: the glides, the table lookups, the wobble, the
// centres and the Qs. It moves the state on by one sample, so it must be called exactly once per
// sample. False means the sample passes unfiltered.
bool VowelFilter::designFront (Design& out) noexcept
{
    // The glides come before the early return: if they stopped while the filter is out, padY could
    // not climb past the threshold to bring it back in.
    padX += kPadSmoothing * (targetX - padX);
    padY += kPadSmoothing * (targetY - padY);
    mixNow += kPadSmoothing * (targetMix - mixNow);

    const float y = padY;
    // The depth is practically nothing here, so the work is skipped. The test on sr also keeps the
    // division by it in design() valid, and written this way it catches NaN too. The wobble stands
    // still meanwhile.
    if (y <= 0.01f || ! (sr > 0.0f))
        return false;

    const auto& T = kHarmFormants;
    const float x = padX;
    // The same blend as interpolate(), its position worked out once for all seven tables.
    const float t = 4.0f * x;
    // The cap at 3 keeps at + 1 inside the five entries when x is 1.
    const int at = std::clamp ((int) t, 0, 3);
    const float frac = t - (float) at;
    const float sm = frac * frac * (3.0f - 2.0f * frac);
    auto blend = [at, sm] (const std::array<float, 5>& table) noexcept
    { return table[(size_t) at] * (1.0f - sm) + table[(size_t) at + 1] * sm; };
    const float f1 = blend (T.fmtF1), f2 = blend (T.fmtF2), f3 = blend (T.fmtF3);
    const float q1 = blend (T.fmtQ1), q2 = blend (T.fmtQ2);
    out.g2 = blend (T.fmtG2);
    out.g3 = blend (T.fmtG3);

    // Going up the pad makes the resonances sharper, the sides further apart and the wobble wider.
    // At y = 0.5 the Q factor is 0.875, the spread 14 Hz and the wobble depth 27.5 Hz.
    const float qScale = 0.45f + 0.85f * y;
    const float spread = 8.0f + 12.0f * y;
    const float d = 15.0f + 25.0f * y;

    // One subtraction is enough to wrap, as the step is far below 1 at audio rates.
    wobble += wobbleStep;
    if (wobble >= 1.0f)
        wobble -= 1.0f;
    const float theta = kTwoPiF * wobble;
#if defined(__SSE2__)
    // Both wobble sines come from one vector call, in lanes 0 and 1; the other two lanes are
    // fillers.
    __m128 wobbleSin, wobbleCos;
    vowelSinCos4 (_mm_setr_ps (theta, 1.37f * theta + 0.8f, 0.0f, 0.0f), wobbleSin, wobbleCos);
    const float w1 = _mm_cvtss_f32 (wobbleSin);
    const float w2 = _mm_cvtss_f32 (_mm_shuffle_ps (wobbleSin, wobbleSin, _MM_SHUFFLE (1, 1, 1, 1)));
#else
    const float w1 = std::sin (theta);
    const float w2 = std::sin (1.37f * theta + 0.8f);
#endif

    // F1 and F3 share a wobble and F2 has its own, so the formants do not all drift together. At y
    // = 1 they move by up to 40, 60 and 20 Hz.
    const float c1 = f1 + d * w1;
    const float c2 = f2 + 1.5f * d * w2;
    const float c3 = f3 + 0.5f * d * w1;

    // The upper limit is applied last, so it wins if a very low sample rate puts maxCentre under
    // 80 Hz.
    auto limit = [this] (float c) noexcept { return std::min (std::max (c, 80.0f), maxCentre); };
    // The left side is tuned down and the right side up, which gives the stereo width: at y = 1
    // the F1 and F2 pairs lie 40 Hz apart and the F3 pair 20 Hz. This order of lanes is the one
    // that bandQ, the band inputs and blendFormants rely on.
    centres = { limit (c1 - spread), limit (c2 - spread), limit (c3 - spread / 2.0f),
                limit (c1 + spread), limit (c2 + spread), limit (c3 + spread / 2.0f) };

    // F3 has no Q table and starts from a fixed 8. The two padding lanes have Q 1 so that dividing
    // by it stays defined.
    bandQ = { q1 * qScale, q2 * qScale, 8.0f * qScale, q1 * qScale, q2 * qScale, 8.0f * qScale, 1.0f, 1.0f };
    out.depth = y;
    out.mix = mixNow;
    return true;
}

// The band-pass coefficients from each lane's angle sine and cosine and Q,
// four bands to a vector (the padding lanes silent: sine and cosine 0, Q 1).
bool VowelFilter::design (Design& out) noexcept
{
    if (! designFront (out))
        return false;

#if defined(__SSE2__)
    const __m128 vSr = _mm_set1_ps (sr), twoPi = _mm_set1_ps (kTwoPiF);
    const __m128 one = _mm_set1_ps (1.0f), two = _mm_set1_ps (2.0f);
    __m128 sinA, cosA, sinB, cosB;
    vowelSinCos4 (_mm_div_ps (_mm_mul_ps (twoPi, _mm_loadu_ps (centres.data())), vSr), sinA, cosA);
    vowelSinCos4 (_mm_div_ps (_mm_mul_ps (twoPi, _mm_setr_ps (centres[4], centres[5], 0.0f, 0.0f)), vSr), sinB, cosB);
    // Keeps the two real bands and clears the padding lanes. The cosine of their zero angle would
    // otherwise be 1, unlike in the scalar branch.
    const __m128 bands = _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0));
    sinB = _mm_and_ps (sinB, bands);
    cosB = _mm_and_ps (cosB, bands);
    // Peak gain at the centre equals Q, so sharper bands are also louder. With the centre at a
    // quarter of the sample rate (sine 1, cosine 0) and Q 2, alpha is 0.25 and a0 is 1.25, which
    // gives b0 = 0.4, a1 = 0 and a2 = 0.6, and so a gain of 0.8 / 0.4 = 2.
    const auto coefficients = [&] (__m128 sinW, __m128 cosW, __m128 q, size_t lane) noexcept
    {
        const __m128 alpha = _mm_div_ps (sinW, _mm_mul_ps (two, q));
        const __m128 a0 = _mm_add_ps (one, alpha);
        // Aligned stores: the arrays in Design need 16-byte alignment here and 32-byte alignment
        // for the AVX2 path.
        _mm_store_ps (out.b0.data() + lane, _mm_div_ps (_mm_div_ps (sinW, two), a0));
        _mm_store_ps (out.a1.data() + lane, _mm_div_ps (_mm_mul_ps (_mm_set1_ps (-2.0f), cosW), a0));
        _mm_store_ps (out.a2.data() + lane, _mm_div_ps (_mm_sub_ps (one, alpha), a0));
    };
    coefficients (sinA, cosA, _mm_load_ps (bandQ.data()), 0);
    coefficients (sinB, cosB, _mm_load_ps (bandQ.data() + 4), 4);
#else
    for (size_t b = 0; b < kBandLanes; ++b)
    {
        const float w = b < 6 ? kTwoPiF * centres[b] / sr : 0.0f;
        bandSin[b] = b < 6 ? std::sin (w) : 0.0f;
        bandCos[b] = b < 6 ? std::cos (w) : 0.0f;
    }
    for (size_t b = 0; b < kBandLanes; ++b)
    {
        const float sinW = bandSin[b], cosW = bandCos[b];
        const float alpha = sinW / (2.0f * bandQ[b]);
        const float a0 = 1.0f + alpha;
        out.b0[b] = (sinW / 2.0f) / a0;
        out.a1[b] = -2.0f * cosW / a0;
        out.a2[b] = (1.0f - alpha) / a0;
    }
#endif
    return true;
}

// Each band keeps its last two inputs and outputs between calls. A sample that is passed through
// does not come here, so the filter resumes from the states it had when it went out.
Frame VowelFilter::runBands (Frame sig, const Design& d) noexcept
{
    // The bands run (b1 is always 0 for these band-passes; b2 is -b0, the same
    // value as -(sinW / 2) / a0: division rounds symmetrically).
    bandIn = { sig.l, sig.l, sig.l, sig.r, sig.r, sig.r, 0.0f, 0.0f };
    for (size_t b = 0; b < kBandLanes; ++b)
    {
        const float b2 = -d.b0[b];
        const float out = d.b0[b] * bandIn[b] + b2 * in2[b] - d.a1[b] * out1[b] - d.a2[b] * out2[b];
        // The older value moves first; the other way round, in2 would receive the current input.
        in2[b] = in1[b];
        in1[b] = bandIn[b];
        out2[b] = out1[b];
        out1[b] = out;
        bandOut[b] = out;
    }

    return blendFormants (bandOut.data(), d.g2, d.g3, d.depth, d.mix, sig.l, sig.r);
}

// The path for a single sample. When design() reports the filter out, the input goes through
// untouched, but the glides have still moved on.
Frame VowelFilter::process (Frame sig) noexcept
{
    Design d;
    return design (d) ? runBands (sig, d) : sig;
}

#if defined(__SSE2__)
// runBands along a stretch: the same operations per lane, the states kept in
// registers. Always inlined, so each register width is built for its caller's
// instruction set.
template <typename V, typename Blend>
__attribute__ ((always_inline)) inline void VowelFilter::runBandsAlong (float* left, float* right, const Design* designs,
                                                                        const bool* active, int m, Blend blend) noexcept
{
    // The number of registers follows from the vector type: __m128 gives two registers of four
    // lanes.
    constexpr size_t kLanes = sizeof (V) / sizeof (float);
    constexpr size_t kRegisters = kBandLanes / kLanes;
    static_assert (kRegisters * kLanes == kBandLanes, "whole registers of bands");

    V i1[kRegisters], i2[kRegisters], o1[kRegisters], o2[kRegisters];
    for (size_t k = 0; k < kRegisters; ++k)
    {
        // Copying through memcpy asks for no particular alignment of the state arrays.
        std::memcpy (&i1[k], in1.data() + k * kLanes, sizeof (V));
        std::memcpy (&i2[k], in2.data() + k * kLanes, sizeof (V));
        std::memcpy (&o1[k], out1.data() + k * kLanes, sizeof (V));
        std::memcpy (&o2[k], out2.data() + k * kLanes, sizeof (V));
    }
    for (int t = 0; t < m; ++t)
    {
        // An inactive sample leaves both the buffer and the states as they are, as process() does.
        if (! active[t])
            continue;
        const Design& d = designs[t];
        const float sl = left[t], sr_ = right[t];
        // The input lanes (F1, F2, F3 left, then right, then two silent) built in registers.
        V in[kRegisters];
        // Resolved at compile time, because eight initialisers would not compile for a four-lane
        // type.
        if constexpr (kRegisters == 1)
            in[0] = V { sl, sl, sl, sr_, sr_, sr_, 0.0f, 0.0f };
        else
        {
            in[0] = V { sl, sl, sl, sr_ };
            in[1] = V { sr_, sr_, 0.0f, 0.0f };
        }
        alignas (32) float bands[kBandLanes];
        for (size_t k = 0; k < kRegisters; ++k)
        {
            V b0, a1, a2;
            std::memcpy (&b0, d.b0.data() + k * kLanes, sizeof (V));
            std::memcpy (&a1, d.a1.data() + k * kLanes, sizeof (V));
            std::memcpy (&a2, d.a2.data() + k * kLanes, sizeof (V));
            const V b2 = -b0;   // b1 is always 0 for these band-passes
            const V out = b0 * in[k] + b2 * i2[k] - a1 * o1[k] - a2 * o2[k];
            i2[k] = i1[k];
            i1[k] = in[k];
            o2[k] = o1[k];
            o1[k] = out;
            std::memcpy (bands + k * kLanes, &out, sizeof (V));
        }
        // The blend takes the dry values read at the top of the loop, since the buffers are
        // overwritten in place.
        const Frame y = blend (bands, t, sl, sr_);
        left[t] = y.l;
        right[t] = y.r;
    }
    // The states go back to the members so that the next stretch, or a single process() call,
    // carries on without a break.
    for (size_t k = 0; k < kRegisters; ++k)
    {
        std::memcpy (in1.data() + k * kLanes, &i1[k], sizeof (V));
        std::memcpy (in2.data() + k * kLanes, &i2[k], sizeof (V));
        std::memcpy (out1.data() + k * kLanes, &o1[k], sizeof (V));
        std::memcpy (out2.data() + k * kLanes, &o2[k], sizeof (V));
    }
}
#endif

// Filters in place. At most kMaxRun samples may be passed, the size of the local arrays.
void VowelFilter::processRun (float* left, float* right, int m) noexcept
{
#if defined(__SSE2__)
    // The choice is made before any design() call, because both paths advance the glides and the
    // wobble themselves.
    if (wide)
    {
        processRunWide (left, right, m);
        return;
    }
#endif
    // All designs come first and the bands second. This is possible because a design depends on
    // the controls and never on the audio.
    Design designs[kMaxRun];
    bool active[kMaxRun];
    bool any = false;
    for (int t = 0; t < m; ++t)
    {
        active[t] = design (designs[t]);
        any = any || active[t];
    }
    if (! any)
        return;

#if defined(__SSE2__)
    runBandsAlong<__m128> (left, right, designs, active, m, [&designs] (const float* bands, int t, float sl, float sr_) noexcept {
        const Design& d = designs[t];
        return blendFormants (bands, d.g2, d.g3, d.depth, d.mix, sl, sr_);
    });
#else
    for (int t = 0; t < m; ++t)
    {
        if (! active[t])
            continue;
        const Frame y = runBands ({ left[t], right[t] }, designs[t]);
        left[t] = y.l;
        right[t] = y.r;
    }
#endif
}

#if defined(__SSE2__)
namespace
{
    // Helpers of the eight-sample design (lambdas would not take the target).
    __attribute__ ((target ("avx2"))) inline __m256 tableLanes (const std::array<float, 5>& v) noexcept
    {
        // The last entry fills the spare lanes. The indices used go up to 4 at most, so the
        // filling is not picked.
        return _mm256_setr_ps (v[0], v[1], v[2], v[3], v[4], v[4], v[4], v[4]);
    }

    // interpolate()'s blend with a position per lane.
    __attribute__ ((target ("avx2"))) inline __m256 blendLanes (__m256 tab, __m256i at, __m256i next, __m256 rest, __m256 sm) noexcept
    {
        // The permute acts as a table lookup: each lane fetches the entry named by its own index,
        // all from one register.
        return _mm256_add_ps (_mm256_mul_ps (_mm256_permutevar8x32_ps (tab, at), rest), _mm256_mul_ps (_mm256_permutevar8x32_ps (tab, next), sm));
    }

    // std::min (std::max (c, low), high), NaN passing as there.
    __attribute__ ((target ("avx2"))) inline __m256 limitLanes (__m256 c, __m256 low, __m256 high) noexcept
    {
        // The operand order matters: these instructions return the second operand when either is
        // NaN, so swapping them would turn a NaN into a limit.
        return _mm256_min_ps (high, _mm256_max_ps (low, c));
    }

    // Swaps rows and columns: lane 5 of r[2] ends up in lane 2 of r[5]. Pairs are interleaved,
    // then joined into fours within the 128-bit halves, and lastly the low halves (0x20) and high
    // halves (0x31) are put together. It is its own inverse, so it serves both the designs and the
    // band outputs.
    __attribute__ ((target ("avx2"))) inline void transpose8 (__m256* r) noexcept
    {
        const __m256 t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
        const __m256 t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
        const __m256 t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
        const __m256 s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)), s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)), s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0)), s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0)), s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
        r[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
        r[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
        r[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
        r[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
        r[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
        r[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
        r[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
        r[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
    }

    // The bands' states along a stretch, in registers.
    struct BandStates
    {
        // The last and the second last input, then the last and the second last output, with one
        // band per lane.
        __m256 i1, i2, o1, o2;
    };

    // runBandsAlong's step for one sample on one eight-lane register (the same
    // operations in the same order); its band outputs kept for the blend.
    __attribute__ ((target ("avx2"), always_inline)) inline void bandSample (BandStates& st, const float* b0p, const float* a1p,
                                                                            const float* a2p, float sl, float sr_, float* bands) noexcept
    {
        const __m256 in = _mm256_setr_ps (sl, sl, sl, sr_, sr_, sr_, 0.0f, 0.0f);
        const __m256 b0 = _mm256_load_ps (b0p), a1 = _mm256_load_ps (a1p), a2 = _mm256_load_ps (a2p);
        const __m256 b2 = _mm256_xor_ps (b0, _mm256_set1_ps (-0.0f));   // b1 is always 0 for these band-passes
        const __m256 out = _mm256_sub_ps (_mm256_sub_ps (_mm256_add_ps (_mm256_mul_ps (b0, in), _mm256_mul_ps (b2, st.i2)),
                                                         _mm256_mul_ps (a1, st.o1)),
                                          _mm256_mul_ps (a2, st.o2));
        st.i2 = st.i1;
        st.i1 = in;
        st.o2 = st.o1;
        st.o1 = out;
        _mm256_store_ps (bands, out);
    }

    // bandSample() for sample t of a stretch, unless the filter is out there
    // (its band outputs then zero, left out by the blend).
    template <typename Design>
    __attribute__ ((target ("avx2"), always_inline)) inline void runBandSample (BandStates& st, const Design* designs, const bool* active,
                                                                               const float* left, const float* right,
                                                                               float (*bands)[8], int t) noexcept
    {
        // The active test also guards the read of designs[t], which is not filled in for padding
        // samples. Zeros are stored so that the blend does not load uninitialised values.
        if (active[t])
            bandSample (st, designs[t].b0.data(), designs[t].a1.data(), designs[t].a2.data(), left[t], right[t], bands[t]);
        else
            _mm256_store_ps (bands[t], _mm256_setzero_ps());
    }

    // blendFormants() for the eight samples from t0, a sample per lane (the
    // same operations in the same order), into the stretch's first m samples
    // where the filter is in.
    __attribute__ ((target ("avx2"), always_inline)) inline void blendGroup (float (*bands)[8], const float* g2s, const float* g3s,
                                                                            const float* depths, const float* mixes,
                                                                            const float* activeMask, const float* inL, const float* inR,
                                                                            float* left, float* right, int m, int t0) noexcept
    {
        // The rows arrive as one sample's bands each; after the transpose b[0] holds F1 left for
        // eight samples, b[3] F1 right, and so on.
        __m256 b[8];
        for (int k = 0; k < 8; ++k)
            b[k] = _mm256_load_ps (bands[t0 + k]);
        transpose8 (b);
        const __m256 one = _mm256_set1_ps (1.0f);
        const __m256 g2 = _mm256_load_ps (g2s + t0), g3 = _mm256_load_ps (g3s + t0);
        const __m256 depth = _mm256_load_ps (depths + t0), mix = _mm256_load_ps (mixes + t0);
        const __m256 sl = _mm256_load_ps (inL + t0), sr_ = _mm256_load_ps (inR + t0);
        const __m256 formantL = _mm256_add_ps (_mm256_add_ps (b[0], _mm256_mul_ps (g2, b[1])), _mm256_mul_ps (g3, b[2]));
        const __m256 formantR = _mm256_add_ps (_mm256_add_ps (b[3], _mm256_mul_ps (g2, b[4])), _mm256_mul_ps (g3, b[5]));
        const __m256 dry = _mm256_sub_ps (one, depth), wet = _mm256_mul_ps (_mm256_set1_ps (0.85f), depth);
        const __m256 vL = _mm256_add_ps (_mm256_mul_ps (dry, sl), _mm256_mul_ps (wet, formantL));
        const __m256 vR = _mm256_add_ps (_mm256_mul_ps (dry, sr_), _mm256_mul_ps (wet, formantR));
        const __m256 keep = _mm256_sub_ps (one, mix);
        const __m256 yL = _mm256_add_ps (_mm256_mul_ps (keep, sl), _mm256_mul_ps (mix, vL));
        const __m256 yR = _mm256_add_ps (_mm256_mul_ps (keep, sr_), _mm256_mul_ps (mix, vR));
        const __m256 in = _mm256_load_ps (activeMask + t0);
        // A full group is written straight to the buffers. A partial last group goes through the
        // tail arrays, as an eight-lane store would write past sample m.
        if (t0 + 8 <= m)
        {
            _mm256_storeu_ps (left + t0, _mm256_blendv_ps (sl, yL, in));
            _mm256_storeu_ps (right + t0, _mm256_blendv_ps (sr_, yR, in));
            return;
        }
        alignas (32) float tailL[8], tailR[8];
        _mm256_store_ps (tailL, _mm256_blendv_ps (sl, yL, in));
        _mm256_store_ps (tailR, _mm256_blendv_ps (sr_, yR, in));
        for (int t = t0; t < m; ++t)
        {
            left[t] = tailL[t - t0];
            right[t] = tailR[t - t0];
        }
    }
}
#endif

#if defined(__SSE2__)
// processRun with the designs worked out eight samples at a time (a lane per
// sample, the same operations per lane as design() and the pad glide and
// wobble sample after sample as designFront()), turned to one eight-lane
// register of bands per sample for the run: the same samples.
__attribute__ ((target ("avx2"))) void VowelFilter::processRunWide (float* left, float* right, int m) noexcept
{
    // Leaves room to round the last group up to eight samples.
    constexpr int kPadded = kMaxRun + 8;
    alignas (32) float xs[kPadded], ys[kPadded], wobbles[kPadded], mixes[kPadded];
    alignas (32) float inL[kPadded], inR[kPadded], activeMask[kPadded];
    bool active[kPadded];
    bool any = false;
    int last = -1;
    // The glides and the wobble depend on the sample before, so they are stepped one at a time and
    // recorded for the vector part. The input is copied too, giving it the alignment and padding
    // that the blend loads need.
    for (int t = 0; t < m; ++t)
    {
        padX += kPadSmoothing * (targetX - padX);
        padY += kPadSmoothing * (targetY - padY);
        mixNow += kPadSmoothing * (targetMix - mixNow);
        active[t] = padY > 0.01f && sr > 0.0f;
        if (active[t])
        {
            // The wobble moves on active samples alone, as it does behind the early return in
            // designFront().
            wobble += wobbleStep;
            if (wobble >= 1.0f)
                wobble -= 1.0f;
            any = true;
            last = t;
        }
        xs[t] = padX;
        ys[t] = padY;
        wobbles[t] = wobble;
        mixes[t] = mixNow;
        inL[t] = left[t];
        inR[t] = right[t];
        activeMask[t] = active[t] ? -1.0f : 0.0f;   // the sign bit picks the blend
    }
    // Also protects the end of the method, where last would still be -1 as an index. The glides
    // have already been updated.
    if (! any)
        return;
    // Rounds up: 20 samples make 3 groups, with slots 20 to 23 filled below.
    const int groups = (m + 7) / 8;
    for (int t = m; t < 8 * groups; ++t)
    {
        // Harmless mid-range values for the unused lanes, so their arithmetic stays ordinary; the
        // zero mask and active = false keep them out of the result.
        xs[t] = ys[t] = mixes[t] = 0.5f;
        wobbles[t] = inL[t] = inR[t] = activeMask[t] = 0.0f;
        active[t] = false;
    }

    Design designs[kMaxRun];
    alignas (32) float g2s[kPadded], g3s[kPadded], lastCentres[6][8];
    alignas (32) float bands[kPadded][8];   // each sample's band outputs, blended a group at a time
    const auto& T = kHarmFormants;
    const __m256 tF1 = tableLanes (T.fmtF1), tF2 = tableLanes (T.fmtF2), tF3 = tableLanes (T.fmtF3), tQ1 = tableLanes (T.fmtQ1),
                 tQ2 = tableLanes (T.fmtQ2), tG2 = tableLanes (T.fmtG2), tG3 = tableLanes (T.fmtG3);
    const __m256 one = _mm256_set1_ps (1.0f), two = _mm256_set1_ps (2.0f), half = _mm256_set1_ps (0.5f);
    const __m256 vSr = _mm256_set1_ps (sr), twoPi = _mm256_set1_ps (kTwoPiF);
    const __m256 low = _mm256_set1_ps (80.0f), high = _mm256_set1_ps (maxCentre);
    // The bands run a group behind the designs, one sample of the group before
    // after each band designed here: this group's divisions (waiting on the
    // divider) and the bands' chain of dependent steps go side by side. Each
    // sample still has its own design and the same operations.
    BandStates st { _mm256_loadu_ps (in1.data()), _mm256_loadu_ps (in2.data()), _mm256_loadu_ps (out1.data()),
                    _mm256_loadu_ps (out2.data()) };
    // With 20 samples, designing group 1 runs the bands of samples 0 to 7, group 2 those of 8 to
    // 15, and the step after the loop takes the rest.
    for (int g = 0; g < groups; ++g)
    {
        const int t0 = 8 * g;
        const __m256 x = _mm256_load_ps (xs + t0), y = _mm256_load_ps (ys + t0);
        const __m256 tt = _mm256_mul_ps (_mm256_set1_ps (4.0f), x);
        // Truncates and then limits to 0..3, the same as the cast and clamp in designFront().
        const __m256i at = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_cvttps_epi32 (tt), _mm256_setzero_si256()), _mm256_set1_epi32 (3));
        const __m256i next = _mm256_add_epi32 (at, _mm256_set1_epi32 (1));
        const __m256 frac = _mm256_sub_ps (tt, _mm256_cvtepi32_ps (at));
        const __m256 sm = _mm256_mul_ps (_mm256_mul_ps (frac, frac), _mm256_sub_ps (_mm256_set1_ps (3.0f), _mm256_mul_ps (two, frac)));
        const __m256 rest = _mm256_sub_ps (one, sm);
        const __m256 f1 = blendLanes (tF1, at, next, rest, sm), f2 = blendLanes (tF2, at, next, rest, sm),
                     f3 = blendLanes (tF3, at, next, rest, sm), q1 = blendLanes (tQ1, at, next, rest, sm),
                     q2 = blendLanes (tQ2, at, next, rest, sm);
        _mm256_store_ps (g2s + t0, blendLanes (tG2, at, next, rest, sm));
        _mm256_store_ps (g3s + t0, blendLanes (tG3, at, next, rest, sm));

        const __m256 qScale = _mm256_add_ps (_mm256_set1_ps (0.45f), _mm256_mul_ps (_mm256_set1_ps (0.85f), y));
        const __m256 spread = _mm256_add_ps (_mm256_set1_ps (8.0f), _mm256_mul_ps (_mm256_set1_ps (12.0f), y));
        const __m256 d = _mm256_add_ps (_mm256_set1_ps (15.0f), _mm256_mul_ps (_mm256_set1_ps (25.0f), y));

        const __m256 theta = _mm256_mul_ps (twoPi, _mm256_load_ps (wobbles + t0));
        __m256 w1, w2, unused;
        vowelSinCos8 (theta, w1, unused);
        vowelSinCos8 (_mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (1.37f), theta), _mm256_set1_ps (0.8f)), w2, unused);

        const __m256 c1 = _mm256_add_ps (f1, _mm256_mul_ps (d, w1));
        const __m256 c2 = _mm256_add_ps (f2, _mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (1.5f), d), w2));
        const __m256 c3 = _mm256_add_ps (f3, _mm256_mul_ps (_mm256_mul_ps (half, d), w1));
        const __m256 halfSpread = _mm256_div_ps (spread, two);
        const __m256 centre[6] = { limitLanes (_mm256_sub_ps (c1, spread), low, high), limitLanes (_mm256_sub_ps (c2, spread), low, high),
                                   limitLanes (_mm256_sub_ps (c3, halfSpread), low, high), limitLanes (_mm256_add_ps (c1, spread), low, high),
                                   limitLanes (_mm256_add_ps (c2, spread), low, high), limitLanes (_mm256_add_ps (c3, halfSpread), low, high) };
        // Three Qs suffice because left and right share them; b % 3 below maps bands 3 to 5 back
        // to 0 to 2.
        const __m256 q[3] = { _mm256_mul_ps (q1, qScale), _mm256_mul_ps (q2, qScale), _mm256_mul_ps (_mm256_set1_ps (8.0f), qScale) };

        // Band by band, a sample per lane; then turned to a sample's bands per register.
        __m256 b0[8], a1[8], a2[8];
        for (int b = 0; b < 6; ++b)
        {
            // Saves the centres of the group holding the last active sample, for the member update
            // at the end.
            if (last >= t0 && last < t0 + 8)
                _mm256_store_ps (lastCentres[b], centre[b]);
            __m256 sinW, cosW;
            vowelSinCos8 (_mm256_div_ps (_mm256_mul_ps (twoPi, centre[b]), vSr), sinW, cosW);
            const __m256 alpha = _mm256_div_ps (sinW, _mm256_mul_ps (two, q[b % 3]));
            const __m256 a0 = _mm256_add_ps (one, alpha);
            b0[b] = _mm256_div_ps (_mm256_div_ps (sinW, two), a0);
            a1[b] = _mm256_div_ps (_mm256_mul_ps (_mm256_set1_ps (-2.0f), cosW), a0);
            a2[b] = _mm256_div_ps (_mm256_sub_ps (one, alpha), a0);
            // The previous group's designs were stored at the end of its own turn, so they are
            // ready. The six bands cover its first six samples, in order, as the states require.
            if (g > 0)
                runBandSample (st, designs, active, inL, inR, bands, t0 - 8 + b);
        }
        if (g > 0)
        {
            runBandSample (st, designs, active, inL, inR, bands, t0 - 2);
            runBandSample (st, designs, active, inL, inR, bands, t0 - 1);
            // The blend has to wait until all eight band rows of that group are written.
            blendGroup (bands, g2s, g3s, ys, mixes, activeMask, inL, inR, left, right, m, t0 - 8);
        }
        // The values the scalar formulas give for sine 0, cosine 0 and Q 1. With silent input
        // these lanes stay at zero.
        b0[6] = b0[7] = _mm256_setzero_ps();
        a1[6] = a1[7] = _mm256_set1_ps (-0.0f);
        a2[6] = a2[7] = one;

        transpose8 (b0);
        transpose8 (a1);
        transpose8 (a2);
        // Stops at m, so no design is stored for the padding samples. The gains, depth and mix in
        // Design stay unset here: the blend reads them from g2s, g3s, ys and mixes.
        for (int k = 0; k < 8 && t0 + k < m; ++k)
        {
            Design& out = designs[t0 + k];
            _mm256_store_ps (out.b0.data(), b0[k]);
            _mm256_store_ps (out.a1.data(), a1[k]);
            _mm256_store_ps (out.a2.data(), a2[k]);
        }
    }
    // The last group has no later design to run beside, so its bands are run and blended here.
    for (int t = 8 * (groups - 1); t < 8 * groups; ++t)
        runBandSample (st, designs, active, inL, inR, bands, t);
    blendGroup (bands, g2s, g3s, ys, mixes, activeMask, inL, inR, left, right, m, 8 * (groups - 1));
    _mm256_storeu_ps (in1.data(), st.i1);
    _mm256_storeu_ps (in2.data(), st.i2);
    _mm256_storeu_ps (out1.data(), st.o1);
    _mm256_storeu_ps (out2.data(), st.o2);

    // Leaves centres as designFront() would after the last active sample: with last = 17, lane 1
    // of the saved group.
    for (size_t b = 0; b < 6; ++b)
        centres[b] = lastCentres[b][last % 8];
}
#endif
}
