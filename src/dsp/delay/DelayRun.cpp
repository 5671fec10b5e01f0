#include "dsp/delay/DelayEngine.h"
#include "dsp/common/DspMath.h"
#include "dsp/delay/DelayTanh.h"

#include <algorithm>
#include <cmath>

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
        if (runsInStages())
        {
            i += runChunk (left + i, right + i, std::min (kMaxRun, numSamples - i));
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
    for (int j = 0; j < numSamples; ++j)
    {
        tick();
        controls[j] = currentControls();
    }

    int j = 0;
    while (j < numSamples)
    {
        const int done = runStages (controls + j, left + j, right + j, numSamples - j);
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

int DelayEngine::runStages (const SampleControls* controls, float* left, float* right, int maxSamples) noexcept
{
    const int L = delayRingLength;
    const int p0 = delayRingPos;
    const bool reverseMode = mode == DelayMode::reverse;

    Quad echo[kMaxRun];
    float inL[kMaxRun], inR[kMaxRun], pingHeard[kMaxRun], ping[kMaxRun], duck[kMaxRun];
    SaturationControls sat[kMaxRun];

    // 1-2. Reads, as long as nothing read is written by an earlier sample of
    // the run.
    int n = 0;
    for (; n < maxSamples; ++n)
    {
        const SampleControls& c = controls[n];
        int p = p0 + n;
        if (p >= L)
            p -= L;

        const float t = c.timeMs;
        const double delaySamples = (double) t / 1000.0 * sampleRate;
        const double readDelay = std::clamp (delaySamples, 1.0, (double) (L - 3));
        const double aheadDelay = std::clamp (delaySamples - (double) shifterLag, 1.0, (double) (L - 3));
        const bool together = shiftersRunning && ! (! reverseMode && (int) aheadDelay < 2);
        if (shiftersRunning && ! together)
            break;

        const int heardAge = (int) std::lround (readDelay);
        if (n > 0)
        {
            if (! reverseMode && ((int) readDelay < n + 2 || (together && (int) aheadDelay < n + 2)))
                break;
            if (heardAge < n + 1)
                break;
        }

        if (reverseMode)
        {
            const ReverseVoices kept = reverse;
            const float speed = std::clamp ((float) (1.0 + (double) (lastDelayMs - t) / 1000.0 * sampleRate), 0.1f, 6.0f);
            const Frame reversed = reverse.process (lineL, lineR, L, p, delaySamples, speed);
            bool clear = true;
            for (int k = 0; k < reverse.numLastReads; ++k)
                clear = clear && ringOffset (reverse.lastReads[k], p0, L) >= n;
            if (! clear)
            {
                reverse = kept;
                break;
            }
            echo[n] = Quad::of (reversed.l, reversed.r, reversed.l, reversed.r);
        }
        else
        {
            const Frame read = readLines (readDelay, p);
            const Frame ahead = together ? readLines (aheadDelay, p) : Frame {};
            echo[n] = Quad::of (read.l, read.r, ahead.l, ahead.r);
        }
        lastDelayMs = t;

        int age = p - heardAge;
        if (age < 0)
            age += L;
        pingHeard[n] = pingWeightRing[(size_t) age];
        ping[n] = pingPongRamp.next();
        inL[n] = finiteOrZero (left[n]);
        inR[n] = finiteOrZero (right[n]);
        sat[n] = c.saturation;
        duck[n] = c.duckAmount;
    }
    if (n == 0)
        return 0;

    // 3. The circuit: its filter sample by sample, then its shaping. The
    // heard lanes carry nothing while the shifters rest: their states stay.
    if (mode == DelayMode::analog)
    {
        const AnalogCircuit heardKept = heardAnalog;
        for (int j = 0; j < n; ++j)
            echo[j] = AnalogCircuit::filterBoth (analog, heardAnalog, echo[j]);
        for (int j = 0; j < n; ++j)
            echo[j] = AnalogCircuit::shape (echo[j], analog.tanh11);
        if (! shiftersRunning)
            heardAnalog = heardKept;
    }
    else if (mode == DelayMode::tape)
    {
        float gain[kMaxRun], dropout[kMaxRun];
        const TapeCircuit heardKept = heardTape;
        for (int j = 0; j < n; ++j)
        {
            tape.advance();
            echo[j] = TapeCircuit::filterBoth (tape, heardTape, echo[j]);
            gain[j] = tape.modGain;
            dropout[j] = tape.tapeDropoutGain;
        }
        for (int j = 0; j < n; ++j)
            echo[j] = TapeCircuit::shape (echo[j], gain[j], dropout[j]);
        if (! shiftersRunning)
            heardTape = heardKept;
    }

    // 4. The feedback chain.
    chain.processRun (echo, n, inL, inR, sat, duck, firstSampleOfBlock, published.duckGain);
    firstSampleOfBlock = false;

    // 5. Write-back.
    {
        int p = p0;
        for (int j = 0; j < n; ++j)
        {
            float wl, wr, hl, hr;
            echo[j].get (wl, wr, hl, hr);
            const float G = controls[j].feedbackGain;
            const float l = inL[j], r = inR[j];
            float straightL, straightR, crossedL, crossedR;
            delayTanh (Quad::of (G * wl + l, G * wr + r, G * wr + (l + r) * 0.5f, G * wl)).get (straightL, straightR, crossedL, crossedR);
            const float pj = ping[j];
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
            lineL[(size_t) p] = flushTiny (writeL);
            lineR[(size_t) p] = flushTiny (writeR);
            pingWeightRing[(size_t) p] = pj;
            if (++p >= L)
                p = 0;
        }
    }

    // 6-9. Pitch stage, spectrum, EQ and output, sample by sample.
    for (int j = 0; j < n; ++j)
    {
        const SampleControls& c = controls[j];
        float wl, wr, hl, hr;
        echo[j].get (wl, wr, hl, hr);
        const Frame w { wl, wr };

        const bool bendHeard = bendWanted && shifterWarmUpLeft == 0;
        Frame e = w;
        if (shiftersRunning)
        {
            const Frame bent = pitch.process ({ hl, hr }, true, pitchBendPilot.bendSemitones, pitchBendMix);
            if (shifterWarmUpLeft > 0)
                --shifterWarmUpLeft;
            bendRamp.setTarget (bendHeard);
            const float b = bendRamp.next();
            e = { blend (w.l, bent.l, b), blend (w.r, bent.r, b) };
        }
        else
        {
            pitch.process (w, false, pitchBendPilot.bendSemitones, pitchBendMix);
            bendRamp.snap (false);
        }

        published.delaySpectrumRing[(size_t) spectrumWrite].store ((e.l + e.r) * 0.5f, std::memory_order_relaxed);
        spectrumWrite = (spectrumWrite + 1) & (spectrumSize - 1);
        published.delaySpectrumPos.store (spectrumWrite, std::memory_order_relaxed);

        {
            const Frame filtered = eq.process (e);
            const float k = eqRamp.next();
            e = { blend (e.l, filtered.l, k), blend (e.r, filtered.r, k) };
        }

        e.l *= c.wetGain;
        e.r *= c.wetGain;
        const float heard = pingHeard[j];
        if (heard > 0.0f)
        {
            e.l *= blend (1.0f, c.pingGainL, heard);
            e.r *= blend (1.0f, c.pingGainR, heard);
        }
        blockPeak = std::max (blockPeak, std::max (std::abs (e.l), std::abs (e.r)));

        const Frame x { left[j], right[j] };
        const Frame y = guardEngineOutput ({ x.l * c.dryGain + e.l, x.r * c.dryGain + e.r }, x);
        left[j] = y.l;
        right[j] = y.r;
        advanceRing();
    }
    return n;
}
}
