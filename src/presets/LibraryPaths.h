#pragma once

#include <juce_core/juce_core.h>

namespace lm
{
    // "Lark Moor Presets" in the user's documents: the whole-plugin library root.
    juce::File presetsRoot();

    // True when `folder` is a relative folder that stays inside its root:
    // no absolute path, no drive, no backslash, no ".." segment. Empty is the root itself.
    bool isSafeRelativeFolder (const juce::String& folder);
}
