#pragma once

#include "dsp/common/Frame.h"
#include "dsp/delay/DelayTypes.h"
#include "dsp/delay/PVShifter.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lm
{
// The pitch-bend parameters as the pilot reads them for one block.
struct PitchBendSettings
{
    bool on = false;          // driftMode is not 0
    float pilot = 0.5f;       // driftPilot / 100: SYNC, LOOSE or FREE
    float range = 0.5f;       // driftRange / 100
    float rate = 0.25f;       // driftRate / 100
    float gravity = 20.8f;    // driftGravity, raw 0..100
};

// Decides once per block when to glide the echo up or down by a fourth, a
// fifth or an octave and back again.
struct PitchBendPilot
{
    bool enabled = false;
    bool bending = false;
    float targetSemitones = 0.0f;
    float elapsed = 1.0f;
    float bendSemitones = 0.0f;
    float freeAccumulator = 0.0f;
    float freeInterval = 1.0f;
    double beatPosition = 0.0;
    int64_t lastStep = -1;
    juce::Random random;   // seeded at random on construction

    static PitchBendTiming timingFor (float pilot) noexcept;

    // One block of `numSamples` at `sampleRate`, with the host's tempo,
    // transport state and position (quarter notes).
    void runBlock (const PitchBendSettings& s, double tempo, bool playing, double position, int numSamples,
                   double sampleRate) noexcept;

private:
    bool triggers (PitchBendTiming timing, float rate, double blockSeconds) noexcept;
    void startBend (float range) noexcept;
};

// Bends the heard echo: two phase vocoders, blended with the echo delayed by
// the same 1024 samples they lag.
//
// While the bend rests at exactly 0 the shifters would only hand back their
// input 1024 samples later, so they run no frames then and the stage plays the
// delayed echo itself. When a bend starts they restart from the state a
// shifter at ratio 1 would hold, in step with the delayed echo; when a bend
// has ended they pull their phases back in line with the input and fade over
// to the delayed echo before stopping.
class PitchStage
{
public:
    // Samples of the fade from the shifters to the delayed echo once the
    // bend rests (eight frames).
    static constexpr int restFadeSamples = 2048;
    // How far each frame of that fade pulls the shifters' phases toward the
    // input's.
    static constexpr float restPhasePull = 0.5f;

    void prepare() noexcept;

    // `bend` is the pilot's value for this block (semitones); `mix` the blend
    // between the unshifted and the shifted echo.
    Frame process (Frame w, bool enabled, float bend, float mix) noexcept
    {
        pitchBendSemitones += (bend - pitchBendSemitones) * 0.006f;
        if (std::abs (pitchBendSemitones) < 1.0e-20f)
            pitchBendSemitones = 0.0f;

        if (! enabled)
            return w;

        const bool resting = stopAtRest && pitchBendSemitones == 0.0f && bend == 0.0f;
        const auto ratio = [this] { return std::exp2 (pitchBendSemitones / 12.0f); };

        if (shifterWeight <= 0.0f)
        {
            // Stopped: the delayed echo. A bend restarts the shifters where a
            // frame is due; until then a running shifter would still be
            // playing frames taken at ratio 1.
            float oldL, oldR;
            const bool hopEnds = pvShifterL.pushResting (w.l, oldL);
            pvShifterR.pushResting (w.r, oldR);
            if (hopEnds && ! resting)
            {
                const float r = ratio();
                pvShifterL.restart();
                pvShifterR.restart();
                pvShifterL.phasePull = pvShifterR.phasePull = 0.0f;
                PVShifter::processFramePair (pvShifterL, pvShifterR, r);
                shifterWeight = 1.0f;
            }
            return { oldL, oldR };
        }

        const float pull = resting ? restPhasePull : 0.0f;
        pvShifterL.phasePull = pvShifterR.phasePull = pull;
        float oldL, oldR, sL, sR;
        const bool hopEnds = pvShifterL.pushQueued (w.l, oldL, sL);
        pvShifterR.pushQueued (w.r, oldR, sR);
        if (hopEnds)
            PVShifter::processFramePair (pvShifterL, pvShifterR, ratio());
        if (resting || shifterWeight < 1.0f)
        {
            constexpr float step = 1.0f / (float) restFadeSamples;
            shifterWeight = resting ? std::max (0.0f, shifterWeight - step) : std::min (1.0f, shifterWeight + step);
            sL = oldL + shifterWeight * (sL - oldL);
            sR = oldR + shifterWeight * (sR - oldR);
        }
        return { (1.0f - mix) * oldL + mix * sL, (1.0f - mix) * oldR + mix * sR };
    }

    // `n` samples of a silent echo (the shifters' history silent as well):
    // the applied bend glides on as in process(), and running shifters stop
    // and only keep their input history and hop count; sounding again, they
    // restart from that history at the next hop as at the start of a bend.
    // Only where the shifters stop at rests.
    void processSilence (int n, bool enabled, float bend) noexcept
    {
        for (int j = 0; j < n; ++j)
        {
            pitchBendSemitones += (bend - pitchBendSemitones) * 0.006f;
            if (std::abs (pitchBendSemitones) < 1.0e-20f)
                pitchBendSemitones = 0.0f;
        }
        if (! enabled)
            return;
        shifterWeight = 0.0f;
        float old;
        for (int j = 0; j < n; ++j)
        {
            pvShifterL.pushResting (0.0f, old);
            pvShifterR.pushResting (0.0f, old);
        }
    }

    // Stops the shifters (when they stop at rests): the next bend restarts
    // them from the input history.
    void stopShifters() noexcept
    {
        if (stopAtRest)
            shifterWeight = 0.0f;
    }

    // Where the shifters stand stopped and `bend` (this block's bend) will
    // restart them at the next hop, asks for the memory the restart works on
    // ahead of it (the shared tables, the transform buffers, the per-bin
    // arrays and the overlap-add sums), so that it comes in while the
    // block's echo runs. Changes no state.
    void prefetchRestart (float bend) const noexcept
    {
        if (shifterWeight > 0.0f || bend == 0.0f)
            return;
        const auto ahead = [] (const void* p, size_t bytes)
        {
            for (size_t o = 0; o < bytes; o += 64)
                __builtin_prefetch (static_cast<const char*> (p) + o, 0, 2);
        };
        ahead (pvShifterL.tables, sizeof (PVShifter::Tables));
        for (const PVShifter* pv : { &pvShifterL, &pvShifterR })
        {
            ahead (pv->fftRe, sizeof pv->fftRe);
            ahead (pv->fftIm, sizeof pv->fftIm);
            ahead (pv->lastPhase, (size_t) (reinterpret_cast<const char*> (pv->synFrequency + PVShifter::paddedBins)
                                            - reinterpret_cast<const char*> (pv->lastPhase)));
            ahead (pv->outputAccum, sizeof pv->outputAccum);
        }
    }

    // Whether the shifters are running frames (or fading out).
    bool shiftersActive() const noexcept { return shifterWeight > 0.0f; }

    // False runs the shifters through rests as well (for comparisons).
    bool stopAtRest = true;
    float shifterWeight = 0.0f;   // 1 running, 0 stopped, between while fading to the delayed echo

    float pitchBendSemitones = 0.0f;
    PVShifter pvShifterL, pvShifterR;
};
}
