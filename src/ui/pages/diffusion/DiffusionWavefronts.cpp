/*
 * Simulates expanding wavefronts in a fixed pool of slots and reports them to an optional sink.
 * Each step launches steady and transient wavefronts through spawn, then updateRay ages each
 * active slot, retires it or reflects it, and passes on what is to be drawn. Reflections and
 * scatters go through spawn too, so the pool changes while it is being walked. Spawn credit,
 * envelope and random state carry over between steps, so a run repeats only from equal state and
 * inputs.
 */
#include "ui/pages/diffusion/DiffusionWavefronts.h"

#include <algorithm>
#include <cmath>

namespace lm::diffpage
{
namespace
{
    float clampTo (float v, float lo, float hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }
}

float WavefrontField::launchWait (float t, float preDelay) noexcept
{
    if (preDelay <= 0.03f)
        return 0.0f;
    const float p = 1.05f * preDelay + 0.22f;
    // Time left to the next multiple of p. With preDelay 0.5, p is 0.745, so a launch at t = 1.0
    // waits 0.49 and starts together with others from the same interval.
    return p - std::fmod (t, p);
}

float WavefrontField::scatterDraw() noexcept
{
    // A linear congruential step on 48 bits of state. The upper 32 bits are used, and the later
    // min matters because converting to float can round up to 1.
    random = (random * 0x5deece66dull + 0xbull) & ((1ull << 48) - 1ull);
    const auto bits = (std::uint32_t) ((random >> 16) & 0xffffffffull);
    return std::min (0.9999999f, (float) ((double) bits * (1.0 / 4294967296.0)));
}

int WavefrontField::activeCount() const noexcept
{
    return (int) std::count_if (rays.begin(), rays.end(), [] (const FieldRay& r) { return r.active; });
}

void WavefrontField::spawn (const WavefrontInputs& in, float strength, float z, float y, float x, float wait,
                            int generation, float age)
{
    int slot = -1;
    for (int i = 0; i < numSlots && slot < 0; ++i)
        if (! rays[(size_t) i].active)
            slot = i;
    if (slot < 0)
    {
        // A full pool never refuses a launch. Age includes the waiting time, and ties keep the
        // lowest index.
        slot = 0;
        for (int i = 1; i < numSlots; ++i)
            if (rays[(size_t) i].age > rays[(size_t) slot].age)
                slot = i;
    }

    auto& r = rays[(size_t) slot];
    r.z = z;
    r.y = y;
    r.x = x;
    r.age = age;
    r.wait = wait;
    r.generation = generation;
    r.life = 0.6f + 3.2f * in.decay;
    r.holdTime = 2.0f * in.hold;
    r.strength = strength < 0.1f ? 0.1f : std::min (1.0f, strength);
    // A reused slot would otherwise keep its former wall hits and skip those reflections.
    r.wallHit.fill (false);
    r.active = true;
}

void WavefrontField::step (const WavefrontInputs& in, WavefrontSink* sink)
{
    const float L = in.level;

    // Steady launches with the level, on the pre-delay grid.
    const float rate = (2.6f * in.density + 0.35f) * (1.2f * L + 0.55f);
    // Fractions of a launch add up across frames: density 0.72 and level 0.5 give about 2.56
    // launches a second, or one every 24 to 25 steps at dt 0.016.
    spawnCredit += rate * in.dt;
    const float wait = launchWait (in.t, in.preDelay);
    for (int n = 0; n < 2 && spawnCredit >= 1.0f; ++n)
    {
        spawnCredit -= 1.0f;
        spawn (in, 0.55f * L + 0.45f, 0.0f, 0.0f, 0.0f, wait, 0, 0.0f);
    }
    // Limits the backlog after a long frame, so later steps don't pour out a stream of overdue
    // launches.
    spawnCredit = std::min (spawnCredit, 2.0f);

    // Extra launches on transients.
    const float e = envelope;
    envelope = e + (L - e) * (L > e ? 0.5f : 0.06f);
    // The envelope rises by half the gap, so a launch needs the level more than 0.1 above the
    // previous envelope.
    if (L > 0.06f && envelope - e > 0.05f)
    {
        spawn (in, 0.3f * L + 0.7f, 0.0f, 0.0f, 0.0f, wait, 0, 0.0f);
        if (in.density > 0.6f)
            spawn (in, 0.5f, 0.0f, 0.0f, 0.0f, wait, 0, 0.0f);
    }

    // A wavefront spawned into a higher slot is updated in this same pass; one in a lower slot
    // waits for the next step.
    for (int i = 0; i < numSlots; ++i)
        if (rays[(size_t) i].active)
            updateRay (i, in, sink);
}

void WavefrontField::updateRay (int i, const WavefrontInputs& in, WavefrontSink* sink)
{
    auto& r = rays[(size_t) i];
    const float W = in.halfWidth, D = in.halfDepth, H = in.ceiling;
    r.age += in.dt;
    const float tau = r.age - r.wait;

    if (tau < 0.0f)
    {
        if (sink != nullptr)
            sink->waiting (r, 0.35f * r.strength * in.flicker);
        return;
    }

    const float sigma = 3.4f / (in.size + 0.6f);
    const float kappa = 1.6f - 0.9f * in.decay;
    const float lambdaRoom = 2.0f * std::sqrt (W * W + D * D + 1.0f);
    // The radius grows at speed sigma at first and slows as tau rises. For decay in 0..1, kappa
    // stays between 0.7 and 1.6, so the division is well defined.
    const float rho = sigma * std::log (1.0f + kappa * tau) / kappa;
    const float tau2 = tau - r.holdTime;

    // At 1.6 lives past the hold, the fade is down to about 0.016, so removal causes no visible
    // jump.
    if (tau2 >= 1.6f * r.life || rho > lambdaRoom)
    {
        r.active = false;
        if (r.generation <= 2 && r.strength > 0.18f && scatterDraw() < 0.55f * in.release)
        {
            const float phi = 6.2831853f * scatterDraw();
            // The slot was just freed, so spawn may pick it and overwrite r; the copy keeps the
            // parent's values for the arguments.
            const FieldRay parent = r;
            spawn (in, 0.55f * parent.strength,
                   clampTo (parent.z + 0.35f * rho * std::cos (phi), -D, D),
                   clampTo (parent.y, -H, 1.0f),
                   clampTo (parent.x + 0.35f * rho * std::sin (phi), -W, W),
                   0.0f, parent.generation + 1, 0.0f);
        }
        return;
    }

    const float fade = tau2 <= 0.0f ? 1.0f : std::exp (-2.6f * tau2 / r.life);
    const float loss = std::pow (0.7f - 0.62f * in.damp, (float) r.generation);

    // Reflections as mirror-image wavefronts, each wall at most once.
    if (r.generation <= 1)
    {
        const float dist[6] = { D - r.z, r.z + D, 1.0f - r.y, r.y + H, W - r.x, r.x + W };
        for (int w = 0; w < 6; ++w)
        {
            auto& ray = rays[(size_t) i];   // a spawn may have moved nothing, but keep the reference fresh
            // A mirrored centre lies beyond the wall it came from, making that distance negative,
            // so it can't reflect straight back off it.
            if (ray.wallHit[(size_t) w] || dist[w] <= 0.05f || rho < dist[w])
                continue;
            // Marked before the decay and chance tests, so a failed draw is not repeated on the
            // next frame.
            ray.wallHit[(size_t) w] = true;

            float mz = ray.z, my = ray.y, mx = ray.x;
            switch (w)
            {
                // The image lies as far behind the wall as the source is in front: D = 1 and z =
                // 0.2 give 1.8.
                case 0: mz = 2.0f * D - ray.z; break;
                case 1: mz = -2.0f * D - ray.z; break;
                case 2: my = 2.0f - ray.y; break;
                case 3: my = -2.0f * H - ray.y; break;
                case 4: mx = 2.0f * W - ray.x; break;
                default: mx = -2.0f * W - ray.x; break;
            }

            // Passing tau as the age with no wait gives the image its parent's radius, so both
            // fronts meet at the wall.
            if (ray.generation == 0 && in.decay > 0.08f)
                spawn (in, 0.9f * ray.strength, mz, my, mx, 0.0f, 1, tau);
            else if (ray.generation == 1 && in.decay > 0.45f && scatterDraw() < 1.5f * (in.decay - 0.45f))
                spawn (in, 0.8f * ray.strength, mz, my, mx, 0.0f, 2, tau);
        }
    }

    if (sink == nullptr)
        return;

    const auto& ray = rays[(size_t) i];
    const float alpha = clampTo (ray.strength * fade * loss * (0.85f * in.mix + 0.15f) * in.flicker, 0.0f, 1.0f);
    if (alpha > 0.03f && rho > 0.02f)
    {
        const float wobble = 0.24f * (1.0f - fade) + 0.3f * in.drift;
        sink->circle (ray, rho, true, alpha, 37.0f * (float) (i + 1), wobble);
        sink->circle (ray, rho, false, 0.7f * alpha, 62.0f + 53.0f * (float) i, wobble);
    }
    // Fades from 0.8 at launch to 0.2 at the 0.12 cutoff, before flicker and mix.
    if (ray.generation == 0 && tau < 0.12f)
        sink->flash (ray, (0.8f - 5.0f * tau) * in.flicker * (0.7f * in.mix + 0.3f));
}
}
