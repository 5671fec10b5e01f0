#include "dsp/delay/PVShifter.h"
#include "dsp/common/DspMath.h"
#include "dsp/delay/DelayVectorMath.h"
#include "dsp/delay/PVShifterLanes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace lm
{
namespace
{
    constexpr float kHalfPi = 1.57079632679489661923f;

    // Brings a phase into [-pi, pi]: over-pi values lose 2 pi first, then
    // under-minus-pi values gain 2 pi.
    inline float wrapPhase (float x) noexcept
    {
        while (x > kPiF)
            x -= kTwoPiF;
        while (x < -kPiF)
            x += kTwoPiF;
        return x;
    }

    // v × pi/2 modulo 2 pi, taken on v modulo 4 so that the wrap afterwards
    // needs at most a step or two and keeps the precision of small angles.
    inline float quarterTurns (float v) noexcept
    {
        return (v - 4.0f * std::floor (v * 0.25f)) * kHalfPi;
    }

    // Copies the 1024 values of `natural` to `out` in bit-reversed order
    // (out[bitReverse[i]] = natural[i]). Four values a register: for i =
    // h × 256 + t (h < 4, t < 256) the place is bitReverse[t] + the two bits
    // of h reversed, so the four quarters read side by side, transposed,
    // give four places in a row.
    void toBitReversed (const float* natural, float* out, const int* bitReverse) noexcept
    {
        constexpr int quarter = PVShifter::frameSize / 4;
#if LM_DELAY_SSE2
        for (int t = 0; t < quarter; t += 4)
        {
            // Quarters 0, 2, 1, 3: the order of their places.
            __m128 a = _mm_load_ps (natural + t), b = _mm_load_ps (natural + 2 * quarter + t);
            __m128 c = _mm_load_ps (natural + quarter + t), d = _mm_load_ps (natural + 3 * quarter + t);
            _MM_TRANSPOSE4_PS (a, b, c, d);
            _mm_store_ps (out + bitReverse[t], a);
            _mm_store_ps (out + bitReverse[t + 1], b);
            _mm_store_ps (out + bitReverse[t + 2], c);
            _mm_store_ps (out + bitReverse[t + 3], d);
        }
#else
        for (int i = 0; i < 4 * quarter; ++i)
            out[bitReverse[i]] = natural[i];
#endif
    }
}

const PVShifter::Tables& PVShifter::sharedTables() noexcept
{
    static const Tables built = []
    {
        Tables t {};
        float cosTable[frameSize / 2], sinTable[frameSize / 2];
        for (int i = 0; i < frameSize; ++i)
        {
            const float angle = ((float) i * kTwoPiF) * (1.0f / (float) frameSize);
            t.window[i] = 0.5f - 0.5f * std::cos (angle);
            if (i < frameSize / 2)
            {
                cosTable[i] = std::cos (-angle);
                sinTable[i] = std::sin (-angle);
            }

            int r = 0;
            for (int b = 0; b < 10; ++b)
                r |= ((i >> b) & 1) << (9 - b);
            t.bitReverse[i] = r;
        }

        for (int half = 1; half < frameSize; half <<= 1)
        {
            const int stride = frameSize / (2 * half);
            for (int i = 0; i < half; ++i)
            {
                t.spanCos[half + i] = cosTable[i * stride];
                t.spanSin[half + i] = sinTable[i * stride];
            }
        }
        t.spanCos[0] = t.spanSin[0] = 0.0f;
        for (int k = 0; k < paddedBins; ++k)
            t.binTurns[k] = quarterTurns ((float) k);
        return t;
    }();
    return built;
}

void PVShifter::prepare() noexcept
{
    std::fill (std::begin (inputRing), std::end (inputRing), 0.0f);
    std::fill (std::begin (lastPhase), std::end (lastPhase), 0.0f);
    std::fill (std::begin (sumPhase), std::end (sumPhase), 0.0f);
    std::fill (std::begin (outputAccum), std::end (outputAccum), 0.0f);
    std::fill (std::begin (outputFifo), std::end (outputFifo), 0.0f);
    inputPos = hopCounter = 0;
    fifoRead = fifoWrite = fifoCount = 0;
#if LM_DELAY_SSE2
    wide = __builtin_cpu_supports ("avx2") != 0;
#endif
}

#if LM_DELAY_SSE2
void PVShifter::transformFirstSpans (bool inverse) noexcept
{
    float* const re = fftRe;
    float* const im = fftIm;
    const auto twiddle = [inverse] (__m128 xr, __m128 xi, __m128 c, __m128 s, __m128& tr, __m128& ti)
    { delaymath::twiddle4 (inverse, xr, xi, c, s, tr, ti); };

    // Span 2: pairs (0 1) (2 3) ..., four pairs at a time.
    {
        const __m128 c = _mm_set1_ps (tables->spanCos[1]), s = _mm_set1_ps (tables->spanSin[1]);
        for (int g = 0; g < frameSize; g += 8)
        {
            const __m128 r0 = _mm_load_ps (re + g), r1 = _mm_load_ps (re + g + 4);
            const __m128 i0 = _mm_load_ps (im + g), i1 = _mm_load_ps (im + g + 4);
            const __m128 topR = _mm_shuffle_ps (r0, r1, _MM_SHUFFLE (2, 0, 2, 0)), botR = _mm_shuffle_ps (r0, r1, _MM_SHUFFLE (3, 1, 3, 1));
            const __m128 topI = _mm_shuffle_ps (i0, i1, _MM_SHUFFLE (2, 0, 2, 0)), botI = _mm_shuffle_ps (i0, i1, _MM_SHUFFLE (3, 1, 3, 1));
            __m128 tr, ti;
            twiddle (botR, botI, c, s, tr, ti);
            const __m128 nbR = _mm_sub_ps (topR, tr), nbI = _mm_sub_ps (topI, ti);
            const __m128 ntR = _mm_add_ps (topR, tr), ntI = _mm_add_ps (topI, ti);
            _mm_store_ps (re + g, _mm_unpacklo_ps (ntR, nbR));
            _mm_store_ps (re + g + 4, _mm_unpackhi_ps (ntR, nbR));
            _mm_store_ps (im + g, _mm_unpacklo_ps (ntI, nbI));
            _mm_store_ps (im + g + 4, _mm_unpackhi_ps (ntI, nbI));
        }
    }

    // Span 4: groups [t0 t1 b0 b1], two groups at a time.
    {
        const __m128 c = _mm_setr_ps (tables->spanCos[2], tables->spanCos[3], tables->spanCos[2], tables->spanCos[3]);
        const __m128 s = _mm_setr_ps (tables->spanSin[2], tables->spanSin[3], tables->spanSin[2], tables->spanSin[3]);
        for (int g = 0; g < frameSize; g += 8)
        {
            const __m128 r0 = _mm_load_ps (re + g), r1 = _mm_load_ps (re + g + 4);
            const __m128 i0 = _mm_load_ps (im + g), i1 = _mm_load_ps (im + g + 4);
            const __m128 topR = _mm_shuffle_ps (r0, r1, _MM_SHUFFLE (1, 0, 1, 0)), botR = _mm_shuffle_ps (r0, r1, _MM_SHUFFLE (3, 2, 3, 2));
            const __m128 topI = _mm_shuffle_ps (i0, i1, _MM_SHUFFLE (1, 0, 1, 0)), botI = _mm_shuffle_ps (i0, i1, _MM_SHUFFLE (3, 2, 3, 2));
            __m128 tr, ti;
            twiddle (botR, botI, c, s, tr, ti);
            const __m128 nbR = _mm_sub_ps (topR, tr), nbI = _mm_sub_ps (topI, ti);
            const __m128 ntR = _mm_add_ps (topR, tr), ntI = _mm_add_ps (topI, ti);
            _mm_store_ps (re + g, _mm_shuffle_ps (ntR, nbR, _MM_SHUFFLE (1, 0, 1, 0)));
            _mm_store_ps (re + g + 4, _mm_shuffle_ps (ntR, nbR, _MM_SHUFFLE (3, 2, 3, 2)));
            _mm_store_ps (im + g, _mm_shuffle_ps (ntI, nbI, _MM_SHUFFLE (1, 0, 1, 0)));
            _mm_store_ps (im + g + 4, _mm_shuffle_ps (ntI, nbI, _MM_SHUFFLE (3, 2, 3, 2)));
        }
    }
}
#endif

// Radix-2 butterflies over data already in bit-reversed order, spans 2 to
// 1024; the inverse uses the conjugate twiddle. The vector path does the very
// same operations on each value in the same order, so both paths give the
// same bits.
void PVShifter::transform (bool inverse, bool keepImaginary) noexcept
{
    float* const re = fftRe;
    float* const im = fftIm;
#if LM_DELAY_SSE2
    if (wide)
    {
        transformWide (inverse, keepImaginary);
        return;
    }
    const auto twiddle = [inverse] (__m128 xr, __m128 xi, __m128 c, __m128 s, __m128& tr, __m128& ti)
    { delaymath::twiddle4 (inverse, xr, xi, c, s, tr, ti); };

    transformFirstSpans (inverse);

    // Spans of 8 and more, two at a time where they can be: the spans of
    // 2 × half and 4 × half run over each group of four quarter-groups while
    // it sits in registers. Every butterfly does its own operations as in the
    // one-span loop below, so the bits are the same.
    int half = 4;
    const bool realOnly = inverse && ! keepImaginary;
    const int pairedEnd = realOnly ? frameSize / 4 : frameSize;   // the real-only last span is its own
    for (; 4 * half <= pairedEnd; half <<= 2)
        pvlanes::spanPair<4> (re, im, tables->spanCos, tables->spanSin, half, frameSize, inverse);

    for (; half < frameSize; half <<= 1)
    {
        const float* const cs = tables->spanCos + half;
        if (realOnly && 2 * half == frameSize)
        {
            // The inverse's last span: only the real outputs are used (the
            // resynthesised frame is real), so the imaginary ones are left out.
            float* const tR = re;
            float* const bR = re + half;
            const float* const bI = im + half;
            const float* const sn = tables->spanSin + half;
            for (int i = 0; i < half; i += 4)
            {
                const __m128 tr = _mm_add_ps (_mm_mul_ps (_mm_load_ps (bR + i), _mm_load_ps (cs + i)),
                                              _mm_mul_ps (_mm_load_ps (bI + i), _mm_load_ps (sn + i)));
                const __m128 topR = _mm_load_ps (tR + i);
                _mm_store_ps (bR + i, _mm_sub_ps (topR, tr));
                _mm_store_ps (tR + i, _mm_add_ps (topR, tr));
            }
            break;
        }
        const float* const sn = tables->spanSin + half;
        for (int g = 0; g < frameSize; g += 2 * half)
        {
            float* const tR = re + g;
            float* const tI = im + g;
            float* const bR = re + g + half;
            float* const bI = im + g + half;
            for (int i = 0; i < half; i += 4)
            {
                __m128 tr, ti;
                twiddle (_mm_load_ps (bR + i), _mm_load_ps (bI + i), _mm_load_ps (cs + i), _mm_load_ps (sn + i), tr, ti);
                const __m128 topR = _mm_load_ps (tR + i), topI = _mm_load_ps (tI + i);
                _mm_store_ps (bR + i, _mm_sub_ps (topR, tr));
                _mm_store_ps (bI + i, _mm_sub_ps (topI, ti));
                _mm_store_ps (tR + i, _mm_add_ps (topR, tr));
                _mm_store_ps (tI + i, _mm_add_ps (topI, ti));
            }
        }
    }
#else
    for (int half = 1; half < frameSize; half <<= 1)
    {
        for (int g = 0; g < frameSize; g += 2 * half)
        {
            for (int i = 0; i < half; ++i)
            {
                const float c = tables->spanCos[half + i];
                const float s = tables->spanSin[half + i];
                const int top = g + i, bottom = g + half + i;
                const float xr = re[bottom], xi = im[bottom];
                const float tr = inverse ? xr * c + xi * s : xr * c - xi * s;
                const float ti = inverse ? xi * c - xr * s : xr * s + xi * c;
                re[bottom] = re[top] - tr;
                im[bottom] = im[top] - ti;
                re[top] += tr;
                im[top] += ti;
            }
        }
    }
#endif
}

// Magnitude and true frequency (in bins) of every bin. A bin-centred
// sinusoid advances by k × pi/2 over one hop.
void PVShifter::analyse() noexcept
{
#if LM_DELAY_SSE2
    if (wide)
    {
        analyseWide();
        return;
    }
#endif
    float phase alignas (16)[paddedBins];
    delaymath::atan2Block (fftIm, fftRe, phase, paddedBins);
#if LM_DELAY_SSE2
    const __m128 pi = _mm_set1_ps (kPiF), twoPi = _mm_set1_ps (kTwoPiF), minusPi = _mm_set1_ps (-kPiF);
    const __m128 halfPi = _mm_set1_ps (kHalfPi);
    for (int k = 0; k < paddedBins; k += 4)
    {
        const __m128 re = _mm_load_ps (fftRe + k), im = _mm_load_ps (fftIm + k);
        _mm_store_ps (anaMagnitude + k, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im))));
        const __m128 ph = _mm_load_ps (phase + k);
        const __m128 delta = _mm_sub_ps (ph, _mm_load_ps (lastPhase + k));
        _mm_store_ps (lastPhase + k, ph);
        __m128 dev = _mm_sub_ps (delta, _mm_load_ps (tables->binTurns + k));
        dev = _mm_sub_ps (dev, _mm_and_ps (_mm_cmpgt_ps (dev, pi), twoPi));
        dev = _mm_sub_ps (dev, _mm_and_ps (_mm_cmpgt_ps (dev, pi), twoPi));
        dev = _mm_add_ps (dev, _mm_and_ps (_mm_cmplt_ps (dev, minusPi), twoPi));
        dev = _mm_add_ps (dev, _mm_and_ps (_mm_cmplt_ps (dev, minusPi), twoPi));
        const __m128 bins = _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (k), _mm_setr_epi32 (0, 1, 2, 3)));
        _mm_store_ps (anaFrequency + k, _mm_add_ps (_mm_div_ps (dev, halfPi), bins));
    }
#else
    for (int k = 0; k < paddedBins; ++k)
    {
        const float re = fftRe[k], im = fftIm[k];
        anaMagnitude[k] = std::sqrt (re * re + im * im);
        const float delta = phase[k] - lastPhase[k];
        lastPhase[k] = phase[k];
        const float dev = wrapPhase (delta - tables->binTurns[k]);
        anaFrequency[k] = dev / kHalfPi + (float) k;
    }
#endif
}

// The phases of analyse() alone, into lastPhase (the magnitudes and
// frequencies are left as they are: the next frame's analysis sets them).
void PVShifter::analysePhases() noexcept
{
#if LM_DELAY_SSE2
    if (wide)
    {
        analysePhasesWide();
        return;
    }
#endif
    delaymath::atan2Block (fftIm, fftRe, lastPhase, paddedBins);
}

// Accumulates each bin's phase by its frequency and writes the bins (and
// their mirror images) in bit-reversed order, ready for the inverse transform.
void PVShifter::synthesise() noexcept
{
    // The bins and their mirror images in natural order, then put in
    // bit-reversed order.
    alignas (16) float re[frameSize];
    alignas (16) float im[frameSize];
    synthesiseBins (re, im);
    for (int j = 1; j < frameSize / 2; ++j)
    {
        re[frameSize - j] = re[j];
        im[frameSize - j] = -im[j];
    }
    toBitReversed (re, fftRe, tables->bitReverse);
    toBitReversed (im, fftIm, tables->bitReverse);
}

void PVShifter::synthesiseBins (float* re, float* im) noexcept
{
    float sine alignas (32)[paddedBins];
    float cosine alignas (32)[paddedBins];
#if LM_DELAY_SSE2
    if (wide)
        advancePhasesWide();
    else
        pvlanes::advancePhases<4> (synFrequency, sumPhase, paddedBins, kHalfPi, kPiF, kTwoPiF);
#else
    for (int j = 0; j < paddedBins; ++j)
        sumPhase[j] = wrapPhase (sumPhase[j] + quarterTurns (synFrequency[j]));
#endif
    if (phasePull > 0.0f)
    {
        // lastPhase holds this frame's analysed phases.
        for (int j = 0; j < paddedBins; ++j)
            sumPhase[j] -= phasePull * wrapPhase (sumPhase[j] - lastPhase[j]);
    }
    // The empty bins at the top give zeros without their sines (a zero's
    // sign there can reach no output: the overlap-add sum it joins is never
    // a negative zero).
    const int sounding = std::min (paddedBins, (emptyFrom + 7) & ~7);
#if LM_DELAY_SSE2
    if (wide)
        sinCosWide (sine, cosine, sounding);
    else
#endif
        delaymath::sinCosBlock (sumPhase, sine, cosine, sounding);

    const int last = std::min (numBins, sounding);
    for (int j = 0; j < last; ++j)
    {
        const float m = synMagnitude[j];
        re[j] = m * cosine[j];
        im[j] = m * sine[j];
    }
    for (int j = last; j < numBins; ++j)
        re[j] = im[j] = 0.0f;
}

void PVShifter::loadFrame (int hopsBack) noexcept
{
    // Oldest sample first: inputPos holds the oldest of the whole history.
    const int first = (inputPos + frameSize - hopsBack * hopSize) & (historySize - 1);
    alignas (16) float windowed[frameSize];
    const int straight = std::min (frameSize, historySize - first);   // before the ring wraps
    for (int i = 0; i < straight; ++i)
        windowed[i] = tables->window[i] * inputRing[first + i];
    for (int i = straight; i < frameSize; ++i)
        windowed[i] = tables->window[i] * inputRing[first + i - historySize];
    toBitReversed (windowed, fftRe, tables->bitReverse);
    std::fill (std::begin (fftIm), std::end (fftIm), 0.0f);
}

void PVShifter::restart() noexcept
{
    fifoRead = fifoWrite = fifoCount = 0;

    // The frames of one, two and three hops ago, resynthesised unchanged and
    // overlap-added: outputAccum[i] is the input of 1023 − i samples ago,
    // windowed by the frames that still overlap it. Each place sums its terms
    // from 0 in order of the frame's age, youngest first, a hop of terms at a
    // time over the places it reaches.
    constexpr float overlapGain = 0.6666667f;
    alignas (16) float x[frameSize];
    const int first = (inputPos + frameSize) & (historySize - 1);
    const int straight = std::min (frameSize, historySize - first);   // before the ring wraps
    std::copy (inputRing + first, inputRing + first + straight, x);
    std::copy (inputRing, inputRing + (frameSize - straight), x + straight);
    std::fill (std::begin (outputAccum), std::end (outputAccum), 0.0f);
    for (int offset = hopSize; offset < frameSize; offset += hopSize)
    {
        const float* w = tables->window + offset;
        for (int i = 0; i < frameSize - offset; ++i)
            outputAccum[i] += (w[i] * x[i]) * w[i] * overlapGain;
    }

    // The phases of the frame one hop ago, as analysed; a shifter at ratio 1
    // from a fresh state runs on exactly these.
    loadFrame (1);
    transform (false);
    analysePhases();
    std::copy (std::begin (lastPhase), std::end (lastPhase), std::begin (sumPhase));
}

void PVShifter::processFrame (float ratio) noexcept
{
    loadFrame (0);
    transform (false);
    analyse();
    remap (ratio);
    synthesise();
    transform (true);
    overlapAdd (fftRe);
}

void PVShifter::processFramePair (PVShifter& left, PVShifter& right, float ratio) noexcept
{
    left.loadFrame (0);
    left.transform (false);
    right.loadFrame (0);
    right.transform (false);

    left.analyse();
    right.analyse();
    left.remap (ratio);
    right.remap (ratio);

    // Back as one transform of L + iR. Both spectra are conjugate-symmetric
    // (each bin above the top one the conjugate of its mirror image) but for
    // the imaginary parts of the DC and top bins, which add nothing to a real
    // output: left out, the real outputs are the left frame and the
    // imaginary ones the right.
    alignas (16) float lRe[paddedBins], lIm[paddedBins], rRe[paddedBins], rIm[paddedBins];
    left.synthesiseBins (lRe, lIm);
    right.synthesiseBins (rRe, rIm);
    constexpr int top = frameSize / 2;
    lIm[0] = lIm[top] = rIm[0] = rIm[top] = 0.0f;
    alignas (16) float re[frameSize];
    alignas (16) float im[frameSize];
    for (int j = 0; j <= top; ++j)
    {
        re[j] = lRe[j] - rIm[j];
        im[j] = lIm[j] + rRe[j];
    }
    for (int j = 1; j < top; ++j)
    {
        re[frameSize - j] = lRe[j] - (-rIm[j]);
        im[frameSize - j] = (-lIm[j]) + rRe[j];
    }
    toBitReversed (re, left.fftRe, left.tables->bitReverse);
    toBitReversed (im, left.fftIm, left.tables->bitReverse);
    left.transform (true, true);
    left.overlapAdd (left.fftRe);
    right.overlapAdd (left.fftIm);
}

void PVShifter::remap (float ratio) noexcept
{
    // Remapping: several sources landing on one target add their magnitudes,
    // the last of them sets its frequency; targets beyond the top bin drop.
    for (int k = 0; k < paddedBins; ++k)
    {
        synMagnitude[k] = 0.0f;
        synFrequency[k] = (float) k;
    }
    // Each source's target first (four at a time where SSE2 is there: the
    // same product, sum and truncation), then the sums in order.
    alignas (16) int target[paddedBins];
#if LM_DELAY_SSE2
    {
        const __m128 r = _mm_set1_ps (ratio), half = _mm_set1_ps (0.5f);
        for (int k = 0; k < paddedBins; k += 4)
        {
            const __m128 bins = _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (k), _mm_setr_epi32 (0, 1, 2, 3)));
            _mm_store_si128 (reinterpret_cast<__m128i*> (target + k), _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (bins, r), half)));
        }
    }
#else
    for (int k = 0; k < paddedBins; ++k)
        target[k] = (int) ((float) k * ratio + 0.5f);
#endif
    // The targets climb with the source (the product, the sum and the
    // truncation never step down), so the sources of one target come in a
    // row: their magnitudes are summed from 0 in order, the last of them
    // sets the frequency, and the first target beyond the top bin ends the
    // loop. Each source writes its target's running sum and frequency (the
    // last source's stay), without a branch on where a row ends: below a
    // ratio of 1 rows of one and two sources mix unpredictably.
    float sum = 0.0f;
    int previous = -1;
    for (int k = 0; k < numBins; ++k)
    {
        const int j = target[k];
        if (j >= numBins)
            break;
        if (j < 0)
            continue;   // nowhere to land (a ratio that is not a number)
        sum = (j == previous ? sum : 0.0f) + anaMagnitude[k];
        synMagnitude[j] = sum;
        synFrequency[j] = anaFrequency[k] * ratio;
        previous = j;
    }
    emptyFrom = previous + 1;
}

void PVShifter::overlapAdd (const float* frame) noexcept
{
    constexpr float scale = 1.0f / (float) frameSize;
    constexpr float overlapGain = 0.6666667f;   // squared Hann windows at 4× overlap sum to 1.5
    for (int i = 0; i < frameSize; ++i)
        outputAccum[i] += (frame[i] * scale) * tables->window[i] * overlapGain;

    // The hop's samples onto the queue, in two pieces where it wraps.
    const int beforeWrap = std::min (hopSize, frameSize - fifoWrite);
    std::copy (outputAccum, outputAccum + beforeWrap, outputFifo + fifoWrite);
    std::copy (outputAccum + beforeWrap, outputAccum + hopSize, outputFifo);
    fifoWrite = (fifoWrite + hopSize) & (frameSize - 1);
    fifoCount += hopSize;

    std::copy (outputAccum + hopSize, outputAccum + frameSize, outputAccum);
    std::fill (outputAccum + frameSize - hopSize, outputAccum + frameSize, 0.0f);
}
}
