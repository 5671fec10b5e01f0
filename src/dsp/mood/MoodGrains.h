#pragma once

#include "dsp/common/Frame.h"
#include "dsp/mood/MoodHistory.h"
#include "dsp/mood/MoodTables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace lm
{
struct MoodGrainVoice
{
    double age = 0.0;        // samples played so far
    int start = 0;           // history index the grain reads from
    int length = 0;          // grain length in samples
    double rate = 1.0;       // read speed, 1 = unchanged pitch
    bool active = false;
    bool reversed = false;
    float pan = 0.0f;        // -1 left .. +1 right
    float gainL = 1.0f, gainR = 1.0f;   // equal-power gains of the pan, fixed for the grain
    double inverseLength = 1.0;         // 1 / max(length, 1)
};

// Controls the grain looper reads each sample: the derived controls of the
// smoothed values and the per-block shape, spread and direction.
struct MoodGrainControls
{
    int intervalSamples = 1;
    int grainLength = 64;
    float ratio = 1.0f;           // pitch ratio in whole semitones
    float depth = 0.0f;           // detune depth |d|
    double lfoIncrement = 0.0;    // cycles per sample
    float maxRate = 2.0f;         // a grain never reaches further back than the grain reach

    float shape = 0.5f;           // 0.06 .. 0.94, where the envelope peaks
    float spread = 1.0f;
    float reverseProbability = 0.0f;
};

// MOOD mode's eight grain voices over the input history.
class MoodGrains
{
public:
    static constexpr int kFractionBits = 27;
    static constexpr std::int32_t kFractionMask = (1 << kFractionBits) - 1;
    static constexpr int kLanes = mood::kNumGrainVoices;

    MoodGrains();

    // Message thread: the rate-dependent limits, then a full reset.
    void prepare (double sampleRate, int historyFrames) noexcept;
    void reset() noexcept;

    // Grain length clamp and grain reach for the prepared rate.
    int longestGrain() const noexcept { return longestGrainFrames; }
    float reach() const noexcept { return reachFrames; }

    // One sample: maybe start a grain, then sum the sounding voices.
    // `history` has just been written (its head is one past the newest frame).
    Frame process (const MoodHistory& history, const MoodGrainControls& c) noexcept;

    // A stretch of samples: writes each input frame into the history, then
    // puts that sample's grain sum into `out` (left and right in turn), the
    // same values process() gives after each write. With `perSample`, each
    // sample's grain clock and starts take that sample's controls (a ramp);
    // `c` is then the last of them.
    void processRun (MoodHistory& history, const MoodGrainControls& c, const float* left, const float* right,
                     float* out, int numSamples, const MoodGrainControls* perSample = nullptr) noexcept;

    // The eight voices as the rest of the engine sees them. What changes
    // every sample (the age, whether the voice sounds) lives in the lanes
    // only; a voice read from here is put together from both.
    class Voices
    {
    public:
        MoodGrainVoice operator[] (size_t k) const noexcept
        {
            MoodGrainVoice v = fixed[k];
            v.age = (double) lanes.age[k];
            v.active = lanes.live[k] != 0;
            return v;
        }
        size_t size() const noexcept { return (size_t) kLanes; }

        struct Iterator
        {
            const Voices* voices;
            size_t k;
            MoodGrainVoice operator*() const noexcept { return (*voices)[k]; }
            Iterator& operator++() noexcept { ++k; return *this; }
            bool operator!= (const Iterator& o) const noexcept { return k != o.k; }
        };
        Iterator begin() const noexcept { return { this, 0 }; }
        Iterator end() const noexcept { return { this, (size_t) kLanes }; }

    private:
        friend class MoodGrains;
        // The voices again, one array per quantity, so the per-sample work runs
        // over all eight at once. A read position is kept as a whole part and a
        // fraction in steps of 2^-27: every rate (0.1 and more, a float) is a
        // whole number of those steps, so the position advances exactly and lands
        // where start + age × rate (or start + (length − age) × rate) puts it.
        struct Lanes
        {
            alignas (16) std::array<std::int32_t, kLanes> whole {};      // not yet wrapped: below two turns of the ring
            alignas (16) std::array<std::int32_t, kLanes> fraction {};
            alignas (16) std::array<std::int32_t, kLanes> step {};       // rate in fraction steps, negative when reversed
            alignas (16) std::array<std::int32_t, kLanes> age {};        // samples played so far
            alignas (16) std::array<std::int32_t, kLanes> length {};
            alignas (16) std::array<float, kLanes> inverseLength {};
            alignas (16) std::array<float, 2 * kLanes> gains {};         // gainL, gainR of each voice in turn
            alignas (16) std::array<std::int32_t, kLanes> live {};       // all ones while the voice sounds
        };
        Lanes lanes;
        std::array<MoodGrainVoice, kLanes> fixed {};   // what is set when a grain starts
    };

    Voices voices;

    // The grain envelope, (1 − cos 2πy) / 2 = sin²(πy) for y in 0..1 (clamped),
    // from a polynomial of cos(π(y − ½)); within 3e-7 of the formula.
    static float envelope (float y) noexcept
    {
        const float c = std::clamp (y, 0.0f, 1.0f) - 0.5f;
        const float u = c * c;
        float k = kEnvelopeCos[0];
        for (size_t i = 1; i < kEnvelopeCos.size(); ++i)
            k = k * u + kEnvelopeCos[i];
        return k * k;
    }

private:
    // One sample of process(), defined (and inlined) in MoodGrains.cpp only.
    inline Frame step (const MoodHistory& history, const MoodGrainControls& c) noexcept;
    float draw() noexcept;
    void startGrain (int index, const MoodHistory& history, const MoodGrainControls& c) noexcept;

    // cos(πt) = Σ (−1)^n π^2n t^2n / (2n)!, highest power first; |t| <= ½.
    static constexpr std::array<float, 7> kEnvelopeCos { 0.001929574309403922f, -0.02580689139001405f,
                                                         0.23533063035889312f, -1.3352627688545893f,
                                                         4.058712126416768f, -4.934802200544679f, 1.0f };

    // The level the voice sum glides to with n voices sounding: 1 / √n from two on.
    std::array<float, mood::kNumGrainVoices + 1> countGain {};

    int countdown = 0;
    int nextVoice = 0;
    std::uint32_t generator = mood::kGrainSeed;
    double lfoPhase = 0.0;
    float voiceGain = 1.0f;

    // Grain levels by age for one length and shape (the SSE2 path's).
    std::vector<float> envelopeTable;
    int tableLength = -1, tableFilled = 0;
    float tableShape = -1.0f, tableInverse = 1.0f;

    double sampleRate = 48000.0;
    int longestGrainFrames = 96000;
    float reachFrames = 76800.0f;
};
}
