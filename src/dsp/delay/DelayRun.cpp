#include "dsp/delay/DelayEngine.h"
#include "dsp/common/DspMath.h"
#include "dsp/delay/DelayTanh.h"
#include "dsp/delay/DelayVectorMath.h"
#include "dsp/delay/DelayWideTanh.h"
#include "dsp/delay/PitchStageRun.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The stretch path: the same samples as tick(), process(), the output guard
// and advanceRing() one sample at a time, worked out stage by stage over runs
// of samples. An echo is at least a sample old when it is read, so over a run
// shorter than the delay nothing read has been written by the run itself:
// every read of the run can come first, the circuits' filters run alone,
// the memoryless stages (saturation, the write-back's tanh) take the samples
// one after another with nothing holding the next one back, and the stages
// with memory that follow the write-back (pitch, EQ, output) run last. Each
// sample sees the very operations, in the very order, of process().
namespace lm
{
namespace
{
    constexpr int kMaxRun = FeedbackChain::maxRun;

    inline bool sameBits (float a, float b) noexcept { return delaytanh::bits (a) == delaytanh::bits (b); }

    // TapeCircuit::advance() over `n` samples (at most kMaxRun) but for the
    // drop-outs (see TapeDropouts), each sample's coefficient and gain noted:
    // the phases first, then their sines four at a time (the same operations
    // per value as advance() takes one at a time), then the rest in order.
    void advanceTape (TapeCircuit& t, int n, float* coefficient, float* gain) noexcept
    {
        constexpr int padded = (kMaxRun + 3) & ~3;
        alignas (16) float slowAngle[padded] {}, fastAngle[padded] {}, wowAngle[padded] {};
        alignas (16) float slowSine[padded], fastSine[padded], wowSine[padded], cosine[padded];
        const int blockN = (n + 3) & ~3;

        double slow = t.tapePhaseSlow;
        for (int j = 0; j < n; ++j)
        {
            wowAngle[j] = (float) (0.7 * slow);
            slow += 0.45 * t.phaseStep;
            if (slow >= 1.0)
                slow -= 1.0;
            slowAngle[j] = (float) (kTwoPi * slow);
        }
        delaymath::sinCosBlock (wowAngle, wowSine, cosine, blockN);

        double fast = t.tapePhaseFast;
        for (int j = 0; j < n; ++j)
        {
            fast += (4.5 + 1.5 * (double) wowSine[j]) * t.phaseStep;
            if (fast >= 1.0)
                fast -= 1.0;
            fastAngle[j] = (float) (kTwoPi * fast);
        }
        delaymath::sinCosBlock (fastAngle, fastSine, cosine, blockN);
        delaymath::sinCosBlock (slowAngle, slowSine, cosine, blockN);
        t.tapePhaseSlow = slow;
        t.tapePhaseFast = fast;

        for (int j = 0; j < n; ++j)
        {
            const float a = fastSine[j], b = slowSine[j];
            coefficient[j] = std::clamp ((1.0f + 0.15f * b) * t.baseCoefficient, 0.001f, 0.99f);
            gain[j] = 1.0f + 0.012f * a + 0.008f * b;
        }
        t.modCoefficient = coefficient[n - 1];
        t.modGain = gain[n - 1];
    }

    // The drop-outs of TapeCircuit::advance(), one sample a step, their
    // state in locals over a run (a chain from sample to sample that a loop
    // can share with another).
    struct TapeDropouts
    {
        uint32_t seed;
        float gain;

        explicit TapeDropouts (const TapeCircuit& t) noexcept : seed (t.tapeDropoutSeed), gain (t.tapeDropoutGain) {}

        float next() noexcept
        {
            seed = seed * 1664525u + 1013904223u;
            const float r = (float) (seed & 0xFFFFu) / 65536.0f;
            if (r < 0.000025f && gain > 0.97f)
                gain = 0.97f;
            gain += (1.0f - gain) * 0.0003f;
            return gain;
        }

        void keep (TapeCircuit& t) const noexcept
        {
            t.tapeDropoutSeed = seed;
            t.tapeDropoutGain = gain;
        }
    };

    // How many samples after `base` the ring position `index` lies.
    inline int ringOffset (int index, int base, int length) noexcept
    {
        const int d = index - base;
        return d < 0 ? d + length : d;
    }
}

void DelayEngine::processRun (float* left, float* right, int numSamples) noexcept
{
    int i = 0;
    while (i < numSamples)
    {
        if (const int silent = silentRun (left + i, right + i, numSamples - i); silent > 0)
        {
            i += silent;
            continue;
        }
        // Where a silent step may come, process() decides sample by sample.
        // A stretch takes at most kMaxRun samples, so no more are looked at.
        const int loud = samplesBeforeSilence (left + i, right + i, std::min (kMaxRun, numSamples - i));
        if (loud > 0 && runsInStages())
        {
            i += runChunk (left + i, right + i, std::min (kMaxRun, loud));
        }
        else
        {
            tick();
            plainSample (left[i], right[i]);
            ++i;
        }
    }
}

void DelayEngine::plainSample (float& left, float& right) noexcept
{
    const Frame x { left, right };
    const Frame y = guardEngineOutput (process (x), x);
    left = y.l;
    right = y.r;
    advanceRing();
}

// The stages need lines to read, no circuit fade, and shifters that neither
// start nor stop during the run (they start on the first sample pitch bend
// is wanted, and stop at the end of its fade out).
bool DelayEngine::runsInStages() const noexcept
{
    return delayRingLength >= 4 && ! modeFade.running() && bendWanted == shiftersRunning;
}

int DelayEngine::runChunk (float* left, float* right, int numSamples) noexcept
{
    // The controls move on their own: each sample's are worked out first.
    SampleControls controls[kMaxRun];
    const bool steady = controlsSettled;   // the ticks below may settle them part-way
    if (steady)
    {
        // tick() has nothing to do until the next block.
        const SampleControls settled = currentControls();
        for (int j = 0; j < numSamples; ++j)
            controls[j] = settled;
    }
    else
    {
        for (int j = 0; j < numSamples; ++j)
        {
            tick();
            controls[j] = currentControls();
        }
    }

    int j = 0;
    while (j < numSamples)
    {
        const int done = runStages (controls + j, steady, left + j, right + j, numSamples - j);
        if (done > 0)
        {
            j += done;
            continue;
        }
        // A sample the stages cannot take (the echo read ahead for the
        // shifters is too close to the write): the plain way.
        useControls (controls[j]);
        plainSample (left[j], right[j]);
        ++j;
    }
    useControls (controls[numSamples - 1]);
    return numSamples;
}

bool DelayEngine::sameKey (const HeardKey& k, float timeMs, const SaturationControls& s, int saturations) noexcept
{
    return sameBits (k.timeMs, timeMs) && sameBits (k.saturation.amount, s.amount) && sameBits (k.saturation.drive, s.drive)
           && sameBits (k.saturation.shape, s.shape) && sameBits (k.saturation.makeup, s.makeup) && k.saturations == saturations;
}

int DelayEngine::runStages (const SampleControls* controls, bool steady, float* left, float* right, int maxSamples) noexcept
{
    const int L = delayRingLength;
    const int p0 = delayRingPos;
    const bool reverseMode = mode == DelayMode::reverse;

    // With the plain circuit, while the shifters run and the key has held
    // for a lag, the echo is the heard echo kept from a lag before: only the
    // heard echo is read and worked out. Whether that holds for every
    // sample the run may take is known before anything is read.
    const bool plainCircuit = mode == DelayMode::digital;
    int saturations = 0;
    bool ducks = false;
    const auto keyHolds = [&] (int count)
    {
        if (steady)
            count = 1;   // every sample has the same controls
        for (int j = 0; j < count; ++j)
            if (! ((! ducks || controls[j].duckAmount <= 0.001f) && sameKey (heardKey, controls[j].timeMs, controls[j].saturation, saturations)))
                return false;
        return true;
    };
    bool reuse = false;
    if (plainCircuit && shiftersRunning)
    {
        saturations = chain.saturationEntries();
        ducks = chain.duckingActs();
        reuse = heardRunLength >= shifterLag && keyHolds (maxSamples);
    }
    const bool readEcho = ! reuse;

    // A switch's ramp that stands at its target gives the same weight on
    // every sample of the run without moving.
    const bool pingSteady = pingPongRamp.settled();
    const float pingValue = pingPongRamp.value;
    const auto nextPing = [&] { return pingSteady ? pingValue : pingPongRamp.next(); };

    alignas (16) float echo[kMaxRun][4];
    float inL[kMaxRun], inR[kMaxRun], pingHeard[kMaxRun], ping[kMaxRun], duck[kMaxRun];
    SaturationControls sat[kMaxRun];

    // 1-2. Reads, as long as nothing read is written by an earlier sample of
    // the run.
    // The delay's derived values, worked out again only when the time moves.
    bool haveTime = false;
    float lastTime = 0.0f;
    double delaySamples = 0.0, readDelay = 0.0, aheadDelay = 0.0;
    int heardAge = 0, readWhole = 0, aheadWhole = 0;
    bool together = false;

    int n = 0;
#if LM_DELAY_SSE2
    // A time that stands still over the run: the line reads of four samples
    // at once, lane by lane the operations of readLines().
    if (! reverseMode && maxSamples >= 4)
    {
        const float t = controls[0].timeMs;
        bool still = true;
        for (int j = 1; j < maxSamples && still && ! steady; ++j)
            still = sameBits (controls[j].timeMs, t);
        if (still)
        {
            delaySamples = (double) t / 1000.0 * sampleRate;
            readDelay = std::clamp (delaySamples, 1.0, (double) (L - 3));
            aheadDelay = std::clamp (delaySamples - (double) shifterLag, 1.0, (double) (L - 3));
            readWhole = (int) readDelay;
            aheadWhole = (int) aheadDelay;
            together = shiftersRunning && aheadWhole >= 2;
            heardAge = (int) (readDelay + 0.5);
            if (shiftersRunning && ! together)
                return 0;
            int count = std::min ({ maxSamples, readWhole - 1, heardAge });
            if (together)
                count = std::min (count, aheadWhole - 1);
            count &= ~3;
            if (count >= 4)
            {
                const float frRead = (float) (readDelay - (double) readWhole);
                const float frAhead = (float) (aheadDelay - (double) aheadWhole);
                const auto read4 = [L] (const float* ring, int at, int whole, float fr, __m128& out) noexcept
                {
                    int ib = at - whole;
                    if (ib < 0)
                        ib += L;
                    if (ib < 2 || ib + 4 >= L)
                        return false;
                    const __m128 a = _mm_loadu_ps (ring + ib + 1), b = _mm_loadu_ps (ring + ib), c = _mm_loadu_ps (ring + ib - 1),
                                 e = _mm_loadu_ps (ring + ib - 2);
                    const Quad A { a }, B { b }, C { c }, E { e };
                    out = (B + fr * (0.5f * (C - A) + fr * ((A + 2.0f * C - 2.5f * B - 0.5f * E) + fr * (0.5f * (E - A) + 1.5f * (B - C))))).v;
                    return true;
                };
                for (; n < count; n += 4)
                {
                    int p = p0 + n;
                    if (p >= L)
                        p -= L;
                    __m128 rl = _mm_setzero_ps(), rr = _mm_setzero_ps(), al = _mm_setzero_ps(), ar = _mm_setzero_ps();
                    bool whole = ! readEcho || (read4 (lineL.data(), p, readWhole, frRead, rl) && read4 (lineR.data(), p, readWhole, frRead, rr));
                    if (together)
                        whole = whole && read4 (lineL.data(), p, aheadWhole, frAhead, al) && read4 (lineR.data(), p, aheadWhole, frAhead, ar);
                    if (whole)
                    {
                        _MM_TRANSPOSE4_PS (rl, rr, al, ar);
                        _mm_store_ps (echo[n], rl);
                        _mm_store_ps (echo[n + 1], rr);
                        _mm_store_ps (echo[n + 2], al);
                        _mm_store_ps (echo[n + 3], ar);
                    }
                    else
                    {
                        // Near the ends of the ring: one sample at a time.
                        for (int j = n; j < n + 4; ++j)
                        {
                            int q = p0 + j;
                            if (q >= L)
                                q -= L;
                            const Frame read = readEcho ? readLines (readDelay, q) : Frame {};
                            const Frame ahead = together ? readLines (aheadDelay, q) : Frame {};
                            echo[j][0] = read.l;
                            echo[j][1] = read.r;
                            echo[j][2] = ahead.l;
                            echo[j][3] = ahead.r;
                        }
                    }
                }
                lastDelayMs = t;
                for (int j = 0; j < n; ++j)
                {
                    int p = p0 + j;
                    if (p >= L)
                        p -= L;
                    int age = p - heardAge;
                    if (age < 0)
                        age += L;
                    pingHeard[j] = pingWeightRing[(size_t) age];
                    ping[j] = nextPing();
                    inL[j] = finiteOrZero (left[j]);
                    inR[j] = finiteOrZero (right[j]);
                    sat[j] = controls[j].saturation;
                    duck[j] = controls[j].duckAmount;
                }
                haveTime = true;
                lastTime = t;
            }
        }
    }
#endif
    for (; n < maxSamples; ++n)
    {
        const SampleControls& c = controls[n];
        int p = p0 + n;
        if (p >= L)
            p -= L;

        const float t = c.timeMs;
        if (! haveTime || ! sameBits (t, lastTime))
        {
            haveTime = true;
            lastTime = t;
            delaySamples = (double) t / 1000.0 * sampleRate;
            readDelay = std::clamp (delaySamples, 1.0, (double) (L - 3));
            aheadDelay = std::clamp (delaySamples - (double) shifterLag, 1.0, (double) (L - 3));
            readWhole = (int) readDelay;
            aheadWhole = (int) aheadDelay;
            together = shiftersRunning && ! (! reverseMode && aheadWhole < 2);
            // std::lround for 1 <= readDelay < 2^31: adding one half is
            // exact there (or lands on the power of two above), so the
            // truncation rounds half away from zero as lround does.
            heardAge = (int) (readDelay + 0.5);
        }
        if (shiftersRunning && ! together)
            break;

        if (n > 0)
        {
            if (! reverseMode && (readWhole < n + 2 || (together && aheadWhole < n + 2)))
                break;
            if (heardAge < n + 1)
                break;
        }

        if (reverseMode)
        {
            const ReverseVoices kept = reverse;
            const float speed = std::clamp ((float) (1.0 + (double) (lastDelayMs - t) / 1000.0 * sampleRate), 0.1f, 6.0f);
            const Frame reversed = reverse.process (lineL, lineR, L, p, delaySamples, speed, reverseWindow);
            bool clear = true;
            for (int k = 0; k < reverse.numLastReads; ++k)
                clear = clear && ringOffset (reverse.lastReads[k], p0, L) >= n;
            if (! clear)
            {
                reverse = kept;
                break;
            }
            echo[n][0] = echo[n][2] = reversed.l;
            echo[n][1] = echo[n][3] = reversed.r;
        }
        else
        {
            const Frame read = readEcho ? readLines (readDelay, p) : Frame {};
            const Frame ahead = together ? readLines (aheadDelay, p) : Frame {};
            echo[n][0] = read.l;
            echo[n][1] = read.r;
            echo[n][2] = ahead.l;
            echo[n][3] = ahead.r;
        }
        lastDelayMs = t;

        int age = p - heardAge;
        if (age < 0)
            age += L;
        pingHeard[n] = pingWeightRing[(size_t) age];
        ping[n] = nextPing();
        inL[n] = finiteOrZero (left[n]);
        inR[n] = finiteOrZero (right[n]);
        sat[n] = c.saturation;
        duck[n] = c.duckAmount;
    }
    if (n == 0)
        return 0;

    // 3. The circuit: its filter sample by sample, then its shaping. The
    // heard lanes carry nothing while the shifters rest: their states stay.
    // The feedback chain's ducker hears only the input: it may listen here.
    FeedbackChain::Heard ducker;
    bool listened = false;
    if (mode == DelayMode::analog)
    {
        const AnalogCircuit heardKept = heardAnalog;
        for (int j = 0; j < n; ++j)
            AnalogCircuit::filterBoth (analog, heardAnalog, Quad::load (echo[j])).store (echo[j]);
        for (int j = 0; j < n; ++j)
            AnalogCircuit::shape (Quad::load (echo[j]), analog.tanh11).store (echo[j]);
        if (! shiftersRunning)
            heardAnalog = heardKept;
    }
    else if (mode == DelayMode::tape)
    {
        float coefficient[kMaxRun], gain[kMaxRun], dropout[kMaxRun];
        const TapeCircuit heardKept = heardTape;
        advanceTape (tape, n, coefficient, gain);
        // The filter takes each sample's coefficient (the last stays), as
        // filterBoth() does, its state in a local over the run. Its chain,
        // the drop-outs' and the ducker's envelope share one loop.
        TapeDropouts dropouts (tape);
        Quad lp = Quad::of (tape.tapeLowpass[0], tape.tapeLowpass[1], heardTape.tapeLowpass[0], heardTape.tapeLowpass[1]);
        chain.listenAlong (ducker, n, inL, inR, duck, firstSampleOfBlock, published.duckGain,
                           [&] (int j)
                           {
                               lp = flushTiny (lp + (Quad::load (echo[j]) - lp) * coefficient[j]);
                               lp.store (echo[j]);
                               dropout[j] = dropouts.next();
                           });
        listened = true;
        lp.get (tape.tapeLowpass[0], tape.tapeLowpass[1], heardTape.tapeLowpass[0], heardTape.tapeLowpass[1]);
        dropouts.keep (tape);
        delaywide::tapeShapeInPlace (&echo[0][0], n, gain, dropout);
        if (! shiftersRunning)
            heardTape = heardKept;
    }

    // 4. The feedback chain. Where the heard echo is not wanted (the shifters
    // rest), is the echo itself (REVERSE) or was worked out a lag ago, one
    // echo of two lanes goes through it, two samples to a quad.
    float wL[kMaxRun], wR[kMaxRun], hL[kMaxRun], hR[kMaxRun];
    if (plainCircuit && shiftersRunning && ! reuse)
        reuse = heardRunLength >= shifterLag && keyHolds (n);

    const bool twoLanes = ! shiftersRunning || reverseMode || reuse;
    if (twoLanes)
    {
        const int lane = reuse ? 2 : 0;   // the heard echo's lanes, or the echo's
        Quad pairs[(kMaxRun + 1) / 2];
        for (int j = 0; j < n; j += 2)
        {
            const int j1 = j + 1 < n ? j + 1 : j;
            pairs[j / 2] = Quad::of (echo[j][lane], echo[j][lane + 1], echo[j1][lane], echo[j1][lane + 1]);
        }
        if (! listened)
            chain.listen (ducker, n, inL, inR, duck, firstSampleOfBlock, published.duckGain);
        chain.applyPairs (pairs, n, sat, ducker);
        float* const outL = reuse ? hL : wL;
        float* const outR = reuse ? hR : wR;
        for (int j = 0; j < n; j += 2)
        {
            alignas (16) float v[4];
            pairs[j / 2].store (v);
            outL[j] = v[0];
            outR[j] = v[1];
            if (j + 1 < n)
            {
                outL[j + 1] = v[2];
                outR[j + 1] = v[3];
            }
        }
        if (reuse)
        {
            int at = heardRingPos;
            for (int j = 0; j < n; ++j)
            {
                wL[j] = heardRing[at][0];
                wR[j] = heardRing[at][1];
                at = (at + 1) & (shifterLag - 1);
            }
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                hL[j] = wL[j];
                hR[j] = wR[j];
            }
        }
    }
    else
    {
        Quad quads[kMaxRun];
        for (int j = 0; j < n; ++j)
            quads[j] = Quad::load (echo[j]);
        if (! listened)
            chain.listen (ducker, n, inL, inR, duck, firstSampleOfBlock, published.duckGain);
        chain.applyRun (quads, n, sat, ducker);
        for (int j = 0; j < n; ++j)
            quads[j].get (wL[j], wR[j], hL[j], hR[j]);
    }
    firstSampleOfBlock = false;

    // The heard echoes kept for a lag, and how long the key has held.
    if (reuse)
    {
        // Every sample of the run held the key.
        for (int j = 0; j < n; ++j)
        {
            heardRing[heardRingPos][0] = hL[j];
            heardRing[heardRingPos][1] = hR[j];
            heardRingPos = (heardRingPos + 1) & (shifterLag - 1);
        }
    }
    else if (plainCircuit && shiftersRunning && steady)
    {
        // Every sample of the run has the same controls: the key is looked at
        // once, and the count moves on by the run.
        if (ducks && duck[0] > 0.001f)
        {
            heardRunLength = 0;
        }
        else
        {
            int held = n;
            if (! sameKey (heardKey, controls[0].timeMs, sat[0], saturations))
            {
                heardKey = { controls[0].timeMs, sat[0], saturations };
                heardRunLength = 1;
                held = n - 1;
            }
            if (heardRunLength < shifterLag)
                heardRunLength = std::min (shifterLag, heardRunLength + held);
        }
        for (int j = 0; j < n; ++j)
        {
            heardRing[heardRingPos][0] = hL[j];
            heardRing[heardRingPos][1] = hR[j];
            heardRingPos = (heardRingPos + 1) & (shifterLag - 1);
        }
    }
    else if (plainCircuit && shiftersRunning)
    {
        for (int j = 0; j < n; ++j)
        {
            if (ducks && duck[j] > 0.001f)
                heardRunLength = 0;
            else if (! sameKey (heardKey, controls[j].timeMs, sat[j], saturations))
            {
                heardKey = { controls[j].timeMs, sat[j], saturations };
                heardRunLength = 1;
            }
            else if (heardRunLength < shifterLag)
                ++heardRunLength;
            heardRing[heardRingPos][0] = hL[j];
            heardRing[heardRingPos][1] = hR[j];
            heardRingPos = (heardRingPos + 1) & (shifterLag - 1);
        }
    }
    else
    {
        heardRunLength = 0;
    }

    // 5. Write-back. Where only the straight or only the crossed pair is
    // written, two samples share one tanh.
    {
        int p = p0;
        const auto store = [&] (int j, float writeL, float writeR)
        {
            lineL[(size_t) p] = flushTiny (writeL);
            lineR[(size_t) p] = flushTiny (writeR);
            pingWeightRing[(size_t) p] = ping[j];
            countWrite (writeL, writeR);
            if (++p >= L)
                p = 0;
        };
        int j = 0;
        // Only the straight or only the crossed pair over the whole run: every
        // sample's two tanh arguments in a row, eight at a time.
        // A settled ramp gave every sample the same weight.
        bool onlyStraight = pingSteady ? pingValue == 0.0f : true, onlyCrossed = pingSteady ? pingValue == 1.0f : true;
        if (! pingSteady)
            for (int k = 0; k < n; ++k)
            {
                onlyStraight = onlyStraight && ping[k] == 0.0f;
                onlyCrossed = onlyCrossed && ping[k] == 1.0f;
            }
        if (onlyStraight || onlyCrossed)
        {
            float args[2 * kMaxRun];
            for (int k = 0; k < n; ++k)
            {
                const float G = controls[k].feedbackGain, l = inL[k], r = inR[k];
                args[2 * k] = onlyStraight ? G * wL[k] + l : G * wR[k] + (l + r) * 0.5f;
                args[2 * k + 1] = onlyStraight ? G * wR[k] + r : G * wL[k];
            }
            delaywide::tanhInPlace (args, 2 * n);
            if (onlyStraight)
                for (int k = 0; k < n; ++k)
                    store (k, args[2 * k], args[2 * k + 1]);
            else
                for (int k = 0; k < n; ++k)
                    store (k, blend (0.0f, args[2 * k], 1.0f), blend (0.0f, args[2 * k + 1], 1.0f));
            j = n;
        }
        while (j < n)
        {
            const float pj = ping[j];
            if (j + 1 < n && ping[j + 1] == pj && (pj == 0.0f || pj == 1.0f))
            {
                const float G0 = controls[j].feedbackGain, G1 = controls[j + 1].feedbackGain;
                const float l0 = inL[j], r0 = inR[j], l1 = inL[j + 1], r1 = inR[j + 1];
                float a, b, c, d;
                if (pj == 0.0f)
                {
                    tanhApprox (Quad::of (G0 * wL[j] + l0, G0 * wR[j] + r0, G1 * wL[j + 1] + l1, G1 * wR[j + 1] + r1)).get (a, b, c, d);
                    store (j, a, b);
                    store (j + 1, c, d);
                }
                else
                {
                    tanhApprox (Quad::of (G0 * wR[j] + (l0 + r0) * 0.5f, G0 * wL[j], G1 * wR[j + 1] + (l1 + r1) * 0.5f, G1 * wL[j + 1]))
                        .get (a, b, c, d);
                    store (j, blend (0.0f, a, 1.0f), blend (0.0f, b, 1.0f));
                    store (j + 1, blend (0.0f, c, 1.0f), blend (0.0f, d, 1.0f));
                }
                j += 2;
                continue;
            }

            const float G = controls[j].feedbackGain;
            const float l = inL[j], r = inR[j];
            float straightL, straightR, crossedL, crossedR;
            tanhApprox (Quad::of (G * wL[j] + l, G * wR[j] + r, G * wR[j] + (l + r) * 0.5f, G * wL[j])).get (straightL, straightR, crossedL, crossedR);
            float writeL = 0.0f, writeR = 0.0f;
            if (pj < 1.0f)
            {
                writeL = straightL;
                writeR = straightR;
            }
            if (pj > 0.0f)
            {
                writeL = blend (writeL, crossedL, pj);
                writeR = blend (writeR, crossedR, pj);
            }
            store (j, writeL, writeR);
            ++j;
        }
    }

    // 6-8. Pitch stage, spectrum, EQ and the wet level, stage by stage.
    const bool eqRuns = eq.anyBandRuns();
    const bool eqSteady = eqRamp.settled();
    // Past the warm-up the bend ramp's target stands for the run.
    const bool bendSteady = shiftersRunning && shifterWarmUpLeft == 0 && bendRamp.value == (bendWanted ? 1.0f : 0.0f);
    if (bendSteady)
        bendRamp.setTarget (bendWanted);
    // The pitch stage goes first over the whole run (it reads nothing the
    // loop below writes), up to each hop in one piece: the delayed echoes
    // where the shifters stand stopped, else the bent ones. Where pitch bend
    // is off, only the applied bend glides on.
    const float bend = pitchBendPilot.bendSemitones, bendMix = pitchBendMix;
    float eL[kMaxRun], eR[kMaxRun];
    if (shiftersRunning)
        pitchrun::process (pitch, hL, hR, eL, eR, n, bend, bendMix);
    else
        pitchrun::glide (pitch, n, bend);
    // Then the stages one after another over the run, each in its own loop
    // (each keeps its own state; every sample takes the same operations in
    // the same order): the blend into the bent echo, the spectrum, the EQ,
    // the wet level and the peak.
    const float steadyBend = bendRamp.value, steadyEq = eqRamp.value;
    float xL[kMaxRun], xR[kMaxRun];
    if (! shiftersRunning)
    {
        std::copy (wL, wL + n, xL);
        std::copy (wR, wR + n, xR);
        bendRamp.snap (false);
    }
    else if (bendSteady)
    {
        for (int j = 0; j < n; ++j)
        {
            xL[j] = blend (wL[j], eL[j], steadyBend);
            xR[j] = blend (wR[j], eR[j], steadyBend);
        }
    }
    else
    {
        for (int j = 0; j < n; ++j)
        {
            // Heard from the sample after the warm-up's last.
            const bool bendHeard = bendWanted && shifterWarmUpLeft == 0;
            if (shifterWarmUpLeft > 0)
                --shifterWarmUpLeft;
            bendRamp.setTarget (bendHeard);
            const float b = bendRamp.next();
            xL[j] = blend (wL[j], eL[j], b);
            xR[j] = blend (wR[j], eR[j], b);
        }
    }

    // The spectrum ring's position stays in a local over the run (stores
    // through the engine would have to be made again every sample).
    int spectrumAt = spectrumWrite;
    for (int j = 0; j < n; ++j)
    {
        published.delaySpectrumRing[(size_t) spectrumAt].store ((xL[j] + xR[j]) * 0.5f, std::memory_order_relaxed);
        spectrumAt = (spectrumAt + 1) & (spectrumSize - 1);
    }

    if (eqRuns || ! eqSteady)
    {
        for (int j = 0; j < n; ++j)
        {
            const Frame e { xL[j], xR[j] };
            const Frame filtered = eqRuns ? eq.process (e) : e;
            const float k = eqSteady ? steadyEq : eqRamp.next();
            xL[j] = blend (e.l, filtered.l, k);
            xR[j] = blend (e.r, filtered.r, k);
        }
    }
    else
    {
        for (int j = 0; j < n; ++j)
        {
            xL[j] = blend (xL[j], xL[j], steadyEq);
            xR[j] = blend (xR[j], xR[j], steadyEq);
        }
    }

    // The peak stays in a local as well.
    float peak = blockPeak;
    for (int j = 0; j < n; ++j)
    {
        const SampleControls& c = controls[j];
        Frame e { xL[j] * c.wetGain, xR[j] * c.wetGain };
        const float heard = pingHeard[j];
        if (heard > 0.0f)
        {
            e.l *= blend (1.0f, c.pingGainL, heard);
            e.r *= blend (1.0f, c.pingGainR, heard);
        }
        peak = std::max (peak, std::max (std::abs (e.l), std::abs (e.r)));
        eL[j] = e.l;
        eR[j] = e.r;
    }
    blockPeak = peak;
    spectrumWrite = spectrumAt;
    published.delaySpectrumPos.store (spectrumWrite, std::memory_order_relaxed);

    // 9. Output: the dry input plus the echo, through the output guard (a
    // frame not finite or beyond 8 in either channel gives the input back),
    // four samples at a time: the same product and sum per sample.
    int j = 0;
#if LM_DELAY_SSE2
    const __m128 sign = _mm_set1_ps (-0.0f), limit = _mm_set1_ps (8.0f);
    for (; j + 4 <= n; j += 4)
    {
        const __m128 dry = steady ? _mm_set1_ps (controls[0].dryGain)
                                  : _mm_setr_ps (controls[j].dryGain, controls[j + 1].dryGain, controls[j + 2].dryGain, controls[j + 3].dryGain);
        const __m128 xl = _mm_loadu_ps (left + j), xr = _mm_loadu_ps (right + j);
        const __m128 yl = _mm_add_ps (_mm_mul_ps (xl, dry), _mm_loadu_ps (eL + j));
        const __m128 yr = _mm_add_ps (_mm_mul_ps (xr, dry), _mm_loadu_ps (eR + j));
        // Not NaN, not infinite and at most 8: false for NaN as for the rest.
        const __m128 good = _mm_and_ps (_mm_cmple_ps (_mm_andnot_ps (sign, yl), limit), _mm_cmple_ps (_mm_andnot_ps (sign, yr), limit));
        _mm_storeu_ps (left + j, delaymath::select (good, yl, xl));
        _mm_storeu_ps (right + j, delaymath::select (good, yr, xr));
    }
#endif
    for (; j < n; ++j)
    {
        const Frame x { left[j], right[j] };
        const float dry = controls[j].dryGain;
        const Frame y = guardEngineOutput ({ x.l * dry + eL[j], x.r * dry + eR[j] }, x);
        left[j] = y.l;
        right[j] = y.r;
    }

    // The line position moves on by the run (nothing above reads it).
    delayRingPos = p0 + n < L ? p0 + n : p0 + n - L;
    return n;
}
}
