/*
 * Does the shifter's frame transform, its phase and frequency analysis and its phase resynthesis
 * eight floats at a time. The small functions at the top are pure lane arithmetic, and the
 * PVShifter methods run them over the member arrays in whole aligned registers. transformWide
 * works in place on fftRe and fftIm, from which analyseWide takes each bin's magnitude and
 * frequency, with lastPhase carrying the phases from one frame to the next. On the way back,
 * advancePhasesWide moves sumPhase on and sinCosWide then reads it, so the two have to run in that
 * order.
 */
#include "dsp/delay/PVShifter.h"
#include "dsp/common/DspMath.h"
#include "dsp/delay/DelayVectorMath.h"
#include "dsp/delay/PVShifterLanes.h"

#if LM_DELAY_SSE2
 #include <immintrin.h>

// The transform eight values to a register, for processors with AVX2 (chosen
// at preparation). Each butterfly does the operations of the four-lane and
// one-value transforms, in the same order and without fused multiply-adds,
// so all three give the same bits: only the grouping of the butterflies into
// registers differs. Spans 2, 4 and 8 run over sixteen values at a time;
// spans 16 to 512 go two at a time while a group of four quarter-groups sits
// in registers; span 1024 is its own.
namespace lm
{
namespace
{
    constexpr float kHalfPiWide = 1.57079632679489661923f;

    // Takes a where the mask is set and b elsewhere. The mask is applied bit by bit, so each lane
    // must be all ones or all zeros, as greater8 and the integer compares give it.
    __attribute__ ((target ("avx2"))) inline __m256 select8 (__m256 mask, __m256 a, __m256 b) noexcept
    {
        return _mm256_or_ps (_mm256_and_ps (mask, a), _mm256_andnot_ps (mask, b));
    }

    // An ordered compare: a lane holding NaN gives zeros, so it counts as not greater.
    __attribute__ ((target ("avx2"))) inline __m256 greater8 (__m256 a, __m256 b) noexcept { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }

    // delaymath::atan2x4 on eight lanes, operation for operation.
    __attribute__ ((target ("avx2"))) inline __m256 atan2x8 (__m256 y, __m256 x) noexcept
    {
        const __m256 sign = _mm256_set1_ps (-0.0f);
        const __m256 ax = _mm256_andnot_ps (sign, x), ay = _mm256_andnot_ps (sign, y);
        const __m256 mx = _mm256_max_ps (ax, ay), mn = _mm256_min_ps (ax, ay);
        // Where both inputs are zero the division gives NaN; the mask turns that lane into 0, so
        // the angle of an empty bin is defined and no NaN enters the stored phases.
        const __m256 a = _mm256_and_ps (_mm256_div_ps (mn, mx), greater8 (mx, _mm256_setzero_ps()));
        const __m256 one = _mm256_set1_ps (1.0f);
        const __m256 big = greater8 (a, _mm256_set1_ps (delaymath::kTanEighthPi));
        // The polynomial is only good for small arguments, so a ratio above tan (pi/8) is folded
        // by atan (a) = pi/4 + atan ((a - 1) / (a + 1)). A ratio of 1 becomes t = 0, and the pi/4
        // added below is the whole answer.
        const __m256 t = select8 (big, _mm256_div_ps (_mm256_sub_ps (a, one), _mm256_add_ps (a, one)), a);
        const __m256 z = _mm256_mul_ps (t, t);
        __m256 p = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (8.05374449538e-2f), z), _mm256_set1_ps (1.38776856032e-1f));
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (1.99777106478e-1f));
        p = _mm256_sub_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (3.33329491539e-1f));
        const __m256 small = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (p, z), t), t);
        __m256 r = _mm256_add_ps (_mm256_and_ps (big, _mm256_set1_ps (delaymath::kQuarterPi)), small);
        // The ratio was smaller over larger, so where |y| is the larger the angle found is the one
        // from the y axis and is taken from pi/2.
        r = select8 (greater8 (ay, ax), _mm256_sub_ps (_mm256_set1_ps (delaymath::kHalfPiF), r), r);
        // The shift spreads the sign bit over the lane, so -0.0 counts as negative, which a
        // compare with zero would miss. For y = 1, x = -1 the first-quadrant pi/4 becomes pi -
        // pi/4 = 3pi/4.
        const __m256 xNegative = _mm256_castsi256_ps (_mm256_srai_epi32 (_mm256_castps_si256 (x), 31));
        r = select8 (xNegative, _mm256_sub_ps (_mm256_set1_ps (delaymath::kPi), r), r);
        // Up to here r is the angle for |y| and not negative, so putting in y's sign bit negates
        // it where y is negative.
        return _mm256_or_ps (r, _mm256_and_ps (y, sign));
    }

    // delaymath::sinCos4 on eight lanes, operation for operation.
    __attribute__ ((target ("avx2"))) inline void sinCos8 (__m256 x, __m256& s, __m256& c) noexcept
    {
        // The nearest whole number of quarter turns, which leaves a remainder within about pi/4 of
        // zero for the polynomials. For x = 2, j = 1 and r is about 0.429.
        const __m256i j = _mm256_cvtps_epi32 (_mm256_mul_ps (x, _mm256_set1_ps (0.63661977236758134308f)));
        const __m256 fj = _mm256_cvtepi32_ps (j);
        // pi/2 is subtracted in three parts. The first has few significant bits, so its product
        // with a small j is exact and the subtraction keeps the low bits that a single rounded
        // pi/2 would lose. Merging the three steps would change the result.
        __m256 r = _mm256_sub_ps (x, _mm256_mul_ps (fj, _mm256_set1_ps (1.5703125f)));
        r = _mm256_sub_ps (r, _mm256_mul_ps (fj, _mm256_set1_ps (4.837512969970703125e-4f)));
        r = _mm256_sub_ps (r, _mm256_mul_ps (fj, _mm256_set1_ps (7.54978995489188216e-8f)));
        const __m256 z = _mm256_mul_ps (r, r);

        __m256 sp = _mm256_add_ps (_mm256_set1_ps (8.3321608736e-3f), _mm256_mul_ps (z, _mm256_set1_ps (-1.9515295891e-4f)));
        sp = _mm256_add_ps (_mm256_set1_ps (-1.6666654611e-1f), _mm256_mul_ps (z, sp));
        const __m256 sr = _mm256_add_ps (r, _mm256_mul_ps (_mm256_mul_ps (r, z), sp));

        __m256 cp = _mm256_add_ps (_mm256_set1_ps (-1.388731625493765e-3f), _mm256_mul_ps (z, _mm256_set1_ps (2.443315711809948e-5f)));
        cp = _mm256_add_ps (_mm256_set1_ps (4.166664568298827e-2f), _mm256_mul_ps (z, cp));
        const __m256 cr = _mm256_add_ps (_mm256_sub_ps (_mm256_set1_ps (1.0f), _mm256_mul_ps (_mm256_set1_ps (0.5f), z)),
                                         _mm256_mul_ps (_mm256_mul_ps (z, z), cp));

        const __m256i one = _mm256_set1_epi32 (1), two = _mm256_set1_epi32 (2);
        // An odd number of quarter turns exchanges sine and cosine. With x = 2 and j = 1, the sine
        // is cos (0.429) = 0.909 and the cosine is -sin (0.429) = -0.416.
        const __m256 swap = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (j, one), one));
        // Bit 1 of j moved to the sign position: the sine is negated for j = 2 and 3 modulo 4, the
        // cosine, through j + 1, for 1 and 2. Two's complement makes this hold for negative j too.
        const __m256 sNeg = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_and_si256 (j, two), 30));
        const __m256 cNeg = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_and_si256 (_mm256_add_epi32 (j, one), two), 30));
        s = _mm256_xor_ps (select8 (swap, cr, sr), sNeg);
        c = _mm256_xor_ps (select8 (swap, sr, cr), cNeg);
    }

    // Brings each lane into [-pi, pi] by at most two steps each way, as the
    // four-lane code does.
    __attribute__ ((target ("avx2"))) inline __m256 wrapTwice8 (__m256 x) noexcept
    {
        const __m256 pi = _mm256_set1_ps (lm::kPiF), twoPi = _mm256_set1_ps (lm::kTwoPiF), minusPi = _mm256_set1_ps (-lm::kPiF);
        // Each step compares the result of the one before, so 4.5pi goes to 2.5pi and then 0.5pi.
        // Only inputs within 5pi of zero are sure to end inside the range.
        x = _mm256_sub_ps (x, _mm256_and_ps (greater8 (x, pi), twoPi));
        x = _mm256_sub_ps (x, _mm256_and_ps (greater8 (x, pi), twoPi));
        x = _mm256_add_ps (x, _mm256_and_ps (greater8 (minusPi, x), twoPi));
        x = _mm256_add_ps (x, _mm256_and_ps (greater8 (minusPi, x), twoPi));
        return x;
    }
    // The product of pvlanes::twiddle in intrinsics. The inverse only flips the sign of s: for x =
    // 1 + 2i and w = i the forward product is -2 + i, the inverse one 2 - i.
    __attribute__ ((target ("avx2"))) inline void twiddle8 (bool inverse, __m256 xr, __m256 xi, __m256 c, __m256 s, __m256& tr,
                                                            __m256& ti) noexcept
    {
        if (inverse)
        {
            tr = _mm256_add_ps (_mm256_mul_ps (xr, c), _mm256_mul_ps (xi, s));
            ti = _mm256_sub_ps (_mm256_mul_ps (xi, c), _mm256_mul_ps (xr, s));
        }
        else
        {
            tr = _mm256_sub_ps (_mm256_mul_ps (xr, c), _mm256_mul_ps (xi, s));
            ti = _mm256_add_ps (_mm256_mul_ps (xr, s), _mm256_mul_ps (xi, c));
        }
    }
}

// Butterflies grow from neighbours to the whole frame, so the input must already be in
// bit-reversed order, and the output comes out in natural order. Nothing is scaled here: forward
// followed by inverse gives the input times frameSize. keepImaginary matters only to the inverse.
__attribute__ ((target ("avx2"))) void PVShifter::transformWide (bool inverse, bool keepImaginary) noexcept
{
    float* const re = fftRe;
    float* const im = fftIm;

    // Spans 2, 4 and 8 over sixteen values at a time, left in registers
    // between the spans: the lanes are shuffled so that each butterfly's
    // top and bottom meet, as the four-lane code shuffles them.
    {
        // The twiddles of the span 2 x half start at index half of the tables: 1 for span 2, 2 and
        // 3 for span 4, 4 to 7 for span 8.
        const __m256 c2 = _mm256_set1_ps (tables->spanCos[1]), s2 = _mm256_set1_ps (tables->spanSin[1]);
        const __m256 c4 = _mm256_setr_ps (tables->spanCos[2], tables->spanCos[3], tables->spanCos[2], tables->spanCos[3], tables->spanCos[2], tables->spanCos[3], tables->spanCos[2], tables->spanCos[3]);
        const __m256 s4 = _mm256_setr_ps (tables->spanSin[2], tables->spanSin[3], tables->spanSin[2], tables->spanSin[3], tables->spanSin[2], tables->spanSin[3], tables->spanSin[2], tables->spanSin[3]);
        const __m256 c8 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tables->spanCos + 4));
        const __m256 s8 = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (tables->spanSin + 4));
        for (int g = 0; g < frameSize; g += 16)
        {
            __m256 r0 = _mm256_load_ps (re + g), r1 = _mm256_load_ps (re + g + 8);
            __m256 i0 = _mm256_load_ps (im + g), i1 = _mm256_load_ps (im + g + 8);
            __m256 tr, ti;

            // Span 2: pairs (0 1) (2 3) ...
            {
                // The shuffles work inside each 128-bit half, so the tops are values 0 2 8 10 4 6
                // 12 14 and the bottoms 1 3 9 11 5 7 13 15. The unpacks below put the results back
                // as 0 to 7 and 8 to 15.
                const __m256 topR = _mm256_shuffle_ps (r0, r1, _MM_SHUFFLE (2, 0, 2, 0)), botR = _mm256_shuffle_ps (r0, r1, _MM_SHUFFLE (3, 1, 3, 1));
                const __m256 topI = _mm256_shuffle_ps (i0, i1, _MM_SHUFFLE (2, 0, 2, 0)), botI = _mm256_shuffle_ps (i0, i1, _MM_SHUFFLE (3, 1, 3, 1));
                twiddle8 (inverse, botR, botI, c2, s2, tr, ti);
                const __m256 nbR = _mm256_sub_ps (topR, tr), nbI = _mm256_sub_ps (topI, ti);
                const __m256 ntR = _mm256_add_ps (topR, tr), ntI = _mm256_add_ps (topI, ti);
                r0 = _mm256_unpacklo_ps (ntR, nbR);
                r1 = _mm256_unpackhi_ps (ntR, nbR);
                i0 = _mm256_unpacklo_ps (ntI, nbI);
                i1 = _mm256_unpackhi_ps (ntI, nbI);
            }

            // Span 4: groups [t0 t1 b0 b1].
            {
                // Tops are 0 1 8 9 4 5 12 13, bottoms 2 3 10 11 6 7 14 15. Neighbours in a pair
                // use different twiddles, which is why c4 and s4 repeat a pair of values.
                const __m256 topR = _mm256_shuffle_ps (r0, r1, _MM_SHUFFLE (1, 0, 1, 0)), botR = _mm256_shuffle_ps (r0, r1, _MM_SHUFFLE (3, 2, 3, 2));
                const __m256 topI = _mm256_shuffle_ps (i0, i1, _MM_SHUFFLE (1, 0, 1, 0)), botI = _mm256_shuffle_ps (i0, i1, _MM_SHUFFLE (3, 2, 3, 2));
                twiddle8 (inverse, botR, botI, c4, s4, tr, ti);
                const __m256 nbR = _mm256_sub_ps (topR, tr), nbI = _mm256_sub_ps (topI, ti);
                const __m256 ntR = _mm256_add_ps (topR, tr), ntI = _mm256_add_ps (topI, ti);
                r0 = _mm256_shuffle_ps (ntR, nbR, _MM_SHUFFLE (1, 0, 1, 0));
                r1 = _mm256_shuffle_ps (ntR, nbR, _MM_SHUFFLE (3, 2, 3, 2));
                i0 = _mm256_shuffle_ps (ntI, nbI, _MM_SHUFFLE (1, 0, 1, 0));
                i1 = _mm256_shuffle_ps (ntI, nbI, _MM_SHUFFLE (3, 2, 3, 2));
            }

            // Span 8: the low quad of each eight the top, the high quad the bottom.
            {
                // Only here do values cross the 128-bit halves: tops 0-3 and 8-11, bottoms 4-7 and
                // 12-15. The same two selectors undo the exchange when storing.
                const __m256 topR = _mm256_permute2f128_ps (r0, r1, 0x20), botR = _mm256_permute2f128_ps (r0, r1, 0x31);
                const __m256 topI = _mm256_permute2f128_ps (i0, i1, 0x20), botI = _mm256_permute2f128_ps (i0, i1, 0x31);
                twiddle8 (inverse, botR, botI, c8, s8, tr, ti);
                const __m256 nbR = _mm256_sub_ps (topR, tr), nbI = _mm256_sub_ps (topI, ti);
                const __m256 ntR = _mm256_add_ps (topR, tr), ntI = _mm256_add_ps (topI, ti);
                _mm256_store_ps (re + g, _mm256_permute2f128_ps (ntR, nbR, 0x20));
                _mm256_store_ps (re + g + 8, _mm256_permute2f128_ps (ntR, nbR, 0x31));
                _mm256_store_ps (im + g, _mm256_permute2f128_ps (ntI, nbI, 0x20));
                _mm256_store_ps (im + g + 8, _mm256_permute2f128_ps (ntI, nbI, 0x31));
            }
        }
    }

    // Spans 16 and 32, 64 and 128, 256 and 512.
    for (int half = 8; 4 * half <= frameSize; half <<= 2)
        pvlanes::spanPair<8> (re, im, tables->spanCos, tables->spanSin, half, frameSize, inverse);

    // Span 1024. The inverse keeps only the real outputs (a single
    // shifter's resynthesised frame is real) unless asked for both.
    constexpr int half = frameSize / 2;
    // The pair loop runs for half = 8, 32 and 128 and stops at 512, as four times that exceeds the
    // frame, which leaves this one span without a partner.
    const float* const cs = tables->spanCos + half;
    const float* const sn = tables->spanSin + half;
    for (int i = 0; i < half; i += 8)
    {
        const __m256 bR = _mm256_load_ps (re + half + i), bI = _mm256_load_ps (im + half + i);
        const __m256 c = _mm256_load_ps (cs + i), s = _mm256_load_ps (sn + i);
        const __m256 topR = _mm256_load_ps (re + i);
        // On this path fftIm keeps what span 512 left in it, so it is not the imaginary output and
        // must not be read as such.
        if (inverse && ! keepImaginary)
        {
            const __m256 tr = _mm256_add_ps (_mm256_mul_ps (bR, c), _mm256_mul_ps (bI, s));
            _mm256_store_ps (re + half + i, _mm256_sub_ps (topR, tr));
            _mm256_store_ps (re + i, _mm256_add_ps (topR, tr));
            continue;
        }
        __m256 tr, ti;
        twiddle8 (inverse, bR, bI, c, s, tr, ti);
        const __m256 topI = _mm256_load_ps (im + i);
        _mm256_store_ps (re + half + i, _mm256_sub_ps (topR, tr));
        _mm256_store_ps (im + half + i, _mm256_sub_ps (topI, ti));
        _mm256_store_ps (re + i, _mm256_add_ps (topR, tr));
        _mm256_store_ps (im + i, _mm256_add_ps (topI, ti));
    }
}

// Magnitude and true frequency of every bin, as analyse() works them out.
__attribute__ ((target ("avx2"))) void PVShifter::analyseWide() noexcept
{
    // A hop is a quarter of a frame, so one bin of frequency is pi/2 of phase per hop. A deviation
    // of pi/4 in bin 10 therefore gives 10.5.
    const __m256 halfPi = _mm256_set1_ps (kHalfPiWide);
    const __m256i lanes = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    for (int k = 0; k < paddedBins; k += 8)
    {
        const __m256 re = _mm256_load_ps (fftRe + k), im = _mm256_load_ps (fftIm + k);
        _mm256_store_ps (anaMagnitude + k, _mm256_sqrt_ps (_mm256_add_ps (_mm256_mul_ps (re, re), _mm256_mul_ps (im, im))));
        const __m256 ph = atan2x8 (im, re);
        // The previous frame's phase has to be read before the store below replaces it.
        const __m256 delta = _mm256_sub_ps (ph, _mm256_load_ps (lastPhase + k));
        _mm256_store_ps (lastPhase + k, ph);
        // Takes off the advance a tone exactly on the bin would make. Phases are known only up to
        // whole turns, so the rest is wrapped to the smallest deviation that fits.
        const __m256 dev = wrapTwice8 (_mm256_sub_ps (delta, _mm256_load_ps (tables->binTurns + k)));
        const __m256 bins = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (k), lanes));
        _mm256_store_ps (anaFrequency + k, _mm256_add_ps (_mm256_div_ps (dev, halfPi), bins));
    }
}

// Records the phases alone, leaving magnitudes and frequencies as they were, so the next
// analyseWide has a frame to take its differences from.
__attribute__ ((target ("avx2"))) void PVShifter::analysePhasesWide() noexcept
{
    for (int k = 0; k < paddedBins; k += 8)
        _mm256_store_ps (lastPhase + k, atan2x8 (_mm256_load_ps (fftIm + k), _mm256_load_ps (fftRe + k)));
}

// Each bin's phase moved on by its frequency over a hop, as synthesise()
// moves it.
__attribute__ ((target ("avx2"))) void PVShifter::advancePhasesWide() noexcept
{
    // Four bins of frequency make a whole turn per hop, so they drop out: 10.5 becomes 2.5, or
    // 3.93 radians, and from phase 0 that wraps to -2.36.
    pvlanes::advancePhases<8> (synFrequency, sumPhase, paddedBins, kHalfPiWide, lm::kPiF, lm::kTwoPiF);
}

// Writes whole registers, so both arrays must be aligned to 32 bytes and have room for count
// rounded up to a multiple of eight.
__attribute__ ((target ("avx2"))) void PVShifter::sinCosWide (float* sine, float* cosine, int count) const noexcept
{
    for (int j = 0; j < count; j += 8)
    {
        __m256 s, c;
        sinCos8 (_mm256_load_ps (sumPhase + j), s, c);
        _mm256_store_ps (sine + j, s);
        _mm256_store_ps (cosine + j, c);
    }
}
}
#endif
