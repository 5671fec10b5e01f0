/*
 * Helpers for probes that are started by trigger files: they name the files, format the gain
 * report, use up a trigger and write the text.
 */
#include "ui/editor/DeveloperProbes.h"
#include "presets/LibraryPaths.h"
#include "ui/editor/FrameState.h"

#include <cmath>

namespace lm
{
ProbeFiles ProbeFiles::inFolder (const juce::File& folder)
{
    return { folder.getChildFile ("lm_gain_probe"), folder.getChildFile ("lm_gain_report"), folder.getChildFile ("lm_gain.txt"),
             folder.getChildFile ("lm_dump_defaults"), folder.getChildFile ("lm_defaults.txt") };
}

juce::String gainReportText (double samples, const std::array<double, 5>& in, const std::array<double, 5>& out)
{
    juce::String text = "samples measured: " + juce::String (samples) + "\n";
    for (size_t e = 0; e < 5; ++e)
    {
        text << juce::String (kEngineNames[e]).paddedRight (' ', 10);
        // Energies under 1e-12 count as silence, which also keeps zero out of the division and the
        // logarithm. The square root turns energy into amplitude: 1 in and 4 out gives 6.02 dB.
        if (in[e] < 1e-12 || out[e] < 1e-12)
            text << "  (no signal)\n";
        else
            text << juce::String (20.0 * std::log10 (std::sqrt (out[e] / in[e])), 2).paddedLeft (' ', 8) << " dB\n";
    }
    return text;
}

juce::File defaultProbeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Lark Moor").getChildFile ("probes");
}

bool takeTrigger (const juce::File& trigger)
{
    if (! trigger.existsAsFile() || trigger.isSymbolicLink())
        return false;
    // A trigger that cannot be deleted does not count, or it would fire again at every check.
    return trigger.deleteFile();
}

bool writeProbeText (const juce::File& target, const juce::String& text)
{
    // Existing CR LF pairs become LF first, otherwise they would end up as CR CR LF.
    return writeFileAtomically (target, text.replace ("\r\n", "\n").replace ("\n", "\r\n"));
}
}
