#pragma once

#include "dsp/common/Frame.h"
#include "dsp/diffusion/DiffusionTables.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <limits>
#include <vector>

namespace lm::diffusion
{
// Read-only view of the captured field for one playback sample. Samples at
// or beyond `written` were cleared (an abort clears by moving this mark, not
// by writing the buffer) and read as silence.
struct FieldView
{
    const float* left = nullptr;
    const float* right = nullptr;
    int length = 1;   // N, the loop length in force
    int written = std::numeric_limits<int>::max();

    Frame at (int i) const noexcept { return i < written ? Frame { left[i], right[i] } : Frame {}; }

    Frame read (float position) const noexcept
    {
        const int i = (int) position;
        const float frac = position - (float) i;
        const int a = i < length ? i : i % length;
        const int b = i + 1 < length ? i + 1 : (i + 1) % length;
        const Frame fa = at (a), fb = at (b);
        return { (1.0f - frac) * fa.l + frac * fb.l, (1.0f - frac) * fa.r + frac * fb.r };
    }
};

// RAIN and LO-FI, the two colourings of the playing field. Rain scatters
// short pitched-up fragments of the field across the stereo image; lo-fi
// runs the field through wow and flutter, a rate and bit reducer with soft
// saturation, a band limit and a little hiss.
class FieldColour
{
public:
    struct RainDrop
    {
        bool active = false;
        float position = 0.0f, ratio = 1.0f;
        int age = 0, length = 0;
        float gainLeft = 0.707f, gainRight = 0.707f;
    };

    // Sizes the lo-fi ring for the rate and clears all state (the generator keeps running).
    void prepare (double sampleRate);

    // Each running sample: rain and lo-fi levels move toward their targets (0..1).
    void moveLevels (float rainTarget, float lofiTarget) noexcept
    {
        rainLevel += (rainTarget - rainLevel) * kControlCoefficient;
        lofiLevel += (lofiTarget - lofiLevel) * kControlCoefficient;
    }

    void stopDrops() noexcept
    {
        for (auto& d : drops)
            d.active = false;
    }

    // One playback sample: the field pair in, the coloured field out.
    Frame process (Frame field, const FieldView& view, std::atomic<int>& dropCounter) noexcept;

    void setSeed (juce::int64 seed) noexcept { rainRandom.setSeed (seed); }

    float rainLevel = 0.0f, lofiLevel = 0.0f;
    int rainCountdown = 0;
    std::array<RainDrop, kRainDrops> drops {};

    int lofiRingLength() const noexcept { return ringLength; }
    Frame lofiHeld() const noexcept { return held; }

private:
    Frame rain (const FieldView& view, std::atomic<int>& dropCounter) noexcept;
    void startDrop (const FieldView& view, std::atomic<int>& dropCounter) noexcept;
    Frame lofi (Frame field) noexcept;
    void updateToneCoefficients (float lf) noexcept;

    juce::Random rainRandom;   // seeded at random at construction

    double sampleRate = 44100.0;

    // Lo-fi state.
    std::vector<float> ringL, ringR;
    int ringLength = 256, writeIndex = 0;
    float wowPhase = 0.0f, flutterPhase = 0.0f, ratePhase = 0.0f;
    Frame held, toneLow, toneFloor;
    std::array<float, 4> lfoPhase {};

    // Per-rate constants.
    std::array<float, 4> lfoIncrement {};
    float wowIncrement = 0.0f, flutterIncrement = 0.0f, baseDelay = 0.0f, wobbleDepth = 0.0f;
    float lastToneLevel = -1.0f, a1 = 0.0f, a2 = 0.0f;
};
}
