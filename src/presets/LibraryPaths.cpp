/*
 * Maps preset and folder names to paths in the library and replaces files in one step. The folder
 * check and both path builders rest on isLegalPresetName, and a refused name comes back as File(),
 * which callers must test for before using the path.
 */
#include "presets/LibraryPaths.h"

namespace lm
{
juce::File presetsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Lark Moor Presets");
}

namespace
{
    bool hasControlCharacter (const juce::String& s)
    {
        for (auto c : s)
            if (c < 0x20 || c == 0x7f)
                return true;
        return false;
    }
}

bool isLegalPresetName (const juce::String& name)
{
   #if JUCE_WINDOWS
    const char* const separators = "/\\:";
   #else
    const char* const separators = "/";
   #endif
    // The blank and leading-dot tests use the trimmed text, so " .x" is refused too, while
    // separators and control characters are looked for in the full name.
    const auto trimmed = name.trim();
    return trimmed.isNotEmpty() && ! trimmed.startsWithChar ('.') && ! name.containsAnyOf (separators)
           && ! hasControlCharacter (name);
}

bool isSafeRelativeFolder (const juce::String& folder)
{
    if (folder.isEmpty())
        return true;
    // Every segment must pass the name rule: "a/../b" fails at "..", which starts with a dot.
    juce::StringArray segments;
    segments.addTokens (folder, "/", {});   // "a//b" or a leading "/" gives an empty segment
    for (auto& segment : segments)
        if (! isLegalPresetName (segment))
            return false;
    return true;
}

juce::File literalChild (const juce::File& dir, const juce::String& name)
{
    // File::getChildFile reads a leading "~" as a home folder and resolves
    // "..": join the text onto the folder's absolute path instead.
    if (! isLegalPresetName (name) || dir == juce::File())
        return {};
    const auto child = juce::File (dir.getFullPathName() + juce::File::getSeparatorString() + name);
    // Building a File may normalise the path; if the entry then no longer sits directly in `dir`,
    // it is refused.
    return child.getParentDirectory() == dir ? child : juce::File();
}

juce::File literalFolder (const juce::File& root, const juce::String& folder)
{
    if (! isSafeRelativeFolder (folder))
        return {};
    // Once a step yields File(), literalChild refuses it as a parent, so the failure carries
    // through to the result.
    auto dir = root;
    if (folder.isNotEmpty())
        for (auto& segment : juce::StringArray::fromTokens (folder, "/", {}))
            dir = literalChild (dir, segment);
    return dir;
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    return file.isAChildOf (folder);
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t size)
{
    // Creates missing parent folders as well, so callers need not prepare the target folder.
    if (! target.getParentDirectory().createDirectory())
        return false;

    // The temporary file is deleted when this object goes out of scope, which cleans up after each
    // early return.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        // The stream must be closed before the replacement, since Windows does not rename a file
        // that is still open; hence the inner scope.
        juce::FileOutputStream out (temp.getFile(), 8192);
        if (! out.openedOk())
            return false;
        if (size > 0 && ! out.write (data, size))
            return false;
        // Output is buffered, so a full disk may only show when the rest is flushed. The status is
        // checked before the old file is given up.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

bool writeFileAtomically (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the closing null, which must not reach the file: "2" measures 2 bytes and
    // 1 is written.
    return writeFileAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

juce::String toDocumentText (const juce::XmlElement& xml)
{
    return xml.toString();
}
}
