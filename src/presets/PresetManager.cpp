#include "presets/PresetManager.h"
#include "presets/LibraryPaths.h"

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

PresetManager::~PresetManager() = default;

void PresetManager::installFactoryPresets()
{
    // The factory bank is not part of the build yet: there is nothing to install.
}

void PresetManager::setCurrentFolder (const juce::String& folder)
{
    currentFolder = lm::isSafeRelativeFolder (folder) ? folder : juce::String (defaultFolder);
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    currentPresetName = name.isEmpty() ? juce::String ("Default") : name;
}
