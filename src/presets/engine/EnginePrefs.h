#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The per-user preferences file shared by every engine preset drawer of the
// process: favourites ("fav_" + tag + "_" + preset name = "1") and once-only
// migration flags. Message thread only.

// The shared file, opened (and migrated) on first use; never null.
juce::PropertiesFile* lmPrefs();

// Called when the last editor closes: writes pending changes and releases the
// file; the next lmPrefs() opens it again.
void lmReleasePrefs();

// "fav_" + tag + "_" + name.
juce::String lmFavKey (const char* tag, const juce::String& name);

// True when the preset of that engine is starred.
bool lmIsEngineFav (const char* tag, const juce::String& name);

// Flips the favourite of a preset and saves at once; an empty name does nothing.
void lmToggleEngineFav (const char* tag, const juce::String& name);

// Carries a favourite over to a renamed preset and saves at once.
void lmMoveEngineFav (const char* tag, const juce::String& oldName, const juce::String& newName);

namespace lm
{
// Where the file lives: ~/Library/Application Support/Larkmoor/Larkmoor.settings
// on macOS, the user's configuration folder (~/.config/Larkmoor) on Linux,
// the application data folder on Windows.
juce::File enginePrefsFileLocation();

// The options the file is opened with.
juce::PropertiesFile::Options enginePrefsOptions();

namespace detail
{
    // Forgets that this process already ran the once-only steps (tests only).
    void resetPrefsOnceFlags();
}
}
