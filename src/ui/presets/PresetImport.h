#pragma once

#include <juce_core/juce_core.h>

// Files and folders dropped on the editor, filed into the library: the rules
// and the copy, without any window. The editor asks the questions and shows
// the report; everything here works on a library root it is given.
namespace lm::presetui
{
    // Largest file a drop copies, and most files taken from one folder.
    constexpr juce::int64 maxDropFileBytes = 4 * 1024 * 1024;
    constexpr int maxDropFilesPerFolder = 1000;

    // The library folder a preset file's root element belongs in ("User
    // Presets" or an engine folder); empty for any other root.
    juce::String dropFolderForRoot (const juce::String& rootTag);
    // The same for a file on disk: a regular file of at most 4 MiB whose outer
    // element is read; empty for anything else.
    juce::String dropFolderFor (const juce::File& file);

    // The pack folder a dropped folder becomes: its own name, " (Pack)" added
    // when a category, engine folder or library folder has it; empty when the
    // name cannot be one folder name.
    juce::String packNameFor (const juce::String& folderName);

    // What a drag holds: preset files, and folders with preset files at their top.
    struct DropSummary
    {
        int count = 0;
        bool pack = false;
    };
    DropSummary summariseDrop (const juce::StringArray& paths);
    bool isInterestingDrop (const juce::StringArray& paths);
    juce::String dropOverlayText (const juce::StringArray& paths);

    // Names of dropped files already in their destination, and the label of
    // the last destination that clashed.
    struct Clashes
    {
        juce::StringArray names;
        juce::String label;
    };
    Clashes findClashes (const juce::StringArray& paths, const juce::File& root);
    juce::String clashBody (const Clashes& clashes);

    enum class ImportMode
    {
        alongside = 0,
        replace = 1
    };

    // The free "name (n).lmpreset" beside a taken one, n from 2 to 99; File()
    // when all are taken.
    juce::File keepBothTarget (const juce::File& folder, const juce::String& fileName);

    // Copies one file into `folder` (made when missing); the written file, or
    // File() when it was skipped or the write failed. An existing file is only
    // replaced in replace mode, and then whole or not at all.
    juce::File copyIntoFolder (const juce::File& source, const juce::File& folder, ImportMode mode);

    struct ImportResult
    {
        int count = 0;          // files written
        int failed = 0;         // files that should have been written and were not
        juce::StringArray engineFolders;
        juce::String userName;  // the last whole-plugin preset written to "User Presets"
        juce::String packName;
    };
    ImportResult importPaths (const juce::StringArray& paths, ImportMode mode, const juce::File& root);

    // The tip bar's report once the import is done; `loaded` tells whether the
    // single imported whole-plugin preset now plays.
    struct Report
    {
        juce::String title, body;
    };
    Report importReport (const ImportResult& result, bool loaded);
}
