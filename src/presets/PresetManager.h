#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetHost.h"

#include <array>
#include <map>
#include <vector>

// The whole-plugin preset library: where presets live, which one is current,
// the index of every preset on disk, and the file operations on them.
class PresetManager
{
public:
    struct PresetEntry
    {
        juce::String folder, name;
    };

    struct PresetInfo
    {
        juce::String author, description;
        juce::int64 date = 0;
    };

    struct EngineUsage
    {
        bool delay = false, diffusion = false, texture = false, harmonic = false, mood = false;
    };

    // Keeps the host for its whole life and takes its parameter tree at once,
    // so the host's tree must exist before the library is made.
    explicit PresetManager (lm::PresetHost& host);
    ~PresetManager();

    //==============================================================================
    // Folders and files
    juce::File getPresetsDir() const;
    juce::File getPresetFile (const juce::String& folder, const juce::String& name) const;
    juce::StringArray getPresetsInFolder (const juce::String& folder) const;

    //==============================================================================
    void buildIndex();
    static juce::String cacheKey (const juce::String& folder, const juce::String& name);

    bool loadPreset (const juce::String& folder, const juce::String& name);

    // Renames and retags a preset. Refuses (returns false) a new name that is not
    // a legal file name, and one that another preset of the folder already holds
    // unless `replaceExisting` says the user chose to replace it; the old file
    // goes only once the new one is written.
    bool editPreset (const juce::String& folder, const juce::String& oldName, const juce::String& newName,
                     const juce::String& author, const juce::String& description, bool replaceExisting = false);
    void deletePreset (const juce::String& folder, const juce::String& name);
    // Flips the favourite flag in the file; false (file and cache unchanged) when
    // the file cannot be read or written.
    bool toggleFavorite (const juce::String& folder, const juce::String& name);

    bool isFavorite (const juce::String& folder, const juce::String& name) const;
    PresetInfo getPresetInfo (const juce::String& folder, const juce::String& name) const;
    EngineUsage getPresetEngineUsage (const juce::String& folder, const juce::String& name) const;

    //==============================================================================
    // Factory bank
    void installFactoryPresets();

    // Installs a gzip bank into `root` (the library root); false when the bank
    // was unusable and no marker was written. Existing files stay, except the
    // `replaceable` ones (paths below the factory folder), which take the bank's
    // content. Used by installFactoryPresets.
    static bool installFactoryBank (const void* gzipData, size_t gzipSize, const juce::File& root,
                                    const juce::StringArray& replaceable = {});

    // Removes a first-generation factory library when its marker is there and
    // returns the paths it left because the current bank has them too (their
    // content is still the old one); empty when there was nothing to clean up.
    static juce::StringArray legacyFactoryCleanup (const juce::File& root);

    //==============================================================================
    const juce::String& getCurrentFolder() const noexcept { return currentFolder; }
    const juce::String& getCurrentPresetName() const noexcept { return currentName; }

    // Folders from outside (a host state, a preset) must stay inside the library:
    // anything else falls back to "User Presets".
    void setCurrentFolder (const juce::String& folder);
    void setCurrentPresetName (const juce::String& name);

    juce::String currentFolder { "User Presets" };
    juce::String currentName { "Default" };
    juce::String lastAuthor;
    std::vector<PresetEntry> index;
    int currentIndex = -1;

private:
    std::unique_ptr<juce::XmlElement> readPresetXml (const juce::String& folder, const juce::String& name) const;

    lm::PresetHost& host;
    juce::AudioProcessorValueTreeState& apvts;
    mutable std::map<juce::String, bool> favCache;
    mutable std::map<juce::String, PresetInfo> infoCache;
    mutable std::map<juce::String, EngineUsage> usageCache;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
