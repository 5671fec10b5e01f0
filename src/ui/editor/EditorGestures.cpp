#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"

// The tick's gesture steps and the editor's recorder operations: playback
// while the host is idle, taking over what the processor plays, re-reading
// the texts after a state load, the record tick, the lane knobs' display and
// what the DELAY page shows of its take.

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

void LarkmoorAudioProcessorEditor::linkPageRecorders()
{
    pageGestureParameters = std::make_unique<lm::TreeParameterSource> (processor.apvts);
    auto linkFor = [this] (const lm::gesturetext::Kind& kind)
    {
        lm::PageGestureLink link;
        link.slots = &processor.gestures;
        link.parameters = pageGestureParameters.get();
        const juce::Identifier property (kind.property);
        link.readText = [this, property] { return processor.apvts.state.getProperty (property).toString(); };
        link.writeText = [this, property] (const juce::String& text) { processor.apvts.state.setProperty (property, text, nullptr); };
        return link;
    };
    texturePage.attachGestures (linkFor (lm::gesturetext::texture));
    harmonicPage.attachGestures (linkFor (lm::gesturetext::harmonic));
    diffusionPage.attachGestures (linkFor (lm::gesturetext::diffusion));
}

void LarkmoorAudioProcessorEditor::firstTickLaneRestore()
{
    if (! lanes.recorder.restoreFromSlots())
        deserializeDelayGestures();
    texturePage.texGestureDeserialize();
    harmonicPage.harmGestureDeserialize();
    diffusionPage.diffGestureDeserialize();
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

void LarkmoorAudioProcessorEditor::gestureTickRecord()
{
    lanes.recorder.tick();
}

void LarkmoorAudioProcessorEditor::showLaneGestures()
{
    lanes.recorder.overrideTick();
}

void LarkmoorAudioProcessorEditor::gestureStartRecording (int group)
{
    lanes.recorder.startFresh (group);
}

void LarkmoorAudioProcessorEditor::gestureStartOverdub (int group)
{
    lanes.recorder.startOverdub (group);
}

void LarkmoorAudioProcessorEditor::gestureStopRecording()
{
    lanes.recorder.stop();
}

void LarkmoorAudioProcessorEditor::gesturePushPlaybackState (int group)
{
    lanes.recorder.pushPlaybackState (group);
}

void LarkmoorAudioProcessorEditor::gestureClearAll (int group)
{
    lanes.recorder.clearAll (group);
}

void LarkmoorAudioProcessorEditor::delayGestureView()
{
    const auto& rec = lanes.recorder;
    auto& view = delayPage;
    view.gestureRecording = rec.recording && rec.recordGroup == lm::groupDelay;
    view.gestureRecordProgress = view.gestureRecording ? rec.progress() : 0.0f;
    view.gestureHasData = rec.groupHasData (lm::groupDelay);
    view.gesturePlaying = rec.lanesPlaying && view.gestureHasData;
    for (int k = 0; k < 8; ++k)
        view.gestureLaneHasData[(size_t) k] = rec.laneHasData (k);
    view.gestureLaneGroupHasData = rec.laneHasData (27) || rec.laneHasData (28) || rec.laneHasData (29) || rec.laneHasData (30);
}

void LarkmoorAudioProcessorEditor::moodWidgetSync()
{
    // A MOOD or CHOP take never continues across a switch between the two modes.
    const int group = moodPageGroup();
    const auto& rec = lanes.recorder;
    if (lastMoodGroup >= 0 && lastMoodGroup != group && rec.recording
        && (rec.recordGroup == lm::groupMood || rec.recordGroup == lm::groupChop))
        gestureStopRecording();
    lastMoodGroup = group;

    syncMoodBars();

    // The open MOOD page's visualiser shows a full trail from its first frame.
    if (frame.zoomedEngine == 4)
        primeMoodVisualizer();
}

void LarkmoorAudioProcessorEditor::onEngineLockToggle (int engine, bool locked)
{
    // The engine of a lane: its page group, or for the lanes of no group the
    // engine its parameter belongs to.
    auto engineOf = [this] (int lane)
    {
        const auto& b = lanes.recorder.binding (lane);
        if (b.group == lm::groupDelay)
            return 0;
        if (b.group == lm::groupMood || b.group == lm::groupChop)
            return 4;
        if (b.id.startsWith ("tex"))
            return 2;
        if (b.id.startsWith ("harm"))
            return 3;
        return -1;
    };
    for (int lane = 0; lane < lm::kNumEditorLanes; ++lane)
        if (engineOf (lane) == engine)
            lanes.laneKnob (lane).locked = locked;
}
