/*
 * Estimates the musical key of incoming audio block by block. While a request is up, analyse()
 * mixes the input to mono, skips quiet chunks and feeds the rest to a bank of resonators whose
 * energies build up over the whole run. Once enough samples are counted, evaluate() folds those
 * energies into twelve pitch classes and has evaluateProfile() judge them, again after each
 * further half second of counted audio. A result goes out through the atomics of keyDetectState,
 * and finish() then lowers the request. prepare() has to come first, because the band coefficients
 * are zero until it runs.
 */
#include "dsp/harmonic/KeyDetector.h"
#include "dsp/common/DspMath.h"
#include "dsp/harmonic/HarmonicTables.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lm
{
namespace
{
    // About -62 dB relative to full scale, compared with the RMS of one mono chunk.
    constexpr double kGateRms = 0.0008;
    constexpr double kBandQuality = 34.0;

    // Sample counts from seconds, kept inside int for any analysis rate.
    int samplesFor (double seconds, double rate) noexcept
    {
        // The limit is tested in double, since converting an out-of-range double to int is
        // undefined. Example: 2.5 s at 44100 Hz gives 110250.
        const double v = seconds * rate;
        return v < (double) (std::numeric_limits<int>::max() / 4) ? (int) v : std::numeric_limits<int>::max() / 4;
    }
}

void KeyDetectState::start() noexcept
{
    detectedKey.store (-1, std::memory_order_relaxed);
    detectedScale.store (-1, std::memory_order_relaxed);
    detectConfidence.store (0.0f, std::memory_order_relaxed);
    detectInputLevel.store (0.0f, std::memory_order_relaxed);
    detectNoClearKey.store (false, std::memory_order_relaxed);
    // Pairs with the acquire load in analyse(): a detector that sees the request also sees the
    // cleared results, so these resets cannot land on top of its new ones.
    keyDetectRunning.store (true, std::memory_order_release);
}

void KeyDetector::prepare (double sampleRate)
{
    analysisRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;
    shortWindow = samplesFor (2.5, analysisRate);
    longWindow = samplesFor (20.0, analysisRate);

    for (int k = 0; k < kNumBands; ++k)
    {
        auto& b = bands[(size_t) k];
        // Band 33 is 440 Hz and band 0 about 65.4 Hz, a C, so k % 12 is the pitch class with C as
        // 0.
        const double f = 440.0 * std::pow (2.0, (k - 33) / 12.0);
        const double w = 2.0 * kPi * f / analysisRate;

        // A band at or above the Nyquist frequency would be unstable: it stays silent.
        if (w >= kPi)
        {
            b.b0 = b.a1 = b.a2 = 0.0;
            continue;
        }
        // A band-pass with a peak gain of 1. Its numerator is b0 * (1 - z^-2), so b0 alone is
        // stored for it.
        const double alpha = std::sin (w) / (2.0 * kBandQuality);
        b.b0 = alpha / (1.0 + alpha);
        b.a1 = -2.0 * std::cos (w) / (1.0 + alpha);
        b.a2 = (1.0 - alpha) / (1.0 + alpha);
    }
    clearAnalysis();   // the request (armed) carries on
}

void KeyDetector::clearAnalysis() noexcept
{
    for (auto& b : bands)
        b.z1 = b.z2 = b.energy = 0.0;
    counted = 0;
    nextEvaluation = 0;
    // -1 matches no decided key, so the first verdict of a run starts the agreement count at 1.
    lastKey = lastMode = -1;
    agreement = 0;
}

void KeyDetector::analyse (const BlockContext& ctx) noexcept
{
    auto& st = keyDetectState;

    if (! st.keyDetectRunning.load (std::memory_order_acquire))
    {
        // Dropping armed here makes the next request start from cleared energies and counters.
        armed = false;
        return;
    }

    if (! armed)
    {
        clearAnalysis();
        armed = true;
    }

    if (ctx.inputLeft != nullptr && ctx.numSamples > 0)
    {
        const float* l = ctx.inputLeft;
        const float* r = ctx.inputRight;

        for (int start = 0; start < ctx.numSamples; start += kChunkSize)
        {
            const int n = std::min (kChunkSize, ctx.numSamples - start);
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
            {
                const float x = r != nullptr ? (l[start + i] + r[start + i]) * 0.5f : l[start + i];
                chunk[(size_t) i] = x;
                sum += (double) x * (double) x;
            }

            // A chunk below the gate (or holding non-finite samples) is not analysed.
            const double rms = std::sqrt (sum / n);
            // Skipped chunks are not counted either, so silence halts the progress and both
            // windows measure audible input only. A NaN let through would stay in the recursive
            // filter states.
            if (! std::isfinite (rms) || rms < kGateRms)
                continue;

            filterChunk (chunk.data(), n);
            counted += n;
        }
    }

    // Progress: 90 % over the short window, the last 10 % until the long one.
    float level = 0.0f;
    if (shortWindow > 0)
    {
        // Example at 44100 Hz: 496125 counted samples lie halfway between the windows (110250 and
        // 882000), giving 0.9 + 0.05 = 0.95.
        const float p1 = std::clamp ((float) counted / (float) shortWindow, 0.0f, 1.0f);
        float p2 = 0.0f;
        if (longWindow > shortWindow)
            p2 = 0.1f * std::clamp ((float) (counted - shortWindow) / (float) (longWindow - shortWindow), 0.0f, 1.0f);
        level = std::clamp (0.9f * p1 + p2, 0.0f, 1.0f);
    }
    st.detectInputLevel.store (level, std::memory_order_relaxed);

    if (counted >= shortWindow && counted >= nextEvaluation)
        evaluate();
}

void KeyDetector::filterChunk (const float* x, int n) noexcept
{
    for (auto& b : bands)
    {
        double z1 = b.z1, z2 = b.z2, e = 0.0;
        const double b0 = b.b0, a1 = b.a1, a2 = b.a2;
        for (int i = 0; i < n; ++i)
        {
            const double in = (double) x[i];
            const double y = b0 * in + z1;
            z1 = -a1 * y + z2;
            z2 = -b0 * in - a2 * y;
            e += y * y;
        }
        b.z1 = z1;
        b.z2 = z2;
        b.energy += e;
    }
}

KeyDetector::Evaluation KeyDetector::evaluateProfile (const std::array<double, 12>& chroma) noexcept
{
    Evaluation ev;

    double mean = 0.0;
    for (double c : chroma)
        mean += c;
    mean /= 12.0;

    double var = 0.0;
    for (double c : chroma)
        var += (c - mean) * (c - mean);
    const double sd = std::sqrt (var / 12.0);
    // Written as a negation so that NaN is caught too. A flat profile correlates with nothing and
    // would divide by zero below.
    if (! (sd >= 0.000000001))
        return ev;

    std::array<double, 12> rMaj {}, rMin {};
    for (int t = 0; t < 12; ++t)
    {
        double sMaj = 0.0, sMin = 0.0;
        for (int j = 0; j < 12; ++j)
        {
            // Rotates the profile so that candidate tonic t meets index 0. Example: for t = 7 (G),
            // j = 4 reads class 11 (B), its major third.
            const double c = chroma[(size_t) ((t + j) % 12)] - mean;
            sMaj += c * (kKeyProfileMajor[(size_t) j] - kKeyProfileMajorMean);
            sMin += c * (kKeyProfileMinor[(size_t) j] - kKeyProfileMinorMean);
        }
        // Pearson correlation, from -1 to 1, whatever the overall level of the chroma.
        rMaj[(size_t) t] = sMaj / (12.0 * sd * kKeyProfileMajorDeviation);
        rMin[(size_t) t] = sMin / (12.0 * sd * kKeyProfileMinorDeviation);
    }

    // Majors first, then minors; only a strictly greater value replaces the best.
    double best = -2.0;
    int key = 0, mode = 0;
    for (int m = 0; m < 2; ++m)
        for (int t = 0; t < 12; ++t)
        {
            const double r = m == 0 ? rMaj[(size_t) t] : rMin[(size_t) t];
            if (r > best)
            {
                best = r;
                key = t;
                mode = m;
            }
        }

    // The relative key shares the winner's notes: it does not count as a rival.
    const int relKey = mode == 0 ? (key + 9) % 12 : (key + 3) % 12;
    // Example: C major (0) pairs with A minor, (0 + 9) % 12 = 9, and A minor leads back to (9 + 3)
    // % 12 = 0.
    const int relMode = 1 - mode;

    double second = -2.0;
    for (int m = 0; m < 2; ++m)
        for (int t = 0; t < 12; ++t)
        {
            if ((t == key && m == mode) || (t == relKey && m == relMode))
                continue;
            second = std::max (second, m == 0 ? rMaj[(size_t) t] : rMin[(size_t) t]);
        }

    ev.key = key;
    ev.mode = mode;
    ev.best = best;
    ev.second = second;

    if (best < 0.5 || best - second < 0.025)
        return ev;

    ev.decided = true;
    // A lead under 0.1 scales the confidence down. Example: best 0.8 and second 0.75 give 0.8 *
    // 0.5 = 0.4.
    ev.confidence = (float) std::clamp (best * std::min (1.0, (best - second) / 0.1), 0.0, 1.0);
    return ev;
}

void KeyDetector::evaluate() noexcept
{
    auto& st = keyDetectState;
    nextEvaluation = counted + (int) (0.5 * analysisRate);

    double maxE = 0.0;
    for (const auto& b : bands)
        maxE = std::max (maxE, b.energy);

    Evaluation ev;
    if (maxE > 0.0 && std::isfinite (maxE))
    {
        std::array<double, 12> chroma {};
        // Log compression maps the strongest band to 1 and a silent one to 0, so one loud note
        // does not drown the others: a band at 1 % of the maximum still adds about 0.15.
        const double norm = std::log (100.0);
        for (int k = 0; k < kNumBands; ++k)
            chroma[(size_t) (k % 12)] += std::log (1.0 + 99.0 * bands[(size_t) k].energy / maxE) / norm;
        ev = evaluateProfile (chroma);
    }

    // An undecided evaluation leaves lastKey and agreement alone, so two equal verdicts with an
    // undecided one between them still count as agreeing.
    if (! ev.decided)
    {
        if (counted >= longWindow)
        {
            st.detectNoClearKey.store (true, std::memory_order_relaxed);
            finish();
        }
        return;
    }

    if (ev.key == lastKey && ev.mode == lastMode)
        ++agreement;
    else
        agreement = 1;
    lastKey = ev.key;
    lastMode = ev.mode;

    // A confident key needs two matching verdicts in a row; from the long window on, a decided key
    // is published however low its confidence.
    const bool publish = ev.confidence >= 0.6 ? (agreement >= 2 || counted >= longWindow)
                                               : counted >= longWindow;
    if (! publish)
        return;

    st.detectedScale.store (ev.mode, std::memory_order_relaxed);
    st.detectConfidence.store (ev.confidence, std::memory_order_relaxed);
    st.detectedKey.store (ev.key, std::memory_order_release);
    finish();
}

void KeyDetector::finish() noexcept
{
    // Lowered before the flag, so the next request finds the detector unarmed and clears the old
    // analysis.
    armed = false;
    keyDetectState.keyDetectRunning.store (false, std::memory_order_release);
}
}
