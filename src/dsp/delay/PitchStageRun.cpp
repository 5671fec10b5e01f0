#include "dsp/delay/PitchStageRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lm::pitchrun
{
namespace
{
    inline uint32_t bitsOf (float v) noexcept
    {
        uint32_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    }

    inline float ratioFor (float semitones) noexcept { return std::exp2 (semitones / 12.0f); }

    // `m` values of a ring of `size` (a power of two) from `at` on, in at
    // most two copies.
    inline void fromRing (const float* ring, int size, int at, float* out, int m) noexcept
    {
        const int first = std::min (m, size - at);
        std::copy (ring + at, ring + at + first, out);
        std::copy (ring, ring + (m - first), out + first);
    }

    inline void intoRing (float* ring, int size, int at, const float* in, int m) noexcept
    {
        const int first = std::min (m, size - at);
        std::copy (in, in + first, ring + at);
        std::copy (in + first, in + m, ring);
    }

    // PVShifter::pushResting over `m` samples (none ending a hop but maybe
    // the last), in whole pieces: the inputs of 1024 samples before into
    // `old`, the new ones into the history.
    void pushHistory (PVShifter& pv, const float* input, float* old, int m) noexcept
    {
        constexpr int size = PVShifter::historySize;
        fromRing (pv.inputRing, size, (pv.inputPos + PVShifter::frameSize) & (size - 1), old, m);
        intoRing (pv.inputRing, size, pv.inputPos, input, m);
        pv.inputPos = (pv.inputPos + m) & (size - 1);
        pv.hopCounter = (pv.hopCounter + m) % PVShifter::hopSize;
    }

    // Takes `m` queued outputs of a running shifter (0 where the queue runs dry).
    void readQueue (PVShifter& pv, float* shifted, int m) noexcept
    {
        const int taken = std::min (m, pv.fifoCount);
        fromRing (pv.outputFifo, PVShifter::frameSize, pv.fifoRead, shifted, taken);
        std::fill (shifted + taken, shifted + m, 0.0f);
        pv.fifoRead = (pv.fifoRead + taken) & (PVShifter::frameSize - 1);
        pv.fifoCount -= taken;
    }
}

float glideFrom (float semitones, float bend, int n) noexcept
{
    float x = semitones;
    for (int k = 0; k < n; ++k)
    {
        float next = x + (bend - x) * 0.006f;
        if (std::abs (next) < 1.0e-20f)
            next = 0.0f;
        if (bitsOf (next) == bitsOf (x))
            break;
        x = next;
    }
    return x;
}

void glide (PitchStage& stage, int n, float bend) noexcept
{
    stage.pitchBendSemitones = glideFrom (stage.pitchBendSemitones, bend, n);
}

void process (PitchStage& stage, const float* inL, const float* inR, float* outL, float* outR, int n, float bend,
              float mix) noexcept
{
    PVShifter& pvL = stage.pvShifterL;
    PVShifter& pvR = stage.pvShifterR;
    float oldL[PVShifter::hopSize], oldR[PVShifter::hopSize];
    float sL[PVShifter::hopSize], sR[PVShifter::hopSize];

    int j = 0;
    while (j < n)
    {
        // The samples up to and including the one that ends this hop.
        const int m = std::min (n - j, PVShifter::hopSize - pvL.hopCounter);
        const bool hopEnds = pvL.hopCounter + m == PVShifter::hopSize;
        const float x = glideFrom (stage.pitchBendSemitones, bend, m);
        // The bend rests at a sample only once it has reached 0 and stays
        // there, so not resting at the last sample means not resting at any.
        const bool restingAtEnd = stage.stopAtRest && x == 0.0f && bend == 0.0f;

        if (stage.shifterWeight <= 0.0f)
        {
            // Stopped: the delayed echo; a hop ending outside a rest
            // restarts the shifters.
            pushHistory (pvL, inL + j, outL + j, m);
            pushHistory (pvR, inR + j, outR + j, m);
            stage.pitchBendSemitones = x;
            if (hopEnds && ! restingAtEnd)
            {
                const float r = ratioFor (x);
                pvL.restart();
                pvR.restart();
                pvL.phasePull = pvR.phasePull = 0.0f;
                PVShifter::processFramePair (pvL, pvR, r);
                stage.shifterWeight = 1.0f;
            }
            j += m;
            continue;
        }

        if (stage.shifterWeight >= 1.0f && ! restingAtEnd)
        {
            // Running at full weight, no sample resting: no fade.
            pvL.phasePull = pvR.phasePull = 0.0f;
            pushHistory (pvL, inL + j, oldL, m);
            pushHistory (pvR, inR + j, oldR, m);
            readQueue (pvL, sL, m);
            readQueue (pvR, sR, m);
            stage.pitchBendSemitones = x;
            if (hopEnds)
                PVShifter::processFramePair (pvL, pvR, ratioFor (x));
            for (int k = 0; k < m; ++k)
            {
                outL[j + k] = (1.0f - mix) * oldL[k] + mix * sL[k];
                outR[j + k] = (1.0f - mix) * oldR[k] + mix * sR[k];
            }
            j += m;
            continue;
        }

        // Fading in or out, or coming to rest: sample by sample.
        for (const int end = j + m; j < end; ++j)
        {
            const Frame e = stage.process ({ inL[j], inR[j] }, true, bend, mix);
            outL[j] = e.l;
            outR[j] = e.r;
        }
    }
}
}
