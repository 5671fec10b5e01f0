#include "dsp/texture/TexturePitch.h"
#include "dsp/texture/TextureMath.h"

#include <algorithm>
#include <cmath>

#if LM_TEXTURE_SSE2
 #include <immintrin.h>
#endif

namespace lm
{
namespace
{
    float medianOfThree (float a, float b, float c) noexcept
    {
        return std::max (std::min (a, b), std::min (std::max (a, b), c));
    }

    // The target itself when within maxStep of the last output, else one step toward it.
    float slew (float target, float last, float maxStep) noexcept
    {
        const float step = target - last;
        if (step > maxStep)
            return last + maxStep;
        if (step < -maxStep)
            return last - maxStep;
        return target;
    }
}

void TexturePitch::prepare (double sampleRate)
{
    const int length = (int) (kPitchRingSeconds * sampleRate) + kPitchRingMargin;
    left.resize (length);
    right.resize (length);
    // A window of at least one sample keeps the heads' wrap well defined at
    // rates below 15 Hz.
    windowLength = std::max (1, (int) (kPitchWindowSeconds * sampleRate));

    spliceDelay = 0.5 * (double) windowLength;
    longestSplice = spliceDelay;
    // A splice is never shorter than a sample (half a sample in a one-sample
    // window), so one step of the heads (at most a third of a sample) never
    // crosses two splice points.
    shortestSplice = std::min (longestSplice, std::max (1.0, spliceDelay - kPitchSpliceRangeSeconds * sampleRate));
    matchLength = std::max (0, (int) (kPitchMatchSeconds * sampleRate));
    coarseStep = std::max (1, (int) std::lround (sampleRate / kPitchCoarseSearchRate));
    fineStep = std::max (1, (int) std::lround (sampleRate / kPitchFineSearchRate));

    // The search reads from the reference (the sounding head, at most a step
    // past the splice delay) back over the match length, and from there up to
    // the longest splice nearer the present.
    const size_t recentLength = (size_t) ((int) std::floor (longestSplice) + matchLength + 1);
    recentL.assign (recentLength, 0.0);
    recentR.assign (recentLength, 0.0);
#if LM_TEXTURE_SSE2
    wide = __builtin_cpu_supports ("avx2") != 0;
#endif
    phasedRow = (int) ((recentLength + (size_t) coarseStep - 1) / (size_t) coarseStep);
    const size_t phasedLength = wide && coarseStep > 1 ? (size_t) (phasedRow * coarseStep) : 0;
    phasedL.assign (phasedLength, 0.0);
    phasedR.assign (phasedLength, 0.0);
    clear();
}

void TexturePitch::resetHeads() noexcept
{
    // As just after a splice of the longest length: the sounding head at half
    // the window, the next one silent at the write index.
    newer = 0;
    splice = longestSplice;
    spliceCorrelation = 1.0f;
    heads = { spliceDelay - splice, spliceDelay };
}

void TexturePitch::clear() noexcept
{
    left.clear();
    right.clear();
    writeIndex = 0;
    resetHeads();
    env = 0.0f;
    historyL = {};
    historyR = {};
    lastL = lastR = 0.0f;
}

Frame TexturePitch::at (int delay) const noexcept
{
    const int n = left.length();
    int i = writeIndex - delay;
    while (i < 0)
        i += n;
    while (i >= n)
        i -= n;
    return { left.at (i), right.at (i) };
}

void TexturePitch::gatherRecent (int fromDelay) noexcept
{
    recentFrom = fromDelay;
    const int n = left.length();
    int i = writeIndex - fromDelay;
    while (i < 0)
        i += n;
    while (i >= n)
        i -= n;
    for (size_t k = 0; k < recentL.size(); ++k)
    {
        recentL[k] = (double) left.at (i);
        recentR[k] = (double) right.at (i);
        if (--i < 0)
            i = n - 1;
    }
    if (! phasedL.empty())
    {
        const size_t step = (size_t) coarseStep, row = (size_t) phasedRow, length = recentL.size();
        for (size_t r = 0; r < step; ++r)
            for (size_t k = r, at = r * row; k < length; k += step, ++at)
            {
                phasedL[at] = recentL[k];
                phasedR[at] = recentR[k];
            }
    }
}

double TexturePitch::similarity (int reference, int lag, int step) const noexcept
{
    // Both channels count, so material that cancels in a mono sum still
    // lines up. Normalised by the candidate's energy only: the reference's
    // is the same for every lag.
    const size_t a = (size_t) (reference - recentFrom), b = (size_t) (reference - lag - recentFrom);
    double product = 0.0, energy = 0.0;
    for (size_t m = 0; m < (size_t) matchLength; m += (size_t) step)
    {
        product += recentL[a + m] * recentL[b + m] + recentR[a + m] * recentR[b + m];
        energy += recentL[b + m] * recentL[b + m] + recentR[b + m] * recentR[b + m];
    }
    return product / std::sqrt (energy + 1.0e-12);
}

void TexturePitch::similarityPair (int reference, int lagA, int lagB, int step, double& scoreA, double& scoreB) const noexcept
{
#if LM_TEXTURE_SSE2
    // Lane 0 is lag A, lane 1 lag B: each lane runs the sums of similarity()
    // in the same order, so the scores are the same bits.
    const double* l = recentL.data();
    const double* r = recentR.data();
    const size_t a = (size_t) (reference - recentFrom);
    const size_t bA = (size_t) (reference - lagA - recentFrom), bB = (size_t) (reference - lagB - recentFrom);
    __m128d product = _mm_setzero_pd(), energy = _mm_setzero_pd();
    for (size_t m = 0; m < (size_t) matchLength; m += (size_t) step)
    {
        const __m128d al = _mm_set1_pd (l[a + m]), ar = _mm_set1_pd (r[a + m]);
        const __m128d bl = _mm_set_pd (l[bB + m], l[bA + m]), br = _mm_set_pd (r[bB + m], r[bA + m]);
        product = _mm_add_pd (product, _mm_add_pd (_mm_mul_pd (al, bl), _mm_mul_pd (ar, br)));
        energy = _mm_add_pd (energy, _mm_add_pd (_mm_mul_pd (bl, bl), _mm_mul_pd (br, br)));
    }
    const __m128d score = _mm_div_pd (product, _mm_sqrt_pd (_mm_add_pd (energy, _mm_set1_pd (1.0e-12))));
    scoreA = _mm_cvtsd_f64 (score);
    scoreB = _mm_cvtsd_f64 (_mm_unpackhi_pd (score, score));
#else
    scoreA = similarity (reference, lagA, step);
    scoreB = similarity (reference, lagB, step);
#endif
}

#if LM_TEXTURE_SSE2
namespace
{
    // similarity() for 4 × Q lags, lane k of register q the lag `k + 4q`
    // steps below the highest: its candidate reads are `cand[i + k + 4q]`,
    // i counting the steps of m. Each lane runs the sums of similarity() in
    // the same order (no fused multiply-adds), so the scores are the same
    // bits; the Q registers' sums are independent chains that overlap.
    template <size_t Q>
    __attribute__ ((target ("avx2"))) inline void scoreLanes (const double* l, const double* r, size_t a, const double* candL,
                                                              const double* candR, int matchLength, int step, double* scores) noexcept
    {
        __m256d product[Q], energy[Q];
        for (size_t q = 0; q < Q; ++q)
            product[q] = energy[q] = _mm256_setzero_pd();
        size_t i = 0;
        for (size_t m = 0; m < (size_t) matchLength; m += (size_t) step, ++i)
        {
            const __m256d al = _mm256_broadcast_sd (l + a + m), ar = _mm256_broadcast_sd (r + a + m);
            for (size_t q = 0; q < Q; ++q)
            {
                const __m256d bl = _mm256_loadu_pd (candL + i + 4 * q), br = _mm256_loadu_pd (candR + i + 4 * q);
                product[q] = _mm256_add_pd (product[q], _mm256_add_pd (_mm256_mul_pd (al, bl), _mm256_mul_pd (ar, br)));
                energy[q] = _mm256_add_pd (energy[q], _mm256_add_pd (_mm256_mul_pd (bl, bl), _mm256_mul_pd (br, br)));
            }
        }
        for (size_t q = 0; q < Q; ++q)
            _mm256_storeu_pd (scores + 4 * q, _mm256_div_pd (product[q], _mm256_sqrt_pd (_mm256_add_pd (energy[q], _mm256_set1_pd (1.0e-12)))));
    }
}

void TexturePitch::similarityLanes (int reference, int lagHigh, int step, int lanes, double* scores) const noexcept
{
    // Lane k is lag lagHigh − k × step, whose candidate reads lie `step`
    // apart from lane to lane: in the stretch itself for a step of 1, else
    // side by side in the row of their place modulo the step.
    const double* l = recentL.data();
    const double* r = recentR.data();
    const size_t a = (size_t) (reference - recentFrom);
    const size_t b = (size_t) (reference - lagHigh - recentFrom);
    const double* candL = l + b;
    const double* candR = r + b;
    if (step > 1)
    {
        const size_t row = (b % (size_t) step) * (size_t) phasedRow + b / (size_t) step;
        candL = phasedL.data() + row;
        candR = phasedR.data() + row;
    }
    if (lanes == 16)
        scoreLanes<4> (l, r, a, candL, candR, matchLength, step, scores);
    else
        scoreLanes<1> (l, r, a, candL, candR, matchLength, step, scores);
}
#else
void TexturePitch::similarityLanes (int reference, int lagHigh, int step, int lanes, double* scores) const noexcept
{
    for (int k = 0; k < lanes; ++k)
        scores[k] = similarity (reference, lagHigh - k * step, step);
}
#endif

float TexturePitch::correlation (int reference, int lag) const noexcept
{
    const size_t a = (size_t) (reference - recentFrom), b = (size_t) (reference - lag - recentFrom);
    double product = 0.0, a2 = 0.0, b2 = 0.0;
    for (size_t m = 0; m < (size_t) matchLength; m += (size_t) fineStep)
    {
        product += recentL[a + m] * recentL[b + m] + recentR[a + m] * recentR[b + m];
        a2 += recentL[a + m] * recentL[a + m] + recentR[a + m] * recentR[a + m];
        b2 += recentL[b + m] * recentL[b + m] + recentR[b + m] * recentR[b + m];
    }
    // Opposed material counts as unrelated (and anything not a number too).
    const double r = product / std::sqrt (a2 * b2 + 1.0e-24);
    return r > 0.0 ? (float) std::min (r, 1.0) : 0.0f;
}

TexturePitch::Splice TexturePitch::chooseSplice (double soundingDelay) noexcept
{
    const int longest = (int) std::floor (longestSplice);
    const int shortest = (int) std::ceil (shortestSplice);
    if (matchLength < 2 || longest - shortest < 2)
        return { longestSplice, 1.0f };

    // The sounding head's material over the last match length; silence has
    // nothing to line up with.
    const int reference = (int) std::lround (soundingDelay);
    double level = 0.0;
    for (int m = 0; m < matchLength; m += coarseStep)
    {
        const Frame a = at (reference + m);
        level = std::max (level, (double) std::max (std::abs (a.l), std::abs (a.r)));
    }
    if (level < 1.0e-6)
        return { longestSplice, 1.0f };

    // Every lag's material, from the longest splice nearer the present to
    // the end of the reference's match, laid out once for the search.
    gatherRecent (reference - longest);

    // Coarse search from the longest splice down, then every lag around the
    // best one, then a parabola through the best and its neighbours for the
    // fraction of a sample. Lags are scored two at a time and taken in the
    // same order as one at a time.
    int best = longest;
    double bestScore = -1.0e300;
    auto consider = [&best, &bestScore] (int lag, double score) noexcept
    {
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    };
    auto search = [&] (int high, int low, int lagStep, int step) noexcept
    {
        int lag = high;
        if (wide && lagStep == step && (step == 1 || step == coarseStep))
            for (const int lanes : { 16, 4 })
                for (; lag - (lanes - 1) * lagStep >= low; lag -= lanes * lagStep)
                {
                    double scores[16];
                    similarityLanes (reference, lag, step, lanes, scores);
                    for (int k = 0; k < lanes; ++k)
                        consider (lag - k * lagStep, scores[k]);
                }
        for (; lag - lagStep >= low; lag -= 2 * lagStep)
        {
            double first = 0.0, second = 0.0;
            similarityPair (reference, lag, lag - lagStep, step, first, second);
            consider (lag, first);
            consider (lag - lagStep, second);
        }
        if (lag >= low)
            consider (lag, similarity (reference, lag, step));
    };

    search (longest, shortest, coarseStep, coarseStep);

    const int from = std::max (shortest, best - coarseStep), to = std::min (longest, best + coarseStep);
    bestScore = -1.0e300;
    search (to, from, 1, fineStep);

    double length = (double) best;
    if (best > shortest && best < longest)
    {
        double below = 0.0, above = 0.0;
        similarityPair (reference, best - 1, best + 1, fineStep, below, above);
        const double curve = below - 2.0 * bestScore + above;
        if (curve < 0.0)
            length += std::clamp (0.5 * (below - above) / curve, -0.5, 0.5);
    }
    return { std::clamp (length, shortestSplice, longestSplice), correlation (reference, best) };
}

void TexturePitch::startSplice() noexcept
{
    // The head that faded in now sounds alone; the silent one restarts
    // nearer the present. Whatever the sounding head moved past the splice
    // point carries over, so the pair stays exactly one splice apart.
    const int sounding = newer;
    newer = 1 - newer;
    const auto chosen = chooseSplice (heads[(size_t) sounding]);
    splice = chosen.length;
    spliceCorrelation = chosen.correlation;
    heads[(size_t) newer] = heads[(size_t) sounding] - splice;
}

Frame TexturePitch::process (Frame x, const TextureControls& c) noexcept
{
    left.write (writeIndex, x.l);
    right.write (writeIndex, x.r);

    const float p = std::max (std::abs (x.l), std::abs (x.r));
    if (env < p)
        env = p;
    else
        env = env + 0.0005f * (p - env);

    // Raised-cosine cross-fade over the newer head's way from its start to
    // the splice point. The two gains add up to 1, which keeps the level of
    // material that lines up; the less the two heads' material is alike
    // (correlation r), the more both are raised so that the power
    // a^2 + b^2 + 2ab r of the sum stays 1 (at most 3 dB, halfway through a
    // fade of unrelated material).
    const size_t young = (size_t) newer, old = (size_t) (1 - newer);
    const double travelled = (heads[young] - (spliceDelay - splice)) / splice;
    const float fade = (float) std::clamp (travelled, 0.0, 1.0);
    float gainNew = 0.5f - 0.5f * std::cos (kTexPi * fade);
    float gainOld = 1.0f - gainNew;
    const float power = gainNew * gainNew + gainOld * gainOld + 2.0f * gainNew * gainOld * spliceCorrelation;
    const float lift = 1.0f / texSqrt (power);
    gainNew *= lift;
    gainOld *= lift;

    const int n = left.length();
    const auto tapNew = TextureRing::placePrecise (writeIndex, heads[young], n);
    const auto tapOld = TextureRing::placePrecise (writeIndex, heads[old], n);
    float rawL = gainNew * left.read (tapNew) + gainOld * left.read (tapOld);
    float rawR = gainNew * right.read (tapNew) + gainOld * right.read (tapOld);

    if (env < 0.0005f)
    {
        historyL = {};
        historyR = {};
        lastL = lastR = 0.0f;
        rawL = rawR = 0.0f;
    }

    const float medL = medianOfThree (rawL, historyL[0], historyL[1]);
    const float medR = medianOfThree (rawR, historyR[0], historyR[1]);
    historyL = { historyL[1], rawL };
    historyR = { historyR[1], rawR };

    const float maxStep = 0.06f + 10.8f * std::min (env, 0.05f);
    lastL = slew (medL, lastL, maxStep);
    lastR = slew (medR, lastR, maxStep);

    // The increment is 0 to 1 - 2^(-7/12), never negative: the heads only
    // move away from the present, and one step reaches at most one splice
    // point.
    heads[0] += c.headIncrement;
    heads[1] += c.headIncrement;
    if (heads[young] >= spliceDelay)
        startSplice();

    if (++writeIndex >= left.length())
        writeIndex = 0;

    return { lastL, lastR };
}

template <bool PerSample>
void TexturePitch::processStretch (TexPair* x, int numSamples, const TextureControls* c, float fade) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const TextureControls& ci = c[PerSample ? i : 0];
        if (PerSample && ! (ci[texDrop] > kPitchRunThreshold))
            continue;
        const Frame p = process ({ x[i].left(), x[i].right() }, ci);
        x[i] = x[i] + fade * (TexPair::of (p.l, p.r) - x[i]);
    }
}

template void TexturePitch::processStretch<false> (TexPair*, int, const TextureControls*, float) noexcept;
template void TexturePitch::processStretch<true> (TexPair*, int, const TextureControls*, float) noexcept;
}
