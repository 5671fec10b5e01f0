/*
 * Maps preset names to .lmpreset files in an engine's folder, reads, lists, renames and deletes
 * those files, and moves parameter values between the parameter tree and XML attributes. Renaming,
 * removing and the existence test resolve a name through safePresetFile(), which checks it and
 * lets lmPresetFile() strip a trailing bracketed tag and choose between the tagged and the
 * untagged file. An empty juce::File stands for a refused name, so the callers here test for it
 * before using the file. Attributes hold real parameter values, converted to and from the
 * normalised range on the way.
 */
#include "presets/engine/EnginePresetFiles.h"
#include "core/ParameterText.h"
#include "presets/LibraryPaths.h"

#include <cmath>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC || JUCE_IOS || JUCE_ANDROID
 #include <sys/stat.h>
 #define LM_HAS_POSIX_STAT 1
#else
 #define LM_HAS_POSIX_STAT 0
#endif

namespace
{
const char* const kPresetExtension = ".lmpreset";
const char* const kPresetWildcard = "*.lmpreset";

bool isRegularFile (const juce::File& f)
{
    return f.existsAsFile();
}

// A file directly inside `dir`, the name taken literally (no "~" or ".." expansion).
juce::File childOf (const juce::File& dir, const juce::String& fileName)
{
    return lm::literalChild (dir, fileName);
}
}

// Cuts a trailing bracketed part: Pad [OLD] has its last opening bracket at index 4, so the first
// four characters are kept and trimmed to Pad. The index counts characters, not bytes, because
// substring() takes character positions.
juce::String lmStripTag (const juce::String& name)
{
    int lastOpen = -1;
    int index = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p, ++index)
        if (*p == '[')
            lastOpen = index;

    // Covers both no bracket (-1) and a bracket at the very start (0), where cutting would leave
    // an empty name.
    if (lastOpen <= 0)
        return name;
    if (! name.trim().endsWithChar (']'))
        return name;
    return name.substring (0, lastOpen).trim();
}

// An existing tagged file wins over an untagged one; when neither exists the tagged path is
// returned, so a new preset is written with the tag.
juce::File lmPresetFile (const juce::File& dir, const juce::String& name, const char* tag)
{
    const auto base = lmStripTag (name);
    const auto tagged = childOf (dir, base + " [" + juce::String (tag) + "]" + kPresetExtension);
    if (isRegularFile (tagged))
        return tagged;

    const auto plain = childOf (dir, base + kPresetExtension);
    if (isRegularFile (plain))
        return plain;

    return tagged;
}

namespace lm
{
bool isSafePresetName (const juce::String& name)
{
    return isLegalPresetName (name);
}

juce::File enginePresetDir (const char* folder)
{
    auto dir = presetsRoot().getChildFile (folder);
    if (! dir.exists())
        dir.createDirectory();
    return dir;
}

juce::File safePresetFile (const juce::File& dir, const juce::String& name, const char* tag)
{
    // The stripped form is checked too, since that is what becomes the file name.
    if (! isSafePresetName (name) || ! isSafePresetName (lmStripTag (name)))
        return {};

    auto file = lmPresetFile (dir, name, tag);
    if (file.getParentDirectory() != dir)
        return {};
    return file;
}

bool isSameFileOnDisk (const juce::File& a, const juce::File& b)
{
    if (a.getFullPathName() == b.getFullPathName())
        return true;

   #if LM_HAS_POSIX_STAT
    struct stat sa {}, sb {};
    // A path that does not exist fails stat() and counts as a different file, which is how a
    // rename to an unused name is told from a change of letter case.
    if (stat (a.getFullPathName().toRawUTF8(), &sa) != 0 || stat (b.getFullPathName().toRawUTF8(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
   #else
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName()) && a.exists();
   #endif
}

juce::StringArray listUserPresetNames (const juce::File& dir)
{
    juce::StringArray names;
    // Only names the load, rename and remove operations accept are listed.
    for (auto& f : dir.findChildFiles (juce::File::findFiles, false, kPresetWildcard))
        if (const auto name = lmStripTag (f.getFileNameWithoutExtension()); isSafePresetName (name))
            names.add (name);
    names.sort (true);
    return names;
}

bool writePresetElement (const juce::XmlElement& element, const juce::File& file)
{
    // JUCE writes to a temporary file and then swaps it in, so a failed write leaves an existing
    // preset as it was.
    return element.writeTo (file, {});
}

std::unique_ptr<juce::XmlElement> readPresetElement (const juce::File& file)
{
    if (! isRegularFile (file))
        return {};
    return juce::parseXML (file);
}

// The XML is read and given its new name in memory before any file changes, so each early refusal
// leaves the disk untouched.
bool renameEnginePreset (const juce::File& dir, const char* tag, const juce::String& oldName,
                         const juce::String& newName)
{
    const auto newTrim = newName.trim();
    if (oldName.isEmpty() || newTrim.isEmpty() || newTrim == oldName)
        return false;

    const auto src = safePresetFile (dir, oldName, tag);
    if (src == juce::File() || ! isRegularFile (src))
        return false;

    auto element = readPresetElement (src);
    if (element == nullptr)
        return false;
    element->setAttribute ("presetName", newTrim);

    const auto dst = safePresetFile (dir, newTrim, tag);
    if (dst == juce::File())
        return false;

    // The same path: rewrite in place.
    if (src.getFullPathName() == dst.getFullPathName())
        return writePresetElement (*element, dst);

    // One file under two spellings (a letter-case change on a disk that ignores
    // case): move the old file aside, write the new name, drop the old copy.
    if (isSameFileOnDisk (src, dst))
    {
        // The aside file lies in the same folder and ends in .tmp, so the preset listing ignores
        // it while the swap runs.
        const auto aside = dir.getNonexistentChildFile (".rename", ".tmp", false);
        if (! src.moveFileTo (aside))
            return false;
        if (! writePresetElement (*element, dst))
        {
            // Moves the old file back under its old name, so that a failed write does not cost the
            // user the preset.
            aside.moveFileTo (src);
            return false;
        }
        aside.deleteFile();
        return true;
    }

    // Two files: the new one replaces any file of that name, and only then
    // does the old one go.
    if (! writePresetElement (*element, dst) || ! isRegularFile (dst))
        return false;
    src.deleteFile();
    return true;
}

bool removeEnginePreset (const juce::File& dir, const char* tag, const juce::String& name)
{
    const auto f = safePresetFile (dir, name, tag);
    if (f == juce::File() || ! isRegularFile (f))
        return false;
    return f.deleteFile();
}

bool enginePresetExists (const juce::File& dir, const char* tag, const juce::String& name)
{
    const auto f = safePresetFile (dir, name, tag);
    return f != juce::File() && isRegularFile (f);
}

void setParameterReal (juce::AudioProcessorValueTreeState& apvts, const char* id, float realValue)
{
    if (auto* p = apvts.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

void setParameterNormalised (juce::AudioProcessorValueTreeState& apvts, const char* id, float normalised)
{
    if (auto* p = apvts.getParameter (id))
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

double parameterRealValue (const juce::RangedAudioParameter& parameter)
{
    return (double) parameter.convertFrom0to1 (parameter.getValue());
}

void addParameterAttributes (juce::XmlElement& element, const char* const* ids, int numIds,
                             juce::AudioProcessorValueTreeState& apvts)
{
    for (int i = 0; i < numIds; ++i)
        if (auto* p = apvts.getParameter (ids[i]))
            element.setAttribute (juce::Identifier (ids[i]), parameterRealValue (*p));
}

void applyParameterAttributes (const juce::XmlElement& element, const char* const* ids, int numIds,
                               juce::AudioProcessorValueTreeState& apvts)
{
    // Parameters are set in the order of ids, and one whose attribute is missing keeps its current
    // value.
    for (int i = 0; i < numIds; ++i)
    {
        if (! element.hasAttribute (ids[i]) || apvts.getParameter (ids[i]) == nullptr)
            continue;
        // Text that is not a number reads as 0; infinity and not-a-number leave the parameter alone.
        const auto value = (float) text::fieldNumber (element.getStringAttribute (ids[i]));
        if (std::isfinite (value))
            setParameterReal (apvts, ids[i], value);
    }
}

juce::String fourDecimals (double value)
{
    // Rounds before formatting: 0.123456 becomes 1234.56, then 1235, then 0.1235. A tiny negative
    // such as -0.00001 rounds to negative zero, which equals 0.0 and is replaced below.
    auto rounded = std::round (value * 10000.0) / 10000.0;
    if (rounded == 0.0)
        rounded = 0.0;   // no "-0.0000"
    return juce::String (rounded, 4);
}
}
