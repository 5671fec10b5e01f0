#pragma once

#include <cstdint>
#include <cstring>

namespace lm
{
// An exact hyperbolic tangent, inline: the ANALOG circuit's normalisation
// takes it, and the cheaper four-lane tanh the circuits, saturation and
// write-back run on (tanhApprox in DelayQuad.h) is held to it. It gives the
// very same bits as the platform's single-precision tanh on the reference
// system (the classic float
// algorithm: tanh from expm1 on a ln 2 reduction with a fifth-order
// rational correction); a test checks every float against std::tanh there.
// Inlined it costs a fraction of the two library calls per value.
namespace delaytanh
{
    inline uint32_t bits (float x) noexcept
    {
        uint32_t u;
        std::memcpy (&u, &x, sizeof u);
        return u;
    }

    inline float fromBits (uint32_t u) noexcept
    {
        float x;
        std::memcpy (&x, &u, sizeof x);
        return x;
    }

    // expm1 for the arguments tanh hands it: -2 < x <= -2^-55 or 2 <= x < 44.
    inline float expm1 (float x) noexcept
    {
        constexpr float ln2Hi = 6.9313812256e-01f, ln2Lo = 9.0580006145e-06f, invLn2 = 1.4426950216e+00f;
        constexpr float q1 = -3.3333335072e-02f, q2 = 1.5873016091e-03f, q3 = -7.9365076090e-05f,
                        q4 = 4.0082177293e-06f, q5 = -2.0109921195e-07f;

        const uint32_t hx = bits (x) & 0x7fffffffu;
        const bool negative = (bits (x) & 0x80000000u) != 0;

        int k = 0;
        float c = 0.0f;
        if (hx > 0x3eb17218u)   // |x| > ln 2 / 2
        {
            float hi, lo;
            if (hx < 0x3F851592u)   // |x| < 1.5 ln 2
            {
                if (! negative) { hi = x - ln2Hi; lo = ln2Lo; k = 1; }
                else            { hi = x + ln2Hi; lo = -ln2Lo; k = -1; }
            }
            else
            {
                k = (int) (invLn2 * x + (negative ? -0.5f : 0.5f));
                const float t = (float) k;
                hi = x - t * ln2Hi;
                lo = t * ln2Lo;
            }
            x = hi - lo;
            c = (hi - x) - lo;
        }
        else if (hx < 0x33000000u)   // |x| < 2^-25
        {
            return x;
        }

        const float hfx = 0.5f * x;
        const float hxs = x * hfx;
        const float r1 = 1.0f + hxs * (q1 + hxs * (q2 + hxs * (q3 + hxs * (q4 + hxs * q5))));
        const float t = 3.0f - r1 * hfx;
        float e = hxs * ((r1 - t) / (6.0f - x * t));
        if (k == 0)
            return x - (x * e - hxs);

        e = (x * (e - c) - c);
        e -= hxs;
        if (k == -1)
            return 0.5f * (x - e) - 0.5f;
        if (k == 1)
        {
            if (x < -0.25f)
                return -2.0f * (e - (x + 0.5f));
            return 1.0f + 2.0f * (x - e);
        }
        if (k <= -2 || k > 56)
        {
            const float y = 1.0f - (e - x);
            return fromBits (bits (y) + ((uint32_t) k << 23)) - 1.0f;
        }
        if (k < 23)
        {
            const float t1 = fromBits (0x3f800000u - (0x1000000u >> k));   // 1 - 2^-k
            const float y = t1 - (e - x);
            return fromBits (bits (y) + ((uint32_t) k << 23));
        }
        const float t2 = fromBits ((uint32_t) (0x7f - k) << 23);   // 2^-k
        float y = x - (e + t2);
        y += 1.0f;
        return fromBits (bits (y) + ((uint32_t) k << 23));
    }
}

inline float delayTanh (float x) noexcept
{
    const uint32_t jx = delaytanh::bits (x);
    const uint32_t ix = jx & 0x7fffffffu;
    if (ix >= 0x7f800000u)   // inf or NaN
        return (jx & 0x80000000u) == 0 ? 1.0f / x + 1.0f : 1.0f / x - 1.0f;

    float z;
    if (ix < 0x41b00000u)   // |x| < 22
    {
        if (ix == 0)
            return x;
        if (ix < 0x24000000u)   // |x| < 2^-55
            return x * (1.0f + x);
        const float ax = delaytanh::fromBits (ix);
        if (ix >= 0x3f800000u)   // |x| >= 1
        {
            const float t = delaytanh::expm1 (2.0f * ax);
            z = 1.0f - 2.0f / (t + 2.0f);
        }
        else
        {
            const float t = delaytanh::expm1 (-2.0f * ax);
            z = -t / (t + 2.0f);
        }
    }
    else
    {
        z = 1.0f - 1.0e-30f;
    }
    return (jx & 0x80000000u) == 0 ? z : -z;
}
}
