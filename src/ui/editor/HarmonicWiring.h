#pragma once

#include "ui/pages/harmonic/HarmonicContext.h"

class LarkmoorAudioProcessor;

namespace lm
{
class ProcessorBinding;

// The HARMONIC page's context from the processor: its parameters through the
// editor's binding, what the engine and the key detector publish, and the
// shared note mask with the key and scale it was built for.
HarmonicContext makeHarmonicContext (ProcessorBinding& binding, LarkmoorAudioProcessor& processor);

// Brings the note mask in line with the current key and scale when the editor
// opens: rebuilt (mask first, then its pair) only when the pair it was built
// for differs from the current key and scale, so a mask whose notes were
// edited by hand survives reopening the editor and reloading the project.
// Returns true when it rebuilt the mask.
bool alignHarmonicMaskOnOpen (LarkmoorAudioProcessor& processor);

// The list index of the processor's current HARMONIC preset name among the
// factory names then `userNames` (first exact match), 0 when none matches.
int findHarmonicPresetIndex (const juce::String& name, const juce::StringArray& userNames);
}
