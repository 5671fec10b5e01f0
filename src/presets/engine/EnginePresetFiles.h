#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The engine preset file family: one small XML file per user preset, one
// folder per engine under the library root. A preset "Warm Pad" of the
// TEXTURE engine is the file "Warm Pad [TEXTURE].lmpreset"; an untagged
// "Warm Pad.lmpreset" is still found when no tagged file exists.

// Base name of a possibly tagged name: "Warm Pad [alt]" gives "Warm Pad";
// "[X]" and "A [B] C" come back unchanged.
juce::String lmStripTag (const juce::String& name);

// The file of preset `name` in `dir` for `tag`: the tagged file when it
// exists, else the untagged one when that exists, else the tagged path.
juce::File lmPresetFile (const juce::File& dir, const juce::String& name, const char* tag);

namespace lm
{
// Folder, tag and root element of one member of the family.
struct EnginePresetKind
{
    const char* folder;
    const char* tag;
    const char* root;
};

namespace engineKinds
{
    inline constexpr EnginePresetKind delay { "Delay", "DELAY", "DelayPreset" };
    inline constexpr EnginePresetKind diffusion { "Diffusion", "DIFFUSION", "DiffusionPreset" };
    inline constexpr EnginePresetKind texture { "Texture", "TEXTURE", "TexturePreset" };
    inline constexpr EnginePresetKind harmonic { "Harmonic", "HARMONIC", "HarmonicPreset" };
    inline constexpr EnginePresetKind mood { "Mood", "MOOD", "MoodPreset" };
    inline constexpr EnginePresetKind chop { "Chop", "CHOP", "ChopPreset" };
}

// The check every save, rename, delete and load runs on a name before it
// becomes a file name: not empty once trimmed, no leading dot (so neither "."
// nor ".."), no path separator and no control character.
bool isSafePresetName (const juce::String& name);

// <documents>/"Lark Moor Presets"/<folder>, created (with its parents) when
// nothing exists at that path.
juce::File enginePresetDir (const char* folder);

// lmPresetFile for a name that passes the name check and whose file stays
// directly inside `dir`; File() otherwise.
juce::File safePresetFile (const juce::File& dir, const juce::String& name, const char* tag);

// True when both refer to one file on disk (also across a letter-case
// difference on a case-insensitive disk).
bool isSameFileOnDisk (const juce::File& a, const juce::File& b);

// The user preset names of a folder: every top-level "*.lmpreset" file
// whose tag-stripped name passes the name check (so no hidden ones),
// extension removed and tag stripped, sorted
// ignoring case; duplicates are kept.
juce::StringArray listUserPresetNames (const juce::File& dir);

// Writes an element in the default text form (declaration, "\r\n", lines
// wrapped at 60 columns) through a temporary file that replaces the target.
bool writePresetElement (const juce::XmlElement& element, const juce::File& file);

// Parses a whole file; null when it is missing, a folder or not XML.
std::unique_ptr<juce::XmlElement> readPresetElement (const juce::File& file);

// Renames a user preset of `dir`: the old file is rewritten with `presetName`
// set to the new (trimmed) name under the new name's file, through a
// temporary file, and removed only once the new file exists. A rename that
// only changes letter case leaves exactly one file. False for an empty,
// unchanged or unsafe name, a missing or unreadable source, or a failed write
// (the source then stays).
bool renameEnginePreset (const juce::File& dir, const char* tag, const juce::String& oldName,
                         const juce::String& newName);

// Deletes the preset file of `name` when it exists as a file (an untagged
// legacy file when no tagged one exists). False when nothing was deleted.
bool removeEnginePreset (const juce::File& dir, const char* tag, const juce::String& name);

// True when the file of `name` exists as a file.
bool enginePresetExists (const juce::File& dir, const char* tag, const juce::String& name);

// Sets a parameter to a real value through the host-notifying setter;
// a missing identifier is skipped.
void setParameterReal (juce::AudioProcessorValueTreeState& apvts, const char* id, float realValue);

// Sets a parameter to a normalised value, kept inside 0..1, through the
// host-notifying setter; a missing identifier is skipped.
void setParameterNormalised (juce::AudioProcessorValueTreeState& apvts, const char* id, float normalised);

// The real value of a parameter as written into preset files.
double parameterRealValue (const juce::RangedAudioParameter& parameter);

// Adds one attribute per existing parameter of `ids`, holding its real value.
void addParameterAttributes (juce::XmlElement& element, const char* const* ids, int numIds,
                             juce::AudioProcessorValueTreeState& apvts);

// Applies every attribute of `ids` that the element holds and that names a
// parameter; absent attributes leave their parameters alone.
void applyParameterAttributes (const juce::XmlElement& element, const char* const* ids, int numIds,
                               juce::AudioProcessorValueTreeState& apvts);

// A value with exactly four decimals, rounded half away from zero.
juce::String fourDecimals (double value);
}
