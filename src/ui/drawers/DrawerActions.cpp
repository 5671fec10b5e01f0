#include "ui/drawers/DrawerActions.h"
#include "presets/engine/EnginePresetImport.h"

#include <memory>

namespace lm
{
namespace
{
ImportChooser& chooserHook()
{
    static ImportChooser instance;
    return instance;
}

ProcessLauncher& launcherHook()
{
    static ProcessLauncher instance;
    return instance;
}

void nativeChooser (const juce::String& title, const juce::File& start, const juce::String& patterns,
                    std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    // The chooser lives until its callback has run.
    auto chooser = std::make_shared<juce::FileChooser> (title, start, patterns, true);
    const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::canSelectMultipleItems;
    chooser->launchAsync (flags, [chooser, onChosen = std::move (onChosen)] (const juce::FileChooser& fc) mutable
    {
        if (onChosen)
            onChosen (fc.getResults());
        chooser.reset();
    });
}

bool childProcessLauncher (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    return process.start (arguments, 0);
}
}

void setImportChooser (ImportChooser chooser) { chooserHook() = std::move (chooser); }
void setProcessLauncher (ProcessLauncher launcher) { launcherHook() = std::move (launcher); }

juce::StringArray revealFolderCommand (const juce::File& folder)
{
   #if JUCE_MAC
    return { "open", folder.getFullPathName() };
   #elif JUCE_WINDOWS
    return { "explorer", folder.getFullPathName() };
   #else
    return { "xdg-open", folder.getFullPathName() };
   #endif
}

bool revealFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    const auto command = revealFolderCommand (folder);
    if (auto& hook = launcherHook())
        return hook (command);
    return childProcessLauncher (command);
}
}

void lmImportEnginePresets (const juce::File& engineDir, const juce::String& rootTag,
                            std::function<void()> onImported,
                            std::function<void (const juce::String&, const juce::String&)> onMessage)
{
    const auto title = "Import " + lm::importEngineLabel (rootTag) + " presets";
    const auto start = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    auto onChosen = [engineDir, rootTag, onImported = std::move (onImported),
                     onMessage = std::move (onMessage)] (const juce::Array<juce::File>& files)
    {
        if (files.isEmpty())
            return;
        const auto result = lm::importEnginePresetFiles (files, engineDir, rootTag);
        if (result.imported > 0 && onImported)
            onImported();
        const auto message = lm::engineImportMessage (result);
        if (message.title.isNotEmpty() && onMessage)
            onMessage (message.title, message.body);
    };

    if (auto& hook = lm::chooserHook())
        hook (title, start, "*.lmpreset", std::move (onChosen));
    else
        lm::nativeChooser (title, start, "*.lmpreset", std::move (onChosen));
}
