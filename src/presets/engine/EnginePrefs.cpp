/*
 * Holds one process-wide PropertiesFile, opened lazily by lmPrefs() and used by the favourite
 * functions below. The first lmPrefs() call in a process also runs the favourites migration,
 * guarded by a process flag and by a flag stored in the file. Toggling or moving a star goes
 * through lmPrefs() and saves straight away. lmReleasePrefs() closes the file, after which
 * pointers taken earlier must not be used.
 */
#include "presets/engine/EnginePrefs.h"

#include <memory>

namespace
{
std::unique_ptr<juce::PropertiesFile> gLmPrefs;
bool gSplitOnce = false;   // the favMoodChopSplit_v1 migration ran in this process

const char* const kSplitFlag = "favMoodChopSplit_v1";

// MOOD and CHOP used to share one set of favourites: copy every MOOD star to
// CHOP once, keeping the MOOD keys and any CHOP key already present.
void splitMoodChopFavourites (juce::PropertiesFile& prefs)
{
    if (prefs.getBoolValue (kSplitFlag))
        return;

    const juce::String moodPrefix ("fav_MOOD_"), chopPrefix ("fav_CHOP_");
    // Iterating a copy keeps the loop steady while setValue adds keys to the live set. As an
    // example, fav_MOOD_Glow with value 1 gives fav_CHOP_Glow with value 1.
    const auto snapshot = prefs.getAllProperties();   // a copy
    const auto& keys = snapshot.getAllKeys();
    const auto& values = snapshot.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
    {
        if (! keys[i].startsWith (moodPrefix))
            continue;
        const auto chopKey = chopPrefix + keys[i].substring (moodPrefix.length());
        if (! snapshot.containsKey (chopKey) && ! prefs.containsKey (chopKey))
            prefs.setValue (chopKey, values[i]);
    }

    // Stored even when nothing was copied, so a CHOP star removed later is not brought back from
    // its MOOD twin.
    prefs.setValue (kSplitFlag, true);
    prefs.saveIfNeeded();
}
}

namespace lm
{
juce::PropertiesFile::Options enginePrefsOptions()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Larkmoor";
    o.folderName = "Larkmoor";
    o.filenameSuffix = "settings";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    // Keys keep their letter case, so stars for Glow and glow are separate entries.
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

juce::File enginePrefsFileLocation()
{
    const auto options = enginePrefsOptions();
   #if JUCE_LINUX || JUCE_BSD
    // The framework's own rule puts the folder straight into the home folder;
    // the configuration folder is where settings belong here.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName + "." + options.filenameSuffix);
   #else
    return options.getDefaultFile();
   #endif
}

namespace detail
{
    void resetPrefsOnceFlags()
    {
        gSplitOnce = false;
    }
}
}

juce::PropertiesFile* lmPrefs()
{
    if (gLmPrefs == nullptr)
        gLmPrefs = std::make_unique<juce::PropertiesFile> (lm::enginePrefsFileLocation(), lm::enginePrefsOptions());

    if (! gSplitOnce)
    {
        // Stays set after lmReleasePrefs(), so reopening the file in this process skips the
        // migration check.
        gSplitOnce = true;
        splitMoodChopFavourites (*gLmPrefs);
    }
    return gLmPrefs.get();
}

void lmReleasePrefs()
{
    if (gLmPrefs == nullptr)
        return;
    gLmPrefs->saveIfNeeded();
    gLmPrefs.reset();
}

juce::String lmFavKey (const char* tag, const juce::String& name)
{
    return "fav_" + juce::String (tag) + "_" + name;
}

bool lmIsEngineFav (const char* tag, const juce::String& name)
{
    return name.isNotEmpty() && lmPrefs()->getBoolValue (lmFavKey (tag, name));
}

void lmToggleEngineFav (const char* tag, const juce::String& name)
{
    if (name.isEmpty())
        return;

    auto* prefs = lmPrefs();
    const auto key = lmFavKey (tag, name);
    // Unstarring removes the key instead of storing false, because a missing key already reads as
    // false.
    if (prefs->getBoolValue (key))
        prefs->removeValue (key);
    else
        prefs->setValue (key, true);
    prefs->saveIfNeeded();
}

void lmMoveEngineFav (const char* tag, const juce::String& oldName, const juce::String& newName)
{
    if (oldName.isEmpty() || newName.isEmpty() || oldName == newName)
        return;

    auto* prefs = lmPrefs();
    const auto oldKey = lmFavKey (tag, oldName);
    // Without a star on the old name there is nothing to carry, and a star already on the new name
    // stays as it is.
    if (! prefs->getBoolValue (oldKey))
        return;

    prefs->removeValue (oldKey);
    prefs->setValue (lmFavKey (tag, newName), true);
    prefs->saveIfNeeded();
}
