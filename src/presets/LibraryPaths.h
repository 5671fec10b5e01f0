#pragma once

#include <juce_core/juce_core.h>

namespace lm
{
    // "Lark Moor Presets" in the user's documents: the whole-plugin library root.
    juce::File presetsRoot();

    // The one rule for preset names and folder names, used alike by listing,
    // loading, saving and renaming: refused are only names that are no name
    // (empty or blank, ".", ".."), that start with a dot, that hold a path
    // separator ("/", and on Windows also "\\" and ":") or a control character.
    // Everything else ("~Pad", "Back\\slash" where "\\" is no separator,
    // "Live: 2024") is taken literally.
    bool isLegalPresetName (const juce::String& name);

    // True when `folder` is a relative folder of legal names joined by "/".
    // Empty is the root itself.
    bool isSafeRelativeFolder (const juce::String& folder);

    // The entry `name` directly inside `dir`, the name taken literally: no "~"
    // expansion, no "." or ".." handling. File() when the name is not legal.
    juce::File literalChild (const juce::File& dir, const juce::String& name);

    // `folder` (legal names joined by "/") below `root`, built literally;
    // File() when the folder is not safe.
    juce::File literalFolder (const juce::File& root, const juce::String& folder);

    // True when `file` lies strictly inside `folder` (after resolving the path).
    bool isInside (const juce::File& file, const juce::File& folder);

    // Writes `text` through a hidden temporary file beside `target`, which then
    // replaces it. False (and the target untouched) when anything fails.
    bool writeFileAtomically (const juce::File& target, const juce::String& text);
    bool writeFileAtomically (const juce::File& target, const void* data, size_t size);

    // The system's XML text form: declaration, empty line, 60-column wrapping, "\r\n".
    juce::String toDocumentText (const juce::XmlElement& xml);
}
