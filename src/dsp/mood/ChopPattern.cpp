/*
 * Turns the knob values and the seed into a per-bar plan: the slice order, the flags of each step
 * and the weights of the effect pad. Chance comes from chopHash(), which takes the step and the
 * pattern number with a different pair of multipliers for each decision. Equal inputs therefore
 * give an equal plan, with no stored random state.
 */
#include "dsp/mood/ChopPattern.h"

#include <algorithm>
#include <cmath>

namespace lm
{
float chopHash (float a) noexcept
{
    // The large factor magnifies the rounding of the sine, so working in double precision would
    // change the patterns.
    const float x = std::sin (a) * 43758.5469f;
    return x - std::floor (x);
}

int chopStepsForGrid (int grid) noexcept
{
    return mood::kChopGridSteps[(size_t) std::clamp (grid, 0, (int) mood::kChopGridSteps.size() - 1)];
}

int chopPatternNumber (int userSeed) noexcept
{
    return (userSeed & 15) + 1;
}

float chopSweepShape (int shape, float t) noexcept
{
    auto peaks = [t] (float count)
    {
        const float x = count * t;
        // A triangle per cycle, 0 at its ends and 1 in its middle: with count 2, t = 0.25 gives 1
        // and t = 0.5 gives 0.
        return 1.0f - std::abs (2.0f * (x - std::floor (x)) - 1.0f);
    };

    switch (shape)
    {
        case sweepIn: return t;
        case sweepOut: return 1.0f - t;
        case sweepTri: return 1.0f - std::abs (2.0f * t - 1.0f);
        case sweepValley: return std::abs (2.0f * t - 1.0f);
        case sweep2P: return peaks (2.0f);
        case sweep3P: return peaks (3.0f);
        case sweep4P: return peaks (4.0f);
        case sweepCurve:
        {
            const float v = std::sin (3.14159265358979f * t);
            // The sine to the power 2.5. The max keeps a sine rounded just below zero near t = 1
            // out of the square root.
            return std::sqrt (std::max (v, 0.0f)) * v * v;
        }
        default: return 1.0f;
    }
}

ChopPattern buildChopPattern (const ChopPatternInputs& in) noexcept
{
    ChopPattern pat;
    const int P = chopPatternNumber (in.userSeed);
    const int n = chopStepsForGrid (in.grid);
    const float fp = (float) P;
    pat.steps = n;
    pat.patternNumber = P;

    for (int s = 0; s < n; ++s)
        pat.order[(size_t) s] = s;

    // Fisher-Yates from the end; each position takes part with the shuffle's probability.
    for (int i = n - 1; i >= 1; --i)
    {
        const float fi = (float) i;
        // The strict comparison means a knob at 0 never swaps. The flip, repeat and size tests
        // below work the same way.
        if (in.shuffle > 100.0f * chopHash (fi * 3.1f + fp * 13.7f))
        {
            // The product lies in 0 to i + 1, and the clamp covers a result that rounds up to i +
            // 1.
            const int j = std::clamp ((int) ((float) (i + 1) * chopHash (fi * 5.3f + fp * 7.9f)), 0, i);
            std::swap (pat.order[(size_t) i], pat.order[(size_t) j]);
        }
    }

    for (int s = 0; s < n; ++s)
    {
        const auto k = (size_t) s;
        const float fs = (float) s;
        pat.reverse[k] = in.flip > 100.0f * chopHash (fs * 11.1f + fp * 7.3f);
        pat.repeat[k] = in.repeat > 100.0f * chopHash (fs * 17.3f + fp * 5.9f);
        pat.sounding[k] = in.density >= 100.0f * chopHash (fs * 29.7f + fp * 3.3f);
        const float hs = 100.0f * chopHash (fs * 23.9f + fp * 2.7f);
        pat.chopped[k] = in.size > hs;

        const int g = in.grainModes[(size_t) std::min (s, mood::kChopTableSize - 1)];
        if (g == grainOff)
            pat.grain[k] = false;
        else if (g == grainUp || g == grainDown)
            pat.grain[k] = true;
        else if (g == grainAuto)
            pat.grain[k] = 100.0f * chopHash (fs * 31.3f + fp * 6.1f) < in.grain && hs < in.size;
        else
            pat.grain[k] = false;

        if (g == grainUp)
            pat.grainUp[k] = true;
        else if (g == grainDown)
            pat.grainUp[k] = false;
        else
            pat.grainUp[k] = chopHash (fs * 41.9f + fp * 8.7f) < 0.5f;
    }
    return pat;
}

ChopEffects chopEffectWeights (float texture, float spray, float blend) noexcept
{
    // Texture 15 or less is 0 and 80 or more is 1.
    const float tx = std::clamp ((texture - 15.0f) / 65.0f, 0.0f, 1.0f);
    const float sy = std::clamp (spray / 100.0f, 0.0f, 1.0f);
    const float b = blend / 100.0f;
    // A corner reaches full weight from a product of 0.4. In the middle of the pad each product is
    // 0.25, giving 0.625 times the blend.
    auto corner = [b] (float product) { return std::min (1.0f, product / 0.4f) * b; };

    ChopEffects fx;
    fx.weights[chopFxDrag] = corner ((1.0f - tx) * (1.0f - sy));
    fx.weights[chopFxRatchet] = corner (tx * (1.0f - sy));
    fx.weights[chopFxGhost] = corner ((1.0f - tx) * sy);
    fx.weights[chopFxWah] = corner (tx * sy);
    fx.on = b > 0.01f;
    return fx;
}
}
