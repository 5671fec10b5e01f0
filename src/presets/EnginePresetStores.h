#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

#include "presets/engine/EnginePresetFiles.h"
#include "presets/engine/EnginePresetIds.h"

class LarkmoorAudioProcessor;

// The processor's stores of engine user presets, one folder per engine under
// the library root. They cache nothing: every call goes to disk, on the
// message thread. Every name passes the shared name check before it becomes
// a file name; a refused name writes, renames, deletes and reads nothing.

// TEXTURE presets: `presetName` and the 12 ids of kTexturePresetIds.
class TexturePresetStore
{
public:
    explicit TexturePresetStore (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

    juce::File getDir() const;
    juce::StringArray getUserPresetNames() const;
    bool exists (const juce::String& name) const;

    // Writes the preset from the current parameter values, replacing any file of that name.
    bool save (const juce::String& name);
    bool remove (const juce::String& name);
    bool rename (const juce::String& oldName, const juce::String& newName);

    // Applies a user file's TEXTURE attributes (any root element); false when unreadable.
    bool load (const juce::String& name);

private:
    juce::AudioProcessorValueTreeState& apvts;
    JUCE_DECLARE_NON_COPYABLE (TexturePresetStore)
};

// HARMONIC presets: `presetName` and the 19 ids of kHarmonicPresetIds.
class HarmonicPresetStore
{
public:
    explicit HarmonicPresetStore (juce::AudioProcessorValueTreeState& state) : apvts (state) {}

    juce::File getDir() const;
    juce::StringArray getUserPresetNames() const;
    bool exists (const juce::String& name) const;

    bool save (const juce::String& name);
    bool remove (const juce::String& name);
    bool rename (const juce::String& oldName, const juce::String& newName);

    // Applies a user file's HARMONIC attributes; a file without `harmVowelMix`
    // but with `harmVowelDepth` sets both from the depth. Does not retune.
    bool load (const juce::String& name);

private:
    juce::AudioProcessorValueTreeState& apvts;
    JUCE_DECLARE_NON_COPYABLE (HarmonicPresetStore)
};

// MOOD or CHOP presets (one store per bank): `presetName`, the bank's ids and,
// for CHOP, `chopUserSeed`.
class MoodPresetStore
{
public:
    MoodPresetStore (juce::AudioProcessorValueTreeState& state, bool isChopBank)
        : apvts (state), chopBank (isChopBank) {}

    ~MoodPresetStore()
    {
        seedSetter = nullptr;
        seedGetter = nullptr;
    }

    bool isChopBank() const noexcept { return chopBank; }
    const lm::EnginePresetKind& kind() const noexcept;

    juce::File getDir() const;
    juce::StringArray getUserPresetNames() const;
    bool exists (const juce::String& name) const;

    bool save (const juce::String& name);
    bool remove (const juce::String& name);
    bool rename (const juce::String& oldName, const juce::String& newName);

    // Applies a user file of this bank (any root element): the bank's ids, and
    // for CHOP the seed through seedSetter when the file carries one.
    bool load (const juce::String& name);

    // Filled by the processor for the CHOP bank only.
    std::function<int()> seedGetter;
    std::function<void (int)> seedSetter;

private:
    juce::AudioProcessorValueTreeState& apvts;
    const bool chopBank;
    JUCE_DECLARE_NON_COPYABLE (MoodPresetStore)
};

// DELAY presets: `presetName`, the 15 ids of kDelayPresetIds, then
// `gestureDelay`, `feedbackEQ` and `chainOrder`.
class DelayPresetStore
{
public:
    DelayPresetStore (juce::AudioProcessorValueTreeState& state, LarkmoorAudioProcessor& p)
        : apvts (state), processor (p) {}

    juce::File getDir() const;
    juce::StringArray getUserPresetNames() const;
    bool exists (const juce::String& name) const;

    // Writes the parameters, the `gestureDelay` state text, the feedback-EQ
    // bands and the chain order (the caller refreshes the gesture text first).
    bool save (const juce::String& name);
    bool remove (const juce::String& name);
    bool rename (const juce::String& oldName, const juce::String& newName);

    // Applies a DELAY file: parameters, the `gestureDelay` state text, the
    // feedback-EQ bands and the chain order. False when the file is unreadable.
    bool load (const juce::String& name);

private:
    juce::AudioProcessorValueTreeState& apvts;
    LarkmoorAudioProcessor& processor;
    JUCE_DECLARE_NON_COPYABLE (DelayPresetStore)
};
