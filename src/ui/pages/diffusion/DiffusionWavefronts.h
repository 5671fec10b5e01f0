#pragma once

#include <array>
#include <cstdint>

// The DIFF FIELD wavefronts: up to 24 expanding spheres that launch from the
// room's centre with the signal, reflect off the six walls as mirror-image
// wavefronts, fade and may scatter. Pure simulation with the time handed in;
// the hologram does the drawing through a sink.
namespace lm::diffpage
{
    struct FieldRay
    {
        float z = 0.0f, y = 0.0f, x = 0.0f;
        float age = 0.0f, life = 0.0f, wait = 0.0f, holdTime = 0.0f;
        float strength = 1.0f;
        int generation = 0;
        std::array<bool, 6> wallHit {};   // +D, -D, floor, ceiling, +W, -W
        bool active = false;
    };

    // The frame's inputs: the clock, the level, the room and the display values (0..1).
    struct WavefrontInputs
    {
        float t = 0.0f, dt = 0.0f;
        float level = 0.0f;                  // L
        float flicker = 1.0f;                // F
        float halfWidth = 1.0f, halfDepth = 1.0f, ceiling = 1.0f;   // W, D, H
        float size = 0.5f, decay = 0.5f, damp = 0.5f, mix = 0.5f, preDelay = 0.0f, hold = 0.5f, release = 0.3f;
        float density = 0.72f, drift = 0.18f;
    };

    // What the simulation asks the hologram to draw.
    class WavefrontSink
    {
    public:
        virtual ~WavefrontSink() = default;
        // A waiting wavefront: a small dot at its centre.
        virtual void waiting (const FieldRay& ray, float alpha) = 0;
        // One great circle of a live wavefront, clipped to the room by the drawer.
        virtual void circle (const FieldRay& ray, float radius, bool horizontal, float alpha, float seed, float wobble) = 0;
        // The white flash of a just-launched wavefront.
        virtual void flash (const FieldRay& ray, float alpha) = 0;
    };

    class WavefrontField
    {
    public:
        static constexpr int numSlots = 24;

        std::array<FieldRay, numSlots> rays {};
        float spawnCredit = 0.0f;
        float envelope = 0.0f;
        std::uint64_t random = 0x135277bull;

        // Launches, updates and (through `sink`, when given) draws one frame.
        void step (const WavefrontInputs& in, WavefrontSink* sink);

        // Starts a wavefront in the first free slot, else over the oldest.
        void spawn (const WavefrontInputs& in, float strength, float z, float y, float x, float wait, int generation,
                    float age);

        // The launch wait that lines launches up on the pre-delay grid.
        static float launchWait (float t, float preDelay) noexcept;

        // A draw in [0, 1) of the scatter generator.
        float scatterDraw() noexcept;

        int activeCount() const noexcept;

    private:
        void updateRay (int index, const WavefrontInputs& in, WavefrontSink* sink);
    };
}
