#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace lm
{
#if LARKMOOR_DEV_PROBES
inline constexpr bool kDeveloperProbesBuiltIn = true;
#else
inline constexpr bool kDeveloperProbesBuiltIn = false;
#endif

// "Lark Moor/probes" in the user's application data, made owner-only.
juce::File defaultProbeFolder();

// Trigger files a developer creates in the temporary folder while the editor
// is open: arm the engine gain probe, report it, dump every parameter.
struct ProbeFiles
{
    juce::File arm, report, reportOut, dump, dumpOut;
    static ProbeFiles inFolder (const juce::File& folder);
};

// The gain report: samples measured, then per engine its gain in dB or "(no signal)".
juce::String gainReportText (double samples, const std::array<double, 5>& inEnergy, const std::array<double, 5>& outEnergy);

// A trigger counts when it is the user's own regular file (not a link); it is
// removed before it is acted on, so it acts once.
bool takeTrigger (const juce::File& trigger);

// Writes text with CR LF line ends through a temporary file.
bool writeProbeText (const juce::File& target, const juce::String& text);
}
