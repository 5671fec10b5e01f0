#pragma once

#include "dsp/common/Frame.h"
#include "dsp/mood/ChopClock.h"
#include "dsp/mood/ChopLoopBuffer.h"
#include "dsp/mood/MoodHistory.h"
#include "dsp/mood/MoodTables.h"

#include <array>
#include <vector>

namespace lm
{
// The CHOP step voice: plays the captured bar the way the latched step says
// (straight, rearranged and transformed, or as a grain cloud), applies the
// gate, edges and sweep, and runs the ghost echo line.
class ChopVoice
{
public:
    ChopVoice();

    // Per-block constants from the sample rate and the gate knob (0..100).
    void setBlock (double sampleRate, float gate) noexcept;

    // One sample; `x` is the engine's input frame.
    Frame process (const ChopStepContext& c, const ChopStepState& st, Frame x, const ChopLoopBuffer& loop,
                   const MoodHistory& history) noexcept;

private:
    Frame grainCloud (const ChopStepContext& c, const ChopStepState& st, int src, const ChopLoopBuffer& loop,
                      const MoodHistory& history) noexcept;
    Frame chopped (const ChopStepContext& c, const ChopStepState& st, double& envPos, double& envLength,
                   Frame& send, const ChopLoopBuffer& loop, const MoodHistory& history) noexcept;
    Frame wah (Frame y, const ChopStepState& st, double env) noexcept;

    // What is fixed for one grain onset of a step: whether it plays, where it
    // starts in the slice, its direction and pan. Drawn once per onset; the
    // drawn values depend on the onset number and on the step's settings
    // below, which are compared once per sample (a change drops every entry).
    struct OnsetKey
    {
        int step = -1, src = -1, pattern = -1, slice = -1, sweep = -2;
        double stepLength = -1.0;
        float depth = -1.0f;
        bool stuck = false, up = false;

        bool operator== (const OnsetKey& o) const noexcept
        {
            return step == o.step && src == o.src && pattern == o.pattern && slice == o.slice && sweep == o.sweep
                   && stepLength == o.stepLength && depth == o.depth && stuck == o.stuck && up == o.up;
        }
    };
    struct GrainOnset
    {
        int onset = -1;
        bool plays = false, backwards = false;
        double start = 0.0;
        float gainL = 1.0f, gainR = 1.0f;
    };
    const GrainOnset& grainOnset (int g, const ChopStepContext& c, const ChopStepState& st, int src) noexcept;
    OnsetKey onsetKey {};
    std::array<GrainOnset, 4> onsetCache {};

    // The grain window sin(πu)^0.6 × cos 36°: a table in the middle, exact
    // near the ends where the curve is too steep for the table.
    float grainWindow (double u) const noexcept;
    static constexpr int kWindowSegments = 8192;
    std::array<float, kWindowSegments + 2> windowTable {};

    // Per-block constants.
    double sampleRate = 48000.0;
    double grainLength = 3360.0, grainHop = 1848.0;
    double ratchetFade = 144.0;
    int echoDelay = 4080;
    float sendCoefficient = 0.0f;
    double wahCeiling = 16000.0;
    double gateStart = 1.0;

    // Ghost echo line and send, wah states (two per channel).
    std::array<std::vector<float>, 2> echoLine;
    int echoIndex = 0;
    std::array<float, 2> send {};
    std::array<float, 4> wahState {};
};
}
