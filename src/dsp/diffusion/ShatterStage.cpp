#include "dsp/diffusion/ShatterStage.h"
#include "dsp/common/DspMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <xmmintrin.h>
#endif

#if defined(__GNUC__)
 #define LM_DIFFUSION_INLINE __attribute__ ((always_inline)) inline
#else
 #define LM_DIFFUSION_INLINE inline
#endif

namespace lm::diffusion
{
namespace
{
    constexpr double kHistory = (double) kShatterHistory;
    // How far ahead of a grain's read its history is fetched (samples of history).
    constexpr int kPrefetchSamples = 96;

    // The pulsing saturator (about 16.7 s per pulse): one step of its phase,
    // and its depth there.
    LM_DIFFUSION_INLINE float saturationDepthAt (float phase) noexcept
    {
        const float s = 0.5f + 0.5f * std::sin (kTwoPiF * phase);
        return s * s * s;
    }

    LM_DIFFUSION_INLINE float nextSaturationDepth (float& phase, float step) noexcept
    {
        phase += step;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return saturationDepthAt (phase);
    }

    inline int wrapHistory (int i) noexcept
    {
        i %= kShatterHistory;
        return i < 0 ? i + kShatterHistory : i;
    }

    // One grain's voice at `position`: the history pair it reads.
    LM_DIFFUSION_INLINE Frame grainRead (const ShatterStage::Grain& g, int position, const float* historyL, const float* historyR) noexcept
    {
        double p = g.reverse ? g.start + (double) (g.length - position) * (double) g.rate
                             : g.start + (double) position * (double) g.rate;
        while (p < 0.0)
            p += kHistory;
        while (p >= kHistory)
            p -= kHistory;

        // p now lies in [0, 480000), so its integer part needs no further
        // reduction, and truncation is its floor.
        const int whole = (int) p;
        const int i = std::min (whole, kShatterHistory - 1);
        const float frac = (float) (p - (double) whole);
        int j = i + g.rightOffset;   // within one history length of the range
        j += j < 0 ? kShatterHistory : (j >= kShatterHistory ? -kShatterHistory : 0);
        const int i1 = i + 1 < kShatterHistory ? i + 1 : 0;
        const int j1 = j + 1 < kShatterHistory ? j + 1 : 0;
#if defined(__SSE2__)
        // The history is far larger than the caches and each grain walks
        // through it at its own rate: its reads are fetched a little ahead.
        {
            const int step = g.reverse ? -kPrefetchSamples : kPrefetchSamples;
            const int aheadL = i + step, aheadR = j + step;
            if ((unsigned) aheadL < (unsigned) kShatterHistory)
                _mm_prefetch (reinterpret_cast<const char*> (historyL + aheadL), _MM_HINT_T0);
            if ((unsigned) aheadR < (unsigned) kShatterHistory)
                _mm_prefetch (reinterpret_cast<const char*> (historyR + aheadR), _MM_HINT_T0);
        }
#endif
        return { (1.0f - frac) * historyL[(size_t) i] + frac * historyL[(size_t) i1],
                 (1.0f - frac) * historyR[(size_t) j] + frac * historyR[(size_t) j1] };
    }

    // The grain's envelope at `position`.
    LM_DIFFUSION_INLINE float grainEnvelope (const ShatterStage::Grain& g, int position) noexcept
    {
        const float t = (float) position / (float) std::max (1, g.length);
        if (g.flatTop)
        {
            const float a = t < 0.14f ? t / 0.14f : (t > 0.86f ? (1.0f - t) / 0.14f : 1.0f);
            return a >= 1.0f ? 1.0f : 0.5f - 0.5f * std::cos (kPiF * std::max (a, 0.0f));
        }
        return 0.5f - 0.5f * std::cos (kTwoPiF * t);
    }

    // One grain's voice at its current position, added to the sums.
    LM_DIFFUSION_INLINE void grainSample (const ShatterStage::Grain& g, const float* historyL, const float* historyR,
                                          float& sumL, float& sumR) noexcept
    {
        const Frame x = grainRead (g, g.position, historyL, historyR);
        const float e = grainEnvelope (g, g.position);
        sumL += e * g.gain * (x.l * g.gainLeft);
        sumR += e * g.gain * (x.r * g.gainRight);
    }

    // tanhFloat over a stretch in place (a whole number of vectors where SSE2 is available).
    inline void tanhRun (float* v, int count) noexcept
    {
#if defined(__SSE2__)
        for (int i = 0; i < count; i += 4)
            _mm_store_ps (v + i, tanh4 (_mm_load_ps (v + i)));
#else
        for (int i = 0; i < count; ++i)
            v[i] = tanhFloat (v[i]);
#endif
    }

    // Whether the history places [from, from + length] and the ring's
    // stretch [writeAt, writeAt + count) share a place (all modulo the ring;
    // both spans shorter than it).
    inline bool overlapsWrites (int from, int length, int writeAt, int count) noexcept
    {
        return wrapHistory (writeAt - from) <= length || wrapHistory (from - writeAt) < count;
    }
}

ShatterStage::ShatterStage()
    : historyL ((size_t) kShatterHistory, 0.0f), historyR ((size_t) kShatterHistory, 0.0f)
{
}

void ShatterStage::prepare() noexcept
{
    writeIndex = 0;
    filled = 0;
    clearDcBlocker();
}

void ShatterStage::reset() noexcept
{
    filled = 0;
    for (auto& g : voices)
        g.active = false;
    spawnCountdown = 0;
}

void ShatterStage::setBlockValues (double sr, float chaosAmount, float regenAmount) noexcept
{
    sampleRate = sr;
    chaos = clamp01 (chaosAmount);
    r30 = sr > 0.0 ? (float) std::exp (-kTwoPi * 30.0 / sr) : 0.0f;
    regen = clampf (0.85f * regenAmount, 0.0f, 0.85f);
    grainBase = (float) (int) std::min (4.5 * sr, 1.0e9);
    spawnBase = std::max (2048, (int) (0.38f * grainBase));
    p4 = 0.16f * chaos;
    pCrush = 0.25f + 0.45f * chaos;
    crushTime = 1.6f - chaos;
    crushCoef = 1.0f - poleCoefficient (0.18, sr);
    satStep = sr > 0.0 ? (float) (0.06 / sr) : 0.0f;
    backRange = (int) std::min (2.0 * sr, 1.0e9);
}

void ShatterStage::startGrain() noexcept
{
    Grain* grain = nullptr;
    for (auto& g : voices)
        if (! g.active)
        {
            grain = &g;
            break;
        }
    if (grain == nullptr)
        return;

    grain->active = true;
    grain->position = 0;

    float gainMult = 1.0f;
    if (rng.next() < p4)
    {
        grain->rate = 4.0f;
        gainMult = 0.6f;
    }
    else
    {
        const float u2 = rng.next();
        grain->rate = u2 < 0.34f ? 0.5f : (u2 < 0.67f ? 1.0f : 2.0f);
    }
    const float rate = grain->rate;

    const int f = std::max (filled, 9216);
    const int maxLen = std::max (4096, (int) ((float) (f - 3072) / rate));

    const float uRev = rng.next();
    const float uLen = rng.next();
    const float uBack = rng.next();
    const float uPan = rng.next();
    const float uOff = rng.next();
    const float uGain = rng.next();
    const float uShape = rng.next();

    int length = (int) ((0.5f + 0.65f * uLen) * grainBase);
    length = std::min (length, (int) (352800.0f / rate));
    length = std::min (length, 264600);
    length = std::max (length, 44100);
    length = std::min (length, maxLen);

    const int span = std::min ((int) ((float) length * rate), kShatterSpanLimit);
    int room = std::max (1, kShatterSpanLimit - span);
    room = std::min (room, backRange);

    const int back = std::min ((int) ((float) room * uBack) + span + 2048, std::max (span + 512, f - 1024));
    grain->start = (double) wrapHistory (writeIndex - back + kShatterHistory);
    grain->length = length;

    const float theta = (0.5f + 0.48f * (2.0f * uPan - 1.0f)) * (kPiF * 0.5f);
    grain->gainLeft = std::cos (theta);
    grain->gainRight = std::sin (theta);
    grain->rightOffset = (int) ((2.0f * uOff - 1.0f) * 1400.0f);
    grain->gain = (0.55f + 0.65f * uGain) * gainMult;
    grain->reverse = uRev < 0.5f;
    grain->flatTop = uShape < 0.6f;
}

Frame ShatterStage::runCrusher (Frame y) noexcept
{
    const int old = crush.countdown;
    crush.countdown = old - 1;
    if (old < 2)
    {
        const float u1 = rng.next();
        crush.countdown = (int) std::min ((double) ((0.8f + 3.5f * u1) * crushTime) * sampleRate, 1.0e9);
        const float u2 = rng.next();
        if (u2 < pCrush)
            crush.target = 0.4f + 0.6f * rng.next();
        else
            crush.target = 0.0f;
        crush.bits = 3.0f + 8.0f * rng.next();
        crush.step = std::exp2 (1.0f - crush.bits);
        const float u5 = rng.next();
        const float u6 = rng.next();
        crush.hold = (int) (u5 * u6 * 36.0f) + 1;
    }

    crush.amount += (crush.target - crush.amount) * crushCoef;
    const float a = crush.amount * chaos * 0.7f;
    if (a > 0.01f)
    {
        const int oldHold = crush.holdCounter;
        crush.holdCounter = oldHold - 1;
        if (oldHold < 2)
        {
            crush.holdCounter = crush.hold;
            crush.held = y;
        }
        const float q = crush.step;
        const float zL = std::floor (crush.held.l / q + 0.5f) * q;
        const float zR = std::floor (crush.held.r / q + 0.5f) * q;
        y.l = (1.0f - a) * y.l + a * zL;
        y.r = (1.0f - a) * y.r + a * zR;
    }
    return y;
}

LM_DIFFUSION_HOT Frame ShatterStage::process (Frame x) noexcept
{
    // DC blocker.
    dcOut.l = (dcOut.l + x.l - dcIn.l) * r30;
    dcOut.r = (dcOut.r + x.r - dcIn.r) * r30;
    dcIn = x;

    // History write, fed back from the previous output.
    // Both channels' tanh in one vector step (the same bits as tanhFloat).
    float fedL = shatterOut.l * regen + dcOut.l, fedR = shatterOut.r * regen + dcOut.r;
    tanhPair (fedL, fedR);
    historyL[(size_t) writeIndex] = fedL;
    historyR[(size_t) writeIndex] = fedR;
    writeIndex = writeIndex + 1 < kShatterHistory ? writeIndex + 1 : 0;
    filled = std::min (filled + 1, kShatterHistory);

    // Grain event.
    const int old = spawnCountdown;
    spawnCountdown = old - 1;
    if (old < 2)
    {
        spawnCountdown = std::max (1024, (int) ((0.9f + 0.2f * rng.next()) * (float) spawnBase));
        startGrain();
    }

    // Grains.
    float sumL = 0.0f, sumR = 0.0f;
    for (auto& g : voices)
    {
        if (! g.active)
            continue;
        grainSample (g, historyL.data(), historyR.data(), sumL, sumR);
        if (++g.position >= g.length)
            g.active = false;
    }

    // Pulsing saturator.
    const float k = nextSaturationDepth (saturationPhase, satStep);
    const float drive = 1.0f + 3.5f * k;
    const float norm = 1.0f + 1.6f * k;
    float drivenL = drive * sumL, drivenR = drive * sumR;
    tanhPair (drivenL, drivenR);
    Frame y { (1.0f - k) * sumL + k * drivenL / norm, (1.0f - k) * sumR + k * drivenR / norm };

    y = runCrusher (y);

    shatterOut = { 0.8f * y.l, 0.8f * y.r };
    return shatterOut;
}

LM_DIFFUSION_HOT void ShatterStage::processRun (float* left, float* right, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min (kRunLength, numSamples - done);
        float* const l = left + done;
        float* const r = right + done;
        done += n;
        if (runWhole (l, r, n))
            continue;
        for (int t = 0; t < n; ++t)
        {
            const Frame y = process ({ l[t], r[t] });
            l[t] = y.l;
            r[t] = y.r;
        }
    }
}

LM_DIFFUSION_HOT void ShatterStage::addGrain (Grain& g, int count, float* sumL, float* sumR) noexcept
{
    const float* const hl = historyL.data();
    const float* const hr = historyR.data();
    // A local copy: the sums' stores then force no reload of the grain.
    const Grain v = g;
    // The envelope along the stretch first (its cosines are calls, which
    // would otherwise take every register of the reads' loop), then the reads.
    alignas (16) float envelope[kRunLength];
    for (int t = 0; t < count; ++t)
        envelope[t] = grainEnvelope (v, v.position + t);
    // A grain starts on a whole history place and moves 0.5, 1, 2 or 4
    // places a sample, so its read position (start ± position × rate, exact
    // in double) is a whole number of half places: it is stepped as that
    // count, which gives grainRead's places and fractions (0 or 0.5) exactly.
    // Each grain's reads walk the history in order, which the hardware's
    // own prefetching follows (a software fetch ahead here measured no gain).
    const float rate2 = 2.0f * v.rate;
    const bool halfSteps = rate2 >= 1.0f && rate2 <= 8.0f && rate2 == (float) (int) rate2 && v.start == (double) (int) v.start;
    if (halfSteps)
    {
        constexpr int ring2 = 2 * kShatterHistory;
        const int step2 = v.reverse ? -(int) rate2 : (int) rate2;
        const long long m0 = v.reverse ? (long long) (v.length - v.position) : (long long) v.position;
        long long first2 = (2LL * (long long) v.start + m0 * (long long) rate2) % ring2;
        int at2 = (int) (first2 < 0 ? first2 + ring2 : first2);
        for (int t = 0; t < count; ++t)
        {
            const int i = at2 >> 1;
            const float frac = (at2 & 1) != 0 ? 0.5f : 0.0f;
            int j = i + v.rightOffset;   // within one history length of the range
            j += j < 0 ? kShatterHistory : (j >= kShatterHistory ? -kShatterHistory : 0);
            const int i1 = i + 1 < kShatterHistory ? i + 1 : 0;
            const int j1 = j + 1 < kShatterHistory ? j + 1 : 0;
            const float xl = (1.0f - frac) * hl[(size_t) i] + frac * hl[(size_t) i1];
            const float xr = (1.0f - frac) * hr[(size_t) j] + frac * hr[(size_t) j1];
            sumL[t] += envelope[t] * v.gain * (xl * v.gainLeft);
            sumR[t] += envelope[t] * v.gain * (xr * v.gainRight);
            at2 += step2;
            at2 += at2 < 0 ? ring2 : (at2 >= ring2 ? -ring2 : 0);
        }
    }
    else
        for (int t = 0; t < count; ++t)
        {
            const Frame x = grainRead (v, v.position + t, hl, hr);
            sumL[t] += envelope[t] * v.gain * (x.l * v.gainLeft);
            sumR[t] += envelope[t] * v.gain * (x.r * v.gainRight);
        }
    g.position = v.position + count;
    if (g.position >= g.length)
        g.active = false;
}

// The stretch in passes, each sample taking process()'s float steps in the
// same order: the grains one after another along the stretch (no grain
// starts inside it, and none reads a history place the stretch writes), then
// the DC blocker, the saturator and the crusher sample by sample, then the
// history writes.
LM_DIFFUSION_HOT bool ShatterStage::runWhole (float* left, float* right, int n) noexcept
{
    // A grain event or a crusher event inside the stretch: sample by sample.
    if (spawnCountdown < n + 1 || crush.countdown < n + 1)
        return false;

    // Each grain's reads over the stretch (a span of history around its
    // first and last positions) must miss the places the stretch writes.
    for (const auto& g : voices)
    {
        if (! g.active)
            continue;
        const int count = std::min (n, g.length - g.position);
        const double first = g.reverse ? g.start + (double) (g.length - g.position) * (double) g.rate
                                       : g.start + (double) g.position * (double) g.rate;
        const double last = g.reverse ? g.start + (double) (g.length - g.position - (count - 1)) * (double) g.rate
                                      : g.start + (double) (g.position + count - 1) * (double) g.rate;
        const double lo = std::floor (std::min (first, last)), hi = std::floor (std::max (first, last));
        const int from = wrapHistory ((int) lo);
        const int length = (int) (hi - lo) + 1;   // the place after the last is read too
        if (overlapsWrites (from, length, writeIndex, n) || overlapsWrites (wrapHistory (from + g.rightOffset), length, writeIndex, n))
            return false;
    }

    alignas (16) float sumL[kRunLength] {}, sumR[kRunLength] {};
    for (auto& g : voices)
        if (g.active)
            addGrain (g, std::min (n, g.length - g.position), sumL, sumR);
    spawnCountdown -= n;

    // The recursions along the stretch in one pass, so their latencies
    // overlap, with their state in registers (the stores below cannot reach
    // it): the DC blocker, the saturator's phase and the crusher's level.
    // No crusher event falls inside the stretch, so its countdown only runs down.
    alignas (16) float dcL[kRunLength], dcR[kRunLength], phaseAt[kRunLength], crushAt[kRunLength];
    {
        Frame in = dcIn, out = dcOut;
        float phase = saturationPhase, amount = crush.amount;
        const float crushTarget = crush.target;
        for (int t = 0; t < n; ++t)
        {
            out.l = (out.l + left[t] - in.l) * r30;
            out.r = (out.r + right[t] - in.r) * r30;
            in = { left[t], right[t] };
            dcL[t] = out.l;
            dcR[t] = out.r;
            phase += satStep;
            if (phase >= 1.0f)
                phase -= 1.0f;
            phaseAt[t] = phase;
            amount += (crushTarget - amount) * crushCoef;
            crushAt[t] = amount * chaos * 0.7f;
        }
        dcIn = in;
        dcOut = out;
        saturationPhase = phase;
        crush.amount = amount;
        crush.countdown -= n;
    }

    // The pulsing saturator: its depth along the stretch, then its curve and
    // the tanh four samples at a time.
    alignas (16) float depth[kRunLength];
    for (int t = 0; t < n; ++t)
        depth[t] = saturationDepthAt (phaseAt[t]);
    alignas (16) float keep[kRunLength], lift[kRunLength], norm[kRunLength];
    alignas (16) float drivenL[kRunLength] {}, drivenR[kRunLength] {};
    for (int t = 0; t < n; ++t)
    {
        const float k = depth[t];
        const float drive = 1.0f + 3.5f * k;
        keep[t] = 1.0f - k;
        lift[t] = k;
        norm[t] = 1.0f + 1.6f * k;
        drivenL[t] = drive * sumL[t];
        drivenR[t] = drive * sumR[t];
    }
    const int padded = (n + 3) & ~3;
    tanhRun (drivenL, padded);
    tanhRun (drivenR, padded);
    alignas (16) float yL[kRunLength], yR[kRunLength];
    for (int t = 0; t < n; ++t)
    {
        yL[t] = keep[t] * sumL[t] + lift[t] * drivenL[t] / norm[t];
        yR[t] = keep[t] * sumR[t] + lift[t] * drivenR[t] / norm[t];
    }

    // The crusher's hold (a recursion), sample by sample.
    {
        const float q = crush.step;
        int holdCounter = crush.holdCounter;
        Frame held = crush.held;
        float zL = std::floor (held.l / q + 0.5f) * q, zR = std::floor (held.r / q + 0.5f) * q;
        for (int t = 0; t < n; ++t)
        {
            const float a = crushAt[t];
            if (a > 0.01f)
            {
                const int oldHold = holdCounter;
                holdCounter = oldHold - 1;
                if (oldHold < 2)
                {
                    holdCounter = crush.hold;
                    held = { yL[t], yR[t] };
                    zL = std::floor (held.l / q + 0.5f) * q;
                    zR = std::floor (held.r / q + 0.5f) * q;
                }
                yL[t] = (1.0f - a) * yL[t] + a * zL;
                yR[t] = (1.0f - a) * yR[t] + a * zR;
            }
        }
        crush.holdCounter = holdCounter;
        crush.held = held;
    }

    // The outputs, and the history writes (each takes the previous sample's output).
    Frame last = shatterOut;
    alignas (16) float fedL[kRunLength] {}, fedR[kRunLength] {};
    for (int t = 0; t < n; ++t)
    {
        fedL[t] = last.l * regen + dcL[t];
        fedR[t] = last.r * regen + dcR[t];
        last = { 0.8f * yL[t], 0.8f * yR[t] };
        left[t] = last.l;
        right[t] = last.r;
    }
    tanhRun (fedL, padded);
    tanhRun (fedR, padded);
    // Up to the ring's end, then on from its start.
    const int beforeEnd = std::min (n, kShatterHistory - writeIndex);
    std::copy (fedL, fedL + beforeEnd, historyL.data() + writeIndex);
    std::copy (fedR, fedR + beforeEnd, historyR.data() + writeIndex);
    std::copy (fedL + beforeEnd, fedL + n, historyL.data());
    std::copy (fedR + beforeEnd, fedR + n, historyR.data());
    writeIndex = beforeEnd < n ? n - beforeEnd : (writeIndex + n < kShatterHistory ? writeIndex + n : 0);
    shatterOut = last;
    filled = std::min (filled + n, kShatterHistory);
    return true;
}
}
