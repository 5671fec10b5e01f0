/*
 * Installs the factory presets: a gzip bank is unpacked into memory and its records are written as
 * files below the factory folder of the library root. installFactoryPresets first runs
 * legacyFactoryCleanup, which removes an earlier bank and returns the paths it spared, then hands
 * that list to installFactoryBank as the files it may overwrite. Two marker files in the root
 * steer this: `.factory_v1` asks for the clean-up and is deleted by it, while `.factoryVersion`
 * ends later installations early.
 */
#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"
#include "presets/PresetManager.h"
#include "presets/Resources.h"

namespace
{
// Paths the first-generation library shares with the current bank: the
// legacy clean-up leaves them in place and the installation that follows
// writes the current content over them.
const char* const kSharedWithCurrentBank[] = { "Keys/Rhodes Chorus.lmpreset", "Synths/Arp Bounce.lmpreset",
                                               "Vocals/Vocal Plate.lmpreset", "Vocals/Vocal Slap.lmpreset" };

// Compares with letter case, so "keys" is not the category "Keys".
bool isCategory (const juce::String& folder)
{
    for (auto* c : lm::kEffectCategories)
        if (folder == c)
            return true;
    for (auto* c : lm::kInstrumentCategories)
        if (folder == c)
            return true;
    return false;
}

// "<category>/<legal name>.lmpreset" and nothing else.
bool isLegalBankPath (const juce::String& path)
{
    // "Keys/Arp.lmpreset" gives two parts and goes on; a bare file name or a deeper path is
    // refused here.
    const auto parts = juce::StringArray::fromTokens (path, "/", {});
    if (parts.size() != 2 || ! isCategory (parts[0]) || ! parts[1].endsWith (".lmpreset"))
        return false;
    // ".lmpreset" is 9 characters long, so the name rule sees only what stands before it.
    return lm::isLegalPresetName (parts[1].dropLastCharacters (9));
}

// Splits `line` at every tab; two tabs in a row give an empty token.
juce::StringArray tabTokens (const juce::String& line)
{
    juce::StringArray tokens;
    tokens.addTokens (line, "\t", {});
    return tokens;
}

// C-library reading of a decimal integer: blanks, sign, digits; 0 when none.
juce::int64 leadingInteger (const juce::String& text)
{
    return text.trimStart().getLargeIntValue();
}
}

juce::StringArray PresetManager::legacyFactoryCleanup (const juce::File& root)
{
    juce::StringArray spared;
    // Without the marker nothing is deleted and the list stays empty, so the installation may not
    // overwrite any existing file.
    const auto marker = root.getChildFile (".factory_v1");
    if (! marker.existsAsFile())
        return spared;

    const auto factory = root.getChildFile (lm::kFactoryFolder);
    for (auto* path : lm::kLegacyBank)
    {
        // A shared path is listed whether or not its file exists; the list only matters later for
        // targets that do exist.
        bool shared = false;
        for (auto* keep : kSharedWithCurrentBank)
            shared = shared || juce::String (path) == keep;
        const auto file = factory.getChildFile (path);
        if (shared)
            spared.add (path);
        else if (file.existsAsFile())
            file.deleteFile();
    }

    for (auto* folder : lm::kLegacyFolders)
    {
        // This follows the file deletions because they may be what empties a folder. One that
        // still holds anything, such as a user's own file, stays.
        const auto dir = factory.getChildFile (folder);
        if (dir.isDirectory() && dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            dir.deleteFile();
    }
    // The marker goes last, so a clean-up that was cut short runs again at the next start;
    // repeating the deletions does no harm.
    marker.deleteFile();
    return spared;
}

bool PresetManager::installFactoryBank (const void* gzipData, size_t gzipSize, const juce::File& root,
                                        const juce::StringArray& replaceable)
{
    const auto versionMarker = root.getChildFile (".factoryVersion");
    // The marker written below holds "2", which is above 1 and ends the call here. A marker
    // holding "1", or text without a leading number (read as 0), lets the installation run.
    if (versionMarker.existsAsFile() && leadingInteger (versionMarker.loadFileAsString().trim()) > 1)
        return true;

    if (gzipData == nullptr || gzipSize == 0)
        return false;

    // The inner scope matters: the output stream may leave the block larger than its content and
    // trims it on destruction, so the size is read only after the scope closes. The input stream
    // does not copy `gzipData`, which must stay valid until then.
    juce::MemoryBlock bank;
    {
        juce::MemoryInputStream compressed (gzipData, gzipSize, false);
        juce::GZIPDecompressorInputStream gzip (&compressed, false, juce::GZIPDecompressorInputStream::gzipFormat);
        juce::MemoryOutputStream out (bank, false);
        out.writeFromInputStream (gzip, -1);
    }
    if (bank.getSize() == 0)
        return false;

    const auto* bytes = static_cast<const char*> (bank.getData());
    const size_t end = bank.getSize();
    size_t position = 0;

    // Returns the text up to the next "\n" and leaves `position` just behind it.
    auto readLine = [&] () -> juce::String
    {
        size_t lineEnd = position;
        while (lineEnd < end && bytes[lineEnd] != '\n')
            ++lineEnd;
        auto line = juce::String::fromUTF8 (bytes + position, (int) (lineEnd - position));
        // A last line without "\n" ends at `end`; the clamp keeps `position` from passing it, so
        // `end - position` cannot wrap around.
        position = juce::jmin (end, lineEnd + 1);
        return line;
    };

    // The header needs three tab-separated fields: the tag, one that is not checked, and the
    // number of records.
    const auto header = tabTokens (readLine());
    if (header.size() < 3 || header[0] != "LMPRESETS")
        return false;

    const auto limit = leadingInteger (header[2]);
    const auto factory = root.getChildFile (lm::kFactoryFolder);
    juce::Array<juce::File> expected;

    for (juce::int64 count = 0; limit > 0 && position < end && count < limit; ++count)
    {
        // Each record is a line of path and byte length, followed directly by that many bytes of
        // file content.
        const auto record = tabTokens (readLine());
        if (record.size() < 2)
            break;
        // The length is compared with the bytes left rather than added to `position`, which rules
        // out overflow: with 100 bytes left, a length of 150 ends the loop. After a bad length the
        // start of the next record is unknown, so reading cannot resume.
        const auto length = leadingInteger (record[1]);
        if (length <= 0 || (juce::uint64) length > (juce::uint64) (end - position))
            break;

        const auto* body = bytes + position;
        // Moves past the body before the path is checked, so that each `continue` below lands on
        // the next record line.
        position += (size_t) length;

        if (! isLegalBankPath (record[0]))
            continue;
        const auto target = factory.getChildFile (record[0]);
        if (! lm::isInside (target, factory))
            continue;

        // Noted before the write, so a write that fails shows up as a missing file in the final
        // check.
        expected.add (target);
        if (! target.exists() || (target.existsAsFile() && replaceable.contains (record[0])))
            lm::writeFileAtomically (target, body, (size_t) length);
    }

    // Only a complete installation is recorded; otherwise the next start tries again.
    for (auto& file : expected)
        if (! file.existsAsFile())
            return false;

    return lm::writeFileAtomically (versionMarker, juce::String ("2"));
}

// The result of the installation is not used: on failure `.factoryVersion` stays unwritten, and
// the next call tries again.
void PresetManager::installFactoryPresets()
{
    const auto root = lm::presetsRoot();
    const auto firstGeneration = legacyFactoryCleanup (root);

    const auto resource = lm::findResource ("FactoryPresets_gz");
    installFactoryBank (resource.data, resource.size, root, firstGeneration);
}
