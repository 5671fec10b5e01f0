#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/EngineTypes.h"
#include "core/GestureSlots.h"
#include "dsp/EngineChain.h"
#include "dsp/common/TextureSampleSet.h"
#include "dsp/common/SharedTable.h"
#include "presets/EnginePresetStores.h"
#include "presets/LibraryTables.h"
#include "presets/PresetHost.h"
#include "presets/PresetManager.h"

#include <atomic>

// The plug-in's processor: host answers, the parameter tree, the state that
// lives beside the parameters, and the audio callback. The preset code reaches
// it only as a PresetHost.
class LarkmoorAudioProcessor : public juce::AudioProcessor,
                               public lm::PresetHost
{
public:
    LarkmoorAudioProcessor();
    ~LarkmoorAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 2.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static const juce::StringArray& getNoteDivisionNames();

    // The extra keys stored beside the parameters in a host state or a preset.
    void writeExtraState (juce::ValueTree& tree) const override;
    void readExtraState (const juce::ValueTree& tree, bool isPresetLoad) override;

    // Makes the HARMONIC engine rebuild its resonator lines at its next block.
    void requestHarmonicRetune() noexcept override;

    // Engine factory presets (message thread; EnginePresetApply.cpp).
    void applyDelayPreset (int index);
    static juce::String getDelayPresetCategory (int index);
    void applyTexturePreset (int index);
    void applyHarmonicPreset (int index);
    void applyMoodPreset (int index);
    void applyChopPreset (int index);
    // MOOD/CHOP list entry `index` of the bank `moodMode` selects: factory rows
    // 0..19, then `userNames`; records the entry's name as that bank's preset name.
    void applyMoodChopPresetAt (int index, const juce::StringArray& userNames);
    bool isChopBankSelected() const;

    // Gesture slot access for the pages (message thread; GestureAccess.cpp).
    // lmModParamId: the parameter identifier of a slot, "" for none (the
    // table is lm::kGestureSlotParameters). lmModSlotFor: the slot of a host
    // parameter by its P:: position: its fixed slot, else a tail slot the wet
    // mode binds it to at the moment, else -1. lmModSlotForId: the same by identifier.
    static const char* lmModParamId (int slot) noexcept { return lm::gestureSlotParamId (slot); }
    int lmModSlotFor (int parameterIndex) const;
    int lmModSlotForId (const char* id) const;
    bool lmGestureAutomated (const char* id) const;
    float lmDisplayValue (const char* id) const;
    void lmGestureCommit (int slot, const float* values, int count);
    float lmGestureCurrentNorm (int slot) const;

    //==============================================================================
    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;
    TexturePresetStore texturePresetStore;
    HarmonicPresetStore harmonicPresetStore;
    MoodPresetStore moodPresetStore;
    MoodPresetStore chopPresetStore;
    DelayPresetStore delayPresetStore;

    std::atomic<int> stateLoadCounter { 0 };

    lm::SharedTable<float, lm::kNumEqBands * lm::kEqBandFields> feedbackEqBands;
    std::atomic<int> feedbackEqSerial { 0 };

    struct ThermaeSettings
    {
        std::array<float, lm::kThermaeFloats> floats = lm::kDefaultThermaeFloats;
        std::array<int, lm::kThermaeInts> ints = lm::kDefaultThermaeInts;
    };
    ThermaeSettings thermaeSettings;
    std::atomic<int> thermaeSerial { 0 };   // bumped when the editor rewrites the settings

    lm::SharedTable<int, lm::kNumDelayStages> delayChainOrder { lm::kDefaultDelayChainOrder };
    std::atomic<int> chopUserSeed { 0 };
    lm::SharedTable<int, lm::kNumChopSteps> chopSweeps;
    lm::SharedTable<int, lm::kNumChopSteps> chopGrains;
    lm::SharedTable<bool, lm::kNumPitchClasses> harmNoteMask;
    std::atomic<bool> harmKeyConfirmed { false };

    juce::String harmPresetName { "Default" }, texPresetName { "Default" }, delayPresetName { "Default" },
                 diffPresetName { "Default" }, moodPresetName { "Default" }, chopPresetName { "Default" };

    std::array<lm::PatternNote, lm::kMaxPatternNotes> harmPatternNotes {};
    int harmPatternCount = 0;

    lm::SharedTable<int, lm::numEngines> engineOrder { lm::kDefaultEngineOrder };
    int lastOpenEngine = -1;
    float uiScale = 1.0f;

    // The page bloom: which engine's page is fully open, and since when
    // (milliseconds of the editor's clock). Kept here so that a page a new
    // editor reopens at once does not bloom again. Message thread only.
    int uiBloomEngine = -1;
    double uiBloomStartMs = 0.0;
    // How far the open page has bloomed in (over 350 ms), at the time `nowMs`.
    float uiBloomFade (double nowMs) const noexcept
    {
        if (uiBloomEngine < 0)
            return 0.0f;
        return (float) juce::jlimit (0.0, 1.0, (nowMs - uiBloomStartMs) * 0.001 / 0.35);
    }

    // Delay page stage switches (not saved) and lock flags (the engine never reads them).
    lm::SharedTable<bool, lm::kNumDelayStages> delayStageDisabled;
    lm::SharedTable<bool, lm::kNumDelayLockGroups> delayLockGroups;

    // Recorded gesture lanes and their playback.
    // (The slot bank and the engines are large: they live on the heap so the
    // processor object itself stays small wherever it is created.)
    std::unique_ptr<lm::GestureSlotBank> gestureStorage { std::make_unique<lm::GestureSlotBank>() };
    lm::GestureSlotBank& gestures { *gestureStorage };

    // The eight texture recordings, loaded at every preparation.
    lm::TextureSampleSet textureSamples;
    void loadTextureSamples();

    // The five engines and the output stage.
    std::unique_ptr<lm::EngineChain> engineStorage;
    lm::EngineChain& engines;

    // Published by every processed block for the editor (the audio thread
    // writes, the editor only reads). What each engine publishes is in
    // engines.<engine>.published, the meters in engines.output.published.
    struct BlockPublished
    {
        std::atomic<float> hostBpm { 120.0f };
        std::atomic<bool> hostPlaying { false };
        std::atomic<bool> bypassActive { false };
        std::atomic<int> gestureBlockCounter { 0 };   // blocks that advanced the gesture slots
        std::atomic<int> lastBlockSamples { 0 };      // the length of the last block
    };
    BlockPublished published;

    double getPreparedSampleRate() const noexcept { return preparedSampleRate; }

private:
    // lm::PresetHost.
    juce::AudioProcessorValueTreeState& parameterTree() noexcept override;
    float shownValue (const char* id) const override;
    void noteStateLoaded() override;
    lm::EqBandArray feedbackEq() const override;
    void publishFeedbackEq (const lm::EqBandArray& bands) override;
    void noteFeedbackEqChanged() override;
    ChainOrder delayChain() const override;
    void publishDelayChain (const ChainOrder& order) override;
    bool isDelayGroupLocked (int group) const override;
    NoteMask harmonicNoteMask() const override;
    void publishHarmonicNoteMask (const NoteMask& mask) override;
    juce::String diffusionPresetName() const override;
    void setDiffusionPresetName (const juce::String& name) override;

    void takeSnapshot (lm::ParamSnapshot& snapshot) const noexcept;

    double preparedSampleRate = 0.0;
    std::array<std::atomic<float>*, lm::kNumHostParameters> rawParameters {};
    lm::ParamSnapshot snapshot;

    // Order tables as the last block saw them.
    std::array<int, lm::numEngines> engineOrderInBlock = lm::kDefaultEngineOrder;
    std::array<int, lm::kNumDelayStages> delayChainInBlock = lm::kDefaultDelayChainOrder;
    std::array<bool, lm::kNumDelayStages> stageDisabledInBlock {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LarkmoorAudioProcessor)
};
