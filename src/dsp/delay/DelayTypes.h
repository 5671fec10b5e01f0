#pragma once

#include <array>

namespace lm
{
// The circuit that colours (or reverses) what comes back from the lines.
enum class DelayMode : int
{
    digital = 0,
    analog = 1,
    tape = 2,
    reverse = 3
};

// The entries of the feedback chain's order. Kinds 1 and 4 are accepted and
// do nothing; FEEDBACK EQ and PITCH BEND hold a place only, their processing
// runs on the heard echo after the write-back.
enum DelayStageKind : int
{
    stageSaturation = 0,
    stageSpare1 = 1,
    stageFeedbackEq = 2,
    stageDucking = 3,
    stageSpare4 = 4,
    stagePitchBend = 5
};

// The filter shape of a feedback-EQ band; any other value passes the signal.
enum EqBandType : int
{
    eqBell = 0,
    eqLowShelf = 1,
    eqHighShelf = 2,
    eqLowCut = 3,
    eqHighCut = 4,
    eqNotch = 5
};

// When the pitch-bend pilot starts a bend.
enum class PitchBendTiming : int
{
    sync,    // on every step of a beat grid
    loose,   // on four grid steps in ten, at random
    free     // at random intervals, independent of the tempo
};
}
