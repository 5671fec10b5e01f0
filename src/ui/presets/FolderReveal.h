#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Shows a folder in the system's file browser. The command runs as an
// argument list, never through a shell; tests put a recorder in its place.
namespace lm
{
    using FolderOpener = std::function<void (const juce::StringArray& command)>;

    // Opens `folder` with {"xdg-open", folder}; false when it is no folder.
    bool revealFolder (const juce::File& folder);

    // Replaces the launcher; an empty function restores the real one.
    void setFolderOpener (FolderOpener opener);
}
