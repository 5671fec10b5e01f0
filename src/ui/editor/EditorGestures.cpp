#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"

// The tick's gesture steps: playback while the host is idle, taking over what
// the processor plays, re-reading the texts after a state load, and the lane
// knobs' display.

void LarkmoorAudioProcessorEditor::idleGesturePlayback()
{
    auto& published = processor.published;
    const int counter = published.gestureBlockCounter.load (std::memory_order_acquire);
    const double rate = processor.getPreparedSampleRate();
    const int samples = idlePlayback.step (counter, juce::Time::getMillisecondCounterHiRes(), rate,
                                           published.lastBlockSamples.load (std::memory_order_relaxed));
    if (samples <= 0 || ! processor.gestures.tryClaimPlayback())
        return;
    // A block that slipped in since the counter was read has advanced the slots itself.
    if (published.gestureBlockCounter.load (std::memory_order_acquire) == counter)
        processor.gestures.advance (samples, rate > 0.0 ? rate : 44100.0);
    processor.gestures.releasePlayback();
}

void LarkmoorAudioProcessorEditor::firstTickLaneRestore()
{
    if (! lanes.restoreFromSlots())
        deserializeDelayGestures();
    texturePage.texGestureDeserialize();
    harmonicPage.harmGestureDeserialize();
    diffusionPage.diffGestureDeserialize();
    // Taking over the pages' slots comes with the pages' recorders.
}

void LarkmoorAudioProcessorEditor::rereadGestureTexts()
{
    const int counter = processor.stateLoadCounter.load (std::memory_order_relaxed);
    if (counter == lastStateLoadCounter)
        return;
    lastStateLoadCounter = counter;
    deserializeDelayGestures();
    texturePage.texGestureDeserialize();
    harmonicPage.harmGestureDeserialize();
    diffusionPage.diffGestureDeserialize();
}

void LarkmoorAudioProcessorEditor::showLaneGestures()
{
    lanes.updateDisplay();
}

void LarkmoorAudioProcessorEditor::moodWidgetSync()
{
    // A MOOD or CHOP take never continues across a switch between the two modes.
    const int group = rawParam ("moodMode") > 0.5f ? lm::groupChop : lm::groupMood;
    if (lastMoodGroup >= 0 && lastMoodGroup != group && lanes.recorder.recording
        && (lanes.recorder.recordingGroup == lm::groupMood || lanes.recorder.recordingGroup == lm::groupChop))
        lanes.stopRecording();
    lastMoodGroup = group;

    syncMoodBars();
}
