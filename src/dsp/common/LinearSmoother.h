#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lm
{
// A linear ramp toward a target over floor(ramp time × sample rate) steps.
// A target approximately equal to the current one changes nothing; with a
// ramp of zero steps the value jumps; the last step lands exactly on target.
// A zero sample rate is accepted (the ramp is then zero steps long).
class LinearSmoother
{
public:
    LinearSmoother() = default;
    explicit LinearSmoother (float initial) noexcept : current (initial), target (initial) {}

    void reset (double sampleRate, double rampSeconds) noexcept
    {
        const double steps = std::floor (rampSeconds * sampleRate);
        rampLength = steps > 0.0 && std::isfinite (steps) ? (int) std::min (steps, 1.0e9) : 0;
        current = target;
        stepsLeft = 0;
    }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        stepsLeft = 0;
    }

    // The next target is taken at once instead of ramped to: for the first
    // block after a preparation, which has nothing to glide from.
    void snapToNextTarget() noexcept { snapNext = true; }

    void setTarget (float newTarget) noexcept
    {
        if (snapNext)
        {
            snapNext = false;
            setCurrentAndTarget (newTarget);
            return;
        }

        if (approximatelyEqual (newTarget, target))
            return;

        if (rampLength <= 0)
        {
            setCurrentAndTarget (newTarget);
            return;
        }

        target = newTarget;
        stepsLeft = rampLength;
        step = (target - current) / (float) rampLength;
    }

    float next() noexcept
    {
        if (stepsLeft <= 0)
            return target;

        --stepsLeft;
        if (stepsLeft > 0)
            current += step;
        else
            current = target;
        return current;
    }

    void skip (int numSteps) noexcept
    {
        if (numSteps >= stepsLeft)
        {
            current = target;
            stepsLeft = 0;
            return;
        }
        current += step * (float) numSteps;
        stepsLeft -= numSteps;
    }

    // Moves every smoother on by `numSteps` calls of next() (the same values,
    // step by step), the moving ones side by side so their additions overlap.
    template <size_t N>
    static void advanceTogether (const std::array<LinearSmoother*, N>& smoothers, int numSteps) noexcept
    {
        if (numSteps <= 0)
            return;
        // A ramp that ends within the steps lands on its target; only the
        // ones that go on need their additions.
        std::array<float, N> value {}, increment {};
        std::array<LinearSmoother*, N> going {};
        size_t count = 0;
        for (auto* s : smoothers)
        {
            if (s->stepsLeft <= 0)
                continue;
            if (numSteps >= s->stepsLeft)
            {
                s->current = s->target;
                s->stepsLeft = 0;
                continue;
            }
            value[count] = s->current;
            increment[count] = s->step;
            going[count++] = s;
            s->stepsLeft -= numSteps;
        }
        if (count == 0)
            return;
        for (int i = 0; i < numSteps; ++i)
            for (size_t k = 0; k < N; ++k)
                value[k] += increment[k];
        for (size_t k = 0; k < count; ++k)
            going[k]->current = value[k];
    }

    float getCurrent() const noexcept { return stepsLeft > 0 ? current : target; }
    float getTarget() const noexcept { return target; }
    bool isSmoothing() const noexcept { return stepsLeft > 0; }
    int getRampLength() const noexcept { return rampLength; }

    static bool approximatelyEqual (float a, float b) noexcept
    {
        const float diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b))
               || diff < std::numeric_limits<float>::min();
    }

private:
    float current = 0.0f, target = 0.0f, step = 0.0f;
    int stepsLeft = 0, rampLength = 0;
    bool snapNext = false;
};

// Resets a smoother for a preparation and leaves it settled at `start`:
// ramp length from the rate, target set, then one second skipped.
inline void settleSmoother (LinearSmoother& s, double sampleRate, double rampSeconds, float start) noexcept
{
    s.reset (sampleRate, rampSeconds);
    s.setTarget (start);
    s.skip (sampleRate > 0.0 ? (int) std::min (sampleRate, 1.0e9) : 0);
}
}
