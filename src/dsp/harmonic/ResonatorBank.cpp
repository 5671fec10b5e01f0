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
    {
        float* line = lineData (i);
        line[2 * w] = 2.0f * saturatorOut[(size_t) i];
        line[2 * w + 1] = 2.0f * saturatorOut[(size_t) (i + n)];
    }
    writeIndex = (w + 1) & (kLineSize - 1);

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
    shimmerRing[(size_t) (2 * w)] = y.l;
    shimmerRing[(size_t) (2 * w + 1)] = y.r;

    // Two read heads half a window apart, each faded in and out by its window.
    auto voice = [this, w] (float& phase, float step) noexcept
    {
        phase += step;
        if (phase >= 4096.0f)
            phase -= 4096.0f;

        const float p = phase / 4096.0f;
        float p2 = p + 0.5f;
        if (p2 >= 1.0f)
            p2 -= 1.0f;

        float posA = (float) w - 4096.0f * (1.0f - p);
        float posB = (float) w - 4096.0f * (1.0f - p2);
        while (posA < 0.0f)
            posA += (float) kShimmerSize;
        while (posB < 0.0f)
            posB += (float) kShimmerSize;

        const int k = (int) (phase * 2.0f) & (kShimmerSize - 1);
        const float wA = shimmerWindow[(size_t) k];
        const float wB = shimmerWindow[(size_t) ((k + kShimmerSize / 2) & (kShimmerSize - 1))];
        const Frame a = readStereoRing (shimmerRing.data(), kShimmerSize, posA);
        const Frame b = readStereoRing (shimmerRing.data(), kShimmerSize, posB);
        return Frame { wA * a.l + wB * b.l, wA * a.r + wB * b.r };
    };

    const Frame octave = voice (octavePhase, 1.0f);
    const Frame fifth = voice (fifthPhase, 0.5f);
    shimmerWrite = (w + 1) & (kShimmerSize - 1);

    shimmerLp[0] += shimmerLpCoeff * ((octave.l + 0.8f * fifth.l) - shimmerLp[0]);
    shimmerLp[1] += shimmerLpCoeff * ((octave.r + 0.8f * fifth.r) - shimmerLp[1]);

    return { harmTanh (0.084f * shimmerAmount * shimmerLp[0]), harmTanh (0.084f * shimmerAmount * shimmerLp[1]) };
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
