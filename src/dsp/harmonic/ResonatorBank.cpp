#include "dsp/harmonic/ResonatorBank.h"
#include "dsp/common/DspMath.h"
#include "dsp/harmonic/HarmonicMath.h"
#include "dsp/harmonic/HarmonicTables.h"

#include <algorithm>
#include <cmath>

namespace lm
{
namespace
{
    constexpr float kLineDamping = 0.6f;
    constexpr float kWidth = 1.6f;

    bool keptInOctave (int octave, int interval) noexcept
    {
        if (octave == 2)
            return interval == 0 || interval == 7;
        if (octave == 3)
            return interval == 0 || interval == 3 || interval == 4 || interval == 7 || interval == 10 || interval == 11;
        return true;
    }

    // The delay that tunes a line's loop to a period (in samples). The loop is the
    // delay followed by the damping low-pass y += a (x - y), whose phase lag,
    // atan(b sin w / (1 - b cos w)) with b = 1 - a, is about 2/3 of a sample at
    // low notes and grows towards the top. The delay supplies the rest of one
    // full turn: whole samples, then a fraction read by linear interpolation,
    // (1 - f) + f z^-1, whose own lag atan(f sin w / (1 - f + f cos w)) is solved
    // for f exactly rather than taken as f.
    double loopDelayFor (double period) noexcept
    {
        const double w = kTwoPi / period;
        const double b = 1.0 - (double) kLineDamping;
        const double dampLag = std::atan2 (b * std::sin (w), 1.0 - b * std::cos (w));
        const double lag = kTwoPi - dampLag;
        const double whole = std::floor (lag / w);
        const double rest = lag - whole * w;   // 0 <= rest < w
        const double t = std::tan (rest);
        const double frac = t / (std::sin (w) + t * (1.0 - std::cos (w)));
        return whole + std::clamp (frac, 0.0, 1.0);
    }

    // Linear interpolation at a non-negative position in a power-of-two ring of
    // `frames` stereo frames stored interleaved (left, right).
    inline Frame readStereoRing (const float* ring, int frames, float pos) noexcept
    {
        const int i0 = (int) pos;
        const float frac = pos - (float) i0;
        const auto a = (size_t) (2 * (i0 & (frames - 1)));
        const auto b = (size_t) (2 * ((i0 + 1) & (frames - 1)));
        return { ring[a] + frac * (ring[b] - ring[a]), ring[a + 1] + frac * (ring[b + 1] - ring[a + 1]) };
    }
}

ResonatorBank::ResonatorBank() noexcept
{
    for (int k = 0; k < kShimmerSize; ++k)
    {
        const float p = ((float) k * 0.5f) / 4096.0f;
        shimmerWindow[(size_t) k] = 0.5f - 0.5f * std::cos (kTwoPiF * p);
    }
}

void ResonatorBank::clearLine (int i) noexcept
{
    std::fill_n (lineData (i), (size_t) kLineStride, 0.0f);
    dampLeft[(size_t) i] = dampRight[(size_t) i] = 0.0f;
}

void ResonatorBank::reset() noexcept
{
    for (int i = 0; i < kMaxLines; ++i)
        clearLine (i);
    lineLengths.fill (0);
    lineNotes.fill (0);
    lineDelays.fill (0.0f);
    tapWhole.fill (0);
    tapFrac.fill (0.0f);
    noteIndex.fill (-1);
    glide.fill ({});
    glideParked = false;
    pendingLevel.fill (0.0f);
    harmLineCount = 0;
    writeIndex = 0;
    shortestWhole = 2;
    harmNoteCount = 0;
    harmHopState = 98765u;
    lastDecay = -1.0f;

    tiltHp.fill (0.0f);
    tiltPrev.fill (0.0f);
    tiltLp.fill (0.0f);

    // The fifth voice's phase and the shimmer low-pass carry over.
    shimmerRing.fill (0.0f);
    shimmerWrite = 0;
    octavePhase = 0.0f;
    harmShimmerFeedback = {};
}

void ResonatorBank::retune (int key, int scaleRow, const std::array<bool, kNumPitchClasses>& mask, double sr) noexcept
{
    const int s = scaleRow >= 0 && scaleRow < kNumHarmScales ? scaleRow : 0;
    sampleRate = sr;
    harmLineCount = 0;
    writeIndex = 0;
    pendingLevel.fill (0.0f);

    for (int octave = 2; octave <= 5 && harmLineCount < kMaxLines; ++octave)
    {
        for (int k = 0; k < scaleNoteCounts[(size_t) s] && harmLineCount < kMaxLines; ++k)
        {
            const int iv = scaleIntervals[(size_t) s][(size_t) k];
            if (iv < 0 || ! mask[(size_t) ((iv + key) % 12)] || ! keptInOctave (octave, iv))
                continue;

            const int midi = 12 * (octave + 1) + key + iv;
            if (midi < 36 || midi > 96)
                continue;

            const double f = 440.0 * std::pow (2.0, (midi - 69) / 12.0);
            const double length = std::floor (sr / f + 0.5);
            if (! (length >= 2.0 && length <= 1023.0))
                continue;

            const auto line = (size_t) harmLineCount;
            clearLine (harmLineCount);
            lineLengths[line] = (int) length;
            lineNotes[line] = midi;

            const double delay = std::clamp (loopDelayFor (sr / f), 2.0, 1022.0);
            lineDelays[line] = (float) delay;
            tapWhole[line] = (int) std::floor (delay);
            tapFrac[line] = (float) (delay - std::floor (delay));

            const int n = (int) (12.0 * std::log2 (sr / length / 440.0) + 69.0 + 0.5) - 48;
            noteIndex[line] = n >= 0 && n < kNumNoteLevels ? n : -1;
            ++harmLineCount;
        }
    }

    harmNoteCount = harmLineCount;
    for (int i = 0; i < harmLineCount; ++i)
        harmNoteList[(size_t) i] = lineDelays[(size_t) i];
    std::sort (harmNoteList.begin(), harmNoteList.begin() + harmNoteCount);

    for (int a = 0; a < harmLineCount; ++a)
    {
        auto& g = glide[(size_t) a];
        const float len = lineDelays[(size_t) a];

        int nearest = 0;
        for (int j = 1; j < harmNoteCount; ++j)
            if (std::abs (harmNoteList[(size_t) j] - len) < std::abs (harmNoteList[(size_t) nearest] - len))
                nearest = j;

        g.listPos = nearest;
        g.currentDelay = g.targetDelay = len;
        g.holdSamples = (int) std::min ((0.25 + 0.12 * (a % 8)) * sr, 1.0e9);
    }

    bankNorm = std::max (1.0f, std::sqrt ((float) harmLineCount));

    shortestWhole = harmLineCount > 0 ? *std::min_element (tapWhole.begin(), tapWhole.begin() + harmLineCount) : 2;
}

void ResonatorBank::setBlockRate (double sr) noexcept
{
    sampleRate = sr;
    if (sr > 0.0)
    {
        tiltC = (float) (1.0 / (1.0 + kTwoPi * 150.0 / sr));
        tiltA = (float) (1.0 - std::exp (-kTwoPi * 350.0 / sr));
        shimmerLpCoeff = (float) (1.0 - std::exp (-kTwoPi * 2600.0 / sr));
    }
    else
    {
        tiltC = tiltA = shimmerLpCoeff = 0.0f;
    }
}

uint32_t ResonatorBank::nextRandom() noexcept
{
    uint32_t x = harmHopState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    harmHopState = x;
    return x;
}

void ResonatorBank::hop (LineGlideState& g, float glideAmount) noexcept
{
    uint32_t x = nextRandom();
    const uint32_t b = x & 255u;
    int step = b < 95u ? 1 : b < 150u ? 2 : b < 180u ? 3 : b < 208u ? 4 : b < 232u ? 6 : 7;
    if ((x & 256u) != 0)
        step = -step;

    const int count = harmNoteCount;
    int p = std::abs (g.listPos + step);   // reflection at the bottom of the list
    if (p >= count)
        p = 2 * count - p - 2;             // reflection at the top
    p = std::clamp (p, 0, count - 1);
    g.listPos = p;
    g.targetDelay = harmNoteList[(size_t) p];

    x = nextRandom();
    const double hold = ((double) (x & 0xFFFFu) / 65536.0 + 0.5) * (1.45 + 0.8 * (double) glideAmount) * sampleRate;
    const int samples = (int) std::min (hold, 1.0e9);
    g.holdSamples = samples < 2 ? 1 : samples;
}

Frame ResonatorBank::process (Frame drive, float decay, float glideAmount, float shimmerAmount) noexcept
{
    if (decay != lastDecay)
    {
        feedback = 1.0f - 0.22f * std::exp (-3.8f * decay);
        lastDecay = decay;
    }

    const float excL = (drive.l + harmShimmerFeedback.l) * inputGain;
    const float excR = (drive.r + harmShimmerFeedback.r) * inputGain;
    const float fb = feedback;

    const bool gliding = glideAmount > 0.002f && harmNoteCount > 0;
    const int n = harmLineCount;
    constexpr int mask = kLineSize - 1;

    // Each line reads at least two samples behind the shared write position, so
    // all reads can come before all writes.
    const int w = writeIndex;

    if (gliding)
    {
        glideParked = false;
        const float maxMove = 0.055f - 0.05f * glideAmount;

        for (int i = 0; i < n; ++i)
        {
            auto& g = glide[(size_t) i];

            const int before = g.holdSamples--;
            if (before < 2)
                hop (g, glideAmount);

            const float diff = g.targetDelay - g.currentDelay;
            if (std::abs (diff) <= maxMove)
                g.currentDelay = g.targetDelay;
            else
                g.currentDelay += diff > 0.0f ? maxMove : -maxMove;

            const float delay = std::clamp (g.currentDelay, 2.0f, 1022.0f);
            float r = (float) w - delay;
            if (r < 0.0f)
                r += (float) kLineSize;

            // Linear interpolation towards the next newer sample.
            const int i0 = (int) r;
            const float* line = lineData (i);
            const auto a = (size_t) (2 * (i0 & mask)), b = (size_t) (2 * ((i0 + 1) & mask));
            nearLeft[(size_t) i] = line[a];
            nearRight[(size_t) i] = line[a + 1];
            farLeft[(size_t) i] = line[b];
            farRight[(size_t) i] = line[b + 1];
            readFrac[(size_t) i] = r - (float) i0;
        }
    }
    else
    {
        // Every line sits on its own tuned delay, whose split was worked out at
        // the retune: the fraction reaches one sample further back.
        if (! glideParked)
        {
            for (int i = 0; i < n; ++i)
                glide[(size_t) i].currentDelay = lineDelays[(size_t) i];
            glideParked = true;
        }

        for (int i = 0; i < n; ++i)
        {
            const int whole = tapWhole[(size_t) i];
            const float* line = lineData (i);
            const auto a = (size_t) (2 * ((w - whole) & mask));
            const auto b = (size_t) (2 * ((w - whole - 1) & mask));
            nearLeft[(size_t) i] = line[a];
            nearRight[(size_t) i] = line[a + 1];
            farLeft[(size_t) i] = line[b];
            farRight[(size_t) i] = line[b + 1];
            readFrac[(size_t) i] = tapFrac[(size_t) i];
        }
    }

    // The loops below run across the lines, four at a time.
    float* satIn = saturatorIn.data();
    for (int i = 0; i < n; ++i)
    {
        const auto k = (size_t) i;
        const float f = readFrac[k];
        const float tapL = nearLeft[k] + f * (farLeft[k] - nearLeft[k]);
        const float tapR = nearRight[k] + f * (farRight[k] - nearRight[k]);
        tapLeft[k] = tapL;
        tapRight[k] = tapR;

        const float dl = dampLeft[k] + kLineDamping * (tapL - dampLeft[k]);
        const float dr = dampRight[k] + kLineDamping * (tapR - dampRight[k]);
        dampLeft[k] = dl;
        dampRight[k] = dr;
        satIn[k] = 0.5f * (excL + fb * dl);
        satIn[k + (size_t) n] = 0.5f * (excR + fb * dr);

        pendingLevel[k] = std::max (pendingLevel[k], 4.0f * std::abs (tapR));
    }

    // The bank's sum, line after line.
    float sumL = 0.0f, sumR = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        sumL += tapLeft[(size_t) i];
        sumR += tapRight[(size_t) i];
    }

    harmTanhArray (satIn, saturatorOut.data(), 2 * n);

    for (int i = 0; i < n; ++i)
        writeLine (i, w, 2.0f * saturatorOut[(size_t) i], 2.0f * saturatorOut[(size_t) (i + n)]);
    writeIndex = (w + 1) & (kLineSize - 1);

    return finishSample (sumL, sumR, shimmerAmount);
}

void ResonatorBank::writeLine (int i, int w, float left, float right) noexcept
{
    float* line = lineData (i);
    line[2 * w] = left;
    line[2 * w + 1] = right;
    if (w < kMirror)
    {
        line[2 * (w + kLineSize)] = left;
        line[2 * (w + kLineSize) + 1] = right;
    }
}

Frame ResonatorBank::finishSample (float sumL, float sumR, float shimmerAmount) noexcept
{
    Frame y { sumL / bankNorm, sumR / bankNorm };

    // Tilt: a gentle high-pass minus a share of its low end.
    float* ch[2] = { &y.l, &y.r };
    for (size_t c = 0; c < 2; ++c)
    {
        const float x = *ch[c];
        tiltHp[c] = tiltC * (tiltHp[c] + x - tiltPrev[c]);
        tiltPrev[c] = x;
        tiltLp[c] += tiltA * (tiltHp[c] - tiltLp[c]);
        *ch[c] = tiltHp[c] - 0.3f * tiltLp[c];
    }

    harmShimmerFeedback = {};
    if (shimmerAmount > 0.001f)
        harmShimmerFeedback = runShimmer (y, shimmerAmount);

    const float mid = (y.l + y.r) / 2.0f;
    const float side = (y.l - y.r) / 2.0f * kWidth;
    return { mid + side, mid - side };
}

Frame ResonatorBank::runShimmer (Frame y, float shimmerAmount) noexcept
{
    const int w = shimmerWrite;
    writeShimmer (w, y.l, y.r);
    shimmerVoices (w);
    shimmerWrite = (w + 1) & (kShimmerSize - 1);

    return { harmTanh (0.084f * shimmerAmount * shimmerLp[0]), harmTanh (0.084f * shimmerAmount * shimmerLp[1]) };
}

void ResonatorBank::writeShimmer (int w, float left, float right) noexcept
{
    shimmerRing[(size_t) (2 * w)] = left;
    shimmerRing[(size_t) (2 * w + 1)] = right;
    if (w == 0)
    {
        shimmerRing[(size_t) (2 * kShimmerSize)] = left;
        shimmerRing[(size_t) (2 * kShimmerSize + 1)] = right;
    }
}

void ResonatorBank::shimmerVoices (int w) noexcept
{
    // Two read heads half a window apart, each faded in and out by its window.
    // Their positions are whole or half samples: each head reads its two
    // neighbouring frames and takes the point between them (linear interpolation).
    struct Heads
    {
        float posA, posB, wA, wB;
    };
    auto heads = [this, w] (float& phase, float step) noexcept
    {
        phase += step;
        if (phase >= 4096.0f)
            phase -= 4096.0f;

        const float p = phase / 4096.0f;
        float p2 = p + 0.5f;
        if (p2 >= 1.0f)
            p2 -= 1.0f;

        Heads h;
        h.posA = (float) w - 4096.0f * (1.0f - p);
        h.posB = (float) w - 4096.0f * (1.0f - p2);
        while (h.posA < 0.0f)
            h.posA += (float) kShimmerSize;
        while (h.posB < 0.0f)
            h.posB += (float) kShimmerSize;

        const int k = (int) (phase * 2.0f) & (kShimmerSize - 1);
        h.wA = shimmerWindow[(size_t) k];
        h.wB = shimmerWindow[(size_t) ((k + kShimmerSize / 2) & (kShimmerSize - 1))];
        return h;
    };

    const Heads octave = heads (octavePhase, 1.0f);
    const Heads fifth = heads (fifthPhase, 0.5f);

#if defined(__SSE2__)
    // Left and right side by side in the two low lanes: the same operations per lane.
    const float* ring = shimmerRing.data();
    auto read = [ring] (float pos) noexcept
    {
        const int i0 = (int) pos;
        const __m128 frames = _mm_loadu_ps (ring + 2 * i0);   // left, right at i0, then at i0 + 1
        const __m128 next = _mm_movehl_ps (frames, frames);
        return _mm_add_ps (frames, _mm_mul_ps (_mm_set1_ps (pos - (float) i0), _mm_sub_ps (next, frames)));
    };
    auto voice = [&read] (const Heads& h) noexcept
    { return _mm_add_ps (_mm_mul_ps (_mm_set1_ps (h.wA), read (h.posA)), _mm_mul_ps (_mm_set1_ps (h.wB), read (h.posB))); };

    const __m128 mixed = _mm_add_ps (voice (octave), _mm_mul_ps (_mm_set1_ps (0.8f), voice (fifth)));
    // The two floats move as one 64-bit value (they need not sit on an 8-byte boundary).
    __m128 lp = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (shimmerLp.data())));
    lp = _mm_add_ps (lp, _mm_mul_ps (_mm_set1_ps (shimmerLpCoeff), _mm_sub_ps (mixed, lp)));
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (shimmerLp.data()), _mm_castps_si128 (lp));
#else
    auto voice = [this] (const Heads& h) noexcept
    {
        const Frame a = readStereoRing (shimmerRing.data(), kShimmerSize, h.posA);
        const Frame b = readStereoRing (shimmerRing.data(), kShimmerSize, h.posB);
        return Frame { h.wA * a.l + h.wB * b.l, h.wA * a.r + h.wB * b.r };
    };
    const Frame o = voice (octave), f = voice (fifth);
    shimmerLp[0] += shimmerLpCoeff * ((o.l + 0.8f * f.l) - shimmerLp[0]);
    shimmerLp[1] += shimmerLpCoeff * ((o.r + 0.8f * f.r) - shimmerLp[1]);
#endif
}

#if defined(__SSE2__)
void ResonatorBank::shimmerVoicesRun (int w0, int m, float* lpLeft, float* lpRight) noexcept
{
    // Four samples a register. Both phases move by whole or half samples and
    // wrap at most once in a stretch, so the phase of sample t is the start
    // phase plus t + 1 steps, less one turn where it passed it: the very values
    // the step-by-step sums reach (every one of them exact). The heads' places,
    // fractions and window slots follow lane by lane with the operations of
    // shimmerVoices(); then each head's frames are fetched sample by sample and
    // turned so that a register holds one channel of four samples.
    constexpr int kRun = kMaxRun + 4;
    constexpr int kHeads = 4;   // octave A, octave B, fifth A, fifth B
    alignas (16) int32_t offset[kHeads][kRun];
    alignas (16) int32_t slot[kHeads][kRun];
    alignas (16) float frac[kHeads][kRun], weight[kHeads][kRun];

    const int groups = (m + 3) / 4;
    const __m128 full = _mm_set1_ps (4096.0f), ring = _mm_set1_ps ((float) kShimmerSize);
    const __m128 one = _mm_set1_ps (1.0f), halfTurn = _mm_set1_ps (0.5f), zero = _mm_setzero_ps();
    const __m128i ringMask = _mm_set1_epi32 (kShimmerSize - 1), halfRing = _mm_set1_epi32 (kShimmerSize / 2);
    const float startPhase[2] = { octavePhase, fifthPhase };
    const float phaseStep[2] = { 1.0f, 0.5f };
    for (int g = 0; g < groups; ++g)
    {
        const int t = 4 * g;
        const __m128 steps = _mm_add_ps (_mm_set1_ps ((float) (t + 1)), _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f));
        const __m128 w = _mm_cvtepi32_ps (_mm_and_si128 (_mm_add_epi32 (_mm_set1_epi32 (w0 + t), _mm_setr_epi32 (0, 1, 2, 3)), ringMask));
        for (int v = 0; v < 2; ++v)
        {
            __m128 phase = _mm_add_ps (_mm_set1_ps (startPhase[v]), _mm_mul_ps (_mm_set1_ps (phaseStep[v]), steps));
            phase = _mm_sub_ps (phase, _mm_and_ps (_mm_cmpge_ps (phase, full), full));

            const __m128 p = _mm_div_ps (phase, full);
            __m128 p2 = _mm_add_ps (p, halfTurn);
            p2 = _mm_sub_ps (p2, _mm_and_ps (_mm_cmpge_ps (p2, one), one));

            const __m128 pos[2] = { _mm_sub_ps (w, _mm_mul_ps (full, _mm_sub_ps (one, p))),
                                    _mm_sub_ps (w, _mm_mul_ps (full, _mm_sub_ps (one, p2))) };
            const __m128i k = _mm_and_si128 (_mm_cvttps_epi32 (_mm_add_ps (phase, phase)), ringMask);
            const __m128i slots[2] = { k, _mm_and_si128 (_mm_add_epi32 (k, halfRing), ringMask) };
            for (int h = 0; h < 2; ++h)
            {
                const __m128 at = _mm_add_ps (pos[h], _mm_and_ps (_mm_cmplt_ps (pos[h], zero), ring));
                const __m128i i0 = _mm_cvttps_epi32 (at);
                _mm_store_si128 (reinterpret_cast<__m128i*> (offset[2 * v + h] + t), _mm_add_epi32 (i0, i0));
                _mm_store_ps (frac[2 * v + h] + t, _mm_sub_ps (at, _mm_cvtepi32_ps (i0)));
                _mm_store_si128 (reinterpret_cast<__m128i*> (slot[2 * v + h] + t), slots[h]);
            }
        }
    }
    // The phases after the last sample of the stretch.
    octavePhase = startPhase[0] + (float) m;
    if (octavePhase >= 4096.0f)
        octavePhase -= 4096.0f;
    fifthPhase = startPhase[1] + 0.5f * (float) m;
    if (fifthPhase >= 4096.0f)
        fifthPhase -= 4096.0f;

    for (int h = 0; h < kHeads; ++h)
        for (int t = 0; t < 4 * groups; ++t)
            weight[h][t] = shimmerWindow[(size_t) slot[h][t]];

    // Each head's read (left and right) for four samples, then the voices' mix.
    alignas (16) float mixedLeft[kRun], mixedRight[kRun];
    const float* ringData = shimmerRing.data();
    for (int g = 0; g < groups; ++g)
    {
        const int t = 4 * g;
        __m128 left[kHeads], right[kHeads];
        for (int h = 0; h < kHeads; ++h)
        {
            __m128 r0 = _mm_loadu_ps (ringData + offset[h][t]);
            __m128 r1 = _mm_loadu_ps (ringData + offset[h][t + 1]);
            __m128 r2 = _mm_loadu_ps (ringData + offset[h][t + 2]);
            __m128 r3 = _mm_loadu_ps (ringData + offset[h][t + 3]);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);   // left at i0, right at i0, left at i0 + 1, right at i0 + 1
            const __m128 f = _mm_load_ps (frac[h] + t);
            const __m128 wt = _mm_load_ps (weight[h] + t);
            left[h] = _mm_mul_ps (wt, _mm_add_ps (r0, _mm_mul_ps (f, _mm_sub_ps (r2, r0))));
            right[h] = _mm_mul_ps (wt, _mm_add_ps (r1, _mm_mul_ps (f, _mm_sub_ps (r3, r1))));
        }
        const __m128 share = _mm_set1_ps (0.8f);
        _mm_store_ps (mixedLeft + t, _mm_add_ps (_mm_add_ps (left[0], left[1]), _mm_mul_ps (share, _mm_add_ps (left[2], left[3]))));
        _mm_store_ps (mixedRight + t, _mm_add_ps (_mm_add_ps (right[0], right[1]), _mm_mul_ps (share, _mm_add_ps (right[2], right[3]))));
    }

    // The low-pass, sample after sample.
    float lpL = shimmerLp[0], lpR = shimmerLp[1];
    const float c = shimmerLpCoeff;
    for (int t = 0; t < m; ++t)
    {
        lpL += c * (mixedLeft[t] - lpL);
        lpR += c * (mixedRight[t] - lpR);
        lpLeft[t] = lpL;
        lpRight[t] = lpR;
    }
    shimmerLp = { lpL, lpR };
}
#endif

#if defined(__SSE2__)
namespace
{
    // dampAndSaturateWide's state of eight lines along the stretch.
    struct WideGroup
    {
        __m256 dl, dr, level;
    };

    __attribute__ ((target ("avx2"), always_inline)) inline WideGroup loadWide (const float* dl, const float* dr, const float* level) noexcept
    {
        return { _mm256_loadu_ps (dl), _mm256_loadu_ps (dr), _mm256_loadu_ps (level) };
    }

    __attribute__ ((target ("avx2"), always_inline)) inline void storeWide (const WideGroup& g, float* dl, float* dr, float* level) noexcept
    {
        _mm256_storeu_ps (dl, g.dl);
        _mm256_storeu_ps (dr, g.dr);
        _mm256_storeu_ps (level, g.level);
    }

    // processRun's step for one sample on eight lines: the same operations in
    // the same order per lane.
    __attribute__ ((target ("avx2"), always_inline)) inline void wideStep (WideGroup& g, const float* tapLeft, const float* tapRight,
                                                                          float* outLeft, float* outRight, __m256 fb, __m256 excL,
                                                                          __m256 excR) noexcept
    {
        const __m256 damping = _mm256_set1_ps (kLineDamping), half = _mm256_set1_ps (0.5f);
        const __m256 two = _mm256_set1_ps (2.0f), four = _mm256_set1_ps (4.0f);
        const __m256 signMask = _mm256_castsi256_ps (_mm256_set1_epi32 (harmmath::kSignBit));
        const __m256 tl = _mm256_loadu_ps (tapLeft), tr = _mm256_loadu_ps (tapRight);
        g.dl = _mm256_add_ps (g.dl, _mm256_mul_ps (damping, _mm256_sub_ps (tl, g.dl)));
        g.dr = _mm256_add_ps (g.dr, _mm256_mul_ps (damping, _mm256_sub_ps (tr, g.dr)));
        g.level = _mm256_max_ps (_mm256_mul_ps (four, _mm256_andnot_ps (signMask, tr)), g.level);

        const __m256 sl = _mm256_mul_ps (half, _mm256_add_ps (excL, _mm256_mul_ps (fb, g.dl)));
        const __m256 sr = _mm256_mul_ps (half, _mm256_add_ps (excR, _mm256_mul_ps (fb, g.dr)));
        _mm256_storeu_ps (outLeft, _mm256_mul_ps (two, harmTanh8 (sl)));
        _mm256_storeu_ps (outRight, _mm256_mul_ps (two, harmTanh8 (sr)));
    }
}

// Two units of eight lines side by side where there are two, so that their
// work overlaps.
__attribute__ ((target ("avx2"))) void ResonatorBank::dampAndSaturateWide (int units, int m) noexcept
{
    int u = 0;
    for (; u + 1 < units; u += 2)
    {
        const auto laneA = (size_t) (8 * u), laneB = laneA + 8;
        WideGroup a = loadWide (dampLeft.data() + laneA, dampRight.data() + laneA, pendingLevel.data() + laneA);
        WideGroup b = loadWide (dampLeft.data() + laneB, dampRight.data() + laneB, pendingLevel.data() + laneB);
        for (int t = 0; t < m; ++t)
        {
            const auto row = (size_t) (t * kMaxLines);
            const __m256 fb = _mm256_set1_ps (runFeedback[(size_t) t]);
            const __m256 excL = _mm256_set1_ps (runExcLeft[(size_t) t]), excR = _mm256_set1_ps (runExcRight[(size_t) t]);
            wideStep (a, rowTapLeft.data() + row + laneA, rowTapRight.data() + row + laneA, rowOutLeft.data() + row + laneA,
                      rowOutRight.data() + row + laneA, fb, excL, excR);
            wideStep (b, rowTapLeft.data() + row + laneB, rowTapRight.data() + row + laneB, rowOutLeft.data() + row + laneB,
                      rowOutRight.data() + row + laneB, fb, excL, excR);
        }
        storeWide (a, dampLeft.data() + laneA, dampRight.data() + laneA, pendingLevel.data() + laneA);
        storeWide (b, dampLeft.data() + laneB, dampRight.data() + laneB, pendingLevel.data() + laneB);
    }
    if (u < units)
    {
        const auto lane = (size_t) (8 * u);
        WideGroup a = loadWide (dampLeft.data() + lane, dampRight.data() + lane, pendingLevel.data() + lane);
        for (int t = 0; t < m; ++t)
        {
            const auto at = (size_t) (t * kMaxLines) + lane;
            wideStep (a, rowTapLeft.data() + at, rowTapRight.data() + at, rowOutLeft.data() + at, rowOutRight.data() + at,
                      _mm256_set1_ps (runFeedback[(size_t) t]), _mm256_set1_ps (runExcLeft[(size_t) t]),
                      _mm256_set1_ps (runExcRight[(size_t) t]));
        }
        storeWide (a, dampLeft.data() + lane, dampRight.data() + lane, pendingLevel.data() + lane);
    }
}
#endif

void ResonatorBank::processRun (const float* driveLeft, const float* driveRight, const float* decay, const float* glideAmount,
                                const float* shimmerAmount, float* outLeft, float* outRight, int numSamples) noexcept
{
    const int m = numSamples;
    bool anyGlide = false;
    for (int t = 0; t < m; ++t)
        anyGlide = anyGlide || (glideAmount[t] > 0.002f && harmNoteCount > 0);

#if defined(__SSE2__)
    const bool whole = ! anyGlide && harmLineCount > 0 && m > 0 && m <= runLimit();
#else
    const bool whole = false;
#endif
    if (! whole)
    {
        for (int t = 0; t < m; ++t)
        {
            const Frame y = process ({ driveLeft[t], driveRight[t] }, decay[t], glideAmount[t], shimmerAmount[t]);
            outLeft[t] = y.l;
            outRight[t] = y.r;
        }
        return;
    }

#if defined(__SSE2__)
    // The stretch as a whole. Every line reads only samples written before it
    // starts, so the taps of all its samples come first; the bank's sum, tilt
    // and shimmer run sample after sample (the shimmer feeds the next sample's
    // excitation); then the damping, the saturator and the writes, line group
    // by line group along the stretch. Per sample and line these are the same
    // float operations in the same order as process() does.
    if (! glideParked)
    {
        for (int i = 0; i < harmLineCount; ++i)
            glide[(size_t) i].currentDelay = lineDelays[(size_t) i];
        glideParked = true;
    }

    const int n = harmLineCount;
    const int groups = (n + 3) / 4;
    const int w = writeIndex;
    constexpr int mask = kLineSize - 1;
    const int floats = 2 * m;

    // Taps along the stretch, each line in turn: (left, right) pairs, two samples a register.
    for (int i = 0; i < 4 * groups; ++i)
    {
        const float* far = lineData (i) + 2 * ((w - tapWhole[(size_t) i] - 1) & mask);
        const __m128 f = _mm_set1_ps (tapFrac[(size_t) i]);
        float* taps = runTaps.data() + (size_t) i * kRunRow;
        for (int k = 0; k < floats; k += 4)
        {
            const __m128 a = _mm_loadu_ps (far + k);
            const __m128 near = _mm_loadu_ps (far + k + 2);
            _mm_store_ps (taps + k, _mm_add_ps (near, _mm_mul_ps (f, _mm_sub_ps (a, near))));
        }
    }

    // The bank's sum, line after line, two samples a register, four registers
    // side by side (the row is long enough for whole groups of eight samples).
    for (int k = 0; k < floats; k += 16)
    {
        __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps(), acc2 = _mm_setzero_ps(), acc3 = _mm_setzero_ps();
        for (int i = 0; i < n; ++i)
        {
            const float* row = runTaps.data() + (size_t) i * kRunRow + k;
            acc0 = _mm_add_ps (acc0, _mm_load_ps (row));
            acc1 = _mm_add_ps (acc1, _mm_load_ps (row + 4));
            acc2 = _mm_add_ps (acc2, _mm_load_ps (row + 8));
            acc3 = _mm_add_ps (acc3, _mm_load_ps (row + 12));
        }
        _mm_store_ps (runSums.data() + k, acc0);
        _mm_store_ps (runSums.data() + k + 4, acc1);
        _mm_store_ps (runSums.data() + k + 8, acc2);
        _mm_store_ps (runSums.data() + k + 12, acc3);
    }

    // Sample after sample: the bank's output through the tilt.
    alignas (16) float tilted[2 * kMaxRun + 4], shimmered[2 * kMaxRun + 4];
    for (int t = 0; t < m; ++t)
    {
        const float y[2] = { runSums[(size_t) (2 * t)] / bankNorm, runSums[(size_t) (2 * t + 1)] / bankNorm };
        for (size_t c = 0; c < 2; ++c)
        {
            const float x = y[c];
            tiltHp[c] = tiltC * (tiltHp[c] + x - tiltPrev[c]);
            tiltPrev[c] = x;
            tiltLp[c] += tiltA * (tiltHp[c] - tiltLp[c]);
            tilted[2 * t + (int) c] = tiltHp[c] - 0.3f * tiltLp[c];
        }
    }

    // The shimmer: when it runs over the whole stretch, its ring takes the
    // stretch first (no head reaches further back than half the ring, so none
    // sees a sample written after its own), the heads and low-pass run sample
    // after sample, and the saturator four values a register.
    bool allShimmer = true, anyShimmer = false;
    for (int t = 0; t < m; ++t)
    {
        allShimmer = allShimmer && shimmerAmount[t] > 0.001f;
        anyShimmer = anyShimmer || shimmerAmount[t] > 0.001f;
    }
    if (allShimmer)
    {
        const int w0 = shimmerWrite;
        for (int t = 0; t < m; ++t)
        {
            writeShimmer ((w0 + t) & (kShimmerSize - 1), tilted[2 * t], tilted[2 * t + 1]);
        }
        alignas (16) float lpLeft[kMaxRun + 4], lpRight[kMaxRun + 4];
        shimmerVoicesRun (w0, m, lpLeft, lpRight);
        for (int t = 0; t < m; ++t)
        {
            shimmered[2 * t] = 0.084f * shimmerAmount[t] * lpLeft[t];
            shimmered[2 * t + 1] = 0.084f * shimmerAmount[t] * lpRight[t];
        }
        shimmerWrite = (w0 + m) & (kShimmerSize - 1);
        shimmered[2 * m] = shimmered[2 * m + 1] = shimmered[2 * m + 2] = 0.0f;
        for (int k = 0; k < 2 * m; k += 4)
            _mm_store_ps (shimmered + k, harmTanh4 (_mm_load_ps (shimmered + k)));
    }
    else
    {
        for (int t = 0; t < m; ++t)
        {
            Frame f {};
            if (anyShimmer && shimmerAmount[t] > 0.001f)
                f = runShimmer ({ tilted[2 * t], tilted[2 * t + 1] }, shimmerAmount[t]);
            shimmered[2 * t] = f.l;
            shimmered[2 * t + 1] = f.r;
        }
    }

    // Sample after sample: feedback, excitation (with the last sample's shimmer) and widening.
    for (int t = 0; t < m; ++t)
    {
        if (decay[t] != lastDecay)
        {
            feedback = 1.0f - 0.22f * std::exp (-3.8f * decay[t]);
            lastDecay = decay[t];
        }
        runFeedback[(size_t) t] = feedback;
        runExcLeft[(size_t) t] = (driveLeft[t] + harmShimmerFeedback.l) * inputGain;
        runExcRight[(size_t) t] = (driveRight[t] + harmShimmerFeedback.r) * inputGain;
        harmShimmerFeedback = { shimmered[2 * t], shimmered[2 * t + 1] };

        const float yl = tilted[2 * t], yr = tilted[2 * t + 1];
        const float mid = (yl + yr) / 2.0f;
        const float side = (yl - yr) / 2.0f * kWidth;
        outLeft[t] = mid + side;
        outRight[t] = mid - side;
    }

    // The taps turned to rows: per sample, the left taps of all lines, then the right.
    for (int g = 0; g < groups; ++g)
    {
        const float* taps = runTaps.data() + (size_t) (4 * g) * kRunRow;
        for (int k = 0, t = 0; k < floats; k += 4, t += 2)
        {
            __m128 r0 = _mm_load_ps (taps + k);
            __m128 r1 = _mm_load_ps (taps + kRunRow + k);
            __m128 r2 = _mm_load_ps (taps + 2 * kRunRow + k);
            __m128 r3 = _mm_load_ps (taps + 3 * kRunRow + k);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            const auto at = (size_t) (t * kMaxLines + 4 * g);
            _mm_store_ps (rowTapLeft.data() + at, r0);
            _mm_store_ps (rowTapRight.data() + at, r1);
            _mm_store_ps (rowTapLeft.data() + at + kMaxLines, r2);
            _mm_store_ps (rowTapRight.data() + at + kMaxLines, r3);
        }
    }

    // Damping, saturator and level, four lines a register along the stretch,
    // two groups of lines side by side so that their work overlaps.
    const __m128 damping = _mm_set1_ps (kLineDamping);
    const __m128 half = _mm_set1_ps (0.5f), two = _mm_set1_ps (2.0f), four = _mm_set1_ps (4.0f);
    const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 (harmmath::kSignBit));
    struct GroupState
    {
        __m128 dl, dr, level;
    };
    auto loadGroup = [this] (size_t lane) noexcept
    {
        return GroupState { _mm_load_ps (dampLeft.data() + lane), _mm_load_ps (dampRight.data() + lane),
                            _mm_load_ps (pendingLevel.data() + lane) };
    };
    auto storeGroup = [this] (size_t lane, const GroupState& g) noexcept
    {
        _mm_store_ps (dampLeft.data() + lane, g.dl);
        _mm_store_ps (dampRight.data() + lane, g.dr);
        _mm_store_ps (pendingLevel.data() + lane, g.level);
    };
    auto step = [&] (GroupState& g, size_t at, __m128 fb, __m128 excL, __m128 excR) noexcept
    {
        const __m128 tl = _mm_load_ps (rowTapLeft.data() + at);
        const __m128 tr = _mm_load_ps (rowTapRight.data() + at);
        g.dl = _mm_add_ps (g.dl, _mm_mul_ps (damping, _mm_sub_ps (tl, g.dl)));
        g.dr = _mm_add_ps (g.dr, _mm_mul_ps (damping, _mm_sub_ps (tr, g.dr)));
        g.level = _mm_max_ps (_mm_mul_ps (four, _mm_andnot_ps (signMask, tr)), g.level);

        const __m128 sl = _mm_mul_ps (half, _mm_add_ps (excL, _mm_mul_ps (fb, g.dl)));
        const __m128 sr = _mm_mul_ps (half, _mm_add_ps (excR, _mm_mul_ps (fb, g.dr)));
        _mm_store_ps (rowOutLeft.data() + at, _mm_mul_ps (two, harmTanh4 (sl)));
        _mm_store_ps (rowOutRight.data() + at, _mm_mul_ps (two, harmTanh4 (sr)));
    };

    // With AVX2, eight lines a register for every whole pair of groups.
    int pairEnd = 0;
    if (wide && groups >= 2)
    {
        dampAndSaturateWide (groups / 2, m);
        pairEnd = 2 * (groups / 2);
    }
    for (; pairEnd + 1 < groups; pairEnd += 2)
    {
        const auto laneA = (size_t) (4 * pairEnd), laneB = laneA + 4;
        GroupState a = loadGroup (laneA), b = loadGroup (laneB);
        for (int t = 0; t < m; ++t)
        {
            const auto row = (size_t) (t * kMaxLines);
            const __m128 fb = _mm_set1_ps (runFeedback[(size_t) t]);
            const __m128 excL = _mm_set1_ps (runExcLeft[(size_t) t]), excR = _mm_set1_ps (runExcRight[(size_t) t]);
            step (a, row + laneA, fb, excL, excR);
            step (b, row + laneB, fb, excL, excR);
        }
        storeGroup (laneA, a);
        storeGroup (laneB, b);
    }
    if (pairEnd < groups)
    {
        const auto lane = (size_t) (4 * pairEnd);
        GroupState a = loadGroup (lane);
        for (int t = 0; t < m; ++t)
            step (a, (size_t) (t * kMaxLines) + lane, _mm_set1_ps (runFeedback[(size_t) t]),
                  _mm_set1_ps (runExcLeft[(size_t) t]), _mm_set1_ps (runExcRight[(size_t) t]));
        storeGroup (lane, a);
    }

    // The rows turned back to lines and written, two samples a store.
    for (int g = 0; g < groups; ++g)
    {
        const int inGroup = std::min (4, n - 4 * g);
        for (int t = 0; t < m; t += 2)
        {
            const auto at = (size_t) (t * kMaxLines + 4 * g);
            __m128 r0 = _mm_load_ps (rowOutLeft.data() + at);
            __m128 r1 = _mm_load_ps (rowOutRight.data() + at);
            __m128 r2 = _mm_load_ps (rowOutLeft.data() + at + kMaxLines);
            __m128 r3 = _mm_load_ps (rowOutRight.data() + at + kMaxLines);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            const __m128 rows[4] = { r0, r1, r2, r3 };
            const auto pos = (size_t) (2 * (w + t));
            if (t + 1 < m)
            {
                for (int j = 0; j < inGroup; ++j)
                    _mm_storeu_ps (lineData (4 * g + j) + pos, rows[j]);
            }
            else
            {
                for (int j = 0; j < inGroup; ++j)
                    _mm_storel_pi (reinterpret_cast<__m64*> (lineData (4 * g + j) + pos), rows[j]);
            }
        }
    }

    if (w < kMirror)
    {
        const int end = std::min (w + m, kMirror);
        for (int i = 0; i < n; ++i)
        {
            float* line = lineData (i);
            std::copy (line + 2 * w, line + 2 * end, line + 2 * (w + kLineSize));
        }
    }
    writeIndex = (w + m) & mask;
#endif
}

void ResonatorBank::flushNoteLevels (std::array<std::atomic<float>, kNumNoteLevels>& levels) noexcept
{
    for (int i = 0; i < harmLineCount; ++i)
    {
        const float v = pendingLevel[(size_t) i];
        const int n = noteIndex[(size_t) i];
        if (n >= 0 && v > levels[(size_t) n].load (std::memory_order_relaxed))
            levels[(size_t) n].store (v, std::memory_order_relaxed);
        pendingLevel[(size_t) i] = 0.0f;
    }
}
}
