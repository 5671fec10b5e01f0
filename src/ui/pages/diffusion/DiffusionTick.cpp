/*
 * Smooths display values and keeps small per-tick records as free functions; the caller owns every
 * follower, meter, countdown and snapshot and passes it in by reference. The easing steps cover a
 * fixed fraction of the remaining distance per call, so their speed follows the call rate, not
 * elapsed time. ringLevelTarget yields a 0..1 level that fits followLevel, while selectionKey and
 * paramSnapshot produce the two inputs that stepModified compares.
 */
#include "ui/pages/diffusion/DiffusionTick.h"

#include <algorithm>
#include <cmath>

namespace lm::diffpage
{
float ringLevelTarget (const std::atomic<float>* ring, int ringSize, int writePosition) noexcept
{
    if (ring == nullptr || ringSize <= 0)
        return 0.0f;
    // Ring sizes are powers of two; the mask keeps every index inside.
    const int mask = ringSize - 1;
    float peak = 0.0f;
    for (int i = 0; i < 256; ++i)
    {
        // The mask also wraps negative positions: with ringSize 1024, writePosition 0 and i 0, -2
        // & 1023 gives 1022.
        const int index = (writePosition - 2 - 2 * i) & mask;
        peak = std::max (peak, std::abs (ring[index].load (std::memory_order_relaxed)));
    }
    return juce::jlimit (0.0f, 1.0f, 4.0f * peak);
}

void followLevel (LevelFollowers& f, float T) noexcept
{
    f.fast += (T - f.fast) * (f.fast < T ? 0.4f : 0.05f);
    f.attack += (T - f.attack) * (f.attack < T ? 0.5f : 0.1f);
    f.slow += (T - f.slow) * (f.slow < T ? 0.05f : 0.02f);

    const float old = f.flash;
    float next = 0.93f * old;
    // The flash needs seven ticks to fall from 0.93 to about 0.56, so it can fire again on the
    // eighth at the earliest.
    if (f.attack > 0.05f && 1.6f * f.slow < f.attack && old < 0.6f)
        next = 0.93f;
    f.flash = next < 0.001f ? 0.0f : next;
}

void stepDrops (Drops& drops, int& lastCounter, int counter, int captureState, juce::Random& random)
{
    const int d = counter - lastCounter;
    // Stored in every capture state, so rises outside state 3 are dropped instead of bursting out
    // later.
    lastCounter = counter;
    if (d > 0 && captureState == 3)
    {
        for (int n = 0; n < std::min (d, 3); ++n)
        {
            // Takes the first dead slot; when all are live, the new drop is skipped.
            for (auto& drop : drops)
                if (drop.life <= 0.0f)
                {
                    drop.x = random.nextFloat();
                    drop.life = 1.0f;
                    break;
                }
        }
    }
    for (auto& drop : drops)
        if (drop.life > 0.0f)
            drop.life -= 0.05f;
}

void stepGritMeters (std::array<float, 2>& m, float a, float b, float surge) noexcept
{
    const float t0 = juce::jlimit (0.0f, 1.0f, 1.12f * a + 0.42f * surge);
    const float t1 = juce::jlimit (0.0f, 1.0f, 1.55f * b);
    m[0] += (t0 - m[0]) * (m[0] < t0 ? 0.3f : 0.1f);
    m[1] += (t1 - m[1]) * (m[1] < t1 ? 0.42f : 0.12f);
}

void stepHoverCountdown (float& countdown, juce::String& hoverKey)
{
    if (countdown > 0.0f)
    {
        countdown -= kTickSeconds;
        if (countdown <= 0.0f)
            hoverKey.clear();
    }
}

void stepDrawerSlide (float& slide, bool open) noexcept
{
    const float target = open ? 1.0f : 0.0f;
    if (std::abs (slide - target) > 0.001f)
    {
        slide += (target - slide) * 0.28f;
        if (std::abs (slide - target) <= 0.001f)
            slide = target;
    }
}

juce::String paramSnapshot (const std::array<float, 7>& values)
{
    juce::String s;
    for (float v : values)
        s << juce::String ((long long) std::round (10.0f * v)) << ",";
    return s;
}

int selectionKey (bool userActive, int userSlot, int factoryPreset) noexcept
{
    if (userActive && userSlot >= 0)
        return userSlot + 20;
    return factoryPreset >= 0 ? factoryPreset : -1;
}

void stepModified (ModifiedState& state, int key, const juce::String& snapshot)
{
    // The first tick with a new key takes its snapshot as the unmodified baseline.
    if (key != state.baselineKey)
    {
        state.baselineKey = key;
        state.baseline = snapshot;
        state.modified = false;
    }
    else
        state.modified = state.baseline.isNotEmpty() && snapshot != state.baseline;
}
}
