/*
 * Sorts dropped files and folders into the preset library and words the messages around it. A
 * single preset goes to the folder its XML root names, while a dropped folder becomes a pack under
 * its own name. The summary functions describe a drag, findClashes looks for names already taken,
 * importPaths does the copying in the chosen mode, and importReport turns its counts into text. No
 * state is kept between these calls, so importPaths works out each destination again. It and
 * findClashes have to choose folders by the same rules, or the question asked would not fit what
 * is written.
 */
#include "ui/presets/PresetImport.h"

#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"
#include "ui/presets/BrowserLogic.h"

namespace lm::presetui
{
namespace
{
    // Looks at the name only. A folder can carry the extension too, which is why callers also test
    // isDirectory.
    bool isPresetPath (const juce::String& path)
    {
        return hasPresetExtension (juce::File (path).getFileName());
    }

    // A plain file (no link) small enough to copy.
    bool isCopyableFile (const juce::File& f)
    {
        return f.existsAsFile() && ! f.isSymbolicLink() && f.getSize() <= maxDropFileBytes;
    }

    // A dropped folder that is no link and holds preset files at its top.
    juce::Array<juce::File> packFilesOf (const juce::File& dir)
    {
        // The link test is needed because isDirectory is also true for a link that leads to a
        // folder.
        if (dir.isSymbolicLink() || ! dir.isDirectory())
            return {};
        return topLevelPresetFiles (dir, maxDropFilesPerFolder);
    }

    // An empty File means that the name gives no folder inside root, and callers then skip the
    // item.
    juce::File destinationFolder (const juce::File& root, const juce::String& relative)
    {
        const auto dir = literalFolder (root, relative);
        return dir != juce::File() && isInside (dir, root) ? dir : juce::File();
    }
}

juce::String dropFolderForRoot (const juce::String& tag)
{
    // Tags match exactly, including case. The first folder name has to equal kUserFolder, which
    // findClashes and importPaths compare against.
    static const char* const table[][2] = { { "PARAMETERS", "User Presets" }, { "DelayPreset", "Delay" },
                                            { "TexturePreset", "Texture" },   { "HarmonicPreset", "Harmonic" },
                                            { "MoodPreset", "Mood" },         { "ChopPreset", "Chop" } };
    for (auto& row : table)
        if (tag == row[0])
            return row[1];
    return {};
}

juce::String dropFolderFor (const juce::File& file)
{
    if (! isCopyableFile (file))
        return {};
    juce::XmlDocument doc (file);
    // Reads only the outer element, so the root tag decides and the contents are not checked. A
    // file that cannot be parsed gives an empty name.
    if (auto outer = doc.getDocumentElement (true))
        return dropFolderForRoot (outer->getTagName());
    return {};
}

juce::String packNameFor (const juce::String& folderName)
{
    if (! isLegalPresetName (folderName))
        return {};
    // A folder called "Delay" becomes "Delay (Pack)" if that name is reserved, which keeps its
    // files out of the library's own folder.
    return isReservedLibraryName (folderName) ? folderName + " (Pack)" : folderName;
}

// Counts by name without opening single files, so the number can be higher than what importPaths
// writes.
DropSummary summariseDrop (const juce::StringArray& paths)
{
    DropSummary s;
    for (auto& p : paths)
    {
        const juce::File f (p);
        if (isPresetPath (p) && ! f.isDirectory())
            ++s.count;
        else if (const auto files = packFilesOf (f); ! files.isEmpty())
        {
            s.count += files.size();
            s.pack = true;
        }
    }
    return s;
}

bool isInterestingDrop (const juce::StringArray& paths)
{
    // The same test as in summariseDrop, but it stops at the first match. Keep the two in step.
    for (auto& p : paths)
        if ((isPresetPath (p) && ! juce::File (p).isDirectory()) || ! packFilesOf (juce::File (p)).isEmpty())
            return true;
    return false;
}

juce::String dropOverlayText (const juce::StringArray& paths)
{
    const auto s = summariseDrop (paths);
    // One folder is enough for the pack wording: 2 files and a folder of 10 read as 12 presets.
    if (s.pack)
        return "INSTALL PACK  -  " + juce::String (s.count) + " PRESETS";
    return "IMPORT  -  " + presetCountLine (s.count);
}

Clashes findClashes (const juce::StringArray& paths, const juce::File& root)
{
    Clashes c;
    auto check = [&] (const juce::File& file, const juce::String& folder)
    {
        const auto dir = destinationFolder (root, folder);
        if (dir == juce::File())
            return;
        if (literalChild (dir, file.getFileName()).existsAsFile())
        {
            // Names are kept once, so equal names in two destinations count as one clash.
            c.names.addIfNotAlreadyThere (file.getFileNameWithoutExtension());
            c.label = folder == kUserFolder ? juce::String ("USER") : folder;
        }
    };
    for (auto& p : paths)
    {
        const juce::File f (p);
        if (isPresetPath (p) && ! f.isDirectory())
        {
            if (const auto folder = dropFolderFor (f); folder.isNotEmpty())
                check (f, folder);
        }
        else if (const auto pack = packNameFor (f.getFileName()); pack.isNotEmpty())
            for (auto& file : packFilesOf (f))
                check (file, pack);
    }
    return c;
}

juce::String clashBody (const Clashes& c)
{
    juce::String body;
    // Expects at least one clash; an empty list would read "0 of these".
    if (c.names.size() == 1)
        body << "\"" << c.names[0] << "\" is already in " << c.label << ".";
    else
        body << c.names.size() << " of these are already in " << c.label << ".";
    return body + "\nReplace it, or keep both copies?";
}

juce::File keepBothTarget (const juce::File& folder, const juce::String& fileName)
{
    const auto stem = fileName.dropLastCharacters (9);   // ".lmpreset" in any case
    // "Glass.lmpreset" becomes "Glass (2).lmpreset", then "(3)" if that is taken too. A folder
    // with the name also counts as taken.
    for (int n = 2; n <= 99; ++n)
    {
        const auto candidate = literalChild (folder, stem + " (" + juce::String (n) + ").lmpreset");
        if (candidate != juce::File() && ! candidate.exists())
            return candidate;
    }
    return {};
}

juce::File copyIntoFolder (const juce::File& source, const juce::File& folder, ImportMode mode)
{
    if (! isCopyableFile (source) || ! hasPresetExtension (source.getFileName()))
        return {};
    auto target = literalChild (folder, source.getFileName());
    // A folder in the target's place is refused in both modes.
    if (target == juce::File() || target.isDirectory())
        return {};
    if (target.exists() && mode == ImportMode::alongside)
        target = keepBothTarget (folder, source.getFileName());
    // Also catches the empty File from keepBothTarget when all 98 numbers are used up.
    if (target == juce::File() || ! isInside (target, folder))
        return {};

    juce::MemoryBlock bytes;
    // Measured again after reading, because the file may have grown since the first check.
    if (! source.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maxDropFileBytes)
        return {};
    // Through a temporary file: a replaced file stays whole until the new one is complete.
    return writeFileAtomically (target, bytes.getData(), bytes.getSize()) ? target : juce::File();
}

// Items without a destination are skipped and not counted, while a copy that yields no file adds
// to failed. One failure does not stop the rest, and files already written stay.
ImportResult importPaths (const juce::StringArray& paths, ImportMode mode, const juce::File& root)
{
    ImportResult r;
    for (auto& p : paths)
    {
        const juce::File f (p);
        if (isPresetPath (p) && ! f.isDirectory())
        {
            const auto folder = dropFolderFor (f);
            const auto dir = destinationFolder (root, folder);
            if (folder.isEmpty() || dir == juce::File())
                continue;
            const auto written = copyIntoFolder (f, dir, mode);
            if (written == juce::File())
            {
                ++r.failed;
                continue;
            }
            ++r.count;
            if (folder == kUserFolder)
                r.userName = written.getFileNameWithoutExtension();
            else
                r.engineFolders.addIfNotAlreadyThere (folder);
        }
        else if (const auto files = packFilesOf (f); ! files.isEmpty())
        {
            const auto pack = packNameFor (f.getFileName());
            const auto dir = destinationFolder (root, pack);
            if (pack.isEmpty() || dir == juce::File())
                continue;
            r.packName = pack;
            for (auto& file : files)
            {
                if (copyIntoFolder (file, dir, mode) != juce::File())
                    ++r.count;
                else
                    ++r.failed;
            }
        }
    }
    return r;
}

Report importReport (const ImportResult& r, bool loaded)
{
    Report rep;
    // With nothing written and nothing failed the report stays empty.
    if (r.count == 0)
    {
        if (r.failed > 0)
            rep = { "IMPORT FAILED", juce::String (r.failed) + (r.failed == 1 ? " preset" : " presets")
                                         + " could not be written to the library. Nothing was changed." };
        return rep;
    }
    // One heading is chosen for the whole import: loaded comes first, then engine presets, then
    // the pack wording. That last branch also covers whole-plugin presets that were not loaded,
    // and then names no pack.
    if (loaded)
        rep = { "PRESET LOADED", "\"" + r.userName + "\" was imported and is now playing. It is saved in your USER presets, "
                                 "so it will still be there next time." };
    else if (! r.engineFolders.isEmpty())
        rep = { "ENGINE PRESET IMPORTED", juce::String (r.count) + (r.count == 1 ? " preset was" : " presets were") + " added to "
                                              + r.engineFolders.joinIntoString (", ")
                                              + ". Open that engine and pick it from its preset list." };
    else
    {
        rep.title = "PACK INSTALLED";
        rep.body << r.count << " presets were added";
        if (r.packName.isNotEmpty())
            rep.body << " as \"" << r.packName << "\"";
        rep.body << ". Nothing was loaded - pick one from the list.";
    }
    if (r.failed > 0)
        rep.body << " " << r.failed << (r.failed == 1 ? " file" : " files") << " could not be written.";
    return rep;
}
}
