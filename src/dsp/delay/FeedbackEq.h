#pragma once

#include "dsp/common/Frame.h"
#include "dsp/common/EngineSizes.h"

#include <array>
#include <cmath>

namespace lm
{
// One band's designed filter: a biquad normalised by a0, run 1 to 4 times in
// cascade (the cut types use the extra sections for steeper slopes).
struct FeedbackEqCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    bool enabled = false;
    int slope = 0;       // the Delay page's value 4, carried along; the filter ignores it
    int sections = 1;
};

// The number of cascaded sections a LO-CUT or HI-CUT band runs for its Q:
// 1 (12 dB per octave) below Q 2.25, 2 from 2.25, 3 from 6.15, 4 from 10.05.
// A Q below 0.3 counts as 0.3. The Delay page draws its cut slopes by the
// same rule, so the picture and the sound agree.
inline int feedbackEqCutSections (double q) noexcept
{
    if (! (q >= 0.3))   // also NaN
        q = 0.3;
    const double n = (q - 0.3) * 0.25641027 + 0.5;
    const int k = n >= 4.0 ? 4 : (int) n;
    return (k < 3 ? k : 3) + 1;
}

// The six-band equaliser on the heard echo. The bands are designed once per
// block from the table the editor writes (seven floats per band: frequency,
// gain dB, Q, type, two page values, enabled) and run in order on both
// channels in transposed direct form II.
//
// A band whose coefficients or state are not finite is reset: its state is
// zeroed and the band passes its input unchanged for the rest of the block.
class FeedbackEq
{
public:
    static constexpr int numBands = kNumEqBands;
    static constexpr int bandFields = kEqBandFields;
    static constexpr int maxSections = 4;
    using BandTable = EqBandArray;

    // Zeroes every filter state (preparation); the coefficients stay.
    void reset() noexcept;

    // Designs the bands for a sample rate; below 1000 Hz the previous
    // coefficients stay. Also clears any band left non-finite.
    void design (const BandTable& bands, double sampleRate) noexcept;

    // Designs one band row into a coefficient record (pure).
    static FeedbackEqCoefficients designBand (const float* row, double sampleRate) noexcept;

    Frame process (Frame x) noexcept;

    // Whether any band runs this block: without one, process() hands back
    // its input as it is.
    bool anyBandRuns() const noexcept
    {
        for (bool r : runBand)
            if (r)
                return true;
        return false;
    }

    // Whether every filter state is below `limit` in size.
    bool stateBelow (float limit) const noexcept
    {
        for (const auto& channel : feedbackEqState)
            for (const auto& band : channel)
                for (const auto& section : band)
                    if (! (std::abs (section[0]) < limit && std::abs (section[1]) < limit))
                        return false;
        return true;
    }

    std::array<FeedbackEqCoefficients, numBands> feedbackEqCoefficients {};

    // [channel][band][section][s1, s2]
    float feedbackEqState[2][numBands][maxSections][2] {};

private:
    void clearBand (int band) noexcept;
    bool bandStateFinite (int band) const noexcept;
    bool bandStateSilent (int band) const noexcept;

    std::array<bool, numBands> runBand {};   // enabled, sound and not a silent pass-through for this block

    // The table and rate the coefficients were last designed from.
    BandTable designedBands {};
    double designedRate = 0.0;
};
}
