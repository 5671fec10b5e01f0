#pragma once

#include "dsp/common/EngineSizes.h"

#include <array>
#include <cstddef>

// The engine sizes and the engine ids live with the engines
// (dsp/common/EngineSizes.h); the rest here is what the processor, its
// stored state and the pages add around them.
namespace lm
{
    constexpr int kThermaeFloats = 7;
    constexpr int kThermaeInts = 8;
    constexpr int kMaxPatternNotes = 128;

    // True when the entries are 0 .. N-1, each once.
    template <std::size_t N>
    constexpr bool isPermutation (const std::array<int, N>& values) noexcept
    {
        std::array<bool, N> seen {};
        for (auto v : values)
        {
            if (v < 0 || v >= (int) N || seen[(std::size_t) v])
                return false;
            seen[(std::size_t) v] = true;
        }
        return true;
    }

    // The one rule for a DELAY chain order from any source (host state,
    // whole-plugin preset, engine preset, factory table): a permutation of the
    // six stage kinds is taken as it is, anything else becomes the default order.
    constexpr std::array<int, kNumDelayStages> validDelayChainOrder (const std::array<int, kNumDelayStages>& order) noexcept
    {
        return isPermutation (order) ? order : kDefaultDelayChainOrder;
    }

    constexpr std::array<float, kNumEqBands> kDefaultEqFrequencies { 70.0f, 200.0f, 550.0f,
                                                                     1500.0f, 4000.0f, 11000.0f };
    constexpr std::array<float, kThermaeFloats> kDefaultThermaeFloats { 0.5f, 1.0f, 0.7f, 0.4f,
                                                                        0.5f, 0.5f, 0.2f };
    constexpr std::array<int, kThermaeInts> kDefaultThermaeInts { 0, 2, 0, 1, 0, 0, 0, 0 };

    // Ranges the feedback EQ editor works in; values read from files are kept inside them.
    struct EqLimits
    {
        static constexpr float minFrequency = 20.0f, maxFrequency = 20000.0f;
        static constexpr float minGainDb = -18.0f, maxGainDb = 18.0f;
        static constexpr float minQ = 0.3f, maxQ = 12.0f;
        static constexpr float maxBandType = 5.0f;
    };

    // Six default bands: bell, 0 dB, Q 1, enabled.
    inline EqBandArray defaultFeedbackEqBands()
    {
        EqBandArray bands {};
        for (int b = 0; b < kNumEqBands; ++b)
        {
            auto* row = bands.data() + b * kEqBandFields;
            row[0] = kDefaultEqFrequencies[(size_t) b];
            row[1] = 0.0f;
            row[2] = 1.0f;
            row[3] = 0.0f;
            row[4] = 0.0f;
            row[5] = 0.0f;
            row[6] = 1.0f;
        }
        return bands;
    }

    // A note of the harmonic pattern list, kept only to be saved and restored.
    struct PatternNote
    {
        int row = 0, start = 0, length = 0, velocity = 0;
    };
}
