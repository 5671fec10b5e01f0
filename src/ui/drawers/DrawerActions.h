#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The IMPORT file chooser, the drawer action that opens a window of the
// system's: it goes through a replaceable hook, so tests put a recorder in its
// place. (Revealing a folder goes through the platform layer.)

namespace lm
{
// Asks the user for files; `onChosen` gets them (none when cancelled).
using ImportChooser = std::function<void (const juce::String& title, const juce::File& startFolder,
                                          const juce::String& patterns,
                                          std::function<void (const juce::Array<juce::File>&)> onChosen)>;

// Replaces the chooser; an empty function restores the framework's native one.
void setImportChooser (ImportChooser chooser);

}

// IMPORT: opens the chooser (titled "Import <Engine> presets", starting on the
// desktop, "*.lmpreset", several files) and copies the chosen files of this
// engine into `engineDir`. `onImported` runs when at least one was copied;
// `onMessage` gets the result ("PRESET IMPORTED" or "WRONG ENGINE").
void lmImportEnginePresets (const juce::File& engineDir, const juce::String& rootTag,
                            std::function<void()> onImported,
                            std::function<void (const juce::String& title, const juce::String& body)> onMessage);
