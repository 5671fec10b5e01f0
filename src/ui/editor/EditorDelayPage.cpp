#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "ui/pages/delay/DelayActions.h"

#include <cstdlib>

// The DELAY page's wiring: its context from the processor (parameters, the
// engine's published values, the shared tables) and the editor actions it
// calls (RANDOM, RESET, the gesture clear, the preset bar's steps).
void LarkmoorAudioProcessorEditor::buildDelayPage()
{
    lm::DelayPageContext context;
    lm::ParamRef* refs = context.params.all();
    for (int i = 0; i < lm::DelayParams::count; ++i)
        refs[i] = binding.param (lm::DelayParams::ids[i]);
    context.published = &processor.engines.delay.published;
    context.tables.chainOrder = &processor.delayChainOrder;
    context.tables.stageDisabled = &processor.delayStageDisabled;
    context.tables.lockGroups = &processor.delayLockGroups;
    context.tables.eqBands = &processor.feedbackEqBands;
    context.tables.eqSerial = &processor.feedbackEqSerial;
    context.tables.output = &processor.engines.output.published;
    context.tables.sampleRate = [this] { return processor.getPreparedSampleRate(); };
    delayPage.setContext (std::move (context));

    delayPage.onDelayRandom = [this]
    {
        delayPage.pitchBendState = lm::delayactions::randomise (delayPage.getContext(), [] { return std::rand(); });
    };
    delayPage.onDelayReset = [this]
    {
        lm::delayactions::reset (delayPage.getContext());
        delayPage.pitchBendState = 0;
    };
    delayPage.onDelayGestureClear = [this] { gestureClearAll (lm::groupDelay); };
    delayPage.onDelayGestureStop = [this]
    {
        if (lanes.recorder.recording)
            gestureStopRecording();
        else
            gestureStartRecording (lm::groupDelay);
    };
    delayPage.onDelayGestureOverdub = [this] { gestureStartOverdub (lm::groupDelay); };
    delayPage.onDelayGesturePlayToggle = [this] (bool on)
    {
        lanes.recorder.lanesPlaying = on;
        gesturePushPlaybackState (lm::groupDelay);
    };

    // The preset state: the processor's DELAY preset name when it names a
    // factory preset (exactly) or a user preset, else the first factory preset.
    delayPresetName = lm::kDelayFactoryNames[0];
    delayUserActive = false;
    if (const auto stored = processor.delayPresetName; stored.isNotEmpty())
    {
        bool factory = false;
        for (const char* name : lm::kDelayFactoryNames)
            factory = factory || stored == juce::String (name);
        if (factory)
            delayPresetName = stored;
        else if (processor.delayPresetStore.getUserPresetNames().contains (stored))
        {
            delayPresetName = stored;
            delayUserActive = true;
        }
    }

    // The preset bar: the current name, and the arrows through the factory
    // list (the drawer with the user presets is hosted by the page later).
    delayPage.delayPresetCurrentName = [this] { return delayPresetName; };
    delayPage.delayPresetFactoryNames = []
    {
        juce::StringArray names;
        for (const char* name : lm::kDelayFactoryNames)
            names.add (name);
        return names;
    };
    auto step = [this] (int delta)
    {
        const int count = (int) lm::kDelayFactoryNames.size();
        int index = 0;
        for (int i = 0; i < count; ++i)
            if (delayPresetName == lm::kDelayFactoryNames[(size_t) i])
                index = i;
        index = ((index + delta) % count + count) % count;
        processor.applyDelayPreset (index);
        delayPresetName = lm::kDelayFactoryNames[(size_t) index];
        processor.delayPresetName = delayPresetName;
        delayUserActive = false;
        delayPage.repaint();
    };
    delayPage.delayPresetPrev = [step] { step (-1); };
    delayPage.delayPresetNext = [step] { step (1); };
}
