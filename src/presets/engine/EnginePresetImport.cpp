/*
 * Copies chosen preset files into one engine's folder and words the outcome for the user. Each
 * file is parsed only to compare its root element with the wanted one; the copy itself is made
 * from the file on disk. freeImportTarget picks a destination that does not exist yet, and the
 * result struct carries counts, rejections and copied paths on to engineImportMessage.
 */
#include "presets/engine/EnginePresetImport.h"
#include "presets/LibraryPaths.h"

namespace lm
{
juce::String importRootLabel (const juce::String& rootElement)
{
    if (rootElement == "PARAMETERS") return "a full plug-in preset";
    if (rootElement == "DelayPreset") return "DELAY";
    if (rootElement == "DiffusionPreset") return "DIFFUSION";
    if (rootElement == "TexturePreset") return "TEXTURE";
    if (rootElement == "HarmonicPreset") return "HARMONIC";
    if (rootElement == "MoodPreset") return "MOOD";
    if (rootElement == "ChopPreset") return "CHOP";
    return "not an Lark Moor preset";
}

juce::String importEngineLabel (const juce::String& rootTag)
{
    return rootTag.replace ("Preset", "");
}

juce::File freeImportTarget (const juce::File& engineDir, const juce::File& source)
{
    // Only names the folder's lister and stores accept, built literally inside the folder.
    auto candidate = [&engineDir] (const juce::String& fileName) -> juce::File
    {
        if (! isLegalPresetName (fileName))
            return {};
        auto f = literalChild (engineDir, fileName);
        // The path must still sit directly in the folder once built, so a name that resolves
        // elsewhere is refused even if it passed the name check.
        if (f == juce::File() || f.getParentDirectory() != engineDir || ! isInside (f, engineDir))
            return {};
        return f;
    };

    auto dest = candidate (source.getFileName());
    if (dest == juce::File())
        return {};
    // exists() also counts a folder of that name as taken.
    if (! dest.exists())
        return dest;

    for (int i = 2; i < 100; ++i)
    {
        // The counter follows the whole base name, tag included: a second "Warm Pad
        // [DELAY].lmpreset" becomes "Warm Pad [DELAY] (2).lmpreset".
        dest = candidate (source.getFileNameWithoutExtension() + " (" + juce::String (i) + ").lmpreset");
        if (dest == juce::File())
            return {};
        if (! dest.exists())
            return dest;
    }
    return {};
}

EngineImportResult importEnginePresetFiles (const juce::Array<juce::File>& files, const juce::File& engineDir,
                                            const juce::String& rootTag)
{
    EngineImportResult result;
    for (auto& file : files)
    {
        std::unique_ptr<juce::XmlElement> xml;
        if (file.existsAsFile())
            xml = juce::parseXML (file);

        // A missing file, a folder and unparsable text all leave `xml` null and are rejected here
        // together with foreign roots.
        if (xml == nullptr || xml->getTagName() != rootTag)
        {
            result.rejected.add (file.getFileNameWithoutExtension() + " is for "
                                 + importRootLabel (xml != nullptr ? xml->getTagName() : juce::String()));
            continue;
        }

        // Made only once a file has passed the root check, so an import of nothing but wrong files
        // creates no folder.
        if (! engineDir.isDirectory())
            engineDir.createDirectory();

        const auto dest = freeImportTarget (engineDir, file);
        if (dest == juce::File())
            continue;   // every name up to (99) taken: skipped, not counted

        if (file.copyFileTo (dest))
        {
            ++result.imported;
            result.copies.add (dest);
        }
    }
    return result;
}

ImportMessage engineImportMessage (const EngineImportResult& result)
{
    // One rejection decides the message: with three files copied and one refused, only the refusal
    // is reported, though `copies` still lists the three.
    if (! result.rejected.isEmpty())
        return { "WRONG ENGINE",
                 result.rejected.joinIntoString ("; ")
                     + ". Import it from that engine's preset list instead, or just drag it onto the window and it will file itself." };
    if (result.imported >= 1)
        return { "PRESET IMPORTED", juce::String (result.imported)
                                        + (result.imported == 1 ? " preset was" : " presets were")
                                        + " added to this engine's list." };
    return {};
}
}
