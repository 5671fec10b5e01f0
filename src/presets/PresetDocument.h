#pragma once

#include <juce_core/juce_core.h>

#include "presets/PresetHost.h"

#include <memory>

namespace lm
{
    // The seven attributes a whole-plugin preset file carries beside the state.
    struct PresetAttributes
    {
        juce::String name;          // the file name without ".lmpreset"
        juce::String folder;        // relative to the library root
        bool favourite = false;
        juce::String author;
        juce::String description;
        juce::int64 date = 0;       // milliseconds since 1970-01-01 UTC
        juce::String pack;          // every writer leaves it empty
    };

    enum class PresetDocumentKind
    {
        user,      // everything the live state holds
        factory    // without the per-session keys: key confirmation, current preset, gesture lanes
    };

    // Builds a whole-plugin preset document from the processor's live state: a
    // copy of the parameter tree, the processor's extra keys on its root, then
    // the seven preset attributes in the file's order. Message thread only.
    std::unique_ptr<juce::XmlElement> buildPresetDocument (PresetHost& processor,
                                                           const PresetAttributes& attributes,
                                                           PresetDocumentKind kind = PresetDocumentKind::user);

    // Sets the seven preset attributes in the file's order: presetName,
    // presetFolder, presetFavorite, presetAuthor, presetDescription, presetDate,
    // presetPack. One the root already holds changes where it stands; a new one
    // goes after all existing attributes.
    void setPresetAttributes (juce::XmlElement& root, const PresetAttributes& attributes);

    // The text of a factory preset file: the library's layout (declaration,
    // empty line, 60-column wrapping, two-space indent) with "\n" line ends.
    juce::String factoryDocumentText (const juce::XmlElement& root);
}
