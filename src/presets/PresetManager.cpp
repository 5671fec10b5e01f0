/*
 * Lists, loads, edits and deletes whole-plugin presets kept as XML files in the library. Folder
 * and name pairs pass through getPresetFile, which refuses anything leading outside the library,
 * and readPresetXml builds on it for loading, editing and the queries. buildIndex rescans the
 * folders, empties the three caches and finds the current preset again, so it runs after each
 * load, edit or deletion, once the current folder and name are up to date. The favourite, info and
 * usage queries fill their caches on first use.
 */
#include "presets/PresetManager.h"
#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"

#include <sys/stat.h>

namespace
{
// Taken off a loaded document before it becomes the parameter state, so one preset's name, author
// and date do not stay in the live tree.
const char* const kPresetAttributes[] = { "presetName", "presetFolder", "presetFavorite", "presetAuthor",
                                          "presetDescription", "presetDate", "presetPack" };

// Judges by the first non-blank character: "1", "true" and "Yes" count as true; "0", "no" and
// empty text as false.
bool readsAsTrue (const juce::String& text)
{
    const auto c = text.trimStart()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// True when two paths denote one file (a volume that ignores letter case).
bool sameFileOnDisk (const juce::File& a, const juce::File& b)
{
    // Equal device and inode numbers mean one file, whatever the paths look like. When either path
    // cannot be examined, for instance because nothing exists there, the two count as different.
    struct stat sa {}, sb {};
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) != 0 || ::stat (b.getFullPathName().toRawUTF8(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Ignores letter case, so a folder named "delay" is not taken for a pack either.
bool isReservedTopFolder (const juce::String& name)
{
    if (name.equalsIgnoreCase (lm::kFactoryFolder) || name.equalsIgnoreCase (lm::kUserFolder))
        return true;
    for (auto* engine : lm::kEngineFolders)
        if (name.equalsIgnoreCase (engine))
            return true;
    return false;
}
}

// Host and parameter tree are held by reference, so the host must outlive this object.
PresetManager::PresetManager (lm::PresetHost& h) : host (h), apvts (h.parameterTree()) {}

PresetManager::~PresetManager() = default;

//==============================================================================
juce::File PresetManager::getPresetsDir() const
{
    // Creates the root when it is missing, unlike getPresetFile.
    auto root = lm::presetsRoot();
    root.createDirectory();
    return root;
}

juce::File PresetManager::getPresetFile (const juce::String& folder, const juce::String& name) const
{
    // Names and folders can come from files and host states: nothing may lead
    // outside the library. Reading never creates a folder; writers create theirs.
    if (! lm::isSafeRelativeFolder (folder) || ! lm::isLegalPresetName (name))
        return {};
    // "User Presets" and "Pad" give "User Presets/Pad.lmpreset" below the root. A refused or
    // escaping path becomes File(), which callers test for.
    const auto root = lm::presetsRoot();
    const auto file = lm::literalChild (lm::literalFolder (root, folder), name + ".lmpreset");
    return file != juce::File() && lm::isInside (file, root) ? file : juce::File();
}

juce::StringArray PresetManager::getPresetsInFolder (const juce::String& folder) const
{
    // Only names that load are listed: the name rule of every other operation,
    // and the file found again under the name with its usual extension.
    juce::StringArray names;
    const auto dir = lm::literalFolder (lm::presetsRoot(), folder);
    if (dir == juce::File() || ! dir.isDirectory())
        return names;
    for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFiles))
    {
        // The extension is matched in any letter case, but the name must also be found with
        // ".lmpreset": a lone "Pad.LMPRESET" is listed only on a volume that ignores case.
        const auto file = entry.getFile();
        const auto name = file.getFileNameWithoutExtension();
        if (file.getFileExtension().equalsIgnoreCase (".lmpreset") && lm::isLegalPresetName (name)
            && lm::literalChild (dir, name + ".lmpreset").existsAsFile())
            names.add (name);
    }
    names.sort (true);
    return names;
}

//==============================================================================
juce::String PresetManager::cacheKey (const juce::String& folder, const juce::String& name)
{
    // Legal names hold no "/", so two different pairs of legal folder and name cannot share a key.
    return folder + "/" + name;
}

void PresetManager::buildIndex()
{
    // The caches go with the index: their entries may describe files that have since been changed,
    // renamed or deleted.
    index.clear();
    favCache.clear();
    infoCache.clear();
    usageCache.clear();

    auto addFolder = [this] (const juce::String& folder)
    {
        for (auto& name : getPresetsInFolder (folder))
            index.push_back ({ folder, name });
    };

    // The order of these calls is the order of the index: factory categories, user presets, then
    // packs.
    for (auto* category : lm::kEffectCategories)
        addFolder (juce::String (lm::kFactoryFolder) + "/" + category);
    for (auto* category : lm::kInstrumentCategories)
        addFolder (juce::String (lm::kFactoryFolder) + "/" + category);
    addFolder (lm::kUserFolder);

    // Packs in the browser's order (sorted ignoring case, dot folders left
    // out), so the bar's arrows walk the list the browser shows.
    const auto root = lm::presetsRoot();
    juce::StringArray packs;
    if (root.isDirectory())
        for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
            if (const auto folder = entry.getFile().getFileName(); ! isReservedTopFolder (folder) && lm::isLegalPresetName (folder))
                packs.add (folder);
    packs.sort (true);
    for (auto& folder : packs)
        addFolder (folder);

    // Stays -1 when the current preset is not in the list, for example after it was deleted.
    currentIndex = -1;
    for (size_t i = 0; i < index.size(); ++i)
        if (index[i].folder == currentFolder && index[i].name == currentName)
        {
            currentIndex = (int) i;
            break;
        }
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetXml (const juce::String& folder, const juce::String& name) const
{
    // A refused path, a missing file and text that does not parse all give nullptr, so callers
    // need a single test.
    const auto file = getPresetFile (folder, name);
    if (file == juce::File() || ! file.existsAsFile())
        return nullptr;
    return juce::parseXML (file);
}

//==============================================================================
bool PresetManager::loadPreset (const juce::String& folder, const juce::String& name)
{
    // Both checks come before any change, so a refused file leaves parameters, current preset and
    // index as they were.
    auto xml = readPresetXml (folder, name);
    // Only whole-plugin presets: an engine preset in a pack must not reset every parameter.
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return false;

    // Values are noted and restored in real units, not the 0 to 1 form the host sees. An unknown
    // parameter reads as 0, and setReal ignores it.
    auto realValue = [this] (const char* id) -> float
    {
        auto* p = apvts.getParameter (id);
        return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
    };
    auto setReal = [this] (const juce::String& id, float value)
    {
        if (auto* p = apvts.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    // What a preset load leaves alone: the bypass switch, the key, the scale
    // and its note mask, and the parameters of every locked DELAY group.
    const bool bypassWasOn = realValue ("bypass") > 0.5f;
    // These must be read now, because replaceState below overwrites them with the preset's values.
    const float key = realValue ("harmKey");
    const float scale = realValue ("harmScale");
    const auto mask = host.harmonicNoteMask();

    struct SavedParam
    {
        juce::String id;
        float value;
    };
    // Groups have eight slots and unused ones are null, hence the test. Identifiers the tree does
    // not know are left out.
    std::vector<SavedParam> saved;
    for (int g = 0; g < lm::kNumDelayLockGroups; ++g)
        if (host.isDelayGroupLocked (g))
            for (auto* id : lm::kDelayLockGroups[(size_t) g])
                if (id != nullptr && apvts.getParameter (id) != nullptr)
                    saved.push_back ({ id, realValue (id) });

    // Works on a copy, so the parsed document keeps its attributes.
    juce::XmlElement copy (*xml);
    for (auto* attribute : kPresetAttributes)
        copy.removeAttribute (attribute);

    const auto tree = juce::ValueTree::fromXml (copy);
    if (tree.isValid())
        apvts.replaceState (tree);

    // Restored only after the state is replaced; set any earlier, the preset's values would
    // overwrite them.
    setReal ("bypass", bypassWasOn ? 1.0f : 0.0f);
    setReal ("harmKey", key);
    setReal ("harmScale", scale);

    // Key, scale and mask are in place before the retune is requested, because the engine rebuilds
    // its lines at its next block.
    host.publishHarmonicNoteMask (mask);
    host.requestHarmonicRetune();

    // Locked parameters get their earlier values back, each through a host notification.
    for (auto& p : saved)
        setReal (p.id, p.value);

    // Reads the keys beside the parameters from the new state, so it has to follow replaceState.
    // The flag marks this as a preset load rather than a restored session.
    if (tree.isValid())
        host.readExtraState (apvts.state, true);
    host.noteFeedbackEqChanged();
    // The tree now carries the preset's gesture texts: have the editor re-read them.
    host.noteStateLoaded();

    // Set before buildIndex, which uses them to find the current position.
    currentFolder = folder;
    currentName = name;
    buildIndex();
    return true;
}

bool PresetManager::editPreset (const juce::String& folder, const juce::String& oldName, const juce::String& newName,
                                const juce::String& author, const juce::String& description, bool replaceExisting)
{
    // The document is read first and the target checked next, so a refusal leaves the disk
    // unchanged. A free name, the unchanged name or a change of letter case on the same file
    // passes; another existing preset needs `replaceExisting`, and a directory is refused even
    // then.
    auto xml = readPresetXml (folder, oldName);
    const auto oldFile = getPresetFile (folder, oldName);
    const auto newFile = getPresetFile (folder, newName);
    if (xml == nullptr || newFile == juce::File())
        return false;

    // Renaming onto another preset replaces it only when the caller asked the user.
    if (newName != oldName && newFile.exists() && ! sameFileOnDisk (oldFile, newFile)
        && (! replaceExisting || newFile.isDirectory()))
        return false;

    // Noted now, since the current name must follow the rename for the index to find it again.
    const bool wasCurrent = folder == currentFolder && oldName == currentName;

    xml->setAttribute ("presetName", newName);
    xml->setAttribute ("presetFolder", folder);
    xml->setAttribute ("presetAuthor", author);
    xml->setAttribute ("presetDescription", description);
    // An existing date is kept, so editing does not make an old preset look new.
    if (! xml->hasAttribute ("presetDate"))
        xml->setAttribute ("presetDate", juce::String (juce::Time::currentTimeMillis()));
    if (! xml->hasAttribute ("presetPack"))
        xml->setAttribute ("presetPack", "");

    // For an unchanged name this replaces the file itself; for a new name the old file is still
    // there if the write fails.
    const bool written = lm::writeFileAtomically (newFile, lm::toDocumentText (*xml));

    // The old file goes only once the new one exists, and never when both names
    // denote the same file (a change of letter case only).
    if (written && newName != oldName && newFile.existsAsFile() && ! sameFileOnDisk (oldFile, newFile))
        oldFile.deleteFile();

    lastAuthor = author;
    if (wasCurrent && written)
    {
        currentFolder = folder;
        currentName = newName;
    }
    // Runs even after a failed write, and drops cached author and description texts that the edit
    // may have changed.
    buildIndex();
    return written;
}

// A missing file or refused name deletes nothing, yet the index is rebuilt in each case. The
// current folder and name are kept.
void PresetManager::deletePreset (const juce::String& folder, const juce::String& name)
{
    const auto file = getPresetFile (folder, name);
    if (file != juce::File() && file.existsAsFile())
        file.deleteFile();
    buildIndex();
}

bool PresetManager::toggleFavorite (const juce::String& folder, const juce::String& name)
{
    auto xml = readPresetXml (folder, name);
    if (xml == nullptr)
        return false;
    // Starts from the value in the file, not from the cache. A preset without the attribute counts
    // as not favourite, so its first toggle writes "1".
    const bool now = ! readsAsTrue (xml->getStringAttribute ("presetFavorite"));
    xml->setAttribute ("presetFavorite", now ? "1" : "0");
    if (! lm::writeFileAtomically (getPresetFile (folder, name), lm::toDocumentText (*xml)))
        return false;
    // Updated only after the write succeeded, so the cache does not run ahead of the file. The
    // list of names is unchanged, so no rebuild is needed.
    favCache[cacheKey (folder, name)] = now;
    return true;
}

bool PresetManager::isFavorite (const juce::String& folder, const juce::String& name) const
{
    const auto key = cacheKey (folder, name);
    if (auto it = favCache.find (key); it != favCache.end())
        return it->second;
    // An unreadable preset counts as not favourite, and that answer is cached too, until the next
    // buildIndex or a successful toggle.
    auto xml = readPresetXml (folder, name);
    const bool fav = xml != nullptr && readsAsTrue (xml->getStringAttribute ("presetFavorite"));
    favCache[key] = fav;
    return fav;
}

PresetManager::PresetInfo PresetManager::getPresetInfo (const juce::String& folder, const juce::String& name) const
{
    const auto key = cacheKey (folder, name);
    if (auto it = infoCache.find (key); it != infoCache.end())
        return it->second;
    // An unreadable file leaves the default info, which is cached as well, so the disk is not
    // asked again before the next rebuild.
    PresetInfo info;
    if (auto xml = readPresetXml (folder, name))
    {
        info.author = xml->getStringAttribute ("presetAuthor");
        info.description = xml->getStringAttribute ("presetDescription");
        // A missing date reads as 0.
        info.date = xml->getStringAttribute ("presetDate", "0").getLargeIntValue();
    }
    infoCache[key] = info;
    return info;
}

PresetManager::EngineUsage PresetManager::getPresetEngineUsage (const juce::String& folder, const juce::String& name) const
{
    const auto key = cacheKey (folder, name);
    if (auto it = usageCache.find (key); it != usageCache.end())
        return it->second;

    EngineUsage usage;
    if (auto xml = readPresetXml (folder, name))
    {
        // The parameters are bypass switches, so the test is inverted: a stored value of 1 means
        // the engine is off, 0 means it is on. A preset without the parameter, or with an entry
        // that has no value, counts as using the engine.
        auto isOn = [&xml] (const char* id)
        {
            for (auto* child : xml->getChildIterator())
                if (child->getTagName().equalsIgnoreCase ("PARAM") && child->getStringAttribute ("id") == id)
                    return ! child->hasAttribute ("value") || child->getStringAttribute ("value").getDoubleValue() <= 0.5;
            return true;
        };
        usage = { isOn ("bypassDelay"), isOn ("bypassDiffusion"), isOn ("bypassTexture"), isOn ("bypassHarmonic"),
                  isOn ("bypassMood") };
    }
    usageCache[key] = usage;
    return usage;
}

//==============================================================================
void PresetManager::setCurrentFolder (const juce::String& folder)
{
    // An unsafe folder falls back to the user folder. The index is not searched here, so
    // `currentIndex` keeps its value until the next buildIndex.
    currentFolder = lm::isSafeRelativeFolder (folder) ? folder : juce::String (lm::kUserFolder);
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    // Only emptiness is handled here; the name rule applies later, when getPresetFile builds a
    // path from the name.
    currentName = name.isEmpty() ? juce::String ("Default") : name;
}
