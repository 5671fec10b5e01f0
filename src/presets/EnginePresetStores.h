#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

#include "presets/PresetHost.h"
#include "presets/engine/EnginePresetFiles.h"
#include "presets/engine/EnginePresetIds.h"

// The processor's stores of engine user presets, one folder per engine under
// the library root, one store per kind of file. They cache nothing: every call
// goes to disk, on the message thread. Every name passes the shared name check
// before it becomes a file name; a refused name writes, renames, deletes and
// reads nothing.
//
// A file holds `presetName`, then the kind's parameter ids in file order, then
// the kind's extra keys:
//   TEXTURE   the 12 ids of kTexturePresetIds
//   HARMONIC  the 19 ids of kHarmonicPresetIds (on loading, a file without
//             `harmVowelMix` but with `harmVowelDepth` sets both from the depth;
//             loading does not retune)
//   MOOD      the 20 ids of kMoodPresetIds
//   CHOP      the 23 ids of kChopPresetIds, then `chopUserSeed`
//   DELAY     the 15 ids of kDelayPresetIds, then `gestureDelay` (the state
//             text; the caller refreshes it before saving), `feedbackEQ` and
//             `chainOrder`
// Loading accepts any root element and applies what the file holds; absent
// keys leave their values alone.
class EnginePresetStore
{
public:
    // `kind` is one of lm::engineKinds other than DIFFUSION (which keeps its
    // own slot bank).
    EnginePresetStore (lm::PresetHost& host, const lm::EnginePresetKind& kind);

    ~EnginePresetStore()
    {
        seedSetter = nullptr;
        seedGetter = nullptr;
    }

    const lm::EnginePresetKind& kind() const noexcept { return presetKind; }
    bool isChopBank() const noexcept;

    juce::File getDir() const;
    juce::StringArray getUserPresetNames() const;
    bool exists (const juce::String& name) const;

    // Writes the preset from the current values, replacing any file of that name.
    bool save (const juce::String& name);
    bool remove (const juce::String& name);
    bool rename (const juce::String& oldName, const juce::String& newName);

    // Applies a user file of this kind; false when it is unreadable.
    bool load (const juce::String& name);

    // The CHOP pattern seed, filled by the processor for the CHOP store only.
    std::function<int()> seedGetter;
    std::function<void (int)> seedSetter;

private:
    void addExtraKeys (juce::XmlElement& e) const;
    void applyExtraKeys (const juce::XmlElement& e);

    lm::PresetHost& host;
    const lm::EnginePresetKind presetKind;
    const char* const* ids;
    int numIds;

    JUCE_DECLARE_NON_COPYABLE (EnginePresetStore)
};

// The names the processor's stores go by.
using TexturePresetStore = EnginePresetStore;
using HarmonicPresetStore = EnginePresetStore;
using MoodPresetStore = EnginePresetStore;
using DelayPresetStore = EnginePresetStore;
