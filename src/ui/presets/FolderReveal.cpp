/*
 * Opens a folder by starting xdg-open on it, or hands the same command to the function set through
 * setFolderOpener.
 */
#include "ui/presets/FolderReveal.h"

namespace lm
{
namespace
{
    FolderOpener& opener()
    {
        static FolderOpener instance;
        return instance;
    }
}

bool revealFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    const juce::StringArray command { "xdg-open", folder.getFullPathName() };
    if (auto& custom = opener())
    {
        custom (command);
        return true;
    }
    juce::ChildProcess process;
    // True means that the launch worked, not that a window appeared.
    return process.start (command, 0);
}

void setFolderOpener (FolderOpener newOpener)
{
    opener() = std::move (newOpener);
}
}
