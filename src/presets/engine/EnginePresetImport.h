#pragma once

#include <juce_core/juce_core.h>

// The copy step of an engine drawer's IMPORT: chosen ".lmpreset" files whose
// root element names this engine are copied, as they are, into the engine's
// folder; a clash takes the first free name " (2)" .. " (99)". Message thread.
namespace lm
{
struct EngineImportResult
{
    int imported = 0;                  // files copied
    juce::StringArray rejected;        // "<name> is for <engine>" lines
    juce::Array<juce::File> copies;    // where the copies landed
};

// What a root element is called in the rejection line: "a full plug-in
// preset", "DELAY", "DIFFUSION", "TEXTURE", ... or "not an Lark Moor preset".
juce::String importRootLabel (const juce::String& rootElement);

// "Texture" for "TexturePreset": the root with every "Preset" removed.
juce::String importEngineLabel (const juce::String& rootTag);

// The file an import of `source` writes in `engineDir`: its own name when
// free, else "<name> (i).lmpreset" for the first free i of 2..99. File() when
// every one of them is taken or the name would not stay a plain child of the
// folder (no copy may replace a file or leave the folder).
juce::File freeImportTarget (const juce::File& engineDir, const juce::File& source);

// Copies every file of `files` whose root element is exactly `rootTag`; the
// others are listed as rejected. Files with no free name are skipped and not
// counted.
EngineImportResult importEnginePresetFiles (const juce::Array<juce::File>& files, const juce::File& engineDir,
                                            const juce::String& rootTag);

// The message an import reports: "WRONG ENGINE" when any file was refused,
// else "PRESET IMPORTED" when at least one was copied, else nothing (empty title).
struct ImportMessage
{
    juce::String title, body;
};
ImportMessage engineImportMessage (const EngineImportResult& result);
}
