#pragma once

namespace lm::diffusion
{
// The tank's mix: an 8-point Walsh–Hadamard transform in natural order,
// scaled by `norm` (1/√8), on floats or on vectors of four or eight lanes
// (the compiler's vector arithmetic, so every lane takes the scalar steps).
// Always inlined, so a vector form is built for the caller's instruction set.
template <typename V>
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline void hadamard8 (const V* x, V* h, float norm) noexcept
{
    const V a0 = x[0] + x[1], a1 = x[0] - x[1], a2 = x[2] + x[3], a3 = x[2] - x[3];
    const V a4 = x[4] + x[5], a5 = x[4] - x[5], a6 = x[6] + x[7], a7 = x[6] - x[7];
    const V b0 = a0 + a2, b1 = a1 + a3, b2 = a0 - a2, b3 = a1 - a3;
    const V b4 = a4 + a6, b5 = a5 + a7, b6 = a4 - a6, b7 = a5 - a7;
    h[0] = (b0 + b4) * norm;
    h[1] = (b1 + b5) * norm;
    h[2] = (b2 + b6) * norm;
    h[3] = (b3 + b7) * norm;
    h[4] = (b0 - b4) * norm;
    h[5] = (b1 - b5) * norm;
    h[6] = (b2 - b6) * norm;
    h[7] = (b3 - b7) * norm;
}
}
