#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The whole-plugin preset library: current folder and preset, index and caches.
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);
    ~PresetManager();

    // Writes the factory bank into the library when its version marker asks for it.
    void installFactoryPresets();

    const juce::String& getCurrentFolder() const noexcept { return currentFolder; }
    const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }

    // Folders from outside (a host state, a preset) must stay inside the library:
    // anything else falls back to "User Presets".
    void setCurrentFolder (const juce::String& folder);
    void setCurrentPresetName (const juce::String& name);

    static constexpr const char* defaultFolder = "User Presets";

private:
    juce::AudioProcessorValueTreeState& apvts;
    juce::String currentFolder { defaultFolder };
    juce::String currentPresetName { "Default" };
    juce::String lastAuthor;
    int currentIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
