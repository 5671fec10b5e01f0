#pragma once

#include "core/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "ui/editor/PluginEditor.h"

namespace lmtest
{
// An editor whose tick counts its window as focused (or not, as the test
// says): under a display without a window manager a real window may never
// get the focus, and without a window there is no peer at all.
class FocusedEditor : public LarkmoorAudioProcessorEditor
{
public:
    using LarkmoorAudioProcessorEditor::LarkmoorAudioProcessorEditor;
    bool focused = true;

protected:
    bool isWindowFocusedForTick() override { return focused; }
};

inline std::unique_ptr<FocusedEditor> openFocusedEditor (LarkmoorAudioProcessor& p)
{
    return std::make_unique<FocusedEditor> (p);
}

// The whole-plugin bypass as the audio thread publishes it after a block.
inline void setPluginBypassSeen (LarkmoorAudioProcessor& p, bool bypassed)
{
    setReal (p, "bypass", bypassed ? 1.0f : 0.0f);
    p.published.bypassActive.store (bypassed);
}
}
