#pragma once

#include <juce_core/juce_core.h>

namespace lm
{
    // "Lark Moor Presets" in the user's documents: the whole-plugin library root.
    juce::File presetsRoot();

    // True when `folder` is a relative folder that stays inside its root:
    // no absolute path, no drive, no backslash, no control character, no ".."
    // segment. Empty is the root itself.
    bool isSafeRelativeFolder (const juce::String& folder);

    // True when `name` can be used as a preset file name: not blank, no leading
    // dot (so not "." or ".."), no path separator, no control character.
    bool isLegalPresetName (const juce::String& name);

    // True when `file` lies strictly inside `folder` (after resolving the path).
    bool isInside (const juce::File& file, const juce::File& folder);

    // Writes `text` through a hidden temporary file beside `target`, which then
    // replaces it. False (and the target untouched) when anything fails.
    bool writeFileAtomically (const juce::File& target, const juce::String& text);
    bool writeFileAtomically (const juce::File& target, const void* data, size_t size);

    // The system's XML text form: declaration, empty line, 60-column wrapping, "\r\n".
    juce::String toDocumentText (const juce::XmlElement& xml);
}
