#pragma once

#include "dsp/diffusion/Lanes.h"

#if defined(__SSE2__) && defined(__GNUC__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wpsabi"

namespace lm::diffusion
{
// What one glide step of the tank lines needs, on four or eight lanes.
template <typename V>
struct TankGlideConstants
{
    V scale, min, max, span, one, slew, step, glide;
};

// The lines' step: the delay they aim at, the delay they read at and the
// crossfade weight between the two reads.
template <typename V>
struct TankGlideStep
{
    V target, readC, weight;
};

// One sample's glide for four or eight tank lines (their state at `line`).
// The weight follows the distance between target and glided delay, but rises
// by at most one step per sample while the target races; the read delay
// slews by at most `slew` a sample until the crossfade completes, then snaps
// to the glided one.
template <typename V>
LM_LANES_INLINE TankGlideStep<V> tankGlideStep (const float* lineLength, const float* lineOffset, float* glided, float* lastTarget,
                                                float* targetWeight, float* glidedRead, V swing,
                                                const TankGlideConstants<V>& k) noexcept
{
    using namespace lanes;
    const V t = load<V> (lineLength) * k.scale + load<V> (lineOffset) + swing;
    const V target = max (min (k.max, t), k.min);
    const V gl = load<V> (glided);
    const V cur = max (min (k.max, gl), k.min);
    const V distance = magnitude (target - cur) / k.span;
    const V byDistance = min (distance, k.one);
    const Ints<V> racing = magnitude (target - load<V> (lastTarget)) > k.slew;
    const V risen = load<V> (targetWeight) + unlessMask (racing, k.step);
    const V f = min (risen, byDistance);
    store (lastTarget, target);
    store (targetWeight, f);
    const V held = load<V> (glidedRead);
    const V slewed = max (min (held + k.slew, cur), held - k.slew);
    const V readC = f >= k.one ? cur : slewed;
    store (glidedRead, readC);
    store (glided, gl + (t - gl) * k.glide);
    return { target, readC, f };
}

// Four or eight lines' read (line j's ring at `lineStart` + j × stride, the
// newest sample at `write`): at the target delay and at the glided one, each
// between its two neighbouring samples, crossfaded by the target's weight.
template <typename V>
LM_LANES_INLINE V tankRead (const float* lineStart, size_t stride, lanes::Ints<V> write, lanes::Ints<V> mask, V target, V readC,
                            V weight) noexcept
{
    using namespace lanes;
    const Ints<V> iT = truncate (target), iC = truncate (readC);
    const V fT = target - toFloat<V> (iT);
    const V fC = readC - toFloat<V> (iC);
    alignas (sizeof (V)) int at[2 * count<V>];
    storeInts<V> (at, (write - iT) & mask);
    storeInts<V> (at + count<V>, (write - iC) & mask);
    // The offsets are taken back from memory, one load each, rather than
    // picked out of the vectors lane by lane.
    asm volatile ("" : "+m" (at));
    const float* const high = lineStart + 4 * stride;
    V bT, aT, bC, aC;
    readPairs<V> (lineStart, high, stride, at, at + 4, 1, bT, aT);
    readPairs<V> (lineStart, high, stride, at + count<V>, at + count<V> + 4, 1, bC, aC);
    return lerp (lerp (aC, bC, fC), lerp (aT, bT, fT), weight);
}
}

 #pragma GCC diagnostic pop
#endif
