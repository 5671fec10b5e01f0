#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace lm
{
// Trigger files a developer creates in the temporary folder while the editor
// is open: arm the engine gain probe, report it, dump every parameter.
struct ProbeFiles
{
    juce::File arm, report, reportOut, dump, dumpOut;
    static ProbeFiles inFolder (const juce::File& folder);
};

// The gain report: samples measured, then per engine its gain in dB or "(no signal)".
juce::String gainReportText (double samples, const std::array<double, 5>& inEnergy, const std::array<double, 5>& outEnergy);

// A trigger counts when it is a file; it is removed once acted on.
bool takeTrigger (const juce::File& trigger);

// Writes text with CR LF line ends through a temporary file.
bool writeProbeText (const juce::File& target, const juce::String& text);
}
