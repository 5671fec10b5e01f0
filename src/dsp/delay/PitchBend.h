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
class PitchStage
{
public:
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

        const auto ratio = [this] { return std::exp2 (pitchBendSemitones / 12.0f); };
        float sL, sR;
        const float oldL = pvShifterL.pushSample (w.l, sL, ratio);
        const float oldR = pvShifterR.pushSample (w.r, sR, ratio);
        return { (1.0f - mix) * oldL + mix * sL, (1.0f - mix) * oldR + mix * sR };
    }

    float pitchBendSemitones = 0.0f;
    PVShifter pvShifterL, pvShifterR;
};
}
