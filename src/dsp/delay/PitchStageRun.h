#pragma once

#include "dsp/delay/PitchBend.h"

namespace lm::pitchrun
{
// PitchStage::process (enabled) over `n` samples with the bend and mix that
// stand for the run, into `outL` / `outR` (which may not alias the inputs):
// the same bits as n calls one after another. Where the shifters run at full
// weight, or stand stopped, the samples up to the next hop go through in one
// piece (the glide, the history, the output queue and the blend each as a
// loop, the frames at the hop); while they fade in or out it takes the
// samples one by one.
void process (PitchStage& stage, const float* inL, const float* inR, float* outL, float* outR, int n, float bend,
              float mix) noexcept;

// The applied bend gliding on over `n` samples toward `bend`, as `n` calls
// of PitchStage::process with the stage disabled make it.
void glide (PitchStage& stage, int n, float bend) noexcept;

// The applied bend after `n` glide steps from `semitones` toward `bend`
// (each step as PitchStage::process takes it). Once a step no longer moves
// it, the rest are not taken: they would give the same value.
float glideFrom (float semitones, float bend, int n) noexcept;
}
