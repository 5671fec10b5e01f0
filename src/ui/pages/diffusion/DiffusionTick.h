#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// The DIFFUSION page's per-tick bookkeeping as plain functions: the level
// followers, the falling drops of a looping field, the GRIT meters, the hover
// countdown, the drawer slide and the preset-modified check.
namespace lm::diffpage
{
    constexpr float kTickSeconds = 0.016f;

    struct LevelFollowers
    {
        float fast = 0.0f, attack = 0.0f, slow = 0.0f, flash = 0.0f;
    };

    // The follower target from the output ring: the largest of 256 values read
    // backwards from the write position, every second one (indices masked into
    // the ring, so a stale or wild position never reads outside it), times 4, clamped.
    float ringLevelTarget (const std::atomic<float>* ring, int ringSize, int writePosition) noexcept;

    void followLevel (LevelFollowers& f, float target) noexcept;

    struct Drop
    {
        float x = 0.0f, life = 0.0f;
    };
    using Drops = std::array<Drop, 24>;

    // Spawns up to three drops for a rise of the engine's drop counter while
    // the field loops (state 3), then ages every live drop by one tick.
    void stepDrops (Drops& drops, int& lastCounter, int counter, int captureState, juce::Random& random);

    // Smooths the two GRIT meters toward the engine's first meter pair.
    void stepGritMeters (std::array<float, 2>& meters, float a, float b, float surge) noexcept;

    // Counts the hover countdown down; clears the key when it runs out.
    void stepHoverCountdown (float& countdown, juce::String& hoverKey);

    // Eases the drawer slide toward open (1) or closed (0), snapping within 0.001.
    void stepDrawerSlide (float& slide, bool open) noexcept;

    // The values the modified check compares, as text: 10 × value rounded
    // (halves away from zero), each followed by ",". Size, decay, damp, mix,
    // pre-delay, mode, hold, in the parameters' own units.
    juce::String paramSnapshot (const std::array<float, 7>& realValues);

    // The selection key of the modified check.
    int selectionKey (bool userActive, int userSlot, int factoryPreset) noexcept;

    struct ModifiedState
    {
        int baselineKey = -999;
        juce::String baseline;
        bool modified = false;
    };

    // One tick of the modified check with the current key and snapshot text
    // (empty when there is no processor).
    void stepModified (ModifiedState& state, int key, const juce::String& snapshot);
}
