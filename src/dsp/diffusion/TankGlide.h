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

// The glide state of four or eight tank lines: the glided delay, the target
// delay one sample ago, the target's weight and the glided side's read delay.
template <typename V>
struct TankGlideState
{
    V glided, lastTarget, targetWeight, glidedRead;
};

// One sample's glide for four or eight tank lines, their state held in
// registers. The weight follows the distance between target and glided
// delay, but rises by at most one step per sample while the target races;
// the read delay slews by at most `slew` a sample until the crossfade
// completes, then snaps to the glided one.
template <typename V>
LM_LANES_INLINE TankGlideStep<V> tankGlideStep (V lineLength, V lineOffset, TankGlideState<V>& st, V swing,
                                                const TankGlideConstants<V>& k) noexcept
{
    using namespace lanes;
    const V t = lineLength * k.scale + lineOffset + swing;
    const V target = max (min (k.max, t), k.min);
    const V gl = st.glided;
    const V cur = max (min (k.max, gl), k.min);
    const V distance = magnitude (target - cur) / k.span;
    const V byDistance = min (distance, k.one);
    const Ints<V> racing = magnitude (target - st.lastTarget) > k.slew;
    const V risen = st.targetWeight + unlessMask (racing, k.step);
    const V f = min (risen, byDistance);
    st.lastTarget = target;
    st.targetWeight = f;
    const V held = st.glidedRead;
    const V slewed = max (min (held + k.slew, cur), held - k.slew);
    const V readC = f >= k.one ? cur : slewed;
    st.glidedRead = readC;
    st.glided = gl + (t - gl) * k.glide;
    return { target, readC, f };
}

template <typename V>
LM_LANES_INLINE TankGlideState<V> loadGlideState (const float* glided, const float* lastTarget, const float* targetWeight,
                                                  const float* glidedRead) noexcept
{
    using namespace lanes;
    return { load<V> (glided), load<V> (lastTarget), load<V> (targetWeight), load<V> (glidedRead) };
}

template <typename V>
LM_LANES_INLINE void storeGlideState (const TankGlideState<V>& st, float* glided, float* lastTarget, float* targetWeight,
                                      float* glidedRead) noexcept
{
    using namespace lanes;
    store (glided, st.glided);
    store (lastTarget, st.lastTarget);
    store (targetWeight, st.targetWeight);
    store (glidedRead, st.glidedRead);
}

// The same step with the lines' state at `line` in memory.
template <typename V>
LM_LANES_INLINE TankGlideStep<V> tankGlideStep (const float* lineLength, const float* lineOffset, float* glided, float* lastTarget,
                                                float* targetWeight, float* glidedRead, V swing,
                                                const TankGlideConstants<V>& k) noexcept
{
    using namespace lanes;
    auto st = loadGlideState<V> (glided, lastTarget, targetWeight, glidedRead);
    const auto step = tankGlideStep<V> (load<V> (lineLength), load<V> (lineOffset), st, swing, k);
    storeGlideState<V> (st, glided, lastTarget, targetWeight, glidedRead);
    return step;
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
 #if defined(__x86_64__)
    if constexpr (count<V> == 8)
    {
        // Each lane's line starts `stride` further on than the lane before.
        const Ints<V> line = splatInt<V> ((int) stride) * Ints<V> { 0, 1, 2, 3, 4, 5, 6, 7 };
        const Ints<V> atT = ((write - iT) & mask) + line, atC = ((write - iC) & mask) + line;
        const V bT = gather (lineStart, atT), aT = gather (lineStart + 1, atT);
        const V bC = gather (lineStart, atC), aC = gather (lineStart + 1, atC);
        return lerp (lerp (aC, bC, fC), lerp (aT, bT, fT), weight);
    }
 #endif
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
