/*
 * Asks the user for preset files and hands them to the engine importer, reporting back through
 * callbacks. lmImportEnginePresets wraps the import in one callback and gives it to the installed
 * hook, or to the native chooser when the hook is empty, so both routes end in the same code.
 */
#include "ui/drawers/DrawerActions.h"
#include "presets/engine/EnginePresetImport.h"

#include <memory>

namespace lm
{
namespace
{
// Made on first use and empty until setImportChooser fills it.
ImportChooser& chooserHook()
{
    static ImportChooser instance;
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
        // launchAsync does not wait, so until now the captured pointer has kept the chooser alive;
        // nothing after this may use fc.
        chooser.reset();
    });
}
}

void setImportChooser (ImportChooser chooser) { chooserHook() = std::move (chooser); }

}

void lmImportEnginePresets (const juce::File& engineDir, const juce::String& rootTag,
                            std::function<void()> onImported,
                            std::function<void (const juce::String&, const juce::String&)> onMessage)
{
    const auto title = "Import " + lm::importEngineLabel (rootTag) + " presets";
    const auto start = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    // Everything is captured by value, since the answer can come after this function has returned.
    auto onChosen = [engineDir, rootTag, onImported = std::move (onImported),
                     onMessage = std::move (onMessage)] (const juce::Array<juce::File>& files)
    {
        // A cancelled chooser ends here, with neither callback run.
        if (files.isEmpty())
            return;
        const auto result = lm::importEnginePresetFiles (files, engineDir, rootTag);
        // onImported runs before the message and needs at least one imported file; the message is
        // decided separately, so it can appear when nothing was imported.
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
