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

bool isSafeRelativeFolder (const juce::String& folder)
{
    if (folder.isEmpty())
        return true;
    if (folder.containsAnyOf ("\\:") || folder.startsWithChar ('/') || folder.startsWithChar ('~')
        || hasControlCharacter (folder))
        return false;
    for (auto& segment : juce::StringArray::fromTokens (folder, "/", {}))
        if (segment == ".." || segment == ".")
            return false;
    return true;
}

bool isLegalPresetName (const juce::String& name)
{
    const auto trimmed = name.trim();
    return trimmed.isNotEmpty() && ! trimmed.startsWithChar ('.') && ! name.containsAnyOf ("/\\")
           && ! hasControlCharacter (name);
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    return file.isAChildOf (folder);
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t size)
{
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile(), 8192);
        if (! out.openedOk())
            return false;
        if (size > 0 && ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

bool writeFileAtomically (const juce::File& target, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return writeFileAtomically (target, utf8.getAddress(), utf8.sizeInBytes() - 1);
}

juce::String toDocumentText (const juce::XmlElement& xml)
{
    return xml.toString();
}
}
