#pragma once

#include "core/EngineTypes.h"
#include "core/ParameterText.h"

#include <cmath>
#include <optional>

namespace lm
{
// A DELAY chain order as stored: the six stage kinds joined by ",". An empty
// text gives no order (the current one stays); six entries forming a
// permutation give that order; any other text gives the default order.
inline std::optional<std::array<int, kNumDelayStages>> delayChainOrderFromText (const juce::String& text)
{
    if (text.isEmpty())
        return std::nullopt;

    juce::StringArray parts;
    parts.addTokens (text, ",", {});
    if (parts.size() != kNumDelayStages)
        return kDefaultDelayChainOrder;

    std::array<int, kNumDelayStages> order {};
    for (int i = 0; i < kNumDelayStages; ++i)
        order[(size_t) i] = text::leadingInteger (parts[i]);
    return validDelayChainOrder (order);
}

// A feedback-EQ field kept inside the range the EQ editor offers for it
// (frequency, gain, Q, band type); the other fields pass unchanged.
inline float clampEqField (int field, float value)
{
    using L = EqLimits;
    switch (field)
    {
        case 0: return juce::jlimit (L::minFrequency, L::maxFrequency, value);
        case 1: return juce::jlimit (L::minGainDb, L::maxGainDb, value);
        case 2: return juce::jlimit (L::minQ, L::maxQ, value);
        case 3: return juce::jlimit (0.0f, L::maxBandType, value);
        default: return value;
    }
}

// Reads feedback-EQ bands as stored: ";" between bands, ":" between a band's
// fields. A field the text does not give, or one that is not a finite number,
// keeps its value in `bands`; the rest are kept inside the editor's ranges.
// False (and `bands` untouched) for an empty text.
inline bool readFeedbackEqText (const juce::String& stored, EqBandArray& bands)
{
    if (stored.isEmpty())
        return false;

    juce::StringArray bandTexts;
    bandTexts.addTokens (stored, ";", {});
    for (int b = 0; b < juce::jmin (bandTexts.size(), kNumEqBands); ++b)
    {
        juce::StringArray fields;
        fields.addTokens (bandTexts[b], ":", {});
        for (int f = 0; f < juce::jmin (fields.size(), kEqBandFields); ++f)
        {
            const auto v = (float) text::fieldNumber (fields[f]);
            if (std::isfinite (v))
                bands[(size_t) (b * kEqBandFields + f)] = clampEqField (f, v);
        }
    }
    return true;
}
}
