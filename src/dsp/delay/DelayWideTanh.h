#pragma once

namespace lm
{
struct SaturationControls;

// tanhApprox and the feedback chain's saturation over runs of floats that
// share their controls: eight values to a register where the processor has
// AVX2 (chosen once), four elsewhere. Lane by lane the very operations of
// tanhApprox (DelayQuad.h) and FeedbackChain::saturate, without fused
// multiply-adds, so the same bits whichever way a value goes.
namespace delaywide
{
    // tanhApprox on x[0 .. count), in place.
    void tanhInPlace (float* x, int count) noexcept;

    // FeedbackChain::saturate on x[0 .. count), in place, every value with
    // the same controls.
    void saturateInPlace (float* x, int count, const SaturationControls& sat) noexcept;

    // TapeCircuit::shape on `n` quads of four values each (one sample's
    // echo and heard echo), quad j with gain[j] and dropout[j], in place:
    // two samples to a register where eight lanes go.
    void tapeShapeInPlace (float* quads, int n, const float* gain, const float* dropout) noexcept;

    // Whether the eight-lane path is taken (for the tests).
    bool eightLanes() noexcept;
}
}
