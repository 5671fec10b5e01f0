#pragma once

#include "core/EngineTypes.h"
#include "core/ParameterText.h"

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
}
