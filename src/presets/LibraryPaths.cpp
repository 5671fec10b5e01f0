#include "presets/LibraryPaths.h"

namespace lm
{
juce::File presetsRoot()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Lark Moor Presets");
}

bool isSafeRelativeFolder (const juce::String& folder)
{
    if (folder.isEmpty())
        return true;
    if (folder.containsAnyOf ("\\:") || folder.startsWithChar ('/') || folder.startsWithChar ('~'))
        return false;
    for (auto c : folder)
        if (c < 0x20)
            return false;
    for (auto& segment : juce::StringArray::fromTokens (folder, "/", {}))
        if (segment == "..")
            return false;
    return true;
}
}
