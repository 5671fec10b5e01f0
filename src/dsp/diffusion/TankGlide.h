#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>
 #if defined(__GNUC__) && defined(__x86_64__)
  #include <immintrin.h>
 #endif

namespace lm::diffusion
{
// What one glide step of the tank lines needs, as vectors.
struct TankGlideConstants
{
    __m128 scale, min, max, span, one, slew, step, glide, signMask;
};

// Four lines' step: the delay they aim at, the delay they read at and the
// crossfade weight between the two reads.
struct TankGlideStep
{
    __m128 target, readC, weight;
};

// One sample's glide for four tank lines (their state at `line`). The weight
// follows the distance between target and glided delay, but rises by at most
// one step per sample while the target races; the read delay slews by at most
// `slew` a sample until the crossfade completes, then snaps to the glided one.
inline TankGlideStep tankGlideStep (const float* lineLength, const float* lineOffset, float* glided, float* lastTarget,
                                    float* targetWeight, float* glidedRead, __m128 swing,
                                    const TankGlideConstants& k) noexcept
{
    const __m128 t = _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_load_ps (lineLength), k.scale), _mm_load_ps (lineOffset)), swing);
    const __m128 target = _mm_max_ps (_mm_min_ps (k.max, t), k.min);
    const __m128 gl = _mm_load_ps (glided);
    const __m128 cur = _mm_max_ps (_mm_min_ps (k.max, gl), k.min);
    const __m128 distance = _mm_div_ps (_mm_andnot_ps (k.signMask, _mm_sub_ps (target, cur)), k.span);
    const __m128 byDistance = _mm_min_ps (distance, k.one);
    const __m128 racing = _mm_cmpgt_ps (_mm_andnot_ps (k.signMask, _mm_sub_ps (target, _mm_load_ps (lastTarget))), k.slew);
    const __m128 risen = _mm_add_ps (_mm_load_ps (targetWeight), _mm_andnot_ps (racing, k.step));
    const __m128 f = _mm_min_ps (risen, byDistance);
    _mm_store_ps (lastTarget, target);
    _mm_store_ps (targetWeight, f);
    const __m128 held = _mm_load_ps (glidedRead);
    const __m128 slewed = _mm_max_ps (_mm_min_ps (_mm_add_ps (held, k.slew), cur), _mm_sub_ps (held, k.slew));
    const __m128 snap = _mm_cmpge_ps (f, k.one);
    const __m128 readC = _mm_or_ps (_mm_and_ps (snap, cur), _mm_andnot_ps (snap, slewed));
    _mm_store_ps (glidedRead, readC);
    _mm_store_ps (glided, _mm_add_ps (gl, _mm_mul_ps (_mm_sub_ps (t, gl), k.glide)));
    return { target, readC, f };
}

 #if defined(__GNUC__) && defined(__x86_64__)
// The same step for eight lines (AVX2, no fused multiply-add): every lane
// takes the four-lane steps, so both give the same bits.
struct TankGlideConstants8
{
    __m256 scale, min, max, span, one, slew, step, glide, signMask;
};

struct TankGlideStep8
{
    __m256 target, readC, weight;
};

__attribute__ ((target ("avx2"), always_inline)) inline TankGlideStep8
    tankGlideStep8 (const float* lineLength, const float* lineOffset, float* glided, float* lastTarget, float* targetWeight,
                    float* glidedRead, __m256 swing, const TankGlideConstants8& k) noexcept
{
    const __m256 t = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_loadu_ps (lineLength), k.scale), _mm256_loadu_ps (lineOffset)), swing);
    const __m256 target = _mm256_max_ps (_mm256_min_ps (k.max, t), k.min);
    const __m256 gl = _mm256_loadu_ps (glided);
    const __m256 cur = _mm256_max_ps (_mm256_min_ps (k.max, gl), k.min);
    const __m256 distance = _mm256_div_ps (_mm256_andnot_ps (k.signMask, _mm256_sub_ps (target, cur)), k.span);
    const __m256 byDistance = _mm256_min_ps (distance, k.one);
    const __m256 racing = _mm256_cmp_ps (_mm256_andnot_ps (k.signMask, _mm256_sub_ps (target, _mm256_loadu_ps (lastTarget))), k.slew, _CMP_GT_OS);
    const __m256 risen = _mm256_add_ps (_mm256_loadu_ps (targetWeight), _mm256_andnot_ps (racing, k.step));
    const __m256 f = _mm256_min_ps (risen, byDistance);
    _mm256_storeu_ps (lastTarget, target);
    _mm256_storeu_ps (targetWeight, f);
    const __m256 held = _mm256_loadu_ps (glidedRead);
    const __m256 slewed = _mm256_max_ps (_mm256_min_ps (_mm256_add_ps (held, k.slew), cur), _mm256_sub_ps (held, k.slew));
    const __m256 snap = _mm256_cmp_ps (f, k.one, _CMP_GE_OS);
    const __m256 readC = _mm256_or_ps (_mm256_and_ps (snap, cur), _mm256_andnot_ps (snap, slewed));
    _mm256_storeu_ps (glidedRead, readC);
    _mm256_storeu_ps (glided, _mm256_add_ps (gl, _mm256_mul_ps (_mm256_sub_ps (t, gl), k.glide)));
    return { target, readC, f };
}
 #endif
}
#endif
