#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The two drawer actions that leave the editor: the IMPORT file chooser and
// the reveal-folder launcher. Both go through a replaceable hook, so tests
// put a recorder in place of the platform's window and process.

namespace lm
{
// Asks the user for files; `onChosen` gets them (none when cancelled).
using ImportChooser = std::function<void (const juce::String& title, const juce::File& startFolder,
                                          const juce::String& patterns,
                                          std::function<void (const juce::Array<juce::File>&)> onChosen)>;

// Replaces the chooser; an empty function restores the framework's native one.
void setImportChooser (ImportChooser chooser);

// Starts a program from an argument list (never a shell); true when it started.
using ProcessLauncher = std::function<bool (const juce::StringArray& arguments)>;

// Replaces the launcher; an empty function restores juce::ChildProcess.
void setProcessLauncher (ProcessLauncher launcher);

// The command that shows a folder in the system's file browser:
// {"xdg-open", <full path>} (the platform's opener elsewhere).
juce::StringArray revealFolderCommand (const juce::File& folder);

// Shows `folder` in the file browser. False (and nothing started) when it is
// not a folder or the opener did not start.
bool revealFolder (const juce::File& folder);
}

// IMPORT: opens the chooser (titled "Import <Engine> presets", starting on the
// desktop, "*.lmpreset", several files) and copies the chosen files of this
// engine into `engineDir`. `onImported` runs when at least one was copied;
// `onMessage` gets the result ("PRESET IMPORTED" or "WRONG ENGINE").
void lmImportEnginePresets (const juce::File& engineDir, const juce::String& rootTag,
                            std::function<void()> onImported,
                            std::function<void (const juce::String& title, const juce::String& body)> onMessage);
