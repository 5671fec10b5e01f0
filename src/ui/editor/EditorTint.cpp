#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"

// The MOOD tint that colours the editor's styled values, and the bloom of a
// page that has just opened.

void LarkmoorAudioProcessorEditor::applyMoodTint()
{
    const auto tint = moodVisualizer.currentTint();
    setMoodTint (tint);
    tintMoodWidgets (tint);
}

void LarkmoorAudioProcessorEditor::pageBloomBookkeeping()
{
    int engine = frame.flipTargetEngine;
    if (frame.switchActive && frame.switchProgress < 0.65f)
        engine = -1;
    if (! frame.pageOpen)
        engine = -1;
    if (engine != processor.uiBloomEngine)
    {
        processor.uiBloomEngine = engine;
        if (engine >= 0)
            processor.uiBloomStartMs = lm::uiMillis();
    }
}

float LarkmoorAudioProcessorEditor::uiBloomFade() const
{
    return processor.uiBloomFade (lm::uiMillis());
}
